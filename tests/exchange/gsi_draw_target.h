// One pass of both GSI drawing XML readers over arbitrary bytes, shared by
// the fuzzer and by the test that replays what it found.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "exchange/fgd/gsi_draw_import.h"
#include "kml_read_target.h"
#include "platform/plat_utf8.h"

namespace exchange_test {

inline void RunGsiDrawRead(const uint8_t* data, size_t size) {
  const std::u16string path = WriteFuzzInput("gsi-drawing.xml", data, size);
  {
    GsiCJImport stream;
    stream.Init(0, nullptr);
    if (stream.Open(path, -1)) stream.Parse();
  }
  {
    GsiAffixImport tree;
    tree.ParseFile(path);
  }
  std::remove(plat::ToUtf8(path).c_str());
}

}  // namespace exchange_test
