/*
 * Turns the tags and decoded rows of a TIFF directory into the shape, colour table and pixel bytes
 * of a picture, and writes picture rows back out as TIFF. TiffReadPageShape comes first: it fills
 * the shape, with its depth and stretch flag, that the checks, the palette and the row conversion
 * take as given. For a stretched page the range must also be filled in before TiffConvertRow runs.
 * The write path uses no shape and relies on the tags already set on the handle.
 */
#include "raster/orv_tiff_page.h"

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/orv_error_codes.h"
#include "raster/orv_picture_limits.h"
#include "raster/tiff_rules.h"
#include "raster/tiff_sample_stretch.h"

namespace {

// Applies the sRGB transfer curve to a linear value and cuts it to a byte: 0.5 becomes about
// 0.735, then 187. Values outside the colour range, negative ones included, are clamped; the
// straight branch for small values also keeps negative ones away from pow, which would give NaN
// for them.
uint8_t LabChannel(double c) {
  c = c > 0.00304 ? 1.055 * std::pow(c, 0.41667) - 0.055 : 12.92 * c;
  return static_cast<uint8_t>(std::clamp(static_cast<int>(c * 255), 0, 255));
}

// CIE L*a*b* (L unsigned, a and b signed bytes) to blue, green, red.
void LabToBgr(const uint8_t* lab, uint8_t* bgr) {
  const double l = lab[0];
  const double a = static_cast<int8_t>(lab[1]);
  const double b = static_cast<int8_t>(lab[2]);
  // The L byte covers 0 to 100, so 255 / 2.55 is 100. The factors 0.002 and 0.005 are the 1/500
  // and 1/200 of the CIE formulas.
  const double fy = (l / 2.55 + 16) / 116;
  const double fx = fy + 0.002 * a;
  const double fz = fy - 0.005 * b;
  const double x = 0.95047 * fx * fx * fx, y = fy * fy * fy, z = 1.0883 * fz * fz * fz;
  const double red = 3.240479 * x - 1.53715 * y - 0.498535 * z;
  const double green = -0.969256 * x + 1.875992 * y + 0.041556 * z;
  const double blue = 0.055648 * x - 0.204043 * y + 1.057311 * z;
  bgr[0] = LabChannel(blue);
  bgr[1] = LabChannel(green);
  bgr[2] = LabChannel(red);
}

// Sample k of a row of `bits`-bit samples, most significant first.
uint32_t PackedSample(const uint8_t* row, uint64_t k, int bits) {
  uint32_t value = 0;
  // The bit position is counted in 64 bits from the row's start, and a sample may cross bytes. For
  // 3-bit samples, k = 2 starts at bit 6: two bits come from byte 0 and one from byte 1.
  uint64_t bit = k * bits;
  for (int i = 0; i < bits; ++i, ++bit) value = (value << 1) | ((row[bit >> 3] >> (7 - (bit & 7))) & 1);
  return value;
}

// Five pixels a step from 16-byte loads: the sixteenth byte goes back as it
// was read, and the next step starts on it, so `in` may be `out`. The
// pixels done; the last step stops where 16 bytes are no longer readable.
__attribute__((target("ssse3"))) size_t SwapRedBlue24Ssse3(const uint8_t* in, uint8_t* out, size_t pixels) {
  const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
  size_t i = 0;
  // Asks for six pixels although five are done, because a 16-byte load needs more than the 15
  // bytes of five pixels. With 11 pixels, steps at 0 and 5 run and 10 is returned. At least one
  // pixel is always left, and the caller must convert it: its first byte in `out` may so far be
  // only an unswapped copy.
  for (; i + 6 <= pixels; i += 5) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 3 * i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * i), _mm_shuffle_epi8(v, order));
  }
  return i;
}

}  // namespace

int TiffImageDepth(int bitsPerSample, int samples, int photometric) {
  const bool grey = photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK ||
                    photometric == PHOTOMETRIC_PALETTE;
  // The sample count plays no part here, so such a page with extra samples keeps its depth too.
  if (grey && (bitsPerSample == 1 || bitsPerSample == 4)) return bitsPerSample;
  // Without this line the raw depth of 36 would be returned unchanged.
  if (bitsPerSample == 12 && samples == 3) return 24;
  // Examples: one 2-bit sample gives 4, three 5-bit samples (15) give 16, three 10-bit samples
  // (30) give 24, and three 16-bit samples give 48. Three 32-bit samples give 32, since samples
  // that wide are not multiplied.
  const int raw = bitsPerSample >= 24 ? bitsPerSample : bitsPerSample * samples;
  if (raw <= 1) return 1;
  if (raw <= 4) return 4;
  if (raw <= 8) return 8;
  if (raw <= 16) return 16;
  if (raw < 32) return 24;
  return raw;
}

int TiffCompressionCode(uint16_t compression) {
  switch (compression) {
    case COMPRESSION_LZW: return 1;
    case COMPRESSION_PACKBITS: return 2;
    case COMPRESSION_CCITTRLE: return 3;
    case COMPRESSION_CCITTFAX3: return 4;
    case COMPRESSION_CCITTFAX4: return 5;
    default: return 0;
  }
}

int TiffReadPageShape(TIFF* tiff, TiffPageShape* shape) {
  // Filled locally and copied out only at the end, so the caller's shape stays untouched when 0 is
  // returned.
  TiffPageShape s;
  if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &s.width) || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &s.height))
    return 0;
  // A stored 0 is treated like a missing tag here and in the next two lines, so later code can
  // count on at least one bit and one sample.
  if (!TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &s.bitsPerSample) || s.bitsPerSample == 0) s.bitsPerSample = 1;
  if (!TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &s.samples) || s.samples == 0) s.samples = 1;
  if (!TIFFGetField(tiff, TIFFTAG_ROWSPERSTRIP, &s.rowsPerStrip) || s.rowsPerStrip == 0) s.rowsPerStrip = s.height;
  // The tag may hold a huge number to say that the whole page is one strip.
  s.rowsPerStrip = std::min(s.rowsPerStrip, s.height);
  if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &s.photometric)) s.photometric = PHOTOMETRIC_MINISWHITE;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &s.compression);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &s.planar);
  if (!TIFFGetField(tiff, TIFFTAG_SAMPLEFORMAT, &s.sampleFormat)) s.sampleFormat = 0;
  s.depth = TiffImageDepth(s.bitsPerSample, s.samples, s.photometric);
  // Judged from the fields filled above, so it must follow them; it replaces the depth just
  // computed with 24 for three or more samples, else 8.
  if (TiffSampleKindOf(s) == TiffSampleKind::kStretch) {
    s.stretch = true;
    s.depth = s.samples >= 3 ? 24 : 8;
  }
  *shape = s;
  return 1;
}

int TiffCheckPageClaim(TIFF* tiff, const TiffPageShape& s, uint64_t memoryBytes) {
  if (s.width == 0 || s.height == 0) return kOrvErrorMalformed;
  if (s.width > kTiffMaxSide || s.height > kTiffMaxSide) return kOrvErrorNoMemory;
  // A scheme without a codec bounds nothing and cannot be decoded.
  if (!TIFFIsCODECConfigured(s.compression)) {
    TIFFErrorExtR(tiff, "TiffCheckPageClaim", "Compression scheme %u is not configured", s.compression);
    return kOrvErrorMalformed;
  }
  // For separate planes TiffRawRowBytes counts one plane, so the row is multiplied by the planes.
  // 100 pixels of three 8-bit samples come to 300 bytes in either layout.
  const uint64_t planes = s.planar == PLANARCONFIG_SEPARATE ? s.samples : 1;
  const uint64_t rowBytes = TiffRawRowBytes(s, s.width) * planes;
  const uint64_t ratio = TiffUnpackRatio(s.compression, rowBytes);
  const uint64_t fileBytes = OrvFileBytes(TIFFFileno(tiff));
  // A ratio of 0 means that the scheme sets no bound. The division tests for overflow before the
  // product is formed, and a product too large for 64 bits counts as unbounded as well.
  const uint64_t maxUnpacked = ratio == 0 || fileBytes > UINT64_MAX / ratio ? kUnboundedUnpack : fileBytes * ratio;
  return OrvCheckPictureClaim(static_cast<uint64_t>(s.width) * s.height, rowBytes * s.height, maxUnpacked, memoryBytes);
}

int TiffResolutionDpi(TIFF* tiff, int absent) {
  float x = 0;
  if (!TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x)) return absent;
  uint16_t unit = RESUNIT_INCH;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
  // Any unit other than centimetres is taken as inches. 100 dots per centimetre give 254.
  return OrvClampDpi(unit == RESUNIT_CENTIMETER ? x * 2.54 : x);
}

bool TiffUsesRgbaInterface(const TiffPageShape& s) {
  // Deeper pages, such as 48-bit RGB, never take this way, whatever their planes or photometric.
  if (s.depth < 24 || s.depth > 32 || s.sampleFormat == SAMPLEFORMAT_IEEEFP) return false;
  return (s.photometric == PHOTOMETRIC_YCBCR && s.compression == COMPRESSION_OJPEG) || s.photometric >= 9 ||
         s.planar == PLANARCONFIG_SEPARATE;
}

int TiffBuildPalette(TIFF* tiff, const TiffPageShape& s, uint8_t* table) {
  if (s.depth > 8) return 0;
  // A stretched page has 8-bit pixels whatever its samples were, so it needs the full 256 entries.
  // Otherwise the count follows the sample, not the picture depth: a 2-bit page has 4 entries in a
  // 4-bit picture.
  const int bits = s.stretch ? 8 : std::min<int>(s.bitsPerSample, 8);
  const int count = 1 << bits;
  if (s.photometric == PHOTOMETRIC_PALETTE) {
    uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue) return 0;
    bool wide = false;
    // The whole map is looked at before any entry is converted, since one value above 255 decides
    // the shift for all of them. Maps that hold only 8-bit values would turn black if shifted.
    for (int i = 0; i < count; ++i) wide = wide || red[i] > 255 || green[i] > 255 || blue[i] > 255;
    const int shift = wide ? 8 : 0;
    for (int i = 0; i < count; ++i) {
      table[4 * i] = static_cast<uint8_t>(blue[i] >> shift);
      table[4 * i + 1] = static_cast<uint8_t>(green[i] >> shift);
      table[4 * i + 2] = static_cast<uint8_t>(red[i] >> shift);
      table[4 * i + 3] = 0;
    }
    return count;
  }
  if (s.photometric != PHOTOMETRIC_MINISBLACK && s.photometric != PHOTOMETRIC_MINISWHITE) return 0;
  // The division is exact for 1, 2, 4 and 8 bits: 2 bits give a step of 85 and the greys 0, 85,
  // 170 and 255.
  const int step = 255 / (count - 1);
  for (int i = 0; i < count; ++i) {
    int grey = step * i;
    if (s.photometric == PHOTOMETRIC_MINISWHITE) grey = 255 - grey;
    table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = static_cast<uint8_t>(grey);
    table[4 * i + 3] = 0;
  }
  return count;
}

// Has to be called before the first row is decoded. TiffConvertRow has no YCbCr case and would
// swap such samples as if they were red, green and blue.
void TiffAskJpegAsRgb(TIFF* tiff, const TiffPageShape& s) {
  if (s.photometric == PHOTOMETRIC_YCBCR && s.compression == COMPRESSION_JPEG)
    TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
}

uint64_t TiffRawRowBytes(const TiffPageShape& s, uint64_t pixels) {
  const uint64_t samples = s.planar == PLANARCONFIG_SEPARATE ? 1 : s.samples;
  // Rounds up to whole bytes: 10 one-bit pixels take 2. With separate planes this is the row of
  // one plane.
  return (pixels * s.bitsPerSample * samples + 7) / 8;
}

void TiffSwapRedBlue24(const uint8_t* in, uint8_t* out, size_t pixels) {
  // The processor is asked once, on the first call.
  static const bool ssse3 = __builtin_cpu_supports("ssse3");
  if (ssse3) {
    const size_t done = SwapRedBlue24Ssse3(in, out, pixels);
    in += 3 * done, out += 3 * done, pixels -= done;
  }
  // Four pixels (three little-endian words) at a time, every word read
  // before any is written.
  static_assert(std::endian::native == std::endian::little);
  // The three words hold R0 G0 B0 R1, G1 B1 R2 G2 and B2 R3 G3 B3, and go out as B0 G0 R0 B1, G1
  // R1 B2 G2 and R2 B3 G3 R3. Two of the pixels cross a word border, which is why each output word
  // mixes input words.
  size_t i = 0;
  for (; i + 4 <= pixels; i += 4, in += 12, out += 12) {
    uint32_t w[3];
    std::memcpy(w, in, sizeof w);
    const uint32_t o[3] = {
        ((w[0] >> 16) & 0xFFu) | (w[0] & 0xFF00u) | ((w[0] & 0xFFu) << 16) | ((w[1] & 0xFF00u) << 16),
        (w[1] & 0xFFu) | ((w[0] >> 16) & 0xFF00u) | ((w[2] & 0xFFu) << 16) | (w[1] & 0xFF000000u),
        ((w[1] >> 16) & 0xFFu) | ((w[2] >> 16) & 0xFF00u) | (w[2] & 0xFF0000u) | ((w[2] & 0xFF00u) << 16)};
    std::memcpy(out, o, sizeof o);
  }
  for (; i < pixels; ++i, in += 3, out += 3) {
    const uint8_t first = in[0], second = in[1], third = in[2];
    out[0] = third, out[1] = second, out[2] = first;
  }
}

int TiffWriteRows(TIFF* t, const uint8_t* rows, size_t stride, uint32_t width, uint32_t height, bool bottomUp,
                  int swapStep, bool invert) {
  // libtiff works out the line size from the tags, so width, samples and bits must be set before
  // this call. A stride shorter than a line is refused, as copying would run past the row.
  const tmsize_t lineBytes = TIFFScanlineSize(t);
  if (lineBytes <= 0 || static_cast<uint64_t>(lineBytes) > stride) return 0;
  uint32_t rowsPerStrip = height;
  uint16_t compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(t, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
  TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &compression);
  rowsPerStrip = std::clamp<uint32_t>(rowsPerStrip, 1, height);
  // Row y of the file in its stored form, copied once from the picture.
  auto fileRow = [&](uint32_t y, uint8_t* out) {
    // Only the source row is mirrored; file rows are always written from 0 up. Bottom-up with a
    // height of 3, file row 0 comes from picture row 2.
    const uint8_t* from = rows + (bottomUp ? height - 1 - y : y) * stride;
    // A swap fills width * swapStep bytes, so the tags must describe pixels of that size for the
    // line to fit the buffer. `invert` counts only when swapStep is neither 3 nor 4.
    if (swapStep == 3) {
      TiffSwapRedBlue24(from, out, width);
    } else if (swapStep == 4) {
      for (uint32_t x = 0; x < width; ++x, from += 4, out += 4)
        out[0] = from[2], out[1] = from[1], out[2] = from[0], out[3] = from[3];
    } else if (invert) {
      for (tmsize_t i = 0; i < lineBytes; ++i) out[i] = static_cast<uint8_t>(~from[i]);
    } else {
      std::memcpy(out, from, static_cast<size_t>(lineBytes));
    }
  };
  // Without compression whole strips go to the file from one buffer, which
  // libtiff writes as it is; a codec is fed row by row.
  const bool byStrips = compression == COMPRESSION_NONE &&
                        uint64_t{rowsPerStrip} * static_cast<uint64_t>(lineBytes) <= kTiffStripBufferBytes;
  // Whole-strip writes need y on a strip border, which stepping by rowsPerStrip ensures. With 10
  // rows and strips of 4, the writes hold 4, 4 and 2 rows.
  const uint32_t rowsPerWrite = byStrips ? rowsPerStrip : 1;
  std::vector<uint8_t> buffer(static_cast<size_t>(rowsPerWrite) * static_cast<size_t>(lineBytes));
  for (uint32_t y = 0; y < height; y += rowsPerWrite) {
    const uint32_t count = std::min(rowsPerWrite, height - y);
    for (uint32_t r = 0; r < count; ++r) fileRow(y + r, buffer.data() + static_cast<size_t>(r) * lineBytes);
    const tmsize_t bytes = static_cast<tmsize_t>(count) * lineBytes;
    // The two calls report differently: the strip call returns the bytes written, the scanline
    // call a negative value on failure.
    const bool written = byStrips ? TIFFWriteEncodedStrip(t, TIFFComputeStrip(t, y, 0), buffer.data(), bytes) == bytes
                                  : TIFFWriteScanline(t, buffer.data(), y, 0) >= 0;
    if (!written) return 0;
  }
  return 1;
}

// The order of the cases matters: stretched pages leave first, and CIE L*a*b* is tested before the
// plain 8-bit cases, which would otherwise swap its samples as RGB. A combination that fits no
// case leaves `out` as it was.
void TiffConvertRow(const TiffPageShape& s, const uint8_t* in, uint8_t* out, uint32_t pixels) {
  if (s.stretch) {
    TiffStretchRow(s, in, out, pixels);
    return;
  }
  const int sBits = s.bitsPerSample, d = s.depth;
  if (s.samples == 1) {
    if (sBits == d || sBits == 16) {
      // The bit count is rounded up to bytes: five 4-bit pixels copy 3 bytes.
      std::memcpy(out, in, (static_cast<uint64_t>(pixels) * d + 7) / 8);
    } else if (d == 4 || d == 8) {
      // 2 or 3 bits to 4-bit indices, 5 to 7 bits to bytes.
      if (d == 4) std::memset(out, 0, (pixels + 1) / 2);
      // The first pixel of a pair goes into the high half of the byte. The halves are joined by
      // OR, which is why the row is cleared first. The 2-bit samples 0, 1, 2, 3 in the byte 0x1B
      // become 0x01 0x23.
      for (uint32_t i = 0; i < pixels; ++i) {
        const uint32_t v = PackedSample(in, i, sBits);
        if (d == 8) out[i] = static_cast<uint8_t>(v);
        else out[i >> 1] |= static_cast<uint8_t>((i & 1) ? v : v << 4);
      }
    } else if (d == 16 && sBits < 16) {
      // 9 to 15 bits: the sample value as a little-endian word.
      for (uint32_t i = 0; i < pixels; ++i) {
        const uint32_t v = PackedSample(in, i, sBits);
        // A 12-bit sample 0xABC is stored as the bytes BC 0A; it is not scaled up to 16 bits.
        out[2 * i] = static_cast<uint8_t>(v);
        out[2 * i + 1] = static_cast<uint8_t>(v >> 8);
      }
    }
    return;
  }
  const int pixelBytes = sBits * s.samples / 8;
  if (s.samples >= 3 && s.photometric == PHOTOMETRIC_CIELAB && sBits == 8) {
    const int outBytes = d / 8;
    for (uint32_t i = 0; i < pixels; ++i) {
      LabToBgr(in + i * pixelBytes, out + i * outBytes);
      if (outBytes == 4) out[i * 4 + 3] = in[i * pixelBytes + 3];
    }
    return;
  }
  if (s.samples == 3 && sBits == 8 && d == 24) {
    TiffSwapRedBlue24(in, out, pixels);
    return;
  }
  if (s.samples >= 3 && sBits == 8 && (d == 24 || d == 32)) {
    const int outBytes = d / 8;
    for (uint32_t i = 0; i < pixels; ++i) {
      const uint8_t* p = in + static_cast<size_t>(i) * pixelBytes;
      uint8_t* o = out + static_cast<size_t>(i) * outBytes;
      o[0] = p[2], o[1] = p[1], o[2] = p[0];
      if (outBytes == 4) o[3] = p[3];
    }
    return;
  }
  if (s.samples >= 3 && sBits == 16 && (d == 48 || d == 64)) {
    const int words = d / 16;
    for (uint32_t i = 0; i < pixels; ++i) {
      const uint16_t* p = reinterpret_cast<const uint16_t*>(in + static_cast<size_t>(i) * pixelBytes);
      // For 48-bit pictures only three words are copied out, so the 0 in the fourth never reaches
      // the row.
      uint16_t w[4] = {p[2], p[1], p[0], words == 4 ? p[3] : uint16_t{0}};
      std::memcpy(out + static_cast<size_t>(i) * words * 2, w, static_cast<size_t>(words) * 2);
    }
    return;
  }
  if (s.samples == 2 && sBits == 8 && d == 16) {
    // The alpha byte of each pair is dropped and the grey one doubled, which keeps 16 bits per
    // pixel.
    for (uint32_t i = 0; i < pixels; ++i) out[2 * i] = out[2 * i + 1] = in[2 * i];
    return;
  }
  if (s.samples == 2 && sBits == 16 && d == 32) {
    for (uint32_t i = 0; i < pixels; ++i) {
      // Takes the high byte of each little-endian 16-bit sample: 0x1234 is stored as 34 12 and
      // gives 0x12.
      const uint8_t grey = in[4 * i + 1], alpha = in[4 * i + 3];
      out[4 * i] = out[4 * i + 1] = out[4 * i + 2] = grey;
      out[4 * i + 3] = alpha;
    }
  }
}
