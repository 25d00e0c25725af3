// One pass of the workbook package reader over arbitrary bytes: loaded as a
// package and, when it loads, written back and loaded again, and copied
// without its external links (a copy that must load, with no relationship
// part that still names an external target). Shared by the
// fuzzer and by the test that replays the inputs it found.
#pragma once
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "tools/office_convert.h"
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
    const std::string linkFree = ToolsFuzzFolder() + "/link-free.xlsx";
    if (CopyPackageWithoutExternalLinks(path, linkFree)) {
      XlsxPackage stripped;
      if (!stripped.Load(linkFree)) abort();
      for (const XlsxPackage::Part& part : stripped.Parts())
        if (part.name.size() > 5 && part.name.compare(part.name.size() - 5, 5, ".rels") == 0 &&
            RelationshipsPointOutside(part.data))
          abort();
      std::remove(linkFree.c_str());
    }
  }
  std::remove(path.c_str());
}

}  // namespace tools_test
