// GeoTiffReadInfo: the georeference a TIFF reader found in a file (tie
// point, pixel scale or model transformation, GeoKey values, citation,
// page name and scale denominator), and its coordinate system for an image
// of a given size.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/qy_point.h"

class CoordInfo;

class GeoTiffReadInfo {
 public:
  GeoTiffReadInfo() { Reset(); }
  virtual ~GeoTiffReadInfo() = default;

  void Reset();
  // The GeoAsciiParams text as the file holds it (UTF-8); null changes nothing.
  void SetCitation(const char* text);
  // The system and extent for an image of width x height pixels into the
  // record; flags 0x1 extent, 0x2 datum, 0x4 system from a code (a plane or
  // UTM zone, or a geographic code of GeographicCodeDatum), 0x8 scale
  // denominator, 0x100 type set; 0 when nothing could be applied.
  int ToCoordInfo(CoordInfo& info, int width, int height);
  // The rotation of the model transformation, 0..2 pi.
  double GetRotation() const;
  // The file's own transverse Mercator (an ellipsoid of its own): 0 none,
  // 1 a projection, 2 a projection on an ellipsoid other than GRS 80 with
  // at least three datum-shift values (GeogTOWGS84GeoKey).
  int GetOwnProjectionKind() const;
  // A point of that projection to longitude (x) and latitude (y) in
  // degrees; with kind 2 moved onto GRS 80 by the shifts when flags bit 0
  // is set or DatumShift is 1. 0 without a projection.
  int ToLonLat(const _FPOINT& point, _FPOINT* out, int flags) const;

  _FPOINT TieRaster, TieModel, PixelScale;
  int ModelType, RasterType, GeographicType, GeodeticDatum, Ellipsoid, ProjectedCSType, ProjectionKey,
      CoordTrans, LinearUnits;
  double NatOriginLong, NatOriginLat, FalseEasting, FalseNorthing, ScaleAtNatOrigin;
  int GeogLinearUnits, GeogAngularUnits;
  double GeogLinearUnitSize, GeogAngularUnitSize, SemiMajorAxis, SemiMinorAxis, InvFlattening;
  int TiePointRead, PixelScaleRead, TransformationRead;
  double Transformation[16];
  int ScaleDenominator;
  std::u16string PageName;
  std::u16string Citation;
  int UserDefinedZone, IsWgs84, MercatorMetres;
  // dx, dy, dz in metres; rx, ry, rz in arc-seconds; scale in parts per million.
  int ToWgs84Count;
  double ToWgs84[7];
  // Set by ToCoordInfo for a plane system: 1 when the file's own projection
  // lies on an ellipsoid other than GRS 80 with at least three shifts.
  int DatumShift;
};
