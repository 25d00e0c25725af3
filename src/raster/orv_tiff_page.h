// What every libtiff reader of the raster module shares about one TIFF
// directory: its shape, the depth of the picture made from it, its colour
// table, the image compression code, and the conversion of one decoded row
// into picture bytes (blue-green-red order, one-sample pages packed to the
// picture's depth). Private to the module.
#pragma once
#include <cstddef>
#include <cstdint>
#include <tiffio.h>

struct TiffPageShape {
  uint32_t width = 0, height = 0;
  uint32_t rowsPerStrip = 0;  // the height when absent or 0, at most the height
  uint16_t bitsPerSample = 1, samples = 1;
  uint16_t photometric = PHOTOMETRIC_MINISWHITE;
  uint16_t compression = COMPRESSION_NONE;
  uint16_t planar = PLANARCONFIG_CONTIG;
  uint16_t sampleFormat = 0;  // 0 when the tag is absent
  int depth = 0;              // bits per pixel of the picture
  // Samples stretched to 8 bits from [stretchLo, stretchHi] (see
  // tiff_sample_stretch.h); the range is the reader's to fill.
  bool stretch = false;
  double stretchLo = 0, stretchHi = 0;
};

// The shape of the current directory; 0 when its width or length is missing.
int TiffReadPageShape(TIFF* tiff, TiffPageShape* shape);

// The picture depth for S bits per sample and N samples: the raw depth is S
// from 24 bits a sample on, else S x N; then 1, 4, 8, 16, 24 or 32 bits by
// the first that holds it, deeper pages unchanged. 12-bit RGB is read as 24
// bits; grey and palette pages of 1 or 4 bits keep exactly that depth.
int TiffImageDepth(int bitsPerSample, int samples, int photometric);

// The image compression code of a TIFF Compression value: LZW 1, PackBits 2,
// CCITT modified Huffman 3, Group 3 4, Group 4 5, any other 0.
int TiffCompressionCode(uint16_t compression);

// The longest side a page may claim.
constexpr uint32_t kTiffMaxSide = 5000000;

// Checks what the page's header claims before anything of the picture's
// size is allocated: a compression this libtiff has a codec for (a refusal
// goes to the file's messages in libtiff's own words, so that the loader can
// still hand the file to GDAL), sides of 1 to kTiffMaxSide, samples the
// file's bytes can unpack to, and `memoryBytes` (what the reader will
// allocate) within the picture memory limit. 0 when the page may be read,
// else 1003 (no size or no codec), 102 (more pixels than the file holds) or
// 90 (too large).
int TiffCheckPageClaim(TIFF* tiff, const TiffPageShape& shape, uint64_t memoryBytes);

// The page's XResolution in whole dots per inch (centimetre units turned
// into inches), kept in range as OrvClampDpi keeps it; `absent` when the
// tag is missing.
int TiffResolutionDpi(TIFF* tiff, int absent);

// Pages whose pixels are taken through libtiff's RGBA interface: 24 to 32
// bits, not float, and YCbCr with old-style JPEG, a photometric of 9 or
// more, or separate planes.
bool TiffUsesRgbaInterface(const TiffPageShape& shape);

// The colour table of a picture of up to 8 bits into `table` (blue, green,
// red, 0 per entry, room for 256): grey ramps for black-is-zero and
// white-is-zero pages, the ColorMap of palette pages (high bytes when any
// value is above 255, else the low bytes). The number of entries, 0 when the
// page has none (deeper pages, or a palette page without a ColorMap).
int TiffBuildPalette(TIFF* tiff, const TiffPageShape& shape, uint8_t* table);

// YCbCr pages compressed with JPEG are asked of libtiff as RGB rows.
void TiffAskJpegAsRgb(TIFF* tiff, const TiffPageShape& shape);

// Pixels of three bytes with their first and last byte swapped (RGB to BGR
// and back); `in` and `out` may be the same row.
void TiffSwapRedBlue24(const uint8_t* in, uint8_t* out, size_t pixels);

// The largest strip read or written whole through one buffer; larger strips
// go row by row.
constexpr uint64_t kTiffStripBufferBytes = 4u << 20;

// Writes the rows of a picture (`stride` bytes apart, the last first when
// bottom-up) as the page's pixels, as its tags already set say: the first
// and third byte of each pixel of `swapStep` (3 or 4) bytes swapped, or the
// bytes inverted. Pages without compression are written a strip at a time
// from one buffer, others row by row. 0 when libtiff fails.
int TiffWriteRows(TIFF* tiff, const uint8_t* rows, size_t stride, uint32_t width, uint32_t height, bool bottomUp,
                  int swapStep, bool invert);

// Decoded bytes of `pixels` contiguous pixels of the page.
uint64_t TiffRawRowBytes(const TiffPageShape& shape, uint64_t pixels);

// Converts `pixels` decoded pixels (starting on a byte boundary) into
// picture bytes of the page's depth: one-sample rows copied (or unpacked to
// 4-bit indices for 2 and 3 bits), CIE L*a*b* to blue-green-red, RGB and
// RGBA to blue-green-red(-alpha), 16-bit samples likewise by words, grey
// with alpha to two grey bytes; the samples of a stretched page from its
// range to 8 bits. `in` and `out` may not overlap.
void TiffConvertRow(const TiffPageShape& shape, const uint8_t* in, uint8_t* out, uint32_t pixels);
