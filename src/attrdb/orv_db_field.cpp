/*
 * Holds one column of a table: its description and, apart from that, its values in a block of
 * fixed-width cells. Row r stands at cell base_ + r, so rows can be inserted or deleted by moving
 * those before them and changing base_; negative rows are special ones kept in spare arrays. A
 * text or blob cell holds a 4-byte handle into a store beside the column, 0 meaning empty, so
 * cells and stores must stay together. AllocateStorage has to run before the setters, which refuse
 * a row without a cell. Collation words kept for texts are tied to handles and to the store's
 * epoch, which tell when they no longer apply.
 */
#include "attrdb/orv_db_field.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#include "attrdb/orv_field_types.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_string_copy.h"
#include "platform/plat_big_memory.h"
#include "platform/plat_utf8.h"

namespace {

// A null text is stored as an empty one, so a description record may leave its texts out. The
// capacity counts UTF-16 units and has to match the slot's array.
void CopyText(char16_t* slot, int capacity, const char16_t* text) {
  QyStrCopyN(slot, text ? text : u"", capacity);
}

}  // namespace

// Keeps the sign in the numerator: 3 and -4 are stored as -3 and 4. GetFractionValue depends on
// this, as it takes a denominator of zero or less for no value.
void OrvSetFraction(OrvFraction* fraction, int32_t numerator, int32_t denominator) {
  if (denominator < 0) {
    numerator = -numerator;
    denominator = -denominator;
  }
  fraction->numerator = numerator;
  fraction->denominator = denominator;
}

void OrvSetFractionInt(OrvFraction* fraction, int32_t value) { OrvSetFraction(fraction, value, 1); }

// Rounds to thousandths, halves away from zero, because the cast alone would cut toward zero.
// 1.2346 gives 1234.6, then 1235.1, stored as 1235/1000; -1.2346 gives -1235/1000. The fraction is
// not reduced.
void OrvSetFractionDouble(OrvFraction* fraction, double value) {
  double scaled = value * 1000.0;
  scaled = scaled >= 0 ? scaled + 0.5 : scaled - 0.5;
  OrvSetFraction(fraction, static_cast<int32_t>(scaled), 1000);
}

// A zero denominator gives 0.0 instead of a division by zero.
double OrvDbField::GetFractionValue(const OrvFraction& fraction) {
  if (fraction.denominator <= 0) return 0.0;
  return static_cast<double>(fraction.numerator) / fraction.denominator;
}

// The count lies inside the raw head bytes, so copying the head carries it along. It is read with
// memcpy because a byte array promises no alignment for an int32_t.
int32_t OrvRankDef::GetCount() const {
  int32_t count;
  std::memcpy(&count, head + 516, 4);
  return count;
}

void OrvRankDef::SetCount(int32_t count) { std::memcpy(head + 516, &count, 4); }

OrvDbField::OrvDbField() : OrvDbField(0) {}

OrvDbField::OrvDbField(int32_t type) { Reset(type); }

OrvDbField::~OrvDbField() { Destroy(); }

// Sets the description only; the column, the null flags and the text and blob stores are left as
// they are. A caller that changes the type of a field with values has to call Destroy first, as
// FromFieldData does.
void OrvDbField::Reset(int32_t type) {
  std::memset(Name, 0, sizeof Name);
  std::memset(Head, 0, sizeof Head);
  std::memset(Tail, 0, sizeof Tail);
  Type = type;
  Align = DispFlags = ModeEx = ExSize = 0;
  CharSize = 16;
  FieldSize = 64;
  Disp1 = 8;
  Disp2 = 1;
  // Both hidden, in line with the empty Head and Tail: FromFieldData applies the same rule to the
  // texts it copies.
  HeadHide = TailHide = 1;
  DateTimeType = 18;
  DateTimeTypeEx = 0;
  DispKeyF = DispKeyB = RenderKey = RenderSubKey = AttachKey = SearchKey = Lock = Qdisp = 0;
  std::memset(Hide, 0, sizeof Hide);
  DbLinkStatus = DbLinkMode = 0;
  std::memset(RefField, 0, sizeof RefField);
  std::memset(DbName, 0, sizeof DbName);
  std::memset(KeyField, 0, sizeof KeyField);
  std::memset(MapField, 0, sizeof MapField);
  ExBlock.fill(0);
  CalcMode = Stored = 0;
  ZeroNul = KeySort = DecorateEmpty = Html = CmykColor = GridOpt1 = GridOpt2 = ExOpt1 = 0;
  SpaceReplace = ExOpt2 = MarkWhite = 0;
  SpaceChar = 0;
  BackColorSet = 0;
  BackColor = 0xFFFFFF;
  ViewLevel = ExOpt3 = EditLevel = ExOpt4 = 0;
  ExOpt5 = 0;
  TextA.clear();
  Options.clear();
  CopyText(OnLabel, 32, u"On");
  CopyText(OffLabel, 32, u"Off");
  fieldFlags = 0;
  rankDef.reset();
  calcBlock.reset();
  enumList.reset();
  chartDef.reset();
  noteDef.reset();
  recordWord = 0;
  std::memset(runtime, 0, sizeof runtime);
}

// Releases the values and the definition blocks but leaves names, type and display settings
// standing; Reset is the counterpart for those. base_ and cells_ go to zero with the column, so no
// row is taken to have a cell afterwards.
void OrvDbField::Destroy() {
  column_.Release();
  spare_.clear();
  nullFlags_.Release();
  spareNull_.clear();
  cells_ = 0;
  base_ = 0;
  calcBlock.reset();
  rankDef.reset();
  enumList.reset();
  chartDef.reset();
  noteDef.reset();
  textStore_.reset();
  blobStore_.reset();
  recordWord = 0;
  TextA.clear();
  Options.clear();
}

// Replaces the whole field, values included: the old storage is gone when this returns, and
// AllocateStorage has to be called before cells can be written. The texts in the record must not
// point into this field, since Reset blanks them before they are copied.
void OrvDbField::FromFieldData(const _DBFIELD_DATA& d) {
  Destroy();
  Reset(d.type);
  CopyText(Name, 256, d.name);
  CopyText(Head, 32, d.head);
  CopyText(Tail, 32, d.tail);
  HeadHide = Head[0] == 0 ? 1 : 0;
  TailHide = Tail[0] == 0 ? 1 : 0;
  Align = d.align;
  DispFlags = d.dispFlags;
  ModeEx = d.modeEx;
  CharSize = d.charSize;
  FieldSize = d.fieldSize;
  Disp1 = d.disp1;
  Disp2 = d.disp2;
  DispKeyF = d.dispKeyF;
  DispKeyB = d.dispKeyB;
  // The record packs two settings into one number: 2 stands for the sub key alone. FromFieldDef
  // packs them the same way, so the pair (0, 1) survives a copy.
  if (d.renderKey == 2) {
    RenderKey = 0;
    RenderSubKey = 1;
  } else {
    RenderKey = d.renderKey;
  }
  AttachKey = d.attachKey;
  Lock = d.lock;
  Qdisp = d.qdisp;
  std::memcpy(Hide, d.hide, 8);
  DbLinkStatus = d.dbLinkStatus;
  DbLinkMode = d.dbLinkMode;
  CopyText(RefField, 256, d.refField);
  CopyText(DbName, 256, d.dbName);
  CopyText(KeyField, 256, d.keyField);
  CopyText(MapField, 256, d.mapField);
  // An empty calculation text counts as none: no block is made and CalcMode stays 0 from Reset.
  if (d.calcText && d.calcText[0]) {
    SetFieldCalc(d.calcText);
    CalcMode = 1;
  }
}

// Copies a description by way of the plain record, so only what the record carries arrives:
// values, rank, chart, note and enum definitions do not. CalcMode is set anew, to 1 with a
// calculation text and 0 without. The source has to be another field, as the record points into
// its texts while this one is being cleared.
void OrvDbField::FromFieldDef(const OrvDbField& d) {
  _DBFIELD_DATA data;
  data.name = d.Name;
  data.head = d.Head;
  data.tail = d.Tail;
  data.type = d.Type;
  data.align = d.Align;
  data.dispFlags = d.DispFlags;
  data.modeEx = d.ModeEx;
  data.charSize = d.CharSize;
  data.fieldSize = d.FieldSize;
  data.disp1 = d.Disp1;
  data.disp2 = d.Disp2;
  data.dispKeyF = d.DispKeyF;
  data.dispKeyB = d.DispKeyB;
  data.renderKey = d.RenderSubKey && !d.RenderKey ? 2 : d.RenderKey;
  data.attachKey = d.AttachKey;
  data.lock = d.Lock;
  data.qdisp = d.Qdisp;
  std::memcpy(data.hide, d.Hide, 8);
  data.dbLinkStatus = d.DbLinkStatus;
  data.dbLinkMode = d.DbLinkMode;
  data.refField = d.RefField;
  data.dbName = d.DbName;
  data.keyField = d.KeyField;
  data.mapField = d.MapField;
  // GetCalcText gives null for a field without a block, and a string cannot be built from null.
  // The local string also has to live until FromFieldData returns, because the record only points
  // to it.
  const std::u16string calc = d.GetCalcText() ? d.GetCalcText() : u"";
  data.calcText = calc.c_str();
  FromFieldData(data);
}

// Null removes the whole block, while an empty text keeps a block with an empty calculation. Only
// the text is replaced; the tokens that IsCalcReady asks for are not made here.
void OrvDbField::SetFieldCalc(const char16_t* text) {
  if (!text) {
    calcBlock.reset();
    return;
  }
  if (!calcBlock) calcBlock = std::make_unique<OrvCalcBlock>();
  calcBlock->fieldCalc = text;
}

const char16_t* OrvDbField::GetCalcText() const {
  return calcBlock ? calcBlock->fieldCalc.c_str() : nullptr;
}

// The copy is complete before the old definition is let go, so passing this field's own rank
// definition works. The ranks are copied only for a positive count, which itself comes over with
// the head.
void OrvDbField::SetRankDef(const OrvRankDef* rank) {
  if (!rank) {
    rankDef.reset();
    return;
  }
  auto copy = std::make_unique<OrvRankDef>();
  std::memcpy(copy->head, rank->head, sizeof copy->head);
  if (rank->GetCount() > 0) copy->ranks = rank->ranks;
  rankDef = std::move(copy);
}

// The old definition goes first, so a null element is the way to remove it.
void OrvDbField::SetChartDef(const COXParserElement* element) {
  chartDef.reset();
  if (!element) return;
  chartDef = std::make_unique<OrvChartDef>();
  chartDef->ReadXml(element);
}

void OrvDbField::SetNoteDef(const COXParserElement* element) {
  noteDef.reset();
  if (!element) return;
  noteDef = std::make_unique<OrvNoteDef>();
  noteDef->ReadXml(element);
}

bool OrvDbField::IsRankReady() const { return CalcMode == 2 && rankDef && rankDef->GetCount() > 0; }

// Modes 1 and 3 are the calculated ones here, mode 2 being the rank that IsRankReady tests. A text
// alone is not enough: the block needs tokens as well.
bool OrvDbField::IsCalcReady() const {
  return (CalcMode == 1 || CalcMode == 3) && calcBlock && calcBlock->tokenCount > 0;
}

int32_t OrvDbField::GetTypeStorage() const { return OrvFieldStorageType(Type); }

// Linked fields and storage types from 97 up are set by how they are stored; any other field by
// its declared type, which may be finer than its storage.
int32_t OrvDbField::GetSetterType() const {
  int32_t storage = GetStorageType();
  if (storage >= 97 || DbLinkStatus != 0) return storage;
  return Type;
}

namespace {

// The bytes one value takes in the older fixed-size layout, with narrow or wide characters. Fields
// whose values are not stored there give 0: calculated ones, those with bit 0 of DbLinkMode on an
// active link, and storage types not in the list.
int32_t LegacySize(const OrvDbField& f, bool wide) {
  if (f.CalcMode != 0) return 0;
  if (f.DbLinkStatus != 0 && (f.DbLinkMode & 1)) return 0;
  switch (f.GetStorageType()) {
    case 0: {
      // A width beyond what an int32 holds (a damaged CharSize) has no column.
      const int64_t units = wide ? 2 * static_cast<int64_t>(f.CharSize) : f.CharSize;
      if (units < 0 || units > INT32_MAX - 4) return 0;
      // Rounds up to a multiple of four that is always larger than the text, leaving room for a
      // terminator. A CharSize of 16 gives 20 bytes narrow, and 32 + 4 = 36 wide; 15 narrow gives
      // 16.
      return static_cast<int32_t>((units + 4) & ~int64_t{3});
    }
    case 1: case 12: case 15: return 4;
    case 3: case 4: case 16: return 8;
    case 5: return 1;
    case 11: return wide ? 108 : 68;
    case 22: case 26: return wide ? 104 : 68;
    case 13: return wide ? 40 : 32;
    case 17: return wide ? 1528 : 320;
    case 18: return wide ? 140 : 104;
    case 24: return 12;
    case 25: return wide ? 316 : 232;
    case 8: case 30: case 31: return 16;
    default: return 0;
  }
}

}  // namespace

int32_t OrvDbField::GetLegacyValueSizeNarrow() const { return LegacySize(*this, false); }
int32_t OrvDbField::GetLegacyValueSizeWide() const { return LegacySize(*this, true); }

// Bit 0 of DbLinkMode splits links into two sorts. This answers for those without the bit and
// IsDbLinkField for those with it, so at most one of the two is nonzero for a field.
int32_t OrvDbField::GetLinkBlockKind() const { return (DbLinkMode & 1) ? 0 : DbLinkStatus; }
int32_t OrvDbField::IsDbLinkField() const { return (DbLinkMode & 1) ? DbLinkStatus : 0; }

bool OrvDbField::HasBlobStore() const {
  int32_t s = GetStorageType();
  return s == 30 || s == 31;
}

// Drops all cells and makes new zeroed special rows. A field without a value width succeeds with
// no column, so true does not mean that cells exist. On failure everything is released and cells_
// stays 0, never a column without its flags.
bool OrvDbField::AllocateStorage(int32_t cells) {
  int32_t width = GetValueSize();
  column_.Release();
  spare_.clear();
  nullFlags_.Release();
  spareNull_.clear();
  cells_ = 0;
  base_ = 0;
  if (width <= 0) return true;
  // The four extra bytes are kept wherever the column is sized. GetCellSize reads four bytes from
  // a cell of any width, and with one-byte cells the last row's read would otherwise run past the
  // end.
  bool made = column_.Assign(static_cast<size_t>(cells) * width + 4);
  try {
    if (made) spare_.assign(static_cast<size_t>(kOrvSpareCells) * width, 0);
    if (made && HasNullFlags()) {
      made = nullFlags_.Assign(static_cast<size_t>(cells));
      if (made) spareNull_.assign(kOrvSpareCells, 0);
    }
  } catch (const std::bad_alloc&) {
    made = false;
  }
  if (!made) {
    column_.Release();
    spare_.clear();
    nullFlags_.Release();
    spareNull_.clear();
    return false;
  }
  cells_ = cells;
  // An existing store is kept rather than replaced; only a missing one is made.
  if (HasTextStore() && !textStore_) textStore_ = std::make_unique<OrvRecordBuffer>();
  if (HasBlobStore() && !blobStore_) blobStore_ = std::make_unique<OrvBlobBuffer>();
  return true;
}

// Changes the number of cells while base_ stays, so the room before row 0 is added to each size.
// The first recordCount + 1 cells keep their values. The first parameter is not used.
bool OrvDbField::ResizeColumn(int32_t, int32_t newCapacity, int32_t recordCount) {
  int32_t width = GetValueSize();
  if (width <= 0) return true;
  // Cells beyond the record count read zero: those the column held are
  // cleared here, and the ones that come in arrive zeroed.
  const size_t from = static_cast<size_t>(base_ + recordCount + 1) * width;
  const size_t flagsFrom = static_cast<size_t>(base_ + recordCount + 1);
  const size_t oldSize = column_.Size(), oldFlags = nullFlags_.Size();
  // Both blocks reserve their memory before either changes size, so a refusal leaves column, flags
  // and cells_ in agreement.
  if (!column_.Reserve(static_cast<size_t>(base_ + newCapacity) * width + 4)) return false;
  if (HasNullFlags() && !nullFlags_.Reserve(static_cast<size_t>(base_ + newCapacity))) return false;
  column_.Resize(static_cast<size_t>(base_ + newCapacity) * width + 4);
  if (from < oldSize) std::memset(column_.Data() + from, 0, std::min(oldSize, column_.Size()) - from);
  if (HasNullFlags()) {
    nullFlags_.Resize(static_cast<size_t>(base_ + newCapacity));
    if (flagsFrom < oldFlags) std::memset(nullFlags_.Data() + flagsFrom, 0, std::min(oldFlags, nullFlags_.Size()) - flagsFrom);
  }
  cells_ = newCapacity;
  return true;
}

// Opens a gap of count rows at position by moving the rows before it toward the start, which is
// cheap near the top of a long column. With base_ 100, position 3 and count 2, rows 0 to 2 go from
// cells 100-102 to 98-100 and base_ becomes 98; the old row 3, still in cell 103, is now row 5.
// The gap is not cleared, so the caller has to fill both its cells and its null flags.
bool OrvDbField::ShiftRowsDown(int32_t position, int32_t count) {
  const int32_t width = GetValueSize();
  if (width <= 0 || column_.Empty()) return true;
  if (position < 0 || count < 1 || position > cells_) return false;
  // With base_ 0, count 10 and 800 cells, the room becomes 10 + 100 + 64 = 174 rows. This shift
  // uses 10 of them, and 164 remain for later ones.
  if (base_ < count) {
    // Room before row 0 for this and later shifts, paid once per growth:
    // the column moves on by the room it lacks (its pages move, for a big
    // one, rather than its bytes).
    const int64_t room = static_cast<int64_t>(count) + cells_ / 8 + 64;
    const size_t more = static_cast<size_t>(room - base_);
    // The flags move first because they can be put back with a plain memmove if the column then
    // fails. base_ changes only after both have moved, since it serves them both.
    if (!nullFlags_.Empty() &&
        !nullFlags_.MoveOn(more, std::max(static_cast<size_t>(room + cells_), more + nullFlags_.Size())))
      return false;
    if (!column_.MoveOn(more * width,
                        std::max(static_cast<size_t>(room + cells_) * width + 4, more * width + column_.Size()))) {
      // The flags go back to where the cells still are.
      if (!nullFlags_.Empty()) std::memmove(nullFlags_.Data(), nullFlags_.Data() + more, nullFlags_.Size() - more);
      return false;
    }
    base_ = static_cast<int32_t>(room);
  }
  // Taken after any move of the column, as its address and base_ may both have changed.
  uint8_t* row0 = column_.Data() + static_cast<size_t>(base_) * width;
  std::memmove(row0 - static_cast<size_t>(count) * width, row0, static_cast<size_t>(position) * width);
  if (!nullFlags_.Empty())
    std::memmove(nullFlags_.Data() + base_ - count, nullFlags_.Data() + base_, static_cast<size_t>(position));
  base_ -= count;
  return true;
}

// Deletes count rows at first by moving the rows before them toward the end, over the deleted
// ones. With base_ 5, first 3 and count 2, rows 0 to 2 go from cells 5-7 to 7-9 and base_ becomes
// 7; the old row 5, in cell 10, is now row 3. cells_ stays the same, so count empty rows appear at
// the high end.
bool OrvDbField::ShiftRowsUp(int32_t first, int32_t count) {
  const int32_t width = GetValueSize();
  if (width <= 0 || column_.Empty()) return true;
  if (first < 0 || count < 1 || first + count > cells_) return false;
  if (base_ + count > cells_ / 2 + 64) {
    // Rows deleted at the front have left more room before row 0 than half
    // the column: the column moves back to its start, once per so many rows.
    std::memmove(column_.Data(), column_.Data() + static_cast<size_t>(base_) * width,
                 static_cast<size_t>(cells_) * width);
    if (!nullFlags_.Empty()) std::memmove(nullFlags_.Data(), nullFlags_.Data() + base_, static_cast<size_t>(cells_));
    base_ = 0;
  }
  // Once base_ has advanced, the last row ends at base_ + count + cells_, which may lie beyond the
  // block. The growth adds an eighth of the cells and 64 more, so that a run of deletions does not
  // resize each time.
  const size_t needed = static_cast<size_t>(base_ + count + cells_);
  if (needed * width + 4 > column_.Size() && !column_.Resize((needed + cells_ / 8 + 64) * width + 4)) return false;
  if (!nullFlags_.Empty() && needed > nullFlags_.Size() && !nullFlags_.Resize(needed + cells_ / 8 + 64)) return false;
  uint8_t* row0 = column_.Data() + static_cast<size_t>(base_) * width;
  std::memmove(row0 + static_cast<size_t>(count) * width, row0, static_cast<size_t>(first) * width);
  if (!nullFlags_.Empty())
    std::memmove(nullFlags_.Data() + base_ + count, nullFlags_.Data() + base_, static_cast<size_t>(first));
  base_ += count;
  // The rows that come in at the top are empty.
  std::memset(column_.Data() + static_cast<size_t>(base_ + cells_ - count) * width, 0,
              static_cast<size_t>(count) * width);
  if (!nullFlags_.Empty()) std::memset(nullFlags_.Data() + base_ + cells_ - count, 0, static_cast<size_t>(count));
  return true;
}

// What comes back depends on the storage: a text, never null for a row with a cell; a blob with
// its length; or the cell itself with its width. For texts the length stays 0, as they end at
// their zero. A text pointer leads into the store and dies when the store is replaced.
const void* OrvDbField::CellPtr(int32_t row, uint32_t* length) const {
  const uint8_t* cell = CellAddress(row);
  if (length) *length = 0;
  if (!cell) return nullptr;
  uint32_t handle;
  if (HasTextStore()) {
    std::memcpy(&handle, cell, 4);
    const char16_t* text = textStore_ ? textStore_->PtrAt(handle) : nullptr;
    return text ? text : u"";
  }
  if (HasBlobStore()) {
    std::memcpy(&handle, cell, 4);
    return blobStore_ ? blobStore_->Get(handle, length) : nullptr;
  }
  if (length) *length = static_cast<uint32_t>(GetValueSize());
  return cell;
}

// Bytes including the terminator for a text, so "ab" gives 6 and an empty text 2. A blob gives its
// stored length, without one.
int32_t OrvDbField::GetCellSize(int32_t row) const {
  const uint8_t* cell = CellAddress(row);
  if (!cell) return 0;
  uint32_t handle;
  std::memcpy(&handle, cell, 4);
  if (HasTextStore()) {
    const char16_t* text = textStore_ ? textStore_->PtrAt(handle) : nullptr;
    if (!text) text = u"";
    size_t n = 0;
    while (text[n]) ++n;
    return static_cast<int32_t>((n + 1) * 2);
  }
  if (HasBlobStore()) {
    uint32_t length = 0;
    if (blobStore_) blobStore_->Get(handle, &length);
    return static_cast<int32_t>(length);
  }
  return GetValueSize();
}

// A new text is always appended, and the old one stays in the store until it is compacted or
// rebuilt. On any failure the cell keeps its old handle and so its old text.
int OrvDbField::SetText(int32_t row, const char16_t* text) {
  uint8_t* cell = CellAddress(row);
  if (!cell || !HasTextStore()) return 0;
  if (!textStore_) textStore_ = std::make_unique<OrvRecordBuffer>();
  uint32_t handle = 0;
  if (text && text[0]) {
    size_t units = std::char_traits<char16_t>::length(text);
    // The limit is in bytes, terminator included, and 0 means no limit. An empty text takes no
    // room and so passes even when the store is full.
    if (textLimit_ && textStore_->GetUsed() + (units + 1) * 2 > textLimit_) return 0;
    handle = textStore_->AppendString(text);
    if (handle == 0) return 0;
  }
  std::memcpy(cell, &handle, 4);
  return 1;
}

// Returns 1 when the row's text changed, 0 when it was already the same and -1 on failure, with
// the cell untouched in the last two cases. Comparing first keeps repeated equal values from
// filling the store.
int OrvDbField::SetTextFromUtf8(int32_t row, std::string_view value, bool cut) {
  uint8_t* cell = CellAddress(row);
  if (!cell || !HasTextStore() || value.size() >= 0x7FFFFFFF) return -1;
  // (A store made here for a text that changes nothing goes again, as
  // SetText is then not called.)
  const bool made = !textStore_;
  if (made) textStore_ = std::make_unique<OrvRecordBuffer>();
  // The text is written where the store would append it, compared with the
  // row's, and kept only when it differs.
  char16_t* text = textStore_->TailRoom(static_cast<uint32_t>(value.size()));
  if (!text) {
    if (made) textStore_.reset();
    return -1;
  }
  // A text ends at its first zero (a zero byte is a zero unit and no other
  // byte gives one): the units before it, whatever follows.
  if (const void* zero = std::memchr(value.data(), 0, value.size())) {
    value = value.substr(0, static_cast<size_t>(static_cast<const char*>(zero) - value.data()));
    // Blanks before a zero are not at the end of the value given, so they are kept: "ab " followed
    // by a zero byte stays three units even when cutting was asked for.
    cut = false;
  }
  size_t units = plat::FromUtf8To(value, text);
  if (cut)
    while (units > 0 && (text[units - 1] == u' ' || text[units - 1] == u'\t' || text[units - 1] == u'\r' ||
                         text[units - 1] == u'\n'))
      --units;
  uint32_t handle;
  std::memcpy(&handle, cell, 4);
  // Looked up only after TailRoom, so that a store which grew there cannot leave this pointer in
  // its former memory.
  const char16_t* old = textStore_->PtrAt(handle);
  if (!old) old = u"";
  size_t same = 0;
  while (same < units && old[same] == text[same]) ++same;
  // The old text has to end here too: "ab" against an old "abc" matches two units, but the third
  // is not zero. The loop above cannot pass the old text's end, because the new units hold no
  // zero.
  if (same == units && old[units] == 0) {
    if (made) textStore_.reset();
    return 0;
  }
  if (units == 0) {
    handle = 0;
  } else {
    if (textLimit_ && textStore_->GetUsed() + (units + 1) * 2 > textLimit_) {
      if (made) textStore_.reset();
      return -1;
    }
    handle = textStore_->KeepTail(static_cast<uint32_t>(units));
  }
  std::memcpy(cell, &handle, 4);
  return 1;
}

bool OrvDbField::ReserveTextStore(uint32_t bytes) {
  if (!HasTextStore()) return false;
  if (!textStore_) textStore_ = std::make_unique<OrvRecordBuffer>();
  return textStore_->Reserve(bytes);
}

// Drops texts that no cell refers to any more. Handles are collected from special and ordinary
// rows alike, because the store is emptied and a handle left out would point to nothing. Both
// vectors keep the same order, so that each new offset finds its cell.
int OrvDbField::CompactTextStore() {
  if (!HasTextStore() || !textStore_) return 1;
  // Every cell's text goes out through the store's stored form and back
  // into a fresh store, which gives out the new offsets.
  std::vector<uint32_t> offsets;
  std::vector<uint8_t*> cells;
  for (int32_t row = -kOrvSpecialRows; row < cells_; ++row) {
    uint8_t* cell = CellAddress(row);
    if (!cell) continue;
    uint32_t handle;
    std::memcpy(&handle, cell, 4);
    offsets.push_back(handle);
    cells.push_back(cell);
  }
  QyMemFile file;
  const int count = static_cast<int>(offsets.size());
  // A failed write returns before Reset, while the store still has its texts.
  if (!textStore_->WriteTo(&file, offsets.data(), count, nullptr)) return 0;
  textStore_->Reset();
  file.Seek(0, CFile::begin);
  if (textStore_->ReadFrom(&file, offsets.data(), count, nullptr) != count) return 0;
  for (size_t i = 0; i < cells.size(); ++i) std::memcpy(cells[i], &offsets[i], 4);
  return 1;
}

// Lays the texts out in row order, so that reading down the column goes straight through memory.
// Cells are rewritten only after every text has been copied; a full store or a passed limit
// returns 0 with the old store and handles still in use. Cells that share one handle each get a
// copy of their own.
int OrvDbField::RebuildTextStoreInRowOrder() {
  if (!HasTextStore() || !textStore_ || GetValueSize() != 4) return 1;
  auto rebuilt = std::make_unique<OrvRecordBuffer>();
  // The texts in use take no more than the store does now, unless shared.
  rebuilt->Reserve(textStore_->GetUsed());
  // The cells' handles: the special rows, then the column's rows side by
  // side (text cells are 4 bytes wide).
  const int32_t spares = spare_.empty() ? 0 : kOrvSpareCells;
  const size_t count = static_cast<size_t>(spares) + static_cast<size_t>(column_.Empty() ? 0 : cells_);
  PlatScratch<uint32_t> handles(count);  // each is written below
  // Special row -1 is at index 0 of the spare array, so it is walked backward to go from the
  // lowest row up. With 4 spares, i = 0 is row -4, i = 3 is row -1 and i = 4 is row 0.
  auto cellAt = [&](size_t i) -> uint8_t* {
    if (i < static_cast<size_t>(spares)) return spare_.data() + (static_cast<size_t>(spares) - 1 - i) * 4;
    return column_.Data() + (static_cast<size_t>(base_) + (i - static_cast<size_t>(spares))) * 4;
  };
  // The texts are read in the order of the rows, which is not theirs: each
  // is asked for some rows ahead, so that the reads overlap.
  // A text that starts late in its cache line goes on in the next, which is
  // asked for too.
  constexpr size_t kAhead = 64;
  for (size_t i = 0; i < count; ++i) {
    if (i + kAhead < count) {
      uint32_t ahead;
      std::memcpy(&ahead, cellAt(i + kAhead), 4);
      if (const char16_t* text = textStore_->PtrAt(ahead)) {
        const char* bytes = reinterpret_cast<const char*>(text);
        __builtin_prefetch(bytes);
        // A text starting at byte 40 of a 64-byte line reaches byte 72 with the 32 added, which is
        // in the next line.
        if ((reinterpret_cast<uintptr_t>(bytes) & 63) > 32) __builtin_prefetch(bytes + 32);
      }
    }
    uint32_t handle;
    std::memcpy(&handle, cellAt(i), 4);
    const char16_t* text = handle ? textStore_->PtrAt(handle) : nullptr;
    if (text && *text) {
      handle = rebuilt->AppendString(text);
      if (handle == 0 || (textLimit_ && rebuilt->GetUsed() > textLimit_)) return 0;
    } else {
      handle = 0;
    }
    handles[i] = handle;
  }
  // Kept collation words follow their texts to the new offsets.
  const bool keysKept = textKeysEpoch_ == textStore_->Epoch();
  for (size_t i = 0; i < count; ++i) {
    uint8_t* cell = cellAt(i);
    if (keysKept && i >= static_cast<size_t>(spares)) {
      const size_t row = i - static_cast<size_t>(spares);
      if (row < textKeys_.size()) {
        uint32_t old;
        std::memcpy(&old, cell, 4);
        TextKeyWords& kept = textKeys_[row];
        // Words whose handle is not the cell's belong to an earlier text of that row and are
        // marked stale, so they cannot match a new offset by chance. This comes before the cell is
        // overwritten, since the old handle is needed for the test.
        kept.handle = kept.handle == old ? handles[i] : kStaleTextKey;
      }
    }
    std::memcpy(cell, &handles[i], 4);
  }
  textStore_ = std::move(rebuilt);
  if (keysKept) textKeysEpoch_ = textStore_->Epoch();
  return 1;
}

// Gives at least one entry per row, for the caller to read and fill. An entry holds only while its
// handle equals the cell's. A new epoch or another collation makes all of them stale, while a
// larger row count only adds stale ones. A later call that grows the array may move it, so the
// pointer should not be kept.
OrvDbField::TextKeyWords* OrvDbField::KeptTextKeys(int32_t rows, unsigned collation) {
  if (!HasTextStore() || rows <= 0) return nullptr;
  if (!textStore_) textStore_ = std::make_unique<OrvRecordBuffer>();
  const TextKeyWords stale{{0, 0}, 0, kStaleTextKey};
  if (textKeysEpoch_ != textStore_->Epoch() || textKeysCollation_ != collation) {
    textKeys_.assign(static_cast<size_t>(rows), stale);
    textKeysEpoch_ = textStore_->Epoch();
    textKeysCollation_ = collation;
  } else if (textKeys_.size() < static_cast<size_t>(rows)) {
    textKeys_.resize(static_cast<size_t>(rows), stale);
  }
  return textKeys_.data();
}

// 0 means that no usable words are kept, also when the store's epoch has moved on since they were
// made.
unsigned OrvDbField::KeptTextKeysCollation() const {
  if (!textStore_ || textKeys_.empty() || textKeysEpoch_ != textStore_->Epoch()) return 0;
  return textKeysCollation_;
}

// Lets the words follow a reordering of the rows first to last, so they need not be made again.
// The permutation holds row numbers, not offsets from first: for rows 10 to 12, {12, 10, 11} gives
// row 10 the words of row 12. The entries are gathered apart first, or a row would be overwritten
// before it is read.
void OrvDbField::PermuteTextKeys(int32_t first, int32_t last, const int32_t* permutation) {
  if (textKeys_.empty() || first < 0 || last < first) return;
  const TextKeyWords stale{{0, 0}, 0, kStaleTextKey};
  if (textKeys_.size() <= static_cast<size_t>(last)) textKeys_.resize(static_cast<size_t>(last) + 1, stale);
  std::vector<TextKeyWords> moved(static_cast<size_t>(last - first + 1));
  for (size_t m = 0; m < moved.size(); ++m) moved[m] = textKeys_[static_cast<size_t>(permutation[m])];
  std::copy(moved.begin(), moved.end(), textKeys_.begin() + first);
}

void OrvDbField::DropTextKeys() {
  // The swap gives the memory back, which clear() would not do.
  std::vector<TextKeyWords>().swap(textKeys_);
  textKeysCollation_ = 0;
}

// The present handle goes to the store along with the new data, and the cell takes whichever
// handle comes back. Null data or a zero length sets the cell to 0, meaning empty; a store that
// gives 0 for real data has failed, and the cell stays as it was.
int OrvDbField::SetBlob(int32_t row, const uint8_t* data, uint32_t length) {
  uint8_t* cell = CellAddress(row);
  if (!cell || !HasBlobStore()) return 0;
  if (!blobStore_) blobStore_ = std::make_unique<OrvBlobBuffer>();
  uint32_t handle;
  std::memcpy(&handle, cell, 4);
  handle = (data && length) ? blobStore_->Set(handle, data, length) : 0;
  if (data && length && handle == 0) return 0;
  std::memcpy(cell, &handle, 4);
  return 1;
}

// Flags follow the cells: base_ + row for ordinary rows, and index -row - 1 for special ones, so
// row -3 is at index 2. Returns 0 for a field without flags or a row out of range.
int OrvDbField::SetNullFlag(int32_t row, uint8_t value) {
  if (!HasNullFlags()) return 0;
  if (row >= 0) {
    if (row >= cells_ || static_cast<size_t>(base_ + row) >= nullFlags_.Size()) return 0;
    nullFlags_[base_ + row] = value;
  } else {
    if (-row > static_cast<int32_t>(spareNull_.size())) return 0;
    spareNull_[-row - 1] = value;
  }
  return 1;
}

// From an ordinary row the flags of the following rows come next in memory; from a special row the
// next byte belongs to the row below it, -2 after -1. A shift or resize makes the pointer invalid.
uint8_t* OrvDbField::NullFlagsPtr(int32_t row) {
  if (!HasNullFlags()) return nullptr;
  if (row >= 0)
    return row < cells_ && static_cast<size_t>(base_ + row) < nullFlags_.Size() ? nullFlags_.Data() + base_ + row
                                                                                : nullptr;
  return -row <= static_cast<int32_t>(spareNull_.size()) ? spareNull_.data() + (-row - 1) : nullptr;
}

int OrvDbField::IsNull(int32_t row) const {
  if (!HasNullFlags()) return 0;
  if (row >= 0)
    return row < cells_ && static_cast<size_t>(base_ + row) < nullFlags_.Size() ? nullFlags_[base_ + row] : 0;
  return -row <= static_cast<int32_t>(spareNull_.size()) ? spareNull_[-row - 1] : 0;
}

// Compares the raw bytes of the cells. Text and blob cells are thus compared by handle: two equal
// texts stored apart count as different, so false does not prove that the values differ. aNull is
// filled in whatever the answer.
bool OrvDbField::SameCell(int32_t a, int32_t b, int* aNull) const {
  const int null = IsNull(a);
  if (aNull) *aNull = null;
  const int32_t width = GetValueSize();
  const uint8_t* cellA = CellAddress(a, width);
  const uint8_t* cellB = CellAddress(b, width);
  return cellA && cellB && std::memcmp(cellA, cellB, static_cast<size_t>(width)) == 0 && null == IsNull(b);
}

const char16_t* OrvDbField::BoolLabel(int32_t value) const {
  if (value == 1) return OnLabel;
  if (value == 0) return OffLabel;
  return u"***";
}

// Cells and stores move together, as a handle means nothing without its store. The description
// stays behind, so both fields have to agree in storage type and value width. The other field is
// left with no cells and needs AllocateStorage before it is used again.
void OrvDbField::TakeStorageFrom(OrvDbField& other) {
  column_ = std::move(other.column_);
  spare_ = std::move(other.spare_);
  nullFlags_ = std::move(other.nullFlags_);
  spareNull_ = std::move(other.spareNull_);
  cells_ = other.cells_;
  base_ = other.base_;
  textStore_ = std::move(other.textStore_);
  blobStore_ = std::move(other.blobStore_);
  other.column_.Release();
  other.spare_.clear();
  other.nullFlags_.Release();
  other.spareNull_.clear();
  other.cells_ = 0;
  other.base_ = 0;
}
