// One pass of the web-tile background's block reader over arbitrary bytes:
// the bytes read as a block, the object written again and that block read
// back. Shared by the fuzzer and by the test that replays the inputs it
// found. Answers the number of list elements the first read kept.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/qy_mem_file.h"
#include "webmap/orv_cjbk.h"

namespace webmap_test {

inline size_t RunWebTileBlock(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  QyMemFile file(bytes.data(), bytes.size(), 0, false);
  OrvCJBK background;
  if (!background.LoadBinary(&file, nullptr, nullptr)) return 0;
  const size_t kept = background.OverlayLinks.size() + background.TileLayers.size() + background.WebTileLayers.size();
  QyMemFile written;
  if (!background.SaveBinary(&written, nullptr, nullptr)) return kept;
  written.SeekToBegin();
  OrvCJBK again;
  again.LoadBinary(&written, nullptr, nullptr);
  return kept;
}

}  // namespace webmap_test
