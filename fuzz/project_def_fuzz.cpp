// libFuzzer entry for the project definition reader (built by scripts/fuzz).
// The reader needs nothing of the tools module but its own sources, so they
// are compiled in here and the driver links the project module's archive.
#include "../src/tools/project_def.cpp"
#include "../src/tools/project_def_symbols.cpp"
#include "../src/tools/project_def_template.cpp"
#include "../src/tools/system_project_description.cpp"
#include "../tests/tools/project_def_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tools_test::RunProjectDefinition(data, size);
  return 0;
}
