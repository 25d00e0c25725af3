// One read of arbitrary bytes as a DXF drawing: the bytes are written to the
// given file, read, and what was read handed over with block points on their
// layers and in "@BlockInfo". Shared by the fuzzer and the tests.
#pragma once
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "exchange/cad/dxf_import.h"
#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"

namespace cad_test {

// 1 when the drawing was read and handed over, else the reader's code (0
// when a successful read handed over no project).
inline int RunDxfReader(const uint8_t* data, size_t size, const std::string& path) {
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  DxfImport reader;
  reader.SetCoordinateSystem(0, 9, 2, 1000.0);
  int code = -1;
  if (!reader.Read(plat::FromUtf8(path), &code, nullptr)) return code;
  std::unique_ptr<OrvMgr> project(reader.BuildProject(3, nullptr));
  return project ? 1 : 0;
}

// 1 for the answers an orderly read of a damaged drawing may give.
inline bool IsOrderlyDxfResult(int result) {
  return result == 1 || result == kDxfErrorNoData || result == kDxfErrorReadFailed;
}

}  // namespace cad_test
