// The platform's integer rectangle (left, top, right, bottom as 32-bit signed
// values), the layout the drawing and geometry code exchanges.
#pragma once

#include <cstdint>

struct tagRECT {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};
using RECT = tagRECT;
