// libFuzzer entry for the fundamental geospatial data reader and its project
// assembly (built by scripts/fuzz).
#include "../tests/exchange/fgd_read_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  exchange_test::RunFgdRead(data, size);
  return 0;
}
