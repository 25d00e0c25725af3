#include "project/orv_picture_content.h"

#include <vector>

#include "platform/plat_fs.h"
#include "project/orv_mgr.h"
#include "raster/orv_picture.h"
#include "render/symbology/picture_render_params.h"
#include "render/symbology/render_params.h"

namespace {

bool SamePath(const std::u16string& a, const std::u16string& b) {
  return !a.empty() && plat::EqualIgnoreCase(a, b);
}

}  // namespace

RenderParams* OrvFindPictureMasterParams(OrvPicture& picture) {
  auto* owner = dynamic_cast<OrvMgr*>(picture.GetOwnerProject());
  RenderParams* found = picture.MasterPaletteId != 0 ? FindRenderParamsById(picture.MasterPaletteId) : nullptr;
  if (found == nullptr) {
    const std::u16string& stored = picture.MasterPaletteName;
    const size_t cut = stored.rfind(u'\\');
    if (cut == std::u16string::npos) return nullptr;
    const std::u16string path = stored.substr(0, cut), title = stored.substr(cut + 1);
    if (owner != nullptr && SamePath(owner->GetPathName(), path)) {
      found = owner->FindRenderParamsInFolders(title.c_str());
    } else {
      std::vector<OrvMgr*> projects;
      OrvListProjects(projects);
      for (OrvMgr* project : projects)
        if (SamePath(project->GetPathName(), path)) {
          found = project->FindRenderParamsInFolders(title.c_str());
          break;
        }
    }
    if (found == nullptr) return nullptr;
  }
  picture.MasterPaletteId = found->GetObjectId();
  // The stored text follows the table: its project's path and its title.
  auto* project = dynamic_cast<OrvMgr*>(found->GetOwnerProject());
  if (project != nullptr) picture.MasterPaletteName = project->GetPathName() + u"\\" + found->GetTitle();
  return found;
}

void OrvInstallPictureContent() {
  OrvPictureContentServices services;
  services.readPalette = &ReadPictureRenderParams;
  services.findMaster = &OrvFindPictureMasterParams;
  SetOrvPictureContentServices(services);
}
