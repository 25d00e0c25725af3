// Record operations of a table that tracks its rows: every record keeps a
// row state (live or deleted, time of its last change, serial), deleting only
// marks the state, and moves carry the states with their records.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/day_serial.h"

namespace {

// Makes the state of a new live record: CollectLiveRows counts 1 as live, and DeleteTrackedRows
// sets 0. It is called once for each record, because every call asks the table for a serial.
OrvDbRowState FreshRowState(OrvDb* table) {
  OrvDbRowState row;
  row.State = 1;
  row.Time = static_cast<uint32_t>(OrvCurrentTime());
  row.Serial = table->NextRowSerial();
  return row;
}

}  // namespace

// recordCount_ is the number of the last record, so new ones start at recordCount_ + 1. A template
// outside 0 to capacity_ - 1 gives cleared records.
int OrvDb::AppendTrackedRows(int32_t count, int32_t templateRecord) {
  if (!HasRowStates() || count < 1) return 0;
  if (!EnsureRecords(count)) return 0;
  const int32_t capacity = capacity_;
  const bool validTemplate = templateRecord >= 0 && templateRecord < capacity;
  for (int32_t i = 0; i < count && recordCount_ + 1 < capacity; ++i) {
    const int32_t record = recordCount_ + 1;
    // States are indexed by record number: cutting or padding the vector to `record` entries makes
    // the push land at that index.
    rowStates_.resize(static_cast<size_t>(record));
    rowStates_.push_back(FreshRowState(this));
    if (validTemplate)
      CopyRecordOnto(record, templateRecord, 0);
    else
      ClearRecord(record);
    ++recordCount_;
  }
  SetModified(1);
  return 1;
}

int OrvDb::InsertTrackedRows(int32_t position, int32_t count, int32_t templateRecord) {
  if (!HasRowStates() || count < 1 || position < 0 || position > recordCount_ + 1) return 0;
  if (position == recordCount_ + 1) return AppendTrackedRows(count, templateRecord);
  if (!EnsureRecords(count)) return 0;
  // Opens the gap by moving the tail up. With 8 records, position 5 and count 2, records 5 to 8 go
  // to 7 to 10, and the states follow. The state vector must grow first, and the overlapping
  // ranges need a backward move.
  MoveRecordBlock(position + count, position, recordCount_ - position + 1);
  rowStates_.resize(static_cast<size_t>(recordCount_ + count + 1));
  std::move_backward(rowStates_.begin() + position, rowStates_.begin() + recordCount_ + 1,
                     rowStates_.begin() + recordCount_ + count + 1);
  // The template may have moved with the tail: inserting 2 rows at 5 turns template 7 into 9.
  if (templateRecord >= position) templateRecord += count;
  const bool validTemplate = templateRecord >= 0 && templateRecord < capacity_;
  for (int32_t i = 0; i < count; ++i) {
    rowStates_[static_cast<size_t>(position + i)] = FreshRowState(this);
    if (validTemplate)
      CopyRecordOnto(position + i, templateRecord, 0);
    else
      ClearRecord(position + i);
    ++recordCount_;
  }
  // Both lists hold record numbers, so those at or after the gap must follow their records.
  for (int32_t& r : selection_)
    if (r >= position) r += count;
  for (int32_t& r : rows_)
    if (r >= position) r += count;
  ++selectionGeneration_;
  SetModified(1);
  return 1;
}

int OrvDb::DeleteTrackedRows(int32_t first, int32_t count) {
  if (!HasRowStates() || count < 1) return 0;
  const uint32_t now = static_cast<uint32_t>(OrvCurrentTime());
  int changed = 0;
  // The end comes from the unclamped start: first -2 and count 5 mark records 0 to 2. Records
  // without a state are skipped, and nothing is renumbered.
  for (int32_t r = std::max(first, 0); r < first + count; ++r) {
    OrvDbRowState* row = GetRowState(r);
    if (!row) continue;
    row->State = 0;
    row->Time = now;
    changed = 1;
  }
  if (changed) SetModified(1);
  return changed;
}

// `destination` is where the block starts after the move. With 10 records, a block of 3 sent to 11
// is pulled back to 8.
int OrvDb::MoveTrackedRows(int32_t destination, int32_t source, int32_t count) {
  if (destination == source || count < 1 || source < 0 || destination < 0 || !HasRowStates() ||
      destination > recordCount_ + 1 || source + count - 1 > recordCount_)
    return 0;
  // Just past the end (or a start too late for the whole block): the block
  // goes after the last record.
  destination = std::min(destination, recordCount_ + 1 - count);
  if (destination == source) return 1;
  rowStates_.resize(std::max(rowStates_.size(), static_cast<size_t>(std::max(source, destination) + count)));
  // The block's values and states are saved before the records in between slide over its old
  // place.
  std::vector<uint8_t*> sets(static_cast<size_t>(count));
  std::vector<OrvDbRowState> states(rowStates_.begin() + source, rowStates_.begin() + source + count);
  for (int32_t j = 0; j < count; ++j) sets[static_cast<size_t>(j)] = MakeValueSet(source + j, nullptr);
  if (destination > source) {
    // Moving records 2 to 4 to 5 slides records 5 to 7 down to 2. In the other branch the records
    // in between slide up, so their states are moved backward.
    MoveRecordBlock(source, source + count, destination - source);
    std::move(rowStates_.begin() + source + count, rowStates_.begin() + destination + count,
              rowStates_.begin() + source);
  } else {
    MoveRecordBlock(destination + count, destination, source - destination);
    std::move_backward(rowStates_.begin() + destination, rowStates_.begin() + source,
                       rowStates_.begin() + source + count);
  }
  for (int32_t j = 0; j < count; ++j) {
    ClearRecord(destination + j);
    if (sets[static_cast<size_t>(j)]) ApplyValueSet(destination + j, sets[static_cast<size_t>(j)]);
    std::free(sets[static_cast<size_t>(j)]);
    // The saved state goes in last, so the record keeps its own time and serial whatever the clear
    // and the value set did to the entry.
    rowStates_[static_cast<size_t>(destination + j)] = states[static_cast<size_t>(j)];
  }
  SetModified(1);
  return 1;
}

int32_t OrvDb::CollectLiveRows(std::vector<int32_t>* live, std::vector<int32_t>* others) {
  live->clear();
  for (int32_t r = 1; r <= recordCount_; ++r) {
    const OrvDbRowState* row = GetRowState(r);
    if (row && row->State == 1) live->push_back(r);
  }
  if (others) {
    // Walking from the back keeps the indexes still to be visited valid after an erase, and the
    // order of `others` is kept.
    for (size_t i = others->size(); i-- > 0;) {
      const OrvDbRowState* row = GetRowState((*others)[i]);
      if (!row || row->State != 1) others->erase(others->begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  return static_cast<int32_t>(live->size());
}
