#include "shapes/zq_shape_circle.h"

#include <cmath>

#include "crs/geodesic_measure.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
// GRS80, the ellipsoid of JGD2000 and of the sketches' longitude/latitude.
constexpr double kA = 6378137.0;
constexpr double kF = 1 / 298.257222101;
constexpr double kB = kA * (1 - kF);
constexpr int kEllipsoidGrs80 = 0;

}  // namespace

_FPOINT ZQGeodesicDestination(const _FPOINT& lonLat, double azimuthDegrees, double metres) {
  const double alpha1 = azimuthDegrees * kDeg;
  const double sinAlpha1 = std::sin(alpha1), cosAlpha1 = std::cos(alpha1);
  const double tanU1 = (1 - kF) * std::tan(lonLat.y * kDeg);
  const double cosU1 = 1 / std::sqrt(1 + tanU1 * tanU1), sinU1 = tanU1 * cosU1;
  const double sigma1 = std::atan2(tanU1, cosAlpha1);
  const double sinAlpha = cosU1 * sinAlpha1;
  const double cosSqAlpha = 1 - sinAlpha * sinAlpha;
  const double uSq = cosSqAlpha * (kA * kA - kB * kB) / (kB * kB);
  const double bigA = 1 + uSq / 16384 * (4096 + uSq * (-768 + uSq * (320 - 175 * uSq)));
  const double bigB = uSq / 1024 * (256 + uSq * (-128 + uSq * (74 - 47 * uSq)));
  double sigma = metres / (kB * bigA), sigmaPrev = 0, cos2SigmaM = 0, sinSigma = 0, cosSigma = 0;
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
  out.x = lonLat.x + l / kDeg;
  out.y = lat2 / kDeg;
  return out;
}

int ZQShapeCirclePointsFromRim(const _FPOINT& centre, const _FPOINT& rim, std::vector<_FPOINT>* out, int count,
                               int flags) {
  out->clear();
  if (count < 3) return 0;
  const bool plane = (flags & kZQCirclePlane) != 0;
  const double radius = plane ? std::hypot(rim.x - centre.x, rim.y - centre.y)
                              : VincentyDistance(centre.y, centre.x, rim.y, rim.x, kEllipsoidGrs80);
  for (int i = 0; i < count; ++i) {
    const double azimuth = 360.0 * i / count;
    if (plane) {
      _FPOINT p;
      p.x = centre.x + radius * std::sin(azimuth * kDeg);
      p.y = centre.y + radius * std::cos(azimuth * kDeg);
      out->push_back(p);
    } else {
      out->push_back(ZQGeodesicDestination(centre, azimuth, radius));
    }
  }
  out->push_back(out->front());
  return static_cast<int>(out->size());
}
