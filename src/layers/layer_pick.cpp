// The object pick of a layer: the nodes, arcs, points, polygons or grid
// cells under a point within an aperture, as far as the display shows them.
#include <cmath>

#include "attrdb/orv_db.h"
#include "geometry/qy_plane_geom.h"
#include "layers/layer_view_service.h"
#include "core/orv_hit_list.h"
#include "layers/orv_layer.h"

namespace {

// A bit in the Flag of a record. It is honoured only when the project supplies a display mode.
constexpr uint32_t kHiddenFlag = 2;

_FPOINT At(const double* p) { return _FPOINT(p[0], p[1], p[2]); }

// The edge counts as inside. With radii 2 and 1 the offset (1, 0.5) gives about 0.71 and passes,
// while the corner (2, 1) gives about 1.41 and fails. A radius of 0 admits just the offset 0 on
// that axis, without a division by zero.
bool InEllipse(double dx, double dy, double rx, double ry) {
  const double ex = rx > 0 ? dx / rx : (dx == 0 ? 0 : HUGE_VAL);
  const double ey = ry > 0 ? dy / ry : (dy == 0 ? 0 : HUGE_VAL);
  return std::sqrt(ex * ex + ey * ey) <= 1;
}

// An object of the layer as the hit list names it.
OrvHitRef Ref(int kind, int layerId, int number) { return OrvHitRef{static_cast<uint8_t>(kind), layerId, number}; }

}  // namespace

// Offers each hit to the list with its distance and returns the list's whole count, which includes
// entries it held before the call. The early exits return 0 instead, whatever the list holds.
int OrvLayer::PickObjects(const _FPOINT& point, int kind, OrvHitList& list, double scale) const {
  const double rx = list.ToleranceX(), ry = list.ToleranceY();
  const QyDRect aperture(point.x - rx, point.y - ry, point.x + rx, point.y + ry);
  const double k = AspectFactor(point, rx);
  OrvBase* project = GetOwnerProject();
  const OrvLayerViewService& view = OrvGetLayerViewService();
  // Without a project or its callback the aperture is the plain rectangle. Polygons and grid cells
  // use neither form: they are tested against the point itself.
  const bool elliptical = project != nullptr && view.apertureMode != nullptr && view.apertureMode(project) == 1;
  const bool hiding = project != nullptr && view.dispMode != nullptr && view.dispMode(project) != nullptr;
  const int id = GetObjectId();

  RenderParams* params = nullptr;
  int32_t keys[4] = {-1, -1, -1, -1};
  OrvDb* table = GetKindDb(kind);
  if (scale > 0 && kind >= kOrvKindArc && kind <= kOrvKindPoint) {
    params = FindKindNamedItem(kind);
    if (params != nullptr) GetRenderKeyFields(kind, keys);
  }
  auto shown = [&](int n) {
    // Without parameters or a key field there is nothing to filter by, and the object counts as
    // shown.
    if (params == nullptr || keys[0] < 0) return true;
    return kind == kOrvKindArc ? OrvArcPenShownAtScale(table, n, keys[0], params, scale) != 0
                               : OrvPntPatShownAtScale(table, n, keys[0], params, scale) != 0;
  };
  // Polygons and grid cells are left out of this test on purpose: IsKindVisible answers 0 for them
  // whenever a display mode exists, which would make them impossible to pick.
  if ((kind == kOrvKindNode || kind == kOrvKindArc || kind == kOrvKindPoint) && !IsKindVisible(kind)) return 0;
  auto hidden = [&](uint32_t flag) { return hiding && (flag & kHiddenFlag) != 0; };

  if (kind == kOrvKindNode || kind == kOrvKindPoint) {
    const int count = GetCount(kind, 1);
    for (int n = 1; n <= count; ++n) {
      const double* p = nullptr;
      uint32_t flag = 0;
      if (kind == kOrvKindNode) {
        const OrvNodeRecord* node = GetNode(n, 1);
        if (node == nullptr || node->Valid != 1) continue;
        p = node->P;
        flag = node->Flag;
      } else {
        const OrvPointRecord* record = GetPoint(n, 1);
        if (record == nullptr || record->Valid != 1) continue;
        p = record->P;
        flag = record->Flag;
      }
      // The tests run from cheap to costly: flag and rectangle first, then the ellipse, and the
      // scale filter, which needs the attribute table, last.
      if (hidden(flag) || QyOutcodePoint(At(p), aperture) != 0) continue;
      const double dx = p[0] - point.x, dy = p[1] - point.y;
      if (elliptical && !InEllipse(dx, dy, rx, ry)) continue;
      if (!shown(n)) continue;
      list.AddNearest(Ref(kind, id, n), std::sqrt(dx * dx + dy * dy), At(p), 0);
    }
  } else if (kind == kOrvKindArc) {
    const int count = GetCount(kind, 1);
    for (int a = 1; a <= count; ++a) {
      const OrvArcRecord* arc = GetArc(a, 1);
      if (arc == nullptr || arc->Valid != 1 || arc->AP == nullptr || hidden(arc->Flag)) continue;
      if (QyRectOutside(QyDRect(arc->Bounds[0], arc->Bounds[1], arc->Bounds[2], arc->Bounds[3]), aperture)) continue;
      int passes = -1;  // the scale filter, asked once per arc
      // Every segment in reach is offered, not just the first, because a later one may lie nearer.
      // An arc with a single point has no segment and is never picked.
      for (int i = 0; i + 1 < arc->PointCount; ++i) {
        _FPOINT foot;
        const _FPOINT offset = OrvNearestOnSegmentScaled(At(arc->AP + 3 * i), At(arc->AP + 3 * i + 3), aperture, k, &foot);
        // The ellipse is measured on the offset from the pick point, the rectangle on the nearest
        // point of the segment itself.
        if (elliptical ? !InEllipse(offset.x, offset.y, rx, ry) : QyOutcodePoint(foot, aperture) != 0) continue;
        if (passes < 0) passes = shown(a) ? 1 : 0;
        if (!passes) break;
        list.AddNearest(Ref(kind, id, a), std::sqrt(offset.x * offset.x + offset.y * offset.y), foot, 0);
      }
    }
  } else if (kind == kOrvKindPolygon) {
    const int count = GetCount(kind, 1);
    if (count < 1) return 0;
    const OrvPolygonRecord* universe = GetPolygon(0, 1);
    auto candidate = [&](int p) {
      const OrvPolygonRecord* polygon = GetPolygon(p, 1);
      // The hole test compares the whole Flag value, so a hole flag combined with other bits does
      // not match it.
      if (polygon == nullptr || polygon->Valid != 1 || hidden(polygon->Flag) || polygon->Flag == kOrvFlagHole) return;
      if (!PolygonBoxTest(point, p, 0)) return;
      if (polygon->ChildCount == 0 || PolygonContainsPoint(point, p, 0) == p) list.AddNearest(Ref(kind, id, p), 0, point, 0);
    };
    // With a type other than 0 each candidate is tested by itself, so several polygons can be hit
    // at once. When the universe polygon has a child list, just its direct children are asked.
    // Type 0 takes the one answer of FindPolygonAt.
    if (GetPolType() != 0) {
      if (universe != nullptr && universe->ChildCount > 0 && universe->PCH != nullptr) {
        for (int i = 0; i < universe->ChildCount; ++i) candidate(universe->PCH[i]);
      } else {
        for (int p = 1; p <= count; ++p) candidate(p);
      }
    } else {
      const int w = FindPolygonAt(point, 0, 0);
      // Number 0 is the universe polygon or no hit at all, and neither is a pick.
      const OrvPolygonRecord* polygon = w > 0 ? GetPolygon(w, 0) : nullptr;
      if (polygon != nullptr && !hidden(polygon->Flag)) list.AddNearest(Ref(kind, id, w), 0, point, 0);
    }
  } else if (kind == kOrvKindGridCell) {
    int column = 0, row = 0;
    // A point outside the grid, or a position for which FindCell gives no positive number, adds
    // nothing.
    if (CellOfPoint(point.x, point.y, &column, &row)) {
      const int cell = FindCell(column, row);
      if (cell > 0) list.AddNearest(Ref(kind, id, cell), 0, point, 0);
    }
  }
  return list.GetCount();
}
