/*
 * Builds closed rings of points around a centre, on the GRS80 ellipsoid or in the plane, and finds
 * the bounding box of a geodesic circle. ZQGeodesicDestination carries the ellipsoidal work: the
 * ring builders call it once per azimuth, and GetBounds probes it for the outermost points. Where
 * a rim point is given instead of a radius, the distance to it is measured first, by
 * VincentyDistance or as a plane length, and the ring follows from that. Points hold longitude in
 * x and latitude in y, while VincentyDistance takes latitude first, so the arguments change order
 * at those calls.
 */
#include "shapes/zq_shape_circle.h"

#include <algorithm>
#include <cmath>

#include "crs/geodesic_measure.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
// GRS80, the ellipsoid of JGD2000 and of the sketches' longitude/latitude.
constexpr double kA = 6378137.0;
constexpr double kF = 1 / 298.257222101;
// The polar semi-axis, about 6356752.314 metres.
constexpr double kB = kA * (1 - kF);
// Passed to VincentyDistance, and it must select the same ellipsoid as kA and kF; otherwise a ring
// would miss the rim point its radius was measured to.
constexpr int kEllipsoidGrs80 = 0;

}  // namespace

_FPOINT ZQGeodesicDestination(const _FPOINT& lonLat, double azimuthDegrees, double metres) {
  const double alpha1 = azimuthDegrees * kDeg;
  const double sinAlpha1 = std::sin(alpha1), cosAlpha1 = std::cos(alpha1);
  // The reduced latitude, which carries the problem from the ellipsoid to an auxiliary sphere.
  const double tanU1 = (1 - kF) * std::tan(lonLat.y * kDeg);
  const double cosU1 = 1 / std::sqrt(1 + tanU1 * tanU1), sinU1 = tanU1 * cosU1;
  const double sigma1 = std::atan2(tanU1, cosAlpha1);
  // The sine of the geodesic's azimuth where it crosses the equator, constant along the line. Due
  // north or south it is 0 or a rounding error away, and the line follows a meridian.
  const double sinAlpha = cosU1 * sinAlpha1;
  const double cosSqAlpha = 1 - sinAlpha * sinAlpha;
  const double uSq = cosSqAlpha * (kA * kA - kB * kB) / (kB * kB);
  const double bigA = 1 + uSq / 16384 * (4096 + uSq * (-768 + uSq * (320 - 175 * uSq)));
  const double bigB = uSq / 1024 * (256 + uSq * (-128 + uSq * (74 - 47 * uSq)));
  double sigma = metres / (kB * bigA), sigmaPrev = 0, cos2SigmaM = 0, sinSigma = 0, cosSigma = 0;
  // Starts from the distance as a plain arc and corrects it until two rounds differ by less than
  // 1e-12 radians, some micrometres on the ground. The cap of 200 rounds ends the loop in any
  // case.
  for (int i = 0; i < 200; ++i) {
    cos2SigmaM = std::cos(2 * sigma1 + sigma);
    sinSigma = std::sin(sigma), cosSigma = std::cos(sigma);
    const double deltaSigma =
        bigB * sinSigma *
        (cos2SigmaM + bigB / 4 *
                          (cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM) -
                           bigB / 6 * cos2SigmaM * (-3 + 4 * sinSigma * sinSigma) * (-3 + 4 * cos2SigmaM * cos2SigmaM)));
    sigmaPrev = sigma;
    sigma = metres / (kB * bigA) + deltaSigma;
    if (std::fabs(sigma - sigmaPrev) < 1e-12) break;
  }
  // The loop's sines and cosines belong to the sigma before its last update, so they are taken
  // again for the final one.
  cos2SigmaM = std::cos(2 * sigma1 + sigma);
  sinSigma = std::sin(sigma), cosSigma = std::cos(sigma);
  const double tmp = sinU1 * sinSigma - cosU1 * cosSigma * cosAlpha1;
  const double lat2 = std::atan2(sinU1 * cosSigma + cosU1 * sinSigma * cosAlpha1,
                                 (1 - kF) * std::sqrt(sinAlpha * sinAlpha + tmp * tmp));
  const double lambda = std::atan2(sinSigma * sinAlpha1, cosU1 * cosSigma - sinU1 * sinSigma * cosAlpha1);
  const double c = kF / 16 * cosSqAlpha * (4 + kF * (4 - 3 * cosSqAlpha));
  const double l = lambda - (1 - c) * kF * sinAlpha *
                                (sigma + c * sinSigma * (cos2SigmaM + c * cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM)));
  _FPOINT out;
  // The longitude is not wrapped: a start at 179.9 and a step of 0.3 east give 180.2. Rings across
  // the 180th meridian stay continuous, and GetBounds can compare longitudes directly.
  out.x = lonLat.x + l / kDeg;
  out.y = lat2 / kDeg;
  return out;
}

int ZQShapeCirclePointsFromRim(const _FPOINT& centre, const _FPOINT& rim, std::vector<_FPOINT>* out, int count,
                               int flags) {
  out->clear();
  // The list is already empty here, so a refused count leaves no old ring behind.
  if (count < 3) return 0;
  const bool plane = (flags & kZQCirclePlane) != 0;
  const double radius = plane ? std::hypot(rim.x - centre.x, rim.y - centre.y)
                              : VincentyDistance(centre.y, centre.x, rim.y, rim.x, kEllipsoidGrs80);
  for (int i = 0; i < count; ++i) {
    const double azimuth = 360.0 * i / count;
    if (plane) {
      _FPOINT p;
      // Sine on x and cosine on y start at the top and turn clockwise, matching the geodesic
      // branch. With radius 1 and count 4 the offsets are (0, 1), (1, 0), (0, -1), (-1, 0).
      p.x = centre.x + radius * std::sin(azimuth * kDeg);
      p.y = centre.y + radius * std::cos(azimuth * kDeg);
      out->push_back(p);
    } else {
      out->push_back(ZQGeodesicDestination(centre, azimuth, radius));
    }
  }
  // Copying the first point closes the ring exactly, where computing a step at 360 degrees could
  // differ by rounding. The rim point itself sets only the radius and need not be among the
  // points.
  out->push_back(out->front());
  return static_cast<int>(out->size());
}

int ZQMakeCirclePoints(const _FPOINT& centre, double radius, std::vector<_FPOINT>* points, int count, int flags) {
  if (count < 1) return 0;
  // Resizing rather than clearing, and writing only x and y below, is what preserves the third
  // coordinate. The closing point takes all of the first one's.
  points->resize(static_cast<size_t>(count) + 1);
  const bool plane = (flags & kZQCirclePlane) != 0;
  for (int i = 0; i < count; ++i) {
    _FPOINT& p = (*points)[static_cast<size_t>(i)];
    if (plane) {
      const double a = 6.283185307179586 / count * i;
      p.x = centre.x + radius * std::cos(a);
      p.y = centre.y + radius * std::sin(a);
    } else {
      const _FPOINT at = ZQGeodesicDestination(centre, 360.0 / count * i, radius);
      p.x = at.x, p.y = at.y;
    }
  }
  (*points)[static_cast<size_t>(count)] = points->front();
  return count + 1;
}

int ZQMakeCirclePointsThrough(const _FPOINT& centre, const _FPOINT& onCircle, std::vector<_FPOINT>* points,
                              int count, int flags) {
  // The flag that picks the measure also goes on to the ring builder, so the radius is in the
  // units that builder expects.
  const double radius = (flags & kZQCirclePlane) != 0
                            ? std::hypot(centre.x - onCircle.x, centre.y - onCircle.y)
                            : VincentyDistance(centre.y, centre.x, onCircle.y, onCircle.x, kEllipsoidGrs80);
  return ZQMakeCirclePoints(centre, radius, points, count, flags);
}

// Flags of 0 make this the geodesic ring, with the radius in metres: 180 steps of 2 degrees and
// the closing point, 181 in all.
int ZQShape::ZQPolygon::SetCircle(const _FPOINT& centre, double radius) {
  ZQMakeCirclePoints(centre, radius, &Ring, kZQCirclePolygonSteps, 0);
  FromCircle = 1;
  return static_cast<int>(Ring.size());
}

std::unique_ptr<ZQShape::ZQPolygon> ZQCircleToPolygon(const ZQShape::ZQCircle& circle) {
  auto polygon = std::make_unique<ZQShape::ZQPolygon>();
  polygon->Live = circle.Live, polygon->HideState = circle.HideState, polygon->DisplayFlags = circle.DisplayFlags;
  polygon->Name = circle.Name, polygon->Description = circle.Description, polygon->Attributes = circle.Attributes;
  polygon->Width = circle.Width, polygon->LineColor = circle.LineColor, polygon->FillColor = circle.FillColor;
  polygon->SetCircle(circle.Center, circle.Radial);
  return polygon;
}

// The true extent of the geodesic circle: its northmost and southmost points
// lie on the centre's meridian, its eastmost one at the azimuth, found by a
// golden-section search, where the longitude peaks; the west mirrors the east.
int ZQShape::ZQCircle::GetBounds(QyDRect* rect) const {
  // The sign of the radius is dropped, so a negative one has the same box as its positive twin.
  const double r = std::fabs(Radial);
  if (r == 0) {
    *rect = QyDRect(Center.x, Center.y, Center.x, Center.y);
    return 1;
  }
  const double north = ZQGeodesicDestination(Center, 0, r).y, south = ZQGeodesicDestination(Center, 180, r).y;
  // A circle over a pole reaches every longitude.
  if (north <= Center.y || south >= Center.y) {
    *rect = QyDRect(Center.x - 180, std::min(north, south), Center.x + 180, std::max(north, south));
    if (north <= Center.y) rect->y2 = 90;
    if (south >= Center.y) rect->y1 = -90;
    return 1;
  }
  auto east = [&](double azimuth) { return ZQGeodesicDestination(Center, azimuth, r).x; };
  constexpr double kGolden = 0.6180339887498949;
  double lo = 0, hi = 180;
  // The first probes are near 68.75 and 111.25 degrees. If the second lies further east, the peak
  // is above 68.75, and in the range left the old b falls exactly where the new a belongs. Each
  // round thus needs one new call of east.
  double a = hi - kGolden * (hi - lo), b = lo + kGolden * (hi - lo), fa = east(a), fb = east(b);
  // Each round keeps about 0.618 of the range, so 60 rounds narrow 180 degrees to roughly 5e-11.
  for (int i = 0; i < 60; ++i) {
    if (fa < fb) {
      lo = a, a = b, fa = fb, b = lo + kGolden * (hi - lo), fb = east(b);
    } else {
      hi = b, b = a, fb = fa, a = hi - kGolden * (hi - lo), fa = east(a);
    }
  }
  const double dx = std::max(fa, fb) - Center.x;
  // A hair of margin for the rounding of the ring's own points.
  const double margin = 1e-11;
  *rect = QyDRect(Center.x - dx - margin, south - margin, Center.x + dx + margin, north + margin);
  return 1;
}
