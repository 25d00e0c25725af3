// The polygon point buffer (thinning, outcode collapse, growth) and the
// choice of fill path in FlushPolygon.
#include <gtest/gtest.h>

#include "../../support/dc_pixels.h"

#include <memory>

#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"
#include "paint_fixture.h"

namespace {

PolBrush SolidBrush(COLORREF colour, uint8_t alpha = 0) {
  PolBrush b{};
  b.Color = colour;
  b.Pattern = 0;
  b.Alpha = alpha;
  return b;
}

using test_support::PixelAt;

}  // namespace

class PaintPolygonBufferTest : public PaintFixture {
 protected:
  void AddRing(const std::vector<_FPOINT>& ring) {
    paint.BeginPolygonPoints();
    for (size_t i = 0; i + 1 < ring.size(); ++i) paint.AddPolygonPoint(ring[i].x, ring[i].y, 0, 0);
    paint.AddPolygonPoint(ring[0].x, ring[0].y, 0, 1);
  }
};

TEST_F(PaintPolygonBufferTest, ThinningFollowsFastPolFill) {
  paint.thinX = paint.thinY = 2;  // as if two map units made one pixel
  for (int fast : {1, 0}) {
    paint.settings.fastPolFill = fast;
    paint.BeginPolygonPoints();
    paint.AddPolygonPoint(10, 10, 0, 0);
    paint.AddPolygonPoint(10.8, 10.8, 0, 0);
    EXPECT_EQ(fast ? 1 : 2, paint.fillPointCount) << fast;
  }
  // A forced point is never thinned, but a repeat of the last pixel is dropped.
  paint.settings.fastPolFill = 1;
  paint.BeginPolygonPoints();
  paint.AddPolygonPoint(10, 10, 0, 0);
  paint.AddPolygonPoint(10.8, 10.8, 0, 1);
  EXPECT_EQ(2, paint.fillPointCount);
  paint.AddPolygonPoint(11.1, 11.1, 0, 1);
  EXPECT_EQ(2, paint.fillPointCount);
}

TEST_F(PaintPolygonBufferTest, ARunBeyondOneSideKeepsItsEnds) {
  paint.BeginPolygonPoints();
  for (const _FPOINT& p : {P(10, 10), P(-5, 20), P(-5, 30), P(-5, 40), P(-5, 50), P(10, 60)})
    paint.AddPolygonPoint(p.x, p.y, 0, 0);
  ASSERT_EQ(4, paint.fillPointCount);
  EXPECT_EQ(-5, paint.fillPoints[1].x);
  EXPECT_EQ(180, paint.fillPoints[1].y);  // map y 20
  EXPECT_EQ(150, paint.fillPoints[2].y);  // map y 50
  EXPECT_EQ(2, paint.fillPointFlags[0]);
  // The first point (flag 2) does not collapse with the run after it.
  paint.BeginPolygonPoints();
  for (const _FPOINT& p : {P(-5, 10), P(-5, 20), P(-5, 30)}) paint.AddPolygonPoint(p.x, p.y, 0, 0);
  EXPECT_EQ(3, paint.fillPointCount);
}

TEST_F(PaintPolygonBufferTest, BuffersGrowInStepsOf2000) {
  paint.viewWindow = QyDRect(-1e9, -1e9, 1e9, 1e9);
  paint.BeginPolygonPoints();
  paint.AddPolygonPoint(0, 0, 0, 1);
  EXPECT_EQ(2000, paint.fillPointCapacity);
  EXPECT_EQ(2000u, paint.fillPointFlags.size());
  for (int i = 1; i < 2001; ++i) paint.AddPolygonPoint(i, (i % 2) * 5, 0, 1);
  EXPECT_EQ(2001, paint.fillPointCount);
  EXPECT_EQ(4000, paint.fillPointCapacity);
}

TEST_F(PaintPolygonBufferTest, ASinglePixelRingSetsThePixelAndTheLabelPoint) {
  PolBrush b = SolidBrush(RGB(0, 0, 255));
  paint.fillWork.brush = &b;
  paint.fillWork.fill = 1;
  paint.fillWork.labelPoint = 1;
  paint.BeginPolygonPoints();
  paint.AddPolygonPoint(40, 40, 0, 0);
  paint.AddPolygonPoint(40.2, 40.2, 0, 1);
  PlatDcStartRecording(dc);
  EXPECT_EQ(0, paint.FlushPolygon());
  EXPECT_EQ(0x0000FFu, PixelAt(dc, 40, 160));
  EXPECT_EQ(0xFFFFFFu, PixelAt(dc, 41, 160));
  EXPECT_EQ(1, paint.fillWork.labelWeight);
  EXPECT_EQ(40, paint.fillWork.labelX);
  EXPECT_EQ(160, paint.fillWork.labelY);
}

TEST_F(PaintPolygonBufferTest, PlainGdiPathForSolidAndTransparentHatches) {
  PolBrush solid = SolidBrush(RGB(255, 0, 0));
  PolBrush hatch = SolidBrush(RGB(0, 128, 0));
  hatch.Pattern = 3;
  hatch.Mode = 1;
  for (PolBrush* b : {&solid, &hatch}) {
    paint.fillWork.brush = b;
    paint.fillWork.fill = 1;
    paint.fillWork.labelPoint = 0;
    AddRing(Square(10, 10, 60, 60));
    PlatDcStartRecording(dc);
    EXPECT_EQ(1, paint.FlushPolygon());
    EXPECT_EQ((std::vector<std::string>{"PolyPolygon 1 5 10 190"}), Calls("PolyPolygon"));
  }
  // Hollow and out-of-scale brushes fill nothing.
  PolBrush hollow = SolidBrush(0);
  hollow.Pattern = 8;
  paint.fillWork.brush = &hollow;
  PlatDcStartRecording(dc);
  EXPECT_EQ(0, paint.FlushPolygon());
  EXPECT_TRUE(Calls("PolyPolygon").empty());
}

TEST_F(PaintPolygonBufferTest, HalfTransparentBrushNeedsGdiplusOrTheMaskedFill) {
  PolBrush b = SolidBrush(RGB(255, 0, 0), 128);
  paint.fillWork.brush = &b;
  // Without GDI+ the masked fill takes it; it is not drawn opaque.
  paint.fillWork.fill = 1;
  AddRing(Square(10, 10, 60, 60));
  PlatDcStartRecording(dc);
  paint.FlushPolygon();
  EXPECT_TRUE(Calls("PolyPolygon").empty());
  EXPECT_NEAR(127, PixelAt(dc, 30, 160) & 0xFF, 3);  // blended over the white page
  PatBlt(dc, 0, 0, 200, 200, WHITENESS);
  // Through GDI+ the fill is blended over the white page.
  QyGdiLib::Instance()->Startup();
  std::unique_ptr<QyGdiGraphics> g(QyGdiLib::Instance()->CreateGraphics(dc));
  ASSERT_NE(nullptr, g);
  paint.graphics = g.get();
  paint.fillWork.fill = 1;
  EXPECT_EQ(1, paint.FlushPolygon());
  EXPECT_EQ(1, paint.fillWork.gdiplusUsed);
  g->Flush();
  const uint32_t px = PixelAt(dc, 30, 160);
  EXPECT_EQ(0xFFu, (px >> 16) & 0xFF);
  EXPECT_NEAR(127, px & 0xFF, 3);
  // GDI+ refused by the brush: the plain polygon, opaque.
  b.GdiplusFlag = 1;
  paint.fillWork.fill = 1;
  PlatDcStartRecording(dc);
  EXPECT_EQ(1, paint.FlushPolygon());
  EXPECT_EQ(0, paint.fillWork.gdiplusUsed);
  EXPECT_EQ((std::vector<std::string>{"PolyPolygon 1 5 10 190"}), Calls("PolyPolygon"));
  paint.graphics = nullptr;
}

TEST_F(PaintPolygonBufferTest, OffscreenBlendOfAGdiBrush) {
  PolBrush b = SolidBrush(RGB(0, 0, 255), 128);
  b.BitmapFill = 1;
  b.GdiplusFlag = 1;
  paint.fillWork.brush = &b;
  paint.fillWork.fill = 1;
  AddRing(Square(100, 100, 150, 150));
  // An opaque brush through the off-screen bitmap: white stays transparent.
  b.Alpha = 0;
  EXPECT_EQ(1, paint.FlushPolygon());
  EXPECT_EQ(0x0000FFu, PixelAt(dc, 120, 70));
  EXPECT_EQ(0xFFFFFFu, PixelAt(dc, 160, 70));
}

TEST_F(PaintPolygonBufferTest, OffscreenBlendAtTheBrushAlphaWhenGdiplusIsRefused) {
  QyGdiLib::Instance()->Startup();
  std::unique_ptr<QyGdiGraphics> g(QyGdiLib::Instance()->CreateGraphics(dc));
  ASSERT_NE(nullptr, g);
  paint.graphics = g.get();
  PolBrush b = SolidBrush(RGB(0, 0, 255), 128);
  b.BitmapFill = 1;
  b.GdiplusFlag = 1;  // never GDI+: the GDI brush through the off-screen bitmap
  paint.fillWork.brush = &b;
  paint.fillWork.fill = 1;
  AddRing(Square(100, 100, 150, 150));
  EXPECT_EQ(1, paint.FlushPolygon());
  const uint32_t px = PixelAt(dc, 120, 70);
  EXPECT_NEAR(0x7F, (px >> 16) & 0xFF, 2);
  EXPECT_EQ(0xFFu, px & 0xFF);
  EXPECT_EQ(0xFFFFFFu, PixelAt(dc, 160, 70));
  paint.graphics = nullptr;
}
