#include "tools/pyramid_geotiff.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"
#include "raster/orv_geotiff.h"
#include "raster/orv_image.h"

namespace {

constexpr int kMinLevelSide = 32;
constexpr int kMaxLevels = 10;
constexpr int kTileSide = 256;
constexpr int kJpegQuality = 90;

TIFF* AsTiff(void* handle) { return static_cast<TIFF*>(handle); }

}  // namespace

int PyramidLevelCount(int width, int height) {
  int levels = 0;
  while (levels < kMaxLevels && width >= kMinLevelSide && height >= kMinLevelSide) {
    ++levels;
    width /= 2;
    height /= 2;
  }
  return levels;
}

PyramidGeoTiff::~PyramidGeoTiff() { Abandon(); }

int PyramidGeoTiff::Create(const std::u16string& path, int width, int height, int levels, const CoordBlock& block) {
  Abandon();
  if (width <= 0 || height <= 0 || levels <= 0) return 0;
  RegisterGeoTiffTags();
  tiff_ = TIFFOpen(plat::ToOsPath(path).c_str(), "w");
  if (!tiff_) return 0;
  path_ = path;
  block_ = block;
  levels_.assign(static_cast<size_t>(levels), Level{});
  for (int level = 0; level < levels; ++level) {
    Level& l = levels_[static_cast<size_t>(level)];
    l.width = width >> level;
    l.height = height >> level;
    l.rgb.assign(static_cast<size_t>(l.width) * l.height * 3, 0xFF);
  }
  return 1;
}

int PyramidGeoTiff::LevelWidth(int level) const {
  return level >= 0 && level < Levels() ? levels_[static_cast<size_t>(level)].width : 0;
}

int PyramidGeoTiff::LevelHeight(int level) const {
  return level >= 0 && level < Levels() ? levels_[static_cast<size_t>(level)].height : 0;
}

void PyramidGeoTiff::SetLevel(int level, int compression, const std::u16string& name) {
  if (level < 0 || level >= Levels()) return;
  levels_[static_cast<size_t>(level)].compression = compression;
  levels_[static_cast<size_t>(level)].name = name;
}

void PyramidGeoTiff::PutTile(int level, int x, int yFromBottom, const OrvImage& tile) {
  if (level < 0 || level >= Levels() || !tile.GetBits()) return;
  const OrvImage* source = &tile;
  std::unique_ptr<OrvImage> converted;
  int error = 0;
  if (tile.GetBitCount() == 32) converted.reset(tile.Flatten32To24Bit(&error));
  else if (tile.GetBitCount() < 24) converted.reset(tile.ExpandTo24Bit(&error, nullptr));
  if (converted) source = converted.get();
  if (source->GetBitCount() != 24) return;
  Level& l = levels_[static_cast<size_t>(level)];
  const int width = source->GetWidth(), height = source->GetHeight();
  const bool bottomUp = source->GetDib()->biHeight > 0;
  const int stride = source->GetRowBytes();
  const uint8_t* bits = source->GetBits();
  for (int row = 0; row < height; ++row) {
    // The picture's row counted from its top, and where it lands in the level.
    const int levelRow = l.height - (yFromBottom + height) + row;
    if (levelRow < 0 || levelRow >= l.height) continue;
    const uint8_t* in = bits + static_cast<size_t>(bottomUp ? height - 1 - row : row) * stride;
    for (int column = 0; column < width; ++column) {
      const int levelColumn = x + column;
      if (levelColumn < 0 || levelColumn >= l.width) continue;
      uint8_t* out = l.rgb.data() + (static_cast<size_t>(levelRow) * l.width + levelColumn) * 3;
      out[0] = in[column * 3 + 2];
      out[1] = in[column * 3 + 1];
      out[2] = in[column * 3];
    }
  }
}

int PyramidGeoTiff::BuildPyramid() {
  TIFF* tiff = AsTiff(tiff_);
  if (!tiff) return 0;
  bool ok = true;
  std::vector<uint8_t> tileBuffer(static_cast<size_t>(kTileSide) * kTileSide * 3);
  for (size_t level = 0; level < levels_.size() && ok; ++level) {
    const Level& l = levels_[level];
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, level == 0 ? 0 : FILETYPE_REDUCEDIMAGE);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(l.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(l.height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_TILEWIDTH, kTileSide);
    TIFFSetField(tiff, TIFFTAG_TILELENGTH, kTileSide);
    if (l.compression == COMPRESSION_JPEG) {
      TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
      TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, kJpegQuality);
    } else {
      TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    }
    if (!l.name.empty()) TIFFSetField(tiff, TIFFTAG_PAGENAME, plat::ToUtf8(l.name).c_str());
    if (level == 0) WriteGeoTiffKeys(tiff, static_cast<uint32_t>(l.width), static_cast<uint32_t>(l.height), block_);
    for (int top = 0; top < l.height && ok; top += kTileSide) {
      for (int left = 0; left < l.width && ok; left += kTileSide) {
        std::fill(tileBuffer.begin(), tileBuffer.end(), 0xFF);
        const int rows = std::min(kTileSide, l.height - top), columns = std::min(kTileSide, l.width - left);
        for (int row = 0; row < rows; ++row)
          std::memcpy(tileBuffer.data() + static_cast<size_t>(row) * kTileSide * 3,
                      l.rgb.data() + (static_cast<size_t>(top + row) * l.width + left) * 3,
                      static_cast<size_t>(columns) * 3);
        const ttile_t index = TIFFComputeTile(tiff, static_cast<uint32_t>(left), static_cast<uint32_t>(top), 0, 0);
        ok = TIFFWriteEncodedTile(tiff, index, tileBuffer.data(), static_cast<tmsize_t>(tileBuffer.size())) >= 0;
      }
    }
    ok = ok && TIFFWriteDirectory(tiff);
  }
  TIFFClose(tiff);
  tiff_ = nullptr;
  levels_.clear();
  if (!ok) {
    std::error_code ignored;
    std::filesystem::remove(plat::ToOsPath(path_), ignored);
    return 0;
  }
  return 1;
}

void PyramidGeoTiff::Abandon() {
  if (!tiff_) return;
  TIFFClose(AsTiff(tiff_));
  tiff_ = nullptr;
  levels_.clear();
  std::error_code ignored;
  std::filesystem::remove(plat::ToOsPath(path_), ignored);
}
