/*
 * Collects one layer's objects near a point into a list that the caller passes in, and puts such a
 * list in order of distance. Points come from a box query and may give many hits, while arcs and
 * polygons go through the layer's pick and give at most one. The two switch readers share one
 * lookup, which falls back when the project or its display mode is missing.
 */
#include "mapview/tip_layer_hits.h"

#include <algorithm>
#include <cmath>

#include "core/orv_hit_list.h"
#include "foundation/qy_array.h"
#include "layers/layer_item_id.h"
#include "layers/orv_disp_mode.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"
#include "render/paint/paint_project.h"

void QueryTipLayerHits(OrvLayer* layer, int kind, const _FPOINT& p, double hx, double hy, double scale,
                       std::vector<TipLayerHit>* out) {
  // One record serves every hit: kind and owner are set once, the rest is filled in before each
  // copy is added.
  TipLayerHit hit;
  hit.item.kind = static_cast<uint8_t>(kind);
  hit.item.owner = static_cast<uint32_t>(layer->GetObjectId());
  if (kind == kOrvKindPoint) {
    // The search area is a box, not a circle: with half-sizes of 5, a point 4 off both ways is
    // taken at a distance of about 5.7.
    QyArray<_FPOINT, const _FPOINT&> box;
    box.Add(_FPOINT(p.x - hx, p.y - hy));
    box.Add(_FPOINT(p.x + hx, p.y - hy));
    box.Add(_FPOINT(p.x + hx, p.y + hy));
    box.Add(_FPOINT(p.x - hx, p.y + hy));
    std::vector<_ITEMID> items;
    layer->QueryObjects(box, {}, kOrvKindPoint, items, 0);
    for (const _ITEMID& item : items) {
      const int n = static_cast<int>(item.number);
      const OrvPointRecord* point = layer->GetPoint(n, 0);
      if (point == nullptr) continue;
      hit.item.number = static_cast<uint32_t>(n);
      hit.at = _FPOINT(point->P[0], point->P[1]);
      hit.distance = std::hypot(hit.at.x - p.x, hit.at.y - p.y);
      out->push_back(hit);
    }
  } else if (kind == kOrvKindArc || kind == kOrvKindPolygon) {
    // The layer's pick: the nearest arc within the box, or the polygon that
    // holds the point (an island rather than its outer polygon), as far as
    // the display shows them at the scale.
    OrvHitList picks;
    picks.SetTolerance(hx, hy);
    if (layer->PickObjects(p, kind, picks, scale) > 0) {
      // The sort brings the nearest entry to the front; the count above 0 ensures that there is
      // one.
      picks.Sort();
      const OrvHitEntry& nearest = picks.Entries().front();
      hit.item.number = static_cast<uint32_t>(nearest.number);
      hit.at = kind == kOrvKindArc ? nearest.point : p;
      hit.distance = nearest.distance;
      out->push_back(hit);
    }
  }
}

void SortTipLayerHits(std::vector<TipLayerHit>* hits) {
  std::stable_sort(hits->begin(), hits->end(),
                   [](const TipLayerHit& a, const TipLayerHit& b) { return a.distance < b.distance; });
}

int TipDisplaySwitch(const OrvMgr* project, int offset, int fallback) {
  const OrvDispMode* mode = project != nullptr ? project->GetDispMode() : nullptr;
  return mode != nullptr ? mode->GetSwitches().Get(offset) : fallback;
}

bool TipScaleControl(const OrvMgr* project, bool foreground) {
  return TipDisplaySwitch(project, (foreground ? kDmForeground : kDmBackground) + kSwScaleCtrl, 1) != 0;
}
