// Grey-level copies of an image's picture: 16 greys at 4 bits and 256 greys
// at 8 bits (the tinting of bitmap patterns recolours their grey palette).
#include <cstdint>
#include <vector>

#include "foundation/qy_progress.h"
#include "raster/dib_pixels.h"
#include "raster/orv_image.h"

namespace {

constexpr int kGreyNoMemory = 90;
constexpr int kGreyCancelled = 9;

// The weights add up to 100, so the result stays within 0..255. Red 200, green 100, blue 50 give
// 12450 / 100 = 124.
int GreyLuminance(int red, int green, int blue) { return (30 * red + 59 * green + 11 * blue) / 100; }

void SetGreyError(int* error, int value) {
  if (error != nullptr) *error = value;
}

// One routine for both depths; the 4-bit copy takes each level shifted right by 4.
OrvImage* GreyLevelCopy(const OrvImage& source, int bits, int* error, QyProgress* progress) {
  SetGreyError(error, 0);
  // Other depths return null with the error left at 0, which tells them apart from lack of memory
  // and cancelling. A 4-bit source is taken only for the 4-bit copy.
  const int depth = source.GetBitCount();
  const bool four = bits == 4;
  if (!(depth == 8 || depth == 24 || depth == 32 || (four && depth == 4))) return nullptr;
  // Step 17 spreads 16 levels over the full range, as 15 * 17 = 255. A luminance of 124 becomes
  // level 124 >> 4 = 7, shown as grey 119.
  const int levels = four ? 16 : 256, shift = four ? 4 : 0, step = four ? 17 : 1;
  std::vector<uint8_t> ramp(4 * static_cast<size_t>(levels), 0);
  for (int i = 0; i < levels; ++i) ramp[4 * i] = ramp[4 * i + 1] = ramp[4 * i + 2] = static_cast<uint8_t>(i * step);
  OrvImage* result = source.Duplicate(0);
  const int width = source.GetWidth(), height = source.GetHeight();
  if (result == nullptr || !result->CreateDib(width, height, bits, levels, ramp.data(), 1)) {
    SetGreyError(error, kGreyNoMemory);
    delete result;
    return nullptr;
  }
  // Indexed pictures go through a table of their 256 possible indices.
  uint8_t lookup[256];
  if (depth <= 8) {
    const uint8_t* table = source.GetColourTable();
    const int colours = source.GetColourCount();
    // Indices without a palette entry become the lightest level, so the pixel loop can use lookup
    // without a range check.
    for (int n = 0; n < 256; ++n)
      lookup[n] = n < colours && table != nullptr
                      ? static_cast<uint8_t>(GreyLuminance(table[4 * n + 2], table[4 * n + 1], table[4 * n]) >> shift)
                      : static_cast<uint8_t>(levels - 1);
  }
  const PackedDib* from = source.GetDib();
  PackedDib* to = result->GetDib();
  const int mask = progress != nullptr ? static_cast<int>(progress->GetUpdateMask(static_cast<uint64_t>(height), 0)) : 0;
  for (int y = 0; y < height; ++y) {
    // A nonzero return from SetProgress cancels: the half-filled copy is deleted and the caller
    // gets null with error 9.
    if (progress != nullptr && (y & mask) == 1 && progress->SetProgress(y, height)) {
      SetGreyError(error, kGreyCancelled);
      delete result;
      return nullptr;
    }
    const uint8_t* row = DibRowFromTop(from, y);
    uint8_t* out = DibRowFromTop(to, y);
    for (int x = 0; x < width; ++x) {
      int level;
      if (depth <= 8) {
        level = lookup[DibIndexAt(row, x, depth)];
      } else {
        // Pixels are stored blue, green, red; the fourth byte of a 32-bit pixel is ignored.
        const uint8_t* p = row + (depth / 8) * x;
        level = GreyLuminance(p[2], p[1], p[0]) >> shift;
      }
      if (four) {
        // Two pixels share a byte, the even one in the high half, and each write keeps its
        // neighbour's half. Pixel 5 goes into the low half of byte 2.
        if ((x & 1) == 0) out[x >> 1] = static_cast<uint8_t>((out[x >> 1] & 0x0F) | (level << 4));
        else out[x >> 1] = static_cast<uint8_t>((out[x >> 1] & 0xF0) | level);
      } else {
        out[x] = static_cast<uint8_t>(level);
      }
    }
  }
  result->Refresh(1, 1);
  return result;
}

}  // namespace

OrvImage* OrvImage::ConvertToGrey4Bit(int* error, QyProgress* progress) const {
  return GreyLevelCopy(*this, 4, error, progress);
}

OrvImage* OrvImage::ConvertToGrey8Bit(int* error, QyProgress* progress) const {
  return GreyLevelCopy(*this, 8, error, progress);
}
