// The byte layout the Shapefile writer and reader share: the 32-byte dBASE
// field descriptor of the attribute file.
#pragma once
#include <cstdint>

struct _DBF_FD {
  char Name[11];
  char Type;
  uint8_t Reserved1[4];
  uint8_t Length;
  uint8_t Decimals;
  uint8_t Reserved2[14];
};
static_assert(sizeof(_DBF_FD) == 32, "a dBASE field descriptor is 32 bytes");

// The byte that ends the descriptor list, and the end-of-file mark.
constexpr uint8_t kDbfDescriptorEnd = 0x0D;
constexpr uint8_t kDbfEndOfFile = 0x1A;
