// One pass of the cell drag block reader over arbitrary bytes, and of the
// index block reader. Shared by the fuzzer and by the test that replays the
// inputs it found.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "attrdb/orv_db_clipboard.h"
#include "attrdb/orv_db_field.h"

namespace attrdb_test {

inline int RunCellDragReaders(const uint8_t* data, size_t size) {
  OrvDbField field;
  std::vector<uint8_t> value;
  int read = ReadCellDragBlock(data, size, &field, &value) ? 1 : 0;
  int32_t index = 0;
  read += ReadIndexBlock(data, size, &index) ? 1 : 0;
  return read;
}

}  // namespace attrdb_test
