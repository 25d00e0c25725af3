#include "mapview/map_sketch_layer.h"

#include "foundation/qy_thread_wait.h"
#include "layers/orv_layer.h"
#include "mapview/map_ctrl_view.h"
#include "mapview/map_layer_stack.h"
#include "mapview/map_sketch_commands.h"
#include "mapview/orv_track_zq_shape.h"
#include "project/orv_mgr.h"
#include "render/symbology/render_params.h"

namespace {

constexpr int kJgd2000 = 1;

// The number of the point pattern of the project's sketch symbols named so;
// the name itself when none is.
std::u16string IconByName(OrvMgr& project, const std::u16string& name) {
  if (RenderParams* symbols = project.FindRenderParamsInFolders(kSketchSymbols)) {
    for (int i = 0; i < symbols->GetPntPatCount(); ++i) {
      PntPatEntry* entry = symbols->GetPntPatAt(i);
      if (entry == nullptr || name != entry->Rec.Caption) continue;
      const std::string digits = std::to_string(entry->Rec.Range0);
      return std::u16string(digits.begin(), digits.end());
    }
  }
  return name;
}

}  // namespace

int EnsureSketchLayer(MapCtrlView& view, MapLayerStack& stack) {
  OrvMgr* project = view.GetProject();
  OrvLayer* current = project != nullptr ? project->GetCurrentLayer() : nullptr;
  if (project == nullptr || (current != nullptr && current->IsDegrees())) return 0;
  OrvLayer* layer = project->FindLayer(kSketchLayerTitle);
  if (layer == nullptr || !layer->IsDegrees()) {
    const int wasModified = project->IsModified();
    auto* fresh = new OrvLayer;
    fresh->SetTitle(kSketchLayerTitle);
    fresh->SetCoordType(kCoordDegrees);
    fresh->SetDatum(kJgd2000);
    if (layer != nullptr)
      project->ReplaceLayer(static_cast<uint32_t>(layer->GetObjectId()), fresh);
    else
      project->AddLayer(fresh);
    project->RebuildLayerList();
    if (!wasModified) project->SetModified(0);
    layer = fresh;
  }
  stack.Push(view, static_cast<uint32_t>(layer->GetObjectId()));
  return 1;
}

int StartSketchToolOn(MapCtrlView& view, MapLayerStack* stack, const SketchToolStart& start) {
  OrvMgr* project = view.GetProject();
  if (project == nullptr) return -2;
  // The window events are pumped after each tool that ends.
  if (start.clearTools) EndToolsForLayerChange([] {
    QyTrackDeleteFinished();
    QyPumpMessagesDefault();
  });
  // A running tool of the sketch tool's kind would be replaced by the push
  // below and give its layer back after the new one was made current; it
  // ends first.
  if (QyTrack* running = QyTrackGetCurrent(); running != nullptr && running->kind == kOrvTrackKindGeneral) {
    QyTrackPop();
    QyTrackDeleteFinished();
  }
  const bool pushed = stack != nullptr && EnsureSketchLayer(view, *stack);
  auto* tool = new OrvTrackZQShape;
  tool->AttachView(&view);
  tool->PointTemplate() = start.point;
  if (start.hasIconName) tool->PointTemplate().Url = IconByName(*project, start.iconName);
  tool->LineTemplate() = start.line;
  tool->MLineTemplate() = start.mline;
  tool->PolygonTemplate() = start.polygon;
  tool->SetMenuOnAdd(start.menuOnAdd);
  tool->SetStyleLock(start.styleLock);
  tool->SetKeepAfterPoint(start.keepAfterPoint ? 1 : 0);
  // The tool gives the layer back as it ends, in the middle of the tool
  // stack's own work: the running tools are left alone.
  if (stack != nullptr) tool->SetLeaveSketchLayer([&view, stack] { stack->Pop(view, 0); });
  if (!QyTrackPush(tool)) {
    delete tool;
    if (pushed) stack->Pop(view);
    return 0;
  }
  tool->SetStartMode(start.mode);
  tool->Activate();
  return 4;
}
