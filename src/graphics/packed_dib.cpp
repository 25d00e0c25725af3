#include "graphics/packed_dib.h"
#include "graphics/packed_dib_zeroed.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "graphics/packed_dib_pixels.h"

std::uint32_t QyDibHeaderStride(const BITMAPINFOHEADER& header) {
  return QyDibStride(static_cast<std::uint64_t>(header.biWidth < 0 ? 0 : header.biWidth) *
                     header.biBitCount);
}

std::uint8_t* QyDibBits(PackedDib* dib) {
  if (dib == nullptr) return nullptr;
  return reinterpret_cast<std::uint8_t*>(dib) + kDibHeaderSize + 4 * std::size_t{dib->biClrUsed};
}

const std::uint8_t* QyDibBits(const PackedDib* dib) {
  return QyDibBits(const_cast<PackedDib*>(dib));
}

std::uint8_t* QyDibColorTable(PackedDib* dib) {
  if (dib == nullptr) return nullptr;
  return reinterpret_cast<std::uint8_t*>(dib) + kDibHeaderSize;
}

const std::uint8_t* QyDibColorTable(const PackedDib* dib) {
  return QyDibColorTable(const_cast<PackedDib*>(dib));
}

PackedDib* QyDibAlloc(std::size_t bytes) {
  if (bytes < kDibHeaderSize) return nullptr;
  return static_cast<PackedDib*>(std::malloc(bytes));
}

PackedDib* QyDibAllocZeroed(std::size_t bytes) {
  if (bytes < kDibHeaderSize) return nullptr;
  void* block = std::calloc(1, bytes);
  // The whole huge pages of a large picture are asked for as such: its rows,
  // first written after this, then fault a page in 512 times less often.
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  if (block != nullptr && bytes >= 16 * kHugePage) {
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t start = (at + kHugePage - 1) & ~(kHugePage - 1), end = (at + bytes) & ~(kHugePage - 1);
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
  }
  return static_cast<PackedDib*>(block);
}

void QyDibFree(PackedDib* dib) { std::free(dib); }

namespace {

int Abs(int v) { return v < 0 ? -v : v; }

}  // namespace

int QyKeyMatchRgb(int blue, int green, int red, int keyBlue, int keyGreen, int keyRed,
                  int tolerance) {
  if (tolerance <= 0) return blue == keyBlue && green == keyGreen && red == keyRed;
  return 3 * Abs(blue - keyBlue) + 4 * Abs(green - keyGreen) + 3 * Abs(red - keyRed) <= tolerance;
}

int QyKeyMatch(const std::uint8_t* pixel, int keyBlue, int keyGreen, int keyRed, int tolerance) {
  return QyKeyMatchRgb(pixel[0], pixel[1], pixel[2], keyBlue, keyGreen, keyRed, tolerance);
}

int QyDibDarkerEntry(const PackedDib* dib) {
  if (dib == nullptr || dib->biBitCount != 1 || dib->biClrUsed != 2) return -1;
  const std::uint8_t* t = QyDibColorTable(dib);
  const int sum0 = t[0] + t[1] + t[2];
  const int sum1 = t[4] + t[5] + t[6];
  return sum1 < sum0 ? 1 : 0;
}

namespace qy_dib_detail {

PackedDib* NewLike(const PackedDib* src, std::int32_t width, std::int32_t height,
                   std::uint64_t bytes, int fill) {
  if (bytes == 0 || bytes > 0xFFFFFFFFull) return nullptr;
  PackedDib* dib = QyDibAlloc(static_cast<std::size_t>(bytes));
  if (dib == nullptr) return nullptr;
  const std::size_t head = kDibHeaderSize + 4 * std::size_t{src->biClrUsed};
  std::memcpy(dib, src, head);
  std::memset(reinterpret_cast<std::uint8_t*>(dib) + head, fill,
              static_cast<std::size_t>(bytes) - head);
  dib->biWidth = width;
  dib->biHeight = height;
  dib->biSizeImage = QyDibHeaderStride(*dib) * static_cast<std::uint32_t>(height);
  return dib;
}

}  // namespace qy_dib_detail

PackedDib* QyDibTo24Bit(const PackedDib* dib, std::uint32_t background) {
  using namespace qy_dib_detail;
  if (dib == nullptr || dib->biWidth <= 0 || dib->biHeight <= 0) return nullptr;
  const int bits = dib->biBitCount;
  const std::int32_t width = dib->biWidth;
  const std::int32_t height = dib->biHeight;
  const std::uint64_t bytes = BlockSize(width, height, 24, 0);
  if (bytes > 0xFFFFFFFFull) return nullptr;
  PackedDib* out = QyDibAlloc(static_cast<std::size_t>(bytes));
  if (out == nullptr) return nullptr;
  std::memcpy(out, dib, kDibHeaderSize);
  out->biBitCount = 24;
  out->biClrUsed = 0;
  out->biClrImportant = 0;
  const std::uint32_t outStride = QyDibHeaderStride(*out);
  out->biSizeImage = outStride * static_cast<std::uint32_t>(height);
  std::uint8_t* outBits = QyDibBits(out);
  // Every pixel of the forms below is written, so only the row padding needs
  // clearing; other forms start black.
  const bool writesEveryPixel = bits == 32 || bits == 24 || bits == 16 || IsIndexed(bits);
  // 16-bit pixels are 5-5-5 unless bit fields give their masks (where the
  // colour table would be; 32-bit pictures may have them too).
  const bool fields = dib->biCompression == 3 && (bits == 16 || bits == 32);
  std::uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
  if (fields) std::memcpy(masks, QyDibColorTable(dib), sizeof masks);
  auto channel = [](std::uint32_t value, std::uint32_t mask) {
    if (mask == 0) return std::uint8_t{0};
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    return static_cast<std::uint8_t>(((value & mask) >> shift) * 255 / (mask >> shift));
  };
  const std::size_t rowBytes = std::size_t{3} * static_cast<std::size_t>(width);
  if (!writesEveryPixel) std::memset(outBits, 0, std::size_t{outStride} * static_cast<std::size_t>(height));

  const std::uint32_t inStride = QyDibHeaderStride(*dib);
  const std::uint8_t* inBits = QyDibBits(dib);
  const std::uint8_t* table = QyDibColorTable(dib);
  const bool compose = QyColorWordGiven(background);
  const int bgBlue = QyColorBlue(background), bgGreen = QyColorGreen(background),
            bgRed = QyColorRed(background);
  // The blue, green and red bytes of each index (an index beyond the table
  // has no colour: black).
  std::uint8_t colours[256][4] = {};
  if (IsIndexed(bits))
    for (std::uint32_t i = 0; i < dib->biClrUsed && i < (1u << bits); ++i) std::memcpy(colours[i], table + 4 * i, 3);
  for (std::int32_t y = 0; y < height; ++y) {
    const std::uint8_t* in = inBits + std::size_t{inStride} * y;
    std::uint8_t* o = outBits + std::size_t{outStride} * y;
    // The common forms a row at a time.
    if (bits == 24) {
      std::memcpy(o, in, rowBytes);
    } else if (bits == 32 && !fields && !compose) {
      for (std::int32_t x = 0; x < width; ++x, o += 3, in += 4) {
        o[0] = in[0];
        o[1] = in[1];
        o[2] = in[2];
      }
    } else if (bits == 8) {
      for (std::int32_t x = 0; x < width; ++x, o += 3) std::memcpy(o, &colours[in[x]], 3);
    } else if (IsIndexed(bits)) {
      // Indices most significant first.
      const std::uint32_t mask = (1u << bits) - 1;
      const std::uint8_t* byte = in;
      int shift = 8 - bits;
      for (std::int32_t x = 0; x < width; ++x, o += 3) {
        std::memcpy(o, &colours[(*byte >> shift) & mask], 3);
        shift -= bits;
        if (shift < 0) {
          shift = 8 - bits;
          ++byte;
        }
      }
    } else {
      for (std::int32_t x = 0; x < width; ++x, o += 3) {
        if (bits == 16 || fields) {
          std::uint32_t v = 0;
          std::memcpy(&v, in + (bits / 8) * x, static_cast<std::size_t>(bits / 8));
          o[0] = channel(v, masks[2]);
          o[1] = channel(v, masks[1]);
          o[2] = channel(v, masks[0]);
        } else if (bits == 32) {
          const std::uint8_t* p = in + 4 * x;
          if (compose) {
            const int a = p[3];
            o[0] = static_cast<std::uint8_t>((p[0] * a + bgBlue * (255 - a)) / 255);
            o[1] = static_cast<std::uint8_t>((p[1] * a + bgGreen * (255 - a)) / 255);
            o[2] = static_cast<std::uint8_t>((p[2] * a + bgRed * (255 - a)) / 255);
          } else {
            std::memcpy(o, p, 3);
          }
        }
      }
    }
    if (writesEveryPixel) std::memset(outBits + std::size_t{outStride} * y + rowBytes, 0, outStride - rowBytes);
  }
  return out;
}
