// The encoders behind QyWIC: the picture goes through the program's own PNG,
// JPEG, TIFF, GIF and BMP writers into a scratch file whose bytes are the
// stream.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/qy_file.h"
#include "foundation/qy_temp_name.h"
#include "platform/plat_file.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image.h"
#include "raster/orv_image_gif.h"
#include "raster/orv_image_jpeg.h"
#include "raster/orv_image_png.h"
#include "raster/orv_image_tiff.h"
#include "raster/qy_wic_frames.h"

namespace {

std::vector<uint8_t> FileBytes(const std::u16string& path) {
  std::vector<uint8_t> bytes;
  if (FILE* in = std::fopen(plat::ToUtf8(path).c_str(), "rb")) {
    uint8_t buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(in);
  }
  return bytes;
}

}  // namespace

std::vector<uint8_t> WicEncodeFrame(QyWicCodec codec, int width, int height, int bits, const uint8_t* rows,
                                    uint32_t stride, double dpiX, double dpiY, double quality) {
  if (codec == QyWicCodec::kHdp || codec == QyWicCodec::kHeic || codec == QyWicCodec::kIco ||
      codec == QyWicCodec::kNone)
    return {};
  PackedDib* dib = OrvAllocDib(width, height, bits, 0);
  if (!dib) return {};
  for (int y = 0; y < height; ++y)
    std::memcpy(QyDibBits(dib) + static_cast<size_t>(height - 1 - y) * stride, rows + static_cast<size_t>(y) * stride,
                stride);
  dib->biXPelsPerMeter = static_cast<int32_t>(std::lround(dpiX * 1000 / 25.4));
  dib->biYPelsPerMeter = static_cast<int32_t>(std::lround(dpiY * 1000 / 25.4));
  const int dpi = static_cast<int>(std::lround(dpiX));
  if (codec == QyWicCodec::kJpeg) {
    std::vector<uint8_t> bytes = JpegEncodeMemory(dib, static_cast<int>(std::lround(quality * 100)), dpi);
    QyDibFree(dib);
    return bytes;
  }
  OrvImage image;
  QyDibFree(image.ExchangeDib(dib));
  if (dpi > 0) image.SetResolution(dpi);
  const std::u16string path = QyMakeUniquePath(u"wic", u".tmp");
  if (path.empty()) return {};
  int written = 0;
  switch (codec) {
    case QyWicCodec::kPng: written = PngWriteImage(path, image); break;
    case QyWicCodec::kTiff: written = TiffWriteImage(path, image); break;
    case QyWicCodec::kGif: written = GifWriteImage(path, image); break;
    case QyWicCodec::kBmp: {
      CFile out;
      if (out.Open(path, CFile::modeCreate | CFile::modeWrite)) {
        int error = 0;
        written = image.WriteBmp(&out, &error, nullptr);
        out.Close();
      }
      break;
    }
    default: break;
  }
  std::vector<uint8_t> bytes = written ? FileBytes(path) : std::vector<uint8_t>{};
  QyDeleteFile(path, 0);
  return bytes;
}
