/*
 * Answers the codec hooks by calling the plug-in raster entry points. A load decodes the picture
 * into a QyPluginRasterImage, converts it into a PackedDib and returns that; the decoded image is
 * freed on the way out. Both loads report through `code`, 0 on success, and the hooks keep no
 * state between calls.
 */
#include "raster/plugin_codec_hooks.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "geometry/qy_plugin_raster.h"
#include "raster/gdal_raster_info.h"
#include "raster/jp2_gdal_decoder.h"

namespace {

static_assert(sizeof(QyCodecInfo) == sizeof(EcwInfoRecord), "one information record");

int CodeOf(int pluginCode) { return pluginCode == kQyPluginNoDecoder ? kQyCodecAbsent : pluginCode; }

int ReadInfo(const char16_t* path, QyCodecInfo* info, BITMAPINFOHEADER* header) {
  EcwInfoRecord record;
  if (!EcwReadInfo(path, &record, header)) return 0;
  // A plain byte copy, so the two records must agree in layout as well as in the size asserted
  // above.
  if (info) std::memcpy(static_cast<void*>(info), &record, sizeof record);
  return 1;
}

PackedDib* LoadThroughDecoders(const char16_t* path, QyCodecInfo* info, int* code) {
  int answer = 0;
  std::unique_ptr<QyPluginRasterImage> decoded(QyPluginRasterLoad(path, nullptr, &answer, nullptr));
  if (!decoded) {
    *code = CodeOf(answer);
    return nullptr;
  }
  PackedDib* dib = OrvPluginImageToDib(*decoded);
  *code = dib ? 0 : kQyPluginUnreadable;
  // A picture that decoded but whose header gives no record still gets one, zero except for its
  // size.
  if (dib && info && !ReadInfo(path, info, nullptr)) {
    *info = QyCodecInfo{};
    info->Width = decoded->Width;
    info->Height = decoded->Height;
  }
  return dib;
}

// `rect` in image pixels, right and bottom inclusive; `scale` delivered
// pixels per image pixel, a reduction of 1 / scale below 1.
PackedDib* LoadRegion(const char16_t* path, int32_t* rect, double scale, int* code) {
  if (rect == nullptr) {
    *code = kQyPluginUnreadable;
    return nullptr;
  }
  // A scale of 0.25 gives a reduction of 4, and 0.3 rounds 3.33 to 3; 0, negative scales and 1 or
  // more load unreduced.
  const int reduction = scale > 0 && scale < 1 ? static_cast<int>(std::lround(1 / scale)) : 1;
  // The window's right and bottom are exclusive: columns 0 to 255 become 0 to 256. The loader may
  // change the window, so it is copied back to `rect` below.
  tagRECT window{rect[0], rect[1], rect[2] + 1, rect[3] + 1};
  int answer = 0;
  std::unique_ptr<QyPluginRasterImage> decoded(QyPluginRasterLoadWindow(path, &window, reduction, &answer, nullptr));
  PackedDib* dib = decoded ? OrvPluginImageToDib(*decoded) : nullptr;
  if (dib == nullptr) {
    *code = decoded ? kQyPluginUnreadable : CodeOf(answer);
    return nullptr;
  }
  rect[0] = window.left, rect[1] = window.top, rect[2] = window.right - 1, rect[3] = window.bottom - 1;
  *code = 0;
  return dib;
}

}  // namespace

QyCodecHooks OrvPluginCodecHooks() {
  QyCodecHooks hooks;
  hooks.ReadInfoW = &ReadInfo;
  hooks.LoadW = &LoadThroughDecoders;
  hooks.LoadRegionW = &LoadRegion;
  return hooks;
}
