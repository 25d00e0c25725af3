// OrvWImage: a tiled image store (".wnai"), one very large raster image kept
// as a pyramid of up to 16 resolution levels, each cut into fixed-size tiles
// stored one by one, raw or compressed (zlib, JPEG, PNG, CCITT Group 4). The
// store answers its header (size, depth, palette, georeference) and delivers
// any rectangle of the image at a level as a packed bitmap, reading only the
// tiles the rectangle touches and keeping recently used tiles in a memory
// cache bounded by a byte limit.
//
// File layout (little-endian, offsets from the start of the file): a
// 3,324-byte header (kWImage* offsets below), a directory of 32 entries of
// 16 bytes at its end (entry 0 the title, entry 1 the level index), and the
// level index: per level an int32 tile count and that many tile entries.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/orv_base.h"
#include "crs/coord_info.h"
#include "graphics/packed_dib.h"

class CFile;

// ---- The header's fields (byte offsets) ----
inline constexpr uint32_t kWImageHeaderSize = 3324;
inline constexpr int32_t kWImageSignature = 0x024B19BF;
inline constexpr int kWImageHeaderSizeAt = 0;
inline constexpr int kWImageSignatureAt = 4;
inline constexpr int kWImageWidthAt = 16;
inline constexpr int kWImageHeightAt = 20;
inline constexpr int kWImageBitCountAt = 24;
inline constexpr int kWImageColorsUsedAt = 28;
inline constexpr int kWImageTileColumnsAt = 32;
inline constexpr int kWImageTileRowsAt = 36;
inline constexpr int kWImageTileWidthAt = 40;
inline constexpr int kWImageTileHeightAt = 44;
inline constexpr int kWImageLevelCountAt = 48;
inline constexpr int kWImageCompressionAt = 52;
inline constexpr int kWImageCompression1BitAt = 53;
inline constexpr int kWImageCmykAt = 54;
inline constexpr int kWImageFillByteAt = 56;
inline constexpr int kWImageCoordAt = 64;
inline constexpr int kWImagePaletteAt = 756;
inline constexpr int kWImageLevelsAt = 1780;
inline constexpr int kWImageDirectoryAt = 2812;
inline constexpr int kWImageDirectoryEntries = 32;
inline constexpr int kWImageDirTitle = 0;
inline constexpr int kWImageDirLevelIndex = 1;
inline constexpr int kWImageMaxLevels = 16;
inline constexpr int32_t kWImageMaxTilesPerLevel = 100000000;
// A level descriptor's grey-ramp mark; its low 7 bits are the level's depth.
inline constexpr uint8_t kWImageGreyLevel = 0x80;

// Tile compression codes.
inline constexpr int kWImageZlib = 0;
inline constexpr int kWImageJpegBottomUp = 1;
inline constexpr int kWImageUndecodable = 2;
inline constexpr int kWImageG4 = 5;
inline constexpr int kWImageJpeg = 7;
inline constexpr int kWImagePng = 8;
inline constexpr int kWImageZlibAlt = 9;

// Flags of ReadRegion and Prefetch.
inline constexpr unsigned kWImageLevelMask = 0xF;
inline constexpr unsigned kWImageFixedLevel = 0x10;   // the level is flags & 0xF
inline constexpr unsigned kWImageEvenLevel = 0x20;    // a chosen level rounded down to even
inline constexpr unsigned kWImageOwnBlock = 0x100;    // a new block the caller frees (QyDibFree)
inline constexpr unsigned kWImageUnclipped = 0x200;   // no clipping, corners divided, background first
inline constexpr unsigned kWImageLargeRegion = 0x400; // pixel bytes up to 0xC0000000

#pragma pack(push, 1)
// One tile of the level index (16 bytes).
struct WImageTileEntry {
  int32_t storedLength;  // 0 or less: the tile is missing
  int32_t rawLength;     // the tile's size uncompressed
  int64_t offset;
};
#pragma pack(pop)
static_assert(sizeof(WImageTileEntry) == 16, "a tile entry is 16 bytes");

// A cached tile: its last-use stamp and its bytes.
struct WICache {
  uint32_t stamp = 0;
  std::vector<uint8_t> bytes;
};

// The name under which a server answers the byte range of the store at
// path: drive, folder and base name, "$", the offset and "$", the length in
// upper-case hexadecimal without leading zeros, then the extension
// ("map.wnai", 0, 0xCFC: "map$0$CFC.wnai").
std::u16string OrvWImageServerEntryName(const std::u16string& path, uint64_t offset, uint32_t length);

class OrvWImage : public OrvBase, public CoordInfo {
 public:
  OrvWImage();
  ~OrvWImage() override;
  OrvWImage(const OrvWImage&) = delete;
  OrvWImage& operator=(const OrvWImage&) = delete;

  // Opens the store: 1, or 0 for an empty path, a file that does not open, a
  // short header or a wrong header size or signature (also for a tile size
  // of 0 or less, or tiles too large to hold). Set the owner project first:
  // the store of a connected server project is read from its server
  // (OpenStore). A local level index that cannot be read whole leaves the
  // levels read before the fault.
  int Open(const std::u16string& path);
  // The store through the owner project's server: each byte range fetched
  // as an entry of its own (OrvWImageServerEntryName), plain and
  // uncompressed: the header (fill byte 255, no title), then the level
  // index, which must read whole. 1 when both came.
  int OpenStore(const std::u16string& path);
  int IsOpen() const { return m_file != nullptr || m_serverStore; }

  // A 40-byte header: size 40, width, height, planes 1, the bit count and
  // colours used, all else 0. Always 1.
  int GetInfoHeader(BITMAPINFOHEADER* header) const;
  int32_t GetWidth() const { return m_width; }
  int32_t GetHeight() const { return m_height; }
  int32_t GetBitCount() const { return m_bitCount; }
  int32_t GetColorCount() const { return m_colorsUsed; }
  int IsCmyk() const { return m_cmyk != 0 ? 1 : 0; }
  int32_t GetTileWidth() const { return m_tileWidth; }
  int32_t GetTileHeight() const { return m_tileHeight; }
  uint8_t GetFillByte() const { return m_fillByte; }
  const uint8_t* GetPalette() const { return m_palette; }

  // Levels: the usable number (the smaller of the header's count and the
  // index's, at most 16), a level's depth (0 beyond the usable levels) and
  // grey-ramp mark, and the level a scale (output pixels per full-resolution
  // pixel) reads with the flags.
  int GetUsableLevels() const;
  int GetLevelBits(int level) const;
  bool IsGreyLevel(int level) const;
  int ChooseLevel(double scale, unsigned flags) const;
  int GetIndexLevelCount() const { return static_cast<int>(m_index.size()); }
  const std::vector<WImageTileEntry>& GetLevelTiles(int level) const { return m_index[level]; }

  // ---- The tile cache ----
  void SetCacheLimit(uint32_t bytes) { m_cacheLimit = bytes; }
  uint32_t GetCacheLimit() const { return m_cacheLimit; }
  uint64_t GetCacheBytes() const { return m_cacheBytes; }
  size_t GetCachedTileCount() const { return m_cache.size(); }
  bool IsTileCached(int index, int level) const;
  // Drops every cached tile; the byte count becomes 0.
  void ClearCache();

  // The pixels of rect (x1, y1, x2, y2 of the full-resolution image,
  // inclusive, y down; clipped in place) at the level the scale and flags
  // choose, as a packed bitmap (rows bottom-up). The bitmap lives in the
  // image's output buffer until the next region read, unless flag 0x100 asks
  // for a block of the caller's. ink (0x00BBGGRR) starts the palettes of
  // grey-ramp levels. Null for no image, a rectangle outside the image or
  // empty after clipping, a level beyond the index, a bitmap above the size
  // limit or exhausted memory. Unreadable tiles read as fill.
  PackedDib* ReadRegion(int32_t* rect, double scale, unsigned flags, uint32_t ink);
  // Loads into the cache the tiles ReadRegion would need (beyond the limit;
  // the next region read trims).
  void Prefetch(const int32_t* rect, double scale, unsigned flags);

  // Byte ranges read from the store since it was opened (tiles and index).
  uint64_t GetReadCount() const { return m_readCount; }

 private:
  bool ReadBytes(int64_t offset, void* buffer, uint32_t length);
  void ReadTitle(const uint8_t* header);
  void ReadLevelIndex(const uint8_t* header);
  uint32_t TileKey(int index, int level) const;
  int64_t TileBufferBytes(int level) const;
  int CompressionOf(int level) const;
  // Clips (without flag 0x200) and maps rect to the level; false when
  // nothing is left.
  bool MapRect(int32_t* rect, int level, unsigned flags, int32_t* mapped) const;
  int FillRegion(PackedDib* bitmap, int level, const int32_t* mapped);
  void GetTile(int index, int level, std::vector<uint8_t>* buffer);
  void FillMissing(int level, std::vector<uint8_t>* buffer, bool missing) const;
  bool LoadTile(const WImageTileEntry& tile, int level, std::vector<uint8_t>* buffer);
  bool DecodeTile(int code, std::vector<uint8_t> bytes, int level, std::vector<uint8_t>* buffer);
  void CacheInsert(int index, int level, const std::vector<uint8_t>& bytes, bool evict);
  // Evicts tiles not used by the current request, oldest first, until the
  // byte count is below target; the lock is held. False when none could go.
  bool EvictBelow(uint64_t target);
  void TrimCache();
  PackedDib* RegionBlock(uint64_t bytes, unsigned flags);

  bool TakeHeader(const uint8_t* header);
  bool ParseLevelIndex(const uint8_t* bytes, size_t size, int32_t levels);
  std::vector<uint8_t> FetchServerRange(const std::u16string& path, uint64_t offset, uint32_t length);

  std::unique_ptr<CFile> m_file;
  bool m_serverStore = false;  // read through the owner project's server
  uint64_t m_fileLength = 0;
  int32_t m_width = 0, m_height = 0, m_bitCount = 0, m_colorsUsed = 0;
  int32_t m_tileColumns = 0, m_tileRows = 0;
  int32_t m_tileWidth = 256, m_tileHeight = 256;
  int32_t m_levelCount = 12;
  uint8_t m_compression = 0, m_compression1Bit = 5, m_cmyk = 0, m_fillByte = 255;
  uint8_t m_palette[1024] = {};
  uint8_t m_levels[kWImageMaxLevels] = {};
  std::vector<std::vector<WImageTileEntry>> m_index;

  std::unordered_map<uint32_t, WICache> m_cache;
  uint64_t m_cacheBytes = 0;
  uint32_t m_cacheLimit = 0x10000000;
  uint32_t m_clock = 0;
  uint64_t m_readCount = 0;
  PackedDib* m_output = nullptr;  // from QyDibAlloc, only grows
  uint64_t m_outputBytes = 0;
  mutable std::mutex m_lock;
};
