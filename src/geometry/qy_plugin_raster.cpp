#include "geometry/qy_plugin_raster.h"

int QyPluginRasterQuery(const std::u16string&, QyPluginRasterInfo*, QyDRect*) { return 0; }

int QyPluginRasterReadHeader(const std::u16string&, QyPluginRasterInfo*, QyDRect*, std::u16string*) { return 0; }

QyPluginRasterImage* QyPluginRasterLoad(const std::u16string&, QyDRect*, int* code, QyProgress*) {
  if (code) *code = kQyPluginNoDecoder;
  return nullptr;
}

QyPluginRasterImage* QyPluginRasterLoadWindow(const std::u16string&, tagRECT*, int, int* code, QyProgress*) {
  if (code) *code = kQyPluginNoDecoder;
  return nullptr;
}
