// One pass of the workbook package reader over arbitrary bytes: loaded as a
// package and, when it loads, written back and loaded again. Shared by the
// fuzzer and by the test that replays the inputs it found.
#pragma once
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "tools/xlsx_package.h"

namespace tools_test {

inline const std::string& ToolsFuzzFolder() {
  static const std::string folder = [] {
    char name[] = "/tmp/velunor-tools-input-XXXXXX";
    const char* made = mkdtemp(name);
    return std::string(made != nullptr ? made : "/tmp");
  }();
  return folder;
}

inline void RunXlsxPackage(const uint8_t* data, size_t size) {
  const std::string path = ToolsFuzzFolder() + "/input.xlsx";
  if (FILE* file = std::fopen(path.c_str(), "wb")) {
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  XlsxPackage package;
  if (package.Load(path)) {
    const std::string copy = ToolsFuzzFolder() + "/copy.xlsx";
    if (package.Save(copy)) {
      XlsxPackage again;
      if (!again.Load(copy) || again.Parts().size() != package.Parts().size()) abort();
      std::remove(copy.c_str());
    }
  }
  std::remove(path.c_str());
}

}  // namespace tools_test
