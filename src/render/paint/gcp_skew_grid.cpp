#include "render/paint/gcp_skew_grid.h"

#include <cmath>
#include <map>

#include "layers/orv_layer.h"

namespace {

// The lines of one kind, each keyed by its constant value, its points in
// record order.
using SkewLines = std::map<double, std::vector<_FPOINT>>;

void AppendSegments(const SkewLines& lines, std::vector<_FPOINT>& segments) {
  for (const auto& [value, line] : lines)
    for (size_t i = 1; i < line.size(); ++i) {
      segments.push_back(line[i - 1]);
      segments.push_back(line[i]);
    }
}

// The crossing of segments AB and CD, ends included; false for parallel
// segments or none.
bool Crossing(const _FPOINT& a, const _FPOINT& b, const _FPOINT& c, const _FPOINT& d, _FPOINT* at) {
  const double rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
  const double denominator = rx * sy - ry * sx;
  if (std::fabs(denominator) < 1e-12) return false;
  const double qx = c.x - a.x, qy = c.y - a.y;
  const double t = (qx * sy - qy * sx) / denominator, u = (qx * ry - qy * rx) / denominator;
  constexpr double kEnds = 1e-12;
  if (t < -kEnds || t > 1 + kEnds || u < -kEnds || u > 1 + kEnds) return false;
  *at = _FPOINT(a.x + t * rx, a.y + t * ry, 0);
  return true;
}

}  // namespace

int CollectSkewGridLines(const OrvLayer& layer, std::vector<OrvNormalPointRecord>& points,
                         std::vector<_FPOINT>& segments) {
  points.clear();
  segments.clear();
  SkewLines xLines, yLines;
  const int count = layer.GetCount(kOrvKindNormalPoint, 1);
  for (int n = 1; n <= count; ++n) {
    const OrvNormalPointRecord* record = layer.GetNormalPoint(n, 1);
    if (record == nullptr || record->Valid != 1) continue;
    const _FPOINT at(record->P[0], record->P[1], 0);
    if (record->CoordType == kGcpKindSkewX) xLines[record->R[1]].push_back(at);
    else if (record->CoordType == kGcpKindSkewY) yLines[record->R[0]].push_back(at);
    else points.push_back(*record);
  }
  AppendSegments(xLines, segments);
  const size_t xSegments = segments.size();
  AppendSegments(yLines, segments);
  // Which line each segment lies on, to give a crossing its two values.
  std::vector<double> values;
  for (const SkewLines* lines : {&xLines, &yLines})
    for (const auto& [value, line] : *lines)
      for (size_t i = 1; i < line.size(); ++i) values.push_back(value);
  for (size_t i = 0; i < xSegments; i += 2)
    for (size_t j = xSegments; j < segments.size(); j += 2) {
      _FPOINT at;
      if (!Crossing(segments[i], segments[i + 1], segments[j], segments[j + 1], &at)) continue;
      OrvNormalPointRecord crossing{};
      crossing.Valid = 1;
      crossing.CoordType = kGcpKindPlane;
      crossing.P[0] = at.x, crossing.P[1] = at.y;
      crossing.R[0] = values[j / 2];
      crossing.R[1] = values[i / 2];
      points.push_back(crossing);
    }
  return static_cast<int>(points.size());
}
