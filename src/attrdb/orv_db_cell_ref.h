// A located cell: the table and field that finally hold the value, the value
// pointer (the stored cell, a shared block of zeros, or a slot of the table's
// calculated-value ring), the null flag, the record number and field index.
#pragma once
#include <cstdint>

class OrvDb;
class OrvDbField;

struct OrvDbCellRef {
  OrvDb* table = nullptr;
  OrvDbField* field = nullptr;
  const void* value = nullptr;
  uint8_t isNull = 0;
  int32_t record = 0;
  int32_t fieldIndex = -1;
};
