// Geodesic measures shared by the coordinate records and the layers: the
// Vincenty distance on the ellipsoid chosen by a flag word, the ellipsoidal
// area calculator DimEllipsoid, and the program-wide default options of the
// area and length measurements.
#pragma once
#include <vector>

struct _FPOINT;

// Geodesic distance in metres by Vincenty's inverse method (degrees in). The
// low four bits of flags choose the ellipsoid: 2 WGS84, 3 Bessel 1841, any
// other value GRS80. 0 for identical points.
double VincentyDistance(double lat1, double lon1, double lat2, double lon2, int flags);

// The program-wide area option word and measurement option word that
// default the polygon-area method; both 0 (no ellipsoidal default).
int GetAreaOptionFlag();
int GetMeasureOptionFlag();

// Area of longitude/latitude polygons on an ellipsoid through its authalic
// sphere, by a fan of spherical triangles from the first vertex.
class DimEllipsoid {
 public:
  // Semi-major axis a (in the caller's length unit) and flattening f.
  DimEllipsoid(double semiMajor, double flattening);
  virtual ~DimEllipsoid() = default;

  // Signed area of the polygon (x longitude, y latitude, degrees), in the
  // square of the unit of a; clockwise rings are positive.
  double PolygonArea(const std::vector<_FPOINT>& points) const;
  // Signed area of a spherical triangle on the authalic sphere (radians,
  // authalic latitudes).
  double TriangleArea(double lon1, double beta1, double lon2, double beta2, double lon3, double beta3) const;
  static double CentralAngle(double lon1, double lat1, double lon2, double lat2);
  double AuthalicLatitude(double lat) const;
  // The surface between the equator and the latitude (radians).
  double ZoneArea(double lat) const;
  static double TriangleSignedArea2D(const _FPOINT& a, const _FPOINT& b, const _FPOINT& c);

  double SemiMajor;
  double Ecc;
  double HemisphereArea;
  double AuthalicR2;
  double InvEcc;
};
