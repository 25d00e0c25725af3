#include "geometry/qy_plugin_raster.h"

#include <mutex>

#include "platform/plat_fs.h"

namespace {

std::mutex g_lock;
QyPluginRasterDecoder g_jp2;
QyPluginRasterDecoder g_other;

bool IsJp2Name(const std::u16string& fileName) {
  return fileName.size() >= 4 && plat::EqualIgnoreCase(std::u16string_view(fileName).substr(fileName.size() - 4), u".jp2");
}

QyPluginRasterDecoder DecoderFor(const std::u16string& fileName) {
  std::lock_guard<std::mutex> hold(g_lock);
  return IsJp2Name(fileName) ? g_jp2 : g_other;
}

int ReadHeaderInto(const std::u16string& fileName, QyPluginRasterInfo* info, QyDRect* georef, std::u16string* name) {
  const QyPluginRasterDecoder decoder = DecoderFor(fileName);
  if (decoder.ReadHeader == nullptr) return 0;
  QyPluginRasterInfo readInfo;
  QyDRect readRect;
  std::u16string readName;
  if (decoder.ReadHeader(fileName, &readInfo, &readRect, &readName) != 1) return 0;
  if (info) *info = readInfo;
  if (georef) *georef = readRect;
  if (name) *name = readName;
  return 1;
}

QyPluginRasterImage* DecodeWith(const std::u16string& fileName, tagRECT* window, int reduction, QyDRect* georef,
                                int* code, QyProgress* progress) {
  const QyPluginRasterDecoder decoder = DecoderFor(fileName);
  if (decoder.Decode == nullptr) {
    if (code) *code = kQyPluginNoDecoder;
    return nullptr;
  }
  int decoded = 0;
  QyPluginRasterImage* image = decoder.Decode(fileName, window, reduction < 1 ? 1 : reduction, georef, &decoded, progress);
  if (code) *code = image ? 0 : (decoded ? decoded : kQyPluginUnreadable);
  return image;
}

}  // namespace

void QyPluginRasterSetDecoders(const QyPluginRasterDecoder& jp2, const QyPluginRasterDecoder& other) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_jp2 = jp2;
  g_other = other;
}

int QyPluginRasterQuery(const std::u16string& fileName, QyPluginRasterInfo* info, QyDRect* georef) {
  return ReadHeaderInto(fileName, info, georef, nullptr);
}

int QyPluginRasterReadHeader(const std::u16string& fileName, QyPluginRasterInfo* info, QyDRect* georef,
                             std::u16string* name) {
  return ReadHeaderInto(fileName, info, georef, name);
}

QyPluginRasterImage* QyPluginRasterLoad(const std::u16string& fileName, QyDRect* georef, int* code,
                                        QyProgress* progress) {
  return DecodeWith(fileName, nullptr, 1, georef, code, progress);
}

QyPluginRasterImage* QyPluginRasterLoadWindow(const std::u16string& fileName, tagRECT* window, int reduction,
                                              int* code, QyProgress* progress) {
  return DecodeWith(fileName, window, reduction, nullptr, code, progress);
}
