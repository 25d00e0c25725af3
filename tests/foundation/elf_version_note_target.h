// One pass of the version-note reader over arbitrary bytes taken as a
// program file. Shared by the fuzzer and by the test that replays the
// inputs it found.
#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/qy_file_version.h"

namespace foundation_test {

inline int RunElfVersionNote(const uint8_t* data, size_t size) {
  QyFixedFileInfo info;
  return QyParseFileVersionInfo(data, size, &info);
}

}  // namespace foundation_test
