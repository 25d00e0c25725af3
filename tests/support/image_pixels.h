// Pixel-by-pixel comparison of two pictures, for tests that check a fast way
// of drawing against the library's own.
#pragma once
#include <QImage>

#include <algorithm>

namespace test_support {

// The number of pixels (as QImage::pixel reads them) in which the two
// pictures differ; every pixel of the larger one when their sizes differ.
inline int Differing(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return std::max(a.width() * a.height(), b.width() * b.height());
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

}  // namespace test_support
