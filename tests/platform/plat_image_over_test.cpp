// An image blended straight into a bitmap's pixels must give the pixels the
// drawing library's painter gives, for every alpha, for premultiplied and
// plain sources over RGB32 and premultiplied targets, wherever it lands.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/plat_gdi.h"
#include "platform/plat_image_over.h"

namespace {

// Random pixels with every alpha from 0 to 255 and many fully transparent
// and opaque ones, as a text's bitmap holds; premultiplied ones are valid.
QImage RandomImage(int w, int h, QImage::Format format, std::uint32_t seed) {
  std::mt19937 rng(seed);
  QImage image(w, h, format);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const int kind = static_cast<int>(rng() % 4);
      const int a = kind == 0 ? 0 : kind == 1 ? 255 : static_cast<int>((x + y * w) % 256);
      QRgb p = qRgba(static_cast<int>(rng() % 256), static_cast<int>(rng() % 256), static_cast<int>(rng() % 256), a);
      if (format == QImage::Format_ARGB32_Premultiplied) p = qPremultiply(p);
      if (format == QImage::Format_RGB32) p |= 0xFF000000u;
      row[x] = kind == 0 && format != QImage::Format_RGB32 ? 0 : p;
    }
  }
  return image;
}

TEST(ImageOver, GivesThePaintersPixels) {
  PlatStartDrawing();
  const QImage::Format targets[] = {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied};
  const QImage::Format sources[] = {QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied};
  // Inside, across every edge, and wholly outside.
  const QPoint places[] = {{5, 4}, {-7, -3}, {40, 25}, {-100, 0}};
  std::uint32_t seed = 1;
  for (QImage::Format to : targets)
    for (QImage::Format from : sources)
      for (const QPoint& at : places)
        for (int width : {1, 3, 4, 37}) {
          const QImage source = RandomImage(width, 23, from, ++seed);
          const QImage paper = RandomImage(50, 40, to, ++seed);
          QImage library = paper, ours = paper;
          {
            QPainter p(&library);
            p.drawImage(at, source);
          }
          ASSERT_TRUE(PlatImageOver(&ours, at, source));
          const std::string what = std::to_string(to) + " " + std::to_string(from) + " at " +
                                   std::to_string(at.x()) + "," + std::to_string(at.y()) + " width " +
                                   std::to_string(width);
          EXPECT_EQ(library, ours) << what;
        }
}

// Rows of premultiplied pixels blended by PlatPixelsOver: each row's last
// group reaches past it into pixels (of the next row, or past the last)
// that are not transparent and must count for nothing; the target's rows
// either go on past the blended pixels or end right after the last one;
// both widths of the blend give them.
TEST(ImageOver, RowsOfPixelsGiveThePaintersPixels) {
  PlatStartDrawing();
  std::uint32_t seed = 100;
  for (QImage::Format to : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied})
    for (int count : {1, 2, 3, 4, 5, 7, 8, 9, 13, 17})
      for (bool endsThere : {false, true})
        for (int lanes : {4, 8}) {
        constexpr int kRows = 9;
        const QImage source = RandomImage(count, kRows, QImage::Format_ARGB32_Premultiplied, ++seed);
        // The source's rows a little apart, opaque pixels between and after them.
        const int sourceStride = count + 2;
        std::vector<std::uint32_t> rows(static_cast<size_t>(sourceStride) * kRows + 7, 0xFF123456u);
        for (int y = 0; y < kRows; ++y)
          for (int x = 0; x < count; ++x)
            rows[static_cast<size_t>(y) * sourceStride + x] = reinterpret_cast<const QRgb*>(source.constScanLine(y))[x];
        const QImage paper = RandomImage(20, 12, to, ++seed);
        // Ending there: the pixels go to the last columns of the last rows.
        const QPoint at = endsThere ? QPoint(20 - count, 12 - kRows) : QPoint(3, 1);
        QImage library = paper, ours = paper;
        {
          QPainter p(&library);
          p.drawImage(at, source);
        }
        std::uint8_t* bits = ours.bits();
        PlatPixelsOver(bits + at.y() * ours.bytesPerLine() + 4 * at.x(), ours.bytesPerLine(), rows.data(), sourceStride,
                       count, kRows, bits + ours.sizeInBytes(), lanes);
        EXPECT_EQ(library, ours) << to << " count " << count << (endsThere ? " at the end" : "") << " lanes "
                                 << lanes;
      }
}

// Every alpha of a premultiplied source over every byte value of every
// channel of the target: each column one alpha, each row one target byte,
// the source's channels spread over what the alpha allows.
TEST(ImageOver, EveryAlphaOverEveryByteGivesThePaintersPixels) {
  PlatStartDrawing();
  QImage source(256, 256, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const int a = x;
      source.setPixel(x, y, qRgba(a * y / 255, a * (255 - y) / 255, (a * ((x + 3 * y) % 256)) / 255, a));
    }
  for (QImage::Format to : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
    QImage paper(256, 256, to);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        const int a = to == QImage::Format_RGB32 ? 255 : (y + 7 * x) % 256;
        paper.setPixel(x, y, qRgba(y * a / 255, (255 - y) * a / 255, ((x * 5 + y) % 256) * a / 255, a));
      }
    QImage library = paper;
    {
      QPainter p(&library);
      p.drawImage(0, 0, source);
    }
    for (int lanes : {4, 8}) {
      QImage ours = paper;
      PlatPixelsOver(ours.bits(), ours.bytesPerLine(), reinterpret_cast<const std::uint32_t*>(source.constBits()),
                     256, 256, 256, ours.bits() + ours.sizeInBytes(), lanes);
      int differing = 0;
      for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) differing += library.pixel(x, y) != ours.pixel(x, y);
      EXPECT_EQ(0, differing) << to << " lanes " << lanes;
    }
  }
}

TEST(ImageOver, LeavesOtherFormatsToThePainter) {
  QImage plainTarget(8, 8, QImage::Format_ARGB32), rgbTarget(8, 8, QImage::Format_RGB32);
  plainTarget.fill(0xFF102030u);
  rgbTarget.fill(0xFF102030u);
  const QImage before = rgbTarget;
  EXPECT_FALSE(PlatImageOver(&plainTarget, QPoint(0, 0), QImage(4, 4, QImage::Format_ARGB32)));
  EXPECT_FALSE(PlatImageOver(&rgbTarget, QPoint(0, 0), QImage(4, 4, QImage::Format_RGB888)));
  EXPECT_EQ(before, rgbTarget);
}

}  // namespace
