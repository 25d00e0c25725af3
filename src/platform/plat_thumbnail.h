// A file's thumbnail as the desktop shows it: the freedesktop thumbnail
// cache's picture of the file when it is current (its recorded modification
// time equals the file's), else a picture the image readers make of the file
// itself. Rows top down, 24-bit RGB, no larger than the size asked for.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

struct Thumbnail {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // width x height x 3 bytes, rows top down
  bool fromCache = false;
};

// The thumbnail cache file of a path for a size class ("normal", "large",
// "x-large", "xx-large"): <cache>/thumbnails/<class>/<MD5 of the file URI>.png.
std::u16string ThumbnailCacheFile(const std::u16string& path, const char* sizeClass);

// False when the file has no picture (no current cached one, and the image
// readers cannot read it) or size is below 1.
bool ReadThumbnail(const std::u16string& path, int size, Thumbnail* out);

}  // namespace plat
