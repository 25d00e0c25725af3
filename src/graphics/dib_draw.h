// Drawing a PackedDib into a rectangle of a device context: scaling, constant
// opacity, key colours with a tolerance, the ink of two-colour images, the
// multiply mode and per-pixel alpha; CMYK images; blends between contexts.
//
// Target rectangles are two inclusive corners in device units; source
// rectangles are doubles in the image's lower-left-origin coordinates. Alpha
// is the low byte of its argument (255 opaque). Flags: bit 0 multiply mode,
// 0x1000 right and bottom source edges exclusive in the composing path.
#pragma once
#include <cstdint>

#include "graphics/packed_dib.h"
#include "platform/plat_gdi.h"

class CDC;

inline constexpr std::uint32_t kQyDrawMultiply = 0x1;
inline constexpr std::uint32_t kQyDrawExclusiveEdges = 0x1000;

// ((255 - w) x target + w x source) / 255.
constexpr int QyBlendChannel(int target, int source, int w) {
  return ((255 - w) * target + w * source) / 255;
}
// target x (65025 - w x (255 - source)) / 65025.
constexpr int QyMultiplyChannel(int target, int source, int w) {
  return static_cast<int>(static_cast<std::int64_t>(target) * (65025 - w * (255 - source)) / 65025);
}
// v / 255, at most 255.
constexpr int QyClampDiv255(int v) { return v / 255 > 255 ? 255 : v / 255; }

// True when the pixel's blue, green, red count as the key word's colour:
// bit 31 set and either the tolerance matches or the bytes are equal.
bool QyDibKeyTransparent(const std::uint8_t* pixel, std::uint32_t key);

// The general drawing operation; 0 for a missing image or context, or when a
// work bitmap cannot be made, else the result of the path taken.
int QyDibDrawScaled(CDC* dc, int x1, int y1, int x2, int y2, PackedDib* image, double sx1,
                    double sy1, double sx2, double sy2, std::uint32_t alpha, std::uint32_t key,
                    std::uint32_t foreground, std::uint32_t flags);
// Opacity and key for 24- and 32-bit images in its own pixel loop; everything
// else through QyDibDrawScaled.
int QyDibDrawBlend(CDC* dc, int x1, int y1, int x2, int y2, PackedDib* image, double sx1,
                   double sy1, double sx2, double sy2, std::uint32_t alpha, std::uint32_t key,
                   std::uint32_t foreground, std::uint32_t flags);
// Composes the image (rows `imageBits` when given) onto the rows of a 24- or
// 32-bit bitmap (`targetBits` when given, else the target block's own), rows
// counted from the top on both sides. 1 on success, 0 for bad arguments or depths.
int QyDibBlendOnto(BITMAPINFOHEADER* target, std::uint8_t* targetBits, int tx, int ty, int w,
                   int h, const PackedDib* image, const std::uint8_t* imageBits, int sx, int sy,
                   std::uint32_t key, std::uint32_t alpha, std::uint32_t flags);
// A 24-bit copy of an image of 8 bits or fewer (colour-table colours); null otherwise.
PackedDib* QyDibPaletteTo24Bit(const PackedDib* image);

// A 32-bit CMYK image (bytes yellow, magenta, cyan, black) drawn as RGB.
int QyDibDrawCmyk(CDC* dc, int x1, int y1, int x2, int y2, PackedDib* image, double sx1,
                  double sy1, double sx2, double sy2, std::uint32_t flags);
void QyCmykToRgb(int c, int m, int y, int k, int* red, int* green, int* blue);

// Copies a w x h area of one context onto another with constant opacity, or
// with the source bitmap's own alpha when perPixel is set and it has 32 bits.
int QyAlphaBlend(HDC target, int tx, int ty, int w, int h, HDC source, int sx, int sy,
                 std::uint32_t alpha, int perPixel);
// The per-pixel blend on two bitmap records (rows bottom-up in memory).
int QyAlphaBlendPerPixel(BITMAP* target, int tx, int ty, int w, int h, const BITMAP* source,
                         int sx, int sy, std::uint32_t alpha);
