// libFuzzer entry for the web-tile background's block reader (built by
// scripts/fuzz).
#include "../tests/webmap/web_tile_block_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  webmap_test::RunWebTileBlock(data, size);
  return 0;
}
