#include "render/paint/paint_label_cells.h"

#include <cstring>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_cell_ref.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_value_text.h"
#include "render/paint/orv_paint_state.h"

namespace paint_label_cells {

int ClassCodeOf(OrvDb* table, int field, int record) {
  // Rounding mode 1 of the integer reader: the stored value as an integer.
  return table->GetCellInt(field, record, 1);
}

const ClassLabelEntry* FindClassEntry(const LayerElmDispEntry* entry, OrvDb* table, int record) {
  if (entry == nullptr || table == nullptr || entry->classField < 0) return nullptr;
  const int code = ClassCodeOf(table, entry->classField, record);
  for (const ClassLabelEntry& c : entry->classes)
    if (c.low <= code && code <= c.high) return &c;
  return nullptr;
}

// The text of a note label: the cell shown for display (at most 3968
// characters; a database-link field of several values joins them with the
// separator, a line feed without one) with every backslash-n pair turned
// into a line feed.
std::u16string NoteText(OrvDb* table, int field, int record, const char16_t* separator) {
  constexpr int kNoteTextLength = 3968;
  constexpr int kJoinedLinks = 2;  // the link's mode bit for joined values
  const OrvDbField* f = table->GetField(field);
  std::u16string text;
  if (f != nullptr && f->DbLinkStatus == 2 && (f->DbLinkMode & kJoinedLinks)) {
    std::vector<char16_t> buffer(kNoteTextLength + 1, 0);
    table->GetCellDisplayTextAtDepth(field, record, buffer.data(), kNoteTextLength + 1, 10,
                                     separator != nullptr ? separator : u"\n");
    text = buffer.data();
  } else {
    text = table->CellDisplayText(field, record);
  }
  if (text.size() > kNoteTextLength) text.resize(kNoteTextLength);
  for (size_t p = text.find(u"\\n"); p != std::u16string::npos; p = text.find(u"\\n", p + 1)) text.replace(p, 2, u"\n");
  return text;
}

}  // namespace paint_label_cells
