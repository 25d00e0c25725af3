// The shooting direction of a record's photo: an arc of the survey layer
// whose arc-table record holds the record's UID (field 0) and the photo's
// full path (field 1). The survey point tool draws it on the map; the strip
// deletes it with its photo.
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "foundation/qy_split_path.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "mapview/map_ctrl_view.h"
#include "mapview/map_layer_stack.h"
#include "mapview/survey_point_tool.h"
#include "platform/plat_utf8.h"
#include "survey/attachment_strip.h"
#include "survey/db_list_host.h"
#include "survey/db_list_shell.h"
#include "survey/db_list_wnd.h"
#include "survey/record_folders.h"

namespace {

constexpr int kUidField = 0, kPathField = 1;
// Set on the path field once the stored paths are full paths (arcs written
// before held only the file name).
constexpr int32_t kFullPathsBit = 1;

// Turns bare file names of older direction arcs into full paths inside the
// record folder of their UID, once per arc table.
void ConvertOldDirectionPaths(OrvLayer* layer, OrvDb* arcs) {
  OrvDbField* field = arcs->GetField(kPathField);
  if (field == nullptr || (field->ModeEx & kFullPathsBit) != 0) return;
  field->ModeEx |= kFullPathsBit;
  const int count = arcs->GetCount(0);
  for (int arc = 1; arc <= count; ++arc) {
    const std::u16string path = arcs->CellText(kPathField, arc);
    const std::u16string uid = arcs->CellText(kUidField, arc);
    if (path.empty() || uid.empty()) continue;
    const QySplitPath parts(path);
    if (!parts.Drive().empty() || !parts.Folder().empty()) continue;
    // The record folder is asked with the arc's own number, as older files
    // were converted.
    const std::u16string folder = GetRecordFolderPath(layer, uid, arc, 0);
    if (folder.empty()) continue;
    const std::u16string full = folder + u"/" + path;
    arcs->SetCellParsed(kPathField, arc, full.c_str(), 0);
  }
}

}  // namespace

void DbListWnd::StartPhotoDirection(const std::u16string& photo) {
  MapCtrlView* view = shell_.GetMapView();
  OrvLayer* layer = GetSurveyLayer();
  if (view == nullptr || view->GetProject() == nullptr || layer == nullptr) return;
  const std::u16string uid = GetCurrentUid();
  const int arc = FindPhotoDirectionArc(layer, uid, photo);
  if (arc < 0) return;
  OrvDb* arcs = layer->GetKindDb(kOrvKindArc);
  const std::u16string folder = GetRecordFolderPath(layer, uid, GetCurrentRecord(), 0);
  if (arcs == nullptr || folder.empty()) return;
  if (!EnsurePhotoDirectionFields(arcs)) return;
  // Record 0 holds the values of the arc about to be drawn.
  arcs->SetCellParsed(kUidField, arc, uid.c_str(), 0);
  ConvertOldDirectionPaths(layer, arcs);
  const std::u16string path = folder + u"/" + photo;
  arcs->SetCellParsed(kPathField, arc, path.c_str(), 0);
  MakeLayerCurrent(*view, static_cast<uint32_t>(layer->GetObjectId()), 0);
  view->StartTrack([] { return new OrvTrackDrawPt(); }, {plat::FromUtf8(std::to_string(arc))},
                   kDrawPtShootingDirection);
}

void DbListWnd::DeletePhotoDirection(const std::u16string& photo) {
  MapCtrlView* view = shell_.GetMapView();
  OrvLayer* layer = GetSurveyLayer();
  if (view == nullptr || view->GetProject() == nullptr || layer == nullptr) return;
  const int arc = FindPhotoDirectionArc(layer, GetCurrentUid(), photo);
  if (arc <= 0) return;
  layer->DeleteArc(arc);
  MarkRecordChanged(-1);
  view->Redraw(0);
  host_.RepaintAttachmentStrip();
}
