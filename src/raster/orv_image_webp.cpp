/*
 * Converts between WebP files and packed DIBs through libwebp. Reading loads the file, takes size
 * and alpha from its header, checks that claim, then decodes to BGR or BGRA and copies the rows
 * over. Writing packs the picture's rows from the top, encodes them into memory and creates the
 * file only once the encoder has succeeded, so a failed encode leaves an existing file alone.
 */
#include "raster/orv_image_webp.h"

#include <webp/decode.h>
#include <webp/encode.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "core/orv_error_codes.h"
#include "platform/plat_utf8.h"
#include "raster/dib_pixels.h"
#include "raster/orv_image.h"
#include "raster/orv_picture_limits.h"

namespace {

struct FileCloser {
  void operator()(FILE* file) const {
    if (file) std::fclose(file);
  }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// Appends to `bytes` until fread returns 0, then asks ferror whether that was the end of the file
// or a failed read.
bool ReadWhole(const std::u16string& path, std::vector<uint8_t>* bytes) {
  FilePtr file(std::fopen(plat::ToUtf8(path).c_str(), "rb"));
  if (!file) return false;
  uint8_t chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) bytes->insert(bytes->end(), chunk, chunk + n);
  return !std::ferror(file.get());
}

// Buffers handed out by libwebp go back through WebPFree, not delete or free.
struct WebpFree {
  void operator()(uint8_t* data) const { WebPFree(data); }
};

}  // namespace

PackedDib* WebpReadDib(const std::u16string& path, WebpReadResult* result) {
  WebpReadResult found;
  auto fail = [&](int code) -> PackedDib* {
    found.error = code;
    if (result) *result = found;
    return nullptr;
  };
  std::vector<uint8_t> bytes;
  if (!ReadWhole(path, &bytes)) return fail(kOrvErrorMalformed);
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK || features.width <= 0 ||
      features.height <= 0)
    return fail(kOrvErrorMalformed);
  const int bits = features.has_alpha ? 32 : 24;
  const int channels = bits / 8;
  const uint64_t samples = static_cast<uint64_t>(features.width) * static_cast<uint64_t>(features.height) * channels;
  // The decoded rows and the picture are both held while the rows are copied.
  if (const int code = OrvCheckPictureClaim(samples / channels, samples, kUnboundedUnpack, samples * 2)) return fail(code);
  int width = 0, height = 0;
  std::unique_ptr<uint8_t, WebpFree> decoded(
      features.has_alpha ? WebPDecodeBGRA(bytes.data(), bytes.size(), &width, &height)
                         : WebPDecodeBGR(bytes.data(), bytes.size(), &width, &height));
  // The checks above were made on the header's size, so a decode that reports another one is
  // refused.
  if (!decoded || width != features.width || height != features.height) return fail(kOrvErrorMalformed);
  PackedDib* dib = OrvAllocDib(width, height, bits, 0);
  if (!dib) return fail(kOrvErrorNoMemory);
  const size_t rowBytes = static_cast<size_t>(width) * channels;
  for (int y = 0; y < height; ++y)
    std::memcpy(DibRowFromTop(dib, y), decoded.get() + static_cast<size_t>(y) * rowBytes, rowBytes);
  if (result) *result = found;
  return dib;
}

// Returns 1 when the file was written, else 0. `converted` owns the temporary 24-bit copy, and
// `source` points into it until the rows are packed.
int WebpWriteImage(const std::u16string& path, const OrvImage& image) {
  const PackedDib* source = image.GetDib();
  if (!source) return 0;
  // Pictures other than 24 and 32 bits are written as 24-bit colour.
  std::unique_ptr<PackedDib, void (*)(PackedDib*)> converted(nullptr, &QyDibFree);
  if (source->biBitCount != 24 && source->biBitCount != 32) {
    converted.reset(QyDibTo24Bit(source, 0));
    if (!converted) return 0;
    source = converted.get();
  }
  const int width = source->biWidth, height = std::abs(source->biHeight);
  const int channels = source->biBitCount / 8;
  if (width <= 0 || height <= 0 || width > WEBP_MAX_DIMENSION || height > WEBP_MAX_DIMENSION) return 0;
  const size_t rowBytes = static_cast<size_t>(width) * channels;
  std::vector<uint8_t> rows(rowBytes * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) std::memcpy(rows.data() + rowBytes * y, DibRowFromTop(source, y), rowBytes);
  WebPConfig config;
  if (!WebPConfigInit(&config)) return 0;
  // Compress code 0 selects lossless coding, where libwebp takes the quality as effort rather than
  // as loss.
  config.lossless = image.GetCompress() == 0 ? 1 : 0;
  config.quality = static_cast<float>(std::clamp(image.GetJpegQuality(), 0, 100));
  // The colours under fully transparent pixels are kept as they are.
  config.exact = 1;
  WebPPicture picture;
  if (!WebPPictureInit(&picture)) return 0;
  picture.width = width;
  picture.height = height;
  picture.use_argb = 1;
  WebPMemoryWriter writer;
  WebPMemoryWriterInit(&writer);
  picture.writer = WebPMemoryWrite;
  picture.custom_ptr = &writer;
  const int stride = static_cast<int>(rowBytes);
  const bool imported = channels == 4 ? WebPPictureImportBGRA(&picture, rows.data(), stride) != 0
                                      : WebPPictureImportBGR(&picture, rows.data(), stride) != 0;
  const bool encoded = imported && WebPEncode(&config, &picture) != 0;
  WebPPictureFree(&picture);
  // WebPPictureFree does not release the writer's buffer, so it gets an owner here, before the
  // return for a failed encode.
  std::unique_ptr<uint8_t, WebpFree> owned(writer.mem);
  const size_t size = writer.size;
  if (!encoded || size == 0) return 0;
  FilePtr file(std::fopen(plat::ToUtf8(path).c_str(), "wb"));
  if (!file) return 0;
  const bool good = std::fwrite(owned.get(), 1, size, file.get()) == size;
  // The release hands the file to fclose, whose result counts, and keeps the smart pointer from
  // closing it again.
  return std::fclose(file.release()) == 0 && good ? 1 : 0;
}
