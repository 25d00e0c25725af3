// The layer's block form as bytes, to compare a layer before and after an
// operation that must leave it as it was.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/qy_mem_file.h"
#include "layers/orv_layer.h"

inline std::vector<uint8_t> Saved(OrvLayer& layer) {
  QyMemFile memory;
  int code = 0;
  layer.SaveBinary(&memory, &code, nullptr, -1);
  std::vector<uint8_t> bytes(static_cast<size_t>(memory.GetLength()));
  memory.Seek(0, CFile::begin);
  memory.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  return bytes;
}
