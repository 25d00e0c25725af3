// A polygon of one ring lights exactly the pixels QPainter lights when it
// fills the closed path of the same points (aliased, no pen) under the
// context's fill mode: random rings of short and long steps, rings closed
// again, repeated points, self-crossing rings, upright rectangles in every
// corner order and rings running off the bitmap, with and without a
// rectangular clip.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/plat_gdi.h"
#include "painter_reference.h"

namespace ring_fill_test {
namespace {

constexpr int kW = 96, kH = 64;
constexpr COLORREF kInk = RGB(20, 140, 60);

// What QPainter fills for the closed path of the points on a white image.
QImage PathFillOf(const std::vector<POINT>& pts, int fillMode, const RECT* clip) {
  QImage img(kW, kH, QImage::Format_RGB32);
  img.fill(qRgb(255, 255, 255));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, false);
  if (clip != nullptr) p.setClipRegion(QRegion(clip->left, clip->top, clip->right - clip->left, clip->bottom - clip->top));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(GetRValue(kInk), GetGValue(kInk), GetBValue(kInk)));
  QPainterPath path;
  path.setFillRule(fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
  path.moveTo(pts[0].x, pts[0].y);
  for (size_t i = 1; i < pts.size(); ++i) path.lineTo(pts[i].x, pts[i].y);
  path.lineTo(pts[0].x, pts[0].y);
  p.drawPath(path);
  return img;
}

class RingFill : public ::testing::Test {
 protected:
  void SetUp() override {
    PlatStartDrawing();
    dc = PlatCreateSurfaceDC(kW, kH, 96);
    brush = CreateSolidBrush(kInk);
    oldBrush = SelectObject(dc, brush);
    oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  }
  void TearDown() override {
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
    DeleteDC(dc);
  }
  void Clear() { painter_reference::ClearToWhite(dc, kW, kH); }
  // The pixels where the context differs from the reference.
  int Differences(const QImage& want) { return painter_reference::PixelsDiffering(dc, want); }
  // Fills the ring through Polygon and counts the pixels that differ from
  // the path fill, reporting the ring when any do.
  int Check(const std::vector<POINT>& v, int fillMode, const RECT* clip) {
    Clear();
    SetPolyFillMode(dc, fillMode);
    EXPECT_TRUE(Polygon(dc, v.data(), static_cast<int>(v.size())));
    const int d = Differences(PathFillOf(v, fillMode, clip));
    if (d != 0)
      ADD_FAILURE() << d << " pixels differ, fill mode " << fillMode << ", ring" << painter_reference::PointsText(v);
    return d;
  }

  HDC dc = nullptr;
  HBRUSH brush = nullptr;
  HGDIOBJ oldBrush = nullptr, oldPen = nullptr;
};

// Rings of 2 to 9 points, steps from one pixel to past the bitmap, starting
// anywhere up to 40 pixels outside it; some with repeats, some closed again.
std::vector<POINT> RandomRing(std::mt19937& rng) {
  static const int kReach[] = {1, 2, 4, 8, 20, 60, 160};
  return painter_reference::RandomRun(rng, kW, kH, kReach, 8, 4);
}

// An upright rectangle's corners starting at any corner, either way round,
// closed again or not.
std::vector<POINT> UprightRectangle(std::mt19937& rng) {
  const int x1 = static_cast<int>(rng() % (kW + 20)) - 10, y1 = static_cast<int>(rng() % (kH + 20)) - 10;
  const int x2 = x1 + 1 + static_cast<int>(rng() % 40), y2 = y1 + 1 + static_cast<int>(rng() % 30);
  std::vector<POINT> corners = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
  if (rng() % 2) std::reverse(corners.begin(), corners.end());
  std::rotate(corners.begin(), corners.begin() + static_cast<int>(rng() % 4), corners.end());
  if (rng() % 2) corners.push_back(corners.front());
  return corners;
}

}  // namespace

TEST_F(RingFill, RandomRingsFillAsTheirClosedPaths) {
  std::mt19937 rng(17);
  int failures = 0;
  for (int i = 0; i < 20000 && failures < 5; ++i) {
    const std::vector<POINT> v = RandomRing(rng);
    if (Check(v, i % 2 ? WINDING : ALTERNATE, nullptr) != 0) ++failures;
  }
  EXPECT_EQ(0, failures);
}

TEST_F(RingFill, UprightRectanglesFillAsTheirClosedPaths) {
  std::mt19937 rng(18);
  int failures = 0;
  for (int i = 0; i < 2000 && failures < 5; ++i) {
    if (Check(UprightRectangle(rng), i % 2 ? WINDING : ALTERNATE, nullptr) != 0) ++failures;
  }
  EXPECT_EQ(0, failures);
}

TEST_F(RingFill, ARectangularClipCutsAsThePainterCuts) {
  std::mt19937 rng(19);
  const RECT clip{10, 7, 71, 50};
  HRGN region = CreateRectRgn(clip.left, clip.top, clip.right, clip.bottom);
  int failures = 0;
  for (int i = 0; i < 4000 && failures < 5; ++i) {
    const std::vector<POINT> v = i % 5 == 0 ? UprightRectangle(rng) : RandomRing(rng);
    SelectClipRgn(dc, nullptr);
    Clear();
    SelectClipRgn(dc, region);
    SetPolyFillMode(dc, i % 2 ? WINDING : ALTERNATE);
    ASSERT_TRUE(Polygon(dc, v.data(), static_cast<int>(v.size())));
    if (Differences(PathFillOf(v, i % 2 ? WINDING : ALTERNATE, &clip)) != 0) ++failures;
  }
  EXPECT_EQ(0, failures);
  SelectClipRgn(dc, nullptr);
  DeleteObject(region);
}

}  // namespace ring_fill_test
