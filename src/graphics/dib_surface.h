// A 32-bit DIB section selected into a memory device context compatible
// with a paint's context: what background drawings and map images fill and
// blend onto the map with an alpha.
#pragma once
#include <cstdint>

#include "graphics/packed_dib.h"
#include "platform/plat_gdi.h"

// One DIB section in a memory device context, released with it; the web
// tiles keep one for every paint on a thread, remade only when the tile size
// changes, so that drawing a tile allocates nothing.
struct DibSurface {
  HDC memory = nullptr;
  HBITMAP section = nullptr;
  HGDIOBJ previous = nullptr;
  uint8_t* bits = nullptr;  // the section's rows, bottom row first (null for an adopted bitmap)
  int width = 0, height = 0, bitCount = 0;
  DibSurface() = default;
  DibSurface(const DibSurface&) = delete;
  DibSurface& operator=(const DibSurface&) = delete;
  ~DibSurface() { Release(); }
  void Release() {
    if (memory != nullptr) {
      SelectObject(memory, previous);
      DeleteDC(memory);
    }
    if (section != nullptr) DeleteObject(section);
    memory = nullptr, section = nullptr, previous = nullptr, bits = nullptr, width = height = bitCount = 0;
  }
  // A section of w x h pixels of `bitsPerPixel` (24 or 32), kept when it
  // already is one.
  bool Fit(HDC like, int w, int h, int bitsPerPixel = 32) {
    if (memory != nullptr && w == width && h == height && bitsPerPixel == bitCount) return true;
    Release();
    BITMAPINFO info{};
    info.bmiHeader.biSize = kDibHeaderSize;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<uint16_t>(bitsPerPixel);
    void* out = nullptr;
    HBITMAP made = CreateDIBSection(like, &info, DIB_RGB_COLORS, &out, nullptr, 0);
    if (made != nullptr && out == nullptr) {
      DeleteObject(made);
      made = nullptr;
    }
    if (!Adopt(like, made, w, h)) return false;
    bits = static_cast<uint8_t*>(out);
    bitCount = bitsPerPixel;
    return true;
  }
  // Takes a bitmap of w x h pixels made elsewhere, selected into a new
  // memory context; it is deleted with the surface.
  bool Adopt(HDC like, HBITMAP bitmap, int w, int h) {
    Release();
    if (bitmap == nullptr) return false;
    section = bitmap;
    width = w, height = h;
    memory = CreateCompatibleDC(like);
    if (memory == nullptr) {
      Release();
      return false;
    }
    previous = SelectObject(memory, section);
    return true;
  }
  // Copies a 24- or 32-bit picture of the surface's size in with
  // premultiplied alpha (24-bit pixels opaque); with `keyed`, pixels of the
  // key colour (0x00BBGGRR) become transparent.
  void FillPremultiplied(const PackedDib* picture, bool keyed, uint32_t key) {
    const int bitCount = picture->biBitCount, bytes = bitCount / 8;
    const uint8_t keyR = key & 0xFF, keyG = (key >> 8) & 0xFF, keyB = (key >> 16) & 0xFF;
    const uint32_t stride = QyDibStride(static_cast<uint64_t>(width) * bitCount);
    const uint8_t* in = QyDibBits(picture);
    for (int y = 0; y < height; ++y) {
      const uint8_t* s = in + static_cast<size_t>(y) * stride;
      uint8_t* d = bits + static_cast<size_t>(y) * width * 4;
      for (int x = 0; x < width; ++x, s += bytes, d += 4) {
        int a = bitCount == 32 ? s[3] : 255;
        if (keyed && s[0] == keyB && s[1] == keyG && s[2] == keyR) a = 0;
        for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(s[c] * a / 255);
        d[3] = static_cast<uint8_t>(a);
      }
    }
  }
};
