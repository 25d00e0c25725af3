#include "graphics/packed_dib.h"

#include <cstdlib>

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

PackedDib* QyDibAlloc(std::size_t bytes) {
  if (bytes < kDibHeaderSize) return nullptr;
  return static_cast<PackedDib*>(std::malloc(bytes));
}

void QyDibFree(PackedDib* dib) { std::free(dib); }
