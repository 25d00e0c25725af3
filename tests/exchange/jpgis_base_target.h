// One pass of the JPGIS reader base over arbitrary bytes, shared by the
// fuzzer and by the test that replays what it found.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "exchange/fgd/jpgis_base_reader.h"
#include "kml_read_target.h"
#include "platform/plat_utf8.h"

namespace exchange_test {

inline void RunJpGisBaseRead(const uint8_t* data, size_t size) {
  const std::u16string path = WriteFuzzInput("jpgis.xml", data, size);
  {
    JpGisBaseReader reader;
    reader.Init(0, nullptr);
    if (reader.Open(path, -1)) reader.Parse();
  }
  std::remove(plat::ToUtf8(path).c_str());
}

}  // namespace exchange_test
