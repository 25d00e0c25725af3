/*
 * Keeps all records of a history in one flat list, where a step only marks the index of its first
 * record; the newest step is thus the tail of the list. Step takes that tail off from the back,
 * applies the opposite of each record to the sketch found by its id, and lets the partner record
 * the way back. Undo and redo are therefore the same code on two objects. The free functions at
 * the end check the count of live sketches before they touch the pair.
 */
#include "shapes/zq_shape_history.h"

#include <atomic>

namespace {

// The two histories hold each other's addresses, so a pair must stay where it was built and not be
// copied. The static in Pair ensures this.
struct HistoryPair {
  ZQShapeHistory undo{0}, redo{1};
  HistoryPair() {
    undo.SetPartner(&redo);
    redo.SetPartner(&undo);
  }
};

HistoryPair& Pair() {
  static HistoryPair pair;
  return pair;
}

std::atomic<int> g_liveSketches{0};

}  // namespace

void ZQHistoriesSketchMade() { ++g_liveSketches; }
void ZQHistoriesSketchGone() {
  // Only the call that brings the count to 0 clears, so each sketch made must be reported gone
  // exactly once.
  if (--g_liveSketches == 0) ZQClearHistories();
}
bool ZQHistoriesExist() { return g_liveSketches > 0; }

ZQShapeHistory& ZQUndoHistory() { return Pair().undo; }
ZQShapeHistory& ZQRedoHistory() { return Pair().redo; }

int ZQShapeHistory::BeginStep(const char16_t* caption) {
  // With 5 records present the step starts at 5; after two more, Step takes records until 5 are
  // left.
  steps_.push_back({caption != nullptr ? std::u16string(caption) : std::u16string(), records_.size()});
  return StepCount();
}

int ZQShapeHistory::Append(int n, int sketchId, int kind, bool withCopy) {
  Record record;
  record.n = n;
  record.sketchId = sketchId;
  record.kind = kind;  // the second position stays 0 for every kind kept
  // The copy is taken now, so this must run before the element is changed or removed. If the
  // sketch or element is not found, the record is still added, with empty bytes.
  if (withCopy)
    if (ZQShape* sketch = ZQFindShapeById(sketchId))
      if (ZQShape::ZQElm* element = sketch->GetElement(n)) element->SaveToBytes(&record.bytes);
  records_.push_back(std::move(record));
  return RecordCount();
}

int ZQShapeHistory::RecordAdded(int n, int sketchId) { return Append(n, sketchId, kAdded, false); }
int ZQShapeHistory::RecordModified(int n, int sketchId) { return Append(n, sketchId, kChanged, true); }
int ZQShapeHistory::RecordRemoved(int n, int sketchId) { return Append(n, sketchId, kRemoved, true); }

int ZQShapeHistory::PeekCaption(std::u16string* caption) const {
  if (steps_.empty()) return 0;
  if (caption != nullptr) *caption = steps_.back().caption;
  return StepCount();
}

int ZQShapeHistory::Step() {
  if (steps_.empty()) return 0;
  const StepEntry step = steps_.back();
  steps_.pop_back();
  if (partner_ != nullptr) partner_->BeginStep(step.caption.c_str());
  int count = 0;
  // Going backwards keeps positions valid: elements added at 4 and then 5 are removed as 5, then
  // 4, and redoing inserts 4 before 5.
  while (records_.size() > step.first) {
    Record record = std::move(records_.back());
    records_.pop_back();
    ++count;
    ZQShape* sketch = ZQFindShapeById(record.sketchId);
    // A record whose sketch is gone is used up and counted, but changes nothing.
    if (sketch == nullptr) continue;
    switch (record.kind) {
      case kChanged: {
        if (sketch->GetElement(record.n) == nullptr) break;
        std::unique_ptr<ZQShape::ZQElm> before = ZQElementFromBytes(record.bytes);
        if (!before) break;
        // Must come before the replacement, since the partner copies the element as it stands now.
        if (partner_ != nullptr) partner_->RecordModified(record.n, record.sketchId);
        sketch->ReplaceElement(record.n, before);
        break;
      }
      case kAdded: {
        if (sketch->GetElement(record.n) == nullptr) break;
        if (partner_ != nullptr) partner_->RecordRemoved(record.n, record.sketchId);
        // The element taken out belongs to this record and goes with it.
        std::unique_ptr<ZQShape::ZQElm> taken;
        sketch->RemoveElement(record.n, 0, &taken);
        break;
      }
      case kRemoved: {
        std::unique_ptr<ZQShape::ZQElm> removed = ZQElementFromBytes(record.bytes);
        if (!removed) break;
        if (partner_ != nullptr) partner_->RecordAdded(record.n, record.sketchId);
        sketch->InsertElement(record.n, removed);
        break;
      }
      default: break;
    }
  }
  return count;
}

void ZQShapeHistory::Clear() {
  steps_.clear();
  records_.clear();
}

int ZQBeginUndoStep(const char16_t* caption) { return ZQHistoriesExist() ? ZQUndoHistory().BeginStep(caption) : 0; }
int ZQRecordAdded(const ZQShape& sketch, int n) { return sketch.RecordAdded(n); }
int ZQRecordBeforeChange(const ZQShape& sketch, int n) { return sketch.RecordModified(n); }
int ZQRecordRemoved(const ZQShape& sketch, int n) {
  return ZQHistoriesExist() ? ZQUndoHistory().RecordRemoved(n, sketch.GetObjectId()) : 0;
}
int ZQShape::RecordAdded(int n) const {
  return ZQHistoriesExist() ? ZQUndoHistory().RecordAdded(n, GetObjectId()) : 0;
}
int ZQShape::RecordModified(int n) const {
  return ZQHistoriesExist() ? ZQUndoHistory().RecordModified(n, GetObjectId()) : 0;
}
int ZQUndoCaption(std::u16string* caption) { return ZQHistoriesExist() ? ZQUndoHistory().PeekCaption(caption) : 0; }
int ZQRedoCaption(std::u16string* caption) { return ZQHistoriesExist() ? ZQRedoHistory().PeekCaption(caption) : 0; }
int ZQUndo() { return ZQHistoriesExist() ? ZQUndoHistory().Step() : 0; }
int ZQRedo() { return ZQHistoriesExist() ? ZQRedoHistory().Step() : 0; }
void ZQClearHistories() {
  ZQUndoHistory().Clear();
  ZQRedoHistory().Clear();
}
