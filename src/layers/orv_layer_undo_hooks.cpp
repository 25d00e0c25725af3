// The undo hooks of OrvLayer: each edit reports the prior state of the
// records it changes, and the records it adds, to the history of the project
// that owns the layer. A layer outside any project records nothing.
#include "attrdb/orv_db.h"
#include "layers/orv_layer.h"
#include "layers/orv_undo_recorder.h"

// Carries a layer's edit notices to its owner project, which takes part only if it also implements
// the recorder interface. The save hooks are called before a record is changed and the mark hooks
// once a new record has its number, as AddUnion and SetUnionPilot do. Each passes the layer's
// object id with the record number and returns the recorder's answer, or 0 without a recorder.
OrvUndoRecorder* OrvUndoRecorderOf(OrvBase* project) { return dynamic_cast<OrvUndoRecorder*>(project); }

OrvUndoPictureHost* OrvUndoPictureHostOf(OrvBase* project) { return dynamic_cast<OrvUndoPictureHost*>(project); }

OrvUndoRecorder* OrvLayer::UndoRecorder() const {
  // With the switch at 0, saves and marks do nothing and return 0; the XML reader clears it around
  // AddUnionFromList and then restores the earlier value.
  if (!m_undoSwitch) return nullptr;
  // A null owner gives null here too, since dynamic_cast of a null pointer is null.
  return OrvUndoRecorderOf(GetOwnerProject());
}

int OrvLayer::UndoSaveNode(int node) {
  OrvUndoRecorder* recorder = UndoRecorder();
  return recorder ? recorder->UndoSaveNode(GetObjectId(), node) : 0;
}

int OrvLayer::UndoSaveArc(int arc) {
  OrvUndoRecorder* recorder = UndoRecorder();
  return recorder ? recorder->UndoSaveArc(GetObjectId(), arc) : 0;
}

int OrvLayer::UndoSavePolygon(int polygon) {
  OrvUndoRecorder* recorder = UndoRecorder();
  return recorder ? recorder->UndoSavePolygon(GetObjectId(), polygon) : 0;
}

int OrvLayer::UndoSavePoint(int point) {
  OrvUndoRecorder* recorder = UndoRecorder();
  return recorder ? recorder->UndoSavePoint(GetObjectId(), point) : 0;
}

int OrvLayer::UndoSaveUnion(int memberKind, int record) {
  OrvUndoRecorder* recorder = UndoRecorder();
  return recorder ? recorder->UndoSaveElement(GetObjectId(), memberKind, record) : 0;
}

int OrvLayer::UndoSaveAttributes(int kind, int record, const std::vector<int>* fields) {
  OrvUndoRecorder* recorder = UndoRecorder();
  return recorder ? recorder->UndoSaveAttributes(GetObjectId(), kind, record, fields) : 0;
}

int OrvLayer::UndoMarkNodeAdded(int node) {
  OrvUndoRecorder* recorder = UndoRecorder();
  return recorder ? recorder->UndoMarkNodeAdded(GetObjectId(), node) : 0;
}

int OrvLayer::UndoMarkArcAdded(int arc) {
  OrvUndoRecorder* recorder = UndoRecorder();
  return recorder ? recorder->UndoMarkArcAdded(GetObjectId(), arc) : 0;
}

int OrvLayer::UndoMarkUnionAdded(int memberKind, int record) {
  OrvUndoRecorder* recorder = UndoRecorder();
  return recorder ? recorder->UndoMarkUnionAdded(GetObjectId(), memberKind, record) : 0;
}

int OrvLayer::ClearUndoHistory() {
  // Asks the project directly instead of through UndoRecorder, so the history can be cleared even
  // while m_undoSwitch is 0.
  OrvUndoRecorder* recorder = OrvUndoRecorderOf(GetOwnerProject());
  if (recorder == nullptr) return 0;
  recorder->ClearUndo();
  return 1;
}
