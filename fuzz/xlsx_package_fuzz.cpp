// libFuzzer entry for the workbook package reader and its link-free copy
// (built by scripts/fuzz). They need nothing above the XML parser of the
// network module, so their sources are compiled in here and the driver
// links that module's archive only.
#include "../src/tools/office_convert.cpp"
#include "../src/tools/xlsx_package.cpp"
#include "../src/tools/xlsx_xml.cpp"
#include "../tests/tools/xlsx_package_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tools_test::RunXlsxPackage(data, size);
  return 0;
}
