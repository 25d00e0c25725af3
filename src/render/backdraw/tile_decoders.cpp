#include "render/backdraw/tile_decoders.h"

#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image.h"
#include "raster/orv_image_png.h"
#include "raster/qy_wic.h"

namespace {

// The first fully transparent entry of a palette PNG's tRNS chunk, or -1.
int FirstTransparentEntry(const std::u16string& path) {
  std::ifstream in(plat::ToOsPath(path), std::ios::binary);
  if (!in) return -1;
  unsigned char signature[8];
  if (!in.read(reinterpret_cast<char*>(signature), 8)) return -1;
  for (;;) {
    unsigned char head[8];
    if (!in.read(reinterpret_cast<char*>(head), 8)) return -1;
    const uint32_t length = static_cast<uint32_t>(head[0]) << 24 | head[1] << 16 | head[2] << 8 | head[3];
    if (std::memcmp(head + 4, "tRNS", 4) == 0) {
      std::vector<unsigned char> alpha(length);
      if (length > 256 || !in.read(reinterpret_cast<char*>(alpha.data()), length)) return -1;
      for (uint32_t i = 0; i < length; ++i)
        if (alpha[i] == 0) return static_cast<int>(i);
      return -1;
    }
    if (std::memcmp(head + 4, "IDAT", 4) == 0 || std::memcmp(head + 4, "IEND", 4) == 0) return -1;
    in.seekg(static_cast<std::streamoff>(length) + 4, std::ios::cur);
  }
}

struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

void OnJpegError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

}  // namespace

PackedDib* DecodePngTile(const std::u16string& path, uint32_t* transparent, int* paletteIndex) {
  if (transparent != nullptr) *transparent = 0;
  if (paletteIndex != nullptr) *paletteIndex = -1;
  PngReadResult result;
  PackedDib* dib = PngReadDib(path, &result);
  if (dib == nullptr) return nullptr;
  if (result.transparent) {
    if (transparent != nullptr) *transparent = result.transparentColor | kColorWordGiven;
    if (paletteIndex != nullptr && dib->biBitCount <= 8) *paletteIndex = FirstTransparentEntry(path);
  }
  return dib;
}

PackedDib* DecodeJpegTile(const std::u16string& path) {
  FILE* file = std::fopen(plat::ToOsPath(path).c_str(), "rb");
  if (file == nullptr) return nullptr;
  jpeg_decompress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.mgr);
  error.mgr.error_exit = &OnJpegError;
  PackedDib* volatile dib = nullptr;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    QyDibFree(dib);
    return nullptr;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  const int w = static_cast<int>(info.output_width), h = static_cast<int>(info.output_height);
  dib = OrvAllocDib(w, h, 24, 0);
  if (dib == nullptr) {
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return nullptr;
  }
  const uint32_t stride = QyDibStride(static_cast<uint64_t>(w) * 24);
  std::vector<unsigned char> row(static_cast<size_t>(w) * 3);
  uint8_t* bits = QyDibBits(dib);
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[1] = {row.data()};
    const int y = static_cast<int>(info.output_scanline);
    jpeg_read_scanlines(&info, rows, 1);
    uint8_t* out = bits + static_cast<size_t>(h - 1 - y) * stride;
    for (int x = 0; x < w; ++x) {
      out[3 * x] = row[3 * x + 2];
      out[3 * x + 1] = row[3 * x + 1];
      out[3 * x + 2] = row[3 * x];
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  std::fclose(file);
  return dib;
}

// The renderer's imaging component is a codec without state: one made here
// stands for it.
int LoadPngTile(OrvPaint*, const std::u16string& path, PackedDib** image, uint32_t* transparent) {
  uint32_t colour = 0;
  *image = DecodePngTile(path, &colour, nullptr);
  if (*image != nullptr) {
    if (transparent != nullptr) *transparent = colour;
    return 0;
  }
  // What the PNG reader refuses the imaging component may read; the
  // transparent colour is then left as it was.
  QyWIC wic;
  int code = 0;
  *image = wic.LoadFile(path, &code);
  return *image != nullptr ? 0 : -1;
}

int LoadJpegTile(OrvPaint*, const std::u16string& path, PackedDib** image) {
  QyWIC wic;
  int code = 0;
  if ((*image = wic.LoadFile(path, &code)) != nullptr) return 0;
  *image = DecodeJpegTile(path);
  return *image != nullptr ? 0 : -1;
}

PackedDib* LoadPngResource(const char16_t* name) {
  const std::u16string exe = plat::GetModuleFileName();
  const size_t slash = exe.find_last_of(u'/');
  const std::u16string folder = slash == std::u16string::npos ? u"" : exe.substr(0, slash + 1);
  return DecodePngTile(folder + u"resources/IMAGEPNG/" + name + u".png", nullptr, nullptr);
}
