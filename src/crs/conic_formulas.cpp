#include "crs/conic_formulas.h"

#include <cmath>

#include "foundation/qy_point.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRad = kPi / 180;

double FoldPi(double v) {
  if (v > kPi) return v - 2 * kPi;
  if (v < -kPi) return v + 2 * kPi;
  return v;
}

}  // namespace

void Albers::SetEccentricity(double e) {
  e_ = e;
  e2_ = e * e;
  one_minus_e2_ = 1 - e2_;
  two_e_ = 2 * e;
}

double Albers::M(double cos_phi, double one_minus_es2) { return cos_phi / std::sqrt(one_minus_es2); }

double Albers::Q(double sin_phi, double one_minus_es2, double es) const {
  return one_minus_e2_ * (sin_phi / one_minus_es2 - (1 / two_e_) * std::log((1 - es) / (1 + es)));
}

Albers::Albers(double parallel1, double parallel2, const _FPOINT& origin, double /*scaleValue*/, double semiMajor,
               double flatteningOrMinor, double falseNorthing, double falseEasting)
    : a_(semiMajor),
      phi1_(parallel1 * kRad),
      phi2_(parallel2 * kRad),
      phi0_(origin.y * kRad),
      lambda0_(FoldPi(origin.x * kRad)),
      false_easting_(falseEasting),
      false_northing_(falseNorthing) {
  f_ = flatteningOrMinor < 1 ? flatteningOrMinor : (semiMajor - flatteningOrMinor) / semiMajor;
  SetEccentricity(std::sqrt(2 * f_ - f_ * f_));
  const double q0 = QOf(phi0_);
  const double es1 = EsSin(std::sin(phi1_));
  const double m1 = M(std::cos(phi1_), OneMinusSq(es1));
  const double q1 = QOf(phi1_);
  if (std::fabs(phi1_ - phi2_) > 1e-10) {
    const double es2 = EsSin(std::sin(phi2_));
    const double m2 = M(std::cos(phi2_), OneMinusSq(es2));
    n_ = (m1 * m1 - m2 * m2) / (QOf(phi2_) - q1);
  } else {
    n_ = std::sin(phi1_);
  }
  c_ = m1 * m1 + n_ * q1;
  a_over_n_ = a_ / n_;
  rho0_ = c_ < n_ * q0 ? 0 : a_over_n_ * std::sqrt(c_ - n_ * q0);
}

double Albers::QOf(double phi) const {
  const double s = std::sin(phi);
  const double es = EsSin(s);
  return Q(s, OneMinusSq(es), es);
}

int Albers::Forward(const double* in, double* out) {
  const double lambda = in[0] * kRad, phi = in[1] * kRad;
  const double dl = FoldPi(lambda - lambda0_);
  const double nq = n_ * QOf(phi);
  const double rho = nq > c_ ? 0 : a_over_n_ * std::sqrt(c_ - nq);
  const double theta = n_ * dl;
  out[0] = rho * std::sin(theta) + false_easting_;
  out[1] = rho0_ - rho * std::cos(theta) + false_northing_;
  return 0;
}

int Albers::ForwardPoint(const _FPOINT& in, _FPOINT& out) {
  const double pair[2] = {in.x, in.y};
  double result[2];
  Forward(pair, result);
  out = _FPOINT(result[0], result[1], in.z);
  return 0;
}

void Lambert2::SetEccentricity(double e) {
  e_ = e;
  half_e_ = e / 2;
}

double Lambert2::M(double cos_phi, double es) { return cos_phi / std::sqrt(1 - es * es); }

double Lambert2::T(double phi, double es) const {
  constexpr double kQuarterPi = 3.14159265358979323846 / 4;
  return std::tan(kQuarterPi - phi / 2) * std::pow((1 + es) / (1 - es), half_e_);
}

Lambert2::Lambert2(double parallel1, double parallel2, const _FPOINT& origin, double /*scaleValue*/, double semiMajor,
                   double flatteningOrMinor, double falseEasting, double falseNorthing)
    : a_(semiMajor), lambda0_(FoldPi(origin.x * kRad)), false_easting_(falseEasting), false_northing_(falseNorthing) {
  const double f = flatteningOrMinor < 1 ? flatteningOrMinor : (semiMajor - flatteningOrMinor) / semiMajor;
  SetEccentricity(std::sqrt(2 * f - f * f));
  const double phi1 = parallel1 * kRad, phi2 = parallel2 * kRad, phi0 = origin.y * kRad;
  const double m1 = M(std::cos(phi1), EsSin(std::sin(phi1))), t1 = T(phi1, EsSin(std::sin(phi1)));
  if (std::fabs(phi1 - phi2) > 1e-10) {
    const double m2 = M(std::cos(phi2), EsSin(std::sin(phi2))), t2 = T(phi2, EsSin(std::sin(phi2)));
    n_ = std::log(m1 / m2) / std::log(t1 / t2);
  } else {
    n_ = std::sin(phi1);
  }
  big_f_ = m1 / (n_ * std::pow(t1, n_));
  rho0_ = a_ * big_f_ * std::pow(T(phi0, EsSin(std::sin(phi0))), n_);
}

int Lambert2::Forward(const double* in, double* out) {
  const double lambda = in[0] * kRad, phi = in[1] * kRad;
  const double rho = a_ * big_f_ * std::pow(T(phi, EsSin(std::sin(phi))), n_);
  const double theta = n_ * FoldPi(lambda - lambda0_);
  out[0] = rho * std::sin(theta) + false_easting_;
  out[1] = rho0_ - rho * std::cos(theta) + false_northing_;
  return 0;
}

int Lambert2::ForwardPoint(const _FPOINT& in, _FPOINT& out) {
  const double pair[2] = {in.x, in.y};
  double result[2];
  Forward(pair, result);
  out = _FPOINT(result[0], result[1], in.z);
  return 0;
}

double LatitudeFromConformalT(double t, double e) {
  constexpr double kHalfPi = 3.14159265358979323846 / 2;
  double phi = kHalfPi - 2 * std::atan(t);
  for (int i = 0; i < 20; ++i) {
    const double es = e * std::sin(phi);
    const double next = kHalfPi - 2 * std::atan(t * std::pow((1 - es) / (1 + es), e / 2));
    if (std::abs(next - phi) < 1e-14) return next;
    phi = next;
  }
  return phi;
}
