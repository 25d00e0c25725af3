// MercatorConverter: the ellipsoidal Mercator between longitude/latitude in
// degrees and metres, about an origin latitude (the latitude of true scale)
// and a central meridian, with false offsets. Parameter and range errors
// come back as bit sets, 0 for success. A sphere (both axes equal) gives
// the spherical Mercator of Web maps.
#pragma once

struct _FPOINT;

// Error bits of SetParameters.
constexpr int kMercatorOriginLatitudeError = 0x10;  // origin latitude outside +-89.99 degrees
constexpr int kMercatorMeridianError = 0x20;        // central meridian outside -pi..2pi
constexpr int kMercatorAxisError = 0x40;            // semi-major axis 0 or below
// Error bits of Forward.
constexpr int kMercatorLatitudeError = 1;   // latitude outside +-89.99 degrees
constexpr int kMercatorLongitudeError = 2;  // longitude outside -pi..2pi

class MercatorConverter {
 public:
  // The WGS 84 ellipsoid, origin (0, 0), no false offsets, scale 1.
  MercatorConverter();

  // Axes a and b (the semi-minor axis), origin latitude and central meridian
  // in radians, false easting and northing; the scale factor at the origin
  // latitude goes to scale when given. Nothing changes on an error.
  int SetParameters(double a, double b, double originLatitude, double centralMeridian, double falseEasting,
                    double falseNorthing, double* scale = nullptr);
  // Longitude x and latitude y in degrees into x, y metres; z is kept.
  // Nothing is written on an error.
  int Forward(const _FPOINT& in, _FPOINT& out) const;
  // Metres into longitude and latitude in degrees; z is kept. No range
  // checks: 0.
  int Inverse(const _FPOINT& in, _FPOINT& out) const;

 private:
  double a_;
  double f_;
  double e_;
  double e2_;
  double originLatitude_;
  double centralMeridian_;
  double falseNorthing_;
  double falseEasting_;
  double scale_;
  // Terms of the series from the conformal latitude back to the latitude.
  double c2_, c4_, c6_, c8_;
};

// The converter on the sphere of radius 6,378,137 m (Web Mercator), origin
// (0, 0), no false offsets.
MercatorConverter SphericalMercatorConverter();
