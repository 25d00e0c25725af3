// The colour ramp's lookup modes, tint, hue paths and block form.
#include "raster/mesh/hcolor_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/plat_mem_file.h"

namespace {

struct Rgb {
  int r, g, b;
};

// The outputs start at 1, 2, 3 so that a lookup which writes nothing can be told from one that
// returns a colour; the empty-ramp test relies on these seeds.
Rgb ColourAt(const HColorMap& ramp, double height) {
  uint8_t r = 1, g = 2, b = 3;
  ramp.GetColor(height, &r, &g, &b);
  return {r, g, b};
}

// Red sits in the lowest byte, so 0xFFC080 splits into r 128, g 192, b 255.
Rgb Split(uint32_t c) { return {static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>(c >> 16 & 0xFF)}; }

// The tolerance applies to each channel separately, and the default of 0 asks for an exact match.
void ExpectRgb(const Rgb& got, const Rgb& want, int tolerance = 0) {
  EXPECT_NEAR(got.r, want.r, tolerance);
  EXPECT_NEAR(got.g, want.g, tolerance);
  EXPECT_NEAR(got.b, want.b, tolerance);
}

TEST(HColorMap, DefaultSmoothRampRunsHalfwayInHsvAndClampsAtTheEnds) {
  HColorMap ramp;
  EXPECT_EQ(ramp.Mode, 3);
  EXPECT_EQ(ramp.Ready, 1);
  EXPECT_EQ(ramp.Table.size(), 1000u);
  ExpectRgb(ColourAt(ramp, -10), Split(0xFFC080));
  ExpectRgb(ColourAt(ramp, 2000), Split(0x405CFF));
  // Halfway: the mean of the ends' hue, saturation and value, by hand.
  double h0, s0, v0, h1, s1, v1, r, g, b;
  RgbToHsv(0x80 / 255.0, 0xC0 / 255.0, 0xFF / 255.0, &h0, &s0, &v0);
  RgbToHsv(0xFF / 255.0, 0x5C / 255.0, 0x40 / 255.0, &h1, &s1, &v1);
  // The plain mean of the two hues is the expected path because no wrap flag is set on the default
  // ramp.
  HsvToRgb((h0 + h1) / 2, (s0 + s1) / 2, (v0 + v1) / 2, &r, &g, &b);
  ExpectRgb(ColourAt(ramp, 500), {static_cast<int>(r * 255 + 0.5), static_cast<int>(g * 255 + 0.5),
                                  static_cast<int>(b * 255 + 0.5)});
}

TEST(HColorMap, TableModeMatchesTheSmoothRampWithinOneStep) {
  HColorMap smooth, table;
  table.Mode = 0;
  // The range overshoots both ends by 50, so clamping is compared too, and the 7.3 step lands
  // mostly between whole heights.
  for (double h = -50; h <= 1050; h += 7.3) ExpectRgb(ColourAt(table, h), ColourAt(smooth, h), 2);
}

TEST(HColorMap, PaletteModeBandsOfTenMetresAndNegativeHeightsStayInThePalette) {
  HColorMap ramp;
  ramp.Mode = 1;
  // The index is the height over ten, cut toward zero, then wrapped into ten entries: -15 gives -1
  // and so 9, -95 gives -9 and so 1, while -5 gives 0. Rounding down instead would put -15 at 8.
  struct Case {
    double height;
    int index;
  } cases[] = {{0, 0}, {9.99, 0}, {10, 1}, {95, 9}, {105, 0}, {-15, 9}, {-95, 1}, {-5, 0}};
  for (const Case& c : cases) ExpectRgb(ColourAt(ramp, c.height), Split(ramp.Palette[c.index]));
}

TEST(HColorMap, BandModeTakesTheBandsColourOrBlendsAGradientBand) {
  HColorMap ramp;
  ramp.Mode = 2;
  HColorEntry e[3];
  e[0].Color = 0x0000FF, e[0].Height = 0;
  e[1].Color = 0x00FF00, e[1].Height = 100;
  e[2].Color = 0xFF0000, e[2].Height = 200;
  ramp.SetEntries(e, 3);
  // A band runs from its own height up to the next entry's, so 150 takes the colour set at 100.
  // Heights past either end take the nearest entry's colour.
  ExpectRgb(ColourAt(ramp, 150), Split(0x00FF00));
  ExpectRgb(ColourAt(ramp, 250), Split(0xFF0000));
  ExpectRgb(ColourAt(ramp, -20), Split(0x0000FF));
  e[1].Gradient = 1;
  ramp.SetEntries(e, 3);
  ExpectRgb(ColourAt(ramp, 100), Split(0x00FF00));
  // At its own height a gradient band still shows its pure colour; halfway to the next entry it
  // must have moved away from green, whatever the exact blend.
  const Rgb mid = ColourAt(ramp, 150);
  EXPECT_FALSE(mid.r == 0 && mid.g == 255 && mid.b == 0);
  HColorMap empty;
  empty.Mode = 2;
  empty.SetEntries(nullptr, 0);
  // Band mode answers white when there are no entries, whereas the smooth mode leaves the caller's
  // values untouched.
  ExpectRgb(ColourAt(empty, 10), {255, 255, 255});
}

// Hue runs from 0 to 1 at full saturation and value, packed with red lowest: 0.1 gives 255, 153,
// 0, or 0x0099FF.
uint32_t HueColour(double hue) {
  double r, g, b;
  HsvToRgb(hue, 1, 1, &r, &g, &b);
  return static_cast<uint32_t>(std::lround(r * 255)) | static_cast<uint32_t>(std::lround(g * 255)) << 8 |
         static_cast<uint32_t>(std::lround(b * 255)) << 16;
}

TEST(HColorMap, WrapFlagRunsTheHueThroughRed) {
  HColorMap ramp;
  HColorEntry e[2];
  e[0].Color = HueColour(0.1);
  e[1].Color = HueColour(0.9);
  // The flag belongs to the lower entry of the pair. From 0.1 down through 0 to 0.9 is a path of
  // 0.2, whose middle is hue 0, pure red; the tolerance absorbs the rounding of the end colours to
  // bytes.
  e[0].Height = 0, e[1].Height = 100, e[0].HueWrap = 1;
  ramp.SetEntries(e, 2);
  ExpectRgb(ColourAt(ramp, 50), {255, 0, 0}, 3);
  e[0].HueWrap = 0;
  ramp.SetEntries(e, 2);
  const Rgb straight = ColourAt(ramp, 50);  // hue 0.5: cyan
  EXPECT_LT(straight.r, 10);
}

TEST(HColorMap, GreyEndKeepsTheOtherHueAndTintHalvesChannels) {
  HColorMap ramp;
  HColorEntry e[2];
  e[0].Color = 0x0000FF, e[0].Height = 0;
  e[1].Color = 0xFFFFFF, e[1].Height = 100;
  ramp.SetEntries(e, 2);
  const Rgb mid = ColourAt(ramp, 50);
  EXPECT_EQ(mid.r, 255);
  // Equal green and blue mean the hue stayed at red while only the saturation fell toward white.
  EXPECT_EQ(mid.g, mid.b);
  ramp.TintStrength = 255;
  ramp.TintColor[0] = ramp.TintColor[1] = ramp.TintColor[2] = 128;
  // Height 200 lies above the last entry, so the untinted colour is white and full strength scales
  // 255 to 128.
  const Rgb tinted = ColourAt(ramp, 200);
  EXPECT_EQ(tinted.r, 255 * 128 / 255);
}

TEST(HColorMap, EmptyRampLeavesSmoothLookupsAlone) {
  HColorMap ramp;
  ramp.SetEntries(nullptr, 0);
  ExpectRgb(ColourAt(ramp, 10), {1, 2, 3});
}

TEST(HColorMap, BlockRoundTripsByteForByteAndFillsOlderViewAngles) {
  HColorMap ramp;
  // These values differ from the defaults, so a field dropped on the way would show up in the
  // copy.
  ramp.Mode = 2, ramp.SeaColor = 0x123456, ramp.ShadeLow = 100, ramp.ShadeHigh = 200, ramp.TintStrength = 9;
  ramp.Palette[0] = 0xABCDEF;
  HColorEntry e[3];
  e[0].Height = -5, e[1].Height = 10, e[2].Height = 900;
  e[0].Color = 0x010203, e[1].Color = 0x040506, e[2].Color = 0x070809, e[1].HueWrap = 1;
  ramp.SetEntries(e, 3);
  CMemFile first;
  ASSERT_EQ(ramp.Write(&first), 1);
  // The block is a 320-byte header followed by 40 bytes per entry, 440 here.
  EXPECT_EQ(first.GetLength(), 320u + 3 * 40);
  first.Seek(0, CFile::begin);
  std::unique_ptr<HColorMap> copy(ramp.Duplicate());
  EXPECT_EQ(copy->Palette[0], 0x0000C0u);  // not stored
  EXPECT_EQ(copy->Mode, 2);
  EXPECT_DOUBLE_EQ(copy->ShadeLow, 100);
  EXPECT_DOUBLE_EQ(copy->ShadeHigh, 200);
  CMemFile second;
  copy->Write(&second);
  ASSERT_EQ(first.GetLength(), second.GetLength());
  std::vector<uint8_t> a(first.GetLength()), b(second.GetLength());
  // Writing leaves each file positioned at its end, so both are rewound before reading.
  first.Seek(0, CFile::begin), second.Seek(0, CFile::begin);
  first.Read(a.data(), static_cast<unsigned>(a.size())), second.Read(b.data(), static_cast<unsigned>(b.size()));
  EXPECT_EQ(a, b);
  // An older header: view angles and exaggeration of 0 read back filled in.
  std::fill(a.begin() + 80, a.begin() + 104, 0);
  // The cleared range stops before byte 104, covering 24 bytes: three values of eight bytes each.
  CMemFile older;
  older.Write(a.data(), static_cast<unsigned>(a.size()));
  older.Seek(0, CFile::begin);
  HColorMap read;
  ASSERT_EQ(read.Read(&older), 1);
  EXPECT_DOUBLE_EQ(read.ViewAzimuth, 180);
  EXPECT_DOUBLE_EQ(read.ViewElevation, 45);
  EXPECT_DOUBLE_EQ(read.Exaggeration, 2);
  // A wrong header size is refused and changes nothing.
  a[0] = 0x41;
  // The header size 320 is 0x140, so changing its low byte from 0x40 to 0x41 makes the block claim
  // 321.
  CMemFile wrong;
  wrong.Write(a.data(), static_cast<unsigned>(a.size()));
  wrong.Seek(0, CFile::begin);
  HColorMap untouched;
  EXPECT_EQ(untouched.Read(&wrong), 0);
  // The refused block holds mode 2, so a mode still at the default 3 shows that it was not taken
  // over.
  EXPECT_EQ(untouched.Mode, 3);
}

}  // namespace
