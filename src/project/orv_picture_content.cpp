#include "project/orv_picture_content.h"

#include <memory>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "core/orv_logfont_bytes.h"
#include "layers/orv_layer.h"
#include "project/folder_tree.h"
#include "project/orv_mgr.h"
#include "raster/orv_picture.h"
#include "render/symbology/picture_render_params.h"
#include "render/symbology/render_params.h"

namespace {

RenderParams* FindByFolderPath(OrvMgr* project, const std::u16string& path) {
  OrvFolder<RenderParams>* folder = project != nullptr ? project->GetRenderParamsFolder() : nullptr;
  return folder != nullptr ? folder->FindByPath(path.c_str()) : nullptr;
}

// The nested project's view: its fit extent when asked or when the stored
// view is empty; then the project refreshes its objects.
void FitNestedView(OrvPicture& picture, OrvMgr& project, bool always) {
  const QyRotRect& view = picture.ProjectViewRect;
  QyRotRect fit;
  if ((always || !(view.width > 0) || !(view.height > 0)) && project.GetFitExtent(&fit)) picture.ProjectViewRect = fit;
  project.RefreshObjects(0);
}

}  // namespace

OrvMgr* OrvReadPictureProject(OrvPicture& picture, OrvBase** owner) {
  auto* project = new OrvMgr(1);
  if (!picture.ReadContentInto(*project)) {
    delete project;
    return nullptr;
  }
  FitNestedView(picture, *project, false);
  project->ClearModified();
  if (owner != nullptr) *owner = project;
  return project;
}

OrvBase* OrvSetPicturePalette(OrvPicture& picture, RenderParams* params, uint32_t flags) {
  if (flags & kOrvPictureSlave) {
    // Whatever flag 2 says, the picture becomes a kind-13 legend without
    // content that finds the parameters again by their id.
    OrvBase* old = picture.SetType(kOrvPicturePaletteSlave, flags & ~kOrvPictureKeepFrame);
    picture.MasterPaletteId = params != nullptr ? params->GetObjectId() : 0;
    return old;
  }
  OrvBase* old = picture.AdoptContent(params, params, flags);
  if (params != nullptr && !(flags & kOrvPictureKeepFrame)) {
    picture.SetBlock(params->GetBlock());
    picture.Recompute();
    picture.OrvBase::SetTitle(params->GetTitle().c_str());
  }
  return old;
}

OrvBase* OrvSetPictureProject(OrvPicture& picture, OrvMgr* project, uint32_t flags) {
  OrvBase* old = picture.AdoptContent(project, project, flags);
  if (project == nullptr) return old;
  if (!(flags & kOrvPictureKeepFrame)) {
    if (OrvLayer* layer = project->GetCurrentLayer()) {
      picture.SetBlock(layer->GetBlock());
      picture.Recompute();
    }
    picture.OrvBase::SetTitle(project->GetTitle().c_str());
  }
  FitNestedView(picture, *project, (flags & kOrvPictureRefit) != 0);
  return old;
}

OrvBase* OrvSetPictureDb(OrvPicture& picture, OrvDb* table, uint32_t flags) {
  OrvBase* old = picture.AdoptContent(table, table, flags);
  if (table == nullptr) return old;
  if (!(flags & kOrvPictureKeepFrame)) {
    picture.OrvBase::SetTitle(table->GetTitle().c_str());
    OrvStoreLogFont(picture.LogFont, table->font);
  }
  table->RefreshFieldStates(0xFFFF);
  return old;
}

int OrvOpenPictureContent(OrvPicture& picture, int32_t kind, const std::u16string& path, int* error,
                          QyProgress* progress, uint32_t flags) {
  if (kind == kOrvPicturePalette) {
    auto* params = new RenderParams();
    if (!params->OpenFile(path, error, progress)) {
      delete params;
      return 0;
    }
    picture.SetPalette(params, flags);
    return 1;
  }
  if (kind == kOrvPictureDb) {
    auto* table = new OrvDb();
    if (!table->OpenFile(path, error, progress)) {
      delete table;
      return 0;
    }
    picture.SetDb(table, flags);
    return 1;
  }
  if (kind != kOrvPictureProject) return 0;
  auto* project = new OrvMgr(1);
  if (!project->OpenFile(path, error, progress)) {
    delete project;
    return 0;
  }
  picture.SetProject(project, flags);
  return 1;
}

int OrvLoadPictureContent(OrvPicture& picture, int32_t kind, CFile* stream, int* error, uint32_t flags) {
  if (stream == nullptr) return 0;
  if (kind == kOrvPicturePalette) {
    auto params = std::make_unique<RenderParams>();
    if (!params->LoadBinary(stream, error, nullptr)) return 0;
    picture.SetPalette(params.release(), flags);
    return 1;
  }
  if (kind == kOrvPictureDb) {
    auto table = std::make_unique<OrvDb>();
    if (!table->LoadBinary(stream, error, nullptr)) return 0;
    picture.SetDb(table.release(), flags);
    return 1;
  }
  if (kind != kOrvPictureProject) return 0;
  auto project = std::make_unique<OrvMgr>(1);
  if (!project->LoadBinary(stream, error, nullptr)) return 0;
  picture.SetProject(project.release(), flags);
  return 1;
}

RenderParams* OrvFindPictureMasterPalette(OrvPicture& picture) {
  if (picture.MasterPaletteId != 0) {
    if (RenderParams* found = FindRenderParamsById(picture.MasterPaletteId)) {
      auto* project = dynamic_cast<OrvMgr*>(found->GetOwnerProject());
      OrvFolder<RenderParams>* folder = project != nullptr ? project->GetRenderParamsFolder() : nullptr;
      if (folder != nullptr)
        picture.MasterPaletteName =
            u"\\\\" + project->GetTitle() + folder->GetItemFullName(static_cast<uint32_t>(found->GetObjectId()));
      return found;
    }
  }
  // "\\project\folder\title": the title from the third character to the next
  // backslash, the palette's path from there.
  const std::u16string& name = picture.MasterPaletteName;
  if (name.size() < 3) return nullptr;
  const size_t cut = name.find(u'\\', 2);
  if (cut == std::u16string::npos) return nullptr;
  const std::u16string title = name.substr(2, cut - 2), path = name.substr(cut);
  RenderParams* found = nullptr;
  auto* own = dynamic_cast<OrvMgr*>(picture.GetOwnerProject());
  if (own != nullptr && own->GetTitle() == title) found = FindByFolderPath(own, path);
  if (found == nullptr) {
    std::vector<OrvMgr*> projects;
    OrvListProjects(projects);
    for (OrvMgr* project : projects)
      if (project->GetTitle() == title && (found = FindByFolderPath(project, path)) != nullptr) break;
  }
  if (found != nullptr) picture.MasterPaletteId = found->GetObjectId();
  return found;
}

OrvDb* OrvReadPictureDb(OrvPicture& picture, OrvBase** owner) {
  auto* table = new OrvDb();
  if (!picture.ReadContentInto(*table)) {
    delete table;
    return nullptr;
  }
  table->ClearModified();
  if (owner != nullptr) *owner = table;
  return table;
}

OrvDb* OrvFindPictureLinkedDb(OrvPicture& picture) {
  const std::u16string& name = picture.LinkedDbName;
  if (name.empty()) return nullptr;
  if (auto* project = dynamic_cast<OrvMgr*>(picture.GetOwnerProject())) {
    if (OrvDb* table = project->FindDb(name.c_str())) {
      table->LoadDeferred(0, nullptr);
      return table;
    }
  }
  std::vector<OrvDb*> tables;
  OrvDbRegistryForEach(&tables);
  for (OrvDb* table : tables)
    if (table->GetTitle() == name) return table;
  for (OrvDb* table : tables) {
    auto* project = dynamic_cast<OrvMgr*>(table->GetOwnerProject());
    OrvFolder<OrvDb>* folder = project != nullptr ? project->GetDbFolder() : nullptr;
    if (folder != nullptr && folder->GetItemFullName(static_cast<uint32_t>(table->GetObjectId())) == name)
      return table;
  }
  return nullptr;
}

// The palette behind the oldest picture head: the parameters read
// themselves at the file's position and become the picture's content.
int OrvReadPicturePaletteAt(OrvPicture& picture, CFile* file, int* error, QyProgress* progress) {
  auto params = std::make_unique<RenderParams>();
  if (!params->LoadBinary(file, error, progress)) return 0;
  params->ClearModified();
  RenderParams* made = params.release();
  picture.AdoptContent(made, made, kOrvPictureReleaseOld);
  return 1;
}

OrvPictureContentServices OrvProjectPictureContent() {
  OrvPictureContentServices services;
  services.readPalette = &ReadPictureRenderParams;
  services.findMaster = &OrvFindPictureMasterPalette;
  services.readDb = &OrvReadPictureDb;
  services.findLinkedDb = &OrvFindPictureLinkedDb;
  services.readProject = &OrvReadPictureProject;
  services.openContent = &OrvOpenPictureContent;
  services.readPaletteAt = &OrvReadPicturePaletteAt;
  services.setPalette = &OrvSetPicturePalette;
  services.setProject = &OrvSetPictureProject;
  services.setDb = &OrvSetPictureDb;
  services.loadContent = &OrvLoadPictureContent;
  return services;
}
