// Pixel access shared by the PackedDib operations (private to graphics/).
#pragma once
#include <cstdint>
#include <cstring>

#include "graphics/packed_dib.h"

namespace qy_dib_detail {

// True for the depths whose pixels are colour-table indices packed into bytes.
constexpr bool IsIndexed(int bits) { return bits == 1 || bits == 2 || bits == 4 || bits == 8; }
constexpr bool IsSubByte(int bits) { return bits == 1 || bits == 2 || bits == 4; }

// The index at column x of a row of 1, 2, 4 or 8 bits, most significant first.
inline std::uint32_t GetIndex(const std::uint8_t* row, std::int64_t x, int bits) {
  if (bits == 8) return row[x];
  const std::int64_t perByte = 8 / bits;
  const int shift = static_cast<int>(8 - bits * (1 + x % perByte));
  return (row[x / perByte] >> shift) & ((1u << bits) - 1);
}

// Sets the index at column x of a sub-byte or 8-bit row, leaving its neighbours.
inline void SetIndex(std::uint8_t* row, std::int64_t x, int bits, std::uint32_t value) {
  if (bits == 8) {
    row[x] = static_cast<std::uint8_t>(value);
    return;
  }
  const std::int64_t perByte = 8 / bits;
  const int shift = static_cast<int>(8 - bits * (1 + x % perByte));
  const std::uint8_t mask = static_cast<std::uint8_t>(((1u << bits) - 1) << shift);
  std::uint8_t& b = row[x / perByte];
  b = static_cast<std::uint8_t>((b & ~mask) | ((value << shift) & mask));
}

// Copies the pixel at column sx of src to column dx of dst (any depth of 1 to 32 bits).
inline void CopyPixel(std::uint8_t* dst, std::int64_t dx, const std::uint8_t* src, std::int64_t sx,
                      int bits) {
  if (IsSubByte(bits)) {
    SetIndex(dst, dx, bits, GetIndex(src, sx, bits));
    return;
  }
  const int bytes = bits / 8;
  std::memcpy(dst + dx * bytes, src + sx * bytes, static_cast<std::size_t>(bytes));
}

// Total block size of an image of the given size and depth with `colors`
// table entries and `extraRows` spare rows; 0 when a size is not positive.
inline std::uint64_t BlockSize(std::int64_t width, std::int64_t height, int bits,
                               std::uint32_t colors, std::int64_t extraRows = 0) {
  if (width <= 0 || height <= 0) return 0;
  return std::uint64_t{kDibHeaderSize} + 4ull * colors +
         std::uint64_t{QyDibStride(static_cast<std::uint64_t>(width) * bits)} *
             static_cast<std::uint64_t>(height + extraRows);
}

// A new block holding a copy of src's header and colour table, resized to
// width x height (biSizeImage updated) in a block of `bytes` bytes whose pixel
// area is filled with `fill`. Null when the block cannot be had.
PackedDib* NewLike(const PackedDib* src, std::int32_t width, std::int32_t height,
                   std::uint64_t bytes, int fill);

}  // namespace qy_dib_detail
