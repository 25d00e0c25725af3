#include "webmap/tile_image_loader.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include "foundation/qy_file.h"
#include "foundation/qy_file_query.h"
#include "foundation/qy_folder.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_private_folder.h"
#include "platform/plat_utf8.h"
#include "render/backdraw/tile_decoders.h"
#include "raster/orv_image.h"
#include "webmap/orv_cjbk.h"
#include "webmap/tile_memory_cache.h"

namespace {

std::u16string WithSlash(std::u16string folder) {
  if (!folder.empty() && folder.back() != u'/' && folder.back() != u'\\') folder.push_back(u'/');
  return folder;
}

std::u16string ExtensionOf(const std::u16string& path) {
  const size_t dot = path.find_last_of(u'.');
  const size_t slash = path.find_last_of(u"/\\");
  if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return u"";
  std::u16string ext = path.substr(dot);
  for (char16_t& c : ext)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return ext;
}

// Seconds since 1970 of the file's last write, or false.
bool FileWriteSeconds(const std::u16string& path, int64_t* seconds) {
  int64_t fileTime = 0;
  if (!QyGetFileWriteTime(path, &fileTime)) return false;
  *seconds = fileTime / 10000000 - 11644473600LL;
  return true;
}

// A 32-bit copy of a 24-bit image in which pixels of the colour (red in the
// low byte) have alpha 0 and all others 255.
PackedDib* KeyedCopy32(const PackedDib* dib, uint32_t colour) {
  const int w = dib->biWidth, h = std::abs(dib->biHeight);
  PackedDib* out = OrvAllocDib(w, h, 32, 0);
  if (out == nullptr) return nullptr;
  out->biXPelsPerMeter = dib->biXPelsPerMeter;
  out->biYPelsPerMeter = dib->biYPelsPerMeter;
  const uint8_t kr = QyColorRed(colour), kg = QyColorGreen(colour), kb = QyColorBlue(colour);
  const uint32_t inStride = QyDibStride(static_cast<uint64_t>(w) * 24);
  const uint8_t* in = QyDibBits(dib);
  uint8_t* o = QyDibBits(out);
  for (int y = 0; y < h; ++y) {
    const uint8_t* s = in + static_cast<size_t>(y) * inStride;
    uint8_t* d = o + static_cast<size_t>(y) * w * 4;
    for (int x = 0; x < w; ++x) {
      d[4 * x] = s[3 * x];
      d[4 * x + 1] = s[3 * x + 1];
      d[4 * x + 2] = s[3 * x + 2];
      d[4 * x + 3] = s[3 * x] == kb && s[3 * x + 1] == kg && s[3 * x + 2] == kr ? 0 : 255;
    }
  }
  return out;
}

// A 32-bit copy of a palette image in which exactly the pixels of the entry
// have alpha 0.
PackedDib* PaletteKeyedCopy32(const PackedDib* dib, int entry) {
  const int w = dib->biWidth, h = std::abs(dib->biHeight), bits = dib->biBitCount;
  PackedDib* out = OrvAllocDib(w, h, 32, 0);
  if (out == nullptr) return nullptr;
  const uint8_t* table = QyDibColorTable(dib);
  const uint32_t colours = dib->biClrUsed != 0 ? dib->biClrUsed : 1u << bits;
  const uint32_t inStride = QyDibStride(static_cast<uint64_t>(w) * bits);
  const uint8_t* in = QyDibBits(dib);
  uint8_t* o = QyDibBits(out);
  const int perByte = 8 / bits, mask = (1 << bits) - 1;
  for (int y = 0; y < h; ++y) {
    const uint8_t* s = in + static_cast<size_t>(y) * inStride;
    uint8_t* d = o + static_cast<size_t>(y) * w * 4;
    for (int x = 0; x < w; ++x) {
      const int shift = (perByte - 1 - x % perByte) * bits;
      const int index = (s[x / perByte] >> shift) & mask;
      const uint8_t* c = static_cast<uint32_t>(index) < colours ? table + 4 * index : table;
      d[4 * x] = c[0];
      d[4 * x + 1] = c[1];
      d[4 * x + 2] = c[2];
      d[4 * x + 3] = index == entry ? 0 : 255;
    }
  }
  return out;
}

}  // namespace

int ProbeTileFolder(const std::u16string& folder) {
  if (folder.empty()) return 0;
  QyCreateFolderTree(folder);
  static std::atomic<unsigned> serial{0};
  char name[48];
  std::snprintf(name, sizeof name, "zqc%u.tmp",
                static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()) + serial++);
  const std::u16string path = WithSlash(folder) + plat::FromUtf8(name);
  std::unique_ptr<QyFile> file(QyCreateFile(path));
  if (!file) return 0;
  file->Close();
  QyDeleteFile(path, 0);
  return 1;
}

std::u16string TileCacheFolder(const std::u16string& given) {
  if (!given.empty()) return given;
  // The tiles are kept between runs in the user's own cache, never in the
  // shared temporary folder, where a picture another user put would be
  // drawn as the map.
  const std::u16string cache = plat::GetUserCacheFolder();
  const std::u16string folder = WithSlash(QyGetProfileString(u"CJBK", u"CacheFolder", cache.c_str()));
  return ProbeTileFolder(folder) ? folder : cache;
}

PackedDib* ConvertTileImage(PackedDib* image, const std::u16string* savePath, const std::u16string* extension,
                            int32_t colour) {
  if (image == nullptr) return nullptr;
  const int bits = image->biBitCount;
  const bool keyed = colour < 0;
  PackedDib* converted = nullptr;
  if (bits == 1 || bits == 2 || bits == 4 || bits == 8) {
    converted = keyed ? PaletteKeyedCopy32(image, colour & 0xFF) : QyDibTo24Bit(image, 0);
  } else if (bits == 24 && keyed) {
    converted = KeyedCopy32(image, static_cast<uint32_t>(colour) & 0xFFFFFF);
  }
  if (converted == nullptr) return image;  // unchanged, or not convertible
  QyDibFree(image);
  if (savePath != nullptr && !savePath->empty()) {
    std::u16string path = *savePath;
    if (ExtensionOf(path).empty() && extension != nullptr) path += *extension;
    OrvImage saved;
    saved.SetDib(converted);
    int code = 0;
    saved.SaveFile(path, &code, nullptr);
    saved.DetachDib();
  }
  return converted;
}

void OrvCJBK::PutTileImage(const std::u16string& key, PackedDib* image, int32_t colour) {
  TileMemoryCache::Instance()->Put(key, image, colour);
}

PackedDib* OrvCJBK::LoadTileImage(const std::u16string& path, int flags, int format, int32_t* colour) {
  const bool cacheFile = (flags & kLoadCacheFile) != 0;
  int64_t written = 0;
  if (TileFolderMode == 0 && CacheDays > 0 && cacheFile && FileWriteSeconds(path, &written)) {
    const int64_t days = (CreatedAt - written) / 86400;
    if (days > CacheDays) return nullptr;
  }
  TileMemoryCache* cache = TileMemoryCache::Instance();
  int32_t cached = 0;
  if (PackedDib* image = cache->Get(path, &cached)) {
    if (colour != nullptr) *colour = cached;
    return image;
  }
  if ((TileFolderMode != 0 || !cacheFile) && ExtensionOf(path) == u".nai") {
    OrvImage image;
    int code = 0;
    if (image.LoadFileByType(path, &code, 0, nullptr) && image.GetDib() != nullptr) {
      const int32_t key = image.IsTransparent()
                              ? static_cast<int32_t>((image.GetTransparentColor() & 0xFFFFFF) | kColorWordGiven)
                              : 0;
      PackedDib* dib = image.DetachDib();
      cache->Put(path, dib, key);
      if (colour != nullptr) *colour = key;
      return dib;
    }
    return nullptr;
  }
  PackedDib* image = nullptr;
  uint32_t transparent = 0;
  int paletteIndex = -1;
  if (format == kFormatWebP) {
    image = nullptr;  // no WebP decoder on this platform
  } else if (format == kFormatJpeg) {
    LoadJpegTile(nullptr, path, &image);
  } else {
    image = DecodePngTile(path, &transparent, &paletteIndex);
  }
  if (image == nullptr) {
    if (TileFolderMode == 0 && cacheFile) QyDeleteFile(path, 0);
    return nullptr;
  }
  // The code handed back names the colour; the conversion of a palette image
  // is given the entry's index so that exactly its pixels become transparent.
  const int32_t code = static_cast<int32_t>(transparent);
  if (!(flags & kLoadNoConversion)) {
    const bool below24 = image->biBitCount < 24;
    if (!(flags & kLoadConvertBelow24) || below24) {
      int32_t conversionCode = 0;
      if (colour != nullptr && code < 0)
        conversionCode = image->biBitCount <= 8
                             ? (paletteIndex >= 0 ? static_cast<int32_t>(kColorWordGiven | paletteIndex) : 0)
                             : code;
      image = ConvertTileImage(image, nullptr, nullptr, conversionCode);
    }
  }
  cache->Put(path, image, code);
  if (colour != nullptr) *colour = code;
  return image;
}
