#include "crs/plane_converter.h"

#include <cmath>
#include <cstring>

#include "crs/small_angle_series.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180;

struct ZoneOriginDms {
  int lat_d, lat_m;
  double lat_s;
  int lon_d, lon_m;
  double lon_s;
};

// Row 0 is empty; rows 1..19 hold the origins, latitude first.
constexpr ZoneOriginDms kZoneOrigins[20] = {
    {0, 0, 0, 0, 0, 0},      {33, 0, 0, 129, 30, 0}, {33, 0, 0, 131, 0, 0},
    {36, 0, 0, 132, 10, 0},  {33, 0, 0, 133, 30, 0}, {36, 0, 0, 134, 20, 0},
    {36, 0, 0, 136, 0, 0},   {36, 0, 0, 137, 10, 0}, {36, 0, 0, 138, 30, 0},
    {36, 0, 0, 139, 50, 0},  {40, 0, 0, 140, 50, 0}, {44, 0, 0, 140, 15, 0},
    {44, 0, 0, 142, 15, 0},  {44, 0, 0, 144, 15, 0}, {26, 0, 0, 142, 0, 0},
    {26, 0, 0, 127, 30, 0},  {26, 0, 0, 124, 0, 0},  {26, 0, 0, 131, 0, 0},
    {20, 0, 0, 136, 0, 0},   {26, 0, 0, 154, 0, 0},
};

EllipsoidRecord MakeRecord(double a, double inverse_flattening, const char* name) {
  EllipsoidRecord r{};
  r.a = a;
  EllipsoidRecordInit(&r, inverse_flattening);
  std::strncpy(r.name, name, sizeof(r.name) - 1);
  return r;
}

const EllipsoidRecord kEllipsoids[2] = {MakeRecord(6377397.155, 299.152813, "Bessel"),
                                        MakeRecord(6378137.0, 298.257222101, "GRS-80")};

PlaneZoneSelector g_zone_selector = nullptr;

}  // namespace

void EllipsoidRecordInit(EllipsoidRecord* record, double x) {
  record->inverse_flattening = x;
  record->flattening = 1 / x;
  record->e2 = (2 * x - 1) / (x * x);
}

const EllipsoidRecord& EllipsoidTable(int flag) { return kEllipsoids[flag ? 1 : 0]; }

double DmsToDegrees(int degrees, int minutes, double seconds) {
  return degrees + minutes / 60.0 + seconds / 3600.0;
}

int PlaneZoneOriginDegrees(int zone, _FPOINT* origin) {
  if (zone < 1 || zone > 19) return 0;
  if (origin) {
    const ZoneOriginDms& o = kZoneOrigins[zone];
    origin->x = DmsToDegrees(o.lon_d, o.lon_m, o.lon_s);
    origin->y = DmsToDegrees(o.lat_d, o.lat_m, o.lat_s);
  }
  return zone;
}

int PlaneZoneOrigin(int zone, _FPOINT* origin) {
  if (zone < 1 || zone > 19) return 0;
  if (origin) {
    PlaneZoneOriginDegrees(zone, origin);
    origin->x *= kDeg;
    origin->y *= kDeg;
  }
  return zone;
}

PlaneZoneSelector SetPlaneZoneSelector(PlaneZoneSelector selector) {
  const PlaneZoneSelector previous = g_zone_selector;
  g_zone_selector = selector;
  return previous;
}

int PlaneZoneForPoint(const _FPOINT& point, _FPOINT* origin, int code) {
  // A point without coordinates lies in no zone.
  if (!std::isfinite(point.x) || !std::isfinite(point.y)) return 0;
  int result = 0;
  if (code == 0 && g_zone_selector) {
    result = g_zone_selector(point.x, point.y);
    code = result;
  }
  if (code < 1) {
    double best = 0;
    result = 0;
    for (int zone = 1; zone <= 19; ++zone) {
      _FPOINT o;
      PlaneZoneOriginDegrees(zone, &o);
      double d = std::fabs(point.x - o.x) + std::fabs(point.y - o.y);
      if (result == 0 || d < best) {
        best = d;
        result = zone;
      }
    }
  } else if (code > 19) {
    for (int zone = 1; zone <= 19; ++zone) {
      _FPOINT o;
      PlaneZoneOriginDegrees(zone, &o);
      if (std::fabs(point.x - o.x) + std::fabs(point.y - o.y) < 1e-8) {
        result = zone;
        break;
      }
    }
  }
  if (result >= 1 && result <= 19 && origin) {
    PlaneZoneOrigin(result, origin);
    origin->z = point.z;
  }
  return result;
}

namespace {

// sum c_k sin(2k phi), k = 1..8, by Clenshaw's recurrence from sin and cos of
// phi: one sine and cosine instead of eight sines.
inline double SineSeries(const double c[8], double s, double co) {
  double s2 = 2 * s * co;
  double c2 = 1 - 2 * s * s;
  double two_c2 = 2 * c2;
  double b1 = 0, b2 = 0;
  for (int k = 7; k >= 0; --k) {
    double b0 = c[k] + two_c2 * b1 - b2;
    b2 = b1;
    b1 = b0;
  }
  return b1 * s2;
}

// The same sum as a polynomial in cos 2phi times sin 2phi (sin 2k phi =
// sin 2phi U_{k-1}(cos 2phi)), evaluated by Estrin's scheme for a short
// dependency chain; p holds the eight power coefficients.
inline double SinePolynomial(const double p[8], double s, double co) {
  double s2 = 2 * s * co;
  double y = 1 - 2 * s * s;
  double y2 = y * y, y4 = y2 * y2;
  double lo = (p[0] + p[1] * y) + y2 * (p[2] + p[3] * y);
  double hi = (p[4] + p[5] * y) + y2 * (p[6] + p[7] * y);
  return s2 * (lo + y4 * hi);
}

// Power coefficients of sum c_k U_{k-1}(y), k = 1..8.
void SineSeriesToPolynomial(const double c[8], double p[8]) {
  // U_0 = 1, U_1 = 2y, U_{n+1} = 2y U_n - U_{n-1}.
  double u_prev[8] = {1, 0, 0, 0, 0, 0, 0, 0};
  double u_cur[8] = {0, 2, 0, 0, 0, 0, 0, 0};
  for (int j = 0; j < 8; ++j) p[j] = c[0] * u_prev[j] + c[1] * u_cur[j];
  for (int k = 2; k < 8; ++k) {
    double u_next[8] = {};
    for (int j = 0; j < 8; ++j) u_next[j] = (j > 0 ? 2 * u_cur[j - 1] : 0) - u_prev[j];
    for (int j = 0; j < 8; ++j) p[j] += c[k] * u_next[j];
    for (int j = 0; j < 8; ++j) {
      u_prev[j] = u_cur[j];
      u_cur[j] = u_next[j];
    }
  }
}

}  // namespace

double MeridianArcSeries(double lat, double a1e2, double A, double B, double C, double D,
                         double E, double F, double G, double H, double I) {
  const double c[8] = {-B / 2, C / 4, -D / 6, E / 8, -F / 10, G / 12, -H / 14, I / 16};
  return a1e2 * (A * lat + SineSeries(c, std::sin(lat), std::cos(lat)));
}

PlaneConverter::PlaneConverter(Kind kind) { SetZone(9, kind == kToPlane ? 1 : 0); }

int PlaneConverter::SetZone(int zone, int datum_flag) {
  // A zone without an origin would keep the previous zone's origin under
  // the new number.
  _FPOINT o;
  if (!PlaneZoneOrigin(zone, &o)) return 0;
  m0_ = 0.9999;
  zone_ = zone;
  origin_.x = o.x;
  origin_.y = o.y;
  datum_flag_ = datum_flag;
  Derive();
  return 1;
}

int PlaneConverter::SetZoneToPlane(int zone, int datum_flag) { return SetZone(zone, datum_flag); }
int PlaneConverter::SetZoneToLonLat(int zone, int datum_flag) { return SetZone(zone, datum_flag); }

void PlaneConverter::SetOriginToPlane(const _FPOINT& origin, int datum_flag, double scale) {
  zone_ = 0;
  origin_ = _FPOINT(origin.x * kDeg, origin.y * kDeg, origin.z);
  datum_flag_ = datum_flag;
  m0_ = scale;
  Derive();
}

void PlaneConverter::SetOriginToLonLat(const _FPOINT& origin, int datum_flag, double scale) {
  SetOriginToPlane(origin, datum_flag, scale);
}

void PlaneConverter::Derive() {
  ellipsoid_ = EllipsoidTable(datum_flag_);
  EllipsoidRecordInit(&ellipsoid_, ellipsoid_.inverse_flattening);
  double e2 = ellipsoid_.e2;
  e2_ = e2;
  e4_ = e2 * e2;
  e6_ = e4_ * e2;
  e8_ = e6_ * e2;
  e10_ = e8_ * e2;
  e12_ = e10_ * e2;
  e14_ = e12_ * e2;
  e16_ = e14_ * e2;
  double a = ellipsoid_.a;
  a1e2_ = a * (1 - e2);
  c_ = a / std::sqrt(1 - e2);
  ep2_ = e2 / (1 - e2);
  A_ = 1 + 3.0 / 4 * e2_ + 45.0 / 64 * e4_ + 175.0 / 256 * e6_ + 11025.0 / 16384 * e8_ +
       43659.0 / 65536 * e10_ + 693693.0 / 1048576 * e12_ + 19324305.0 / 29360128 * e14_ +
       4927697775.0 / 7516192768 * e16_;
  B_ = 3.0 / 4 * e2_ + 15.0 / 16 * e4_ + 525.0 / 512 * e6_ + 2205.0 / 2048 * e8_ +
       72765.0 / 65536 * e10_ + 297297.0 / 262144 * e12_ + 135270135.0 / 117440512 * e14_ +
       547521975.0 / 469762048 * e16_;
  C_ = 15.0 / 64 * e4_ + 105.0 / 256 * e6_ + 2205.0 / 4096 * e8_ + 10395.0 / 16384 * e10_ +
       1486485.0 / 2097152 * e12_ + 45090045.0 / 58720256 * e14_ +
       766530765.0 / 939524096 * e16_;
  D_ = 35.0 / 512 * e6_ + 315.0 / 2048 * e8_ + 31185.0 / 131072 * e10_ +
       165165.0 / 524288 * e12_ + 45090045.0 / 117440512 * e14_ +
       209053845.0 / 469762048 * e16_;
  E_ = 315.0 / 16384 * e8_ + 3465.0 / 65536 * e10_ + 99099.0 / 1048576 * e12_ +
       4099095.0 / 29360128 * e14_ + 348423075.0 / 1879048192 * e16_;
  F_ = 693.0 / 131072 * e10_ + 9009.0 / 524288 * e12_ + 4099095.0 / 117440512 * e14_ +
       26801775.0 / 469762048 * e16_;
  G_ = 3003.0 / 2097152 * e12_ + 315315.0 / 58720256 * e14_ + 11486475.0 / 939524096 * e16_;
  H_ = 45045.0 / 117440512 * e14_ + 765765.0 / 469762048 * e16_;
  I_ = 765765.0 / 7516192768 * e16_;
  const double terms[8] = {-B_ / 2, C_ / 4, -D_ / 6, E_ / 8, -F_ / 10, G_ / 12, -H_ / 14, I_ / 16};
  SineSeriesToPolynomial(terms, arc_terms_);
  sin0_ = std::sin(origin_.y);
  cos0_ = std::cos(origin_.y);
  s0_ = a1e2_ * (A_ * origin_.y + SinePolynomial(arc_terms_, sin0_, cos0_));
  double w2 = 1 - e2 * sin0_ * sin0_;
  start_factor_ = w2 * std::sqrt(w2) / a1e2_;
  inv_c_ = 1 / c_;
}

double PlaneConverter::MeridianArc(double lat) const {
  return MeridianArcSeries(lat, a1e2_, A_, B_, C_, D_, E_, F_, G_, H_, I_);
}

void PlaneConverter::ToPlane(const _FPOINT& in, _FPOINT* out) const {
  double phi = in.y * kDeg;
  double lam = in.x * kDeg;
  double dl = lam - origin_.x;
  double s = std::sin(phi), co = std::cos(phi);
  double t = s / co;
  double t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
  double cos2 = co * co;
  double eta2 = ep2_ * cos2;
  double n = c_ / std::sqrt(1 + eta2);
  double arc = a1e2_ * (A_ * phi + SinePolynomial(arc_terms_, s, co));
  double dl2 = dl * dl;
  double cd = cos2 * dl2;
  double north =
      m0_ * (arc - s0_ +
             n * cos2 * t * dl2 *
                 (0.5 + (5 - t2 + 9 * eta2 + 4 * eta2 * eta2) * cd / 24 +
                  (61 - 58 * t2 + t4 + 270 * eta2 - 330 * t2 * eta2) * cd * cd / 720 +
                  (1385 - 3111 * t2 + 543 * t4 - t6) * cd * cd * cd / 40320));
  double east = m0_ * n * co * dl *
                (1 + (1 - t2 + eta2) * cd / 6 +
                 (5 - 18 * t2 + t4 + 14 * eta2 - 58 * t2 * eta2) * cd * cd / 120 +
                 (61 - 479 * t2 + 179 * t4 - t6) * cd * cd * cd / 5040);
  out->x = east;
  out->y = north;
  out->z = in.z;
}

namespace {

// Moves phi by d and brings its sine and cosine along: by the addition
// theorem with short series for a small step, else afresh.
inline void TurnBy(double& phi, double& s, double& c, double d) {
  phi += d;
  if (std::fabs(d) < 0.05) {
    // Taylor series to d^9 and d^10: the first terms left out are below
    // 2e-22 at 0.05 rad (300 km of meridian), far below rounding.
    const double d2 = d * d;
    const double sd = SmallAngleSine(d, d2), cd = SmallAngleCosine(d2);
    double ns = s * cd + c * sd;
    c = c * cd - s * sd;
    s = ns;
  } else {
    s = std::sin(phi);
    c = std::cos(phi);
  }
}

}  // namespace

void PlaneConverter::ToLonLat(const _FPOINT& in, _FPOINT* out, double* convergence) const {
  double target = in.y / m0_ + s0_;
  // Footpoint latitude by Halley's method on the meridian arc, from the
  // origin latitude moved once by the meridian radius there, at most 100
  // steps. The method converges cubically with a factor below 1e-2 on this
  // arc, so a step under 1e-5 rad leaves the latitude within 1e-17 rad of
  // its limit: such a step is the last one, and the further step that would
  // only confirm a change below 1e-14 rad is not taken.
  double phi1 = origin_.y;
  double s = sin0_, co = cos0_;
  TurnBy(phi1, s, co, (target - s0_) * start_factor_);
  for (int i = 0; i < 100; ++i) {
    double arc = a1e2_ * (A_ * phi1 + SinePolynomial(arc_terms_, s, co));
    double diff = arc - target;
    double w = std::sqrt(1 - e2_ * s * s);
    double step = 2 * diff * w * w * w / (3 * e2_ * diff * s * co * w - 2 * a1e2_);
    TurnBy(phi1, s, co, step);
    if (!(std::fabs(step) >= 1e-5)) break;
  }
  // The series in u / N, with the constant divisors as multipliers.
  double u = in.x / m0_;
  double inv_co = 1 / co;
  double t = s * inv_co;
  double t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
  double eta2 = ep2_ * co * co;
  double eta4 = eta2 * eta2;
  double un = u * std::sqrt(1 + eta2) * inv_c_;  // u / N with N = c / sqrt(1 + eta2)
  double un2 = un * un, un4 = un2 * un2, un6 = un4 * un2, un8 = un4 * un4;
  double phi = phi1 + t * (-(1 + eta2) * un2 * 0.5 +
                           (5 + 3 * t2 + 6 * eta2 - 6 * t2 * eta2 - 3 * eta4 - 9 * t2 * eta4) *
                               un4 * (1.0 / 24) -
                           (61 + 90 * t2 + 45 * t4 + 107 * eta2 - 162 * t2 * eta2 -
                            45 * t4 * eta2) *
                               un6 * (1.0 / 720) +
                           (1385 + 3633 * t2 + 4095 * t4 + 1575 * t6) * un8 * (1.0 / 40320));
  double un3 = un2 * un, un5 = un4 * un, un7 = un6 * un;
  double lam = origin_.x + (un - (1 + 2 * t2 + eta2) * un3 * (1.0 / 6) +
                            (5 + 28 * t2 + 24 * t4 + 6 * eta2 + 8 * t2 * eta2) * un5 * (1.0 / 120) -
                            (61 + 662 * t2 + 1320 * t4 + 720 * t6) * un7 * (1.0 / 5040)) *
                               inv_co;
  if (convergence) {
    *convergence = t * un - t * (1 + t2 - eta2) * un3 / 3 + t * (1 + t2) * (2 + 3 * t2) * un5 / 15;
  }
  out->x = lam / kDeg;  // a division, so that an origin comes back exactly
  out->y = phi / kDeg;
  out->z = in.z;
}

int OwnProjectionToPlane(const PlaneConverter& converter, const _FPOINT& in, _FPOINT* out) {
  converter.ToPlane(in, out);
  return 1;
}

int OwnProjectionToLonLat(const PlaneConverter& converter, const _FPOINT& in, _FPOINT* out,
                          double* convergence) {
  converter.ToLonLat(in, out, convergence);
  return 1;
}
