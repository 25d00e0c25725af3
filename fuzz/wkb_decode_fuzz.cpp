// libFuzzer entry for the well-known binary decoder (built by scripts/fuzz).
#include "../tests/layers/wkb_decode_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  layers_test::RunWkbDecode(data, size);
  return 0;
}
