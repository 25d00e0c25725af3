// The project's elevation layers: mesh managers in the order the project
// keeps them (the first in the image's section 15, the others in its list
// section 50), and their records' display values.
#include "core/orv_le.h"
#include "core/orv_scale_disp_control.h"
#include "project/folder_tree.h"
#include "project/orv_mesh_record.h"
#include "project/orv_mgr.h"
#include "project/project_file_layout.h"
#include "raster/mesh/orv_hmesh_mgr.h"

// Mesh managers are live while the manager registry maps their id to them;
// mesh folders have default attribute objects.
template <>
OrvFolderClass& OrvFolderClassOf<OrvHMeshMgr>() {
  // Built once, on the first call, and shared by all later ones. The live test compares the
  // registry's manager for the id with the pointer itself, so an id that now belongs to another
  // manager does not pass; the item is not read.
  static OrvFolderClass record(
      [](const OrvBase* item, int id) -> int { return static_cast<const OrvBase*>(OrvFindHMeshMgrById(id)) == item; },
      &OrvNewFolderAttribute<OrvHMeshMgr>, &OrvNewFolderOf<OrvHMeshMgr>);
  return record;
}

int OrvMgr::GetHMeshMgrCount() const { return m_meshFolder->CountItems(kOrvFolderAllLevels); }

OrvHMeshMgr* OrvMgr::GetHMeshMgr(int index) const {
  // The count covers all folder levels, so the index runs through nested folders too. With two
  // managers, -1 and 2 both give nullptr.
  return index >= 0 && index < GetHMeshMgrCount() ? m_meshFolder->GetItemAt(index) : nullptr;
}

int OrvMgr::AddHMeshMgr(OrvHMeshMgr* manager) {
  if (manager == nullptr) return 0;
  manager->SetOwnerProject(this);
  m_meshFolder->AddItem(manager);
  SetModified(1);
  return 1;
}

const ScaleDispControl& OrvMgr::GetMeshScaleDispControl() const {
  OrvHMeshMgr* first = GetFirstHMeshMgr();
  return first ? first->GetScaleDispControl() : m_meshScaleDisp;
}

// With no first manager this adds the given one, or does nothing for null. Otherwise the first is
// replaced, or taken out when null is passed.
void OrvMgr::SetHMeshMgr(OrvHMeshMgr* manager) {
  OrvHMeshMgr* first = GetFirstHMeshMgr();
  if (!first) {
    if (manager) AddHMeshMgr(manager);
    return;
  }
  // Setting the same manager again must stop here, or the code below would delete the object it
  // has just put in the folder.
  if (first == manager) return;
  if (manager) {
    manager->SetOwnerProject(this);
    m_meshFolder->ReplaceItem(static_cast<uint32_t>(first->GetObjectId()), manager);
    // The old manager's id names the entry to replace, so it has to live until ReplaceItem is
    // done.
    delete first;
  } else {
    m_meshFolder->RemoveItemById(static_cast<uint32_t>(first->GetObjectId()), 1);
  }
  SetModified(1);
}

OrvHMeshMgr* OrvMgr::GetOrMakeHMeshMgr() {
  // Making the first manager goes through AddHMeshMgr, so a mere request can mark the project
  // modified.
  if (GetHMeshMgrCount() == 0) AddHMeshMgr(new OrvHMeshMgr());
  return GetFirstHMeshMgr();
}

int OrvMgr::SwapHMeshMgrs(int a, int b) {
  if (!m_meshFolder->SwapItems(a, b)) return 0;
  SetModified(1);
  return 1;
}

void OrvFillMeshRecord(const OrvHMeshMgr& manager, bool withValues, OrvMeshRecord* record) {
  uint8_t block[ScaleDispControl::kSize];
  manager.GetScaleDispControl().StoreTo(block);
  for (int i = 0; i < 3; ++i) record->displayBlock[i] = orv_le::GetI32(block + 4 * i);
  // Without values, marker and displayValues stay as the caller left them.
  if (!withValues) return;
  record->marker = OrvMeshRecord::kValuesMarker;
  record->displayValues[0] = manager.IsVisible();
  record->displayValues[1] = manager.GetBlendLevel();
  record->displayValues[2] = manager.GetBlendMode();
  record->displayValues[3] = manager.GetKeyColorFlag();
  // The unsigned colour is kept as the same 32 bits: 0xFFFFFFFF is stored as -1, and
  // OrvApplyMeshRecord casts it back.
  record->displayValues[4] = static_cast<int32_t>(manager.GetKeyColor());
}

void OrvApplyMeshRecord(const OrvMeshRecord& record, OrvHMeshMgr* manager) {
  uint8_t block[ScaleDispControl::kSize];
  for (int i = 0; i < 3; ++i) orv_le::PutI32(block + 4 * i, record.displayBlock[i]);
  ScaleDispControl control;
  control.LoadFrom(block);
  manager->SetScaleDispControl(control);
  // A record without the marker changes the scale display control alone.
  if (record.marker != OrvMeshRecord::kValuesMarker) return;
  manager->SetVisible(record.displayValues[0]);
  manager->SetBlendLevel(record.displayValues[1]);
  manager->SetBlendMode(record.displayValues[2]);
  manager->SetKeyColorFlag(record.displayValues[3]);
  manager->SetKeyColor(static_cast<uint32_t>(record.displayValues[4]));
}
