/*
 * Keeps a table's edit history on an undo and a redo stack, each a flat list of entries cut into
 * groups by the index where each group starts. PushUndoEntry captures a cell as it stands, so it
 * must run before the cell is changed. Undo and Redo share one routine that takes the newest group
 * off one stack, pushes the current values onto the other and writes the old ones back.
 */
#include "attrdb/orv_db_undo.h"

#include <cstring>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"

int OrvDb::PushUndoEntry(int kind, int field, int32_t record, int32_t third, int flags,
                         const char16_t* description) {
  OrvDbEditEntry entry;
  entry.kind = kind;
  entry.field = field;
  entry.record = record;
  entry.third = third;
  if (description) entry.description = description;
  // Only kind 1 captures a cell value; other kinds keep just their numbers and description. A
  // failed capture returns before either stack is touched.
  if (kind == 1) {
    OrvDbField* f = GetField(field);
    if (!f || record < -16 || record >= capacity_) return 0;
    OrvDbEditValue value;
    if (f->HasTextStore()) {
      const void* text = f->CellPtr(record);
      if (!text) return 0;
      // The terminator is stored too, so the bytes can be read back as a string: "abc" takes 4
      // units, 8 bytes.
      const size_t units = std::char_traits<char16_t>::length(static_cast<const char16_t*>(text)) + 1;
      value.kind = 1;
      value.bytes.resize(units * 2);
      std::memcpy(value.bytes.data(), text, units * 2);
      entry.values.push_back(std::move(value));
    } else if (const uint8_t* cell = f->CellWordPtr(record)) {
      value.kind = 2;
      value.bytes.assign(cell, cell + f->GetValueSize());
      entry.values.push_back(std::move(value));
    }
  }
  OrvDbEditStack& target = (flags & kOrvUndoToRedo) ? redoStack_ : undoStack_;
  // A new edit that opens its own group makes the redo entries obsolete, unless a flag keeps them.
  if (!(flags & kOrvUndoToRedo) && !(flags & (kOrvUndoJoinGroup | kOrvUndoKeepRedo))) redoStack_.Clear();
  if (!(flags & kOrvUndoJoinGroup) || target.groupStarts.empty()) target.groupStarts.push_back(target.entries.size());
  target.entries.push_back(std::move(entry));
  const size_t depth = undoDepth > 0 ? static_cast<size_t>(undoDepth) : 0;
  // With starts 0, 3, 5 and a depth of 2, the first 3 entries go and the starts become 0, 2. A
  // depth of zero or less keeps no groups.
  while (target.groupStarts.size() > depth && !target.groupStarts.empty()) {
    // The oldest group goes.
    const size_t end = target.groupStarts.size() > 1 ? target.groupStarts[1] : target.entries.size();
    target.entries.erase(target.entries.begin(), target.entries.begin() + static_cast<long>(end));
    target.groupStarts.erase(target.groupStarts.begin());
    for (size_t& start : target.groupStarts) start -= end;
  }
  return 1;
}

int OrvDb::Undo(int apply, int* kind, int32_t* record, int* field, std::u16string* description) {
  return ApplyUndoGroup(apply, 0, kind, record, field, description);
}

int OrvDb::Redo(int apply, int* kind, int32_t* record, int* field, std::u16string* description) {
  return ApplyUndoGroup(apply, 1, kind, record, field, description);
}

int OrvDb::ApplyUndoGroup(int apply, int fromRedo, int* kind, int32_t* record, int* field,
                          std::u16string* description) {
  OrvDbEditStack& source = fromRedo ? redoStack_ : undoStack_;
  OrvDbEditStack& other = fromRedo ? undoStack_ : redoStack_;
  if (source.groupStarts.empty() || source.entries.empty()) {
    ClearUndoHistory();
    return 0;
  }
  auto report = [&](const OrvDbEditEntry& e) {
    if (kind) *kind = e.kind;
    if (record) *record = e.record;
    if (field) *field = e.field;
    if (description) *description = e.description;
  };
  // Without `apply` this only describes the newest entry; the stacks and cells stay as they are.
  if (!apply) {
    const OrvDbEditEntry& newest = source.entries.back();
    report(newest);
    return newest.kind == 1 && !newest.values.empty() ? 1 : 0;
  }
  const size_t first = source.groupStarts.back() < source.entries.size() ? source.groupStarts.back() : 0;
  source.groupStarts.pop_back();
  // The group is opened before any push, so the joined reverse entries gather in it.
  other.groupStarts.push_back(other.entries.size());
  const size_t opened = other.groupStarts.size();
  int last = 0;
  // Entries are replayed newest first, so a cell changed twice in a group ends with its oldest
  // value. The reverse entries are thus stored in opposite order, ready for replay the other way.
  // The outputs and the result end up describing the group's oldest entry.
  while (source.entries.size() > first) {
    OrvDbEditEntry entry = std::move(source.entries.back());
    source.entries.pop_back();
    report(entry);
    last = entry.kind;
    if (entry.kind != 1 || entry.values.empty()) continue;
    // Must come before the cell is written, as it records the present value. The flags also stop a
    // redo from clearing the stack it is reading.
    PushUndoEntry(entry.kind, entry.field, entry.record, entry.third,
                  (fromRedo ? 0 : kOrvUndoToRedo) | kOrvUndoJoinGroup | kOrvUndoKeepRedo, entry.description.c_str());
    const OrvDbEditValue& value = entry.values.front();
    OrvDbField* f = GetField(entry.field);
    if (f && f->HasBlobStore()) {
      // A variable-size item was captured as its handle only: the cell is emptied.
      SetCellBlob(entry.field, entry.record, nullptr, 0, 0);
    } else if (value.kind == 1) {
      SetCellParsed(entry.field, entry.record, reinterpret_cast<const char16_t*>(value.bytes.data()), 0);
    } else if (value.kind == 2 && !value.bytes.empty()) {
      SetCellRaw(entry.field, entry.record, value.bytes.data(), 0);
    }
  }
  // A group that received no reverse entry is not kept.
  if (other.groupStarts.size() == opened && other.groupStarts.back() >= other.entries.size()) other.groupStarts.pop_back();
  return last;
}

void OrvDb::DropLastUndoEntry() {
  if (undoStack_.entries.empty()) return;
  undoStack_.entries.pop_back();
  // Drops the group as well once its last entry is gone: with starts 0, 2 and 3 entries, removing
  // one leaves 2, so start 2 goes.
  if (!undoStack_.groupStarts.empty() && undoStack_.groupStarts.back() >= undoStack_.entries.size())
    undoStack_.groupStarts.pop_back();
}

void OrvDb::ClearUndoHistory() {
  undoStack_.Clear();
  redoStack_.Clear();
}
