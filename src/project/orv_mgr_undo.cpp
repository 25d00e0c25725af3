// The project's undo and redo: the steps and recordings go to the two
// histories (OrvUndoBuffer), which restore layer records and attribute
// values themselves and come back here for the project's pictures.
#include <algorithm>

#include "layers/orv_undo_buffer.h"
#include "project/folder_tree.h"
#include "project/orv_mgr.h"
#include "raster/orv_picture.h"

// A new step empties the redo history, whose steps belong to a state the coming edit replaces:
// after two undos, beginning a step makes both unavailable to Redo. With undo disabled it answers
// 0 and leaves the redo history alone.
int OrvMgr::BeginUndoStep(const char16_t* title) {
  if (!m_undoBuffer->IsEnabled()) return 0;
  m_redoBuffer->Clear();
  return m_undoBuffer->PushStep(title);
}

int OrvMgr::UndoSaveNode(int layerId, int node) { return m_undoBuffer->SaveNode(layerId, node); }

int OrvMgr::UndoSaveArc(int layerId, int arc) { return m_undoBuffer->SaveArc(layerId, arc); }

int OrvMgr::UndoSavePolygon(int layerId, int polygon) { return m_undoBuffer->SavePolygon(layerId, polygon); }

int OrvMgr::UndoSavePoint(int layerId, int point) { return m_undoBuffer->SavePoint(layerId, point); }

int OrvMgr::UndoSaveElement(int layerId, int memberKind, int record) {
  return m_undoBuffer->SaveElement(layerId, memberKind, record);
}

int OrvMgr::UndoSaveValues(int layerId, int kind, int record, const std::vector<int>* fields) {
  return m_undoBuffer->SaveValues(layerId, kind, record, fields);
}

int OrvMgr::UndoMarkNodeAdded(int layerId, int node) {
  return m_undoBuffer->AddMarker(OrvUndoBuffer::kNodeAdded, layerId, node);
}

int OrvMgr::UndoMarkArcAdded(int layerId, int arc) {
  return m_undoBuffer->AddMarker(OrvUndoBuffer::kArcAdded, layerId, arc);
}

int OrvMgr::UndoMarkElementAdded(int layerId, int memberKind, int record) {
  return m_undoBuffer->MarkElementAdded(layerId, memberKind, record);
}

int OrvMgr::UndoSaveEShapeMove(int objectId, int from, int to) {
  return m_undoBuffer->SaveElementMove(objectId, from, to);
}

int OrvMgr::UndoSavePicture(uint32_t pictureId) { return m_undoBuffer->SavePicture(static_cast<int>(pictureId)); }

// The marker's layer argument is 0, because a picture is found by its own id and not through a
// layer.
int OrvMgr::UndoMarkPicture(uint32_t pictureId) {
  return m_undoBuffer->AddMarker(OrvUndoBuffer::kPictureAdded, 0, static_cast<int>(pictureId));
}

// Undo and Redo mirror each other: each applies the top step of one history and hands over the
// other to receive the reverse step. UndoDiscard passes null instead, so its step cannot be
// redone.
int OrvMgr::Undo() { return m_undoBuffer->ApplyTopStep(m_redoBuffer); }

int OrvMgr::Redo() { return m_redoBuffer->ApplyTopStep(m_undoBuffer); }

int OrvMgr::UndoDiscard() { return m_undoBuffer->ApplyTopStep(nullptr); }

int OrvMgr::GetUndoTitle(std::u16string* title) const { return m_undoBuffer->GetTopTitle(title); }

int OrvMgr::GetRedoTitle(std::u16string* title) const { return m_redoBuffer->GetTopTitle(title); }

// Answers the previous state. Values are compared as zero or non-zero, so an unchanged setting
// keeps both histories, while a real switch in either direction empties them.
int OrvMgr::SetUndoEnabled(int enabled) {
  const int previous = m_undoBuffer->IsEnabled();
  if ((previous != 0) == (enabled != 0)) return previous;
  m_undoBuffer->Clear();
  m_redoBuffer->Clear();
  m_undoBuffer->SetEnabled(enabled);
  m_redoBuffer->SetEnabled(enabled);
  return previous;
}

// The enabled state is read before clearing and then set on both histories, so emptying them does
// not switch undo on or off.
void OrvMgr::ClearUndo() {
  const int enabled = m_undoBuffer->IsEnabled();
  m_undoBuffer->Clear();
  m_redoBuffer->Clear();
  m_undoBuffer->SetEnabled(enabled);
  m_redoBuffer->SetEnabled(enabled);
}

OrvBase* OrvMgr::FindUndoPicture(int pictureId) const { return GetPictureById(static_cast<uint32_t>(pictureId)); }

OrvBase* OrvMgr::FindAnyUndoPicture(int pictureId) const { return OrvFindPicture(pictureId); }

// The caller holds the new picture until RestorePicture places it in a folder.
OrvBase* OrvMgr::NewUndoPicture() const { return new OrvPicture(); }

// Puts a recorded picture back under its id. If one with that id is present, the restored picture
// takes over its path and untitled state, replaces it in the same folder and the old one is
// deleted; otherwise it is added to the root folder.
int OrvMgr::RestorePicture(int pictureId, OrvBase* restoredBase) {
  auto* restored = static_cast<OrvPicture*>(restoredBase);
  OrvPicture* present = GetPictureById(static_cast<uint32_t>(pictureId));
  restored->SetOwnerProject(this);
  if (present != nullptr) {
    restored->SetPathName(present->GetPathName().c_str());
    restored->SetUntitled(present->IsUntitled());
    OrvFolder<OrvPicture>* folder = m_pictureFolder->FindFolderOfItem(static_cast<uint32_t>(pictureId));
    if (folder == nullptr) folder = m_pictureFolder;
    folder->ReplaceItem(static_cast<uint32_t>(pictureId), restored);
    // Must follow the path copy and ReplaceItem, which both still need the old picture.
    delete present;
  } else {
    m_pictureFolder->AddItem(restored);
  }
  // Registered under the recorded id once the picture it replaces is gone.
  restored->SetObjectId(pictureId);
  // The folder took the picture in before SetObjectId gave it the recorded id, so its entry has to
  // be renewed afterwards.
  m_pictureFolder->RenewItemId(restored);
  m_pictureFolder->SetModified(1, 0, 0);
  return 1;
}

int OrvMgr::DropUndoPicture(int pictureId) { return RemovePicture(static_cast<uint32_t>(pictureId), 1); }
