// Stages 32 to 35 drawing a project's TIN: edges, flat triangles, point
// heights and the coloured surface, and what the display flags and the
// synchronised layer switch off.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "../../support/plane_blocks.h"
#include "foundation/qy_mem_file.h"
#include "layers/layer_disp.h"
#include "paint_project_fixture.h"
#include "platform/plat_logfont.h"
#include "raster/mesh/hcolor_map.h"
#include "raster/tin/orv_tin.h"
#include "raster/tin/tin_colormap.h"
#include "render/paint/paint_stage_codes.h"
#include "render/symbology/render_params.h"

namespace {

class TinProject : public FakeProject {
 public:
  int GetTinCount() override { return static_cast<int>(tins.size()); }
  OrvTin* GetTin(int i) override { return i >= 0 && i < GetTinCount() ? tins[static_cast<size_t>(i)] : nullptr; }
  TinColormap* GetTinColormap() override { return colormap; }
  std::vector<OrvTin*> tins;
  TinColormap* colormap = nullptr;
};

class PaintTins : public PaintFixture {
 protected:
  void SetUp() override {
    PaintFixture::SetUp();
    // The square (20,20)-(180,20)-(180,180)-(20,180) around a centre point:
    // four triangles; the lower one flat at height 3.
    tin.SetBlock(TestPlaneBlock(0, 0, 200, 200));
    tin.Recompute();
    const _FPOINT points[5] = {{20, 20, 3}, {180, 20, 3}, {180, 180, 9}, {20, 180, 12}, {100, 100, 3}};
    for (const _FPOINT& p : points) tin.AppendPoint(p.x, p.y, p.z);
    tin.AddTriangle(1, 2, 5, 1);
    tin.AddTriangle(2, 3, 5, 1);
    tin.AddTriangle(3, 4, 5, 1);
    tin.AddTriangle(4, 1, 5, 1);
    tin.LinkTriangleNeighbours();
    tin.OrientTriangles();
    tin.SetDisp(1 | 2 | 4);
    project.tins.push_back(&tin);
    project.colormap = &colormap;
    project.AddLayer(&layer);
    paint.project = &project;
    // The system palette's TIN line pen and flat-triangle brush.
    AddSolidPens(palette, {{143, RGB(0, 0, 0)}});
    AddSolidBrush(palette, 203, RGB(0, 160, 0));
    project.palette = &palette;
    // The heights take the normal-point label settings of the current layer.
    LayerDisp* labels = layer.GetDispFields(kOrvKindPoint, 0);
    labels->Font->lfHeight = -12;
    labels->Font->lfWeight = 700;
    std::char_traits<char16_t>::copy(labels->Font->lfFaceName, u"Sans", 5);
    labels->FontColor = 0x0000C8;  // red
    paint.currentLayer = &layer;
    background = GetPixel(dc, 5, 5);
  }

  void Draw(int code) {
    paint.currentStageCode = code;
    paint.DrawTin();
  }
  bool Painted(int x, int y) { return GetPixel(dc, x, y) != background; }
  void FillBackground() {
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x) SetPixel(dc, x, y, background);
  }
  int PaintedCount() {
    int n = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x) n += Painted(x, y);
    return n;
  }

  OrvTin tin;
  TinColormap colormap;
  RenderParams palette;
  TinProject project;
  COLORREF background = 0;
};

TEST_F(PaintTins, EdgesAreDrawnOnceAndTheInsideStaysEmpty) {
  Draw(paint_stage::kTin32);
  // The bottom edge at map y 20 (device row 180), a diagonal to the centre.
  EXPECT_TRUE(Painted(100, 180));
  EXPECT_TRUE(Painted(60, 140));
  EXPECT_TRUE(Painted(100, 100));
  EXPECT_FALSE(Painted(100, 150));  // inside the lower triangle
  EXPECT_FALSE(Painted(5, 5));      // outside the TIN
}

TEST_F(PaintTins, OnlyTheFlatTriangleIsFilled) {
  Draw(paint_stage::kTin33);
  EXPECT_TRUE(Painted(100, 160));   // inside the flat lower triangle
  EXPECT_FALSE(Painted(100, 40));   // inside the sloping upper one
}

// Without the palette's pen 143 no edge is drawn, and without its brush 203
// no flat triangle (the pen alone outlines nothing).
TEST_F(PaintTins, WithoutThePalettesPenAndBrushNothingIsDrawn) {
  RenderParams penOnly, brushOnly;
  AddSolidPens(penOnly, {{143, RGB(0, 0, 0)}});
  AddSolidBrush(brushOnly, 203, RGB(0, 160, 0));
  project.palette = &brushOnly;
  Draw(paint_stage::kTin32);
  EXPECT_EQ(PaintedCount(), 0) << "edges without a pen";
  Draw(paint_stage::kTin33);
  EXPECT_TRUE(Painted(100, 160)) << "a flat triangle filled without an outline";
  EXPECT_EQ(GetPixel(dc, 100, 160), RGB(0, 160, 0));
  FillBackground();
  project.palette = &penOnly;
  Draw(paint_stage::kTin33);
  EXPECT_EQ(PaintedCount(), 0) << "flat triangles without a brush";
  project.palette = nullptr;
  Draw(paint_stage::kTin32);
  Draw(paint_stage::kTin33);
  EXPECT_EQ(PaintedCount(), 0) << "no palette";
}

// The surface lies on the TIN's turned extent in the colour map's
// transparency kind: kind 0 is opaque whatever the opacity, kind 1 blends.
TEST_F(PaintTins, TheSurfaceLiesOnTheTurnedExtentInTheColourMapsKind) {
  colormap.DisplayFlags = TinColormap::kDrawSurface;
  colormap.Opacity = 100;
  colormap.BlendMode = 0;
  Draw(paint_stage::kTin35);
  const COLORREF opaque = GetPixel(dc, 100, 170);
  FillBackground();
  colormap.BlendMode = 1;
  Draw(paint_stage::kTin35);
  const COLORREF blended = GetPixel(dc, 100, 170);
  EXPECT_NE(opaque, background);
  EXPECT_NE(opaque, blended);
  // Blending towards the white background lifts every channel.
  EXPECT_GT(blended & 0xFF, opaque & 0xFF);
  EXPECT_GT((blended >> 8) & 0xFF, (opaque >> 8) & 0xFF);
  // An extent turned by 45 degrees: the diamond inside the square.
  FillBackground();
  colormap.BlendMode = 0;
  CoordBlock diamond = TestPlaneBlock(0, 0, 200, 200);
  diamond.RectQP[0] = _FPOINT(100, 20, 0);
  diamond.RectQP[1] = _FPOINT(20, 100, 0);
  diamond.RectQP[2] = _FPOINT(100, 180, 0);
  diamond.RectQP[3] = _FPOINT(180, 100, 0);
  diamond.RectRotMode = 1;
  tin.SetBlock(diamond);
  tin.Recompute();
  Draw(paint_stage::kTin35);
  EXPECT_TRUE(Painted(100, 100)) << "the centre";
  EXPECT_TRUE(Painted(100, 170)) << "inside the lower corner";
  EXPECT_FALSE(Painted(30, 30)) << "a corner of the square outside the diamond";
  EXPECT_FALSE(Painted(170, 170));
}

// A TIN line pen of the aurora style draws its gradient band along every
// edge and flat-triangle outline, not a line of its first colour.
TEST_F(PaintTins, AnAuroraLinePenDrawsItsBandAlongTheEdges) {
  auto bandRows = [&]() {
    int rows = 0;
    for (int y = 160; y <= 199; ++y) rows += Painted(100, y);
    return rows;
  };
  Draw(paint_stage::kTin32);
  const int plainRows = bandRows();
  EXPECT_LE(plainRows, 2);
  RenderParams aurora;
  ArcPen pen{};
  pen.Range0 = pen.Range1 = 143;
  pen.Style = 6;
  pen.Color = RGB(255, 0, 0);
  pen.Color2 = RGB(0, 0, 255);
  pen.Width = 2.0f;  // 8 pixels at 96 dpi
  aurora.AppendArcPens(&pen, 1, 1);
  project.palette = &aurora;
  for (int code : {paint_stage::kTin32, paint_stage::kTin33}) {
    FillBackground();
    if (code == paint_stage::kTin33) AddSolidBrush(aurora, 203, RGB(0, 160, 0));
    Draw(code);
    EXPECT_GE(bandRows(), 6) << code;
    // The band runs from red at the line to blue at its width.
    int bluish = 0;
    for (int y = 160; y <= 199; ++y) bluish += Painted(100, y) && ((GetPixel(dc, 100, y) >> 16) & 0xFF) > 100;
    EXPECT_GE(bluish, 1) << code;
  }
}

TEST_F(PaintTins, PointHeightsAreWritten) {
  Draw(paint_stage::kTin34);
  EXPECT_GT(PaintedCount(), 20);
  int nearCentre = 0, red = 0;
  for (int y = 85; y < 101; ++y)
    for (int x = 100; x < 130; ++x) {
      nearCentre += Painted(x, y);
      const COLORREF c = GetPixel(dc, x, y);
      red += (c & 0xFF) > 120 && ((c >> 8) & 0xFF) < 80 && ((c >> 16) & 0xFF) < 80;
    }
  EXPECT_GT(nearCentre, 5);  // "3.00" right of the centre point, on its baseline
  EXPECT_GT(red, 5) << "in the label colour of the current layer's points";
  // Without a current layer there are no label settings: nothing is written.
  FillBackground();
  paint.currentLayer = nullptr;
  Draw(paint_stage::kTin34);
  EXPECT_EQ(PaintedCount(), 0);
}

TEST_F(PaintTins, SurfaceIsColouredFromBlueToRed) {
  Draw(paint_stage::kTin35);
  EXPECT_EQ(PaintedCount(), 0);  // the colour map's surface switch is off
  colormap.DisplayFlags = TinColormap::kDrawSurface;
  colormap.Opacity = 255;
  Draw(paint_stage::kTin35);
  const COLORREF low = GetPixel(dc, 100, 170);   // height 3
  const COLORREF high = GetPixel(dc, 30, 30);    // near height 12
  EXPECT_NE(low, background);
  EXPECT_NE(high, background);
  EXPECT_GT((low >> 16) & 0xFF, (high >> 16) & 0xFF);  // more blue low down
  EXPECT_GT(high & 0xFF, low & 0xFF);                  // more red up high
  EXPECT_FALSE(Painted(5, 5));
}

// Through the stage dispatcher: stage 35 draws the surface, but not in the
// layer-by-layer dispatch of the display mode's "DrawLayerMode".
TEST_F(PaintTins, TheLayerByLayerDispatchDrawsNoSurfaceAtStage35) {
  colormap.DisplayFlags = TinColormap::kDrawSurface;
  colormap.Opacity = 255;
  paint.currentStageCode = paint_stage::kTin35;
  paint.DispatchStageAll({});
  EXPECT_EQ(PaintedCount(), 0);
  paint.DispatchStage({});
  EXPECT_GT(PaintedCount(), 0);
  FillBackground();
  paint.currentStageCode = paint_stage::kTin32;
  paint.DispatchStageAll({});
  EXPECT_GT(PaintedCount(), 0);  // the edges still
}

// The first surface gives the colour map the default ramp over the TIN's
// heights, kept and marked for saving; a stored ramp colours the surface.
TEST_F(PaintTins, TheSurfaceKeepsTheDefaultRampAndUsesAStoredOne) {
  colormap.DisplayFlags = TinColormap::kDrawSurface;
  colormap.Opacity = 255;
  colormap.SetModified(0);
  ASSERT_FALSE(colormap.HasRamp());
  Draw(paint_stage::kTin35);
  ASSERT_TRUE(colormap.HasRamp());
  EXPECT_TRUE(colormap.IsModified());
  std::vector<uint8_t> block = colormap.GetRampBlock();
  QyMemFile stored(block.data(), block.size(), 0, false);
  HColorMap ramp;
  ASSERT_TRUE(ramp.Read(&stored));
  double lowest = 0, highest = 0;
  tin.GetHeightRange(&lowest, &highest);
  ASSERT_EQ(ramp.GetEntries().size(), 2u);
  EXPECT_EQ(ramp.GetEntries()[0].Height, lowest);
  EXPECT_EQ(ramp.GetEntries()[1].Height, highest);
  EXPECT_EQ(ramp.GetEntries()[0].Color, TinColormap::kLowColour);

  // A ramp of one green colour from the project paints the surface green.
  HColorEntry green[2];
  green[0].Color = green[1].Color = 0x00C000;
  green[0].Height = -100;
  green[1].Height = 100;
  HColorMap greenRamp;
  greenRamp.SetEntries(green, 2);
  QyMemFile written;
  ASSERT_TRUE(greenRamp.Write(&written));
  const size_t length = static_cast<size_t>(written.GetLength());
  uint8_t* bytes = written.Detach();
  colormap.SetRampBlock(std::vector<uint8_t>(bytes, bytes + length));
  std::free(bytes);
  Draw(paint_stage::kTin35);
  const COLORREF low = GetPixel(dc, 100, 170);
  EXPECT_LE(low & 0xFF, 8u);
  EXPECT_NEAR(static_cast<double>((low >> 8) & 0xFF), 0xC0, 8);
  EXPECT_LE((low >> 16) & 0xFF, 8u);
}

TEST_F(PaintTins, DisplayFlagsAndTheSynchronisedLayerDecide) {
  tin.SetDisp(0);
  Draw(paint_stage::kTin32);
  Draw(paint_stage::kTin33);
  Draw(paint_stage::kTin34);
  EXPECT_EQ(PaintedCount(), 0);
  // A shown layer of the TIN's title brings the edges back.
  project.options[u"@TinDispSyncLayer"] = u"1";
  layer.SetTitle(tin.GetTitle().c_str());
  layer.SetStatus(1);
  Draw(paint_stage::kTin32);
  EXPECT_TRUE(Painted(100, 180));
}

TEST_F(PaintTins, HiddenNamesakeLayerHidesEveryStage) {
  project.options[u"@TinDispSyncLayer"] = u"1";
  layer.SetTitle(tin.GetTitle().c_str());
  layer.SetStatus(0);
  colormap.DisplayFlags = TinColormap::kDrawSurface;
  for (int code : {paint_stage::kTin32, paint_stage::kTin33, paint_stage::kTin34, paint_stage::kTin35}) Draw(code);
  EXPECT_EQ(PaintedCount(), 0);
}

TEST_F(PaintTins, AllFourStagesInDrawOrder) {
  colormap.DisplayFlags = TinColormap::kDrawSurface;
  colormap.Opacity = 200;
  for (int code : {paint_stage::kTin35, paint_stage::kTin33, paint_stage::kTin32, paint_stage::kTin34}) Draw(code);
  EXPECT_GT(PaintedCount(), 160 * 160 * 9 / 10);
  EXPECT_FALSE(Painted(5, 5));
  // VELUNOR_TIN_PICTURE names a PNG file to look at.
  if (const char* picture = std::getenv("VELUNOR_TIN_PICTURE")) EXPECT_TRUE(PlatDcSavePng(dc, picture));
}

}  // namespace
