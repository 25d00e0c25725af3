// Extent corners given in other systems (longitude/latitude, a UTM zone, a
// plane zone), checked against cs2cs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crs/coord_info.h"
#include "coord_block_fixture.h"
#include "cs2cs_runner.h"

namespace {

CoordBlock PlaneBlock(int zone, double x0, double y0, double x2, double y2) {
  CoordBlock b = PlaneExtentBlock(zone, 0, 1, x0, y0, x2, y2);
  for (CoordPoint& p : b.RectQP) p.z = 5;
  return b;
}

CoordInfo FromBlock(const CoordBlock& b) { return CoordInfoOfBlock(b); }

// Zone 9 (JGD2000, EPSG:2451) corners around Tokyo, easting x and northing y.
const double kX0 = -8000, kY0 = -36000, kX2 = -6000, kY2 = -34500;

std::vector<CoordPair> Zone9CornersNorthingFirst() {
  return {{kY0, kX0}, {kY2, kX0}, {kY2, kX2}, {kY0, kX2}};
}

// Compares corners with cs2cs output whose first value is y (northing or
// latitude) when northingFirst is set.
void ExpectCorners(const _FPOINT* got, const std::vector<CoordPair>& expected, bool northingFirst,
                   double tolerance) {
  ASSERT_EQ(expected.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    const double x = northingFirst ? expected[i].second : expected[i].first;
    const double y = northingFirst ? expected[i].first : expected[i].second;
    EXPECT_NEAR(got[i].x, x, tolerance) << "corner " << i;
    EXPECT_NEAR(got[i].y, y, tolerance) << "corner " << i;
  }
}

TEST(CoordCorners, LonLatOfPlaneUtmPaperAndDegrees) {
  if (!Cs2csAvailable()) GTEST_SKIP() << "cs2cs is not installed";
  const auto lonLat = RunCs2cs("EPSG:2451", "EPSG:4612", Zone9CornersNorthingFirst());
  CoordInfo plane = FromBlock(PlaneBlock(9, kX0, kY0, kX2, kY2));
  _FPOINT c[4];
  ASSERT_EQ(plane.GetCornersLonLat(c), 1);
  ExpectCorners(c, lonLat, true, 1e-8);  // 1e-8 degree is about a millimetre
  EXPECT_EQ(c[2].z, 5);

  // The same corners as a UTM zone 54 extent (EPSG:3100, easting first).
  const auto utm54 = RunCs2cs("EPSG:2451", "EPSG:3100", Zone9CornersNorthingFirst());
  ASSERT_EQ(utm54.size(), 4u);
  CoordBlock ub = PlaneBlock(0, 0, 0, 1, 1);
  ub.UtmZone = 54;
  ub.Rotated = 1;  // the corners are not axis-aligned
  for (int i = 0; i < 4; ++i) ub.RectQP[i] = _FPOINT(utm54[i].first, utm54[i].second);
  CoordInfo utm = FromBlock(ub);
  ASSERT_TRUE(utm.IsUtm());
  ASSERT_EQ(utm.GetCornersLonLat(c), 1);
  ExpectCorners(c, lonLat, true, 1e-8);

  // A paper sheet of zone 9 answers through its plane rectangle.
  CoordBlock pb = PlaneBlock(9, 0, 0, 1, 1);
  pb.Type = kCoordPaper;
  pb.PaperOrigin = _FPOINT(kX0, kY0);
  pb.PaperScaleDenomi = 2500;
  pb.PaperWidth = (kX2 - kX0) / 2.5;
  pb.PaperHeight = (kY2 - kY0) / 2.5;
  CoordInfo paper = FromBlock(pb);
  ASSERT_EQ(paper.GetCornersLonLat(c), 1);
  ExpectCorners(c, lonLat, true, 1e-8);
  EXPECT_TRUE(paper.IsPaper());

  // Degree systems give their own corners.
  CoordInfo degrees = plane;
  ASSERT_EQ(degrees.ConvertPlaneToDegrees(), 1);
  ASSERT_EQ(degrees.GetCornersLonLat(c), 1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(c[i].x, double(degrees.GetBlock().DegQP[i].x));
}

TEST(CoordCorners, UtmZoneCornersOfEachType) {
  if (!Cs2csAvailable()) GTEST_SKIP() << "cs2cs is not installed";
  const auto utm54 = RunCs2cs("EPSG:2451", "EPSG:3100", Zone9CornersNorthingFirst());
  const auto utm53 = RunCs2cs("EPSG:2451", "EPSG:3099", Zone9CornersNorthingFirst());
  CoordInfo plane = FromBlock(PlaneBlock(9, kX0, kY0, kX2, kY2));
  _FPOINT c[4];
  ASSERT_EQ(plane.GetCornersInUtmZone(54, c), 1);
  ExpectCorners(c, utm54, false, 1e-3);
  ASSERT_EQ(plane.GetCornersInUtmZone(53, c), 1);
  ExpectCorners(c, utm53, false, 1e-3);

  // A UTM extent: its own zone is a copy, another zone goes through
  // longitude/latitude.
  CoordBlock ub = PlaneBlock(0, 0, 0, 1, 1);
  ub.UtmZone = 54;
  ub.Rotated = 1;  // the corners are not axis-aligned
  for (int i = 0; i < 4; ++i) ub.RectQP[i] = _FPOINT(utm54[i].first, utm54[i].second, 7);
  CoordInfo utm = FromBlock(ub);
  ASSERT_EQ(utm.GetCornersInUtmZone(54, c), 1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(c[i].x, utm54[i].first);
  ASSERT_EQ(utm.GetCornersInUtmZone(53, c), 1);
  ExpectCorners(c, utm53, false, 1e-3);
  EXPECT_EQ(c[1].z, 7);

  CoordInfo degrees = plane;
  ASSERT_EQ(degrees.ConvertPlaneToDegrees(), 1);
  ASSERT_EQ(degrees.GetCornersInUtmZone(54, c), 1);
  ExpectCorners(c, utm54, false, 1e-3);

  // Paper sheets have no UTM corners; the output is left alone.
  CoordBlock pb = PlaneBlock(9, 0, 0, 1, 1);
  pb.Type = kCoordPaper;
  CoordInfo paper = FromBlock(pb);
  c[0] = _FPOINT(1, 2);
  EXPECT_EQ(paper.GetCornersInUtmZone(54, c), 0);
  EXPECT_EQ(c[0].x, 1);
}

TEST(CoordCorners, PlaneZoneCornersChooseTheZoneAtTheMiddle) {
  if (!Cs2csAvailable()) GTEST_SKIP() << "cs2cs is not installed";
  // EPSG:2452 is zone 10, northing first.
  const auto zone10 = RunCs2cs("EPSG:2451", "EPSG:2452", Zone9CornersNorthingFirst());
  const auto utm54 = RunCs2cs("EPSG:2451", "EPSG:3100", Zone9CornersNorthingFirst());
  CoordInfo plane = FromBlock(PlaneBlock(9, kX0, kY0, kX2, kY2));
  _FPOINT c[4];
  ASSERT_EQ(plane.GetCornersInPlane(10, c), 1);
  ExpectCorners(c, zone10, true, 1e-3);
  for (int zone : {0, 9}) {
    ASSERT_EQ(plane.GetCornersInPlane(zone, c), 1);
    EXPECT_EQ(c[2].x, kX2);
    EXPECT_EQ(c[2].y, kY2);
  }

  // UTM and degree extents: zone 0 picks zone 9, where the corners started.
  CoordBlock ub = PlaneBlock(0, 0, 0, 1, 1);
  ub.UtmZone = 54;
  ub.Rotated = 1;  // the corners are not axis-aligned
  for (int i = 0; i < 4; ++i) ub.RectQP[i] = _FPOINT(utm54[i].first, utm54[i].second);
  CoordInfo utm = FromBlock(ub);
  CoordInfo degrees = plane;
  ASSERT_EQ(degrees.ConvertPlaneToDegrees(), 1);
  for (CoordInfo* ci : {&utm, &degrees}) {
    ASSERT_EQ(ci->GetCornersInPlane(0, c), 1);
    ExpectCorners(c, Zone9CornersNorthingFirst(), true, 1e-3);
    ASSERT_EQ(ci->GetCornersInPlane(10, c), 1);
    ExpectCorners(c, zone10, true, 1e-3);
  }
}

TEST(CoordCorners, SystemsWithoutAPlaceOnTheEarthAnswerNothing) {
  // A plane system with no zone, UTM zone or projection of its own.
  CoordInfo nowhere = FromBlock(PlaneBlock(0, 0, 0, 100, 100));
  _FPOINT c[4];
  for (_FPOINT& p : c) p = _FPOINT(3, 4);
  EXPECT_EQ(nowhere.GetCornersLonLat(c), 0);
  EXPECT_EQ(nowhere.GetCornersInUtmZone(54, c), 0);
  EXPECT_EQ(nowhere.GetCornersInPlane(9, c), 0);
  for (const _FPOINT& p : c) EXPECT_EQ(p.x, 3);
  CoordInfo none;
  none.Block().Type = 0;
  EXPECT_EQ(none.GetCornersLonLat(c), 0);
  EXPECT_EQ(none.GetCornersInPlane(9, c), 0);
  EXPECT_EQ(nowhere.GetCornersLonLat(nullptr), 0);
}

}  // namespace
