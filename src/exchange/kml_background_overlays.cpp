// The background-image source of the KML image overlays: every image of the
// shown layers of the project's wide-area image set, from the last image of
// a layer to the first, written as a PNG into the image folder and placed
// as a GroundOverlay named "WI<layer>-<image>".
#include <cstdio>

#include "exchange/kml_export.h"
#include "exchange/kml_overlays.h"
#include "foundation/qy_rect.h"
#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"
#include "raster/orv_image.h"
#include "raster/orv_wai.h"

std::string KMLExport::BackgroundImageOverlays(OrvMgr* project, int level) {
  std::string out;
  OrvWai* set = project ? project->GetWai() : nullptr;
  if (!set) return out;
  for (int l = 0; l < set->GetLayerCount(); ++l) {
    OrvWaiLayer* layer = set->GetLayer(l);
    if (!layer || layer->GetImageCount() == 0 || layer->Hide) continue;
    const int alpha = layer->Blend ? (layer->Alpha == 0 ? 255 : layer->Alpha) : 255;
    for (int i = layer->GetImageCount() - 1; i >= 0; --i) {
      // The whole image, through the set's cache (which keeps owning it).
      if (!layer->Fix16BitImage(i)) continue;
      _OrvWaiImage* entry = layer->GetImage(i);
      if (!entry || !entry->image) continue;
      // A stand-in image shares the cached bitmap and lets go of it after.
      OrvImage image;
      image.SetDib(entry->image);
      image.SetBlock(entry->f.coord);
      QyDRect box;
      if (!image.GetBoundingRect(&box)) {
        image.DetachDib();
        continue;
      }
      char fileName[64], name[32];
      std::snprintf(fileName, sizeof fileName, "WImg-%u-%u.png", static_cast<unsigned>(l), static_cast<unsigned>(i));
      std::snprintf(name, sizeof name, "WI%d-%d", l, i);
      plat::CreateDirectory(ImageFolder());
      KmlSaveImagePng(&image, ImageFolder() + u"/" + plat::FromUtf8(fileName), layer->Transparent, layer->ColorTP);
      out += KmlGroundOverlay(image, level, plat::FromUtf8(name), ImageHref(plat::FromUtf8(fileName)), alpha, 0);
      image.DetachDib();
    }
  }
  return out;
}
