// Painting a widget through its paint device context: what the context draws
// reaches the widget's backing store (read back with QWidget::grab), over the
// widget's background and only within the region being painted.
#include <gtest/gtest.h>

#include <QImage>
#include <QPaintEvent>
#include <QPixmap>
#include <QWidget>

#include <functional>

#include "graphics/gui/paint_dc.h"

namespace {

class Canvas : public QWidget {
 public:
  std::function<void(CPaintDC&)> draw;
  RECT lastPaint{};
  int dpi = 0, width = 0;

 protected:
  void paintEvent(QPaintEvent* event) override {
    CPaintDC dc(this, event);
    lastPaint = dc.m_ps.rcPaint;
    dpi = GetDeviceCaps(dc.GetSafeHdc(), LOGPIXELSX);
    width = GetDeviceCaps(dc.GetSafeHdc(), HORZRES);
    if (draw) draw(dc);
  }
};

QRgb Rgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

bool Near(QRgb a, QRgb b, int tolerance = 2) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

TEST(PaintDc, DrawsIntoTheWidget) {
  Canvas canvas;
  canvas.resize(64, 48);
  QPalette palette = canvas.palette();
  palette.setColor(QPalette::Window, QColor(0, 200, 0));
  canvas.setPalette(palette);
  canvas.draw = [](CPaintDC& dc) {
    HDC h = dc.GetSafeHdc();
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    const RECT box{10, 10, 30, 20};
    FillRect(h, &box, red);
    DeleteObject(red);
    HPEN blue = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    HGDIOBJ old = SelectObject(h, blue);
    MoveToEx(h, 5, 40, nullptr);
    LineTo(h, 60, 40);
    // An XOR rubber band over the red box and the background.
    HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    SelectObject(h, white);
    SetROP2(h, R2_XORPEN);
    MoveToEx(h, 0, 15, nullptr);
    LineTo(h, 64, 15);
    SelectObject(h, old);
    DeleteObject(blue);
    DeleteObject(white);
  };
  const QImage shot = canvas.grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shot.size(), QSize(64, 48));
  EXPECT_EQ(canvas.dpi, canvas.logicalDpiX());
  EXPECT_EQ(canvas.width, 64);
  EXPECT_EQ(canvas.lastPaint.right, 64);
  EXPECT_EQ(canvas.lastPaint.bottom, 48);
  struct Probe {
    int x, y;
    COLORREF colour;
  };
  const Probe probes[] = {
      {0, 0, RGB(0, 200, 0)},       {63, 47, RGB(0, 200, 0)},  // background
      {10, 10, RGB(255, 0, 0)},     {29, 19, RGB(255, 0, 0)},  // the box, exclusive of its far edges
      {30, 12, RGB(0, 200, 0)},     {12, 20, RGB(0, 200, 0)},
      {5, 40, RGB(0, 0, 255)},      {59, 40, RGB(0, 0, 255)},  // the line, without its last point
      {60, 40, RGB(0, 200, 0)},     {30, 41, RGB(0, 200, 0)},
      {20, 15, RGB(0, 255, 255)},   {40, 15, RGB(255, 55, 255)},  // XOR with white
  };
  for (const Probe& p : probes)
    EXPECT_TRUE(Near(shot.pixel(p.x, p.y), Rgb(p.colour))) << p.x << "," << p.y << " " << std::hex
                                                          << shot.pixel(p.x, p.y);
}

// A paint of part of the widget draws only there.
TEST(PaintDc, PaintsOnlyTheRegionBeingPainted) {
  Canvas canvas;
  canvas.resize(40, 20);
  QPalette palette = canvas.palette();
  palette.setColor(QPalette::Window, QColor(255, 255, 255));
  canvas.setPalette(palette);
  canvas.draw = [](CPaintDC& dc) {
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    const RECT all{0, 0, 40, 20};
    FillRect(dc.GetSafeHdc(), &all, black);
    DeleteObject(black);
  };
  const QImage part = canvas.grab(QRect(10, 5, 20, 10)).toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(part.size(), QSize(20, 10));
  EXPECT_EQ(canvas.lastPaint.left, 10);
  EXPECT_EQ(canvas.lastPaint.top, 5);
  EXPECT_EQ(canvas.lastPaint.right, 30);
  EXPECT_EQ(canvas.lastPaint.bottom, 15);
  EXPECT_TRUE(Near(part.pixel(0, 0), qRgb(0, 0, 0)));
  EXPECT_TRUE(Near(part.pixel(19, 9), qRgb(0, 0, 0)));
}

}  // namespace
