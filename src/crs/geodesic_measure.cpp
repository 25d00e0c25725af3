// Vincenty distances, the ellipsoidal area calculator and the default
// measurement options.
#include "crs/geodesic_measure.h"

#include <geodesic.h>

#include <cmath>

#include "foundation/qy_point.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRad = kPi / 180;

// The axis comes out in kilometres, so results based on it are scaled by 1000 to reach metres.
// Case 2 and the default share the axis and differ only in the flattening.
void EllipsoidOfFlags(int flags, double* aKm, double* f) {
  switch (flags & 0xF) {
    case 2:
      *aKm = 6378.137;
      *f = 0.0033528106647474805;
      break;
    case 3:
      *aKm = 6377.397155;
      *f = 0.0033427731799399794;
      break;
    default:
      *aKm = 6378.137;
      *f = 0.003352810681182319;
      break;
  }
}

}  // namespace

// The iteration of the U.S. National Geodetic Survey's inverse program.
double VincentyDistance(double lat1, double lon1, double lat2, double lon2, int flags) {
  double a = 0, f = 0;
  EllipsoidOfFlags(flags, &a, &f);
  const double r = 1 - f;
  if (lon1 == lon2 && lat1 == lat2) return 0;
  const double p1 = lat1 * kRad, p2 = lat2 * kRad;
  const double dl = (lon2 - lon1) * kRad;
  double c1 = std::cos(p1), c2 = std::cos(p2);
  // A cosine of exactly 0 would make the next divisions infinite.
  if (c1 == 0) c1 = 1e-10;
  if (c2 == 0) c2 = 1e-10;
  // tu1 and tu2 are tangents of the reduced latitudes; their cosines and sines follow
  // algebraically, without further trigonometric calls.
  double tu1 = r * std::sin(p1) / c1;
  double tu2 = r * std::sin(p2) / c2;
  const double cu1 = 1 / std::sqrt(tu1 * tu1 + 1);
  const double su1 = cu1 * tu1;
  const double cu2 = 1 / std::sqrt(tu2 * tu2 + 1);
  const double s = cu1 * cu2;
  const double baz = s * tu2;
  const double faz = baz * tu1;
  // x starts as the true longitude difference and is refined into the one on the auxiliary sphere.
  double x = dl;
  double sy = 0, cy = 0, y = 0, c2a = 0, cz = 0, e = 0;
  for (int round = 1;; ++round) {
    const double sx = std::sin(x), cx = std::cos(x);
    tu1 = cu2 * sx;
    tu2 = baz - su1 * cu2 * cx;
    sy = std::sqrt(tu1 * tu1 + tu2 * tu2);
    // sy divides in the next steps, so coincident points must leave here.
    if (sy == 0) return 0;
    cy = s * cx + faz;
    y = std::atan2(sy, cy);
    const double sa = s * sx / sy;
    c2a = 1 - sa * sa;
    cz = 2 * faz;
    // Along the equator c2a is 0 and the division is skipped; faz is 0 there too, so cz stays 0.
    if (c2a > 0) cz = cy - cz / c2a;
    e = 2 * cz * cz - 1;
    if (round == 1001) {
      // Near-antipodal pairs, where the longitude iteration does not settle:
      // the geodesic comes from PROJ's solution of the inverse problem, which
      // converges everywhere.
      geod_geodesic g;
      // The axis goes in as metres and the original degrees are passed, as the library expects.
      geod_init(&g, a * 1000, f);
      double metres = 0;
      geod_inverse(&g, lat1, lon1, lat2, lon2, &metres, nullptr, nullptr);
      return metres;
    }
    const double c = ((4 - 3 * c2a) * f + 4) * c2a * f / 16;
    const double next = (1 - c) * (((e * cy * c + cz) * sy * c + y) * sa) * f + dl;
    const double change = std::fabs(next - x);
    x = next;
    // 5e-12 radians is about 0.03 mm on the ground.
    if (change <= 5e-12) break;
  }
  // x is reused as the series parameter (q - 1) / (q + 1), with q the square root; sy, cy, cz, e
  // and y keep their values from the last round.
  x = std::sqrt((1 / (r * r) - 1) * c2a + 1) + 1;
  x = (x - 2) / x;
  double c = (x * x / 4 + 1) / (1 - x);
  const double d = (0.375 * x * x - 1) * x;
  const double distance = ((((sy * sy * 4 - 3) * (1 - 2 * e) * cz * d / 6 - e * cy) * d / 4 + cz) * sy * d + y) * c * a * r;
  return distance * 1000;
}

int GetAreaOptionFlag() { return 0; }
int GetMeasureOptionFlag() { return 0; }

// The order matters: ZoneArea reads Ecc and InvEcc, and the authalic radius needs the hemisphere.
// The flattening must be above 0, since Ecc is a divisor.
DimEllipsoid::DimEllipsoid(double semiMajor, double flattening) : SemiMajor(semiMajor) {
  Ecc = std::sqrt((2 - flattening) * flattening);
  InvEcc = 1 / Ecc;
  HemisphereArea = ZoneArea(kPi / 2);
  AuthalicR2 = HemisphereArea / 2 / kPi;
}

// Odd in the latitude, so southern zones are negative. For a small Ecc it approaches the sphere's
// 2 * pi * a * a * sin(lat).
double DimEllipsoid::ZoneArea(double lat) const {
  const double es = Ecc * std::sin(lat);
  return (InvEcc - Ecc) * kPi * SemiMajor * SemiMajor *
         (es / (1 - es * es) + std::log((1 + es) / (1 - es)) / 2);
}

double DimEllipsoid::AuthalicLatitude(double lat) const { return std::asin(ZoneArea(lat) / HemisphereArea); }

// The haversine form keeps its precision for close points.
double DimEllipsoid::CentralAngle(double lon1, double lat1, double lon2, double lat2) {
  const double a = std::sin((lat1 - lat2) / 2);
  const double b = std::sin((lon1 - lon2) / 2);
  return 2 * std::asin(std::sqrt(a * a + std::cos(lat1) * std::cos(lat2) * b * b));
}

// Clockwise is positive: (0,0), (0,1), (1,0) gives 0.5.
double DimEllipsoid::TriangleSignedArea2D(const _FPOINT& a, const _FPOINT& b, const _FPOINT& c) {
  return ((b.x * a.y - a.x * b.y) + (c.x * b.y - b.x * c.y) + (a.x * c.y - c.x * a.y)) / 2;
}

double DimEllipsoid::TriangleArea(double lon1, double beta1, double lon2, double beta2, double lon3,
                                  double beta3) const {
  const double a = CentralAngle(lon2, beta2, lon3, beta3);
  const double b = CentralAngle(lon1, beta1, lon3, beta3);
  const double c = CentralAngle(lon1, beta1, lon2, beta2);
  const double s = (a + b + c) / 2;
  const double product = std::tan(s / 2) * std::tan((s - a) / 2) * std::tan((s - b) / 2) * std::tan((s - c) / 2);
  // L'Huilier's formula; rounding can push the product of a flat triangle below 0, which would
  // make the root NaN.
  const double excess = 4 * std::atan(std::sqrt(product > 0 ? product : 0));
  auto plane = [](double lon, double beta) {
    return _FPOINT(std::cos(beta) * std::cos(lon), std::cos(beta) * std::sin(lon));
  };
  // The excess has no sign, so it is taken from the vertices projected along the polar axis onto
  // the equatorial plane. Three vertices on one meridian project onto a line and give 0.
  const double orientation = TriangleSignedArea2D(plane(lon1, beta1), plane(lon2, beta2), plane(lon3, beta3));
  if (orientation == 0) return 0;
  const double area = AuthalicR2 * excess;
  return orientation > 0 ? area : -area;
}

double DimEllipsoid::PolygonArea(const std::vector<_FPOINT>& points) const {
  const size_t n = points.size();
  if (n < 3) return 0;
  std::vector<double> lon(n), beta(n);
  for (size_t i = 0; i < n; ++i) {
    lon[i] = points[i].x * kRad;
    beta[i] = AuthalicLatitude(points[i].y * kRad);
  }
  double sum = 0;
  size_t previous = 1;
  for (size_t i = 2; i < n; ++i) {
    // A closing vertex equal to the first adds no triangle: a closed square of five points sums
    // 0-1-2 and 0-2-3, as the open one does.
    if (lon[i] == lon[0] && beta[i] == beta[0]) continue;
    sum += TriangleArea(lon[0], beta[0], lon[previous], beta[previous], lon[i], beta[i]);
    previous = i;
  }
  return sum;
}
