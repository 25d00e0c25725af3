// The block form shared by the print records: a head whose first word is its
// own size, followed by texts, sub-records and arrays that 16-byte entries of
// the head locate (byte length, count, offset from the head's first byte).
// The writer puts a zero head first and writes it again with its entries at
// the end; the reader refuses a head whose first word is not its size.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/orv_block_io.h"
#include "core/orv_field_io.h"

class CFile;
class OrvBlockData;

class PrintHeadWriter {
 public:
  // Remembers the position as the base and writes size zero bytes with the
  // size in the first word.
  PrintHeadWriter(CFile* file, size_t size);

  uint8_t* Bytes() { return head_.data(); }
  int64_t Base() const { return base_; }
  // Writes the text (none for an empty one) and fills its entry.
  void Text(size_t at, const std::u16string& text);
  // Writes the record and fills its entry with its length, count 1.
  void Record(size_t at, const OrvBlockData& record);
  // Writes count elements of the array and fills its entry.
  void Array(size_t at, const void* data, int elementSize, int count);
  void SetEntry(size_t at, const OrvBlockEntry16& entry);
  int64_t Position() const;
  // Writes the head again with its entries and returns to the end.
  void Finish();

 private:
  CFile* file_;
  int64_t base_;
  std::vector<uint8_t> head_;
};

class PrintHeadReader {
 public:
  // Reads size bytes at the file's position; the length (0 for unknown)
  // bounds where the entries may point.
  PrintHeadReader(CFile* file, size_t size, uint64_t length = 0);

  bool Ok() const { return ok_; }
  const uint8_t* Bytes() const { return head_.data(); }
  int64_t Base() const { return base_; }
  OrvBlockEntry16 Entry(size_t at) const;
  // True when the entry has a length and count and lies within the block.
  bool Present(const OrvBlockEntry16& entry) const;
  // Reads the entry's text; an empty or unreadable entry empties it.
  void Text(size_t at, std::u16string* text) const;
  // Reads the record of the entry; 0 and no change for an empty entry.
  int Record(size_t at, OrvBlockData* record) const;
  // Moves the file to base + offset; false when that lies outside.
  bool SeekTo(int64_t offset) const;
  CFile* File() const { return file_; }

 private:
  CFile* file_;
  int64_t base_ = 0;
  uint64_t limit_ = 0;  // the end of the block (or the file) from the base
  bool ok_ = false;
  std::vector<uint8_t> head_;
};

// Rectangles stored as their doubles, in a field table of either direction.
template <class IO, class Rect>
void RotRectField(IO& io, size_t at, Rect& rect) {
  io.F64(at, rect.cx);
  io.F64(at + 8, rect.cy);
  io.F64(at + 16, rect.width);
  io.F64(at + 24, rect.height);
  io.F64(at + 32, rect.angle);
}
template <class IO, class Rect>
void DRectField(IO& io, size_t at, Rect& rect) {
  io.F64(at, rect.x1);
  io.F64(at + 8, rect.y1);
  io.F64(at + 16, rect.x2);
  io.F64(at + 24, rect.y2);
}
