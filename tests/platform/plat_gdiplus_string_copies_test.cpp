// Copies of one text drawn in one call give, pixel for pixel, what drawing
// the text copy by copy gives: aliased and smooth fonts, Latin and Japanese
// runs with a fallback face, italics, overlapping copies in colours with and
// without alpha, on a clear bitmap and over a drawing already there. A text
// drawn at a point gives what the drawing library's own text drawing gives
// with the same font, pen and hints: texts made of the font's single glyphs
// (drawn unshaped) and texts the library shapes, drawn again and again in
// one font.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/plat_gdi.h"
#include "platform/plat_gdiplus.h"
#include "platform/plat_logfont.h"

namespace {

struct Case {
  const char16_t* face;
  const char16_t* text;
  int height;
  bool aliased;
  bool italic;
  int textHint;
};

plat::LOGFONTW FontOf(const Case& c) {
  plat::LOGFONTW lf{};
  lf.lfHeight = -c.height;
  lf.lfWeight = 400;
  lf.lfItalic = c.italic ? 1 : 0;
  lf.lfQuality = c.aliased ? 3 : 0;
  std::u16string face(c.face);
  std::copy(face.begin(), face.end(), lf.lfFaceName);
  return lf;
}

std::vector<ARGB> Pixels(GpBitmap* bitmap, int width, int height) {
  std::vector<ARGB> px;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      ARGB p = 0;
      GdipBitmapGetPixel(bitmap, x, y, &p);
      px.push_back(p);
    }
  return px;
}

// Draws the copies onto a fresh bitmap (over a square of ink when asked),
// in one call or one by one.
std::vector<ARGB> Draw(const Case& c, const std::vector<GpStringCopy>& copies, bool inOneCall, bool overInk) {
  constexpr int kWidth = 260, kHeight = 90;
  GpBitmap* bitmap = nullptr;
  EXPECT_EQ(Ok, GdipCreateBitmapFromScan0(kWidth, kHeight, 0, PixelFormat32bppARGB, nullptr, &bitmap));
  GpGraphics* g = nullptr;
  EXPECT_EQ(Ok, GdipGetImageGraphicsContext(bitmap, &g));
  GdipSetTextRenderingHint(g, c.textHint);
  if (overInk) {
    GpSolidFill* ink = nullptr;
    GdipCreateSolidFill(0x80336699u, &ink);
    GdipFillRectangleI(g, ink, 20, 10, 120, 50);
    GdipDeleteBrush(ink);
  }
  const plat::LOGFONTW lf = FontOf(c);
  GpFont* font = nullptr;
  EXPECT_EQ(Ok, GdipCreateFontFromLogfontW(nullptr, &lf, &font));
  const int length = static_cast<int>(std::u16string(c.text).size());
  if (inOneCall) {
    EXPECT_EQ(Ok, GdipDrawStringCopies(g, c.text, length, font, copies.data(), static_cast<int>(copies.size())));
  } else {
    for (const GpStringCopy& copy : copies) {
      GpSolidFill* brush = nullptr;
      GdipCreateSolidFill(copy.colour, &brush);
      const GpRectF at{copy.x, copy.y, 0, 0};
      EXPECT_EQ(Ok, GdipDrawString(g, c.text, length, font, &at, nullptr, brush));
      GdipDeleteBrush(brush);
    }
  }
  GdipDeleteFont(font);
  GdipDeleteGraphics(g);
  std::vector<ARGB> px = Pixels(bitmap, kWidth, kHeight);
  GdipDisposeImage(bitmap);
  return px;
}

TEST(GdiplusStringCopies, EqualTheCopiesDrawnOneByOne) {
  PlatStartDrawing();
  const Case cases[] = {
      {u"IPAGothic", u"東京駅前通り", 24, true, false, TextRenderingHintSystemDefault},
      {u"IPAGothic", u"東京駅前通り", 24, false, false, TextRenderingHintAntiAlias},
      {u"IPAMincho", u"国道１号（第一京浜）", 17, false, true, TextRenderingHintSystemDefault},
      {u"DejaVu Sans", u"Route 66 道123", 19, false, false, TextRenderingHintClearTypeGridFit},
      {u"DejaVu Sans", u"Wavy fjord", 31, true, true, TextRenderingHintSingleBitPerPixel},
  };
  // A halo's grid of overlapping copies in an opaque and a translucent
  // colour, shadow steps, then the text in black.
  std::vector<GpStringCopy> copies;
  for (int l = 1; l <= 3; ++l)
    copies.push_back({static_cast<REAL>(6 + l), static_cast<REAL>(6 + l), 0x60404040u + 0x202020u * l});
  for (int i = 0; i <= 6; i += 2)
    for (int j = 0; j <= 6; j += 2) copies.push_back({static_cast<REAL>(2 * i), static_cast<REAL>(2 * j), 0xFFFFE600u});
  for (int i = 0; i <= 4; i += 2) copies.push_back({static_cast<REAL>(30 + i), 40, 0x7F00A0FFu});
  copies.push_back({6, 6, 0xFF000000u});
  for (const Case& c : cases)
    for (bool overInk : {false, true}) {
      const std::vector<ARGB> one = Draw(c, copies, true, overInk);
      const std::vector<ARGB> each = Draw(c, copies, false, overInk);
      int inked = 0, differing = 0;
      for (size_t i = 0; i < one.size(); ++i) {
        inked += (each[i] >> 24) != 0;
        differing += one[i] != each[i];
      }
      EXPECT_GT(inked, 500) << "case height " << c.height;
      EXPECT_EQ(0, differing) << "case height " << c.height << " over ink " << overInk;
    }
}

TEST(GdiplusStringCopies, NothingToDrawAndBadArguments) {
  PlatStartDrawing();
  const Case c{u"DejaVu Sans", u"", 12, false, false, TextRenderingHintSystemDefault};
  const std::vector<ARGB> empty = Draw(c, {{1, 1, 0xFF000000u}}, true, false);
  for (ARGB p : empty) ASSERT_EQ(0u, p >> 24);
  const GpStringCopy copy{0, 0, 0xFF000000u};
  EXPECT_EQ(InvalidParameter, GdipDrawStringCopies(nullptr, u"a", 1, nullptr, &copy, 1));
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
  if (c.aliased || AliasedHint(c.textHint)) f.setStyleStrategy(QFont::NoAntialias);
  return f;
}

constexpr int kPaperWidth = 240, kPaperHeight = 60;

QImage Paper(bool overInk) {
  QImage image(kPaperWidth, kPaperHeight, QImage::Format_ARGB32);
  image.fill(0);
  if (overInk) {
    QPainter p(&image);
    p.fillRect(QRect(10, 8, 150, 30), QColor::fromRgba(0x80336699u));
  }
  return image;
}

TEST(GdiplusDrawString, GivesTheLibrarysTextPixels) {
  PlatStartDrawing();
  // Each face is drawn with every text below.
  const Case cases[] = {
      {u"IPAGothic", u"", 13, false, false, TextRenderingHintSystemDefault},
      {u"IPAGothic", u"", 24, true, false, TextRenderingHintSystemDefault},
      {u"IPAMincho", u"", 17, false, true, TextRenderingHintAntiAlias},
      {u"DejaVu Sans", u"", 11, false, false, TextRenderingHintSingleBitPerPixel},
      {u"sans-serif", u"", 15, false, false, TextRenderingHintClearTypeGridFit},
  };
  // Single glyphs (numbers, kanji, a Latin face falling back for kanji),
  // then texts the library shapes (a kerned pair, a ligature, a mark).
  const char16_t* texts[] = {u"道123456", u"東京駅前通り 12", u"道5 川 Mill", u"AVAWAY", u"office", u"e\u0301te"};
  const ARGB colours[] = {0xFF000000u, 0xFFC03010u, 0x9020A0F0u};
  for (const Case& c : cases) {
    const plat::LOGFONTW lf = FontOf(c);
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
          ASSERT_EQ(Ok, GdipCreateBitmapFromScan0(kPaperWidth, kPaperHeight, kPaperWidth * 4, PixelFormat32bppARGB,
                                                  paper.bits(), &bitmap));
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
          for (int py = 0; py < kPaperHeight; ++py)
            for (int px = 0; px < kPaperWidth; ++px) {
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
