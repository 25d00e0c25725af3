// libFuzzer entry for the straight reader of a worksheet's rows (built by
// scripts/fuzz). The reader and the cell references it reads need nothing
// above the foundation, so their sources are compiled in here.
#include "../src/tools/workbook_sheet_data.cpp"
#include "../src/tools/xlsx_cell_ref.cpp"
#include "../tests/tools/workbook_sheet_data_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tools_test::RunWorkbookSheetData(data, size);
  return 0;
}
