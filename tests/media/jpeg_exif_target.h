// One pass of the JPEG and EXIF readers over arbitrary bytes: the EXIF tree
// parsed from the bytes and written back, and the bytes read as a JPEG file
// for its EXIF record and GPS position. Shared by the fuzzer and by the test
// that replays the inputs it found.
#pragma once
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "media/exif_tree.h"
#include "media/jpeg_info.h"
#include "platform/plat_utf8.h"

namespace media_test {

inline void RunJpegExif(const uint8_t* data, size_t size) {
  if (auto tree = ReadExifTree(data, size)) {
    const std::vector<uint8_t> written = WriteExifTree(*tree);
    ReadExifTree(written.data(), written.size());
  }
  static const std::string folder = [] {
    char name[] = "/tmp/velunor-jpeg-input-XXXXXX";
    const char* made = mkdtemp(name);
    return std::string(made != nullptr ? made : "/tmp");
  }();
  const std::string path = folder + "/input.jpg";
  if (FILE* file = std::fopen(path.c_str(), "wb")) {
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  JpegInfo info;
  if (info.Read(plat::FromUtf8(path)) > 0) {
    JpegExifRecord record;
    info.GetExif(record);
  }
  JpegExifRecord gps;
  JpegReadGps(plat::FromUtf8(path), &gps, 1);
  std::remove(path.c_str());
}

}  // namespace media_test
