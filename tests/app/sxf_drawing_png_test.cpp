// An SXF drawing (fed by the stand-in SXF library) read into a project and
// drawn by the renderer: its lines in the colours of the drawing's colour
// table (predefined and user-defined), its text written where it stands. The
// bitmap is written as a PNG (to VELUNOR_SXF_PNG when that names a file).
// The hand-written survey plan read through the program's own SXF library
// component is drawn the same way (to VELUNOR_SXF_PLAN_PNG).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "tools/new_project.h"
#include "foundation/qy_codepage.h"
#include "layers/orv_layer.h"
#include "mapview/paint_orv_mgr_project.h"
#include "platform/plat_gdi.h"
#include "project/orv_mgr.h"
#include "render/paint/orv_paint.h"
#include "render/symbology/render_params.h"
#include "../exchange/cad/sxf_fake_drawing.h"

namespace {

using namespace sxf_make;

constexpr int kWidth = 1200, kHeight = 800;

int Red(uint32_t c) { return static_cast<int>(c >> 16 & 0xFF); }
int Green(uint32_t c) { return static_cast<int>(c >> 8 & 0xFF); }
int Blue(uint32_t c) { return static_cast<int>(c & 0xFF); }

// The project drawn at 1:1000 on a 96-dpi surface around (cx, cy) and saved
// as a PNG; X and Y give the pixel of a point in the project's units.
struct DrawnMap {
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  double cx = 0, cy = 0, perUnit = 0;
  int X(double x) const { return static_cast<int>((x - cx) * perUnit + kWidth / 2.0); }
  int Y(double y) const { return static_cast<int>(kHeight / 2.0 - (y - cy) * perUnit); }
  // The pixels within `radius` of a point that pass the test.
  template <class Test>
  int Count(double x, double y, int radius, Test test) const {
    int n = 0;
    for (int py = Y(y) - radius; py <= Y(y) + radius; ++py)
      for (int qx = X(x) - radius; qx <= X(x) + radius; ++qx)
        if (qx >= 0 && py >= 0 && qx < w && py < h && test(px[static_cast<size_t>(py * w + qx)] & 0xFFFFFF)) ++n;
    return n;
  }
};

// By default 317.5 units across 1200 pixels.
void DrawProject(OrvMgr* project, double cx, double cy, const std::string& png, DrawnMap* out,
                 double ground = kWidth / 96.0 * 25.4 / 1000 * 1000) {
  PaintOrvMgrProject adapter(project);
  HDC dc = PlatCreateSurfaceDC(kWidth, kHeight, 96);
  OrvPaint paint;
  const QyRotRect view{cx, cy, ground, ground * kHeight / kWidth, 0};
  const QyDRect client(0, 0, kWidth, kHeight);
  paint.Setup(nullptr, dc, {&adapter}, view, client, client, 0, 0, ground / (kWidth / 96.0 * 0.0254));
  EXPECT_EQ(1, paint.Paint());
  EXPECT_TRUE(PlatDcSavePng(dc, png.c_str()));
  EXPECT_TRUE(PlatDcReadPixels(dc, &out->px, &out->w, &out->h));
  DeleteDC(dc);
  out->cx = cx;
  out->cy = cy;
  out->perUnit = kWidth / ground;
}

// The PNG's path: the one the variable names, or one in the scratch folder.
std::string PngPath(const char* variable, const std::string& scratchPath) {
  const char* wanted = std::getenv(variable);
  return wanted && *wanted ? wanted : scratchPath;
}

class SxfDrawingPng : public SxfFakeTest {
 protected:
  void FeedDrawing() {
    fake.Table(kSxfTableLayers, 1, Layer(QyWideToMultiByteStr(u"道路", 932), 1));
    fake.Table(kSxfTableUserColours, 17, Colour(0, 128, 255));
    fake.Table(kSxfTableTextFonts, 1, Font("Gothic-12-4"));
    fake.Assembly(kSxfAssemblySheet, 1, Sheet("S", 3, 1, 0, 0));
    // Layer, colour code, line type, width code, two ends in paper mm.
    fake.Feature("LINE", 11, Line(1, 2, 1, 3, 20, 40, 200, 40));    // predefined 2: red
    fake.Feature("LINE", 12, Line(1, 3, 1, 3, 20, 80, 200, 80));    // predefined 3: green
    fake.Feature("LINE", 13, Line(1, 17, 1, 3, 20, 120, 200, 120));  // user colour 17
    // Colour 1 (black), font 1, 10 mm high, base point 1 (bottom left).
    fake.Feature("TEXT", 14, Text(1, 1, 1, QyWideToMultiByteStr(u"測点一", 932), 20, 160, 10, 30, 0, 0, 1, 1));
  }
};

TEST_F(SxfDrawingPng, LinesTakeTheDrawingsColoursAndTheTextIsWritten) {
  FeedDrawing();
  std::unique_ptr<OrvMgr> project(OrvNewProject());
  std::u16string message;
  ASSERT_EQ(ImportSxfDrawing(project.get(), plat::FromUtf8(drawing), 0, &message), 1)
      << std::string(message.begin(), message.end());
  ASSERT_NE(project->FindRenderParams(u"SXF"), nullptr) << "the layers' kind text finds the built-in set";
  OrvLayer* road = project->FindLayerInFolders(u"道路");
  ASSERT_NE(road, nullptr);
  const OrvArcRecord* first = road->GetArc(1, 0);
  ASSERT_NE(first, nullptr);
  // The drawing's first line, paper (20, 40), in the project's units.
  const double x0 = first->AP[0], y0 = first->AP[1];

  // Drawn around the drawing's middle.
  DrawnMap map;
  DrawProject(project.get(), x0 + 90, y0 + 60, PngPath("VELUNOR_SXF_PNG", scratch.Path("sxf.png")), &map);
  ASSERT_FALSE(map.px.empty());
  const std::vector<uint32_t>& px = map.px;
  const int w = map.w, h = map.h;
  auto X = [&](double x) { return map.X(x); };
  auto Y = [&](double y) { return map.Y(y); };
  // The colour most pixels of a short stretch of the line at paper y have.
  auto colourOn = [&](double paperY, auto test) {
    int hits = 0;
    for (int x = X(x0 + 60); x <= X(x0 + 120); ++x)
      for (int dy = -2; dy <= 2; ++dy) {
        const int y = Y(y0 + paperY - 40) + dy;
        if (y >= 0 && y < h && test(px[static_cast<size_t>(y * w + x)] & 0xFFFFFF)) {
          ++hits;
          break;
        }
      }
    return hits;
  };
  const int stretch = X(x0 + 120) - X(x0 + 60) + 1;
  auto red = [](uint32_t c) { return Red(c) > 200 && Green(c) < 80 && Blue(c) < 80; };
  auto green = [](uint32_t c) { return Green(c) > 200 && Red(c) < 80 && Blue(c) < 80; };
  auto user = [](uint32_t c) { return Red(c) < 60 && Green(c) > 90 && Green(c) < 170 && Blue(c) > 200; };
  EXPECT_GT(colourOn(40, red), stretch * 9 / 10);
  EXPECT_GT(colourOn(80, green), stretch * 9 / 10);
  EXPECT_GT(colourOn(120, user), stretch * 9 / 10);
  EXPECT_EQ(colourOn(40, green), 0);

  // The text: dark pixels right of and above its base point, none below.
  auto dark = [&](double xa, double ya, double xb, double yb) {
    int n = 0;
    for (int y = Y(y0 + yb - 40); y <= Y(y0 + ya - 40); ++y)
      for (int x = X(x0 + xa - 20); x <= X(x0 + xb - 20); ++x) {
        if (x < 0 || y < 0 || x >= w || y >= h) continue;
        const uint32_t c = px[static_cast<size_t>(y * w + x)] & 0xFFFFFF;
        if (Red(c) + Green(c) + Blue(c) < 300) ++n;
      }
    return n;
  };
  EXPECT_GT(dark(21, 160, 50, 170), 100) << "the text's glyphs";
  EXPECT_EQ(dark(21, 140, 50, 155), 0) << "nothing below the text's base line";
}

// A drawing of filled areas: a hatched square with a hole, a coloured strip
// and a raster sheet (a GeoTIFF made by gdal_translate) placed by its frame.
TEST_F(SxfDrawingPng, HatchedAndColouredAreasAndTheRasterSheetAreDrawn) {
  const std::string pgm = [] {
    std::string bytes = "P5\n40 20\n255\n";
    for (int i = 0; i < 800; ++i) bytes += static_cast<char>(i / 40 < 10 ? 40 : 120);
    return bytes;
  }();
  const std::string source = scratch.Write("sheet.pgm", pgm);
  ASSERT_EQ(std::system(("gdal_translate -q -of GTiff '" + source + "' '" + scratch.Path("sheet.tif") + "'").c_str()), 0);
  fake.Table(kSxfTableLayers, 1, Layer("AREA", 1));
  fake.Table(kSxfTableLayers, 2, Layer("SHEET", 1));
  // Curve 5: the square (20,20)-(120,120); curve 6 the hole (50,50)-(90,90);
  // curve 7 the strip (140,20)-(200,60).
  fake.Assembly(kSxfAssemblyCurve, 5, CurveHead(1, 1, 1, 1));
  fake.Feature("POLYLINE", 51, Polyline(1, 5, {20, 120, 120, 20, 20}, {20, 20, 120, 120, 20}));
  fake.Assembly(kSxfAssemblyCurve, 6, CurveHead(1, 1, 1, 0));
  fake.Feature("POLYLINE", 61, Polyline(1, 5, {50, 50, 90, 90, 50}, {50, 90, 90, 50, 50}));
  fake.Assembly(kSxfAssemblyCurve, 7, CurveHead(1, 1, 1, 0));
  fake.Feature("POLYLINE", 71, Polyline(1, 5, {140, 200, 200, 140, 140}, {20, 20, 60, 60, 20}));
  fake.Assembly(kSxfAssemblyFigure, 8, Figure("$$RASTER$$sheet.tif", 3));
  fake.Feature("POLYLINE", 81, Polyline(2, 5, {140, 140, 220, 220, 140}, {80, 120, 120, 80, 80}));
  fake.Assembly(kSxfAssemblySheet, 1, Sheet("S", 3, 1, 0, 0));
  fake.Feature("FILL_AREA_STYLE_HATCHING", 11, Hatching(1, 2, 2, 45, 5, {6}));
  fake.Feature("FILL_AREA_STYLE_COLOUR", 12, ColourFill(1, 4, 7, {}));
  fake.Feature("SFIG_LOCATE", 13, Locate(0, "$$RASTER$$sheet.tif", 0, 0, 0, 1, 1));

  std::unique_ptr<OrvMgr> project(OrvNewProject());
  std::u16string message;
  ASSERT_EQ(ImportSxfDrawing(project.get(), plat::FromUtf8(drawing), 0, &message), 1) << plat::ToUtf8(message);
  OrvLayer* areas = project->FindLayerInFolders(u"AREA-POL");
  ASSERT_NE(areas, nullptr);
  ASSERT_EQ(project->GetPictureCount(), 1) << "the raster sheet";
  // Paper (0, 0) in the project's units, from the square's first vertex.
  const OrvArcRecord* square = areas->GetArc(1, 0);
  ASSERT_NE(square, nullptr);
  const double x0 = square->AP[0] - 20, y0 = square->AP[1] - 20;

  DrawnMap map;
  DrawProject(project.get(), x0 + 120, y0 + 70, PngPath("VELUNOR_SXF_AREAS_PNG", scratch.Path("sxf-areas.png")), &map);
  ASSERT_FALSE(map.px.empty());
  const std::vector<uint32_t>& px = map.px;
  const int w = map.w, h = map.h;
  auto X = [&](double x) { return map.X(x); };
  auto Y = [&](double y) { return map.Y(y); };
  // How many pixels of the paper box pass the test.
  auto count = [&](double xa, double ya, double xb, double yb, auto test) {
    int n = 0;
    for (int y = Y(y0 + yb); y <= Y(y0 + ya); ++y)
      for (int x = X(x0 + xa); x <= X(x0 + xb); ++x)
        if (x >= 0 && y >= 0 && x < w && y < h && test(px[static_cast<size_t>(y * w + x)] & 0xFFFFFF)) ++n;
    return n;
  };
  auto hatch = [](uint32_t c) { return Red(c) > 200 && Green(c) < 80 && Blue(c) < 80; };
  auto white = [](uint32_t c) { return Red(c) > 240 && Green(c) > 240 && Blue(c) > 240; };
  auto grey = [](uint32_t c) { return Red(c) == Green(c) && Green(c) == Blue(c) && Red(c) > 20 && Red(c) < 140; };
  const int band = count(25, 25, 45, 115, [](uint32_t) { return true; });
  EXPECT_GT(count(25, 25, 45, 115, hatch), band / 20) << "the hatch lines of the square";
  EXPECT_LT(count(25, 25, 45, 115, hatch), band * 9 / 10) << "lines, not a solid fill";
  const int hole = count(55, 55, 85, 85, [](uint32_t) { return true; });
  EXPECT_GT(count(55, 55, 85, 85, white), hole * 9 / 10) << "the hole is left open";
  const int strip = count(145, 25, 195, 55, [](uint32_t) { return true; });
  EXPECT_LT(count(145, 25, 195, 55, white), strip / 2) << "the coloured strip is filled";
  const int sheet = count(145, 85, 215, 115, [](uint32_t) { return true; });
  EXPECT_GT(count(145, 85, 215, 115, grey), sheet / 2) << "the raster sheet's grey pixels";
}

// The survey plan through the program's own SXF library component: the
// user-coloured polyline, the green circle, the coloured area with its
// hole, the hatched area with its hole, the photo in its frame and the
// text, where the drawing puts them.
TEST_F(SxfDrawingPng, TheSurveyPlanReadByTheComponentIsDrawn) {
  SxfSetLibraryFolder(plat::FromUtf8(SXF_COMPONENT_FOLDER));
  std::unique_ptr<OrvMgr> project(OrvNewProject());
  std::u16string message;
  ASSERT_EQ(ImportSxfDrawing(project.get(), plat::FromUtf8(SXF_DATA_FOLDER "survey_plan.sfc"), 0, &message), 1)
      << plat::ToUtf8(message);
  EXPECT_EQ(message, u"");
  ASSERT_EQ(project->GetPictureCount(), 1);

  DrawnMap map;
  DrawProject(project.get(), 380, 300, PngPath("VELUNOR_SXF_PLAN_PNG", scratch.Path("sxf-plan.png")), &map, 800);
  ASSERT_FALSE(map.px.empty());
  auto count = [&](double x, double y, int radius, auto test) { return map.Count(x, y, radius, test); };
  auto user = [](uint32_t c) { return Red(c) < 60 && Green(c) > 90 && Green(c) < 170 && Blue(c) > 170; };
  auto green = [](uint32_t c) { return Green(c) > 200 && Red(c) < 80 && Blue(c) < 80; };
  auto white = [](uint32_t c) { return Red(c) > 240 && Green(c) > 240 && Blue(c) > 240; };
  auto orange = [](uint32_t c) { return Red(c) > 230 && Green(c) > 130 && Green(c) < 190 && Blue(c) < 60; };
  auto dark = [](uint32_t c) { return Red(c) + Green(c) + Blue(c) < 300; };
  EXPECT_GT(count(55, 165, 3, user), 0) << "the polyline in the user-defined colour";
  EXPECT_GT(count(270, 100, 3, green), 0) << "the circle's right end";
  EXPECT_EQ(count(250, 100, 3, green), 0) << "nothing in its middle";
  EXPECT_GT(count(515, 315, 4, user), 60) << "the coloured area";
  EXPECT_GT(count(550, 350, 6, white), 150) << "its hole left open";
  auto hatchGreen = [](uint32_t c) { return Green(c) > 150 && Red(c) < 120 && Blue(c) < 120; };
  EXPECT_GT(count(665, 370, 8, hatchGreen), 10) << "the hatch lines of the half-round area";
  EXPECT_EQ(count(700, 325, 6, hatchGreen), 0) << "the hatch's hole has none";
  EXPECT_GT(count(42, 420, 3, orange), 40) << "the photo in its frame";
  EXPECT_GT(count(30, 52, 6, dark), 10) << "the text 測点一";
}

// The AP202 form of the survey plan: besides its curves and areas, the
// linear dimension, the label's leader, the balloon's circle and the
// externally hatched square, drawn where the drawing puts them.
TEST_F(SxfDrawingPng, TheAp202SurveyPlanReadByTheComponentIsDrawn) {
  SxfSetLibraryFolder(plat::FromUtf8(SXF_COMPONENT_FOLDER));
  std::unique_ptr<OrvMgr> project(OrvNewProject());
  std::u16string message;
  ASSERT_EQ(ImportSxfDrawing(project.get(), plat::FromUtf8(SXF_DATA_FOLDER "survey_plan.p21"), 0, &message), 1)
      << plat::ToUtf8(message);

  DrawnMap map;
  DrawProject(project.get(), 380, 300, PngPath("VELUNOR_SXF_P21_PNG", scratch.Path("sxf-p21.png")), &map, 800);
  ASSERT_FALSE(map.px.empty());
  auto count = [&](double x, double y, int radius, auto test) { return map.Count(x, y, radius, test); };
  auto red = [](uint32_t c) { return Red(c) > 200 && Green(c) < 90 && Blue(c) < 90; };
  auto user = [](uint32_t c) { return Red(c) < 60 && Green(c) > 90 && Green(c) < 170 && Blue(c) > 170; };
  auto white = [](uint32_t c) { return Red(c) > 240 && Green(c) > 240 && Blue(c) > 240; };
  EXPECT_GT(count(60, 500, 2, red), 0) << "the dimension line";
  EXPECT_GT(count(110, 490, 2, red), 0) << "its second projection line";
  EXPECT_GT(count(265, 510, 2, red), 0) << "the label's leader";
  EXPECT_GT(count(360, 525, 2, red), 0) << "the balloon's circle, right end";
  auto drawn = [](uint32_t c) { return Red(c) < 230 || Green(c) < 230 || Blue(c) < 230; };
  EXPECT_GT(count(550, 500, 8, drawn), 10) << "the lines of the externally defined hatch";
  EXPECT_LT(count(550, 500, 8, drawn), 17 * 17 / 2) << "lines, not a solid fill";
  EXPECT_GT(count(515, 315, 4, user), 60) << "the coloured area";
  EXPECT_GT(count(550, 350, 6, white), 150) << "its hole left open";
}

}  // namespace

namespace {

// A drawing as surveying programs write it, read through the program's own
// SXF library component: feature mode with no layer, colour or font table
// and no sheet, every element inside composite figures. The survey's partial
// figure (ground millimetres, placed at 1:500 with its origin at (100, 80) mm)
// holds the blue boundary, the texts '(m)' and '(1)' and three red stakes
// placed inside it; one more stake, twice as large and turned, stands on the
// paper at (250, 100) mm. On paper a millimetre is a metre.
TEST_F(SxfDrawingPng, AFeatureModeDrawingOfPlacedFiguresIsDrawnWhereTheFileSays) {
  SxfSetLibraryFolder(plat::FromUtf8(SXF_COMPONENT_FOLDER));
  std::unique_ptr<OrvMgr> project(OrvNewProject());
  std::u16string message;
  ASSERT_EQ(ImportSxfDrawing(project.get(), plat::FromUtf8(SXF_DATA_FOLDER "feature_mode_plan.sfc"), 0, &message), 1)
      << plat::ToUtf8(message);
  OrvLayer* survey = project->FindLayerInFolders(u"1");
  OrvLayer* stakes = project->FindLayerInFolders(u"2");
  ASSERT_NE(survey, nullptr) << "the layers are titled with their numbers";
  ASSERT_NE(stakes, nullptr);
  EXPECT_EQ(stakes->GetCount(kOrvKindArc, 0), 4 * 3) << "four stakes of a circle and two lines";
  ASSERT_EQ(survey->GetCount(kOrvKindPoint, 0), 2) << "both texts that begin with '('";
  OrvDb* texts = survey->GetKindDb(kOrvKindPoint);
  char16_t text[16] = {};
  texts->GetCellText(texts->FindField(u"Text"), 1, text, 15, 0);
  EXPECT_EQ(std::u16string(text), u"(m)");
  EXPECT_NEAR(survey->GetPoint(1, 0)->P[0], 150, 1e-9);
  EXPECT_NEAR(survey->GetPoint(1, 0)->P[1], 110, 1e-9);

  DrawnMap map;
  DrawProject(project.get(), 175, 110, PngPath("VELUNOR_SXF_FEATURE_PNG", scratch.Path("sxf-feature.png")), &map, 300);
  ASSERT_FALSE(map.px.empty());
  auto count = [&](double x, double y, int radius, auto test) { return map.Count(x, y, radius, test); };
  auto red = [](uint32_t c) { return Red(c) > 200 && Green(c) < 90 && Blue(c) < 90; };
  auto blue = [](uint32_t c) { return Blue(c) > 200 && Red(c) < 90 && Green(c) < 90; };
  auto dark = [](uint32_t c) { return Red(c) + Green(c) + Blue(c) < 300; };
  EXPECT_GT(count(150, 80, 2, blue), 0) << "the boundary's lower side";
  EXPECT_GT(count(200, 110, 2, blue), 0) << "its right side";
  EXPECT_EQ(count(150, 110, 20, blue), 0) << "nothing inside it";
  for (const auto& [x, y] : {std::pair{100.0, 80.0}, {200.0, 80.0}, {200.0, 140.0}}) {
    EXPECT_GT(count(x + 1.5, y, 2, red), 0) << "a stake's circle at " << x << ", " << y;
    EXPECT_GT(count(x, y, 1, red), 0) << "its cross";
  }
  EXPECT_EQ(count(100, 140, 8, red), 0) << "no stake on the fourth corner";
  EXPECT_GT(count(250 + 3 * std::cos(0.3), 100 + 3 * std::sin(0.3), 2, red), 0) << "the large stake's circle";
  EXPECT_GT(count(250 + 2.8, 100 + 2.8, 2, red), 0) << "its cross turned by 45 degrees";
  EXPECT_EQ(count(254, 100, 1, red), 0) << "not along the paper's axes";
  EXPECT_GT(count(150, 110, 8, dark), 5) << "the text (m)";
  EXPECT_GT(count(204, 145, 10, dark), 5) << "the text (1)";
}

}  // namespace
