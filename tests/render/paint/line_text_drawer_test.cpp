// Evenly spread line text through the recording device context: character
// positions and escapements along straight, bent and reversed lines, the
// text alignment of the modes, shadow and halo copies, and the anti-aliased
// path through GDI+.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../support/anti_alias_font_scope.h"
#include "../../support/dc_pixels.h"
#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"
#include "platform/plat_gdi.h"
#include "render/paint/line_text_drawer.h"

namespace {

struct Out {
  long long x, y, escapement, colour;
};

class LineTextDrawerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dc = PlatCreateSurfaceDC(200, 200, 96);
    ASSERT_NE(nullptr, dc);
    SetBkMode(dc, TRANSPARENT);
    font.lfHeight = -16;
    font.lfWeight = 400;
    PlatDcStartRecording(dc);
  }
  void TearDown() override { DeleteDC(dc); }

  std::vector<Out> Draw(const std::u16string& text, const std::vector<POINT>& line, uint32_t effect = 0,
                        double angle = 0, int mode = 1) {
    PlatDcStartRecording(dc);
    LineTextDrawer drawer;
    drawer.Setup(dc, nullptr, font, effect, angle, mode);
    drawer.text = text.c_str();
    drawer.Draw(line.data(), static_cast<int>(line.size()));
    return Outs();
  }
  std::vector<Out> Outs() {
    std::vector<Out> out;
    for (const PlatDcRecord& r : PlatDcRecords(dc))
      if (r.name == "TextOutW") out.push_back({r.args[0], r.args[1], r.args[3], r.args[4]});
    return out;
  }

  HDC dc = nullptr;
  plat::LOGFONTW font{};
};

TEST_F(LineTextDrawerTest, CharactersAreCentredInEqualSharesOfTheLine) {
  struct Case {
    std::u16string text;
    std::vector<POINT> line;
    std::vector<Out> expected;
  };
  const std::vector<Case> cases = {
      // Two half-width characters on 100 pixels: u = 50, centres at 25 and 75.
      {u"AB", {{10, 100}, {110, 100}}, {{35, 100, 0, 0}, {85, 100, 0, 0}}},
      // A full-width and a half-width one on 90 pixels: u = 30, centres at 30 and 75.
      {u"\u6A2AA", {{10, 100}, {100, 100}}, {{40, 100, 0, 0}, {85, 100, 0, 0}}},
      // Bent: 50 pixels right, then 50 down; the last two stand on the
      // downward segment, turned a quarter clockwise.
      {u"ABCD", {{10, 100}, {60, 100}, {60, 150}}, {{22, 100, 0, 0}, {47, 100, 0, 0}, {60, 112, 2700, 0}, {60, 137, 2700, 0}}},
      // Drawn right to left: the first character at the right, turned half a turn.
      {u"AB", {{110, 100}, {10, 100}}, {{85, 100, 1800, 0}, {35, 100, 1800, 0}}},
  };
  for (const Case& c : cases) {
    const std::vector<Out> got = Draw(c.text, c.line);
    ASSERT_EQ(c.expected.size(), got.size()) << std::string(c.text.begin(), c.text.end());
    for (size_t i = 0; i < got.size(); ++i) {
      // Truncated from doubles: within a pixel.
      EXPECT_NEAR(c.expected[i].x, got[i].x, 1) << i;
      EXPECT_NEAR(c.expected[i].y, got[i].y, 1) << i;
      EXPECT_EQ(c.expected[i].escapement, got[i].escapement) << i;
    }
  }
}

TEST_F(LineTextDrawerTest, TextLongerThanTheLineIsSqueezedOntoIt) {
  const std::vector<Out> got = Draw(u"ABCDEFGHIJ", {{50, 60}, {70, 60}});
  ASSERT_EQ(10u, got.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(51 + 2 * static_cast<long long>(i), got[i].x, 1) << i;
}

TEST_F(LineTextDrawerTest, BaseAngleAndFontEscapementAddToEveryCharacter) {
  font.lfEscapement = 50;
  const std::vector<Out> got = Draw(u"AB", {{10, 100}, {110, 100}}, 0, 10.04);
  ASSERT_EQ(2u, got.size());
  EXPECT_EQ(150, got[0].escapement);
  EXPECT_EQ(150, got[1].escapement);
}

TEST_F(LineTextDrawerTest, NothingForAnEmptyTextOrAZeroLengthLine) {
  EXPECT_TRUE(Draw(u"", {{10, 10}, {100, 10}}).empty());
  EXPECT_TRUE(Draw(u"AB", {{10, 10}, {10, 10}, {10, 10}}).empty());
  EXPECT_TRUE(Draw(u"AB", {{10, 10}}).empty());
}

TEST_F(LineTextDrawerTest, ModesSetTheTextAlignmentAndModeThreeCentresTheCharacter) {
  for (const auto& [mode, align] : std::vector<std::pair<int, UINT>>{{1, TA_BOTTOM | TA_CENTER},
                                                                     {2, TA_TOP | TA_CENTER},
                                                                     {3, TA_TOP | TA_LEFT},
                                                                     {7, TA_BOTTOM | TA_CENTER}}) {
    LineTextDrawer drawer;
    drawer.Setup(dc, nullptr, font, 0, 0, mode);
    EXPECT_EQ(align, GetTextAlign(dc)) << mode;
    EXPECT_EQ(mode == 7 ? 1 : mode, drawer.Mode());
  }
  // Mode 3 on a line at 0 degrees: the character's extent is centred on the point.
  HFONT f = CreateFontIndirectW(&font);
  HGDIOBJ old = SelectObject(dc, f);
  SIZE extent{};
  GetTextExtentPoint32W(dc, u"W", 1, &extent);
  SelectObject(dc, old);
  DeleteObject(f);
  const std::vector<Out> got = Draw(u"W", {{50, 100}, {150, 100}}, 0, 0, 3);
  ASSERT_EQ(1u, got.size());
  EXPECT_EQ(static_cast<int>(100 - extent.cx / 2.0), got[0].x);
  EXPECT_EQ(static_cast<int>(100 - extent.cy / 2.0), got[0].y);
}

TEST_F(LineTextDrawerTest, ShadowCopiesGoFromLightestToDarkestBeforeTheCharacter) {
  font.lfHeight = -20;
  SetTextColor(dc, RGB(200, 0, 0));
  // Shadow levels 3: depth trunc(20 x 3 x 0.02 + 1.5) = 2.
  const std::vector<Out> got = Draw(u"A", {{50, 100}, {150, 100}}, 0x03000000u);
  ASSERT_EQ(3u, got.size());
  EXPECT_EQ((std::vector<long long>{102, 101, 100}), (std::vector<long long>{got[0].x, got[1].x, got[2].x}));
  EXPECT_EQ((std::vector<long long>{102, 101, 100}), (std::vector<long long>{got[0].y, got[1].y, got[2].y}));
  EXPECT_EQ(RGB(192, 192, 192), got[0].colour);
  EXPECT_EQ(RGB(128, 128, 128), got[1].colour);
  EXPECT_EQ(RGB(200, 0, 0), got[2].colour);
  EXPECT_EQ(RGB(200, 0, 0), GetTextColor(dc));
}

TEST_F(LineTextDrawerTest, HaloCopiesSurroundTheCharacterInTheHaloColour) {
  font.lfHeight = -100;
  SetTextColor(dc, RGB(10, 20, 30));
  // Halo on, colour from the low 24 bits: width trunc(100 / 50 + 1) = 3, 49 copies.
  std::vector<Out> got = Draw(u"A", {{50, 150}, {150, 150}}, 0x80000000u | RGB(1, 2, 3));
  ASSERT_EQ(50u, got.size());
  for (size_t i = 0; i < 49; ++i) EXPECT_EQ(RGB(1, 2, 3), got[i].colour);
  // i and j from -3 to 3 at (x - i, y - j): the first copy at (x + 3, y + 3), the last at (x - 3, y - 3).
  EXPECT_EQ(103, got[0].x);
  EXPECT_EQ(153, got[0].y);
  EXPECT_EQ(97, got[48].x);
  EXPECT_EQ(147, got[48].y);
  EXPECT_EQ(100, got[49].x);
  EXPECT_EQ(150, got[49].y);
  EXPECT_EQ(RGB(10, 20, 30), got[49].colour);
  // Bit 28: the colour derived from the text colour (+127 on each channel).
  got = Draw(u"A", {{50, 150}, {150, 150}}, 0x90000000u | RGB(1, 2, 3));
  EXPECT_EQ(RGB(137, 147, 157), got[0].colour);
}

TEST_F(LineTextDrawerTest, KeyColourAvoidsTheTextColourAndTheBitmapHoldsALargeIdeograph) {
  LineTextDrawer drawer;
  SetTextColor(dc, 0xFEFEFE);
  drawer.Setup(dc, nullptr, font, 0, 0, 1);
  EXPECT_EQ(0xFDFDFDu, drawer.KeyColor());
  SetTextColor(dc, 0);
  drawer.Setup(dc, nullptr, font, 0, 0, 1);
  EXPECT_EQ(0xFEFEFEu, drawer.KeyColor());
  // 64-pixel ideograph, widened by half.
  EXPECT_GE(drawer.BitmapWidth(), 64 * 3 / 2 - 8);
  EXPECT_GE(drawer.BitmapHeight(), 64 * 3 / 2);
}

TEST_F(LineTextDrawerTest, AntiAliasedPathDrawsThroughGdiplusWithoutTextOnTheDevice) {
  QyGdiLib* lib = QyGdiLib::Instance();
  lib->Startup();
  const test_support::AntiAliasFontScope antiAliasFont(1);
  std::unique_ptr<QyGdiGraphics> g(lib->CreateGraphics(dc));
  ASSERT_NE(nullptr, g);
  font.lfHeight = -24;
  SetTextColor(dc, RGB(0, 0, 160));
  PlatDcStartRecording(dc);
  LineTextDrawer drawer;
  drawer.Setup(dc, g.get(), font, 0, 0, 3);
  const std::u16string text = u"\u6A2A\u6A2A";
  drawer.text = text.c_str();
  const std::vector<POINT> line = {{20, 100}, {180, 100}};
  drawer.Draw(line.data(), 2);
  g->Flush();
  EXPECT_TRUE(Outs().empty());
  // Ink near the centres (60, 100) and (140, 100), none far from them.
  auto inkAround = [&](int cx, int cy) {
    int ink = 0;
    for (int y = cy - 10; y <= cy + 10; ++y)
      for (int x = cx - 10; x <= cx + 10; ++x)
        if (test_support::PixelAt(dc, x, y) != 0xFFFFFFu) ++ink;
    return ink;
  };
  EXPECT_GT(inkAround(60, 100), 20);
  EXPECT_GT(inkAround(140, 100), 20);
  EXPECT_EQ(0, inkAround(100, 40));
  // The keyed background never reaches the device.
  int keyed = 0;
  for (int y = 80; y < 120; ++y)
    for (int x = 30; x < 170; ++x)
      if (test_support::PixelAt(dc, x, y) == 0xFEFEFEu) ++keyed;
  EXPECT_EQ(0, keyed);
}

}  // namespace
