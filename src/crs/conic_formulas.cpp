/*
 * Projects longitude and latitude in degrees to plane coordinates on a cone, and for Lambert2 back
 * again. Each constructor reduces its parameters to a few constants: the eccentricity terms first,
 * because the m, q and t functions read them, then the cone constant n and a reference radius. The
 * point methods only read these constants. Angles are radians inside; a southern cone has a
 * negative n and negative radii, and the signs cancel in the results.
 */
#include "crs/conic_formulas.h"

#include <algorithm>
#include <cmath>

#include "foundation/qy_point.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRad = kPi / 180;

// Takes off or adds one full turn only, so v must lie within 3 pi of zero. A longitude difference
// of 340 degrees becomes -20; exactly pi or -pi stays as it is.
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

// The arguments must belong to the same latitude: es is e sin phi and one_minus_es2 is 1 - es *
// es. The division by two_e_ needs an eccentricity above 0.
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
  // A value below 1 is the flattening itself. Axes of 6378137 and 6356752.314 give 21384.686 /
  // 6378137, about 0.0033528.
  f_ = flatteningOrMinor < 1 ? flatteningOrMinor : (semiMajor - flatteningOrMinor) / semiMajor;
  // Has to come before the first QOf, EsSin or Q call, which read the terms it sets.
  SetEccentricity(std::sqrt(2 * f_ - f_ * f_));
  const double q0 = QOf(phi0_);
  const double es1 = EsSin(std::sin(phi1_));
  const double m1 = M(std::cos(phi1_), OneMinusSq(es1));
  const double q1 = QOf(phi1_);
  // With equal parallels the quotient would be 0 / 0; its limit, sin phi1, is used instead. The
  // threshold of 1e-10 radians is about 0.6 mm on the ground.
  if (std::fabs(phi1_ - phi2_) > 1e-10) {
    const double es2 = EsSin(std::sin(phi2_));
    const double m2 = M(std::cos(phi2_), OneMinusSq(es2));
    n_ = (m1 * m1 - m2 * m2) / (QOf(phi2_) - q1);
  } else {
    n_ = std::sin(phi1_);
  }
  c_ = m1 * m1 + n_ * q1;
  a_over_n_ = a_ / n_;
  // rho0_ is the radius at the origin's latitude, so a point at the origin gets exactly the false
  // offsets. The test keeps a difference below 0 out of the square root.
  rho0_ = c_ < n_ * q0 ? 0 : a_over_n_ * std::sqrt(c_ - n_ * q0);
}

double Albers::QOf(double phi) const {
  const double s = std::sin(phi);
  const double es = EsSin(s);
  return Q(s, OneMinusSq(es), es);
}

// Both inputs are copied before out is written, so ForwardInPlace can pass one array for both.
int Albers::Forward(const double* in, double* out) {
  const double lambda = in[0] * kRad, phi = in[1] * kRad;
  const double dl = FoldPi(lambda - lambda0_);
  const double nq = n_ * QOf(phi);
  // The same guard as for rho0_: where c - nq would be negative the point goes to the apex of the
  // cone.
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

Lambert2::Lambert2(double parallel1, double parallel2, const _FPOINT& origin, double scaleValue, double semiMajor,
                   double flatteningOrMinor, double falseNorthing, double falseEasting)
    : a_(semiMajor),
      scale_(scaleValue),
      lambda0_(FoldPi(origin.x * kRad)),
      false_easting_(falseEasting),
      false_northing_(falseNorthing) {
  const double f = flatteningOrMinor < 1 ? flatteningOrMinor : (semiMajor - flatteningOrMinor) / semiMajor;
  SetEccentricity(std::sqrt(2 * f - f * f));
  const double phi1 = parallel1 * kRad, phi2 = parallel2 * kRad, phi0 = origin.y * kRad;
  auto m = [this](double phi) { return M(std::cos(phi), EsSin(std::sin(phi))); };
  auto t = [this](double phi) { return T(phi, EsSin(std::sin(phi))); };
  // Two parallels become the one parallel phi c with its scale kc, and the
  // false northing that keeps the origin's latitude at FN.
  double phiC = phi1, kC = 1;
  false_northing_c_ = falseNorthing;
  if (std::fabs(phi1 - phi2) > 1e-10) {
    const double t0 = t(phi0), m1 = m(phi1), t1 = t(phi1), m2 = m(phi2), t2 = t(phi2);
    // n is the sine of the equivalent parallel. On a sphere, parallels of 30 and 60 degrees give n
    // of about 0.716 and phiC of about 45.7 degrees.
    const double n = std::log(m1 / m2) / std::log(t1 / t2);
    phiC = std::asin(n);
    // Scale on phiC that leaves the scale on phi1 at exactly 1.
    kC = m1 / m(phiC) * std::pow(t(phiC) / t1, n);
    const double k = a_ * m2 / (std::pow(t2, n) * n);
    // k * t^n is the radius at a latitude, so this adds the distance between the origin's parallel
    // and phiC. ForwardPoint measures from phiC and needs it.
    false_northing_c_ = k * std::pow(t0, n) - k * std::pow(t(phiC), n) + falseNorthing;
  }
  n_ = std::sin(phiC);
  t_c_ = t(phiC);
  rho_c_ = a_ * kC * m(phiC) / n_;
}

void Lambert2::Project(const double* in, double* rhoSinTheta, double* rhoCosTheta) const {
  const double lambda = in[0] * kRad, phi = in[1] * kRad;
  constexpr double kHalfPi = kPi / 2;
  // Within 1e-10 radians of either pole the radius is set to 0 without evaluating T there.
  const double rho = std::fabs(std::fabs(phi) - kHalfPi) <= 1e-10 ? 0 : rho_c_ * std::pow(T(phi, EsSin(std::sin(phi))) / t_c_, n_);
  double dLambda = lambda - lambda0_;
  // Makes theta exactly 0 on the central meridian, so rounding noise does not shift the easting.
  if (std::fabs(dLambda) < 1e-15) dLambda = 0;
  const double theta = n_ * FoldPi(dLambda);
  *rhoSinTheta = rho * std::sin(theta);
  *rhoCosTheta = rho * std::cos(theta);
}

// The paper form: millimetres on a sheet of the scale value, with no false
// offsets. A scale value that is not above 0 leaves the metres unscaled.
int Lambert2::Forward(const double* in, double* out) {
  double x = 0, y = 0;
  Project(in, &x, &y);
  // On a sheet of 1:50000 the factor is 0.02, so 1000 m become 20 mm.
  const double toPaper = scale_ > 0 ? 1000 / scale_ : 1;
  out[0] = x * toPaper;
  out[1] = (rho_c_ - y) * toPaper;
  return 0;
}

// Plane metres. The false easting is kept (PROJ's lcc agrees).
int Lambert2::ForwardPoint(const _FPOINT& in, _FPOINT& out) {
  const double pair[2] = {in.x, in.y};
  double x = 0, y = 0;
  Project(pair, &x, &y);
  out = _FPOINT(x + false_easting_, rho_c_ - y + false_northing_c_, in.z);
  return 0;
}

int Lambert2::InversePoint(const _FPOINT& in, _FPOINT& out) {
  constexpr double kHalfPi = kPi / 2;
  const double dx = in.x - false_easting_, dy = rho_c_ - (in.y - false_northing_c_);
  double rho = std::sqrt(dx * dx + dy * dy);
  // Gives rho the sign of rho_c_, so that the quotient raised to a power below is positive.
  if (n_ < 0) rho = -rho;
  double phi = 0, lambda = lambda0_;
  // At the apex each longitude meets, so the central meridian is answered.
  if (rho == 0) {
    phi = n_ > 0 ? kHalfPi : -kHalfPi;
  } else {
    const double theta = n_ < 0 ? std::atan2(-dx, -dy) : std::atan2(dx, dy);
    const double big_t = std::pow(rho / rho_c_, 1 / n_) * t_c_;
    double tPrime = big_t;
    // The spherical latitude is the first guess. Each step puts the eccentricity factor of the
    // last latitude back in, until the change is at most 4.85e-10 radians (about 3 mm on the
    // ground) or 99 steps are done.
    phi = kHalfPi - 2 * std::atan(tPrime);
    for (int step = 1; step < 100; ++step) {
      const double es = e_ * std::sin(phi);
      tPrime = big_t * std::pow((1 - es) / (1 + es), half_e_);
      const double next = kHalfPi - 2 * std::atan(tPrime);
      const bool moved = std::fabs(next - phi) > 4.85e-10;
      phi = next;
      if (!moved) break;
    }
    if (std::fabs(phi) < 2e-7) phi = 0;
    phi = std::max(-kHalfPi, std::min(kHalfPi, phi));
    lambda = theta / n_ + lambda0_;
    // A result just past 180 degrees is taken as rounding and held there: 180.0001 becomes 180,
    // while 180.001 wraps to -179.999.
    if (lambda > kPi) lambda = lambda - kPi <= 3.5e-6 ? kPi : lambda - 2 * kPi;
    if (lambda < -kPi) lambda = -kPi - lambda <= 3.5e-6 ? -kPi : lambda + 2 * kPi;
    if (std::fabs(lambda) < 2e-7) lambda = 0;
    lambda = std::max(-kPi, std::min(kPi, lambda));
  }
  out = _FPOINT(lambda / kRad, phi / kRad, in.z);
  return 1;
}

