// The field list's tap handler of DbListWnd: what a tap on a header or a
// member row means for each kind of group and field, and the text input and
// photo menu it opens.
#include "survey/field_input.h"

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_db_linked_edits.h"
#include "attrdb/orv_field_types.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "survey/db_list_host.h"
#include "survey/db_list_shell.h"
#include "survey/dictionary_input.h"
#include "survey/field_check_script.h"
#include "survey/record_folders.h"
#include "survey/records_state.h"

namespace {

// The status-bar colour of the refusal to edit a linked table (red).
constexpr uint32_t kLinkedRefusalColour = 0x0000FF;

constexpr int kTextLength = 4095;
constexpr int kNumberTextLength = 255;
constexpr char16_t kPhotoOption[] = u"@PHOTO@";
constexpr int kDateHasTimeBits = 0x0F;

// The buffer has one unit more than length for the terminator. The resize cuts off the unused
// zeros, which would otherwise stay in the string and break the tests for an empty text or "0".
std::u16string CellText(OrvDb* table, int field, int record, int length) {
  std::u16string buffer(static_cast<size_t>(length) + 1, u'\0');
  table->GetCellText(field, record, buffer.data(), length + 1, 0);
  buffer.resize(std::char_traits<char16_t>::length(buffer.c_str()));
  return buffer;
}

std::u16string FieldName(OrvDb* table, int field) {
  const char16_t* name = table->GetFieldName(field);
  return name ? name : u"";
}

// The title dialogs show: the field's name without its first character.
std::u16string FieldTitle(OrvDb* table, int field) {
  const std::u16string name = FieldName(table, field);
  return name.empty() ? name : name.substr(1);
}

bool IsRelationField(const OrvDbField* f) { return (f->DispFlags & kOrvDispRelation) != 0; }
bool IsLookupField(const OrvDbField* f) { return f->DbLinkStatus != 0 && (f->DbLinkMode & 1) != 0; }
bool IsCalculatedField(const OrvDbField* f) { return f->IsCalcReady(); }
bool IsClassifiedField(const OrvDbField* f) { return f->IsRankReady(); }
bool IsDerived(const OrvDbField* f) { return IsCalculatedField(f) || IsClassifiedField(f); }
bool IsPhotoField(const OrvDbField* f) { return f->Options.find(kPhotoOption) != std::u16string::npos; }

bool IsClosable(const FieldGroup& group, int closeGroupSetting) {
  if (group.kind == kFieldGroupInput) return false;
  return group.collapsible != 0 || closeGroupSetting != 0;
}

}  // namespace

std::vector<FieldMenuItem> PhotoMenuItems(bool hasPhoto) {
  std::vector<FieldMenuItem> items;
  if (hasPhoto) {
    items.push_back({kPhotoMenuView, u"この写真を見る"});
    FieldMenuItem separator;
    separator.separator = true;
    items.push_back(separator);
    items.push_back({kPhotoMenuClear, u"この登録をクリアーする（写真は削除されません）"});
  }
  items.push_back({kPhotoMenuShoot, u"新規に撮影する"});
  items.push_back({kPhotoMenuText, u"文字入力・ファイルから選択する"});
  return items;
}

DictionaryMenuShape DictionaryMenuLayout(int entries) {
  DictionaryMenuShape shape;
  shape.rows = entries;
  if (entries > 12) {
    // 13 entries give 13 / 12 + 1 = 2 columns of (13 - 1) / 2 + 1 = 7 rows; the row formula rounds
    // up, so the columns hold all entries. At exactly 24 there are already 3 columns of 8.
    shape.columns = entries / 12 + 1;
    shape.rows = (entries - 1) / shape.columns + 1;
  }
  return shape;
}

std::vector<FieldMenuItem> DictionaryMenuItems(const std::vector<std::u16string>& texts,
                                               const std::vector<bool>& checked, bool other) {
  const int n = static_cast<int>(texts.size());
  const DictionaryMenuShape shape = DictionaryMenuLayout(n);
  std::vector<FieldMenuItem> items;
  for (int i = 0; i < n; ++i) {
    // With 13 entries in 7 rows the one break stands before index 7; the test of i keeps a break
    // from opening the menu.
    if (i > 0 && shape.rows > 0 && i % shape.rows == 0) {
      FieldMenuItem columnBreak;
      columnBreak.id = -1;
      columnBreak.columnBreak = true;
      items.push_back(columnBreak);
    }
    FieldMenuItem item{kDictionaryMenuBase + i, texts[static_cast<size_t>(i)]};
    item.checked = static_cast<size_t>(i) < checked.size() && checked[static_cast<size_t>(i)];
    items.push_back(item);
  }
  if (other) items.push_back({kDictionaryMenuBase + n, kDictionaryOtherText});
  return items;
}

void DbListWnd::RebuildFieldRows() {
  DBListBox& fields = records_->fieldList;
  const std::vector<FieldGroup>& groups = records_->groups;
  // Position and selection are read before ResetContent drops the rows and put back once they are
  // added again. They still fit after a group is closed or opened, because a closed group keeps
  // its member rows in the list.
  const int top = fields.GetTopIndex();
  const int selected = fields.GetCurSel();
  fields.SetRedraw(false);
  fields.ResetContent();
  for (size_t g = 0; g < groups.size(); ++g) {
    // Member 0 marks the header: the group with index 2 and three members gets the codes 300, 301,
    // 302 and 303.
    fields.AddRow(FieldRowCode(static_cast<int>(g), 0));
    for (size_t m = 1; m <= groups[g].members.size(); ++m)
      fields.AddRow(FieldRowCode(static_cast<int>(g), static_cast<int>(m)));
  }
  fields.SetTopIndex(top);
  fields.SetCurSel(selected);
  fields.SetRedraw(true);
  fields.Invalidate();
}

int DbListWnd::InputFieldText(OrvDb* table, int field, int record, int fileButton, FieldInputUi& ui) {
  std::u16string text = CellText(table, field, record, kTextLength);
  std::u16string folder;
  if (OrvLayer* layer = GetSurveyLayer()) {
    // The record's folder is found from its UID cell; a table without such a field passes an empty
    // uid, and without a survey layer the dialog gets an empty folder.
    const int uidField = table->FindField(u"UID");
    const std::u16string uid = uidField >= 0 ? CellText(table, uidField, record, kTextLength) : std::u16string();
    folder = GetRecordFolderPath(layer, uid, record, 0);
    if (!folder.empty()) folder += u"/";
  }
  if (ui.RunDbText(FieldTitle(table, field), &text, folder, fileButton) != 1) return 0;
  table->SetCellParsed(field, record, text.c_str(), 0);
  return 1;
}

// Answers whether the edit row changed.
int DbListWnd::InputMultipleChoiceMember(OrvDb* table, int field, FieldInputUi& ui) {
  // Answers 1 for a written cell and 0 when nothing was written here. -1 is kept for a dictionary
  // choice that wrote nothing, on which the click handler returns without repainting the lists.
  const OrvDbField* f = table->GetField(field);
  if (!f || IsLookupField(f) || IsCalculatedField(f) || IsClassifiedField(f)) return 0;
  const int record = kEditRowRecord;
  const std::u16string title = FieldTitle(table, field);
  // The dictionary is tested before the type, so a number or date field that has one gets its
  // entries and not the keypad or date dialog.
  if (IsDictionaryField(f)) return InputFromDictionary(table, field, record, ui) >= 1 ? 1 : -1;
  switch (f->Type) {
    case kOrvFieldBool:
      table->SetCellInt(field, record, table->GetCellInt(field, record, 0) == 0 ? 1 : 0);
      return 1;
    case kOrvFieldColor: {
      uint32_t color = static_cast<uint32_t>(table->GetCellInt(field, record, 0));
      if (ui.RunColorSel(title, &color) != 1) return 0;
      table->SetCellInt(field, record, static_cast<int32_t>(color));
      return 1;
    }
    case kOrvFieldInteger:
    case kOrvFieldIntegerZeroForward:
    case kOrvFieldInteger64:
    case kOrvFieldReal: {
      std::u16string text = CellText(table, field, record, kNumberTextLength);
      // A stored 0 opens the keypad empty, so digits are not typed behind it; a text such as 0.00
      // stays.
      if (text == u"0") text.clear();
      if (ui.RunTenKey(title, &text, f->Type == kOrvFieldReal ? 0 : 1) != 1) return 0;
      table->SetCellParsed(field, record, text.c_str(), 0);
      return 1;
    }
    case kOrvFieldDateTime: {
      // Any of the low four bits asks for the time as well: 0x10 gives the date dialog, 0x11 the
      // one with time.
      const unsigned dialog = (f->DateTimeType & kDateHasTimeBits) ? kDateTimeDialogTemplate : kDateDialogTemplate;
      double serial = table->GetCellDouble(field, record, 0);
      if (ui.RunDbDate(dialog, title, &serial) != 1) return 0;
      table->SetCellDouble(field, record, serial);
      return 1;
    }
    default:
      break;
  }
  const int fileButton = IsRelationField(f) ? 1 : 0;
  // Types with a dialog of their own have returned by now, so the photo option matters only for
  // the remaining types.
  if (!IsPhotoField(f)) return InputFieldText(table, field, record, fileButton, ui);

  const std::u16string photo = CellText(table, field, record, kTextLength);
  switch (ui.TrackPopupMenu(PhotoMenuItems(!photo.empty()))) {
    case kPhotoMenuView:
      RunRelation(photo, table, field);
      return 0;
    case kPhotoMenuClear:
      table->SetCellParsed(field, record, u"", 0);
      return 1;
    case kPhotoMenuShoot:
      TakePhoto(field, record);
      // Viewing and shooting answer 0, so the click handler neither sets the edit flag nor runs
      // CheckField after them.
      return 0;
    case kPhotoMenuText:
      return InputFieldText(table, field, record, fileButton, ui);
    default:
      return 0;
  }
}

void DbListWnd::OnFieldListClick() {
  DBListBox& fields = records_->fieldList;
  int row = fields.GetCurSel();
  if (row < 0) return;
  OrvDb* table = SurveyPointTable(*this);
  FieldInputUi* ui = host_.GetFieldInputUi();
  if (!shell_.IsEditable() || GetCurrentRecord() <= 0 || !table || !ui) {
    host_.Beep();
    return;
  }
  // Code 203 is group 203 / 100 - 1 = 1 and member 3.
  const int code = fields.GetRowCode(row);
  const int g = FieldRowGroup(code);
  int position = FieldRowMember(code);
  std::vector<FieldGroup>& groups = records_->groups;
  if (g < 0 || g >= static_cast<int>(groups.size())) return;
  // The sticky header stands on the top row: a tap there is a tap on it.
  if (fields.GetStickyHeader() && row == fields.GetTopIndex()) position = 0;
  FieldGroup& group = groups[static_cast<size_t>(g)];

  if (position == 0) {
    if (!IsClosable(group, shell_.GetProfileInt(u"DbListWnd", u"CloseGroup", 0))) return;
    // Closing is a matter of display: the flag is turned before the rows are rebuilt, and neither
    // the edit flag nor the script is involved.
    group.closed = group.closed ? 0 : 1;
    RebuildFieldRows();
    InvalidateLists();
    return;
  }

  if (group.closed || position > static_cast<int>(group.members.size())) return;
  const int field = group.members[static_cast<size_t>(position - 1)];
  const OrvDbField* f = table->GetField(field);
  if (!f) return;
  // The records of a table whose link drops edits are shown, not edited.
  if (OrvDbLinkDropsEdits(*table)) {
    host_.Beep();
    shell_.StatusProgress(0, OrvDbLinkedEditRefusal(*table), kLinkedRefusalColour);
    return;
  }
  // The test stands before the switch, so a field switched off by a CheckField Disable line is
  // refused in a reference group too and its relation does not open.
  if (fields.IsFieldEnabled(field) == 0 || IsDerived(f)) {
    host_.Beep();
    return;
  }
  // A '#' field can sit in a choice group when packSharp let it in; a tap on it does nothing.
  if (FieldName(table, field).rfind(u"#", 0) == 0) return;

  int changed = 0;
  switch (group.kind) {
    case kFieldGroupSingleChoice:
      // Every member is written, which keeps at most one set. With A = 1 and B = 0 a tap on B
      // gives 0 and 1, and a tap on A gives 0 and 0, so tapping the chosen member clears the
      // choice.
      for (int member : group.members) {
        const int value = member == field && table->GetCellInt(member, kEditRowRecord, 0) == 0 ? 1 : 0;
        table->SetCellInt(member, kEditRowRecord, value);
      }
      changed = 1;
      break;
    case kFieldGroupReference:
      // A reference tap returns from here without counting as an edit.
      if (IsRelationField(f)) RunRelation(CellText(table, field, kEditRowRecord, kTextLength), table, field);
      return;
    case kFieldGroupMultipleChoice:
      changed = InputMultipleChoiceMember(table, field, *ui);
      if (changed < 0) return;  // a dictionary choice that wrote nothing
      break;
    default:
      return;
  }
  if (changed > 0) {
    // The new value is already in the edit row here, so the script receives it among its
    // arguments.
    SetEditFlag(1);
    RunCheckFieldScript(table, field, &fields);
  }
  InvalidateLists();
}
