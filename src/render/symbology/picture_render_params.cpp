#include "render/symbology/picture_render_params.h"

#include <memory>

#include "foundation/qy_mem_file.h"
#include "foundation/qy_resolve_path.h"
#include "foundation/qy_split_path.h"
#include "raster/orv_picture.h"
#include "render/symbology/render_params.h"

RenderParams* ReadPictureRenderParams(OrvPicture& picture, OrvBase** owner) {
  auto params = std::make_unique<RenderParams>();
  int loaded = 0;
  if (!picture.carriedContent.empty()) {
    QyMemFile memory;
    memory.Write(picture.carriedContent.data(), static_cast<unsigned>(picture.carriedContent.size()));
    memory.SeekToBegin();
    loaded = params->LoadBinary(&memory, nullptr, nullptr);
  } else {
    std::u16string path = picture.OrvBase::GetStoredPathName();
    if (path.empty()) return nullptr;
    if (OrvBase* project = picture.GetOwnerProject()) {
      const QySplitPath parts(project->GetPathName());
      path = QyResolvePath(path, parts.Drive() + parts.Folder());
    }
    loaded = params->OpenFile(path, nullptr, nullptr);
  }
  if (!loaded) return nullptr;
  params->ClearModified();
  RenderParams* made = params.release();
  if (owner != nullptr) *owner = made;
  return made;
}
