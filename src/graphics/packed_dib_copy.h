// Copying an area of a PackedDib, with key colours.
#pragma once
#include <cstdint>

#include "graphics/packed_dib.h"

// A new image of the same depth and colour table holding the w x h area whose
// top-left pixel is (x, y) in picture rows. Source rows or columns before the
// image are skipped (their output pixels stay cleared), the first beyond it
// ends the row or the copy. For 24 and 32 bits, when tolerance > 0, pixels
// that QyKeyMatch finds equal to the key (a colour reference) become exactly
// the key colour (32 bits: alpha 0). Null for a null image, sizes of 0 or less,
// a block above 32 bits or a failed allocation.
PackedDib* QyDibCopyArea(const PackedDib* dib, std::int32_t x, std::int32_t y, std::int32_t w,
                         std::int32_t h, int tolerance, std::uint32_t key);

// Inline colour meaning "colour-table entry 0" for QyDibCopyAreaKeyed32.
inline constexpr std::uint32_t kInkFromTable = 0xFFFFFFFFu;

// The same area of an image of any depth as a new 32-bit image with
// transparency: 1-bit set bits become the key with alpha 0 and clear bits the
// ink (a colour reference, or entry 0 for kInkFromTable) with alpha 255;
// 4- and 8-bit entries matching the key (QyKeyMatchRgb, exact at tolerance 0)
// become the key with alpha 0, others opaque; 24/32-bit pixels matching the key
// when tolerance > 0 become the key with alpha 0, others opaque (24) or copied
// (32). 16-bit pixels are not written (they stay transparent black).
PackedDib* QyDibCopyAreaKeyed32(const PackedDib* dib, std::int32_t x, std::int32_t y,
                                std::int32_t w, std::int32_t h, int tolerance, std::uint32_t key,
                                std::uint32_t ink);
