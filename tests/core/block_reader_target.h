// One pass of the block-file readers over arbitrary bytes: the header image,
// then a body of 24-byte and 16-byte entries followed through every reader,
// plain and scrambled. Shared by the fuzzer and by the test that replays the
// inputs it found.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/orv_block_header.h"
#include "core/orv_block_io.h"
#include "foundation/qy_mem_file.h"
#include "test_records.h"

namespace core_test {

inline int RunBlockReaders(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  QyMemFile file(bytes.data(), bytes.size(), 0, false);
  OrvBlockHeader header;
  int code = 0;
  const int read = header.ReadFrom(&file, &code);
  // Whatever the header did, follow entries taken from the bytes themselves.
  file.SeekToBegin();
  int found = read;
  for (int step = 0; step < 8; ++step) {
    uint8_t raw[24] = {};
    if (file.Read(raw, 24) != 24) break;
    const uint64_t next = file.GetPosition();
    OrvBlockEntry entry;
    entry.LoadFrom(raw);
    OrvBlockEntry16 entry16;
    entry16.LoadFrom(raw);
    const unsigned flags = step & 1;
    std::u16string text;
    found += OrvBlockReadString(&file, &entry, &text, 0, flags);
    found += OrvBlockReadString16(&file, &entry16, &text, 0, flags);
    uint8_t array[64];
    found += OrvBlockReadArray(&file, &entry, array, 4, 16, 0, flags);
    found += OrvBlockReadArray16(&file, &entry16, array, 8, 8, 0, flags);
    SampleRecord record;
    TextRecord textRecord;
    found += OrvBlockReadRecord(&file, &entry, &record, 0, flags);
    found += OrvBlockReadRecord16(&file, &entry16, &textRecord, 0, flags);
    file.Seek(static_cast<int64_t>(next), CFile::begin);
    found += OrvReadCountedString(&file, &text, flags) > 0;
    file.Seek(static_cast<int64_t>(next), CFile::begin);
  }
  return found + code;
}

}  // namespace core_test
