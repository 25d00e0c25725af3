// A DXF drawing read into a project the way a new project takes its CAD
// base, then drawn by the renderer into a bitmap: the lines, curves and
// blocks of the ezdxf sample drawing appear where the drawing puts them, in
// the drawing's colours, the paper between them stays empty, and the texts
// are written where they stand. The bitmaps are written as PNGs (to
// VELUNOR_DXF_PNG and, for the texts, VELUNOR_DXF_PNG with "-texts" before
// its extension, when that names a file).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../support/test_scratch.h"
#include "../exchange/ogr_table.h"
#include "exchange/cad/cad_resource_folder.h"
#include "exchange/cad/dxf_project_import.h"
#include "mapview/paint_orv_mgr_project.h"
#include "platform/plat_gdi.h"
#include "project/orv_mgr.h"
#include "render/paint/orv_paint.h"
#include "render/symbology/render_params.h"

namespace {

constexpr int kWidth = 1200, kHeight = 600;

// One paint of the project around a centre, ground metres across the width.
struct DrawnView {
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  double cx = 0, cy = 0, ground = 0;

  int DeviceX(double x) const { return static_cast<int>((x - cx) * kWidth / ground + kWidth / 2.0); }
  int DeviceY(double y) const { return static_cast<int>(kHeight / 2.0 - (y - cy) * kWidth / ground); }
  uint32_t At(int x, int y) const { return px[static_cast<size_t>(y * w + x)] & 0xFFFFFF; }
  // True when a pixel within 2 of the map point passes the test.
  bool Near(double x, double y, const std::function<bool(uint32_t)>& test) const {
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        const int X = DeviceX(x) + dx, Y = DeviceY(y) + dy;
        if (X >= 0 && Y >= 0 && X < w && Y < h && test(At(X, Y))) return true;
      }
    return false;
  }
  // Dark pixels in the map rectangle.
  int DarkIn(double x0, double y0, double x1, double y1) const {
    int n = 0;
    for (int Y = DeviceY(y1); Y <= DeviceY(y0); ++Y)
      for (int X = DeviceX(x0); X <= DeviceX(x1); ++X) {
        if (X < 0 || Y < 0 || X >= w || Y >= h) continue;
        const uint32_t c = At(X, Y);
        if ((c & 0xFF) + (c >> 8 & 0xFF) + (c >> 16 & 0xFF) < 300) ++n;
      }
    return n;
  }
};

// Pixels as the surface reads them out: 0xRRGGBB.
int Red(uint32_t c) { return static_cast<int>(c >> 16 & 0xFF); }
int Green(uint32_t c) { return static_cast<int>(c >> 8 & 0xFF); }
int Blue(uint32_t c) { return static_cast<int>(c & 0xFF); }
bool Reddish(uint32_t c) { return Red(c) > 150 && Green(c) < 110 && Blue(c) < 110; }
bool Greenish(uint32_t c) { return Green(c) > 150 && Red(c) < 110 && Blue(c) < 110; }
bool Yellowish(uint32_t c) { return Red(c) > 150 && Green(c) > 150 && Blue(c) < 110; }
bool NotWhite(uint32_t c) { return c != 0xFFFFFF; }

class DxfDrawingPng : public ::testing::Test {
 protected:
  void SetUp() override {
    previousFolder_ = CadSetResourceFolder(plat::FromUtf8(VELUNOR_SOURCE_DIR "/resources/"));
    const std::string dxf = scratch_.Path("sample.dxf");
    int status = 0;
    RunCommand("/usr/bin/python3 '" VELUNOR_SOURCE_DIR "/tests/data/cad/dxf_ezdxf_sample.py' '" + dxf + "' 2>&1",
               &status);
    ASSERT_EQ(status, 0) << "ezdxf could not write the drawing";
    int code = 0;
    ASSERT_EQ(DxfImportIntoProject(&project_, plat::FromUtf8(dxf), 9, &code), 1) << code;
  }
  void TearDown() override { CadSetResourceFolder(previousFolder_); }

  DrawnView Draw(double cx, double cy, double ground, const std::string& png) {
    PaintOrvMgrProject adapter(&project_);
    HDC dc = PlatCreateSurfaceDC(kWidth, kHeight, 96);
    OrvPaint paint;
    const double scale = ground / (kWidth / 96.0 * 0.0254);
    const QyRotRect view{cx, cy, ground, ground * kHeight / kWidth, 0};
    const QyDRect client(0, 0, kWidth, kHeight);
    paint.Setup(nullptr, dc, {&adapter}, view, client, client, 0, 0, scale);
    DrawnView drawn;
    drawn.cx = cx, drawn.cy = cy, drawn.ground = ground;
    EXPECT_EQ(1, paint.Paint());
    EXPECT_TRUE(PlatDcSavePng(dc, png.c_str()));
    EXPECT_TRUE(PlatDcReadPixels(dc, &drawn.px, &drawn.w, &drawn.h));
    DeleteDC(dc);
    return drawn;
  }
  std::string PngPath(const std::string& suffix) {
    const char* wanted = std::getenv("VELUNOR_DXF_PNG");
    if (!wanted || !*wanted) return scratch_.Path("sample" + suffix + ".png");
    std::string path = wanted;
    const size_t dot = path.rfind('.');
    return dot == std::string::npos ? path + suffix : path.substr(0, dot) + suffix + path.substr(dot);
  }

  TestScratch scratch_;
  OrvMgr project_{1};
  std::u16string previousFolder_;
};

TEST_F(DxfDrawingPng, SampleDrawingIsDrawnWhereItLiesInItsColours) {
  ASSERT_GE(project_.GetLayerCount(), 8);
  // The built-in set of the reader's layers, with the drawing's own line
  // types appended from class code 101.
  RenderParams* set = project_.FindRenderParams(u"DXF");
  ASSERT_NE(set, nullptr);
  EXPECT_GT(set->GetArcPenCount(), 25);
  ASSERT_NE(set->FindArcPen(101, 1, nullptr), nullptr);

  // The drawing spans x -5 to 905 and y -5 to 215 (metres in zone 9).
  const DrawnView v = Draw(450, 105, 960, PngPath(""));
  EXPECT_TRUE(v.Near(50, 60, Reddish));       // the LINE of colour 1
  EXPECT_FALSE(v.Near(50, 60, Greenish));
  EXPECT_TRUE(v.Near(210, 200, Greenish));    // the circle of colour 3, east point
  EXPECT_TRUE(v.Near(190, 200, Greenish));    // and its west point
  EXPECT_TRUE(v.Near(50, 25.125, Yellowish));  // the long line of LINES, by layer (colour 2)
  EXPECT_TRUE(v.Near(255, 200, NotWhite));    // the 350-10 degree arc on CURVES
  EXPECT_TRUE(v.Near(902, 3, NotWhite));      // the nested block's line
  EXPECT_FALSE(v.Near(600, 150, NotWhite));   // empty paper
  EXPECT_FALSE(v.Near(50, 60, Yellowish));    // the red line is not drawn by layer
}

TEST_F(DxfDrawingPng, TextsAreWrittenWhereTheyStand) {
  // 60 m across: 20 pixels a metre; a text 2 units high at the layer's
  // 1:1000 is about 40 pixels high at this scale.
  const DrawnView v = Draw(815, 12, 60, PngPath("-texts"));
  // "ABC" stands on its insertion point (800, 10), bottom left; the mark of
  // the point lies within a quarter of a metre of it.
  const int abc = v.DarkIn(800.5, 10, 805, 12);
  // The MTEXT "境界" hangs from (800, 20), top left, "杭" on the next line.
  const int boundary = v.DarkIn(800.5, 17.5, 806, 20);
  const int pile = v.DarkIn(800.5, 15, 803, 17.4);
  EXPECT_GT(abc, 40);
  EXPECT_GT(boundary, 40);
  EXPECT_GT(pile, 20);
  // Paper beside the texts stays white.
  EXPECT_EQ(v.DarkIn(820, 10, 826, 20), 0);
  // Under the texts' insertion points there is nothing written.
  EXPECT_EQ(v.DarkIn(800.5, 8, 805, 9.2), 0);
}

// A dimension drawn from its picture block and an MLINE with its style's
// caps (the entity sweep's drawing, written by ezdxf), drawn by the
// renderer: the extension lines, the dimension line and its text, and the
// MLINE's two element lines, its square start and round end, are there.
TEST_F(DxfDrawingPng, DimensionsAndMLinesAreDrawn) {
  int status = 0;
  RunCommand("/usr/bin/python3 '" VELUNOR_SOURCE_DIR "/tests/data/cad/dxf_entity_sweep.py' '" + scratch_.Path() +
                 "' 2>&1",
             &status);
  ASSERT_EQ(status, 0) << "ezdxf could not write the drawing";
  int code = 0;
  ASSERT_EQ(DxfImportIntoProject(&project_, plat::FromUtf8(scratch_.Path("entities.dxf")), 9, &code), 1) << code;
  // The linear dimension from (200, 0) to (212, 0), its line at y 3.
  const DrawnView d = Draw(206, 2, 16, PngPath("-dimension"));
  EXPECT_GT(d.DarkIn(199.9, 0.5, 200.1, 2.8), 20);   // the first extension line
  EXPECT_GT(d.DarkIn(211.9, 0.5, 212.1, 2.8), 20);   // the second
  EXPECT_GT(d.DarkIn(201, 2.9, 203, 3.1), 20);       // the dimension line
  EXPECT_GT(d.DarkIn(204.5, 3.2, 207.5, 4.2), 100);  // its text above it
  EXPECT_EQ(d.DarkIn(202, 4.6, 210, 5.5), 0);         // paper above the text
  // The MLINE of style CAPS from (100, 120) by (106, 121) to (109, 126):
  // elements 0.5 either side, a square start, a round end.
  const DrawnView m = Draw(105, 123, 14, PngPath("-mline"));
  EXPECT_GT(m.DarkIn(101, 120.2, 104, 120.9), 20);   // the upper element line
  EXPECT_GT(m.DarkIn(101, 119.1, 104, 119.8), 20);   // the lower one
  EXPECT_GT(m.DarkIn(99.85, 119.6, 100.15, 120.4), 5);  // the square start
  EXPECT_GT(m.DarkIn(109, 126.05, 110, 127), 5);     // the round end beyond the last vertex
}

}  // namespace
