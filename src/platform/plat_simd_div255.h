// Division by 255 rounded to nearest of 16-bit lanes that hold products of
// two bytes, as the pixel blends use it: (t + (t >> 8) + 0x80) >> 8.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>

inline __m128i Div255x8(__m128i t) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), _mm_set1_epi16(0x80)), 8);
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

__attribute__((target("avx2"))) inline __m256i Div255x16(__m256i t) {
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), _mm256_set1_epi16(0x80)), 8);
}
#endif
