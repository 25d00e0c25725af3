// OrvWTiff as a tiled pyramid writer: pictures pasted into the levels of a
// level store, then every level written as 256 x 256 tiles with its GeoTIFF
// keys, computed levels reduced 2 x 2 from the level above.
#include <tiffio.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "crs/geotiff_write_info.h"
#include "foundation/qy_progress.h"
#include "raster/orv_geotiff.h"
#include "raster/orv_wtiff.h"
#include "raster/orv_wtiff_errors.h"
#include "raster/orv_wtiff_level_store.h"
#include "raster/orv_tiff_page.h"
#include "raster/tiff_rules.h"
#include "foundation/qy_codepage.h"

namespace {

// TIFF wants tile sides that are multiples of 16, and WritePyramidLevel needs an even side as
// well, since it builds one tile from the halves of four tiles. The side also sets where
// PyramidLevelCount stops.
constexpr int kTile = 256;
constexpr uint32_t kPyramidJpegQuality = 90;

// The length of a row in the store. AllocateLevels, PasteImage and WritePyramidLevel must all take
// it from here, or their offsets into a level would disagree. The product is taken in 64 bits so
// that wide rows do not overflow.
uint64_t RowBytes(uint64_t width, int bits) { return QyDibStride(width * static_cast<uint64_t>(bits)); }

// The weights add up to 100, so the result runs from 0 to 25500. It serves to compare two colours
// and is not a grey value to store.
int Brightness(const RGBQUAD& c) { return 11 * c.rgbBlue + 59 * c.rgbGreen + 30 * c.rgbRed; }
bool PureWhite(const RGBQUAD& c) { return c.rgbBlue == 255 && c.rgbGreen == 255 && c.rgbRed == 255; }

// Needs at least two entries, since the step divides by entries - 1. The step comes out whole for
// the sizes used here: 17 for 16 entries, 1 for 256, so the last entry is exactly 255.
std::vector<RGBQUAD> GreyPalette(int entries) {
  std::vector<RGBQUAD> grey(entries);
  const int step = 255 / (entries - 1);
  for (int j = 0; j < entries; ++j) {
    const uint8_t v = static_cast<uint8_t>(step * j);
    grey[j] = RGBQUAD{v, v, v, 0};
  }
  return grey;
}

// The leftmost pixel sits in the highest bit of its byte: x = 10 reads byte 1, shifted right by 5.
int Bit(const uint8_t* row, int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }
// Even pixels are in the high half of the byte, odd pixels in the low half.
int Nibble(const uint8_t* row, int x) { return (x & 1) ? row[x >> 1] & 15 : row[x >> 1] >> 4; }

// One target pixel x of depth `to` from source pixels 2x, 2x + 1 of the two
// rows of depth `from`.
void ReducePixel(const uint8_t* top, const uint8_t* bottom, int x, int from, int to,
                 const std::vector<RGBQUAD>& palette, uint8_t* target) {
  const int a = 2 * x, b = a + 1;
  // Writes one value in the target's depth. At 1 and 4 bits the neighbours sharing the byte are
  // kept, so pixels may be written in any order; at 24 bits the value is a grey repeated in all
  // three samples.
  auto put = [&](int value) {
    switch (to) {
      case 1:
        if (value) target[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
        else target[x >> 3] &= static_cast<uint8_t>(~(0x80 >> (x & 7)));
        break;
      case 4:
        if (x & 1) target[x >> 1] = static_cast<uint8_t>((target[x >> 1] & 0xF0) | value);
        else target[x >> 1] = static_cast<uint8_t>((target[x >> 1] & 0x0F) | (value << 4));
        break;
      case 8: target[x] = static_cast<uint8_t>(value); break;
      default: std::memset(target + 3 * x, value, 3); break;
    }
  };
  switch (from) {
    case 1: {
      const int c = Bit(top, a) + Bit(top, b) + Bit(bottom, a) + Bit(bottom, b);
      // The count c of set bits runs from 0 to 4. At 1 bit a tie becomes 1; at 4 bits the counts
      // give 0, 4, 8, 12 and 15, the last one capped because 16 would spill into the neighbouring
      // nibble.
      put(to == 1 ? c >= 2 : to == 4 ? std::min(4 * c, 15) : std::min(64 * c, 255));
      break;
    }
    case 4: {
      const int s = Nibble(top, a) + Nibble(top, b) + Nibble(bottom, a) + Nibble(bottom, b);
      // The sum of four nibbles runs from 0 to 60. The factor 17 stretches it to the 8-bit range
      // before dividing, which keeps the steps between nibble values: 60 gives 255, and 30 gives
      // 127.
      put(to == 4 ? s / 4 : 17 * s / 4);
      break;
    }
    case 8:
      if (to == 8) {
        // An average of palette indices would name an unrelated colour, so the top left pixel
        // stands for all four.
        target[x] = top[a];
      } else {
        const RGBQUAD none{};
        // Guards the palette lookup: an index past the end of the palette counts as black instead
        // of reading outside the vector.
        auto colour = [&](int index) -> const RGBQUAD& {
          return index < static_cast<int>(palette.size()) ? palette[index] : none;
        };
        const RGBQUAD* q[4] = {&colour(top[a]), &colour(top[b]), &colour(bottom[a]), &colour(bottom[b])};
        target[3 * x] = static_cast<uint8_t>((q[0]->rgbRed + q[1]->rgbRed + q[2]->rgbRed + q[3]->rgbRed) >> 2);
        target[3 * x + 1] =
            static_cast<uint8_t>((q[0]->rgbGreen + q[1]->rgbGreen + q[2]->rgbGreen + q[3]->rgbGreen) >> 2);
        target[3 * x + 2] =
            static_cast<uint8_t>((q[0]->rgbBlue + q[1]->rgbBlue + q[2]->rgbBlue + q[3]->rgbBlue) >> 2);
      }
      break;
    case 2: {
      // As with 8-bit indices, the top left pixel is taken over. For x = 5 the source is pixel 10,
      // found in byte 2 at shift 2, and the target is byte 1 at shift 4.
      const int shift = 6 - 2 * (x & 3);
      const int index = (top[a >> 2] >> (6 - 2 * (a & 3))) & 3;
      target[x >> 2] = static_cast<uint8_t>((target[x >> 2] & ~(3 << shift)) | (index << shift));
      break;
    }
    case 16: std::memcpy(target + 2 * x, top + 2 * a, 2); break;
    default: {
      // Each byte of the pixel, alpha included at 32 bits, is averaged by itself and rounded down.
      // The sum of four bytes is at most 1020, so the result fits a byte.
      const int n = from / 8;
      for (int i = 0; i < n; ++i)
        target[n * x + i] = static_cast<uint8_t>(
            (top[n * a + i] + top[n * b + i] + bottom[n * a + i] + bottom[n * b + i]) >> 2);
      break;
    }
  }
}

// A target row of `pixels` pixels from two source rows holding 2 x pixels.
void ReduceRow(const uint8_t* top, const uint8_t* bottom, int pixels, int from, int to,
               const std::vector<RGBQUAD>& palette, uint8_t* target) {
  // A shortcut for the commonest large case. It must give the same values as the general branch of
  // ReducePixel, so a change to the averaging belongs in both.
  if (from == 24 && to == 24) {
    for (int x = 0; x < pixels; ++x) {
      const uint8_t* p = top + 6 * x;
      const uint8_t* q = bottom + 6 * x;
      uint8_t* t = target + 3 * x;
      t[0] = static_cast<uint8_t>((p[0] + p[3] + q[0] + q[3]) >> 2);
      t[1] = static_cast<uint8_t>((p[1] + p[4] + q[1] + q[4]) >> 2);
      t[2] = static_cast<uint8_t>((p[2] + p[5] + q[2] + q[5]) >> 2);
    }
    return;
  }
  for (int x = 0; x < pixels; ++x) ReducePixel(top, bottom, x, from, to, palette, target);
}

// Bytes of the tile areas: room for the largest computed level at 32 bits.
uint64_t TileAreaBytes(int width, int height) {
  // Level 1 has (width - 1) / 2 + 1 columns, rounded up to whole tiles. A 1000 x 1000 picture
  // gives 500 x 500, so 2 x 2 tiles of 262144 bytes, 1048576 in all. Later levels are smaller and
  // fit the same room.
  const uint64_t across = static_cast<uint64_t>(((width - 1) >> 1) / kTile + 1);
  const uint64_t down = static_cast<uint64_t>(((height - 1) >> 1) / kTile + 1);
  return across * down * kTile * kTile * 4;
}

// Averages need more shades than the source has, so each computed level moves one step up until it
// reaches 24 bits: 1, 4, 8, 24, 24. Depths 2, 16 and 32 stay as they are.
int PromotedDepth(int depth) { return depth == 1 ? 4 : depth == 4 ? 8 : depth == 8 ? 24 : depth; }

// Must be asked with the depth and palette of the level being written, not those of the base
// picture, because computed levels change both.
uint16_t Photometric(int depth, const std::vector<RGBQUAD>& palette) {
  if (depth == 1) {
    if (palette.size() < 2) return PHOTOMETRIC_MINISWHITE;
    const uint8_t entries[8] = {palette[0].rgbBlue, palette[0].rgbGreen, palette[0].rgbRed, 0,
                                palette[1].rgbBlue, palette[1].rgbGreen, palette[1].rgbRed, 0};
    return TiffBilevelPhotometric(entries, 2);
  }
  if (depth == 4 || depth == 8) return palette.empty() ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_PALETTE;
  if (depth == 24 || depth == 32) return PHOTOMETRIC_RGB;
  return PHOTOMETRIC_MINISWHITE;
}

}  // namespace

// Opens the file, settles palette, background and transparency, and lays out the empty store;
// PasteImage and BuildPyramid depend on all of it. Answers 1 on success, 0 for bad arguments, a
// file that does not open or levels that cannot be allocated, and -1 when no store can be made.
int OrvWTiff::CreatePyramid(const std::u16string& path, const CoordBlock& block, int width, int height, int bitCount,
                            int colorCount, const RGBQUAD* palette, int compression, int flags) {
  if (m_tiff || width <= 0 || height <= 0) return 0;
  if (bitCount != 1 && bitCount != 2 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 &&
      bitCount != 32)
    return 0;
  m_transparent = (flags & kPyramidOpaque) ? 0 : 1;
  m_tiff = OpenTiffFile(path, (flags & kWriteBigTiff) ? "w8" : "w");
  if (!m_tiff) return 0;
  m_bigTiff = (flags & kWriteBigTiff) ? 1 : 0;
  m_filePath = path;
  m_compression = compression;
  m_pyramidWidth = width;
  m_pyramidHeight = height;
  m_pyramidBits = bitCount;
  // Bits 4 to 11 of the flags hold the number of levels the caller will paste itself: 0x30 means
  // three. Zero means that only level 0 is pasted and the others are computed from it.
  m_explicitLevels = (flags >> 4) & 0xFF;
  m_background = 255;
  m_palette.clear();
  m_transparentIndex.clear();
  if (bitCount == 1) {
    // The caller's palette is not used at 1 bit: 0 is black and 1 is white throughout, and
    // PasteImage turns pictures with the opposite table round. The background byte 255 is then
    // eight white pixels.
    m_palette = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    m_transparentIndex = {0, 1};
  } else if (palette && colorCount > 0 && bitCount <= 8) {
    m_palette.assign(palette, palette + std::min({colorCount, 256, 1 << bitCount}));
    auto white = std::find_if(m_palette.begin(), m_palette.end(), PureWhite);
    // The background should be pure white. When the palette lacks it but has a free index, white
    // is added at the end, so the palette may be one entry longer than the caller's.
    if (white == m_palette.end() && static_cast<int>(m_palette.size()) < (1 << bitCount)) {
      m_palette.push_back(RGBQUAD{255, 255, 255, 0});
      // Adding an entry may move the vector's storage, so the iterator is taken afresh.
      white = m_palette.end() - 1;
    }
    const bool hasWhite = white != m_palette.end();
    if (!hasWhite) {
      // A full palette without white falls back to its brightest entry as background. Transparency
      // is then switched off, because that entry is a real colour of the pictures.
      white = std::max_element(m_palette.begin(), m_palette.end(),
                               [](const RGBQUAD& a, const RGBQUAD& b) { return Brightness(a) < Brightness(b); });
      m_transparent = 0;
    }
    const int index = static_cast<int>(white - m_palette.begin());
    m_background = index;
    if (m_transparent) {
      // Has 256 entries whatever the palette size, so that any pixel value can index it. Every
      // entry equal to white is marked, not just the first; the comparison covers three bytes and
      // so leaves out the reserved one.
      m_transparentIndex.assign(256, 0);
      for (size_t i = 0; i < m_palette.size(); ++i)
        m_transparentIndex[i] = std::memcmp(&m_palette[i], &*white, 3) == 0 ? 1 : 0;
      // A byte of 4-bit pixels holds two of them, so the index goes into both halves: index 3
      // gives 0x33.
      if (bitCount <= 4) m_background = (index << 4) | index;
    }
  }
  m_header = BITMAPINFOHEADER{};
  m_header.biSize = kDibHeaderSize;
  m_header.biWidth = width;
  m_header.biHeight = height;
  m_header.biPlanes = 1;
  m_header.biBitCount = static_cast<uint16_t>(bitCount);
  m_header.biClrUsed = static_cast<uint32_t>(m_palette.size());
  SetBlock(block);
  uint8_t background[4];
  std::memset(background, m_background, 4);
  // Untouched 32-bit pixels are white with alpha 0. PasteImage recognises them by that alpha and
  // does not mix their colour in.
  if (bitCount == 32) background[3] = 0;
  // Computed levels get no pixel rows of their own; they pass through the two tile areas, which
  // are counted in the expected size.
  const int allocated = m_explicitLevels > 0 ? m_explicitLevels : 1;
  uint64_t expected = 2 * TileAreaBytes(width, height);
  for (int k = 0; k < allocated; ++k)
    expected += static_cast<uint64_t>(height >> k) * RowBytes(static_cast<uint64_t>(width >> k), bitCount);
  m_store = OrvWTiffLevelStore::Create(0, background, expected);
  if (!m_store) return -1;
  return AllocateLevels(allocated, nullptr) ? 1 : 0;
}

// Places the levels one after another and ends the list with the start of the tile area, so there
// is one offset more than levels. For 1000 x 800 at 24 bits and two levels the offsets are 0,
// 2400000 and 3000000.
int OrvWTiff::AllocateLevels(int levelCount, QyProgress* progress) {
  if (!m_store) return 0;
  m_levelOffsets.clear();
  uint64_t offset = 0;
  for (int k = 0; k < levelCount; ++k) {
    m_levelOffsets.push_back(offset);
    const uint64_t rows = static_cast<uint64_t>(m_pyramidHeight >> k);
    // No pixels are touched here; the loop reports progress at rows 1, 257, 513 and so on.
    // Cancelling leaves a single offset in the list, and PasteImage then refuses every level.
    if (k == 0 && progress) {
      for (uint64_t row = 0; row < rows; ++row) {
        if ((row & 255) != 1) continue;
        progress->SetProgress(static_cast<int64_t>(row), static_cast<int64_t>(rows));
        if (progress->IsCancelled()) return 0;
      }
    }
    offset += rows * RowBytes(static_cast<uint64_t>(m_pyramidWidth >> k), m_pyramidBits);
  }
  m_levelOffsets.push_back(offset);  // the tile area
  // The store reads as background wherever nothing was written yet.
  return m_store->Reserve(offset);
}

// Pastes a picture whose lower left corner lies at (x, y), with y counted upwards from the level's
// bottom edge. Parts outside the level are cut off. Level rows run from the top in red, green,
// blue order, while the picture is blue first, so both are converted on the way. Answers 0 when
// the depth differs or the rows miss the level.
int OrvWTiff::PasteImage(const PackedDib* picture, int x, int y, int level) {
  // The last offset is the tile area and not a level, hence the + 1.
  if (!m_store || !picture || level < 0 || level + 1 >= static_cast<int>(m_levelOffsets.size())) return 0;
  const int bits = m_pyramidBits;
  if (picture->biBitCount != bits) return 0;
  const int levelWidth = m_pyramidWidth >> level, levelHeight = m_pyramidHeight >> level;
  if (levelWidth <= 3 || levelHeight <= 3) return 0;
  const int w = picture->biWidth, h = std::abs(picture->biHeight);
  if (w <= 0 || h <= 0) return 0;
  const uint8_t* source = QyDibBits(picture);
  const uint32_t sourceStride = QyDibHeaderStride(*picture);
  bool invert = false;
  if (bits == 1 && picture->biClrUsed >= 2) {
    const RGBQUAD* table = reinterpret_cast<const RGBQUAD*>(QyDibColorTable(picture));
    // Brings the picture to the fixed 1-bit palette, where 1 is white: if its entry 1 is the
    // darker one, each bit is flipped while pasting.
    invert = Brightness(table[1]) < Brightness(table[0]);
  }
  // The band of level rows the picture meets, read, changed and written back
  // in one read: picture row i (from the bottom) lands on level row
  // levelHeight - (y + i) - 1 from the top.
  const int firstRow = std::max(0, levelHeight - (y + h - 1) - 1);
  // For a level 1000 rows high, y = 100 and h = 256, the band is rows 644 to 899. A picture wholly
  // above the level gives a negative lastRow, one wholly below it a firstRow greater than lastRow.
  const int lastRow = std::min(levelHeight - 1, levelHeight - y - 1);
  if (lastRow < 0 || firstRow > lastRow) return 0;
  const uint64_t rowBytes = RowBytes(static_cast<uint64_t>(levelWidth), bits);
  const uint64_t bandOffset = m_levelOffsets[level] + static_cast<uint64_t>(firstRow) * rowBytes;
  const size_t bandBytes = static_cast<size_t>(rowBytes) * (lastRow - firstRow + 1);
  // A store in memory is changed in place; one in a file through a band
  // buffer.
  uint8_t* band = m_store->Span(bandOffset, bandBytes);
  const bool inPlace = band != nullptr;
  if (!inPlace) {
    // The buffer grows and is kept between calls, so pasting many tiles does not allocate each
    // time. It may be longer than this band.
    if (m_pasteBand.size() < bandBytes) m_pasteBand.resize(bandBytes);
    band = m_pasteBand.data();
  }
  const int firstColumn = std::max(0, -x);
  // A picture wholly to the left or right of the level leaves endColumn at or below firstColumn,
  // and no pixels are copied.
  const int endColumn = std::min(w, levelWidth - x);
  const bool transparent = m_transparent != 0;
  // Whole opaque 24-bit rows replace what the store held: nothing to read.
  const bool wholeRows = bits == 24 && !transparent && x + firstColumn == 0 && x + endColumn == levelWidth;
  // The band covers the full width of the level and is written back whole, so what surrounds the
  // picture has to be read first.
  if (!inPlace && !wholeRows && !m_store->Read(bandOffset, band, bandBytes)) return 0;
  for (int row = firstRow; row <= lastRow; ++row) {
    const int i = levelHeight - row - 1 - y;  // the picture's memory row
    // A positive biHeight means the rows are stored bottom up, a negative one top down.
    const int memoryRow = picture->biHeight > 0 ? i : h - 1 - i;
    const uint8_t* s = source + static_cast<size_t>(memoryRow) * sourceStride;
    uint8_t* t = band + static_cast<size_t>(row - firstRow) * rowBytes;
    // The column test in this branch matters: with no columns to copy, the difference would turn
    // into a huge unsigned count.
    if (bits == 24 && !transparent) {
      // The common case of map tiles: blue-green-red to red-green-blue.
      if (endColumn > firstColumn)
        TiffSwapRedBlue24(s + 3 * firstColumn, t + 3 * (x + firstColumn), static_cast<size_t>(endColumn - firstColumn));
      continue;
    }
    for (int j = firstColumn; j < endColumn; ++j) {
      const int column = x + j;
      switch (bits) {
        case 1: {
          const int bit = Bit(s, j) ^ (invert ? 1 : 0);
          // Black is drawn in either mode. White clears earlier black only in opaque mode, so
          // overlapping transparent pictures add up their black pixels.
          if (bit == 0) t[column >> 3] &= static_cast<uint8_t>(~(0x80 >> (column & 7)));
          else if (!transparent) t[column >> 3] |= static_cast<uint8_t>(0x80 >> (column & 7));
          break;
        }
        case 2: {
          const int shift = 6 - 2 * (j & 3), to = 6 - 2 * (column & 3);
          const int index = (s[j >> 2] >> shift) & 3;
          // A skipped pixel leaves what an earlier paste put there, or the background. An empty
          // table, as when no palette was given, makes no index transparent.
          if (transparent && m_transparentIndex.size() > static_cast<size_t>(index) && m_transparentIndex[index]) break;
          t[column >> 2] = static_cast<uint8_t>((t[column >> 2] & ~(3 << to)) | (index << to));
          break;
        }
        case 4: {
          const int index = Nibble(s, j);
          if (transparent && !m_transparentIndex.empty() && m_transparentIndex[index]) break;
          if (column & 1) t[column >> 1] = static_cast<uint8_t>((t[column >> 1] & 0xF0) | index);
          else t[column >> 1] = static_cast<uint8_t>((t[column >> 1] & 0x0F) | (index << 4));
          break;
        }
        case 8:
          if (transparent && !m_transparentIndex.empty() && m_transparentIndex[s[j]]) break;
          t[column] = s[j];
          break;
        case 16:
          if (transparent && s[2 * j] == 0xFF && s[2 * j + 1] == 0xFF) break;
          std::memcpy(t + 2 * column, s + 2 * j, 2);
          break;
        case 24: {
          const uint8_t* p = s + 3 * j;  // blue, green, red
          if (transparent && p[0] == 255 && p[1] == 255 && p[2] == 255) break;
          uint8_t* q = t + 3 * column;  // red, green, blue
          q[0] = p[2], q[1] = p[1], q[2] = p[0];
          break;
        }
        default: {
          const uint8_t* p = s + 4 * j;  // blue, green, red, alpha
          const int a = p[3];
          // Besides leaving the target alone, skipping alpha 0 guarantees a > 0 below, so the
          // combined alpha used as a divisor cannot be zero.
          if (a == 0 || (transparent && p[0] == 255 && p[1] == 255 && p[2] == 255)) break;
          uint8_t* q = t + 4 * column;  // red, green, blue, alpha
          // A target alpha of 0 means nothing visible is there yet, so the source colour is taken
          // unmixed and the white of the background does not show through.
          const int target = q[3];
          // The source covers its own share and the target keeps its part of the rest: 128 over
          // 128 gives 128 + 127 * 128 / 255 = 191. The result stays within 255.
          const int alpha = a + (255 - a) * target / 255;
          const uint8_t colour[3] = {p[2], p[1], p[0]};
          for (int c = 0; c < 3; ++c)
            q[c] = target == 0 ? colour[c]
                               : static_cast<uint8_t>(
                                     std::min(255, (colour[c] * a + q[c] * (255 - a) * target / alpha) / 255));
          q[3] = static_cast<uint8_t>(alpha);
          break;
        }
      }
    }
  }
  // Changes made in place are already in the store. The band buffer is scratch, so the store may
  // alter it while writing.
  return inPlace ? 1 : m_store->WriteConsuming(bandOffset, band, bandBytes);
}

// Halves until one side fits a tile, and does not count that size. 1000 x 800 gives 500 x 400 and
// then 250 x 200, so there are two levels: the full one and 500 x 400.
int OrvWTiff::PyramidLevelCount() const {
  if (m_explicitLevels > 0) return m_explicitLevels;
  int k = 0;
  while (((m_pyramidWidth - 1) >> k) + 1 > kTile && ((m_pyramidHeight - 1) >> k) + 1 > kTile) ++k;
  // A picture that fits one tile still gets its full level.
  return std::max(k, 1);
}

// Writes the levels in order, largest first, as one TIFF directory each; computed levels need the
// tiles the previous one left in the store. Both maps are keyed by level from 0 and may be null.
// Answers 1 when done, 0 on failure and -1 when cancelled.
int OrvWTiff::BuildPyramid(const std::map<int, int>* compression, const std::map<int, std::u16string>* pageNames,
                           QyProgress* progress) {
  if (!m_store || !m_tiff) return 0;
  const int levels = PyramidLevelCount();
  m_tileAreaBytes = TileAreaBytes(m_pyramidWidth, m_pyramidHeight);
  // The store has its full size before any level is built, so that what it
  // lends in place stays where it is.
  if (!m_store->Reserve(m_levelOffsets.back() + 2 * m_tileAreaBytes)) return 0;
  int depth = m_pyramidBits;
  std::vector<RGBQUAD> palette = m_palette;
  m_previousAcross = 0;
  for (int k = 0; k < levels; ++k) {
    const int sourceDepth = depth;
    // Copied before the palette changes: the pixels being reduced still carry indices into the
    // previous level's palette, while the tags describe the new one.
    const std::vector<RGBQUAD> sourcePalette = palette;
    // With pasted levels every level keeps the base depth and palette. Otherwise a 1-bit picture
    // goes to 16 greys, then 256 greys, then 24-bit colour, which needs no palette.
    if (k >= 1 && m_explicitLevels == 0) {
      depth = PromotedDepth(sourceDepth);
      if (sourceDepth == 1) palette = GreyPalette(16);
      else if (sourceDepth == 4) palette = GreyPalette(256);
      else if (sourceDepth == 8) palette.clear();
    }
    if (progress) progress->SetTextF(u"Fixup Level %d", k);
    const int result =
        WritePyramidLevel(k, levels, sourceDepth, depth, sourcePalette, palette, compression, pageNames, progress);
    if (result <= 0) return result;
  }
  return 1;
}

// Sets the tags of one level, then makes its tiles in one of three ways: copied from the store's
// rows (level 0 and pasted levels), reduced from the rows of level 0 (level 1), or reduced from
// four tiles of the previous level (level 2 on). The tags must come first, as libtiff needs them
// to encode tiles.
int OrvWTiff::WritePyramidLevel(int k, int levels, int sourceDepth, int depth, const std::vector<RGBQUAD>& sourcePalette,
                                const std::vector<RGBQUAD>& palette, const std::map<int, int>* compressionMap,
                                const std::map<int, std::u16string>* pageNames, QyProgress* progress) {
  TIFF* t = m_tiff;
  // Rounds up, so an odd last column or row keeps a pixel of its own: 1001 columns become 501.
  const int width = (m_pyramidWidth - 1) / (1 << k) + 1, height = (m_pyramidHeight - 1) / (1 << k) + 1;
  const uint16_t samples = depth == 24 ? 3 : depth == 32 ? 4 : 1;
  const uint16_t photometric = Photometric(depth, palette);
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width));
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height));
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(depth / samples));
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  if (depth == 32) {
    // Unassociated, because PasteImage stores colours that are not multiplied by their alpha.
    const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
  }
  if (photometric == PHOTOMETRIC_PALETTE) {
    const int size = 1 << depth;
    // libtiff reads 1 << depth entries from each array, whatever the palette's length; entries
    // beyond the palette stay black.
    std::vector<uint16_t> red(size, 0), green(size, 0), blue(size, 0);
    for (int i = 0; i < size && i < static_cast<int>(palette.size()); ++i) {
      // TIFF colour maps are 16 bits wide. The scaling amounts to a factor of 257, so 255 becomes
      // 65535 and 128 becomes 32896.
      red[i] = static_cast<uint16_t>(palette[i].rgbRed * 65535 / 255);
      green[i] = static_cast<uint16_t>(palette[i].rgbGreen * 65535 / 255);
      blue[i] = static_cast<uint16_t>(palette[i].rgbBlue * 65535 / 255);
    }
    TIFFSetField(t, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
  }
  // Depths 2 and 16 stay uncompressed. The caller's map is consulted for 4, 8, 24 and 32 bits,
  // with LZW where it has no usable entry.
  uint16_t compression = COMPRESSION_NONE;
  if (depth == 1) {
    compression = COMPRESSION_CCITTFAX4;
  } else if (depth == 4 || depth == 8 || depth == 24 || depth == 32) {
    compression = COMPRESSION_LZW;
    if (compressionMap) {
      auto entry = compressionMap->find(k);
      if (entry != compressionMap->end()) {
        int chosen = entry->second == COMPRESSION_OJPEG ? COMPRESSION_JPEG : entry->second;
        // JPEG holds no palette indices; an encoder libtiff lacks is no choice.
        if (chosen == COMPRESSION_JPEG && photometric == PHOTOMETRIC_PALETTE) chosen = COMPRESSION_LZW;
        if (TIFFIsCODECConfigured(static_cast<uint16_t>(chosen))) compression = static_cast<uint16_t>(chosen);
      }
    }
  }
  TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
  // The quality and the predictor belong to the codec, so libtiff accepts them only once the
  // compression has been set.
  if (compression == COMPRESSION_JPEG) TIFFSetField(t, TIFFTAG_JPEGQUALITY, kPyramidJpegQuality);
  // The predictor works on whole samples of 8 bits or more, which leaves out 4-bit levels.
  if (compression == COMPRESSION_LZW && depth >= 8) TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  TIFFSetField(t, TIFFTAG_SUBFILETYPE, k == 0 ? FILETYPE_PAGE : FILETYPE_REDUCEDIMAGE);
  TIFFSetField(t, TIFFTAG_PAGENUMBER, static_cast<uint16_t>(k + 1), static_cast<uint16_t>(levels));
  TIFFSetField(t, TIFFTAG_TILEWIDTH, static_cast<uint32_t>(kTile));
  TIFFSetField(t, TIFFTAG_TILELENGTH, static_cast<uint32_t>(kTile));

  GeoTiffWriteInfo info;
  info.PageName = GetTitle();
  // Level 1 gets the suffix _2, level 2 gets _3. A name from the caller's map replaces the whole
  // text.
  if (k >= 1) info.PageName += u"_" + [](int n) { std::u16string s; for (char c : std::to_string(n)) s += c; return s; }(k + 1);
  if (pageNames) {
    auto name = pageNames->find(k);
    if (name != pageNames->end()) info.PageName = name->second;
  }
  info.SetFromCoordInfo(this, width, height, 0);
  info.SetProjectedCodes(1);
  if (!WriteGeoTiffTags(t, &info, width, height, 0) && !info.PageName.empty()) {
    char text[1024] = {};
    QyWideToAnsiBuf(info.PageName.c_str(), text, sizeof text);
    TIFFSetField(t, TIFFTAG_PAGENAME, text);
  }

  const int across = (width - 1) / kTile + 1, down = (height - 1) / kTile + 1;
  // Rows inside a tile are packed without the store's row padding: 128 bytes at 4 bits, 768 at 24.
  // This is why the copies below go row by row.
  const size_t tileRowBytes = (static_cast<size_t>(depth) * kTile + 7) >> 3;
  const size_t tileBytes = tileRowBytes * kTile;
  const size_t sourceTileRowBytes = (static_cast<size_t>(sourceDepth) * kTile + 7) >> 3;
  const size_t sourceTileBytes = sourceTileRowBytes * kTile;
  const uint64_t areaBase = m_levelOffsets.back();
  // The two tile areas swap roles at each level: level 1 writes area 1, level 2 reads area 1 and
  // writes area 0. A level thus does not overwrite tiles it still has to read.
  const uint64_t writeArea = areaBase + static_cast<uint64_t>(k & 1) * m_tileAreaBytes;
  const uint64_t readArea = areaBase + static_cast<uint64_t>((k + 1) & 1) * m_tileAreaBytes;
  const bool direct = m_explicitLevels > 0 || k == 0;
  // Level 1 is made from the rows of level 0; the tiles of computed levels
  // from 1 on feed the next level.
  const bool keepTiles = m_explicitLevels == 0 && k >= 1 && k + 1 < levels;
  const int storeLevel = m_explicitLevels > 0 ? k : 0;
  // Stored levels round down where the written size rounds up. A height of 513 gives level 1 256
  // stored rows but 257 written ones; the difference comes from the fill.
  const int storeWidth = m_pyramidWidth >> storeLevel, storeHeight = m_pyramidHeight >> storeLevel;
  const uint64_t storeRowBytes = RowBytes(static_cast<uint64_t>(storeWidth), m_pyramidBits);
  // Once the depth has been promoted the base background index has no meaning; 255 is white in the
  // grey palettes and in 24 bits.
  const uint8_t fill = static_cast<uint8_t>(depth == m_pyramidBits ? m_background : 255);

  std::vector<uint8_t> tile(tileBytes), bandCopy, top, bottom, sources;
  const uint8_t* band = nullptr;
  bool cancelled = false;
  for (int l = 0; l < down && !cancelled; ++l) {
    // The rows of the level above (or of the level itself) that this row of
    // tiles is made from, read at once.
    int bandFirst = 0, bandRows = 0;
    if (direct || k == 1) {
      const int span = direct ? kTile : 2 * kTile;
      bandFirst = l * span;
      // Becomes 0 for a row of tiles that lies wholly in the rounding difference between stored
      // and written height; its tiles then keep the fill.
      bandRows = std::max(0, std::min(span, storeHeight - bandFirst));
      const uint64_t bandOffset = m_levelOffsets[storeLevel] + static_cast<uint64_t>(bandFirst) * storeRowBytes;
      const size_t bandBytes = static_cast<size_t>(storeRowBytes) * bandRows;
      band = bandRows > 0 ? m_store->Span(bandOffset, bandBytes) : nullptr;
      if (!band) {
        bandCopy.resize(bandBytes);
        if (bandRows > 0 && !m_store->Read(bandOffset, bandCopy.data(), bandBytes)) return 0;
        band = bandCopy.data();
      }
    }
    for (int m = 0; m < across; ++m) {
      // Tiles wholly inside the level are overwritten whole; the others start
      // from the background.
      const bool inner = direct && (m + 1) * kTile <= storeWidth && (l + 1) * kTile <= storeHeight;
      if (!inner) {
        std::fill(tile.begin(), tile.end(), fill);
        if (depth == 32)
          for (size_t i = 3; i < tile.size(); i += 4) tile[i] = 0;
      }
      if (direct) {
        const uint64_t from = static_cast<uint64_t>(m) * tileRowBytes;
        // The last tile may get less than a full row. For 1000 columns at 24 bits, tile 3 starts
        // at byte 2304 and takes the remaining 696 bytes, 232 pixels; the rest keeps the fill.
        const size_t count = from < storeRowBytes ? static_cast<size_t>(std::min<uint64_t>(tileRowBytes, storeRowBytes - from)) : 0;
        for (int n = 0; n < bandRows && count > 0; ++n)
          std::memcpy(tile.data() + n * tileRowBytes, band + n * storeRowBytes + from, count);
      } else if (k == 1) {
        const size_t pairBytes = 2 * sourceTileRowBytes;
        const uint64_t from = static_cast<uint64_t>(m) * pairBytes;
        const size_t count = from < storeRowBytes ? static_cast<size_t>(std::min<uint64_t>(pairBytes, storeRowBytes - from)) : 0;
        // Set once per tile: each row overwrites the same first count bytes, so the padding behind
        // them lasts through all rows.
        top.assign(pairBytes, static_cast<uint8_t>(m_background));
        bottom.assign(pairBytes, static_cast<uint8_t>(m_background));
        for (int n = 0; n < kTile; ++n) {
          const int first = 2 * n;
          if (first >= bandRows) break;
          // An odd last row is paired with itself. With 801 rows, row 800 alone makes row 400 of
          // level 1.
          const int second = first + 1 < bandRows ? first + 1 : first;
          const uint8_t* upper = band + first * storeRowBytes + from;
          const uint8_t* lower = band + second * storeRowBytes + from;
          // Pairs cut by the level's right edge are padded with the background.
          if (count < pairBytes) {
            std::memcpy(top.data(), upper, count);
            std::memcpy(bottom.data(), lower, count);
            upper = top.data(), lower = bottom.data();
          }
          ReduceRow(upper, lower, kTile, sourceDepth, depth, sourcePalette, tile.data() + n * tileRowBytes);
        }
      } else {
        const int pa = m_previousAcross;
        // Tiles are numbered row by row. With four tiles across in the previous level, tile (m =
        // 1, l = 1) is made from tiles 10, 11, 14 and 15.
        const uint64_t i = static_cast<uint64_t>(2 * l) * pa + 2 * m;
        const uint64_t indices[4] = {i, i + 1, i + pa, i + pa + 1};
        const uint8_t* quarter[4];
        // Sized for all four tiles before the loop, because pointers into it are kept and a later
        // resize could move them.
        sources.resize(4 * sourceTileBytes);
        // Tiles beyond the previous level may lie past the store's end: it
        // grows before any of its bytes are lent.
        if (!m_store->Reserve(readArea + (indices[3] + 1) * sourceTileBytes)) return 0;
        for (int q = 0; q < 4; ++q) {
          const uint64_t offset = readArea + indices[q] * sourceTileBytes;
          quarter[q] = m_store->Span(offset, sourceTileBytes);
          if (quarter[q]) continue;
          if (!m_store->Read(offset, sources.data() + q * sourceTileBytes, sourceTileBytes)) return 0;
          quarter[q] = sources.data() + q * sourceTileBytes;
        }
        top.resize(2 * sourceTileRowBytes);
        bottom.resize(2 * sourceTileRowBytes);
        for (int n = 0; n < kTile; ++n) {
          const int half = n < kTile / 2 ? 0 : 2;  // top or bottom pair of tiles
          // Target row 0 comes from rows 0 and 1 of the upper tiles, row 130 from rows 4 and 5 of
          // the lower ones. As r is even, r + 1 stays inside the tile.
          const int r = (2 * n) % kTile;
          const uint8_t* left = quarter[half];
          const uint8_t* right = quarter[half + 1];
          // Left and right tile rows are joined into one row of 512 pixels, the 2 x kTile pixels
          // that ReduceRow expects.
          std::memcpy(top.data(), left + r * sourceTileRowBytes, sourceTileRowBytes);
          std::memcpy(top.data() + sourceTileRowBytes, right + r * sourceTileRowBytes, sourceTileRowBytes);
          std::memcpy(bottom.data(), left + (r + 1) * sourceTileRowBytes, sourceTileRowBytes);
          std::memcpy(bottom.data() + sourceTileRowBytes, right + (r + 1) * sourceTileRowBytes, sourceTileRowBytes);
          ReduceRow(top.data(), bottom.data(), kTile, sourceDepth, depth, sourcePalette, tile.data() + n * tileRowBytes);
        }
      }
      const uint32_t index = static_cast<uint32_t>(l * across + m);
      if (TIFFWriteEncodedTile(t, index, tile.data(), static_cast<tmsize_t>(tileBytes)) < 0) return 0;
      // Comes after the TIFF write because the store may change the tile's bytes. Tiles are kept
      // for computed levels alone, and those refill the tile on each pass.
      if (keepTiles &&
          !m_store->WriteConsuming(writeArea + static_cast<uint64_t>(index) * tileBytes, tile.data(), tileBytes))
        return 0;
    }
    if (progress) {
      if (direct || k == 1) progress->SetProgress(static_cast<int64_t>(l) * across, static_cast<int64_t>(across) * down);
      else progress->SetProgress(l, down);
      // Looked at once per row of tiles. After a cancel the directory is still written with the
      // tiles made so far, and the caller gets -1.
      cancelled = progress->IsCancelled() != 0;
    }
  }
  // Closes this level's directory; the tags set for the next level then go into a new one.
  if (!TIFFWriteDirectory(t)) return 0;
  TIFFFlush(t);
  // The next level needs this count to find its four source tiles.
  m_previousAcross = across;
  return cancelled ? -1 : 1;
}
