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

// What the undo buffer asks of the project that owns it to keep and restore
// pictures. The project class implements it beside OrvUndoRecorder; pictures
// travel as their object base, so that the layer module never includes the
// picture module.
class OrvUndoPictureHost {
 public:
  virtual ~OrvUndoPictureHost() = default;

  // The project's picture with the id, or null.
  virtual OrvBase* FindUndoPicture(int pictureId) const = 0;
  // A registered picture of any project with the id, or null.
  virtual OrvBase* FindAnyUndoPicture(int pictureId) const = 0;
  // A new empty picture to load a stored one into; the caller owns it.
  virtual OrvBase* NewUndoPicture() const = 0;
  // Puts the picture into the project under the id, in place of the one
  // held under it (same folder and position) or into the root picture folder;
  // the project takes it. Answers 1.
  virtual int RestorePicture(int pictureId, OrvBase* picture) = 0;
  // Takes the picture with the id out of the project and destroys it; 1 when
  // the project held it.
  virtual int DropUndoPicture(int pictureId) = 0;
};

// The picture host of a project, or null.
OrvUndoPictureHost* OrvUndoPictureHostOf(OrvBase* project);
