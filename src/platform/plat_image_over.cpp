// PlatImageOver: source-over of a 32-bit image, pixel by pixel.
#include "platform/plat_image_over.h"

#include <QRect>
#include <QRgb>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/plat_simd_div255.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define PLAT_OVER_AVX2 1
#endif

namespace {

// The library's multiplication of the four channels of `x` by `a` / 255,
// each rounded as it rounds them.
inline std::uint32_t ByteMul(std::uint32_t x, std::uint32_t a) {
  std::uint32_t t = (x & 0xFF00FFu) * a;
  t = ((t + ((t >> 8) & 0xFF00FFu) + 0x800080u) >> 8) & 0xFF00FFu;
  std::uint32_t u = ((x >> 8) & 0xFF00FFu) * a;
  u = (u + ((u >> 8) & 0xFF00FFu) + 0x800080u) & 0xFF00FF00u;
  return t | u;
}

// A premultiplied pixel over another: the source plus what its alpha leaves
// of the pixel, channel by channel (a sum past 255 wraps in its channel).
inline void Over(std::uint32_t& d, std::uint32_t s) {
  const std::uint32_t m = ByteMul(d, (~s) >> 24);
  d = (((s & 0xFF00FFu) + (m & 0xFF00FFu)) & 0xFF00FFu) | (((s & 0xFF00FF00u) + (m & 0xFF00FF00u)) & 0xFF00FF00u);
}

// The premultiplied form of a pixel, as the library premultiplies.
inline std::uint32_t Premultiplied(std::uint32_t x) {
  const std::uint32_t a = x >> 24;
  return (ByteMul(x, a) & 0xFFFFFFu) | (a << 24);
}

#if defined(__SSE2__)
// Each pixel's alpha in its four 16-bit channels (two pixels).
inline __m128i Alphas(__m128i two) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(two, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

// Four pixels over four: the source premultiplied first unless it is
// already; the sum of the two parts wraps per channel, as the library's
// vector code adds them.
template <bool kPremultiplied>
inline __m128i Over4(__m128i s, __m128i d) {
  const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
  const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
  __m128i lo = _mm_unpacklo_epi8(s, zero), hi = _mm_unpackhi_epi8(s, zero);
  const __m128i aLo = Alphas(lo), aHi = Alphas(hi);
  if (!kPremultiplied) {
    lo = _mm_or_si128(_mm_andnot_si128(alphaLanes, Div255x8(_mm_mullo_epi16(lo, aLo))), _mm_and_si128(alphaLanes, aLo));
    hi = _mm_or_si128(_mm_andnot_si128(alphaLanes, Div255x8(_mm_mullo_epi16(hi, aHi))), _mm_and_si128(alphaLanes, aHi));
  }
  const __m128i dLo = Div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_sub_epi16(full, aLo)));
  const __m128i dHi = Div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_sub_epi16(full, aHi)));
  return _mm_add_epi8(_mm_packus_epi16(lo, hi), _mm_packus_epi16(dLo, dHi));
}
#endif

template <bool kPremultiplied>
void OverRow(std::uint32_t* dst, const std::uint32_t* src, int count) {
  int i = 0;
#if defined(__SSE2__)
  // Mostly transparent rows (a text's bitmap) pass four pixels at a time.
  const __m128i zero = _mm_setzero_si128();
  for (; i + 4 <= count; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, zero)) == 0xFFFF) continue;
    __m128i* d = reinterpret_cast<__m128i*>(dst + i);
    _mm_storeu_si128(d, Over4<kPremultiplied>(s, _mm_loadu_si128(d)));
  }
#endif
  // A transparent pixel leaves the pixel as it is, unread.
  for (; i < count; ++i)
    if (src[i] != 0) Over(dst[i], kPremultiplied ? src[i] : Premultiplied(src[i]));
}

// The pixels [first, last) of a row from its first to its last one that is
// not transparent; first == last for a transparent row.
struct Inked {
  int first, last;
};

Inked InkedSpan(const std::uint32_t* row, int count) {
  int first = 0, last = count;
#if defined(__SSE2__)
  // Four pixels at a time from either end while they are all transparent.
  const __m128i zero = _mm_setzero_si128();
  auto transparent = [&](int at) {
    const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + at));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(four, zero)) == 0xFFFF;
  };
  while (first + 4 <= last && transparent(first)) first += 4;
  while (last - 4 >= first && transparent(last - 4)) last -= 4;
#endif
  while (first < last && row[first] == 0) ++first;
  while (last > first && row[last - 1] == 0) --last;
  return {first, last};
}

void PixelsOver4(std::uint8_t* target, qsizetype stride, const std::uint32_t* source, qsizetype sourceStride, int count,
                 int rows, const std::uint8_t* end) {
#if defined(__SSE2__)
  // Four pixels at a time, the last group's lanes past the row emptied: a
  // transparent source pixel gives its pixel back unchanged, so that a
  // group may reach past the row's end (and is written back as it was
  // there) wherever the target's memory goes on.
  alignas(16) static constexpr std::uint32_t kLanes[4][4] = {
      {0, 0, 0, 0}, {~0u, 0, 0, 0}, {~0u, ~0u, 0, 0}, {~0u, ~0u, ~0u, 0}};
  const __m128i zero = _mm_setzero_si128();
  const int whole = count & ~3, rest = count & 3;
  const __m128i tail = _mm_load_si128(reinterpret_cast<const __m128i*>(kLanes[rest]));
  for (int r = 0; r < rows; ++r, target += stride, source += sourceStride) {
    auto* dst = reinterpret_cast<std::uint32_t*>(target);
    for (int i = 0; i < whole; i += 4) {
      const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, zero)) == 0xFFFF) continue;
      __m128i* d = reinterpret_cast<__m128i*>(dst + i);
      _mm_storeu_si128(d, Over4<true>(s, _mm_loadu_si128(d)));
    }
    if (rest == 0) continue;
    const __m128i s = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source + whole)), tail);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, zero)) == 0xFFFF) continue;
    if (reinterpret_cast<const std::uint8_t*>(dst + whole + 4) <= end) {
      __m128i* d = reinterpret_cast<__m128i*>(dst + whole);
      _mm_storeu_si128(d, Over4<true>(s, _mm_loadu_si128(d)));
    } else {
      for (int i = whole; i < count; ++i)
        if (source[i] != 0) Over(dst[i], source[i]);
    }
  }
#else
  (void)end;
  for (int r = 0; r < rows; ++r, target += stride, source += sourceStride)
    OverRow<true>(reinterpret_cast<std::uint32_t*>(target), source, count);
#endif
}

#if defined(PLAT_OVER_AVX2)
// Over4 of premultiplied pixels, eight at a time. The source's own bytes
// are its part of the sum; what its alpha leaves of each channel of the
// pixel is 255 - alpha, the alpha byte of the source's complement spread to
// the four 16-bit channels of its pixel.
__attribute__((target("avx2"))) inline __m256i Over8(__m256i s, __m256i d) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i firstTwo = _mm256_setr_epi8(3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1,  //
                                            3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1);
  const __m256i lastTwo = _mm256_setr_epi8(11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1,  //
                                           11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1);
  const __m256i left = _mm256_xor_si256(s, _mm256_set1_epi32(-1));
  const __m256i leftLo = _mm256_shuffle_epi8(left, firstTwo), leftHi = _mm256_shuffle_epi8(left, lastTwo);
  const __m256i dLo = Div255x16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), leftLo));
  const __m256i dHi = Div255x16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), leftHi));
  return _mm256_add_epi8(s, _mm256_packus_epi16(dLo, dHi));
}

// One group of eight pixels, transparent lanes left as they are.
__attribute__((target("avx2"))) inline void OverGroup(std::uint32_t* dst, __m256i s) {
  if (_mm256_testz_si256(s, s)) return;
  __m256i* d = reinterpret_cast<__m256i*>(dst);
  _mm256_storeu_si256(d, Over8(s, _mm256_loadu_si256(d)));
}

// Rows of `count` (below eight) pixels whose groups all stay within the
// target's memory: one group a row, the lanes past the row emptied.
__attribute__((target("avx2"), noinline)) void NarrowRows8(std::uint8_t* target, qsizetype stride,
                                                         const std::uint32_t* source, qsizetype sourceStride, int count,
                                                         int rows) {
  const __m256i tail = _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  for (int r = 0; r < rows; ++r, target += stride, source += sourceStride)
    OverGroup(reinterpret_cast<std::uint32_t*>(target),
              _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(source)), tail));
}

// Any rows: whole groups, then the last group with its lanes past the row
// emptied; that group goes four pixels at a time where it would reach past
// the target's memory (`within`: no row's does).
__attribute__((target("avx2"), noinline)) void WideRows8(std::uint8_t* target, qsizetype stride,
                                                       const std::uint32_t* source, qsizetype sourceStride, int count,
                                                       int rows, const std::uint8_t* end, bool within) {
  const int whole = count & ~7, rest = count & 7;
  const __m256i tail = _mm256_cmpgt_epi32(_mm256_set1_epi32(rest), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  for (int r = 0; r < rows; ++r, target += stride, source += sourceStride) {
    auto* dst = reinterpret_cast<std::uint32_t*>(target);
    for (int i = 0; i < whole; i += 8)
      OverGroup(dst + i, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i)));
    if (rest == 0) continue;
    const __m256i s = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + whole)), tail);
    if (within || reinterpret_cast<const std::uint8_t*>(dst + whole + 8) <= end) {
      OverGroup(dst + whole, s);
    } else if (!_mm256_testz_si256(s, s)) {
      PixelsOver4(target + 4 * whole, stride, source + whole, sourceStride, rest, 1, end);
    }
  }
}

// The rows eight pixels at a time. Rows of fewer than eight pixels (most
// glyphs of a map's labels) are one group each, and when the last row's
// last group stays within the target's memory, no row's needs the test.
__attribute__((target("avx2"))) void PixelsOver8(std::uint8_t* target, qsizetype stride, const std::uint32_t* source,
                                                 qsizetype sourceStride, int count, int rows, const std::uint8_t* end) {
  if (rows <= 0) return;
  const int whole = count & ~7;
  const bool within = target + (rows - 1) * stride + 4 * (whole + 8) <= end;
  if (whole == 0 && within) {
    NarrowRows8(target, stride, source, sourceStride, count, rows);
    return;
  }
  WideRows8(target, stride, source, sourceStride, count, rows, end, within);
}
#endif

}  // namespace

PlatPixelsOverRows PlatPixelsOverFor(int lanes) {
#if defined(PLAT_OVER_AVX2)
  // Callable before main: the processor's features are looked up first.
  __builtin_cpu_init();
  if (lanes != 4 && __builtin_cpu_supports("avx2")) return PixelsOver8;
#endif
  (void)lanes;
  return PixelsOver4;
}

void PlatPixelsOver(std::uint8_t* target, qsizetype stride, const std::uint32_t* source, qsizetype sourceStride,
                    int count, int rows, const std::uint8_t* end, int lanes) {
  static const PlatPixelsOverRows widest = PlatPixelsOverFor(8);
  (lanes == 4 ? PixelsOver4 : widest)(target, stride, source, sourceStride, count, rows, end);
}

std::uint32_t PlatPremultiplied(std::uint32_t pixel) { return Premultiplied(pixel); }

bool PlatImageOver(QImage* target, const QPoint& at, const QImage& source) {
  const QImage::Format to = target->format(), from = source.format();
  if (to != QImage::Format_RGB32 && to != QImage::Format_ARGB32_Premultiplied) return false;
  if (from != QImage::Format_ARGB32 && from != QImage::Format_ARGB32_Premultiplied) return false;
  const QRect area = QRect(at, source.size()).intersected(target->rect());
  if (area.isEmpty()) return true;
  const bool premultiplied = from == QImage::Format_ARGB32_Premultiplied;
  std::uint8_t* bits = target->bits();
  const qsizetype stride = target->bytesPerLine();
  auto sourceRow = [&](int y) {
    return reinterpret_cast<const std::uint32_t*>(source.constScanLine(y - at.y())) + (area.left() - at.x());
  };
  auto targetRow = [&](int y) { return reinterpret_cast<std::uint32_t*>(bits + y * stride) + area.left(); };
  // A block of rows at a time: the inked span of each row first, the
  // target's pixels under it asked for from memory all at once, so that
  // they arrive together, then the blends.
  constexpr int kBlock = 64;
  Inked spans[kBlock];
  for (int top = area.top(); top <= area.bottom(); top += kBlock) {
    const int rows = std::min(kBlock, area.bottom() + 1 - top);
    for (int r = 0; r < rows; ++r) {
      spans[r] = InkedSpan(sourceRow(top + r), area.width());
#if defined(__SSE2__)
      const char* line = reinterpret_cast<const char*>(targetRow(top + r));
      for (int x = spans[r].first; x < spans[r].last; x += 16) _mm_prefetch(line + 4 * x, _MM_HINT_T0);
      if (spans[r].first < spans[r].last) _mm_prefetch(line + 4 * (spans[r].last - 1), _MM_HINT_T0);
#endif
    }
    for (int r = 0; r < rows; ++r) {
      const Inked& span = spans[r];
      if (span.first == span.last) continue;
      std::uint32_t* dst = targetRow(top + r) + span.first;
      const std::uint32_t* src = sourceRow(top + r) + span.first;
      if (premultiplied) OverRow<true>(dst, src, span.last - span.first);
      else OverRow<false>(dst, src, span.last - span.first);
    }
  }
  return true;
}
