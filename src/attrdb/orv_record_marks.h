// The per-record mark bytes of a table (row 0 and the records after it).
// Inserting or deleting records near the front of a large table must not
// cost a pass over every mark behind them, so:
// - bit 0 set on a run of rows (the rows a record move touched) is kept as
//   one interval and only written into the bytes when a caller needs them;
// - deleting rows near the front moves the marks before them up, keeping
//   the first row's place in the array as an offset, instead of moving
//   every mark after them down.
// Reading a mark through Get costs the same as reading a byte; Data gives
// the bytes themselves, settled.
#pragma once
#include <cstdint>

#include "platform/plat_big_buffer.h"

class OrvRecordMarks {
 public:
  // Rows 0 to count - 1, all zero.
  void Assign(int32_t count);
  // The rows there are; new ones are zero.
  void Resize(int32_t count);
  int32_t Size() const { return size_; }

  uint8_t Get(int32_t row) const {
    return static_cast<uint8_t>(bytes_[static_cast<size_t>(base_ + row)] | (InRun(row) ? 1 : 0));
  }
  void Set(int32_t row, uint8_t value);
  // Bit 0 on one row, or on rows first to last.
  void Mark(int32_t row) {
    bytes_[static_cast<size_t>(base_ + row)] |= 1;
    if (row >= dirtyEnd_) dirtyEnd_ = row + 1;
  }
  void MarkRows(int32_t first, int32_t last);
  // Rows first to first + count - 1 go; the rows after them move down by
  // count, up to row last, and the count rows that come free before last + 1
  // read zero. Rows after last stay.
  void Remove(int32_t first, int32_t count, int32_t last);
  // Rows from `row` on read zero.
  void ZeroFrom(int32_t row);
  void Clear();
  // The bytes from row 0 on, with every mark written in.
  uint8_t* Data();

 private:
  bool InRun(int32_t row) const { return row >= runFirst_ && row <= runLast_; }
  // Writes the bit-0 run into the bytes of rows first to last and drops
  // those rows from the run (first or last must be an end of it).
  void SettleRows(int32_t first, int32_t last);
  void Settle() { SettleRows(runFirst_, runLast_); }
  // Room for count more bytes after the last row, the bytes moved back to
  // the front first when row 0 has moved on; false when it cannot be had.
  bool MakeRoomAtEnd(int32_t count);

  PlatBigBuffer bytes_;
  int32_t base_ = 0;
  int32_t size_ = 0;
  // The rows whose bit 0 is set but not yet written (none when first > last).
  int32_t runFirst_ = 1;
  int32_t runLast_ = 0;
  // Every byte from this row on is zero.
  int32_t dirtyEnd_ = 0;
};
