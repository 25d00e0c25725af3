// The attribute tips of background vector files: the slots of the project's
// background line container, last to first, and their layer entries, last to
// first, probed where their rectangles meet the search square around the
// cursor.
#include <map>
#include <utility>

#include "core/orv_sys_env.h"
#include "layers/orv_disp_mode.h"
#include "layers/orv_layer.h"
#include "mapview/map_ctrl_view.h"
#include "mapview/map_view_tips.h"
#include "mapview/tip_layer_hits.h"
#include "project/orv_mgr.h"

namespace {

bool Overlaps(const QyDRect& a, const QyDRect& b) {
  return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

// Whether the slot's objects may show tips: a slot tied to a project layer
// (of the slot's title) follows that layer, any other its own switches.
bool SlotProbed(OrvMgr* project, const TipBackgroundSlot& slot, bool scaleControl, double scale) {
  if (slot.missing || slot.entries.empty()) return false;
  if (OrvLayer* tied = slot.title.empty() ? nullptr : project->FindLayer(slot.title.c_str())) {
    if (tied->GetStatus() == 0 || tied->GetNoQDisp(1)) return false;
    return !scaleControl || tied->IsShownAtScale(scale);
  }
  if (slot.status == 0 || (slot.hidden & 1) != 0) return false;
  return !scaleControl || ScaleDispControl::IsShownAt(slot.scale, scale);
}

}  // namespace

int MapViewTips::TryBackgroundFiles(const _FPOINT& data, int x, int y) {
  OrvMgr* project = view_.GetProject();
  const OrvSysEnv& env = project->SysEnv();
  if (env.AttrTipBk == 0 || !backgroundSlots || TipDisplaySwitch(project, kDmWaLine, 1) == 0) return 0;
  const double scale = view_.GetScaleDenominator();
  const bool scaleControl = TipScaleControl(project, false);
  double hx = 0, hy = 0;
  if (!view_.PixelsToDataSize(ScreenDpi() * kTipSearchMm / 25.4, &hx, &hy)) return 0;
  const QyDRect square(data.x - hx, data.y - hy, data.x + hx, data.y + hy);
  const std::vector<TipBackgroundSlot> slots = backgroundSlots();
  for (int t = 0; t < 4; ++t) {
    int kind = env.tips[t];
    if (kind == 0) continue;
    const bool together = kind == 5;
    if (kind == 5) kind = kOrvKindPolygon;
    else if (kind == 6) kind = 5;
    std::vector<TipLayerHit> found;
    // Per opened layer: its slot and entry, to open it again for the text.
    std::map<uint32_t, std::pair<size_t, size_t>> opened;
    bool done = false;
    for (size_t s = slots.size(); s-- > 0 && !done;) {
      const TipBackgroundSlot& slot = slots[s];
      if (!SlotProbed(project, slot, scaleControl, scale)) continue;
      for (size_t e = slot.entries.size(); e-- > 0 && !done;) {
        const TipBackgroundEntry& entry = slot.entries[e];
        if (entry.name.empty() || entry.name[0] == u'$' || !entry.open) continue;
        if (scaleControl && !ScaleDispControl::IsShownAt(entry.scale, scale)) continue;
        if (!Overlaps(entry.bounds, square)) continue;
        OrvLayer* layer = entry.open();
        if (layer == nullptr || layer->GetNoQDisp(1)) continue;
        if (QyDRect extent; layer->GetExtentRect(&extent) && !Overlaps(extent, square)) continue;
        QueryTipLayerHits(layer, kind, data, hx, hy, scaleControl ? scale : 0, &found);
        opened[static_cast<uint32_t>(layer->GetObjectId())] = {s, e};
        // In polygons the first file that holds the cursor ends the scan.
        done = kind == kOrvKindPolygon && !found.empty();
      }
    }
    SortTipLayerHits(&found);
    std::vector<std::u16string> texts;
    std::vector<TipHitItem> hits;
    for (const TipLayerHit& hit : found) {
      const auto where = opened.find(hit.item.owner);
      OrvLayer* layer = where == opened.end() ? nullptr : slots[where->second.first].entries[where->second.second].open();
      // A file that no longer opens ends the hover without a tip.
      if (layer == nullptr) return 0;
      const std::u16string html = LayerObjectHtml(layer, hit.item.kind, static_cast<int>(hit.item.number), hit.at);
      int sx = 0, sy = 0;
      if (together) {
        texts.push_back(html);
        hits.push_back(hit.item);
        continue;
      }
      if (html.empty()) continue;
      POINT anchor{};
      view_.DataToClient(hit.at, &anchor);
      ClientToScreen(anchor.x, anchor.y, &sx, &sy);
      if (ShowTextTip(sx, sy, html, &hit.item) == 1) return 1;
    }
    if (together && !hits.empty()) {
      int sx = 0, sy = 0;
      ClientToScreen(x, y, &sx, &sy);
      if (ShowMultiObjectTip(sx, sy, texts, hits) == 1) return 1;
    }
  }
  return 0;
}
