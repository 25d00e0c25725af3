#include "attrdb/orv_record_marks.h"

#include <algorithm>
#include <cstring>

void OrvRecordMarks::Assign(int32_t count) {
  bytes_.Assign(static_cast<size_t>(count));
  base_ = 0;
  size_ = count;
  runFirst_ = 1;
  runLast_ = 0;
  dirtyEnd_ = 0;
}

void OrvRecordMarks::Resize(int32_t count) {
  if (count < size_) {
    if (runLast_ >= count) SettleRows(count, runLast_);
    dirtyEnd_ = std::min(dirtyEnd_, count);
  }
  bytes_.Resize(static_cast<size_t>(base_ + count));
  size_ = count;
}

void OrvRecordMarks::SettleRows(int32_t first, int32_t last) {
  first = std::max(first, runFirst_);
  last = std::min(last, runLast_);
  if (first > last) return;
  for (int32_t r = first; r <= last && r < size_; ++r) bytes_[static_cast<size_t>(base_ + r)] |= 1;
  if (last + 1 > dirtyEnd_) dirtyEnd_ = std::min(last + 1, size_);
  if (first == runFirst_)
    runFirst_ = last + 1;
  else
    runLast_ = first - 1;
  if (runFirst_ > runLast_) {
    runFirst_ = 1;
    runLast_ = 0;
  }
}

void OrvRecordMarks::Set(int32_t row, uint8_t value) {
  if (InRun(row)) {
    // The run keeps the longer side; the shorter one is written out.
    if (row - runFirst_ <= runLast_ - row)
      SettleRows(runFirst_, row);
    else
      SettleRows(row, runLast_);
  }
  bytes_[static_cast<size_t>(base_ + row)] = value;
  if (value != 0 && row >= dirtyEnd_) dirtyEnd_ = row + 1;
}

void OrvRecordMarks::MarkRows(int32_t first, int32_t last) {
  first = std::max(first, 0);
  last = std::min(last, size_ - 1);
  if (first > last) return;
  if (runFirst_ > runLast_) {
    runFirst_ = first;
    runLast_ = last;
  } else if (first <= runLast_ + 1 && last + 1 >= runFirst_) {
    runFirst_ = std::min(runFirst_, first);
    runLast_ = std::max(runLast_, last);
  } else if (runLast_ - runFirst_ <= last - first) {
    Settle();
    runFirst_ = first;
    runLast_ = last;
  } else {
    for (int32_t r = first; r <= last; ++r) bytes_[static_cast<size_t>(base_ + r)] |= 1;
    if (last + 1 > dirtyEnd_) dirtyEnd_ = last + 1;
  }
}

void OrvRecordMarks::Remove(int32_t first, int32_t count, int32_t last) {
  if (count < 1 || first < 0 || first + count - 1 > last || last >= size_) return;
  const int32_t moved = last - (first + count) + 1;
  // The run stays one run: rows after last do not move, so its part there is
  // written out first; the rest closes over the removed rows.
  if (runLast_ > last) SettleRows(last + 1, runLast_);
  if (runFirst_ <= runLast_) {
    const int32_t end = first + count;
    const int32_t a = runFirst_ < first ? runFirst_ : runFirst_ < end ? first : runFirst_ - count;
    const int32_t b = runLast_ < first ? runLast_ : runLast_ < end ? first - 1 : runLast_ - count;
    runFirst_ = a <= b ? a : 1;
    runLast_ = a <= b ? b : 0;
  }
  // Where the bytes were handed out, the zeros at the end are found again.
  if (first <= moved)
    while (dirtyEnd_ > last + 1 && bytes_[static_cast<size_t>(base_ + dirtyEnd_ - 1)] == 0) --dirtyEnd_;
  // Room for the move at the end of the bytes (their pages move on, for
  // big ones); without it the rows after move down instead.
  if (first <= moved && dirtyEnd_ <= last + 1 && MakeRoomAtEnd(count)) {
    // Fewer rows before the removed ones than after them, and nothing but
    // zeros after last: the rows before move up and row 0's place moves on.
    // The rows that come free at the end then read the zeros after last.
    uint8_t* row0 = bytes_.Data() + base_;
    std::memmove(row0 + count, row0, static_cast<size_t>(first));
    base_ += count;
    bytes_.Resize(static_cast<size_t>(base_ + size_));
    dirtyEnd_ = dirtyEnd_ > first + count ? dirtyEnd_ - count : std::min(dirtyEnd_, first);
    return;
  }
  uint8_t* row0 = bytes_.Data() + base_;
  if (moved > 0) std::memmove(row0 + first, row0 + first + count, static_cast<size_t>(moved));
  std::memset(row0 + last - count + 1, 0, static_cast<size_t>(count));
  // With only zeros after last, the zeros now start count rows sooner (or
  // at first), so that a later removal need not look for them.
  if (dirtyEnd_ <= last + 1) dirtyEnd_ = std::min(dirtyEnd_, std::max(first, dirtyEnd_ - count));
}

bool OrvRecordMarks::MakeRoomAtEnd(int32_t count) {
  if (bytes_.Capacity() >= static_cast<size_t>(base_ + count + size_)) return true;
  // Out of room at the end: the bytes go back to the front, with room for
  // later moves.
  if (base_ > 0) {
    std::memmove(bytes_.Data(), bytes_.Data() + base_, static_cast<size_t>(size_));
    bytes_.Resize(static_cast<size_t>(size_));
    base_ = 0;
  }
  return bytes_.Reserve(static_cast<size_t>(size_) + std::max(count, size_ / 8 + 4096));
}

void OrvRecordMarks::ZeroFrom(int32_t row) {
  row = std::max(row, 0);
  if (runLast_ >= row) {
    runLast_ = row - 1;
    if (runFirst_ > runLast_) {
      runFirst_ = 1;
      runLast_ = 0;
    }
  }
  if (dirtyEnd_ > row) {
    std::memset(bytes_.Data() + base_ + row, 0, static_cast<size_t>(std::min(dirtyEnd_, size_) - row));
    dirtyEnd_ = row;
  }
}

void OrvRecordMarks::Clear() {
  std::memset(bytes_.Data() + base_, 0, static_cast<size_t>(std::min(dirtyEnd_, size_)));
  runFirst_ = 1;
  runLast_ = 0;
  dirtyEnd_ = 0;
}

uint8_t* OrvRecordMarks::Data() {
  Settle();
  // The caller may write any byte.
  dirtyEnd_ = size_;
  return bytes_.Data() + base_;
}
