// The layer's block form as bytes, to compare a layer before and after an
// operation that must leave it as it was. Every block header in the image
// stamps the second it was written, so two saves of one layer differ when
// they fall on either side of a second's boundary: Saved returns the bytes
// with each header's times and checksum blanked, which compare equal for
// equal layers whenever they were saved. SavedImage is the image as written,
// for a test that reads it back.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/qy_mem_file.h"
#include "layers/orv_layer.h"
#include "../support/block_save_stamps.h"

inline std::vector<uint8_t> SavedImage(OrvLayer& layer) {
  QyMemFile memory;
  int code = 0;
  layer.SaveBinary(&memory, &code, nullptr, -1);
  std::vector<uint8_t> bytes(static_cast<size_t>(memory.GetLength()));
  memory.Seek(0, CFile::begin);
  memory.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  return bytes;
}

inline std::vector<uint8_t> Saved(OrvLayer& layer) {
  std::vector<uint8_t> bytes = SavedImage(layer);
  BlankSaveStamps(bytes);
  return bytes;
}
