#include "render/symbology/picture_render_params.h"

#include <memory>

#include "raster/orv_picture.h"
#include "render/symbology/render_params.h"

RenderParams* ReadPictureRenderParams(OrvPicture& picture, OrvBase** owner) {
  auto params = std::make_unique<RenderParams>();
  if (!picture.ReadContentInto(*params)) return nullptr;
  params->ClearModified();
  RenderParams* made = params.release();
  if (owner != nullptr) *owner = made;
  return made;
}
