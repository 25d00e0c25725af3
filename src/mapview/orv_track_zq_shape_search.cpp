// The sketch tool's geometry on existing elements: the frame of an element
// on the screen, the element under a click and moving an element with the
// cursor in view pixels.
#include <algorithm>
#include <cmath>

#include "core/orv_sys_env.h"
#include "geometry/qy_plane_geom.h"
#include "geometry/qy_segment_relations.h"
#include "mapview/map_ctrl_view.h"
#include "mapview/orv_track_zq_shape.h"
#include "mapview/sketch_dialogs.h"
#include "mapview/sketch_label_metrics.h"
#include "mapview/track_overlay.h"
#include "project/orv_mgr.h"
#include "shapes/zq_shape_history.h"

namespace {

constexpr double kMmPerInch = 25.4;
// A move shorter than this (|dx| + |dy|, view pixels) is dropped.
constexpr double kMinMovePixels = 3;

// The point of segment a-b nearest to p.
_FPOINT NearestOnSegment(const _FPOINT& a, const _FPOINT& b, const _FPOINT& p) {
  _FPOINT near;
  QyNearestPointOnSegment(a, b, QyDRect(p.x, p.y, p.x, p.y), &near);
  return near;
}

// Collects the result over all sketches. A hit within the aperture fills the best pair; the
// fallback pair holds a click inside a polygon or on a point's frame. Element 0 means nothing
// found, as element numbers start at 1.
struct SearchState {
  _FPOINT at;
  double rx, ry;
  double best;
  int bestSketch = -1, bestElement = 0;
  int fallbackSketch = -1, fallbackElement = 0;

  bool Within(double dx, double dy, bool inclusive) const {
    // Each axis is scaled by its own radius, so the aperture is an ellipse in data units. With rx
    // = ry = 5 an offset of (3, 4) gives exactly 1: inside when inclusive, outside when not.
    const double q = std::sqrt((dx / rx) * (dx / rx) + (dy / ry) * (dy / ry));
    return inclusive ? q <= 1 : q < 1;
  }
  // Every segment of the polyline against the best distance.
  void TestSegments(const std::vector<_FPOINT>& points, bool closed, int sketch, int element) {
    const size_t n = points.size();
    // Without this return the unsigned n - 1 would wrap around for an empty open list. An open
    // list of one point has no segment and is never hit.
    if (n == 0) return;
    const size_t segments = closed ? n : n - 1;
    for (size_t i = 0; i < segments; ++i) {
      const _FPOINT near = NearestOnSegment(points[i], points[(i + 1) % n], at);
      const double dx = near.x - at.x, dy = near.y - at.y;
      const double distance = std::hypot(dx, dy);
      // The strict comparison lets the element met first win a tie.
      if (Within(dx, dy, true) && distance < best) {
        best = distance;
        bestSketch = sketch, bestElement = element;
      }
    }
  }
};

}  // namespace

// A point's frame depends on its icon and label, which are sized in pixels, so it is built on the
// screen and converted back. It therefore changes with the zoom. Other kinds use their stored
// bounds.
int OrvTrackZQShape::GetElementExtent(MapCtrlView* v, ZQShape* sketch, int number, QyDRect* out) {
  ZQShape::ZQElm* element = sketch != nullptr ? sketch->GetLiveElement(number) : nullptr;
  if (element == nullptr || v == nullptr) return 0;
  if (element->Kind != ZQShape::kPoint) return element->GetBounds(out) > 0 ? 1 : 0;
  const auto& point = static_cast<const ZQShape::ZQPoint&>(*element);
  POINT centre{};
  if (!v->DataToClient(point.Position, &centre)) return element->GetBounds(out) > 0 ? 1 : 0;
  const double dpiScale = v->GetDpi() / 96.0;
  const bool hasIcon = !point.Url.empty();
  const double iconSide = hasIcon ? kSketchIconPixels * point.Factor : 0;
  double left = centre.x - iconSide / 2, right = centre.x + iconSide / 2;
  double top = centre.y - iconSide / 2, bottom = centre.y + iconSide / 2;
  if (!hasIcon && point.Name.empty()) return element->GetBounds(out) > 0 ? 1 : 0;
  if (!point.Name.empty()) {
    const SketchLabelSize label = MeasureSketchLabel(point.Name, point.TextFactor, v->GetDpi());
    double width = label.width;
    // Adds the room the icon takes before the label. An icon side of 32 at 96 dpi gives 1 * (16 +
    // 4) + 2 = 22 pixels, at 192 dpi 42.
    if (hasIcon) width += static_cast<int>(dpiScale * (iconSide / 2 + 4) + 2);
    left = centre.x;
    right = centre.x + width;
    const double half = std::max(label.height, iconSide) / 2;
    top = centre.y - half;
    bottom = centre.y + half;
  }
  _FPOINT a, b;
  if (!v->ViewToData(left, top, &a) || !v->ViewToData(right, bottom, &b)) return 0;
  *out = QyDRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
  return 1;
}

int OrvTrackZQShape::FindElement(const _FPOINT& point, MapCtrlView* v) {
  OrvMgr* project = GetProject();
  if (project == nullptr || v == nullptr) return 0;
  // The aperture setting is in millimetres: 2 mm at 96 dpi is 2 * 96 / 25.4, about 7.6 pixels.
  const double pixels = project->SysEnv().ApertureSize * v->GetDpi() / kMmPerInch;
  SearchState s;
  s.at = point;
  if (!v->PixelsToDataSize(pixels, &s.rx, &s.ry) || s.rx <= 0 || s.ry <= 0) return 0;
  // No offset inside the ellipse is longer than this, so the first one found there can always
  // become the best.
  s.best = std::hypot(s.rx, s.ry);
  const QyDRect search(point.x - s.rx, point.y - s.ry, point.x + s.rx, point.y + s.ry);
  const int sketches = project->GetZQShapeCount();
  for (int k = 0; k < sketches; ++k) {
    ZQShape* sketch = ZQGetProjectShape(*project, k);
    if (sketch == nullptr || sketch->GetStatus() == 0) continue;
    for (int n = 1; n <= sketch->GetCount(); ++n) {
      ZQShape::ZQElm* element = sketch->GetLiveElement(n);
      if (element == nullptr) continue;
      if (element->Kind == ZQShape::kPoint) {
        const auto& p = static_cast<const ZQShape::ZQPoint&>(*element);
        const double dx = p.Position.x - point.x, dy = p.Position.y - point.y;
        if (s.Within(dx, dy, false) && std::hypot(dx, dy) < s.best) {
          s.best = std::hypot(dx, dy);
          s.bestSketch = k, s.bestElement = n;
        }
        QyDRect frame;
        // Frames count only while there is no direct hit. A later match replaces an earlier one,
        // so the last of several overlapping elements is kept.
        if (s.bestElement == 0 && GetElementExtent(v, sketch, n, &frame) && !QyRectOutside(frame, search))
          s.fallbackSketch = k, s.fallbackElement = n;
        continue;
      }
      QyDRect bounds;
      if (element->GetBounds(&bounds) <= 0 || QyRectOutside(bounds, search)) continue;
      switch (element->Kind) {
        case ZQShape::kLine:
          s.TestSegments(static_cast<const ZQShape::ZQLine&>(*element).Points, false, k, n);
          break;
        case ZQShape::kMultiLine:
          for (const auto& part : static_cast<const ZQShape::ZQMLine&>(*element).Parts)
            s.TestSegments(part, false, k, n);
          break;
        case ZQShape::kPolygon: {
          const auto& ring = static_cast<const ZQShape::ZQPolygon&>(*element).Ring;
          s.TestSegments(ring, true, k, n);
          // A click in the interior, away from the outline, is only a fallback: a line drawn
          // across the polygon can still be picked.
          if (s.bestElement == 0 && QyPointInRing(point, ring) > 0) s.fallbackSketch = k, s.fallbackElement = n;
          break;
        }
        default: break;  // circles are not found
      }
    }
  }
  if (s.bestElement > 0) {
    // The sketch number changes only on a hit, because the returned element number is valid only
    // within that sketch.
    sketchNumber_ = s.bestSketch;
    return s.bestElement;
  }
  if (s.fallbackElement > 0) {
    sketchNumber_ = s.fallbackSketch;
    return s.fallbackElement;
  }
  return 0;
}

void OrvTrackZQShape::MoveElement(const _FPOINT& anchor, const _FPOINT& target, MapCtrlView* v) {
  _FPOINT from, to;
  ZQShape* sketch = GetSketch();
  ZQShape::ZQElm* element = sketch != nullptr ? sketch->GetLiveElement(selected_) : nullptr;
  if (v == nullptr || element == nullptr || !v->DataToView(anchor, &from) || !v->DataToView(target, &to)) {
    state = 0;
    return;
  }
  const double dx = to.x - from.x, dy = to.y - from.y;
  // Keeps a click with a slight jitter from moving anything: a shift of (1, 1) sums to 2 and is
  // dropped, (2, 1) sums to 3 and moves. No undo step has been opened yet.
  if (std::fabs(dx) + std::fabs(dy) < kMinMovePixels) {
    state = 0;
    return;
  }
  ZQBeginUndoStep(u"移動");
  // Must run before the first vertex changes, or undo would bring back the moved position.
  ZQRecordBeforeChange(*sketch, selected_);
  auto shift = [&](_FPOINT& p) {
    _FPOINT pixel;
    // Each vertex is shifted in view pixels and converted back, so the shape keeps its look on the
    // screen even where the projection is not linear. A vertex that fails to convert stays where
    // it is.
    if (!v->DataToView(p, &pixel)) return;
    _FPOINT moved;
    if (v->ViewToData(pixel.x + dx, pixel.y + dy, &moved)) p.x = moved.x, p.y = moved.y;
  };
  switch (element->Kind) {
    case ZQShape::kPoint: shift(static_cast<ZQShape::ZQPoint&>(*element).Position); break;
    case ZQShape::kLine:
      for (_FPOINT& p : static_cast<ZQShape::ZQLine&>(*element).Points) shift(p);
      break;
    case ZQShape::kMultiLine:
      for (auto& part : static_cast<ZQShape::ZQMLine&>(*element).Parts)
        for (_FPOINT& p : part) shift(p);
      break;
    case ZQShape::kPolygon:
      for (_FPOINT& p : static_cast<ZQShape::ZQPolygon&>(*element).Ring) shift(p);
      break;
    default: break;
  }
  sketch->SetModified(1);
  // State 0 ends the drag before the repaint, so the move band is no longer drawn.
  state = 0;
  PaintNow();
  if (OneShot()) {
    Quit();
    return;
  }
  // Follows PaintNow so that the snapshot under later bands shows the element in its new place.
  if (overlay_ != nullptr) overlay_->SaveBackground();
  if (SketchDialogs* dialogs = GetSketchDialogs()) dialogs->RefreshPalette();
}
