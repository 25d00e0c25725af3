// Label frames drawn with the renderer's symbology: the frame's line is the
// arc pen of its record, and a vector-symbol text box of the rendering
// parameters is stretched over the frame's box, or made into its region.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "../../support/dc_pixels.h"
#include "core/orv_le.h"
#include "core/orv_text_frame.h"
#include "platform/plat_gdi.h"
#include "render/symbology/gdi_pens.h"
#include "render/symbology/point_patterns.h"
#include "render/symbology/render_params.h"
#include "render/symbology/text_frame_symbology.h"
#include "symbol_golden.h"

namespace {

constexpr int kSide = 200;

struct Page {
  HDC dc = PlatCreateSurfaceDC(kSide, kSide, 96);
  Page() {
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    const RECT all{0, 0, kSide, kSide};
    FillRect(dc, &all, white);
    DeleteObject(white);
  }
  ~Page() { DeleteDC(dc); }
  std::vector<uint32_t> Pixels() const { return test_support::PixelsOf(dc); }
};

std::vector<uint8_t> Record(int32_t kind, uint32_t lineStyle, COLORREF line, float width, uint32_t fill,
                            float margin) {
  std::vector<uint8_t> r(104, 0);
  orv_le::PutI32(r.data(), 104);
  orv_le::PutI32(r.data() + 4, kind);
  orv_le::PutU32(r.data() + 8, lineStyle);
  orv_le::PutU32(r.data() + 12, line);
  std::memcpy(r.data() + 16, &width, 4);
  orv_le::PutU32(r.data() + 20, fill);
  std::memcpy(r.data() + 24, &margin, 4);
  return r;
}

// A box 100 x 50 pixels about (100, 100), along the x axis.
const POINT kBox[4] = {{50, 75}, {150, 75}, {150, 125}, {50, 125}};

}  // namespace

TEST(TextFrameSymbology, AVectorTextBoxIsStretchedOverTheFrame) {
  golden::OwnedPattern symbol(golden::VSymbolBlock(10, 10, 5, RGB(0, 0, 0), RGB(0, 0, 255)));
  symbol.p.Range0 = symbol.p.Range1 = 23;
  symbol.p.Spot = {5, 5};
  PntPat plain{};  // a text box without a symbol
  plain.Range0 = plain.Range1 = 24;
  RenderParams params;
  params.AppendTextBoxes(&symbol.p, 1, 0);
  params.AppendTextBoxes(&plain, 1, 0);
  const PntPat* found = static_cast<const PntPat*>(TextFrameSymbology()->findVectorTextBox(&params, 23));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(TextFrameSymbology()->findVectorTextBox(&params, 24), nullptr);
  EXPECT_EQ(TextFrameSymbology()->findVectorTextBox(&params, 25), nullptr);

  const double widthMm = 100 * 25.4 / 96, heightMm = 50 * 25.4 / 96;
  struct Row {
    const char* what;
    uint32_t lineStyle, fill;
  };
  const Row rows[] = {{"the symbol's own line and fill", 0xFF000000u, 0x80000000u},
                      {"the record's line and fill", 0, RGB(0, 160, 0)}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Page framed, direct;
    OrvTextFrame frame;
    frame.SetSymbology(TextFrameSymbology());
    const std::vector<uint8_t> record = Record(23, row.lineStyle, RGB(255, 0, 0), 0.5f, row.fill, 0);
    frame.SetStyleWithParams(record.data(), &params);
    frame.Draw(framed.dc, kBox, 96);
    ArcPen pen{};
    pen.Color = RGB(255, 0, 0);
    pen.Width = 0.5f;
    PolBrush brush{};
    brush.Color = row.fill;
    const bool own = row.lineStyle >> 24 != 0;
    DrawVectorSymbol(nullptr, direct.dc, found, 100, 100, widthMm, 0, own ? nullptr : &pen, own ? nullptr : &brush,
                     96, heightMm, 0, 1.0);
    const std::vector<uint32_t> got = framed.Pixels();
    int inked = 0;
    for (uint32_t p : got) inked += p != 0xFFFFFF;
    EXPECT_GT(inked, 100);
    EXPECT_EQ(got, direct.Pixels());
  }

  // Region mode: the same frame as the symbol's region.
  OrvTextFrame frame;
  frame.SetSymbology(TextFrameSymbology());
  const std::vector<uint8_t> record = Record(23, 0, RGB(255, 0, 0), 0.5f, RGB(0, 160, 0), 0);
  frame.SetStyleWithParams(record.data(), &params);
  frame.SetBuildRegion(1);
  frame.Draw(nullptr, kBox, 96);
  HRGN region = frame.DetachRegion();
  ASSERT_NE(region, nullptr);
  HRGN expected = CreateVectorSymbolRegion(found, 100, 100, widthMm, 0, 96, heightMm, 0);
  ASSERT_NE(expected, nullptr);
  int inside = 0, differ = 0;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const bool in = PtInRegion(region, x, y) != 0;
      inside += in;
      differ += in != (PtInRegion(expected, x, y) != 0);
    }
  EXPECT_GT(inside, 100);
  EXPECT_EQ(differ, 0);
  DeleteObject(region);
  DeleteObject(expected);

  // The text box without a symbol draws nothing.
  Page none;
  OrvTextFrame empty;
  empty.SetSymbology(TextFrameSymbology());
  const std::vector<uint8_t> other = Record(24, 0, RGB(255, 0, 0), 0.5f, RGB(0, 160, 0), 0);
  empty.SetStyleWithParams(other.data(), &params);
  empty.Draw(none.dc, kBox, 96);
  for (uint32_t p : none.Pixels()) ASSERT_EQ(p, 0xFFFFFFu);
}

// The frame's line through GDI is the arc pen of its record: a 1 mm line at
// 96 dpi is the pen CreateArcPen makes of it.
TEST(TextFrameSymbology, TheFrameLineIsTheArcPenOfTheRecord) {
  for (const uint32_t style : {0u, 2u}) {
    SCOPED_TRACE(style);
    Page framed, direct;
    OrvTextFrame frame;
    frame.SetSymbology(TextFrameSymbology());
    const std::vector<uint8_t> record = Record(2, style, RGB(255, 0, 0), 1.0f, 0x80000000u, 0);
    frame.SetStyle(record.data());
    frame.Draw(framed.dc, kBox, 96);
    ArcPen pen{};
    pen.Style = style;
    pen.Color = RGB(255, 0, 0);
    pen.Width = 1.0f;
    HPEN made = CreateArcPen(&pen, 96);
    HGDIOBJ oldPen = SelectObject(direct.dc, made);
    HGDIOBJ oldBrush = SelectObject(direct.dc, GetStockObject(NULL_BRUSH));
    Polygon(direct.dc, kBox, 4);
    SelectObject(direct.dc, oldPen);
    SelectObject(direct.dc, oldBrush);
    DeleteObject(made);
    EXPECT_EQ(framed.Pixels(), direct.Pixels());
  }
}
