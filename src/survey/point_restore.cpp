// Restoring deleted survey points: the restore menu lists the points of the
// deleted-points layer, newest first, and brings the chosen one back with
// its arcs and its record folder.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "mapview/map_command_codes.h"
#include "mapview/map_ctrl_view.h"
#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"
#include "survey/db_list_host.h"
#include "survey/db_list_shell.h"
#include "survey/db_list_wnd.h"
#include "survey/record_edit_commands.h"
#include "survey/record_folder_moves.h"
#include "survey/record_folders.h"
#include "survey/register_state.h"

namespace {

constexpr int kRestoredMark = 2;

int64_t TextToInt64(const std::u16string& text) { return std::strtoll(plat::ToUtf8(text).c_str(), nullptr, 10); }

std::u16string FieldText(OrvDb* table, const char16_t* name, int record) {
  const int field = table->FindField(name);
  return field < 0 ? std::u16string() : table->CellText(field, record);
}

std::u16string LocalMinuteText(int32_t seconds) {
  const std::time_t time = seconds;
  std::tm local{};
  localtime_r(&time, &local);
  char text[32];
  std::snprintf(text, sizeof text, "%4d/%02d/%02d %02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min);
  return plat::FromUtf8(text);
}

// The newest live point of the deleted-points layer holding the UID in field
// 0 and in its "UID" text; 0 when none.
int FindDeletedCopy(OrvLayer* deleted, OrvDb* table, const std::u16string& uid) {
  const int64_t number = TextToInt64(uid);
  for (int n = deleted->GetCount(kOrvKindPoint, 1); n >= 1; --n) {
    if (!IsLiveSurveyPoint(deleted, n)) continue;
    if (table->GetCellInt64(0, n, 1) != number) continue;
    if (plat::EqualIgnoreCase(FieldText(table, u"UID", n), uid)) return n;
  }
  return 0;
}

// The newest freed slot of the survey layer whose field 0 text is the UID.
int FindFreedSlot(OrvLayer* survey, OrvDb* table, const std::u16string& uid) {
  for (int n = survey->GetCount(kOrvKindPoint, 1); n >= 1; --n) {
    const OrvPointRecord* point = survey->GetPoint(n, 1);
    if (point == nullptr || point->Valid == 1) continue;
    if (plat::EqualIgnoreCase(table->CellText(0, n), uid)) return n;
  }
  return 0;
}

// The newest moved-aside copy of the record folder brought back.
void RestoreRecordFolder(const std::u16string& folder) {
  if (folder.empty()) return;
  int newest = 0;
  while (plat::IsDirectory(MovedAsideFolder(folder, newest + 1))) ++newest;
  if (newest > 0) MoveRecordFolder(MovedAsideFolder(folder, newest), folder);
}

}  // namespace

int ListDeletedPoints(OrvLayer* surveyLayer, std::vector<std::u16string>* keys, std::vector<std::u16string>* labels,
                      std::vector<std::u16string>* dates) {
  keys->clear();
  labels->clear();
  dates->clear();
  OrvLayer* deleted = FindDeletedPointsLayer(surveyLayer);
  OrvDb* table = deleted ? deleted->GetKindDb(kOrvKindPoint) : nullptr;
  if (table == nullptr) return 0;
  for (int n = deleted->GetCount(kOrvKindPoint, 1); n >= 1; --n) {
    if (!IsLiveSurveyPoint(deleted, n)) continue;
    const std::u16string key = FieldText(table, u"UID", n);
    const std::u16string name = FieldText(table, u"FriendlyName", n);
    keys->push_back(key);
    labels->push_back(name.empty() ? key : name);
    dates->push_back(LocalMinuteText(deleted->GetPoint(n, 1)->TM));
  }
  return static_cast<int>(keys->size());
}

int RestoreDeletedPoint(OrvLayer* surveyLayer, const std::u16string& uid) {
  OrvLayer* deleted = FindDeletedPointsLayer(surveyLayer);
  OrvDb* deletedTable = deleted ? deleted->GetKindDb(kOrvKindPoint) : nullptr;
  OrvDb* table = surveyLayer->GetKindDb(kOrvKindPoint);
  if (deletedTable == nullptr || table == nullptr) return 0;
  deleted->SetParamInt(kDeletedPointsLayerParam, kRestoredMark);
  const int source = FindDeletedCopy(deleted, deletedTable, uid);
  if (source == 0) return 0;

  const int slot = FindFreedSlot(surveyLayer, table, uid);
  if (slot > 0) {
    // The old point comes back with the values its record still holds.
    surveyLayer->GetPoint(slot, 1)->Valid = 1;
    surveyLayer->SetModified(1);
  } else {
    const OrvPointRecord* point = deleted->GetPoint(source, 1);
    const _FPOINT at(point->P[0], point->P[1], point->P[2]);
    const int added = surveyLayer->AddPoint(1, &at, 0);
    // Without a new point the deleted copy stays where it is.
    if (added <= 0) return 0;
    table->CopyRecordFrom(added, source, deletedTable);
    const int keyField = 0, ascending = 0;
    table->SortRecords(&keyField, &ascending, 1);
  }
  const std::u16string folder = GetRecordFolderPath(deleted, uid, source, 1);
  deleted->DeletePoint(source);
  RestoreRecordFolder(folder);
  MoveRecordArcs(deleted, surveyLayer, uid);
  // The file of deleted points follows at once, as it does on each deletion:
  // otherwise the restored point would still be in it as deleted, and come
  // back a second time from it.
  SaveDeletedPointsLayer(deleted);
  return 1;
}

int RunDelUndo(DbListWnd& pane, int32_t id, RecordCommandArgs&) {
  OrvLayer* layer = pane.GetSurveyLayer();
  if (layer == nullptr) return command_result::kEmptyOrOutOfRange;
  std::vector<std::u16string> keys, labels, dates;
  const int count = ListDeletedPoints(layer, &keys, &labels, &dates);
  if (count == 0) {
    pane.Shell().ShowPopupNotice(u"削除されたポイントはありません", pane_mb::kIconInformation, 7);
    return command_result::kNotAvailableNow;
  }
  std::vector<std::u16string> items;
  for (int i = 0; i < count && i < kRestoreMenuLimit; ++i)
    items.push_back(labels[static_cast<size_t>(i)] + u" " + dates[static_cast<size_t>(i)]);
  const int chosen = pane.Host().TrackItemMenu(items, id, 1);
  if (chosen < 0 || chosen >= static_cast<int>(items.size())) return command_result::kCancelled;
  const std::u16string& key = keys[static_cast<size_t>(chosen)];
  RestoreDeletedPoint(layer, key);
  pane.RefreshRecordList(0);
  pane.SelectByUidOrNumber(key, 0);
  pane.QueueRecordSave(-1);
  if (MapCtrlView* view = pane.Shell().GetMapView()) view->Redraw(0);
  return command_result::kDone;
}
