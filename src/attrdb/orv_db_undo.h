// The undo and redo history of a table's cell edits: entries that hold a
// cell's value before a change, in groups that one undo or redo restores.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct OrvDbEditValue {
  int32_t kind = 0;  // 1 text (UTF-16 with its terminator), 2 raw bytes
  std::vector<uint8_t> bytes;
};

struct OrvDbEditEntry {
  int32_t kind = 1;  // 1 a cell entry
  int32_t field = -1;
  int32_t record = 0;
  int32_t third = 0;
  std::u16string description;
  std::vector<OrvDbEditValue> values;
};

struct OrvDbEditStack {
  std::vector<OrvDbEditEntry> entries;  // oldest first
  std::vector<size_t> groupStarts;      // oldest group first
  void Clear() {
    entries.clear();
    groupStarts.clear();
  }
};

// Push flags.
constexpr int kOrvUndoToRedo = 1;
constexpr int kOrvUndoJoinGroup = 16;
constexpr int kOrvUndoKeepRedo = 256;
