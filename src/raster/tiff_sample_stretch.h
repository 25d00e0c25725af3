// Pages whose samples no picture holds as they are (signed integers,
// floating point, unsigned samples of 9 to 15 or of 17 to 64 bits, colour
// samples below 8 bits): which they are, the refusal of layouts that are
// no picture, the range of their colour samples over the page, and one row
// stretched from that range to 8-bit grey or blue-green-red. Private to the
// raster module.
#pragma once
#include <cstdint>
#include <tiffio.h>

struct TiffPageShape;

// How a page's samples become a picture.
enum class TiffSampleKind {
  kDirect,   // as they are (1, 2, 4 and 8-bit grey or palette, 8 and 16-bit colour, unsigned 16-bit grey)
  kStretch,  // stretched from their range to 8 bits
  kRefused,  // no picture: complex or untyped samples, or a depth no format has
};

// The kind of the page's samples, from its sample format, bits and layout.
TiffSampleKind TiffSampleKindOf(const TiffPageShape& shape);

// Why a refused page is not drawn, in the user's words (null for a page
// that is not refused).
const char16_t* TiffSampleRefusalText(const TiffPageShape& shape);

// The darkest and brightest colour sample (the first three samples of a
// pixel; NaN, infinities and the GDAL no-data value left out) of the current
// directory into shape.stretchLo and shape.stretchHi: the full range of the
// depth for unsigned samples of 8 bits or fewer, else read through every
// strip or tile of the page. 0 when no sample could be read.
int TiffFindStretchRange(TIFF* tiff, TiffPageShape* shape);

// `pixels` decoded pixels of a stretched page into 8-bit grey (one or two
// samples) or blue-green-red bytes: (v - lo) x 255 / (hi - lo), rounded and
// kept within 0 to 255; NaN gives 0.
void TiffStretchRow(const TiffPageShape& shape, const uint8_t* in, uint8_t* out, uint32_t pixels);
