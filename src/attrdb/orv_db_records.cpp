// Records of a table: appending, inserting, deleting, moving, copying and
// clearing, auto-number values, the selection list, list rows, and the
// comparison of values and records.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_db_field_rules.h"
#include "attrdb/orv_decimal_cell.h"
#include "attrdb/orv_value_bytes.h"
#include "foundation/qy_char16.h"
#include "platform/plat_collate.h"
#include "platform/plat_wformat.h"

using namespace orv_value;

namespace {

bool IsComputed(const OrvDbField* f) { return f->CalcMode != 0 && f->Stored == 0; }
bool IsKeyLookup(const OrvDbField* f) { return f->DbLinkStatus != 0 && (f->DbLinkMode & 1); }
int RecordSize(int kind) {
  switch (kind) {
    case 11: return 108;
    case 13: return 40;
    case 17: return 1528;
    case 18: return 140;
    case 22: case 26: return 104;
    case 25: return 316;
    default: return 0;
  }
}

int CompareDecimals(const OrvDecimal& a, const OrvDecimal& b) {
  std::u16string ta, tb;
  OrvDecimalToText(a, &ta);
  OrvDecimalToText(b, &tb);
  double x = qy_text::ToDouble(ta.c_str()), y = qy_text::ToDouble(tb.c_str());
  return x < y ? -1 : x > y ? 1 : 0;
}

}  // namespace

int OrvCompareText(const char16_t* a, const char16_t* b) {
  if (!a || !b) return 0;
  return plat::CollateCompare(a, b);
}

int OrvCompareValues(const void* a, const void* b, int kind) {
  if (!a || !b) return -2;
  const uint8_t* x = static_cast<const uint8_t*>(a);
  const uint8_t* y = static_cast<const uint8_t*>(b);
  auto sign = [](auto p, auto q) { return p < q ? -1 : p > q ? 1 : 0; };
  switch (kind) {
    case 0: return OrvCompareText(static_cast<const char16_t*>(a), static_cast<const char16_t*>(b));
    case 1: case 12: return sign(I32(x, 0), I32(y, 0));
    case 15: return sign(U32(x, 0), U32(y, 0));
    case 3: {
      int64_t p, q;
      std::memcpy(&p, x, 8);
      std::memcpy(&q, y, 8);
      return sign(p, q);
    }
    case 4: case 6: case 16: return sign(F64(x, 0), F64(y, 0));
    case 5: return sign(static_cast<int8_t>(x[0]), static_cast<int8_t>(y[0]));
    case 8: {
      OrvDecimal p, q;
      std::memcpy(&p, x, 16);
      std::memcpy(&q, y, 16);
      return CompareDecimals(p, q);
    }
    case 11: case 13: case 17: case 18: case 22: case 26: case 25: {
      const int size = RecordSize(kind);
      bool aRight = I32(x, 0) == size, bRight = I32(y, 0) == size;
      if (!aRight && !bRight) return 0;
      if (aRight != bRight) return aRight ? 1 : -1;
      int c = std::memcmp(x, y, size);
      return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    case 24: {
      int c = std::memcmp(x, y, 12);
      return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    default: return -2;
  }
}

void OrvDb::CopyCellValue(int field, int32_t target, OrvDbField* sf, int32_t source) {
  OrvDbField* f = fields_[field];
  const int kind = f->GetStorageType();
  // Within one field, cells of the same bytes and null flag hold the same
  // value already (a text's handle names the same text): copying would
  // change nothing. A null value is copied all the same, since storing it
  // clears the flag and sets it again (a change stamped); so is a blob, whose
  // handle is not shared between records.
  if (sf == f && kind != 30 && kind != 31) {
    int null = 0;
    if (f->SameCell(target, source, &null) && (kind == 0 || !null)) return;
  }
  uint32_t length = 0;
  const void* value = sf->CellPtr(source, &length);
  if (kind == 30 || kind == 31) {
    if (sf->HasBlobStore()) SetCellBlob(field, target, static_cast<const uint8_t*>(value), length, 0);
  } else if (kind == 0) {
    if (sf->HasTextStore()) SetCellRaw(field, target, value, 0);
  } else if (value && sf->GetValueSize() == f->GetValueSize()) {
    SetCellRaw(field, target, value, 0);
  }
  f->SetNullFlag(target, static_cast<uint8_t>(sf->IsNull(source)));
}

double OrvDb::LargestValue(const OrvDbField* f) const {
  double largest = 0;
  int32_t last = recordCount_ + 1 < capacity_ ? recordCount_ + 1 : capacity_ - 1;
  for (int32_t row = 0; row <= last; ++row) {
    const uint8_t* cell = f->CellWordPtr(row);
    if (!cell) break;
    double v = 0;
    switch (f->Type) {
      case 1: case 2: v = I32(cell, 0); break;
      case 3: {
        int64_t x;
        std::memcpy(&x, cell, 8);
        v = static_cast<double>(x);
        break;
      }
      case 4: v = F64(cell, 0); break;
      case 8: {
        OrvDecimal d;
        std::memcpy(&d, cell, 16);
        std::u16string t;
        OrvDecimalToText(d, &t);
        v = qy_text::ToDouble(t.c_str());
        break;
      }
    }
    if (std::isfinite(v) && v > largest) largest = v;
  }
  return largest;
}

void OrvDb::AssignAutoNumbers(int32_t record) {
  for (OrvDbField* f : fields_) {
    if (!f->AutoNumber) continue;
    uint8_t* cell = f->CellWordPtr(record);
    if (!cell) continue;
    const int width = f->GetValueSize();
    double largest = LargestValue(f);
    if (width == 4 && (f->Type == 1 || f->Type == 2)) {
      SetI32(cell, 0, static_cast<int32_t>(largest) + 1);
    } else if (width == 8 && f->Type == 3) {
      int64_t v = static_cast<int64_t>(largest) + 1;
      std::memcpy(cell, &v, 8);
    } else if (width == 8 && f->Type == 4) {
      SetF64(cell, 0, std::trunc(largest) + 1);
    } else if (width == 16 && f->Type == 8) {
      OrvDecimal d;
      OrvDecimalFromDouble(std::trunc(largest) + 1, &d);
      std::memcpy(cell, &d, 16);
    }
  }
}

int OrvDb::InitRecordFrom(int32_t target, int32_t source, int newRecord) {
  if (target < -16 || target >= capacity_) return 0;
  if (source < -16 || source >= capacity_) {
    ClearRecord(target);
  } else if (target != source) {
    for (int i = 0; i < GetFieldCount(); ++i) {
      OrvDbField* f = fields_[i];
      if (IsCalculated(f) || f->GetValueSize() == 0) continue;
      if (!newRecord && f->AutoNumber) continue;
      CopyCellValue(i, target, f, source);
    }
    if (target >= 0 && source >= 0) marks_.Set(target, marks_.Get(source));
  } else {
    return 1;
  }
  if (newRecord) AssignAutoNumbers(target);
  return 1;
}

int OrvDb::AppendRecords(int32_t count, int32_t templateRecord) {
  if (HasRowStates()) return AppendTrackedRows(count, templateRecord);
  if (count < 1) return 0;
  const bool validTemplate = templateRecord >= -16 && templateRecord < capacity_;
  EnsureCapacity(recordCount_ + count);
  if (!validTemplate) {
    // Empty records, as many as there is room for, cleared column by column.
    const int32_t room = std::min(count, capacity_ - 1 - recordCount_);
    if (room > 0) {
      ClearRecords(recordCount_ + 1, room);
      recordCount_ += room;
    }
    SetModified(1);
    return 1;
  }
  for (int32_t i = 0; i < count && recordCount_ + 1 < capacity_; ++i) {
    InitRecordFrom(recordCount_ + 1, templateRecord, 1);
    ++recordCount_;
  }
  SetModified(1);
  return 1;
}

int OrvDb::InsertRecords(int32_t position, int32_t count, int32_t templateRecord) {
  if (HasRowStates()) return InsertTrackedRows(position, count, templateRecord);
  if (count < 1) return 0;
  if (position < 0 || position > recordCount_ + 1) position = recordCount_ + 1;
  EnsureCapacity(recordCount_ + count);
  if (position > recordCount_) return AppendRecords(count, templateRecord);
  const int32_t moved = recordCount_ - position + 1;
  if (!OpenRowsBelow(position, count)) MoveRecordBlock(position + count, position, moved);
  if (templateRecord >= position) templateRecord += count;
  const bool validTemplate = templateRecord >= -16 && templateRecord < capacity_;
  for (int32_t i = 0; i < count; ++i) {
    if (validTemplate)
      InitRecordFrom(position + i, templateRecord, 1);
    else
      ClearRecord(position + i);
    ++recordCount_;
  }
  for (int32_t& r : selection_)
    if (r >= position) r += count;
  ++selectionGeneration_;
  SetModified(1);
  return 1;
}

int OrvDb::DeleteRecords(int32_t first, int32_t count, int flags) {
  if (HasRowStates()) return DeleteTrackedRows(first, count);
  if (count < 1 || first < 0 || first > recordCount_ + 1) return 0;
  if (count > recordCount_ - first + 1) count = recordCount_ - first + 1;
  if (count <= 0) return 1;
  // With fewer rows before the deleted ones than after them, those move up
  // instead (a column that cannot get the room moves the rows after).
  const bool fromBelow = first < recordCount_ - (first + count) + 1;
  for (OrvDbField* f : fields_) {
    const int width = f->GetValueSize();
    if (width <= 0) continue;
    const int32_t moved = recordCount_ - (first + count) + 1;
    if (moved > 0 && !(fromBelow && f->ShiftRowsUp(first, count))) {
      std::memmove(f->CellWordPtr(first), f->CellWordPtr(first + count), static_cast<size_t>(moved) * width);
      uint8_t* to = f->NullFlagsPtr(first);
      uint8_t* from = f->NullFlagsPtr(first + count);
      if (to && from) std::memmove(to, from, static_cast<size_t>(moved));
    }
    // The vacated rows hold no value (no cell shares a pool entry with another).
    for (int32_t r = recordCount_ - count + 1; r <= recordCount_; ++r) {
      if (uint8_t* cell = f->CellWordPtr(r)) std::memset(cell, 0, width);
      f->SetNullFlag(r, 0);
    }
  }
  if (recordLists.GetCount() > 0) {
    std::vector<uint8_t> keep(static_cast<size_t>(recordCount_), 1);
    for (int32_t r = first < 1 ? 1 : first; r < first + count; ++r) keep[r - 1] = 0;
    recordLists.Compact(keep.data(), recordCount_);
  }
  // The marks after the deleted records move down with them (those at the
  // end read zero), at a cost that grows with the smaller side.
  marks_.Remove(first, count, recordCount_);
  recordCount_ -= count;
  std::vector<int32_t> kept;
  for (int32_t r : selection_) {
    if (r >= first && r < first + count) continue;
    kept.push_back(r >= first + count ? r - count : r);
  }
  selection_ = kept;
  ++selectionGeneration_;
  SetModified(1);
  if (!(flags & 1)) ClearLookupCache();
  ClearUndoHistory();
  return 1;
}

int OrvDb::MoveRecords(int32_t target, int32_t source, int32_t count, int flags) {
  if (HasRowStates()) return MoveTrackedRows(target, source, count);
  if (target == source || count < 1 || target < 0 || source < 0) return 0;
  InsertRecords(target, count, -9999);
  if (source >= target) source += count;
  for (int32_t i = 0; i < count; ++i) CopyRecordWithin(target + i, source + i, 0);
  return DeleteRecords(source, count, flags);
}

bool OrvDb::OpenRowsBelow(int32_t position, int32_t count) {
  const int32_t moved = recordCount_ - position + 1;
  // Worth it when fewer rows lie before the position than after it; the
  // result is that of MoveRecordBlock (position + count, position, moved),
  // which needs the moved rows to fit the capacity and to cover the new ones.
  if (position < 0 || moved < count || position >= moved || recordCount_ + count + 1 > capacity_) return false;
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (fields_[i]->GetValueSize() <= 0 || fields_[i]->ShiftRowsDown(position, count)) continue;
    for (size_t k = 0; k < i; ++k)
      if (fields_[k]->GetValueSize() > 0) fields_[k]->ShiftRowsUp(position, count);
    return false;
  }
  // The block move leaves the first count moved records' old values in
  // their old rows (a byte-variable item as a copy of its own).
  for (int field = 0; field < GetFieldCount(); ++field) {
    OrvDbField* f = fields_[field];
    const int width = f->GetValueSize();
    if (width <= 0) continue;
    for (int32_t i = 0; i < count; ++i) {
      const int32_t target = position + i, source = position + count + i;
      if (f->HasBlobStore()) {
        CopyCellValue(field, target, f, source);
        continue;
      }
      std::memcpy(f->CellWordPtr(target), f->CellWordPtr(source), static_cast<size_t>(width));
      if (uint8_t* flag = f->NullFlagsPtr(target)) *flag = static_cast<uint8_t>(f->IsNull(source));
    }
  }
  marks_.MarkRows(position, position + moved - 1);
  SetModified(1);
  return true;
}

int32_t OrvDb::MoveRecordBlock(int32_t target, int32_t source, int32_t count) {
  if (target < 0 || source < 0 || target == source || count < 1) return 0;
  if (EnsureCapacity(std::max(target, source) + count) && std::max(target, source) + count <= capacity_) {
    // Fixed-width cells and text handles move as one block per field (texts
    // in the pool are never changed in place, so a handle may be shared);
    // variable-size items, which are changed in place, are copied.
    for (int field = 0; field < GetFieldCount(); ++field) {
      OrvDbField* f = fields_[field];
      const int width = f->GetValueSize();
      if (width <= 0) continue;
      if (f->HasBlobStore()) {
        for (int32_t k = 0; k < count; ++k) {
          const int32_t i = target < source ? k : count - 1 - k;
          CopyCellValue(field, target + i, f, source + i);
        }
        continue;
      }
      std::memmove(f->CellWordPtr(target), f->CellWordPtr(source), static_cast<size_t>(count) * width);
      uint8_t* to = f->NullFlagsPtr(target);
      uint8_t* from = f->NullFlagsPtr(source);
      if (to && from) std::memmove(to, from, static_cast<size_t>(count));
    }
    marks_.MarkRows(source, source + count - 1);
    SetModified(1);
    return count;
  }
  for (int32_t k = 0; k < count; ++k) {
    const int32_t i = target < source ? k : count - 1 - k;
    const int32_t t = target + i, s = source + i;
    if (t >= capacity_ || s >= capacity_) continue;
    for (int field = 0; field < GetFieldCount(); ++field) {
      OrvDbField* f = fields_[field];
      if (f->GetValueSize() > 0) CopyCellValue(field, t, f, s);
    }
    marks_.Mark(s);
  }
  SetModified(1);
  return count;
}

int OrvDb::CopyRecordWithin(int32_t target, int32_t source, int flags) {
  if (target < -16 || target >= capacity_ || source < -16 || source >= capacity_) return 0;
  if (target == source) return 1;
  std::u16string now;
  std::vector<int> stampFields;
  if (flags & 2) {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    now = plat::Format(u"%04d/%02d/%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                       local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  }
  for (int i = 0; i < GetFieldCount(); ++i) {
    OrvDbField* f = fields_[i];
    if ((flags & 1) && !f->AttachKey) continue;
    if (IsCalculated(f) || f->GetValueSize() == 0) continue;
    CopyCellValue(i, target, f, source);
    if (flags & 2) {
      std::u16string key = u"@" + std::u16string(f->Name) + u"@Date@";
      std::u16string stamp = GetParam(key.c_str(), u"");
      int stampField = stamp.empty() ? -1 : FindField(stamp.c_str());
      if (stampField >= 0) stampFields.push_back(stampField);
    }
  }
  // The stamps go in after every field is copied, so that copying a later
  // field cannot overwrite the time.
  for (int stampField : stampFields) SetCellParsed(stampField, target, now.c_str(), 0);
  if (target >= 0 && source >= 0) marks_.Set(target, marks_.Get(source));
  return 1;
}

int OrvDb::CopyRecordFrom(int32_t target, int32_t source, OrvDb* other) {
  if (!other || target < -16 || target >= capacity_ || source < -16 || source >= other->capacity_) return 0;
  int n = std::min(GetFieldCount(), other->GetFieldCount());
  for (int i = 0; i < n; ++i) {
    OrvDbField* sf = other->fields_[i];
    if (fields_[i]->GetValueSize() == 0 || sf->GetValueSize() == 0) continue;
    if (fields_[i]->GetStorageType() != sf->GetStorageType()) continue;
    CopyCellValue(i, target, sf, source);
  }
  return 1;
}

int OrvDb::MapFieldsByName(const OrvDb* other, std::vector<int>* map) const {
  map->clear();
  for (const OrvDbField* f : fields_) {
    if (IsKeyLookup(f) || IsComputed(f) || !other) {
      map->push_back(0);
      continue;
    }
    int match = -1;
    for (int k = 0; k < other->GetFieldCount() && match < 0; ++k)
      if (std::u16string_view(other->fields_[k]->Name) == std::u16string_view(f->Name)) match = k;
    if (match < 0) match = other->FindField(f->Name);
    if (match < 0) {
      map->push_back(0);
      continue;
    }
    bool same = other->fields_[match]->GetStorageType() == f->GetStorageType();
    map->push_back(same ? match + 1 : -(match + 1));
  }
  return map->empty() ? 0 : 1;
}

int OrvDb::CopyRecordMapped(int32_t target, int32_t source, OrvDb* other, const std::vector<int>& map) {
  if (!other || target < -16 || target >= capacity_ || source < -16 || source >= other->capacity_) return 0;
  for (int i = 0; i < GetFieldCount(); ++i) {
    if (i >= static_cast<int>(map.size())) return 0;
    const int e = map[i];
    if (e == 0) continue;
    OrvDbField* f = fields_[i];
    if (e > 0) {
      OrvDbField* sf = other->GetField(e - 1);
      if (sf && sf->GetValueSize() > 0) CopyCellValue(i, target, sf, source);
    } else {
      std::vector<char16_t> text(8192);
      other->GetCellTextAtDepth(-e - 1, source, text.data(), 8192, 1);
      SetCellParsed(i, target, text.data(), 0);
      OrvDbField* sf = other->GetField(-e - 1);
      if (sf && sf->HasNullFlags() && f->HasNullFlags())
        f->SetNullFlag(target, static_cast<uint8_t>(sf->IsNull(source)));
    }
  }
  return 1;
}

int OrvDb::ClearRecord(int32_t record) {
  if (record < -16 || record >= capacity_) return 0;
  for (OrvDbField* f : fields_) {
    const int width = f->GetValueSize();
    uint8_t* cell = f->CellWordPtr(record);
    if (width <= 0 || !cell) continue;
    std::memset(cell, 0, width);
    f->SetNullFlag(record, 1);
  }
  if (record >= 0 && record < marks_.Size()) marks_.Set(record, 0);
  SetModified(1);
  return 1;
}

void OrvDb::ClearRecords(int32_t first, int32_t count) {
  const int32_t last = first + count - 1;
  if (count < 1 || first < 0 || last >= capacity_) return;
  for (OrvDbField* f : fields_) {
    const int width = f->GetValueSize();
    uint8_t* cells = f->CellWordPtr(first);
    uint8_t* flags = f->NullFlagsPtr(first);
    // (A column's rows lie one after another; a column shorter than the
    // records is cleared as far as it goes.)
    if (width > 0 && cells && f->CellWordPtr(last)) {
      std::memset(cells, 0, static_cast<size_t>(width) * static_cast<size_t>(count));
      if (flags && f->NullFlagsPtr(last)) std::memset(flags, 1, static_cast<size_t>(count));
      else if (f->HasNullFlags())
        for (int32_t r = first; r <= last; ++r) f->SetNullFlag(r, 1);
      continue;
    }
    if (width <= 0) continue;
    for (int32_t r = first; r <= last; ++r)
      if (uint8_t* cell = f->CellWordPtr(r)) {
        std::memset(cell, 0, width);
        f->SetNullFlag(r, 1);
      }
  }
  for (int32_t r = first; r <= last && r < marks_.Size(); ++r) marks_.Set(r, 0);
}

void OrvDb::ClearMarks() { marks_.Clear(); }

int OrvDb::IsRecordNonEmpty(int32_t record) {
  if (record < -16 || record >= capacity_) return 0;
  for (int i = 0; i < GetFieldCount(); ++i) {
    OrvDbField* f = fields_[i];
    if (IsKeyLookup(f) || IsComputed(f)) continue;
    const void* value = GetCellString(i, record, 1, nullptr);
    if (!value) continue;
    const uint8_t* v = static_cast<const uint8_t*>(value);
    const int kind = f->GetStorageType();
    switch (kind) {
      case 0:
        if (static_cast<const char16_t*>(value)[0]) return 1;
        break;
      case 1: case 24:
        if (I32(v, 0) != 0) return 1;
        break;
      case 3: {
        int64_t x;
        std::memcpy(&x, v, 8);
        if (x) return 1;
        break;
      }
      case 4: {
        double x = F64(v, 0);
        if (f->Type == 23 ? (x >= -693959 && x <= 2958465 && x != 0) : x != 0) return 1;
        break;
      }
      case 16:
        if (F64(v, 0) != 0) return 1;
        break;
      case 5: case 12: case 15: case 30: case 31:
        return 1;
      case 8: {
        OrvDecimal d;
        std::memcpy(&d, v, 16);
        if (!OrvDecimalIsZero(d)) return 1;
        break;
      }
      case 11: case 13: case 17: case 18: case 22: case 26: case 25:
        if (I32(v, 0) == RecordSize(kind)) return 1;
        break;
      default:
        break;
    }
  }
  return 0;
}

void OrvDb::RenumberAutoFields() {
  for (OrvDbField* f : fields_) {
    if (!f->AutoNumber) continue;
    const int width = f->GetValueSize();
    const bool isInt = width == 4 && (f->Type == 1 || f->Type == 2);
    const bool isInt64 = width == 8 && f->Type == 3;
    const bool isReal = width == 8 && f->Type == 4;
    if (!isInt && !isInt64 && !isReal) continue;
    double largest = LargestValue(f);
    std::vector<double> seen;
    for (int32_t r = 1; r <= recordCount_; ++r) {
      uint8_t* cell = f->CellWordPtr(r);
      double v;
      if (isInt) {
        v = I32(cell, 0);
      } else if (isInt64) {
        int64_t x;
        std::memcpy(&x, cell, 8);
        v = static_cast<double>(x);
      } else {
        v = F64(cell, 0);
      }
      if (v == 0 || std::find(seen.begin(), seen.end(), v) != seen.end()) {
        largest = std::trunc(largest) + 1;
        v = largest;
        if (isInt) {
          SetI32(cell, 0, static_cast<int32_t>(v));
        } else if (isInt64) {
          int64_t x = static_cast<int64_t>(v);
          std::memcpy(cell, &x, 8);
        } else {
          SetF64(cell, 0, v);
        }
      }
      seen.push_back(v);
    }
  }
}

int OrvDb::GetRowRecord(int32_t row, int32_t* record) const {
  if ((ownerLayer_ && layerLink_) || HasRowStates()) {
    if (row < 0 || row >= static_cast<int32_t>(rows_.size()) || rows_[row] > recordCount_) {
      *record = 0;
      return 0;
    }
    *record = rows_[row];
    return 1;
  }
  *record = row + 1;
  return 1;
}

int OrvDb::FindRow(int32_t record, int32_t* row) const {
  if (record <= 0) return 0;
  const bool rowList = (ownerLayer_ && layerLink_) || HasRowStates();
  if (!rowList || rows_.empty()) {
    *row = record - 1;
    return rowList ? 0 : 1;
  }
  auto found = std::lower_bound(rows_.begin(), rows_.end(), record);
  if (found == rows_.end() || *found != record) return 0;
  *row = static_cast<int32_t>(found - rows_.begin());
  return 1;
}

void OrvDb::SortSelection() {
  std::sort(selection_.begin(), selection_.end());
  selection_.erase(std::unique(selection_.begin(), selection_.end()), selection_.end());
}

void OrvDb::SetSelection(const std::vector<int32_t>& records) {
  selection_ = records;
  ++selectionGeneration_;
  SortSelection();
}

int OrvDb::AddSelected(int32_t record, int sort) {
  if (record <= 0) return 0;
  selection_.push_back(record);
  ++selectionGeneration_;
  if (sort) SortSelection();
  return 1;
}

void OrvDb::ResetSelection() {
  selection_.clear();
  ++selectionGeneration_;
}

int OrvDb::IsRecordSelected(int32_t record) const {
  if (record < 0 || record > recordCount_) return 0;
  return std::binary_search(selection_.begin(), selection_.end(), record) ? 1 : 0;
}

int OrvDb::FindSelected(int32_t record, int32_t* position) const {
  if (record < 0 || record > recordCount_) return 0;
  auto found = std::lower_bound(selection_.begin(), selection_.end(), record);
  if (found == selection_.end() || *found != record) return 0;
  if (position) *position = static_cast<int32_t>(found - selection_.begin());
  return 1;
}

int OrvDb::GetSelectedRecord(int32_t n, int32_t* record) const {
  if (n < 0 || n >= static_cast<int32_t>(selection_.size()) || selection_[n] > recordCount_) return 0;
  *record = selection_[n];
  return 1;
}

int OrvDb::CompareRecords(int32_t a, int32_t b) {
  if (a == b || a < -16 || b < -16 || a >= capacity_ || b >= capacity_) return 0;
  for (OrvDbField* f : fields_) {
    if (IsKeyLookup(f) || IsComputed(f) || f->GetValueSize() == 0) continue;
    int c = OrvCompareValues(f->CellPtr(a), f->CellPtr(b), f->GetStorageType());
    if (c != 0 && c != -2) return c;
  }
  return 0;
}

int OrvDb::CompareRecordsByFields(int32_t a, int32_t b, const std::vector<int>& list) {
  if (a == b || a < -16 || b < -16 || a >= capacity_ || b >= capacity_) return 0;
  for (int index : list) {
    OrvDbField* f = GetField(index);
    if (!f || IsKeyLookup(f) || IsCalculated(f) || f->GetValueSize() == 0) continue;
    int c = OrvCompareValues(f->CellPtr(a), f->CellPtr(b), f->GetStorageType());
    if (c != 0 && c != -2) return c;
  }
  return 0;
}

int OrvDb::CopyRecordOnto(int32_t target, int32_t source, int) {
  if (target < -16 || target >= capacity_) return 0;
  if (source < -16 || source >= capacity_) return ClearRecord(target);
  if (target == source) return 1;
  for (int i = 0; i < GetFieldCount(); ++i)
    if (fields_[i]->GetValueSize() > 0) CopyCellValue(i, target, fields_[i], source);
  return 1;
}
