/*
 * Turns samples that no picture holds directly into 8-bit grey or blue-green-red. TiffSampleKindOf
 * sorts a page first; for a stretched page TiffFindStretchRange leaves the lowest and highest
 * sample in the page's shape, decoding the strips or tiles where the depth alone does not settle
 * them. TiffStretchRow then maps rows by that range, so the range must be found before the first
 * row is stretched. Both read through SampleAt and agree through ColourSamples on which samples of
 * a pixel count.
 */
#include "raster/tiff_sample_stretch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "raster/orv_picture_limits.h"
#include "raster/orv_tiff_page.h"
#include "raster/tiff_rules.h"

namespace {

// The most bytes one strip or tile may decode to while the range is found.
constexpr uint64_t kMostChunkBytes = 1ull << 30;

// Exponent 0 holds zero and the subnormals in steps of 2^-24, and exponent 31 holds infinity or
// NaN. The rest carry an implied leading 1024: 0x3C00 has exponent 15 and fraction 0, so 1024 x
// 2^-10 = 1.
double HalfToDouble(uint16_t h) {
  const int exponent = (h >> 10) & 0x1F, fraction = h & 0x3FF;
  const double sign = (h & 0x8000) ? -1.0 : 1.0;
  if (exponent == 0) return sign * std::ldexp(fraction, -24);
  if (exponent == 31) return fraction ? std::nan("") : sign * HUGE_VAL;
  return sign * std::ldexp(1024 + fraction, exponent - 25);
}

// Copies the bytes instead of casting the pointer, because a row may start at an address that is
// not aligned for T.
template <typename T>
T LoadSample(const uint8_t* at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// Sample k of a decoded row: whole bytes in the host's order as libtiff
// hands them over, other depths packed most significant bit first.
double SampleAt(const TiffPageShape& s, const uint8_t* row, uint64_t k) {
  const int bits = s.bitsPerSample;
  if (s.sampleFormat == SAMPLEFORMAT_IEEEFP) {
    if (bits == 32) return LoadSample<float>(row + 4 * k);
    if (bits == 64) return LoadSample<double>(row + 8 * k);
    return HalfToDouble(LoadSample<uint16_t>(row + 2 * k));
  }
  // Formats 0 and void are neither floating point nor signed, so they are read as unsigned, which
  // matches how TiffSampleKindOf classes them.
  const bool sign = s.sampleFormat == SAMPLEFORMAT_INT;
  switch (bits) {
    case 8: return sign ? static_cast<double>(static_cast<int8_t>(row[k])) : row[k];
    case 16: return sign ? static_cast<double>(LoadSample<int16_t>(row + 2 * k)) : LoadSample<uint16_t>(row + 2 * k);
    case 32: return sign ? static_cast<double>(LoadSample<int32_t>(row + 4 * k)) : LoadSample<uint32_t>(row + 4 * k);
    case 64:
      return sign ? static_cast<double>(LoadSample<int64_t>(row + 8 * k)) : static_cast<double>(LoadSample<uint64_t>(row + 8 * k));
    default: break;
  }
  uint64_t value = 0;
  // Samples may straddle bytes: with 12 bits, sample 1 starts at bit 12, takes the low half of
  // byte 1 and then the whole of byte 2.
  uint64_t bit = k * static_cast<uint64_t>(bits);
  for (int i = 0; i < bits; ++i, ++bit) value = (value << 1) | ((row[bit >> 3] >> (7 - (bit & 7))) & 1);
  // Two's complement by subtraction: the 12-bit value 0xFFF becomes 4095 - 4096 = -1. A depth of
  // 64 has returned above, so the shifts stay below the width of the value.
  if (sign && ((value >> (bits - 1)) & 1)) return static_cast<double>(value) - std::ldexp(1.0, bits);
  return static_cast<double>(value);
}

// Two samples count as grey plus an extra and four as colour plus an extra; the extras enter
// neither the range nor the output.
int ColourSamples(const TiffPageShape& s) { return s.samples >= 3 ? 3 : 1; }

}  // namespace

TiffSampleKind TiffSampleKindOf(const TiffPageShape& s) {
  const int bits = s.bitsPerSample;
  const int format = s.sampleFormat == 0 || s.sampleFormat == SAMPLEFORMAT_VOID ? SAMPLEFORMAT_UINT : s.sampleFormat;
  if (bits < 1 || bits > 64 || s.samples == 0) return TiffSampleKind::kRefused;
  if (format == SAMPLEFORMAT_COMPLEXINT || format == SAMPLEFORMAT_COMPLEXIEEEFP || format > SAMPLEFORMAT_COMPLEXIEEEFP)
    return TiffSampleKind::kRefused;
  const bool greyOrRgb = s.photometric == PHOTOMETRIC_MINISWHITE || s.photometric == PHOTOMETRIC_MINISBLACK ||
                         s.photometric == PHOTOMETRIC_RGB;
  if (format == SAMPLEFORMAT_UINT) {
    // Palettes, colour models of their own and 12-bit JPEG keep their readers.
    if (!greyOrRgb || (s.compression == COMPRESSION_JPEG && bits == 12)) return TiffSampleKind::kDirect;
    if (bits == 8 || bits == 16) return TiffSampleKind::kDirect;
    // Several samples of fewer than 8 bits fall through to be stretched, provided they are
    // interleaved.
    if (bits < 8 && s.samples == 1) return TiffSampleKind::kDirect;
  } else if (!greyOrRgb || (format == SAMPLEFORMAT_IEEEFP && bits != 16 && bits != 32 && bits != 64)) {
    return TiffSampleKind::kRefused;
  }
  // Separate planes of stretched samples are not assembled.
  if (s.planar == PLANARCONFIG_SEPARATE && s.samples > 1) return TiffSampleKind::kRefused;
  return TiffSampleKind::kStretch;
}

// The tests run from the most specific reason to the general one, and the first match is the one
// shown; a page with no samples, for example, can reach the last text.
const char16_t* TiffSampleRefusalText(const TiffPageShape& s) {
  if (TiffSampleKindOf(s) != TiffSampleKind::kRefused) return nullptr;
  if (s.sampleFormat == SAMPLEFORMAT_COMPLEXINT || s.sampleFormat == SAMPLEFORMAT_COMPLEXIEEEFP)
    return u"複素数の標本は画像として表示できません";
  if (s.sampleFormat == SAMPLEFORMAT_IEEEFP && s.bitsPerSample != 16 && s.bitsPerSample != 32 && s.bitsPerSample != 64)
    return u"16・32・64ビット以外の浮動小数点の標本は画像として表示できません";
  if (s.planar == PLANARCONFIG_SEPARATE) return u"面ごとに分かれた標本（INTERLEAVE=BAND）は画像として表示できません";
  if (s.bitsPerSample < 1 || s.bitsPerSample > 64) return u"標本のビット数が1～64の範囲にありません";
  return u"この標本形式と色の組み合わせは画像として表示できません";
}

int TiffFindStretchRange(TIFF* tiff, TiffPageShape* s) {
  const int format = s->sampleFormat == 0 || s->sampleFormat == SAMPLEFORMAT_VOID ? SAMPLEFORMAT_UINT : s->sampleFormat;
  // The range follows from the depth without reading the page: 4 bits give 0 to 15.
  if (format == SAMPLEFORMAT_UINT && s->bitsPerSample <= 8) {
    s->stretchLo = 0;
    s->stretchHi = std::ldexp(1.0, s->bitsPerSample) - 1;
    return 1;
  }
  bool hasNoData = false;
  double noData = 0;
  char* text = nullptr;
  // The no-data value is stored as text. It counts only if it ends within 256 bytes and strtod
  // consumes at least one character.
  if (TIFFGetField(tiff, TIFFTAG_GDAL_NODATA, &text) && text && strnlen(text, 256) < 256) {
    char* end = nullptr;
    noData = std::strtod(text, &end);
    hasNoData = end != text;
  }
  const bool tiled = TIFFIsTiled(tiff) != 0;
  uint32_t chunkWidth = s->width, chunkRows = s->rowsPerStrip;
  if (tiled && (!TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &chunkWidth) || !TIFFGetField(tiff, TIFFTAG_TILELENGTH, &chunkRows)))
    return 0;
  if (chunkWidth == 0 || chunkRows == 0) return 0;
  const uint64_t rowBytes = TiffRawRowBytes(*s, chunkWidth);
  const tmsize_t chunkBytes = tiled ? TIFFTileSize(tiff) : TIFFStripSize(tiff);
  // The loop below steps through the buffer by rowBytes, so a full chunk of rows has to fit in the
  // size libtiff reports.
  if (chunkBytes <= 0 || static_cast<uint64_t>(chunkBytes) > kMostChunkBytes ||
      rowBytes * chunkRows > static_cast<uint64_t>(chunkBytes))
    return 0;
  // A chunk the whole file cannot unpack to is a claim, not data.
  const uint64_t ratio = TiffUnpackRatio(s->compression, rowBytes);
  const uint64_t fileBytes = OrvFileBytes(TIFFFileno(tiff));
  // With PackBits, for example, a file of 1000 bytes can yield at most 64000, so a larger chunk is
  // refused before memory is taken for it. An unknown ratio or file size skips the test.
  if (ratio != 0 && fileBytes != 0 && fileBytes <= UINT64_MAX / ratio &&
      static_cast<uint64_t>(chunkBytes) > fileBytes * ratio)
    return 0;
  std::vector<uint8_t> chunk(static_cast<size_t>(chunkBytes));
  const int colours = ColourSamples(*s);
  double lo = HUGE_VAL, hi = -HUGE_VAL;
  const uint32_t count = tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
  // Rounded up so that a partly filled last tile counts: a width of 1000 with tiles of 256 gives 4
  // across, and tile 5 then lies in tile row 1, column 1.
  const uint32_t across = tiled ? (s->width + chunkWidth - 1) / chunkWidth : 1;
  for (uint32_t n = 0; n < count; ++n) {
    const tmsize_t got = tiled ? TIFFReadEncodedTile(tiff, n, chunk.data(), chunkBytes)
                               : TIFFReadEncodedStrip(tiff, n, chunk.data(), chunkBytes);
    // A chunk that fails to decode is passed over, and the range comes from the others.
    if (got <= 0) continue;
    const uint64_t top = static_cast<uint64_t>(n / across) * chunkRows;
    const uint64_t left = static_cast<uint64_t>(n % across) * chunkWidth;
    if (top >= s->height || left >= s->width) continue;
    // Clips the padding below the picture and, in a chunk that decoded short, the rows that did
    // not arrive whole. Padding would otherwise widen the range.
    const uint64_t rows = std::min<uint64_t>({chunkRows, s->height - top, static_cast<uint64_t>(got) / rowBytes});
    const uint64_t columns = std::min<uint64_t>(chunkWidth, s->width - left);
    for (uint64_t r = 0; r < rows; ++r) {
      const uint8_t* row = chunk.data() + r * rowBytes;
      for (uint64_t x = 0; x < columns; ++x)
        for (int c = 0; c < colours; ++c) {
          const double v = SampleAt(*s, row, x * s->samples + c);
          if (!std::isfinite(v) || (hasNoData && v == noData)) continue;
          lo = std::min(lo, v);
          hi = std::max(hi, v);
        }
    }
  }
  // The bounds start crossed, at plus and minus infinity, and stay so unless at least one sample
  // was accepted.
  if (lo > hi) {
    s->stretchLo = s->stretchHi = 0;
    return 0;
  }
  s->stretchLo = lo, s->stretchHi = hi;
  return 1;
}

void TiffStretchRow(const TiffPageShape& s, const uint8_t* in, uint8_t* out, uint32_t pixels) {
  const int colours = ColourSamples(s);
  const double lo = s.stretchLo, span = s.stretchHi - s.stretchLo;
  // A page of one value has no span; the factor 0 avoids a division by zero and sends that value
  // to level 0.
  const double factor = span > 0 ? 255.0 / span : 0.0;
  for (uint32_t i = 0; i < pixels; ++i)
    for (int c = 0; c < colours; ++c) {
      const double v = SampleAt(s, in, static_cast<uint64_t>(i) * s.samples + c);
      // With a range of 100 to 1100, a sample of 300 gives 200 x 0.255 = 51. The clamp matters for
      // the no-data value, which was left out of the range and may lie far outside it.
      const double level = std::isnan(v) ? 0.0 : std::clamp(std::floor((v - lo) * factor + 0.5), 0.0, 255.0);
      // Grey lands as it is; colour as blue, green, red.
      out[static_cast<size_t>(i) * colours + (colours == 3 ? 2 - c : 0)] = static_cast<uint8_t>(level);
    }
}
