// The layer's block form as bytes, to compare a layer before and after an
// operation that must leave it as it was. Every block header in the image
// stamps the second it was written, so two saves of one layer differ when
// they fall on either side of a second's boundary: the bytes returned have
// each header's times and checksum blanked, and compare equal for equal
// layers whenever they were saved.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/orv_block_header.h"
#include "core/orv_block_io.h"
#include "foundation/qy_mem_file.h"
#include "layers/orv_layer.h"

inline void BlankHeaderStamps(std::vector<uint8_t>& bytes) {
  constexpr size_t kTimesSlot = 18;
  auto i32 = [&](size_t at) {
    int32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  };
  const size_t blocks = static_cast<size_t>(OrvBlockHeader::kBlocksOffset);
  for (size_t base = 0; base + blocks <= bytes.size(); ++base) {
    if (i32(base) != OrvBlockHeader::kHeadSize || i32(base + 8) != OrvBlockHeader::kVersion ||
        i32(base + 12) != OrvBlockHeader::kEntryCount)
      continue;
    const uint32_t length = static_cast<uint32_t>(i32(base + 16));
    if (length < blocks || base + length + 8 > bytes.size()) continue;
    OrvBlockEntry times;
    times.LoadFrom(bytes.data() + base + OrvBlockHeader::kDirectoryOffset + kTimesSlot * OrvBlockEntry::kSize);
    if (times.offset > 0 && times.length > 0 && static_cast<uint64_t>(times.offset + times.length) <= length)
      std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(base + static_cast<size_t>(times.offset)),
                  static_cast<size_t>(times.length), uint8_t{0});
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(base + length), 8, uint8_t{0});
  }
}

inline std::vector<uint8_t> Saved(OrvLayer& layer) {
  QyMemFile memory;
  int code = 0;
  layer.SaveBinary(&memory, &code, nullptr, -1);
  std::vector<uint8_t> bytes(static_cast<size_t>(memory.GetLength()));
  memory.Seek(0, CFile::begin);
  memory.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  BlankHeaderStamps(bytes);
  return bytes;
}
