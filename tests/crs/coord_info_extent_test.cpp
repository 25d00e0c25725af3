// Extents of coordinate records: corners, setting, cropping, merging,
// quarter turns, changes of type checked against cs2cs, extents named by
// grid-square codes and map-sheet numbers; grid units and point texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "crs/coord_info.h"
#include "cs2cs_runner.h"
#include "platform/plat_rect.h"

namespace {

CoordInfo Plane(int zone, double x0, double y0, double x2, double y2, int datum = 1) {
  CoordInfo ci;
  CoordBlock b;
  GetBuiltinCoordBlock(&b);
  b.Type = kCoordPlane;
  b.JGD = static_cast<uint8_t>(datum);
  b.RectKei = zone;
  b.UtmZone = 0;
  b.Rotated = 0;
  b.RectRotMode = 0;
  b.RectQP[0] = _FPOINT(x0, y0);
  b.RectQP[1] = _FPOINT(x0, y2);
  b.RectQP[2] = _FPOINT(x2, y2);
  b.RectQP[3] = _FPOINT(x2, y0);
  b.RectResolution = b.RectResolutionY = 1;
  b.RectScaleDenomi = 2500;
  ci.SetBlock(b);
  ci.Recompute();
  return ci;
}

CoordInfo Paper(double ox, double oy, double width, double height, double scale) {
  CoordInfo ci;
  CoordBlock b;
  GetBuiltinCoordBlock(&b);
  b.Type = kCoordPaper;
  b.PaperOrigin = _FPOINT(ox, oy);
  b.PaperWidth = width;
  b.PaperHeight = height;
  b.PaperScaleDenomi = scale;
  ci.SetBlock(b);
  ci.Recompute();
  return ci;
}

std::vector<double> Corners(const CoordInfo& ci) {
  _FPOINT c[4];
  if (!ci.GetCornerPoints(c)) return {};
  return {c[0].x, c[0].y, c[1].x, c[1].y, c[2].x, c[2].y, c[3].x, c[3].y};
}

void ExpectNear(const std::vector<double>& a, const std::vector<double>& b, double tolerance) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], tolerance) << "value " << i;
}

TEST(CoordExtent, CornersAndRectanglesOfEachType) {
  CoordInfo plane = Plane(9, 100, 200, 2100, 1700);
  ExpectNear(Corners(plane), {100, 200, 100, 1700, 2100, 1700, 2100, 200}, 0);
  QyRotRect r;
  ASSERT_EQ(plane.GetExtent(&r), 1);
  EXPECT_EQ(r.cx, 1100);
  EXPECT_EQ(r.cy, 950);
  EXPECT_EQ(r.width, 2000);
  EXPECT_EQ(r.height, 1500);
  tagRECT size{};
  ASSERT_EQ(plane.GetExtentRectInt(&size), 1);
  EXPECT_EQ(size.right, 2000);
  EXPECT_EQ(size.bottom, 1500);
  CoordInfo paper = Paper(1000, 2000, 400, 300, 2500);
  ExpectNear(Corners(paper), {1000, 2000, 1000, 2750, 2000, 2750, 2000, 2000}, 1e-9);
  CoordInfo none;
  none.Block().Type = 0;
  EXPECT_EQ(none.GetExtent(&r), 0);
  EXPECT_EQ(none.GetExtentRectInt(nullptr), 0);
  // Narrower than one grid unit, and wider than 2^31 - 1 units.
  CoordInfo thin = Plane(9, 0, 0, 0.5, 10);
  EXPECT_EQ(thin.GetExtentRectInt(nullptr), 0);
  CoordInfo wide = Plane(9, 0, 0, 3e9, 10);
  EXPECT_EQ(wide.GetExtentRectInt(nullptr), 0);
}

TEST(CoordExtent, SetExtentRotationTestsExactZeroWhileCornersAllowATolerance) {
  CoordInfo plane = Plane(9, 0, 0, 10, 10);
  ASSERT_EQ(plane.SetExtent(QyRotRect{50, 50, 20, 10, 1e-12}), 1);
  EXPECT_EQ(plane.GetBlock().Rotated, 1);
  _FPOINT c[4];
  plane.GetCornerPoints(c);
  ASSERT_EQ(plane.SetExtentCorners(c), 1);
  EXPECT_EQ(plane.GetBlock().Rotated, 0);
  ASSERT_EQ(plane.SetExtent(QyRotRect{50, 50, 20, 10, 0}), 1);
  ExpectNear(Corners(plane), {40, 45, 40, 55, 60, 55, 60, 45}, 1e-12);
  CoordInfo paper = Paper(0, 0, 100, 100, 1000);
  ASSERT_EQ(paper.SetExtent(QyRotRect{500, 500, 200, 100, 0.3}), 1);
  EXPECT_EQ(double(paper.GetBlock().PaperOrigin.x), 400);
  EXPECT_EQ(double(paper.GetBlock().PaperWidth), 200);
  EXPECT_EQ(double(paper.GetBlock().PaperHeight), 100);
}

TEST(CoordExtent, CropKeepsTheChosenPart) {
  CoordInfo plane = Plane(9, 0, 0, 2000, 1500);
  const std::vector<double> before = Corners(plane);
  ASSERT_EQ(plane.CropExtent(0, 0, 1, 1), 1);
  ExpectNear(Corners(plane), before, 1e-9);
  ASSERT_EQ(plane.CropExtent(0.5, 0.5, 1, 1), 1);
  ExpectNear(Corners(plane), {1000, 750, 1000, 1500, 2000, 1500, 2000, 750}, 1e-9);
  CoordInfo paper = Paper(1000, 2000, 400, 300, 2500);
  ASSERT_EQ(paper.CropExtent(0.5, 0.5, 1, 1), 1);
  EXPECT_NEAR(paper.GetBlock().PaperOrigin.x, 1500, 1e-9);
  EXPECT_NEAR(paper.GetBlock().PaperOrigin.y, 2375, 1e-9);
  EXPECT_NEAR(paper.GetBlock().PaperWidth, 200, 1e-12);
  EXPECT_NEAR(paper.GetBlock().PaperHeight, 150, 1e-12);
}

TEST(CoordExtent, QuarterTurns) {
  CoordInfo plane = Plane(9, 0, 0, 2000, 1500);
  ASSERT_EQ(plane.RotateQuarter(1), 1);
  ExpectNear(Corners(plane), {0, 0, 0, 2000, 1500, 2000, 1500, 0}, 0);
  CoordInfo paper = Paper(10, 20, 400, 300, 2500);
  const CoordBlock before = paper.GetBlock();
  paper.RotateQuarter(0);
  EXPECT_EQ(double(paper.GetBlock().PaperWidth), 300);
  paper.RotateQuarter(0);
  EXPECT_EQ(std::memcmp(&before, &paper.GetBlock(), sizeof before), 0);
  // A rotated extent turns about its mean point.
  CoordInfo turned = Plane(9, 0, 0, 10, 10);
  _FPOINT c[4] = {_FPOINT(0, 0), _FPOINT(-1, 4), _FPOINT(3, 5), _FPOINT(4, 1)};
  turned.SetExtentCorners(c);
  ASSERT_EQ(turned.GetBlock().Rotated, 1);
  turned.RotateQuarter(1);
  ExpectNear(Corners(turned), {4, 1, 0, 0, -1, 4, 3, 5}, 1e-12);
}

TEST(CoordExtent, UnionTakesTheOtherZoneIntoThisOne) {
  // A zone-10 square near Tokyo merged into a zone-9 extent: the union
  // covers its corners converted into zone 9 (cs2cs), not the raw zone-10
  // numbers.
  CoordInfo mine = Plane(9, -12000, -38000, -11000, -37000);
  CoordInfo other = Plane(10, -100000, -480000, -99000, -479000);
  ASSERT_EQ(mine.UnionExtent(other.GetBlock()), 1);
  double x1 = -12000, y1 = -38000, x2 = -8469.3160, y2 = -35605.1241;
  if (Cs2csAvailable()) {
    const auto converted = RunCs2cs("EPSG:2452", "EPSG:2451",
                                    {{-480000, -100000}, {-479000, -100000}, {-479000, -99000}, {-480000, -99000}});
    ASSERT_EQ(converted.size(), 4u);
    x2 = std::max(converted[2].second, converted[3].second);
    y2 = std::max(converted[1].first, converted[2].first);
  }
  ExpectNear(Corners(mine), {x1, y1, x1, y2, x2, y2, x2, y1}, 1e-3);
  // Same zone: a plain merge; mixed plane and degrees: refused, unchanged.
  CoordInfo a = Plane(9, 0, 0, 10, 10), b = Plane(9, 5, -5, 20, 5);
  ASSERT_EQ(a.UnionExtent(b.GetBlock()), 1);
  ExpectNear(Corners(a), {0, -5, 0, 10, 20, 10, 20, -5}, 0);
  CoordInfo degrees = Plane(9, 0, 0, 1000, 1000);
  ASSERT_EQ(degrees.ConvertPlaneToDegrees(), 1);
  const std::vector<double> before = Corners(a);
  EXPECT_EQ(a.UnionExtent(degrees.GetBlock()), 0);
  ExpectNear(Corners(a), before, 0);
  // Paper with paper goes through the plane and back.
  CoordInfo p = Paper(0, 0, 400, 300, 1000), q = Paper(200, 100, 400, 300, 1000);
  ASSERT_EQ(p.UnionExtent(q.GetBlock()), 1);
  EXPECT_TRUE(p.IsPaper());
  EXPECT_NEAR(p.GetBlock().PaperWidth, 600, 1e-9);
  EXPECT_NEAR(p.GetBlock().PaperHeight, 400, 1e-9);
}

TEST(CoordExtent, PlaneToDegreesAgreesWithCs2csAndRefusesSystemsWithoutAZone) {
  CoordInfo plane = Plane(9, -8000, -36000, -6000, -34500);
  ASSERT_EQ(plane.ConvertPlaneToDegrees(), 1);
  EXPECT_TRUE(plane.IsDegrees());
  EXPECT_EQ(double(plane.GetBlock().HorizontalPixel), 2000);
  EXPECT_EQ(double(plane.GetBlock().VerticalPixel), 1500);
  EXPECT_EQ(double(plane.GetBlock().DegScaleDenomi), 2500);
  if (Cs2csAvailable()) {
    // EPSG:2451 is JGD2000 zone 9, northing first; EPSG:4612 latitude first.
    const auto expected =
        RunCs2cs("EPSG:2451", "EPSG:4612", {{-36000, -8000}, {-34500, -8000}, {-34500, -6000}, {-36000, -6000}});
    ASSERT_EQ(expected.size(), 4u);
    for (int i = 0; i < 4; ++i) {
      // 1e-8 degree is about a millimetre.
      EXPECT_NEAR(plane.GetBlock().DegQP[i].x, expected[i].second, 1e-8) << i;
      EXPECT_NEAR(plane.GetBlock().DegQP[i].y, expected[i].first, 1e-8) << i;
    }
  }
  CoordInfo nowhere = Plane(0, 0, 0, 100, 100);
  const CoordBlock before = nowhere.GetBlock();
  EXPECT_EQ(nowhere.ConvertPlaneToDegrees(), 0);
  EXPECT_EQ(std::memcmp(&before, &nowhere.GetBlock(), sizeof before), 0);
  EXPECT_EQ(plane.ConvertPlaneToDegrees(), 0);  // already degrees
}

TEST(CoordExtent, DegreesToUtmAndPaperAgreeWithCs2cs) {
  CoordInfo plane = Plane(9, -8000, -36000, -6000, -34500);
  CoordInfo utm = plane;
  ASSERT_EQ(utm.ConvertDegreesToUtm(0), 1);
  EXPECT_EQ(utm.GetBlock().UtmZone, 54);
  EXPECT_TRUE(utm.IsUtm());
  if (Cs2csAvailable()) {
    // EPSG:3100 is JGD2000 UTM zone 54, easting first.
    const auto expected = RunCs2cs("EPSG:2451", "EPSG:3100", {{-36000, -8000}, {-34500, -6000}});
    ASSERT_EQ(expected.size(), 2u);
    EXPECT_NEAR(utm.GetBlock().RectQP[0].x, expected[0].first, 1e-3);
    EXPECT_NEAR(utm.GetBlock().RectQP[0].y, expected[0].second, 1e-3);
    EXPECT_NEAR(utm.GetBlock().RectQP[2].x, expected[1].first, 1e-3);
    EXPECT_NEAR(utm.GetBlock().RectQP[2].y, expected[1].second, 1e-3);
  }
  CoordInfo paper = plane;
  ASSERT_EQ(paper.ConvertToPaper(), 1);
  EXPECT_TRUE(paper.IsPaper());
  EXPECT_EQ(double(paper.GetBlock().PaperWidth), 800);  // 2000 m at 1:2500
  EXPECT_EQ(double(paper.GetBlock().PaperHeight), 600);
  EXPECT_EQ(double(paper.GetBlock().PaperOrigin.x), -8000);
  EXPECT_EQ(paper.ConvertToPaper(), 0);
}

TEST(CoordExtent, GridSquaresAndSheetsNameExtents) {
  const struct {
    const char16_t* text;
    int type;
    double scale;
    std::vector<double> rect;  // corner 0 and corner 2
  } cases[] = {
      {u"5339", kCoordDegrees, 200000, {139, 35 + 1.0 / 3, 140, 36}},
      {u"No.5339", kCoordDegrees, 200000, {139, 35 + 1.0 / 3, 140, 36}},
      {u"533946", kCoordDegrees, 25000, {139.75, 35 + 2.0 / 3, 139.875, 35.75}},
      {u"53394611", kCoordDegrees, 500, {139.7625, 35.675, 139.775, 35.68333333333333}},
      {u"533946113", kCoordDegrees, 250, {139.7625, 35.675 + 1.0 / 240, 139.76875, 35.68333333333333}},
      {u"09JE90TA", kCoordPlane, 250, {0, 0, 200, 150}},
      {u"図郭 09je903", kCoordPlane, 2500, {0, 0, 2000, 1500}},
  };
  for (const auto& c : cases) {
    CoordInfo ci = Plane(9, 0, 0, 1, 1);
    ASSERT_EQ(ci.SetFromMapSheetCode(c.text), 1);
    EXPECT_EQ(ci.GetBlock().Type, c.type);
    const CoordPoint* corners = c.type == kCoordDegrees ? ci.GetBlock().DegQP : ci.GetBlock().RectQP;
    ExpectNear({corners[0].x, corners[0].y, corners[2].x, corners[2].y}, c.rect, 1e-9);
    EXPECT_EQ(c.type == kCoordDegrees ? double(ci.GetBlock().DegScaleDenomi) : double(ci.GetBlock().RectScaleDenomi), c.scale);
  }
  // Seven digits are no grid square (nor a sheet); empty and null texts fail.
  CoordInfo ci = Plane(9, 0, 0, 1, 1);
  EXPECT_EQ(ci.SetFromMapSheetCode(u"5339461"), 0);
  EXPECT_EQ(ci.SetFromMapSheetCode(u""), 0);
  EXPECT_EQ(ci.SetFromMapSheetCode(nullptr), 0);
  // The 1250 sheet, asked for by its level, is the quarter holding (0, 0).
  ASSERT_EQ(ci.SetFromMapSheetCode(u"09je9033", 1250), 1);
  ExpectNear({ci.GetBlock().RectQP[0].x, ci.GetBlock().RectQP[0].y, ci.GetBlock().RectQP[2].x,
              ci.GetBlock().RectQP[2].y},
             {0, 0, 1000, 750}, 0);
  EXPECT_EQ(double(ci.GetBlock().RectScaleDenomi), 1250);
}

TEST(CoordView, GridUnitsBothWays) {
  CoordInfo paper = Paper(1000, 2000, 400, 300, 2500);
  CoordBlock b = paper.GetBlock();
  b.PaperResolution = b.PaperResolutionY = 250;
  paper.SetBlock(b);
  paper.Recompute();
  _FPOINT mm, grid, back;
  ASSERT_EQ(paper.CoordToPaperMm(_FPOINT(1010, 2020), mm), 1);
  EXPECT_NEAR(mm.x, 4, 1e-12);
  EXPECT_NEAR(mm.y, 8, 1e-12);
  ASSERT_EQ(paper.CoordToView(_FPOINT(1010, 2020), grid), 1);
  EXPECT_NEAR(grid.x, 1000, 1e-9);
  EXPECT_NEAR(grid.y, 2000, 1e-9);
  for (CoordInfo ci : {paper, Plane(9, -8000, -36000, -6000, -34500)}) {
    for (const _FPOINT& p : {_FPOINT(1010, 2020, 5), _FPOINT(-7000, -35000, -3)}) {
      ci.CoordToView(p, grid);
      ci.ViewToCoord(grid, back);
      EXPECT_NEAR(back.x, p.x, 1e-6);
      EXPECT_NEAR(back.y, p.y, 1e-6);
      EXPECT_NEAR(back.z, p.z, 1e-9);
    }
  }
  CoordInfo degrees = Plane(9, -8000, -36000, -6000, -34500);
  ASSERT_EQ(degrees.ConvertPlaneToDegrees(), 1);
  const _FPOINT p(139.7, 35.6);
  degrees.CoordToView(p, grid);
  degrees.ViewToCoord(grid, back);
  EXPECT_NEAR(back.x, p.x, 1e-9);
  EXPECT_NEAR(back.y, p.y, 1e-9);
  const tagRECT r{0, 0, 10, 20};
  QyDRect out;
  ASSERT_EQ(paper.ViewRectToCoord(r, out), 1);
  EXPECT_NEAR(out.x1, 1000, 1e-9);
  EXPECT_NEAR(out.y2, 2000 + 20.0 / 250 * 2.5, 1e-9);
}

TEST(CoordView, PointTexts) {
  CoordInfo plane = Plane(9, 0, 0, 10, 10);
  std::u16string first, second;
  ASSERT_EQ(plane.FormatPoint(_FPOINT(3000, -12000), &first, &second), 1);
  EXPECT_EQ(first, u"-12000.000");
  EXPECT_EQ(second, u"  3000.000");
  _FPOINT p;
  ASSERT_EQ(plane.ParsePoint(u"-12000", u"3000", p), 1);
  EXPECT_EQ(p.x, 3000);
  EXPECT_EQ(p.y, -12000);
  // A format that is not one number falls back to the default.
  ASSERT_EQ(plane.FormatPoint(_FPOINT(1, 2), &first, &second, u"%s%n"), 1);
  EXPECT_EQ(first, u"     2.000");
  ASSERT_EQ(plane.FormatPoint(_FPOINT(1, 2), &first, &second, u"%.1f m"), 1);
  EXPECT_EQ(first, u"2.0 m");
  CoordInfo degrees = Plane(9, -8000, -36000, -6000, -34500);
  degrees.ConvertPlaneToDegrees();
  ASSERT_EQ(degrees.FormatPoint(_FPOINT(-0.5, 35.25), &first, &second, u"%.3f"), 1);
  EXPECT_EQ(first, u"W0:30:00.000");
  EXPECT_EQ(second, u"N35:15:00.000");
  ASSERT_EQ(degrees.ParsePoint(first.c_str(), second.c_str(), p), 1);
  EXPECT_NEAR(p.x, -0.5, 1e-12);
  EXPECT_NEAR(p.y, 35.25, 1e-12);
  CoordInfo paper = Paper(0, 0, 10, 10, 100);
  ASSERT_EQ(paper.FormatPaperPoint(_FPOINT(1.5, 2.25), &first), 1);
  EXPECT_EQ(first, u"   1.50    2.25 (mm)");
  CoordInfo none;
  none.Block().Type = 0;
  EXPECT_EQ(none.FormatPoint(p, &first, &second), 0);
  EXPECT_EQ(none.ParsePoint(u"1", u"2", p), 0);
}

}  // namespace
