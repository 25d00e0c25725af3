// A layer's block form as a byte array, with the layer's object id (which
// every layer has of its own) and the save stamps blanked, for comparing
// layers that travelled through another form or were written again.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/qy_mem_file.h"
#include "layers/orv_layer.h"
#include "block_save_stamps.h"

inline std::vector<uint8_t> LayerBlockForm(OrvLayer& layer) {
  QyMemFile memory;
  int code = 0;
  if (!layer.SaveBinary(&memory, &code, nullptr, -1)) return {};
  std::vector<uint8_t> bytes(static_cast<size_t>(memory.GetLength()));
  memory.SeekToBegin();
  if (!bytes.empty()) memory.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  if (bytes.size() < 24) return bytes;
  // The head record follows the block header and its checksum; the id is
  // its second word.
  uint32_t headerSize = 0;
  std::memcpy(&headerSize, bytes.data() + 16, 4);
  const size_t id = static_cast<size_t>(headerSize) + 8 + 4;
  if (id + 4 <= bytes.size()) std::memset(bytes.data() + id, 0, 4);
  BlankSaveStamps(bytes);
  return bytes;
}
