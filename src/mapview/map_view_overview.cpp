// The picture of the overview map: the view's project drawn over a larger
// area with its vector layers, quick shapes, grid, scale bar and background
// lines switched off for the paint, so that only the background of the
// surroundings shows; everything switched is put back afterwards, the
// project's modified flag included.
#include <cmath>
#include <memory>
#include <vector>

#include "layers/orv_disp_mode.h"
#include "layers/orv_layer.h"
#include "mapview/map_ctrl_view.h"
#include "mapview/paint_orv_mgr_project.h"
#include "project/orv_mgr.h"
#include "render/paint/orv_paint.h"

namespace {

// Display-mode bytes cleared for the overview: the second scale bar, the
// quick shapes, the grid, the background lines, the byte at 0x10e, and
// bytes 8 and 11 of the two kind-flag records.
constexpr int kOverviewClearedBytes[] = {kDmScaleBar2, kDmQuickShape, kDmGrid, kDmWaLine, 0x10e,
                                         kDmForeground + 8, kDmForeground + 11, kDmBackground + 8,
                                         kDmBackground + 11};
// The same two switches of the side records: the points and their labels.
constexpr int kOverviewClearedSideSwitches[] = {kSwPnt, kSwPntAttrib};

}  // namespace

int MapCtrlView::RenderOverview(HDC dc, const QyRotRect& area, const QyDRect& client, double scale) {
  PaintOrvMgrProject* adapter = PaintProjectAdapter();
  if (adapter == nullptr || dc == nullptr || project == nullptr) return 0;
  const int modified = project->IsModified();
  OrvDispMode* mode = project->GetDispMode();
  std::vector<uint8_t> saved;
  if (mode != nullptr) {
    for (int offset : kOverviewClearedBytes) {
      saved.push_back(mode->GetSwitches().Get(offset));
      mode->GetSwitches().Set(offset, 0);
    }
  }
  // The renderer takes the side records of the adapter's display mode: the
  // points and their labels are switched off there as well, for the current
  // layer too, which the renderer draws whatever its status.
  auto* sides = dynamic_cast<PaintDefaultDisplayMode*>(adapter->GetDispMode());
  std::vector<uint8_t> savedSides;
  if (sides != nullptr)
    for (int side = 0; side < 2; ++side)
      for (int offset : kOverviewClearedSideSwitches) {
        savedSides.push_back(sides->GetSideRecord(side)[offset]);
        sides->SetSideSwitch(side, offset, 0);
      }
  // Every layer the renderer would draw, those inside layer folders too.
  std::vector<uint32_t> ids;
  adapter->GetLayerIdList(ids);
  std::vector<std::pair<OrvLayer*, int>> statuses;
  for (uint32_t id : ids)
    if (OrvLayer* layer = adapter->GetLayerById(id)) {
      statuses.emplace_back(layer, layer->GetStatus());
      layer->SetStatus(0);
    }
  {
    auto paint = std::make_unique<OrvPaint>();
    PaintMapSettings map;
    map.project = adapter;
    paint->Setup(nullptr, dc, map, area, client, client, 0, 0, scale);
    // The display mode's own layer switches would show the layers again.
    paint->layerVisibility.clear();
    // No screen overlays and no attribution texts in the small picture;
    // web tiles drawn one by one (CJBKGP 1).
    paint->noCredits = 1;
    paint->settings.cjBkGp = 1;
    paint->Paint();
  }
  for (auto it = statuses.rbegin(); it != statuses.rend(); ++it) it->first->SetStatus(it->second);
  if (mode != nullptr) {
    size_t k = 0;
    for (int offset : kOverviewClearedBytes) mode->GetSwitches().Set(offset, saved[k++]);
  }
  if (sides != nullptr) {
    size_t k = 0;
    for (int side = 0; side < 2; ++side)
      for (int offset : kOverviewClearedSideSwitches) sides->SetSideSwitch(side, offset, savedSides[k++]);
  }
  project->SetModified(modified);
  return 1;
}
