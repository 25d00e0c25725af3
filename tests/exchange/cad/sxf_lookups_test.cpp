// The SXF reader's code lookups, special figure names, curve tessellation,
// point store and built-in symbology table, without a library.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <fstream>
#include <sstream>

#include "exchange/cad/sxf_import.h"
#include "exchange/cad/sxf_render_set.h"
#include "render/symbology/render_params.h"
#include "sxf_fake_drawing.h"

namespace {

using namespace sxf_make;

TEST(SxfLookups, ColoursWidthsAndAlignments) {
  SxfImport reader;
  reader.userColours[17] = {10, 20, 30};
  reader.userColours[18] = {255, 255, 255};
  reader.lineWidths[10] = 0.6;
  EXPECT_EQ(reader.GetColor(2), 0x0000FFu);
  EXPECT_EQ(reader.GetColor(4), 0xFF0000u);
  EXPECT_EQ(reader.GetColor(9), 192u | 0u << 8 | 128u << 16);
  EXPECT_EQ(reader.GetColor(8), 0u) << "white to black";
  EXPECT_EQ(reader.GetColor(18), 0u) << "a user white too";
  EXPECT_EQ(reader.GetColor(15), 0xC0C0C0u) << "light grey stays";
  EXPECT_EQ(reader.GetColor(17), 10u | 20u << 8 | 30u << 16);
  EXPECT_EQ(reader.GetColor(99), 0u);
  reader.SetWhiteToBlack(0);
  EXPECT_EQ(reader.GetColor(8), 0xFFFFFFu);
  EXPECT_EQ(reader.GetColor(18), 0xFFFFFFu);

  EXPECT_DOUBLE_EQ(reader.GetLineWidth(1), 0.13);
  EXPECT_DOUBLE_EQ(reader.GetLineWidth(9), 2.0);
  EXPECT_DOUBLE_EQ(reader.GetLineWidth(10), 0.6);
  EXPECT_DOUBLE_EQ(reader.GetLineWidth(11), 0.0);

  const int expected[] = {8, 9, 10, 4, 5, 6, 0, 1, 2};
  for (int base = 1; base <= 9; ++base) EXPECT_EQ(SxfImport::MapTextAlign(base), expected[base - 1]) << base;
  EXPECT_EQ(SxfImport::MapTextAlign(12), 12);
}

TEST(SxfLookups, PaperSizes) {
  struct Case {
    int paper, orientation, width, height;
    double wantWidth, wantHeight;
  } cases[] = {{1, 0, 0, 0, 594, 841}, {1, 1, 0, 0, 841, 594}, {0, 1, 0, 0, 1189, 841},
               {4, 0, 0, 0, 210, 297}, {7, 0, 500, 300, 500, 300}};
  for (const Case& c : cases) {
    SxfFigure sheet;
    sheet.paperSize = c.paper;
    sheet.orientation = c.orientation;
    sheet.width = c.width;
    sheet.height = c.height;
    double w = 0, h = 0;
    SxfImport::PaperSizeOf(sheet, &w, &h);
    EXPECT_EQ(w, c.wantWidth) << c.paper;
    EXPECT_EQ(h, c.wantHeight) << c.paper;
  }
}

TEST(SxfLookups, SpecialFigureNames) {
  double rect[4] = {};
  double scale = 0;
  std::u16string code;
  ASSERT_EQ(SxfImport::ParseDmName(u"map_DM_2500_100_200_300_400_X1", rect, &scale, &code), 1);
  EXPECT_EQ(scale, 2500);
  EXPECT_EQ(rect[0], 200);
  EXPECT_EQ(rect[1], 100);
  EXPECT_EQ(rect[2], 400);
  EXPECT_EQ(rect[3], 300);
  EXPECT_EQ(code, u"X1");
  EXPECT_EQ(SxfImport::ParseDmName(u"map_DM_2500_100_200_300_400", rect, &scale, &code), 0);
  EXPECT_EQ(SxfImport::ParseDmName(u"map_DM_750_1_2_3_4_X", rect, &scale, &code), 0);

  std::u16string name;
  double height = -1;
  EXPECT_EQ(SxfImport::ParseContourFigure(u"$$CONTOUR$$12.5$等高線A", &name, &height), 1);
  EXPECT_EQ(height, 12.5);
  EXPECT_EQ(name, u"等高線A");
  EXPECT_EQ(SxfImport::ParseContourFigure(u"$$CONTOUR$$12.5", &name, &height), 0);
  EXPECT_EQ(height, 12.5);
  EXPECT_EQ(name, u"$$CONTOUR$$12.5");
  EXPECT_EQ(SxfImport::ParseContourFigure(u"$$ATRU$$a$谷線$等高線$35", &name, &height), 1);
  EXPECT_EQ(name, u"谷線");
  EXPECT_EQ(height, 35);
  EXPECT_EQ(SxfImport::ParseContourFigure(u"部品", &name, &height), 0);
  EXPECT_EQ(name, u"部品");
  EXPECT_EQ(height, 0);

  std::u16string copy;
  EXPECT_EQ(SxfImport::IsBackgroundColorFigure(u"$$ATRU$$a$背景色$1$2", &copy), 1);
  EXPECT_EQ(copy, u"$$ATRU$$a$背景色$1$2");
  EXPECT_EQ(SxfImport::IsBackgroundColorFigure(u"$$ATRU$$a$背景色$1", &copy), 0);
}

// Curves read straight from structures at the library's offsets.
TEST(SxfCurves, ArcsSplinesAndPolylines) {
  SxfImport reader;
  reader.SetCoordinateSettings(1000, 1, 0, 0, 0, 9);
  QyArray<_FPOINT> points, parameters;
  // Clockwise from 90 to 0 degrees: through 45, its middle parameter there.
  ASSERT_EQ(reader.ReadArc(Arc(1, 0, 0, 10, 1, 90, 0).bytes.data(), points, parameters), 1);
  ASSERT_EQ(parameters.GetSize(), 3);
  EXPECT_NEAR(parameters[1].x, 10 * std::sqrt(0.5), 1e-9);
  EXPECT_NEAR(parameters[1].y, 10 * std::sqrt(0.5), 1e-9);
  EXPECT_NEAR(points[0].y, 10, 1e-9);
  EXPECT_NEAR(points[points.GetSize() - 1].x, 10, 1e-9);
  EXPECT_EQ(points.GetSize(), 17) << "16 segments at the least";
  // Clockwise from 0 to 90 degrees: the long way round through 225.
  ASSERT_EQ(reader.ReadArc(Arc(1, 0, 0, 10, 1, 0, 90).bytes.data(), points, parameters), 1);
  EXPECT_NEAR(points[0].x, 10, 1e-9);
  EXPECT_NEAR(points[points.GetSize() - 1].y, 10, 1e-9);
  EXPECT_NEAR(parameters[0].x, 10, 1e-9);
  EXPECT_NEAR(parameters[1].x, -10 * std::sqrt(0.5), 1e-9);
  EXPECT_NEAR(parameters[1].y, -10 * std::sqrt(0.5), 1e-9);
  // Counter-clockwise across 0 degrees, from 270 to 90.
  ASSERT_EQ(reader.ReadArc(Arc(1, 0, 0, 10, 0, 270, 90).bytes.data(), points, parameters), 1);
  EXPECT_NEAR(parameters[1].x, 10, 1e-9);
  EXPECT_NEAR(parameters[1].y, 0, 1e-9);

  EXPECT_EQ(reader.ReadSpline(Spline(1, {0, 1}, {0, 1}).bytes.data(), points, parameters), 0);
  EXPECT_EQ(reader.ReadSpline(Spline(1, {0, 1, 2}, {0, 1, 0}).bytes.data(), points, parameters), 0);
  EXPECT_EQ(points.GetSize(), 0);
  ASSERT_EQ(reader.ReadSpline(Spline(1, {0, 1, 2, 3}, {0, 1, 1, 0}).bytes.data(), points, parameters), 1);
  EXPECT_EQ(points.GetSize(), 11);
  EXPECT_EQ(parameters.GetSize(), 4);
  EXPECT_NEAR(points[5].x, 1.5, 1e-12) << "the midpoint of the Bezier segment";
  EXPECT_NEAR(points[5].y, 0.75, 1e-12);
  ASSERT_EQ(reader.ReadSpline(Spline(1, {0, 1, 2, 3, 4, 5, 6}, {0, 1, 1, 0, 1, 1, 0}).bytes.data(), points,
                              parameters), 1);
  EXPECT_EQ(points.GetSize(), 21) << "two segments share a point";

  ASSERT_EQ(reader.ReadPolyline(Polyline(1, 5, {1, 2, 3}, {4, 5, 6}).bytes.data(), points), 1);
  EXPECT_EQ(points.GetSize(), 3);
  EXPECT_EQ(reader.ReadPolyline(Polyline(1, 1, {1, 2, 3}, {4, 5, 6}).bytes.data(), points), 0);

  reader.SetCoordinateSettings(1000, 0.001, 0, 0, 0, 9);
  EXPECT_EQ(reader.SegmentCount(1.505, 0, 6.283185307179586), 150);
  EXPECT_EQ(reader.SegmentCount(0.1, 0, 6.283185307179586), 16);
  EXPECT_EQ(reader.SegmentCount(1e9, 0, 1), 180);
}

TEST(SxfCurves, EllipsesAndClothoids) {
  SxfImport reader;
  reader.SetCoordinateSettings(1000, 1, 0, 0, 0, 9);
  QyArray<_FPOINT> points, parameters;
  // An ellipse of radii 10 and 5 turned by 90 degrees.
  SxfStruct ellipse(56);
  ellipse.Double(16, 0).Double(24, 0).Double(32, 10).Double(40, 5).Double(48, 90);
  ASSERT_EQ(reader.ReadEllipse(ellipse.bytes.data(), points, parameters), 1);
  EXPECT_NEAR(points[0].x, 0, 1e-9);
  EXPECT_NEAR(points[0].y, 10, 1e-9);
  for (int i = 0; i < points.GetSize(); ++i)
    EXPECT_NEAR(std::pow(points[i].y / 10, 2) + std::pow(points[i].x / 5, 2), 1, 1e-9) << i;
  EXPECT_GT(points[1].x, 0) << "clockwise from the end of the first axis";
  ASSERT_EQ(parameters.GetSize(), 4);
  EXPECT_NEAR(parameters[2].x, 5, 1e-9);
  EXPECT_NEAR(parameters[2].y, 0, 1e-9);

  // A quarter of an unturned ellipse, counter-clockwise from 0 to 90.
  SxfStruct arc(80);
  arc.Double(32, 10).Double(40, 5).Int(48, 0).Double(56, 0).Double(64, 0).Double(72, 90);
  ASSERT_EQ(reader.ReadEllipseArc(arc.bytes.data(), points, parameters), 1);
  EXPECT_NEAR(points[0].x, 10, 1e-9);
  EXPECT_NEAR(points[points.GetSize() - 1].x, 0, 1e-9);
  EXPECT_NEAR(points[points.GetSize() - 1].y, 5, 1e-9);
  ASSERT_EQ(parameters.GetSize(), 6);
  EXPECT_NEAR(parameters[4].y, 5, 1e-9) << "the last tessellated point";

  // A clothoid of parameter 10 from length 0 to 10: the Fresnel integrals of
  // t^2 / 2 from 0 to 1, scaled by 10.
  SxfStruct clothoid(72);
  clothoid.Double(16, 100).Double(24, 200).Double(32, 10).Int(40, 0).Double(48, 0).Double(56, 0).Double(64, 10);
  ASSERT_EQ(reader.ReadClothoid(clothoid.bytes.data(), points), 1);
  ASSERT_EQ(points.GetSize(), 58) << "57 steps of about a degree";
  EXPECT_EQ(points[0].x, 100);
  EXPECT_EQ(points[0].y, 200);
  EXPECT_NEAR(points[57].x, 100 + 9.752876881993583, 1e-5);
  EXPECT_NEAR(points[57].y, 200 + 1.6371404737752912, 1e-5);
  clothoid.Int(40, 1);
  ASSERT_EQ(reader.ReadClothoid(clothoid.bytes.data(), points), 1);
  EXPECT_NEAR(points[57].y, 200 - 1.6371404737752912, 1e-5) << "direction 1 mirrors it";
  // Wound far beyond any drawing (a span of some 57 million degrees): drawn
  // with 10,000 coarser steps, from its base, not a step per degree.
  clothoid.Double(64, 1e7);
  ASSERT_EQ(reader.ReadClothoid(clothoid.bytes.data(), points), 1);
  EXPECT_EQ(points.GetSize(), 10001);
  EXPECT_EQ(points[0].x, 100);
  clothoid.Double(32, 0);
  EXPECT_EQ(reader.ReadClothoid(clothoid.bytes.data(), points), 0);
  EXPECT_EQ(points.GetSize(), 0);
}

TEST(SxfPointStore, IndexesOfAppendedPoints) {
  SxfImport reader;
  reader.pointStore = std::make_unique<QyDataBufFile<_FPOINT>>();
  ASSERT_TRUE(reader.pointStore->IsOpen());
  QyArray<_FPOINT> three, two, back;
  for (int i = 0; i < 3; ++i) three.Add(_FPOINT(i, i, i));
  for (int i = 0; i < 2; ++i) two.Add(_FPOINT(10 + i, 0));
  EXPECT_EQ(reader.AppendPoints(three), 0);
  EXPECT_EQ(reader.AppendPoints(two), 3);
  EXPECT_EQ(reader.AppendPoints(nullptr, 0), 5);
  EXPECT_EQ(reader.CurrentPointIndex(), 5);
  EXPECT_EQ(reader.ReadPoints(4, 3, back), 1);
  EXPECT_EQ(back[0].x, 11);
  EXPECT_EQ(reader.WritePoints(1, two), 1);
  EXPECT_EQ(reader.ReadPoints(0, 3, back), 3);
  EXPECT_EQ(back[1].x, 10);
  EXPECT_EQ(back[2].x, 11);
}

TEST(SxfRenderSet, TheBuiltInTableGivesThePensBrushesAndPatterns) {
  std::ifstream file(VELUNOR_SOURCE_DIR "/resources/RenderParams/SXF_RENDER.txt", std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  RenderParams set;
  ASSERT_EQ(SxfParseRenderTable(text.str(), &set), 22 + 18 + 7);
  ASSERT_EQ(set.GetArcPenCount(), 22);
  const ArcPen& fallback = set.ArcPens()[0].Rec;
  EXPECT_EQ(std::u16string(fallback.Caption), u"Default");
  EXPECT_EQ(fallback.Range0, INT_MIN);
  EXPECT_EQ(fallback.Range1, INT_MAX);
  const ArcPen& triple = set.ArcPens()[16].Rec;
  EXPECT_EQ(std::u16string(triple.Caption), u"double-dashed triplicate-dotted");
  EXPECT_EQ(triple.Style, 0x11007u);
  ASSERT_EQ(triple.DashCount, 10);
  const float dashes[] = {6, 1.5, 6, 1.5, 0.25, 1.5, 0.25, 1.5, 0.25, 1.5};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(triple.DashStyle[i], dashes[i]) << i;
  EXPECT_EQ(std::u16string(set.ArcPens()[20].Rec.Caption), u"一点鎖線(短)");
  EXPECT_EQ(set.ArcPens()[20].Rec.Style, 0x10007u);
  ASSERT_EQ(set.GetPolBrushCount(), 18);
  EXPECT_EQ(std::u16string(set.PolBrushes()[8].Rec.Caption), u"レンガ");
  EXPECT_EQ(set.PolBrushes()[11].Rec.Color, 192u | 220u << 8 | 192u << 16);
  EXPECT_EQ(set.PolBrushes()[12].Rec.Caption[0], 0) << "codes 21 to 26 have no caption";
  ASSERT_EQ(set.GetPntPatCount(), 7);
  EXPECT_EQ(std::u16string(set.PntPats()[6].Rec.Caption), u"X");

  RenderParams broken;
  EXPECT_EQ(SxfParseRenderTable("ArcPen\tA\t1\t1\t0x1000\nArcPen\tB\tone\t1\t0\n", &broken), -1);
}

}  // namespace
