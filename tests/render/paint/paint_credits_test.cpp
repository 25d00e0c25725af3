// The credits over the finished map: the system environment's credit in each
// place with its margin, lines aligned left, centred or right, on a box or
// with a halo, scaled with the resolution, left out when hidden, print-only,
// too small or under the overview's switch; and the web tiles' attribution
// at its anchor with its halo, at the lower right with the nautical scale bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"
#include "paint_project_fixture.h"
#include "platform/plat_default_font.h"
#include "platform/plat_gdi.h"
#include "platform/plat_logfont.h"
#include "render/paint/orv_paint.h"
#include "../../support/test_scratch.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF, kGrey = 0x808080;
// COLORREF values of the credit (red text) and its box or halo (blue).
constexpr COLORREF kRedRef = RGB(255, 0, 0), kBlueRef = RGB(0, 0, 255);
constexpr uint32_t kBlue = 0x0000FF;
constexpr COLORREF kWhiteRef = RGB(255, 255, 255);

struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // right and bottom exclusive
  bool Empty() const { return right < 0; }
  void Add(int x, int y) {
    left = std::min(left, x), top = std::min(top, y);
    right = std::max(right, x + 1), bottom = std::max(bottom, y + 1);
  }
};

class PaintCreditsTest : public ::testing::Test {
 protected:
  void SetUp() override { Open(96); }
  void TearDown() override { Close(); }
  void Open(int dpi, COLORREF background = RGB(255, 255, 255)) {
    Close();
    dc = PlatCreateSurfaceDC(kWidth, kHeight, dpi);
    ASSERT_NE(nullptr, dc);
    HBRUSH brush = CreateSolidBrush(background);
    HGDIOBJ old = SelectObject(dc, brush);
    PatBlt(dc, 0, 0, kWidth, kHeight, PATCOPY);
    SelectObject(dc, old);
    DeleteObject(brush);
    paint.dc = dc;
    paint.dpi = dpi;
    paint.clientRect = QyDRect(0, 0, kWidth, kHeight);
    paint.settings.creditMargin = 0;
    paint.settings.cjBkGp = 1;
    paint.settings.scaleBarMode = 0;
    paint.scaleDenominator = 2500;
    plat::GetDefaultGuiFont(paint.sysEnv.creditFont.get());
    paint.sysEnv.creditFont->lfHeight = -12;
    paint.sysEnv.creditText = u"Credit Line";
    paint.sysEnv.creditFlags = 0x01;
    paint.sysEnv.creditPlace = 0;
    paint.sysEnv.creditTextColor = kRedRef;
    paint.sysEnv.creditBackColor = kBlueRef;
  }
  void Close() {
    paint.graphics = nullptr;
    graphics.reset();
    if (dc != nullptr) DeleteDC(dc);
    dc = nullptr;
  }
  void UseGdiplus() {
    QyGdiLib::Instance()->Startup();
    graphics.reset(QyGdiLib::Instance()->CreateGraphics(dc));
    ASSERT_NE(nullptr, graphics);
    paint.graphics = graphics.get();
  }
  void Read() {
    if (graphics) graphics->Flush();
    ASSERT_TRUE(PlatDcReadPixels(dc, &pixels, &width, &height));
  }
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)] & 0xFFFFFFu; }
  template <class Pred>
  Box Where(Pred pred) const {
    Box box;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (pred(At(x, y))) box.Add(x, y);
    return box;
  }
  Box Colour(uint32_t rgb) const {
    return Where([rgb](uint32_t p) { return p == rgb; });
  }
  Box NotColour(uint32_t rgb) const {
    return Where([rgb](uint32_t p) { return p != rgb; });
  }
  // Pixels with blue well above red and green: navy text over grey or white.
  Box Bluish() const {
    return Where([](uint32_t p) {
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      return b > r + 40 && b > g + 40;
    });
  }
  // Half-transparent white over the grey background.
  Box LightGrey() const {
    return Where([](uint32_t p) {
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      return r == g && g == b && r >= 0xB8 && r <= 0xC8;
    });
  }
  // Pixels with a strong red and little blue: the credit text itself.
  Box Reddish() const {
    return Where([](uint32_t p) { return ((p >> 16) & 0xFF) > 160 && (p & 0xFF) < 120 && ((p >> 8) & 0xFF) < 120; });
  }
  void Save(const char* name) {
    PlatDcSavePng(dc, scratch.Path(name).c_str());
    if (const char* dir = std::getenv("VELUNOR_PAINT_PNG_DIR")) PlatDcSavePng(dc, (std::string(dir) + "/" + name).c_str());
  }

  static constexpr int kWidth = 400, kHeight = 300;
  HDC dc = nullptr;
  OrvPaint paint;
  std::unique_ptr<QyGdiGraphics> graphics;
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  TestScratch scratch;
};

struct PlaceCase {
  const char* what;
  int place;
  char horizontal;  // 'L' left edge at x1 + margin, 'R' right edge at x2 - margin, 'C' centred
  char vertical;    // 'T' top at y1 + margin, 'B' bottom at y2 - margin
};

const PlaceCase kPlaces[] = {
    {"bottom left", 0x00, 'L', 'B'},  {"bottom centre", 0x01, 'C', 'B'}, {"bottom right", 0x02, 'R', 'B'},
    {"top left", 0x03, 'L', 'T'},     {"top centre", 0x04, 'C', 'T'},    {"top right", 0x05, 'R', 'T'},
    {"an unknown place", 0x09, 'C', 'B'}, {"lines right, bottom right", 0x12, 'R', 'B'},
};

// The box (flag bit 1) is exactly the credit's rectangle; the rectangle
// handed in has fractional edges, which round inwards.
TEST_F(PaintCreditsTest, EachPlaceSetsTheBoxAgainstTheRectangleAndItsMargin) {
  for (int dpi : {96, 254}) {
    for (const PlaceCase& c : kPlaces) {
      SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(dpi) + " dpi");
      Open(dpi);
      paint.settings.creditMargin = 2;  // mm
      paint.sysEnv.creditFlags = 0x03;
      paint.sysEnv.creditPlace = c.place;
      const QyDRect area(10, 20.4, 390, 280.6);
      paint.DrawCredits(&area);
      Read();
      const int margin = dpi == 254 ? 20 : 7;
      const Box box = Colour(kBlue);
      ASSERT_FALSE(box.Empty());
      const Box text = Reddish();
      ASSERT_FALSE(text.Empty());
      EXPECT_TRUE(text.left >= box.left && text.right <= box.right && text.top >= box.top && text.bottom <= box.bottom);
      if (c.horizontal == 'L') EXPECT_EQ(10 + margin, box.left);
      if (c.horizontal == 'R') EXPECT_EQ(390 - margin, box.right);
      if (c.horizontal == 'C') EXPECT_LE(std::abs(box.left + box.right - 400), 2);
      if (c.vertical == 'T') EXPECT_EQ(21 + margin, box.top);
      if (c.vertical == 'B') EXPECT_EQ(280 - margin, box.bottom);
      if (dpi == 254 && c.place == 0x12) Save("credit_box_254.png");
    }
  }
}

// Two lines, the first much shorter: its place in the box shows the
// alignment of the lines.
TEST_F(PaintCreditsTest, TheLinesAlignLeftCentredOrRightInTheBox) {
  struct Case {
    int place;
    char align;
  } cases[] = {{0x00, 'L'}, {0x10, 'R'}, {0x20, 'C'}, {0x30, 'L'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.place);
    Open(96);
    paint.sysEnv.creditText = u"ab\nWWWWWWWWWWWW";
    paint.sysEnv.creditFlags = 0x03;
    paint.sysEnv.creditPlace = 0x04 | c.place;
    paint.DrawCredits(nullptr);
    Read();
    const Box box = Colour(kBlue);
    ASSERT_FALSE(box.Empty());
    Box first;
    const int middle = (box.top + box.bottom) / 2;
    for (int y = box.top; y < middle; ++y)
      for (int x = box.left; x < box.right; ++x)
        if (At(x, y) != kBlue) first.Add(x, y);
    ASSERT_FALSE(first.Empty());
    const int before = first.left - box.left, after = box.right - first.right;
    if (c.align == 'L') EXPECT_LT(before, 4);
    if (c.align == 'R') EXPECT_LT(after, 4);
    if (c.align == 'C') EXPECT_LE(std::abs(before - after), 3);
    if (c.align != 'L') EXPECT_GT(before, 20);
    if (c.align != 'R') EXPECT_GT(after, 20);
  }
}

TEST_F(PaintCreditsTest, LongTextBreaksAtWordsWithinTheRectangle) {
  paint.sysEnv.creditText = u"one two three four five six seven eight nine ten eleven twelve thirteen";
  paint.sysEnv.creditFlags = 0x03;
  const QyDRect narrow(0, 0, 120, 300);
  paint.DrawCredits(&narrow);
  Read();
  const Box box = Colour(kBlue);
  ASSERT_FALSE(box.Empty());
  EXPECT_LE(box.right, 121);
  EXPECT_GE(box.bottom - box.top, 3 * 10) << "several lines";
}

// The halo (bit 5) is the text drawn in the back colour at every offset up
// to dpi / 96 pixels: the marks grow by that much on every side.
TEST_F(PaintCreditsTest, TheHaloWidensTheTextByItsThickness) {
  for (int dpi : {96, 192}) {
    SCOPED_TRACE(dpi);
    // Inside the surface, so that no side of the halo is cut off.
    const QyDRect inside(50, 50, 350, 250);
    Open(dpi);
    paint.DrawCredits(&inside);
    Read();
    const Box plain = NotColour(kWhite);
    ASSERT_FALSE(plain.Empty());
    EXPECT_TRUE(Colour(kBlue).Empty()) << "no halo without bit 5";
    Open(dpi);
    paint.sysEnv.creditFlags = 0x21;
    paint.DrawCredits(&inside);
    Read();
    const Box halo = NotColour(kWhite);
    const int t = dpi / 96;
    EXPECT_EQ(plain.left - t, halo.left);
    EXPECT_EQ(plain.right + t, halo.right);
    EXPECT_EQ(plain.top - t, halo.top);
    EXPECT_EQ(plain.bottom + t, halo.bottom);
    EXPECT_FALSE(Colour(kBlue).Empty());
    EXPECT_FALSE(Reddish().Empty()) << "the text stands on its halo";
    if (dpi == 192) Save("credit_halo_192.png");
  }
}

TEST_F(PaintCreditsTest, TheFontHeightIsFor96DpiAndOneOfAPixelDrawsNothing) {
  paint.sysEnv.creditFlags = 0x03;
  paint.DrawCredits(nullptr);
  Read();
  const int at96 = Colour(kBlue).bottom - Colour(kBlue).top;
  Open(192);
  paint.sysEnv.creditFlags = 0x03;
  paint.DrawCredits(nullptr);
  Read();
  const int at192 = Colour(kBlue).bottom - Colour(kBlue).top;
  EXPECT_NEAR(2 * at96, at192, 3);

  for (int h : {-7, 7}) {
    Open(96);
    paint.sysEnv.creditFont->lfHeight = h;
    paint.DrawCredits(nullptr);
    Read();
    EXPECT_FALSE(Reddish().Empty()) << h;
  }
  for (int h : {-1, 0, 1}) {
    Open(96);
    paint.sysEnv.creditFont->lfHeight = h;
    paint.DrawCredits(nullptr);
    Read();
    EXPECT_TRUE(NotColour(kWhite).Empty()) << h;
  }
}

TEST_F(PaintCreditsTest, HiddenPrintOnlyEmptyOrUnderTheOverviewSwitchDrawsNothing) {
  struct Case {
    const char* what;
    int flags;
    const char16_t* text;
    int noCredits;
    bool drawn;
  } cases[] = {
      {"shown", 0x01, u"Credit", 0, true},           {"bit 3 changes nothing", 0x09, u"Credit", 0, true},
      {"not shown", 0x00, u"Credit", 0, false},      {"print only", 0x05, u"Credit", 0, false},
      {"box, print only", 0x07, u"Credit", 0, false}, {"empty text", 0x01, u"", 0, false},
      {"overview map", 0x01, u"Credit", 1, false},
  };
  std::vector<uint32_t> shown;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(96);
    paint.sysEnv.creditFlags = c.flags;
    paint.sysEnv.creditText = c.text;
    paint.noCredits = c.noCredits;
    paint.tileCreditText = u"tiles";
    paint.DrawCredits(nullptr);
    // The tile attribution stays below the credit at the left: look above it.
    paint.tileCreditText.clear();
    Read();
    bool any = false;
    for (int y = 0; y < kHeight - 40; ++y)
      for (int x = 0; x < kWidth; ++x) any = any || At(x, y) != kWhite;
    if (c.noCredits) EXPECT_TRUE(NotColour(kWhite).Empty()) << "no tile attribution either";
    EXPECT_EQ(c.drawn, !Reddish().Empty());
    if (c.flags == 0x01 && c.drawn) shown = pixels;
    if (c.flags == 0x09) EXPECT_EQ(shown, pixels);
    (void)any;
  }
}

// The text's fields are expanded for the project and the view's scale.
TEST_F(PaintCreditsTest, TheFieldsGoThroughTheInstalledExpander) {
  static PaintProject* seenProject = nullptr;
  static double seenScale = 0;
  static std::u16string seenText;
  const PaintFrameTextExpander previous =
      SetPaintFrameTextExpander([](const std::u16string& text, PaintProject* project, double scale) {
        seenText = text, seenProject = project, seenScale = scale;
        return std::u16string(u"WWWWWWWWWWWWWWWWWWWW");
      });
  FakeProject project;
  paint.project = &project;
  paint.sysEnv.creditText = u"%TITLE%";
  paint.sysEnv.creditFlags = 0x03;
  paint.DrawCredits(nullptr);
  Read();
  SetPaintFrameTextExpander(previous);
  EXPECT_EQ(u"%TITLE%", seenText);
  EXPECT_EQ(&project, seenProject);
  EXPECT_EQ(2500, seenScale);
  const Box wide = Colour(kBlue);
  Open(96);
  paint.sysEnv.creditText = u"%TITLE%";
  paint.sysEnv.creditFlags = 0x03;
  paint.DrawCredits(nullptr);
  Read();
  EXPECT_GT(wide.right - wide.left, Colour(kBlue).right - Colour(kBlue).left + 40) << "the expanded text was drawn";
}

// ---- the web tiles' attribution ----

struct AnchorCase {
  int gp, dpi;
  int x, y, halo;  // anchor from the lower-left corner, halo thickness
};

// Anchors of the tile attribution (x1 = 0, y2 = 300): the text's bottom
// stands at y; the white copies at the four diagonal offsets up to the halo.
TEST_F(PaintCreditsTest, TheTileAttributionStandsAtItsAnchorWithAHalo) {
  const AnchorCase cases[] = {{1, 96, 8, 294, 1}, {1, 192, 12, 288, 2}, {2, 96, 6, 297, 1}, {2, 192, 8, 294, 2}};
  for (const AnchorCase& c : cases) {
    SCOPED_TRACE("CJBKGP " + std::to_string(c.gp) + " at " + std::to_string(c.dpi));
    Open(c.dpi);
    paint.settings.cjBkGp = c.gp;
    paint.sysEnv.creditText.clear();
    paint.tileCreditText = u"地理院タイル 標準地図";
    PlatDcStartRecording(dc);
    paint.DrawCredits(nullptr);
    std::vector<std::string> calls = PlatDcRecordLines(dc, "TextOutW");
    const size_t n = paint.tileCreditText.size();
    ASSERT_EQ(static_cast<size_t>(4 * c.halo * c.halo + 1), calls.size());
    auto line = [n](int x, int y, uint32_t colour) {
      return "TextOutW " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(n) + " 0 " +
             std::to_string(colour);
    };
    EXPECT_EQ(line(c.x, c.y, RGB(0, 0, 128)), calls.back()) << "navy at the anchor, drawn last";
    for (int i = 1; i <= c.halo; ++i)
      for (int j = 1; j <= c.halo; ++j)
        for (int sx : {-1, 1})
          for (int sy : {-1, 1})
            EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(), line(c.x + sx * j, c.y + sy * i, kWhiteRef)))
                << j << "," << i;
  }
}

TEST_F(PaintCreditsTest, TheTileAttributionIsNavyOnItsWhiteHaloAboveTheAnchor) {
  Open(96, RGB(128, 128, 128));
  paint.tileCreditText = u"地理院タイル 標準地図";
  paint.sysEnv.creditText.clear();
  paint.DrawCredits(nullptr);
  Read();
  const Box navy = Bluish();
  ASSERT_FALSE(navy.Empty());
  EXPECT_LE(navy.bottom, 294) << "the text's bottom at the anchor";
  EXPECT_GE(navy.left, 8);
  EXPECT_LT(navy.left, 14);
  const Box marks = NotColour(kGrey);
  EXPECT_FALSE(Colour(kWhite).Empty()) << "the halo";
  EXPECT_LE(marks.left, navy.left - 1) << "white round the text";
  EXPECT_GE(marks.bottom, navy.bottom + 1);
  EXPECT_LE(marks.bottom, 296);
  Save("tile_credit.png");
}

TEST_F(PaintCreditsTest, WithTheNauticalScaleBarTheAttributionGoesRightInBlackOnALightBox) {
  Open(96, RGB(128, 128, 128));
  UseGdiplus();
  paint.settings.scaleBarMode = 2;
  paint.tileCreditText = u"地理院タイル 標準地図";
  paint.sysEnv.creditText.clear();
  PlatDcStartRecording(dc);
  paint.DrawCredits(nullptr);
  Read();
  SIZE extent{};
  {
    LOGFONTW font{};
    plat::GetDefaultGuiFont(&font);
    HFONT f = CreateFontIndirectW(&font);
    HGDIOBJ old = SelectObject(dc, f);
    GetTextExtentPoint32W(dc, paint.tileCreditText.c_str(), static_cast<int>(paint.tileCreditText.size()), &extent);
    SelectObject(dc, old);
    DeleteObject(f);
  }
  const int x = kWidth - extent.cx - 20, y = 294 - extent.cy / 4;
  const std::vector<std::string> calls = PlatDcRecordLines(dc, "TextOutW");
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ("TextOutW " + std::to_string(x) + " " + std::to_string(y) + " " +
                std::to_string(paint.tileCreditText.size()) + " 0 0",
            calls.back());
  // Half-transparent white over grey, 3 pixels round the text's cell.
  const Box light = LightGrey();
  ASSERT_FALSE(light.Empty());
  EXPECT_EQ(x - 3, light.left);
  EXPECT_EQ(x + extent.cx + 3, light.right);
  EXPECT_EQ(y + 3, light.bottom);
  EXPECT_EQ(y - extent.cy - 3, light.top);
  EXPECT_TRUE(Bluish().Empty()) << "black, not navy";
  Save("tile_credit_right.png");
}

TEST_F(PaintCreditsTest, NoTileAttributionWithoutItsText) {
  paint.sysEnv.creditText.clear();
  PlatDcStartRecording(dc);
  paint.DrawCredits(nullptr);
  EXPECT_TRUE(PlatDcRecordLines(dc, "TextOutW").empty());
}

}  // namespace
