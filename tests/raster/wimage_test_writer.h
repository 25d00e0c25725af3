// A small writer of tiled image stores (".wnai") for the tests, written from
// the file layout with its own byte offsets (not the reader's constants):
// the 3,324-byte header, the title, the level index and the tiles of each
// level picture, raw or coded by the level's compression code (zlib through
// zlib itself, JPEG and PNG through the raster module's encoders, CCITT
// Group 4 through the graphics module's coder).
#pragma once
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "crs/coord_info.h"
#include "graphics/packed_dib.h"
#include "graphics/qy_g4_codec.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image.h"
#include "raster/orv_image_jpeg.h"
#include "raster/orv_image_png.h"

namespace wimage_test {

// Turns a described pyramid of pictures into the bytes of a store. Build first cuts every level
// into tiles and stores each as modeOf asks: as it is, coded, with no bytes at all, or as filler
// no coder made. Only when all lengths are known can it work out the offsets, so the header and
// index are made after the tiles. The result also says where each index entry lies, so a caller
// can alter a single entry before saving the bytes.
enum class TileMode { kRaw, kCoded, kMissing, kGarbage };

// The level pictures are borrowed: they must outlive the call of Build, and each must have the
// size and depth its level calls for. There can be at most 16 levels, one for each descriptor
// byte.
struct Store {
  int width = 0, height = 0, bits = 24, colorsUsed = 0;
  uint8_t palette[1024] = {};
  int tileWidth = 64, tileHeight = 64;
  // Other values go into the header only; Build still cuts the tiles by the real size, so the two
  // can be made to disagree.
  int tileColumns = -1, tileRows = -1;  // -1: level 0's tiles across and down
  int headerLevelCount = -1;            // -1: the number of level pictures
  uint8_t compression = 0, compression1Bit = 0, cmyk = 0, fill = 255;
  // One byte a level: 0 means the store's own depth, otherwise the low seven bits are the depth
  // and 0x80 marks a grey level. 0x88 is thus 8 bits, grey.
  uint8_t descriptors[16] = {};
  CoordBlock coord{};
  std::u16string title;
  // Level L's picture, ((width - 1) >> L) + 1 wide, at the level's depth.
  std::vector<const PackedDib*> levels;
  // The index counts tiles row by row within the level, starting at 0.
  std::function<TileMode(int level, int index)> modeOf = [](int, int) { return TileMode::kRaw; };
  std::string scratch;  // a folder for the PNG coder's file
};

// An index entry holds the stored length (4 bytes), the raw length (4) and the tile's offset (8).
// The positions in entryAt count from the start of `bytes`, so a tile's offset field is at its
// entry plus 8.
struct Written {
  std::vector<uint8_t> bytes;
  int64_t indexOffset = 0;
  // Per level, the byte offset of each tile's 16-byte index entry.
  std::vector<std::vector<int64_t>> entryAt;
};

// Low byte first, whatever the machine's own order. The buffer must already reach at + 4, and a
// value wider than 32 bits keeps only its low half.
inline void Put32(std::vector<uint8_t>& b, size_t at, int64_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i));
}
inline void Put64(std::vector<uint8_t>& b, size_t at, int64_t v) {
  for (int i = 0; i < 8; ++i) b[at + i] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i));
}
// Starts at the highest byte, so that the first byte read ends up on top; this undoes Put64.
inline int64_t Get64(const std::vector<uint8_t>& b, size_t at) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | b[at + i];
  return static_cast<int64_t>(v);
}

inline int LevelBits(const Store& s, int level) {
  return s.descriptors[level] == 0 ? s.bits : s.descriptors[level] & 0x7F;
}

// For pixels of at most 8 bits, the leftmost in the high bits of its byte. With 4 bits, x = 3
// starts at bit 12: byte 1, shift 0, the low half.
inline int Pixel(const uint8_t* row, int x, int bits) {
  const int bit = x * bits;
  return (row[bit >> 3] >> (8 - bits - (bit & 7))) & ((1 << bits) - 1);
}

// Tile (tc, tr) of a level picture: tile rows top-down, padded with 0.
inline std::vector<uint8_t> TileRows(const Store& s, const PackedDib* level, int tc, int tr, int bits) {
  const uint32_t tileStride = QyDibStride(static_cast<uint64_t>(s.tileWidth) * bits);
  std::vector<uint8_t> tile(static_cast<size_t>(tileStride) * s.tileHeight, 0);
  const int w = level->biWidth, h = level->biHeight;
  const uint32_t stride = QyDibHeaderStride(*level);
  for (int y = 0; y < s.tileHeight; ++y) {
    const int ly = tr * s.tileHeight + y;
    // Rows and columns past the picture's edge are left at the 0 the tile was filled with.
    if (ly >= h) break;
    // The picture's rows lie bottom-up in memory, so its top row, ly = 0, is memory row h - 1.
    const uint8_t* from = QyDibBits(level) + static_cast<size_t>(h - 1 - ly) * stride;
    uint8_t* to = tile.data() + static_cast<size_t>(y) * tileStride;
    for (int x = 0; x < s.tileWidth; ++x) {
      const int lx = tc * s.tileWidth + x;
      if (lx >= w) break;
      if (bits >= 8) {
        std::memcpy(to + x * (bits / 8), from + lx * (bits / 8), bits / 8);
      } else {
        const int bit = x * bits;
        // OR is enough to set the pixel because the tile starts as zeros and each pixel is written
        // once.
        to[bit >> 3] |= static_cast<uint8_t>(Pixel(from, lx, bits) << (8 - bits - (bit & 7)));
      }
    }
  }
  return tile;
}

// The tile as a packed picture, its top row first in the picture or (upside
// down) its bottom row first.
inline PackedDib* TilePicture(const Store& s, const std::vector<uint8_t>& tile, int bits, bool upsideDown,
                              const uint8_t* palette, int entries) {
  // The caller owns the returned picture. Its rows must be as long as the tile's, since whole
  // strides are copied below.
  PackedDib* dib = OrvAllocDib(s.tileWidth, s.tileHeight, bits, entries);
  std::memcpy(QyDibColorTable(dib), palette, 4u * entries);
  const uint32_t stride = QyDibHeaderStride(*dib);
  for (int y = 0; y < s.tileHeight; ++y) {
    // In a bottom-up picture the tile's first row belongs in the last memory row; put in memory
    // row 0 instead, it makes the picture show upside down.
    const int memoryRow = upsideDown ? y : s.tileHeight - 1 - y;
    std::memcpy(QyDibBits(dib) + static_cast<size_t>(memoryRow) * stride, tile.data() + static_cast<size_t>(y) * stride,
                stride);
  }
  return dib;
}

// Collects what the Group 4 coder writes. Only encoding runs through it, so Read has nothing to
// give.
class Sink : public QyG4Codec::Io {
 public:
  unsigned Read(uint8_t*, unsigned) override { return 0; }
  bool Write(const uint8_t* data, unsigned count) override {
    bytes.insert(bytes.end(), data, data + count);
    return true;
  }
  std::vector<uint8_t> bytes;
};

// Codes 0 and 9 go through zlib, 5 through Group 4, 1 and 7 through JPEG and 8 through PNG. A code
// that no branch takes gives an empty result.
inline std::vector<uint8_t> Code(const Store& s, int code, const std::vector<uint8_t>& tile, int bits, bool grey) {
  if (code == 0 || code == 9) {
    // The bound is the worst case; compress2 replaces `size` with the length really used, which
    // the resize then cuts to.
    uLongf size = compressBound(static_cast<uLong>(tile.size()));
    std::vector<uint8_t> out(size);
    compress2(out.data(), &size, tile.data(), static_cast<uLong>(tile.size()), 9);
    out.resize(size);
    return out;
  }
  // No coder runs for this code: the result is a block a third as long as the tile, short enough
  // for Build to keep.
  if (code == 2) return std::vector<uint8_t>(tile.size() / 3, 0x33);
  if (code == 5) {
    Sink sink;
    QyG4Codec codec(&sink, s.tileWidth, s.tileHeight);
    // The stride is that of one bit a pixel (8 bytes for 64 pixels), so this code needs a 1-bit
    // tile.
    codec.EncodeRows(tile.data(), QyDibStride(static_cast<uint64_t>(s.tileWidth)), false, nullptr);
    return sink.bytes;
  }
  uint8_t greys[1024];
  for (int i = 0; i < 256; ++i) greys[4 * i] = greys[4 * i + 1] = greys[4 * i + 2] = static_cast<uint8_t>(i), greys[4 * i + 3] = 0;
  // Only depths up to 8 bits have a colour table. PNG in colour takes the store's own palette with
  // colorsUsed entries, at most 256; the rest get the full grey ramp.
  const int entries = bits <= 8 ? (grey || code != 8 ? 256 : s.colorsUsed) : 0;
  // Code 1 alone has its picture upside down.
  PackedDib* dib = TilePicture(s, tile, bits, code == 1, grey || code != 8 ? greys : s.palette, entries);
  std::vector<uint8_t> out;
  if (code == 1 || code == 7) {
    out = JpegEncodeMemory(dib, 100, 0);
  } else if (code == 8) {
    // Needs `scratch` to name a writable folder. Every tile uses the same file name, so two builds
    // must not share the folder at the same time.
    const std::string path = s.scratch + "/tile.png";
    OrvImage image;
    image.SetDib(dib);
    // The image holds the picture now; without this the QyDibFree below would release it a second
    // time.
    dib = nullptr;
    PngWriteImage(plat::FromUtf8(path), image);
    std::ifstream in(path, std::ios::binary);
    out.assign(std::istreambuf_iterator<char>(in), {});
    std::remove(path.c_str());
  }
  QyDibFree(dib);
  return out;
}

// The 3,324-byte header of the store, with its directory's title entry
// (byte length, count, offset) and level-index entry.
inline std::vector<uint8_t> HeaderBytes(const Store& s, int levelCount, int64_t titleBytes, int titleCount,
                                        int64_t titleAt, int64_t indexBytes, int64_t indexAt) {
  std::vector<uint8_t> header(3324, 0);
  Put32(header, 0, 3324);
  Put32(header, 4, 0x024B19BF);
  Put32(header, 16, s.width);
  Put32(header, 20, s.height);
  Put32(header, 24, s.bits);
  Put32(header, 28, s.colorsUsed);
  // Rounds up without adding a tile at an exact fit: with tiles of 64, a width of 128 gives 2 and
  // 129 gives 3.
  const int across0 = (s.width - 1) / s.tileWidth + 1, down0 = (s.height - 1) / s.tileHeight + 1;
  Put32(header, 32, s.tileColumns >= 0 ? s.tileColumns : across0);
  Put32(header, 36, s.tileRows >= 0 ? s.tileRows : down0);
  Put32(header, 40, s.tileWidth);
  Put32(header, 44, s.tileHeight);
  Put32(header, 48, s.headerLevelCount >= 0 ? s.headerLevelCount : levelCount);
  header[52] = s.compression;
  header[53] = s.compression1Bit;
  header[54] = s.cmyk;
  header[56] = s.fill;
  // Three blocks end to end: the coordinates fill bytes 64 to 755, the palette 756 to 1779 and the
  // descriptors 1780 to 1795.
  std::memcpy(header.data() + 64, &s.coord, 692);
  std::memcpy(header.data() + 756, s.palette, 1024);
  std::memcpy(header.data() + 1780, s.descriptors, 16);
  Put32(header, 2812, titleBytes);
  Put32(header, 2816, titleCount);
  Put64(header, 2820, titleAt);
  Put32(header, 2828, indexBytes);
  // The directory always gets the real number of levels, even when headerLevelCount puts another
  // one at byte 48.
  Put32(header, 2832, levelCount);
  Put64(header, 2836, indexAt);
  return header;
}

// Works in two passes: the first makes the tiles and adds up the index size, the second fills in
// the index while a running offset follows the tiles.
inline Written Build(const Store& s) {
  Written w;
  const int levelCount = static_cast<int>(s.levels.size());
  // Title and level index follow the header; the tiles follow the index.
  std::vector<uint8_t> title(4 + 2 * s.title.size());
  // The title is a count of UTF-16 units followed by the units, low byte first. An empty one still
  // takes the 4 bytes of its count, though the directory then says 0 titles.
  Put32(title, 0, static_cast<int64_t>(s.title.size()));
  for (size_t i = 0; i < s.title.size(); ++i) title[4 + 2 * i] = s.title[i] & 0xFF, title[5 + 2 * i] = s.title[i] >> 8;
  std::vector<std::vector<std::vector<uint8_t>>> data(levelCount);
  std::vector<std::vector<std::pair<int32_t, int32_t>>> lengths(levelCount);  // stored, raw
  int64_t indexBytes = 0;
  for (int level = 0; level < levelCount; ++level) {
    const int bits = LevelBits(s, level);
    const bool grey = (s.descriptors[level] & 0x80) != 0;
    // 1-bit levels have a code of their own; where that is 0 they use the common one.
    const int code = bits == 1 && s.compression1Bit != 0 ? s.compression1Bit : s.compression;
    // Halves with rounding up: a width of 101 gives 51 at level 1 and 26 at level 2.
    const int lw = ((s.width - 1) >> level) + 1, lh = ((s.height - 1) >> level) + 1;
    const int across = (lw - 1) / s.tileWidth + 1, down = (lh - 1) / s.tileHeight + 1;
    // A 4-byte tile count and 16 bytes for each tile: 3 across and 2 down make 100 bytes.
    indexBytes += 4 + 16 * static_cast<int64_t>(across) * down;
    for (int tr = 0; tr < down; ++tr)
      for (int tc = 0; tc < across; ++tc) {
        const int index = tr * across + tc;
        std::vector<uint8_t> tile = TileRows(s, s.levels[level], tc, tr, bits);
        const int32_t raw = static_cast<int32_t>(tile.size());
        switch (s.modeOf(level, index)) {
          case TileMode::kRaw: lengths[level].push_back({raw, raw}); break;
          case TileMode::kCoded: {
            // As a writer would: a coding that does not shrink the tile is
            // not used.
            std::vector<uint8_t> coded = Code(s, code, tile, bits, grey);
            if (coded.size() < tile.size()) tile = std::move(coded);
            // Taken after the swap above, so it is the length really stored. A tile left raw has
            // two equal lengths, just as in kRaw.
            lengths[level].push_back({static_cast<int32_t>(tile.size()), raw});
            break;
          }
          case TileMode::kMissing: tile.clear(); lengths[level].push_back({0, raw}); break;
          case TileMode::kGarbage:
            // A third of the raw length, so the entry reads as a coded tile although no coder made
            // its bytes.
            tile.assign(static_cast<size_t>(raw / 3), 0x5A);
            lengths[level].push_back({static_cast<int32_t>(tile.size()), raw});
            break;
        }
        data[level].push_back(std::move(tile));
      }
  }
  // Each part starts where the one before ends. A two-letter title takes 8 bytes, so the index is
  // at 3332; with a single tile it takes 20, and that tile starts at 3352.
  const int64_t titleAt = 3324, indexAt = titleAt + static_cast<int64_t>(title.size());
  int64_t tileAt = indexAt + indexBytes;
  const std::vector<uint8_t> header =
      HeaderBytes(s, levelCount, static_cast<int64_t>(title.size()), s.title.empty() ? 0 : 1, titleAt, indexBytes, indexAt);
  std::vector<uint8_t> index(static_cast<size_t>(indexBytes));
  size_t at = 0;
  w.entryAt.resize(levelCount);
  std::vector<uint8_t> tiles;
  for (int level = 0; level < levelCount; ++level) {
    Put32(index, at, static_cast<int64_t>(data[level].size()));
    at += 4;
    for (size_t i = 0; i < data[level].size(); ++i) {
      w.entryAt[level].push_back(indexAt + static_cast<int64_t>(at));
      Put32(index, at, lengths[level][i].first);
      Put32(index, at + 4, lengths[level][i].second);
      // A tile without bytes gets offset 0 instead of the place where the next one starts.
      Put64(index, at + 8, data[level][i].empty() ? 0 : tileAt);
      at += 16;
      tiles.insert(tiles.end(), data[level][i].begin(), data[level][i].end());
      tileAt += static_cast<int64_t>(data[level][i].size());
    }
  }
  w.indexOffset = indexAt;
  w.bytes = header;
  // The parts must be joined in the order the offsets were worked out in.
  w.bytes.insert(w.bytes.end(), title.begin(), title.end());
  w.bytes.insert(w.bytes.end(), index.begin(), index.end());
  w.bytes.insert(w.bytes.end(), tiles.begin(), tiles.end());
  return w;
}

inline void Save(const std::string& path, const std::vector<uint8_t>& bytes) {
  // Binary mode, so that no byte is changed as a line end on the way to the disk.
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace wimage_test
