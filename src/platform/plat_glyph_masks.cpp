// PlatGlyphMasks: glyph coverage taken from the drawing library once per
// glyph and phase; PlatBlendCoverage: its solid-colour blend.
#include "platform/plat_glyph_masks.h"

#include <QGlyphRun>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "platform/plat_image_over.h"

#include "platform/plat_simd_div255.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define PLAT_BLEND_AVX2 1
#endif

namespace {

// The library's rounded division by 255 of a product of two bytes.
inline std::uint32_t Div255(std::uint32_t t) { return (t + (t >> 8) + 0x80) >> 8; }

// The library's blend of an opaque colour at coverage `a` over a pixel:
// the colour scaled by the coverage plus the pixel scaled by what is left.
// Coverage 0 keeps the pixel and 255 gives the colour, as the library's
// shortcuts for them do.
inline std::uint32_t BlendPixel(std::uint32_t dst, std::uint32_t src, std::uint32_t a) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const std::uint32_t s = Div255(((src >> shift) & 0xFF) * a);
    const std::uint32_t d = Div255(((dst >> shift) & 0xFF) * (255 - a));
    out |= (s + d) << shift;
  }
  return out;
}

#if defined(__SSE2__)
// BlendPixel on four pixels, channels widened to 16 bits; every step of the
// arithmetic stays below 2^16. Coverage 0 gives back the pixel and 255 the
// colour exactly, so lanes of either need no test of their own. `colour` is
// the colour's channels as 16-bit lanes, twice; `four` the four coverages.
inline __m128i Blend4(__m128i colour, std::uint32_t four, __m128i d) {
  const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
  // Each pixel's coverage in its four channels.
  __m128i a = _mm_cvtsi32_si128(static_cast<int>(four));
  a = _mm_unpacklo_epi8(a, a);
  a = _mm_unpacklo_epi16(a, a);  // bytes a0 a0 a0 a0 a1 ... a3
  const __m128i aLo = _mm_unpacklo_epi8(a, zero), aHi = _mm_unpackhi_epi8(a, zero);
  const __m128i dLo = _mm_unpacklo_epi8(d, zero), dHi = _mm_unpackhi_epi8(d, zero);
  const __m128i lo = _mm_add_epi16(Div255x8(_mm_mullo_epi16(colour, aLo)),
                                   Div255x8(_mm_mullo_epi16(dLo, _mm_sub_epi16(full, aLo))));
  const __m128i hi = _mm_add_epi16(Div255x8(_mm_mullo_epi16(colour, aHi)),
                                   Div255x8(_mm_mullo_epi16(dHi, _mm_sub_epi16(full, aHi))));
  return _mm_packus_epi16(lo, hi);
}
#endif

// One row, four pixels at a time where the processor has SSE2.
inline void BlendRow4(std::uint32_t* dst, const std::uint8_t* coverage, int count, std::uint32_t src) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i colour = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(src)), _mm_setzero_si128());
  for (; i + 4 <= count; i += 4) {
    std::uint32_t four;
    __builtin_memcpy(&four, coverage + i, 4);
    if (four == 0) continue;
    __m128i* at = reinterpret_cast<__m128i*>(dst + i);
    if (four == 0xFFFFFFFFu) {
      _mm_storeu_si128(at, _mm_set1_epi32(static_cast<int>(src)));
      continue;
    }
    _mm_storeu_si128(at, Blend4(colour, four, _mm_loadu_si128(at)));
  }
  // The last one to three pixels the same way, loaded and stored as single
  // words: the row may end where the image's memory ends.
  const int rest = count - i;
  if (rest > 0) {
    std::uint32_t four = coverage[i];
    if (rest > 1) four |= static_cast<std::uint32_t>(coverage[i + 1]) << 8;
    if (rest > 2) four |= static_cast<std::uint32_t>(coverage[i + 2]) << 16;
    if (four == 0) return;
    std::uint32_t* at = dst + i;
    __m128i d = _mm_cvtsi32_si128(static_cast<int>(at[0]));
    if (rest > 1) d = _mm_unpacklo_epi32(d, _mm_cvtsi32_si128(static_cast<int>(at[1])));
    if (rest > 2) d = _mm_unpacklo_epi64(d, _mm_cvtsi32_si128(static_cast<int>(at[2])));
    const __m128i out = Blend4(colour, four, d);
    at[0] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(out));
    if (rest > 1) at[1] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(out, 4)));
    if (rest > 2) at[2] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(out, 8)));
    return;
  }
#endif
  for (; i < count; ++i) {
    const std::uint32_t a = coverage[i];
    if (a == 0) continue;
    dst[i] = a == 255 ? src : BlendPixel(dst[i], src, a);
  }
}

// Rows of `count` pixels from `row` (rows `stride` bytes apart) through
// coverage rows `coverageStride` bytes apart.
// Pixels up to `end` (the end of the image's memory) may be read and
// written back as they were; with `padded` the coverage may be read up to
// seven bytes past any row's last byte.
using BlendRowsFunction = void (*)(std::uint8_t* row, qsizetype stride, const std::uint8_t* coverage,
                                   int coverageStride, int count, int rows, std::uint32_t src,
                                   const std::uint8_t* end, bool padded);

void BlendRows4(std::uint8_t* row, qsizetype stride, const std::uint8_t* coverage, int coverageStride, int count,
                int rows, std::uint32_t src, const std::uint8_t*, bool) {
  for (int r = 0; r < rows; ++r, row += stride, coverage += coverageStride)
    BlendRow4(reinterpret_cast<std::uint32_t*>(row), coverage, count, src);
}

#if defined(PLAT_BLEND_AVX2)
// Eight pixels at a time: the same arithmetic in 256-bit lanes.
__attribute__((target("avx2"))) void BlendRows8(std::uint8_t* row, qsizetype stride, const std::uint8_t* coverage,
                                                int coverageStride, int count, int rows, std::uint32_t src,
                                                const std::uint8_t* end, bool padded) {
  const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi16(255);
  const __m256i colour = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(src)), zero);
  const __m256i solid = _mm256_set1_epi32(static_cast<int>(src));
  // Pixel p's coverage into the four bytes of pixel p (each 128-bit half
  // holds four pixels and its own copy of the eight coverages).
  const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3,  //
                                          4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7);
  auto blend8 = [&](std::uint64_t eight, __m256i d) __attribute__((target("avx2"))) {
    const __m256i a = _mm256_shuffle_epi8(
        _mm256_broadcastsi128_si256(_mm_cvtsi64_si128(static_cast<long long>(eight))), spread);
    const __m256i aLo = _mm256_unpacklo_epi8(a, zero), aHi = _mm256_unpackhi_epi8(a, zero);
    const __m256i dLo = _mm256_unpacklo_epi8(d, zero), dHi = _mm256_unpackhi_epi8(d, zero);
    const __m256i lo = _mm256_add_epi16(Div255x16(_mm256_mullo_epi16(colour, aLo)),
                                        Div255x16(_mm256_mullo_epi16(dLo, _mm256_sub_epi16(full, aLo))));
    const __m256i hi = _mm256_add_epi16(Div255x16(_mm256_mullo_epi16(colour, aHi)),
                                        Div255x16(_mm256_mullo_epi16(dHi, _mm256_sub_epi16(full, aHi))));
    return _mm256_packus_epi16(lo, hi);
  };
  // The last one to seven pixels of a row are blended as eight, the
  // pixels past them at coverage 0, which writes them back unchanged; only
  // where those would lie past the image's memory do masked loads and
  // stores touch the row's own pixels alone (masked stores are slow on
  // some processors).
  const int whole = count & ~7, rest = count - whole;
  const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(rest), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  const std::uint64_t restBytes = rest == 0 ? 0 : ~std::uint64_t{0} >> (64 - 8 * rest);
  for (int r = 0; r < rows; ++r, row += stride, coverage += coverageStride) {
    std::uint32_t* dst = reinterpret_cast<std::uint32_t*>(row);
    for (int i = 0; i < whole; i += 8) {
      std::uint64_t eight;
      __builtin_memcpy(&eight, coverage + i, 8);
      if (eight == 0) continue;
      __m256i* at = reinterpret_cast<__m256i*>(dst + i);
      if (eight == ~std::uint64_t{0}) {
        _mm256_storeu_si256(at, solid);
        continue;
      }
      _mm256_storeu_si256(at, blend8(eight, _mm256_loadu_si256(at)));
    }
    if (rest == 0) continue;
    const std::uint8_t* tail = coverage + whole;
    std::uint64_t eight = 0;
    if (padded) {
      __builtin_memcpy(&eight, tail, 8);
      eight &= restBytes;
    } else {
      int k = 0;
      if (rest >= 4) {
        std::uint32_t four;
        __builtin_memcpy(&four, tail, 4);
        eight = four;
        k = 4;
      }
      for (; k < rest; ++k) eight |= static_cast<std::uint64_t>(tail[k]) << (8 * k);
    }
    if (eight == 0) continue;
    int* at = reinterpret_cast<int*>(dst + whole);
    if (reinterpret_cast<const std::uint8_t*>(at + 8) <= end) {
      __m256i* whole8 = reinterpret_cast<__m256i*>(at);
      _mm256_storeu_si256(whole8, blend8(eight, _mm256_loadu_si256(whole8)));
    } else {
      _mm256_maskstore_epi32(at, lanes, blend8(eight, _mm256_maskload_epi32(at, lanes)));
    }
  }
}
#endif

PlatPixelsOverRows WidestPixelsOver();

// A cut of premultiplied pixels (kCutPixels) blended over the image's pixels
// from `at`, the cut's upper-left corner.
inline void BlendPixelCut(std::uint8_t* at, qsizetype stride, const PlatCoverageCut& cut, const std::uint8_t* end) {
  WidestPixelsOver()(at, stride, reinterpret_cast<const std::uint32_t*>(cut.coverage),
                     cut.stride & ~PlatCoverageCut::kCutPixels, cut.width, cut.height, end);
}

#if defined(PLAT_BLEND_AVX2)
#define PLAT_BLEND_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl")))
PLAT_BLEND_AVX512 inline __m512i Div255x32(__m512i t) {
  return _mm512_srli_epi16(_mm512_add_epi16(_mm512_add_epi16(t, _mm512_srli_epi16(t, 8)), _mm512_set1_epi16(0x80)), 8);
}

// Sixteen pixels at a time: the same arithmetic in 512-bit lanes, on
// sixteen pixels of a row or, for coverage eight pixels wide or less, on
// two rows at once. Loads and stores are masked to the pixels of the
// coverage (masked stores are quick where these instructions are), so no
// pixel past them is read or written and no coverage past a row's end is
// read. With `kSolidChannels` every channel of the colour is 0 or 255 (black,
// white, the primaries, with the opaque alpha): the colour's share of a
// channel is then 0 or the coverage itself, exactly what the library's
// rounded product gives, without the product.
template <bool kSolidChannels>
PLAT_BLEND_AVX512 inline __attribute__((always_inline)) void BlendRows16Of(std::uint8_t* row, qsizetype stride, const std::uint8_t* coverage,
                                     int coverageStride, int count, int rows, std::uint32_t src) {
  const __m512i zero = _mm512_setzero_si512(), full = _mm512_set1_epi16(255);
  const __m512i colour = _mm512_unpacklo_epi8(_mm512_set1_epi32(static_cast<int>(src)), zero);
  // 0xFFFF in the 16-bit lanes of the colour's 255 channels.
  const __m512i solid = _mm512_unpacklo_epi8(_mm512_set1_epi32(static_cast<int>(src)),
                                             _mm512_set1_epi32(static_cast<int>(src)));
  // Pixel p's coverage into the four bytes of pixel p: every 128-bit lane
  // holds all sixteen coverages and takes its own four pixels' ones.
  const __m512i spread = _mm512_set_epi8(15, 15, 15, 15, 14, 14, 14, 14, 13, 13, 13, 13, 12, 12, 12, 12,  //
                                         11, 11, 11, 11, 10, 10, 10, 10, 9, 9, 9, 9, 8, 8, 8, 8,          //
                                         7, 7, 7, 7, 6, 6, 6, 6, 5, 5, 5, 5, 4, 4, 4, 4,                  //
                                         3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1, 0, 0, 0, 0);
  auto colourShare = [&](__m512i a) PLAT_BLEND_AVX512 {
    if constexpr (kSolidChannels) return _mm512_and_si512(a, solid);
    return Div255x32(_mm512_mullo_epi16(colour, a));
  };
  auto blend16 = [&](__m128i sixteen, __m512i d) PLAT_BLEND_AVX512 {
    const __m512i a = _mm512_shuffle_epi8(_mm512_maskz_broadcast_i32x4(static_cast<__mmask16>(0xFFFF), sixteen), spread);
    const __m512i aLo = _mm512_unpacklo_epi8(a, zero), aHi = _mm512_unpackhi_epi8(a, zero);
    const __m512i dLo = _mm512_unpacklo_epi8(d, zero), dHi = _mm512_unpackhi_epi8(d, zero);
    const __m512i lo =
        _mm512_add_epi16(colourShare(aLo), Div255x32(_mm512_mullo_epi16(dLo, _mm512_sub_epi16(full, aLo))));
    const __m512i hi =
        _mm512_add_epi16(colourShare(aHi), Div255x32(_mm512_mullo_epi16(dHi, _mm512_sub_epi16(full, aHi))));
    return _mm512_packus_epi16(lo, hi);
  };
  if (count <= 8) {
    const __mmask16 bytes = static_cast<__mmask16>((1u << count) - 1);
    const __mmask8 pixels = static_cast<__mmask8>(bytes);
    for (int r = 0; r < rows; r += 2, row += 2 * stride, coverage += 2 * coverageStride) {
      const bool two = r + 1 < rows;
      const __m128i first = _mm_maskz_loadu_epi8(bytes, coverage);
      const __m128i second = two ? _mm_maskz_loadu_epi8(bytes, coverage + coverageStride) : _mm_setzero_si128();
      const __m128i sixteen = _mm_unpacklo_epi64(first, second);
      if (_mm_test_all_zeros(sixteen, sixteen)) continue;
      // The upper row in lanes 0 to 7, the lower one in lanes 8 to 15: the
      // lower row's pixels are addressed eight pixels early, and only their
      // lanes are touched.
      void* upper = row;
      void* lowerEarly = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(row + stride) - 32);
      const __mmask16 lowerPixels = two ? static_cast<__mmask16>(pixels << 8) : 0;
      __m512i d = _mm512_maskz_loadu_epi32(pixels, upper);
      d = _mm512_mask_loadu_epi32(d, lowerPixels, lowerEarly);
      const __m512i out = blend16(sixteen, d);
      _mm512_mask_storeu_epi32(upper, pixels, out);
      _mm512_mask_storeu_epi32(lowerEarly, lowerPixels, out);
    }
    return;
  }
  for (int r = 0; r < rows; ++r, row += stride, coverage += coverageStride) {
    auto* dst = reinterpret_cast<std::uint32_t*>(row);
    for (int i = 0; i < count; i += 16) {
      const int n = std::min(16, count - i);
      const __mmask16 in = static_cast<__mmask16>((1u << n) - 1);
      const __m128i sixteen = _mm_maskz_loadu_epi8(in, coverage + i);
      if (_mm_test_all_zeros(sixteen, sixteen)) continue;
      _mm512_mask_storeu_epi32(dst + i, in, blend16(sixteen, _mm512_maskz_loadu_epi32(in, dst + i)));
    }
  }
}

// Whether every channel of the colour is 0 or 255.
inline bool SolidChannels(std::uint32_t src) {
  const std::uint32_t low = src & 0x7F7F7F7Fu, high = src & 0x80808080u;
  // A channel is 0 or 255 when its low seven bits are all equal to its top one.
  return low == (high >> 7) * 0x7Fu;
}

PLAT_BLEND_AVX512 void BlendRows16(std::uint8_t* row, qsizetype stride, const std::uint8_t* coverage,
                                   int coverageStride, int count, int rows, std::uint32_t src, const std::uint8_t*,
                                   bool) {
  if (SolidChannels(src))
    BlendRows16Of<true>(row, stride, coverage, coverageStride, count, rows, src);
  else
    BlendRows16Of<false>(row, stride, coverage, coverageStride, count, rows, src);
}

// Coverage cuts of one colour in turn, sixteen pixels at a time (the
// colour's constants made once for all of them).
template <bool kSolidChannels>
PLAT_BLEND_AVX512 void BlendCutRun16(std::uint8_t* bits, qsizetype stride, const std::uint8_t* end,
                                     const PlatCoverageCut* cuts, std::size_t count, std::uint32_t src) {
  for (std::size_t i = 0; i < count; ++i) {
    const PlatCoverageCut& cut = cuts[i];
    std::uint8_t* at = bits + cut.top * stride + cut.left * 4;
    if (cut.stride & PlatCoverageCut::kCutPixels) {
      BlendPixelCut(at, stride, cut, end);
      continue;
    }
    BlendRows16Of<kSolidChannels>(at, stride, cut.coverage, cut.stride, cut.width, cut.height, src);
  }
}
#endif

BlendRowsFunction ChooseRowBlender(int lanes) {
#if defined(PLAT_BLEND_AVX2)
  // Callable before main: the processor's features are looked up first.
  __builtin_cpu_init();
  if (lanes >= 16 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("avx512vl"))
    return BlendRows16;
  if (lanes >= 8 && __builtin_cpu_supports("avx2")) return BlendRows8;
#endif
  (void)lanes;
  return BlendRows4;
}

// The widest blends of both kinds, chosen once, as the program starts: the
// held-back blends come here a glyph at a time. (Null until then.)
const BlendRowsFunction kWidestRows = ChooseRowBlender(16);
const PlatPixelsOverRows kWidestPixelsOver = PlatPixelsOverFor(8);

BlendRowsFunction RowBlender(int lanes) {
  if (lanes >= 16 && kWidestRows != nullptr) return kWidestRows;
  return ChooseRowBlender(lanes);
}
PlatPixelsOverRows WidestPixelsOver() {
  return kWidestPixelsOver != nullptr ? kWidestPixelsOver : PlatPixelsOverFor(8);
}

}  // namespace

const PlatGlyphMask& PlatGlyphMasks::FindAnew(const QRawFont& font, std::uint64_t key) {
  Recent& recent = recent_[RecentSlot(key)];
  auto found = masks_.find(key);
  if (found == masks_.end())
    found = masks_.emplace(key, Render(font, static_cast<quint32>(key >> 12), static_cast<int>((key >> 6) & 63),
                                       static_cast<int>(key & 63)))
                .first;
  // Elements of the map stay where they are when it grows.
  recent = {key + 1, &found->second};
  return found->second;
}

const PlatGlyphMask* PlatGlyphMasks::FindPaintedAnew(const QRawFont& font, const PaintedKey& key) {
  auto found = painted_.find(key);
  if (found == painted_.end()) {
    if (pixelBytes_ >= kMostPixelBytes) return nullptr;
    const bool smooth = (key.glyph >> 63) != 0;
    const quint32 glyph = static_cast<quint32>((key.glyph >> 12) & 0xFFFFFFFFu);
    const int phaseX = static_cast<int>((key.glyph >> 6) & 63), phaseY = static_cast<int>(key.glyph & 63);
    found = painted_.emplace(key, RenderPainted(font, glyph, phaseX, phaseY, key.colour, smooth)).first;
  }
  RecentPainted& recent = recentPainted_[RecentPaintedSlot(key)];
  recent.key = key;
  recent.mask = found->second;
  return &recent.mask;
}

namespace {

// One glyph drawn on a picture of its own with room around its outline,
// and the box of the pixels it inked.
struct DrawnGlyph {
  QImage image;
  int ox = 0, oy = 0;                    // the glyph's origin in the picture
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // the inked box; x1 < 0: no ink (a space)
  bool drawn = false;                    // false when no room was enough

  // The mask's place and size, without its pixels: invalid when no room was
  // enough, valid and empty when nothing is inked.
  PlatGlyphMask Box() const {
    PlatGlyphMask mask;
    if (!drawn) return mask;
    mask.valid = true;
    if (x1 < 0) return mask;
    mask.left = x0 - ox, mask.top = y0 - oy;
    mask.width = x1 - x0 + 1, mask.height = y1 - y0 + 1;
    return mask;
  }
};

// Draws the glyph with the painter set up by `setUp`; should the drawing
// reach the edge (hinting may widen a glyph), again with more room.
template <typename SetUp, typename Inked>
DrawnGlyph DrawGlyphWithRoom(const QRawFont& font, quint32 glyph, int phaseX, int phaseY, QImage::Format format,
                             SetUp setUp, Inked inked) {
  const QRectF bounds = font.boundingRect(glyph);
  QGlyphRun run;
  run.setRawFont(font);
  run.setGlyphIndexes({glyph});
  run.setPositions({QPointF(phaseX / 64.0, phaseY / 64.0)});
  for (int margin = 4; margin <= 256; margin *= 4) {
    DrawnGlyph d;
    d.ox = margin - static_cast<int>(std::floor(bounds.left()));
    d.oy = margin - static_cast<int>(std::floor(bounds.top()));
    const int w = static_cast<int>(std::ceil(bounds.width())) + 2 * margin + 1;
    const int h = static_cast<int>(std::ceil(bounds.height())) + 2 * margin + 1;
    d.image = QImage(w, h, format);
    d.image.fill(0);
    {
      QPainter p(&d.image);
      setUp(p);
      p.drawGlyphRun(QPointF(d.ox, d.oy), run);
    }
    d.x0 = w, d.y0 = h;
    for (int y = 0; y < h; ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(d.image.constScanLine(y));
      for (int x = 0; x < w; ++x)
        if (inked(row[x])) {
          d.x0 = std::min(d.x0, x), d.x1 = std::max(d.x1, x);
          d.y0 = std::min(d.y0, y), d.y1 = std::max(d.y1, y);
        }
    }
    d.drawn = true;
    if (d.x1 >= 0 && (d.x0 == 0 || d.y0 == 0 || d.x1 == w - 1 || d.y1 == h - 1)) continue;
    return d;
  }
  return {};
}

}  // namespace

PlatGlyphMask PlatGlyphMasks::RenderPainted(const QRawFont& font, quint32 glyph, int phaseX, int phaseY, QRgb colour,
                                            bool smooth) {
  // As Render, in the colour on the plain format.
  const DrawnGlyph d = DrawGlyphWithRoom(
      font, glyph, phaseX, phaseY, QImage::Format_ARGB32,
      [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing, smooth);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.setPen(QColor::fromRgba(colour));
      },
      [](QRgb pixel) { return pixel != 0; });
  PlatGlyphMask mask = d.Box();
  if (mask.width == 0) return mask;  // no room was enough, or no ink (a space)
  mask.pixelStride = (mask.width + 3) & ~3;
  const std::size_t pixels = static_cast<std::size_t>(mask.pixelStride) * mask.height + 7;
  auto* out = reinterpret_cast<std::uint32_t*>(Room(pixels * 4, 16));
  pixelBytes_ += pixels * 4;
  std::fill_n(out, pixels, 0u);
  mask.pixels = out;
  mask.coverage = reinterpret_cast<const std::uint8_t*>(out);
  for (int y = d.y0; y <= d.y1; ++y, out += mask.pixelStride) {
    const auto* row = reinterpret_cast<const QRgb*>(d.image.constScanLine(y));
    for (int x = d.x0; x <= d.x1; ++x) out[x - d.x0] = PlatPremultiplied(row[x]);
  }
  return mask;
}

PlatGlyphMask PlatGlyphMasks::Render(const QRawFont& font, quint32 glyph, int phaseX, int phaseY) {
  const DrawnGlyph d = DrawGlyphWithRoom(
      font, glyph, phaseX, phaseY, QImage::Format_ARGB32_Premultiplied,
      [](QPainter& p) { p.setPen(QColor(255, 255, 255)); }, [](QRgb pixel) { return qAlpha(pixel) != 0; });
  PlatGlyphMask mask = d.Box();
  if (mask.width == 0) return mask;  // no room was enough, or no ink (a space)
  std::uint8_t* out = Room(static_cast<std::size_t>(mask.width) * mask.height + kPlatCoveragePadding);
  mask.coverage = out;
  for (int y = d.y0; y <= d.y1; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(d.image.constScanLine(y));
    for (int x = d.x0; x <= d.x1; ++x) *out++ = static_cast<std::uint8_t>(qAlpha(row[x]));
  }
  std::fill_n(out, kPlatCoveragePadding, 0);
  return mask;
}

std::uint8_t* PlatGlyphMasks::Room(std::size_t bytes, std::size_t align) {
  constexpr std::size_t kBlock = 64 * 1024;
  blockUsed_ = (blockUsed_ + align - 1) / align * align;  // blocks start on any boundary new gives
  if (blocks_->empty() || blockUsed_ + bytes > blockSize_) {
    blockSize_ = std::max(kBlock, bytes);
    blocks_->push_back(std::make_unique<std::uint8_t[]>(blockSize_));
    blockUsed_ = 0;
  }
  std::uint8_t* room = blocks_->back().get() + blockUsed_;
  blockUsed_ += bytes;
  return room;
}

int PlatBlendLanes(int lanes) {
  const BlendRowsFunction blend = RowBlender(lanes);
#if defined(PLAT_BLEND_AVX2)
  if (blend == BlendRows16) return 16;
  if (blend == BlendRows8) return 8;
#endif
  (void)blend;
  return 4;
}

namespace {

// The coverage blended into the pixels from `bits` (rows `stride` bytes
// apart) inside the clip's columns [left, right) and rows [top, bottom).
void BlendClipped(std::uint8_t* bits, qsizetype stride, int left, int top, int right, int bottom,
                  const PlatCoverageAt& item, std::uint32_t src, BlendRowsFunction blend, const std::uint8_t* end) {
  const int x0 = std::max(left, item.x), y0 = std::max(top, item.y);
  const int x1 = std::min(right, item.x + item.width), y1 = std::min(bottom, item.y + item.height);
  if (x0 >= x1 || y0 >= y1) return;
  if (item.argb) {
    const std::ptrdiff_t offset = static_cast<std::ptrdiff_t>(y0 - item.y) * item.stride + (x0 - item.x);
    WidestPixelsOver()(bits + y0 * stride + x0 * 4, stride,
                       reinterpret_cast<const std::uint32_t*>(item.coverage) + offset, item.stride, x1 - x0, y1 - y0,
                       end);
    return;
  }
  const std::uint8_t* from = item.coverage + static_cast<std::ptrdiff_t>(y0 - item.y) * item.width + (x0 - item.x);
  blend(bits + y0 * stride + x0 * 4, stride, from, item.width, x1 - x0, y1 - y0, src, end, item.padded);
}

}  // namespace

void PlatBlendCoverage(QImage* image, const QRect& clip, int x, int y, int width, int height,
                       const std::uint8_t* coverage, QRgb colour, int lanes) {
  const PlatCoverageAt item{coverage, x, y, width, height};
  PlatBlendCoverages(image, clip, &item, 1, colour, lanes);
}

void PlatBlendCoverages(QImage* image, const QRect& clip, const PlatCoverageAt* items, std::size_t count,
                        QRgb colour, int lanes) {
  if (count == 0 || clip.isEmpty()) return;
  const BlendRowsFunction blend = RowBlender(lanes);
  const std::uint32_t src = colour | 0xFF000000u;
  const qsizetype stride = image->bytesPerLine();
  std::uint8_t* bits = image->bits();
  const std::uint8_t* end = bits + image->sizeInBytes();
  for (std::size_t i = 0; i < count; ++i)
    BlendClipped(bits, stride, clip.left(), clip.top(), clip.right() + 1, clip.bottom() + 1, items[i], src, blend,
                 end);
}

void PlatBlendCuts(std::uint8_t* bits, qsizetype stride, const std::uint8_t* end, const PlatCoverageCut* cuts,
                   std::size_t count, std::uint32_t* colour, int lanes) {
  if (count == 0) return;
  // The held-back blends come one cut at a time: a single cut of pixels
  // goes straight to its blend.
  if (count == 1 && cuts->coverage != nullptr && (cuts->stride & PlatCoverageCut::kCutPixels)) {
    BlendPixelCut(bits + cuts->top * stride + cuts->left * 4, stride, *cuts, end);
    return;
  }
  const BlendRowsFunction blend = RowBlender(lanes);
#if defined(PLAT_BLEND_AVX2)
  if (blend == BlendRows16) {
    // Runs of cuts between colour cuts, each blended by one call.
    std::size_t i = 0;
    while (i < count) {
      if (cuts[i].coverage == nullptr) {
        *colour = (static_cast<std::uint32_t>(cuts[i].left) << 16) | cuts[i].top;
        ++i;
        continue;
      }
      std::size_t j = i + 1;
      while (j < count && cuts[j].coverage != nullptr) ++j;
      if (SolidChannels(*colour))
        BlendCutRun16<true>(bits, stride, end, cuts + i, j - i, *colour);
      else
        BlendCutRun16<false>(bits, stride, end, cuts + i, j - i, *colour);
      i = j;
    }
    return;
  }
#endif
  for (std::size_t i = 0; i < count; ++i) {
    const PlatCoverageCut& cut = cuts[i];
    if (cut.coverage == nullptr) {
      *colour = (static_cast<std::uint32_t>(cut.left) << 16) | cut.top;
      continue;
    }
    std::uint8_t* at = bits + cut.top * stride + cut.left * 4;
    if (cut.stride & PlatCoverageCut::kCutPixels) {
      BlendPixelCut(at, stride, cut, end);
      continue;
    }
    blend(at, stride, cut.coverage, cut.stride, cut.width, cut.height, *colour, end, /*padded=*/true);
  }
}
