// Block images of the print records: a record written into a memory file
// and read back from bytes, and a head image the test fills field by field
// from the stored layout, entries taken over from the written head once the
// test has checked where they point.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/orv_block_data.h"
#include "core/orv_block_io.h"
#include "core/orv_le.h"
#include "foundation/qy_mem_file.h"

namespace print_test {

inline std::vector<uint8_t> FileBytes(CFile& file) {
  std::vector<uint8_t> bytes(static_cast<size_t>(file.GetLength()));
  file.SeekToBegin();
  if (!bytes.empty()) file.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  return bytes;
}

inline std::vector<uint8_t> Written(const OrvBlockData& record) {
  QyMemFile file;
  record.Write(&file);
  return FileBytes(file);
}

// Reads the record from the bytes; the result of its Read.
inline int ReadFrom(const std::vector<uint8_t>& bytes, OrvBlockData& record) {
  std::vector<uint8_t> copy = bytes;
  QyMemFile file(copy.data(), copy.size(), 0, false);
  return record.Read(&file, copy.size());
}

inline OrvBlockEntry16 EntryAt(const std::vector<uint8_t>& bytes, size_t at) {
  OrvBlockEntry16 entry;
  entry.LoadFrom(bytes.data() + at);
  return entry;
}

// The counted text an entry locates.
inline std::u16string TextAt(const std::vector<uint8_t>& bytes, const OrvBlockEntry16& entry) {
  const uint8_t* p = bytes.data() + entry.offset;
  const int32_t count = orv_le::GetI32(p);
  std::u16string text(static_cast<size_t>(count), u'\0');
  orv_le::GetUtf16(p + 4, text.data(), text.size());
  return text;
}

// An expected head: zero, its size in the first word.
class HeadImage {
 public:
  explicit HeadImage(size_t size) : bytes_(size, 0) { orv_le::PutI32(bytes_.data(), static_cast<int32_t>(size)); }
  HeadImage& I32(size_t at, int32_t v) { return orv_le::PutI32(bytes_.data() + at, v), *this; }
  HeadImage& U32(size_t at, uint32_t v) { return orv_le::PutU32(bytes_.data() + at, v), *this; }
  HeadImage& F32(size_t at, float v) { return orv_le::PutF32(bytes_.data() + at, v), *this; }
  HeadImage& F64(size_t at, double v) { return orv_le::PutF64(bytes_.data() + at, v), *this; }
  HeadImage& U8(size_t at, uint8_t v) { return bytes_[at] = v, *this; }
  HeadImage& F64s(size_t at, std::initializer_list<double> values) {
    for (double v : values) F64(at, v), at += 8;
    return *this;
  }
  HeadImage& Raw(size_t at, const uint8_t* data, size_t count) {
    return std::memcpy(bytes_.data() + at, data, count), *this;
  }
  // The entry as the written head holds it.
  HeadImage& EntryFrom(const std::vector<uint8_t>& written, size_t at) {
    return Raw(at, written.data() + at, OrvBlockEntry16::kSize);
  }
  std::vector<uint8_t> Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

inline std::vector<uint8_t> Head(const std::vector<uint8_t>& written, size_t size) {
  return std::vector<uint8_t>(written.begin(), written.begin() + static_cast<long>(std::min(size, written.size())));
}

}  // namespace print_test
