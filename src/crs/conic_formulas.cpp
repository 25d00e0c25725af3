#include "crs/conic_formulas.h"

#include <cmath>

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

void Lambert2::SetEccentricity(double e) {
  e_ = e;
  half_e_ = e / 2;
}

double Lambert2::M(double cos_phi, double es) { return cos_phi / std::sqrt(1 - es * es); }

double Lambert2::T(double phi, double es) const {
  constexpr double kQuarterPi = 3.14159265358979323846 / 4;
  return std::tan(kQuarterPi - phi / 2) * std::pow((1 + es) / (1 - es), half_e_);
}
