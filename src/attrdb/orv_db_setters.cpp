// The typed cell setters: every value that enters a table outside its own
// file loading is converted by the field's setter type, compared with the
// stored value, stored only when it differs, and reported to the record stamp.
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "attrdb/day_serial.h"
#include "attrdb/orv_blob_pack.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_decimal_cell.h"
#include "attrdb/orv_value_bytes.h"
#include "attrdb/orv_value_text.h"
#include "foundation/qy_angle_parse.h"
#include "foundation/qy_char16.h"
#include "foundation/qy_number_format.h"
#include "foundation/qy_number_parse.h"
#include "foundation/qy_tidy_round.h"
#include "platform/plat_utf8.h"
#include "platform/plat_wformat.h"

using namespace orv_value;

namespace {

// Bits of the setters' flags argument. Bit 1 asks for an undo entry, 16 only adds to it that the
// entry joins a group, and 4096 spreads the write over the member records. So 17 pushes a joined
// entry, while 16 alone pushes nothing.
constexpr int kFlagUndo = 1;
constexpr int kFlagJoinGroup = 16;
constexpr int kFlagUnion = 4096;
// The word a raw blob value must begin with; SetCellRaw empties the cell when it is absent.
constexpr uint32_t kBlobMark = 0x017E2FA7;

bool IsEmptyText(const char16_t* text) { return !text || text[0] == 0; }

char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

// Folds only A to Z, so other letters must match exactly. Both texts must end together: "NUL" does
// not equal "NULL". Neither pointer may be null.
bool EqualsNoCase(const char16_t* text, const char16_t* word) {
  for (; *text && *word; ++text, ++word)
    if (Lower(*text) != Lower(*word)) return false;
  return *text == *word;
}

// The leading integer of a text (wrapping past 64 bits), of UTF-16 or of
// bytes ending at a zero.
template <class Char>
int64_t ParseInt64(const Char* text) {
  // Reading stops at the first character that is not a digit, so "12.7" gives 12, and a text
  // without leading digits gives 0.
  const Char* p = text;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  // Kept unsigned so that a long run of digits wraps with a defined result; for "-5" the return
  // line computes 0 - 5 modulo 2^64, which casts back to -5.
  uint64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) value = value * 10 + static_cast<uint64_t>(*p - '0');
  return static_cast<int64_t>(negative ? 0 - value : value);
}

// The setter types whose cells hold a number read from a text.
enum class NumberCell { kNone, kInt32, kInt64, kReal };

NumberCell NumberCellOf(const OrvDbField* f) {
  switch (f->GetSetterType()) {
    case 1:
    case 2:
    case 32: return NumberCell::kInt32;
    case 3: return NumberCell::kInt64;
    case 4:
    case 10:
    // With display bit 8 the text needs QyParseDms, so the field is reported as no plain number
    // and its texts go through SetCellParsed.
    case 16: return (f->DispFlags & 8) ? NumberCell::kNone : NumberCell::kReal;  // (angles read as DMS)
    default: return NumberCell::kNone;
  }
}

// The longest text of a plain number read straight from its bytes.
constexpr size_t kPlainNumberLongest = 64;

int32_t Round32(double x) { return QyRoundToLong(x); }

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. The range test is written negated
// because a NaN fails both comparisons and must also leave through INT64_MIN.
int64_t Round64(double x) {
  double r = x >= 0 ? x + 0.5 : x - 0.5;
  if (!(r > -9.3e18 && r < 9.3e18)) return INT64_MIN;
  return static_cast<int64_t>(r);
}

int BoolFromText(const char16_t* text) {
  // A number wins over a word, and its value is handed back as it is, so "2" gives 2. The words
  // are tried only when the number is 0 and the text does not begin with the digit 0. One leading
  // T or Y is enough, but "on" must be the whole text.
  int value = qy_text::ToInt(text);
  if (value == 0 && text[0] != u'0') {
    char16_t c = text[0];
    if (c == u'T' || c == u't' || c == u'Y' || c == u'y' || EqualsNoCase(text, u"on") ||
        EqualsNoCase(text, u"あり"))
      value = 1;
  }
  return value;
}

// Tokens at any run of the separators, at most `maxTokens`.
std::vector<std::u16string> Tokens(const char16_t* text, size_t maxChars, const char16_t* separators,
                                   size_t maxTokens) {
  // No token is ever empty: "1,,2" gives two tokens, so a value left out moves the later ones
  // forward by one place. The text is cut to maxChars before splitting, which can shorten the last
  // token.
  std::vector<std::u16string> tokens;
  std::u16string copy(text, qy_text::Length(text));
  if (copy.size() > maxChars) copy.resize(maxChars);
  std::u16string current;
  for (char16_t c : copy) {
    if (qy_text::Contains(separators, c)) {
      if (!current.empty()) {
        tokens.push_back(current);
        current.clear();
        if (tokens.size() >= maxTokens) return tokens;
      }
    } else {
      current += c;
    }
  }
  // The last token has no separator after it to push it, so it is added here if there is still
  // room.
  if (!current.empty() && tokens.size() < maxTokens) tokens.push_back(current);
  return tokens;
}

enum Member { kI32, kU32, kF32, kF64, kByte };
// One member of a structured cell: its byte offset from the start of the cell and how the token is
// converted before it is written there.
struct Slot {
  int offset;
  Member kind;
};

void PutMember(uint8_t* cell, const Slot& slot, const std::u16string& token) {
  switch (slot.kind) {
    case kI32: SetI32(cell, slot.offset, qy_text::ToInt(token.c_str())); break;
    case kU32: SetU32(cell, slot.offset, static_cast<uint32_t>(qy_text::ToInt(token.c_str()))); break;
    case kF32: SetF32(cell, slot.offset, static_cast<float>(qy_text::ToDouble(token.c_str()))); break;
    case kF64: SetF64(cell, slot.offset, qy_text::ToDouble(token.c_str())); break;
    case kByte: cell[slot.offset] = static_cast<uint8_t>(qy_text::ToInt(token.c_str())); break;
  }
}

// The members of a circle display in the order of its value text.
const Slot kCircleSlots[18] = {{536, kU32},  {540, kU32},  {544, kU32},  {548, kF32},  {1320, kU32},
                               {1332, kByte}, {1324, kU32}, {1328, kByte}, {1500, kF64}, {1508, kI32},
                               {1349, kByte}, {1333, kByte}, {1334, kByte}, {1335, kByte}, {1348, kByte},
                               {1350, kByte}, {1352, kF32}, {555, kByte}};

// The block holds a size word at 0 and then three parts of 40 bytes from offset 4. The order here
// is that of the tokens in the text, not of memory: the byte at +16 comes before the float at +12.
std::vector<Slot> ArcArrowSlots() {
  std::vector<Slot> slots;
  for (int part = 0; part < 3; ++part) {
    int base = 4 + 40 * part;
    slots.push_back({base + 0, kI32});
    slots.push_back({base + 4, kU32});
    slots.push_back({base + 8, kF32});
    slots.push_back({base + 16, kByte});
    slots.push_back({base + 12, kF32});
    slots.push_back({base + 20, kF32});
  }
  // One more byte for each part comes after all the others, at offsets 21, 61 and 101. This makes
  // 21 slots, of which the first 18 can be used alone.
  for (int part = 0; part < 3; ++part) slots.push_back({4 + 40 * part + 17, kByte});
  return slots;
}

// A cell's bytes against a value's, and the value into the cell: the sizes
// of the number cells fixed, so that each is a load and a store rather than
// a library call.
bool SameCellBytes(const uint8_t* cell, const void* bytes, int size) {
  switch (size) {
    case 4: return std::memcmp(cell, bytes, 4) == 0;
    case 8: return std::memcmp(cell, bytes, 8) == 0;
    default: return std::memcmp(cell, bytes, static_cast<size_t>(size)) == 0;
  }
}

void PutCellBytes(uint8_t* cell, const void* bytes, int size) {
  switch (size) {
    case 4: std::memcpy(cell, bytes, 4); break;
    case 8: std::memcpy(cell, bytes, 8); break;
    default: std::memcpy(cell, bytes, static_cast<size_t>(size));
  }
}

}  // namespace

// The upper bound is the allocated capacity, not the record count, so a row can be written before
// it is counted. Rows from -16 to -1 are valid too.
bool OrvDb::InRange(int field, int32_t record) const {
  return field >= 0 && field < GetFieldCount() && record >= -16 && record < capacity_;
}

// The entry is given the field and record but no value, so callers push it before they touch the
// cell. A sink, when set, takes the entry whatever undoEnabled says.
void OrvDb::PushUndo(int field, int32_t record, int flags) {
  if (!(flags & kFlagUndo)) return;
  if (undoSink_) {
    undoSink_->PushUndoEntry(1, field, record, (flags & kFlagJoinGroup) != 0);
    return;
  }
  if (undoEnabled) PushUndoEntry(1, field, record, 0, (flags & kFlagJoinGroup) ? kOrvUndoJoinGroup : 0, nullptr);
}

// Takes back the entry of a write whose text was then refused. Callers test kFlagUndo first, since
// without that flag PushUndo has added nothing.
void OrvDb::DropUndo() {
  if (undoSink_) undoSink_->DropLastUndoEntry();
  else DropLastUndoEntry();
}

// Without an owner layer or a link the list is left empty and the result is 0. Callers spread a
// write only from two members up; below that they write the given record itself.
int OrvDb::GetMemberRecords(int32_t record, std::vector<int32_t>* members) {
  members->clear();
  if (!ownerLayer_ || !layerLink_) return 0;
  return layerLink_->GetMemberRecords(objectKind_, record, members);
}

bool OrvDb::RebuildTextStore(OrvDbField* f, int32_t record, const char16_t* text) {
  // The store keeps every text a cell refers to (the special rows and all
  // rows of the column, so that no offset is left pointing into the old
  // store) and drops the rest; then the text is offered once more.
  if (!f->CompactTextStore()) return false;
  return f->SetText(record, text) != 0;
}

// The result is 1 for a stored text and -1 when even the rebuilt store does not take it. An
// unchanged text gives 1 to SetCellParsed and 0 to SetCellRaw, which is what `parsed` selects, and
// leaves no undo entry or time stamp. A null text counts as an empty one.
int OrvDb::StoreText(OrvDbField* f, int field, int32_t record, const char16_t* text, int flags, bool parsed) {
  if (!text) text = u"";
  const char16_t* old = static_cast<const char16_t*>(f->CellPtr(record));
  if (old && std::u16string_view(old) == std::u16string_view(text)) return parsed ? 1 : 0;
  PushUndo(field, record, flags);
  if (!f->SetText(record, text) && !RebuildTextStore(f, record, text)) return -1;
  StampRecordTime(record);
  return 1;
}

// A nullFlag of -1 means the flag is neither compared nor changed. Otherwise it is part of the
// value: a cell with zero bytes marked null and given "0" has equal bytes but another flag, so it
// is stored. The result is 1 whether or not anything was written.
int OrvDb::StoreCellBytes(OrvDbField* f, int field, int32_t record, uint8_t* cell, const void* bytes, int size,
                          int nullFlag, int flags) {
  const bool same = SameCellBytes(cell, bytes, size) && (nullFlag < 0 || f->IsNull(record) == nullFlag);
  if (same) return 1;
  PushUndo(field, record, flags);
  PutCellBytes(cell, bytes, size);
  if (nullFlag >= 0) f->SetNullFlag(record, static_cast<uint8_t>(nullFlag));
  StampRecordTime(record);
  return 1;
}

int OrvDb::StoreCellReal(OrvDbField* f, int field, int32_t record, uint8_t* cell, double v, bool empty, int flags) {
  // A real cell is NULL when its bytes read as NaN, apart from the null flag, which marks an empty
  // text.
  if (std::isnan(F64(cell, 0))) {
    // (A NULL cell takes the value whatever its bytes.)
    PushUndo(field, record, flags);
    SetF64(cell, 0, v);
    f->SetNullFlag(record, empty ? 1 : 0);
    StampRecordTime(record);
    return 1;
  }
  return StoreCellBytes(f, field, record, cell, &v, 8, empty ? 1 : 0, flags);
}

// A result of -1 means "not taken, use SetCellParsed", not that the text is bad. The member spread
// is refused for the same reason: only the full setters carry it out.
int OrvDb::SetCellPlainNumber(int field, int32_t record, std::string_view text, int flags) {
  if ((flags & kFlagUnion) || !InRange(field, record)) return -1;
  OrvDbField* f = fields_[field];
  const NumberCell kind = NumberCellOf(f);
  if (kind == NumberCell::kNone || f->GetValueSize() == 0) return -1;
  return StorePlainNumber(f, field, record, static_cast<int>(kind), text, flags);
}

int OrvDb::StorePlainNumber(OrvDbField* f, int field, int32_t record, int cellKind, std::string_view text, int flags) {
  // An empty text must set the null flag, and the stores below mostly pass 0 for it, so it is left
  // to SetCellParsed.
  if (text.empty() || text.size() > kPlainNumberLongest) return -1;
  const NumberCell kind = static_cast<NumberCell>(cellKind);
  uint8_t* cell = f->CellWordPtr(record);
  if (!cell) return -1;
  // Digits, signs, points and exponents only: no separators, fractions,
  // spaces or words, whose reading SetCellParsed alone knows.
  size_t digits = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9') ++digits;
    else if (c != '-' && c != '+' && c != '.' && c != 'e' && c != 'E') return -1;
  }
  // Only a minus is discounted in the digit test below. "-12" has 2 digits in 3 characters and
  // passes, while "+12" does not and is read as a double.
  const bool negative = text.front() == '-';
  // Nine digits reach at most 999999999, which fits 32 bits, so neither the loop nor the negation
  // can overflow.
  if (kind == NumberCell::kInt32 && digits == text.size() - (negative ? 1 : 0) && digits > 0 && digits <= 9) {
    // A whole number of up to nine digits is its own rounding.
    int32_t v = 0;
    for (size_t i = negative ? 1 : 0; i < text.size(); ++i) v = v * 10 + (text[i] - '0');
    if (negative) v = -v;
    return StoreCellBytes(f, field, record, cell, &v, 4, 0, flags);
  }
  // A string_view need not end in a zero, and the parsers below stop at one. The length test above
  // keeps the copy and its zero within the 65 bytes.
  char bytes[kPlainNumberLongest + 1];
  std::memcpy(bytes, text.data(), text.size());
  bytes[text.size()] = '\0';
  switch (kind) {
    case NumberCell::kInt32: {
      const int32_t v = Round32(qy_text::ToDoubleA(bytes));
      return StoreCellBytes(f, field, record, cell, &v, 4, 0, flags);
    }
    case NumberCell::kInt64: {
      // The leading integer is taken, as in SetCellParsed, and not a rounded value: "12.9" gives
      // 12 and "1e3" gives 1, where the 32-bit case gives 13 and 1000.
      const int64_t v = ParseInt64(bytes);
      return StoreCellBytes(f, field, record, cell, &v, 8, 0, flags);
    }
    default: return StoreCellReal(f, field, record, cell, qy_text::ToDoubleA(bytes), false, flags);
  }
}

void OrvDb::SetCellsFromUtf8(int field, int32_t first, const std::vector<std::optional<std::string_view>>& values,
                             bool cut) {
  // Also keeps size() - 1 in the next line from wrapping.
  if (values.empty()) return;
  // If the first and last records are in range, so are all between them, and one test serves the
  // run. If not, the field pointer stays null and each record is tested by itself in the setters,
  // so the part in range is still stored.
  const int32_t last = first + static_cast<int32_t>(values.size() - 1);
  // The field's kind once for all the records: a number read straight
  // from its bytes, or a plain text (what SetCellParsed stores with
  // StoreText), or anything else through SetCellParsed.
  OrvDbField* f = InRange(field, first) && InRange(field, last) ? fields_[field] : nullptr;
  const bool sized = f != nullptr && f->GetValueSize() > 0;
  const NumberCell kind = sized ? NumberCellOf(f) : NumberCell::kNone;
  const int setter = sized ? f->GetSetterType() : -1;
  const bool plainText = setter == 0 || setter == 9;
  std::u16string text;
  for (size_t i = 0; i < values.size(); ++i) {
    // An absent value leaves its cell as it is; a present but empty one is stored as an empty
    // text.
    if (!values[i]) continue;
    const int32_t record = first + static_cast<int32_t>(i);
    const std::string_view value = *values[i];
    if (f == nullptr) {
      if (SetCellPlainNumber(field, record, value, 0) >= 0) continue;
    } else if (kind != NumberCell::kNone &&
               StorePlainNumber(f, field, record, static_cast<int>(kind), value, 0) >= 0) {
      continue;
    } else if (plainText) {
      // (StoreText's steps, the text read straight into the field's store.)
      const int stored = f->SetTextFromUtf8(record, value, cut);
      // A positive result is a changed text and stamps the record, 0 ends the value without a
      // stamp, and a negative one goes on to the UTF-16 path below, where StoreText can rebuild
      // the store and try again.
      if (stored > 0) StampRecordTime(record);
      if (stored >= 0) continue;
    }
    plat::FromUtf8Into(value, &text);
    // Only trailing blanks are cut. A number such as "12 " was refused above because of its space,
    // and arrives at SetCellParsed here as "12".
    if (cut)
      while (!text.empty() && (text.back() == u' ' || text.back() == u'\t' || text.back() == u'\r' ||
                               text.back() == u'\n'))
        text.pop_back();
    // These are the arguments SetCellParsed would pass to StoreText, without repeating its tests
    // for each record.
    if (plainText && f->CellWordPtr(record) != nullptr)
      StoreText(f, field, record, text.c_str(), 0, true);
    else
      SetCellParsed(field, record, text.c_str(), 0);
  }
}

// Gives 0 for a refused text or cell and 1 for a value stored or, in the types that compare,
// already there. Text fields can also give -1 from StoreText.
int OrvDb::SetCellParsed(int field, int32_t record, const char16_t* text, int flags) {
  if (!InRange(field, record) || !text) return 0;
  if (flags & kFlagUnion) {
    std::vector<int32_t> members;
    if (GetMemberRecords(record, &members) >= 2) {
      int result = 0;
      // The flag is removed so that each member is written as a single record and the call does
      // not spread again. The results are ORed, so one member that takes the value makes the whole
      // nonzero.
      for (int32_t member : members) result |= SetCellParsed(field, member, text, flags & ~kFlagUnion);
      return result;
    }
  }
  OrvDbField* f = fields_[field];
  if (f->GetValueSize() == 0) return 0;
  uint8_t* cell = f->CellWordPtr(record);
  if (!cell) return 0;
  const bool empty = IsEmptyText(text);
  auto storeIfDifferent = [&](const void* bytes, int size, int nullFlag) {
    return StoreCellBytes(f, field, record, cell, bytes, size, nullFlag, flags);
  };
  // Parses a structured text straight into the cell.
  auto parseInto = [&](int (*parser)(const char16_t*, uint8_t*)) {
    // The parser writes into the cell itself, so the undo entry has to come first and is dropped
    // if the text is refused. Nothing is compared: a text that gives the same bytes still stamps
    // the record.
    PushUndo(field, record, flags);
    if (!parser(text, cell)) {
      if (flags & kFlagUndo) DropUndo();
      return 0;
    }
    StampRecordTime(record);
    return 1;
  };
  switch (f->GetSetterType()) {
    case 0:
    case 9:
      return StoreText(f, field, record, text, flags, true);
    case 1:
    case 2:
    case 32: {
      // An empty text stores 0 with the null flag set, which keeps it apart from a typed "0".
      int32_t v = empty ? 0 : Round32(QyParseNumber(text));
      return storeIfDifferent(&v, 4, empty ? 1 : 0);
    }
    case 3: {
      int64_t v = empty ? 0 : ParseInt64(text);
      return storeIfDifferent(&v, 8, empty ? 1 : 0);
    }
    case 4:
    case 10:
    case 16: {
      if (EqualsNoCase(text, u"NUL") || EqualsNoCase(text, u"NULL")) {
        if (std::isnan(F64(cell, 0))) return 1;
        PushUndo(field, record, flags);
        // Eight bytes of 0xFF read as a NaN, the mark StoreCellReal looks for. The null flag is
        // left as it was.
        std::memset(cell, 0xFF, 8);
        StampRecordTime(record);
        return 1;
      }
      double v = empty ? 0.0 : ((f->DispFlags & 8) ? QyParseDms(text) : QyParseNumber(text));
      return StoreCellReal(f, field, record, cell, v, empty, flags);
    }
    case 5: {
      // Only the low 8 bits of the number are kept.
      uint8_t b = static_cast<uint8_t>(BoolFromText(text));
      return storeIfDifferent(&b, 1, -1);
    }
    case 6: {
      double v = QyParseDms(text);
      return storeIfDifferent(&v, 8, -1);
    }
    case 7: {
      // A fraction takes 8 bytes, but a type-7 field has no entry in the type
      // table and so keeps 4-byte text cells: writing there would run into
      // the next cell, so such a cell is refused.
      if (f->GetValueSize() < 8) return 0;
      // The low half is the numerator and the high half the denominator: 0x0000000200000001 is
      // 1/2.
      int64_t packed = QyParseFraction64(text);
      OrvFraction fr;
      fr.numerator = static_cast<int32_t>(packed & 0xFFFFFFFF);
      fr.denominator = static_cast<int32_t>(static_cast<uint64_t>(packed) >> 32);
      return storeIfDifferent(&fr, 8, -1);
    }
    case 8: {
      OrvDecimal d;
      OrvDecimalFromText(text, &d);
      return storeIfDifferent(&d, 16, empty ? 1 : 0);
    }
    case 11:
      return parseInto(OrvParseFontText);
    case 12: {
      PushUndo(field, record, flags);
      // The colour is read into a local first, so a refused text leaves the cell untouched.
      uint32_t colour;
      if (!OrvParseColorText(text, &colour, f->CmykColor)) {
        if (flags & kFlagUndo) DropUndo();
        return 0;
      }
      SetU32(cell, 0, colour);
      StampRecordTime(record);
      return 1;
    }
    case 13:
      return parseInto(OrvParseTextSizeText);
    case 14:
    case 15: {
      uint8_t b = static_cast<uint8_t>(qy_text::ToInt(text));
      return storeIfDifferent(&b, 1, -1);
    }
    case 17:
    case 18: {
      const bool circle = f->GetSetterType() == 17;
      // The letters h, w and p are separators as well, so a label written against its number falls
      // away: "w2.5" gives the token "2.5". The token limit equals the number of slots, which
      // keeps the loops below inside their tables.
      std::vector<std::u16string> t =
          Tokens(text, circle ? 255 : 511, u" (,)[];:hwp", circle ? 18 : 21);
      // Refused before the undo entry is pushed, so there is none to drop.
      if (t.size() < (circle ? 9u : 18u)) return 0;
      PushUndo(field, record, flags);
      const int size = circle ? kCircleSize : kArcArrowSize;
      // Members for which the text has no token end up as 0, not as their former values. The size
      // word must be written after this.
      std::memset(cell, 0, size);
      SetI32(cell, 0, size);
      if (circle) {
        for (size_t i = 0; i < t.size(); ++i) PutMember(cell, kCircleSlots[i], t[i]);
      } else {
        std::vector<Slot> slots = ArcArrowSlots();
        // The three trailing bytes are set together or not at all: 19 or 20 tokens are used as 18.
        size_t used = t.size() >= 21 ? 21 : 18;
        for (size_t i = 0; i < used; ++i) PutMember(cell, slots[i], t[i]);
      }
      StampRecordTime(record);
      return 1;
    }
    case 22:
    case 26:
      return parseInto(OrvParseTextBoxText);
    case 23: {
      // A date given clears the cell's null flag, an empty text sets it.
      double v = OrvParseDateTime(text, f->DateTimeTypeEx);
      return storeIfDifferent(&v, 8, empty ? 1 : 0);
    }
    case 24:
      return parseInto(OrvParseScaleCtrlText);
    case 25:
      return parseInto(OrvParseNoteAttribText);
    default:
      return 0;
  }
}

// Takes the value in the form the cell has: a UTF-16 text for types 0 and 9, a blob with its
// 12-byte head for 30 and 31, otherwise GetValueSize() readable bytes. An unchanged value gives 0
// here, where SetCellParsed gives 1.
int OrvDb::SetCellRaw(int field, int32_t record, const void* value, int flags) {
  if (!InRange(field, record)) return 0;
  if (flags & kFlagUnion) {
    std::vector<int32_t> members;
    if (GetMemberRecords(record, &members) >= 2) {
      int result = 0;
      for (int32_t member : members) result |= SetCellRaw(field, member, value, flags & ~kFlagUnion);
      return result;
    }
  }
  OrvDbField* f = fields_[field];
  const int size = f->GetValueSize();
  uint8_t* cell = f->CellWordPtr(record);
  if (size == 0 || !cell) return 0;
  const int setter = f->GetSetterType();
  if (setter == 0 || setter == 9)
    return StoreText(f, field, record, static_cast<const char16_t*>(value), flags, false);
  if (setter == 30 || setter == 31) {
    const uint8_t* block = static_cast<const uint8_t*>(value);
    // The head is the mark, a nonzero word, and the length of what follows it. A length of 100
    // therefore stores 112 bytes. A null or unmarked block empties the cell instead of being
    // refused, and the record is stamped either way.
    bool valid = block && U32(block, 0) == kBlobMark && U32(block, 4) != 0;
    PushUndo(field, record, flags);
    if (valid)
      f->SetBlob(record, block, U32(block, 8) + 12);
    else
      f->SetBlob(record, nullptr, 0);
    StampRecordTime(record);
    return 1;
  }
  // Placed after the text and blob cases because those accept null, as an empty text and an empty
  // cell.
  if (!value) return 0;
  // Equal bytes in a cell marked null still count as a change, since the flag has to be cleared.
  if (std::memcmp(cell, value, size) == 0 && !f->IsNull(record)) return 0;
  PushUndo(field, record, flags);
  std::memcpy(cell, value, size);
  f->SetNullFlag(record, 0);
  StampRecordTime(record);
  return 1;
}

int OrvDb::SetCellBlob(int field, int32_t record, const uint8_t* data, uint32_t length, int flags) {
  if (!InRange(field, record)) return 0;
  OrvDbField* f = fields_[field];
  int setter = f->GetSetterType();
  if (setter != 30 && setter != 31) return 0;  // also refuses code-list fields (0 or 1)
  if (!f->CellWordPtr(record)) return 0;
  uint32_t storedLength = 0;
  const uint8_t* stored = static_cast<const uint8_t*>(f->CellPtr(record, &storedLength));
  // An empty stored cell always counts as different, so clearing it again still pushes an undo
  // entry, stamps the record and gives 1.
  bool differs = storedLength != length || storedLength == 0 ||
                 (length && data && std::memcmp(stored, data, length) != 0);
  if (!differs) return 0;
  PushUndo(field, record, flags);
  f->SetBlob(record, data, data ? length : 0);
  StampRecordTime(record);
  return 1;
}

int OrvDb::SetCellBlobValue(int field, int32_t record, const OrvBlobPack* blob, int flags) {
  if (blob == nullptr) return SetCellBlob(field, record, nullptr, 0, flags);
  // Held in 64 bits so that it can be tested against the 32-bit limit before it is narrowed. A
  // total of 0 skips the payload test and empties the cell.
  const uint64_t total = blob->TotalSize();
  uint32_t payload = 0;
  // A head that claims more bytes than the package holds, or more than a
  // cell holds, stores nothing.
  if (total > UINT32_MAX || (total != 0 && blob->GetPayload(&payload) == nullptr)) return 0;
  return SetCellBlob(field, record, total != 0 ? blob->Data() : nullptr, static_cast<uint32_t>(total), flags);
}

// The third argument of SetNumeric names which of the last three holds the value; the others are
// fillers. None of these setters takes flags, so they push no undo entry and do not spread to
// members.
int OrvDb::SetCellDouble(int field, int32_t record, double x) { return SetNumeric(field, record, 0, x, 0, 0); }
int OrvDb::SetCellInt(int field, int32_t record, int32_t v) { return SetNumeric(field, record, 1, 0, v, 0); }
int OrvDb::SetCellInt64(int field, int32_t record, int64_t v) { return SetNumeric(field, record, 2, 0, 0, v); }

int OrvDb::SetNumeric(int field, int32_t record, int source, double x, int32_t v32, int64_t v64) {
  if (!InRange(field, record)) return 0;
  OrvDbField* f = fields_[field];
  uint8_t* cell = f->CellWordPtr(record);
  if (f->GetValueSize() == 0 || !cell) return 0;
  // Done before any comparison, so a number equal to the bytes of a null cell still makes the cell
  // count as filled.
  f->SetNullFlag(record, 0);
  // The value as the source gives it, in the three forms the types take.
  const double asDouble = source == 0 ? x : source == 1 ? static_cast<double>(v32) : static_cast<double>(v64);
  // With `compare` false the cell is written and the record stamped even for equal bytes.
  // `unchanged` is the result to give when the bytes are equal.
  auto store = [&](const void* bytes, int size, bool compare, int unchanged) {
    if (compare && std::memcmp(cell, bytes, size) == 0) return unchanged;
    std::memcpy(cell, bytes, size);
    StampRecordTime(record);
    return 1;
  };
  switch (f->GetSetterType()) {
    case 0:
    case 9: {
      std::u16string text;
      if (source == 0)
        text = QyFormatDouble(x, f->GetSetterType() == 0 ? 3 : f->Disp2);
      else if (source == 1)
        text = plat::Format(u"%d", v32);
      else
        text = plat::Format(u"%I64d", static_cast<long long>(v64));
      // Goes through StoreText by way of SetCellRaw, so an unchanged text gives 0, unlike the 1 of
      // the number types below.
      return SetCellRaw(field, record, text.c_str(), 0);
    }
    case 1:
    case 2:
    case 15:
    case 32: {
      // From a 64-bit source only the low 32 bits are kept: 4294967301 gives 5.
      int32_t v = source == 0 ? Round32(x) : source == 1 ? v32 : static_cast<int32_t>(v64);
      return store(&v, 4, true, 1);
    }
    case 3: {
      int64_t v = source == 0 ? Round64(x) : source == 1 ? static_cast<int64_t>(v32) : v64;
      return store(&v, 8, true, 1);
    }
    case 4:
    case 6:
    case 10:
    case 16:
      return store(&asDouble, 8, true, 1);
    case 5:
    case 14: {
      uint8_t b = static_cast<uint8_t>(source == 0 ? Round32(x) : source == 1 ? v32 : static_cast<int32_t>(v64));
      // For type 14 an equal value gives 0 when it came as a double or a 64-bit integer, and 1
      // when it came as a 32-bit one.
      int unchanged = (f->GetSetterType() == 14 && source != 1) ? 0 : 1;
      return store(&b, 1, true, unchanged);
    }
    case 7: {
      if (f->GetValueSize() < 8) return 0;  // see SetCellParsed
      OrvFraction stored;
      std::memcpy(&stored, cell, 8);
      // Values are compared, not bytes, so a stored 2/4 given 0.5 keeps its own numerator and
      // denominator.
      if (OrvDbField::GetFractionValue(stored) == asDouble) return 1;
      OrvFraction fr;
      if (source == 0)
        OrvSetFractionDouble(&fr, x);
      else
        OrvSetFractionInt(&fr, source == 1 ? v32 : static_cast<int32_t>(v64));
      std::memcpy(cell, &fr, 8);
      StampRecordTime(record);
      return 1;
    }
    case 8: {
      OrvDecimal d;
      if (source == 0) {
        // A double the decimal cannot take leaves the cell's bytes as they were.
        if (!OrvDecimalFromDouble(x, &d)) return 0;
      } else {
        OrvDecimalFromInt64(source == 1 ? v32 : v64, &d);
      }
      return store(&d, 16, true, 1);
    }
    case 12: {
      int32_t v = source == 0 ? Round32(x) : source == 1 ? v32 : static_cast<int32_t>(v64);
      return store(&v, 4, false, 1);
    }
    case 13: {
      // Only a double is accepted. The whole block is rebuilt from zeros with its size at 0 and
      // the number at 16, so the other members of the former value are lost.
      if (source != 0) return 0;
      uint8_t record40[kTextSizeSize] = {};
      SetI32(record40, 0, kTextSizeSize);
      SetF64(record40, 16, x);
      return store(record40, kTextSizeSize, false, 1);
    }
    case 23:
      // A double is written and stamped even when equal; the integer sources are compared first.
      return store(&asDouble, 8, source != 0, 1);
    default:
      return 0;
  }
}
