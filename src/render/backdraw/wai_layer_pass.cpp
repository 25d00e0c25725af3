#include "render/backdraw/wai_layer_pass.h"

#include <vector>

#include "render/backdraw/tile_support.h"
#include "raster/orv_wai.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_project.h"

namespace {

constexpr int kOpaque = 255;

OrvWai* WaiOf(OrvPaint& p) {
  return p.project != nullptr ? dynamic_cast<OrvWai*>(p.project->GetWaiObject()) : nullptr;
}

// The layers to draw: every eligible one in the order mode's order, or the
// one that fits the view best; empty when none.
std::vector<int> ChooseWaiLayers(OrvPaint& p, OrvWai& set, int order) {
  const CoordBlock view = p.viewCrs->GetBlock();
  std::vector<int> chosen;
  if (set.DrawAllLayer != 0) {
    set.ListLayersToDraw(view, p.scaleDenominator, nullptr, &chosen, order << 1);
  } else {
    const int best = set.ChooseLayer(view, p.viewArea.width, p.clientRect.x2 - p.clientRect.x1, p.scaleDenominator,
                                     nullptr, 0);
    if (best >= 0) chosen.push_back(best);
  }
  return chosen;
}

}  // namespace

int PrefetchWaiTiles(OrvPaint& p) {
  if (p.CheckAbort()) return 1;
  OrvWai* set = WaiOf(p);
  if (set == nullptr || p.viewCrs == nullptr) return 0;
  for (int index : ChooseWaiLayers(p, *set, 0)) {
    OrvWaiLayer* layer = set->GetLayer(index);
    if (layer == nullptr) continue;
    for (int i = 0; i < layer->GetImageCount(); ++i) PrefetchWaiImageTiles(p, *layer, i);
  }
  return 0;
}

int DrawWaiLayers(OrvPaint& p, int stage) {
  if (p.CheckAbort()) return 1;
  OrvWai* set = WaiOf(p);
  if (set == nullptr || p.viewCrs == nullptr) return 0;
  const int order = set->DrawAllLayer != 0 ? p.project->GetParamInt(u"@WaiLayerOrderMode", 0) : 0;
  const std::vector<int> chosen = ChooseWaiLayers(p, *set, order);
  if (chosen.empty()) return 0;
  const int titlePaint = p.project->GetParamInt(u"@WaiLayerTitlePaint", 0);
  for (int index : chosen) {
    if (p.CheckAbort()) return 1;
    OrvWaiLayer* layer = set->GetLayer(index);
    if (layer == nullptr) continue;
    if ((stage == 0) == (layer->TopLevel != 0)) continue;
    layer->SortImages(5);
    uint32_t transparency = layer->Transparent != 0 || layer->TopLevel != 0 ? 1 : 0;
    if (transparency == 1 && layer->TransparentEx != 0) transparency = layer->TransparentEx | 0xC0;
    int drawn = 0;
    for (int i = 0; i < layer->GetImageCount(); ++i) {
      if (p.CheckAbort()) return 1;
      drawn += DrawWaiImage(p, *layer, i, static_cast<int>(transparency));
    }
    if (drawn > 0 && chosen.size() == 1 && titlePaint != 0) {
      const int append = layer->Blend != 0 && layer->Alpha != 0 && layer->Alpha != kOpaque ? 1 : 0;
      DrawTileAttribution(&p, layer->GetTitle(), append);
    }
  }
  return 0;
}
