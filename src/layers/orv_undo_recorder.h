// OrvUndoRecorder: what a vector layer asks of the project that owns it to
// keep its edit history. The project class derives from OrvBase and from
// this interface; a layer finds it by casting its owner project, so that the
// layer module never includes the project module. Numbers are those of the
// layer; every recording operation answers 1 when the item was stored.
#pragma once
#include <vector>

class OrvBase;

class OrvUndoRecorder {
 public:
  virtual ~OrvUndoRecorder() = default;

  // The state of one record before it changes.
  virtual int UndoSaveNode(int layerId, int node) = 0;
  virtual int UndoSaveArc(int layerId, int arc) = 0;
  virtual int UndoSavePolygon(int layerId, int polygon) = 0;
  virtual int UndoSavePoint(int layerId, int point) = 0;
  // A union record of the member kind (1 to 4).
  virtual int UndoSaveElement(int layerId, int memberKind, int record) = 0;
  // The values of one attribute record; all fields when fields is null.
  virtual int UndoSaveAttributes(int layerId, int kind, int record, const std::vector<int>* fields) = 0;
  // That a record was added: undoing clears it.
  virtual int UndoMarkNodeAdded(int layerId, int node) = 0;
  virtual int UndoMarkArcAdded(int layerId, int arc) = 0;
  virtual int UndoMarkUnionAdded(int layerId, int memberKind, int record) = 0;
  // Recording on or off; a change empties the undo and the redo history.
  // Answers the previous state.
  virtual int SetUndoEnabled(int enabled) = 0;
  // Empties the undo and the redo history and keeps the recording state.
  virtual void ClearUndo() = 0;
};

// The recorder of a project, or null when the object is none or keeps no
// history.
OrvUndoRecorder* OrvUndoRecorderOf(OrvBase* project);
