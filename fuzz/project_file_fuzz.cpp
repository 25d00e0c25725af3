// libFuzzer entry for the binary project reader (built by scripts/fuzz).
#include "../tests/project/project_file_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  project_test::RunProjectReader(data, size);
  return 0;
}
