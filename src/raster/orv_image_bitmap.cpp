// The picture as a device bitmap and back: drawn 1:1 into a bitmap
// compatible with the screen, read back from a bitmap at a chosen depth,
// and its colour table as a logical palette.
#include <cstring>
#include <vector>

#include "graphics/packed_dib.h"
#include "platform/plat_gdi.h"
#include "raster/orv_image.h"
#include "raster/orv_picture_limits.h"

// The caller owns the returned bitmap and deletes it. The result is null without a picture.
PlatGdiObject* OrvImage::CreateBitmap(PlatDc* dc) const {
  if (m_dib == nullptr) return nullptr;
  HDC screen = nullptr;
  // A borrowed screen DC is remembered in screen, which stays null when the caller passed a DC, so
  // the release at the end leaves the caller's DC alone.
  if (dc == nullptr) dc = screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, GetWidth(), GetHeight());
  if (bitmap != nullptr && memory != nullptr) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    StretchDIBits(memory, 0, 0, GetWidth(), GetHeight(), 0, 0, GetWidth(), GetHeight(), QyDibBits(m_dib),
                  reinterpret_cast<const BITMAPINFO*>(m_dib), DIB_RGB_COLORS, SRCCOPY);
    // The bitmap has to leave the memory DC before it is handed out, because GDI does not let a
    // bitmap be selected into two DCs at once.
    SelectObject(memory, old);
  }
  if (memory != nullptr) DeleteDC(memory);
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return bitmap;
}

PlatGdiObject* OrvImage::CreatePalette() const {
  if (m_dib == nullptr || m_dib->biClrUsed == 0) return nullptr;
  const uint32_t count = m_dib->biClrUsed;
  // LOGPALETTE already contains one entry, so the block has room for one more than count: 8 + 4 *
  // 256 = 1032 bytes for 256 colours.
  std::vector<uint8_t> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * count);
  auto* palette = reinterpret_cast<LOGPALETTE*>(block.data());
  palette->palVersion = 0x300;
  palette->palNumEntries = static_cast<WORD>(count);
  const uint8_t* table = QyDibColorTable(m_dib);
  // The DIB table is stored blue, green, red, while PALETTEENTRY wants red first: bytes 10, 20, 30
  // become red 30, green 20, blue 10.
  for (uint32_t i = 0; i < count; ++i)
    palette->palPalEntry[i] = PALETTEENTRY{table[4 * i + 2], table[4 * i + 1], table[4 * i], 0};
  return ::CreatePalette(palette);
}

int OrvImage::SetFromBitmap(PlatGdiObject* bitmap, PlatGdiObject* palette, int bits, void* window) {
  BITMAP info{};
  if (bitmap == nullptr || GetObjectW(bitmap, sizeof info, &info) == 0) return 0;
  // Zero or a negative depth means the bitmap's own: 1 plane of 32 bits gives 32, which the next
  // step turns into 24.
  if (bits <= 0) bits = info.bmPlanes * info.bmBitsPixel;
  uint32_t colours = 0;
  // Up to 8 bits the picture is indexed, so 4 bits give 16 colours. Anything deeper is read as
  // 24-bit without a table, and the palette argument is dropped.
  if (bits < 9) {
    colours = 1u << bits;
  } else {
    bits = 24;
    palette = nullptr;
  }
  // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) >> 5 = 4 words, so 16
  // bytes.
  const uint32_t stride = ((static_cast<uint32_t>(bits) * static_cast<uint32_t>(info.bmWidth) + 31) >> 5) * 4;
  const uint64_t image = uint64_t{stride} * static_cast<uint64_t>(info.bmHeight);
  const uint64_t needed = 40 + 4ull * colours + image;
  if (needed > 0xC0000000ull) return 0;
  PackedDib* block = m_dib;
  if (block == nullptr || DibTotalSize(block) < needed) {
    block = QyDibAlloc(static_cast<size_t>(needed));
    if (block == nullptr) return 0;
  }
  std::memset(block, 0, 40);
  block->biSize = 40;
  block->biWidth = info.bmWidth;
  block->biHeight = info.bmHeight;
  block->biPlanes = 1;
  block->biBitCount = static_cast<uint16_t>(bits);
  block->biSizeImage = static_cast<uint32_t>(image);
  block->biClrUsed = colours;
  // Without a palette the indices map straight to the device's entries.
  HPALETTE temporary = nullptr;
  if (palette == nullptr && colours > 0) {
    std::vector<uint8_t> entries(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * colours);
    auto* logical = reinterpret_cast<LOGPALETTE*>(entries.data());
    logical->palVersion = 0x300;
    logical->palNumEntries = static_cast<WORD>(colours);
    for (uint32_t i = 0; i < colours; ++i)
      logical->palPalEntry[i] = PALETTEENTRY{static_cast<BYTE>(i), static_cast<BYTE>(i >> 8), 0, 2};  // explicit
    palette = temporary = ::CreatePalette(logical);
  }
  HDC screen = GetDC(static_cast<HWND>(window));
  SetResolution(GetDeviceCaps(screen, LOGPIXELSX));
  HDC memory = CreateCompatibleDC(screen);
  // For an indexed read GDI fills the colour table from the palette selected in the DC, so this
  // must come before GetDIBits.
  HPALETTE old = palette != nullptr ? SelectPalette(memory, palette, 0) : nullptr;
  const int read = GetDIBits(memory, bitmap, 0, static_cast<UINT>(info.bmHeight), QyDibBits(block),
                             reinterpret_cast<BITMAPINFO*>(block), DIB_RGB_COLORS);
  if (palette != nullptr) SelectPalette(memory, old, 0);
  DeleteDC(memory);
  ReleaseDC(static_cast<HWND>(window), screen);
  // Deleted after it was deselected above. A palette passed in remains the caller's.
  if (temporary != nullptr) DeleteObject(temporary);
  // The read may change them.
  block->biClrUsed = colours;
  block->biSizeImage = static_cast<uint32_t>(image);
  if (read <= 0) {
    // Nothing was read: the picture stays as it was.
    if (block != m_dib) QyDibFree(block);
    return 0;
  }
  if (block != m_dib) {
    QyDibFree(m_dib);
    m_dib = block;
  }
  if (m_resolution > 0) m_dib->biXPelsPerMeter = m_dib->biYPelsPerMeter = OrvDpiToPelsPerMetre(m_resolution);
  return 1;
}
