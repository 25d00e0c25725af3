// Input patterns and clearing: ten pattern slots kept as special records of
// the point table, stored from the edit row and copied back into it, and
// the clearing of the current record's inputs.
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "mapview/map_command_codes.h"
#include "platform/plat_utf8.h"
#include "survey/db_list_host.h"
#include "survey/db_list_shell.h"
#include "survey/db_list_wnd.h"
#include "survey/field_check_script.h"
#include "survey/record_edit_commands.h"
#include "survey/register_state.h"

namespace {

// Copying back starts here, so the edit row keeps its own fields 0 to 3. Field 1 is one of them;
// in a pattern record it holds the slot number.
constexpr int kFirstPatternField = 4;
// The field definition's hide byte after HideSrch: the field is not taken
// from a pattern.
constexpr int kNoPatternHideByte = 4;

// Null when there is no layer, so callers check only the table.
OrvDb* PointTable(OrvLayer* layer) { return layer ? layer->GetKindDb(kOrvKindPoint) : nullptr; }

// A slot counts as used when field 1 of its record is above 0; RunToPattern writes the slot number
// there.
bool IsStored(OrvDb* table, int slot) { return table->GetCellInt64(0, PatternRecord(slot), 1) > 0; }

std::u16string Number(int n) { return plat::FromUtf8(std::to_string(n)); }

std::u16string PatternName(DbListWnd& pane, int slot) {
  // Slot 3 is looked up under the key PATTERN3 and is called "パターン3" if the profile has no name
  // for it.
  return pane.Shell().GetProfileString(u"MyPattern", u"PATTERN" + Number(slot), u"パターン" + Number(slot));
}

// The script runs before the repaint, so that the redrawn lists include what it changed.
void RepaintAfterEditRowChange(DbListWnd& pane, OrvDb* table) {
  pane.RunCheckFieldScript(table, -1, pane.GetFieldList());
  pane.InvalidateLists();
}

}  // namespace

// Stores the edit row in the slot picked from a menu of all slots, where "*" marks the used ones.
// A used slot is overwritten without a further question.
int RunToPattern(DbListWnd& pane, int32_t id, RecordCommandArgs&) {
  OrvDb* table = PointTable(pane.GetSurveyLayer());
  if (table == nullptr) return command_result::kEmptyOrOutOfRange;
  std::vector<std::u16string> items;
  for (int slot = 1; slot <= kPatternSlots; ++slot)
    items.push_back(std::u16string(IsStored(table, slot) ? u"*" : u" ") + u" " + PatternName(pane, slot));
  const int chosen = pane.Host().TrackItemMenu(items, id, 0);
  if (chosen < 0 || chosen >= kPatternSlots) return command_result::kCancelled;
  // The menu counts from 0 and the slots from 1: the first entry is slot 1.
  const int slot = chosen + 1;
  table->CopyRecordWithin(PatternRecord(slot), kEditRowRecord, 0);
  // The mark is set after the copy, so that it holds whatever the copy left in field 1. Without it
  // IsStored could not tell the slot as used.
  table->SetCellInt64(0, PatternRecord(slot), slot);
  pane.QueueRecordSave(PatternRecord(slot));
  return command_result::kDone;
}

// Fills the edit row from a stored pattern, field by field instead of by a record copy, so that
// single fields can be left out.
int RunFromPattern(DbListWnd& pane, int32_t id, RecordCommandArgs&) {
  OrvDb* table = PointTable(pane.GetSurveyLayer());
  if (table == nullptr) return command_result::kEmptyOrOutOfRange;
  // Only used slots enter the menu, so a menu position is not a slot number. With slots 2 and 5
  // stored, this list is {2, 5} and choice 1 means slot 5.
  std::vector<int> slots;
  std::vector<std::u16string> items;
  for (int slot = 1; slot <= kPatternSlots; ++slot) {
    if (!IsStored(table, slot)) continue;
    slots.push_back(slot);
    items.push_back(PatternName(pane, slot));
  }
  if (slots.empty()) {
    pane.Shell().ShowPopupNotice(u"有効なパターンが登録されていません", pane_mb::kIconInformation, 7);
    return command_result::kEmptyOrOutOfRange;
  }
  const int chosen = pane.Host().TrackItemMenu(items, id, 0);
  if (chosen < 0 || chosen >= static_cast<int>(slots.size())) return command_result::kCancelled;
  const int record = PatternRecord(slots[static_cast<size_t>(chosen)]);
  for (int field = kFirstPatternField; field < table->GetFieldCount(); ++field) {
    const OrvDbField* definition = table->GetField(field);
    // Computed fields and fields whose definition sets the hide byte keep what the edit row has.
    if (table->IsFieldComputed(field) || definition->Hide[kNoPatternHideByte] != 0) continue;
    const void* stored = table->GetCellString(field, record, 0, nullptr);
    // A cell without a stored value is skipped and does not blank the edit row's field.
    if (stored != nullptr) table->SetCellRaw(field, kEditRowRecord, stored, 0);
  }
  // Only the edit row has changed, so no record is queued for saving here.
  RepaintAfterEditRowChange(pane, table);
  return command_result::kDone;
}

// Clears the current point by way of the edit row: the inputs are emptied there, and the row is
// then copied over the record. It needs a record number above 0 and a point whose Valid is 1.
int RunClearRec(DbListWnd& pane, int32_t, RecordCommandArgs&) {
  OrvLayer* layer = pane.GetSurveyLayer();
  OrvDb* table = PointTable(layer);
  const int record = pane.GetCurrentRecord();
  // A table that is not null implies a layer, so the layer can be used here without its own check.
  const OrvPointRecord* point = table && record > 0 ? layer->GetPoint(record, 1) : nullptr;
  if (point == nullptr || point->Valid != 1) return command_result::kEmptyOrOutOfRange;
  if (pane.Shell().MessageBox(u"選択・入力項目をクリアーします", pane_mb::kYesNo | pane_mb::kIconQuestion) !=
      pane_mb::kIdYes)
    return command_result::kCancelled;
  // Field 1 is set to 0 whatever its name. From field 2 on, only fields whose name starts with "@"
  // are emptied, and the others keep the edit row's values.
  if (table->GetFieldCount() > 1) table->SetCellInt(1, kEditRowRecord, 0);
  for (int field = 2; field < table->GetFieldCount(); ++field) {
    const char16_t* name = table->GetFieldName(field);
    if (name != nullptr && name[0] == u'@') table->SetCellParsed(field, kEditRowRecord, u"", 0);
  }
  // The copy has to follow the clearing, because it is what carries the emptied fields into the
  // record.
  table->CopyRecordWithin(record, kEditRowRecord, 0);
  pane.SetEditFlag(0);
  RepaintAfterEditRowChange(pane, table);
  // The cleared record is saved like every changed one.
  pane.QueueRecordSave(record);
  return command_result::kDone;
}
