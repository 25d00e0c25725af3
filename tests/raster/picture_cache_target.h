// One pass of the picture disk-cache reader over arbitrary bytes: the bytes
// written as the cache copy (BMP, PNG and TIFF in turn) of a 10 x 10 picture
// reduced by 2, with a digest file that holds, so that the reader goes on to
// decode them and to check the copy's size. Shared by the fuzzer and the
// tests.
#pragma once
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "graphics/packed_dib.h"
#include "platform/plat_crypto.h"
#include "platform/plat_utf8.h"
#include "raster/orv_picture_cache_files.h"

namespace raster_test {

inline int RunPictureCacheRead(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    char name[] = "/tmp/velunor-picture-cache-XXXXXX";
    const char* made = mkdtemp(name);
    return std::string(made != nullptr ? made : "/tmp");
  }();
  const std::string source = folder + "/sheet.bmp";
  if (FILE* f = std::fopen(source.c_str(), "wb")) std::fclose(f);
  plat::Sha256Hash hash;
  hash.Update(data, size);
  const plat::Sha256Digest digest = hash.Final();
  const std::string sum = plat::HexText(digest.data(), digest.size()) + "\n" + source + "\n";
  int found = 0;
  for (const char* ext : {".bmp", ".png", ".tif"}) {
    const std::string path = folder + "/cache" + ext;
    for (const auto& [name, bytes] : {std::pair{path, std::string(reinterpret_cast<const char*>(data), size)},
                                      std::pair{path + ".sum", sum}})
      if (FILE* f = std::fopen(name.c_str(), "wb")) {
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
      }
    PackedDib* read =
        OrvPictureCacheRead(plat::FromUtf8(path), plat::FromUtf8(source), 30, 1 << 20, 5, 5);
    if (read != nullptr) found += read->biWidth + static_cast<int>(QyDibHeaderStride(*read));
    QyDibFree(read);
    std::remove(path.c_str());
    std::remove((path + ".sum").c_str());
  }
  return found;
}

}  // namespace raster_test
