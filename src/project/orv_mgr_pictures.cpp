// The project's pictures: counted and addressed over every picture folder,
// added to the root folder and removed.
#include <algorithm>
#include <vector>

#include "project/folder_tree.h"
#include "project/orv_mgr.h"
#include "raster/orv_image.h"
#include "raster/orv_picture.h"

int OrvMgr::GetPictureCount() const { return m_pictureFolder->CountItems(kOrvFolderAllLevels); }

OrvPicture* OrvMgr::GetPicture(int index) const { return m_pictureFolder->GetItemAt(index); }

OrvPicture* OrvMgr::GetPictureById(uint32_t id) const { return m_pictureFolder->FindById(id); }

void OrvMgr::SetIndexMap(OrvImage* image) {
  if (image == m_indexMap) return;
  delete m_indexMap;
  m_indexMap = image;
  if (image) image->SetOwnerProject(this);
}

void OrvMgr::SetThumbnail(OrvImage* image) {
  if (image == m_thumbnail) return;
  delete m_thumbnail;
  m_thumbnail = image;
  if (image) image->SetOwnerProject(this);
}

OrvPicture* OrvMgr::FindPictureByName(const char16_t* title) const {
  return title ? m_pictureFolder->FindByName(title, kOrvFolderAllLevels) : nullptr;
}

uint32_t OrvMgr::AddPicture(OrvPicture* picture) {
  if (!picture || m_pictureFolder->FindById(static_cast<uint32_t>(picture->GetObjectId()))) return 0;
  picture->SetOwnerProject(this);
  m_pictureFolder->AddItem(picture);
  m_pictureFolder->SetModified(1, 0, 0);
  return static_cast<uint32_t>(picture->GetObjectId());
}

int OrvMgr::RemovePicture(uint32_t id, int deletePicture) {
  OrvPicture* picture = m_pictureFolder->FindById(id);
  if (!picture) return 0;
  OrvFolder<OrvPicture>* folder = m_pictureFolder->FindFolderOfItem(id);
  if (!folder) folder = m_pictureFolder;
  folder->RemoveItemById(id, 0);
  if (deletePicture) delete picture;
  m_pictureFolder->SetModified(1, 0, 0);
  return 1;
}
