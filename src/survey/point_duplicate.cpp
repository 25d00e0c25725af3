// Duplicating a survey point: a second point with the same UID at the same
// place, numbered one above the existing duplicates (field 1).
#include <algorithm>

#include "attrdb/orv_db.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "mapview/map_command_codes.h"
#include "survey/db_list_shell.h"
#include "survey/db_list_wnd.h"
#include "survey/record_edit_commands.h"

namespace {

// The UID and the duplicate number together identify a point; both fields also serve as the sort
// keys, in this order.
constexpr int kUidField = 0, kDuplicateField = 1;

}  // namespace

int RunDupPnt(DbListWnd& pane, int32_t, RecordCommandArgs&) {
  OrvLayer* layer = pane.GetProject() ? pane.Shell().GetSurveyLayer(pane.GetProject()) : nullptr;
  OrvDb* table = layer ? layer->GetKindDb(kOrvKindPoint) : nullptr;
  const int current = pane.GetCurrentRecord();
  const OrvPointRecord* point = layer && current > 0 ? layer->GetPoint(current, 1) : nullptr;
  // Field 1 must exist, so a table with fewer than two fields is refused before anything is added.
  if (table == nullptr || point == nullptr || table->GetFieldCount() <= kDuplicateField)
    return command_result::kNotAvailableNow;

  const int64_t uid = table->GetCellInt64(kUidField, current, 1);
  // Starting from 0, a lone point numbered 0 gets a duplicate numbered 1. Live numbers 0, 1 and 3
  // give 4: gaps are not filled. Deleted points are not counted, so the number of a deleted
  // highest duplicate is given out again.
  int64_t highest = 0;
  const int count = layer->GetCount(kOrvKindPoint, 1);
  for (int n = 1; n <= count; ++n) {
    if (IsLiveSurveyPoint(layer, n) && table->GetCellInt64(kUidField, n, 1) == uid)
      highest = std::max(highest, table->GetCellInt64(kDuplicateField, n, 1));
  }
  const _FPOINT at(point->P[0], point->P[1], point->P[2]);
  const int added = layer->AddPoint(1, &at, current);
  if (added <= 0) return command_result::kNotAvailableNow;
  const int64_t number = highest + 1;
  // Set before the sort, which uses this field as its second key.
  table->SetCellInt64(kDuplicateField, added, number);
  const int keys[] = {kUidField, kDuplicateField}, descending[] = {0, 0};
  table->SortRecords(keys, descending, 2);

  pane.RefreshRecordList(1);
  const int newCount = layer->GetCount(kOrvKindPoint, 1);
  // Sorting can change record numbers, so `added` is no longer relied on. The new point is found
  // again by its UID and number, a pair no other live point has, since the number is one above the
  // highest.
  for (int n = 1; n <= newCount; ++n) {
    if (!IsLiveSurveyPoint(layer, n) || table->GetCellInt64(kUidField, n, 1) != uid) continue;
    if (table->GetCellInt64(kDuplicateField, n, 1) != number) continue;
    pane.SelectRecord(n);
    // A new record is saved like every changed one.
    pane.QueueRecordSave(n);
    break;
  }
  return command_result::kDone;
}
