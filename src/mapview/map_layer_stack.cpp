#include "mapview/map_layer_stack.h"

#include "crs/coord_info.h"
#include "layers/orv_layer.h"
#include "mapview/map_ctrl_view.h"
#include "project/orv_mgr.h"
#include "ui/qy_track.h"

namespace {

constexpr int kMaxToolsEnded = 10;
constexpr unsigned kConvertAreaFlags = 256;
constexpr int kStatusShownActive = 1;

}  // namespace

void EndToolsForLayerChange(const std::function<void()>& afterEach) {
  for (int i = 0; i < kMaxToolsEnded; ++i) {
    QyTrack* current = QyTrackGetCurrent();
    if (!current) return;
    if (auto* tool = dynamic_cast<OrvTrack*>(current); tool && tool->IsResident()) return;
    QyTrackPop();
    if (afterEach) afterEach();
  }
}

int MakeLayerCurrent(MapCtrlView& view, uint32_t key, int byIndex, int endTools) {
  OrvMgr* project = view.GetProject();
  if (!project) return 0;
  OrvLayer* layer = project->GetLayer(key, byIndex);
  OrvLayer* old = project->GetCurrentLayer();
  if (!layer || layer == old) return 0;
  const int wasModified = project->IsModified();
  project->SetCurrentLayer(key, byIndex);
  if (!wasModified) project->SetModified(0);
  if (endTools) EndToolsForLayerChange();
  QyRotRect area;
  if (old && view.GetViewRect(&area) && CoordInfo::ConvertRectBetween(area, *layer, *old, kConvertAreaFlags)) {
    view.SetViewRect(area, 0);
    view.Redraw(kRedrawLater);
  }
  return 1;
}

void MapLayerStack::Push(MapCtrlView& view, uint32_t layerId) {
  OrvMgr* project = view.GetProject();
  OrvLayer* current = project ? project->GetCurrentLayer() : nullptr;
  if (!current) return;
  ids_.push_back(static_cast<uint32_t>(current->GetObjectId()));
  statuses_.push_back(current->GetStatus());
  current->SetStatus(kStatusShownActive);
  MakeLayerCurrent(view, layerId, 0);
}

void MapLayerStack::Pop(MapCtrlView& view, int endTools) {
  if (ids_.empty()) return;
  const uint32_t id = ids_.back();
  const int status = statuses_.back();
  ids_.pop_back();
  statuses_.pop_back();
  OrvMgr* project = view.GetProject();
  if (!project) return;
  MakeLayerCurrent(view, id, 0, endTools);
  if (OrvLayer* layer = project->GetLayer(id, 0)) layer->SetStatus(status);
}
