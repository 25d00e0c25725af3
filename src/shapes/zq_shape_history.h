// The undo and redo histories of sketch edits, shared by every sketch of the
// program. An edit opens a step with a caption and records each element it
// touches; undoing a step replays its records newest first and records their
// inverses as a step with the same caption in the partner history, so that
// redoing replays them again. Records keep elements in their byte form. The
// histories live while any sketch does: without a sketch the functions over
// the pair answer 0 and record nothing, and the last sketch to go empties
// them.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "shapes/zq_shape.h"

class ZQShapeHistory {
 public:
  // Record kinds.
  static constexpr int kChanged = 1;   // element n was changed in place; the copy is the element before
  static constexpr int kAdded = 101;   // an element was added at n
  static constexpr int kRemoved = 102; // the element at n was removed; the copy is the element

  explicit ZQShapeHistory(int role = 0) : role_(role) {}
  void SetPartner(ZQShapeHistory* partner) { partner_ = partner; }
  int Role() const { return role_; }
  // Opens a step (null: an empty caption); answers the number of steps.
  int BeginStep(const char16_t* caption);
  // Each appends a record and answers the number of records.
  int RecordAdded(int n, int sketchId);
  int RecordModified(int n, int sketchId);
  int RecordRemoved(int n, int sketchId);
  // 0 without a step; else the newest caption (when asked) and the number of steps.
  int PeekCaption(std::u16string* caption) const;
  // Replays the newest step; answers the number of records taken from it.
  int Step();
  void Clear();
  int StepCount() const { return static_cast<int>(steps_.size()); }
  int RecordCount() const { return static_cast<int>(records_.size()); }
  int RecordKind(int index) const { return records_[static_cast<size_t>(index)].kind; }
  const std::vector<uint8_t>& RecordBytes(int index) const { return records_[static_cast<size_t>(index)].bytes; }

 private:
  struct Record {
    int n = 0;
    int second = 0;
    int sketchId = 0;
    int kind = 0;
    std::vector<uint8_t> bytes;
  };
  struct StepEntry {
    std::u16string caption;
    size_t first = 0;
  };
  int Append(int n, int sketchId, int kind, bool withCopy);

  ZQShapeHistory* partner_ = nullptr;
  int role_ = 0;  // 0 undo, 1 redo
  std::vector<StepEntry> steps_;
  std::vector<Record> records_;
};

// The program's two histories.
ZQShapeHistory& ZQUndoHistory();
ZQShapeHistory& ZQRedoHistory();

// Opens a step in the undo history.
int ZQBeginUndoStep(const char16_t* caption);
// Records into the undo history with the sketch's object id: element n was
// appended; element n is about to change; element n is about to be removed.
int ZQRecordAdded(const ZQShape& sketch, int n);
int ZQRecordBeforeChange(const ZQShape& sketch, int n);
int ZQRecordRemoved(const ZQShape& sketch, int n);
// The newest undo or redo caption: 0 without a step.
int ZQUndoCaption(std::u16string* caption);
int ZQRedoCaption(std::u16string* caption);
int ZQUndo();
int ZQRedo();
void ZQClearHistories();
// Whether the pair exists (a sketch does); the sketch's constructor and
// destructor tell the pair of each sketch made and gone.
bool ZQHistoriesExist();
void ZQHistoriesSketchMade();
void ZQHistoriesSketchGone();
