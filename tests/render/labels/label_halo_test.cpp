// Halo and shadow of text runs: the effect word, the derived radius, copy
// count and disc, the shadow colour ramp, and the GDI copies as the device
// context records them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/plat_gdi.h"
#include "render/labels/label_halo.h"
#include "render/labels/orv_draw_str.h"

namespace {

TEST(LabelHalo, ShadowColourFromTextColour) {
  EXPECT_EQ(RGB(71, 137, 255), ShadowColorFromText(RGB(200, 10, 128)));
  EXPECT_EQ(RGB(127, 127, 127), ShadowColorFromText(RGB(0, 0, 0)));
  EXPECT_EQ(RGB(126, 126, 126), ShadowColorFromText(RGB(255, 255, 255)));
}

TEST(LabelHalo, EffectWordFields) {
  const LabelEffect none = DecodeLabelEffect(0);
  EXPECT_EQ(0, none.haloMode);
  EXPECT_EQ(0, none.shadowDepth);
  const LabelEffect e = DecodeLabelEffect(0x80000000u | (3u << 24) | 0x10000000u | 0x123456u);
  EXPECT_EQ(kHaloDisc, e.haloMode);
  EXPECT_EQ(3, e.shadowDepth);
  EXPECT_TRUE(e.haloFromText);
  EXPECT_EQ(0x123456u, e.haloColour);
  EXPECT_EQ(kHaloAlongLine, DecodeLabelEffect(0xC0000000u).haloMode);
}

TEST(LabelHalo, RadiusCopiesDiscAndStep) {
  EXPECT_EQ(3, LabelHaloRadius(3, 1.0, 100));   // the renderer's radius wins
  EXPECT_EQ(1, LabelHaloRadius(0, 1.0, 20));    // int(20 / 50 + 1)
  EXPECT_EQ(3, LabelHaloRadius(0, -2.0, 60));   // |factor| 2: int(120 / 50 + 1)
  EXPECT_EQ(1, LabelShadowCount(20, 1, 0.02));  // int(0.4 + 1.5)
  EXPECT_EQ(3, LabelShadowCount(40, 2, 0.02));  // int(1.6 + 1.5)
  EXPECT_EQ((std::vector<int>{1, 0}), BuildHaloDisc(1));
  EXPECT_EQ((std::vector<int>{5, 4, 4, 4, 3, 0}), BuildHaloDisc(5));
  EXPECT_EQ((std::vector<int>{0}), BuildHaloDisc(0));
  EXPECT_EQ(1, LabelHaloStep(4));
  EXPECT_EQ(2, LabelHaloStep(10));
  EXPECT_EQ(2, LabelHaloStep(30));
  ShadowColours ramp;
  EXPECT_EQ(RGB(192, 192, 192), ramp.At(2, 2));
  EXPECT_EQ(RGB(128, 128, 128), ramp.At(1, 2));
}

TEST(LabelHalo, SupersampleFactor) {
  // AntiAliasV7 at 96 dpi with a 12-pixel font: threshold 42, factor 3.5.
  EXPECT_DOUBLE_EQ(3.5, LabelSupersampleFactor(1.0, 1, 0, 1, 24, 96, 12));
  EXPECT_DOUBLE_EQ(1.0, LabelSupersampleFactor(1.0, 1, 0, 1, 24, 96, 50));
  EXPECT_DOUBLE_EQ(1.0, LabelSupersampleFactor(1.0, 1, 0, 0, 24, 96, 12));
  EXPECT_DOUBLE_EQ(1.5, LabelSupersampleFactor(1.0, 1, 1, 0, 24, 96, 12));
  EXPECT_DOUBLE_EQ(2.0, LabelSupersampleFactor(1.0, 1, 2, 0, 24, 96, 12));
  EXPECT_DOUBLE_EQ(4.0, LabelSupersampleFactor(1.0, 1, 7, 0, 24, 96, 12));
  EXPECT_DOUBLE_EQ(1.0, LabelSupersampleFactor(1.0, 0, 7, 0, 24, 96, 12));  // switch off
}

// The TextOutW calls of a run drawn with GDI copies.
std::vector<std::string> DrawnCopies(int radius, int shadow) {
  HDC dc = PlatCreateSurfaceDC(100, 60, 96);
  LOGFONTW lf{};
  lf.lfHeight = -20;
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ old = SelectObject(dc, font);
  SetTextColor(dc, RGB(0, 0, 255));
  PlatDcStartRecording(dc);
  OrvDrawStr renderer{OrvDrawStrSettings{}};
  renderer.DrawTextRunGdi(dc, u"A", 1, RGB(0, 0, 255), 40, 20, radius, shadow, RGB(255, 255, 0));
  std::vector<std::string> lines = PlatDcRecordLines(dc, "TextOutW");
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  return lines;
}

TEST(LabelHalo, GdiCopiesOfARun) {
  // No halo, no shadow: the text alone.
  EXPECT_EQ((std::vector<std::string>{"TextOutW 40 20 1 0 16711680"}), DrawnCopies(0, 0));
  // Radius 1: five halo copies in a plus shape, then the text.
  const std::string halo = " 1 0 65535";  // yellow
  EXPECT_EQ((std::vector<std::string>{"TextOutW 41 20" + halo, "TextOutW 40 21" + halo, "TextOutW 40 20" + halo,
                                      "TextOutW 40 19" + halo, "TextOutW 39 20" + halo, "TextOutW 40 20 1 0 16711680"}),
            DrawnCopies(1, 0));
  // Two shadow copies from the far, light end to the near, dark one.
  EXPECT_EQ((std::vector<std::string>{"TextOutW 42 22 1 0 12632256", "TextOutW 41 21 1 0 8421504",
                                      "TextOutW 40 20 1 0 16711680"}),
            DrawnCopies(0, 2));
}

}  // namespace
