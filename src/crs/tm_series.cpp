#include "crs/tm_series.h"

#include <cmath>

#include "crs/utm_converter.h"
#include "foundation/qy_point.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180;
}  // namespace

void TmSeries::SetEllipsoid(double a_km, double b_km) {
  a = a_km;
  b = b_km;
  e2 = (a * a - b * b) / (a * a);
  ep2 = (a * a - b * b) / (b * b);
  e = std::sqrt(e2);
  e_prime = std::sqrt(ep2);
  double e4 = e2 * e2, e6 = e4 * e2, e8 = e6 * e2, e10 = e8 * e2;
  A = 1 + 3.0 / 4 * e2 + 45.0 / 64 * e4 + 175.0 / 256 * e6 + 11025.0 / 16384 * e8 +
      43659.0 / 65536 * e10;
  B = 3.0 / 4 * e2 + 15.0 / 16 * e4 + 525.0 / 512 * e6 + 2205.0 / 2048 * e8 +
      72765.0 / 65536 * e10;
  C = 15.0 / 64 * e4 + 105.0 / 256 * e6 + 2205.0 / 4096 * e8 + 10395.0 / 16384 * e10;
  D = 35.0 / 512 * e6 + 315.0 / 2048 * e8 + 31185.0 / 131072 * e10;
  E = 315.0 / 16384 * e8 + 3465.0 / 65536 * e10;
  F = 693.0 / 131072 * e10;
}

double TmSeries::MeridianArc(double lat, double a_unit) const {
  return a * a_unit * (1 - e2) *
         (A * lat - B / 2 * std::sin(2 * lat) + C / 4 * std::sin(4 * lat) -
          D / 6 * std::sin(6 * lat) + E / 8 * std::sin(8 * lat) - F / 10 * std::sin(10 * lat));
}

TmSeriesPair::TmSeriesPair() {
  engines[0].SetEllipsoid(6377.397155, 6356.078963);
  engines[1].SetEllipsoid(6378.137, 6356.75231);
}

void TmSeriesPair::SetCentralMeridian(double lon) {
  double cm = CentralMeridianOfLongitude(lon) * kDeg;
  engines[0].central_meridian = cm;
  engines[1].central_meridian = cm;
}

void TmSeriesPair::Forward(double lon, double lat, double* easting, double* northing, int band,
                           int grs80, double* convergence) const {
  const TmSeries& g = engines[grs80 ? 1 : 0];
  FoldLongitude360(&lon, &lat);
  if (lon < 0) lon += 360;
  else if (lon > 360) lon -= 360;
  double lam0 = band ? CentralMeridianOfLongitude(lon) * kDeg : g.central_meridian;
  double phi = lat * kDeg;
  double dl = lon * kDeg - lam0;
  if (dl > 2 * kPi) dl -= 2 * kPi;
  else if (dl < -2 * kPi) dl += 2 * kPi;
  double s = std::sin(phi), c = std::cos(phi), t = std::tan(phi);
  double t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
  double eta2 = g.ep2 * c * c;
  double n = g.a / std::sqrt(1 - g.e2 * s * s);
  double c2 = c * c, c3 = c2 * c, c5 = c3 * c2, c7 = c5 * c2;
  double d2 = dl * dl, d3 = d2 * dl, d4 = d3 * dl, d5 = d4 * dl, d6 = d5 * dl, d7 = d6 * dl,
         d8 = d7 * dl;
  *easting = (0.9996 * (dl * n * c + d3 / 6 * n * c3 * (1 - t2 + eta2) +
                        d5 / 120 * n * c5 * (5 - 18 * t2 + t4 + 14 * eta2 - 58 * t2 * eta2) +
                        d7 / 5040 * n * c7 * (61 - 479 * t2 + 179 * t4 - t6)) +
              500) *
             1000;
  *northing = 0.9996 *
              (g.MeridianArc(phi, 1) + d2 / 2 * n * s * c +
               d4 / 24 * n * s * c3 * (5 - t2 + 9 * eta2 + 4 * eta2 * eta2) +
               d6 / 720 * n * s * c5 * (61 - 58 * t2 + t4 + 270 * eta2 - 330 * t2 * eta2) +
               d8 / 40320 * n * s * c7 * (1385 - 3111 * t2 + 543 * t4 - t6)) *
              1000;
  if (convergence) {
    *convergence = dl * s *
                   (1 + d2 * c2 * (1 + 3 * eta2 + 2 * eta2 * eta2) / 3 + d4 * c2 * c2 * (2 - t2) / 15);
  }
}

void TmSeriesPair::Inverse(double easting, double northing, double* lon, double* lat,
                           int grs80) const {
  const TmSeries& g = engines[grs80 ? 1 : 0];
  double a = g.a * 1000;
  double x = (easting - 500000) / 0.9996;
  double target = northing / 0.9996;
  double phi1 = 0;
  for (int i = 0; i < 9; ++i) {
    double s = std::sin(phi1);
    double m = a * (1 - g.e2) / std::pow(1 - g.e2 * s * s, 1.5);
    phi1 -= (g.MeridianArc(phi1, 1000) - target) / m;
  }
  double s = std::sin(phi1), c = std::cos(phi1);
  double n1 = a / std::sqrt(1 - g.e2 * s * s);
  double m1 = a * (1 - g.e2) / std::pow(1 - g.e2 * s * s, 1.5);
  double t = std::tan(phi1), t2 = t * t, t4 = t2 * t2;
  double eta = g.e_prime * c, eta2 = eta * eta;
  double x2 = x * x, x3 = x2 * x, x4 = x3 * x, x5 = x4 * x, x6 = x5 * x;
  double n3 = n1 * n1 * n1, n5 = n3 * n1 * n1;
  double phi = phi1 - x2 * t / (2 * m1 * n1) +
               x4 * t * (5 + 3 * t2 + eta2 - 9 * t2 * eta2) / (24 * m1 * n3) -
               x6 * t * (61 + 90 * t2 + 45 * t4) / (720 * m1 * n5);
  double lam = g.central_meridian + x / (n1 * c) - x3 * (1 + 2 * t2 + eta2) / (6 * n3 * c) +
               x5 * (5 + 28 * t2 + 24 * t4) / (120 * n5 * c);
  _FPOINT p(lam / kDeg, phi / kDeg);
  FoldLongitudePair(&p);
  *lon = p.x;
  *lat = p.y;
}
