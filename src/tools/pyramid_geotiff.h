// The pyramid GeoTIFF of a new project's map tiles: one tiled RGB TIFF whose
// first directory is the full picture with its GeoTIFF keys and whose later
// directories are the reduced levels, each halving both sides. Each level
// is filled by pasting tile pictures into it and keeps its own compression
// (5 LZW, 7 JPEG) and page name. The file is made by the raster module's
// pyramid writer, with one explicit level per zoom.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "crs/coord_info.h"

class OrvImage;
class OrvWTiff;

// The number of levels of a width x height picture: the sizes from the full
// one on, halving both sides, at which both are 32 or more; at most 10.
int PyramidLevelCount(int width, int height);

class PyramidGeoTiff {
 public:
  PyramidGeoTiff();
  ~PyramidGeoTiff();
  PyramidGeoTiff(const PyramidGeoTiff&) = delete;
  PyramidGeoTiff& operator=(const PyramidGeoTiff&) = delete;

  // Creates the file for the picture (its levels white until tiles come);
  // 0 when it cannot be created.
  int Create(const std::u16string& path, int width, int height, int levels, const CoordBlock& block);
  int Levels() const;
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
  std::u16string path_;
  int width_ = 0, height_ = 0, levels_ = 0;
  std::map<int, int> compression_;
  std::map<int, std::u16string> names_;
  std::unique_ptr<OrvWTiff> writer_;
};
