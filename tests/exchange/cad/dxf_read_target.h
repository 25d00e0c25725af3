// One pass of the DXF reader over arbitrary bytes written as a drawing file:
// the read, and the project built from what was read. Shared by the fuzzer
// and the tests.
#pragma once
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "exchange/cad/dxf_import.h"
#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"

namespace cad_test {

inline int RunDxfRead(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    char name[] = "/tmp/velunor-dxf-read-XXXXXX";
    const char* made = mkdtemp(name);
    return std::string(made != nullptr ? made : "/tmp");
  }();
  const std::string path = folder + "/input.dxf";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  DxfImport reader;
  reader.SetCoordinateSystem(0, 9, 2, 1000.0);
  int code = 0;
  int found = reader.Read(plat::FromUtf8(path), &code, nullptr) + code;
  if (found - code == 1) {
    std::unique_ptr<OrvMgr> project(reader.BuildProject(3, nullptr));
    found += project != nullptr ? 1 : 0;
  }
  std::remove(path.c_str());
  return found & 0x7FFFFFFF;
}

}  // namespace cad_test
