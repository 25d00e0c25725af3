#include "graphics/packed_dib_gdi.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/plat_mfc_gdi.h"

HBITMAP QyCreateDibSection(HDC dc, int width, int height, int bits, BITMAPINFO* infoOut,
                           void** bitsOut) {
  const int depth = bits <= 1 ? bits : (bits <= 24 ? 24 : 32);
  BITMAPINFO info{};
  info.bmiHeader.biSize = 40;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = static_cast<std::uint16_t>(depth);
  info.bmiHeader.biCompression = 0;
  info.bmiHeader.biSizeImage =
      QyDibStride(static_cast<std::uint64_t>(width > 0 ? width : 0) * (depth > 0 ? depth : 0)) *
      static_cast<std::uint32_t>(height > 0 ? height : 0);
  void* pixels = nullptr;
  HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
  if (infoOut != nullptr) std::memcpy(infoOut, &info, sizeof info);
  if (bitsOut != nullptr) *bitsOut = pixels;
  return section;
}

CPalette* QyDibCreatePalette(const PackedDib* dib) {
  if (dib == nullptr || dib->biClrUsed == 0 || dib->biClrUsed > 0xFFFF) return nullptr;
  const std::uint32_t n = dib->biClrUsed;
  std::vector<std::uint8_t> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * n);
  auto* log = reinterpret_cast<LOGPALETTE*>(block.data());
  log->palVersion = 0x300;
  log->palNumEntries = static_cast<WORD>(n);
  const std::uint8_t* table = QyDibColorTable(dib);
  for (std::uint32_t i = 0; i < n; ++i)
    log->palPalEntry[i] = PALETTEENTRY{table[4 * i + 2], table[4 * i + 1], table[4 * i], 0};
  auto* palette = new CPalette;
  if (!palette->CreatePalette(log)) {
    delete palette;
    return nullptr;
  }
  return palette;
}
