// The pyramid GeoTIFF of a new project's map tiles: one tiled RGB TIFF whose
// first directory is the full picture with its GeoTIFF keys and whose later
// directories are the reduced levels, each halving both sides. Each level
// is filled by pasting tile pictures into it and keeps its own compression
// (5 LZW, 7 JPEG) and page name.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "crs/coord_info.h"

class OrvImage;

// The number of levels of a width x height picture: the sizes from the full
// one on, halving both sides, at which both are 32 or more; at most 10.
int PyramidLevelCount(int width, int height);

class PyramidGeoTiff {
 public:
  PyramidGeoTiff() = default;
  ~PyramidGeoTiff();
  PyramidGeoTiff(const PyramidGeoTiff&) = delete;
  PyramidGeoTiff& operator=(const PyramidGeoTiff&) = delete;

  // Creates the file for the picture (its levels white until tiles come);
  // 0 when it cannot be created.
  int Create(const std::u16string& path, int width, int height, int levels, const CoordBlock& block);
  int Levels() const { return static_cast<int>(levels_.size()); }
  int LevelWidth(int level) const;
  int LevelHeight(int level) const;
  // Pastes a picture with its lower left corner at x, y of the level,
  // counted from the left and from the bottom; what falls outside is
  // dropped. Pictures below 24 bits are expanded, 32 bits flattened.
  void PutTile(int level, int x, int yFromBottom, const OrvImage& tile);
  void SetLevel(int level, int compression, const std::u16string& name);
  // Writes every level and closes the file; 0 when writing failed, and no
  // file is left then.
  int BuildPyramid();
  // Closes and deletes an unfinished file.
  void Abandon();

 private:
  struct Level {
    int width = 0, height = 0;
    int compression = 5;
    std::u16string name;
    std::vector<uint8_t> rgb;  // top-down rows
  };
  std::u16string path_;
  CoordBlock block_{};
  std::vector<Level> levels_;
  void* tiff_ = nullptr;
};
