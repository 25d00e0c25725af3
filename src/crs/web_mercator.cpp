#include "crs/web_mercator.h"

#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
SphericalMercator g_spherical;
}  // namespace

double MercatorClampLatitude(double lat) {
  if (lat < -kMercatorLatitudeLimit) return -kMercatorLatitudeLimit;
  if (lat > kMercatorLatitudeLimit) return kMercatorLatitudeLimit;
  return lat;
}

double MercatorY(double lat) {
  double c = MercatorClampLatitude(lat);
  return std::log(std::tan(kPi / 4 + (kPi * c / 180) / 2));
}

double MercatorYDerivative(double lat) {
  double c = MercatorClampLatitude(lat);
  double u = kPi / 4 + (kPi * c / 180) / 2;
  double cu = std::cos(u);
  return 0.5 / (cu * cu) / std::tan(u) * kPi / 180;
}

double MercatorLatitudeFromY(double y) {
  double current = 0;
  for (int i = 0; i < 100; ++i) {
    double d = MercatorYDerivative(current);
    if (std::fabs(d) < 1e-12) return current;
    double next = MercatorClampLatitude(current - (MercatorY(current) - y) / d);
    if (std::fabs(next - current) < 1e-14) return next;
    // A NaN ordinate would never settle: give it back at once.
    if (next != next) return next;
    current = next;
  }
  return current;
}

double WebMercatorLongitudeToMetres(double lon) {
  return lon * kWebMercatorHalfCircumference / 180;
}

double WebMercatorLatitudeToMetres(double lat) {
  return std::log(std::tan((lat + 90) * kPi / 360)) / kPi * kWebMercatorHalfCircumference;
}

double WebMercatorMetresToLongitude(double x) {
  return x * 180 / kWebMercatorHalfCircumference;
}

double WebMercatorMetresToLatitude(double y) {
  return 360 / kPi * std::atan(std::exp(y * kPi / kWebMercatorHalfCircumference)) - 90;
}

void SphericalMercator::SetOrigin(const _FPOINT& origin) {
  g_spherical.radius = 6378137.0;
  g_spherical.e0 = 0;
  g_spherical.n0 = 0;
  double e0 = SphericalMercatorOffsetX(origin.x);
  double n0 = SphericalMercatorOffsetY(origin.y);
  g_spherical.e0 = e0;
  g_spherical.n0 = n0;
}

double SphericalMercatorOffsetX(double lon) {
  return g_spherical.radius * lon * kPi / 180 - g_spherical.e0;
}

double SphericalMercatorOffsetY(double lat) {
  return g_spherical.radius * std::log(std::tan(kPi / 4 + lat * kPi / 360)) - g_spherical.n0;
}
