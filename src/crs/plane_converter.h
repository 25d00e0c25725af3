// The Gauss-Krueger converter of Japan's plane rectangular zones (and of an
// own origin, scale factor and ellipsoid), the zone origins, the choice of a
// zone for a point and the two ellipsoid records shared with the datum shift.
// Plane points: x easting, y northing in metres; degree points: x longitude,
// y latitude; z passes through unchanged.
#pragma once

#include "foundation/qy_point.h"

struct EllipsoidRecord {
  double a;
  double inverse_flattening;
  double flattening;
  double e2;
  char name[32];
};

// Completes a record from its inverse flattening x: f = 1/x, e2 = (2x - 1)/x^2.
void EllipsoidRecordInit(EllipsoidRecord* record, double inverse_flattening);
// The two program-wide records, indexed by the datum flag: 0 "Bessel"
// (Tokyo datum), 1 "GRS-80" (JGD datums). Only 0 and 1 are valid.
const EllipsoidRecord& EllipsoidTable(int flag);

double DmsToDegrees(int degrees, int minutes, double seconds);

class PlaneConverter {
 public:
  // The two kinds of converter; both start as zone 9, the plane-to-degree
  // kind on flag 0 and the degree-to-plane kind on flag 1.
  enum Kind { kToLonLat = 0, kToPlane = 1 };
  explicit PlaneConverter(Kind kind = kToLonLat);
  static PlaneConverter PlaneConverterToLonLat() { return PlaneConverter(kToLonLat); }
  static PlaneConverter PlaneConverterToPlane() { return PlaneConverter(kToPlane); }

  // 0, and nothing changed, for a zone outside 1..19.
  int SetZoneToPlane(int zone, int datum_flag);
  int SetZoneToLonLat(int zone, int datum_flag);
  // Own origin (x longitude, y latitude in degrees), ellipsoid flag, scale.
  void SetOriginToPlane(const _FPOINT& origin, int datum_flag, double scale);
  void SetOriginToLonLat(const _FPOINT& origin, int datum_flag, double scale);

  int zone() const { return zone_; }
  const _FPOINT& origin() const { return origin_; }
  int datum_flag() const { return datum_flag_; }
  double scale() const { return m0_; }

  // Longitude/latitude to plane and back; see OwnProjectionToPlane.
  void ToPlane(const _FPOINT& in, _FPOINT* out) const;
  void ToLonLat(const _FPOINT& in, _FPOINT* out, double* convergence) const;
  double MeridianArc(double lat) const;

 private:
  int SetZone(int zone, int datum_flag);
  void Derive();

  int zone_;
  _FPOINT origin_;
  int datum_flag_;
  double m0_;
  EllipsoidRecord ellipsoid_;
  double a1e2_;
  double c_;
  double ep2_;
  double A_, B_, C_, D_, E_, F_, G_, H_, I_;
  double s0_;
  double e2_, e4_, e6_, e8_, e10_, e12_, e14_, e16_;
  // Kept for speed: the sine series of the meridian arc (-B/2 sin 2phi +
  // C/4 sin 4phi ...) as power coefficients in cos 2phi, the sine and cosine of the origin latitude, the inverse meridian
  // radius there and 1 / c.
  double arc_terms_[8];
  double sin0_, cos0_;
  double start_factor_;
  double inv_c_;
};

// The meridian arc to sin 16 phi: a(1 - e2) (A phi - B/2 sin 2phi + ...).
double MeridianArcSeries(double lat, double a1e2, double A, double B, double C, double D,
                         double E, double F, double G, double H, double I);

// Longitude/latitude (degrees) to the converter's plane; answers 1.
int OwnProjectionToPlane(const PlaneConverter& converter, const _FPOINT& in, _FPOINT* out);
// Plane to longitude/latitude (degrees), with the meridian convergence in
// radians when asked for; answers 1.
int OwnProjectionToLonLat(const PlaneConverter& converter, const _FPOINT& in, _FPOINT* out,
                          double* convergence = nullptr);

// The zone, with its origin in radians (x longitude, y latitude) when asked
// for; 0 and nothing written for a zone outside 1..19.
int PlaneZoneOrigin(int zone, _FPOINT* origin);
int PlaneZoneOriginDegrees(int zone, _FPOINT* origin);

// Zone of a point (degrees): code 0 chooses the zone (selector first, then
// the nearest origin); a code above 19 finds the zone whose origin is the
// point within 1e-8 degrees, else 0. The origin output gets the zone's origin
// in radians with the point's z.
int PlaneZoneForPoint(const _FPOINT& point, _FPOINT* origin, int code);
using PlaneZoneSelector = int (*)(double lon, double lat);
// Installs the selector (null: nearest origin only) and answers the one
// installed before. The main program installs the application shell's
// zone-layer lookup at start-up.
PlaneZoneSelector SetPlaneZoneSelector(PlaneZoneSelector selector);
