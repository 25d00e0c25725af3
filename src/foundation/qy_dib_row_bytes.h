// The byte length of one pixel row of a device-independent bitmap: every row
// is padded to a multiple of 4 bytes.
#pragma once
#include <cstdint>

constexpr std::uint64_t QyDibRowBytes(std::uint64_t width, std::uint64_t bitsPerPixel) {
  return (width * bitsPerPixel + 31) / 32 * 4;
}
