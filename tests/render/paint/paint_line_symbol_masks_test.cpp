// Masks under point symbols drawn by the renderer, with GDI and with GDI+:
// the frame filled and widened, the frame line, the outline of every element
// grown, the mask parts, and the overrides of the per-feature record.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "../../support/dc_pixels.h"
#include "../symbology/line_symbol_file_bytes.h"
#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"
#include "paint_fixture.h"
#include "render/symbology/line_symbol.h"

using namespace line_symbol_bytes;
using test_support::PixelAt;

namespace {

constexpr uint32_t kPoint = kLineSymbolPoint | 2u << 20 | 1;
// Colour words (red in the lowest byte) and the pixels they give (red highest).
constexpr uint32_t kBlueWord = 0xFF0000u, kYellowWord = 0x00FFFFu;
constexpr uint32_t kBlue = 0x0000FFu, kYellow = 0xFFFF00u, kWhite = 0xFFFFFFu;

// A renderer at 1:10000 on paper (1 mm = 10 map units = 10 pixels) whose
// library holds one point symbol with the given parts and masks.
class PaintMasksTest : public PaintFixture {
 protected:
  void SetUp() override {
    PaintFixture::SetUp();
    layer.SetCoordType(kCoordPaper);
    layer.SetScaleDenominator(10000);
    paint.currentLayer = &layer;
    previous = CLineSymbol::SetInstance(&symbols);
    symbols.SetUseGdiPlus(0);
    White();
  }
  void TearDown() override {
    CLineSymbol::SetInstance(previous);
    PaintFixture::TearDown();
  }
  void White() {
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    SelectObject(dc, GetStockObject(NULL_PEN));
    Rectangle(dc, -1, -1, 201, 201);
  }
  void Define(std::vector<_SYMPART> parts, uint32_t maskMode, double frame = 0, double outline = 0) {
    symbols.FreeAllLists();
    _SYMDEF def = MakeDef(1, {});
    def.parts = std::move(parts);
    def.partCount = static_cast<int32_t>(def.parts.size());
    def.maskMode = maskMode;
    def.maskColor = kYellowWord;
    def.maskWidth[0] = frame;
    def.maskWidth[1] = outline;
    symbols.AppendList(std::make_unique<_SYMLIST>(MakeList(kLineSymbolPoint, 2, {def})));
  }
  int Draw(const LineSymbolDrawOptions* options = nullptr) {
    CLineSymbol* lib = paint.BindLineSymbols();
    return lib->DrawSymbolAt(kPoint, _FPOINT(100, 100), 0, options, static_cast<int>(kBlueWord));
  }
  uint32_t At(int x, int y) { return PixelAt(dc, x, y); }

  CLineSymbol symbols;
  CLineSymbol* previous = nullptr;
};

// A 4 x 2 mm box outline 0.2 mm wide: its extent is 4.2 x 2.2 mm.
const _SYMPART kBox = MakePart(kPntBox, 0, 4, 2, 0.2);
// A filled disc of radius 1 mm.
const _SYMPART kDisc = MakePart(kPntCir, 0, 1, -0.1);

}  // namespace

TEST_F(PaintMasksTest, FrameMasksFillAndWidenTheExtent) {
  // 1 mm is 10 device pixels here: the 20-pixel pen reaches 10 pixels out.
  ASSERT_EQ(10, paint.MmToDevice(1));
  Define({kBox}, 0x2, 1);
  ASSERT_EQ(1, Draw());
  EXPECT_EQ(kYellow, At(100, 100));       // inside the box
  EXPECT_EQ(kBlue, At(100 - 20, 100));    // the box's outline on top
  EXPECT_EQ(kYellow, At(100 - 21 - 8, 100));  // widened beyond the extent
  EXPECT_EQ(kWhite, At(100 - 21 - 12, 100));
  EXPECT_EQ(kYellow, At(100, 100 - 11 - 8));
  EXPECT_EQ(kWhite, At(100, 100 - 11 - 12));

  // The frame line alone round the disc's extent (90, 90)-(110, 110): one
  // pixel, the inside untouched.
  White();
  Define({kDisc}, 0x10);
  ASSERT_EQ(1, Draw());
  EXPECT_EQ(kBlue, At(100, 100));
  EXPECT_EQ(kYellow, At(90, 95));
  EXPECT_EQ(kYellow, At(95, 90));
  EXPECT_EQ(kWhite, At(92, 92));
  EXPECT_EQ(kWhite, At(88, 95));
  // The renderer's highlight record: a 3-pixel line in its own colour.
  White();
  LineSymbolDrawOptions highlight;
  highlight.maskMode = 0x10;
  highlight.maskColor = 0x00FF00;
  highlight.frameMaskWidth = 0;
  highlight.outlineMaskWidth = -1;
  highlight.frameLineWidth = 3;
  White();
  ASSERT_EQ(1, Draw(&highlight));
  EXPECT_EQ(0x00FF00u, At(90, 95));
  EXPECT_EQ(0x00FF00u, At(89, 95));
  EXPECT_EQ(kWhite, At(87, 95));
  EXPECT_EQ(kWhite, At(92, 92));
}

TEST_F(PaintMasksTest, OutlineMasksGrowEveryElementAndUserMasksDrawTheMaskParts) {
  // A 0.5 mm outline round a disc of 1 mm: a disc of 1.5 mm (15 pixels).
  Define({kDisc}, 0x4, 0, 0.5);
  ASSERT_EQ(1, Draw());
  EXPECT_EQ(kBlue, At(100, 100));
  EXPECT_EQ(kYellow, At(100 + 13, 100));
  EXPECT_EQ(kYellow, At(100, 100 + 13));
  EXPECT_EQ(kWhite, At(100 + 17, 100));

  // A mask part (FLAG 2) is drawn only by the user mask, in the mask colour.
  const _SYMPART maskDisc = MakePart(kPntCir, 2, 2, -0.1);
  for (uint32_t bits : {0x8u, 0x0u}) {
    White();
    Define({maskDisc, MakePart(kPntCir, 0, 0.5, -0.1)}, bits);
    ASSERT_EQ(1, Draw());
    EXPECT_EQ(kBlue, At(100, 100)) << bits;
    EXPECT_EQ(bits ? kYellow : kWhite, At(100 + 15, 100)) << bits;
  }
  // The outline mask leaves the mask parts out.
  White();
  Define({maskDisc, MakePart(kPntCir, 0, 0.5, -0.1)}, 0x4, 0, 0.2);
  ASSERT_EQ(1, Draw());
  EXPECT_EQ(kYellow, At(100 + 5, 100));
  EXPECT_EQ(kWhite, At(100 + 8, 100));
  EXPECT_EQ(kWhite, At(100 + 15, 100));

  // A record with mask mode 0 switches the masks off; its colour replaces the definition's.
  White();
  Define({kDisc}, 0x4, 0, 0.5);
  LineSymbolDrawOptions off;
  off.maskMode = 0;
  ASSERT_EQ(1, Draw(&off));
  EXPECT_EQ(kWhite, At(100 + 13, 100));
  LineSymbolDrawOptions red;
  red.maskColor = 0x0000FF;
  ASSERT_EQ(1, Draw(&red));
  EXPECT_EQ(0xFF0000u, At(100 + 13, 100));
}

TEST_F(PaintMasksTest, MasksThroughGdiPlus) {
  QyGdiLib* lib = QyGdiLib::Instance();
  lib->Startup();
  const int savedLineDraw = lib->LineDraw;
  lib->LineDraw = 1;
  std::unique_ptr<QyGdiGraphics> g(lib->CreateGraphics(dc));
  ASSERT_NE(nullptr, g);
  paint.graphics = g.get();
  symbols.SetUseGdiPlus(1);
  Define({kBox, kDisc}, 0x2 | 0x4, 1, 0.5);
  CLineSymbol* bound = paint.BindLineSymbols();
  ASSERT_EQ(1, bound->UsesGdiPlus());
  ASSERT_EQ(1, Draw());
  g->Flush();
  EXPECT_EQ(kBlue, At(100, 100));             // the disc
  EXPECT_EQ(kYellow, At(100 - 17, 100));      // inside the frame, beyond the disc's outline
  EXPECT_EQ(kYellow, At(100 - 21 - 8, 100));  // the frame widened by its pen
  EXPECT_EQ(kWhite, At(100 - 21 - 12, 100));
  EXPECT_EQ(nullptr, g->pen);  // the context's pen and brush are put back
  EXPECT_EQ(nullptr, g->brush);
  paint.graphics = nullptr;
  lib->LineDraw = savedLineDraw;
}
