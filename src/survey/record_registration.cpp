#include "survey/record_registration.h"

#include <dirent.h>
#include <sys/stat.h>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_linked_edits.h"
#include "foundation/qy_split_path.h"
#include "layers/orv_layer.h"
#include "mapview/map_command_codes.h"
#include "mapview/map_ctrl_view.h"
#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"
#include "survey/db_list_shell.h"
#include "survey/field_check_script.h"
#include "survey/field_groups.h"
#include "survey/record_folders.h"
#include "survey/register_state.h"

namespace {

constexpr int kPointKind = 4;
constexpr int kYesNoType = 5;
// Edit-row texts of members are read up to this many characters.
constexpr int kMemberTextLength = 512;
// The question lists this many names before the total.
constexpr size_t kListedItems = 5;

// Survey status values stamped into "EndFlg".
constexpr int kStatusComplete = 1;
constexpr int kStatusIncomplete = 2;
// The colour of the registration's status-bar text.
constexpr uint32_t kStatusTextBlack = 0x000000;

// ValidateRecord's answers.
constexpr int kValidateNotRun = 0;
constexpr int kValidateAccepted = 1;
constexpr int kValidateOverruled = 2;
constexpr int kValidateRefused = -1;

bool IsNumericType(int type) { return type >= 1 && type <= 4; }

bool MemberIsEmpty(OrvDb* table, int field) {
  if (IsNumericType(table->GetCellType(field, 1, 0))) return table->GetCellDouble(field, kEditRowRecord, 0) == 0;
  char16_t text[kMemberTextLength + 1] = {};
  table->GetCellText(field, kEditRowRecord, text, kMemberTextLength, 0);
  return text[0] == 0;
}

void SetIntField(OrvDb* table, const char16_t* name, int record, int value) {
  const int field = table->FindField(name);
  if (field >= 0) table->SetCellInt(field, record, value);
}

}  // namespace

AttachAttrOptions ParseAttachAttrOptions(const std::vector<std::u16string>& tokens) {
  AttachAttrOptions options;
  for (const std::u16string& token : tokens) {
    if (plat::EqualIgnoreCase(token, u"-NoValidate"))
      options.noValidate = true;
    else if (plat::EqualIgnoreCase(token, u"-Validate"))
      options.validate = true;
    else if (plat::EqualIgnoreCase(token, u"-NextRec"))
      options.nextRecord = true;
    else if (plat::EqualIgnoreCase(token, u"-CopyIniRec"))
      options.copyInitialRecord = true;
  }
  return options;
}

std::vector<std::u16string> CollectMissingItems(OrvDb* table, const std::vector<FieldGroup>& groups) {
  std::vector<std::u16string> missing;
  if (!table) return missing;
  for (const FieldGroup& group : groups) {
    if (group.kind == kFieldGroupSingleChoice) {
      if (!group.required) continue;
      bool chosen = false;
      for (int field : group.members) {
        if (table->GetCellInt(field, kEditRowRecord, 0) != 0) {
          chosen = true;
          break;
        }
      }
      if (!chosen) missing.push_back(group.label);
    } else if (group.kind == kFieldGroupMultipleChoice) {
      bool hasOptions = false;
      bool chosen = false;
      for (size_t i = 0; i < group.members.size() && !chosen; ++i) {
        const int field = group.members[i];
        if (table->GetCellType(field, 0, 0) == kYesNoType) {
          hasOptions = true;
          chosen = table->GetCellInt(field, kEditRowRecord, 0) != 0;
          continue;
        }
        const bool required = i < group.memberFlags.size() && group.memberFlags[i] != 0;
        if (required && MemberIsEmpty(table, field)) {
          const std::u16string name = table->GetFieldName(field) ? table->GetFieldName(field) : u"";
          missing.push_back(name.empty() ? name : name.substr(1));
        }
      }
      if (group.required && hasOptions && !chosen) missing.push_back(group.label);
    }
  }
  return missing;
}

std::u16string MissingItemsQuestion(const std::vector<std::u16string>& missing) {
  std::u16string text;
  for (size_t i = 0; i < missing.size() && i < kListedItems; ++i) text += missing[i] + u"\r\n";
  if (missing.size() > kListedItems)
    text += u"他、合わせて　" + plat::FromUtf8(std::to_string(missing.size())) + u"　件";
  text += u" の未入力項目があります\r\n このまま登録しますか？";
  return text;
}

int CountJpegFiles(const std::u16string& folder) {
  const std::string base = plat::ToUtf8(folder);
  DIR* dir = opendir(base.c_str());
  if (!dir) return 0;
  int count = 0;
  while (const dirent* entry = readdir(dir)) {
    const std::string full = base + "/" + entry->d_name;
    struct stat info {};
    if (stat(full.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (IsJpegExtension(QySplitPath(plat::FromUtf8(entry->d_name)).Ext())) ++count;
  }
  closedir(dir);
  return count;
}

int DbListWnd::ValidateRecord(OrvDb* table, int options, const std::u16string& folder) {
  const std::u16string extra = u"NumOfJpeg\t" + plat::FromUtf8(std::to_string(CountJpegFiles(folder)));
  std::u16string objection;
  const auto report = [this](const std::u16string& text) { shell_.MessageBox(text, pane_mb::kIconInformation); };
  const auto consent = [this, table] { return AllowTableScript(table); };
  if (!RunFieldScript(table, u"Validate", nullptr, &objection, &extra, nullptr, report, consent))
    return kValidateNotRun;
  if (objection.empty()) return kValidateAccepted;
  if (options & 1) {
    shell_.MessageBox(objection, pane_mb::kIconInformation);
    return kValidateRefused;
  }
  const int answer = shell_.MessageBox(objection + u"\r\n\r\n このまま登録してよろしいですか？",
                                       pane_mb::kYesNo | pane_mb::kIconQuestion | pane_mb::kDefButton2);
  return answer == pane_mb::kIdYes ? kValidateOverruled : kValidateRefused;
}

int DbListWnd::OnAttachAttr(int /*callerId*/, const std::vector<std::u16string>& tokens) {
  OrvLayer* layer = GetSurveyLayer();
  const int record = GetCurrentRecord();
  if (!layer || record <= 0 || !layer->GetPoint(record, 0)) return command_result::kEmptyOrOutOfRange;
  OrvDb* table = layer->GetKindDb(kPointKind);
  if (!table) return command_result::kEmptyOrOutOfRange;
  // A linked table's records come from its database at every open: an edit
  // registered here would be lost there, so it is refused with the reason
  // and the record keeps the database's values.
  if (OrvDbLinkDropsEdits(*table)) {
    shell_.MessageBox(OrvDbLinkedEditRefusal(*table), pane_mb::kIconInformation);
    return command_result::kCancelled;
  }
  const AttachAttrOptions options = ParseAttachAttrOptions(tokens);
  const std::u16string uid = GetCurrentUid();
  const std::u16string folder = GetRecordFolderPath(layer, uid, record, 0);

  if (!options.noValidate && ValidateRecord(table, options.validate ? 1 : 0, folder) < 0)
    return command_result::kEmptyOrOutOfRange;

  const std::vector<std::u16string> missing = CollectMissingItems(table, GetFieldGroups());
  int status = kStatusComplete;
  if (!missing.empty()) {
    if (shell_.MessageBox(MissingItemsQuestion(missing), pane_mb::kYesNo | pane_mb::kIconQuestion) !=
        pane_mb::kIdYes)
      return command_result::kCancelled;
    status = kStatusIncomplete;
  } else {
    shell_.StatusProgress(0, u"現在のポイント(UID=" + uid + u") を登録しました　必須項目で未入力はありません", kStatusTextBlack);
  }

  table->CopyRecordWithin(record, kEditRowRecord, 0);
  InvalidateLists();
  if (MapCtrlView* view = shell_.GetMapView()) view->Redraw(kRedrawLater);
  SetIntField(table, u"EndFlg", record, status);
  // Staff id 0 is no staff chosen: the record keeps the staff who
  // registered it before rather than losing them to 0.
  if (const int staff = shell_.GetProfileInt(u"App", u"StaffID", 0); staff != 0)
    SetIntField(table, u"StaffID", record, staff);
  QueueRecordSave(record);
  SetEditFlag(0);
  if (options.copyInitialRecord) table->CopyRecordWithin(0, kEditRowRecord, 0);
  if (options.nextRecord) SelectNextRecord();
  return command_result::kDone;
}
