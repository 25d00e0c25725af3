// The project's TINs: counted and addressed over every TIN folder, added to
// the root folder, the first one replaced, and the TIN colour map.
#include "project/folder_tree.h"
#include "project/orv_mgr.h"
#include "raster/tin/orv_tin.h"
#include "raster/tin/tin_colormap.h"

int OrvMgr::GetTinCount() const { return m_tinFolder->CountItems(kOrvFolderAllLevels); }

OrvTin* OrvMgr::GetTin(int index) const {
  if (index < 0 || index >= GetTinCount()) return nullptr;
  return m_tinFolder->GetItemAt(index);
}

int OrvMgr::AddTin(OrvTin* tin) {
  if (!tin) return 0;
  tin->SetOwnerProject(this);
  m_tinFolder->AddItem(tin);
  m_tinFolder->SetModified(1, 0, 0);
  return 1;
}

void OrvMgr::SetTin(OrvTin* tin) {
  if (!tin) return;
  OrvTin* first = GetFirstTin();
  if (!first) {
    AddTin(tin);
    return;
  }
  if (first == tin) return;
  tin->SetOwnerProject(this);
  m_tinFolder->ReplaceItem(static_cast<uint32_t>(first->GetObjectId()), tin);
  delete first;
  m_tinFolder->SetModified(1, 0, 0);
}

void OrvMgr::SetTinColormap(TinColormap* colormap) {
  if (colormap == m_tinColormap) return;
  delete m_tinColormap;
  m_tinColormap = colormap;
  if (m_tinColormap) m_tinColormap->SetOwnerProject(this);
  SetModified(1);
}
