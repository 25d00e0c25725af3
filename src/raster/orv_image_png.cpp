/*
 * Reads PNG data from a path or from memory into a bottom-up DIB, and writes DIBs as PNG, through
 * libpng. Both readers hand a FILE to PngReadFrom, which owns the libpng structures and lets
 * ReadPngInto do the work under setjmp. Errors from libpng and the reader's own refusals leave by
 * the same jump, so whatever must be released is kept in PngReadState and not in locals. On the
 * way out, PngWriteImage settles the depth and the file before WritePng sets up a jump point of
 * its own.
 */
#include "raster/orv_image_png.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/orv_error_codes.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image.h"
#include "raster/orv_picture_limits.h"

namespace {

struct FileCloser {
  void operator()(FILE* file) const {
    if (file) std::fclose(file);
  }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

FILE* OpenPath(const std::u16string& path, const char* mode) { return std::fopen(plat::ToUtf8(path).c_str(), mode); }

// libpng reports errors by longjmp; these keep it quiet.
void OnPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnPngWarning(png_structp, png_const_charp) {}

}  // namespace

namespace {

// Everything the reader keeps while libpng may longjmp out of it: plain data
// only, so that a jump skips no destructor; the caller releases what it holds.
struct PngReadState {
  png_structp png = nullptr;
  png_infop info = nullptr;
  FILE* file = nullptr;
  uint64_t fileSize = 0;
  // Belongs to PngReadFrom, which frees it on failure and gives it to the caller on success.
  PackedDib* dib = nullptr;
  png_bytep* rows = nullptr;  // from malloc
  uint8_t table[1024] = {};   // blue, green, red, 0
  PngReadResult found;
  // Stays 0 when libpng itself gave up; only Refuse sets a code.
  int error = 0;
};

// Fails the read with a code through libpng's own jump.
[[noreturn]] void Refuse(PngReadState* s, int code) {
  // The code is stored before the jump, which does not come back. Valid only while ReadPngInto is
  // running, since its setjmp is the landing place.
  s->error = code;
  png_longjmp(s->png, 1);
}

// Reads the file into s->dib; 0 when libpng or a check refused it. No C++
// object with a destructor may live in this frame (see PngReadState).
int ReadPngInto(PngReadState* s) {
  // Must come before the first libpng call that can fail. Locals changed after this point are
  // unreliable once a jump lands here, so results go through s.
  if (setjmp(png_jmpbuf(s->png))) return 0;
  png_structp png = s->png;
  png_infop info = s->info;
  // The size checks below bound every picture; libpng's own cap would answer
  // without a code.
  png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
  png_init_io(png, s->file);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  const int type = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);
  // The filtered rows as stored, before any transformation; deflate unpacks
  // at most 1032 bytes from one.
  const uint64_t storedRows = (static_cast<uint64_t>(png_get_rowbytes(png, info)) + 1) * height;
  // The division tests for overflow before multiplying; a file too large for the product gets no
  // bound instead of a wrapped one.
  const uint64_t maxUnpacked = s->fileSize > UINT64_MAX / 1032 ? kUnboundedUnpack : s->fileSize * 1032 + 4096;

  int bits = 24;
  int colours = 0;
  // This only requests the change; depth keeps the stored value 16, which the transparency code
  // below relies on.
  if (depth == 16) png_set_strip_16(png);
  if (type == PNG_COLOR_TYPE_PALETTE) {
    bits = depth;
    png_colorp palette = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &palette, &count);
    // The table has room for every index the depth allows; colours the file doesn't list stay
    // black.
    colours = 1 << bits;
    for (int i = 0; i < count && i < colours; ++i) {
      s->table[4 * i] = palette[i].blue;
      s->table[4 * i + 1] = palette[i].green;
      s->table[4 * i + 2] = palette[i].red;
    }
    png_bytep alpha = nullptr;
    int alphaCount = 0;
    if (png_get_tRNS(png, info, &alpha, &alphaCount, nullptr) && alpha) {
      for (int i = 0; i < alphaCount && i < count; ++i) {
        // The result has room for one transparent colour, so the first entry of alpha 0 supplies
        // it. Partly transparent entries are passed over.
        if (alpha[i] == 0) {
          s->found.transparent = 1;
          s->found.transparentColor =
              palette[i].red | palette[i].green << 8 | static_cast<uint32_t>(palette[i].blue) << 16;
          break;
        }
      }
    }
  } else if (type == PNG_COLOR_TYPE_GRAY) {
    if (depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    bits = 8;
    colours = 256;
    // With an even grey ramp as the table, each sample serves directly as its index.
    for (int i = 0; i < 256; ++i) s->table[4 * i] = s->table[4 * i + 1] = s->table[4 * i + 2] = static_cast<uint8_t>(i);
    png_color_16p colour = nullptr;
    if (png_get_tRNS(png, info, nullptr, nullptr, &colour) && colour) {
      int grey = colour->gray;
      // The transparent grey is given at the stored depth and must be scaled like the samples: 5
      // at 4 bits becomes 5 * 255 / 15 = 85, and 0x8000 at 16 bits becomes 0x80.
      if (depth == 16) grey >>= 8;
      else if (depth < 8) grey = grey * 255 / ((1 << depth) - 1);
      s->found.transparent = 1;
      s->found.transparentColor = grey | grey << 8 | static_cast<uint32_t>(grey) << 16;
    }
  } else if (type == PNG_COLOR_TYPE_RGB) {
    bits = 24;
    png_color_16p colour = nullptr;
    if (png_get_tRNS(png, info, nullptr, nullptr, &colour) && colour) {
      // Keeps the high byte, as the 16-bit stripping does to the pixels, so the colour still
      // matches them.
      const int shift = depth == 16 ? 8 : 0;
      s->found.transparent = 1;
      s->found.transparentColor = (colour->red >> shift) | (colour->green >> shift) << 8 |
                                  static_cast<uint32_t>(colour->blue >> shift) << 16;
    }
    // The DIB wants blue first, while PNG stores red first.
    png_set_bgr(png);
  } else {
    // Grey with alpha and RGB with alpha: 32 bits, blue, green, red, alpha.
    if (type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    bits = 32;
    png_set_bgr(png);
  }
  png_uint_32 xRes = 0, yRes = 0;
  int unit = 0;
  int32_t xPels = 0, yPels = 0;
  if (png_get_pHYs(png, info, &xRes, &yRes, &unit)) {
    if (unit == PNG_RESOLUTION_METER) {
      s->found.resolution = OrvPelsPerMetreToDpi(xRes);
      // The header fields are signed, so larger densities are held at the largest positive value.
      xPels = static_cast<int32_t>(std::min<png_uint_32>(xRes, 0x7FFFFFFF));
      yPels = static_cast<int32_t>(std::min<png_uint_32>(yRes, 0x7FFFFFFF));
    } else if (xRes > 0) {
      // Unit 0 carries dots per inch in the files this program writes.
      s->found.resolution = OrvClampDpi(xRes);
      xPels = OrvDpiToPelsPerMetre(s->found.resolution);
      yPels = OrvDpiToPelsPerMetre(OrvClampDpi(yRes));
    }
  }
  // Counts the row pointers as well as the DIB, since both are allocated for the picture.
  const uint64_t memory = OrvDibBytesFor(width, height, bits, colours) + sizeof(png_bytep) * uint64_t{height};
  // The claim is checked before anything is allocated from the file's width and height.
  if (const int code = OrvCheckPictureClaim(static_cast<uint64_t>(width) * height, storedRows, maxUnpacked, memory)) Refuse(s, code);
  // Must follow all the transformation requests; afterwards png_get_rowbytes gives the length of a
  // converted row, which the check below needs.
  png_read_update_info(png, info);
  s->dib = OrvAllocDib(static_cast<int>(width), static_cast<int>(height), bits, colours);
  if (!s->dib) Refuse(s, kOrvErrorNoMemory);
  if (colours) std::memcpy(QyDibColorTable(s->dib), s->table, 4 * static_cast<size_t>(colours));
  s->dib->biXPelsPerMeter = xPels;
  s->dib->biYPelsPerMeter = yPels;
  const uint32_t stride = QyDibHeaderStride(*s->dib);
  // libpng writes full rows straight into the DIB, so a converted row must not be longer than a
  // DIB row.
  if (png_get_rowbytes(png, info) > stride) Refuse(s, kOrvErrorMalformed);
  s->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
  if (!s->rows) Refuse(s, kOrvErrorNoMemory);
  uint8_t* bitsStart = QyDibBits(s->dib);
  // The pointers run backwards so that the picture lands bottom-up: with 3 rows, PNG row 0 goes to
  // stored row 2.
  for (png_uint_32 y = 0; y < height; ++y) s->rows[y] = bitsStart + static_cast<size_t>(height - 1 - y) * stride;
  png_read_image(png, s->rows);
  // Reads on to the end of the file, so an error after the pixels also refuses the picture.
  png_read_end(png, nullptr);
  return 1;
}

}  // namespace

namespace {

// Does not close the file. On failure only the error code goes into the result, so no half-read
// transparency or resolution gets out.
PackedDib* PngReadFrom(FILE* file, uint64_t fileSize, PngReadResult* result) {
  PngReadState state;
  state.file = file;
  state.fileSize = fileSize;
  state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
  if (state.png) state.info = png_create_info_struct(state.png);
  const int read = state.info ? ReadPngInto(&state) : 0;
  if (state.png) png_destroy_read_struct(&state.png, state.info ? &state.info : nullptr, nullptr);
  // The row pointers are needed only during the read and go in either case; the DIB stays when the
  // read succeeded.
  std::free(state.rows);
  if (!read) {
    QyDibFree(state.dib);
    if (result) result->error = state.error;
    return nullptr;
  }
  if (result) *result = state.found;
  return state.dib;
}

}  // namespace

// The result is reset first, so a file that can't be opened returns null with default values.
PackedDib* PngReadDib(const std::u16string& path, PngReadResult* result) {
  if (result) *result = PngReadResult{};
  FilePtr file(OpenPath(path, "rb"));
  if (!file) return nullptr;
  return PngReadFrom(file.get(), OrvFileBytes(fileno(file.get())), result);
}

// The bytes are read through a FILE opened on the memory for reading, so they must stay in place
// until the return and are not changed.
PackedDib* PngDecodeMemory(const uint8_t* bytes, size_t size, PngReadResult* result) {
  if (result) *result = PngReadResult{};
  if (bytes == nullptr || size == 0) return nullptr;
  FilePtr file(fmemopen(const_cast<uint8_t*>(bytes), size, "rb"));
  if (!file) return nullptr;
  return PngReadFrom(file.get(), size, result);
}

namespace {

int WritePng(FILE* file, const PackedDib* const source, const OrvImage& image) {
  const int bits = source->biBitCount;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
  if (!png) return 0;
  png_infop info = png_create_info_struct(png);
  // Later libpng errors land here too, so this one block releases the structures for all of them.
  // The file stays with the caller.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return 0;
  }
  png_init_io(png, file);
  const int width = source->biWidth;
  const int height = std::abs(source->biHeight);
  const int type = bits <= 8 ? PNG_COLOR_TYPE_PALETTE : bits == 24 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA;
  png_set_IHDR(png, info, width, height, bits <= 8 ? bits : 8, type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  const uint32_t color = image.GetTransparentColor();
  // Plain arrays: a libpng error jumps out of this frame.
  png_color palette[256] = {};
  png_byte alpha[256];
  if (bits <= 8) {
    // Limits the count to what the depth can index, and so to the size of the palette array.
    const int count = std::min<int>(static_cast<int>(source->biClrUsed), 1 << bits);
    const uint8_t* table = QyDibColorTable(source);
    for (int i = 0; i < count; ++i) palette[i] = {table[4 * i + 2], table[4 * i + 1], table[4 * i]};
    // libpng refuses an empty palette; a picture without colours gets one black entry.
    png_set_PLTE(png, info, palette, std::max(count, 1));
    if (image.IsTransparent()) {
      for (int i = 0; i < count; ++i) {
        if (palette[i].red == QyColorRed(color) && palette[i].green == QyColorGreen(color) &&
            palette[i].blue == QyColorBlue(color)) {
          // The alpha list ends at the transparent entry and PNG takes the later ones as opaque. A
          // match at index 3 writes 255, 255, 255, 0. If no entry has the colour, nothing is
          // written.
          std::fill(alpha, alpha + i, png_byte{255});
          alpha[i] = 0;
          png_set_tRNS(png, info, alpha, i + 1, nullptr);
          break;
        }
      }
    }
  } else if (image.IsTransparent() && bits == 24) {
    // Only 24-bit pictures get a colour key; 32-bit ones carry alpha in each pixel.
    png_color_16 key{};
    key.red = QyColorRed(color);
    key.green = QyColorGreen(color);
    key.blue = QyColorBlue(color);
    png_set_tRNS(png, info, nullptr, 0, &key);
  }
  // The density: the header's pixels per metre, else the resolution in dots
  // per inch under unit 0 as the program's reader expects it.
  if (source->biXPelsPerMeter > 0) {
    // The vertical value is raised to at least 1, as a negative one would turn huge in the
    // unsigned parameter.
    png_set_pHYs(png, info, source->biXPelsPerMeter, std::max(source->biYPelsPerMeter, 1), PNG_RESOLUTION_METER);
  } else if (image.GetResolutionDpi() > 0) {
    png_set_pHYs(png, info, image.GetResolutionDpi(), image.GetResolutionDpi(), PNG_RESOLUTION_UNKNOWN);
  }
  png_write_info(png, info);
  if (bits > 8) png_set_bgr(png);
  const uint32_t stride = QyDibHeaderStride(*source);
  const uint8_t* start = QyDibBits(source);
  const bool bottomUp = source->biHeight > 0;
  for (int y = 0; y < height; ++y) {
    // PNG rows go out from the top, so a bottom-up picture is walked from its last stored row.
    const size_t row = static_cast<size_t>(bottomUp ? height - 1 - y : y);
    png_write_row(png, const_cast<png_bytep>(start + row * stride));
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return 1;
}

}  // namespace

int PngWriteImage(const std::u16string& path, const OrvImage& image) {
  const PackedDib* source = image.GetDib();
  if (!source) return 0;
  // Holds the 24-bit copy of a 16-bit picture until the file is written; the image itself is not
  // changed.
  std::unique_ptr<PackedDib, void (*)(PackedDib*)> converted(nullptr, QyDibFree);
  if (source->biBitCount == 16) {
    converted.reset(QyDibTo24Bit(source, 0));
    source = converted.get();
    if (!source) return 0;
  }
  // Read after the conversion, so a 16-bit picture passes as 24. An unsupported depth returns
  // before the open, which would empty an existing file.
  const int bits = source->biBitCount;
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return 0;
  FilePtr file(OpenPath(path, "wb"));
  if (!file) return 0;
  if (!WritePng(file.get(), source, image)) return 0;
  // Released from its holder so that the result of closing can be seen: the last buffered bytes
  // may fail to be written only then.
  return std::fclose(file.release()) == 0 ? 1 : 0;
}
