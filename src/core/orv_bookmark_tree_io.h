// The stored form of a bookmark tree, the same for map and 3-D bookmarks:
// a 96-byte list block with the offsets of its bookmark records (from the
// block's start) and the 16-byte entries of its sub-lists, then the records,
// the sub-lists and the title. List titles and sub-lists are located from
// the section base.
//
// A list class gives GetBookMarkCount, GetBookMark, GetSubListCount,
// GetSubList, a title, TakeBookMark and TakeSubList; its bookmark class
// gives Write(file).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/orv_block_io.h"
#include "core/orv_le.h"
#include "platform/plat_file.h"

namespace orv_bookmark_tree {

inline constexpr int32_t kListBlockSize = 96;
// A list or bookmark count beyond this is damage, not data.
inline constexpr int32_t kMaxItems = 1 << 20;

// The most list blocks and records a file of that length can hold, so that
// entries pointing back at lists already read cannot make a read endless.
inline int64_t ReadBudgetOf(CFile* file) {
  return static_cast<int64_t>(file->GetLength() / kListBlockSize) + 1;
}

inline int64_t Position(CFile* file) { return static_cast<int64_t>(file->GetPosition()); }

inline bool ReadExactly(CFile* file, void* buffer, size_t count) {
  return file->Read(buffer, static_cast<unsigned>(count)) == count;
}

inline OrvBlockEntry16 GetEntry16(const uint8_t* p) {
  OrvBlockEntry16 entry;
  entry.LoadFrom(p);
  return entry;
}

// Writes the list at the file's position: its count (bookmarks plus
// sub-lists), offset from base and length. A list without bookmarks of its
// own writes nothing and answers false.
template <class List>
bool WriteList(const List& list, CFile* file, int32_t* count, int64_t* offset, int64_t* length, int64_t base) {
  const int32_t m = list.GetBookMarkCount();
  if (m == 0) return false;
  const int64_t start = Position(file);
  const int32_t s = list.GetSubListCount();
  *count = m + s;
  *offset = start - base;
  std::vector<uint8_t> tables(static_cast<size_t>(kListBlockSize + 4 * m + 16 * s));
  file->Write(tables.data(), static_cast<unsigned>(tables.size()));
  for (int32_t i = 0; i < m; ++i) {
    orv_le::PutI32(tables.data() + kListBlockSize + 4 * i, static_cast<int32_t>(Position(file) - start));
    list.GetBookMark(i)->Write(file);
  }
  for (int32_t i = 0; i < s; ++i) {
    OrvBlockEntry16 entry;
    int64_t subOffset = 0, subLength = 0;
    if (WriteList(*list.GetSubList(i), file, &entry.count, &subOffset, &subLength, base)) {
      entry.offset = subOffset;
      entry.length = static_cast<int32_t>(subLength);
    }
    entry.StoreTo(tables.data() + kListBlockSize + 4 * m + 16 * i);
  }
  OrvBlockEntry16 titleEntry;
  OrvBlockWriteString16(file, &titleEntry, &list.title, base, 0);
  const int64_t end = Position(file);
  *length = end - start;
  orv_le::PutI32(tables.data(), kListBlockSize);
  orv_le::PutI32(tables.data() + 4, m);
  orv_le::PutI32(tables.data() + 8, s);
  titleEntry.StoreTo(tables.data() + 32);
  file->Seek(start, CFile::begin);
  file->Write(tables.data(), static_cast<unsigned>(tables.size()));
  file->Seek(end, CFile::begin);
  return true;
}

// Fills the directory entry from a written list; an unwritten list leaves
// it as it was.
template <class List>
void WriteSection(const List& list, CFile* file, OrvBlockEntry* entry, int64_t base) {
  if (file == nullptr || entry == nullptr) return;
  int32_t count = 0;
  int64_t offset = 0, length = 0;
  if (!WriteList(list, file, &count, &offset, &length, base)) return;
  entry->count = count;
  entry->reserved = 0;
  entry->offset = offset;
  entry->length = length;
}

// Appends the stored list at base + offset to the list; readMark reads one
// bookmark at the file's position (null when it does not read, and it is
// dropped). 1 when the list block was read.
template <class List, class ReadMark>
int ReadList(List& list, CFile* file, int32_t count, int64_t offset, int64_t base, int64_t* budget,
             const ReadMark& readMark) {
  if (count <= 0 || --*budget < 0) return 0;
  const int64_t start = base + offset;
  if (offset < 0 || start > static_cast<int64_t>(file->GetLength())) return 0;
  file->Seek(start, CFile::begin);
  uint8_t block[kListBlockSize];
  if (!ReadExactly(file, block, sizeof block) || orv_le::GetI32(block) != kListBlockSize) return 0;
  const int32_t m = orv_le::GetI32(block + 4);
  const int32_t s = orv_le::GetI32(block + 8);
  if (m < 0 || s < 0 || m > kMaxItems || s > kMaxItems) return 0;
  std::vector<uint8_t> tables(static_cast<size_t>(4 * m + 16 * s));
  if (!tables.empty() && !ReadExactly(file, tables.data(), tables.size())) return 0;
  for (int32_t i = 0; i < m && --*budget >= 0; ++i) {
    file->Seek(start + orv_le::GetI32(tables.data() + 4 * i), CFile::begin);
    if (auto bookmark = readMark(file)) list.TakeBookMark(std::move(bookmark));
  }
  for (int32_t i = 0; i < s; ++i) {
    auto sub = std::make_unique<List>();
    const OrvBlockEntry16 entry = GetEntry16(tables.data() + 4 * m + 16 * i);
    if (ReadList(*sub, file, entry.count, entry.offset, base, budget, readMark)) list.TakeSubList(std::move(sub));
  }
  const OrvBlockEntry16 titleEntry = GetEntry16(block + 32);
  OrvBlockReadString16(file, &titleEntry, &list.title, base, 0);
  return 1;
}

}  // namespace orv_bookmark_tree
