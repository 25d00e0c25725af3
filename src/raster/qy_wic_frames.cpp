/*
 * Decodes the first picture of encoded bytes into a WicFrame: top-down rows padded like those of a
 * DIB, with format, palette and resolution. WicDecodeFrame clears the frame and picks the way:
 * PNG, JPEG and TIFF are read from memory, GIF, BMP and ICO through a scratch file and
 * FrameFromDib, HD Photo and HEIF through an outside program whose output comes back by the same
 * readers. Size and format must be set before MakeRows, which computes the row bytes from both.
 * After a failure the frame may be partly filled, so callers go by the result code.
 */
#include "raster/qy_wic_frames.h"

#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "foundation/qy_file.h"
#include "foundation/qy_temp_name.h"
#include "graphics/qy_gdi_lib.h"
#include "platform/plat_process.h"
#include "platform/plat_utf8.h"
#include "raster/orv_geotiff.h"
#include "raster/orv_image_gif.h"
#include "raster/jpeg_quiet_errors.h"
#include "raster/orv_picture_limits.h"

namespace {

// Turns pixels per metre into dots per inch: 3780 * 0.0254 = 96.012.
constexpr double kMetresPerInch = 0.0254;

// A decoded size no picture of this program can hold is refused before the
// rows are made.
bool SizeFits(WicFrame* frame, uint64_t width, uint64_t height) {
  // The frame keeps its size in ints, hence the upper limit. It also catches a negative width cast
  // to unsigned by FrameFromDib: -1 arrives as 0xFFFFFFFF.
  if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF) return false;
  frame->width = static_cast<int>(width);
  frame->height = static_cast<int>(height);
  return true;
}

// The bits of a row are multiplied in 64 bits and rounded up to the padded row: 10 pixels of 1 bit
// need 2 bytes and take 4.
uint32_t FrameStride(const WicFrame& frame) {
  return QyDibStride(static_cast<uint64_t>(frame.width) * WicFormatBits(frame.format));
}

// maxUnpacked bounds the rows by what the file can decode into, where the
// codec knows it.
bool MakeRows(WicFrame* frame, uint64_t maxUnpacked = kUnboundedUnpack) {
  const uint64_t bytes = static_cast<uint64_t>(FrameStride(*frame)) * frame->height;
  // The claim is judged before the allocation, so a small file with a huge header does not cost
  // the memory. Refusal and failed allocation both answer false.
  if (OrvCheckPictureClaim(static_cast<uint64_t>(frame->width) * frame->height, bytes, maxUnpacked, bytes)) return false;
  try {
    // Zero-filled, so the padding the decoders do not write has a fixed value.
    frame->pixels.assign(static_cast<size_t>(bytes), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// ---- PNG -------------------------------------------------------------------

struct ByteCursor {
  // A view of the caller's bytes, not a copy. `at` does not pass `size`, which keeps the
  // subtraction in PngReadBytes from wrapping.
  const uint8_t* data;
  size_t size;
  size_t at = 0;
};

void PngReadBytes(png_structp png, png_bytep out, png_size_t count) {
  auto* cursor = static_cast<ByteCursor*>(png_get_io_ptr(png));
  // png_error does not return: it ends in PngFail, which jumps back to DecodePngFrame.
  if (cursor->size - cursor->at < count) png_error(png, "short");
  std::memcpy(out, cursor->data + cursor->at, count);
  cursor->at += count;
}
// libpng requires that an error handler does not return, so this one jumps to the setjmp of
// DecodePngFrame.
void PngFail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
// Warnings are dropped and decoding goes on.
void PngQuiet(png_structp, png_const_charp) {}

// Only plain objects live in the frame that setjmp guards.
int DecodePngFrame(const uint8_t* data, size_t size, WicFrame* frame) {
  if (size < 8 || png_sig_cmp(data, 0, 8) != 0) return kWicCannotInitialise;
  ByteCursor cursor{data, size};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, PngQuiet);
  if (!png) return kWicNoCodec;
  png_infop info = png_create_info_struct(png);
  // Names the stage under way and is set ahead of each one, so an error raised anywhere inside
  // libpng returns the code of its stage. It is volatile because it changes after setjmp and is
  // read after the jump; an ordinary local could have lost its value.
  volatile int code = kWicCannotInitialise;
  // Every failure from here on lands in this branch, which frees the reader; later steps therefore
  // jump instead of returning.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return code;
  }
  png_set_read_fn(png, &cursor, PngReadBytes);
  png_read_info(png, info);
  const int type = png_get_color_type(png, info), depth = png_get_bit_depth(png, info);
  if (!SizeFits(frame, png_get_image_width(png, info), png_get_image_height(png, info))) {
    code = kWicNoSize;
    png_longjmp(png, 1);
  }
  code = kWicFormatRefused;
  if (type == PNG_COLOR_TYPE_PALETTE) {
    // Palette pixels stay packed at their own depth, so the rows are copied without being widened.
    frame->format = depth == 8 ? WicPixelFormat::k8Indexed : depth == 4 ? WicPixelFormat::k4Indexed
                    : depth == 2 ? WicPixelFormat::k2Indexed : WicPixelFormat::k1Indexed;
    png_colorp colours = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &colours, &count);
    png_bytep alpha = nullptr;
    int alphaCount = 0;
    png_get_tRNS(png, info, &alpha, &alphaCount, nullptr);
    for (int i = 0; i < count; ++i) {
      // The transparency list may be shorter than the palette, and colours beyond its end are
      // opaque. With three colours and one transparency value of 0, the first entry gets alpha 0
      // and the others 255.
      const uint32_t a = alpha && i < alphaCount ? alpha[i] : 255;
      frame->palette.push_back(a << 24 | uint32_t{colours[i].red} << 16 | uint32_t{colours[i].green} << 8 |
                               colours[i].blue);
    }
  } else if (depth == 8 && type == PNG_COLOR_TYPE_RGB) {
    frame->format = WicPixelFormat::k24Rgb;
  } else if (depth == 8 && type == PNG_COLOR_TYPE_RGB_ALPHA) {
    frame->format = WicPixelFormat::k32Rgba;
  } else {
    png_longjmp(png, 1);  // grey, grey with alpha and 16-bit samples
  }
  png_uint_32 xRes = 0, yRes = 0;
  int unit = 0;
  // Without the metre unit the two numbers give only the shape of a pixel, so the resolution is
  // left unset.
  if (png_get_pHYs(png, info, &xRes, &yRes, &unit) && unit == PNG_RESOLUTION_METER) {
    frame->dpiX = xRes * kMetresPerInch;
    frame->dpiY = yRes * kMetresPerInch;
  }
  code = kWicNoMemory;
  if (!MakeRows(frame)) png_longjmp(png, 1);
  code = kWicCopyFailed;
  // Has to be called before png_read_update_info. An interlaced picture needs seven passes, any
  // other one.
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const uint32_t stride = FrameStride(*frame);
  // Each pass goes over all rows again and adds its pixels to those already there, so the same row
  // memory must be handed in every time.
  for (int pass = 0; pass < passes; ++pass)
    for (int y = 0; y < frame->height; ++y) png_read_row(png, frame->pixels.data() + static_cast<size_t>(y) * stride, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return kWicOk;
}

// ---- JPEG ------------------------------------------------------------------

int DecodeJpegFrame(const uint8_t* data, size_t size, WicFrame* frame) {
  // Without the start marker the bytes are refused before libjpeg is set up.
  if (size < 3 || data[0] != 0xFF || data[1] != 0xD8) return kWicCannotInitialise;
  jpeg_decompress_struct codec;
  JpegFail fail;
  // The error handler and the jump target must stand before jpeg_create_decompress, which can
  // already raise an error.
  codec.err = QuietJpegErrors(&fail);
  // The same scheme as in DecodePngFrame: the stage's code is set first, and libjpeg errors as
  // well as refusals made here jump to the one place that cleans up.
  volatile int code = kWicCannotInitialise;
  if (setjmp(fail.jump)) {
    jpeg_destroy_decompress(&codec);
    return code;
  }
  jpeg_create_decompress(&codec);
  jpeg_mem_src(&codec, data, static_cast<unsigned long>(size));
  jpeg_read_header(&codec, TRUE);
  if (!SizeFits(frame, codec.image_width, codec.image_height)) {
    code = kWicNoSize;
    longjmp(fail.jump, 1);
  }
  code = kWicFormatRefused;
  if (codec.num_components == 3) {
    // The output colours are chosen between reading the header, which sets defaults, and starting
    // the decoder, which fixes them. libjpeg then converts from YCbCr or YCCK itself.
    codec.out_color_space = JCS_RGB;
    frame->format = WicPixelFormat::k24Rgb;
  } else if (codec.num_components == 4) {
    codec.out_color_space = JCS_CMYK;
    frame->format = WicPixelFormat::k32Cmyk;
  } else {
    longjmp(fail.jump, 1);  // grey
  }
  // Density unit 0 gives only a pixel shape and is passed over. Unit 2 counts per centimetre: 118
  // becomes 118 * 2.54 = 299.72 dpi.
  if (codec.saw_JFIF_marker && codec.X_density > 0 && codec.density_unit != 0) {
    const double perInch = codec.density_unit == 2 ? 2.54 : 1.0;
    frame->dpiX = codec.X_density * perInch;
    frame->dpiY = codec.Y_density * perInch;
  }
  code = kWicNoMemory;
  if (!MakeRows(frame)) longjmp(fail.jump, 1);
  code = kWicCopyFailed;
  jpeg_start_decompress(&codec);
  const uint32_t stride = FrameStride(*frame);
  // Adobe's CMYK files hold their inks inverted.
  const bool inverted = frame->format == WicPixelFormat::k32Cmyk && codec.saw_Adobe_marker;
  while (codec.output_scanline < codec.output_height) {
    // jpeg_read_scanlines advances output_scanline, so the row address is worked out anew on each
    // turn.
    JSAMPROW row = frame->pixels.data() + static_cast<size_t>(codec.output_scanline) * stride;
    jpeg_read_scanlines(&codec, &row, 1);
    if (inverted)
      for (int i = 0; i < 4 * frame->width; ++i) row[i] = static_cast<JSAMPLE>(255 - row[i]);
  }
  jpeg_finish_decompress(&codec);
  jpeg_destroy_decompress(&codec);
  return kWicOk;
}

// ---- TIFF ------------------------------------------------------------------

struct TiffMemory {
  // A read-only file over the caller's bytes, for the callbacks of libtiff. TiffSeek does not
  // check the position, so `at` may lie beyond `size`; TiffRead deals with that.
  const uint8_t* data;
  toff_t size;
  toff_t at = 0;
};
tmsize_t TiffRead(thandle_t h, void* out, tmsize_t count) {
  auto* m = static_cast<TiffMemory*>(h);
  // Gives what is left, and nothing at or past the end: at position 90 of 100, a request for 20
  // bytes gets 10.
  const toff_t n = std::min<toff_t>(static_cast<toff_t>(count), m->at < m->size ? m->size - m->at : 0);
  std::memcpy(out, m->data + m->at, static_cast<size_t>(n));
  m->at += n;
  return static_cast<tmsize_t>(n);
}
// Answers that nothing was written; the file is opened only for reading.
tmsize_t TiffWrite(thandle_t, void*, tmsize_t) { return 0; }
toff_t TiffSeek(thandle_t h, toff_t offset, int whence) {
  auto* m = static_cast<TiffMemory*>(h);
  const toff_t base = whence == SEEK_CUR ? m->at : whence == SEEK_END ? m->size : 0;
  m->at = base + offset;
  return m->at;
}
// Nothing to release, as the bytes belong to the caller.
int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t h) { return static_cast<TiffMemory*>(h)->size; }
// Answering 0 says there is no mapping, so libtiff fetches its data through TiffRead.
int TiffMap(thandle_t, void**, toff_t*) { return 0; }
void TiffUnmap(thandle_t, void*, toff_t) {}
void TiffQuiet(const char*, const char*, va_list) {}

// The raw contiguous rows of the first directory, strips or tiles.
bool ReadTiffRows(TIFF* tiff, WicFrame* frame, uint32_t rowBytes) {
  // Copies samples as libtiff unpacks them, without colour conversion, so it serves only layouts
  // whose bytes already match the frame's format. rowBytes is the used part of a row, stride the
  // padded one.
  const uint32_t stride = FrameStride(*frame);
  const uint32_t height = static_cast<uint32_t>(frame->height);
  if (TIFFIsTiled(tiff)) {
    uint32_t tileWidth = 0, tileLength = 0;
    TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileLength);
    const tmsize_t tileBytes = TIFFTileSize(tiff);
    const uint64_t tileRow = TIFFTileRowSize64(tiff);
    if (tileWidth == 0 || tileLength == 0 || tileBytes <= 0) return false;
    // One buffer serves all tiles. Tiles at the right and lower edge are stored at full size, so
    // the buffer is filled whole and only the part inside the picture is copied.
    std::vector<uint8_t> tile(static_cast<size_t>(tileBytes));
    const uint32_t bitsPerPixel = static_cast<uint32_t>(WicFormatBits(frame->format));
    for (uint32_t ty = 0; ty < height; ty += tileLength)
      for (uint32_t tx = 0; tx < static_cast<uint32_t>(frame->width); tx += tileWidth) {
        if (TIFFReadTile(tiff, tile.data(), tx, ty, 0, 0) < 0) return false;
        const uint64_t at = uint64_t{tx} * bitsPerPixel / 8;
        // With 300 pixels of 24 bits (900 bytes) and tiles 256 wide (768 bytes), the second tile
        // starts at byte 768 and gives only 132 bytes.
        const size_t bytes = static_cast<size_t>(std::min<uint64_t>(tileRow, rowBytes - at));
        // Rows of the last tiles below the picture are left out, as the frame has no place for
        // them.
        for (uint32_t r = 0; r < tileLength && ty + r < height; ++r)
          std::memcpy(frame->pixels.data() + static_cast<size_t>(ty + r) * stride + at, tile.data() + r * tileRow, bytes);
      }
    return true;
  }
  std::vector<uint8_t> line(static_cast<size_t>(TIFFScanlineSize64(tiff)) + 16);
  // Rows are asked for in rising order, since a compressed strip can only be unpacked from its
  // start.
  for (uint32_t y = 0; y < height; ++y) {
    if (TIFFReadScanline(tiff, line.data(), y, 0) < 0) return false;
    std::memcpy(frame->pixels.data() + static_cast<size_t>(y) * stride, line.data(), rowBytes);
  }
  return true;
}

int DecodeTiffFrame(const uint8_t* data, size_t size, WicFrame* frame) {
  // Either byte order mark will do. HD Photo also begins with "II", so opening the file, not this
  // test, decides whether it is a TIFF.
  if (size < 8 || !((data[0] == 'I' && data[1] == 'I') || (data[0] == 'M' && data[1] == 'M')))
    return kWicCannotInitialise;
  // These handlers are global to libtiff, so the silence also holds for other users of the library
  // in the program.
  TIFFSetErrorHandler(TiffQuiet);
  TIFFSetWarningHandler(TiffQuiet);
  RegisterGeoTiffTags();
  // Declared before `tiff`, so it is destroyed after it and the callbacks still find it while the
  // file closes.
  TiffMemory memory{data, static_cast<toff_t>(size)};
  TiffPtr tiff(TIFFClientOpen("memory", "rm", &memory, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize, TiffMap,
                              TiffUnmap));
  if (!tiff) return kWicCannotInitialise;
  TIFF* t = tiff.get();
  uint32_t width = 0, height = 0;
  uint16_t bits = 1, samples = 1, photometric = PHOTOMETRIC_MINISWHITE, planar = PLANARCONFIG_CONTIG;
  uint16_t format = SAMPLEFORMAT_UINT, compression = COMPRESSION_NONE, inkSet = INKSET_CMYK;
  if (!TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(t, TIFFTAG_IMAGELENGTH, &height) ||
      !SizeFits(frame, width, height))
    return kWicNoSize;
  // The defaulted calls supply the standard's value for a missing tag, such as 1 bit and 1 sample.
  // The photometric tag has no default, so a file without it ends with kWicNoFormat.
  TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLEFORMAT, &format);
  TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &compression);
  TIFFGetFieldDefaulted(t, TIFFTAG_INKSET, &inkSet);
  if (!TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric)) return kWicNoFormat;
  // A scheme this libtiff cannot decode is refused before the rows are made.
  if (!TIFFIsCODECConfigured(compression)) return kWicFormatRefused;
  uint16_t extraCount = 0;
  uint16_t* extra = nullptr;
  TIFFGetField(t, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
  // Associated alpha means colours already multiplied by it, a form the frame cannot express, so
  // such pictures are refused below.
  const bool associated = extraCount > 0 && extra && extra[0] == EXTRASAMPLE_ASSOCALPHA;
  // With separate planes a raw row would hold a single channel, so planar files pass only when
  // they have one sample.
  const bool contiguous8 = bits == 8 && format == SAMPLEFORMAT_UINT && (planar == PLANARCONFIG_CONTIG || samples == 1);
  // Pixels the decoder turns into colour itself (subsampled or JPEG-coded
  // YCbCr, Lab and the like) come as blue, green, red.
  bool rgbaInterface = false;
  if (photometric == PHOTOMETRIC_PALETTE && samples == 1 && (bits == 1 || bits == 2 || bits == 4 || bits == 8)) {
    frame->format = bits == 8 ? WicPixelFormat::k8Indexed : bits == 4 ? WicPixelFormat::k4Indexed
                    : bits == 2 ? WicPixelFormat::k2Indexed : WicPixelFormat::k1Indexed;
    uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (TIFFGetField(t, TIFFTAG_COLORMAP, &red, &green, &blue) && red && green && blue) {
      // Colour map entries have 16 bits and the high byte is kept: 0x80FF becomes 0x80. A 4-bit
      // picture takes 1 << 4 = 16 entries; without a colour map the palette stays empty.
      for (int i = 0; i < 1 << bits; ++i)
        frame->palette.push_back(0xFF000000u | uint32_t{static_cast<uint8_t>(red[i] >> 8)} << 16 |
                                 uint32_t{static_cast<uint8_t>(green[i] >> 8)} << 8 | static_cast<uint8_t>(blue[i] >> 8));
    }
  } else if (photometric == PHOTOMETRIC_RGB && contiguous8 && samples == 3) {
    frame->format = WicPixelFormat::k24Rgb;
  } else if (photometric == PHOTOMETRIC_RGB && contiguous8 && samples == 4 && !associated) {
    frame->format = WicPixelFormat::k32Rgba;
  } else if (photometric == PHOTOMETRIC_SEPARATED && contiguous8 && samples == 4 && inkSet == INKSET_CMYK) {
    frame->format = WicPixelFormat::k32Cmyk;
  } else if ((photometric == PHOTOMETRIC_YCBCR || photometric >= PHOTOMETRIC_CIELAB) && bits == 8 &&
             format == SAMPLEFORMAT_UINT) {
    frame->format = WicPixelFormat::k24Bgr;
    rgbaInterface = true;
  } else {
    return kWicFormatRefused;  // grey, bilevel, deep, floating point, premultiplied
  }
  float xRes = 0, yRes = 0;
  uint16_t unit = RESUNIT_INCH;
  TIFFGetFieldDefaulted(t, TIFFTAG_RESOLUTIONUNIT, &unit);
  // A file with only a horizontal resolution uses it for both directions. For centimetres, 118.11
  // gives 300 dpi.
  if (TIFFGetField(t, TIFFTAG_XRESOLUTION, &xRes) && xRes > 0 && unit != RESUNIT_NONE) {
    if (!TIFFGetField(t, TIFFTAG_YRESOLUTION, &yRes) || yRes <= 0) yRes = xRes;
    const double perInch = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
    frame->dpiX = xRes * perInch;
    frame->dpiY = yRes * perInch;
  }
  // The rows cannot hold more than the file's strips decode into: stored
  // as they are, four times the file (rows of one byte padded to a word);
  // through a codec, no more than 4096 times (LZW's longest string for a
  // code, deflate's ratio well below it). A header that claims a larger
  // picture is refused before its rows are made.
  const uint64_t ratio = compression == COMPRESSION_NONE ? 4 : 4096;
  // The added 65536 bytes leave room for small files: 1000 uncompressed bytes may claim up to
  // 69536 bytes of rows. A refused claim is reported like missing memory.
  if (!MakeRows(frame, static_cast<uint64_t>(size) * ratio + 65536)) return kWicNoMemory;
  if (!rgbaInterface) {
    // Rounded up to whole bytes: 10 pixels of 1 bit use 2.
    const uint32_t rowBytes = static_cast<uint32_t>((uint64_t{width} * WicFormatBits(frame->format) + 7) / 8);
    return ReadTiffRows(t, frame, rowBytes) ? kWicOk : kWicCopyFailed;
  }
  std::vector<uint32_t> raster;
  try {
    // The converted picture needs four bytes a pixel on top of the frame's rows.
    raster.resize(static_cast<size_t>(width) * height);
  } catch (const std::bad_alloc&) {
    return kWicNoMemory;
  }
  // Asks for the top row first, the order a frame keeps; the last argument, 0, lets libtiff carry
  // on past damaged data.
  if (!TIFFReadRGBAImageOriented(t, width, height, raster.data(), ORIENTATION_TOPLEFT, 0)) return kWicCopyFailed;
  const uint32_t stride = FrameStride(*frame);
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* out = frame->pixels.data() + static_cast<size_t>(y) * stride;
    for (uint32_t x = 0; x < width; ++x, out += 3) {
      const uint32_t p = raster[static_cast<size_t>(y) * width + x];
      // The macros pick the channels out of the packed pixel; its alpha is dropped because the
      // frame has 24 bits.
      out[0] = static_cast<uint8_t>(TIFFGetB(p)), out[1] = static_cast<uint8_t>(TIFFGetG(p));
      out[2] = static_cast<uint8_t>(TIFFGetR(p));
    }
  }
  return kWicOk;
}

// ---- GIF, ICO and BMP: through the program's readers of files ---------------

// The picture the reader makes of the bytes, put into a scratch file first.
template <typename Reader>
PackedDib* ReadThroughFile(const uint8_t* data, size_t size, const char16_t* ext, Reader reader) {
  const std::u16string path = QyMakeUniquePath(u"wic", ext);
  if (path.empty()) return nullptr;
  PackedDib* dib = nullptr;
  if (FILE* out = std::fopen(plat::ToUtf8(path).c_str(), "wb")) {
    // The reader runs only when all bytes were written and the close, which flushes them,
    // succeeded. The file is deleted after the reader returns, so a reader must not keep the path
    // for later.
    const bool written = std::fwrite(data, 1, size, out) == size;
    if (std::fclose(out) == 0 && written) dib = reader(path);
  }
  QyDeleteFile(path, 0);
  return dib;
}

// Takes ownership of the block and frees it on every way out. Null is accepted and answers
// kWicCannotInitialise, which is how a failed reader is reported.
int FrameFromDib(PackedDib* dib, WicFrame* frame) {
  std::unique_ptr<PackedDib, void (*)(PackedDib*)> owned(dib, QyDibFree);
  if (!dib || !SizeFits(frame, static_cast<uint32_t>(dib->biWidth), static_cast<uint32_t>(std::abs(dib->biHeight))))
    return kWicCannotInitialise;
  switch (dib->biBitCount) {
    case 1: frame->format = WicPixelFormat::k1Indexed; break;
    case 2: frame->format = WicPixelFormat::k2Indexed; break;
    case 4: frame->format = WicPixelFormat::k4Indexed; break;
    case 8: frame->format = WicPixelFormat::k8Indexed; break;
    case 24: frame->format = WicPixelFormat::k24Bgr; break;
    // With bit fields the place of the channels would have to be worked out from masks, so only
    // plain 32-bit rows are taken.
    case 32: frame->format = dib->biCompression == 0 ? WicPixelFormat::k32Bgra : WicPixelFormat::kOther; break;
    default: frame->format = WicPixelFormat::kOther;  // 16 bits: 5-5-5 and bit fields
  }
  if (frame->format == WicPixelFormat::kOther) return kWicFormatRefused;
  const uint8_t* table = QyDibColorTable(dib);
  // The table holds blue, green, red and a fourth byte that is ignored; each entry is made opaque.
  // A biClrUsed of 0 leaves the palette empty.
  for (uint32_t i = 0; i < dib->biClrUsed && i < 256 && dib->biBitCount <= 8; ++i)
    frame->palette.push_back(0xFF000000u | uint32_t{table[4 * i + 2]} << 16 | uint32_t{table[4 * i + 1]} << 8 |
                             table[4 * i]);
  if (dib->biXPelsPerMeter > 0) frame->dpiX = dib->biXPelsPerMeter * kMetresPerInch;
  if (dib->biYPelsPerMeter > 0) frame->dpiY = dib->biYPelsPerMeter * kMetresPerInch;
  if (!MakeRows(frame)) return kWicNoMemory;
  const uint32_t stride = FrameStride(*frame);
  const uint8_t* rows = QyDibBits(dib);
  // Turns bottom-up rows into top-down ones. Width and depth are those of the block, so one stride
  // fits both sides.
  for (int y = 0; y < frame->height; ++y)
    std::memcpy(frame->pixels.data() + static_cast<size_t>(y) * stride,
                rows + static_cast<size_t>(frame->height - 1 - y) * stride, stride);
  return kWicOk;
}

// Compares the opening bytes, the size always first so that nothing is read past the end. PNG,
// JPEG and TIFF get false because their decoders test their own signatures.
bool LooksLike(QyWicCodec codec, const uint8_t* data, size_t size) {
  switch (codec) {
    // JPEG XR (HD Photo): "II" and 0xBC; HEIF: a file-type box first.
    case QyWicCodec::kHdp: return size >= 8 && data[0] == 'I' && data[1] == 'I' && data[2] == 0xBC;
    // The first four bytes hold the length of the box, so its name starts at byte 4.
    case QyWicCodec::kHeic: return size >= 12 && std::memcmp(data + 4, "ftyp", 4) == 0;
    case QyWicCodec::kGif: return size >= 6 && std::memcmp(data, "GIF8", 4) == 0;
    case QyWicCodec::kBmp: return size >= 14 && data[0] == 'B' && data[1] == 'M';
    case QyWicCodec::kIco: return size >= 6 && data[0] == 0 && data[1] == 0 && data[2] == 1 && data[3] == 0;
    default: return false;
  }
}

constexpr int kCodecProgramMs = 60000;  // a codec program that runs longer is ended

// HD Photo and HEIF through the decoder programs of their Debian packages
// (JxrDecApp of libjxr-tools, heif-convert of libheif-examples): the bytes
// go into a temporary file, the program writes a BMP (HD Photo) or PNG
// (HEIF) of the first picture, which the readers here take. Without the
// program: no codec.
int DecodeThroughProgram(QyWicCodec codec, const uint8_t* data, size_t size, WicFrame* frame) {
  const bool hdp = codec == QyWicCodec::kHdp;
  const std::string program = plat::FindProgram(hdp ? "JxrDecApp" : "heif-convert");
  // The program is looked for before the bytes are examined, so without it the answer is
  // kWicNoCodec even for data of another kind.
  if (program.empty()) return kWicNoCodec;
  if (!LooksLike(codec, data, size)) return kWicCannotInitialise;
  const std::u16string output = QyMakeUniquePath(u"wic", hdp ? u".bmp" : u".png");
  if (output.empty()) return kWicCannotInitialise;
  // Stands when the program fails or leaves no output; only a reader that got a picture replaces
  // it.
  int answer = kWicFrameFailed;
  // The result travels through `answer` and `frame`, which the function captures. It returns null
  // each time, so ReadThroughFile serves only to write the input file and delete it.
  ReadThroughFile(data, size, hdp ? u".hdp" : u".heic", [&](const std::u16string& input) -> PackedDib* {
    if (!WicRunCodecProgram(hdp ? std::vector<std::string>{program, "-i", plat::ToUtf8(input), "-o", plat::ToUtf8(output)}
                                : std::vector<std::string>{program, plat::ToUtf8(input), plat::ToUtf8(output)}))
      return nullptr;
    bool opened = false;
    const std::vector<uint8_t> picture = OrvReadWholeFile(output, &opened);
    // For HD Photo this only makes sure that there is output, since the drawing layer reads the
    // file again by its path. For HEIF these bytes are what gets decoded, and a grey or 16-bit PNG
    // is refused there.
    if (picture.empty()) return nullptr;
    if (hdp) {
      PackedDib* read = nullptr;
      QyGdiLib::Instance()->LoadImageAsDib(output.c_str(), &read);
      answer = FrameFromDib(read, frame);
    } else {
      answer = DecodePngFrame(picture.data(), picture.size(), frame);
    }
    return nullptr;
  });
  QyDeleteFile(output, 0);
  return answer;
}

}  // namespace

// Runs a codec program to its end and answers true only when it started, kept within the time and
// left with exit code 0. The encoders use it as well, so a changed limit affects both directions.
bool WicRunCodecProgram(const std::vector<std::string>& argv) {
  plat::ProcessRun run;
  run.argv = argv;
  run.capture = true;
  run.wait = true;
  run.timeoutMs = kCodecProgramMs;
  // 60000 ms of waiting correspond to 60 seconds of processor time.
  run.limits.cpuSeconds = kCodecProgramMs / 1000;
  // Bounds the file a program may write to 1 MiB above the picture limit, so that a small input
  // cannot fill the disk.
  run.limits.fileSizeBytes = OrvPictureMemoryLimit() + (1u << 20);
  const plat::ProcessResult ran = plat::RunProcess(run);
  return ran.started && !ran.timedOut && ran.exitCode == 0;
}

int WicFormatBits(WicPixelFormat format) {
  switch (format) {
    case WicPixelFormat::k24Bgr:
    case WicPixelFormat::k24Rgb: return 24;
    case WicPixelFormat::k32Cmyk:
    case WicPixelFormat::k32Rgba:
    case WicPixelFormat::k32Bgr:
    case WicPixelFormat::k32Bgra: return 32;
    case WicPixelFormat::k8Indexed: return 8;
    case WicPixelFormat::k4Indexed: return 4;
    case WicPixelFormat::k2Indexed: return 2;
    case WicPixelFormat::k1Indexed: return 1;
    // No bits means no usable row size, so a decoder must refuse kOther before it calls MakeRows,
    // as FrameFromDib does.
    case WicPixelFormat::kOther: return 0;
  }
  return 0;
}

// Clears the frame first, so that a palette or resolution from an earlier attempt does not show up
// in this one, then sends the bytes to the decoder of the codec. kNone answers kWicNoCodec.
int WicDecodeFrame(QyWicCodec codec, const uint8_t* data, size_t size, WicFrame* frame) {
  *frame = WicFrame{};
  switch (codec) {
    case QyWicCodec::kPng: return DecodePngFrame(data, size, frame);
    case QyWicCodec::kJpeg: return DecodeJpegFrame(data, size, frame);
    case QyWicCodec::kTiff: return DecodeTiffFrame(data, size, frame);
    case QyWicCodec::kGif:
    case QyWicCodec::kBmp:
    case QyWicCodec::kIco: break;
    case QyWicCodec::kHdp:
    case QyWicCodec::kHeic: return DecodeThroughProgram(codec, data, size, frame);
    default: return kWicNoCodec;
  }
  // The three remaining formats are tested before anything is written to disk, which keeps failed
  // guesses cheap when every decoder is tried in turn.
  if (!LooksLike(codec, data, size)) return kWicCannotInitialise;
  PackedDib* dib = nullptr;
  if (codec == QyWicCodec::kGif) {
    dib = ReadThroughFile(data, size, u".gif", [](const std::u16string& path) { return GifReadDib(path, nullptr); });
  } else {
    // BMP and ICO through the image readers of the drawing layer.
    dib = ReadThroughFile(data, size, codec == QyWicCodec::kBmp ? u".bmp" : u".ico", [](const std::u16string& path) {
      PackedDib* read = nullptr;
      QyGdiLib::Instance()->LoadImageAsDib(path.c_str(), &read);
      return read;
    });
  }
  // A reader that failed has left dib null, which FrameFromDib turns into an error code.
  return FrameFromDib(dib, frame);
}
