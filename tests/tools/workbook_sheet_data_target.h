// One pass of the straight reader of a worksheet's rows over arbitrary
// bytes taken as the inside of sheetData. Shared by the fuzzer and by the
// test that replays the inputs it found.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tools/workbook.h"
#include "tools/workbook_sheet_data.h"

namespace tools_test {

inline void RunWorkbookSheetData(const uint8_t* data, size_t size) {
  WorkbookSheet sheet;
  size_t end = 0;
  const std::string_view xml(reinterpret_cast<const char*>(data), size);
  if (WorkbookReadPlainSheetData(xml, 0, &sheet, &end) && (end > size || xml.compare(end, 12, "</sheetData>") != 0))
    __builtin_trap();  // the end it answers is the closing tag
}

}  // namespace tools_test
