// PackedDib: the program's in-memory image, one block from the C heap laid
// out like a packed Windows device-independent bitmap:
//   1. BITMAPINFOHEADER (40 bytes, little-endian, the Windows layout),
//   2. colour table: biClrUsed entries of blue, green, red, 0,
//   3. pixel rows, bottom row of the picture first, each padded to 4 bytes.
// The pixel rows always begin 40 + 4 x biClrUsed bytes into the block. Whoever
// holds the pointer owns the block and releases it with QyDibFree; every
// operation that returns an image hands a new block to the caller.
//
// Depths: 1, 2, 4, 8 (colour-table indices, most significant pixel first in a
// byte), 16 (two bytes copied, never interpreted), 24 (blue, green, red) and
// 32 (blue, green, red, straight alpha; 255 opaque).
//
// Rows are numbered two ways: memory rows (row 0 = first row in the block =
// bottom of the picture) and picture rows (row 0 = top = memory row
// biHeight - 1). Each operation says which it takes.
#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/qy_dib_row_bytes.h"
#include "graphics/packed_dib_fwd.h"
#include "platform/plat_bitmap_info.h"

// A PackedDib is addressed by its header, the first bytes of the block
// (the alias is in packed_dib_fwd.h).

inline constexpr std::uint32_t kDibHeaderSize = 40;

// Bytes per bitmap row of the given bits: ((bits + 31) >> 5) x 4.
constexpr std::uint32_t QyDibStride(std::uint64_t bits) { return static_cast<std::uint32_t>(QyDibRowBytes(bits, 1)); }

// QyDibStride of width x bits per pixel.
std::uint32_t QyDibHeaderStride(const BITMAPINFOHEADER& header);

// The pixel rows: block + 40 + 4 x biClrUsed; null for a null image.
std::uint8_t* QyDibBits(PackedDib* dib);
const std::uint8_t* QyDibBits(const PackedDib* dib);

// The colour table (blue, green, red, 0 per entry); null for a null image.
std::uint8_t* QyDibColorTable(PackedDib* dib);
const std::uint8_t* QyDibColorTable(const PackedDib* dib);

// A block of the given byte size from the C heap (null when it cannot be
// had), and its release; null is ignored.
PackedDib* QyDibAlloc(std::size_t bytes);
void QyDibFree(PackedDib* dib);

// ---- Colour words ----------------------------------------------------------
// A 32-bit key or background colour: bits 0-23 a colour reference (red in
// 0-7, green 8-15, blue 16-23); bit 31 set when a colour is given; bits 30 and
// 31 both set when bits 24-29 hold a tolerance in tens.
inline constexpr std::uint32_t kColorWordGiven = 0x80000000u;
inline constexpr std::uint32_t kColorWordHasTolerance = 0xC0000000u;

constexpr bool QyColorWordGiven(std::uint32_t word) { return (word & kColorWordGiven) != 0; }
// ((word >> 24) & 0x3F) x 10 when bits 30 and 31 are both set, else 0.
constexpr int QyColorWordTolerance(std::uint32_t word) {
  return (word & kColorWordHasTolerance) == kColorWordHasTolerance
             ? static_cast<int>((word >> 24) & 0x3F) * 10
             : 0;
}
constexpr std::uint8_t QyColorRed(std::uint32_t ref) { return ref & 0xFF; }
constexpr std::uint8_t QyColorGreen(std::uint32_t ref) { return (ref >> 8) & 0xFF; }
constexpr std::uint8_t QyColorBlue(std::uint32_t ref) { return (ref >> 16) & 0xFF; }

// Non-zero when 3 |B - kB| + 4 |G - kG| + 3 |R - kR| <= tolerance, B, G, R
// being the bytes at pixel[0..2]; tolerance 0 asks for an exact match.
int QyKeyMatch(const std::uint8_t* pixel, int keyBlue, int keyGreen, int keyRed, int tolerance);
// The same sum for a colour-table entry's three bytes.
int QyKeyMatchRgb(int blue, int green, int red, int keyBlue, int keyGreen, int keyRed,
                  int tolerance);

// The ink of a two-colour image: for a 1-bit image with exactly two entries,
// the index of the darker entry (1 when its blue + green + red is smaller than
// entry 0's, else 0); -1 for any other image.
int QyDibDarkerEntry(const PackedDib* dib);

// ---- Conversions ------------------------------------------------------------
// A new 24-bit image of the same size and resolution, no colour table. 32-bit
// pixels are composed over the background when its bit 31 is set (integer
// (s x a + b x (255 - a)) / 255 per channel), else their alpha is dropped;
// indexed pixels take their colour-table entry. Null for a null image, sizes
// of 0 or less, a block above 32 bits or a failed allocation. 16-bit pixels
// have no defined colour: their rows come back cleared.
PackedDib* QyDibTo24Bit(const PackedDib* dib, std::uint32_t background);
