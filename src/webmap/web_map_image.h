// WebMapImage: a picture answered by a WMS or WMTS client, with the
// rectangle it covers in its coordinate system (x1, y1 lower left; x2, y2
// upper right) and the system itself. The owner frees it with delete.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/qy_rect.h"
#include "graphics/packed_dib.h"

class CoordInfo;
class QyWIC;

struct WebMapImage {
  WebMapImage();
  ~WebMapImage();
  WebMapImage(const WebMapImage&) = delete;
  WebMapImage& operator=(const WebMapImage&) = delete;

  PackedDib* dib = nullptr;
  QyDRect rect{};
  std::unique_ptr<CoordInfo> crs;
  // The file's own transparent colour (PNG), bit 31 set when there is one.
  uint32_t ownTransparent = 0;
  // DIB bytes: 40 + rows x stride (+ the palette).
  int64_t DibByteSize() const;
};

// Decodes a PNG or JPEG file (by its first bytes, whatever its name) into a
// new image without a georeference; null when it is neither or broken.
WebMapImage* LoadWebMapImageFile(const std::u16string& path);
// Decodes a file through the imaging decoder (every format it reads; a name
// without an extension by its content, GIF included) into a new image
// without a georeference; null when the decoder cannot read it.
WebMapImage* DecodeWebMapImageFile(QyWIC& decoder, const std::u16string& path);
