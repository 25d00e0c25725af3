// UtmConverter: the general ellipsoidal transverse Mercator engine with
// explicit parameters and range errors as bit sets, and the UTM layer on top
// of it (zones with the Norway and Svalbard exceptions, hemisphere letter,
// fixed zone override, GRS80 or Bessel ellipsoid). Angles are radians in the
// core operations and degrees in the wrappers that say so.
#pragma once

struct _FPOINT;

class UtmConverter {
 public:
  UtmConverter();
  ~UtmConverter() {}
  UtmConverter(const UtmConverter&) = default;
  UtmConverter& operator=(const UtmConverter&) = default;
  static void Delete(UtmConverter* converter) { delete converter; }

  // Transverse Mercator core. Error bits of SetParameters: 0x40 a <= 0,
  // 0x80 1/f outside 250..350, 0x10 latitude of origin outside -pi/2..pi/2,
  // 0x20 central meridian outside -pi..2pi, 0x100 scale outside 0.3..3.
  // Nothing is changed when any bit is set.
  int SetParameters(double a, double f, double origin_lat, double central_meridian,
                    double false_easting, double false_northing, double scale);
  // Bits 1 latitude, 2 longitude (no output then), 0x200 more than 9 degrees
  // from the central meridian (output still delivered).
  int TransverseMercatorForward(double lat, double lon, double* easting, double* northing) const;
  // Bits 4 easting, 8 northing, 0x200 warning; the range bits do not stop it.
  int TransverseMercatorInverse(double easting, double northing, double* lat, double* lon) const;

  // UTM layer. SetEllipsoid bits: 0x80 a <= 0, 0x100 1/f outside 250..350,
  // 0x40 zone override outside 0..60.
  int SetEllipsoid(double a, double f, int zone_override);
  int SetEllipsoidByFlag(int zone_override, int grs80);
  // Latitude and longitude in radians; the letter is read and, when 0, set.
  int GeodeticToUtm(double lat, double lon, char* hemisphere, int* zone, double* easting,
                    double* northing);
  int UtmToGeodetic(int zone, char hemisphere, double easting, double northing, double* lat,
                    double* lon);
  // Degree wrappers: 1 on success, 0 on a range error.
  int LonLatToUtmZone(double lon, double lat, double* easting, double* northing, int* zone);
  int LonLatToUtm(double lon, double lat, double* easting, double* northing, int zone_from_lon,
                  int grs80);
  int UtmToLonLat(double easting, double northing, double* lon, double* lat, int grs80);
  int SetZoneFromLongitude(double lon);
  int DegreeSpanToUtmLengths(double lon, double lat, double span, double* d_easting,
                             double* d_northing, const double* zone_lon = nullptr);
  // The absolute easting and northing differences between (lon, lat) and
  // (lon + step, lat + step) projected in the current zone.
  void LonLatToGridRef(double lon, double lat, double step, double* d_easting,
                       double* d_northing);

  int GetZone() const { return zone_override_; }
  char GetHemisphere() const { return hemisphere_; }
  void SetHemisphere(char letter) { hemisphere_ = letter; }

 private:
  double MeridianArc(double lat) const;
  // UtmToGeodetic without its 100 to 900 km easting rule: the range bits
  // are the engine's.
  int UtmInverse(int zone, char hemisphere, double easting, double northing, double* lat, double* lon);

  double a_;
  double f_;
  double e2_;
  double ep2_;
  double origin_lat_;
  double central_meridian_;
  double false_northing_;
  double false_easting_;
  double scale_;
  double ap_, bp_, cp_, dp_, ep_;
  double delta_easting_;
  double delta_northing_;
  double utm_a_;
  double utm_f_;
  int zone_override_;
  char hemisphere_;
};

// The latitude and longitude in radians of a point of the engine's
// projection, into y and x of the output.
void UtmInverseCore(const UtmConverter& engine, double easting, double northing, _FPOINT* out);

// Zone and band helpers (degrees).
int UtmZoneOfLongitude(double lon);
inline int UtmZoneOfLongitudeWrap(double lon) { return UtmZoneOfLongitude(lon); }
// The central meridian of a zone; computed wide so that a zone read from a
// damaged file cannot overflow (the result is then as meaningless as the zone).
inline int UtmZoneCentralMeridian(int zone) { return static_cast<int>(6LL * zone - 183); }
int CentralMeridianOfLongitude(double lon);
void FoldLongitude360(double* lon, double* lat);
void FoldLongitudePair(_FPOINT* point);
