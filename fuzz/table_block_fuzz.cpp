// libFuzzer entry for the table block readers (built by scripts/fuzz).
#include "../tests/attrdb/table_block_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  attrdb_test::RunTableReaders(data, size);
  return 0;
}
