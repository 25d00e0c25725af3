// The arcs that a polyline crosses: proper crossings and overlaps of
// segments, and passages through a vertex of either line from one side of
// the other line to its other side.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "geometry/qy_segment_relations.h"
#include "layers/orv_layer.h"

namespace {

// Both ends pushed outwards along the segment by the extension.
void Extend(_FPOINT& a, _FPOINT& b, double extension) {
  if (!(extension > 0)) return;
  const double dx = a.x - b.x, dy = a.y - b.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  if (length == 0) return;
  const double ux = dx / length * extension, uy = dy / length * extension;
  a.x += ux;
  a.y += uy;
  b.x -= ux;
  b.y -= uy;
}

}  // namespace

int OrvLayer::FindArcsCrossingLine(const std::vector<_FPOINT>& line, std::vector<int32_t>& result,
                                   double extension) const {
  if (line.size() < 2) return 0;
  double box[4] = {line[0].x, line[0].y, line[0].x, line[0].y};
  for (const _FPOINT& p : line) {
    box[0] = std::min(box[0], p.x);
    box[1] = std::min(box[1], p.y);
    box[2] = std::max(box[2], p.x);
    box[3] = std::max(box[3], p.y);
  }
  const double grow = 10 * std::max(extension, 0.0);
  box[0] -= grow, box[1] -= grow, box[2] += grow, box[3] += grow;
  const double tolerance = GetTolerance();
  auto vertex = [](const OrvArcRecord& arc, int u) { return _FPOINT(arc.AP[3 * u], arc.AP[3 * u + 1]); };
  for (int j = 1; j <= m_arcCount; ++j) {
    const OrvArcRecord& arc = m_arcs[j];
    if (arc.Valid != 1 || arc.AP == nullptr || arc.PointCount < 2) continue;
    if (box[2] < arc.Bounds[0] - tolerance || box[0] > arc.Bounds[2] + tolerance ||
        box[3] < arc.Bounds[1] - tolerance || box[1] > arc.Bounds[3] + tolerance)
      continue;
    bool hit = false;
    for (size_t k = 0; k + 1 < line.size() && !hit; ++k) {
      _FPOINT s = line[k], e = line[k + 1];
      Extend(s, e, extension);
      for (int u = 0; u + 1 < arc.PointCount && !hit; ++u) {
        _FPOINT v1 = vertex(arc, u), v2 = vertex(arc, u + 1);
        Extend(v1, v2, extension);
        _FPOINT t;
        const int relation = QySegmentIntersect(s, e, v1, v2, &t);
        if (relation == -1) {
          hit = true;
        } else if (relation == 1) {
          if (k > 0 && IsSamePoint(t, s)) {
            hit = QySegmentIntersect(line[k - 1], e, vertex(arc, u), vertex(arc, u + 1)) == -1;
          } else if (u > 0 && IsSamePoint(t, vertex(arc, u))) {
            hit = QySegmentIntersect(s, e, vertex(arc, u - 1), vertex(arc, u + 1)) == -1;
          }
        }
      }
    }
    if (hit) result.push_back(j);
  }
  return static_cast<int>(result.size());
}
