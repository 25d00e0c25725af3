// The line-symbol library bound to a legend's device context: the sample
// area mapped onto the device rectangle, and laid-out elements drawn there
// with GDI (culled by the sample area, by kind, covering circles filled as
// the rectangle).
#include <gtest/gtest.h>

#include <vector>

#include "../../support/dc_pixels.h"
#include "graphics/qy_gdi_lib.h"
#include "platform/plat_gdi.h"
#include "render/symbology/line_symbol.h"

namespace {

using test_support::PixelAt;

constexpr uint32_t kWhite = 0xFFFFFF;

// A 96-dpi surface with the library bound to the rectangle (20, 20)-(180,
// 100): 160 x 80 pixels, 42.3 x 21.2 mm about the origin.
class LineSymbolDcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dc = PlatCreateSurfaceDC(200, 120, 96);
    ASSERT_NE(nullptr, dc);
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    SelectObject(dc, GetStockObject(NULL_PEN));
    Rectangle(dc, -1, -1, 201, 121);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    lib.SetUseGdiPlus(0);
    lib.DrawLegendSample(dc, RECT{20, 20, 180, 100}, 1, nullptr);
    lib.buffer->Clear();
  }
  void TearDown() override { DeleteDC(dc); }
  // mm of a device length at 96 dpi.
  static double Mm(double pixels) { return pixels * 25.4 / 96; }
  SymPolygonElem& Polygon(std::vector<_FPOINT> points, int kind = kSymElemNormal) {
    SymPolygonElem* e = lib.buffer->PolygonElemAt(-1);
    e->kind = kind;
    e->points = points;
    e->count = static_cast<int32_t>(points.size());
    lib.buffer->UpdateBounds(1);
    return *e;
  }
  SymCircleElem& Circle(_FPOINT centre, double r, double width) {
    SymCircleElem* e = lib.buffer->CircleElemAt(-1);
    e->kind = kSymElemNormal;
    e->rx = e->ry = r;
    e->width = width;
    e->points = {centre};
    e->count = 1;
    lib.buffer->UpdateBounds(1);
    return *e;
  }
  SymLineElem& Line(std::vector<_FPOINT> points, double width, int kind = kSymElemNormal) {
    SymLineElem* e = lib.buffer->LineElemAt(-1);
    e->kind = kind;
    e->width = width;
    e->points = points;
    e->count = static_cast<int32_t>(points.size());
    lib.buffer->UpdateBounds(1);
    return *e;
  }
  uint32_t Pixel(int x, int y) { return PixelAt(dc, x, y); }
  // A filled circle reaching past the rectangle on every side fills the
  // rectangle grown by one unit to the left and top, whatever the disc.
  void ExpectACoveringCircleFillsTheRectangle() {
    lib.buffer->Clear();
    Circle(_FPOINT(0, 0), 100, 0);
    lib.FlushBufferToDc(kSymElemNormal, RGB(0, 0, 0), nullptr);
    EXPECT_EQ(0u, Pixel(19, 19));
    EXPECT_EQ(0u, Pixel(179, 99));
    EXPECT_EQ(kWhite, Pixel(18, 18));
    EXPECT_EQ(kWhite, Pixel(181, 101));
  }

  HDC dc = nullptr;
  CLineSymbol lib;
};

}  // namespace

TEST_F(LineSymbolDcTest, TheSampleAreaIsMappedOntoTheDeviceRectangle) {
  EXPECT_EQ(kLineSymbolOnDc, lib.mode);
  EXPECT_NEAR(Mm(160), lib.frame[2], 1e-9);
  EXPECT_NEAR(Mm(80), lib.frame[3], 1e-9);
  // The frame's centre on the rectangle's centre, y up in symbol space.
  const POINT centre = lib.SymbolToDevice(_FPOINT(0, 0), nullptr);
  EXPECT_EQ(100, centre.x);
  EXPECT_EQ(60, centre.y);
  const POINT corner = lib.SymbolToDevice(_FPOINT(-Mm(80), Mm(40)), nullptr);
  EXPECT_EQ(20, corner.x);
  EXPECT_EQ(20, corner.y);
  const _FPOINT offset(Mm(10), 0);
  EXPECT_EQ(110, lib.SymbolToDevice(_FPOINT(0, 0), &offset).x) << "the offset moves the point";
  // Back from the device, for points on and off the whole-pixel grid.
  for (const _FPOINT& p : {_FPOINT(20, 20, 7), _FPOINT(100, 60), _FPOINT(137.5, 91.25)}) {
    const _FPOINT s = lib.DeviceToSymbol(p, nullptr);
    EXPECT_NEAR(p.x, 20 + (s.x + Mm(80)) * 96 / 25.4, 1e-9);
    EXPECT_NEAR(p.y, 100 - (s.y + Mm(40)) * 96 / 25.4, 1e-9);
    EXPECT_EQ(p.z, s.z);
  }
  // A given sample area keeps its size on the same rectangle.
  const double area[4] = {-5, -2, 5, 2};
  lib.DrawLegendSample(dc, RECT{20, 20, 180, 100}, 1, area);
  EXPECT_EQ(10, lib.frame[2]);
  EXPECT_EQ(4, lib.frame[3]);
  // Every line-symbol code is drawn as one on a legend.
  EXPECT_EQ(1, lib.IsSymbolPen(kLineSymbolArc | 5));
  EXPECT_EQ(0, lib.IsSymbolPen(5));
}

TEST_F(LineSymbolDcTest, PolygonsAreFilledAndOutlinedInTheCallsColour) {
  Polygon({_FPOINT(-Mm(40), -Mm(20)), _FPOINT(-Mm(40), Mm(20)), _FPOINT(0, Mm(20)), _FPOINT(0, -Mm(20))});
  SymPolygonElem& red = Polygon({_FPOINT(Mm(10), 0), _FPOINT(Mm(30), 0), _FPOINT(Mm(20), Mm(20))});
  red.colorSet = 1;
  red.colorValue = RGB(255, 0, 0);
  Polygon({_FPOINT(Mm(50), 0), _FPOINT(Mm(60), 0)});  // two points: skipped
  Polygon({_FPOINT(-Mm(10), -Mm(30)), _FPOINT(-Mm(10), -Mm(25)), _FPOINT(0, -Mm(25))}, kSymElemMask);
  ASSERT_EQ(1, lib.FlushBufferToDc(kSymElemNormal, RGB(0, 0, 255), nullptr));
  EXPECT_EQ(0x0000FFu, Pixel(80, 60));
  EXPECT_EQ(0xFF0000u, Pixel(120, 55)) << "the element's own colour";
  // Outlined by the one-unit pen of the call's colour, also the red one.
  EXPECT_EQ(0x0000FFu, Pixel(110, 60));
  EXPECT_EQ(kWhite, Pixel(93, 88)) << "the mask part is another kind";
}

TEST_F(LineSymbolDcTest, CirclesAreFilledOrStrokedAndACoveringOneFillsTheRectangle) {
  Circle(_FPOINT(-Mm(40), 0), Mm(10), 0);
  Circle(_FPOINT(Mm(40), 0), Mm(10), Mm(2));
  ASSERT_EQ(1, lib.FlushBufferToDc(kSymElemNormal, RGB(0, 128, 0), nullptr));
  EXPECT_EQ(0x008000u, Pixel(60, 60)) << "filled";
  EXPECT_EQ(kWhite, Pixel(140, 60)) << "stroked: the centre stays";
  EXPECT_EQ(0x008000u, Pixel(150, 60)) << "the rim, ten pixels out";
  ExpectACoveringCircleFillsTheRectangle();
}

TEST_F(LineSymbolDcTest, LinesAreStrokedWithTheirWidthAndMaskLinesFilled) {
  Line({_FPOINT(-Mm(60), Mm(20)), _FPOINT(Mm(60), Mm(20))}, Mm(5));
  Line({_FPOINT(0, 0)}, Mm(5));  // one point: nothing
  SymLineElem& mask = Line({_FPOINT(-Mm(20), -Mm(30)), _FPOINT(Mm(20), -Mm(30)), _FPOINT(0, -Mm(10))}, 0,
                           kSymElemMask);
  (void)mask;
  ASSERT_EQ(1, lib.FlushBufferToDc(kSymElemNormal, RGB(0, 0, 255), nullptr));
  EXPECT_EQ(0x0000FFu, Pixel(100, 40));
  EXPECT_EQ(0x0000FFu, Pixel(100, 42)) << "five pixels wide";
  EXPECT_EQ(kWhite, Pixel(100, 44));
  EXPECT_EQ(kWhite, Pixel(100, 75)) << "the mask line is kind 3";
  ASSERT_EQ(1, lib.FlushBufferToDc(kSymElemMask, RGB(255, 0, 0), nullptr));
  EXPECT_EQ(0xFF0000u, Pixel(100, 80)) << "a kind-3 line is filled";
}

TEST_F(LineSymbolDcTest, ElementsOutsideTheSampleAreaAreSkippedAndTheOffsetMovesThem) {
  // Wholly right of the area, then moved into it.
  Polygon({_FPOINT(Mm(90), -Mm(5)), _FPOINT(Mm(90), Mm(5)), _FPOINT(Mm(100), Mm(5)), _FPOINT(Mm(100), -Mm(5))});
  PlatDcStartRecording(dc);
  lib.FlushBufferToDc(kSymElemNormal, 0, nullptr);
  EXPECT_TRUE(PlatDcRecordLines(dc, "Polygon").empty());
  const _FPOINT back(-Mm(95), 0);
  lib.FlushBufferToDc(kSymElemNormal, 0, &back);
  EXPECT_EQ(0u, Pixel(100, 60));
}

TEST_F(LineSymbolDcTest, NothingIsDrawnUnbound) {
  CLineSymbol unbound;
  EXPECT_EQ(0, unbound.FlushBufferToDc(kSymElemNormal, 0, nullptr));
  EXPECT_EQ(0, unbound.DrawBuffer(kSymElemNormal, 0, nullptr));
}

// Through GDI+ every element takes its own override or the call's colour
// (not the colour an earlier element left), and polygons have no outline.
TEST_F(LineSymbolDcTest, ThroughGdiPlusElementsWithoutOverrideTakeTheCallsColour) {
  QyGdiLib* gdi = QyGdiLib::Instance();
  gdi->Startup();
  if (!gdi->IsEnabled()) GTEST_SKIP() << "no GDI+ drawing here";
  lib.SetUseGdiPlus(1);
  SymPolygonElem& red = Polygon({_FPOINT(-Mm(40), -Mm(20)), _FPOINT(-Mm(40), Mm(20)), _FPOINT(0, Mm(20)),
                                 _FPOINT(0, -Mm(20))});
  red.colorSet = 1;
  red.colorValue = RGB(255, 0, 0);
  Circle(_FPOINT(Mm(40), 0), Mm(10), 0);
  ASSERT_EQ(1, lib.FlushBufferToDc(kSymElemNormal, RGB(0, 0, 255), nullptr));
  EXPECT_EQ(0xFF0000u, Pixel(80, 60));
  EXPECT_EQ(0x0000FFu, Pixel(140, 60)) << "the circle in the call's colour";
  ExpectACoveringCircleFillsTheRectangle();
}

namespace {

// The frame of the whole sample rectangle, in symbol mm: (20, 20)-(180, 100) on the device.
std::vector<_FPOINT> SampleFrame(double halfX, double halfY) {
  return {{-halfX, -halfY}, {-halfX, halfY}, {halfX, halfY}, {halfX, -halfY}, {-halfX, -halfY}};
}

}  // namespace

// The frame mask on a legend's device context: filled in the mask colour,
// its corners moved outward by the frame width; the frame line stroked alone.
TEST_F(LineSymbolDcTest, FrameMasksFillTheWidenedFrameOrStrokeIt) {
  const std::vector<_FPOINT> frame = SampleFrame(Mm(40), Mm(20));  // (60, 40)-(140, 80)
  const uint32_t red = RGB(0xFF, 0, 0);
  EXPECT_EQ(lib.DrawFrameMask(red, frame.data(), Mm(10), nullptr, 0x2, 0), 1);
  EXPECT_EQ(PixelAt(dc, 100, 60), 0xFF0000u);
  EXPECT_EQ(PixelAt(dc, 52, 35), 0xFF0000u);  // widened by 10 pixels
  EXPECT_EQ(PixelAt(dc, 45, 60), kWhite);
  // The line alone: the frame's edge, not its inside.
  SetUp();
  const uint32_t blue = RGB(0, 0, 0xFF);
  EXPECT_EQ(lib.DrawFrameMask(blue, frame.data(), 0, nullptr, 0x10, 3), 1);
  EXPECT_EQ(PixelAt(dc, 60, 60), 0x0000FFu);
  EXPECT_EQ(PixelAt(dc, 100, 60), kWhite);
  // Through GDI+ the same places.
  SetUp();
  QyGdiLib::Instance()->Startup();
  lib.SetUseGdiPlus(1);
  EXPECT_EQ(lib.DrawFrameMask(red, frame.data(), Mm(10), nullptr, 0x2, 0), 1);
  EXPECT_EQ(PixelAt(dc, 100, 60), 0xFF0000u);
  EXPECT_EQ(PixelAt(dc, 52, 35), 0xFF0000u);
  EXPECT_EQ(PixelAt(dc, 45, 60), kWhite);
  lib.SetUseGdiPlus(0);
}

// The outline mask on a legend's device context: each element widened by the
// mask width and filled in the mask colour, clipped to the device rectangle.
TEST_F(LineSymbolDcTest, OutlineMasksWidenEveryElementWithinTheRectangle) {
  const uint32_t red = RGB(0xFF, 0, 0);
  // A square (90, 50)-(110, 70), a 4-pixel disc at (140, 60), an open line
  // from (40, 90) to (60, 90), and a square reaching past the left edge.
  Polygon({{-Mm(10), -Mm(10)}, {-Mm(10), Mm(10)}, {Mm(10), Mm(10)}, {Mm(10), -Mm(10)}, {-Mm(10), -Mm(10)}});
  Circle(_FPOINT(Mm(40), 0), Mm(4), 0);
  Line({{-Mm(60), -Mm(30)}, {-Mm(40), -Mm(30)}}, 0);
  Polygon({{-Mm(90), Mm(30)}, {-Mm(90), Mm(35)}, {-Mm(70), Mm(35)}, {-Mm(70), Mm(30)}, {-Mm(90), Mm(30)}});
  for (int plus : {0, 1}) {
    SCOPED_TRACE(plus ? "GDI+" : "GDI");
    if (plus) QyGdiLib::Instance()->Startup();
    lib.SetUseGdiPlus(plus);
    EXPECT_EQ(lib.DrawOutlineMask(red, Mm(3), nullptr), 1);
    EXPECT_EQ(PixelAt(dc, 100, 60), 0xFF0000u);  // inside the square
    EXPECT_EQ(PixelAt(dc, 88, 60), 0xFF0000u);   // 2 pixels beyond its edge, within the 3
    EXPECT_EQ(PixelAt(dc, 84, 60), kWhite);
    EXPECT_EQ(PixelAt(dc, 146, 60), 0xFF0000u);  // the disc grown from 4 to 7
    EXPECT_EQ(PixelAt(dc, 149, 60), kWhite);
    EXPECT_EQ(PixelAt(dc, 50, 92), 0xFF0000u);   // the line widened to 6
    EXPECT_EQ(PixelAt(dc, 50, 96), kWhite);
    EXPECT_EQ(PixelAt(dc, 21, 27), 0xFF0000u);   // the square cut at the rectangle's edge
    EXPECT_EQ(PixelAt(dc, 18, 27), kWhite);
    // The caller's clip is given back: drawing outside the rectangle works.
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    Rectangle(dc, 2, 2, 8, 8);
    EXPECT_EQ(PixelAt(dc, 5, 5), 0u);
    SetUp();
    Polygon({{-Mm(10), -Mm(10)}, {-Mm(10), Mm(10)}, {Mm(10), Mm(10)}, {Mm(10), -Mm(10)}, {-Mm(10), -Mm(10)}});
    Circle(_FPOINT(Mm(40), 0), Mm(4), 0);
    Line({{-Mm(60), -Mm(30)}, {-Mm(40), -Mm(30)}}, 0);
    Polygon({{-Mm(90), Mm(30)}, {-Mm(90), Mm(35)}, {-Mm(70), Mm(35)}, {-Mm(70), Mm(30)}, {-Mm(90), Mm(30)}});
  }
  lib.SetUseGdiPlus(0);
}
