// The own transverse Mercator of a GeoTIFF: which files carry one, and its
// points in degrees with and without the datum shifts.
#include "crs/geotiff_read_info.h"

#include <gtest/gtest.h>

#include "crs/coord_info.h"
#include "foundation/qy_point.h"

namespace {

GeoTiffReadInfo Bessel(int shifts) {
  GeoTiffReadInfo info;
  info.SemiMajorAxis = 6377397.155;
  info.InvFlattening = 299.1528128;
  info.NatOriginLong = 138;
  info.NatOriginLat = 35.5;
  info.ScaleAtNatOrigin = 0.9999;
  const double values[3] = {-146.414, 507.337, 680.507};
  info.ToWgs84Count = shifts;
  for (int i = 0; i < shifts; ++i) info.ToWgs84[i] = values[i];
  return info;
}

TEST(GeoTiffReadInfo, OwnProjectionKinds) {
  GeoTiffReadInfo none;
  EXPECT_EQ(none.GetOwnProjectionKind(), 0);
  _FPOINT out;
  EXPECT_EQ(none.ToLonLat(_FPOINT(0, 0), &out, 1), 0);
  EXPECT_EQ(Bessel(0).GetOwnProjectionKind(), 1);
  EXPECT_EQ(Bessel(2).GetOwnProjectionKind(), 1);
  EXPECT_EQ(Bessel(3).GetOwnProjectionKind(), 2);
  GeoTiffReadInfo grs80 = Bessel(3);
  grs80.SemiMajorAxis = 6378137;
  grs80.InvFlattening = 298.257222101;
  EXPECT_EQ(grs80.GetOwnProjectionKind(), 1);
  // The inverse flattening from the semi-minor axis when the file gives none.
  GeoTiffReadInfo minor = Bessel(3);
  minor.InvFlattening = 0;
  minor.SemiMinorAxis = 6356078.963;
  _FPOINT a, b;
  ASSERT_EQ(minor.ToLonLat(_FPOINT(0, 0), &a, 0), 1);
  ASSERT_EQ(Bessel(3).ToLonLat(_FPOINT(0, 0), &b, 0), 1);
  EXPECT_NEAR(a.x, b.x, 1e-9);
  EXPECT_NEAR(a.y, b.y, 1e-9);
}

TEST(GeoTiffReadInfo, TheOriginInDegreesAndMovedByTheShifts) {
  const GeoTiffReadInfo info = Bessel(3);
  _FPOINT plain, shifted;
  ASSERT_EQ(info.ToLonLat(_FPOINT(0, 0), &plain, 0), 1);
  EXPECT_NEAR(plain.x, 138, 1e-9);
  EXPECT_NEAR(plain.y, 35.5, 1e-9);
  // The same point on GRS 80, as cs2cs gives it ("+proj=tmerc ... +ellps=bessel
  // +towgs84=-146.414,507.337,680.507 +to +proj=longlat +datum=WGS84").
  ASSERT_EQ(info.ToLonLat(_FPOINT(0, 0), &shifted, 1), 1);
  EXPECT_NEAR(shifted.x, 137.99692422, 1e-7);
  EXPECT_NEAR(shifted.y, 35.50321307, 1e-7);
}

// Placing a plane system marks the datum shift of a file on another
// ellipsoid with shifts; from then on its points move onto GRS 80 whatever
// the flags. Without the mark, flags bit 0 alone moves them.
TEST(GeoTiffReadInfo, APlacedPlaneSystemCarriesItsDatumShift) {
  struct Case {
    const char* what;
    int shifts;      // datum-shift values in the file
    bool placed;     // ToCoordInfo has run
    int flags;
    int datumShift;  // expected mark
    bool moved;
  } cases[] = {
      {"placed, flags 0", 3, true, 0, 1, true},
      {"placed, flags 1", 3, true, 1, 1, true},
      {"not placed, flags 0", 3, false, 0, 0, false},
      {"not placed, flags 1", 3, false, 1, 0, true},
      {"placed without shifts", 0, true, 0, 0, false},
  };
  _FPOINT plain;
  ASSERT_EQ(Bessel(3).ToLonLat(_FPOINT(0, 0), &plain, 0), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GeoTiffReadInfo info = Bessel(c.shifts);
    info.ModelType = 1;
    info.TiePointRead = info.PixelScaleRead = 1;
    info.TieModel = _FPOINT(0, 100, 0);
    if (c.placed) {
      CoordInfo system;
      EXPECT_NE(info.ToCoordInfo(system, 100, 100), 0);
    }
    EXPECT_EQ(info.DatumShift, c.datumShift);
    _FPOINT out;
    ASSERT_EQ(info.ToLonLat(_FPOINT(0, 0), &out, c.flags), 1);
    if (c.moved) {
      // cs2cs: +proj=tmerc +lat_0=35.5 +lon_0=138 +k=0.9999 +ellps=bessel
      // +towgs84=-146.414,507.337,680.507 +to +proj=longlat +datum=WGS84
      EXPECT_NEAR(out.x, 137.99692422, 1e-7);
      EXPECT_NEAR(out.y, 35.50321307, 1e-7);
    } else {
      EXPECT_NEAR(out.x, plain.x, 1e-12);
      EXPECT_NEAR(out.y, plain.y, 1e-12);
    }
  }
}

}  // namespace

// A file that gives a model transformation but no model type is placed as
// one with a tie point and a scale is, when its codes name the system (the
// corners are those of GDAL's geotransform 1000, 2, 0, 5000, 0, -2); a
// transformation that maps a pixel axis onto a point, or a transformation
// without any code, places nothing.
TEST(GeoTiffReadInfo, ATransformationWithoutAModelTypePlacesByItsCode) {
  const struct {
    const char* what;
    double m4, m5;  // the second row's pixel terms
    int code;
    bool placed;
  } cases[] = {{"north-up with its code", 0, -2, 6677, true},
               {"without a code", 0, -2, 0, false},
               {"a zero row", 0, 0, 6677, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GeoTiffReadInfo info;
    info.ModelType = 0;
    info.TransformationRead = 1;
    const double m[16] = {2, 0, 0, 1000, c.m4, c.m5, 0, 5000, 0, 0, 0, 0, 0, 0, 0, 1};
    std::copy(std::begin(m), std::end(m), info.Transformation);
    info.ProjectedCSType = c.code;
    CoordInfo system;
    const int flags = info.ToCoordInfo(system, 40, 30);
    EXPECT_EQ(flags != 0, c.placed);
    if (!c.placed) continue;
    const CoordBlock& b = system.GetBlock();
    EXPECT_EQ(b.Type, kCoordPlane);
    EXPECT_EQ(b.RectKei, 9);
    EXPECT_EQ(b.JGD, 2);
    EXPECT_NEAR(b.RectQP[1].x, 1000, 1e-9);
    EXPECT_NEAR(b.RectQP[1].y, 5000, 1e-9);
    EXPECT_NEAR(b.RectQP[3].x, 1080, 1e-9);
    EXPECT_NEAR(b.RectQP[3].y, 4940, 1e-9);
  }
  // Neither tie point, scale nor transformation: nothing for an image.
  GeoTiffReadInfo bare;
  CoordInfo system;
  EXPECT_EQ(bare.ToCoordInfo(system, 40, 30), 0);
}
