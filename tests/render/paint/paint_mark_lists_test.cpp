// The renderer's own marks: selection marks at the gathered device points,
// the frame of a layer's extent, and, with the palette the program ships,
// marks, frames, node marks and the compass picture in the palette's colours.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../../support/dc_pixels.h"
#include "../symbology/symbol_golden.h"
#include "layers/layer_disp.h"
#include "paint_fixture.h"
#include "raster/orv_picture.h"
#include "render/symbology/system_palette_text.h"

namespace {

using test_support::PixelAt;
constexpr uint32_t kWhite = 0xFFFFFF;

uint32_t Rgb(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

// The palette of resources/palette/system_palette.txt.
std::unique_ptr<RenderParams> ShippedPalette() {
  std::ifstream in(std::string(VELUNOR_SOURCE_DIR) + "/resources/palette/system_palette.txt", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  std::unique_ptr<RenderParams> palette(ReadSystemPaletteText(text.str(), &error));
  EXPECT_TRUE(palette) << error;
  return palette;
}

class MarksTest : public PaintFixture {
 protected:
  void SetUp() override {
    PaintFixture::SetUp();
    paint.currentLayer = &layer;
    CoordBlock block = layer.GetBlock();
    block.Type = kCoordPlane;
    block.RectQP[0] = _FPOINT(20, 20, 0);
    block.RectQP[1] = _FPOINT(180, 20, 0);
    block.RectQP[2] = _FPOINT(180, 180, 0);
    block.RectQP[3] = _FPOINT(20, 180, 0);
    layer.SetBlock(block);
  }
  void UsePens(std::initializer_list<std::pair<int, uint32_t>> pens) {
    AddSolidPens(palette, pens);
    paint.systemPalette = &palette;
  }
  std::vector<std::string> Frame(uint8_t on, int side) {
    const uint8_t flags[3] = {on, 1, 1};
    PlatDcStartRecording(dc);
    paint.DrawLayerMarks(flags, side);
    return Calls("Polyline");
  }
  RenderParams palette;
};

}  // namespace

TEST_F(MarksTest, ALayerFrameRunsRoundTheExtentInThePenOfItsSide) {
  UsePens({{141, RGB(255, 0, 0)}, {142, RGB(0, 0, 255)}});
  struct Case {
    uint8_t frame;
    int side;
    int reduced;
    std::vector<std::string> calls;
    uint32_t colour;
  } cases[] = {
      {1, 0, 0, {"Polyline 5 20 180 20 180"}, 0xFF0000},
      {1, 1, 0, {"Polyline 5 20 180 20 180"}, 0x0000FF},
      {0, 0, 0, {}, kWhite},
      {1, 0, 1, {}, kWhite},
  };
  for (const Case& c : cases) {
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    PatBlt(dc, 0, 0, 200, 200, WHITENESS);
    paint.reducedDrawing = c.reduced;
    EXPECT_EQ(c.calls, Frame(c.frame, c.side)) << int(c.frame) << " " << c.side << " " << c.reduced;
    EXPECT_EQ(c.colour, PixelAt(dc, 100, 20)) << int(c.frame) << " " << c.side;
  }
  paint.reducedDrawing = 0;
  // Without the pen of the side nothing is drawn.
  RenderParams onlyCurrent;
  AddSolidPens(onlyCurrent, {{141, RGB(255, 0, 0)}});
  paint.systemPalette = &onlyCurrent;
  EXPECT_TRUE(Frame(1, 1).empty());
  paint.systemPalette = nullptr;
  EXPECT_TRUE(Frame(1, 0).empty());
}

TEST_F(MarksTest, AFrameLeavingTheViewIsClippedToIt) {
  UsePens({{141, RGB(255, 0, 0)}});
  CoordBlock block = layer.GetBlock();
  block.RectQP[0] = _FPOINT(100, 100, 0);
  block.RectQP[1] = _FPOINT(400, 100, 0);
  block.RectQP[2] = _FPOINT(400, 400, 0);
  block.RectQP[3] = _FPOINT(100, 400, 0);
  layer.SetBlock(block);
  const std::vector<std::string> calls = Frame(1, 0);
  ASSERT_FALSE(calls.empty());
  for (const std::string& call : calls) EXPECT_EQ(std::string::npos, call.find("400")) << call;
  EXPECT_EQ(0xFF0000u, PixelAt(dc, 150, 100));  // the bottom edge, y = 100
  EXPECT_EQ(0xFF0000u, PixelAt(dc, 100, 50));   // the left edge, x = 100
}

TEST_F(MarksTest, MarkListsDrawPattern301OrTheSecondAtEveryPoint) {
  golden::OwnedPattern first(golden::VSymbolBlock(4, 4, 4, RGB(255, 0, 0), RGB(255, 0, 0)));
  first.p.Range0 = first.p.Range1 = 301;
  golden::OwnedPattern second(golden::VSymbolBlock(4, 4, 4, RGB(0, 0, 255), RGB(0, 0, 255)));
  second.p.Range0 = second.p.Range1 = 302;
  palette.AppendPntPats(&first.p, 1, 0);
  palette.AppendPntPats(&second.p, 1, 0);
  paint.systemPalette = &palette;
  const std::vector<POINT> points = {{40, 40}, {150, 60}};
  paint.DrawMarkList(points, 0, 0);
  paint.DrawMarkList({POINT{100, 150}}, 0, 1);
  auto drawnNear = [&](int x, int y, uint32_t colour) {
    for (int dy = -8; dy <= 8; ++dy)
      for (int dx = -8; dx <= 8; ++dx)
        if (PixelAt(dc, x + dx, y + dy) == colour) return true;
    return false;
  };
  EXPECT_TRUE(drawnNear(40, 40, 0xFF0000));
  EXPECT_TRUE(drawnNear(150, 60, 0xFF0000));
  EXPECT_TRUE(drawnNear(100, 150, 0x0000FF));
  EXPECT_FALSE(drawnNear(100, 100, 0xFF0000));
  // A bitmap-less, symbol-less pattern or none at all draws nothing.
  RenderParams empty;
  PntPat bare{};
  bare.Range0 = bare.Range1 = 301;
  empty.AppendPntPats(&bare, 1, 0);
  paint.systemPalette = &empty;
  PlatDcStartRecording(dc);
  paint.DrawMarkList(points, 0, 0);
  paint.systemPalette = nullptr;
  paint.DrawMarkList(points, 0, 0);
  EXPECT_TRUE(Calls().empty());
}

TEST_F(MarksTest, WithTheShippedPaletteMarksFramesNodesAndTheCompassTakeItsColours) {
  std::unique_ptr<RenderParams> shipped = ShippedPalette();
  ASSERT_TRUE(shipped);
  paint.systemPalette = shipped.get();
  // The selection mark: a magenta ring 6 mm (23 pixels) across, leaving
  // the feature's own symbol inside it alone.
  paint.DrawMarkList({POINT{50, 50}}, 0, 0);
  EXPECT_EQ(0xFF00FFu, PixelAt(dc, 50 + 11, 50));
  EXPECT_EQ(0xFF00FFu, PixelAt(dc, 50, 50 - 11));
  for (int d = -8; d <= 8; ++d) EXPECT_EQ(kWhite, PixelAt(dc, 50 + d, 50)) << d;
  // The current layer's frame in pen 141, red.
  Frame(1, 0);
  EXPECT_EQ(0xFF0000u, PixelAt(dc, 100, 180));
  // A terminal node of the current layer: a square in pen 122, red too; a
  // junction in pen 121, blue.
  layer.ReserveNodes(4);
  const _FPOINT terminal(150, 100), junction(60, 120);
  layer.AddNode(1, 1, &terminal, 0);
  layer.AddNode(1, 2, &junction, 0);
  LayerDisp* disp = layer.GetDispFields(kOrvKindNode, 0);
  disp->LDShape[0] = disp->LDShape[1] = 1;
  const uint8_t entries[4] = {1, 1, 0, 1};
  paint.DrawNodes(entries, 0, 201);
  EXPECT_EQ(0xFF0000u, PixelAt(dc, 150 - 4, 100));
  EXPECT_EQ(0x0000FFu, PixelAt(dc, 60 - 5, 80));
  // The compass picture draws the palette's north arrow, fitted into its
  // box at the view's true scale (one metre a pixel): black on the right.
  paint.SetScaleBounds(200 / (200 / 96.0 * 0.0254));
  OrvPicture compass;
  compass.Type = kOrvPictureCompass;
  CoordBlock block = compass.GetBlock();
  block.Type = kCoordPlane;
  block.RectQP[0] = _FPOINT(100, 100, 0);
  block.RectQP[2] = _FPOINT(200, 200, 0);
  compass.SetBlock(block);
  compass.Recompute();
  paint.DrawPicture(&compass);
  int black = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 100; x < 200; ++x) black += PixelAt(dc, x, y) == 0 ? 1 : 0;
  EXPECT_GT(black, 100) << "the north arrow";
  if (const char* folder = std::getenv("VELUNOR_PNG_DIR"))
    PlatDcSavePng(dc, (std::string(folder) + "/shipped_palette_marks.png").c_str());
}
