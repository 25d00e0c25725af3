/*
 * Moves pictures between JPEG or PNG files and packed images, where libjpeg and libpng signal
 * errors by jumping back to a setjmp point in the running function. Each load or save opens the
 * file, sets that point, and sends later failures there, so one block frees what has been made so
 * far. Both loaders check the size the header claims before allocating pixels. Rows are turned
 * over between the files' top-first order and the bottom-first order of the images, and red and
 * blue change places. PNG progress runs through file-level globals, which the JPEG functions do
 * not touch.
 */
#include "raster/jpeg_png_codecs.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
// libjpeg's header needs the standard types first.
#include <jpeglib.h>
#include <png.h>

#include "foundation/qy_progress.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image.h"
#include "raster/jpeg_quiet_errors.h"
#include "raster/orv_picture_limits.h"

namespace {

// libpng reports errors by a long jump too (see jpeg_quiet_errors.h).
void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

FILE* OpenFile(const std::u16string& path, const char* mode) { return std::fopen(plat::ToUtf8(path).c_str(), mode); }

// True only when a cancel has been asked for. The test picks rows 1, 1025, 2049 and so on, so a
// one-row picture never reports; the comma expression sends the progress before the cancel flag is
// read.
bool Reports(QyProgress* progress, uint32_t row, uint32_t rows) {
  return progress && (row & 1023) == 1 && (progress->SetProgress(row, rows), progress->IsCancelled());
}

// The PNG progress hook reaches its progress object through this pointer:
// one PNG read at a time.
QyProgress* g_pngProgress = nullptr;
int g_pngCancelled = 0;
png_uint_32 g_pngHeight = 0;
int g_pngPasses = 1;

// libpng calls this after a row is read, and it acts on rows 1, 513, 1025 and so on. All passes
// share one scale: with 1000 rows and 7 passes, row 513 of pass 2 reports 2513 of 7000. A cancel
// only sets the flag here; the reading loop in LoadPngWithLibpng looks at it and stops.
void PngRowDone(png_structp, png_uint_32 row, int pass) {
  if (!g_pngProgress || g_pngCancelled || (row & 511) != 1) return;
  g_pngProgress->SetProgress(static_cast<int64_t>(pass) * g_pngHeight + row,
                              static_cast<int64_t>(g_pngHeight) * g_pngPasses);
  if (g_pngProgress->IsCancelled()) g_pngCancelled = 1;
}

}  // namespace

OrvImage* LoadJpegWithLibjpeg(const std::u16string& path, int* density, QyProgress* progress) {
  FILE* file = OpenFile(path, "rb");
  if (!file) return nullptr;
  jpeg_decompress_struct codec;
  JpegFail fail;
  codec.err = QuietJpegErrors(&fail);
  // These pointers change between setjmp and a possible longjmp, and a plain local would then have
  // an indeterminate value in the cleanup block. Volatile keeps the latest pointer visible there.
  OrvImage* volatile image = nullptr;
  JSAMPLE* volatile line = nullptr;
  // The cleanup for every later failure. Image and line start as null, so a jump at any stage
  // frees just what exists by then.
  if (setjmp(fail.jump)) {
    jpeg_destroy_decompress(&codec);
    std::fclose(file);
    delete image;
    std::free(line);
    return nullptr;
  }
  jpeg_create_decompress(&codec);
  jpeg_stdio_src(&codec, file);
  jpeg_read_header(&codec, TRUE);
  {
    // The header's size against the pixel cap and what the file's blocks
    // can unpack to (about 1024 bytes from one), before anything is made.
    const uint64_t w = codec.image_width, h = codec.image_height, fileBytes = OrvFileBytes(fileno(file));
    // A file of 10,000 bytes may unpack to 10,000 * 1024 + 65,536 = 10,305,536 bytes, so a header
    // claiming 2000 by 2000 pixels at 3 bytes (12,000,000) is beyond it. The comparison in front
    // keeps the multiplication from overflowing.
    const uint64_t maxUnpacked = fileBytes > UINT64_MAX / 1024 ? kUnboundedUnpack : fileBytes * 1024 + 65536;
    if (OrvCheckPictureClaim(w * h, w * h * 3, maxUnpacked, OrvDibBytesFor(w, h, 32, 0) + w * 4))
      longjmp(fail.jump, 1);
  }
  jpeg_start_decompress(&codec);
  const int components = codec.output_components;
  // Grey JPEGs arrive with one component and end here. The row loop relies on this test, as it
  // reads bytes 0 to 2 of each pixel without looking further.
  if (components != 3 && components != 4) longjmp(fail.jump, 1);
  const uint32_t width = codec.output_width, height = codec.output_height;
  line = static_cast<JSAMPLE*>(std::malloc(static_cast<size_t>(width) * components));
  image = new OrvImage();
  // The image is assigned before CreateDib runs, so when that fails the jump still finds the
  // object and deletes it.
  if (!line || !image->CreateDib(static_cast<int>(width), static_cast<int>(height), components * 8, 0, nullptr, 0))
    longjmp(fail.jump, 1);
  uint8_t* rows = image->GetBits();
  const uint32_t stride = QyDibHeaderStride(*image->GetDib());
  while (codec.output_scanline < height) {
    const uint32_t row = codec.output_scanline;
    JSAMPROW target = line;
    jpeg_read_scanlines(&codec, &target, 1);
    // libjpeg delivers the top row first, while the image begins with its bottom row: of 100 rows,
    // scanline 0 goes to row 99.
    uint8_t* out = rows + static_cast<size_t>(height - 1 - row) * stride;
    for (uint32_t x = 0; x < width; ++x, out += components) {
      const JSAMPLE* p = line + static_cast<size_t>(x) * components;
      // Bytes 0 and 2 are exchanged for four components too, so a CMYK pixel is held as Y, M, C,
      // K. SaveJpegWithLibjpeg makes the same exchange, so the two must stay in step.
      out[0] = p[2], out[1] = p[1], out[2] = p[0];
      if (components == 4) out[3] = p[3];
    }
    if (Reports(progress, row, height)) break;  // the unfinished read then fails below
  }
  // libjpeg raises an error here when scanlines are still unread, which is how a break from the
  // loop reaches the cleanup block and becomes a null result.
  jpeg_finish_decompress(&codec);
  // libjpeg answers a density of 1 for files without a JFIF segment: none.
  if (density) *density = codec.saw_JFIF_marker ? codec.X_density : 0;
  jpeg_destroy_decompress(&codec);
  std::fclose(file);
  std::free(line);
  return image;
}

int SaveJpegWithLibjpeg(const std::u16string& path, const PackedDib* dib, int quality, int resolution,
                        QyProgress* progress) {
  // A negative height is accepted and means rows stored from the top; only zero is refused. The
  // width must be positive.
  if (!dib || (dib->biBitCount != 24 && dib->biBitCount != 32) || dib->biWidth <= 0 || dib->biHeight == 0) return 0;
  FILE* file = OpenFile(path, "wb");
  if (!file) return 0;
  const int components = dib->biBitCount / 8;
  const uint32_t width = static_cast<uint32_t>(dib->biWidth);
  const uint32_t height = static_cast<uint32_t>(std::abs(dib->biHeight));
  jpeg_compress_struct codec;
  JpegFail fail;
  codec.err = QuietJpegErrors(&fail);
  JSAMPLE* volatile line = nullptr;
  if (setjmp(fail.jump)) {
    jpeg_destroy_compress(&codec);
    std::fclose(file);
    std::free(line);
    return 0;
  }
  jpeg_create_compress(&codec);
  jpeg_stdio_dest(&codec, file);
  codec.image_width = width;
  codec.image_height = height;
  codec.input_components = components;
  // The colour space has to be set before jpeg_set_defaults, which chooses the file's own colour
  // space from it.
  codec.in_color_space = components == 3 ? JCS_RGB : JCS_CMYK;
  jpeg_set_defaults(&codec);
  // FALSE lets low qualities use quantization values above 255 instead of clamping them to the
  // baseline range.
  jpeg_set_quality(&codec, quality, FALSE);
  // This comes after jpeg_set_defaults, which would otherwise put its own densities over these.
  codec.X_density = codec.Y_density = static_cast<UINT16>(resolution);
  jpeg_start_compress(&codec, TRUE);
  line = static_cast<JSAMPLE*>(std::malloc(static_cast<size_t>(width) * components));
  if (!line) longjmp(fail.jump, 1);
  const uint8_t* rows = QyDibBits(dib);
  const uint32_t stride = QyDibHeaderStride(*dib);
  const bool bottomUp = dib->biHeight > 0;
  for (uint32_t n = 0; n < height; ++n) {
    // The file needs the top row first. With 100 rows, n = 0 reads stored row 99 of a bottom-up
    // picture and stored row 0 of a top-down one.
    const uint8_t* in = rows + static_cast<size_t>(bottomUp ? height - 1 - n : n) * stride;
    for (uint32_t x = 0; x < width; ++x, in += components) {
      JSAMPLE* p = line + static_cast<size_t>(x) * components;
      p[0] = in[2], p[1] = in[1], p[2] = in[0];
      if (components == 4) p[3] = in[3];
    }
    JSAMPROW source = line;
    jpeg_write_scanlines(&codec, &source, 1);
    if (Reports(progress, n, height)) break;  // finishing with rows missing fails
  }
  jpeg_finish_compress(&codec);
  std::fclose(file);
  jpeg_destroy_compress(&codec);
  std::free(line);
  return 1;
}

int ReadPngHeader(const std::u16string& path, BITMAPINFOHEADER* header) {
  FILE* file = OpenFile(path, "rb");
  if (!file) return 0;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Without an info struct the || skips setjmp, so png_jmpbuf is not used on a null png. The same
  // block then serves both a failed setup and a later libpng error.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    std::fclose(file);
    return 0;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  const int depth = png_get_bit_depth(png, info), type = png_get_color_type(png, info);
  BITMAPINFOHEADER h{};
  h.biSize = kDibHeaderSize;
  h.biWidth = static_cast<int32_t>(width);
  h.biHeight = static_cast<int32_t>(height);
  h.biPlanes = 1;
  // This describes the file, not the picture LoadPngWithLibpng makes: 16-bit RGBA gives 64, 8-bit
  // palette 24 and 1-bit grey 3.
  h.biBitCount = static_cast<uint16_t>(depth * (type == PNG_COLOR_TYPE_RGBA ? 4 : 3));
  h.biSizeImage = QyDibStride(static_cast<uint64_t>(width) * h.biBitCount) * height;
  // The result is built in a local and copied last, so a failed read leaves the caller's header
  // untouched. A null header only asks whether the file can be read.
  if (header) *header = h;
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return 1;
}

PackedDib* LoadPngWithLibpng(const std::u16string& path, uint32_t* transparent, QyProgress* progress) {
  FILE* file = OpenFile(path, "rb");
  if (!file) return nullptr;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  png_bytep volatile pixels = nullptr;
  png_bytepp volatile pointers = nullptr;
  PackedDib* volatile dib = nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    std::fclose(file);
    std::free(pixels);
    std::free(pointers);
    QyDibFree(dib);
    // The hook's pointer is dropped on this path too, since an error in the middle of a row jumps
    // past the reset after the reading loop.
    g_pngProgress = nullptr;
    return nullptr;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  const int bitDepth = png_get_bit_depth(png, info), type = png_get_color_type(png, info);
  int outDepth = type == PNG_COLOR_TYPE_RGBA ? 32 : 24;
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) {
    png_color_16p colour = nullptr;
    png_get_tRNS(png, info, nullptr, nullptr, &colour);
    if (transparent && colour && (type == PNG_COLOR_TYPE_RGB || type == PNG_COLOR_TYPE_GRAY)) {
      // A 16-bit tRNS sample keeps its high byte, as the pixels do, so the colour still matches
      // them: 0x1234 becomes 0x12. At 8 bits, red 255, green 128 and blue 0 give 0xFF0080FF.
      auto byte = [bitDepth](png_uint_16 v) -> uint32_t { return bitDepth == 16 ? v >> 8 : v & 0xFF; };
      *transparent = type == PNG_COLOR_TYPE_RGB
                         ? 0xFF000000u | byte(colour->red) | byte(colour->green) << 8 | byte(colour->blue) << 16
                         : 0xFF000000u | byte(colour->gray) * 0x010101u;
    } else {
      png_set_tRNS_to_alpha(png);
    }
  }
  if (bitDepth != 16 && (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA)) png_set_gray_to_rgb(png);
  if (bitDepth == 16 && type == PNG_COLOR_TYPE_GRAY) {
    png_set_strip_16(png);
    outDepth = 8;
  }
  if (bitDepth == 16 && type == PNG_COLOR_TYPE_GRAY_ALPHA) {
    // Grey with alpha of 16 bits: its grey and alpha at 8 bits, as RGBA.
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    outDepth = 32;
  }
  // The transformations, this one included, must be requested before png_read_update_info. The
  // count is 7 for an interlaced file and 1 otherwise.
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // The row size after the transformations, which the buffers and the pixel step below depend on;
  // asked for before the update, it would still describe the file's own format.
  const size_t rowBytes = png_get_rowbytes(png, info);
  const bool deep = bitDepth == 16 && type != PNG_COLOR_TYPE_GRAY && type != PNG_COLOR_TYPE_GRAY_ALPHA;
  // A deep pixel has two bytes per channel and one is kept, so the depth is 4 bits per input byte:
  // 6 bytes of RGB give 24 and 8 bytes of RGBA give 32.
  if (deep) outDepth = static_cast<int>(4 * (rowBytes / width));
  // The claimed size against what the file can unpack to.
  const uint64_t fileBytes = OrvFileBytes(fileno(file));
  const uint64_t outBytes = static_cast<uint64_t>(QyDibStride(static_cast<uint64_t>(width) * outDepth)) * height;
  // The limit for a 1,000-byte file is 1,000 * 1032 + 4096 = 1,036,096 bytes. The last argument
  // adds the row buffer and the finished picture, since both are in memory together.
  if (OrvCheckPictureClaim(static_cast<uint64_t>(width) * height, static_cast<uint64_t>(rowBytes) * height, fileBytes * 1032 + 4096,
                           static_cast<uint64_t>(rowBytes) * height + outBytes))
    png_longjmp(png, 1);
  pixels = static_cast<png_bytep>(std::malloc(rowBytes * height));
  pointers = static_cast<png_bytepp>(std::malloc(sizeof(png_bytep) * height));
  if (!pixels || !pointers) png_longjmp(png, 1);
  // The rows lie in one block and all stay in memory, because each interlace pass adds pixels to
  // rows that earlier passes have begun.
  for (png_uint_32 y = 0; y < height; ++y) pointers[y] = pixels + rowBytes * y;
  const int colours = outDepth == 8 ? 256 : 0;
  dib = OrvAllocDib(static_cast<int>(width), static_cast<int>(height), outDepth, colours);
  if (!dib) png_longjmp(png, 1);
  // Clears the padding at the end of each row as well, which the conversion below does not write.
  std::memset(QyDibBits(dib), 0, outBytes);
  uint8_t* table = QyDibColorTable(dib);
  // A grey ramp for the 8-bit picture: entry i holds i, i, i, 0, so a pixel's value is its own
  // brightness.
  for (int i = 0; i < colours; ++i) table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = static_cast<uint8_t>(i), table[4 * i + 3] = 0;
  if (progress) {
    g_pngProgress = progress;
    g_pngCancelled = 0;
    g_pngHeight = height;
    g_pngPasses = passes;
    png_set_read_status_fn(png, PngRowDone);
    // Every pass goes over all rows with the same pointers. The flag is tested before each row, so
    // a cancel seen by PngRowDone stops the reading at the next one.
    for (int pass = 0; pass < passes && !g_pngCancelled; ++pass)
      for (png_uint_32 y = 0; y < height && !g_pngCancelled; ++y) png_read_row(png, pointers[y], nullptr);
    g_pngProgress = nullptr;
    if (g_pngCancelled) png_longjmp(png, 1);
  } else {
    png_read_image(png, pointers);
  }
  const uint32_t stride = QyDibHeaderStride(*dib);
  const size_t inPixel = rowBytes / width;
  const int outPixel = outDepth / 8;
  uint8_t* rows = QyDibBits(dib);
  for (png_uint_32 y = 0; y < height; ++y) {
    const uint8_t* in = pointers[y];
    uint8_t* out = rows + static_cast<size_t>(height - 1 - y) * stride;
    for (png_uint_32 x = 0; x < width; ++x, in += inPixel, out += outPixel) {
      if (deep) {
        // PNG stores 16-bit samples with the high byte first, so bytes 0, 2, 4 and 6 are the high
        // bytes of red, green, blue and alpha: a red of 0x1234 lies as 12 34 and gives 0x12.
        out[0] = in[4], out[1] = in[2], out[2] = in[0];
        if (outPixel == 4) out[3] = in[6];
      } else if (outPixel == 1) {
        out[0] = in[0];
      } else {
        out[0] = in[2], out[1] = in[1], out[2] = in[0];
        if (outPixel == 4) out[3] = in[3];
      }
    }
    if (Reports(progress, y, height)) break;  // the rows converted so far stay
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  std::free(pixels);
  std::free(pointers);
  return dib;
}
