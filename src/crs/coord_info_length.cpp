// Polyline lengths measured in the coordinate system of a record.
#include <cmath>
#include <vector>

#include "crs/coord_info.h"
#include "crs/geodesic_measure.h"
#include "crs/utm_converter.h"
#include "foundation/qy_array.h"

namespace {

// With 0x10 set in flags the height difference joins the sum: steps of 3, 4 and 12 in x, y and z
// give 13, while without the flag z is ignored and the result is 5.
double SegmentLength(const _FPOINT& a, const _FPOINT& b, int flags) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  if (flags & 0x10) {
    const double dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
  }
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

// Measures each pair of neighbouring points in one of three ways: degrees with flag 1 go to
// VincentyDistance, other degrees are first projected to UTM, and the remaining types are measured
// in their own units. With a null array or fewer than two points it returns 0, total is already 0
// and segments keeps its old content.
int CoordInfo::PolylineLength(const _FPOINT* points, int count, double* total,
                              QyArray<double, const double&>* segments, int flags) {
  if (total) *total = 0;
  if (points == nullptr || count < 2) return 0;
  // The loops below write by index, so the array gets its size first: five points make four
  // segments.
  if (segments) segments->SetSize(count - 1);
  double sum = 0;
  if (IsDegrees() && (flags & 1)) {
    for (int i = 0; i + 1 < count; ++i) {
      const _FPOINT& a = points[i];
      const _FPOINT& b = points[i + 1];
      // The arguments go in as y before x, latitude ahead of longitude.
      double d = VincentyDistance(a.y, a.x, b.y, b.x, flags);
      // Height is combined with the finished surface distance as the second leg of a right
      // triangle.
      if (flags & 0x10) d = std::sqrt(d * d + (a.z - b.z) * (a.z - b.z));
      if (segments) (*segments)[i] = d;
      sum += d;
    }
  } else if (IsDegrees()) {
    // The middle point picks one central meridian for the whole line, index 2 of five points.
    // Points projected about different meridians would lie on different grids, and their
    // differences would mean nothing.
    const int centralMeridian = CentralMeridianOfLongitude(points[count / 2].x);
    std::vector<_FPOINT> utm(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) ToUtmZone(points[i], utm[static_cast<size_t>(i)], centralMeridian);
    for (int i = 0; i + 1 < count; ++i) {
      const double d = SegmentLength(utm[static_cast<size_t>(i)], utm[static_cast<size_t>(i) + 1], flags);
      if (segments) (*segments)[i] = d;
      sum += d;
    }
  } else {
    for (int i = 0; i + 1 < count; ++i) {
      const double d = SegmentLength(points[i], points[i + 1], flags);
      if (segments) (*segments)[i] = d;
      sum += d;
    }
  }
  if (total) *total = sum;
  return 1;
}

int CoordInfo::PolylineLengthOfArray(const QyArray<_FPOINT, const _FPOINT&>& points, double* total,
                                     QyArray<double, const double&>* segments, int flags) {
  return PolylineLength(points.GetData(), static_cast<int>(points.GetSize()), total, segments, flags);
}

int CoordInfo::Distance(const _FPOINT& a, const _FPOINT& b, double* out, int flags) {
  double d = 0;
  if (IsDegrees() && (flags & 1)) {
    d = VincentyDistance(a.y, a.x, b.y, b.x, flags);
    if (flags & 0x10) d = std::sqrt(d * d + (a.z - b.z) * (a.z - b.z));
  } else if (IsDegrees()) {
    // The mean longitude picks the shared meridian, so swapping a and b does not change it: 139
    // and 141 both ways give 140.
    const int centralMeridian = CentralMeridianOfLongitude((a.x + b.x) / 2);
    _FPOINT ua, ub;
    ToUtmZone(a, ua, centralMeridian);
    ToUtmZone(b, ub, centralMeridian);
    // The heights of the input are put back after the projection, so that flag 0x10 compares the
    // caller's own z values.
    ua.z = a.z;
    ub.z = b.z;
    d = SegmentLength(ua, ub, flags);
  } else {
    d = SegmentLength(a, b, flags);
  }
  if (out) *out = d;
  return 1;
}

// Height plays no part here. Types other than degrees, plane and paper return 0 and leave out as
// it was.
int CoordInfo::DistanceDefault(const _FPOINT& a, const _FPOINT& b, double* out) {
  if (IsDegrees()) {
    _FPOINT ua, ub;
    ToUtmZone(a, ua, -1);
    ToUtmZone(b, ub, -1);
    if (out) *out = std::hypot(ub.x - ua.x, ub.y - ua.y);
    return 1;
  }
  if (IsCoordType(kCoordPlane) || IsPaper()) {
    if (out) *out = std::hypot(b.x - a.x, b.y - a.y);
    return 1;
  }
  return 0;
}
