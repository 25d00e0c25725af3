// One pass of the block-file readers over arbitrary bytes: the header image,
// then a body of 24-byte and 16-byte entries followed through every reader,
// plain and scrambled. Shared by the fuzzer and by the test that replays the
// inputs it found.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/orv_base.h"
#include "core/orv_block_header.h"
#include "core/orv_block_io.h"
#include "core/orv_kind_header.h"
#include "core/orv_legacy_header.h"
#include "core/orv_sign.h"
#include "core/orv_value_pools.h"
#include "foundation/qy_file.h"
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
  int64_t found = read;  // wide: stored counts from the bytes are summed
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
  // The older forms and the readers of the data that objects carry.
  file.SeekToBegin();
  found += header.ReadFromV6(&file, &code);
  if (bytes.size() >= 496) {
    std::vector<uint8_t> legacy(bytes.begin(), bytes.begin() + 496);
    found += OrvLegacyHeaderCheck(legacy.data(), &code, "pw");
  }
  OrvBase object;
  for (size_t at = 0; at + 24 <= bytes.size() && at < 24 * 6; at += 24) {
    OrvBlockEntry entry;
    entry.LoadFrom(bytes.data() + at);
    OrvBlockEntry16 entry16;
    entry16.LoadFrom(bytes.data() + at);
    found += object.ReadParamsBlock(&file, &entry, 0);
    found += object.ReadNamedTextsBlock(&file, &entry, 0);
    found += object.ReadNamedBlobsBlock(&file, &entry, 0);
    found += object.ReadIdBlobsBlock(&file, &entry, 0);
    found += object.ReadAccessBlock(&file, &entry, 0);
    found += object.ReadParamsBlock16(&file, &entry16, 0);
    found += object.ReadNamedBlobsBlock16(&file, &entry16, 0);
    found += object.ReadIdBlobsBlock16(&file, &entry16, 0);
  }
  uint32_t addresses[16];
  file.SeekToBegin();
  OrvRecordBuffer texts;
  found += texts.ReadFrom(&file, addresses, 16, (bytes.size() & 1) ? "key" : nullptr);
  file.SeekToBegin();
  OrvRecordBuffer single;
  found += static_cast<int>(single.ReadValueAt(&file, static_cast<int>(bytes.size() % 7)));
  file.SeekToBegin();
  OrvBlobBuffer blobs;
  found += blobs.ReadFrom(&file, addresses, 16);
  file.SeekToBegin();
  OrvKindForms forms;
  forms.kind = 3;
  forms.legacyKind = 2;
  uint8_t legacyHeader[496];
  found += OrvReadKindHeader(&file, forms, &header, legacyHeader, &code, nullptr);
  file.SeekToBegin();
  found += object.ReadScriptBlock(&file, nullptr, nullptr, 0);
  QyFile signFile(QyFile::kMemory);
  signFile.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  signFile.SeekToBegin();
  OrvSignList signs;
  found += signs.Read(&signFile, bytes.size(), nullptr);
  return static_cast<int>((found + code) & 0x7FFFFFFF);
}

}  // namespace core_test
