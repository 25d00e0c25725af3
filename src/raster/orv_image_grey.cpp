// Grey-level copies of an image's picture (the tinting of bitmap patterns
// recolours their grey palette).
#include <cstdlib>

#include "raster/orv_image.h"

namespace {

int Luminance(int red, int green, int blue) { return (30 * red + 59 * green + 11 * blue) / 100; }

// The luminance of pixel x of a picture row of the given depth.
int PixelLuminance(const PackedDib* dib, const uint8_t* row, int x) {
  const int bits = dib->biBitCount;
  if (bits == 24 || bits == 32) {
    const uint8_t* p = row + (bits / 8) * x;
    return Luminance(p[2], p[1], p[0]);
  }
  if (bits == 16) {
    const int v = row[2 * x] | (row[2 * x + 1] << 8);
    return Luminance(((v >> 10) & 31) * 255 / 31, ((v >> 5) & 31) * 255 / 31, (v & 31) * 255 / 31);
  }
  const int bit = x * bits;
  const unsigned index = (row[bit >> 3] >> (8 - bits - (bit & 7))) & ((1u << bits) - 1);
  if (index >= dib->biClrUsed) return 0;
  const uint8_t* entry = QyDibColorTable(dib) + 4 * index;
  return Luminance(entry[2], entry[1], entry[0]);
}

// A grey picture of `levels` entries (16 or 256) at `bits` per pixel.
OrvImage* GreyCopy(const PackedDib* dib, int bits, int levels) {
  const int width = dib->biWidth, height = std::abs(dib->biHeight);
  PackedDib* grey = OrvAllocDib(width, height, bits, levels);
  if (grey == nullptr) return nullptr;
  grey->biXPelsPerMeter = dib->biXPelsPerMeter;
  grey->biYPelsPerMeter = dib->biYPelsPerMeter;
  uint8_t* table = QyDibColorTable(grey);
  const int step = 255 / (levels - 1);
  for (int i = 0; i < levels; ++i) table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = static_cast<uint8_t>(i * step);
  const uint32_t inStride = QyDibHeaderStride(*dib), outStride = QyDibHeaderStride(*grey);
  const uint8_t* in = QyDibBits(dib);
  uint8_t* out = QyDibBits(grey);
  // Rows keep their order; a top-down source gives a bottom-up copy of the same picture.
  for (int y = 0; y < height; ++y) {
    const int sourceRow = dib->biHeight > 0 ? y : height - 1 - y;
    const uint8_t* row = in + static_cast<size_t>(inStride) * sourceRow;
    uint8_t* target = out + static_cast<size_t>(outStride) * y;
    for (int x = 0; x < width; ++x) {
      const int lum = PixelLuminance(dib, row, x);
      if (bits == 8) {
        target[x] = static_cast<uint8_t>(lum);
      } else {
        const int level = (lum + step / 2) / step;
        target[x >> 1] |= static_cast<uint8_t>(x & 1 ? level : level << 4);
      }
    }
  }
  auto* image = new OrvImage;
  image->SetDib(grey);
  return image;
}

}  // namespace

OrvImage* OrvImage::ToGrey16() const {
  if (m_dib == nullptr || m_dib->biBitCount <= 3) return nullptr;
  return GreyCopy(m_dib, 4, 16);
}

OrvImage* OrvImage::ToGrey256() const {
  if (m_dib == nullptr || m_dib->biBitCount <= 7) return nullptr;
  return GreyCopy(m_dib, 8, 256);
}
