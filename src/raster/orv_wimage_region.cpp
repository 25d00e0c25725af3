// Regions of a tiled image store: the rectangle clipped and mapped to the
// level, the region bitmap (header, palette, rows bottom-up) filled from the
// tiles that meet it, each tile from the cache or read and decoded from the
// store (zlib, JPEG either way up, PNG, CCITT Group 4); prefetching.
#include <algorithm>
#include <cstring>

#include "foundation/qy_zlib_stream.h"
#include "graphics/qy_g4_codec.h"
#include "raster/orv_image_jpeg.h"
#include "raster/orv_image_png.h"
#include "raster/orv_wimage.h"

namespace {

// The 512 MiB and 3 GiB limits apply to the pixel bytes alone, without header and palette. Both
// are below 4 GiB, so an accepted size fits the 32-bit biSizeImage. A 12,000 x 12,000 region at 32
// bits takes 576,000,000 bytes and so passes only with kWImageLargeRegion.
constexpr uint64_t kMaxRegionBytes = 0x20000000;
constexpr uint64_t kMaxLargeRegionBytes = 0xC0000000;

// The depth comes from the level descriptor in the store and may be any 7-bit number. This test
// must come before the palette size is worked out and before pixels are copied: the copying code
// knows only whole bytes per pixel, or 1 and 4 bits.
bool IsCopyableDepth(int bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// The G4 decoder's byte source over a tile's bytes.
class BytesIo : public QyG4Codec::Io {
 public:
  // Keeps a reference, not a copy, so the vector must outlive this object; in DecodeTile it does.
  explicit BytesIo(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  unsigned Read(uint8_t* buffer, unsigned count) override {
    // A request past the end is cut to what is left, and 0 is returned once all bytes are used up.
    const size_t n = std::min<size_t>(count, bytes_.size() - at_);
    std::memcpy(buffer, bytes_.data() + at_, n);
    at_ += n;
    return static_cast<unsigned>(n);
  }
  bool Write(const uint8_t*, unsigned) override { return false; }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t at_ = 0;
};

// The pixel at column x of a 1- or 4-bit row.
int SubBytePixel(const uint8_t* row, int64_t x, int bits) {
  // The leftmost pixel sits in the highest bits. For 4 bits, x = 4 gives bit 16, so byte 2 with
  // shift 4 (the high half), and x = 5 gives the same byte with shift 0.
  const int64_t bit = x * bits;
  return (row[bit >> 3] >> (8 - bits - (bit & 7))) & ((1 << bits) - 1);
}

// Changes only the bits of the one pixel. Two tiles can meet inside one byte of the region's row,
// and the pixels written from the first must survive the second.
void SetSubBytePixel(uint8_t* row, int64_t x, int bits, int value) {
  const int64_t bit = x * bits;
  const int shift = static_cast<int>(8 - bits - (bit & 7));
  const int mask = ((1 << bits) - 1) << shift;
  row[bit >> 3] = static_cast<uint8_t>((row[bit >> 3] & ~mask) | ((value << shift) & mask));
}

}  // namespace

bool OrvWImage::MapRect(int32_t* rect, int level, unsigned flags, int32_t* mapped) const {
  // Leaves the caller's rect as it is, so mapped may hold negative corners or corners beyond the
  // level; FillRegion passes over those parts. Division rounds towards zero where a shift would
  // round down: -5 at level 2 becomes -1, not -2.
  if (flags & kWImageUnclipped) {
    const int32_t divisor = 1 << level;
    for (int i = 0; i < 4; ++i) mapped[i] = rect[i] / divisor;
    return mapped[0] <= mapped[2] && mapped[1] <= mapped[3];
  }
  if (rect[0] < 0) rect[0] = 0;
  else if (rect[0] >= m_width || rect[0] >= rect[2]) return false;
  if (rect[2] >= m_width) rect[2] = m_width - 1;
  if (rect[1] < 0) rect[1] = 0;
  else if (rect[1] >= m_height || rect[1] >= rect[3]) return false;
  if (rect[3] >= m_height) rect[3] = m_height - 1;
  // Catches a rectangle wholly to the left of or above the image: x from -9 to -3 has become 0 to
  // -3 by now.
  if (rect[2] < rect[0] || rect[3] < rect[1]) return false;
  // Both corners are inclusive and not negative here. At level 3, x from 1000 to 1999 becomes 125
  // to 249.
  for (int i = 0; i < 4; ++i) mapped[i] = rect[i] >> level;
  return true;
}

PackedDib* OrvWImage::RegionBlock(uint64_t bytes, unsigned flags) {
  if (flags & kWImageOwnBlock) return QyDibAlloc(bytes);
  // The shared buffer is replaced only when it is too small, and its old contents are not kept. A
  // bitmap returned by an earlier call is therefore overwritten or freed by the next one.
  if (m_outputBytes < bytes) {
    QyDibFree(m_output);
    // Zeroed before the allocation, so that after a failure the recorded size agrees with the null
    // buffer and the next call tries again.
    m_outputBytes = 0;
    m_output = QyDibAlloc(bytes);
    if (m_output == nullptr) return nullptr;
    m_outputBytes = bytes;
  }
  return m_output;
}

// Works in a fixed order: level, mapped rectangle, depth, size limit, block, header, palette,
// background, tiles. The caller's rect may already have been clipped when a later step returns
// null.
PackedDib* OrvWImage::ReadRegion(int32_t* rect, double scale, unsigned flags, uint32_t ink) {
  if (rect == nullptr || m_width <= 0 || m_height <= 0) return nullptr;
  const int level = ChooseLevel(scale, flags);
  int32_t r[4];
  if (!MapRect(rect, level, flags, r)) return nullptr;
  const int bits = GetLevelBits(level);
  if (!IsCopyableDepth(bits)) return nullptr;
  const bool grey = IsGreyLevel(level);
  // Above 8 bits there is no palette. A grey level gets its full ramp, 2 to the power of its
  // depth. Otherwise the header's colour count is clamped, because m_palette holds 256 entries of
  // 4 bytes.
  const int entries = bits >= 9 ? 0 : grey ? 1 << bits : std::clamp(m_colorsUsed, 0, 256);
  // Worked out in 64 bits because unclipped corners can lie far enough apart to overflow 32.
  const int64_t width = static_cast<int64_t>(r[2]) - r[0] + 1, height = static_cast<int64_t>(r[3]) - r[1] + 1;
  const uint64_t rowBytes = QyDibStride(static_cast<uint64_t>(width) * static_cast<uint64_t>(bits));
  const uint64_t pixelBytes = rowBytes * static_cast<uint64_t>(height);
  if (pixelBytes > ((flags & kWImageLargeRegion) ? kMaxLargeRegionBytes : kMaxRegionBytes)) return nullptr;
  PackedDib* dib = RegionBlock(kDibHeaderSize + 4u * static_cast<uint64_t>(entries) + pixelBytes, flags);
  if (dib == nullptr) return nullptr;
  *dib = BITMAPINFOHEADER{};
  dib->biSize = kDibHeaderSize;
  dib->biWidth = static_cast<int32_t>(width);
  dib->biHeight = static_cast<int32_t>(height);
  dib->biPlanes = 1;
  dib->biBitCount = static_cast<uint16_t>(bits);
  dib->biSizeImage = static_cast<uint32_t>(pixelBytes);
  dib->biClrUsed = static_cast<uint32_t>(entries);
  uint8_t* table = QyDibColorTable(dib);
  if (grey) {
    // Divisor of the ramp from ink to white. With 16 entries and a channel of 55, entry 5 is 55 +
    // 5 * 200 / 15 = 121.
    const int d = entries == 16 ? 15 : 255;
    // The ink has red in its low byte, while palette entries are stored blue, green, red, zero;
    // hence the reversed order.
    const int channel[3] = {static_cast<int>((ink >> 16) & 0xFF), static_cast<int>((ink >> 8) & 0xFF),
                            static_cast<int>(ink & 0xFF)};
    for (int i = 0; i < entries; ++i) {
      for (int c = 0; c < 3; ++c) table[4 * i + c] = static_cast<uint8_t>(channel[c] + i * (255 - channel[c]) / d);
      table[4 * i + 3] = 0;
    }
    // Needed for 1-bit levels, whose second entry would otherwise be only one 255th of the way to
    // white. With 16 or 256 entries the ramp already ends at 255.
    if (entries > 0) std::memset(table + 4 * (entries - 1), 255, 3);
  } else {
    std::memcpy(table, m_palette, 4u * static_cast<size_t>(entries));
  }
  uint8_t* pixels = QyDibBits(dib);
  // Only an unclipped region can reach outside the image. A clipped one is wholly covered by
  // tiles, missing ones included, so nothing old in the shared buffer shows through.
  if (flags & kWImageUnclipped) {
    if (bits == 32) {
      for (uint64_t i = 0; i + 3 < pixelBytes; i += 4) pixels[i] = pixels[i + 1] = pixels[i + 2] = 255, pixels[i + 3] = 0;
    } else if (bits > 8 || grey) {
      // For a grey level, bytes of 255 select the last palette entry at each palette depth, and
      // that entry is white.
      std::memset(pixels, 255, pixelBytes);
    } else {
      // With an ordinary palette, white may stand anywhere or be absent, so the entry with the
      // largest channel sum is used; among equals the first wins.
      int brightest = 0, best = -1;
      for (int i = 0; i < entries; ++i) {
        const int sum = table[4 * i] + table[4 * i + 1] + table[4 * i + 2];
        if (sum > best) best = sum, brightest = i;
      }
      // Spreads the index over a whole byte so that memset can write it: index 9 at 4 bits becomes
      // 0x99.
      uint8_t byte = static_cast<uint8_t>(brightest);
      if (bits == 1) byte = brightest & 1 ? 0xFF : 0;
      else if (bits == 4) byte = static_cast<uint8_t>((brightest & 0xF) * 0x11);
      std::memset(pixels, byte, pixelBytes);
    }
  }
  if (!FillRegion(dib, level, r)) {
    // Only a caller's block is freed here; the shared buffer still belongs to the object.
    if (flags & kWImageOwnBlock) QyDibFree(dib);
    return nullptr;
  }
  return dib;
}

int OrvWImage::FillRegion(PackedDib* bitmap, int level, const int32_t* r) {
  const int bits = GetLevelBits(level);
  // The copying below trusts that bitmap and level have the same depth, and m_index[level] needs a
  // level the index really has.
  if (m_width <= 0 || m_height <= 0 || bitmap->biBitCount != bits || level >= GetIndexLevelCount()) return 0;
  // A new stamp for this request. Eviction spares the tiles that carry it, so loading one tile
  // cannot push out another of the same region.
  ++m_clock;
  // Rounds up: a width of 1000 at level 3 gives (999 >> 3) + 1 = 125. The last column therefore
  // agrees with the shift in MapRect.
  const int64_t levelWidth = ((static_cast<int64_t>(m_width) - 1) >> level) + 1;
  const int64_t levelHeight = ((static_cast<int64_t>(m_height) - 1) >> level) + 1;
  const int64_t across = (levelWidth - 1) / m_tileWidth + 1, down = (levelHeight - 1) / m_tileHeight + 1;
  const uint32_t tileStride = QyDibStride(static_cast<uint64_t>(m_tileWidth) * bits);
  const uint32_t stride = QyDibHeaderStride(*bitmap);
  const int64_t bitmapHeight = bitmap->biHeight;
  uint8_t* rows = QyDibBits(bitmap);
  std::vector<uint8_t> tile;
  // Division rounds towards zero, so a corner at -5 starts at tile 0, while one at -300 with
  // 256-pixel tiles starts at tile -1, which the loop skips.
  const int64_t firstColumn = r[0] / m_tileWidth, lastColumn = r[2] / m_tileWidth;
  const int64_t firstRow = r[1] / m_tileHeight, lastRow = r[3] / m_tileHeight;
  for (int64_t tr = firstRow; tr <= lastRow; ++tr) {
    for (int64_t tc = firstColumn; tc <= lastColumn; ++tc) {
      if (tc < 0 || tr < 0 || tc >= across || tr >= down) continue;
      // Tiles are numbered row by row, with the level's own count across as the row length.
      GetTile(static_cast<int>(tr * across + tc), level, &tile);
      const int64_t tx = tc * m_tileWidth, ty = tr * m_tileHeight;
      // The tile, the region and the level's edge together limit the span. With a level width of
      // 1000 and 256-pixel tiles, column 3 starts at 768 and stops at 999, not 1023, so an edge
      // tile's padding is not copied over the background.
      const int64_t x1 = std::max<int64_t>(r[0], tx), x2 = std::min({static_cast<int64_t>(r[2]), tx + m_tileWidth - 1, levelWidth - 1});
      const int64_t y1 = std::max<int64_t>(r[1], ty), y2 = std::min({static_cast<int64_t>(r[3]), ty + m_tileHeight - 1, levelHeight - 1});
      for (int64_t y = y1; y <= y2; ++y) {
        const uint8_t* from = tile.data() + (y - ty) * tileStride;
        // Tile rows run top-down and the bitmap's bottom-up: in a region 100 rows high, the top
        // row goes to memory row 99.
        uint8_t* to = rows + (bitmapHeight - 1 - (y - r[1])) * stride;
        if (bits >= 8) {
          const int bytes = bits / 8;
          std::memcpy(to + (x1 - r[0]) * bytes, from + (x1 - tx) * bytes, static_cast<size_t>((x2 - x1 + 1) * bytes));
        } else {
          // Goes pixel by pixel because a column may sit at different bit positions in tile and
          // region.
          for (int64_t x = x1; x <= x2; ++x) SetSubBytePixel(to, x - r[0], bits, SubBytePixel(from, x - tx, bits));
        }
      }
    }
  }
  // Trims only after the last tile, since tiles of the current request cannot be evicted while it
  // runs and may have taken the cache over its limit.
  TrimCache();
  return 1;
}

// The header's fill byte counts only up to 8 bits; deeper levels get 255. A tile absent from the
// index also gets a fourth byte of 0 in 32-bit images that are not CMYK, whereas an unreadable one
// (missing = false) keeps 255 there.
void OrvWImage::FillMissing(int level, std::vector<uint8_t>* buffer, bool missing) const {
  const int bits = GetLevelBits(level);
  std::fill(buffer->begin(), buffer->end(), bits <= 8 ? m_fillByte : uint8_t{255});
  if (missing && bits == 32 && m_cmyk == 0)
    for (size_t i = 3; i < buffer->size(); i += 4) (*buffer)[i] = 0;
}

void OrvWImage::GetTile(int index, int level, std::vector<uint8_t>* buffer) {
  const size_t size = static_cast<size_t>(TileBufferBytes(level));
  buffer->assign(size, 0);
  const std::vector<WImageTileEntry>& tiles = m_index[level];
  // A level with fewer tiles than its size asks for has the rest missing.
  if (index < 0 || static_cast<size_t>(index) >= tiles.size() || tiles[index].storedLength <= 0) {
    FillMissing(level, buffer, true);
    return;
  }
  {
    // The lock covers only the lookup and the copy, not reading or decoding. The bytes are copied
    // out because the entry may be evicted once the lock is released.
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = m_cache.find(TileKey(index, level));
    // A damaged header's tile counts can make keys of two levels meet: an
    // entry of another size is not this tile.
    if (it != m_cache.end() && it->second.bytes.size() == size) {
      it->second.stamp = m_clock;
      std::memcpy(buffer->data(), it->second.bytes.data(), size);
      return;
    }
  }
  if (!LoadTile(tiles[index], level, buffer)) {
    // Wipes whatever a failed decode left behind. The fill is not cached, so the next request
    // tries the tile again.
    buffer->assign(size, 0);
    FillMissing(level, buffer, false);
    return;
  }
  CacheInsert(index, level, *buffer, true);
}

// Callers pass only tiles with a storedLength above 0, so the casts to unsigned types below keep
// their value. False means unreadable, and the buffer may then be partly written.
bool OrvWImage::LoadTile(const WImageTileEntry& tile, int level, std::vector<uint8_t>* buffer) {
  const size_t size = static_cast<size_t>(TileBufferBytes(level));
  // A tile that runs past the end of the file is a short read.
  if (tile.offset < 0 || static_cast<uint64_t>(tile.offset) + static_cast<uint64_t>(tile.storedLength) > m_fileLength)
    return false;
  // The lengths alone tell raw from compressed: 65,536 stored bytes for a raw length of 65,536 are
  // copied as they are, 9,000 are decoded.
  if (tile.storedLength >= tile.rawLength) {
    // A raw tile: its first tile-size bytes; a shorter one leaves fill after it.
    const uint32_t take = static_cast<uint32_t>(std::min<size_t>(static_cast<size_t>(tile.storedLength), size));
    FillMissing(level, buffer, false);
    return ReadBytes(tile.offset, buffer->data(), take);
  }
  // A compressed tile is shorter than its raw size, which is the tile's.
  if (static_cast<size_t>(tile.storedLength) > size) return false;
  std::vector<uint8_t> bytes(static_cast<size_t>(tile.storedLength));
  if (!ReadBytes(tile.offset, bytes.data(), static_cast<uint32_t>(bytes.size()))) return false;
  return DecodeTile(CompressionOf(level), std::move(bytes), level, buffer);
}

// Expects buffer already sized to one tile and keeps that size. After false its contents mean
// nothing, and GetTile replaces them with fill.
bool OrvWImage::DecodeTile(int code, std::vector<uint8_t> bytes, int level, std::vector<uint8_t>* buffer) {
  const int bits = GetLevelBits(level);
  const size_t size = buffer->size();
  switch (code) {
    case kWImageZlib:
    case kWImageZlibAlt: {
      // Filled first, so bytes that inflating does not write hold the fill value.
      FillMissing(level, buffer, false);
      int status = -1;
      QyInflateBuffer(bytes.data(), static_cast<int64_t>(bytes.size()), buffer->data(), static_cast<int64_t>(size),
                      nullptr, &status);
      return status == 0;
    }
    case kWImageG4: {
      // Group 4 codes black-and-white rows only, so another depth cannot be such a tile.
      if (bits != 1) return false;
      BytesIo io(bytes);
      QyG4Codec codec(&io, m_tileWidth, m_tileHeight);
      return codec.DecodeRows(buffer->data(), nullptr) == kQyG4Done;
    }
    case kWImageJpegBottomUp:
    case kWImageJpeg:
    case kWImagePng: {
      PackedDib* dib = nullptr;
      if (code == kWImagePng) {
        PngReadResult result;
        dib = PngDecodeMemory(bytes.data(), bytes.size(), &result);
      } else {
        JpegReadResult result;
        dib = JpegDecodeMemory(bytes.data(), bytes.size(), &result);
      }
      if (dib == nullptr) return false;
      // Only a picture of the tile's size and depth is the tile.
      const bool fits = dib->biWidth == m_tileWidth && std::abs(dib->biHeight) == m_tileHeight && dib->biBitCount == bits;
      // With width and depth equal, the picture's stride is the tile's too, and the copy stays
      // inside the buffer. A misfit skips the copy but still reaches QyDibFree.
      if (fits) {
        const uint32_t stride = QyDibHeaderStride(*dib);
        const uint8_t* rows = QyDibBits(dib);
        // Memory row 0 is the picture's bottom row (its top for a top-down
        // picture); tile rows run top-down.
        const bool bottomUp = dib->biHeight > 0;
        for (int32_t y = 0; y < m_tileHeight; ++y) {
          // The two flips can cancel out. With 256 rows, y = 0 of kWImageJpegBottomUp is picture
          // row 255, which is memory row 0 of a bottom-up bitmap; for the other codes it is
          // picture row 0, memory row 255.
          const int32_t pictureRow = code == kWImageJpegBottomUp ? m_tileHeight - 1 - y : y;
          const int32_t memoryRow = bottomUp ? m_tileHeight - 1 - pictureRow : pictureRow;
          std::memcpy(buffer->data() + static_cast<size_t>(y) * stride, rows + static_cast<size_t>(memoryRow) * stride,
                      stride);
        }
      }
      QyDibFree(dib);
      return fits;
    }
    // kWImageUndecodable and unknown codes end here, and the tile then reads as fill.
    default:
      return false;
  }
}

void OrvWImage::Prefetch(const int32_t* rect, double scale, unsigned flags) {
  if (rect == nullptr || m_width <= 0 || m_height <= 0) return;
  const int level = ChooseLevel(scale, flags);
  // Works on a copy, so the caller's rectangle is not clipped. Dropping kWImageUnclipped below
  // keeps the mapped corners inside the level, and no negative tile numbers arise.
  int32_t clipped[4] = {rect[0], rect[1], rect[2], rect[3]};
  int32_t r[4];
  if (!MapRect(clipped, level, flags & ~kWImageUnclipped, r) || level >= GetIndexLevelCount()) return;
  if (!IsCopyableDepth(GetLevelBits(level))) return;
  ++m_clock;
  const int64_t levelWidth = ((static_cast<int64_t>(m_width) - 1) >> level) + 1;
  const int64_t levelHeight = ((static_cast<int64_t>(m_height) - 1) >> level) + 1;
  // Must match the numbering in FillRegion; otherwise tiles would be cached under indexes that
  // ReadRegion does not ask for.
  const int64_t across = (levelWidth - 1) / m_tileWidth + 1, down = (levelHeight - 1) / m_tileHeight + 1;
  const std::vector<WImageTileEntry>& tiles = m_index[level];
  std::vector<uint8_t> buffer;
  for (int64_t tr = r[1] / m_tileHeight; tr <= r[3] / m_tileHeight && tr < down; ++tr) {
    for (int64_t tc = r[0] / m_tileWidth; tc <= r[2] / m_tileWidth && tc < across; ++tc) {
      const int64_t index = tr * across + tc;
      if (static_cast<size_t>(index) >= tiles.size() || tiles[index].storedLength <= 0) continue;
      if (IsTileCached(static_cast<int>(index), level)) continue;
      buffer.assign(static_cast<size_t>(TileBufferBytes(level)), 0);
      // A tile that fails to load is passed over without a report; ReadRegion will try it again.
      // The false argument leaves out eviction.
      if (LoadTile(tiles[index], level, &buffer)) CacheInsert(static_cast<int>(index), level, buffer, false);
    }
  }
}
