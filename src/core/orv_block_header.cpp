#include "core/orv_block_header.h"

#include <cstring>
#include <vector>

#include "core/orv_block_io.h"
#include "core/orv_error_codes.h"
#include "core/orv_le.h"
#include "foundation/qy_file.h"
#include "foundation/qy_mem_file.h"
#include "platform/plat_exception.h"

namespace {

constexpr int kIntsSlot = 0;
constexpr int kKindValueSlot = 1;
constexpr int kFirstTextSlot = 10;
constexpr int kTimesSlot = 18;

bool IsScrambledText(int index) { return index == 4 || index == 7; }

// A header slot read through the array rule (count and length must match)
// with the form's own key for a scrambled block.
bool ReadArraySlot(CFile* memory, const OrvBlockEntry& entry, uint8_t* data, int elementSize,
                   int elementCount, int64_t base, unsigned flags, const std::string& key) {
  const int64_t expected = static_cast<int64_t>(elementSize) * elementCount;
  if (entry.count != elementCount || entry.length != expected || entry.offset < 0) return false;
  if (memory->Seek(base + entry.offset, CFile::begin) != static_cast<uint64_t>(base + entry.offset))
    return false;
  if (memory->Read(data, static_cast<unsigned>(expected)) != expected) return false;
  if (flags & 1) OrvBlockScrambleWith(key, data, static_cast<size_t>(expected));
  return true;
}

void ReadTextSlot(CFile* memory, const OrvBlockEntry& entry, std::u16string* text, int64_t base,
                  bool scrambled, bool older) {
  text->clear();
  if (entry.count <= 0 || entry.length <= 0 || entry.offset < 0) return;
  memory->Seek(base + entry.offset, CFile::begin);
  if (older) OrvReadCountedStringV6(memory, text, scrambled ? 1 : 0);
  else OrvReadCountedString(memory, text, scrambled ? 1 : 0);
}

void StoreHead(uint8_t* head, int32_t kind, int32_t version, uint32_t imageLength) {
  std::memset(head, 0, OrvBlockHeader::kHeadSize);
  orv_le::PutI32(head, OrvBlockHeader::kHeadSize);
  orv_le::PutI32(head + 4, kind);
  orv_le::PutI32(head + 8, version);
  orv_le::PutI32(head + 12, OrvBlockHeader::kEntryCount);
  orv_le::PutU32(head + 16, imageLength);
}

}  // namespace

OrvBlockHeader::OrvBlockHeader(int32_t kind) {
  Reset();
  m_kind = kind;
}

void OrvBlockHeader::Reset() {
  m_kind = 0;
  m_version = kVersion;
  std::memset(m_ints, 0, sizeof m_ints);
  std::memset(m_kindValue, 0, sizeof m_kindValue);
  for (auto& text : m_texts) text.clear();
  m_texts[0] = kOrvApplicationTag;
  std::memset(m_times, 0, sizeof m_times);
  m_checksumFailed = 0;
}

void OrvBlockHeader::SetText4(const char16_t* text) { m_texts[4] = text ? text : u""; }

uint64_t OrvBlockHeader::Checksum(const uint8_t* bytes, size_t count) {
  uint64_t sum = 0;
  for (size_t i = 0; i < count; ++i) sum += bytes[i] & 0xE7u;
  return sum;
}

int OrvBlockHeader::Build(CFile* memory) {
  if (memory == nullptr) return 0;
  const int64_t base = static_cast<int64_t>(memory->GetPosition());
  uint8_t head[kHeadSize];
  StoreHead(head, m_kind, m_version, 0);
  memory->Write(head, kHeadSize);
  std::vector<uint8_t> directory(kEntryCount * OrvBlockEntry::kSize, 0);
  memory->Write(directory.data(), static_cast<unsigned>(directory.size()));

  OrvBlockEntry entries[kEntryCount];
  uint8_t ints[kIntCount * 4];
  for (int i = 0; i < kIntCount; ++i) orv_le::PutI32(ints + 4 * i, m_ints[i]);
  OrvBlockWriteArray(memory, &entries[kIntsSlot], ints, 4, kIntCount, base, 0);
  OrvBlockWriteArray(memory, &entries[kKindValueSlot], m_kindValue, 8, 1, base, 0);
  for (int i = 0; i < kTextCount; ++i) {
    OrvBlockWriteString(memory, &entries[kFirstTextSlot + i], &m_texts[i], base,
                        IsScrambledText(i) ? 1 : 0);
  }
  m_times[1] = QyGetCurrentTime();
  uint8_t times[kTimeCount * 8];
  for (int i = 0; i < kTimeCount; ++i) orv_le::PutI64(times + 8 * i, m_times[i]);
  OrvBlockWriteArray(memory, &entries[kTimesSlot], times, 8, kTimeCount, base, 1);

  const uint64_t end = memory->GetPosition();
  StoreHead(head, m_kind, m_version, static_cast<uint32_t>(end - static_cast<uint64_t>(base)));
  for (int i = 0; i < kEntryCount; ++i) entries[i].StoreTo(directory.data() + i * OrvBlockEntry::kSize);
  memory->Seek(base, CFile::begin);
  memory->Write(head, kHeadSize);
  memory->Write(directory.data(), static_cast<unsigned>(directory.size()));
  memory->Seek(static_cast<int64_t>(end), CFile::begin);
  return 1;
}

int OrvBlockHeader::WriteTo(CFile* file) {
  if (file == nullptr) return 0;
  QyFile::ThrowException throwing(1);
  try {
    QyMemFile memory;
    Build(&memory);
    const size_t length = static_cast<size_t>(memory.GetLength());
    std::vector<uint8_t> image(length + 8);
    memory.SeekToBegin();
    if (memory.Read(image.data(), static_cast<unsigned>(length)) != length) return 0;
    orv_le::PutU64(image.data() + length, Checksum(image.data(), length));
    file->Write(image.data(), static_cast<unsigned>(image.size()));
  } catch (const CException&) {
    return 0;
  }
  return 1;
}

int OrvBlockHeader::ReadFrom(CFile* file, int* code) { return ReadImage(file, code, false); }

int OrvBlockHeader::ReadFromV6(CFile* file, int* code) { return ReadImage(file, code, true); }

int OrvBlockHeader::ReadImage(CFile* file, int* code, bool older) {
  if (older) ResetV6();
  else Reset();
  if (file == nullptr) return 0;
  try {
    uint8_t head[kHeadSize];
    if (file->Read(head, kHeadSize) != static_cast<unsigned>(kHeadSize)) {
      if (code) *code = kOrvErrorShortRead;
      return 0;
    }
    const uint32_t imageLength = orv_le::GetU32(head + 16);
    if (orv_le::GetI32(head) != kHeadSize || imageLength <= static_cast<uint32_t>(kHeadSize)) {
      if (code) *code = kOrvErrorMalformed;
      return 0;
    }
    // A length beyond the file's end is refused before memory is taken for it.
    const uint64_t fileLength = file->GetLength();
    const uint64_t position = file->GetPosition();
    const uint64_t rest = imageLength - kHeadSize;
    if (position > fileLength || fileLength - position < rest) {
      if (code) *code = kOrvErrorShortRead;
      return 0;
    }
    std::vector<uint8_t> image(imageLength);
    std::memcpy(image.data(), head, kHeadSize);
    if (file->Read(image.data() + kHeadSize, static_cast<unsigned>(rest)) != rest) {
      if (code) *code = kOrvErrorShortRead;
      return 0;
    }
    uint8_t stored[8] = {};
    file->Read(stored, 8);
    if (orv_le::GetU64(stored) != Checksum(image.data(), image.size())) {
      m_checksumFailed = 1;
      if (code) *code = kOrvErrorChecksum;
      return 0;
    }
    QyMemFile memory(image.data(), image.size(), 0, false);
    if (!(older ? ParseV6(&memory, code) : Parse(&memory, code))) {
      if (older) ResetV6();
      else Reset();
      if (code) *code = kOrvErrorMalformed;
      return 0;
    }
    return 1;
  } catch (const CException&) {
    if (older) ResetV6();
    else Reset();
    if (code) *code = kOrvErrorShortRead;
    return 0;
  }
}

int OrvBlockHeader::ParseImage(CFile* memory, bool older) {
  if (memory == nullptr) return 0;
  const int64_t base = static_cast<int64_t>(memory->GetPosition());
  uint8_t head[kHeadSize];
  if (memory->Read(head, kHeadSize) != static_cast<unsigned>(kHeadSize)) return 0;
  if (orv_le::GetI32(head) != kHeadSize || orv_le::GetI32(head + 12) != kEntryCount) return 0;
  const int entrySize = older ? OrvBlockEntry16::kSize : OrvBlockEntry::kSize;
  std::vector<uint8_t> directory(kEntryCount * entrySize);
  if (memory->Read(directory.data(), static_cast<unsigned>(directory.size())) != directory.size())
    return 0;
  OrvBlockEntry entries[kEntryCount];
  for (int i = 0; i < kEntryCount; ++i) {
    if (older) {
      OrvBlockEntry16 entry16;
      entry16.LoadFrom(directory.data() + i * entrySize);
      OrvBlockEntryFrom16(entry16, &entries[i]);
    } else {
      entries[i].LoadFrom(directory.data() + i * entrySize);
    }
  }
  const std::string key = older ? OrvOlderBlockScrambleKey() : OrvBlockScrambleKey();
  m_kind = orv_le::GetI32(head + 4);
  m_version = orv_le::GetI32(head + 8);

  uint8_t ints[kIntCount * 4];
  if (ReadArraySlot(memory, entries[kIntsSlot], ints, 4, kIntCount, base, 0, key)) {
    for (int i = 0; i < kIntCount; ++i) m_ints[i] = orv_le::GetI32(ints + 4 * i);
    if (static_cast<uint32_t>(m_ints[0]) == 0xCCCCCCCCu) std::memset(m_ints, 0, sizeof m_ints);
  }
  uint8_t kindValue[8];
  if (ReadArraySlot(memory, entries[kKindValueSlot], kindValue, 8, 1, base, 0, key))
    std::memcpy(m_kindValue, kindValue, sizeof m_kindValue);
  for (int i = 0; i < kTextCount; ++i) {
    ReadTextSlot(memory, entries[kFirstTextSlot + i], &m_texts[i], base, IsScrambledText(i), older);
  }
  std::memset(m_times, 0, sizeof m_times);
  uint8_t times[kTimeCount * 8];
  if (ReadArraySlot(memory, entries[kTimesSlot], times, 8, kTimeCount, base, 1, key)) {
    for (int i = 0; i < kTimeCount; ++i) m_times[i] = orv_le::GetI64(times + 8 * i);
  }
  return 1;
}

int OrvBlockHeader::Parse(CFile* memory, int*) { return ParseImage(memory, false); }

int OrvBlockHeader::ParseV6(CFile* memory, int*) { return ParseImage(memory, true); }

void OrvBlockHeader::InitV6(int32_t kind) {
  ResetV6();
  m_kind = kind;
}

void OrvBlockHeader::ResetV6() {
  Reset();
  m_version = kVersionV6;
  m_texts[0] = kOrvOlderApplicationTag;
}

void OrvBlockHeader::ClearV6() {
  for (auto& text : m_texts) text.clear();
}
