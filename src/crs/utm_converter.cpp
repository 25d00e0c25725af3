/*
 * Converts between geographic coordinates and transverse Mercator metres by series expansion, and
 * builds the UTM zones on the same engine. SetParameters checks an ellipsoid and projection and
 * derives the constants that both series read. The UTM conversions pick a zone, reload the engine
 * through SetParameters and then run a series, so they replace whatever projection was set before.
 * Ellipsoid, zone override and hemisphere letter stay in the object between calls, and several
 * degree wrappers change them. The free functions at the end fold longitudes and find zones
 * without an object's state.
 */
#include "crs/utm_converter.h"

#include <cmath>

#include "foundation/qy_point.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;
constexpr double kHalfPi = kPi / 2;
constexpr double kDeg = kPi / 180;
// 89.99 degrees, the highest latitude the engine projects.
constexpr double kMaxLat = 1.570621793869697;
// -80.5 degrees, the lowest latitude of the UTM layer.
constexpr double kMinUtmLat = -1.4049900478554351;
// Nine degrees from the central meridian: beyond it results are a warning.
constexpr double kWarnSpan = 0.15707963267948966;

constexpr double kGrs80A = 6378137.0;
constexpr double kGrs80F = 1 / 298.257222101;
constexpr double kBesselA = 6377397.155;
constexpr double kBesselF = 1 / 299.152813;

}  // namespace

// The derived constants are written out as numbers, so both series work before SetParameters is
// called. Zone override 0 means the zone comes from the point, hemisphere 0 that no letter is
// chosen.
UtmConverter::UtmConverter()
    : a_(6378137.0),
      f_(1 / 298.257223563),
      e2_(0.00669437999014138),
      ep2_(0.0067394967565869),
      origin_lat_(0),
      central_meridian_(0),
      false_northing_(0),
      false_easting_(0),
      scale_(1.0),
      ap_(6367449.1458008),
      bp_(16038.508696861),
      cp_(16.832613334334),
      dp_(0.021984404273757),
      ep_(3.1148371319283e-05),
      delta_easting_(40000000.0),
      delta_northing_(40000000.0),
      utm_a_(6378137.0),
      utm_f_(1 / 298.257223563),
      zone_override_(0),
      hemisphere_(0) {}

// Unscaled distance in metres along the meridian from the equator, negative to the south. The
// coefficients belong to the ellipsoid last accepted by SetParameters.
double UtmConverter::MeridianArc(double lat) const {
  return ap_ * lat - bp_ * std::sin(2 * lat) + cp_ * std::sin(4 * lat) - dp_ * std::sin(6 * lat) +
         ep_ * std::sin(8 * lat);
}

int UtmConverter::SetParameters(double a, double f, double origin_lat, double central_meridian,
                                double false_easting, double false_northing, double scale) {
  int bits = 0;
  // The ranges are tested in negated form so that NaN, which fails each comparison, sets the bit
  // too. A flattening of 0 has an infinite inverse and is refused, so a sphere cannot be set.
  if (!(a > 0)) bits |= 0x40;
  double inv_f = 1 / f;
  if (!(inv_f >= 250 && inv_f <= 350)) bits |= 0x80;
  if (!(origin_lat >= -kHalfPi && origin_lat <= kHalfPi)) bits |= 0x10;
  if (!(central_meridian >= -kPi && central_meridian <= kTwoPi)) bits |= 0x20;
  if (!(scale >= 0.3 && scale <= 3.0)) bits |= 0x100;
  if (bits) return bits;
  // Keeps the stored meridian within -pi..pi: 183 degrees becomes -177.
  if (central_meridian > kPi) central_meridian -= kTwoPi;
  a_ = a;
  f_ = f;
  origin_lat_ = origin_lat;
  central_meridian_ = central_meridian;
  false_easting_ = false_easting;
  false_northing_ = false_northing;
  scale_ = scale;
  e2_ = 2 * f - f * f;
  ep2_ = 1 / (1 - e2_) - 1;
  double b = (1 - f) * a;
  // The arc coefficients are power series in this small ratio, about 0.0017 when 1/f is near 298,
  // so terms beyond the fifth power are negligible.
  double n = (a - b) / (a + b);
  double n2 = n * n, n3 = n2 * n, n4 = n3 * n, n5 = n4 * n;
  ap_ = a * (1 - n + 5.0 / 4 * (n2 - n3) + 81.0 / 64 * (n4 - n5));
  bp_ = 3 * a / 2 * (n - n2 + 7.0 / 8 * (n3 - n4) + 55.0 / 64 * n5);
  cp_ = 15 * a / 16 * (n2 - n3 + 3.0 / 4 * (n4 - n5));
  dp_ = 35 * a / 48 * (n3 - n4 + 11.0 / 16 * n5);
  ep_ = 315 * a / 512 * (n4 - n5);
  double e = 0, nn = 0;
  // The range the inverse accepts is measured with the new projection itself, a quarter turn from
  // its meridian, so these calls must follow the assignments above.
  TransverseMercatorForward(kMaxLat, central_meridian_ + kHalfPi, &e, &nn);
  delta_northing_ = nn + 1;
  TransverseMercatorForward(0, central_meridian_ + kHalfPi, &e, &nn);
  delta_easting_ = e + 1;
  return 0;
}

int UtmConverter::TransverseMercatorForward(double lat, double lon, double* easting,
                                            double* northing) const {
  int bits = 0;
  if (!(std::fabs(lat) <= kMaxLat)) bits |= 1;
  if (lon > kPi) lon -= kTwoPi;
  double lam0 = central_meridian_;
  // When point and meridian lie on opposite sides of the 180 degree line the plain test fails, so
  // both are brought into 0..2pi and tested again: meridian 177 and longitude -179 become 177 and
  // 181.
  if (!(lon >= lam0 - kHalfPi && lon <= lam0 + kHalfPi)) {
    double l = lon < 0 ? lon + kTwoPi : lon;
    double l0 = lam0 < 0 ? lam0 + kTwoPi : lam0;
    if (!(l >= l0 - kHalfPi && l <= l0 + kHalfPi)) bits |= 2;
  }
  if (bits) return bits;
  double dlam = lon - lam0;
  double abs_dlam = std::fabs(dlam);
  // Takes the short way round: -179 less 177 is -356, which becomes 4 degrees.
  if (dlam > kPi) dlam -= kTwoPi;
  if (dlam < -kPi) dlam += kTwoPi;
  // Differences under about 1.3 mm at the equator count as none, so a point on the central
  // meridian gets exactly the false easting.
  if (std::fabs(dlam) < 2e-10) dlam = 0;
  double s = std::sin(lat), c = std::cos(lat), t = std::tan(lat);
  double t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
  // This is already the square of what textbooks call eta, so eta2 is its fourth power.
  double eta = ep2_ * c * c, eta2 = eta * eta, eta3 = eta2 * eta, eta4 = eta3 * eta;
  double sn = a_ / std::sqrt(1 - e2_ * s * s);
  double k = scale_;
  double c2 = c * c, c3 = c2 * c, c5 = c3 * c2, c7 = c5 * c2;
  double d2 = dlam * dlam, d3 = d2 * dlam, d4 = d3 * dlam, d5 = d4 * dlam, d6 = d5 * dlam,
         d7 = d6 * dlam, d8 = d7 * dlam;
  // Northing takes the even powers of the longitude difference and easting the odd ones, so points
  // mirrored in the central meridian share a northing and have opposite easting offsets.
  double north = false_northing_ + (MeridianArc(lat) - MeridianArc(origin_lat_)) * k +
                 d2 * sn * s * c * k / 2 +
                 d4 * sn * s * c3 * k * (5 - t2 + 9 * eta + 4 * eta2) / 24 +
                 d6 * sn * s * c5 * k *
                     (61 - 58 * t2 + t4 + 270 * eta - 330 * t2 * eta + 445 * eta2 + 324 * eta3 -
                      680 * t2 * eta2 + 88 * eta4 - 600 * t2 * eta3 - 192 * t2 * eta4) /
                     720 +
                 d8 * sn * s * c7 * k * (1385 - 3111 * t2 + 543 * t4 - t6) / 40320;
  double east = false_easting_ + dlam * sn * c * k + d3 * sn * c3 * k * (1 - t2 + eta) / 6 +
                d5 * sn * c5 * k *
                    (5 - 18 * t2 + t4 + 14 * eta - 58 * t2 * eta + 13 * eta2 + 4 * eta3 -
                     64 * t2 * eta2 - 24 * t2 * eta3) /
                    120 +
                d7 * sn * c7 * k * (61 - 479 * t2 + 179 * t4 - t6) / 5040;
  *easting = east;
  *northing = north;
  if (abs_dlam > kWarnSpan) bits |= 0x200;
  return bits;
}

// Finds the latitude on the central meridian that has the same arc length, then corrects it by
// series in the easting offset. Both outputs are written even when a range bit is set, so callers
// must look at the bits.
int UtmConverter::TransverseMercatorInverse(double easting, double northing, double* lat,
                                            double* lon) const {
  int bits = 0;
  if (!(easting >= false_easting_ - delta_easting_ && easting <= false_easting_ + delta_easting_))
    bits |= 4;
  if (!(northing >= false_northing_ - delta_northing_ &&
        northing <= false_northing_ + delta_northing_))
    bits |= 8;
  double k = scale_;
  double target = MeridianArc(origin_lat_) + (northing - false_northing_) / k;
  double phi1 = target / (a_ * (1 - e2_));
  // Newton steps: the arc still missing is divided by the meridian's radius of curvature, the
  // derivative of MeridianArc. The fixed count ends the loop even for NaN.
  for (int i = 0; i < 5; ++i) {
    double sp = std::sin(phi1);
    double r = a_ * (1 - e2_) / std::pow(1 - e2_ * sp * sp, 1.5);
    phi1 += (target - MeridianArc(phi1)) / r;
  }
  double sp = std::sin(phi1);
  double w = 1 - e2_ * sp * sp;
  double r = a_ * (1 - e2_) / std::pow(w, 1.5);
  double sn = a_ / std::sqrt(w);
  double c = std::cos(phi1), t = std::tan(phi1);
  double t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
  double eta = ep2_ * c * c, eta2 = eta * eta, eta3 = eta2 * eta, eta4 = eta3 * eta;
  double d = easting - false_easting_;
  if (std::fabs(d) < 0.0001) d = 0;
  double d2 = d * d, d3 = d2 * d, d4 = d3 * d, d5 = d4 * d, d6 = d5 * d, d7 = d6 * d, d8 = d7 * d;
  double n2 = sn * sn, n3 = n2 * sn, n5 = n3 * n2, n7 = n5 * n2;
  double k2 = k * k, k3 = k2 * k, k4 = k3 * k, k5 = k4 * k, k6 = k5 * k, k7 = k6 * k, k8 = k7 * k;
  // Each power of the offset is divided by the same power of the scale, because the series works
  // in unscaled metres.
  double phi = phi1 - d2 * t / (2 * r * sn * k2) +
               d4 * t * (5 + 3 * t2 + eta - 4 * eta2 - 9 * t2 * eta) / (24 * r * n3 * k4) -
               d6 * t *
                   (61 + 90 * t2 + 46 * eta + 45 * t4 - 252 * t2 * eta - 3 * eta2 + 100 * eta3 -
                    66 * t2 * eta2 - 90 * t4 * eta + 88 * eta4 + 225 * t4 * eta2 +
                    84 * t2 * eta3 - 192 * t2 * eta4) /
                   (720 * r * n5 * k6) +
               d8 * t * (1385 + 3633 * t2 + 4095 * t4 + 1575 * t6) / (40320 * r * n7 * k8);
  double delta = d / (sn * c * k) - d3 * (1 + 2 * t2 + eta) / (6 * n3 * c * k3) +
                 d5 *
                     (5 + 6 * eta + 28 * t2 - 3 * eta2 + 8 * t2 * eta + 24 * t4 - 4 * eta3 +
                      4 * t2 * eta2 + 24 * t2 * eta3) /
                     (120 * n5 * c * k5) -
                 d7 * (61 + 662 * t2 + 1320 * t4 + 720 * t6) / (5040 * n7 * c * k7);
  double lam = central_meridian_ + delta;
  if (!(std::fabs(phi) <= kHalfPi)) bits |= 8;
  if (lam > kPi) lam -= kTwoPi;
  if (lam < -kPi) lam += kTwoPi;
  if (!(lam >= -kPi && lam <= kPi)) bits |= 4;
  // The warning limit shrinks with the cosine of the latitude: 9 degrees at the equator, 4.5 at
  // latitude 60.
  if (std::fabs(delta) > std::cos(phi) * kWarnSpan) bits |= 0x200;
  *lat = phi;
  *lon = lam;
  return bits;
}

// Only stores the values; the engine takes them over at the next UTM conversion. Bit 0x80 means
// the axis here but the flattening in SetParameters, so the two results cannot be tested alike.
int UtmConverter::SetEllipsoid(double a, double f, int zone_override) {
  int bits = 0;
  if (!(a > 0)) bits |= 0x80;
  double inv_f = 1 / f;
  if (!(inv_f >= 250 && inv_f <= 350)) bits |= 0x100;
  if (zone_override < 0 || zone_override > 60) bits |= 0x40;
  if (bits) return bits;
  utm_a_ = a;
  utm_f_ = f;
  zone_override_ = zone_override;
  return 0;
}

int UtmConverter::SetEllipsoidByFlag(int zone_override, int grs80) {
  return grs80 ? SetEllipsoid(kGrs80A, kGrs80F, zone_override)
               : SetEllipsoid(kBesselA, kBesselF, zone_override);
}

int UtmConverter::GeodeticToUtm(double lat, double lon, char* hemisphere, int* zone,
                                double* easting, double* northing) {
  int bits = 0;
  if (!(lat >= kMinUtmLat && lat <= kMaxLat)) bits |= 1;
  if (!(lon >= -kPi && lon <= kTwoPi)) bits |= 2;
  if (bits) return bits;
  // A latitude a hair below the equator counts as the equator, so rounding noise does not turn the
  // letter to S.
  if (lat > -1e-9 && lat < 0) lat = 0;
  if (lon < 0) lon += 6.283185307279586;
  double lon_deg = lon / kDeg;
  // The casts drop the fraction: 139.7 degrees gives 54.28, zone 54, and 200 degrees gives 4.33,
  // zone 4. Just under 180 the sum can round up to 61, which the next line turns into zone 1.
  int z = lon < kPi ? static_cast<int>(lon_deg / 6 + 31) : static_cast<int>(lon_deg / 6 - 29);
  if (z > 60) z = 1;
  int lat_i = static_cast<int>(lat / kDeg);
  int lon_i = static_cast<int>(lon_deg);
  // Whole degrees 56 to 63 reach up to just under 64. At latitude 60, longitude 5 moves from zone
  // 31 to 32.
  if (lat_i >= 56 && lat_i <= 63) {
    if (lon_i >= 0 && lon_i <= 2) z = 31;
    else if (lon_i >= 3 && lon_i <= 11) z = 32;
  }
  // Zones 32, 34 and 36 drop out here, and the odd zones beside them are widened to fill
  // longitudes 0 to 42.
  if (lat_i >= 72) {
    if (lon_i >= 0 && lon_i <= 8) z = 31;
    else if (lon_i >= 9 && lon_i <= 20) z = 33;
    else if (lon_i >= 21 && lon_i <= 32) z = 35;
    else if (lon_i >= 33 && lon_i <= 41) z = 37;
  }
  // Comes last because a fixed zone outranks the regional exceptions.
  if (zone_override_) z = zone_override_;
  // Zone 54 gives 141 degrees. Zones below 31 come out above 180, such as 183 for zone 1, and
  // SetParameters folds them.
  double cm = (z >= 31 ? 6.0 * z - 183 : 6.0 * z + 177) * kDeg;
  double false_northing = 0;
  // Without a letter the hemisphere is only reported and nothing is added, so southern points get
  // negative northings. A caller passing S gets 10,000,000 m added.
  if (*hemisphere == 0) {
    *hemisphere = lat < 0 ? 'S' : 'N';
  } else {
    false_northing = *hemisphere == 'S' ? 10000000 : 0;
  }
  SetParameters(utm_a_, utm_f_, 0, cm, 500000, false_northing, 0.9996);
  TransverseMercatorForward(lat, lon, easting, northing);
  *zone = z;
  return 0;
}

int UtmConverter::UtmToGeodetic(int zone, char hemisphere, double easting, double northing,
                                double* lat, double* lon) {
  int bits = UtmInverse(zone, hemisphere, easting, northing, lat, lon);
  if (!(easting >= 100000 && easting <= 900000)) bits |= 4;
  return bits;
}

int UtmConverter::UtmInverse(int zone, char hemisphere, double easting, double northing, double* lat,
                             double* lon) {
  int bits = 0;
  if (zone < 1 || zone > 60) bits |= 0x10;
  if (hemisphere != 'N' && hemisphere != 'S') bits |= 0x20;
  if (!(easting == easting)) bits |= 4;
  if (!(northing >= -10000000 && northing <= 10000000)) bits |= 8;
  double cm = (zone >= 31 ? 6.0 * zone - 183 : 6.0 * zone + 177) * kDeg;
  // Under S a positive northing counts from 10,000,000 at the equator, so 6,250,000 lies 3,750,000
  // grid metres south. A negative one is already measured from the equator, as GeodeticToUtm
  // delivers it without a letter.
  double false_northing = (hemisphere == 'S' && northing > 0) ? 10000000 : 0;
  SetParameters(utm_a_, utm_f_, 0, cm, 500000, false_northing, 0.9996);
  // Drops the distance warning 0x200, so being far from the central meridian is not by itself an
  // error.
  bits |= TransverseMercatorInverse(easting, northing, lat, lon) & (4 | 8);
  if (!(*lat >= kMinUtmLat && *lat <= kMaxLat)) bits |= 8;
  return bits;
}

int UtmConverter::LonLatToUtmZone(double lon, double lat, double* easting, double* northing,
                                  int* zone) {
  // A copy is passed, so a letter filled in by GeodeticToUtm does not stick in the object.
  char letter = hemisphere_;
  int z = 0;
  int bits = GeodeticToUtm(lat * kDeg, lon * kDeg, &letter, &z, easting, northing);
  if (bits) return 0;
  if (zone) *zone = z;
  return 1;
}

// The ellipsoid and any zone set here stay for later calls. The zone comes from longitude alone
// and overrides the Norway and Svalbard rules.
int UtmConverter::LonLatToUtm(double lon, double lat, double* easting, double* northing,
                              int zone_from_lon, int grs80) {
  if (zone_from_lon) zone_override_ = UtmZoneOfLongitude(lon);
  utm_a_ = grs80 ? kGrs80A : kBesselA;
  utm_f_ = grs80 ? kGrs80F : kBesselF;
  return LonLatToUtmZone(lon, lat, easting, northing, nullptr);
}

int UtmConverter::UtmToLonLat(double easting, double northing, double* lon, double* lat,
                              int grs80) {
  utm_a_ = grs80 ? kGrs80A : kBesselA;
  utm_f_ = grs80 ? kGrs80F : kBesselF;
  // The full series wherever the engine takes the point, not only within
  // the zone's 100 to 900 km of easting.
  double phi = 0, lam = 0;
  // Needs a zone of 1 to 60 left in zone_override_ by an earlier call; with 0 the zone bit makes
  // the answer 0.
  int bits = UtmInverse(zone_override_, hemisphere_, easting, northing, &phi, &lam);
  *lon = lam / kDeg;
  *lat = phi / kDeg;
  // A missing letter is accepted, since hemisphere_ starts at 0; the northing is then a signed
  // distance from the equator.
  return (bits & ~0x20) == 0 ? 1 : 0;
}

int UtmConverter::SetZoneFromLongitude(double lon) {
  zone_override_ = UtmZoneOfLongitude(lon);
  return zone_override_;
}

int UtmConverter::DegreeSpanToUtmLengths(double lon, double lat, double span, double* d_easting,
                                         double* d_northing, const double* zone_lon) {
  utm_a_ = kGrs80A;
  utm_f_ = kGrs80F;
  zone_override_ = zone_lon ? UtmZoneOfLongitude(*zone_lon) : 0;
  double e0 = 0, n0 = 0, e1 = 0, n1 = 0;
  int z = zone_override_;
  LonLatToUtmZone(lon, lat, &e0, &n0, &z);
  // Fixes the first corner's zone for the second, since eastings of different zones do not
  // compare: 143.9 plus 0.2 crosses from zone 54 to 55. The override remains set afterwards.
  zone_override_ = z;
  LonLatToUtmZone(lon + span, lat + span, &e1, &n1, nullptr);
  *d_easting = std::fabs(e1 - e0);
  *d_northing = std::fabs(n1 - n0);
  return 1;
}

// Uses zone and ellipsoid as they stand; a nonzero override puts both corners in one zone.
void UtmConverter::LonLatToGridRef(double lon, double lat, double step, double* d_easting,
                                   double* d_northing) {
  double e0 = 0, n0 = 0, e1 = 0, n1 = 0;
  LonLatToUtmZone(lon, lat, &e0, &n0, nullptr);
  LonLatToUtmZone(lon + step, lat + step, &e1, &n1, nullptr);
  *d_easting = std::fabs(e1 - e0);
  *d_northing = std::fabs(n1 - n0);
}

// Works in whatever projection the engine holds at the moment and does not pass on the range bits.
void UtmInverseCore(const UtmConverter& engine, double easting, double northing, _FPOINT* out) {
  double lat = 0, lon = 0;
  engine.TransverseMercatorInverse(easting, northing, &lat, &lon);
  out->x = lon;
  out->y = lat;
}

// Brings a longitude into -180..360, leaving 180 to 360 as it is: 725 becomes 5, -190 becomes 170,
// 350 stays. Taking the remainder first keeps the loops short for huge values. A null latitude is
// skipped.
void FoldLongitude360(double* lon, double* lat) {
  double x = *lon;
  if (x < -360) x = -std::fmod(-x, 360);
  else if (x > 360) x = std::fmod(x, 360);
  while (x < -180) x += 360;
  *lon = x;
  if (lat) {
    double y = *lat;
    if (y < -180) y = -std::fmod(-y, 180);
    else if (y > 180) y = std::fmod(y, 180);
    while (y < -90) y += 180;
    while (y > 90) y -= 180;
    *lat = y;
  }
}

void FoldLongitudePair(_FPOINT* point) { FoldLongitude360(&point->x, &point->y); }

namespace {
// The longitude folded and then brought into 0..360; NaN stays NaN.
double LongitudeIn0To360(double lon) {
  FoldLongitude360(&lon, nullptr);
  while (lon < 0) lon += 360;
  return lon;
}
}  // namespace

int UtmZoneOfLongitude(double lon) {
  lon = LongitudeIn0To360(lon);
  // NaN must leave before the casts, which are undefined for it. An infinite longitude has become
  // NaN in the fold and ends here too. As an override, 0 means none.
  if (!(lon == lon)) return 0;
  if (lon < 180) return static_cast<int>(lon / 6 + 31);
  // 180 degrees gives 1, 200 gives 4.33 and so 4, and 360 gives 31, the same as 0.
  return static_cast<int>(31 - (360 - lon) / 6);
}

// Western meridians stay above 180, unlike those of UtmZoneCentralMeridian: 200 degrees gives 201,
// not -159. For 139.7 it is (23 + 1) * 6 - 3 = 141.
int CentralMeridianOfLongitude(double lon) {
  lon = LongitudeIn0To360(lon);
  if (!(lon == lon)) return 0;
  return (static_cast<int>(std::floor(lon / 6)) + 1) * 6 - 3;
}
