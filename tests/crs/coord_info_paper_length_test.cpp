// Paper millimetres as ground lengths and back, for plane, paper and degree
// systems; degree spans checked by projecting their ends with cs2cs.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "crs/coord_info.h"
#include "coord_block_fixture.h"
#include "cs2cs_runner.h"

namespace {

CoordInfo Plane(double scale) {
  CoordBlock b = PlaneExtentBlock(9, 0, 1, -8000, -36000, -6000, -34500);
  b.RectScaleDenomi = scale;
  b.PaperScaleDenomi = 1000;
  return CoordInfoOfBlock(b);
}

TEST(PaperLength, PlaneAndPaperSystemsScaleBothAxes) {
  CoordInfo plane = Plane(2500);
  double length = 0, x = 0, y = 0;
  ASSERT_EQ(plane.PaperMmToLengthAxis(4, &length, 1), 1);
  EXPECT_DOUBLE_EQ(length, 10);
  ASSERT_EQ(plane.PaperMmToLengthAt(4, &x, &y), 1);
  EXPECT_DOUBLE_EQ(x, 10);
  EXPECT_DOUBLE_EQ(y, 10);
  ASSERT_EQ(plane.LengthToPaperMm(-10, &x, &y), 1);
  EXPECT_DOUBLE_EQ(x, -4);
  EXPECT_DOUBLE_EQ(y, -4);
  ASSERT_EQ(plane.LengthToPaperMmAxis(25, &length, 0), 1);
  EXPECT_DOUBLE_EQ(length, 10);

  CoordInfo paper = Plane(2500);
  paper.Block().Type = kCoordPaper;
  ASSERT_EQ(paper.LengthToPaperMm(3, &x, &y), 1);  // 1:1000 sheet
  EXPECT_DOUBLE_EQ(x, 3);
  ASSERT_EQ(paper.PaperMmToLengthAt(3, &x, &y), 1);
  EXPECT_DOUBLE_EQ(y, 3);

  // A zero scale has no paper length; systems of no type have none either.
  CoordInfo flat = Plane(0);
  x = 7;
  EXPECT_EQ(flat.LengthToPaperMm(10, &x, &y), 0);
  EXPECT_EQ(x, 7);
  CoordInfo none = Plane(2500);
  none.Block().Type = 0;
  EXPECT_EQ(none.LengthToPaperMm(10, &x, &y), 0);
  EXPECT_EQ(none.LengthToPaperMmAxis(10, &x, 1), 0);
}

TEST(PaperLength, DegreeSpansSpanTheGroundLengthInUtm) {
  CoordInfo degrees = Plane(2500);
  ASSERT_EQ(degrees.ConvertPlaneToDegrees(), 1);
  ASSERT_EQ(double(degrees.GetBlock().DegScaleDenomi), 2500);
  const _FPOINT at(139.75, 35.68);
  double sx = 0, sy = 0;
  ASSERT_EQ(degrees.PaperMmToLengthAt(100, &sx, &sy, &at), 1);  // 250 m
  EXPECT_GT(sx, sy);  // a degree of longitude is shorter than one of latitude
  // Back to paper millimetres at the same place.
  double mx = 0, my = 0;
  ASSERT_EQ(degrees.LengthToPaperMm(sx, &mx, nullptr, &at), 1);
  ASSERT_EQ(degrees.LengthToPaperMm(sy, nullptr, &my, &at), 1);
  EXPECT_NEAR(mx, 100, 1e-6);
  EXPECT_NEAR(my, 100, 1e-6);
  double nx = 0, ny = 0;
  ASSERT_EQ(degrees.PaperMmToLengthAt(-100, &nx, &ny, &at), 1);
  EXPECT_DOUBLE_EQ(nx, -sx);
  ASSERT_EQ(degrees.PaperMmToLengthAt(0, &nx, &ny, &at), 1);
  EXPECT_EQ(nx, 0);
  EXPECT_EQ(ny, 0);
  // The per-degree rule of the axis form.
  double axis = 0;
  ASSERT_EQ(degrees.PaperMmToLengthAxis(100, &axis, 0), 1);
  EXPECT_DOUBLE_EQ(axis, 250 / degrees.GetBlock().MetresPerDegreeY);

  if (!Cs2csAvailable()) GTEST_SKIP() << "cs2cs is not installed";
  // EPSG:4612 (latitude first) into JGD2000 UTM zone 54 (EPSG:3100).
  const auto ends = RunCs2cs("EPSG:4612", "EPSG:3100",
                             {{at.y, at.x - sx / 2}, {at.y, at.x + sx / 2}, {at.y - sy / 2, at.x}, {at.y + sy / 2, at.x}});
  ASSERT_EQ(ends.size(), 4u);
  EXPECT_NEAR(std::hypot(ends[1].first - ends[0].first, ends[1].second - ends[0].second), 250, 1e-3);
  EXPECT_NEAR(std::hypot(ends[3].first - ends[2].first, ends[3].second - ends[2].second), 250, 1e-3);
}

}  // namespace
