/*
 * Finds which drawn element lies at a map position, with one search for sketches and one for quick
 * shapes. Both turn an aperture into a box and a radius, then walk the elements while keeping the
 * best distance so far. Interiors count only as a fallback and leave that distance alone, so a
 * nearby edge can still win. The sketch search fills a list that can hold several points, while
 * the quick-shape search answers a single element number, or -1.
 */
#include "mapview/tip_hit_tests.h"

#include <algorithm>
#include <cmath>

#include "shapes/zq_shape.h"

namespace {

// Projects p onto the line and clamps the parameter so that the result stays on the segment: from
// (0,0) to (10,0), the point (12,3) gives t 1.2, clamped to 1, hence (10,0). A segment of length
// zero answers its start instead of dividing by zero.
_FPOINT NearestOnSegment(const _FPOINT& p, const _FPOINT& a, const _FPOINT& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return _FPOINT(a.x + t * dx, a.y + t * dy);
}

// Even-odd test: each edge crossed to the right of p flips the result. The last vertex is joined
// to the first, so the ring need not repeat it. Comparing with > on both ends counts a shared
// vertex once and skips horizontal edges, which also keeps the division from hitting zero.
bool InsideRing(const std::vector<_FPOINT>& ring, const _FPOINT& p) {
  bool inside = false;
  const size_t n = ring.size();
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const _FPOINT& a = ring[i];
    const _FPOINT& b = ring[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return n >= 3 && inside;
}

// Rectangles that merely share an edge count as touching. Both must be ordered, with x1 <= x2 and
// y1 <= y2.
bool Touches(const QyDRect& a, const QyDRect& b) { return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2; }

// Below 1 is inside the ellipse, 1 is on it. A radius of zero or less answers 2, so that nothing
// counts as inside.
double Ellipse(double dx, double dy, double a, double b) {
  return (a > 0 && b > 0) ? (dx / a) * (dx / a) + (dy / b) * (dy / b) : 2;
}

}  // namespace

double SketchApertureMm(double apertureSize) { return std::clamp(apertureSize, 1.0, 3.0); }

// The result is in the list; the return value is 0 in every case. The list is not emptied at the
// start, and entries already in it hold back the fallbacks for points and polygons.
int HitTestSketchElements(const _FPOINT& p, const SketchTolerance& t, const ZQShape& sketch, int sketchIndex,
                          const SketchBoundsFn& bounds, std::vector<TipHitItem>* hits) {
  const QyDRect box(p.x - t.a, p.y - t.b, p.x + t.a, p.y + t.b);
  // Half the box's diagonal, which is beyond every distance inside the ellipse: tolerances 3 and 4
  // start at 5.
  double best = std::sqrt(t.a * t.a + t.b * t.b);
  bool taken = false;
  auto hitOf = [&](int n) {
    TipHitItem item;
    item.kind = kTipKindSketch;
    item.owner = static_cast<uint32_t>(sketchIndex);
    item.number = static_cast<uint32_t>(n);
    return item;
  };
  auto elementBounds = [&](int n, QyDRect* rect) {
    if (bounds) return bounds(n, rect);
    const ZQShape::ZQElm* e = sketch.GetLiveElement(n);
    return e != nullptr ? e->GetBounds(rect) : 0;
  };
  // Element numbers start at 1, and numbers without a live element are passed over.
  for (int n = 1; n <= sketch.GetCount(); ++n) {
    const ZQShape::ZQElm* element = sketch.GetLiveElement(n);
    if (element == nullptr) continue;
    if (element->Kind == ZQShape::kPoint) {
      const auto* point = static_cast<const ZQShape::ZQPoint*>(element);
      const double dx = point->Position.x - p.x, dy = point->Position.y - p.y;
      bool took = false;
      if (Ellipse(dx, dy, t.a, t.b) < 1) {
        const double d = std::sqrt(dx * dx + dy * dy);
        // Points at practically the same distance are collected together, while one clearly nearer
        // empties the list first. With best at 2.0, a point at 2.0 is added and one at 1.5
        // replaces the rest.
        if (d < best + 1e-10) {
          if (d < best - 1e-6) {
            hits->clear();
            best = d;
          }
          hits->push_back(hitOf(n));
          took = taken = true;
        }
      }
      QyDRect rect;
      // A point outside the tolerance can still be hit through its bounds, but only while the list
      // is empty. The best distance stays unchanged, so a later element within the tolerance takes
      // its place.
      if (!took && hits->empty() && elementBounds(n, &rect) && Touches(box, rect)) {
        hits->push_back(hitOf(n));
        taken = true;
      }
      continue;
    }
    QyDRect rect;
    if (!elementBounds(n, &rect) || !Touches(box, rect)) continue;
    if (element->Kind == ZQShape::kLine) {
      const auto& points = static_cast<const ZQShape::ZQLine*>(element)->Points;
      for (size_t i = 1; i < points.size(); ++i) {
        const _FPOINT q = NearestOnSegment(p, points[i - 1], points[i]);
        const double dx = q.x - p.x, dy = q.y - p.y;
        if (Ellipse(dx, dy, t.a, t.b) > 1) continue;
        const double e = std::sqrt(dx * dx + dy * dy);
        if (e < best + 1e-10) {
          // Unlike points, a line clears the list even at an equal distance, so the last of
          // several equally near lines stands alone.
          hits->clear();
          hits->push_back(hitOf(n));
          taken = true;
          if (e < best - 1e-6) best = e;
        }
      }
    } else if (element->Kind == ZQShape::kPolygon) {
      // A polygon's interior counts only when nothing else has been hit so far.
      if (taken || !hits->empty()) continue;
      if (InsideRing(static_cast<const ZQShape::ZQPolygon*>(element)->Ring, p)) {
        hits->push_back(hitOf(n));
        taken = true;
      }
    }
  }
  return 0;
}

// The ranges have no lower bound, so 0 and negative types fall into the first family; the hit test
// drops types below 1 before asking.
QuickShapeFamily QuickShapeFamilyOf(int type) {
  if (type <= 10) return QuickShapeFamily::kLineArea;
  if (type <= 20) return QuickShapeFamily::kSymbol;
  if (type <= 90) return QuickShapeFamily::kPattern;
  return QuickShapeFamily::kText;
}

// The height is negative, as GDI uses it for character height: 5.08 mm at 100 dpi and ratio 1
// gives -20, and -26 when enlarged, the fraction being cut off. It is returned even for a text
// that is not drawn, so callers must look at the drawn flag.
int QuickTextHeight(double sizeMm, bool fixedSize, double scaleRatio, int dpi, int enlarge,
                    const QuickTextLimits& limits, bool* drawn) {
  double h = -sizeMm / 25.4 * dpi * (fixedSize ? 1.0 : scaleRatio);
  if (enlarge) h *= 4.0 / 3.0;
  const double minimum = limits.minSize / 25.4 * dpi;
  const double maximum = limits.maxSize / 25.4 * dpi;
  bool shown = true;
  // With its fix switch on, a limit resizes the text to the limit; otherwise a text beyond it is
  // hidden. A maximum of 0 means no upper limit.
  if (limits.minFix && std::fabs(h) < minimum) {
    h = std::copysign(minimum, h);
  } else if (limits.maxFix && maximum > 0 && std::fabs(h) > maximum) {
    h = std::copysign(maximum, h);
  } else if (std::fabs(h) < minimum || (maximum > 0 && std::fabs(h) > maximum)) {
    shown = false;
  }
  // Applies after the limits too, so a text raised to a minimum of 2 pixels or less stays hidden.
  if (std::fabs(h) <= 2) shown = false;
  if (drawn != nullptr) *drawn = shown;
  return static_cast<int>(h);
}

int HitTestQuickShapeElements(const std::vector<QuickShapeHitElement>& elements, const _FPOINT& p,
                              const QuickShapeHitContext& c, int filter, _FPOINT* nearest) {
  const double pixels = c.apertureMm * c.dpi / 25.4;
  const double dx = pixels * c.unitsX, dy = pixels * c.unitsY;
  const double perPixel = pixels > 0 ? dx / pixels : c.unitsX;
  const double r = std::sqrt(dx * dx + dy * dy);
  const QyDRect box(p.x - dx, p.y - dy, p.x + dx, p.y + dy);
  // While best still equals r, nothing has been hit by distance. The interior tests below rely on
  // this exact equality.
  double best = r;
  int result = -1;
  auto better = [&](double distance) { return distance < best; };
  // Goes from the highest number down, and since only a strictly smaller distance replaces a hit,
  // the higher number wins a tie.
  for (int n = static_cast<int>(elements.size()); n >= 1; --n) {
    const QuickShapeHitElement& e = elements[static_cast<size_t>(n) - 1];
    if (!e.valid || e.type < 1) continue;
    switch (QuickShapeFamilyOf(e.type)) {
      case QuickShapeFamily::kText: {
        if (filter & kQuickSkipTexts) break;
        bool drawn = false;
        const int height = QuickTextHeight(e.size, e.fixedSize, c.scaleRatio, c.dpi, 0, c.textLimits, &drawn);
        if (!drawn) break;
        int width = 0, lines = 1;
        if (c.measure) {
          c.measure(e.text, height, &width, &lines);
        } else {
          // Without a measuring function the width is estimated at 0.6 of the height per
          // character, on one line.
          width = static_cast<int>(std::abs(height) * 0.6 * static_cast<double>(e.text.size()));
        }
        const double w = width * c.unitsX, h = std::abs(height) * std::max(lines, 1) * c.unitsY;
        // The text box runs right and towards smaller y from its position.
        const bool inside = p.x >= e.position.x && p.x <= e.position.x + w && p.y <= e.position.y &&
                            p.y >= e.position.y - h;
        if (inside && best == r && result < 0) result = n;
        break;
      }
      case QuickShapeFamily::kSymbol:
      case QuickShapeFamily::kPattern: {
        const bool symbol = QuickShapeFamilyOf(e.type) == QuickShapeFamily::kSymbol;
        if (filter & (symbol ? kQuickSkipSymbols : kQuickSkipPatterns)) break;
        // The symbol's reach in map units; a fixed-size element ignores the map scale.
        const double t = e.size * perPixel * (e.fixedSize ? 1.0 : c.scaleRatio);
        if (e.position.x < box.x1 - t || e.position.x > box.x2 + t || e.position.y < box.y1 - t ||
            e.position.y > box.y2 + t)
          break;
        const double v = std::hypot(p.x - e.position.x, p.y - e.position.y);
        const double w = t + r;
        if (c.elliptic && v > w + r) break;
        // The score is negative inside the reach: with t 3, r 5 and v 4 it is 4 - 8 = -4. No edge
        // distance can beat that, so a symbol hit this closely wins over lines.
        if (best > v - w) {
          best = v - w;
          result = n;
        }
        break;
      }
      case QuickShapeFamily::kLineArea: {
        if (filter & kQuickSkipLineArea) break;
        std::vector<_FPOINT> outline = e.points;
        bool closed = false;
        if (e.type == kQuickShapeRectangle) {
          if (filter & kQuickSkipRectangles) break;
          // Rectangles need at least two points, opposite corners in either order; circles need
          // the centre and a point on the rim.
          const _FPOINT a = e.points[0], b = e.points[1];
          outline = {a, _FPOINT(b.x, a.y), b, _FPOINT(a.x, b.y)};
          closed = true;
          const bool inside = p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y) &&
                              p.y <= std::max(a.y, b.y);
          if (inside && best == r && result < 0) result = n;
        } else if (e.type == kQuickShapeCircle) {
          if (filter & kQuickSkipCircles) break;
          const double radius = std::hypot(e.points[1].x - e.points[0].x, e.points[1].y - e.points[0].y);
          const double d = std::hypot(p.x - e.points[0].x, p.y - e.points[0].y);
          if (d <= radius && best == r && result < 0) result = n;
          // The distance to the rim competes with other edges from both sides: radius 5 and d 3
          // give 2. At the exact centre there is no direction to the rim, so the nearest point is
          // left as it was.
          if (std::fabs(radius - d) < best) {
            best = std::fabs(radius - d);
            result = n;
            if (nearest != nullptr && d > 0)
              *nearest = _FPOINT(e.points[0].x + (p.x - e.points[0].x) * radius / d,
                                 e.points[0].y + (p.y - e.points[0].y) * radius / d);
          }
          break;
        } else if (e.type == kQuickShapePolygon) {
          if (filter & kQuickSkipPolygons) break;
          closed = true;
          if (InsideRing(e.points, p) && best == r && result < 0) result = n;
        } else if (filter & kQuickSkipPolylines) {
          break;
        }
        const size_t count = outline.size();
        // A closed outline takes one more step, where the modulo leads back to the start: with
        // four corners the last segment joins corner 3 to corner 0.
        for (size_t i = 1; i < count + (closed ? 1 : 0); ++i) {
          const _FPOINT q = NearestOnSegment(p, outline[i - 1], outline[i % count]);
          const double ox = q.x - p.x, oy = q.y - p.y;
          const bool within = c.elliptic ? Ellipse(ox, oy, dx, dy) <= 1 : std::fabs(ox) <= dx && std::fabs(oy) <= dy;
          if (!within) continue;
          const double d = std::hypot(ox, oy);
          if (better(d)) {
            best = d;
            result = n;
            if (nearest != nullptr) *nearest = q;
          }
        }
        break;
      }
    }
  }
  return result;
}
