// Horizontal text drawn by TextOutW into a colour bitmap must give exactly
// the pixels of the drawing library's own text drawing with the same font,
// colour, alignment and clip, also between other drawing calls that keep
// the bitmap's painter open.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <cstring>
#include <string>

#include "platform/plat_gdi.h"
#include "platform/plat_logfont.h"

namespace {

constexpr int kWidth = 160, kHeight = 60;

struct TextOutCase {
  const char16_t* face;
  int pixels;
  BYTE quality;  // 3: not anti-aliased
  UINT align;
  COLORREF colour;
  bool clipped;  // a clip rectangle cutting through the text
  const char16_t* text;
};

// The background: two squares drawn before the text (the painter stays
// open on the bitmap), one after it.
void Squares(QPainter& p, bool after) {
  if (!after) {
    p.fillRect(QRect(0, 0, 60, 60), QColor(255, 0, 0));
    p.fillRect(QRect(60, 10, 50, 40), QColor(0, 0, 255));
  } else {
    p.fillRect(QRect(120, 0, 10, 10), QColor(0, 140, 0));
  }
}

QImage LibraryText(const TextOutCase& c, int x, int y) {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  image.fill(QColor(255, 255, 255));
  QFont font(QString::fromUtf16(c.face));
  font.setPixelSize(c.pixels);
  if (c.quality == 3) font.setStyleStrategy(QFont::NoAntialias);
  const QString text = QString::fromUtf16(c.text);
  const QFontMetrics m(font);
  const int advance = m.horizontalAdvance(text);
  int left = x, top = y;
  if ((c.align & TA_CENTER) == TA_CENTER) left -= advance / 2;
  else if (c.align & TA_RIGHT) left -= advance;
  if ((c.align & TA_BASELINE) == TA_BASELINE) top -= m.ascent();
  else if (c.align & TA_BOTTOM) top -= m.height();
  QPainter p(&image);
  Squares(p, false);
  if (c.clipped) p.setClipRect(QRect(30, 20, 70, 18));
  p.setFont(font);
  p.setPen(QColor(GetRValue(c.colour), GetGValue(c.colour), GetBValue(c.colour)));
  p.drawText(QPoint(left, top + m.ascent()), text);
  p.setClipping(false);
  Squares(p, true);
  return image;
}

QImage DeviceText(const TextOutCase& c, int x, int y) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  auto fill = [&](int left, int top, int right, int bottom, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    const RECT r{left, top, right, bottom};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
  };
  fill(0, 0, kWidth, kHeight, RGB(255, 255, 255));
  fill(0, 0, 60, 60, RGB(255, 0, 0));
  fill(60, 10, 110, 50, RGB(0, 0, 255));
  LOGFONTW lf{};
  lf.lfHeight = -c.pixels;
  lf.lfQuality = c.quality;
  std::memcpy(lf.lfFaceName, c.face, (std::char_traits<char16_t>::length(c.face) + 1) * sizeof(char16_t));
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, c.colour);
  SetTextAlign(dc, c.align);
  if (c.clipped) IntersectClipRect(dc, 30, 20, 100, 38);
  TextOutW(dc, x, y, c.text, static_cast<int>(std::char_traits<char16_t>::length(c.text)));
  SelectClipRgn(dc, nullptr);
  fill(120, 0, 130, 10, RGB(0, 140, 0));
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  for (int py = 0; py < kHeight; ++py)
    for (int px = 0; px < kWidth; ++px) {
      const COLORREF v = GetPixel(dc, px, py);
      image.setPixel(px, py, qRgb(GetRValue(v), GetGValue(v), GetBValue(v)));
    }
  SelectObject(dc, oldFont);
  DeleteObject(font);
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return image;
}

TEST(TextOut, HorizontalTextHasTheLibrarysPixels) {
  PlatStartDrawing();
  const TextOutCase cases[] = {
      {u"IPAGothic", 12, 0, TA_LEFT | TA_TOP, RGB(0, 0, 0), false, u"道123456"},
      {u"IPAGothic", 15, 3, TA_CENTER | TA_BASELINE, RGB(255, 255, 0), false, u"国道１号"},
      {u"IPAMincho", 21, 0, TA_RIGHT | TA_BOTTOM, RGB(10, 200, 90), true, u"東京駅前通り"},
      {u"DejaVu Sans", 13, 0, TA_CENTER | TA_TOP, RGB(128, 0, 255), true, u"Mill Road 12"},
      {u"DejaVu Sans", 11, 0, TA_LEFT | TA_BASELINE, RGB(0, 0, 0), false, u"AVAWAY"},  // kerned: the library's
  };
  for (const TextOutCase& c : cases) {
    const int x = (c.align & TA_CENTER) == TA_CENTER ? 70 : (c.align & TA_RIGHT) ? 150 : 5;
    const int y = (c.align & TA_BASELINE) == TA_BASELINE ? 35 : (c.align & TA_BOTTOM) ? 50 : 15;
    const QImage expected = LibraryText(c, x, y), drawn = DeviceText(c, x, y);
    int differing = 0, inked = 0;
    const QImage plain = LibraryText({c.face, c.pixels, c.quality, c.align, c.colour, c.clipped, u""}, x, y);
    for (int py = 0; py < kHeight; ++py)
      for (int px = 0; px < kWidth; ++px) {
        if (expected.pixel(px, py) != drawn.pixel(px, py)) ++differing;
        if (expected.pixel(px, py) != plain.pixel(px, py)) ++inked;
      }
    const std::string what = QString::fromUtf16(c.text).toStdString();
    EXPECT_GT(inked, 20) << what;
    EXPECT_EQ(0, differing) << what;
  }
}

}  // namespace

namespace {

// A face name beginning with "@" turns the full-width characters a quarter
// turn against the baseline; the same face without it draws them upright.
TEST(TextOut, AVerticalFaceTurnsItsFullWidthCharacters) {
  PlatStartDrawing();
  const TextOutCase upright{u"IPAGothic", 24, 0, TA_LEFT | TA_TOP, RGB(0, 0, 0), false, u"道路"};
  const TextOutCase turned{u"@IPAGothic", 24, 0, TA_LEFT | TA_TOP, RGB(0, 0, 0), false, u"道路"};
  const QImage a = DeviceText(upright, 10, 12), b = DeviceText(turned, 10, 12);
  EXPECT_EQ(LibraryText(upright, 10, 12), a);
  // The first character turned counter-clockwise is the upright one's
  // pixels rotated, inside its own em square.
  QImage em = LibraryText(upright, 10, 12).copy(10, 12, 24, 24);
  QImage emTurned = b.copy(10, 12, 24, 24);
  EXPECT_NE(em, emTurned);
  int inked = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x)
      if (emTurned.pixel(x, y) != em.pixel(x, y)) ++inked;
  EXPECT_GT(inked, 40);
}

}  // namespace
