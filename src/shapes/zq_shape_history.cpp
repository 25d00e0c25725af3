#include "shapes/zq_shape_history.h"

namespace {

struct HistoryPair {
  ZQShapeHistory undo, redo;
  HistoryPair() {
    undo.SetPartner(&redo);
    redo.SetPartner(&undo);
  }
};

HistoryPair& Pair() {
  static HistoryPair pair;
  return pair;
}

}  // namespace

ZQShapeHistory& ZQUndoHistory() { return Pair().undo; }
ZQShapeHistory& ZQRedoHistory() { return Pair().redo; }

int ZQShapeHistory::BeginStep(const char16_t* caption) {
  steps_.push_back({caption != nullptr ? std::u16string(caption) : std::u16string(), records_.size()});
  return StepCount();
}

int ZQShapeHistory::Append(int n, int sketchId, int kind, bool withCopy) {
  Record record;
  record.n = n;
  record.sketchId = sketchId;
  record.kind = kind;
  if (withCopy)
    if (ZQShape* sketch = ZQFindShapeById(sketchId))
      if (ZQShape::ZQElm* element = sketch->GetElement(n)) record.element = element->Copy();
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
  while (records_.size() > step.first) {
    Record record = std::move(records_.back());
    records_.pop_back();
    ++count;
    ZQShape* sketch = ZQFindShapeById(record.sketchId);
    if (sketch == nullptr) continue;
    switch (record.kind) {
      case kChanged:
        if (sketch->GetElement(record.n) == nullptr || !record.element) break;
        if (partner_ != nullptr) partner_->RecordModified(record.n, record.sketchId);
        sketch->ReplaceElement(record.n, record.element);
        break;
      case kAdded:
        if (sketch->GetElement(record.n) == nullptr) break;
        if (partner_ != nullptr) partner_->RecordRemoved(record.n, record.sketchId);
        sketch->RemoveElement(record.n, 1);
        break;
      case kRemoved:
        if (!record.element) break;
        if (partner_ != nullptr) partner_->RecordAdded(record.n, record.sketchId);
        // An element taken out is not live; put back, it is live again.
        record.element->SetLive(1);
        sketch->InsertElement(record.n, record.element);
        break;
      default: break;
    }
  }
  return count;
}

void ZQShapeHistory::Clear() {
  steps_.clear();
  records_.clear();
}

int ZQBeginUndoStep(const char16_t* caption) { return ZQUndoHistory().BeginStep(caption); }
int ZQRecordAdded(const ZQShape& sketch, int n) { return ZQUndoHistory().RecordAdded(n, sketch.GetObjectId()); }
int ZQRecordBeforeChange(const ZQShape& sketch, int n) {
  return ZQUndoHistory().RecordModified(n, sketch.GetObjectId());
}
int ZQRecordRemoved(const ZQShape& sketch, int n) { return ZQUndoHistory().RecordRemoved(n, sketch.GetObjectId()); }
int ZQUndoCaption(std::u16string* caption) { return ZQUndoHistory().PeekCaption(caption); }
int ZQRedoCaption(std::u16string* caption) { return ZQRedoHistory().PeekCaption(caption); }
int ZQUndo() { return ZQUndoHistory().Step(); }
int ZQRedo() { return ZQRedoHistory().Step(); }
void ZQClearHistories() {
  ZQUndoHistory().Clear();
  ZQRedoHistory().Clear();
}
