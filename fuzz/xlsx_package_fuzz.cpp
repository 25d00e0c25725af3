// libFuzzer entry for the workbook package reader (built by scripts/fuzz).
// The reader needs nothing above the foundation, so its one source is
// compiled in here and the driver links the foundation's archive only.
#include "../src/tools/xlsx_package.cpp"
#include "../tests/tools/xlsx_package_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tools_test::RunXlsxPackage(data, size);
  return 0;
}
