// libFuzzer entry for the JPGIS reader base (built by scripts/fuzz).
#include "../tests/exchange/jpgis_base_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  exchange_test::RunJpGisBaseRead(data, size);
  return 0;
}
