// The project's elevation layers: mesh managers in the order the project
// keeps them (the first in the image's section 15, the others in its list
// section 50), and their records' display values.
#include <utility>

#include "core/orv_le.h"
#include "core/orv_scale_disp_control.h"
#include "project/orv_mesh_record.h"
#include "project/orv_mgr.h"
#include "project/project_file_layout.h"
#include "raster/mesh/orv_hmesh_mgr.h"

OrvHMeshMgr* OrvMgr::GetHMeshMgr(int index) const {
  return index >= 0 && index < GetHMeshMgrCount() ? m_hmeshMgrs[static_cast<size_t>(index)] : nullptr;
}

int OrvMgr::AddHMeshMgr(OrvHMeshMgr* manager) {
  if (manager == nullptr) return 0;
  manager->SetOwnerProject(this);
  m_hmeshMgrs.push_back(manager);
  SetModified(1);
  return 1;
}

const ScaleDispControl& OrvMgr::GetMeshScaleDispControl() const {
  return m_hmeshMgrs.empty() ? m_meshScaleDisp : m_hmeshMgrs.front()->GetScaleDispControl();
}

void OrvMgr::SetHMeshMgr(OrvHMeshMgr* manager) {
  if (!m_hmeshMgrs.empty()) {
    OrvHMeshMgr* first = m_hmeshMgrs.front();
    if (first == manager) return;
    if (manager) {
      manager->SetOwnerProject(this);
      m_hmeshMgrs.front() = manager;
    } else {
      m_hmeshMgrs.erase(m_hmeshMgrs.begin());
    }
    delete first;
    SetModified(1);
    return;
  }
  if (manager) AddHMeshMgr(manager);
}

OrvHMeshMgr* OrvMgr::GetOrMakeHMeshMgr() {
  if (m_hmeshMgrs.empty()) AddHMeshMgr(new OrvHMeshMgr());
  return m_hmeshMgrs.front();
}

void OrvMgr::DeleteHMeshMgrs() {
  for (OrvHMeshMgr* manager : m_hmeshMgrs) delete manager;
  m_hmeshMgrs.clear();
}

int OrvMgr::SwapHMeshMgrs(int a, int b) {
  const int count = GetHMeshMgrCount();
  if (a < 0 || b < 0 || a >= count || b >= count || a == b) return 0;
  std::swap(m_hmeshMgrs[static_cast<size_t>(a)], m_hmeshMgrs[static_cast<size_t>(b)]);
  SetModified(1);
  return 1;
}

void OrvFillMeshRecord(const OrvHMeshMgr& manager, bool withValues, OrvMeshRecord* record) {
  uint8_t block[ScaleDispControl::kSize];
  manager.GetScaleDispControl().StoreTo(block);
  for (int i = 0; i < 3; ++i) record->displayBlock[i] = orv_le::GetI32(block + 4 * i);
  if (!withValues) return;
  record->marker = OrvMeshRecord::kValuesMarker;
  record->displayValues[0] = manager.IsVisible();
  record->displayValues[1] = manager.GetBlendLevel();
  record->displayValues[2] = manager.GetBlendMode();
  record->displayValues[3] = manager.GetKeyColorFlag();
  record->displayValues[4] = static_cast<int32_t>(manager.GetKeyColor());
}

void OrvApplyMeshRecord(const OrvMeshRecord& record, OrvHMeshMgr* manager) {
  uint8_t block[ScaleDispControl::kSize];
  for (int i = 0; i < 3; ++i) orv_le::PutI32(block + 4 * i, record.displayBlock[i]);
  ScaleDispControl control;
  control.LoadFrom(block);
  manager->SetScaleDispControl(control);
  if (record.marker != OrvMeshRecord::kValuesMarker) return;
  manager->SetVisible(record.displayValues[0]);
  manager->SetBlendLevel(record.displayValues[1]);
  manager->SetBlendMode(record.displayValues[2]);
  manager->SetKeyColorFlag(record.displayValues[3]);
  manager->SetKeyColor(static_cast<uint32_t>(record.displayValues[4]));
}
