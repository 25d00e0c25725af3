// Deleting a survey point: the point, its record, its direction arcs and its
// record folder are moved aside into the hidden deleted-points layer, never
// destroyed.
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "foundation/qy_split_path.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "mapview/map_command_codes.h"
#include "mapview/map_ctrl_view.h"
#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"
#include "survey/db_list_shell.h"
#include "survey/db_list_wnd.h"
#include "survey/record_edit_commands.h"
#include "survey/record_folder_moves.h"
#include "survey/record_folders.h"
#include "survey/register_state.h"

namespace {

OrvMgr* OwnerProject(OrvLayer* layer) { return dynamic_cast<OrvMgr*>(layer->GetOwnerProject()); }

// "<drive><folder><project file name>_<safe layer title>.nav"; "" for a
// project not saved yet (the layer then goes with the project's first save).
std::u16string DeletedLayerPath(OrvMgr* project, const std::u16string& title) {
  if (project->GetPathName().empty()) return {};
  const QySplitPath parts(project->GetPathName());
  return parts.Drive() + parts.Folder() + parts.Name() + u"_" + MakeSafeFileName(title) + u".nav";
}

// An empty copy of the survey layer, titled, hidden and marked as the
// deleted-points layer, added to the project.
OrvLayer* MakeDeletedPointsLayer(DbListWnd& pane, OrvMgr* project, OrvLayer* survey) {
  OrvLayer* deleted = survey->Dup(0);
  if (deleted == nullptr) return nullptr;
  const std::u16string title = DeletedPointsLayerTitle(survey);
  deleted->SetTitle(title.c_str());
  deleted->SetStatus(0);
  deleted->SetParamInt(kDeletedPointsLayerParam, 1);
  deleted->SetPathName(DeletedLayerPath(project, title).c_str());
  project->AddLayer(deleted);
  project->RebuildLayerList();
  pane.Shell().SetProjectModified();
  return deleted;
}

// The first free "@"-name beside the folder.
std::u16string FreeMovedAsideFolder(const std::u16string& folder) {
  for (int n = 1;; ++n) {
    std::u16string candidate = MovedAsideFolder(folder, n);
    if (!plat::PathExists(candidate)) return candidate;
  }
}

}  // namespace

void SaveDeletedPointsLayer(OrvLayer* deleted) {
  OrvMgr* project = deleted ? OwnerProject(deleted) : nullptr;
  if (project == nullptr || deleted->GetPathName().empty()) return;
  const std::u16string password = project->GetPassword();
  deleted->SetPassword(password.c_str(), project->GetPasswordOptions());
  int code = 0;
  deleted->SaveFileSafely(deleted->GetPathName(), nullptr, password.empty() ? 0 : 1, &code, nullptr);
}

bool IsLiveSurveyPoint(OrvLayer* layer, int point) {
  const OrvPointRecord* record = layer->GetPoint(point, 1);
  return record != nullptr && record->Valid == 1;
}

std::u16string MovedAsideFolder(const std::u16string& folder, int n) {
  return n <= 1 ? folder + u"@" : folder + u"@" + plat::FromUtf8(std::to_string(n));
}

std::u16string DeletedPointsLayerTitle(OrvLayer* surveyLayer) { return u"@@" + surveyLayer->GetTitle(); }

OrvLayer* FindDeletedPointsLayer(OrvLayer* surveyLayer) {
  OrvMgr* project = surveyLayer ? OwnerProject(surveyLayer) : nullptr;
  if (project == nullptr) return nullptr;
  return project->FindLayer(DeletedPointsLayerTitle(surveyLayer).c_str());
}

// Moves the live arcs whose field 0 holds the UID from one layer into the
// other, records included; whether any moved.
bool MoveRecordArcs(OrvLayer* from, OrvLayer* to, const std::u16string& uid) {
  OrvDb* fromArcs = from->GetKindDb(kOrvKindArc);
  OrvDb* toArcs = to->GetKindDb(kOrvKindArc);
  if (fromArcs == nullptr || toArcs == nullptr || fromArcs->GetFieldCount() < 1) return false;
  bool moved = false;
  const int count = from->GetCount(kOrvKindArc, 1);
  for (int arc = 1; arc <= count; ++arc) {
    const OrvArcRecord* record = from->GetArc(arc, 1);
    if (record == nullptr || record->Valid != 1) continue;
    if (!plat::EqualIgnoreCase(fromArcs->CellText(0, arc), uid)) continue;
    std::vector<_FPOINT> vertices;
    if (!from->GetArcVertices(arc, vertices) || vertices.size() < 2) continue;
    const int added = to->AddArc(vertices.data(), static_cast<int>(vertices.size()), -999, 0);
    if (added <= 0) continue;
    toArcs->CopyRecordFrom(added, arc, fromArcs);
    from->DeleteArc(arc);
    moved = true;
  }
  return moved;
}

int DeleteSurveyPoint(DbListWnd& pane, OrvLayer* surveyLayer, int record) {
  OrvMgr* project = OwnerProject(surveyLayer);
  if (project == nullptr || !IsLiveSurveyPoint(surveyLayer, record)) return -1;
  OrvDb* table = surveyLayer->GetKindDb(kOrvKindPoint);
  if (table == nullptr) return -1;
  const std::u16string uid = pane.GetRecordUid(record);

  OrvLayer* deleted = FindDeletedPointsLayer(surveyLayer);
  if (deleted == nullptr) deleted = MakeDeletedPointsLayer(pane, project, surveyLayer);
  OrvDb* deletedTable = deleted ? deleted->GetKindDb(kOrvKindPoint) : nullptr;
  if (deletedTable == nullptr) return -1;

  const OrvPointRecord* point = surveyLayer->GetPoint(record, 1);
  const _FPOINT at(point->P[0], point->P[1], point->P[2]);
  const int copy = deleted->AddPoint(1, &at, 0);
  if (copy <= 0) return -1;
  deletedTable->CopyRecordFrom(copy, record, table);
  // The folder path may name the record's folder field: taken before the
  // point goes.
  const std::u16string folder = GetRecordFolderPath(surveyLayer, uid, record, 0);
  surveyLayer->DeletePoint(record);
  SaveDeletedPointsLayer(deleted);

  // Every deletion keeps a folder of its own, so that a second point of the
  // same UID does not overwrite the photos of the first.
  if (!folder.empty() && plat::IsDirectory(folder)) MoveRecordFolder(folder, FreeMovedAsideFolder(folder));

  if (MoveRecordArcs(surveyLayer, deleted, uid)) SaveDeletedPointsLayer(deleted);
  return 1;
}

int RunDelPnt(DbListWnd& pane, int32_t, RecordCommandArgs&) {
  OrvLayer* layer = pane.GetSurveyLayer();
  const int record = pane.GetCurrentRecord();
  if (layer == nullptr || record <= 0 || !IsLiveSurveyPoint(layer, record)) return command_result::kEmptyOrOutOfRange;
  const std::u16string question =
      u"現在のポイント(UID=" + pane.GetRecordUid(record) + u") を削除します\r\n　よろしいですか？";
  if (pane.Shell().MessageBox(question, pane_mb::kYesNo | pane_mb::kIconQuestion) != pane_mb::kIdYes)
    return command_result::kCancelled;
  if (DeleteSurveyPoint(pane, layer, record) != 1) return command_result::kEmptyOrOutOfRange;
  if (MapCtrlView* view = pane.Shell().GetMapView()) view->Redraw(0);
  pane.RefreshRecordList(0);
  pane.QueueRecordSave(-1);
  return command_result::kDone;
}
