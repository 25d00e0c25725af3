// libFuzzer entry for the two GSI drawing XML readers (built by scripts/fuzz).
#include "../tests/exchange/gsi_draw_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  exchange_test::RunGsiDrawRead(data, size);
  return 0;
}
