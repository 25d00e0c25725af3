// Texts drawn from the font's single glyphs must give the pixels and the
// advance the drawing library's own text drawing gives; texts the library
// shapes (kerning, ligatures, marks, right-to-left letters, tabs, surrogate
// pairs) are left to it untouched.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/plat_gdi.h"
#include "platform/plat_glyph_masks.h"
#include "platform/plat_image_over.h"
#include "platform/plat_text_glyphs.h"
#include "../support/image_pixels.h"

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

namespace {

// Pixels of every colour and, for premultiplied images, every opacity, so
// that each step of the blend meets all byte values.
QImage Noise(QImage::Format format, int width, int height, unsigned seed) {
  QImage image(width, height, format);
  unsigned s = seed;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      s = s * 1103515245u + 12345u;
      const int r = (s >> 8) & 0xFF, g = (s >> 16) & 0xFF, b = (s >> 24) & 0xFF;
      if (format == QImage::Format_RGB32) {
        image.setPixel(x, y, qRgb(r, g, b));
      } else {
        const int a = (s >> 4) & 0xFF;
        image.setPixel(x, y, qPremultiply(qRgba(r, g, b, a)));
      }
    }
  return image;
}

struct BlendCase {
  const char* face;
  int pixels;
  bool antiAliased;
  int stretch;  // 0: none
  QRgb colour;
  const char16_t* text;
};

using test_support::Differing;

TEST(TextGlyphs, BlendedTextHasTheLibrarysPixels) {
  PlatStartDrawing();
  const BlendCase cases[] = {
      {"IPAGothic", 12, true, 0, qRgb(0, 0, 0), u"道123456"},
      {"IPAGothic", 13, false, 0, qRgb(20, 0, 90), u"国道１号（第一京浜）"},
      {"IPAMincho", 23, true, 0, qRgb(255, 255, 255), u"東京駅前通り"},
      {"IPAGothic", 9, true, 0, qRgb(200, 40, 10), u"しゃっきりロード"},
      {"DejaVu Sans", 11, true, 0, qRgb(1, 128, 254), u"Main St 12"},
      {"DejaVu Sans", 17, false, 0, qRgb(0, 0, 0), u"Mill 3-4 Main"},
      {"sans-serif", 12, true, 0, qRgb(90, 90, 90), u"道5 川 Mill"},
      {"Liberation Serif", 15, true, 0, qRgb(250, 3, 77), u"Ωμέγα Кириллица"},
      {"IPAGothic", 14, true, 62, qRgb(0, 60, 0), u"道路1234"},  // narrowed: fractional advances
      {"DejaVu Sans", 63, true, 0, qRgb(30, 30, 200), u"Ag道"},  // the largest size the library blends as images
  };
  const QImage::Format formats[] = {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied};
  // Baselines inside, and partly above, left of and below the image.
  const QPoint origins[] = {{7, 40}, {-5, 6}, {150, 118}};
  // No clip, and a clip cutting through the glyphs.
  const QRect clips[] = {QRect(0, 0, 200, 120), QRect(13, 23, 61, 29)};
  for (const BlendCase& c : cases) {
    QFont font(QString::fromUtf8(c.face));
    font.setPixelSize(c.pixels);
    if (!c.antiAliased) font.setStyleStrategy(QFont::NoAntialias);
    if (c.stretch != 0) font.setStretch(c.stretch);
    const QString text = QString::fromUtf16(c.text);
    PlatTextGlyphs glyphs(font);
    for (QImage::Format format : formats)
      for (const QPoint& origin : origins)
        for (const QRect& clip : clips) {
          const std::string what = std::string(c.face) + " " + std::to_string(c.pixels) + "px aa " +
                                   std::to_string(c.antiAliased) + " format " + std::to_string(format) + " at " +
                                   std::to_string(origin.x()) + "," + std::to_string(origin.y()) + " clip " +
                                   std::to_string(clip.width());
          const QImage paper = Noise(format, 200, 120, static_cast<unsigned>(c.pixels * 31 + origin.x()));
          QImage library = paper, blended = paper;
          {
            QPainter p(&library);
            p.setClipRect(clip);
            p.setPen(QColor(c.colour));
            ASSERT_TRUE(glyphs.Draw(p, origin, text)) << what;
          }
          ASSERT_TRUE(glyphs.Blend(&blended, clip, origin, c.colour, text)) << what;
          if (origin == origins[0] && clip == clips[0]) {
            EXPECT_GT(Differing(paper, library), 20) << what;
          }
          EXPECT_EQ(0, Differing(library, blended)) << what;
        }
  }
}

// Painted glyphs take room of their own, bounded: past the bound a text is
// no longer given painted, and its coverage still blends.
TEST(TextGlyphs, PaintedGlyphsTakeBoundedRoom) {
  PlatStartDrawing();
  QFont font(QStringLiteral("IPAGothic"));
  font.setPixelSize(60);
  PlatTextGlyphs glyphs(font);
  QImage paper(120, 90, QImage::Format_RGB32);
  paper.fill(0xFFFFFFFFu);
  const PlatCoverageAt* items = nullptr;
  std::size_t count = 0;
  char16_t c = u'\u4E00';
  bool bounded = false;
  for (int i = 0; i < 4000 && !bounded; ++i, ++c)
    bounded = !glyphs.PlacePainted(10 * 64, 70 * 64, qRgb(0, 0, 0), false, std::u16string_view(&c, 1), &items, &count);
  ASSERT_TRUE(bounded);
  QImage blended = paper;
  EXPECT_TRUE(glyphs.Blend(&blended, blended.rect(), QPoint(10, 70), qRgb(0, 0, 0), std::u16string_view(&c, 1)));
  EXPECT_GT(Differing(paper, blended), 50);
}

// The blend works sixteen or eight pixels at a time where the processor can
// and four elsewhere; all must give the same pixels for masks of every width
// (whole groups, partial groups at the row's end, two rows at a time for
// narrow masks, odd numbers of rows), with empty and full stretches, cut by a
// clip, at the image's right and bottom edge. A padded coverage
// (readable bytes after its last row, here not zero) gives the same pixels:
// the bytes read past a row's end must not count.
TEST(TextGlyphs, BlendWidthsGiveTheSamePixels) {
  unsigned s = 99;
  auto next = [&s]() { return s = s * 1103515245u + 12345u; };
  const QImage::Format formats[] = {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied};
  for (QImage::Format format : formats)
    for (int width = 1; width <= 37; ++width) {
      const int height = 1 + width % 5;
      std::vector<std::uint8_t> mask(static_cast<size_t>(width * height));
      std::vector<std::uint8_t> padded(mask.size() + kPlatCoveragePadding, 0xA5);
      for (size_t i = 0; i < mask.size(); ++i) {
        const unsigned r = next() >> 16;
        // Stretches of 0 and 255, as glyph masks have, between partial coverage.
        const size_t k = (i + 6) % 11;
        mask[i] = k < 3 ? 0 : k < 6 ? 255 : static_cast<std::uint8_t>(r);
        padded[i] = mask[i];
      }
      // A colour of any channels, and colours whose channels are all 0 or
      // 255 (worked without the colour's products where the processor can).
      const QRgb colours[] = {qRgb(static_cast<int>(next() >> 24), static_cast<int>(next() >> 24), 7),
                              qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(0, 255, 255)};
      for (const QRgb colour : colours) {
        const QImage paper = Noise(format, 50, 12, static_cast<unsigned>(width));
        const struct {
          QRect clip;
          QPoint at;
        } placements[] = {{paper.rect(), {3, 2}},
                          {QRect(4, 3, 9, 2), {1, 1}},
                          {paper.rect(), {paper.width() - width, paper.height() - height}}};
        for (const auto& place : placements) {
          QImage four = paper, eight = paper, sixteen = paper, readAhead = paper, readAheadSixteen = paper;
          PlatBlendCoverage(&four, place.clip, place.at.x(), place.at.y(), width, height, mask.data(), colour, 4);
          PlatBlendCoverage(&eight, place.clip, place.at.x(), place.at.y(), width, height, mask.data(), colour, 8);
          PlatBlendCoverage(&sixteen, place.clip, place.at.x(), place.at.y(), width, height, mask.data(), colour, 16);
          const PlatCoverageAt item{padded.data(), place.at.x(), place.at.y(), width, height, /*padded=*/true};
          PlatBlendCoverages(&readAhead, place.clip, &item, 1, colour, 8);
          PlatBlendCoverages(&readAheadSixteen, place.clip, &item, 1, colour, 16);
          const std::string what = "width " + std::to_string(width) + " colour " + std::to_string(colour) +
                                   " format " + std::to_string(format) + " at " +
                                   std::to_string(place.at.x()) + "," + std::to_string(place.at.y());
          EXPECT_EQ(0, Differing(four, eight)) << what;
          EXPECT_EQ(0, Differing(four, readAhead)) << what;
          EXPECT_EQ(0, Differing(four, sixteen)) << what;
          EXPECT_EQ(0, Differing(four, readAheadSixteen)) << what;
          if (&place == &placements[0]) {
            EXPECT_GT(Differing(paper, four), 0) << what;
          }
        }
      }
    }
  std::printf("blend lanes on this processor: %d\n", PlatBlendLanes(16));
}

TEST(TextGlyphs, TextsLeftToTheLibraryAreNotBlended) {
  PlatStartDrawing();
  QFont font("DejaVu Sans");
  font.setPixelSize(20);
  PlatTextGlyphs glyphs(font);
  const QImage paper = Noise(QImage::Format_RGB32, 80, 40, 5);
  QImage image = paper;
  EXPECT_FALSE(glyphs.Blend(&image, image.rect(), QPoint(2, 30), qRgb(0, 0, 0), QStringLiteral("AVAW")));
  EXPECT_FALSE(glyphs.Blend(&image, image.rect(), QPoint(2, 30), qRgb(0, 0, 0), QString()));
  EXPECT_EQ(paper, image);
  // Glyphs this large the library fills as outlines.
  QFont large("DejaVu Sans");
  large.setPixelSize(64);
  PlatTextGlyphs outlined(large);
  EXPECT_FALSE(outlined.Blend(&image, image.rect(), QPoint(2, 30), qRgb(0, 0, 0), QStringLiteral("Ag")));
  EXPECT_EQ(paper, image);
  // A text of spaces only is drawn, and leaves the pixels as they were.
  EXPECT_TRUE(glyphs.Blend(&image, image.rect(), QPoint(2, 30), qRgb(0, 0, 0), QStringLiteral("   ")));
  EXPECT_EQ(paper, image);
}

}  // namespace

namespace {

// What a text of single glyphs gives: whether it is joined, and its advance.
struct Measured {
  bool joined;
  std::int64_t advance64;
  bool operator==(const Measured& o) const { return joined == o.joined && (!joined || advance64 == o.advance64); }
};

Measured MeasureOn(PlatTextGlyphs& glyphs, const std::u16string& text) {
  Measured m{false, -1};
  m.joined = glyphs.Advance64(std::u16string_view(text), &m.advance64);
  return m;
}

// A text of `count` distinct characters from `first` on, with a digit after
// every seventh, or with a space after every character.
std::u16string ManyCharacters(char16_t first, int count, bool spaced = false) {
  std::u16string text;
  for (int i = 0; i < count; ++i) {
    text.push_back(static_cast<char16_t>(first + i));
    if (spaced) text.push_back(u' ');
    else if (i % 7 == 6) text.push_back(static_cast<char16_t>(u'0' + i % 10));
  }
  return text;
}

// The answers a font's glyphs keep about pairs of characters hold when the
// pair comes again, for the first characters met and for those met after
// many others: each text of a sequence, measured on one object that has
// measured the texts before it, gives what it gives on an object of its own,
// and a joined text the library's advance.
TEST(TextGlyphs, PairAnswersHoldWhenAskedAgain) {
  PlatStartDrawing();
  const std::u16string many = ManyCharacters(u'\u4E00', 300), cyrillic = ManyCharacters(u'\u0400', 96, true);
  const std::u16string greek = ManyCharacters(u'\u03B1', 25, true), latin = ManyCharacters(u'a', 26, true);
  struct Text {
    std::u16string text;
    bool joined;
  };
  const struct {
    const char* face;
    int pixels;
    std::vector<Text> texts;
  } sequences[] = {
      {"DejaVu Sans", 20,
       {{u"AVAWAY", false}, {u"AVAWAY", false}, {u"AV", false}, {u"Main 12", true}, {u"VA", false},
        {u"Main 12", true}, {u"WAVE", false}}},
      {"DejaVu Sans", 20, {{u"Main 12", true}, {u"AV", false}, {u"AVAWAY", false}, {u"Mill", true}, {u"AV", false}}},
      // Kerned pairs of characters first met after more than a hundred others.
      {"DejaVu Sans", 20,
       {{cyrillic, true}, {greek, true}, {latin, true}, {u"AVAWAY", false}, {u"Main", true}, {u"AVAWAY", false},
        {u"AV", false}, {cyrillic, true}}},
      {"IPAGothic", 12,
       {{many, true}, {u"道123456", true}, {many, true}, {u"道654321", true}, {many.substr(200), true}, {many, true}}},
      {"IPAGothic", 12,
       {{u"道123456", true}, {many.substr(0, 140), true}, {u"道1道2", true}, {many, true}, {u"道123456", true}}},
  };
  for (const auto& sequence : sequences) {
    QFont font(QString::fromUtf8(sequence.face));
    font.setPixelSize(sequence.pixels);
    const QFontMetrics metrics(font);
    PlatTextGlyphs kept(font);
    for (size_t i = 0; i < sequence.texts.size(); ++i) {
      const std::u16string& text = sequence.texts[i].text;
      const std::string what = std::string(sequence.face) + " text " + std::to_string(i);
      PlatTextGlyphs fresh(font);
      const Measured alone = MeasureOn(fresh, text);
      const Measured after = MeasureOn(kept, text);
      EXPECT_EQ(sequence.texts[i].joined, after.joined) << what;
      EXPECT_TRUE(alone == after) << what;
      if (after.joined) {
        const QString q = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
        EXPECT_EQ(metrics.horizontalAdvance(q), static_cast<int>((after.advance64 + 32) >> 6)) << what;
      }
    }
  }
}

// Equal fonts share their glyphs on a thread: one object for fonts made
// alike, another for a font that differs in size, smoothing or lines.
TEST(TextGlyphs, EqualFontsShareTheirGlyphs) {
  PlatStartDrawing();
  QFont base(QStringLiteral("IPAGothic"));
  base.setPixelSize(12);
  QFont same(QStringLiteral("IPAGothic"));
  same.setPixelSize(12);
  same.setStyleStrategy(QFont::PreferDefault);
  QFont larger = base, aliased = base, underlined = base, otherFace(QStringLiteral("DejaVu Sans"));
  larger.setPixelSize(13);
  aliased.setStyleStrategy(QFont::NoAntialias);
  underlined.setUnderline(true);
  otherFace.setPixelSize(12);
  const std::shared_ptr<PlatTextGlyphs> first = PlatTextGlyphs::Shared(base);
  EXPECT_EQ(first, PlatTextGlyphs::Shared(base));
  EXPECT_EQ(first, PlatTextGlyphs::Shared(same));
  for (const QFont& other : {larger, aliased, underlined, otherFace}) EXPECT_NE(first, PlatTextGlyphs::Shared(other));
  // Once nobody holds them, equal fonts get glyphs of their own again.
  std::weak_ptr<PlatTextGlyphs> gone = PlatTextGlyphs::Shared(larger);
  EXPECT_TRUE(gone.expired());
  const std::shared_ptr<PlatTextGlyphs> again = PlatTextGlyphs::Shared(larger);
  EXPECT_EQ(1, again.use_count());
}

// Shared glyphs serve measuring, coverage and painted glyphs in any order:
// each gives what glyphs of its own font give.
TEST(TextGlyphs, SharedGlyphsGiveWhatOwnGlyphsGive) {
  PlatStartDrawing();
  QFont font(QStringLiteral("IPAGothic"));
  font.setPixelSize(12);
  const std::shared_ptr<PlatTextGlyphs> shared = PlatTextGlyphs::Shared(font);
  const std::u16string texts[] = {u"道123456", u"道654321", u"国道１号"};
  enum Use { kMeasure, kCoverage, kPainted };
  const struct {
    Use use;
    int text;
  } steps[] = {{kMeasure, 0}, {kPainted, 0}, {kMeasure, 1}, {kCoverage, 0}, {kPainted, 1},
               {kCoverage, 1}, {kMeasure, 2}, {kPainted, 2}, {kPainted, 0}, {kMeasure, 0}};
  const QImage paper = Noise(QImage::Format_RGB32, 160, 40, 3);
  for (const auto& step : steps) {
    const std::u16string& text = texts[step.text];
    const std::string what = "step " + std::to_string(&step - steps);
    PlatTextGlyphs own(font);
    if (step.use == kMeasure) {
      EXPECT_TRUE(MeasureOn(own, text) == MeasureOn(*shared, text)) << what;
      continue;
    }
    QImage ours = paper, theirs = paper;
    for (PlatTextGlyphs* glyphs : {shared.get(), &own}) {
      QImage& image = glyphs == &own ? theirs : ours;
      const PlatCoverageAt* items = nullptr;
      std::size_t count = 0;
      if (step.use == kCoverage) {
        ASSERT_TRUE(glyphs->Place(QPoint(5, 25), text, &items, &count)) << what;
        PlatBlendCoverages(&image, image.rect(), items, count, qRgb(200, 30, 0));
      } else {
        ASSERT_TRUE(glyphs->PlacePainted(5 * 64, 25 * 64, qRgb(200, 30, 0), true, text, &items, &count)) << what;
        for (std::size_t i = 0; i < count; ++i) {
          const PlatCoverageAt& item = items[i];
          const QRect cut = QRect(item.x, item.y, item.width, item.height).intersected(image.rect());
          if (cut.isEmpty()) continue;
          const auto* pixels = reinterpret_cast<const std::uint32_t*>(item.coverage) +
                               (cut.y() - item.y) * item.stride + (cut.x() - item.x);
          PlatPixelsOver(image.bits() + cut.y() * image.bytesPerLine() + cut.x() * 4, image.bytesPerLine(), pixels,
                         item.stride, cut.width(), cut.height(), image.bits() + image.sizeInBytes());
        }
      }
    }
    EXPECT_GT(Differing(paper, ours), 20) << what;
    EXPECT_EQ(0, Differing(theirs, ours)) << what;
  }
}

}  // namespace
