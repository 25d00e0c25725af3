// Value pools of variable-length column values: OrvRecordBuffer keeps
// NUL-terminated UTF-16 texts in one growing block, addressed by byte offset
// (offset 0 is the empty text); OrvBlobBuffer keeps binary values in 16-byte
// slots {int32 length, bytes}, addressed by slot number (0 names no value).
// Each has a stored form that writes the values of a list of addresses in
// order and reads them into the pool, giving out the new addresses.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/plat_big_buffer.h"
#include "platform/plat_big_memory.h"

class CFile;
class QyProgress;

class OrvRecordBuffer {
 public:
  OrvRecordBuffer() { Reset(); }
  // A fresh pool: capacity 16, used 4 (offsets 0 and 2 read as empty).
  void Reset();

  // Appends the text and its terminator; the offset, 0 for a null text or
  // when the pool cannot grow. A text inside the pool itself is copied first.
  uint32_t AppendString(const char16_t* text);
  uint32_t Append(int, const char16_t* text) { return text ? AppendString(text) : 0; }
  // Room after the used part for a text of up to `units` units and its
  // terminator, the pool grown as AppendString grows it for such a text;
  // null when it cannot grow. A text written there becomes the pool's with
  // KeepTail (until then it is no text of the pool, and the next append
  // writes over it); the pool's texts may have moved.
  char16_t* TailRoom(uint32_t units);
  // Keeps the first `units` units written into the tail room, with a
  // terminator after them, as a text: its offset.
  uint32_t KeepTail(uint32_t units);
  // The text at an offset below the used length, else null.
  const char16_t* PtrAt(uint32_t offset) const;
  void SetUsed(uint32_t used);
  // Makes room for texts of this many bytes in all, in one step.
  bool Reserve(uint32_t bytes);
  uint32_t GetUsed() const { return m_used; }
  uint32_t GetCapacity() const { return static_cast<uint32_t>(m_data.Size()); }
  // A number of this pool's offsets that no other pool shares and that
  // changes whenever an offset may come to hold another text (Reset, SetUsed,
  // a copy): the same epoch and offset are the same text.
  uint64_t Epoch() const { return m_epoch.value; }

  // Stored form: a 64-byte head {64, encoding 1, count, scrambled flag, the
  // key's SHA-1}, then per value a 16-bit character count and the
  // characters (at most 65535; longer texts are cut there). A non-empty key
  // (8-bit text) scrambles the characters as one stream. A progress object
  // is told the position again every few hundred kilobytes of a long list
  // (its answer is left to the caller's next progress point).
  int WriteTo(CFile* file, const uint32_t* offsets, int count, const char* key, QyProgress* progress = nullptr,
              int64_t position = 0, int64_t total = 0);
  // Answers the stored count, 0 for a foreign head, or -1 when the values
  // are scrambled and the key is missing or wrong (they read as empty).
  int ReadFrom(CFile* file, uint32_t* offsets, int count, const char* key);
  // One value of a stored pool whose head is at the file's position on the
  // first call: appends it and answers its offset (0 for an empty value, an
  // index out of range, or a scrambled or 8-bit pool).
  uint32_t ReadValueAt(CFile* file, int index);

 private:
  bool Grow(uint32_t needed);

  // Grown by GrowTo; the new bytes read zero.
  PlatBigBuffer m_data;
  uint32_t m_used = 0;
  std::vector<uint64_t> m_positions;
  int32_t m_storedCount = 0;
  uint32_t m_scratch = 0;
  int32_t m_storedEncoding = 1;
  int32_t m_storedScrambled = 0;
  // A fresh number at construction, at each copy and on demand.
  struct EpochNumber {
    static uint64_t Next();
    uint64_t value = Next();
    EpochNumber() = default;
    EpochNumber(const EpochNumber&) : value(Next()) {}
    EpochNumber& operator=(const EpochNumber&) {
      value = Next();
      return *this;
    }
  };
  EpochNumber m_epoch;
};

class OrvBlobBuffer {
 public:
  OrvBlobBuffer() { Reset(); }
  // A fresh pool: capacity 256, used 16 (handle 0 names no value).
  void Reset();

  uint32_t Add(const void* bytes, uint32_t length);
  // The bytes of a value and their length; null and 0 for no value.
  const uint8_t* Get(uint32_t handle, uint32_t* length) const;
  // Replaces the value in place when it is at least as long, else adds.
  uint32_t Set(uint32_t handle, const void* bytes, uint32_t length);
  uint32_t GetUsed() const { return m_used; }

  // Stored form: a 64-byte head {64, 0, count}, then per value a 32-bit
  // byte count and the bytes.
  int WriteTo(CFile* file, const uint32_t* handles, int count);
  int ReadFrom(CFile* file, uint32_t* handles, int count);
  uint32_t ReadValueAt(CFile* file, int index);

 private:
  bool Grow(uint32_t needed);

  // Grown by GrowTo; the new bytes read zero.
  PlatBigBuffer m_data;
  uint32_t m_used = 0;
  std::vector<uint64_t> m_positions;
  int32_t m_storedCount = 0;
  uint32_t m_scratch = 0;
};
