// Many records at once, one field at a time: the batch forms behind an
// append of many objects. Each does what the record-by-record calls would,
// field by field, so that a fixed-width column is walked once instead of
// every field being looked up again for every record.
#include <cstring>
#include <string_view>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_db_field_rules.h"

namespace {

// A field whose cells are plain bytes of its width: what SetCellRaw copies
// with memcpy (no text, blob or link store behind the cell).
bool IsPlainCell(const OrvDbField* f) {
  const int storage = f->GetStorageType();
  const int setter = f->GetSetterType();
  return f->GetValueSize() > 0 && storage != 0 && storage != 30 && storage != 31 && setter != 0 && setter != 9 &&
         setter != 30 && setter != 31;
}

// A field whose cells hold texts of its own text store, set as texts.
bool IsPlainText(const OrvDbField* f) {
  const int setter = f->GetSetterType();
  return f->GetValueSize() > 0 && f->HasTextStore() && (setter == 0 || setter == 9);
}

// A text cell that reads as the empty text (no text at all, or an empty one).
bool IsEmptyTextCell(const OrvDbField* f, int32_t row) {
  const char16_t* text = static_cast<const char16_t*>(f->CellPtr(row));
  return text == nullptr || text[0] == 0;
}

}  // namespace

int OrvDb::CopyRecordToRows(int32_t source, const std::vector<int32_t>& rows) {
  if (source < -16 || source >= capacity_) return 0;
  for (int32_t row : rows)
    if (row < -16 || row >= capacity_ || row == source) return 0;
  if (source < 0) {
    // The marks a copy from a spare row sets are its own: record by record.
    for (int32_t row : rows) CopyRecordWithin(row, source, 0);
    return 1;
  }
  for (int i = 0; i < GetFieldCount(); ++i) {
    OrvDbField* f = fields_[i];
    if (IsCalculated(f) || f->GetValueSize() == 0) continue;
    if (!IsPlainCell(f)) {
      if (f->HasTextStore() && f->GetSetterType() == 0 && IsEmptyTextCell(f, source)) {
        // An empty text onto empty texts changes nothing but the null flag.
        const uint8_t null = static_cast<uint8_t>(f->IsNull(source));
        for (int32_t row : rows) {
          if (IsEmptyTextCell(f, row))
            f->SetNullFlag(row, null);
          else
            CopyCellValue(i, row, f, source);
        }
        continue;
      }
      for (int32_t row : rows) CopyCellValue(i, row, f, source);
      continue;
    }
    // Cell bytes and null flag of the source row, as CopyCellValue leaves
    // them (the marks it sets are replaced below).
    const int size = f->GetValueSize();
    const uint8_t* value = f->CellWordPtr(source);
    const uint8_t null = static_cast<uint8_t>(f->IsNull(source));
    bool changed = false;
    for (int32_t row : rows) {
      uint8_t* cell = f->CellWordPtr(row);
      if (value && cell) {
        changed = changed || f->IsNull(row) || std::memcmp(cell, value, static_cast<size_t>(size)) != 0;
        std::memcpy(cell, value, static_cast<size_t>(size));
      }
      f->SetNullFlag(row, null);
    }
    if (changed) SetModified(1);
  }
  const uint8_t mark = marks_.Get(source);
  for (int32_t row : rows)
    if (row >= 0) marks_.Set(row, mark);
  return 1;
}

template <class StoreCell>
int OrvDb::CopyCellsWith(OrvDbField* f, const std::vector<int32_t>& rows, OrvDb* other, OrvDbField* from,
                         const std::vector<int32_t>& otherRows, StoreCell store) {
  for (size_t k = 0; k < rows.size(); ++k) {
    const int32_t row = rows[k], otherRow = otherRows[k];
    if (otherRow < -16 || otherRow >= other->capacity_ || row < -16 || row >= capacity_) return 0;
    if (!f->CellWordPtr(row) || !from->CellWordPtr(otherRow)) return 0;
  }
  const bool nullFlags = f->HasNullFlags() && from->HasNullFlags();
  bool changed = false;
  for (size_t k = 0; k < rows.size(); ++k) {
    const int32_t row = rows[k], otherRow = otherRows[k];
    // A changed record is marked as StampRecordTime marks it, and the table
    // counts as changed once for all of them.
    if (store(row, otherRow)) {
      if (row > 0 && row < marks_.Size()) marks_.Mark(row);
      changed = true;
    }
    if (nullFlags) {
      const uint8_t* flag = from->NullFlagsPtr(otherRow);
      if (flag) f->SetNullFlag(row, *flag);
    }
  }
  if (changed) SetModified(1);
  return 1;
}

int OrvDb::CopyPlainCellsFrom(int field, const std::vector<int32_t>& rows, OrvDb* other, int otherField,
                              const std::vector<int32_t>& otherRows) {
  OrvDbField* f = GetField(field);
  OrvDbField* from = other ? other->GetField(otherField) : nullptr;
  if (!f || !from || rows.size() != otherRows.size() || !IsPlainCell(f) || !IsPlainCell(from) ||
      f->GetValueSize() != from->GetValueSize())
    return 0;
  const size_t size = static_cast<size_t>(f->GetValueSize());
  // SetCellRaw: an equal value in a cell that is not null stays untouched.
  return CopyCellsWith(f, rows, other, from, otherRows, [&](int32_t row, int32_t otherRow) {
    const uint8_t* value = from->CellWordPtr(otherRow);
    uint8_t* cell = f->CellWordPtr(row);
    if (std::memcmp(cell, value, size) == 0 && !f->IsNull(row)) return false;
    std::memcpy(cell, value, size);
    f->SetNullFlag(row, 0);
    return true;
  });
}

int OrvDb::CopyTextCellsFrom(int field, const std::vector<int32_t>& rows, OrvDb* other, int otherField,
                             const std::vector<int32_t>& otherRows) {
  OrvDbField* f = GetField(field);
  OrvDbField* from = other ? other->GetField(otherField) : nullptr;
  if (!f || !from || rows.size() != otherRows.size() || !IsPlainText(f) || !IsPlainText(from)) return 0;
  // StoreText: an equal text stays.
  return CopyCellsWith(f, rows, other, from, otherRows, [&](int32_t row, int32_t otherRow) {
    const char16_t* text = static_cast<const char16_t*>(from->CellPtr(otherRow));
    if (text == nullptr) text = u"";
    const char16_t* old = static_cast<const char16_t*>(f->CellPtr(row));
    if (old && std::u16string_view(old) == std::u16string_view(text)) return false;
    return f->SetText(row, text) || RebuildTextStore(f, row, text);
  });
}
