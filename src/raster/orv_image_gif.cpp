/*
 * Converts between GIF files and packed DIBs with giflib. Reading weighs the claimed screen size
 * against the file's length, lets giflib decode, then copies the first picture into an 8-bit DIB
 * and reports its transparent colour separately. Writing makes sure the picture is indexed, builds
 * a colour map with a power of two entries, then sends screen, transparency, image descriptor and
 * rows in the order the format needs. The two directions share no state.
 */
#include "raster/orv_image_gif.h"

#include <gif_lib.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/orv_error_codes.h"
#include "platform/plat_utf8.h"
#include "raster/dib_pixels.h"
#include "raster/orv_image.h"
#include "raster/orv_picture_limits.h"

namespace {

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

}  // namespace

PackedDib* GifReadDib(const std::u16string& path, GifReadResult* result) {
  GifReadResult found;
  int error = 0;
  // A file giflib cannot open gives null with error still 0; the later failures go through fail,
  // which sets a code.
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpenFileName(plat::ToUtf8(path).c_str(), &error));
  if (!gif) {
    if (result) *result = found;
    return nullptr;
  }
  auto fail = [&](int code) -> PackedDib* {
    found.error = code;
    if (result) *result = found;
    return nullptr;
  };
  // The logical screen bounds what the file may claim before giflib
  // allocates the raster: an LZW code of 12 bits never gives more than 4096.
  const uint64_t fileBytes = [&] {
    FILE* f = std::fopen(plat::ToUtf8(path).c_str(), "rb");
    if (!f) return uint64_t{0};
    const uint64_t size = OrvFileBytes(fileno(f));
    std::fclose(f);
    return size;
  }();
  const uint64_t screen = static_cast<uint64_t>(gif->SWidth) * static_cast<uint64_t>(gif->SHeight);
  // For a file of 1,000 bytes the limit is 1,000 * 4096 + 65536 = 4,161,536 pixels. The check has
  // to come before DGifSlurp, which does the allocating.
  if (const int code = OrvCheckPictureClaim(screen, screen, fileBytes * 4096 + 65536, screen * 2 + 1024)) return fail(code);
  if (DGifSlurp(gif.get()) != GIF_OK || gif->ImageCount < 1) return fail(kOrvErrorMalformed);
  const SavedImage& picture = gif->SavedImages[0];
  // A picture's own colour map takes precedence over the file's global one; with neither, the
  // indices serve as 256 greys.
  const ColorMapObject* map = picture.ImageDesc.ColorMap ? picture.ImageDesc.ColorMap : gif->SColorMap;
  const int width = picture.ImageDesc.Width, height = picture.ImageDesc.Height;
  if (width <= 0 || height <= 0 || picture.RasterBits == nullptr) return fail(kOrvErrorMalformed);
  const int colours = map ? std::min(map->ColorCount, 256) : 256;
  PackedDib* dib = OrvAllocDib(width, height, 8, colours);
  if (!dib) return fail(kOrvErrorNoMemory);
  uint8_t* table = QyDibColorTable(dib);
  for (int i = 0; i < colours; ++i) {
    const GifColorType c = map ? map->Colors[i] : GifColorType{static_cast<GifByteType>(i), static_cast<GifByteType>(i),
                                                               static_cast<GifByteType>(i)};
    table[4 * i] = c.Blue;
    table[4 * i + 1] = c.Green;
    table[4 * i + 2] = c.Red;
  }
  const uint32_t stride = QyDibHeaderStride(*dib);
  uint8_t* rows = QyDibBits(dib);
  for (int y = 0; y < height; ++y) {
    // GIF rows run top down and are packed by width, DIB rows run bottom up and are stride bytes
    // apart, so row 0 lands at height - 1.
    uint8_t* out = rows + static_cast<size_t>(height - 1 - y) * stride;
    const GifByteType* in = picture.RasterBits + static_cast<size_t>(y) * width;
    // An index past the map would point outside the DIB's table: with 4 colours, index 7 becomes
    // 0.
    for (int x = 0; x < width; ++x) out[x] = in[x] < colours ? in[x] : 0;
  }
  GraphicsControlBlock control;
  if (DGifSavedExtensionToGCB(gif.get(), 0, &control) == GIF_OK && control.TransparentColor >= 0 &&
      control.TransparentColor < colours) {
    const uint8_t* e = table + 4 * control.TransparentColor;
    found.transparent = 1;
    // The table holds blue, green, red: red 0x12, green 0x34, blue 0x56 give 0x563412.
    found.transparentColor = e[2] | e[1] << 8 | static_cast<uint32_t>(e[0]) << 16;
  }
  if (result) *result = found;
  return dib;
}

int GifWriteImage(const std::u16string& path, const OrvImage& image) {
  const PackedDib* dib = image.GetDib();
  if (!dib || dib->biWidth <= 0 || dib->biWidth > 65535 || std::abs(dib->biHeight) > 65535) return 0;
  // Deeper pictures go through a reduction to 256 colours first.
  std::unique_ptr<OrvImage> reduced;
  if (dib->biBitCount > 8) {
    OrvImage copy;
    copy.ExchangeDib(DibDuplicate(dib));
    reduced.reset(copy.ConvertTo8BitPalette(256, nullptr, nullptr));
    if (!reduced || !reduced->GetDib()) return 0;
    // From here dib points into reduced, which therefore has to live until the last row is
    // written.
    dib = reduced->GetDib();
  }
  const int bits = dib->biBitCount;
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8) return 0;
  const int entries = static_cast<int>(std::max<uint32_t>(dib->biClrUsed, 2));
  // giflib accepts only maps with a power of two entries: 20 colours give mapBits 5 and 32
  // entries, the spare ones black.
  int mapBits = 1;
  while ((1 << mapBits) < entries) ++mapBits;
  std::vector<GifColorType> colours(static_cast<size_t>(1) << mapBits, GifColorType{0, 0, 0});
  const uint8_t* table = QyDibColorTable(dib);
  for (uint32_t i = 0; i < dib->biClrUsed && i < colours.size(); ++i)
    colours[i] = GifColorType{table[4 * i + 2], table[4 * i + 1], table[4 * i]};
  int transparentIndex = -1;
  if (image.IsTransparent()) {
    const uint32_t key = image.GetTransparentColor();
    // The first matching entry wins. The search uses the palette about to be written, so a colour
    // lost in the reduction leaves the file without transparency.
    for (uint32_t i = 0; i < dib->biClrUsed; ++i) {
      const uint32_t c = table[4 * i + 2] | table[4 * i + 1] << 8 | static_cast<uint32_t>(table[4 * i]) << 16;
      if (c == (key & 0xFFFFFF)) {
        transparentIndex = static_cast<int>(i);
        break;
      }
    }
  }
  int error = 0;
  GifFileType* gif = EGifOpenFileName(plat::ToUtf8(path).c_str(), false, &error);
  if (!gif) return 0;
  ColorMapObject* map = GifMakeMapObject(1 << mapBits, colours.data());
  const int width = dib->biWidth, height = std::abs(dib->biHeight);
  bool good = map && EGifPutScreenDesc(gif, width, height, mapBits, 0, map) == GIF_OK;
  // A graphics control block applies to the image that follows it, so it goes out before the image
  // descriptor.
  if (good && transparentIndex >= 0) {
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSAL_UNSPECIFIED;
    control.TransparentColor = transparentIndex;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    good = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) == GIF_OK;
  }
  good = good && EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
  std::vector<GifPixelType> line(static_cast<size_t>(width));
  const uint32_t stride = QyDibHeaderStride(*dib);
  const uint8_t* rows = QyDibBits(dib);
  const bool bottomUp = dib->biHeight > 0;
  for (int y = 0; good && y < height; ++y) {
    const uint8_t* row = rows + static_cast<size_t>(bottomUp ? height - 1 - y : y) * stride;
    for (int x = 0; x < width; ++x) line[x] = static_cast<GifPixelType>(DibIndexAt(row, x, bits));
    good = EGifPutLine(gif, line.data(), width) == GIF_OK;
  }
  // EGifPutScreenDesc keeps its own copy of the map, so this one is freed here.
  GifFreeMapObject(map);
  // Closing writes the trailer and is done even after an earlier failure, to release the handle; a
  // failed close counts as a failed write.
  if (EGifCloseFile(gif, &error) != GIF_OK) good = false;
  return good ? 1 : 0;
}
