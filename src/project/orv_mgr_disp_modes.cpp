// The project's saved display modes: a folder tree of named modes beside the
// current one, looked up by position, id or title, and copied into the
// current mode.
#include "foundation/qy_mem_file.h"
#include "layers/orv_disp_mode.h"
#include "project/folder_tree.h"
#include "project/orv_mgr.h"

namespace {

// Display modes carry no registry id of their own; the folder keys its items
// by id, so a mode without one gets the next of the process's ids.
int NextDisplayModeId() {
  static int next = 0;
  return ++next;
}

}  // namespace

int OrvMgr::GetDisplayModeCount() const { return m_dispModeFolder->CountItems(kOrvFolderAllLevels); }

OrvDispMode* OrvMgr::GetDisplayModeAt(int index) const {
  if (index == -1) return m_dispMode;
  return m_dispModeFolder->GetItemAt(index);
}

OrvDispMode* OrvMgr::GetDisplayModeItem(int32_t key, int byIndex) const {
  if (key == -1) return m_dispMode;
  return m_dispModeFolder->GetItem(key, byIndex);
}

OrvDispMode* OrvMgr::FindDisplayMode(const char16_t* title) const {
  if (title == nullptr) return nullptr;
  return m_dispModeFolder->FindByName(title, kOrvFolderAllLevels);
}

int OrvMgr::AddDisplayMode(OrvDispMode* mode, int /*takeLayers*/) {
  if (mode == nullptr) return 0;
  // Taking the project's per-layer settings into the mode belongs to the
  // display mode's layer records, which keep their stored form here.
  while (mode->GetObjectId() == 0 || m_dispModeFolder->FindById(static_cast<uint32_t>(mode->GetObjectId())))
    mode->SetObjectId(NextDisplayModeId());
  mode->SetOwnerProject(this);
  m_dispModeFolder->AddItem(mode);
  SetModified(1);
  return 1;
}

int OrvMgr::RemoveDisplayMode(int32_t key, int byIndex, int deleteMode) {
  OrvDispMode* mode = GetDisplayModeItem(key, byIndex);
  if (mode == nullptr || mode == m_dispMode) return 0;
  if (!m_dispModeFolder->RemoveItemById(static_cast<uint32_t>(mode->GetObjectId()), 0)) return 0;
  if (deleteMode) delete mode;
  SetModified(1);
  return 1;
}

int OrvMgr::ClearDispModes(int deleteModes) {
  while (RemoveDisplayMode(0, 1, deleteModes)) {
  }
  return 0;
}

int OrvMgr::ApplyDisplayModeByName(const char16_t* title) {
  OrvDispMode* mode = FindDisplayMode(title);
  if (mode == nullptr) return 0;
  if (mode != m_dispMode) m_dispMode->CopyFrom(mode);
  SetModified(1);
  return 1;
}

void OrvMgr::SetDisplayMode(OrvDispMode* mode) {
  if (mode == nullptr) return;
  if (mode != m_dispMode) {
    QyMemFile memory;
    if (mode->SaveBinary(&memory, nullptr, nullptr)) {
      memory.Seek(0, CFile::begin);
      m_dispMode->LoadBinary(&memory, nullptr, nullptr);
    }
  }
  SetModified(1);
}
