// Lengths and areas of arcs and polygons: lengths in the layer's system,
// ring areas from signed arc lists, and polygon areas by plane, UTM, Albers
// equal-area or ellipsoidal measurement.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "crs/conic_formulas.h"
#include "crs/geodesic_measure.h"
#include "crs/utm_converter.h"
#include "geometry/qy_plane_geom.h"
#include "layers/orv_layer.h"

namespace {

// The two axes feed the Albers projection, while the major axis and the flattening feed the
// ellipsoidal area. All three must describe one ellipsoid: minor axis = major axis * (1 -
// flattening).
constexpr double kGrs80SemiMajor = 6378137.0;
constexpr double kGrs80SemiMinor = 6356752.314140356;
constexpr double kGrs80Flattening = 0.003352810681182319;
constexpr double kDensifyStep = 0.16666666666666666;  // 1/6 degree

// AP is a flat run of x, y, z triples, so vertex i starts at 3 * i. A missing buffer or a count of
// zero or less gives an empty list.
std::vector<_FPOINT> ArcPoints(const OrvArcRecord& arc) {
  std::vector<_FPOINT> points;
  points.reserve(static_cast<size_t>(std::max(arc.PointCount, 0)));
  for (int i = 0; arc.AP != nullptr && i < arc.PointCount; ++i)
    points.emplace_back(arc.AP[3 * i], arc.AP[3 * i + 1], arc.AP[3 * i + 2]);
  return points;
}

// The ring of the listed arcs, each without its last vertex; answers whether
// every arc was valid (invalid ones are skipped).
bool CollectRing(const OrvLayer& layer, const int32_t* arcs, int count, std::vector<_FPOINT>& ring) {
  bool all = true;
  for (int k = 0; arcs != nullptr && k < count; ++k) {
    // The sign of an entry gives only the direction; the arc number is its absolute value. An
    // entry of 0 names no arc and counts as invalid.
    const int n = std::abs(arcs[k]);
    const OrvArcRecord* arc = n >= 1 ? layer.GetArc(n, 0) : nullptr;
    if (arc == nullptr || arc->AP == nullptr) {
      all = false;
      continue;
    }
    const int points = arc->PointCount;
    // Leaving out the last vertex walked keeps a shared node from appearing twice, since the next
    // arc starts there. An arc with one vertex or none adds nothing, yet still counts as valid.
    for (int i = 0; i < points - 1; ++i) {
      // A negative entry walks the arc backwards: with 4 vertices, +7 gives 0, 1, 2 and -7 gives
      // 3, 2, 1.
      const int v = arcs[k] > 0 ? i : points - 1 - i;
      ring.emplace_back(arc->AP[3 * v], arc->AP[3 * v + 1], arc->AP[3 * v + 2]);
    }
  }
  return all;
}

}  // namespace

double OrvEllipsoidPolygonArea(const std::vector<_FPOINT>& points, double semiMajor, double flattening) {
  return DimEllipsoid(semiMajor, flattening).PolygonArea(points);
}

// Gives a signed area whose sign follows the direction of the ring, so callers wanting a size take
// the absolute value.
double OrvAlbersPolygonArea(const std::vector<_FPOINT>& points, double parallel1, double parallel2, int /*option*/) {
  if (points.size() < 3) return 0;
  double minX = points[0].x, minY = points[0].y;
  for (const _FPOINT& p : points) {
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
  }
  // Long edges are densified so that the straight lines between vertices in
  // degrees keep their shape after the projection.
  std::vector<_FPOINT> dense;
  dense.reserve(points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    dense.push_back(points[i]);
    if (i + 1 == points.size()) break;
    const _FPOINT& a = points[i];
    const _FPOINT& b = points[i + 1];
    const double difference = std::fabs(b.x - a.x);
    // Only the span in longitude decides: an edge along a meridian stays straight in this
    // projection and needs no extra points. The negated test also turns away NaN, which must not
    // reach the cast to int below.
    if (!(difference > kDensifyStep)) continue;
    // An edge spanning 0.4 degrees gives ceil(2.4) - 1 = 2 new points, at one third and two thirds
    // of the way, so no piece spans more than the step.
    const int inserted = static_cast<int>(std::ceil(difference / kDensifyStep)) - 1;
    for (int k = 1; k <= inserted; ++k) {
      const double t = static_cast<double>(k) / (inserted + 1);
      dense.emplace_back(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
    }
  }
  Albers albers(parallel1, parallel2, _FPOINT(minX, minY), 1000.0, kGrs80SemiMajor, kGrs80SemiMinor, 0, 0);
  for (_FPOINT& p : dense) albers.ForwardPointInPlace(p);
  return QyPolygonSignedArea(dense);
}

int OrvLayer::GetArcLength(int arc, double* length, QyArray<double, const double&>* segmentLengths) {
  const OrvArcRecord* record = arc >= 1 ? GetArc(arc, 0) : nullptr;
  if (record == nullptr || record->AP == nullptr) return 0;
  const std::vector<_FPOINT> points = ArcPoints(*record);
  double total = 0;
  // Degree layers measure geodesics on GRS80 (flags bit 0).
  const int ok = PolylineLength(points.data(), static_cast<int>(points.size()), &total, segmentLengths, 1);
  // The total is stored even when the measurement reports failure, so only the return value tells
  // whether it counts.
  if (length) *length = total;
  return ok ? 1 : 0;
}

// Uses x and y alone, in the layer's own units, even for degrees. A missing arc gives 0, the same
// as an arc without length.
double OrvLayer::GetArcLengthPlanar(int arc) const {
  const OrvArcRecord* record = arc >= 1 ? GetArc(arc, 0) : nullptr;
  if (record == nullptr || record->AP == nullptr) return 0;
  double total = 0;
  for (int i = 0; i + 1 < record->PointCount; ++i) {
    const double* a = record->AP + 3 * i;
    total += std::hypot(a[3] - a[0], a[4] - a[1]);
  }
  return total;
}

// One boundary arc that can't be measured fails the whole call and leaves the output untouched.
// Child polygons add nothing to the sum.
int OrvLayer::GetPolygonPerimeter(int polygon, double* length) {
  const OrvPolygonRecord* record = polygon >= 1 ? GetPolygon(polygon, 0) : nullptr;
  if (record == nullptr || record->PBA == nullptr) return 0;
  double total = 0;
  for (int i = 0; i < record->BoundaryCount; ++i) {
    double part = 0;
    if (!GetArcLength(std::abs(record->PBA[i]), &part)) return 0;
    total += part;
  }
  if (length) *length = total;
  return 1;
}

double OrvLayer::GetRingArea(const int32_t* signedArcs, int count, int /*mode*/) const {
  // One buffer for every ring of the thread (the island rebuild asks for
  // the area of every polygon).
  static thread_local std::vector<_FPOINT> ring;
  // The buffer keeps its capacity between calls but must be emptied first, because CollectRing
  // only appends.
  ring.clear();
  CollectRing(*this, signedArcs, count, ring);
  return QyPolygonSignedArea(ring);
}

// Keeps the sign of the ring and measures in the layer's plain coordinates, whereas
// GetPolygonAreaEx converts degrees and returns sizes.
double OrvLayer::GetPolygonArea(int polygon, int minusHoles, int mode) const {
  const OrvPolygonRecord* record = polygon >= 1 ? GetPolygon(polygon, 0) : nullptr;
  if (record == nullptr) return 0;
  double area = GetRingArea(record->PBA, record->BoundaryCount, mode);
  // Children are measured without their own holes, so the recursion stops after one level.
  for (int c = 0; minusHoles && record->PCH != nullptr && c < record->ChildCount; ++c)
    area -= GetPolygonArea(record->PCH[c], 0, mode);
  return area;
}

int OrvLayer::ArcRingArea(const int32_t* arcs, int count, double* area, int /*mode*/) {
  if (arcs == nullptr || count <= 0) {
    if (area) *area = 0;
    return 0;
  }
  std::vector<_FPOINT> ring;
  const bool all = CollectRing(*this, arcs, count, ring);
  if (IsDegrees() && !ring.empty()) {
    auto [low, high] = std::minmax_element(ring.begin(), ring.end(),
                                           [](const _FPOINT& a, const _FPOINT& b) { return a.x < b.x; });
    // The bounds are copied out because the iterators point into the ring, whose x values change
    // in the shift below.
    double minLon = low->x, maxLon = high->x;
    if (minLon < 0 && maxLon > 0) {
      // A ring across longitude 0 is turned until its west end lies at 0: -2 to 4 becomes 0 to 6,
      // with its middle at 3. Turning about the earth's axis leaves the area as it was.
      for (_FPOINT& p : ring) p.x -= minLon;
      maxLon -= minLon;
      minLon = 0;
    }
    // All vertices share one central meridian; with a zone picked per vertex they would not lie in
    // one plane.
    const int centralMeridian = CentralMeridianOfLongitude((minLon + maxLon) / 2);
    for (_FPOINT& p : ring) {
      _FPOINT utm;
      ToUtmZone(p, utm, centralMeridian);
      p = utm;
    }
  }
  if (area) *area = QyPolygonSignedArea(ring);
  return all ? 1 : 0;
}

// Option bit 2 picks Albers and bit 4 the ellipsoid, with Albers winning if both are set. Both
// count only for layers in degrees; otherwise ArcRingArea measures the ring.
int OrvLayer::GetPolygonAreaEx(int polygon, double* area, int minusHoles, int options) {
  const OrvPolygonRecord* record = polygon >= 1 ? GetPolygon(polygon, 0) : nullptr;
  if (record == nullptr) return 0;
  if (options == -1) options = (GetMeasureOptionFlag() ? 2 : 0) | (GetAreaOptionFlag() ? 1 : 0);
  // A null child list gives an empty range, whatever ChildCount says.
  const std::vector<int32_t> holes(record->PCH, record->PCH + (record->PCH ? record->ChildCount : 0));
  double result = 0;
  if (IsDegrees() && (options & 2)) {
    std::vector<_FPOINT> ring;
    GetOuterRing(polygon, ring, 0);
    // The standard parallels lie at two thirds and one third of the
    // extent's height; a layer without an extent takes the ring's box.
    QyDRect extent;
    if (!CoordInfo::GetBoundingRect(&extent) && !ring.empty()) {
      extent = QyDRect(ring[0].x, ring[0].y, ring[0].x, ring[0].y);
      for (const _FPOINT& p : ring) {
        extent.y1 = std::min(extent.y1, p.y);
        extent.y2 = std::max(extent.y2, p.y);
      }
    }
    const double height = extent.y2 - extent.y1;
    // An extent from 30 to 36 gives parallels 34 and 32. The holes reuse them, so that ring and
    // holes are measured in the same projection.
    const double parallel1 = extent.y1 + height * 2 / 3, parallel2 = extent.y1 + height / 3;
    result = std::fabs(OrvAlbersPolygonArea(ring, parallel1, parallel2, options & 1));
    for (size_t c = 0; minusHoles && c < holes.size(); ++c) {
      std::vector<_FPOINT> hole;
      GetOuterRing(holes[c], hole, 0);
      result -= std::fabs(OrvAlbersPolygonArea(hole, parallel1, parallel2, options & 1));
    }
  } else if (IsDegrees() && (options & 4)) {
    std::vector<_FPOINT> ring;
    GetOuterRing(polygon, ring, 0);
    result = OrvEllipsoidPolygonArea(ring, kGrs80SemiMajor, kGrs80Flattening);
    for (size_t c = 0; minusHoles && c < holes.size(); ++c) {
      std::vector<_FPOINT> hole;
      GetOuterRing(holes[c], hole, 0);
      result -= OrvEllipsoidPolygonArea(hole, kGrs80SemiMajor, kGrs80Flattening);
    }
  } else {
    double value = 0;
    // An invalid boundary arc fails the call here, before the output is written.
    if (!ArcRingArea(record->PBA, record->BoundaryCount, &value, options)) return 0;
    result = std::fabs(value);
    for (size_t c = 0; minusHoles && c < holes.size(); ++c) {
      double hole = 0;
      // A hole that can't be measured is left out of the subtraction and does not fail the call.
      if (GetPolygonAreaEx(holes[c], &hole, 0, -1)) result -= std::fabs(hole);
    }
  }
  if (area) *area = result;
  return 1;
}
