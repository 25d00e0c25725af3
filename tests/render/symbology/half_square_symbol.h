// A 4 x 2 mm vector symbol for the tests of symbol lines: frame
// (0, -1)-(4, 1) mm, one polygon part, the red square (0, -1)-(2, 1).
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/plat_gdi.h"

namespace symbology_test {

template <class T>
void PutAt(std::vector<uint8_t>& b, size_t at, T v) {
  std::memcpy(b.data() + at, &v, sizeof v);
}

inline std::vector<uint8_t> HalfSquareSymbol() {
  const double pts[5][2] = {{0, -1}, {0, 1}, {2, 1}, {2, -1}, {0, -1}};
  std::vector<uint8_t> b(56 + 116 + 24 * 5, 0);
  PutAt<int32_t>(b, 0, 56);
  PutAt<double>(b, 8, 0), PutAt<double>(b, 16, -1), PutAt<double>(b, 24, 4), PutAt<double>(b, 32, 1);
  PutAt<int32_t>(b, 44, 1);
  PutAt<int32_t>(b, 56, 2);
  PutAt<int32_t>(b, 60, 5);
  PutAt<uint32_t>(b, 64 + 40, RGB(0xE0, 0, 0));
  for (int i = 0; i < 5; ++i) {
    PutAt<double>(b, 172 + 24 * i, pts[i][0]);
    PutAt<double>(b, 172 + 24 * i + 8, pts[i][1]);
  }
  return b;
}

}  // namespace symbology_test
