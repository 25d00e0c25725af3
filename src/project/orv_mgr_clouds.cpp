// The project's point clouds: counted and addressed over every point-cloud
// folder, added to the root folder.
#include "project/folder_tree.h"
#include "project/orv_mgr.h"
#include "project/orv_wclp.h"

int OrvMgr::GetCloudCount() const { return m_cloudFolder->CountItems(kOrvFolderAllLevels); }

OrvWClp* OrvMgr::GetCloud(int index) const {
  if (index < 0 || index >= GetCloudCount()) return nullptr;
  return m_cloudFolder->GetItemAt(index);
}

int OrvMgr::AddCloud(OrvWClp* cloud) {
  if (!cloud) return 0;
  cloud->SetOwnerProject(this);
  m_cloudFolder->AddItem(cloud);
  m_cloudFolder->SetModified(1, 0, 0);
  SetModified(1);
  return 1;
}
