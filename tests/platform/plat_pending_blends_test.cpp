// Held-back blends carried out tile by tile must leave exactly the pixels of
// every text blended at once, in order: texts inside one tile, texts reaching
// over tile edges (and over several tiles, with tiles of their box that no
// glyph of theirs touches), glyphs cut by the clip or the image's edge, glyphs
// of pixels among glyphs of coverage, colours changing from text to text,
// and batches large enough to be carried out by the workers.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/plat_gdi.h"
#include "platform/plat_glyph_masks.h"
#include "platform/plat_image_over.h"
#include "platform/plat_pending_blends.h"

namespace pending_blends_test {

// Glyph-like coverage and pixels, kept for the whole test: the blends read
// them when they are carried out.
class Glyphs {
 public:
  explicit Glyphs(unsigned seed) : rng_(seed) {}

  // Coverage of width x height, rows packed, with the padding a mask has;
  // runs of nothing and of full coverage among partial values.
  const std::uint8_t* Coverage(int width, int height) {
    std::vector<std::uint8_t>& c = Keep(static_cast<std::size_t>(width) * height + kPlatCoveragePadding);
    std::uniform_int_distribution<int> kind(0, 5), value(1, 254);
    for (std::size_t i = 0; i + kPlatCoveragePadding < c.size(); ++i) {
      const int k = kind(rng_);
      c[i] = static_cast<std::uint8_t>(k <= 1 ? 0 : k == 2 ? 255 : value(rng_));
    }
    return c.data();
  }
  // Premultiplied pixels of width x height, rows `stride` pixels apart,
  // transparent past each row's width and for seven pixels after the last.
  const std::uint8_t* Pixels(int width, int height, int stride) {
    std::vector<std::uint8_t>& bytes = Keep((static_cast<std::size_t>(stride) * height + 7) * 4);
    std::uniform_int_distribution<int> alpha(0, 3), channel(0, 255);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const int k = alpha(rng_);
        const int a = k == 0 ? 0 : k == 1 ? 255 : channel(rng_);
        const QRgb plain = qRgba(channel(rng_), channel(rng_), channel(rng_), a);
        const std::uint32_t premultiplied = PlatPremultiplied(plain);
        std::memcpy(bytes.data() + 4 * (static_cast<std::size_t>(y) * stride + x), &premultiplied, 4);
      }
    return bytes.data();
  }
  std::mt19937& Random() { return rng_; }

 private:
  std::vector<std::uint8_t>& Keep(std::size_t bytes) {
    kept_.push_back(std::make_unique<std::vector<std::uint8_t>>(bytes, 0));
    return *kept_.back();
  }
  std::mt19937 rng_;
  std::vector<std::unique_ptr<std::vector<std::uint8_t>>> kept_;
};

// One text: its glyphs, its clip and its colour.
struct Text {
  std::vector<PlatCoverageAt> items;
  QRect clip;
  QRgb colour;
};

// Texts like a dense map's labels: a row of glyphs side by side (touching
// and overlapping a little), some of them of pixels, some texts long enough
// to reach over several tiles, some placed partly outside the image or cut
// by a clip.
std::vector<Text> MakeTexts(Glyphs& glyphs, int count, QSize size, bool withPixels) {
  std::mt19937& rng = glyphs.Random();
  std::uniform_int_distribution<int> x(-40, size.width() + 10), y(-30, size.height() + 10), glyphCount(1, 9),
      wide(1, 16), tall(1, 18), gap(-3, 4), rise(-2, 2), percent(0, 99), colour(0, 0xFFFFFF);
  std::vector<Text> texts(static_cast<std::size_t>(count));
  for (Text& t : texts) {
    int px = x(rng);
    const int py = y(rng);
    const int n = percent(rng) < 3 ? 40 : glyphCount(rng);  // a few long ones over several tiles
    for (int i = 0; i < n; ++i) {
      PlatCoverageAt item{nullptr, px, py + rise(rng), wide(rng), tall(rng)};
      if (withPixels && percent(rng) < 15) {
        item.argb = true;
        item.stride = (item.width + 3) & ~3;
        item.coverage = glyphs.Pixels(item.width, item.height, item.stride);
      } else {
        item.padded = true;
        item.coverage = glyphs.Coverage(item.width, item.height);
      }
      t.items.push_back(item);
      px += item.width + gap(rng);
      // A gap of whole tiles now and then: the text's box has tiles none of
      // its glyphs touch.
      if (n > 9 && i == n / 2) px += 2 << PlatPendingBlends::kTileShiftX;
    }
    t.clip = QRect(QPoint(0, 0), size);
    if (percent(rng) < 20) {
      std::uniform_int_distribution<int> cx(0, size.width() - 1), cy(0, size.height() - 1);
      const int left = cx(rng), top = cy(rng);
      t.clip = QRect(left, top, 1 + cx(rng) / 2, 1 + cy(rng) / 2) & QRect(QPoint(0, 0), size);
    }
    t.colour = static_cast<QRgb>(percent(rng) < 50 ? 0x102030 : colour(rng));
  }
  return texts;
}

QImage Picture(QSize size, QImage::Format format) {
  QImage image(size, format);
  for (int yy = 0; yy < image.height(); ++yy)
    for (int xx = 0; xx < image.width(); ++xx)
      image.setPixel(xx, yy, format == QImage::Format_RGB32 ? qRgb(xx % 256, yy % 256, 90)
                                                             : qPremultiply(qRgba(xx % 256, yy % 256, 90, 128 + xx % 128)));
  return image;
}

// The rows in which the two pictures differ (-1 when their sizes do).
int DifferingRows(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return -1;
  int n = 0;
  for (int yy = 0; yy < a.height(); ++yy)
    n += std::memcmp(a.constScanLine(yy), b.constScanLine(yy), static_cast<std::size_t>(a.width()) * 4) != 0;
  return n;
}

const std::shared_ptr<const void> kKeeper = std::make_shared<int>(0);

struct Case {
  const char* name;
  QSize size;
  QImage::Format format;
  int texts;
  bool withPixels;
};

TEST(PendingBlends, TextsBlendedTileByTileGiveThePixelsOfBlendingThemAtOnce) {
  PlatStartDrawing();
  const Case cases[] = {
      // Tens of thousands of texts: several batches, carried out on their own thread.
      {"dense labels, RGB32", QSize(700, 300), QImage::Format_RGB32, 40000, false},
      {"dense labels with glyphs of pixels, premultiplied", QSize(700, 300), QImage::Format_ARGB32_Premultiplied,
       30000, true},
      // Sizes that are no multiple of a tile, texts running off every edge.
      {"an odd size", QSize(203, 77), QImage::Format_RGB32, 3000, true},
      {"a single row of pixels", QSize(300, 1), QImage::Format_RGB32, 500, false},
      {"narrower than a tile", QSize(5, 140), QImage::Format_ARGB32_Premultiplied, 500, true},
  };
  for (const Case& c : cases) {
    Glyphs glyphs(11);
    const std::vector<Text> texts = MakeTexts(glyphs, c.texts, c.size, c.withPixels);
    QImage atOnce = Picture(c.size, c.format), held = atOnce.copy();
    PlatPendingBlends pending;
    for (const Text& t : texts) {
      PlatBlendCoverages(&atOnce, t.clip, t.items.data(), t.items.size(), t.colour);
      pending.Add(&held, t.clip, t.items.data(), t.items.size(), t.colour, kKeeper);
    }
    pending.Flush(&held);
    EXPECT_TRUE(pending.Empty()) << c.name;
    EXPECT_EQ(0, DifferingRows(atOnce, held)) << c.name;
    EXPECT_GT(DifferingRows(Picture(c.size, c.format), held), c.size.height() / 2) << c.name;
  }
}

// A glyph too large for a held-back cut is blended at once, after what is
// held back and before what follows: among a few texts, and among enough of
// them that it falls in a batch handed to the workers, after batches whose
// blends may not be done yet.
TEST(PendingBlends, ALargeGlyphKeepsItsPlaceAmongTheHeldBackOnes) {
  PlatStartDrawing();
  struct LargeCase {
    int texts, at;
  };
  for (const LargeCase lc : {LargeCase{600, 300}, LargeCase{40000, 31000}}) {
    Glyphs glyphs(3);
    const QSize size(400, 300);
    QImage atOnce = Picture(size, QImage::Format_RGB32), held = atOnce.copy();
    PlatPendingBlends pending;
    std::vector<Text> texts = MakeTexts(glyphs, lc.texts, size, true);
    // A glyph 300 pixels wide among them.
    Text large;
    large.items.push_back(PlatCoverageAt{glyphs.Coverage(300, 40), 20, 100, 300, 40, true});
    large.clip = QRect(QPoint(0, 0), size);
    large.colour = 0x00FF00;
    texts.insert(texts.begin() + lc.at, large);
    for (const Text& t : texts) {
      PlatBlendCoverages(&atOnce, t.clip, t.items.data(), t.items.size(), t.colour);
      pending.Add(&held, t.clip, t.items.data(), t.items.size(), t.colour, kKeeper);
    }
    pending.Flush(&held);
    EXPECT_EQ(0, DifferingRows(atOnce, held)) << lc.texts;
  }
}

}  // namespace pending_blends_test
