// libFuzzer entry for the block-file readers (built by scripts/fuzz).
#include "../tests/core/block_reader_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  core_test::RunBlockReaders(data, size);
  return 0;
}
