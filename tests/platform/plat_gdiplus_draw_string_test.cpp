// A text drawn at a point through the GDI+ stand-in gives, pixel for pixel,
// what the drawing library's own text drawing gives with the same font, pen
// and hints: texts made of the font's single glyphs (drawn unshaped) and
// texts the library shapes, in smooth and aliased faces, in opaque and
// translucent colours, on a clear bitmap and over ink, drawn again and again
// in one font.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <string>

#include "platform/plat_gdi.h"
#include "platform/plat_gdiplus.h"
#include "platform/plat_logfont.h"

namespace {

struct Case {
  const char16_t* face;
  int height;
  bool aliasedFace, italic;
  int textHint;
};

plat::LOGFONTW LogFontOf(const Case& c) {
  plat::LOGFONTW lf{};
  lf.lfHeight = -c.height;
  lf.lfWeight = 400;
  lf.lfItalic = c.italic ? 1 : 0;
  lf.lfQuality = c.aliasedFace ? 3 : 0;
  std::u16string face(c.face);
  std::copy(face.begin(), face.end(), lf.lfFaceName);
  return lf;
}

bool AliasedHint(int hint) {
  return hint == TextRenderingHintSingleBitPerPixel || hint == TextRenderingHintSingleBitPerPixelGridFit;
}

// The library's drawing: the face the stand-in makes of the logical font,
// the text's baseline one ascent below the point.
QFont LibraryFont(const Case& c) {
  QFont f(QString::fromUtf16(c.face));
  f.setPixelSize(c.height);
  f.setWeight(QFont::Normal);
  f.setItalic(c.italic);
  if (c.aliasedFace || AliasedHint(c.textHint)) f.setStyleStrategy(QFont::NoAntialias);
  return f;
}

constexpr int kWidth = 240, kHeight = 60;

QImage Paper(bool overInk) {
  QImage image(kWidth, kHeight, QImage::Format_ARGB32);
  image.fill(0);
  if (overInk) {
    QPainter p(&image);
    p.fillRect(QRect(10, 8, 150, 30), QColor::fromRgba(0x80336699u));
  }
  return image;
}

TEST(GdiplusDrawString, GivesTheLibrarysTextPixels) {
  PlatStartDrawing();
  const Case cases[] = {
      {u"IPAGothic", 13, false, false, TextRenderingHintSystemDefault},
      {u"IPAGothic", 24, true, false, TextRenderingHintSystemDefault},
      {u"IPAMincho", 17, false, true, TextRenderingHintAntiAlias},
      {u"DejaVu Sans", 11, false, false, TextRenderingHintSingleBitPerPixel},
      {u"sans-serif", 15, false, false, TextRenderingHintClearTypeGridFit},
  };
  // Single glyphs (numbers, kanji, a Latin face falling back for kanji),
  // then texts the library shapes (a kerned pair, a ligature, a mark).
  const char16_t* texts[] = {u"道123456", u"東京駅前通り 12", u"道5 川 Mill", u"AVAWAY", u"office", u"e\u0301te"};
  const ARGB colours[] = {0xFF000000u, 0xFFC03010u, 0x9020A0F0u};
  for (const Case& c : cases) {
    const plat::LOGFONTW lf = LogFontOf(c);
    GpFont* font = nullptr;
    ASSERT_EQ(Ok, GdipCreateFontFromLogfontW(nullptr, &lf, &font));
    const QFont libraryFont = LibraryFont(c);
    const qreal ascent = QFontMetricsF(libraryFont).ascent();
    for (bool overInk : {false, true})
      for (const char16_t* text : texts)
        for (ARGB colour : colours) {
          const int x = 3 + static_cast<int>(colour % 7), y = 5 + static_cast<int>(colour % 5);
          QImage library = Paper(overInk);
          {
            QPainter p(&library);
            p.setRenderHint(QPainter::TextAntialiasing, !AliasedHint(c.textHint));
            p.setFont(libraryFont);
            p.setPen(QColor::fromRgba(colour));
            p.drawText(QPointF(x, y + ascent), QString::fromUtf16(text));
          }
          QImage paper = Paper(overInk);
          GpBitmap* bitmap = nullptr;
          ASSERT_EQ(Ok, GdipCreateBitmapFromScan0(kWidth, kHeight, kWidth * 4, PixelFormat32bppARGB, paper.bits(),
                                                  &bitmap));
          GpGraphics* g = nullptr;
          ASSERT_EQ(Ok, GdipGetImageGraphicsContext(bitmap, &g));
          GdipSetTextRenderingHint(g, c.textHint);
          GpSolidFill* brush = nullptr;
          GdipCreateSolidFill(colour, &brush);
          const GpRectF at{static_cast<REAL>(x), static_cast<REAL>(y), 0, 0};
          const int length = static_cast<int>(std::u16string(text).size());
          ASSERT_EQ(Ok, GdipDrawString(g, text, length, font, &at, nullptr, brush));
          GdipDeleteBrush(brush);
          GdipDeleteGraphics(g);
          int inked = 0, differing = 0;
          for (int py = 0; py < kHeight; ++py)
            for (int px = 0; px < kWidth; ++px) {
              ARGB p = 0;
              GdipBitmapGetPixel(bitmap, px, py, &p);
              inked += p != paper.pixel(px, py);
              differing += p != library.pixel(px, py);
            }
          GdipDisposeImage(bitmap);
          const std::string what = QString::fromUtf16(c.face).toStdString() + " " + std::to_string(c.height) +
                                   " hint " + std::to_string(c.textHint) + " " +
                                   QString::fromUtf16(text).toStdString() + " colour " + std::to_string(colour) +
                                   " over ink " + std::to_string(overInk);
          EXPECT_GT(inked, 20) << what;
          EXPECT_EQ(0, differing) << what;
        }
    GdipDeleteFont(font);
  }
}

}  // namespace
