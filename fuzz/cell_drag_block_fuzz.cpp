// libFuzzer entry for the attribute grid's drag block readers (built by
// scripts/fuzz).
#include "../tests/attrdb/cell_drag_block_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  attrdb_test::RunCellDragReaders(data, size);
  return 0;
}
