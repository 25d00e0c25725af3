// libFuzzer entry for the project definition reader (built by scripts/fuzz).
#include "../tests/tools/project_def_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tools_test::RunProjectDefinition(data, size);
  return 0;
}
