#include "crs/sphere_geodesy.h"

#include <algorithm>
#include <cmath>

#include "crs/geodesic_measure.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRad = kPi / 180;

// Coordinates compared in ten-thousandths of an arc-second.
long long Units(double degrees) { return std::llround(degrees * 3600 * 10000); }

}  // namespace

double ClampUnit(double v) { return std::clamp(v, -1.0, 1.0); }

double SphereDistance(double lat1, double lon1, double lat2, double lon2) {
  const double a = lat1 * kRad, b = lat2 * kRad;
  return std::acos(ClampUnit(std::sin(a) * std::sin(b) + std::cos(a) * std::cos(b) * std::cos((lon1 - lon2) * kRad))) *
         kSphereRadiusKm * 1000;
}

void SphereDestination(double lat, double lon, double distance, double bearing, double* latOut, double* lonOut) {
  const double e = distance / kSphereRadiusKm / 1000;
  const double h = (90 - lat) * kRad, b = bearing * kRad;
  const double o = std::acos(ClampUnit(std::cos(e) * std::cos(h) + std::sin(h) * std::sin(e) * std::cos(b)));
  const double so = std::sin(o);
  const double dl = so != 0 ? std::asin(ClampUnit(std::sin(b) * std::sin(e) / so)) : 0;
  *latOut = 90 - o / kRad;
  *lonOut = lon + dl / kRad;
  // The arcsine has a second solution beyond a quarter of the way round.
  if (distance - SphereDistance(lat, lon, *latOut, *lonOut) > 1)
    *lonOut = lon + (dl > 0 ? kPi - dl : -kPi - dl) / kRad;
}

void SphereDestinationFit(double lat, double lon, double distance, double bearing, double* latOut,
                          double* lonOut, int flags) {
  *latOut = lat;
  *lonOut = lon;
  if (distance == 0) return;
  double current = distance;
  for (int round = 0; round < 10; ++round) {
    SphereDestination(lat, lon, current, bearing, latOut, lonOut);
    const double v = VincentyDistance(lat, lon, *latOut, *lonOut, flags);
    if (!(v > 0)) return;
    const double ratio = distance / v;
    if (std::fabs(ratio - 1) < 1e-12) return;
    current *= ratio;
  }
}

double GeodeticAzimuth(double lat1, double lon1, double lat2, double lon2, int flags) {
  const long long y1 = Units(lat1), x1 = Units(lon1), y2 = Units(lat2), x2 = Units(lon2);
  double az = 0;
  if (y1 == y2) {
    // Along a parallel: east 90, west 270, the same point 360.
    return x2 > x1 ? 90 : x2 < x1 ? 270 : 360;
  }
  if (x1 == x2) {
    az = y1 > y2 ? 180 : 0;
  } else {
    const double a = lat1 * kRad, b = lat2 * kRad, dl = (lon2 - lon1) * kRad;
    const double c = std::acos(ClampUnit(std::sin(b) * std::sin(a) + std::cos(b) * std::cos(a) * std::cos(dl)));
    az = std::asin(ClampUnit(std::cos(b) * std::sin(dl) / std::sin(c))) / kRad;
    if (y2 < y1) {
      // South of the start the arcsine cannot tell az from 180 - az: the one
      // whose destination lands nearer the target holds.
      const double d = SphereDistance(lat1, lon1, lat2, lon2);
      double la = 0, lo = 0, lb = 0, lob = 0;
      SphereDestination(lat1, lon1, d, az, &la, &lo);
      SphereDestination(lat1, lon1, d, 180 - az, &lb, &lob);
      if (std::fabs(lat2 - lb) + std::fabs(lon2 - lob) > std::fabs(lat2 - la) + std::fabs(lon2 - lo)) return az;
      az = 180 - az;
    } else if (x2 < x1) {
      az += 360;
    }
  }
  if (flags & kAzimuthSigned) {
    if (az < -180) az += 360;
    if (az > 180) az -= 360;
  }
  return az;
}
