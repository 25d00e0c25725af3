// Small settings records and a sample object kind used by the object-core tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/orv_block_data.h"
#include "core/orv_block_header.h"
#include "core/orv_block_io.h"
#include "core/orv_le.h"
#include "platform/plat_file.h"

namespace core_test {

// A fixed 16-byte record: its own size, an integer and a double.
struct SampleRecord : OrvBlockData {
  int32_t number = 0;
  double value = 0;
  int reads = 0;

  int Read(CFile* file, uint64_t length) override {
    ++reads;
    if (length < 16) return 0;
    uint8_t bytes[16];
    if (file->Read(bytes, 16) != 16 || orv_le::GetI32(bytes) != 16) return 0;
    number = orv_le::GetI32(bytes + 4);
    value = orv_le::GetF64(bytes + 8);
    return 1;
  }
  void Write(CFile* file) const override {
    uint8_t bytes[16];
    orv_le::PutI32(bytes, 16);
    orv_le::PutI32(bytes + 4, number);
    orv_le::PutF64(bytes + 8, value);
    file->Write(bytes, 16);
  }
};

// A record of any length: a counted text; Write can be made to write a
// large body slowly through a callback (for interrupted saves).
struct TextRecord : OrvBlockData {
  std::u16string text;
  int Read(CFile* file, uint64_t) override { return OrvReadCountedString(file, &text, 0) >= 0; }
  void Write(CFile* file) const override { OrvWriteCountedString(file, &text, 0); }
};

// A sample kind's image: the header of kind 3 then an 80-byte body record
// {size, a number, entries of an int32 array, a text and a record}, followed
// by its blocks, all offsets from the header's start.
struct SampleKind {
  int32_t number = 42;
  std::vector<int32_t> values{1, 2, 3};
  std::u16string name = u"日本";
  SampleRecord record;
  int64_t saveTime = 0;

  static constexpr int kBodySize = 4 + 4 + 3 * 24;

  int Save(CFile* file) {
    const int64_t base = static_cast<int64_t>(file->GetPosition());
    OrvBlockHeader header(3);
    if (!header.WriteTo(file)) return 0;
    saveTime = header.GetSaveTime();
    const uint64_t bodyAt = file->GetPosition();
    OrvBlockEntry entries[3];
    WriteBody(file, entries);
    std::vector<uint8_t> raw(values.size() * 4);
    for (size_t i = 0; i < values.size(); ++i) orv_le::PutI32(raw.data() + 4 * i, values[i]);
    OrvBlockWriteArray(file, &entries[0], raw.data(), 4, static_cast<int>(values.size()), base, 0);
    OrvBlockWriteString(file, &entries[1], &name, base, 0);
    OrvBlockWriteRecord(file, &entries[2], &record, base, 0);
    const uint64_t end = file->GetPosition();
    file->Seek(static_cast<int64_t>(bodyAt), CFile::begin);
    WriteBody(file, entries);
    file->Seek(static_cast<int64_t>(end), CFile::begin);
    return 1;
  }

  // 0 on success, else the error code.
  int Load(CFile* file) {
    const int64_t base = static_cast<int64_t>(file->GetPosition());
    OrvBlockHeader header;
    int code = 0;
    if (!header.ReadFrom(file, &code)) return code;
    if (header.GetKind() != 3 || header.GetVersion() < 1792) return 1002;
    saveTime = header.GetSaveTime();
    uint8_t body[kBodySize];
    if (file->Read(body, kBodySize) != kBodySize || orv_le::GetI32(body) != kBodySize) return 1003;
    number = orv_le::GetI32(body + 4);
    OrvBlockEntry entries[3];
    for (int i = 0; i < 3; ++i) entries[i].LoadFrom(body + 8 + 24 * i);
    values.assign(static_cast<size_t>(entries[0].count > 0 && entries[0].count < 1000 ? entries[0].count : 0), 0);
    std::vector<uint8_t> raw(values.size() * 4);
    if (!values.empty() &&
        OrvBlockReadArray(file, &entries[0], raw.data(), 4, static_cast<int>(values.size()), base, 0)) {
      for (size_t i = 0; i < values.size(); ++i) values[i] = orv_le::GetI32(raw.data() + 4 * i);
    }
    OrvBlockReadString(file, &entries[1], &name, base, 0);
    if (!OrvBlockReadRecord(file, &entries[2], &record, base, 0)) return 1003;
    return 0;
  }

 private:
  void WriteBody(CFile* file, const OrvBlockEntry* entries) {
    uint8_t body[kBodySize] = {};
    orv_le::PutI32(body, kBodySize);
    orv_le::PutI32(body + 4, number);
    for (int i = 0; i < 3; ++i) entries[i].StoreTo(body + 8 + 24 * i);
    file->Write(body, kBodySize);
  }
};

}  // namespace core_test
