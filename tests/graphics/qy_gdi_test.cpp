// The GDI+ library object's settings and the drawing context's decisions
// (pre-shrink, copy-first, bands, effective size, offset lines, keys and ink),
// read from the calls the recording device context logs and from pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "dib_test_image.h"
#include "foundation/qy_array.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_scoped_hook.h"
#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"
#include "graphics/qy_offset_polyline_hook.h"
#include "platform/plat_gdi.h"
#include "platform/plat_gdiplus.h"
#include "platform/plat_utf8.h"
#include "../support/test_scratch.h"

namespace {

using namespace dibtest;

// Gives each test its own settings file, so that start-up reads what the test wrote and nothing
// left from an earlier one.
class GdiLibSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    QyResetProfileStore();
    file_ = scratch_.Wide("settings.ini");
    QySetProfileFile(file_.c_str());
  }
  void TearDown() override {
    QyResetProfileStore();
    // These two settings are static, shared by every library object, so a changed value would
    // carry over into later tests.
    QyGdiLib::SetDefaultInterpolationMode(InterpolationModeHighQualityBicubic);
    QyGdiLib::SetCopyFirst(1);
  }
  // Values have to be written before Startup, which is when the library picks them up. A failed
  // write ends this helper only; the calling test goes on.
  void Put(const char16_t* key, int value) { ASSERT_TRUE(QyWriteProfileInt(u"QyGdi", key, value)); }
  TestScratch scratch_;
  std::u16string file_;
};

TEST_F(GdiLibSettings, DefaultsWithoutASection) {
  QyGdiLib lib;
  EXPECT_EQ(lib.LineDrawEnabled(), 1);  // the constructor's value
  lib.Startup();
  lib.SetAntiAliasFont(QyGetProfileInt(u"QyGdi", u"AntiAliasFont", 1));  // the start-up's second read
  EXPECT_EQ(lib.IsEnabled(), 1);
  // With no LineDraw entry the start-up changes the constructor's 1 to 0, so the value depends on
  // whether Startup has run.
  EXPECT_EQ(lib.LineDrawEnabled(), 0);
  EXPECT_EQ(lib.LineDrawScale, 0);
  EXPECT_EQ(lib.LineDrawScaleF, 0.0);
  EXPECT_EQ(lib.PolygonFillEnabled(), 1);
  EXPECT_EQ(lib.ImageDrawEnabled(), 1);
  EXPECT_EQ(lib.AntiAliasFontEnabled(), 1);
  EXPECT_EQ(lib.NoPrintEnabled(), 0);
  // Pairs of parameter number and the value it has when the profile says nothing.
  const std::pair<int, int> params[] = {{10, 0}, {30, 3}, {31, 1}, {32, 1}, {40, 1},
                                        {41, 0}, {42, 24}, {43, 128}, {44, 1}, {45, 0}};
  for (auto [n, v] : params) EXPECT_EQ(lib.GetParam(n), v) << n;
  EXPECT_EQ(lib.LastStatus(), 0);
}

TEST_F(GdiLibSettings, ParametersFromTheProfile) {
  Put(u"Param30", 2);
  Put(u"Param40", 7);
  Put(u"Param99", 5);
  Put(u"Param100", 6);
  Put(u"Param41", -9999999);
  Put(u"LineDraw", 1);
  Put(u"LineDrawScale", 1);
  QyGdiLib lib;
  lib.Startup();
  EXPECT_EQ(lib.GetParam(99), 5);
  // Param100 was written but stays 0, while Param99 arrives: numbers read from the profile end at
  // 99.
  EXPECT_EQ(lib.GetParam(100), 0);
  EXPECT_EQ(lib.GetParam(41), 0);
  double limit = -1;
  // Asked with a pointer, the call also reports the limit and answers 0 here; asked without one,
  // it answers 1 from LineDrawScale.
  EXPECT_EQ(lib.LineDrawScaleFactor(&limit), 0);  // limit 0
  EXPECT_EQ(limit, 0.0);
  EXPECT_EQ(lib.LineDrawScaleFactor(), 1);
  HDC dc = PlatCreateSurfaceDC(4, 4, 96);
  QyGdiGraphics* g = lib.CreateGraphics(dc);
  ASSERT_NE(g, nullptr);
  // Parameter 30 selects the interpolation mode of a new context, and 2 selects bicubic.
  EXPECT_EQ(g->GetInterpolationMode(), InterpolationModeBicubic);
  int hint = -1;
  GdipGetTextRenderingHint(g->graphics, &hint);
  EXPECT_EQ(hint, TextRenderingHintAntiAliasGridFit);
  int smoothing = -1;
  GdipGetSmoothingMode(g->graphics, &smoothing);
  EXPECT_EQ(smoothing, SmoothingModeAntiAlias);
  delete g;
  lib.SetParam(30, 9);  // out of the table: the default stays
  EXPECT_EQ(lib.GetParam(30), 9);
  lib.SetParam(150, 4);  // numbers past the profile's are kept too
  EXPECT_EQ(lib.GetParam(150), 4);
  EXPECT_EQ(lib.GetParam(99), 5);
  // The mode is chosen when a context is made, so a second context is needed to see the new
  // parameter. GetParam returns the 9 as stored, but the context falls back to the default mode.
  g = lib.CreateGraphics(dc);
  EXPECT_EQ(g->GetInterpolationMode(), InterpolationModeHighQualityBicubic);
  delete g;
  DeleteDC(dc);
}

TEST_F(GdiLibSettings, StartupNestsAndShutdownUnwinds) {
  QyGdiLib lib;
  HDC dc = PlatCreateSurfaceDC(2, 2, 96);
  EXPECT_EQ(lib.CreateGraphics(dc), nullptr);  // not started
  EXPECT_EQ(lib.Startup(), 1);
  EXPECT_EQ(lib.Startup(), 1);
  // Each Startup needs its own Shutdown. Contexts can be made while the count is above 0, so the
  // first Shutdown leaves the library working and the second closes it.
  EXPECT_EQ(lib.StartCount(), 2);
  lib.Shutdown();
  EXPECT_EQ(lib.StartCount(), 1);
  QyGdiGraphics* g = lib.CreateGraphics(dc);
  EXPECT_NE(g, nullptr);
  delete g;
  lib.Shutdown();
  EXPECT_EQ(lib.StartCount(), 0);
  EXPECT_EQ(lib.CreateGraphics(dc), nullptr);
  DeleteDC(dc);
}

// A started library and a recording page for the drawing decisions.
class GdiDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    QyGdiLib::Instance()->Startup();
    page_ = PlatCreateSurfaceDC(64, 64, 96);
    g_ = QyGdiLib::Instance()->CreateGraphics(page_);
    ASSERT_NE(g_, nullptr);
    // Recording starts after the context has been made, so the log holds only what the test itself
    // draws.
    PlatDcStartRecording(page_);
  }
  void TearDown() override {
    delete g_;
    DeleteDC(page_);
    QyGdiLib::SetDefaultInterpolationMode(InterpolationModeHighQualityBicubic);
    QyGdiLib::SetCopyFirst(1);
  }
  // Each logged line gives the target x, y, width and height, then the source x, y, width and
  // height, then the size of the image that was passed. Comparing the last two groups shows
  // whether the whole DIB or a smaller copy was drawn.
  std::vector<std::string> Images() { return PlatDcRecordLines(page_, "GdipDrawImageRectRectI"); }
  // Reads the whole page on each call and drops the top byte, giving 0xRRGGBB. COLORREF has the
  // opposite byte order, so a page filled with RGB(0, 255, 0) reads as 0x00FF00 but RGB(255, 0, 0)
  // as 0xFF0000. The point must lie on the page.
  std::uint32_t At(int x, int y) {
    std::vector<std::uint32_t> px;
    int w = 0, h = 0;
    PlatDcReadPixels(page_, &px, &w, &h);
    return px[std::size_t(y) * w + x] & 0xFFFFFF;
  }
  void Fill(COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    RECT r{0, 0, 64, 64};
    FillRect(page_, &r, b);
    DeleteObject(b);
  }
  HDC page_ = nullptr;
  QyGdiGraphics* g_ = nullptr;
};

TEST_F(GdiDraw, StrongReductionsArePreShrunk) {
  DibPtr big = Make(3000, 3000, 24);
  // 3000 to 500 is a reduction by six. The DIB is first shrunk to a multiple of the target plus
  // one pixel: 3 * 500 + 1 = 1501 in the context's starting mode and 2 * 500 + 1 = 1001 in
  // bilinear.
  EXPECT_EQ(g_->DrawDibWhole(big.get(), 0, 0, 500, 500, 255, 0), 1);
  g_->SetInterpolationMode(InterpolationModeBilinear);
  EXPECT_EQ(g_->DrawDibWhole(big.get(), 0, 0, 500, 500, 255, 0), 1);
  EXPECT_EQ(Images(), (std::vector<std::string>{
                          "GdipDrawImageRectRectI 0 0 500 500 0 0 1501 1501 1501 1501",
                          "GdipDrawImageRectRectI 0 0 500 500 0 0 1001 1001 1001 1001"}));
}

TEST_F(GdiDraw, CopyFirstDecisions) {
  // The last two numbers of each expected line tell the outcome. For a copy they equal the source
  // rectangle's size and its corner becomes 0 0, as with the 1000 x 1000 part at (100, 100); for a
  // direct draw they are the full DIB size.
  DibPtr mid = Make(1200, 1200, 24);
  g_->DrawDibWhole(mid.get(), 0, 0, 400, 400, 255, 0);  // r = 3 < 4, whole image: direct
  DibPtr large = Make(2500, 2500, 24);
  // The 2500-pixel image is copied even with the flag clear, so the flag decides only for the
  // smaller ones below.
  QyGdiLib::SetCopyFirst(0);
  g_->DrawDib(large.get(), 0, 0, 900, 900, 100, 100, 1000, 1000, 255, 0, 0);  // larger than 2000, partial
  DibPtr part = Make(1000, 800, 24);
  g_->DrawDib(part.get(), 0, 0, 500, 400, 0, 0, 500, 400, 255, 0, 0);  // flag clear: direct
  QyGdiLib::SetCopyFirst(1);
  g_->DrawDib(part.get(), 0, 0, 500, 400, 0, 0, 500, 400, 255, 0, 0);  // flag set: copied
  g_->DrawDib(part.get(), 0, 0, 100, 100, 10, 10, 50, 50, 255, 0, 0);  // enlarging: copied
  EXPECT_EQ(Images(), (std::vector<std::string>{
                          "GdipDrawImageRectRectI 0 0 400 400 0 0 1200 1200 1200 1200",
                          "GdipDrawImageRectRectI 0 0 900 900 0 0 1000 1000 1000 1000",
                          "GdipDrawImageRectRectI 0 0 500 400 0 0 500 400 1000 800",
                          "GdipDrawImageRectRectI 0 0 500 400 0 0 500 400 500 400",
                          "GdipDrawImageRectRectI 0 0 100 100 0 0 50 50 50 50"}));
}

TEST_F(GdiDraw, EffectiveSizeFollowsTheWorldTransform) {
  int w = 0, h = 0;
  g_->SetRotation(90, 50, 50, MatrixOrderPrepend);
  g_->EffectiveSize(10, 10, 100, 50, &w, &h);
  // The size is measured along the rectangle's own sides, so a quarter turn leaves 100 x 50 and
  // does not swap the two; only scaling changes it.
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 50);
  g_->SetWorldMatrix(2, 0, 0, 2, 0, 0);
  g_->EffectiveSize(10, 10, 100, 50, &w, &h);
  EXPECT_EQ(w, 200);
  EXPECT_EQ(h, 100);
  g_->ResetTransform();
}

TEST(GdiBands, HugeSourcesAreDrawnInBands) {
  // Both sizes are rows of 8192 * 3 = 24,576 bytes times the height. The first lies just under 128
  // MiB, which is 134,217,728 bytes, and stays in one piece; the second is over it.
  EXPECT_EQ(QyGdiDibBands(8192, 5461, 0, 0, 500, 5461).size(), 1u);  // 134,209,536 bytes
  const auto bands = QyGdiDibBands(8192, 8192, 0, 0, 1000, 8192);  // 201,326,592 bytes
  ASSERT_EQ(bands.size(), 2u);
  // tb = 501, sb = 4097, v = 8 source rows per target row at the seam.
  EXPECT_EQ(bands[0].targetTop, 0);
  EXPECT_EQ(bands[0].targetHeight, 502);
  EXPECT_EQ(bands[0].sourceTop, 0);
  EXPECT_EQ(bands[0].sourceHeight, 4105);
  EXPECT_EQ(bands[1].targetTop, 500);
  EXPECT_EQ(bands[1].targetHeight, 500);
  EXPECT_EQ(bands[1].sourceTop, 4089);
  EXPECT_EQ(bands[1].sourceHeight, 4103);
}

TEST_F(GdiDraw, ThinWrappersAnswerForMissingInputs) {
  GpPen* pen = nullptr;
  GdipCreatePen1(0xFF000000u, 1, UnitPixel, &pen);
  GpBrush* brush = nullptr;
  GdipCreateSolidFill(0xFF000000u, &brush);
  GpFont* font = nullptr;
  GdipCreateFontByName(u"IPAGothic", 12, 0, &font);
  const tagPOINT pts[3] = {{1, 1}, {20, 1}, {20, 20}};
  EXPECT_EQ(g_->DrawLines(pen, pts, 2), 1);
  // Two points are drawn with the single-line call, which is why the log is searched for
  // GdipDrawLineI here and for GdipDrawLinesI with longer lines.
  EXPECT_EQ(PlatDcRecordLines(page_, "GdipDrawLineI"), std::vector<std::string>{"GdipDrawLineI 1 1 20 1"});
  EXPECT_EQ(g_->DrawLinesCurrent(pts, 3), 0);  // no current pen
  g_->SwapPen(pen);
  // The parts split the three points into 2 + 1. The failing second part does not turn the result
  // into 0.
  const int parts[2] = {2, 1};
  EXPECT_EQ(g_->DrawPolylinesCurrent(pts, parts, 2), 1);  // the one-point part fails
  EXPECT_EQ(g_->DrawString(font, brush, 0, 0, u""), 0);
  EXPECT_EQ(g_->DrawImageRect(nullptr, 0, 0, 10, 10), 0);
  EXPECT_EQ(g_->FillRectangle(brush, 0, 0, 5, 5), 1);
  // Swapping in null hands the test's pen back, so the context no longer refers to it when it is
  // deleted below.
  EXPECT_EQ(g_->SwapPen(nullptr), pen);
  GdipDeletePen(pen);
  GdipDeleteBrush(brush);
  GdipDeleteFont(font);
}

int TurnOver(const tagPOINT* points, int count, double a, double, QyArray<tagPOINT>* out, int) {
  out->RemoveAll();
  const bool closed = points[0].x == points[count - 1].x && points[0].y == points[count - 1].y;
  for (int i = 0; i < count; ++i) {
    const tagPOINT p = closed ? points[count - 1 - i] : points[i];
    out->Add(tagPOINT{p.x, p.y + static_cast<int>(a)});
  }
  return count;
}

TEST_F(GdiDraw, OffsetLines) {
  QyScopedHook offset(&QySetOffsetPolylineHook, TurnOver);
  GpPen* pen = nullptr;
  GdipCreatePen1(0xFF000000u, 1, UnitPixel, &pen);
  const tagPOINT line[3] = {{1, 10}, {30, 10}, {30, 30}};
  EXPECT_EQ(g_->DrawOffsetLines(pen, line, 3, 0, 3), 1);
  EXPECT_EQ(g_->DrawOffsetLines(pen, line, 3, 4, 3), 1);
  const tagPOINT ring[5] = {{5, 5}, {20, 5}, {20, 20}, {5, 20}, {5, 5}};
  EXPECT_EQ(g_->DrawOffsetLine(pen, ring, 5, 2), 1);
  // Each line logs the point count, the first point and the last point. A start at y 10 is the
  // line itself; 14 and 6 are the hook's copies for offsets 4 and -4. The hook's ring would start
  // at 5 7, so the logged 5 5 shows that the ring's own points were drawn.
  EXPECT_EQ(PlatDcRecordLines(page_, "GdipDrawLinesI"),
            (std::vector<std::string>{"GdipDrawLinesI 3 1 10 30 30", "GdipDrawLinesI 3 1 14 30 34",
                                      "GdipDrawLinesI 3 1 6 30 26", "GdipDrawLinesI 5 5 5 5 5"}));
  GdipDeletePen(pen);
}

// Mono drawing: black strokes take the ink; the white vanishes with the
// transparent flag; alpha 128 makes the strokes about half transparent.
TEST_F(GdiDraw, MonoInkAndTransparentWhite) {
  DibPtr mono = Make(4, 1, 1, {0x000000, 0xFFFFFF});
  SetIndex(mono.get(), 1, 0, 1);
  SetIndex(mono.get(), 3, 0, 1);
  g_->SetInterpolationMode(InterpolationModeNearestNeighbor);
  // At alpha 128 the red ink gives 128 and the green page keeps 255 * 127 / 255 = 127; the
  // tolerance of 2 covers rounding.
  for (auto [alpha, red, green] : {std::tuple{255u, 255, 0}, std::tuple{128u, 128, 127}}) {
    Fill(RGB(0, 255, 0));
    EXPECT_EQ(g_->DrawDib(mono.get(), 0, 0, 4, 1, 0, 0, 4, 1, alpha, 0xFF000000u, RGB(255, 0, 0)), 1);
    const std::uint32_t ink = At(0, 0);
    EXPECT_NEAR(int(ink >> 16), red, 2) << alpha;
    EXPECT_NEAR(int((ink >> 8) & 0xFF), green, 2) << alpha;
    EXPECT_EQ(At(1, 0), 0x00FF00u) << alpha;
  }
}

// Keys: an ARGB key whose alpha byte is 0 removes nothing; 0xFFFFFFFF removes opaque white.
TEST_F(GdiDraw, ArgbKeys) {
  DibPtr image = Make(2, 1, 24);
  SetBgr(image.get(), 0, 0, 255, 255, 255);
  SetBgr(image.get(), 1, 0, 0, 0, 255);
  g_->SetInterpolationMode(InterpolationModeNearestNeighbor);
  Fill(RGB(0, 255, 0));
  g_->DrawDibWhole(image.get(), 0, 0, 2, 1, 255, 0x00FFFFFFu);
  EXPECT_EQ(At(0, 0), 0xFFFFFFu);
  // The page is painted afresh because the white pixel from the call before would hide whether the
  // key removed anything.
  Fill(RGB(0, 255, 0));
  g_->DrawDibWhole(image.get(), 0, 0, 2, 1, 255, 0xFFFFFFFFu);
  EXPECT_EQ(At(0, 0), 0x00FF00u);
  EXPECT_EQ(At(1, 0), 0xFF0000u);
  // A colour word with a tolerance: near-white goes too.
  SetBgr(image.get(), 0, 0, 250, 255, 255);
  Fill(RGB(0, 255, 0));
  g_->DrawDibKeyed(image.get(), 0, 0, 2, 1, 0, 0, 2, 1, 255, 0xC3FFFFFFu, 0);
  EXPECT_EQ(At(0, 0), 0x00FF00u);
  EXPECT_EQ(At(1, 0), 0xFF0000u);
}

// A context over an image draws into it and deletes it with itself.
TEST(GdiImageContext, DrawsIntoTheImage) {
  QyGdiLib::Instance()->Startup();
  GpBitmap* bitmap = nullptr;
  ASSERT_EQ(GdipCreateBitmapFromScan0(8, 8, 32, PixelFormat32bppARGB, nullptr, &bitmap), Ok);
  QyGdiGraphics* g = QyGdiLib::Instance()->CreateImageGraphics(bitmap);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->image, bitmap);
  GpBrush* red = nullptr;
  GdipCreateSolidFill(0xFFFF0000u, &red);
  EXPECT_EQ(g->FillRectangle(red, 2, 2, 4, 4), 1);
  ARGB c = 0;
  // The pixel is read while g still exists, since the bitmap goes away with it. The rectangle
  // covers 2 to 5 both ways, so (3, 3) is inside and (0, 0) is not.
  GdipBitmapGetPixel(bitmap, 3, 3, &c);
  EXPECT_EQ(c, 0xFFFF0000u);
  GdipBitmapGetPixel(bitmap, 0, 0, &c);
  EXPECT_EQ(c >> 24, 0u);  // untouched: transparent
  GdipDeleteBrush(red);
  delete g;  // deletes the image too
}

}  // namespace

namespace {

// The bitmap selected into a memory device context is drawn from the source
// corner at the target size, with the alpha; the context keeps its bitmap and
// palette afterwards.
TEST_F(GdiDraw, DcBitmapDrawsTheSelectedBitmap) {
  HDC memory = CreateCompatibleDC(page_);
  HBITMAP bitmap = CreateCompatibleBitmap(page_, 16, 8);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0)), blue = CreateSolidBrush(RGB(0, 0, 255));
  const RECT left{0, 0, 8, 8}, right{8, 0, 16, 8};
  FillRect(memory, &left, red);
  FillRect(memory, &right, blue);
  // The palette is there only so that the checks below can see it is still selected after the
  // drawing.
  LOGPALETTE log{0x300, 1, {{1, 2, 3, 0}}};
  HPALETTE palette = CreatePalette(&log);
  SelectPalette(memory, palette, 0);
  g_->SetInterpolationMode(InterpolationModeNearestNeighbor);

  // An alpha of 0 gives the same pixels as 255: here it means opaque, not invisible.
  for (auto [alpha, r, g] : {std::tuple{255u, 255, 0}, std::tuple{0u, 255, 0}, std::tuple{128u, 128, 127}}) {
    Fill(RGB(0, 255, 0));
    // Starting again empties the log, so each pass can expect exactly one line.
    PlatDcStartRecording(page_);
    QyGdiDrawDcBitmap(g_, 10, 20, 8, 8, memory, 4, 0, alpha);
    // The source starts at column 4 of 16, so its eight columns are four red and four blue; they
    // land on page columns 10 to 13 and 14 to 17.
    EXPECT_EQ(Images(), std::vector<std::string>{"GdipDrawImageRectRectI 10 20 8 8 4 0 8 8 16 8"}) << alpha;
    const std::uint32_t c = At(10, 20);
    EXPECT_NEAR(int(c >> 16), r, 2) << alpha;
    EXPECT_NEAR(int((c >> 8) & 0xFF), g, 2) << alpha;
    EXPECT_EQ(c & 0xFF, 0u) << alpha;
    EXPECT_EQ(At(9, 20), 0x00FF00u) << alpha;    // outside the target
    EXPECT_EQ(At(10, 28), 0x00FF00u) << alpha;
    // The mixed colours of alpha 128 are checked at the corner only; the exact values here hold
    // for the opaque passes.
    if (alpha != 128) {
      EXPECT_EQ(At(13, 27), 0xFF0000u) << alpha;  // source columns 4..7: red
      EXPECT_EQ(At(14, 20), 0x0000FFu) << alpha;  // source columns 8..11: blue
      EXPECT_EQ(At(17, 27), 0x0000FFu) << alpha;
    }
    EXPECT_EQ(GetCurrentObject(memory, OBJ_BITMAP), bitmap) << alpha;
    EXPECT_EQ(GetCurrentObject(memory, OBJ_PAL), palette) << alpha;
  }
  // The memory context still draws into its own bitmap.
  SetPixel(memory, 0, 0, RGB(1, 2, 3));
  Fill(RGB(0, 255, 0));
  QyGdiDrawDcBitmap(g_, 0, 0, 1, 1, memory, 0, 0, 255);
  EXPECT_EQ(At(0, 0), 0x010203u);

  PlatDcStartRecording(page_);
  // Without a context or without a source device context the call must return quietly and log
  // nothing.
  QyGdiDrawDcBitmap(nullptr, 0, 0, 8, 8, memory, 0, 0, 255);
  QyGdiDrawDcBitmap(g_, 0, 0, 8, 8, nullptr, 0, 0, 255);
  EXPECT_TRUE(Images().empty());

  // GDI does not delete a bitmap that is still selected, so the old one goes back first; the
  // palette is released by deleting the device context before it.
  SelectObject(memory, previous);
  DeleteDC(memory);
  DeleteObject(bitmap);
  DeleteObject(palette);
  DeleteObject(red);
  DeleteObject(blue);
}

// A 1-bit picture of 8 x 8: columns 0 to 3 alternate black and white, columns
// 4 to 7 are white.
DibPtr StripedMono() {
  DibPtr mono = Make(8, 8, 1, {0x000000, 0xFFFFFF});
  // Each row reads 0 1 0 1 1 1 1 1. Halved to four columns, the first two each cover one black and
  // one white pixel and the last two are pure white, which gives the tests a mixed and a clean
  // area.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) SetIndex(mono.get(), x, y, x < 4 && x % 2 == 0 ? 0 : 1);
  return mono;
}

// Shrinking a transparent 1-bit image under a high-quality mode renders it
// once at the target size into white, so the filter mixes ink and white into
// real greys before the white is keyed out; the other cases draw in one pass.
TEST_F(GdiDraw, ShrinkingTransparentMonoIsDrawnInTwoPasses) {
  DibPtr mono = StripedMono();
  const std::uint32_t transparent = 0xFF000000u, ink = RGB(255, 0, 0);
  struct Case {
    int mode;
    std::uint32_t key;
    int width;
    std::string drawn;
  };
  // The first pass goes to an image of its own, so only the last draw is logged. A 4 x 4 source
  // therefore means two passes and an 8 x 8 source one. The last three cases each lack one
  // condition: a high-quality mode, the transparent key, or a reduction.
  const Case cases[] = {
      {InterpolationModeHighQualityBicubic, transparent, 4, "GdipDrawImageRectRectI 0 0 4 4 0 0 4 4 4 4"},
      {InterpolationModeHighQualityBilinear, transparent, 4, "GdipDrawImageRectRectI 0 0 4 4 0 0 4 4 4 4"},
      {InterpolationModeBilinear, transparent, 4, "GdipDrawImageRectRectI 0 0 4 4 0 0 8 8 8 8"},
      {InterpolationModeHighQualityBicubic, 0, 4, "GdipDrawImageRectRectI 0 0 4 4 0 0 8 8 8 8"},
      {InterpolationModeHighQualityBicubic, transparent, 8, "GdipDrawImageRectRectI 0 0 8 8 0 0 8 8 8 8"},
  };
  for (const Case& c : cases) {
    g_->SetInterpolationMode(c.mode);
    PlatDcStartRecording(page_);
    EXPECT_EQ(g_->DrawDib(mono.get(), 0, 0, c.width, c.width, 0, 0, 8, 8, 255, c.key, ink), 1);
    EXPECT_EQ(Images(), std::vector<std::string>{c.drawn}) << c.mode << " " << c.key << " " << c.width;
  }
  // Under a 2x scale the effective target is as large as the source: one pass.
  g_->SetInterpolationMode(InterpolationModeHighQualityBicubic);
  // The 4 x 4 target now covers 8 x 8 page pixels, so the decision has to use the effective size
  // and not the size passed in.
  g_->SetWorldMatrix(2, 0, 0, 2, 0, 0);
  PlatDcStartRecording(page_);
  g_->DrawDib(mono.get(), 0, 0, 4, 4, 0, 0, 8, 8, 255, transparent, ink);
  EXPECT_EQ(Images(), std::vector<std::string>{"GdipDrawImageRectRectI 0 0 4 4 0 0 8 8 8 8"});
  g_->ResetTransform();
}

TEST_F(GdiDraw, TwoPassMonoPixels) {
  DibPtr mono = StripedMono();
  struct Case {
    int mode;
    std::uint32_t alpha;
    int r, g, b;  // the striped half, over green
  };
  // Half red and half white is (255, 128, 128). At alpha 128 over green, the green channel becomes
  // about 128 / 2 + 255 / 2 = 191 and blue 128 / 2 = 64. In one pass the white has no colour to
  // add, so half-covering red over green gives (128, 128, 0).
  const Case cases[] = {
      {InterpolationModeHighQualityBicubic, 255, 255, 128, 128},  // ink mixed with white
      {InterpolationModeHighQualityBilinear, 0, 255, 128, 128},   // alpha 0 is opaque
      {InterpolationModeHighQualityBicubic, 128, 128, 191, 64},   // that, half over green
      {InterpolationModeBilinear, 255, 128, 128, 0},              // one pass: half-transparent ink
  };
  for (const Case& c : cases) {
    g_->SetInterpolationMode(c.mode);
    Fill(RGB(0, 255, 0));
    ASSERT_EQ(g_->DrawDib(mono.get(), 0, 0, 4, 4, 0, 0, 8, 8, c.alpha, 0xFF000000u, RGB(255, 0, 0)), 1);
    for (int y = 0; y < 4; ++y) {
      const std::uint32_t px = At(0, y);
      // The tolerance is wide because real filter weights differ from a plain average of two
      // pixels, yet it still separates the two-pass blue of 128 from the one-pass 0.
      EXPECT_NEAR(int(px >> 16), c.r, 24) << c.mode << " " << c.alpha << " row " << y;
      EXPECT_NEAR(int((px >> 8) & 0xFF), c.g, 24) << c.mode << " " << c.alpha << " row " << y;
      EXPECT_NEAR(int(px & 0xFF), c.b, 24) << c.mode << " " << c.alpha << " row " << y;
      EXPECT_EQ(At(3, y), 0x00FF00u) << c.mode << " " << c.alpha << " row " << y;  // white: keyed out
      EXPECT_EQ(At(4, y), 0x00FF00u) << c.mode << " " << c.alpha << " row " << y;  // outside the target
    }
  }
}

}  // namespace
