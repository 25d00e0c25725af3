// The screen-overlay source of the KML image overlays: each shown overlay
// with a picture becomes a ScreenOverlay whose image is written into the
// image folder as "image-<n>.png".
#include <cstdio>

#include "core/orv_screen_overlay.h"
#include "exchange/kml_export.h"
#include "exchange/kml_overlays.h"
#include "foundation/qy_codepage.h"
#include "net/qy_xml_write.h"
#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image.h"

namespace {

constexpr int kUtf8 = 65001;
constexpr uint32_t kKeyOn = 0x80000000u;

std::string Esc(const std::u16string& text) { return QyWideToMultiByteStr(QyXmlEscape(text, 1), kUtf8); }

void Line(std::string& out, int level, const std::string& text) {
  out.append(static_cast<size_t>(level > 0 ? level : 0), ' ');
  out += text;
  out += "\r\n";
}

std::string Fixed(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

// An element of x, y and their unit names; a size of 0 or less or exactly 1
// is written as -1 (the picture's own size).
std::string Pair(const char* name, double x, double y, int xUnits, int yUnits, bool size) {
  auto value = [size](double v) { return size && (v <= 0 || v == 1) ? std::string("-1") : Fixed(v); };
  return std::string("<") + name + " x=\"" + value(x) + "\" y=\"" + value(y) + "\" xunits=\"" + KmlUnitsName(xUnits) +
         "\" yunits=\"" + KmlUnitsName(yUnits) + "\"/>";
}

}  // namespace

std::u16string KMLExport::ExportScreenOverlayImage(const PackedDib* picture, uint32_t colorWord, int alpha) {
  char name[32];
  std::snprintf(name, sizeof name, "image-%d.%s", ++imageCounter, "png");
  if (!picture) return {};
  const std::u16string fileName = plat::FromUtf8(name);
  const std::u16string path = ImageFolder() + u"/" + fileName;
  // A copy of the overlay's picture: an image may complete a picture it is
  // given (a missing colour table) and would then free the overlay's own.
  OrvImage image;
  image.SetDib(DibDuplicate(picture));
  if (!image.GetDib()) return {};
  plat::CreateDirectory(ImageFolder());
  int saved = 0;
  if (alpha >= 1 && alpha <= 254) {
    OrvImage translucent;
    translucent.SetDib(KmlKeyedAlphaImage(image, colorWord & 0xFFFFFFu, static_cast<uint8_t>(alpha)));
    saved = translucent.GetDib() ? KmlSaveImagePng(&translucent, path, 0, 0) : 0;
  } else {
    saved = KmlSaveImagePng(&image, path, (colorWord & kKeyOn) ? 1 : 0, colorWord & 0xFFFFFFu);
  }
  return saved ? ImageHref(fileName) : std::u16string();
}

std::string KMLExport::ScreenOverlays(int level) {
  std::string out;
  for (const OrvScreenOverlay* overlay : screenOverlays) {
    if (!overlay || !overlay->Shown() || !overlay->GetImage()) continue;
    const std::u16string href = ExportScreenOverlayImage(overlay->GetImage(), overlay->TransparentColor(),
                                                         overlay->Opacity());
    if (href.empty()) continue;
    const std::u16string title = overlay->GetName();
    char number[32];
    std::snprintf(number, sizeof number, "sovr%d", static_cast<int>(overlay->Number()));
    Line(out, level, "<ScreenOverlay id=\"" + (title.empty() ? std::string(number) : Esc(title)) + "\">");
    Line(out, level + 1, "<name>" + Esc(title) + "</name>");
    Line(out, level + 1, "<Icon>");
    Line(out, level + 2, "<href>" + Esc(KmlHref(href)) + "</href>");
    Line(out, level + 1, "</Icon>");
    Line(out, level + 1, Pair("overlayXY", overlay->ImageX(), overlay->ImageY(), overlay->ImageXUnits(),
                              overlay->ImageYUnits(), false));
    Line(out, level + 1, Pair("screenXY", overlay->ScreenX(), overlay->ScreenY(), overlay->ScreenXUnits(),
                              overlay->ScreenYUnits(), false));
    Line(out, level + 1,
         Pair("size", overlay->SizeX(), overlay->SizeY(), overlay->SizeXUnits(), overlay->SizeYUnits(), true));
    Line(out, level, "</ScreenOverlay>");
  }
  return out;
}
