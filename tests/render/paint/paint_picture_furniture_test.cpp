// Scale-bar and compass pictures drawn through the picture dispatch: where
// the bar and the north arrow land, their sizes at the map scale or fixed
// on the device, the corners a snapped compass goes to, and the background
// of system brush 200.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "../../support/dc_lines.h"
#include "../../support/dc_pixels.h"
#include "../symbology/symbol_golden.h"
#include "paint_fixture.h"
#include "raster/orv_picture.h"
#include "ui/qy_scale_bar.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFu;
constexpr COLORREF kBackground = RGB(255, 240, 160);
constexpr COLORREF kArrowFill = RGB(0, 0, 255);

// 0xRRGGBB of a COLORREF, as the pixel reader answers.
uint32_t Rgb(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

void DrawScaleBarForTests(HDC dc, RECT* box, double metresPerPixel, int dpi, HBRUSH background) {
  QyScaleBar bar;
  bar.SetShown(1);
  bar.DrawFitted(dc, box, metresPerPixel, dpi, background);
}

using test_support::RecordedLines;
using test_support::Segment;

// The fixture's view at the scale it shows: 200 m over 200 pixels at 96
// dpi, one metre a pixel (1:3779.5). System brush 200 is pale yellow; the
// north arrow (code 321) is a blue triangle 10 x 10 mm pointing up.
class PictureFurnitureTest : public PaintFixture {
 protected:
  void SetUp() override {
    PaintFixture::SetUp();
    paint.SetScaleBounds(200 / (200 / 96.0 * 0.0254));
    paint.layerScaleDenominator = paint.scaleDenominator;
    previousDrawer = SetPaintScaleBarDrawer(&DrawScaleBarForTests);
    AddSolidBrush(palette, 200, kBackground);
    arrow = std::make_unique<golden::OwnedPattern>(golden::VSymbolBlock(10, 10, 3, RGB(0, 0, 128), kArrowFill));
    arrow->p.Range0 = arrow->p.Range1 = 321;
    palette.AppendPntPats(&arrow->p, 1, 0);
    paint.systemPalette = &palette;
    Clear();
  }
  void TearDown() override {
    SetPaintScaleBarDrawer(previousDrawer);
    PaintFixture::TearDown();
  }
  void Clear() {
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    SelectObject(dc, GetStockObject(NULL_PEN));
    Rectangle(dc, -1, -1, 202, 202);
  }
  // A picture of the kind on the map rectangle (x1, y1)-(x2, y2).
  static void Place(OrvPicture& picture, int kind, double x1, double y1, double x2, double y2) {
    picture.Type = kind;
    CoordBlock block = picture.GetBlock();
    block.Type = kCoordPlane;
    block.RectQP[0] = _FPOINT(x1, y1, 0);
    block.RectQP[2] = _FPOINT(x2, y2, 0);
    picture.SetBlock(block);
    picture.Recompute();
  }
  // Turns the view a quarter counter-clockwise about its centre.
  void TurnView() {
    paint.viewTransform->SetMappingRotated(paint.viewArea, paint.clientRect, M_PI / 2, 1);
    paint.rotationDeg = 90;
    paint.BindViewWindow();
  }
  uint32_t Pixel(int x, int y) { return test_support::PixelAt(dc, x, y); }

  PaintScaleBarDrawer previousDrawer = nullptr;
  RenderParams palette;
  std::unique_ptr<golden::OwnedPattern> arrow;
};

// A 160 x 40 m rectangle at one metre a pixel: 160 m gives ten segments of
// 10 m, 100 pixels, centred in the rectangle's device box.
TEST_F(PictureFurnitureTest, TheScaleBarIsFittedIntoThePicturesBox) {
  OrvPicture picture;
  Place(picture, kOrvPictureScaleBar, 20, 20, 180, 60);  // device x 20-180, y 140-180
  PlatDcStartRecording(dc);
  paint.DrawPicture(&picture);
  std::vector<long long> ticks;
  for (const Segment& s : RecordedLines(dc)) {
    EXPECT_GE(std::min(s.x1, s.x2), 20);
    EXPECT_LE(std::max(s.x1, s.x2), 181);
    EXPECT_GE(std::min(s.y1, s.y2), 140);
    EXPECT_LE(std::max(s.y1, s.y2), 180);
    if (s.x1 == s.x2) ticks.push_back(s.x1);
  }
  ASSERT_EQ(ticks.size(), 11u);
  for (size_t i = 1; i < ticks.size(); ++i) EXPECT_EQ(ticks[i] - ticks[i - 1], 10);
  EXPECT_NEAR((ticks.front() + ticks.back()) / 2.0, 100, 8);
  EXPECT_TRUE(PlatDcRecordLines(dc, "PatBlt").empty()) << "no background without ClearBackground";

  // At twice the scale denominator the box stands for 320 m: 3 x 100 m, 150
  // pixels.
  paint.SetScaleBounds(paint.scaleDenominator * 2);
  PlatDcStartRecording(dc);
  paint.DrawPicture(&picture);
  ticks.clear();
  for (const Segment& s : RecordedLines(dc))
    if (s.x1 == s.x2) ticks.push_back(s.x1);
  ASSERT_EQ(ticks.size(), 4u);
  EXPECT_EQ(ticks[3] - ticks[0], 150);
}

TEST_F(PictureFurnitureTest, AScaleBarWithClearBackgroundIsBackedByBrush200) {
  OrvPicture picture;
  Place(picture, kOrvPictureScaleBar, 20, 20, 180, 60);
  picture.ClearBackground = 1;
  paint.DrawPicture(&picture);
  // The backing runs from a little left of the bar's 0 to past its unit text.
  EXPECT_EQ(Rgb(kBackground), Pixel(45, 165));
  EXPECT_EQ(kWhite, Pixel(100, 130)) << "above the picture";
  picture.Status = 0;
  Clear();
  paint.DrawPicture(&picture);
  EXPECT_EQ(kWhite, Pixel(45, 165)) << "a hidden picture";
}

// On a view turned a quarter the picture's device box is 40 x 160; the bar
// keeps the rectangle's 160 x 40 and stays upright about its centre.
TEST_F(PictureFurnitureTest, OnARotatedMapTheScaleBarStaysUpright) {
  OrvPicture picture;
  Place(picture, kOrvPictureScaleBar, 20, 80, 180, 120);  // centred on the view's centre
  TurnView();
  PlatDcStartRecording(dc);
  paint.DrawPicture(&picture);
  std::vector<long long> ticks;
  for (const Segment& s : RecordedLines(dc)) {
    if (s.x1 != s.x2) continue;
    ticks.push_back(s.x1);
    EXPECT_NEAR(s.y1, 100, 22);
  }
  ASSERT_EQ(ticks.size(), 11u);
  EXPECT_EQ(ticks.back() - ticks.front(), 100) << "as wide as without the turn";
}

// A 160 m square picture at 1:3779.5 is 42.3 mm: the 10 mm arrow is drawn
// 160 pixels wide, centred on the picture, pointing to the top.
TEST_F(PictureFurnitureTest, TheCompassFitsThePictureAtTheMapScale) {
  OrvPicture picture;
  Place(picture, kOrvPictureCompass, 20, 20, 180, 180);
  paint.DrawPicture(&picture);
  const RECT box = test_support::DarkBox(dc);
  EXPECT_NEAR(box.left, 20, 2);
  EXPECT_NEAR(box.right, 180, 2);
  EXPECT_NEAR(box.top, 20, 2);
  EXPECT_NEAR(box.bottom, 180, 2);
  EXPECT_EQ(Rgb(kArrowFill), Pixel(100, 100));
  EXPECT_EQ(Rgb(kArrowFill), Pixel(40, 170)) << "the base is wide";
  EXPECT_EQ(kWhite, Pixel(40, 40)) << "the tip is narrow";
  // Turned a quarter counter-clockwise with the picture: the tip points left.
  picture.SetRotation(M_PI / 2);
  Clear();
  paint.DrawPicture(&picture);
  EXPECT_EQ(Rgb(kArrowFill), Pixel(170, 40));
  EXPECT_EQ(Rgb(kArrowFill), Pixel(170, 160));
  EXPECT_EQ(kWhite, Pixel(30, 40));
  // Kept upright whatever its rotation.
  picture.SuspendRotation = 1;
  Clear();
  paint.DrawPicture(&picture);
  EXPECT_EQ(Rgb(kArrowFill), Pixel(40, 170));
}

// "AutoSnap": a 20 mm (75.6 pixel) arrow in a corner of the view whatever
// the scale; the picture's extent follows that corner on the map.
TEST_F(PictureFurnitureTest, ASnappedCompassGoesToItsCornerOfTheView) {
  struct Case {
    int snap;
    double cx, cy;  // device centre of the box
  } const cases[] = {{1, 162.2, 37.8}, {2, 37.8, 37.8}, {3, 37.8, 162.2}, {4, 162.2, 162.2}, {5, 162.2, 37.8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.snap);
    OrvPicture picture;
    Place(picture, kOrvPictureCompass, 1000, 1000, 1010, 1010);  // far outside the view
    picture.SetParamInt(u"AutoSnap", c.snap);
    for (double denominator : {3779.5, 20000.0}) {
      paint.SetScaleBounds(denominator);
      Clear();
      paint.DrawPicture(&picture);
      const RECT box = test_support::DarkBox(dc);
      EXPECT_NEAR(box.right - box.left + 1, 75.6, 2);
      EXPECT_NEAR((box.left + box.right) / 2.0, c.cx, 2);
      EXPECT_NEAR((box.top + box.bottom) / 2.0, c.cy, 2);
      QyRotRect extent;
      ASSERT_TRUE(picture.GetExtent(&extent));
      EXPECT_NEAR(extent.cx, c.cx, 0.5) << "the picture moved to the box centre";
      EXPECT_NEAR(extent.cy, 200 - c.cy, 0.5);
      EXPECT_NEAR(extent.width, 10, 1e-9);
    }
  }
}

// Not point-symmetric ("点対象" 0) and turned by 45 degrees: the box is the
// turned symbol's bounding box, 1.41 times "Size".
TEST_F(PictureFurnitureTest, AnAsymmetricSnappedCompassGetsTheBoxOfItsTurnedSymbol) {
  OrvPicture picture;
  Place(picture, kOrvPictureCompass, 0, 0, 10, 10);
  picture.SetParamInt(u"AutoSnap", 4);
  picture.SetRotation(M_PI / 4);
  paint.DrawPicture(&picture);
  QyRotRect symmetric;
  ASSERT_TRUE(picture.GetExtent(&symmetric));
  picture.SetParamInt(u"点対象", 0);
  paint.DrawPicture(&picture);
  QyRotRect turned;
  ASSERT_TRUE(picture.GetExtent(&turned));
  EXPECT_NEAR(200 - symmetric.cx, 75.6 / 2, 0.5);
  EXPECT_NEAR(200 - turned.cx, 75.6 * std::sqrt(2.0) / 2, 0.5);
}

// The palette's arrow is shared with every point of class 321: a turned
// compass draws a turned copy and leaves the stored symbol's rotation alone.
TEST_F(PictureFurnitureTest, ATurnedCompassLeavesThePalettesSymbolAsStored) {
  float stored = 0;
  std::memcpy(&stored, arrow->p.PatternData + 40, 4);
  OrvPicture picture;
  Place(picture, kOrvPictureCompass, 20, 20, 180, 180);
  picture.SetRotation(M_PI / 3);
  paint.DrawPicture(&picture);
  EXPECT_GT(test_support::DarkBox(dc).right, 0);
  float after = -1;
  std::memcpy(&after, arrow->p.PatternData + 40, 4);
  EXPECT_EQ(stored, after);
}

TEST_F(PictureFurnitureTest, TheCompassNeedsAVectorArrowAndMayBeBacked) {
  OrvPicture picture;
  Place(picture, kOrvPictureCompass, 20, 20, 180, 180);
  picture.ClearBackground = 1;
  paint.DrawPicture(&picture);
  EXPECT_EQ(Rgb(kBackground), Pixel(25, 25)) << "the picture's corner is backed";
  EXPECT_EQ(Rgb(kArrowFill), Pixel(100, 100));
  // A bitmap pattern for code 321 does not make an arrow.
  RenderParams bitmapOnly;
  golden::OwnedPattern bitmap(golden::DibBlock(4, 4, 24, 0));
  bitmap.p.Range0 = bitmap.p.Range1 = 321;
  bitmapOnly.AppendPntPats(&bitmap.p, 1, 0);
  paint.systemPalette = &bitmapOnly;
  Clear();
  paint.DrawPicture(&picture);
  EXPECT_EQ(kWhite, Pixel(100, 100));
  EXPECT_EQ(kWhite, Pixel(25, 25));
  paint.systemPalette = nullptr;
  paint.DrawPicture(&picture);
  EXPECT_EQ(kWhite, Pixel(100, 100));
}

// A scale bar and a compass together, kept as a picture to look at.
TEST_F(PictureFurnitureTest, AScaleBarAndACompassPicture) {
  OrvPicture bar, compass, snapped;
  Place(bar, kOrvPictureScaleBar, 10, 5, 190, 45);
  bar.ClearBackground = 1;
  Place(compass, kOrvPictureCompass, 60, 60, 140, 140);
  compass.SetRotation(M_PI / 6);
  Place(snapped, kOrvPictureCompass, 0, 0, 1, 1);
  snapped.SetParamInt(u"AutoSnap", 2);
  snapped.SetParamDouble(u"Size", 10);
  for (OrvPicture* picture : {&bar, &compass, &snapped}) paint.DrawPicture(picture);
  EXPECT_EQ(Rgb(kArrowFill), Pixel(100, 100));
  EXPECT_EQ(Rgb(kArrowFill), Pixel(19, 25));
  PlatDcSavePng(dc, "picture_scale_bar_and_compass.png");
}

}  // namespace
