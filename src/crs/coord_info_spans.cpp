// Degree spans and ground lengths at the centre of a record's extent.
#include <algorithm>
#include <cmath>

#include "crs/coord_info.h"
#include "crs/utm_converter.h"

namespace {

// Corners 0 and 2 are diagonal, so their mean is the middle of the extent.
_FPOINT CornersMidpoint(const CoordPoint& a, const CoordPoint& b) { return _FPOINT((a.x + b.x) / 2, (a.y + b.y) / 2); }

// The two points half a span either side of a centre, along x or along y.
void HalfSpanEnds(const _FPOINT& c, double span, int alongX, _FPOINT* p1, _FPOINT* p2) {
  if (alongX) {
    *p1 = _FPOINT(c.x - span / 2, c.y);
    *p2 = _FPOINT(c.x + span / 2, c.y);
  } else {
    *p1 = _FPOINT(c.x, c.y - span / 2);
    *p2 = _FPOINT(c.x, c.y + span / 2);
  }
}

}  // namespace

// Lays the span across the middle of the extent, projects both ends to a plane zone and measures
// between them. Records that are not in degrees hand the span back unchanged.
int CoordInfo::DegreeSpanToLength(double span, double* out, int eastWest) {
  if (!IsDegrees()) {
    if (out) *out = span;
    return 1;
  }
  _FPOINT p1, p2;
  HalfSpanEnds(CornersMidpoint(block_.DegQP[0], block_.DegQP[2]), span, eastWest, &p1, &p2);
  // The zone is passed by reference, so whatever the first call stores for p1 is what the second
  // call receives for p2.
  int zone = 0;
  _FPOINT a, b;
  const int flag = GetDatumFlag();
  if (!LonLatToPlaneZone(p1, zone, a, flag) || !LonLatToPlaneZone(p2, zone, b, flag)) return 0;
  if (out) *out = std::hypot(b.x - a.x, b.y - a.y);
  return 1;
}

int CoordInfo::DegreeSpanToUtmLength(double span, double* out, int eastWest) {
  if (!IsDegrees()) {
    if (out) *out = span;
    return 1;
  }
  UtmConverter* utm = GetUtmConverter();
  // The zone has to be set before the two conversions below, since both ends must be projected on
  // the same grid.
  utm->SetZoneFromLongitude(block_.Centre.x);
  _FPOINT p1, p2;
  HalfSpanEnds(CornersMidpoint(block_.DegQP[0], block_.DegQP[2]), span, eastWest, &p1, &p2);
  const int flag = GetDatumFlag();
  double e1 = 0, n1 = 0, e2 = 0, n2 = 0;
  const int ok1 = utm->LonLatToUtm(p1.x, p1.y, &e1, &n1, 0, flag);
  const int ok2 = utm->LonLatToUtm(p2.x, p2.y, &e2, &n2, 0, flag);
  // The length is written even when a conversion failed, so callers must go by the return value.
  if (out) *out = std::hypot(e2 - e1, n2 - n1);
  return ok1 && ok2 ? 1 : 0;
}

// Works the other way round from DegreeSpanToUtmLength: the centre is projected first, half the
// length is stepped off to either side in metres, and the two ends are turned back into degrees.
int CoordInfo::LengthToDegreeSpan(double length, double* out, int eastWest) {
  if (IsDegrees()) {
    UtmConverter* utm = GetUtmConverter();
    utm->SetZoneFromLongitude(block_.Centre.x);
    const _FPOINT c = CornersMidpoint(block_.DegQP[0], block_.DegQP[2]);
    const int flag = GetDatumFlag();
    double e = 0, n = 0;
    utm->LonLatToUtm(c.x, c.y, &e, &n, 0, flag);
    _FPOINT q1, q2;
    HalfSpanEnds(_FPOINT(e, n), length, eastWest, &q1, &q2);
    double lon1 = 0, lat1 = 0, lon2 = 0, lat2 = 0;
    utm->UtmToLonLat(q1.x, q1.y, &lon1, &lat1, flag);
    utm->UtmToLonLat(q2.x, q2.y, &lon2, &lat2, flag);
    if (out) *out = std::hypot(lon2 - lon1, lat2 - lat1);
    return 1;
  }
  if (IsCoordType(kCoordPlane) || IsPaper() || IsCoordType(kCoordUtmInput)) {
    if (out) *out = length;
    return 1;
  }
  return 0;
}

// Here the plane record is the one that needs work: its ends are converted to longitude and
// latitude, and a degree record returns the length as it is.
int CoordInfo::PlaneLengthToDegreeSpan(double length, double* out, int eastWest) {
  if (IsDegrees()) {
    if (out) *out = length;
    return 1;
  }
  if (!IsCoordType(kCoordPlane) && !IsPaper()) return 0;
  // UTM systems measure one metre at most and scale it: the zone's series
  // stay close to the centre.
  const bool utm = IsUtm() != 0;
  // A UTM length of 500 is measured as 1 and multiplied by 500 further down; 0.5 is measured as it
  // stands and not multiplied. Both places must keep the same condition.
  const double measured = utm && length > 1 ? 1 : length;
  _FPOINT p1, p2;
  HalfSpanEnds(CornersMidpoint(block_.RectQP[0], block_.RectQP[2]), measured, eastWest, &p1, &p2);
  _FPOINT a, b;
  int ok = 0;
  // Projection 2 is tested ahead of UTM, so it wins if both hold.
  if (block_.Projection == 2) {
    ok = ProjectedToLonLat(p1, a) && ProjectedToLonLat(p2, b);
  } else if (utm) {
    // A UTM system has no plane zone: its own conversion goes to degrees.
    ok = ToLonLat(p1, a) && ToLonLat(p2, b);
  } else {
    const int flag = GetDatumFlag();
    ok = PlaneZoneToLonLatStatic(block_.RectKei, p1, a, flag) && PlaneZoneToLonLatStatic(block_.RectKei, p2, b, flag);
  }
  if (!ok) return 0;
  double degrees = std::hypot(b.x - a.x, b.y - a.y);
  if (utm && length > 1) degrees *= length;
  if (out) *out = degrees;
  return 1;
}
