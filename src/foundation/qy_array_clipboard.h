// The clipboard block that carries a list of 32-bit values between list
// controls (the indices of dragged items), under the format "QY-LONG-Array":
// the 32-bit count n, then the n values, 4 x n + 4 bytes, little-endian.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/qy_array.h"

inline constexpr char16_t QyLongArrayFormatName[] = u"QY-LONG-Array";

std::vector<uint8_t> QyMakeLongArrayBlock(const QyArray<int, int>& values);
// Accepts a block of at least 8 bytes whose count is above 0 and fits the
// block; fills values and returns true, else leaves them alone and returns false.
bool QyReadLongArrayBlock(const uint8_t* block, size_t size, QyArray<int, int>* values);
