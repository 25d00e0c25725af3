// Opening a tiled image store: the header, the title and the level index;
// reading byte ranges of the store file; the levels a scale reads; the tile
// cache with its eviction and trimming.
#include "raster/orv_wimage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/qy_split_path.h"
#include "net/net_connect_params.h"
#include "platform/plat_file.h"
#include "platform/plat_utf8.h"
#include "raster/orv_wai.h"

namespace {

// Puts the lowest byte first whatever the machine's own byte order, and needs no alignment: bytes
// 01 02 00 00 give 513. The casts to unsigned keep the top byte from being shifted into a sign
// bit.
int32_t I32(const uint8_t* at) {
  return static_cast<int32_t>(static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                              static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24);
}

int64_t I64(const uint8_t* at) {
  // The low half passes through uint32_t so that its top bit is not spread over the high half: a
  // low word of FFFFFFFF under a high word of 0 gives 4294967295, not -1.
  return static_cast<int64_t>(static_cast<uint32_t>(I32(at)) | static_cast<uint64_t>(static_cast<uint32_t>(I32(at + 4)))
                                                                   << 32);
}

// One 16-byte record of the header's directory, which says where a part of the store lies and how
// long it is.
struct DirEntry {
  int32_t byteLength = 0, count = 0;
  int64_t offset = 0;
};

DirEntry DirectoryEntry(const uint8_t* header, int n) {
  // Entry 2 starts 32 bytes into the directory, with its length at 32, its count at 36 and its
  // offset at 40. The number is not checked, so the caller must pass an entry that lies within the
  // header.
  const uint8_t* at = header + kWImageDirectoryAt + 16 * n;
  return {I32(at), I32(at + 4), I64(at + 8)};
}

// Tiles larger than this are taken as a damaged header: no store has them,
// and each read would allocate that much.
constexpr int64_t kMaxTileBytes = 0x4000000;

}  // namespace

OrvWImage::OrvWImage() = default;

OrvWImage::~OrvWImage() {
  ClearCache();
  // The store owns its output bitmap, so it goes with the store.
  QyDibFree(m_output);
}

// The header values a store gives, whether read from its file or from its
// server; false for a header of the wrong size or signature, a tile size of
// 0 or less or tiles too large to hold. The fill byte and the title are the
// caller's.
bool OrvWImage::TakeHeader(const uint8_t* h) {
  // Size and signature are tested before any member is changed.
  if (I32(h + kWImageHeaderSizeAt) != static_cast<int32_t>(kWImageHeaderSize) ||
      I32(h + kWImageSignatureAt) != kWImageSignature)
    return false;
  m_width = I32(h + kWImageWidthAt);
  m_height = I32(h + kWImageHeightAt);
  m_bitCount = I32(h + kWImageBitCountAt);
  m_colorsUsed = I32(h + kWImageColorsUsedAt);
  m_tileColumns = I32(h + kWImageTileColumnsAt);
  m_tileRows = I32(h + kWImageTileRowsAt);
  m_tileWidth = I32(h + kWImageTileWidthAt);
  m_tileHeight = I32(h + kWImageTileHeightAt);
  m_levelCount = I32(h + kWImageLevelCountAt);
  m_compression = h[kWImageCompressionAt];
  m_compression1Bit = h[kWImageCompression1BitAt];
  m_cmyk = h[kWImageCmykAt];
  if (m_width < 0 || m_height < 0 || m_tileWidth <= 0 || m_tileHeight <= 0) return false;
  // TileBufferBytes reads the depth just stored as well as the tile size and bit count, so these
  // must be set, and the tile size known to be positive, before this loop. A tile of 256 by 256 at
  // 24 bits takes 768 * 256 = 196608 bytes, far below the limit of 67108864.
  for (int level = 0; level < kWImageMaxLevels; ++level) {
    m_levels[level] = h[kWImageLevelsAt + level];
    if (TileBufferBytes(level) > kMaxTileBytes) return false;
  }
  CoordBlock block;
  // The block is stored as its bytes in memory, so the layout of CoordBlock is part of the file
  // format and cannot change without making existing stores unreadable.
  std::memcpy(&block, h + kWImageCoordAt, sizeof block);
  SetBlock(block);
  std::memset(m_palette, 0, sizeof m_palette);
  // A negative count copies nothing and a count of 300 copies 256 entries of four bytes; entries
  // beyond the count stay zero.
  const int entries = std::clamp(m_colorsUsed, 0, 256);
  std::memcpy(m_palette, h + kWImagePaletteAt, static_cast<size_t>(entries) * 4);
  return true;
}

// A store object is opened once: a call on an open store, or with an empty path, returns 0 and
// changes nothing.
int OrvWImage::Open(const std::u16string& path) {
  if (path.empty() || IsOpen()) return 0;
  // A store beside a connected server project is read from its server.
  if (OrvWaiIsNetworkProject(GetOwnerProject())) return OpenStore(path);
  // The file stays local until the header and the length have been read, so each early return
  // closes it and leaves m_file unset.
  auto file = std::make_unique<CFile>();
  if (!file->Open(path, CFile::modeRead | CFile::shareOthersRead | CFile::typeBinary | CFile::osRandomAccess))
    return 0;
  std::vector<uint8_t> header(kWImageHeaderSize);
  unsigned got = 0;
  try {
    got = file->Read(header.data(), kWImageHeaderSize);
  } catch (...) {
    return 0;
  }
  const uint8_t* h = header.data();
  if (got != kWImageHeaderSize || !TakeHeader(h)) return 0;
  m_fillByte = h[kWImageFillByteAt];
  try {
    m_fileLength = file->GetLength();
  } catch (...) {
    return 0;
  }
  // ReadTitle and ReadLevelIndex read through m_file, so it must be in place first. Neither can
  // make the opening fail: a damaged title is left blank and a damaged index gives fewer levels.
  m_file = std::move(file);
  ReadTitle(h);
  ReadLevelIndex(h);
  SetPathName(path.c_str());
  return 1;
}

std::u16string OrvWImageServerEntryName(const std::u16string& path, uint64_t offset, uint32_t length) {
  const QySplitPath parts(path);
  char range[40];
  // Offset and length go in upper-case hexadecimal between name and extension: offset 4096 with
  // length 256 adds "$1000$100".
  std::snprintf(range, sizeof range, "$%llX$%X", static_cast<unsigned long long>(offset), length);
  return parts.Drive() + parts.Folder() + parts.Name() + plat::FromUtf8(range) + parts.Ext();
}

// The bytes of one server entry, whole, or an empty vector.
std::vector<uint8_t> OrvWImage::FetchServerRange(const std::u16string& path, uint64_t offset, uint32_t length) {
  std::vector<uint8_t> bytes;
  OrvBase* project = GetOwnerProject();
  const auto open = OrvGetWaiProjectQueries().openNetworkFile;
  if (project == nullptr || open == nullptr || path.empty() || length == 0) return bytes;
  std::unique_ptr<CFile> fetched;
  {
    // The lock covers the count and the opening only. The bytes are read after its release, from a
    // file that belongs to this call alone.
    std::lock_guard<std::mutex> hold(m_lock);
    ++m_readCount;
    fetched.reset(open(project, OrvWImageServerEntryName(path, offset, length), kNetFetchPlain | kNetFetchUncompressed));
  }
  if (!fetched) return bytes;
  bytes.resize(length);
  try {
    fetched->SeekToBegin();
    if (fetched->Read(bytes.data(), length) != length) bytes.clear();
  } catch (...) {
    bytes.clear();
  }
  return bytes;
}

int OrvWImage::OpenStore(const std::u16string& path) {
  const std::vector<uint8_t> header = FetchServerRange(path, 0, kWImageHeaderSize);
  if (header.size() != kWImageHeaderSize || !TakeHeader(header.data())) return 0;
  // The fill byte stays 255 and the title is not read.
  m_fillByte = 255;
  // With no m_file, this mark is what sends ReadBytes to the server.
  m_serverStore = true;
  // The server answers every range it holds; no length bounds a read.
  m_fileLength = UINT64_MAX;
  SetPathName(path.c_str());
  m_index.clear();
  const DirEntry entry = DirectoryEntry(header.data(), kWImageDirLevelIndex);
  // Without a level index a server store does not open, whereas a local file opens with no usable
  // levels.
  if (entry.byteLength <= 0 || entry.count <= 0 || entry.offset <= 0) return 0;
  // The whole index is fetched as one range and parsed in memory, which saves two server requests
  // per level.
  const std::vector<uint8_t> index =
      FetchServerRange(path, static_cast<uint64_t>(entry.offset), static_cast<uint32_t>(entry.byteLength));
  if (index.empty()) return 0;
  return ParseLevelIndex(index.data(), index.size(), entry.count) ? 1 : 0;
}

void OrvWImage::ReadTitle(const uint8_t* header) {
  // Cleared first, so that each early return below leaves a blank title.
  SetTitle(u"");
  const DirEntry entry = DirectoryEntry(header, kWImageDirTitle);
  if (entry.byteLength <= 0 || entry.count <= 0) return;
  uint8_t count[4];
  if (!ReadBytes(entry.offset, count, 4)) return;
  // The counted string lies within its entry.
  const int32_t units = I32(count);
  // The entry holds a four-byte count and then two bytes per UTF-16 unit. An entry of 14 bytes has
  // room for 5 units; a count of 6 would need 12 of the remaining 10 bytes and is refused. The
  // 64-bit product cannot overflow.
  if (units <= 0 || static_cast<int64_t>(units) * 2 > static_cast<int64_t>(entry.byteLength) - 4) return;
  std::vector<uint8_t> bytes(static_cast<size_t>(units) * 2);
  if (!ReadBytes(entry.offset + 4, bytes.data(), static_cast<uint32_t>(bytes.size()))) return;
  std::u16string title(static_cast<size_t>(units), u'\0');
  for (int32_t i = 0; i < units; ++i) title[i] = static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
  SetTitle(title.c_str());
}

// Each level is a four-byte tile count followed by 16 bytes per tile, and the next level follows
// directly: 3 tiles take 4 + 48 = 52 bytes. Reading stops at the first damaged level and keeps
// those before it, which GetUsableLevels then takes into account.
void OrvWImage::ReadLevelIndex(const uint8_t* header) {
  m_index.clear();
  const DirEntry entry = DirectoryEntry(header, kWImageDirLevelIndex);
  if (entry.byteLength <= 0 || entry.count <= 0 || entry.offset == 0) return;
  const uint64_t length = m_fileLength;
  int64_t at = entry.offset;
  for (int32_t level = 0; level < entry.count && level < kWImageMaxLevels; ++level) {
    uint8_t word[4];
    if (!ReadBytes(at, word, 4)) return;
    const int32_t tiles = I32(word);
    if (tiles < 1 || tiles > kWImageMaxTilesPerLevel) return;
    at += 4;
    // A count that runs past the end of the file is damage, not a reason to
    // allocate for it.
    const int64_t bytes = static_cast<int64_t>(tiles) * 16;
    // The sign is tested first, because a negative position would become a huge number in the
    // unsigned comparison.
    if (at < 0 || static_cast<uint64_t>(at) + static_cast<uint64_t>(bytes) > length) return;
    std::vector<WImageTileEntry> entries(static_cast<size_t>(tiles));
    std::vector<uint8_t> raw(static_cast<size_t>(bytes));
    if (!ReadBytes(at, raw.data(), static_cast<uint32_t>(bytes))) return;
    for (int32_t i = 0; i < tiles; ++i) {
      const uint8_t* e = raw.data() + 16 * static_cast<size_t>(i);
      entries[i] = {I32(e), I32(e + 4), I64(e + 8)};
    }
    m_index.push_back(std::move(entries));
    at += bytes;
  }
}

// Reads the same layout as ReadLevelIndex, but from memory, and reports damage instead of keeping
// quiet about it. Levels are appended, so the caller clears m_index first.
bool OrvWImage::ParseLevelIndex(const uint8_t* bytes, size_t size, int32_t levels) {
  size_t at = 0;
  for (int32_t level = 0; level < levels && level < kWImageMaxLevels; ++level) {
    // The position never passes the size, so this unsigned subtraction cannot wrap round.
    if (size - at < 4) return false;
    const int32_t tiles = I32(bytes + at);
    if (tiles < 1 || tiles > kWImageMaxTilesPerLevel) return false;
    at += 4;
    const size_t need = static_cast<size_t>(tiles) * 16;
    if (size - at < need) return false;
    std::vector<WImageTileEntry> entries(static_cast<size_t>(tiles));
    for (int32_t i = 0; i < tiles; ++i) {
      const uint8_t* e = bytes + at + 16 * static_cast<size_t>(i);
      entries[i] = {I32(e), I32(e + 4), I64(e + 8)};
    }
    m_index.push_back(std::move(entries));
    at += need;
  }
  return true;
}

bool OrvWImage::ReadBytes(int64_t offset, void* buffer, uint32_t length) {
  if (offset < 0) return false;
  if (m_file == nullptr) {
    if (!m_serverStore || !OrvWaiIsNetworkProject(GetOwnerProject())) return false;
    // FetchServerRange takes m_lock itself, and a std::mutex cannot be locked twice by one thread,
    // so this branch must stay ahead of the lock below.
    const std::vector<uint8_t> bytes = FetchServerRange(GetPathName(), static_cast<uint64_t>(offset), length);
    if (bytes.size() != length) return false;
    if (length > 0) std::memcpy(buffer, bytes.data(), length);
    return true;
  }
  // Seek and Read share the one file position, so they must run under a single lock; otherwise
  // another thread could move the position between them.
  std::lock_guard<std::mutex> hold(m_lock);
  ++m_readCount;
  try {
    m_file->Seek(offset, CFile::begin);
    return m_file->Read(buffer, length) == length;
  } catch (...) {
    return false;
  }
}

int OrvWImage::GetInfoHeader(BITMAPINFOHEADER* header) const {
  if (header == nullptr) return 1;
  *header = BITMAPINFOHEADER{};
  header->biSize = kDibHeaderSize;
  header->biWidth = m_width;
  header->biHeight = m_height;
  header->biPlanes = 1;
  header->biBitCount = static_cast<uint16_t>(m_bitCount);
  header->biClrUsed = static_cast<uint32_t>(m_colorsUsed);
  return 1;
}

// ---- Levels ----

int OrvWImage::GetUsableLevels() const {
  // A level can be used only if the header counts it and its index was read: 6 levels in the
  // header with 4 in the index give 4.
  return std::clamp(std::min(m_levelCount, static_cast<int32_t>(m_index.size())), 0, kWImageMaxLevels);
}

int OrvWImage::GetLevelBits(int level) const {
  if (level < 0 || level >= GetUsableLevels()) return 0;
  const uint8_t d = m_levels[level];
  // 0 stands for the store's own bit count; otherwise the low seven bits are the depth, so 0x88
  // gives 8.
  return d == 0 ? m_bitCount : d & 0x7F;
}

bool OrvWImage::IsGreyLevel(int level) const {
  return level >= 0 && level < GetUsableLevels() && (m_levels[level] & kWImageGreyLevel) != 0;
}

int OrvWImage::ChooseLevel(double scale, unsigned flags) const {
  // A level fixed by the flags is returned as it is, without a check against the usable levels.
  if (flags & kWImageFixedLevel) return static_cast<int>(flags & kWImageLevelMask);
  const int levels = GetUsableLevels();
  int level = 0;
  double threshold = 0.5;
  // Each level is reached at half the scale of the one before. With 4 levels, 0.3 is not above 0.5
  // but is above 0.25, which gives level 1; exactly 0.25 goes on to level 2. The last level serves
  // all smaller scales.
  while (level < levels - 1 && !(scale > threshold)) {
    ++level;
    threshold /= 2;
  }
  // Clears the lowest bit, so 3 becomes 2 while 0 and 2 stay.
  if (flags & kWImageEvenLevel) level &= ~1;
  return level;
}

int64_t OrvWImage::TileBufferBytes(int level) const {
  // Takes the depth from m_levels and not from GetLevelBits, which gives 0 until the index is
  // read; TakeHeader needs this size before that.
  const uint8_t d = level >= 0 && level < kWImageMaxLevels ? m_levels[level] : 0;
  const int64_t bits = d == 0 ? m_bitCount : d & 0x7F;
  return static_cast<int64_t>(QyDibStride(static_cast<uint64_t>(m_tileWidth) * static_cast<uint64_t>(bits))) *
         m_tileHeight;
}

int OrvWImage::CompressionOf(int level) const {
  // One-bit levels may have a compression of their own; 0 there means that they use the general
  // one.
  return GetLevelBits(level) == 1 && m_compression1Bit != 0 ? m_compression1Bit : m_compression;
}

uint32_t OrvWImage::TileKey(int index, int level) const {
  // Each level gets as many keys as the full grid has tiles, so levels do not collide while the
  // index stays within the grid. With 10 by 8 tiles, tile 5 of level 2 has key 5 + 2 * 80 = 165.
  return static_cast<uint32_t>(index) +
         static_cast<uint32_t>(level) * (static_cast<uint32_t>(m_tileColumns) * static_cast<uint32_t>(m_tileRows));
}

// ---- The tile cache ----

bool OrvWImage::IsTileCached(int index, int level) const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_cache.count(TileKey(index, level)) != 0;
}

void OrvWImage::ClearCache() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_cache.clear();
  m_cacheBytes = 0;
}

// The caller must hold m_lock. Entries stamped with the current clock are not candidates, and the
// others go oldest first. False means there was no candidate; true does not promise that the
// target was reached.
bool OrvWImage::EvictBelow(uint64_t target) {
  std::vector<std::pair<uint32_t, uint32_t>> candidates;  // stamp, key
  for (const auto& [key, entry] : m_cache)
    if (entry.stamp < m_clock) candidates.emplace_back(entry.stamp, key);
  if (candidates.empty()) return false;
  std::sort(candidates.begin(), candidates.end());
  for (const auto& candidate : candidates) {
    // Stops only once the total is under the target: with 100 bytes in tiles of 10 and a target of
    // 80, three tiles go and 70 bytes remain.
    if (m_cacheBytes < target) break;
    auto it = m_cache.find(candidate.second);
    m_cacheBytes -= it->second.bytes.size();
    m_cache.erase(it);
  }
  return true;
}

// With evict set the cache limit is respected and a limit of 0 stores nothing. Without it the tile
// goes in whatever the limit, and TrimCache can bring the total down later.
void OrvWImage::CacheInsert(int index, int level, const std::vector<uint8_t>& bytes, bool evict) {
  if (evict && m_cacheLimit == 0) return;
  std::lock_guard<std::mutex> hold(m_lock);
  const uint32_t key = TileKey(index, level);
  // A tile already held is kept as it is, so its bytes are not counted twice.
  if (m_cache.count(key) != 0) return;
  // Evicting to four fifths leaves room for further tiles. With a limit of 1000 and 950 bytes
  // held, a tile of 100 brings the total below 800 first. If no entry is older than the current
  // clock, the tile is not cached.
  if (evict && m_cacheBytes + bytes.size() > m_cacheLimit) {
    if (!EvictBelow(static_cast<uint64_t>(m_cacheLimit) * 4 / 5)) return;
  }
  WICache& entry = m_cache[key];
  entry.stamp = m_clock;
  entry.bytes = bytes;
  m_cacheBytes += bytes.size();
}

void OrvWImage::TrimCache() {
  // Does not wait: if the lock is held elsewhere, trimming is left to a later call.
  std::unique_lock<std::mutex> hold(m_lock, std::try_to_lock);
  if (!hold.owns_lock()) return;
  if (m_cacheBytes > m_cacheLimit) EvictBelow(m_cacheLimit);
}
