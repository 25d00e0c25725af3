// libFuzzer entry for a project's WMTS service item: its stored text, the
// tile matrix of a view and the tiles the renderer walks (built by
// scripts/fuzz).
#include "../tests/webmap/wmts_service_item_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  webmap_test::RunWmtsServiceItem(data, size);
  return 0;
}
