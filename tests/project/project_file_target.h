// One pass of the project reader over arbitrary bytes: the bytes as a
// project image in memory, and after 333 bytes of something else. Shared by
// the fuzzer and by the test that replays the inputs it found.
#pragma once
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "foundation/qy_mem_file.h"
#include "project/orv_mgr.h"

namespace project_test {

inline int RunProjectReader(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  int loaded = 0;
  {
    QyMemFile file(bytes.data(), bytes.size(), 0, false);
    OrvMgr project(1);
    int code = 0;
    loaded += project.LoadBinary(&file, &code, nullptr);
  }
  std::vector<uint8_t> inside(333 + size, 0x5A);
  std::copy(bytes.begin(), bytes.end(), inside.begin() + 333);
  QyMemFile file(inside.data(), inside.size(), 0, false);
  file.Seek(333, CFile::begin);
  OrvMgr project(1);
  int code = 0;
  loaded += project.LoadBinary(&file, &code, nullptr);
  return loaded;
}

}  // namespace project_test
