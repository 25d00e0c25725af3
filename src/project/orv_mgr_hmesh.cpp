// The project's elevation layers: mesh managers stored inline in the
// project image, one item each, in the order the project keeps them.
#include <utility>

#include "project/orv_mgr.h"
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
