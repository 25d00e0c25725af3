// The label field cells the feature label drawers read: sized records of
// the table (font, text size, text box, note), class entries, colours and
// note texts.
#pragma once
#include <cstdint>
#include <string>

#include "platform/plat_gdi.h"

class OrvDb;
struct LayerElmDispEntry;
struct ClassLabelEntry;

namespace paint_label_cells {

// The cell's stored bytes when they begin with the size word; null otherwise.
const uint8_t* SizedCell(OrvDb* table, int field, int record, int32_t sizeWord);
// True when the record has a non-null cell in the field.
bool HasCell(OrvDb* table, int field, int record);
int ClassCodeOf(OrvDb* table, int field, int record);
// The class entry whose code range holds the record's class code, or null.
const ClassLabelEntry* FindClassEntry(const LayerElmDispEntry* entry, OrvDb* table, int record);
// The colour of a colour field (CMYK fields converted to RGB).
COLORREF FieldColour(OrvDb* table, int field, int record);
// The text of a note label: the cell shown for display (at most 3968
// characters) with every backslash-n pair turned into a line feed.
std::u16string NoteText(OrvDb* table, int field, int record);

}  // namespace paint_label_cells
