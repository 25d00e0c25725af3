#include "webmap/web_map_image.h"

#include <cstdio>
#include <cstring>

#include "crs/coord_info.h"
#include "foundation/qy_file.h"
#include "raster/qy_wic.h"
#include "render/backdraw/tile_decoders.h"

WebMapImage::WebMapImage() : crs(std::make_unique<CoordInfo>()) {}

WebMapImage::~WebMapImage() { QyDibFree(dib); }

int64_t WebMapImage::DibByteSize() const {
  if (dib == nullptr) return 0;
  const int64_t rows = dib->biHeight < 0 ? -static_cast<int64_t>(dib->biHeight) : dib->biHeight;
  return kDibHeaderSize + 4 * static_cast<int64_t>(dib->biClrUsed) + rows * QyDibHeaderStride(*dib);
}

WebMapImage* LoadWebMapImageFile(const std::u16string& path) {
  unsigned char head[4] = {0, 0, 0, 0};
  {
    std::unique_ptr<QyFile> file(QyOpenFile(path));
    if (!file) return nullptr;
    try {
      if (file->Read(head, sizeof head) < 3) return nullptr;
    } catch (...) {
      return nullptr;
    }
  }
  uint32_t transparent = 0;
  PackedDib* dib = nullptr;
  if (head[0] == 0x89 && head[1] == 'P' && head[2] == 'N')
    LoadPngTile(nullptr, path, &dib, &transparent);
  else if (head[0] == 0xFF && head[1] == 0xD8)
    LoadJpegTile(nullptr, path, &dib);
  if (dib == nullptr) return nullptr;
  auto* image = new WebMapImage;
  image->dib = dib;
  image->ownTransparent = transparent;
  return image;
}

WebMapImage* DecodeWebMapImageFile(QyWIC& decoder, const std::u16string& path) {
  int code = 0;
  PackedDib* dib = decoder.LoadFile(path, &code);
  if (dib == nullptr) return nullptr;
  auto* image = new WebMapImage;
  image->dib = dib;
  return image;
}
