// Entry points of the plug-in decoder of the wavelet-compressed raster
// format (".ecw", and its ".jp2" variant): a header query, a header read, a
// whole-image load and a load of a pixel window at a reduction factor. They
// call the decoder installed for the file's name (one for ".jp2" names, one
// for other names); with none installed every call fails at once, the
// outputs are left untouched, and the callers report the image as not
// loadable.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/qy_rect.h"
#include "platform/plat_rect.h"

class QyProgress;

// The code a load answers when no decoder is available, and when the
// installed decoder cannot read the file.
constexpr int kQyPluginNoDecoder = -1;
constexpr int kQyPluginUnreadable = -2;

// The image information a decoder fills.
struct QyPluginRasterInfo {
  uint32_t Width = 0, Height = 0;  // pixels of the full image
  int32_t Bands = 0;
  double CellSizeX = 0, CellSizeY = 0;  // map units a pixel; Y negative for north-up pictures
  double OriginX = 0, OriginY = 0;      // the left and top edges
};

// A decoded image: 24-bit rows from the top, blue, green, red, each row
// Width * 3 bytes.
struct QyPluginRasterImage {
  int32_t Width = 0, Height = 0;
  std::vector<uint8_t> Pixels;
};

// A decoder: its header reader (1 read: the information, the georeference
// rectangle left, bottom, right, top in map units, and the image's name) and
// its decoder of a window (left, top, right, bottom exclusive; null for the
// whole image; on success clamped to the image) at a reduction factor of 1
// or more, answering a new image or null with a code.
struct QyPluginRasterDecoder {
  int (*ReadHeader)(const std::u16string& fileName, QyPluginRasterInfo* info, QyDRect* georef,
                    std::u16string* name) = nullptr;
  QyPluginRasterImage* (*Decode)(const std::u16string& fileName, tagRECT* window, int reduction, QyDRect* georef,
                                 int* code, QyProgress* progress) = nullptr;
};

// Installs the decoder of ".jp2" names and the one of other names (a
// decoder without functions: none); answers nothing.
void QyPluginRasterSetDecoders(const QyPluginRasterDecoder& jp2, const QyPluginRasterDecoder& other);

// 1 when the header was read (the outputs filled), else 0.
int QyPluginRasterQuery(const std::u16string& fileName, QyPluginRasterInfo* info, QyDRect* georef);
int QyPluginRasterReadHeader(const std::u16string& fileName, QyPluginRasterInfo* info, QyDRect* georef,
                             std::u16string* name);
// A new image (the caller deletes it) or null; the code, when given, is 0 on
// success, kQyPluginNoDecoder without a decoder, else the decoder's.
QyPluginRasterImage* QyPluginRasterLoad(const std::u16string& fileName, QyDRect* georef, int* code,
                                        QyProgress* progress);
QyPluginRasterImage* QyPluginRasterLoadWindow(const std::u16string& fileName, tagRECT* window, int reduction,
                                              int* code, QyProgress* progress);
