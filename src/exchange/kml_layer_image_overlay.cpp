// The layer-image source of the KML image overlays: a layer's shown attached
// image, written as "LImg-<layer id>.png" into the image folder and placed
// as a GroundOverlay after the layer's placemarks.
#include <cstdio>

#include "exchange/kml_export.h"
#include "exchange/kml_overlays.h"
#include "foundation/qy_codepage.h"
#include "layers/orv_layer.h"
#include "net/qy_xml_write.h"
#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image.h"

std::string KMLExport::LayerImageOverlay(OrvLayer* layer, int level) {
  std::string out;
  const LayerBkImage& settings = layer->GetLayerBkImage();
  if (!settings.Disp) return out;
  OrvImage* image = layer->GetImage(0);
  if (!image) return out;
  const int alpha = settings.AlphaOn ? (settings.Alpha == 0 ? 255 : settings.Alpha) : 255;
  char name[64];
  std::snprintf(name, sizeof name, "LImg-%u.png", static_cast<unsigned>(layer->GetObjectId()));
  const std::u16string fileName = plat::FromUtf8(name);
  plat::CreateDirectory(ImageFolder());
  KmlSaveImagePng(image, ImageFolder() + u"/" + fileName, settings.TransparentOn, settings.ColorTP);
  std::u16string title = layer->GetParam(u"ImageTitle", u"");
  if (title.empty()) title = layer->GetTitle() + u"-Img";
  if (!kindFolders) return KmlGroundOverlay(*image, level, title, ImageHref(fileName), alpha, 0);
  // The image's own folder, named after the layer, holds the overlay.
  const std::string indent(static_cast<size_t>(level > 0 ? level : 0), ' ');
  out += indent + "<Folder>\r\n";
  out += indent + " <name>" + QyWideToMultiByteStr(QyXmlEscape(layer->GetTitle() + u"（画像）", 1), 65001) +
         "</name>\r\n";
  out += KmlGroundOverlay(*image, level + 1, title, ImageHref(fileName), alpha, 0);
  out += indent + "</Folder>\r\n";
  return out;
}
