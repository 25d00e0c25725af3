// The device context's one-pixel solid lines, written straight into the
// bitmap, light exactly the pixels QPainter lights for the same polyline
// (aliased, cosmetic, flat caps, drawn as a path): random polylines of short
// and long steps, sharp turns, reversals, repeated points, closed rings and
// lines running off the bitmap, with and without a rectangular clip.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstring>
#include <random>
#include <vector>

#include "platform/plat_gdi.h"
#include "painter_reference.h"

namespace {

constexpr int kW = 96, kH = 64;

// What QPainter draws for the polyline on a white image.
QImage Reference(const std::vector<POINT>& pts, COLORREF color, const RECT* clip) {
  QImage img(kW, kH, QImage::Format_RGB32);
  img.fill(qRgb(255, 255, 255));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, false);
  if (clip != nullptr) p.setClipRegion(QRegion(clip->left, clip->top, clip->right - clip->left, clip->bottom - clip->top));
  QPen pen(QColor(GetRValue(color), GetGValue(color), GetBValue(color)));
  pen.setWidthF(1);
  pen.setCosmetic(true);
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  QPainterPath path;
  path.moveTo(pts[0].x, pts[0].y);
  for (size_t i = 1; i < pts.size(); ++i) path.lineTo(pts[i].x, pts[i].y);
  p.drawPath(path);
  return img;
}

class DirectLines : public ::testing::Test {
 protected:
  void SetUp() override {
    PlatStartDrawing();
    dc = PlatCreateSurfaceDC(kW, kH, 96);
    pen = CreatePen(PS_SOLID, 1, RGB(200, 30, 10));
    old = SelectObject(dc, pen);
  }
  void TearDown() override {
    SelectObject(dc, old);
    DeleteObject(pen);
    DeleteDC(dc);
  }
  void Clear() { painter_reference::ClearToWhite(dc, kW, kH); }
  // Counts the pixels where the context differs from the reference.
  int Differences(const QImage& want) { return painter_reference::PixelsDiffering(dc, want); }

  HDC dc = nullptr;
  HPEN pen = nullptr;
  HGDIOBJ old = nullptr;
};

// Random polylines: step sizes from one pixel to past the bitmap, starting
// anywhere up to 40 pixels outside it; some closed, some with repeats.
std::vector<POINT> RandomPolyline(std::mt19937& rng) {
  static const int kReach[] = {1, 2, 3, 6, 12, 40, 160};
  return painter_reference::RandomRun(rng, kW, kH, kReach, 6, 5);
}

}  // namespace

TEST_F(DirectLines, PolylinesLightThePixelsThePainterLights) {
  std::mt19937 rng(7);
  int failures = 0;
  for (int i = 0; i < 20000 && failures < 5; ++i) {
    const std::vector<POINT> v = RandomPolyline(rng);
    Clear();
    ASSERT_TRUE(Polyline(dc, v.data(), static_cast<int>(v.size())));
    const int d = Differences(Reference(v, RGB(200, 30, 10), nullptr));
    if (d != 0) {
      ++failures;
      ADD_FAILURE() << d << " pixels differ for" << painter_reference::PointsText(v);
    }
  }
}

TEST_F(DirectLines, ARectangularClipCutsAsThePainterCuts) {
  std::mt19937 rng(8);
  const RECT clip{10, 7, 71, 50};
  HRGN region = CreateRectRgn(clip.left, clip.top, clip.right, clip.bottom);
  int failures = 0;
  for (int i = 0; i < 4000 && failures < 5; ++i) {
    const std::vector<POINT> v = RandomPolyline(rng);
    SelectClipRgn(dc, nullptr);
    Clear();
    SelectClipRgn(dc, region);
    ASSERT_TRUE(Polyline(dc, v.data(), static_cast<int>(v.size())));
    if (Differences(Reference(v, RGB(200, 30, 10), &clip)) != 0) ++failures;
  }
  EXPECT_EQ(0, failures);
  SelectClipRgn(dc, nullptr);
  DeleteObject(region);
}

TEST_F(DirectLines, PolyPolylineAndLineToDrawEachLineOnItsOwn) {
  std::mt19937 rng(9);
  for (int i = 0; i < 500; ++i) {
    const std::vector<POINT> a = RandomPolyline(rng), b = RandomPolyline(rng);
    Clear();
    std::vector<POINT> all = a;
    all.insert(all.end(), b.begin(), b.end());
    const DWORD counts[2] = {static_cast<DWORD>(a.size()), static_cast<DWORD>(b.size())};
    ASSERT_TRUE(PolyPolyline(dc, all.data(), counts, 2));
    QImage want = Reference(a, RGB(200, 30, 10), nullptr);
    {
      // The second line over the first, as a second path.
      const QImage second = Reference(b, RGB(200, 30, 10), nullptr);
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
          if (second.pixel(x, y) != qRgb(255, 255, 255)) want.setPixel(x, y, second.pixel(x, y));
    }
    ASSERT_EQ(0, Differences(want)) << i;
    Clear();
    MoveToEx(dc, a[0].x, a[0].y, nullptr);
    ASSERT_TRUE(LineTo(dc, a[1].x, a[1].y));
    ASSERT_EQ(0, Differences(Reference({a[0], a[1]}, RGB(200, 30, 10), nullptr))) << i << " " << a[0].x << "," << a[0].y << " " << a[1].x << "," << a[1].y;
  }
}

TEST_F(DirectLines, MixModesAndPensItCannotDrawGoThroughThePainter) {
  // Black and white mixes paint black and white; a dashed pen and the
  // exclusive-or mix are drawn by the painter, as before.
  const POINT v[3] = {{5, 5}, {60, 20}, {30, 50}};
  SetROP2(dc, R2_BLACK);
  Clear();
  Polyline(dc, v, 3);
  EXPECT_EQ(0, Differences(Reference({v[0], v[1], v[2]}, RGB(0, 0, 0), nullptr)));
  SetROP2(dc, R2_COPYPEN);
  HPEN dashed = CreatePen(PS_DASH, 1, RGB(0, 0, 255));
  SelectObject(dc, dashed);
  Clear();
  Polyline(dc, v, 3);
  EXPECT_GT(Differences(Reference({v[0], v[1], v[2]}, RGB(0, 0, 255), nullptr)), 0);  // gaps of the dashes
  SelectObject(dc, pen);
  DeleteObject(dashed);
  SetROP2(dc, R2_XORPEN);
  Clear();
  Polyline(dc, v, 3);
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(PlatDcReadPixels(dc, &px, &w, &h));
  // White exclusive-or the pen's colour.
  EXPECT_EQ(0xFFFFFFu ^ 0xC81E0Au, px[static_cast<size_t>(5) * kW + 5] & 0xFFFFFFu);
  SetROP2(dc, R2_COPYPEN);
}
