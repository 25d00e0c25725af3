/*
 * Builds a tiled pyramid TIFF through one OrvWTiff writer. Create opens the file, SetLevel and
 * PutTile fill its levels in any order, and BuildPyramid writes and closes it. The writer exists
 * only while a file is unfinished, and that state decides whether the other calls act and whether
 * Abandon deletes the file.
 */
#include "tools/pyramid_geotiff.h"

#include <filesystem>
#include <memory>

#include "platform/plat_fs.h"
#include "raster/orv_image.h"
#include "raster/orv_wtiff.h"

namespace {

constexpr int kMinLevelSide = 32;
constexpr int kMaxLevels = 10;
constexpr int kDefaultCompression = 5;  // LZW

}  // namespace

int PyramidLevelCount(int width, int height) {
  int levels = 0;
  // A 256 x 100 picture gives 2: 256 x 100 and 128 x 50 count, 64 x 25 has a side below 32.
  while (levels < kMaxLevels && width >= kMinLevelSide && height >= kMinLevelSide) {
    ++levels;
    width /= 2;
    height /= 2;
  }
  return levels;
}

PyramidGeoTiff::PyramidGeoTiff() = default;
PyramidGeoTiff::~PyramidGeoTiff() { Abandon(); }

int PyramidGeoTiff::Create(const std::u16string& path, int width, int height, int levels, const CoordBlock& block) {
  // Runs before the arguments are checked, so even a refused call discards the unfinished file of
  // an earlier one.
  Abandon();
  if (width <= 0 || height <= 0 || levels <= 0 || levels > kMaxLevels) return 0;
  auto writer = std::make_unique<OrvWTiff>();
  // White map pixels are written like any other: the tiles are opaque.
  if (writer->CreatePyramid(path, block, width, height, 24, 0, nullptr, kDefaultCompression,
                            OrvWTiff::kPyramidOpaque | (levels << 4)) != 1)
    return 0;
  writer_ = std::move(writer);
  path_ = path;
  width_ = width, height_ = height, levels_ = levels;
  compression_.clear();
  names_.clear();
  return 1;
}

// Being 0 without a writer, this makes the range checks in SetLevel and PutTile also guard against
// a null writer_.
int PyramidGeoTiff::Levels() const { return writer_ ? levels_ : 0; }
int PyramidGeoTiff::LevelWidth(int level) const { return level >= 0 && level < Levels() ? width_ >> level : 0; }
int PyramidGeoTiff::LevelHeight(int level) const { return level >= 0 && level < Levels() ? height_ >> level : 0; }

void PyramidGeoTiff::SetLevel(int level, int compression, const std::u16string& name) {
  if (level < 0 || level >= Levels()) return;
  compression_[level] = compression;
  names_[level] = name;
}

void PyramidGeoTiff::PutTile(int level, int x, int yFromBottom, const OrvImage& tile) {
  if (level < 0 || level >= Levels() || !tile.GetBits()) return;
  const OrvImage* source = &tile;
  std::unique_ptr<OrvImage> converted;
  int error = 0;
  if (tile.GetBitCount() == 32) converted.reset(tile.Flatten32To24Bit(&error));
  else if (tile.GetBitCount() < 24) converted.reset(tile.ExpandTo24Bit(&error, nullptr));
  if (converted) source = converted.get();
  // A failed conversion leaves the source at its old depth, so this drops the tile, as it does
  // depths that have no conversion.
  if (source->GetBitCount() != 24) return;
  writer_->PasteImage(source->GetDib(), x, yFromBottom, level);
}

int PyramidGeoTiff::BuildPyramid() {
  if (!writer_) return 0;
  // emplace keeps what SetLevel stored and fills in LZW only for levels without a choice.
  for (int level = 0; level < levels_; ++level) compression_.emplace(level, kDefaultCompression);
  const int built = writer_->BuildPyramid(&compression_, &names_, nullptr);
  writer_->Close();
  // From here the destructor's Abandon does nothing, which keeps the finished file.
  writer_.reset();
  if (built != 1) {
    std::error_code ignored;
    std::filesystem::remove(plat::ToOsPath(path_), ignored);
    return 0;
  }
  return 1;
}

void PyramidGeoTiff::Abandon() {
  if (!writer_) return;
  // Closed before the removal, since some platforms refuse to delete an open file.
  writer_->Close();
  writer_.reset();
  std::error_code ignored;
  std::filesystem::remove(plat::ToOsPath(path_), ignored);
}
