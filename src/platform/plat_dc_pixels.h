// Straight copies of a device context's bitmap into a caller's rows, and
// a caller's rows blended onto it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct PlatDc;
using HDC = PlatDc*;

// The size of the bitmap a device context draws into; false when it has none.
bool PlatDcPixelSize(HDC dc, int* width, int* height);
// Copies the pixels of that bitmap, as PlatDcReadPixels gives them (0xAARRGGBB,
// top row first), into rows of `stride` words at `rows`, in one pass; false
// unless the bitmap is width x height.
bool PlatDcCopyPixels(HDC dc, std::uint32_t* rows, std::size_t stride, int width, int height);

struct PlatBitmap;

// Rows of premultiplied 0xAARRGGBB pixels (top row first) blended onto the
// bitmap of a device context at (x, y), pixel for pixel as GdiAlphaBlend
// blends a 32-bit section of width x height drawn there at its own size with
// per-pixel alpha and the constant alpha, within what the context may draw
// on; the rows need no bitmap of their own, and each is blended as it comes.
// Logged as that alpha blend; the bitmap is written back when the blend ends,
// and nothing else draws on the context while the blend lasts.
class PlatDcRowBlend {
 public:
  PlatDcRowBlend(HDC dc, int x, int y, int width, int height, int constantAlpha);
  ~PlatDcRowBlend();
  PlatDcRowBlend(const PlatDcRowBlend&) = delete;
  PlatDcRowBlend& operator=(const PlatDcRowBlend&) = delete;
  // False when nothing is drawn: the context has no bitmap, or the block
  // lies outside what it may draw on.
  bool Drawing() const { return target_ != nullptr; }
  // Whether row `row` (0 the top) has any pixel the context may draw on.
  bool RowDrawn(int row) const;
  // Blends row `row` of `width` pixels.
  void Blend(int row, const std::uint32_t* pixels);

 private:
  PlatBitmap* target_ = nullptr;
  int x_ = 0, y_ = 0, width_ = 0, height_ = 0, alpha_ = 255;
  bool keepAlpha_ = false;
  // The drawable parts of the block: left, top, right, bottom (inclusive)
  // of each rectangle of the region, in the region's order.
  std::vector<int> parts_;
};
