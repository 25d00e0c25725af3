#include "core/orv_block_io.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/orv_block_data.h"
#include "core/orv_field_io.h"
#include "core/orv_le.h"
#include "foundation/qy_builtin_keys.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_scrambler.h"
#include "platform/plat_exception.h"
#include "platform/plat_file.h"

namespace {

// The two entry forms, once for both directions.
template <class IO, class Entry>
void EntryFields(IO& io, Entry& entry) {
  io.I32(0, entry.count);
  io.I32(4, entry.reserved);
  io.I64(8, entry.length);
  io.I64(16, entry.offset);
}

template <class IO, class Entry>
void Entry16Fields(IO& io, Entry& entry) {
  io.I32(0, entry.length);
  io.I32(4, entry.count);
  io.I64(8, entry.offset);
}

}  // namespace

void OrvBlockEntry::StoreTo(uint8_t* bytes) const { OrvFieldStore io(bytes); EntryFields(io, *this); }
void OrvBlockEntry::LoadFrom(const uint8_t* bytes) { OrvFieldLoad io(bytes); EntryFields(io, *this); }

void OrvBlockEntry16::StoreTo(uint8_t* bytes) const { OrvFieldStore io(bytes); Entry16Fields(io, *this); }
void OrvBlockEntry16::LoadFrom(const uint8_t* bytes) { OrvFieldLoad io(bytes); Entry16Fields(io, *this); }

std::string OrvBlockScrambleKey() { return QyGetBuiltinKeyText(QyBuiltinKey::kBlockFile); }

void OrvBlockScramble(void* bytes, size_t count) {
  OrvBlockScrambleWith(OrvBlockScrambleKey(), bytes, count);
}

std::string OrvOlderBlockScrambleKey() { return QyGetBuiltinKeyText(QyBuiltinKey::kOlderBlock); }

void OrvBlockScrambleWith(const std::string& key, void* bytes, size_t count) {
  QyScrambleBuffer(bytes, count, key.data(), key.size(), 1);
}

namespace {

int32_t ReadCountedWith(CFile* file, std::u16string* text, unsigned flags, const std::string& key);

constexpr unsigned kChunk = 1u << 30;

// Writes any number of bytes through the 32-bit write of the file class.
void WriteAll(CFile* file, const uint8_t* data, uint64_t count) {
  while (count > 0) {
    const unsigned piece = static_cast<unsigned>(std::min<uint64_t>(count, kChunk));
    file->Write(data, piece);
    data += piece;
    count -= piece;
  }
}

// Reads exactly count bytes; false on a short read.
bool ReadAll(CFile* file, uint8_t* data, uint64_t count) {
  while (count > 0) {
    const unsigned piece = static_cast<unsigned>(std::min<uint64_t>(count, kChunk));
    const unsigned got = file->Read(data, piece);
    if (got != piece) return false;
    data += piece;
    count -= piece;
  }
  return true;
}

// Bytes between the file's position and its end, so that a damaged length
// is refused before any memory is taken for it.
uint64_t Remaining(CFile* file) {
  const uint64_t length = file->GetLength();
  const uint64_t position = file->GetPosition();
  return length > position ? length - position : 0;
}

// Seeks to base + offset; false for a negative target or a failed seek.
bool SeekTo(CFile* file, int64_t base, int64_t offset) {
  if (offset < 0 || base < 0 || offset > INT64_MAX - base) return false;
  const int64_t target = base + offset;
  return file->Seek(target, CFile::begin) == static_cast<uint64_t>(target);
}

int64_t OffsetFromBase(CFile* file, int64_t base) {
  return static_cast<int64_t>(file->GetPosition()) - base;
}

// The shared body of the two array writers; false for an empty block.
bool WriteArrayBlock(CFile* file, const void* data, int elementSize, int elementCount,
                     unsigned flags, int64_t* length) {
  if (file == nullptr || data == nullptr || elementSize <= 0 || elementCount <= 0) return false;
  *length = static_cast<int64_t>(elementSize) * elementCount;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  if (flags & 1) {
    std::vector<uint8_t> copy(bytes, bytes + *length);
    OrvBlockScramble(copy.data(), copy.size());
    WriteAll(file, copy.data(), copy.size());
  } else {
    WriteAll(file, bytes, static_cast<uint64_t>(*length));
  }
  return true;
}

int ReadArrayBlock(CFile* file, int64_t count, int64_t length, int64_t offset, void* data,
                   int elementSize, int elementCount, int64_t base, unsigned flags,
                   const std::string& key) {
  if (file == nullptr || data == nullptr || elementSize <= 0 || elementCount <= 0) return 0;
  const int64_t expected = static_cast<int64_t>(elementSize) * elementCount;
  if (count != elementCount || length != expected) return 0;
  try {
    if (!SeekTo(file, base, offset)) return 0;
    uint8_t* bytes = static_cast<uint8_t*>(data);
    if (!ReadAll(file, bytes, static_cast<uint64_t>(expected))) {
      std::memset(bytes, 0, static_cast<size_t>(expected));
      return 0;
    }
    if (flags & 1) OrvBlockScrambleWith(key, bytes, static_cast<size_t>(expected));
    return 1;
  } catch (const CException&) {
    return 0;
  }
}

int ReadStringBlock(CFile* file, int64_t count, int64_t length, int64_t offset,
                    std::u16string* text, int64_t base, unsigned flags, const std::string& key) {
  if (text == nullptr) return 0;
  text->clear();
  if (file == nullptr || count <= 0 || length <= 0) return 0;
  try {
    if (!SeekTo(file, base, offset)) return 0;
    return ReadCountedWith(file, text, flags, key) > 0 ? 1 : 0;
  } catch (const CException&) {
    text->clear();
    return 0;
  }
}

// Writes the record and answers its stored length.
int64_t WriteRecordBlock(CFile* file, const OrvBlockData* record, unsigned flags) {
  if (!(flags & 1)) {
    const uint64_t start = file->GetPosition();
    record->Write(file);
    return static_cast<int64_t>(file->GetPosition() - start);
  }
  QyMemFile memory;
  record->Write(&memory);
  const uint64_t size = memory.GetLength();
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  memory.SeekToBegin();
  if (size > 0) ReadAll(&memory, bytes.data(), size);
  OrvBlockScramble(bytes.data(), bytes.size());
  WriteAll(file, bytes.data(), bytes.size());
  return static_cast<int64_t>(size);
}

int ReadRecordBlock(CFile* file, int64_t count, int64_t length, int64_t offset,
                    OrvBlockData* record, int64_t base, unsigned flags, bool wide,
                    const std::string& key) {
  if (file == nullptr || record == nullptr || count <= 0 || length <= 0) return 0;
  try {
    if (!SeekTo(file, base, offset)) return 0;
    if (!(flags & 1)) return record->Read(file, static_cast<uint64_t>(length));
    if (wide && length >= (int64_t{1} << 32)) return 0;
    if (static_cast<uint64_t>(length) > Remaining(file)) return 0;
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    if (!ReadAll(file, bytes.data(), bytes.size())) return 0;
    OrvBlockScrambleWith(key, bytes.data(), bytes.size());
    QyMemFile memory(bytes.data(), bytes.size(), 0, false);
    return record->Read(&memory, static_cast<uint64_t>(length)) ? 1 : 0;
  } catch (const CException&) {
    return 0;
  }
}

}  // namespace

int32_t OrvWriteCountedString(CFile* file, const std::u16string* text, unsigned flags) {
  const int32_t count = text ? static_cast<int32_t>(text->size()) : 0;
  std::vector<uint8_t> bytes(4 + 2 * static_cast<size_t>(count));
  orv_le::PutI32(bytes.data(), count);
  if (count > 0) {
    orv_le::PutUtf16(bytes.data() + 4, text->data(), static_cast<size_t>(count));
    if (flags & 1) OrvBlockScramble(bytes.data() + 4, bytes.size() - 4);
  }
  WriteAll(file, bytes.data(), bytes.size());
  return count;
}

namespace {

int32_t ReadCountedWith(CFile* file, std::u16string* text, unsigned flags, const std::string& key) {
  if (text == nullptr) return 0;
  text->clear();
  if (file == nullptr) return 0;
  uint8_t head[4];
  if (file->Read(head, 4) != 4) return 0;
  const int32_t count = orv_le::GetI32(head);
  if (count < 1 || count > kOrvMaxCountedChars) return 0;
  const uint64_t byteCount = 2 * static_cast<uint64_t>(count);
  // A file that ends before the announced characters fails the text.
  if (byteCount > Remaining(file)) return 0;
  std::vector<uint8_t> bytes(static_cast<size_t>(byteCount));
  if (!ReadAll(file, bytes.data(), byteCount)) return 0;
  if (flags & 1) OrvBlockScrambleWith(key, bytes.data(), bytes.size());
  text->resize(static_cast<size_t>(count));
  orv_le::GetUtf16(bytes.data(), text->data(), static_cast<size_t>(count));
  return count;
}

}  // namespace

int32_t OrvReadCountedString(CFile* file, std::u16string* text, unsigned flags) {
  return ReadCountedWith(file, text, flags, OrvBlockScrambleKey());
}

int32_t OrvReadCountedStringV6(CFile* file, std::u16string* text, unsigned flags) {
  return ReadCountedWith(file, text, flags, OrvOlderBlockScrambleKey());
}

namespace {

// The 24-byte and 16-byte directory entries differ only in the width of
// their length field; each block form is written and read once for both.
template <typename Entry>
void WriteArrayEntry(CFile* file, Entry* entry, const void* data, int elementSize,
                     int elementCount, int64_t base, unsigned flags) {
  if (entry == nullptr) return;
  entry->Clear();
  if (file == nullptr) return;
  const int64_t offset = OffsetFromBase(file, base);
  int64_t length = 0;
  if (!WriteArrayBlock(file, data, elementSize, elementCount, flags, &length)) return;
  entry->offset = offset;
  entry->count = elementCount;
  entry->length = static_cast<decltype(entry->length)>(length);
}

template <typename Entry>
int ReadArrayEntry(CFile* file, const Entry* entry, void* data, int elementSize, int elementCount,
                   int64_t base, unsigned flags) {
  if (entry == nullptr) return 0;
  return ReadArrayBlock(file, entry->count, entry->length, entry->offset, data, elementSize,
                        elementCount, base, flags, OrvBlockScrambleKey());
}

template <typename Entry>
void WriteStringEntry(CFile* file, Entry* entry, const std::u16string* text, int64_t base,
                      unsigned flags) {
  if (entry == nullptr) return;
  entry->Clear();
  if (file == nullptr || text == nullptr || text->empty()) return;
  const uint64_t start = file->GetPosition();
  entry->offset = static_cast<int64_t>(start) - base;
  entry->count = OrvWriteCountedString(file, text, flags);
  entry->length = static_cast<decltype(entry->length)>(file->GetPosition() - start);
}

template <typename Entry>
int ReadStringEntry(CFile* file, const Entry* entry, std::u16string* text, int64_t base,
                    unsigned flags) {
  if (entry == nullptr) {
    if (text) text->clear();
    return 0;
  }
  return ReadStringBlock(file, entry->count, entry->length, entry->offset, text, base, flags,
                         OrvBlockScrambleKey());
}

template <typename Entry>
void WriteRecordEntry(CFile* file, Entry* entry, const OrvBlockData* record, int64_t base,
                      unsigned flags) {
  if (entry == nullptr) return;
  entry->Clear();
  if (file == nullptr || record == nullptr) return;
  const int64_t offset = OffsetFromBase(file, base);
  const int64_t length = WriteRecordBlock(file, record, flags);
  entry->offset = offset;
  entry->count = 1;
  entry->length = static_cast<decltype(entry->length)>(length);
}

}  // namespace

void OrvBlockWriteArray(CFile* file, OrvBlockEntry* entry, const void* data, int elementSize,
                        int elementCount, int64_t base, unsigned flags) {
  WriteArrayEntry(file, entry, data, elementSize, elementCount, base, flags);
}

void OrvBlockWriteArray16(CFile* file, OrvBlockEntry16* entry, const void* data,
                          int elementSize, int elementCount, int64_t base, unsigned flags) {
  WriteArrayEntry(file, entry, data, elementSize, elementCount, base, flags);
}

int OrvIsEntryInside(const OrvBlockEntry& entry, int64_t base, uint64_t fileLength) {
  if (base < 0 || entry.offset < 0 || entry.length < 0) return 0;
  const uint64_t start = static_cast<uint64_t>(base) + static_cast<uint64_t>(entry.offset);
  if (start < static_cast<uint64_t>(base) || start > fileLength) return 0;
  return static_cast<uint64_t>(entry.length) <= fileLength - start ? 1 : 0;
}

int OrvBlockReadArray(CFile* file, const OrvBlockEntry* entry, void* data, int elementSize,
                      int elementCount, int64_t base, unsigned flags) {
  return ReadArrayEntry(file, entry, data, elementSize, elementCount, base, flags);
}

int OrvBlockReadArray16(CFile* file, const OrvBlockEntry16* entry, void* data, int elementSize,
                        int elementCount, int64_t base, unsigned flags) {
  return ReadArrayEntry(file, entry, data, elementSize, elementCount, base, flags);
}

void OrvBlockWriteString(CFile* file, OrvBlockEntry* entry, const std::u16string* text,
                         int64_t base, unsigned flags) {
  WriteStringEntry(file, entry, text, base, flags);
}

void OrvBlockWriteString16(CFile* file, OrvBlockEntry16* entry, const std::u16string* text,
                           int64_t base, unsigned flags) {
  WriteStringEntry(file, entry, text, base, flags);
}

int OrvBlockReadString(CFile* file, const OrvBlockEntry* entry, std::u16string* text,
                       int64_t base, unsigned flags) {
  return ReadStringEntry(file, entry, text, base, flags);
}

int OrvBlockReadString16(CFile* file, const OrvBlockEntry16* entry, std::u16string* text,
                         int64_t base, unsigned flags) {
  return ReadStringEntry(file, entry, text, base, flags);
}

void OrvBlockWriteRecord(CFile* file, OrvBlockEntry* entry, const OrvBlockData* record, int64_t base,
                         unsigned flags) {
  WriteRecordEntry(file, entry, record, base, flags);
}

void OrvBlockWriteRecord16(CFile* file, OrvBlockEntry16* entry, const OrvBlockData* record,
                           int64_t base, unsigned flags) {
  WriteRecordEntry(file, entry, record, base, flags);
}

int OrvBlockReadRecord(CFile* file, const OrvBlockEntry* entry, OrvBlockData* record,
                       int64_t base, unsigned flags) {
  if (entry == nullptr) return 0;
  return ReadRecordBlock(file, entry->count, entry->length, entry->offset, record, base, flags,
                         true, OrvBlockScrambleKey());
}

int OrvBlockReadRecord16(CFile* file, const OrvBlockEntry16* entry, OrvBlockData* record,
                         int64_t base, unsigned flags) {
  if (entry == nullptr) return 0;
  return ReadRecordBlock(file, entry->count, entry->length, entry->offset, record, base, flags,
                         false, OrvBlockScrambleKey());
}

int OrvBlockReadArrayV6(CFile* file, const OrvBlockEntry16* entry, void* data, int elementSize,
                        int elementCount, int64_t base, unsigned flags) {
  if (entry == nullptr) return 0;
  return ReadArrayBlock(file, entry->count, entry->length, entry->offset, data, elementSize,
                        elementCount, base, flags, OrvOlderBlockScrambleKey());
}

int OrvBlockReadStringV6(CFile* file, const OrvBlockEntry16* entry, std::u16string* text,
                         int64_t base, unsigned flags) {
  if (entry == nullptr) {
    if (text) text->clear();
    return 0;
  }
  return ReadStringBlock(file, entry->count, entry->length, entry->offset, text, base, flags,
                         OrvOlderBlockScrambleKey());
}

int OrvBlockReadRecordV6(CFile* file, const OrvBlockEntry16* entry, OrvBlockData* record,
                         int64_t base, unsigned flags) {
  if (entry == nullptr) return 0;
  return ReadRecordBlock(file, entry->count, entry->length, entry->offset, record, base, flags,
                         false, OrvOlderBlockScrambleKey());
}

void OrvBlockEntryFrom16(const OrvBlockEntry16& from, OrvBlockEntry* to) {
  to->count = from.count;
  to->reserved = 0;
  to->length = from.length;
  to->offset = from.offset;
}
