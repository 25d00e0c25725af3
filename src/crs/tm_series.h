// The kilometre-based transverse Mercator series fixed to UTM scale 0.9996
// and false easting 500 km, one engine for Bessel 1841 and one for GRS80:
// the fallback of the coordinate conversions and the source of the meridian
// convergence of UTM points.
#pragma once

class TmSeries {
 public:
  // Semi-axes in kilometres.
  void SetEllipsoid(double a, double b);
  // Meridian arc in the unit of `a_unit` (km when 1, metres when 1000).
  double MeridianArc(double lat, double a_unit) const;

  double a = 0, b = 0;
  double e = 0, e_prime = 0;
  double A = 0, B = 0, C = 0, D = 0, E = 0, F = 0;
  double central_meridian = 0;  // radians
  double e2 = 0, ep2 = 0;
};

class TmSeriesPair {
 public:
  TmSeriesPair();
  // Both engines' central meridian becomes CentralMeridianOfLongitude(lon).
  void SetCentralMeridian(double lon);
  // Degrees in, metres out; the convergence in radians when asked for.
  void Forward(double lon, double lat, double* easting, double* northing, int band, int grs80,
               double* convergence = nullptr) const;
  void Inverse(double easting, double northing, double* lon, double* lat, int grs80) const;

  TmSeries engines[2];  // Bessel, GRS80
};
