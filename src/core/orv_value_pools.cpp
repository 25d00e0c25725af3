/*
 * Keeps texts and binary values packed in one growing block per pool and moves them to and from a
 * stored file form. Growing may move the block, so callers hold 32-bit addresses, and a pointer
 * from PtrAt, Get or TailRoom lasts only until the next append. ReadFrom runs through
 * ForwardReader and appends each value anew, while WriteTo looks each address up and gathers the
 * bytes in a buffer. ReadValueAt keeps the stored count and value positions between calls, so it
 * stays bound to one stored pool until Reset.
 */
#include "core/orv_value_pools.h"

#include <atomic>
#include <bit>
#include <cstring>
#include <memory>
#include <new>

#include "core/orv_le.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_progress.h"
#include "foundation/qy_scrambler.h"
#include "platform/plat_crypto.h"
#include "platform/plat_exception.h"
#include "platform/plat_file.h"

namespace {

constexpr int kHeadSize = 64;
constexpr size_t kBufferSize = 0x10000;
// How many full buffers a long list writes between two progress reports.
constexpr unsigned kFlushesPerProgress = 8;

// Tries the new capacities in turn; false when none can be had. A big
// block grows by moving its pages, without a copy, and the new bytes read
// zero without a pass over them where they are fresh pages.
bool GrowTo(PlatBigBuffer& data, const uint64_t* candidates, int count) {
  for (int i = 0; i < count; ++i) {
    // Offsets are 32-bit, so larger sizes are passed over and a later candidate may still do. With
    // 3 GB nearly full, doubling is skipped but adding a quarter gives about 3.75 GB.
    if (candidates[i] > 0xFFFFFFFFull) continue;
    if (data.Resize(static_cast<size_t>(candidates[i]))) return true;
  }
  return false;
}

// Reads a file forward through a 64 KB buffer and leaves the file just after
// what was consumed when done.
class ForwardReader {
 public:
  explicit ForwardReader(CFile* file) : file_(file), start_(file->GetPosition()), buffer_(kBufferSize) {}
  // Refill reads ahead, so the file may stand up to 64 KB past the last value taken; seeking back
  // lets whatever is stored next be read from there.
  ~ForwardReader() { file_->Seek(static_cast<int64_t>(start_ + consumed_), CFile::begin); }

  // Spans as many refills as needed, so a value may be longer than the buffer. On false the bytes
  // got so far are already consumed, and the callers stop there.
  bool Read(void* out, size_t count) {
    uint8_t* target = static_cast<uint8_t*>(out);
    while (count > 0) {
      if (next_ == filled_ && !Refill()) return false;
      const size_t piece = std::min(count, filled_ - next_);
      std::memcpy(target, buffer_.data() + next_, piece);
      next_ += piece;
      consumed_ += piece;
      target += piece;
      count -= piece;
    }
    return true;
  }
  uint64_t Position() const { return start_ + consumed_; }

 private:
  bool Refill() {
    file_->Seek(static_cast<int64_t>(start_ + consumed_), CFile::begin);
    filled_ = file_->Read(buffer_.data(), static_cast<unsigned>(buffer_.size()));
    next_ = 0;
    return filled_ > 0;
  }
  CFile* file_;
  uint64_t start_;
  uint64_t consumed_ = 0;
  std::vector<uint8_t> buffer_;
  size_t filled_ = 0;
  size_t next_ = 0;
};

// A head counts only when all 64 bytes came in and its first word is 64, its own size. Afterwards
// the file stands at the first value.
bool ReadHead(CFile* file, uint8_t* head) {
  return file->Read(head, kHeadSize) == static_cast<unsigned>(kHeadSize) && orv_le::GetI32(head) == kHeadSize;
}

plat::Sha1Digest KeyDigest(const char* key) { return plat::Sha1Of(key, std::strlen(key)); }

}  // namespace

uint64_t OrvRecordBuffer::EpochNumber::Next() {
  static std::atomic<uint64_t> next{1};
  // Relaxed order is enough, since the numbers need only differ between threads and no other data
  // is passed along with them.
  return next.fetch_add(1, std::memory_order_relaxed);
}

// Starting at 4 keeps offset 0 from being given to an appended text, so 0 can mean both empty and
// failed. Clearing the stored count makes ReadValueAt read a head again.
void OrvRecordBuffer::Reset() {
  m_epoch.value = EpochNumber::Next();
  m_data.Assign(16);
  m_used = 4;
  m_positions.clear();
  m_storedCount = 0;
  m_scratch = 0;
}

bool OrvRecordBuffer::Grow(uint32_t needed) {
  const uint64_t capacity = m_data.Size();
  // Adding a share of the used part keeps moves rare over many appends. With capacity 1,000,000,
  // used 999,936 and 100 needed, the tries are 2,001,060, then 1,251,108, 1,063,620 and 1,008,292.
  const uint64_t candidates[] = {capacity + m_used + needed + 1024, capacity + m_used / 4 + needed + 1024,
                                 capacity + m_used / 16 + needed + 1024, capacity + needed + 8192};
  return GrowTo(m_data, candidates, 4);
}

uint32_t OrvRecordBuffer::AppendString(const char16_t* text) {
  if (text == nullptr) return 0;
  const size_t units = std::char_traits<char16_t>::length(text);
  const uint64_t bytes = (static_cast<uint64_t>(units) + 1) * 2;
  if (m_used + bytes >= 0xFFFFFFFFull) return 0;
  const uint32_t size = static_cast<uint32_t>(bytes);
  // Reaching the capacity exactly also grows. In a fresh pool a text of 5 units needs 12 bytes, 4
  // + 12 meets the capacity of 16, and the block is asked to grow to 1056; the text gets offset 4.
  if (m_used + size >= m_data.Size()) {
    // A text inside the block would move with it: copy it aside first.
    const uint8_t* source = reinterpret_cast<const uint8_t*>(text);
    const bool inside = source >= m_data.Data() && source < m_data.Data() + m_data.Size();
    std::u16string copy;
    if (inside) copy.assign(text, units);
    if (!Grow(size)) return 0;
    if (inside) text = copy.c_str();
    const uint32_t offset = m_used;
    std::memcpy(m_data.Data() + offset, text, 2 * units);
    std::memset(m_data.Data() + offset + 2 * units, 0, 2);
    m_used += size;
    return offset;
  }
  const uint32_t offset = m_used;
  // Source and target may overlap, as when a text written at TailRoom is passed in, so this must
  // stay a memmove.
  std::memmove(m_data.Data() + offset, text, 2 * units);
  std::memset(m_data.Data() + offset + 2 * units, 0, 2);
  m_used += size;
  return offset;
}

char16_t* OrvRecordBuffer::TailRoom(uint32_t units) {
  const uint64_t bytes = (static_cast<uint64_t>(units) + 1) * 2;
  // An odd used length, which SetUsed can leave, is refused because 16-bit units need an even
  // offset.
  if (m_used + bytes >= 0xFFFFFFFFull || (m_used & 1)) return nullptr;
  const uint32_t size = static_cast<uint32_t>(bytes);
  if (m_used + size >= m_data.Size() && !Grow(size)) return nullptr;
  return reinterpret_cast<char16_t*>(m_data.Data() + m_used);
}

// Relies on a TailRoom call for at least as many units with no append in between, as nothing is
// checked or grown here. Keeping 3 units at used 20 puts the terminator at byte 26 and the used
// length at 28.
uint32_t OrvRecordBuffer::KeepTail(uint32_t units) {
  const uint32_t offset = m_used;
  std::memset(m_data.Data() + offset + 2 * static_cast<size_t>(units), 0, 2);
  m_used += (units + 1) * 2;
  return offset;
}

const char16_t* OrvRecordBuffer::PtrAt(uint32_t offset) const {
  if (offset >= m_used || offset >= m_data.Size() || (offset & 1)) return nullptr;
  return reinterpret_cast<const char16_t*>(m_data.Data() + offset);
}

// Only the block grows; the used length and the offsets stay, and so does the epoch.
bool OrvRecordBuffer::Reserve(uint32_t bytes) {
  if (bytes <= m_data.Size()) return true;
  const uint64_t candidates[] = {static_cast<uint64_t>(bytes) + 1024};
  return GrowTo(m_data, candidates, 1);
}

// Cutting back frees the tail for other texts, so an old offset may soon name something else;
// hence the new epoch. A length beyond the block is ignored.
void OrvRecordBuffer::SetUsed(uint32_t used) {
  if (used > m_data.Size() || used == m_used) return;
  m_used = used;
  m_epoch.value = EpochNumber::Next();
}

int OrvRecordBuffer::WriteTo(CFile* file, const uint32_t* offsets, int count, const char* key, QyProgress* progress,
                             int64_t position, int64_t total) {
  const bool scrambled = key != nullptr && *key != 0;
  uint8_t head[kHeadSize] = {};
  orv_le::PutI32(head, kHeadSize);
  orv_le::PutI32(head + 4, 1);
  orv_le::PutI32(head + 8, count > 0 ? count : 0);
  std::unique_ptr<QyScrambler> scrambler;
  if (scrambled) {
    orv_le::PutI32(head + 12, 1);
    const plat::Sha1Digest digest = KeyDigest(key);
    std::memcpy(head + 16, digest.data(), digest.size());
    scrambler = std::make_unique<QyScrambler>(key, std::strlen(key), 0);
  }
  // Room for a full buffer and one longest value behind it, so that a value
  // is always put in one piece.
  const size_t room = kBufferSize + 2 + 2 * 0xFFFF;
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[room]);
  std::memcpy(buffer.get(), head, kHeadSize);
  size_t used = kHeadSize;
  unsigned flushes = 0;
  auto flush = [&] {
    if (used) file->Write(buffer.get(), static_cast<unsigned>(used));
    used = 0;
    // Told on every eighth flush, about every 512 KB, with the same position each time, because
    // that is the caller's and does not move within one list.
    if (progress != nullptr && ++flushes % kFlushesPerProgress == 0) progress->SetProgress(position, total);
  };
  for (int i = 0; i < count; ++i) {
    // A null list or an offset without a text writes a zero count, so the value keeps its place in
    // the order.
    const char16_t* text = offsets ? PtrAt(offsets[i]) : nullptr;
    size_t units = text ? std::char_traits<char16_t>::length(text) : 0;
    if (units > 0xFFFF) units = 0xFFFF;
    // After this test at most 65535 bytes are in use, so the longest value, 2 + 131070 bytes,
    // still fits the room.
    if (used >= kBufferSize) flush();
    uint8_t* at = buffer.get() + used;
    orv_le::PutU16(at, static_cast<uint16_t>(units));
    if (units) {
      if constexpr (std::endian::native == std::endian::little)
        std::memcpy(at + 2, text, 2 * units);
      else
        orv_le::PutUtf16(at + 2, text, units);
      // One scrambler runs through all values while the counts stay plain. Unscrambling must
      // therefore start at the first value and keep the order.
      if (scrambler) scrambler->Apply(at + 2, 2 * units);
    }
    used += 2 + 2 * units;
  }
  flush();
  return 1;
}

int OrvRecordBuffer::ReadFrom(CFile* file, uint32_t* offsets, int count, const char* key) {
  uint8_t head[kHeadSize];
  if (file == nullptr) return 0;
  try {
    if (!ReadHead(file, head)) return 0;
  } catch (const CException&) {
    return 0;
  }
  const int32_t stored = orv_le::GetI32(head + 8);
  // Without a list only the count is answered, so a caller can size its list and then return to
  // the head for the values.
  if (offsets == nullptr || count < 1) return stored;
  // Zeroed first, so values not reached because of a short file or an exception read as empty,
  // although the full stored count is still answered.
  std::memset(offsets, 0, sizeof(uint32_t) * static_cast<size_t>(count));
  const bool wide = orv_le::GetI32(head + 4) == 1;
  const bool scrambled = orv_le::GetI32(head + 12) != 0;
  bool keyMatches = !scrambled;
  std::unique_ptr<QyScrambler> scrambler;
  if (scrambled && key != nullptr && *key != 0) {
    const plat::Sha1Digest digest = KeyDigest(key);
    keyMatches = std::memcmp(digest.data(), head + 16, digest.size()) == 0;
    if (keyMatches) scrambler = std::make_unique<QyScrambler>(key, std::strlen(key), 1);
  }
  const int limit = stored < count ? stored : count;
  try {
    ForwardReader reader(file);
    std::vector<uint8_t> chars;
    // Plain wide values on a little-endian host are read straight into one
    // text kept for all of them.
    const bool direct = wide && !scrambled && std::endian::native == std::endian::little;
    std::u16string value;
    for (int i = 0; i < limit; ++i) {
      uint8_t countBytes[2];
      if (!reader.Read(countBytes, 2)) break;
      const uint16_t length = orv_le::GetU16(countBytes);
      if (length == 0) continue;
      if (direct) {
        value.resize(length);
        if (!reader.Read(value.data(), 2u * length)) break;
        // The length is measured again here, so a NUL among the characters ends the text.
        offsets[i] = AppendString(value.c_str());
        continue;
      }
      // A count of 10 stands for 20 bytes in the wide form and 10 in the 8-bit one.
      chars.resize(wide ? 2u * length : length);
      // Read even when the key does not match, so that the file still ends up behind the pool's
      // values.
      if (!reader.Read(chars.data(), chars.size())) break;
      if (!keyMatches) continue;  // the value reads as empty
      if (scrambler) scrambler->Apply(chars.data(), chars.size());
      std::u16string text;
      if (wide) {
        text.resize(length);
        orv_le::GetUtf16(chars.data(), text.data(), length);
      } else {
        std::string narrow(chars.begin(), chars.end());
        QyAnsiToCStringN(narrow.c_str(), static_cast<int>(narrow.size()), text);
      }
      offsets[i] = text.empty() ? 0 : AppendString(text.c_str());
    }
  } catch (const CException&) {
  }
  return keyMatches ? stored : -1;
}

uint32_t OrvRecordBuffer::ReadValueAt(CFile* file, int index) {
  if (file == nullptr || index < 0) return 0;
  try {
    // Zero means no head has been read yet. Once it has, later calls seek for themselves and do
    // not depend on where the file stands.
    if (m_storedCount == 0) {
      uint8_t head[kHeadSize];
      if (!ReadHead(file, head) || orv_le::GetI32(head + 8) < 1) return 0;
      m_storedCount = orv_le::GetI32(head + 8);
      m_storedEncoding = orv_le::GetI32(head + 4);
      m_storedScrambled = orv_le::GetI32(head + 12);
      m_positions.assign(1, file->GetPosition());
    }
    if (index >= m_storedCount || m_storedEncoding != 1 || m_storedScrambled) return 0;
    // Entry i is where the count of value i starts, known only as far as calls have reached. With
    // 0 to 2 known, index 5 starts at 2, steps over 2, 3 and 4 and notes 3, 4 and 5; a second
    // request goes straight there.
    size_t at = std::min(static_cast<size_t>(index), m_positions.size() - 1);
    file->Seek(static_cast<int64_t>(m_positions[at]), CFile::begin);
    for (;; ++at) {
      if (at >= m_positions.size()) m_positions.push_back(file->GetPosition());
      uint8_t countBytes[2];
      if (file->Read(countBytes, 2) != 2) return 0;
      const uint16_t length = orv_le::GetU16(countBytes);
      if (static_cast<int>(at) < index) {
        file->Seek(2 * static_cast<int64_t>(length), CFile::current);
        continue;
      }
      if (length == 0) return 0;
      std::vector<uint8_t> chars(2u * length);
      if (file->Read(chars.data(), static_cast<unsigned>(chars.size())) != chars.size()) return 0;
      std::u16string text(length, 0);
      orv_le::GetUtf16(chars.data(), text.data(), length);
      // Appends on each call, so asking twice for one index takes room twice and gives two
      // offsets.
      m_scratch = AppendString(text.c_str());
      return m_scratch;
    }
  } catch (const CException&) {
    return 0;
  }
}

void OrvBlobBuffer::Reset() {
  m_data.Assign(256);
  // One whole slot is taken from the start, so the first value gets handle 1 and the used length
  // stays a multiple of 16.
  m_used = 16;
  m_positions.clear();
  m_storedCount = 0;
  m_scratch = 0;
}

bool OrvBlobBuffer::Grow(uint32_t needed) {
  const uint64_t capacity = m_data.Size();
  const uint64_t candidates[] = {capacity + m_used + needed + 1024, capacity + needed + 8192};
  return GrowTo(m_data, candidates, 2);
}

namespace {
// Adds the 4-byte length and rounds up to whole slots: 12 bytes take 16, 13 take 32. This keeps
// offset / 16 exact.
uint32_t SlotBytes(uint32_t length) { return (length + 4 + 15) & ~15u; }
}  // namespace

uint32_t OrvBlobBuffer::Add(const void* bytes, uint32_t length) {
  if (bytes == nullptr || length == 0 || length > 0xFFFFFF00u - m_used) return 0;
  const uint32_t size = SlotBytes(length);
  if (m_used + size >= m_data.Size()) {
    const uint8_t* source = static_cast<const uint8_t*>(bytes);
    std::vector<uint8_t> copy;
    // Bytes from this pool would move with its block, so they are copied aside first; the null
    // then marks the copy as the source.
    if (source >= m_data.Data() && source < m_data.Data() + m_data.Size()) {
      copy.assign(source, source + length);
      bytes = nullptr;
    }
    if (!Grow(size)) return 0;
    if (bytes == nullptr) bytes = copy.data();
    const uint32_t offset = m_used;
    orv_le::PutU32(m_data.Data() + offset, length);
    std::memcpy(m_data.Data() + offset + 4, bytes, length);
    m_used += size;
    return offset / 16;
  }
  const uint32_t offset = m_used;
  orv_le::PutU32(m_data.Data() + offset, length);
  std::memmove(m_data.Data() + offset + 4, bytes, length);
  m_used += size;
  return offset / 16;
}

const uint8_t* OrvBlobBuffer::Get(uint32_t handle, uint32_t* length) const {
  if (length) *length = 0;
  // (A pool whose copy found no memory holds no bytes.)
  if (handle == 0 || static_cast<uint64_t>(handle) * 16 >= m_used || static_cast<uint64_t>(handle) * 16 + 4 > m_data.Size())
    return nullptr;
  // The product fits 32 bits once the tests above have passed. They work in 64 bits because a
  // stray handle of 0x10000000 times 16 would wrap to 0.
  const uint32_t offset = handle * 16;
  const uint32_t stored = orv_le::GetU32(m_data.Data() + offset);
  if (stored == 0 || offset + 4ull + stored > m_used || offset + 4ull + stored > m_data.Size()) return nullptr;
  if (length) *length = stored;
  return m_data.Data() + offset + 4;
}

// The caller must keep the returned handle, since a longer value goes to a new slot. The current
// length decides, not the slot's size: 12 bytes replaced by 8 and then by 10 get a new slot. Null
// or empty input answers 0 and leaves the old value.
uint32_t OrvBlobBuffer::Set(uint32_t handle, const void* bytes, uint32_t length) {
  if (bytes == nullptr || length == 0) return 0;
  uint32_t current = 0;
  if (Get(handle, &current) != nullptr && current >= length) {
    const uint32_t offset = handle * 16;
    orv_le::PutU32(m_data.Data() + offset, length);
    std::memmove(m_data.Data() + offset + 4, bytes, length);
    return handle;
  }
  return Add(bytes, length);
}

int OrvBlobBuffer::WriteTo(CFile* file, const uint32_t* handles, int count) {
  uint8_t head[kHeadSize] = {};
  orv_le::PutI32(head, kHeadSize);
  orv_le::PutI32(head + 8, count > 0 ? count : 0);
  std::vector<uint8_t> buffer(head, head + kHeadSize);
  auto flush = [&] {
    if (!buffer.empty()) file->Write(buffer.data(), static_cast<unsigned>(buffer.size()));
    buffer.clear();
  };
  for (int i = 0; i < count; ++i) {
    uint32_t length = 0;
    const uint8_t* bytes = handles ? Get(handles[i], &length) : nullptr;
    uint8_t countBytes[4];
    orv_le::PutU32(countBytes, length);
    if (buffer.size() + 4 + length > kBufferSize) flush();
    buffer.insert(buffer.end(), countBytes, countBytes + 4);
    // A value longer than the buffer is written directly. For 70000 bytes the pending values go
    // out first, then the 4-byte count, then the bytes, which keeps the file in order.
    if (length > kBufferSize) {
      flush();
      file->Write(bytes, length);
    } else if (length) {
      buffer.insert(buffer.end(), bytes, bytes + length);
    }
  }
  flush();
  return 1;
}

int OrvBlobBuffer::ReadFrom(CFile* file, uint32_t* handles, int count) {
  uint8_t head[kHeadSize];
  if (file == nullptr) return 0;
  try {
    if (!ReadHead(file, head)) return 0;
  } catch (const CException&) {
    return 0;
  }
  const int32_t stored = orv_le::GetI32(head + 8);
  if (handles == nullptr || count < 1) return stored;
  std::memset(handles, 0, sizeof(uint32_t) * static_cast<size_t>(count));
  const int limit = stored < count ? stored : count;
  try {
    ForwardReader reader(file);
    const uint64_t fileLength = file->GetLength();
    std::vector<uint8_t> work(kBufferSize);
    for (int i = 0; i < limit; ++i) {
      uint8_t countBytes[4];
      if (!reader.Read(countBytes, 4)) break;
      const uint32_t length = orv_le::GetU32(countBytes);
      if (length == 0) continue;
      if (length > fileLength) break;  // more than the file holds
      if (length > work.size()) work.resize(length + 256u);
      if (!reader.Read(work.data(), length)) break;
      // A value the pool cannot take gets handle 0 and reading goes on, so a smaller one may still
      // fit.
      handles[i] = Add(work.data(), length);
    }
  } catch (const CException&) {
  } catch (const std::bad_alloc&) {
  }
  return stored;
}

uint32_t OrvBlobBuffer::ReadValueAt(CFile* file, int index) {
  if (file == nullptr || index < 0) return 0;
  try {
    if (m_storedCount == 0) {
      uint8_t head[kHeadSize];
      if (!ReadHead(file, head) || orv_le::GetI32(head + 8) < 1) return 0;
      m_storedCount = orv_le::GetI32(head + 8);
      m_positions.assign(1, file->GetPosition());
    }
    if (index >= m_storedCount) return 0;
    size_t at = std::min(static_cast<size_t>(index), m_positions.size() - 1);
    file->Seek(static_cast<int64_t>(m_positions[at]), CFile::begin);
    for (;; ++at) {
      if (at >= m_positions.size()) m_positions.push_back(file->GetPosition());
      uint8_t countBytes[4];
      if (file->Read(countBytes, 4) != 4) return 0;
      const uint32_t length = orv_le::GetU32(countBytes);
      if (static_cast<int>(at) < index) {
        file->Seek(static_cast<int64_t>(length), CFile::current);
        continue;
      }
      if (length == 0 || length > file->GetLength()) return 0;
      std::vector<uint8_t> bytes(length);
      if (file->Read(bytes.data(), length) != length) return 0;
      // Unlike the text pool, this reuses the last value's slot when the new one is no longer, so
      // the handle of the previous call may now name these bytes. Use or copy them before the next
      // call.
      m_scratch = Set(m_scratch, bytes.data(), length);
      return m_scratch;
    }
  } catch (const CException&) {
    return 0;
  }
}
