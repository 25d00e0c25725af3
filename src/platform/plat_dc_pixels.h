// Straight copies of a device context's bitmap into a caller's rows.
#pragma once
#include <cstddef>
#include <cstdint>

struct PlatDc;
using HDC = PlatDc*;

// The size of the bitmap a device context draws into; false when it has none.
bool PlatDcPixelSize(HDC dc, int* width, int* height);
// Copies the pixels of that bitmap, as PlatDcReadPixels gives them (0xAARRGGBB,
// top row first), into rows of `stride` words at `rows`, in one pass; false
// unless the bitmap is width x height.
bool PlatDcCopyPixels(HDC dc, std::uint32_t* rows, std::size_t stride, int width, int height);
