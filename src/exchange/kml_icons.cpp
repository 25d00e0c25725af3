// KML point icons: a point symbol made of an attached image or a vector
// symbol becomes a PNG file in the document's image folder, its key colour
// (or the background the symbol is drawn on) transparent.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/orv_le.h"
#include "exchange/kml_export.h"
#include "exchange/kml_overlays.h"
#include "foundation/qy_file.h"
#include "foundation/qy_split_path.h"
#include "platform/plat_fs.h"
#include "platform/plat_gdi.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image.h"
#include "render/symbology/point_patterns.h"
#include "render/symbology/symbol_records.h"

namespace {

constexpr int kImagePattern = 1;
constexpr int kVectorPattern = 2;
constexpr int kHrefLimit = 1000;
constexpr int kMaxAlphaSourceBits = 24;
constexpr int kGifColours = 236;
constexpr int kScreenDpi = 96;
constexpr uint32_t kIconKey = 0xfffeff;  // the background of a drawn symbol

// The bitmap size of a vector symbol whose natural size is d x e pixels:
// small symbols grow to 16 pixels on their shorter side, large ones are
// drawn at 512 pixels on it, so that an icon is sharp at every scale.
void IconBitmapSize(double d, double e, int* width, int* height) {
  if (d < 16 || e < 16) {
    const double s = std::max(1.0, std::min(d, e));
    d *= 16 / s;
    e *= 16 / s;
  } else if (d > 256 || e > 256) {
    const double s = std::min(d, e);
    d *= 512 / s;
    e *= 512 / s;
  }
  *width = static_cast<int>(std::lround(d));
  *height = static_cast<int>(std::lround(e));
}

// The vector symbol drawn centred on the key colour into a 32-bit picture
// whose background is transparent; null when nothing can be drawn.
PackedDib* DrawnSymbolDib(const PntPat* pattern) {
  const uint8_t* block = pattern->PatternData;
  const double extentX = orv_le::GetF64(block + 24) - orv_le::GetF64(block + 8);
  const double extentY = orv_le::GetF64(block + 32) - orv_le::GetF64(block + 16);
  if (!(extentX > 0) || !(extentY > 0)) return nullptr;
  const double scale = pattern->Factor > 0 ? pattern->Factor : 1.0;
  const double d = extentX * kScreenDpi / 25.4 * scale, e = extentY * kScreenDpi / 25.4 * scale;
  int width = 0, height = 0;
  IconBitmapSize(d, e, &width, &height);
  if (width < 1 || height < 1 || width > 4096 || height > 4096) return nullptr;
  HDC dc = PlatCreateSurfaceDC(width, height, kScreenDpi);
  if (!dc) return nullptr;
  HBRUSH background = CreateSolidBrush(kIconKey);
  const RECT all{0, 0, width, height};
  FillRect(dc, &all, background);
  DeleteObject(background);
  const double fit = 0.95 * std::min(width / d, height / e);
  const double toMm = 25.4 / kScreenDpi;
  DrawVectorSymbol(nullptr, dc, pattern, width / 2.0, height / 2.0, d * fit * toMm, 0, nullptr, nullptr, kScreenDpi,
                   e * fit * toMm, 0, 1.0);
  std::vector<uint32_t> argb;
  int w = 0, h = 0;
  const bool read = PlatDcReadPixels(dc, &argb, &w, &h);
  DeleteDC(dc);
  if (!read || w != width || h != height) return nullptr;
  return KmlKeyedAlphaDib(argb, width, height, kIconKey);
}

}  // namespace

std::u16string KmlHref(const std::u16string& text) {
  std::u16string href = text.substr(0, kHrefLimit);
  for (char16_t& c : href)
    if (c == u'\\') c = u'/';
  return href;
}

std::u16string KMLExport::ImageFolder() const { return outputPath + u".files"; }

std::u16string KMLExport::ImageHref(const std::u16string& fileName) const {
  return KmlHref(QySplitPath(outputPath).GetFileName() + u".files/" + fileName);
}

std::u16string KMLExport::ExportSymbolIcon(uint32_t symbologyId, int index, const PntPat* pattern) {
  const int kind = GetPntPatKind(pattern);
  if (kind != kImagePattern && kind != kVectorPattern) return {};
  const bool keyed = kind == kImagePattern && pattern->tpMode == 1;
  auto iconName = [&](const char* ext) {
    char name[64];
    std::snprintf(name, sizeof name, "icon-%u-%d.%s", symbologyId, index, ext);
    return plat::FromUtf8(name);
  };
  const std::u16string pngName = iconName("png"), gifName = iconName("gif");
  // Icons are shared by every export into the same folder; an image with a
  // key colour may have been written as a PNG or, failing that, a GIF.
  if (QyFileExists(ImageFolder() + u"/" + pngName)) return ImageHref(pngName);
  if (keyed && QyFileExists(ImageFolder() + u"/" + gifName)) return ImageHref(gifName);
  OrvImage image;
  if (kind == kVectorPattern) {
    PackedDib* drawn = DrawnSymbolDib(pattern);
    if (!drawn) return {};
    image.SetDib(drawn);
    plat::CreateDirectory(ImageFolder());
    int code = 0;
    return image.SaveFile(ImageFolder() + u"/" + pngName, &code, nullptr) ? ImageHref(pngName) : std::u16string();
  }
  PackedDib* copy = DibDuplicate(reinterpret_cast<const PackedDib*>(pattern->PatternData));
  if (!copy) return {};
  image.SetDib(copy);
  plat::CreateDirectory(ImageFolder());
  // The key colour becomes transparent in a 32-bit PNG, which needs a
  // picture of at most 24 bits; any other keyed picture becomes a GIF of at
  // most 236 colours whose key colour is its transparent index.
  if (!keyed || image.GetBitCount() <= kMaxAlphaSourceBits) {
    return KmlSaveImagePng(&image, ImageFolder() + u"/" + pngName, keyed, pattern->ColorTP) ? ImageHref(pngName)
                                                                                            : std::u16string();
  }
  std::unique_ptr<OrvImage> reduced;
  OrvImage* target = &image;
  if (image.GetBitCount() > 8) {
    int error = 0;
    reduced.reset(image.ConvertTo8BitPalette(kGifColours, &error, nullptr));
    if (!reduced) return {};
    target = reduced.get();
  }
  target->SetTransparent(1);
  target->SetTransparentColor(pattern->ColorTP);
  int code = 0;
  return target->SaveFile(ImageFolder() + u"/" + gifName, &code, nullptr) ? ImageHref(gifName) : std::u16string();
}
