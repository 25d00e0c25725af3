// Texts drawn from the font's single glyphs must give the pixels and the
// advance the drawing library's own text drawing gives; texts the library
// shapes (kerning, ligatures, marks, right-to-left letters, tabs, surrogate
// pairs) are left to it untouched.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <string>

#include "platform/plat_gdi.h"
#include "platform/plat_text_glyphs.h"

namespace {

struct TextCase {
  const char* face;
  int pixels;
  bool antiAliased;
  double angle;
  const char16_t* text;
};

QFont FontOf(const TextCase& c) {
  QFont font(QString::fromUtf8(c.face));
  font.setPixelSize(c.pixels);
  if (!c.antiAliased) font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

QImage Paper() {
  QImage image(360, 240, QImage::Format_RGB32);
  image.fill(QColor(150, 170, 190));
  return image;
}

void Prepare(QPainter& p, const TextCase& c) {
  p.translate(80, 140);
  p.rotate(-c.angle);
  p.setPen(QColor(20, 0, 90));
}

std::string Describe(const TextCase& c) {
  return std::string(c.face) + " " + std::to_string(c.pixels) + "px aa " + std::to_string(c.antiAliased) + " angle " +
         std::to_string(c.angle) + " text " + QString::fromUtf16(c.text).toStdString();
}

TEST(TextGlyphs, JoinedSingleGlyphsDrawAndMeasureAsTheLibrary) {
  PlatStartDrawing();
  const TextCase cases[] = {
      {"IPAGothic", 12, true, 0, u"道123456"},
      {"IPAGothic", 13, false, 0, u"国道１号（第一京浜）"},
      {"IPAMincho", 23, true, 30, u"東京駅前通り"},
      {"IPAGothic", 9, true, 90, u"しゃっきりロード"},
      {"DejaVu Sans", 11, true, 0, u"Main St 12"},
      {"DejaVu Sans", 17, false, 45, u"Mill 3-4 Main"},
      {"sans-serif", 12, true, 0, u"道5 川 Mill"},  // a Latin face with a fallback for the kanji
      {"Liberation Serif", 15, true, 270, u"Ωμέγα Кириллица"},
  };
  for (const TextCase& c : cases) {
    const QFont font = FontOf(c);
    const QString text = QString::fromUtf16(c.text);
    const QFontMetrics metrics(font);
    PlatTextGlyphs glyphs(font);
    std::int64_t advance64 = -1;
    ASSERT_TRUE(glyphs.Advance64(text, &advance64)) << Describe(c);
    EXPECT_EQ(metrics.horizontalAdvance(text), static_cast<int>((advance64 + 32) >> 6)) << Describe(c);

    QImage library = Paper(), joined = Paper();
    {
      QPainter p(&library);
      Prepare(p, c);
      p.setFont(font);
      p.drawText(QPoint(0, metrics.ascent()), text);
    }
    {
      QPainter p(&joined);
      Prepare(p, c);
      ASSERT_TRUE(glyphs.Draw(p, QPointF(0, metrics.ascent()), text)) << Describe(c);
    }
    const QRgb paper = Paper().pixel(0, 0);
    int inked = 0, differing = 0;
    for (int y = 0; y < library.height(); ++y)
      for (int x = 0; x < library.width(); ++x) {
        if (library.pixel(x, y) != paper) ++inked;
        if (library.pixel(x, y) != joined.pixel(x, y)) ++differing;
      }
    EXPECT_GT(inked, 20) << Describe(c);
    EXPECT_EQ(0, differing) << Describe(c);
  }
}

TEST(TextGlyphs, TextsTheLibraryShapesAreLeftToIt) {
  PlatStartDrawing();
  const TextCase cases[] = {
      {"DejaVu Sans", 20, true, 0, u"AVAWAY"},       // kerned pairs
      {"DejaVu Sans", 20, true, 0, u"office"},       // ligature
      {"DejaVu Sans", 20, true, 0, u"e\u0301te"},    // a combining mark
      {"DejaVu Sans", 20, true, 0, u"\u0645\u0631\u062D\u0628\u0627"},  // right-to-left letters
      {"DejaVu Sans", 20, true, 0, u"a\tb"},         // a tab stop
      {"IPAGothic", 20, true, 0, u"\U00020B9F\u9053"},  // a surrogate pair
      {"IPAGothic", 20, true, 0, u"葛\U000E0100"},  // an ideographic variation sequence
  };
  for (const TextCase& c : cases) {
    PlatTextGlyphs glyphs(FontOf(c));
    const QString text = QString::fromUtf16(c.text);
    std::int64_t advance64 = -1;
    EXPECT_FALSE(glyphs.Advance64(text, &advance64)) << Describe(c);
    QImage image = Paper();
    {
      QPainter p(&image);
      Prepare(p, c);
      EXPECT_FALSE(glyphs.Draw(p, QPointF(0, 20), text)) << Describe(c);
    }
    EXPECT_EQ(Paper(), image) << Describe(c);
  }
  // An underlined font draws its line through the library.
  QFont underlined("DejaVu Sans");
  underlined.setPixelSize(14);
  underlined.setUnderline(true);
  PlatTextGlyphs glyphs(underlined);
  std::int64_t advance64 = -1;
  EXPECT_FALSE(glyphs.Advance64(QStringLiteral("Road"), &advance64));
  // The empty text has nothing to join.
  PlatTextGlyphs plain(QFont("DejaVu Sans"));
  EXPECT_FALSE(plain.Advance64(QString(), &advance64));
}

}  // namespace
