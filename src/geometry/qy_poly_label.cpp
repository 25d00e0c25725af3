#include "geometry/qy_poly_label.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "geometry/qy_plane_geom.h"
#include "geometry/qy_segment_relations.h"

_FPOINT QyNearestPointOnSegmentScaled(const _FPOINT& p1, const _FPOINT& p2, const QyDRect& rect, double s,
                                      _FPOINT* nearest) {
  const double cx = rect.CenterX(), cy = rect.CenterY();
  const double dx = p2.x - p1.x, dy = p2.y - p1.y;
  _FPOINT n = p1;
  if (p1.x != p2.x || p1.y != p2.y) {
    double t = ((cy - p1.y) * dy * s * s + (cx - p1.x) * dx) / (dx * dx + dy * dy * s * s);
    t = std::clamp(t, 0.0, 1.0);
    n = _FPOINT((1 - t) * p1.x + t * p2.x, (1 - t) * p1.y + t * p2.y, (1 - t) * p1.z + t * p2.z);
  }
  if (nearest) *nearest = n;
  return _FPOINT(std::fabs(n.x - cx), std::fabs(n.y - cy), 0);
}

double QyPolyLabel::EvaluateCell(QyPolyLabelCell& cell) const {
  double reach = cell.h;
  for (int pass = 0; pass < 12; ++pass, reach *= 2) {
    const QyDRect box(cell.x - reach, cell.y - reach, cell.x + reach, cell.y + reach);
    double best = 1e30;
    int bestRing = -1;
    for (size_t k = 0; k < scaled_.size(); ++k) {
      const Ring& ring = scaled_[k];
      const size_t n = ring.size();
      for (size_t i = 0; i < n; ++i) {
        const _FPOINT offset = QyNearestPointOnSegmentScaled(ring[i], ring[(i + 1) % n], box, 1);
        if (offset.x * offset.x / (reach * reach) + offset.y * offset.y / (reach * reach) > 1) continue;
        const double distance = std::sqrt(offset.x * offset.x + offset.y * offset.y);
        if (distance < best) {
          best = distance;
          bestRing = static_cast<int>(k);
        }
      }
    }
    if (bestRing < 0) continue;
    const int p = QyPointInRing(_FPOINT(cell.x, cell.y), scaled_[static_cast<size_t>(bestRing)]);
    double d = best;
    if (p == 0)
      d = 0;
    else if ((bestRing == 0 && p < 0) || (bestRing > 0 && p > 0))
      d = -best;
    cell.d = d;
    cell.max = cell.h * std::sqrt(2.0) + d;
    return d;
  }
  cell.d = cell.max = 0;
  return -1;
}

int QyPolyLabel::FindAtPrecision(const Polygon& polygon, _FPOINT* out, double* distance,
                                 std::vector<QyPolyLabelCell>* cells) {
  if (polygon.empty() || polygon.front().empty() || !(xScale_ != 0) || !(yScale_ != 0)) return 0;
  scaled_ = polygon;
  for (Ring& ring : scaled_)
    for (_FPOINT& p : ring) {
      p.x *= xScale_;
      p.y *= yScale_;
    }
  const Ring& outer = scaled_.front();
  double x1 = outer[0].x, y1 = outer[0].y, x2 = x1, y2 = y1;
  for (const _FPOINT& p : outer) {
    x1 = std::min(x1, p.x), y1 = std::min(y1, p.y);
    x2 = std::max(x2, p.x), y2 = std::max(y2, p.y);
  }
  const double w = x2 - x1, h = y2 - y1;
  const double size = w > 10 * h ? w / 10 : h > 10 * w ? h / 10 : std::min(w, h) / 2;
  if (!(size > 0) || !(precision_ > 0)) return 0;
  const double half = size / 2, t = size / precision_;

  std::deque<QyPolyLabelCell> queue;
  for (double x = x1; x < x2; x += size)
    for (double y = y1; y < y2; y += size) {
      QyPolyLabelCell cell;
      cell.x = x + half;
      cell.y = y + half;
      cell.h = half;
      EvaluateCell(cell);
      queue.push_back(cell);
    }
  const size_t budget = 1000 * queue.size();
  QyPolyLabelCell best;
  _FPOINT centroid;
  QyPolygonCentroid(outer, &centroid);
  best.x = centroid.x;
  best.y = centroid.y;
  best.z = out ? out->z : 0;
  best.h = half;
  EvaluateCell(best);
  if (cells) {
    cells->assign(queue.begin(), queue.end());
    cells->push_back(best);
  }
  int improvements = 0;
  bool overBudget = false;
  while (!queue.empty()) {
    const QyPolyLabelCell cell = queue.front();
    queue.pop_front();
    if (cell.d > best.d) {
      best = cell;
      ++improvements;
    }
    if (cell.max - best.d <= t || cell.h <= 10 * t) continue;
    const size_t before = queue.size();
    SplitCell(cell, queue);
    if (cells) cells->insert(cells->end(), queue.begin() + static_cast<std::ptrdiff_t>(before), queue.end());
    if (queue.size() > budget) {
      overBudget = true;
      break;
    }
  }
  if (out) {
    out->x = best.x / xScale_;
    out->y = best.y / yScale_;
  }
  if (distance) *distance = best.d / xScale_;
  if (overBudget) return -1;
  // The centroid cell counts as found when it lies inside (a plain square
  // has no better point than its centre).
  if (improvements == 0 && !(best.d > 0)) return 0;
  const _FPOINT found(best.x / xScale_, best.y / yScale_);
  if (QyPointInRing(found, polygon.front()) != 1) return 0;
  for (size_t k = 1; k < polygon.size(); ++k)
    if (QyPointInRing(found, polygon[k]) != -1) return 0;
  return 1;
}

int QyPolyLabel::Find(const Polygon& polygon, _FPOINT* out, double* distance, std::vector<QyPolyLabelCell>* cells) {
  if (polygon.empty() || std::fabs(QyPolygonSignedArea(polygon.front())) < 1e-15) return 0;
  const double saved = precision_;
  int r = FindAtPrecision(polygon, out, distance, cells);
  const double limit = std::floor(saved / 20);
  while (r < 1 && r >= 0 && precision_ > limit) {
    precision_ /= 4;
    r = FindAtPrecision(polygon, out, distance, cells);
  }
  precision_ = saved;
  return r >= 1 ? 1 : 0;
}
