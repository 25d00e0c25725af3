#include "crs/mercator_converter.h"

#include <cmath>

#include "foundation/qy_point.h"

namespace {

constexpr double kMercPi = 3.14159265358979323846;
constexpr double kMercTwoPi = 2 * kMercPi;
constexpr double kMercDeg = kMercPi / 180;
// 89.99 degrees, the highest latitude projected and taken as origin.
constexpr double kMercMaxLatitudeDegrees = 89.99;
constexpr double kMercMaxLatitude = 1.570621793869697;
// The half turn the longitudes are folded into; a hair above pi, so that
// 180 degrees stays 180 degrees.
constexpr double kMercHalfTurn = 3.1415926535898033;

// The longitude difference brought into -kMercHalfTurn..kMercHalfTurn by one turn.
double FoldMercatorLongitude(double lambda) {
  if (lambda > kMercHalfTurn) return lambda - kMercTwoPi;
  if (lambda < -kMercHalfTurn) return lambda + kMercTwoPi;
  return lambda;
}

}  // namespace

MercatorConverter SphericalMercatorConverter() {
  MercatorConverter sphere;
  sphere.SetParameters(6378137.0, 6378137.0, 0, 0, 0, 0);
  return sphere;
}

MercatorConverter::MercatorConverter()
    : a_(6378137.0),
      f_(1 / 298.257223563),
      e_(0.08181919084262188),
      e2_(0.00669437999014138),
      originLatitude_(0),
      centralMeridian_(0),
      falseNorthing_(0),
      falseEasting_(0),
      scale_(1.0),
      c2_(0.003356551468879694),
      c4_(6.57187271079536e-06),
      c6_(1.764564338702e-08),
      c8_(5.328478445e-11) {}

int MercatorConverter::SetParameters(double a, double b, double originLatitude, double centralMeridian,
                                     double falseEasting, double falseNorthing, double* scale) {
  int error = 0;
  if (!(a > 0)) error |= kMercatorAxisError;
  if (!(originLatitude >= -kMercMaxLatitude && originLatitude <= kMercMaxLatitude)) error |= kMercatorOriginLatitudeError;
  if (!(centralMeridian >= -kMercPi && centralMeridian <= kMercTwoPi)) error |= kMercatorMeridianError;
  if (error) return error;
  a_ = a;
  f_ = (a - b) / a;
  originLatitude_ = originLatitude;
  centralMeridian_ = centralMeridian > kMercPi ? centralMeridian - kMercTwoPi : centralMeridian;
  falseEasting_ = falseEasting;
  falseNorthing_ = falseNorthing;
  e2_ = 2 * f_ - f_ * f_;
  e_ = std::sqrt(e2_);
  const double s = std::sin(originLatitude);
  scale_ = std::cos(originLatitude) / std::sqrt(1 - e2_ * s * s);
  const double e4 = e2_ * e2_, e6 = e4 * e2_, e8 = e6 * e2_;
  c2_ = e2_ / 2 + 5 * e4 / 24 + e6 / 12 + 13 * e8 / 360;
  c4_ = 7 * e4 / 48 + 29 * e6 / 240 + 811 * e8 / 11520;
  c6_ = 7 * e6 / 120 + 81 * e8 / 1120;
  c8_ = 4279 * e8 / 161280;
  if (scale) *scale = scale_;
  return 0;
}

int MercatorConverter::Forward(const _FPOINT& in, _FPOINT& out) const {
  // The ranges in the input's degrees, so that 89.99 itself is inside.
  int error = 0;
  if (!(in.y >= -kMercMaxLatitudeDegrees && in.y <= kMercMaxLatitudeDegrees)) error |= kMercatorLatitudeError;
  if (!(in.x >= -180 && in.x <= 360)) error |= kMercatorLongitudeError;
  if (error) return error;
  double lambda = in.x * kMercDeg;
  const double phi = in.y * kMercDeg;
  if (lambda > kMercHalfTurn) lambda -= kMercTwoPi;
  // ln(tan(pi/4 + phi/2) ((1 - e sin phi) / (1 + e sin phi))^(e/2)) in the
  // form that is exact at the equator.
  const double y = scale_ * a_ * (std::asinh(std::tan(phi)) - e_ * std::atanh(e_ * std::sin(phi)));
  out.x = scale_ * a_ * FoldMercatorLongitude(lambda - centralMeridian_) + falseEasting_;
  out.y = y + falseNorthing_;
  out.z = in.z;
  return 0;
}

int MercatorConverter::Inverse(const _FPOINT& in, _FPOINT& out) const {
  const double chi = kMercPi / 2 - 2 * std::atan(1 / std::exp((in.y - falseNorthing_) / (scale_ * a_)));
  const double phi = chi + c2_ * std::sin(2 * chi) + c4_ * std::sin(4 * chi) + c6_ * std::sin(6 * chi) +
                     c8_ * std::sin(8 * chi);
  const double lambda = FoldMercatorLongitude((in.x - falseEasting_) / (scale_ * a_) + centralMeridian_);
  out.x = lambda / kMercDeg;
  out.y = phi / kMercDeg;
  out.z = in.z;
  return 0;
}
