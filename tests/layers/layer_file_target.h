// One pass of the layer block-file reader over arbitrary bytes: the bytes
// as a whole file, and the bytes as the body behind a valid block header of
// kind 2 (whose checksum random bytes would never pass), each read with all
// load-save flags and with none. Shared by the fuzzer and the tests.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/orv_block_header.h"
#include "foundation/qy_mem_file.h"
#include "layers/orv_layer.h"

namespace layers_test {

inline int RunLayerFileReader(const uint8_t* data, size_t size) {
  int found = 0;
  std::vector<uint8_t> bytes(data, data + size);
  for (int flags : {-1, 0}) {
    QyMemFile whole(bytes.data(), bytes.size(), 0, false);
    OrvLayer plain;
    int code = 0;
    found += plain.LoadBinary(&whole, &code, nullptr, flags) + code;
  }
  QyMemFile framed;
  OrvBlockHeader header(kOrvKindLayer);
  header.WriteTo(&framed);
  if (size > 0) framed.Write(data, static_cast<unsigned>(size));
  for (int flags : {-1, 0}) {
    framed.SeekToBegin();
    OrvLayer layer;
    int code = 0;
    found += layer.LoadBinary(&framed, &code, nullptr, flags) + code;
    // What was read must stay usable.
    found += layer.GetCount(kOrvKindPolygon, 0) + layer.GetCount(kOrvKindGridCell, 0);
    layer.RefreshStates(0);
    layer.ClearAll();
  }
  return found & 0x7FFFFFFF;
}

}  // namespace layers_test
