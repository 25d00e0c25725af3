// Moving between records and new records on DbListWnd: the question before
// unregistered input is dropped, making a record current by its number,
// showing the current point on the map, the next record, and the UID, values
// and folder of a newly placed survey point.
#include <climits>

#include "attrdb/orv_db.h"
#include "crs/coord_info.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "mapview/map_ctrl_view.h"
#include "platform/plat_wformat.h"
#include "project/orv_mgr.h"
#include "survey/db_list_host.h"
#include "survey/db_list_shell.h"
#include "survey/record_folders.h"
#include "survey/records_state.h"
#include "survey/survey_uid.h"

namespace {

constexpr int kEditRow = -3;
// Point flag bits.
constexpr uint32_t kPointCurrent = 1;
constexpr uint32_t kPointHidden = 2;
// Message-box buttons and answers (the values of the application's boxes).
constexpr unsigned kMbYesNo = 0x4;
constexpr unsigned kMbDefButton2 = 0x100;
constexpr int kIdYes = 6;

const OrvPointRecord* LivePoint(OrvLayer* layer, int record) {
  const OrvPointRecord* point = layer ? layer->GetPoint(record, 1) : nullptr;
  return point && point->Valid == 1 ? point : nullptr;
}

}  // namespace

int DbListWnd::ConfirmDiscardEdit() {
  if (editFlag_ == 0) return 1;
  const std::u16string uid = GetCurrentUid();
  if (uid.empty()) return 1;
  const std::u16string text = plat::Format(u"UID[%s] が編集中です、この編集分を破棄してよろしいですか？", uid.c_str());
  return shell_.MessageBox(text, kMbYesNo | kMbDefButton2) == kIdYes ? 1 : 0;
}

void DbListWnd::GoToRecord(int record) {
  UIDListBox& list = records_->recordList;
  if (record == GetCurrentRecord()) {
    list.SetCurSel(currentRow_);
    return;
  }
  if (!LivePoint(GetSurveyLayer(), record) || !ConfirmDiscardEdit()) return;
  // The edit row is loaded from the row that was selected, so that when the
  // UID leads nowhere the list, the edit row and its input stay as they were.
  const int row = SelectByUidConfirmed(GetRecordUid(record), 1);
  if (row < 0) return;
  if (OrvDb* table = SurveyPointTable(*this)) table->CopyRecordWithin(kEditRow, GetRecordAtRow(row), 0);
  editFlag_ = 0;
}

void DbListWnd::ShowCurrentPoint(int flags) {
  OrvLayer* layer = GetSurveyLayer();
  const int record = GetCurrentRecord();
  const OrvPointRecord* point = currentRow_ >= 0 ? LivePoint(layer, record) : nullptr;
  if (!point) return;
  layer->SetFlagsOfKind(kOrvKindPoint, kPointCurrent, 0);
  layer->SetRecordFlags(kOrvKindPoint, record, kPointHidden, kPointCurrent);
  layer->SetParamInt(u"@PntExMark", 1);
  RunCheckFieldScript(layer->GetKindDb(kOrvKindPoint), -1, &records_->fieldList);
  host_.InvalidateLists();
  host_.ShowRecordFolder(GetRecordFolderPath(layer, GetCurrentUid(), record, 0));

  _FPOINT position(point->P[0], point->P[1]);
  OrvMgr* project = GetProject();
  OrvLayer* currentLayer = project ? project->GetCurrentLayer() : nullptr;
  if (currentLayer && currentLayer != layer) CoordInfo::ConvertPointBetween(position, *currentLayer, *layer);
  if (MapCtrlView* view = shell_.GetMapView()) view->PanTo(position, (static_cast<unsigned>(flags) & 1u) | kPanRedraw);
}

int DbListWnd::SelectRecord(int record) {
  for (int row = static_cast<int>(rowRecords_.size()) - 1; row >= 0; --row) {
    if (rowRecords_[static_cast<size_t>(row)] != record) continue;
    records_->recordList.SetCurSel(row);
    OnRecordListSelChange();
    return row;
  }
  return -1;
}

int DbListWnd::SelectNextRecord() {
  const int current = GetCurrentRecord();
  if (current < 0 || current == INT_MAX) return -1;
  return SelectRecord(current + 1);
}

void DbListWnd::AppendNewRecord(int record) {
  OrvLayer* layer = GetSurveyLayer();
  OrvDb* table = SurveyPointTable(*this);
  if (!layer || !table) return;
  layer->SetFlagsOfKind(kOrvKindPoint, kPointCurrent, 0);
  if (LivePoint(layer, record)) {
    table->SetCellInt64(0, record, NextSurveyUid(GetProject(), *layer, record));
    layer->SetRecordFlags(kOrvKindPoint, record, 0, kPointCurrent);
  }
  const int row = AppendRecordRow(record);
  records_->recordList.SetCurSel(row);
  currentRow_ = row;
  table->CopyRecordWithin(kEditRow, record, 0);
  editFlag_ = 0;
  host_.ShowRecordFolder(GetRecordFolderPath(layer, GetRecordUid(record), record, 0));
  TakeOverBasePolygon(record);
  ShowCurrentPoint(1);
  host_.InvalidateLists();
  QueueRecordSave(record);
}

void DbListWnd::ApplyBasePolygonLayer(int record) {
  if (TakeOverBasePolygon(record)) host_.InvalidateLists();
  QueueRecordSave(record);
}

bool DbListWnd::TakeOverBasePolygon(int record) {
  OrvLayer* layer = GetSurveyLayer();
  OrvDb* table = SurveyPointTable(*this);
  OrvMgr* project = GetProject();
  const OrvPointRecord* point = LivePoint(layer, record);
  if (!table || !project || !point) return false;
  const std::u16string name = table->GetParam(u"@BasePolLayer", u"");
  if (name.empty()) return false;
  OrvLayer* base = project->FindLayer(name.c_str());
  OrvDb* baseTable = base ? base->GetKindDb(kOrvKindPolygon) : nullptr;
  if (!baseTable) return false;
  const int polygon = base->FindPolygonAt(_FPOINT(point->P[0], point->P[1]), 0, 0);
  if (polygon <= 0) return false;
  std::vector<int> map;
  table->MapFieldsByName(baseTable, &map);
  table->CopyRecordMapped(record, polygon, baseTable, map);
  table->CopyRecordMapped(kEditRow, polygon, baseTable, map);
  return true;
}
