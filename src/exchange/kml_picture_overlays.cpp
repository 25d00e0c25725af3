// The picture source of the KML image overlays: every shown image picture
// of the project, from the last to the first, written as a PNG into the
// image folder and placed as a GroundOverlay.
#include <cmath>
#include <cstdio>

#include "exchange/kml_export.h"
#include "exchange/kml_overlays.h"
#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"
#include "raster/orv_image.h"
#include "raster/orv_picture.h"

int KmlSaveProjectPictures(OrvMgr& project, const std::u16string& path) {
  KMLExport writer;
  writer.SetGeometryOptions(1, 0, 1);
  writer.SetKindSwitches(0, 0, 0, 0, 0, 0);
  writer.SetDefaultStyle(0xFFFFFF, 0x800080FF, 2);
  writer.SetOverlayOptions(0, 1, 0);
  writer.SetVertexHeightMode(1);
  return writer.Save(path, &project, QyArray<int>(), nullptr);
}

std::string KMLExport::PictureOverlays(OrvMgr* project, int level) {
  std::string out;
  if (!project) return out;
  for (int i = project->GetPictureCount() - 1; i >= 0; --i) {
    OrvPicture* picture = project->GetPicture(i);
    QyRotRect extent;
    if (!picture || picture->GetStatus() == 0 || picture->Type != kOrvPictureImage || !picture->GetExtent(&extent))
      continue;
    project->TouchPictureCache(picture);
    const int alpha = picture->AlphaFlag ? (picture->Alpha == 0 ? 255 : picture->Alpha) : 255;
    const double rotation = extent.angle != 0 ? extent.angle * 180 / M_PI : -(picture->GetRotation() * 180 / M_PI);
    char name[64];
    std::snprintf(name, sizeof name, "PImg-%u.png", static_cast<unsigned>(picture->GetObjectId()));
    const std::u16string fileName = plat::FromUtf8(name);
    // A picture whose image cannot be had or saved still gets its overlay.
    if (OrvImage* image = picture->GetImage()) {
      plat::CreateDirectory(ImageFolder());
      KmlSaveImagePng(image, ImageFolder() + u"/" + fileName, picture->Transparent, picture->TpColor);
    }
    out += KmlGroundOverlay(*picture, level, picture->GetTitle(), ImageHref(fileName), alpha, rotation);
  }
  return out;
}
