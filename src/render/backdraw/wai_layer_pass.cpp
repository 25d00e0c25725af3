#include "render/backdraw/wai_layer_pass.h"

#include <string>
#include <vector>

#include "layers/orv_layer.h"
#include "render/backdraw/tile_support.h"
#include "raster/orv_wai.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_project.h"

namespace {

constexpr int kOpaque = 255;
constexpr int kWaiOverprintKind = 16;

OrvWai* WaiOf(OrvPaint& p) {
  return p.project != nullptr ? dynamic_cast<OrvWai*>(p.project->GetWaiObject()) : nullptr;
}

// The layers to draw: every eligible one in the order mode's order, or the
// one that fits the view best (with the paint's states of the project's
// layers when asked); empty when none.
std::vector<int> ChooseWaiLayers(OrvPaint& p, OrvWai& set, int order, bool withProjectLayers) {
  const CoordBlock view = p.viewCrs->GetBlock();
  std::vector<int> chosen;
  if (set.DrawAllLayer != 0) {
    set.ListLayersToDraw(view, p.scaleDenominator, &p.waiLayerVisibility, &chosen, order << 1);
  } else {
    const int best = set.ChooseLayer(view, p.viewArea.width, p.clientRect.x2 - p.clientRect.x1, p.scaleDenominator,
                                     &p.waiLayerVisibility, 0, withProjectLayers ? &p.layerVisibility : nullptr);
    if (best >= 0) chosen.push_back(best);
  }
  return chosen;
}

}  // namespace

int PrefetchWaiTiles(OrvPaint& p) {
  if (p.CheckAbort()) return 1;
  OrvWai* set = WaiOf(p);
  if (set == nullptr || p.viewCrs == nullptr) return 0;
  for (int index : ChooseWaiLayers(p, *set, 0, false)) {
    OrvWaiLayer* layer = set->GetLayer(index);
    if (layer == nullptr) continue;
    for (int i = 0; i < layer->GetImageCount(); ++i) PrefetchWaiImageTiles(p, *layer, i);
  }
  return 0;
}

namespace {

// A layer synchronised with the project's vector layer of its title draws
// only while that layer is shown (by the paint's override of the layer, else
// by the layer's own status) and, with the scale control on, inside the
// layer's scale range. Without such a vector layer it draws.
bool SyncedLayerShown(OrvPaint& p, const OrvWaiLayer& layer) {
  if (layer.DispSyncLayer == 0) return true;
  const std::u16string title = layer.GetTitle();
  OrvLayer* twin = p.project->FindLayer(title.c_str());
  if (twin == nullptr) return true;
  if (!p.IsLayerShown(*twin)) return false;
  return p.scaleControl == 0 || p.IsInScaleRange(twin->GetScaleDispControl()) != 0;
}

// The chosen layers of the stage drawn in order; 1 when the paint was aborted.
int DrawChosenWaiLayers(OrvPaint& p, OrvWai& set, const std::vector<int>& chosen, int stage) {
  const int titlePaint = p.project->GetParamInt(u"@WaiLayerTitlePaint", 0);
  for (int index : chosen) {
    if (p.CheckAbort()) return 1;
    OrvWaiLayer* layer = set.GetLayer(index);
    if (layer == nullptr || !SyncedLayerShown(p, *layer)) continue;
    if ((stage == 0) == (layer->TopLevel != 0)) continue;
    // A layer marked so draws its images without the GDI+ context.
    const bool noGdiplus = layer->NoGdiplus != 0;
    if (noGdiplus) p.SuspendGdiplus();
    layer->SortImages(5);
    uint32_t transparency = layer->Transparent != 0 || layer->TopLevel != 0 ? 1 : 0;
    if (transparency == 1 && layer->TransparentEx != 0) transparency = layer->TransparentEx | 0xC0;
    int drawn = 0;
    bool aborted = false;
    for (int i = 0; i < layer->GetImageCount(); ++i) {
      if (p.CheckAbort()) {
        aborted = true;
        break;
      }
      drawn += DrawWaiImage(p, *layer, i, static_cast<int>(transparency));
    }
    if (!aborted && drawn > 0 && chosen.size() == 1 && titlePaint != 0) {
      const int append = layer->Blend != 0 && layer->Alpha != 0 && layer->Alpha != kOpaque ? 1 : 0;
      DrawTileAttribution(&p, layer->GetTitle(), append);
    }
    if (noGdiplus) p.ResumeGdiplus();
    if (aborted) return 1;
  }
  return 0;
}

}  // namespace

int DrawWaiLayers(OrvPaint& p, int stage) {
  if (p.CheckAbort()) return 1;
  OrvWai* set = WaiOf(p);
  if (set == nullptr || p.viewCrs == nullptr) return 0;
  const int order = set->DrawAllLayer != 0 ? p.project->GetParamInt(u"@WaiLayerOrderMode", 0) : 0;
  const std::vector<int> chosen = ChooseWaiLayers(p, *set, order, true);
  if (chosen.empty()) return 0;
  p.ApplyOverprintMode(set, kWaiOverprintKind, 0);
  // The scale control of the pass is the display mode's background switch.
  if (p.dispMode != nullptr)
    if (const uint8_t* background = p.dispMode->GetSideRecord(1)) p.scaleControl = background[kSwScaleCtrl];
  const int answer = DrawChosenWaiLayers(p, *set, chosen, stage);
  p.EndLayer(1);
  return answer;
}
