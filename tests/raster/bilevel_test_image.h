// Two-colour test pictures for the thinning and tracing tests: pixels set
// by (column, row from the top), strokes and shapes drawn by distance, and
// a plain PGM writer for the GDAL tools.
#pragma once
#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "raster/orv_image.h"

namespace bilevel_test {

// A white picture; with darkFirst entry 0 is black, else entry 1 is.
inline std::unique_ptr<OrvImage> Blank(int width, int height, bool darkFirst = false) {
  const uint8_t whiteBlack[8] = {255, 255, 255, 0, 0, 0, 0, 0};
  const uint8_t blackWhite[8] = {0, 0, 0, 0, 255, 255, 255, 0};
  auto image = std::make_unique<OrvImage>();
  image->CreateDib(width, height, 1, 2, darkFirst ? blackWhite : whiteBlack, 0);
  const int light = darkFirst ? 1 : 0;
  std::fill(image->GetBits(), image->GetBits() + image->GetRowBytes() * height, light ? 0xFF : 0x00);
  return image;
}

inline int DarkIndex(const OrvImage& image) {
  const uint8_t* t = image.GetColourTable();
  return t[4] + t[5] + t[6] < t[0] + t[1] + t[2] ? 1 : 0;
}

inline uint8_t* ByteOf(OrvImage& image, int x, int yTop) {
  return image.GetBits() + static_cast<size_t>(image.GetRowBytes()) * (image.GetHeight() - 1 - yTop) + (x >> 3);
}

inline bool IsDark(const OrvImage& image, int x, int yTop) {
  if (x < 0 || yTop < 0 || x >= image.GetWidth() || yTop >= image.GetHeight()) return false;
  const uint8_t byte =
      image.GetBits()[static_cast<size_t>(image.GetRowBytes()) * (image.GetHeight() - 1 - yTop) + (x >> 3)];
  return ((byte >> (7 - (x & 7))) & 1) == DarkIndex(image);
}

inline void SetDark(OrvImage& image, int x, int yTop, bool dark = true) {
  uint8_t* byte = ByteOf(image, x, yTop);
  const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
  const bool one = dark == (DarkIndex(image) == 1);
  *byte = static_cast<uint8_t>(one ? *byte | bit : *byte & ~bit);
}

inline void FillRect(OrvImage& image, int x1, int y1, int x2, int y2) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) SetDark(image, x, y);
}

// Pixels whose centre lies within the half-width of the segment.
inline void Stroke(OrvImage& image, double ax, double ay, double bx, double by, double halfWidth) {
  const double dx = bx - ax, dy = by - ay, length2 = dx * dx + dy * dy;
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x) {
      double t = length2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / length2 : 0;
      t = std::fmin(1, std::fmax(0, t));
      if (std::hypot(x - ax - t * dx, y - ay - t * dy) <= halfWidth) SetDark(image, x, y);
    }
}

inline void Disc(OrvImage& image, double cx, double cy, double r) { Stroke(image, cx, cy, cx, cy, r); }

inline int CountDark(const OrvImage& image) {
  int n = 0;
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x) n += IsDark(image, x, y);
  return n;
}

// Dark pixels as 0, the others 255.
inline bool WritePgm(const OrvImage& image, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "P5\n" << image.GetWidth() << ' ' << image.GetHeight() << "\n255\n";
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x) out.put(IsDark(image, x, y) ? 0 : static_cast<char>(255));
  return static_cast<bool>(out);
}

}  // namespace bilevel_test
