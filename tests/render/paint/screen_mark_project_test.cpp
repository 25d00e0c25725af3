// The mark project: the layer nearest in size to a third of the target,
// its place by the nine alignments, its arcs at print scale, and when the
// lines go through GDI.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../../support/dc_pixels.h"
#include "graphics/qy_gdi_lib.h"
#include "paint_project_fixture.h"
#include "render/paint/screen_mark_project.h"

namespace {

using test_support::PixelAt;

// A plane layer whose extent is (0, 0)-(w, h) metres with one arc along it.
void MakeLayer(OrvLayer& layer, double w, double h, std::vector<_FPOINT> arc) {
  CoordBlock block = layer.GetBlock();
  block.Type = kCoordPlane;
  block.RectQP[0] = _FPOINT(0, 0, 0);
  block.RectQP[1] = _FPOINT(0, h, 0);
  block.RectQP[2] = _FPOINT(w, h, 0);
  block.RectQP[3] = _FPOINT(w, 0, 0);
  layer.SetBlock(block);
  layer.Recompute();
  if (!arc.empty()) AddArcToLayer(layer, arc);
}

}  // namespace

TEST(ScreenMarkProject, PrintScaleAndTheNineAlignments) {
  EXPECT_NEAR(23.622, ScreenMarkProject::PrintScale(600, 1000), 1e-3);
  EXPECT_NEAR(96 * 1000 / (25.4 * 2500), ScreenMarkProject::PrintScale(96, 2500), 1e-12);
  const QyDRect target(10, 20, 310, 170);
  struct Case {
    int alignment, left, top;
  } cases[] = {{0, 10, 20},  {1, 110, 20},  {2, 210, 20},  {3, 0, 0},     {4, 10, 70},  {5, 110, 70},
               {6, 210, 70}, {7, 0, 0},     {8, 10, 120},  {9, 110, 120}, {10, 210, 120}, {11, 0, 0},
               {15, 0, 0},   {-1, 0, 0}};
  for (const Case& c : cases) {
    int left = -9, top = -9;
    ScreenMarkProject::AlignedCorner(target, 100, 50, c.alignment, &left, &top);
    EXPECT_EQ(c.left, left) << c.alignment;
    EXPECT_EQ(c.top, top) << c.alignment;
  }
  // Values truncate towards zero.
  int left = 0, top = 0;
  ScreenMarkProject::AlignedCorner(QyDRect(0, 0, 101, 51), 100, 50, 5, &left, &top);
  EXPECT_EQ(0, left);
  EXPECT_EQ(0, top);
}

TEST(ScreenMarkProject, TheLayerNearestAThirdOfTheTargetAndTheLaterOnATie) {
  const double s = ScreenMarkProject::PrintScale(96, 1000);
  OrvLayer wide, narrow, huge;
  MakeLayer(huge, 1000 / s, 500 / s, {});
  MakeLayer(wide, 110 / s, 50 / s, {});
  MakeLayer(narrow, 90 / s, 50 / s, {});
  FakeProject project;
  project.AddLayer(&huge);
  project.AddLayer(&wide);
  project.AddLayer(&narrow);
  ScreenMarkProject mark;
  EXPECT_EQ(nullptr, mark.ChooseLayer(QyDRect(0, 0, 300, 150), 96, 1000));
  mark.project = &project;
  EXPECT_EQ(&narrow, mark.ChooseLayer(QyDRect(0, 0, 300, 150), 96, 1000));
  // The tie goes by the layers' places in the project, whatever their
  // drawing order.
  for (OrvLayer* layer : {&huge, &narrow, &wide}) project.idList.push_back(static_cast<uint32_t>(layer->GetObjectId()));
  EXPECT_EQ(&narrow, mark.ChooseLayer(QyDRect(0, 0, 300, 150), 96, 1000));
  // A layer not shown at the scale is passed over.
  ScaleDispControl hidden;
  hidden.Ctrl = 3;
  hidden.MinDenomi = 1;
  hidden.MaxDenomi = 10;
  narrow.SetScaleDispControl(hidden);
  ASSERT_FALSE(narrow.IsShownAtScale(1000));
  EXPECT_EQ(&wide, mark.ChooseLayer(QyDRect(0, 0, 300, 150), 96, 1000));
  // A large target chooses the large layer.
  EXPECT_EQ(&huge, mark.ChooseLayer(QyDRect(0, 0, 3000, 1500), 96, 1000));
}

TEST(ScreenMarkProject, ArcsAtPrintScaleFlushWithTheCornerAndWideAtHighDpi) {
  HDC dc = PlatCreateSurfaceDC(400, 300, 600);
  PatBlt(dc, 0, 0, 400, 300, WHITENESS);
  const double s = ScreenMarkProject::PrintScale(600, 1000);  // 23.6 px a metre
  OrvLayer layer;
  // 4 x 2 m: about 94 x 47 pixels; one arc along the bottom, one dead.
  MakeLayer(layer, 4, 2, {_FPOINT(0, 1, 0), _FPOINT(4, 1, 0)});
  const int dead = AddArcToLayer(layer, {_FPOINT(0, 0, 0), _FPOINT(0, 2, 0)});
  layer.GetArc(dead, 1)->Valid = 0;
  FakeProject project;
  project.AddLayer(&layer);
  ScreenMarkProject mark;
  mark.project = &project;
  mark.width = 2;
  mark.colour = RGB(255, 0, 0);
  QyGdiLib* lib = QyGdiLib::Instance();
  const int savedLineDraw = lib->LineDraw;
  lib->LineDraw = 0;
  PlatDcStartRecording(dc);
  const QyDRect target(0, 0, 400, 300);
  ASSERT_EQ(1, mark.Draw(dc, &target, 600, 10, 1000));
  // Alignment 10: flush with the bottom-right corner; y grows upwards.
  const int left = static_cast<int>(400 - 4 * s), top = static_cast<int>(300 - 2 * s);
  const int cx = static_cast<int>(left + 4 * s / 2), cy = static_cast<int>(top + 2 * s / 2);
  const int x0 = static_cast<int>(cx - 4 * s / 2), y0 = static_cast<int>(cy - 2 * s / 2);
  const int y = static_cast<int>(2 * s - (1 - 0) * s + y0);
  std::vector<std::string> lines = PlatDcRecordLines(dc, "Polyline");
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ("Polyline 2 " + std::to_string(x0) + " " + std::to_string(y) + " " +
                std::to_string(static_cast<int>(4 * s + x0)) + " " + std::to_string(y),
            lines[0]);
  // Width 2 at 96 dpi: 12 pixels at 600 dpi.
  int red = 0;
  for (int row = 0; row < 300; ++row) red += PixelAt(dc, 360, row) == 0xFF0000 ? 1 : 0;
  EXPECT_EQ(12, red);
  // Afterwards the stock black pen is in the device context.
  EXPECT_EQ(GetStockObject(BLACK_PEN), GetCurrentObject(dc, OBJ_PEN));
  // With GDI+ lines on the lines go through GDI+, unless the mix mode is XOR.
  lib->Startup();
  lib->LineDraw = 1;
  PlatDcStartRecording(dc);
  mark.Draw(dc, &target, 600, 10, 1000);
  EXPECT_TRUE(PlatDcRecordLines(dc, "Polyline").empty());
  SetROP2(dc, R2_XORPEN);
  PlatDcStartRecording(dc);
  mark.Draw(dc, &target, 600, 10, 1000);
  EXPECT_EQ(1u, PlatDcRecordLines(dc, "Polyline").size());
  SetROP2(dc, R2_COPYPEN);
  lib->LineDraw = savedLineDraw;
  // Without a layer shown nothing is drawn.
  FakeProject empty;
  mark.project = &empty;
  EXPECT_EQ(0, mark.Draw(dc, &target, 600, 10, 1000));
  DeleteDC(dc);
}

TEST_F(PaintFixture, TheMarkProjectStageDrawsOnlyWhenOneIsGiven) {
  OrvLayer marked;
  MakeLayer(marked, 20, 10, {_FPOINT(0, 5, 0), _FPOINT(20, 5, 0)});
  FakeProject project;
  project.AddLayer(&marked);
  ScreenMarkProject mark;
  mark.project = &project;
  PlatDcStartRecording(dc);
  paint.DrawScreenMarkProject(0);
  EXPECT_TRUE(Calls().empty());
  QyGdiLib* lib = QyGdiLib::Instance();
  const int savedLineDraw = lib->LineDraw;
  lib->LineDraw = 0;
  paint.markProject = &mark;
  paint.markProjectMode = 0x10 | 5;
  paint.DrawScreenMarkProject(0);
  EXPECT_EQ(1u, Calls("Polyline").size());
  lib->LineDraw = savedLineDraw;
}
