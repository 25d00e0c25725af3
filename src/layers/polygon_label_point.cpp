// Label points of polygons: the centroid, the pole of inaccessibility of the
// polygon with its islands, a point of the polygon's cell mask at a keypad
// position, or a point just inside the first edge.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "geometry/poly_mask_op.h"
#include "geometry/qy_plane_geom.h"
#include "geometry/qy_poly_label.h"
#include "layers/orv_layer.h"

namespace {

constexpr int kModeCentroid = 10;
constexpr int kModePole = 11;
constexpr int kModeFirstEdge = 999;
constexpr int kModeCentre = 5;

// Levels 1 to 10 read the table, so level 3 gives 5000. Levels of 0 or less give 1000, and 11 or
// more give 50.
double PolePrecision(int level) {
  static const double kByLevel[] = {1000, 10000, 7500, 5000, 2500, 1000, 750, 500, 250, 100, 75, 50};
  if (level <= 0) return 1000;
  if (level >= 11) return 50;
  return kByLevel[level];
}

}  // namespace

// Joins outline and islands into one sequence, going back to the outline's first point after each
// island. Outline A B C A with island P Q R P becomes A B C A P Q R P A; the link A-P is walked
// both ways and encloses nothing.
int OrvLayer::GetPolygonMaskRing(int polygon, std::vector<_FPOINT>& points) {
  points.clear();
  if (!GetOuterRing(polygon, points, 0)) return 0;
  // A copy, not a reference, since the inserts below may move the vector's storage.
  const _FPOINT first = points.front();
  std::vector<std::vector<_FPOINT>> islands;
  GetPolygonRings(polygon, islands, 1);
  for (const std::vector<_FPOINT>& island : islands) {
    points.insert(points.end(), island.begin(), island.end());
    points.push_back(first);
  }
  return points.size() >= 3 ? 1 : 0;
}

// Returns 1 with a point, else 0. The pole writes only x and y; the centroid accepted in mode 0
// sets z to 1, and a mask point sets it to 0.
int OrvLayer::ComputeLabelPoint(int polygon, _FPOINT* point, int mode, int level) {
  if (point == nullptr || polygon < 1 || polygon > m_polygonCount || m_polygons[polygon].Valid != 1) return 0;
  double fx = 1, fy = 1;
  GetCorrectionFactors(fx, fy);
  std::vector<_FPOINT> outline;

  if (mode == kModeCentroid) {
    if (!GetOuterRing(polygon, outline, 0) || outline.size() < 3) return 0;
    return QyPolygonCentroid(outline, point);
  }
  if (mode == kModePole) {
    if (!GetOuterRing(polygon, outline, 0) || outline.size() < 3) return 0;
    // With almost no area there is no inside to search, so the centroid stands in.
    if (std::fabs(QyPolygonSignedArea(outline)) < 1e-15) return QyPolygonCentroid(outline, point);
    QyPolyLabel finder;
    finder.SetScale(fx, fy);
    finder.SetPrecision(PolePrecision(level));
    QyPolyLabel::Polygon rings{outline};
    GetPolygonRings(polygon, rings, 1);
    _FPOINT found;
    if (finder.Find(rings, &found) > 0) {
      point->x = found.x;
      point->y = found.y;
      return 1;
    }
    // When no pole is found, the search goes on as mode 0.
    mode = 0;
  }

  std::vector<_FPOINT> mask;
  if (!GetPolygonMaskRing(polygon, mask)) return 0;
  // True when a lookup at the point gives this polygon, whichever sign the answer has.
  auto answersThis = [&](const _FPOINT& at) { return std::abs(FindPolygonAt(at, 0, 0x8000)) == polygon; };

  if (mode == kModeFirstEdge) {
    const _FPOINT p0 = mask.front();
    for (size_t i = 1; i < mask.size(); ++i) {
      // Points equal to the first have no direction, so the first distinct one sets the edge. From
      // (0, 0) to (0, 10) the label is (0.01, 5).
      if (IsSamePoint(p0, mask[i])) continue;
      const double dx = mask[i].x - p0.x, dy = mask[i].y - p0.y;
      // A thousandth of the edge's length to its right, where the inside is.
      point->x = (p0.x + mask[i].x) / 2 + dy / 1000;
      point->y = (p0.y + mask[i].y) / 2 - dx / 1000;
      return 1;
    }
    // Every point of the ring is the first one: there is no inside.
    *point = p0;
    return 0;
  }

  // The centroid of a bent shape can lie outside it, so it counts only if the lookup confirms it.
  if (mode == 0 && m_polygons[polygon].ChildCount <= 0) {
    _FPOINT centroid;
    if (QyPolygonCentroidPts(mask.data(), static_cast<int>(mask.size()) - 1, &centroid) && answersThis(centroid)) {
      *point = _FPOINT(centroid.x, centroid.y, 1);
      return 1;
    }
  }

  PolyMaskOp rasteriser;
  rasteriser.SetPlacement(mode, level);
  _FPOINT found;
  if (!rasteriser.PlacedPointD(mask.data(), nullptr, static_cast<int>(mask.size()), &found, nullptr, 0)) return 0;
  *point = _FPOINT(found.x, found.y, 0);
  // Level 0 takes the mask point unchecked. The retries below pass level 0, which keeps the
  // recursion from repeating.
  if (level == 0 || answersThis(*point)) return 1;
  // Retries work on a copy, so if they fail *point still holds the first mask point, though the
  // result is 0.
  _FPOINT retry = *point;
  if (mode != kModeCentre && ComputeLabelPoint(polygon, &retry, kModeCentre, 0)) {
    *point = retry;
    return 1;
  }
  if (mode != 0 && mode != kModePole && ComputeLabelPoint(polygon, &retry, kModePole, 0)) {
    *point = retry;
    return 1;
  }
  return 0;
}
