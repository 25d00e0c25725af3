// OrvImageDispParams: the bit-mask display parameters of background images,
// pictures and background image layers, with their 180-byte stored form:
// {int32 180, 12 zero bytes, BitMask, BitMaskC, 2 zero bytes, eight 32-bit
// colours, 128 reserved zero bytes}.
#pragma once
#include <cstdint>

class CFile;

struct OrvImageDispParams {
  static constexpr int kSize = 180;
  uint8_t BitMask = 0;
  uint8_t BitMaskC = 0;
  uint32_t colors[8] = {};

  // BitMask set, BitMaskC and the colours zero.
  void Init(uint8_t bitMask);
  void CopyFrom(const OrvImageDispParams& other) { *this = other; }
  // 1 when the 180-byte form was read (the record is unchanged otherwise).
  int Read(CFile* file, uint64_t length);
  int Write(CFile* file) const;
};
