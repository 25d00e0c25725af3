// The platform's point of two 32-bit integers (device pixels).
#pragma once
#include <cstdint>

struct tagPOINT {
  int32_t x;
  int32_t y;
};
using POINT = tagPOINT;
