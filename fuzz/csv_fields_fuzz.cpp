// libFuzzer entry for the CSV field readers (built by scripts/fuzz).
#include "../tests/foundation/csv_fields_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  foundation_test::RunCsvFields(data, size);
  return 0;
}
