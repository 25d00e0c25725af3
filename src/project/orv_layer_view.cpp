// The layer view service over the project: what the layer queries, picks
// and snap searches ask of the project that shows a layer.
#include "project/orv_layer_view.h"

#include "attrdb/orv_db.h"
#include "core/orv_scale_disp_control.h"
#include "layers/layer_view_service.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"
#include "render/symbology/render_params.h"
#include "render/symbology/symbol_records.h"

namespace {

constexpr int kMostRecords = 100;

OrvMgr* ProjectOf(OrvBase* project) { return dynamic_cast<OrvMgr*>(project); }

OrvDispMode* DispMode(OrvBase* project) {
  OrvMgr* mgr = ProjectOf(project);
  return mgr != nullptr ? mgr->GetDispMode() : nullptr;
}

int IsCurrentLayer(OrvBase* project, const OrvLayer* layer) {
  OrvMgr* mgr = ProjectOf(project);
  return mgr != nullptr && layer != nullptr && mgr->GetCurrentLayer() == layer;
}

int ApertureMode(OrvBase* project) {
  OrvMgr* mgr = ProjectOf(project);
  return mgr != nullptr ? mgr->SysEnv().ApertureMode : 0;
}

RenderParams* FindParams(OrvBase* project, const std::u16string& name) {
  OrvMgr* mgr = project != nullptr ? ProjectOf(project) : OrvGetActiveProject();
  if (mgr == nullptr) return nullptr;
  if (RenderParams* found = mgr->FindRenderParams(name.c_str())) return found;
  return mgr->FindRenderParamsInFolders(name.c_str());
}

template <class Record>
int AnyShown(Record** records, int count, double scale) {
  if (count <= 0) return 1;
  for (int i = 0; i < count; ++i)
    if (ScaleDispControl::IsShownAt(records[i]->ScaleDispControl, scale)) return 1;
  return 0;
}

int ShownAtScale(int arcPens, OrvDb* table, int record, int classField, RenderParams* params, double scale) {
  const int code = table->GetCellInt(classField, record, 0);
  if (arcPens) {
    ArcPen* found[kMostRecords];
    return AnyShown(found, params->CollectArcPens(code, found, kMostRecords, nullptr), scale);
  }
  PntPat* found[kMostRecords];
  return AnyShown(found, params->CollectPntPats(code, found, kMostRecords, nullptr), scale);
}

}  // namespace

OrvLayerViewService OrvProjectLayerView() {
  return {&DispMode, &IsCurrentLayer, &ApertureMode, &FindParams, &ShownAtScale};
}
