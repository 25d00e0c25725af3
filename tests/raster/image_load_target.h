// One pass of the image-file readers over arbitrary bytes: the bytes written
// as a BMP, PNG, TIFF, JPEG, GIF, PCX, TGA and image block file in turn (the reader is chosen by the
// extension) and loaded, and what loaded looked at. Shared by the fuzzer and
// the tests.
#pragma once
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/plat_utf8.h"
#include "raster/orv_image.h"

namespace raster_test {

inline int RunImageLoad(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    char name[] = "/tmp/velunor-image-load-XXXXXX";
    const char* made = mkdtemp(name);
    return std::string(made != nullptr ? made : "/tmp");
  }();
  int found = 0;
  for (const char* ext : {".bmp", ".png", ".tif", ".jpg", ".gif", ".pcx", ".tga", ".nai"}) {
    const std::string path = folder + "/input" + ext;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
      if (size > 0) std::fwrite(data, 1, size, f);
      std::fclose(f);
    }
    OrvImage image;
    int status = 0;
    found += image.LoadFileByType(plat::FromUtf8(path), &status, 0, nullptr) + status;
    found += image.GetWidth() + image.GetRowBytes();
    std::remove(path.c_str());
  }
  return found & 0x7FFFFFFF;
}

}  // namespace raster_test
