// One pass of the table readers over arbitrary bytes: the block form (which
// falls back to the older form) with every part and with the field
// definitions only. Shared by the fuzzer and by the test that replays the
// inputs it found.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "attrdb/orv_db.h"
#include "foundation/qy_mem_file.h"

namespace attrdb_test {

inline int RunTableReaders(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  int loaded = 0;
  for (uint32_t mask : {0xFFFFFFFFu, 0u}) {
    QyMemFile file(bytes.data(), bytes.size(), 0, false);
    OrvDb table;
    int code = 0;
    loaded += table.LoadBinary(&file, &code, nullptr, mask);
  }
  return loaded;
}

}  // namespace attrdb_test
