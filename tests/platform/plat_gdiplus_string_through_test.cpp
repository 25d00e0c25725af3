// A text drawn through a scratch bitmap straight onto a device gives, pixel
// for pixel, what drawing it into the cleared scratch bitmap and that bitmap
// onto the device gives: Latin and Japanese texts, italics, several sizes
// and colours, the text cut by the scratch bitmap's edges and the bitmap by
// the device's, over a picture already there and through a translated
// device context. Where it cannot give those pixels it draws nothing and
// says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/plat_gdi.h"
#include "platform/plat_gdiplus.h"
#include "platform/plat_logfont.h"

namespace {

constexpr int kDeviceWidth = 120, kDeviceHeight = 70;

struct Text {
  const char16_t* face;
  const char16_t* text;
  int height;
  bool italic;
  bool straight;  // of single glyphs, none inking another's pixels (kerned pairs are the library's)
};

plat::LOGFONTW LogFontOf(const Text& t) {
  plat::LOGFONTW lf{};
  lf.lfHeight = -t.height;
  lf.lfWeight = 400;
  lf.lfItalic = t.italic ? 1 : 0;
  const std::u16string face(t.face);
  std::copy(face.begin(), face.end(), lf.lfFaceName);
  return lf;
}

GpFont* FontOf(const Text& t) {
  const plat::LOGFONTW lf = LogFontOf(t);
  GpFont* font = nullptr;
  EXPECT_EQ(Ok, GdipCreateFontFromLogfontW(nullptr, &lf, &font));
  return font;
}

// A device with a picture on it: stripes of colour, some of them translucent
// over the white ground.
HDC PaintedDevice() {
  HDC dc = PlatCreateSurfaceDC(kDeviceWidth, kDeviceHeight, 96);
  GpGraphics* g = nullptr;
  EXPECT_EQ(Ok, GdipCreateFromHDC(dc, &g));
  GdipGraphicsClear(g, 0xFFFFFFFFu);
  const ARGB stripes[] = {0xFF2060A0u, 0x8040C020u, 0xFFE0E0E0u, 0x40FF0000u};
  for (int i = 0; i < 4; ++i) {
    GpSolidFill* brush = nullptr;
    GdipCreateSolidFill(stripes[i], &brush);
    GdipFillRectangleI(g, brush, 0, 12 + 14 * i, kDeviceWidth, 9);
    GdipDeleteBrush(brush);
  }
  GdipDeleteGraphics(g);
  return dc;
}

std::vector<std::uint32_t> PixelsOf(HDC dc) {
  std::vector<std::uint32_t> px;
  int w = 0, h = 0;
  EXPECT_TRUE(PlatDcReadPixels(dc, &px, &w, &h));
  return px;
}

struct Placement {
  int x, y;      // the text's point in the scratch bitmap
  int atX, atY;  // where the scratch bitmap lands on the device
  int dx, dy;    // the device context's translation
};

// The device's pixels after the text went through a scratch bitmap of
// `width` x `height`, the long way or straight; with `measured`, a device
// of the same font measures the text (and another) before it is drawn, as
// the label renderer measures a label before it draws it.
std::vector<std::uint32_t> Draw(const Text& t, ARGB colour, const Placement& p, int width, int height, bool straight,
                                GpStatus* status = nullptr, bool measured = false) {
  HDC dc = PaintedDevice();
  const plat::LOGFONTW lf = LogFontOf(t);
  HFONT deviceFont = CreateFontIndirectW(&lf);
  HGDIOBJ previousFont = SelectObject(dc, deviceFont);
  GpGraphics* target = nullptr;
  EXPECT_EQ(Ok, GdipCreateFromHDC(dc, &target));
  if (p.dx != 0 || p.dy != 0) {
    GpMatrix* m = nullptr;
    GdipCreateMatrix2(1, 0, 0, 1, static_cast<REAL>(p.dx), static_cast<REAL>(p.dy), &m);
    GdipSetWorldTransform(target, m);
    GdipDeleteMatrix(m);
  }
  GpBitmap* bitmap = nullptr;
  EXPECT_EQ(Ok, GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr, &bitmap));
  GpGraphics* scratch = nullptr;
  EXPECT_EQ(Ok, GdipGetImageGraphicsContext(bitmap, &scratch));
  GpFont* font = FontOf(t);
  const int length = static_cast<int>(std::u16string(t.text).size());
  // Twice in one font, the second time a little further on: what the font
  // found out about its glyphs the first time holds the second.
  if (status != nullptr) *status = Ok;
  for (int k = 0; k < 2; ++k) {
    const int atX = p.atX + 9 * k, atY = p.atY + 5 * k;
    if (measured) {
      SIZE extent{};
      EXPECT_TRUE(GetTextExtentPoint32W(dc, t.text, length, &extent));
      if (k == 1) GetTextExtentPoint32W(dc, u"x9", 2, &extent);
    }
    if (straight) {
      const GpStatus s = GdipDrawStringThrough(scratch, t.text, length, font, p.x, p.y, colour, target, atX, atY);
      if (status != nullptr && s != Ok) *status = s;
    } else {
      GdipGraphicsClear(scratch, 0);
      GpSolidFill* brush = nullptr;
      GdipCreateSolidFill(colour, &brush);
      const GpRectF at{static_cast<REAL>(p.x), static_cast<REAL>(p.y), 0, 0};
      EXPECT_EQ(Ok, GdipDrawString(scratch, t.text, length, font, &at, nullptr, brush));
      GdipDeleteBrush(brush);
      EXPECT_EQ(Ok, GdipDrawImageRectRectI(target, bitmap, atX, atY, width, height, 0, 0, width, height, UnitPixel,
                                           nullptr, nullptr, nullptr));
    }
  }
  GdipDeleteFont(font);
  GdipDeleteGraphics(scratch);
  GdipDisposeImage(bitmap);
  GdipDeleteGraphics(target);
  std::vector<std::uint32_t> px = PixelsOf(dc);
  SelectObject(dc, previousFont);
  DeleteObject(deviceFont);
  DeleteDC(dc);
  return px;
}

TEST(GdiplusStringThrough, GivesTheScratchBitmapsPixels) {
  PlatStartDrawing();
  const Text texts[] = {
      {u"DejaVu Sans", u"道123456", 12, false, true},  {u"DejaVu Sans", u"Route 66 fjord", 15, false, false},
      {u"DejaVu Sans", u"Wavy WAVE", 19, true, false}, {u"IPAGothic", u"東京駅前通り", 16, false, true},
      {u"IPAMincho", u"国道１号", 11, true, true},
  };
  const ARGB colours[] = {0xFF000000u, 0xFFC03010u, 0xFF7F7F80u};
  const Placement placements[] = {
      {0, 0, 10, 8, 0, 0},     // inside
      {-3, -5, 30, 20, 0, 0},  // the text cut at the scratch bitmap's upper-left edges
      {50, 6, 0, 40, 0, 0},    // cut at its right edge, the bitmap at the device's lower edge
      {2, 3, -20, -6, 0, 0},   // the bitmap across the device's upper-left corner
      {1, 1, 90, 10, 0, 0},    // across its right edge
      {0, 2, 5, 5, 13, -4},    // through a translated context
      {0, 0, 200, 10, 0, 0},   // wholly off the device
  };
  for (const Text& t : texts)
    for (ARGB colour : colours)
      for (const Placement& p : placements)
        for (bool measured : {false, true}) {
          const std::string what = std::string("text ") + std::to_string(&t - texts) + " colour " +
                                   std::to_string(colour) + " placement " + std::to_string(&p - placements) +
                                   (measured ? " measured first" : "");
          GpStatus status = GenericError;
          const std::vector<std::uint32_t> ours = Draw(t, colour, p, 70, 30, true, &status, measured);
          const std::vector<std::uint32_t> library = Draw(t, colour, p, 70, 30, false);
          if (status == NotImplemented && !t.straight) {
            // Nothing drawn: the text is the long way's to draw.
            HDC untouched = PaintedDevice();
            EXPECT_EQ(PixelsOf(untouched), ours) << what;
            DeleteDC(untouched);
            continue;
          }
          ASSERT_EQ(Ok, status) << what;
          int differing = 0;
          for (size_t i = 0; i < ours.size(); ++i) differing += ours[i] != library[i];
          EXPECT_EQ(0, differing) << what;
        }
}

TEST(GdiplusStringThrough, LeavesWhatItCannotGiveAlone) {
  PlatStartDrawing();
  const Text t{u"DejaVu Sans", u"道12", 12, false, true};
  const int length = 3;
  enum Setting { kTranslucent, kAliasedScratch, kClippedTarget, kTurnedTarget, kMovedScratch, kHalfPixelTarget };
  for (Setting setting :
       {kTranslucent, kAliasedScratch, kClippedTarget, kTurnedTarget, kMovedScratch, kHalfPixelTarget}) {
    HDC dc = PaintedDevice();
    const std::vector<std::uint32_t> before = PixelsOf(dc);
    GpGraphics* target = nullptr;
    ASSERT_EQ(Ok, GdipCreateFromHDC(dc, &target));
    GpBitmap* bitmap = nullptr;
    ASSERT_EQ(Ok, GdipCreateBitmapFromScan0(60, 30, 0, PixelFormat32bppARGB, nullptr, &bitmap));
    GpGraphics* scratch = nullptr;
    ASSERT_EQ(Ok, GdipGetImageGraphicsContext(bitmap, &scratch));
    GpMatrix* m = nullptr;
    ARGB colour = 0xFF000000u;
    switch (setting) {
      case kTranslucent:
        colour = 0xC0000000u;
        break;
      case kAliasedScratch:
        GdipSetTextRenderingHint(scratch, TextRenderingHintSingleBitPerPixelGridFit);
        break;
      case kClippedTarget:
        GdipSetClipRectI(target, 0, 0, 40, 40, 0);
        break;
      case kTurnedTarget:
        GdipCreateMatrix(&m);
        GdipRotateMatrix(m, 30, 0);
        GdipSetWorldTransform(target, m);
        break;
      case kMovedScratch:
        GdipCreateMatrix2(1, 0, 0, 1, 3, 0, &m);
        GdipSetWorldTransform(scratch, m);
        break;
      case kHalfPixelTarget:
        GdipCreateMatrix2(1, 0, 0, 1, 0.5f, 0, &m);
        GdipSetWorldTransform(target, m);
        break;
    }
    if (m != nullptr) GdipDeleteMatrix(m);
    GpFont* font = FontOf(t);
    EXPECT_EQ(NotImplemented, GdipDrawStringThrough(scratch, t.text, length, font, 0, 0, colour, target, 10, 10))
        << setting;
    GdipDeleteFont(font);
    GdipDeleteGraphics(scratch);
    GdipDisposeImage(bitmap);
    GdipDeleteGraphics(target);
    EXPECT_EQ(before, PixelsOf(dc)) << setting;
    DeleteDC(dc);
  }
}

}  // namespace
