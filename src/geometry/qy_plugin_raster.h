// Entry points of the plug-in decoder of the wavelet-compressed raster
// format (".ecw", and its ".jp2" variant). No decoder is part of the system:
// every call fails at once, the outputs are left untouched, and the callers
// report the image as not loadable.
#pragma once
#include <string>

#include "foundation/qy_rect.h"
#include "platform/plat_rect.h"

class QyProgress;
struct QyPluginRasterInfo;   // image information a decoder would fill
struct QyPluginRasterImage;  // a decoded image

// The code a load answers when no decoder is available.
constexpr int kQyPluginNoDecoder = -1;

int QyPluginRasterQuery(const std::u16string& fileName, QyPluginRasterInfo* info, QyDRect* georef);
int QyPluginRasterReadHeader(const std::u16string& fileName, QyPluginRasterInfo* info, QyDRect* georef,
                             std::u16string* name);
QyPluginRasterImage* QyPluginRasterLoad(const std::u16string& fileName, QyDRect* georef, int* code,
                                        QyProgress* progress);
QyPluginRasterImage* QyPluginRasterLoadWindow(const std::u16string& fileName, tagRECT* window, int reduction,
                                              int* code, QyProgress* progress);
