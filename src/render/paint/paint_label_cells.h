// The attribute cells that style labels: a sized value cell (font attribute
// 108, text-size attribute 40, text box 104, note 316), whether a cell holds
// a value, a colour cell (CMYK fields converted), the class entry of a
// record and the text of a note label.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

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

struct LayerElmDispEntry;
struct ClassLabelEntry;

namespace paint_label_cells {

// The record's class code in the class field (the stored value as an integer).
int ClassCodeOf(OrvDb* table, int field, int record);
// The class entry whose code range holds the record's class code, or null.
const ClassLabelEntry* FindClassEntry(const LayerElmDispEntry* entry, OrvDb* table, int record);
// The text of a note label: the cell shown for display (at most 3968
// characters) with every backslash-n pair turned into a line feed.
std::u16string NoteText(OrvDb* table, int field, int record, const char16_t* separator);

}  // namespace paint_label_cells
