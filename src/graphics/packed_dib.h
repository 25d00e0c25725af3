// PackedDib: the program's in-memory image, one block from the C heap laid
// out like a packed Windows device-independent bitmap:
//   1. BITMAPINFOHEADER (40 bytes, little-endian, the Windows layout),
//   2. colour table: biClrUsed entries of blue, green, red, 0,
//   3. pixel rows, bottom row of the picture first, each padded to 4 bytes.
// The pixel rows always begin 40 + 4 x biClrUsed bytes into the block. Whoever
// holds the pointer owns the block and releases it with QyDibFree.
#pragma once
#include <cstddef>
#include <cstdint>

struct BITMAPINFOHEADER {
  std::uint32_t biSize;
  std::int32_t biWidth;
  std::int32_t biHeight;
  std::uint16_t biPlanes;
  std::uint16_t biBitCount;
  std::uint32_t biCompression;
  std::uint32_t biSizeImage;
  std::int32_t biXPelsPerMeter;
  std::int32_t biYPelsPerMeter;
  std::uint32_t biClrUsed;
  std::uint32_t biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40, "the stored header is 40 bytes");
static_assert(offsetof(BITMAPINFOHEADER, biPlanes) == 12 &&
                  offsetof(BITMAPINFOHEADER, biCompression) == 16 &&
                  offsetof(BITMAPINFOHEADER, biClrImportant) == 36,
              "field offsets of the stored header");

// A PackedDib is addressed by its header, the first bytes of the block.
using PackedDib = BITMAPINFOHEADER;

inline constexpr std::uint32_t kDibHeaderSize = 40;

// Bytes per bitmap row of the given bits: ((bits + 31) >> 5) x 4.
constexpr std::uint32_t QyDibStride(std::uint64_t bits) {
  return static_cast<std::uint32_t>(((bits + 31) >> 5) * 4);
}

// QyDibStride of width x bits per pixel.
std::uint32_t QyDibHeaderStride(const BITMAPINFOHEADER& header);

// The pixel rows: block + 40 + 4 x biClrUsed; null for a null image.
std::uint8_t* QyDibBits(PackedDib* dib);
const std::uint8_t* QyDibBits(const PackedDib* dib);

// A block of the given byte size from the C heap (null when it cannot be
// had), and its release; null is ignored.
PackedDib* QyDibAlloc(std::size_t bytes);
void QyDibFree(PackedDib* dib);
