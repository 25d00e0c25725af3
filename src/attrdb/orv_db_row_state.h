// The row state a table keeps for each record while it tracks rows: live or
// deleted, the time of the row's last change and the row's serial, 24 bytes
// in the table's block file.
#pragma once
#include <cstdint>

struct OrvDbRowState {
  uint8_t State = 1;          // 1 live, 0 deleted
  int32_t Reserved1 = 0;
  uint32_t Time = 0;          // seconds since 1970-01-01 UTC, low 32 bits
  int32_t Reserved2 = 0;
  uint64_t Serial = 0;
};
static_assert(sizeof(OrvDbRowState) == 24);
