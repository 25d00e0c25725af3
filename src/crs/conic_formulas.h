// The base of the conic projections and the formula functions that the
// Albers equal-area and Lambert conformal (two standard parallels)
// projections evaluate, with the eccentricity terms each keeps. The
// projections' own set-up and forward and inverse arithmetic build on these.
#pragma once

struct _FPOINT;

class geoTrans {
 public:
  geoTrans() = default;
  virtual ~geoTrans() = default;
  // The base operations do nothing and answer 0.
  virtual int Forward(const double* in, double* out) { return (void)in, (void)out, 0; }
  virtual int ForwardInPlace(double* pair) { return Forward(pair, pair); }
  virtual int ForwardPoint(const _FPOINT& in, _FPOINT& out) { return (void)in, (void)out, 0; }
  virtual int ForwardPointInPlace(_FPOINT& point) { return ForwardPoint(point, point); }
  virtual int InversePoint(const _FPOINT& in, _FPOINT& out) { return (void)in, (void)out, 0; }

  // e x (called with sin phi).
  double EsSin(double x) const { return e_ * x; }

 protected:
  double e_ = 0;
};

class Albers : public geoTrans {
 public:
  Albers() = default;
  // Standard parallels and origin (x longitude, y latitude) in degrees; the
  // scale value plays no part; flatteningOrMinor is the flattening when
  // below 1, else the semi-minor axis. No checks.
  Albers(double parallel1, double parallel2, const _FPOINT& origin, double scaleValue, double semiMajor,
         double flatteningOrMinor, double falseNorthing, double falseEasting);
  // Longitude/latitude degrees to projected x, y; answer 0.
  int Forward(const double* in, double* out) override;
  int ForwardPoint(const _FPOINT& in, _FPOINT& out) override;
  // Not available: -1, nothing written.
  int InversePoint(const _FPOINT& in, _FPOINT& out) override { return (void)in, (void)out, -1; }
  // Sets e and the terms derived from it: e squared, 1 - e squared and 2e.
  void SetEccentricity(double e);
  static double OneMinusSq(double x) { return 1 - x * x; }
  // cos phi / sqrt(1 - e^2 sin^2 phi), given that denominator's radicand.
  static double M(double cos_phi, double one_minus_es2);
  // (1 - e^2) (sin phi / (1 - e^2 sin^2 phi) - ln((1 - e sin phi)/(1 + e sin phi)) / (2e)).
  double Q(double sin_phi, double one_minus_es2, double es) const;

 protected:
  double e2_ = 0;
  double one_minus_e2_ = 1;
  double two_e_ = 0;

 private:
  double QOf(double phi) const;
  double a_ = 0, f_ = 0, c_ = 0, rho0_ = 0, n_ = 0, a_over_n_ = 0;
  double phi1_ = 0, phi2_ = 0, phi0_ = 0, lambda0_ = 0;
  double false_easting_ = 0, false_northing_ = 0;
};

class Lambert2 : public geoTrans {
 public:
  Lambert2() = default;
  // The Lambert conformal conic projection with two standard parallels:
  // parallels and origin (x longitude, y latitude) in degrees; the scale
  // value is the sheet's for the paper form; flatteningOrMinor is the
  // flattening when below 1, else the semi-minor axis.
  Lambert2(double parallel1, double parallel2, const _FPOINT& origin, double scaleValue, double semiMajor,
           double flatteningOrMinor, double falseNorthing, double falseEasting);
  // Paper form: longitude/latitude degrees to millimetres on the sheet of
  // the scale value, without false offsets; answer 0.
  int Forward(const double* in, double* out) override;
  // Longitude/latitude degrees to plane x, y in metres; answer 0.
  int ForwardPoint(const _FPOINT& in, _FPOINT& out) override;
  // Plane x, y to longitude/latitude degrees; answer 1.
  int InversePoint(const _FPOINT& in, _FPOINT& out) override;
  // Sets e and e / 2.
  void SetEccentricity(double e);
  // cos phi / sqrt(1 - (e sin phi)^2).
  static double M(double cos_phi, double es);
  // tan(pi/4 - phi/2) ((1 + e sin phi)/(1 - e sin phi))^(e/2).
  double T(double phi, double es) const;

 protected:
  double half_e_ = 0;

 private:
  // rho sin theta and rho cos theta of a longitude/latitude pair (degrees).
  void Project(const double* in, double* rhoSinTheta, double* rhoCosTheta) const;
  double a_ = 0, scale_ = 0, n_ = 1, t_c_ = 1, rho_c_ = 0, lambda0_ = 0;
  double false_easting_ = 0, false_northing_ = 0, false_northing_c_ = 0;
};
