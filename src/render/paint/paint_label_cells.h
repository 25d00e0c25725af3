// The attribute cells that style a label: a sized value cell
// (font attribute 108, text-size attribute 40), whether a cell holds a
// value, and a colour cell (CMYK fields converted).
#pragma once
#include <cstdint>
#include <cstring>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_cell_ref.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_value_text.h"

// The cell's stored bytes when they begin with the size word; null otherwise.
inline const uint8_t* PaintSizedCell(OrvDb* table, int field, int record, int32_t sizeWord) {
  if (table == nullptr || field < 0) return nullptr;
  OrvDbCellRef ref;
  if (!table->LocateCell(field, record, &ref, 1) || ref.value == nullptr || ref.isNull) return nullptr;
  const uint8_t* bytes = static_cast<const uint8_t*>(ref.value);
  int32_t word = 0;
  std::memcpy(&word, bytes, 4);
  return word == sizeWord ? bytes : nullptr;
}

inline bool PaintCellPresent(OrvDb* table, int field, int record) {
  if (table == nullptr || field < 0) return false;
  OrvDbCellRef ref;
  return table->LocateCell(field, record, &ref, 1) && ref.value != nullptr && !ref.isNull;
}

// The colour cell's value: through the CMYK conversion for CMYK fields, else its low 24 bits.
inline uint32_t PaintCellColour(OrvDb* table, int field, int record) {
  OrvDbCellRef ref;
  table->LocateCell(field, record, &ref, 1);
  const uint32_t c = static_cast<uint32_t>(table->GetCellInt(field, record, 1));
  if (ref.field != nullptr && ref.field->CmykColor) return OrvCmykToRgb(c) & 0xFFFFFFu;
  return c & 0xFFFFFFu;
}
