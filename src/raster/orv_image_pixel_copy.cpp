// OrvImage: copies of a rectangle of pixels from another picture (plain, with
// a key colour, darkening, through the source's transparency mask), the
// read-out of pixel values and the picture of the transparency mask.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "raster/dib_pixels.h"
#include "raster/orv_image.h"

namespace {

// A picture as the copies read and write it: rows from the top.
struct Pixels {
  // The view owns neither the header nor the pixels; both must outlive it.
  PackedDib* header;
  uint8_t* bits;
  int width, height, depth;
  uint32_t stride;
  const uint8_t* table;
  int colours;

  // Null rows mean the pixels belonging to the header itself; otherwise header and pixels may lie
  // apart. The const is dropped so that one type serves both sides of a copy, and the copies write
  // only through the target's view.
  Pixels(const PackedDib* dib, const uint8_t* rows)
      : header(const_cast<PackedDib*>(dib)),
        bits(const_cast<uint8_t*>(rows != nullptr ? rows : QyDibBits(const_cast<PackedDib*>(dib)))),
        width(dib->biWidth),
        height(std::abs(dib->biHeight)),
        depth(dib->biBitCount),
        stride(QyDibHeaderStride(*dib)),
        table(dib->biBitCount <= 8 ? QyDibColorTable(const_cast<PackedDib*>(dib)) : nullptr),
        colours(dib->biBitCount <= 8 ? static_cast<int>(dib->biClrUsed) : 0) {}

  uint8_t* Row(int y) const {
    // With a positive height the bottom row comes first: in a picture of 10 rows, y = 0 is stored
    // row 9.
    const int stored = header->biHeight > 0 ? height - 1 - y : y;
    return bits + static_cast<size_t>(stride) * stored;
  }
  // Blue, green and red of a colour-table entry; false past the table.
  bool Entry(unsigned index, uint8_t bgr[3]) const {
    // On false the output stays untouched, so a caller that needs a colour must set one beforehand
    // or afterwards.
    if (table == nullptr || static_cast<int>(index) >= colours) return false;
    std::memcpy(bgr, table + 4 * index, 3);
    return true;
  }
};

// Both headers must be of the plain 40-byte kind. True-colour targets take 8, 24 or 32 bits; other
// targets take only their own depth, which lets the copies use one depth for both sides. A 4-bit
// source into an 8-bit target is refused.
bool Compatible(const Pixels& to, const Pixels& from) {
  if (to.header->biSize != 40 || from.header->biSize != 40) return false;
  if (to.depth == 24 || to.depth == 32) return from.depth == 8 || from.depth == 24 || from.depth == 32;
  return to.depth == from.depth;
}

// The key of a colour reference (red in the low byte) as blue, green, red.
struct Key {
  // A key that is off matches nothing, so the copies need no separate path without a key.
  bool on = false;
  uint8_t bgr[3] = {0, 0, 0};
  static Key Of(uint32_t colorRef) {
    Key k;
    k.on = true;
    // The order is turned round to match pixels in memory: 0x0000FF, pure red, becomes 0, 0, 255.
    k.bgr[0] = static_cast<uint8_t>(colorRef >> 16);
    k.bgr[1] = static_cast<uint8_t>(colorRef >> 8);
    k.bgr[2] = static_cast<uint8_t>(colorRef);
    return k;
  }
  bool Matches(const uint8_t* bgr) const { return on && bgr[0] == this->bgr[0] && bgr[1] == this->bgr[1] && bgr[2] == this->bgr[2]; }
};

// Walks the pairs of the copy: every destination pixel (dx + j, dy + i) and
// source pixel (sx + j, sy + i) inside both pictures.
template <class Visit>
void ForEachPair(const Pixels& to, const Pixels& from, int dx, int dy, int w, int h, int sx, int sy, Visit visit) {
  for (int i = 0; i < h; ++i) {
    const int ty = dy + i, fy = sy + i;
    // Pairs before an edge are skipped rather than shifted, so the rest keep their alignment: with
    // dx = -2, w = 5 and sx = 0, source columns 2 to 4 land in target columns 0 to 2.
    if (ty < 0 || fy < 0) continue;
    if (ty >= to.height || fy >= from.height) break;
    uint8_t* target = to.Row(ty);
    const uint8_t* source = from.Row(fy);
    for (int j = 0; j < w; ++j) {
      const int tx = dx + j, fx = sx + j;
      if (tx < 0 || fx < 0) continue;
      // Both columns only grow, so nothing further along the row can be inside again.
      if (tx >= to.width || fx >= from.width) break;
      visit(target, tx, source, fx, fy);
    }
  }
}

// Says whose colour table turns an index into the colour compared with the key; it has no effect
// above 8 bits.
enum class KeyRule { kSource, kDestination };

// The plain and the keyed copy: left out are pixels matching the key and 32-bit
// pixels of alpha 0 (unless copyTransparent).
void CopyPixels(const Pixels& to, const Pixels& from, int dx, int dy, int w, int h, int sx, int sy, const Key& key,
                bool copyTransparent, KeyRule rule) {
  ForEachPair(to, from, dx, dy, w, h, sx, sy, [&](uint8_t* target, int tx, const uint8_t* source, int fx, int) {
    uint8_t bgr[3];
    if (to.depth <= 8) {
      const unsigned index = DibIndexAt(source, fx, from.depth);
      const Pixels& tableOf = rule == KeyRule::kDestination ? to : from;
      // An index without a table entry has no colour to compare and is copied.
      if (key.on && tableOf.Entry(index, bgr) && key.Matches(bgr)) return;
      // The index itself is copied, not its colour, so the pixel shows whatever the target's table
      // holds at that place.
      DibSetIndex(target, tx, to.depth, index);
      return;
    }
    // Pixels of 16 bits are copied whole; neither the key nor transparency is looked at.
    if (to.depth == 16) {
      std::memcpy(target + 2 * tx, source + 2 * fx, 2);
      return;
    }
    uint8_t alpha = 255;
    if (from.depth == 8) {
      // An index past the table counts as black, and a black key then leaves it out.
      if (!from.Entry(source[fx], bgr)) bgr[0] = bgr[1] = bgr[2] = 0;
    } else {
      const uint8_t* p = source + (from.depth / 8) * fx;
      std::memcpy(bgr, p, 3);
      if (from.depth == 32) {
        alpha = p[3];
        if (alpha == 0 && !copyTransparent) return;
      }
    }
    if (key.Matches(bgr)) return;
    uint8_t* q = target + (to.depth / 8) * tx;
    std::memcpy(q, bgr, 3);
    // Sources without alpha give opaque pixels.
    if (to.depth == 32) q[3] = alpha;
  });
}

}  // namespace

// Returns 1 once the formats agree, even if the rectangle lies wholly outside and no pixel
// changes. Bit 0 of the flags lets 32-bit pixels of alpha 0 come over.
int OrvImage::CopyRectFromDib(int dx, int dy, int w, int h, const PackedDib* header, const uint8_t* bits, int sx,
                              int sy, int32_t keyWord, int flags) {
  if (m_dib == nullptr || header == nullptr) return 0;
  const Pixels to(m_dib, nullptr), from(header, bits);
  if (!Compatible(to, from)) return 0;
  // The sign bit switches the key on and the low 24 bits are its colour: 0x800000FF leaves out
  // red, while 0x000000FF sets no key.
  const Key key = keyWord < 0 ? Key::Of(static_cast<uint32_t>(keyWord) & 0xFFFFFF) : Key();
  CopyPixels(to, from, dx, dy, w, h, sx, sy, key, (flags & 1) != 0, KeyRule::kSource);
  SetModified(1);
  return 1;
}

int OrvImage::CopyRectFrom(int dx, int dy, int w, int h, const OrvImage* source, int sx, int sy, int32_t keyWord,
                           int flags) {
  if (source == nullptr || source->m_dib == nullptr) return 0;
  return CopyRectFromDib(dx, dy, w, h, source->m_dib, nullptr, sx, sy, keyWord, flags);
}

int OrvImage::CopyRectKeyed(int dx, int dy, int w, int h, const OrvImage* source, int sx, int sy, uint32_t key) {
  if (m_dib == nullptr || source == nullptr || source->m_dib == nullptr) return 0;
  // A value that does not fit in 24 bits means no key; everything is copied then, pixels of alpha
  // 0 included.
  if (key >= (1u << 24)) return CopyRectFrom(dx, dy, w, h, source, sx, sy, 0, 1);
  if (m_dib->biBitCount == 16) return CopyRectFrom(dx, dy, w, h, source, sx, sy, 0, 0);
  const Pixels to(m_dib, nullptr), from(source->m_dib, nullptr);
  if (!Compatible(to, from)) return 0;
  // Indices are tested by the colour they show in the destination, and only
  // where it has a table; transparent 32-bit pixels never come over.
  const bool indexed = to.depth <= 8;
  const Key k = indexed && to.table == nullptr ? Key() : Key::Of(key);
  CopyPixels(to, from, dx, dy, w, h, sx, sy, k, false, KeyRule::kDestination);
  SetModified(1);
  return 1;
}

// Keeps the smaller value of each channel: 200, 50, 10 under 100, 80, 10 becomes 100, 50, 10.
int OrvImage::CopyRectDarken(int dx, int dy, int w, int h, const OrvImage* source, int sx, int sy) {
  if (m_dib == nullptr || source == nullptr || source->m_dib == nullptr) return 0;
  const Pixels to(m_dib, nullptr), from(source->m_dib, nullptr);
  if (!Compatible(to, from)) return 0;
  ForEachPair(to, from, dx, dy, w, h, sx, sy, [&](uint8_t* target, int tx, const uint8_t* row, int fx, int) {
    if (to.depth == 1) {
      // Zero bits clear the target and one bits leave it alone, which is an AND of the two
      // pictures.
      if (DibIndexAt(row, fx, 1) == 0) DibSetIndex(target, tx, 1, 0);
    } else if (to.depth <= 8) {
      // An index says nothing about brightness, so from 2 to 8 bits the source simply replaces the
      // target.
      DibSetIndex(target, tx, to.depth, DibIndexAt(row, fx, to.depth));
    } else if (to.depth == 16) {
      std::memcpy(target + 2 * tx, row + 2 * fx, 2);
    } else {
      // Stays black when an 8-bit index has no table entry, and so turns the target pixel black.
      uint8_t value[4] = {0, 0, 0, 255};
      if (from.depth == 8) {
        from.Entry(row[fx], value);
      } else {
        std::memcpy(value, row + (from.depth / 8) * fx, from.depth / 8);
      }
      uint8_t* q = target + (to.depth / 8) * tx;
      // Alpha takes part only when both sides have it; otherwise the target's alpha byte is kept.
      const int channels = to.depth == 32 && from.depth == 32 ? 4 : 3;
      for (int c = 0; c < channels; ++c) q[c] = std::min(q[c], value[c]);
    }
  });
  SetModified(1);
  return 1;
}

int OrvImage::CopyRectMasked(int dx, int dy, int w, int h, const OrvImage* source, int sx, int sy) {
  if (m_dib == nullptr || source == nullptr || source->m_dib == nullptr) return 0;
  // Without a mask, or at 16 bits, this is the plain copy, which leaves out 32-bit pixels of alpha
  // 0.
  if (m_dib->biBitCount == 16 || source->m_mask.empty()) return CopyRectFrom(dx, dy, w, h, source, sx, sy, 0, 0);
  const Pixels to(m_dib, nullptr), from(source->m_dib, nullptr);
  if (!Compatible(to, from)) return 0;
  const int maskRow = source->GetMaskRowBytes();
  auto shown = [&](int x, int y) {
    // Mask rows run from the top with the leftmost pixel in the highest bit. With rows of 4 bytes,
    // x = 10, y = 2 is byte 9, bit 0x20. Pixels beyond the mask's data count as hidden.
    const size_t at = static_cast<size_t>(y) * maskRow + (x >> 3);
    return at < source->m_mask.size() && (source->m_mask[at] & (0x80 >> (x & 7))) != 0;
  };
  // Two-colour pictures whose tables keep black and white the other way round
  // invert the copied bits.
  auto darkerSecond = [](const Pixels& p) {
    // A table of fewer than two colours is taken as being in the usual order.
    if (p.table == nullptr || p.colours < 2) return false;
    return p.table[4] + p.table[5] + p.table[6] < p.table[0] + p.table[1] + p.table[2];
  };
  const bool invert = to.depth == 1 && darkerSecond(to) != darkerSecond(from);
  ForEachPair(to, from, dx, dy, w, h, sx, sy, [&](uint8_t* target, int tx, const uint8_t* row, int fx, int fy) {
    if (!shown(fx, fy)) return;
    if (to.depth <= 8) {
      unsigned index = DibIndexAt(row, fx, to.depth);
      if (invert) index ^= 1;
      DibSetIndex(target, tx, to.depth, index);
      return;
    }
    uint8_t* q = target + (to.depth / 8) * tx;
    if (from.depth == 8) {
      uint8_t bgr[3] = {0, 0, 0};
      from.Entry(row[fx], bgr);
      std::memcpy(q, bgr, 3);
    } else {
      // A 24-bit source writes three bytes, so a 32-bit target keeps the alpha it had.
      std::memcpy(q, row + (from.depth / 8) * fx, to.depth == 32 && from.depth == 32 ? 4 : 3);
    }
  });
  SetModified(1);
  return 1;
}

// Both corners are inclusive and must lie inside; unlike the copies, nothing is clipped. The list
// is emptied before the checks, so a refused call leaves no old values in it.
int OrvImage::ReadPixels(int x1, int y1, int x2, int y2, std::vector<uint32_t>* list, int flags) const {
  if (list == nullptr) return 0;
  list->clear();
  if (m_dib == nullptr) return 0;
  const Pixels p(m_dib, nullptr);
  auto inside = [&](int x, int y) { return x >= 0 && x < p.width && y >= 0 && y < p.height; };
  if (!inside(x1, y1) || !inside(x2, y2) || x2 < x1 || y2 < y1) return 0;
  list->reserve(static_cast<size_t>(x2 - x1 + 1) * static_cast<size_t>(y2 - y1 + 1));
  const bool colourRef = (flags & 2) != 0;
  auto colour = [&](const uint8_t* bgr) {
    // For the bytes 0x10, 0x20, 0x30 in memory, bit 1 of the flags gives 0x102030 with red lowest,
    // and without it the value is 0x302010.
    return colourRef ? static_cast<uint32_t>(bgr[0]) << 16 | bgr[1] << 8 | bgr[2]
                     : static_cast<uint32_t>(bgr[2]) << 16 | bgr[1] << 8 | bgr[0];
  };
  for (int y = y1; y <= y2; ++y) {
    const uint8_t* row = p.Row(y);
    for (int x = x1; x <= x2; ++x) {
      uint32_t value = 0;
      if (p.depth <= 8) {
        value = DibIndexAt(row, x, p.depth);
        uint8_t bgr[3];
        // Bit 0 asks for colours instead of indices; an index past the table is still returned as
        // an index.
        if ((flags & 1) && p.Entry(value, bgr)) value = colour(bgr);
      } else if (p.depth == 16) {
        const uint8_t* q = row + 2 * x;
        // The bytes 0x34, 0x12 give 0x1234, or 0x3412 with bit 1 of the flags.
        value = colourRef ? static_cast<uint32_t>(q[0]) << 8 | q[1] : static_cast<uint32_t>(q[0]) | q[1] << 8;
      } else {
        const uint8_t* q = row + (p.depth / 8) * x;
        value = colour(q);
        if (p.depth == 32) value |= static_cast<uint32_t>(q[3]) << 24;
      }
      list->push_back(value);
    }
  }
  return list->empty() ? 0 : 1;
}

int OrvImage::ReadAllPixels(std::vector<uint32_t>* list, int flags) const {
  // A picture of no width or height gives a last column or row of -1, which ReadPixels refuses.
  return ReadPixels(0, 0, GetWidth() - 1, GetHeight() - 1, list, flags);
}

// Mask rows are padded to 16 bits: 16 pixels take 2 bytes, 17 take 4.
int OrvImage::GetMaskRowBytes() const { return m_mask.empty() ? 0 : ((GetWidth() + 15) >> 4) * 2; }

// Returns a new two-colour image that the caller must delete, or null without a mask or picture.
// Set mask bits, the shown pixels, come out white.
OrvImage* OrvImage::MaskToImage() const {
  if (m_mask.empty() || m_dib == nullptr) return nullptr;
  static const uint8_t kBlackWhite[8] = {0, 0, 0, 0, 255, 255, 255, 0};
  auto* image = new OrvImage;
  const int width = GetWidth(), height = GetHeight();
  if (!image->CreateDib(width, height, 1, 2, kBlackWhite, 1)) {
    delete image;
    return nullptr;
  }
  const int rowBytes = GetMaskRowBytes();
  const uint32_t stride = QyDibHeaderStride(*image->m_dib);
  // Mask rows end on 2 bytes and DIB rows on 4, so only the shorter length is copied: 2 bytes for
  // a width of 10.
  const size_t copied = std::min<size_t>(static_cast<size_t>(rowBytes), stride);
  for (int r = 0; r < height; ++r) {
    const size_t from = static_cast<size_t>(r) * rowBytes;
    // A mask that ends early leaves the remaining rows as they were created.
    if (from + copied > m_mask.size()) break;
    std::memcpy(DibRowFromTop(image->m_dib, r), m_mask.data() + from, copied);
  }
  return image;
}
