// Cell reads: locating the value of a field in a record, computing
// calculated and rank fields with the expression evaluator into the
// table's calculated-value ring, and handing the value out as a pointer, a
// number of the asked type or a text.
#include <cmath>
#include <cstring>
#include <memory>

#include "attrdb/orv_blob_pack.h"
#include "attrdb/orv_calc_ring.h"
#include "attrdb/orv_db_calc_table.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_db_value_helpers.h"
#include "attrdb/orv_decimal_cell.h"
#include "attrdb/orv_value_bytes.h"
#include "attrdb/orv_value_text.h"
#include "foundation/qy_char16.h"
#include "foundation/qy_line_value.h"
#include "foundation/qy_number_format.h"
#include "foundation/qy_number_parse.h"
#include "foundation/qy_tidy_round.h"
#include "foundation/qy_tokenize.h"
#include "platform/plat_decimal.h"

using namespace orv_value;

namespace {

alignas(8) const uint8_t kZeroBlock[2048] = {};

bool IsComputed(const OrvDbField* f) { return f->CalcMode != 0 && f->Stored == 0; }

// The kind a located value has: a computed field holds values of its type.
int ValueKind(const OrvDbField* f) { return IsComputed(f) ? f->GetTypeStorage() : f->GetStorageType(); }

int64_t ParseInt64Text(const std::u16string& text) {
  const char16_t* p = text.c_str();
  while (*p == u' ' || *p == u'\t') ++p;
  bool negative = false;
  if (*p == u'-' || *p == u'+') negative = *p++ == u'-';
  uint64_t v = 0;
  for (; *p >= u'0' && *p <= u'9'; ++p) v = v * 10 + static_cast<uint64_t>(*p - u'0');
  return static_cast<int64_t>(negative ? 0 - v : v);
}

double DecimalToDouble(const void* value) {
  OrvDecimal d;
  std::memcpy(&d, value, 16);
  std::u16string text;
  if (!OrvDecimalToText(d, &text)) return 0;
  return qy_text::ToDouble(text.c_str());
}

}  // namespace

int OrvDb::ComputeCell(int field, OrvDbField* f, int32_t record, OrvDbCellRef* ref) {
  std::lock_guard<std::recursive_mutex> guard(ring_->Lock());
  OrvCalcSlot& slot = ring_->Current();
  const int kind = f->GetTypeStorage();
  std::memset(slot.value, 0, sizeof slot.value);
  if (f->CalcMode == 2) {
    int isNull = 0;
    int32_t rank = OrvDbEvaluateRank(this, field, record, &isNull);
    ref->value = slot.value;
    switch (kind) {
      case 1: case 12: case 15: case 5: SetI32(slot.value, 0, rank); break;
      case 4: case 16: SetF64(slot.value, 0, rank); break;
      case 3: {
        int64_t r = rank;
        std::memcpy(slot.value, &r, 8);
        break;
      }
      case 8: case 11: case 13: case 22: case 24: case 25:
        ref->value = kZeroBlock;
        break;
      default: {
        std::u16string t = qy_text::FromAscii(std::to_string(rank));
        std::memcpy(slot.text.data(), t.c_str(), (t.size() + 1) * 2);
        ref->value = slot.text.data();
        break;
      }
    }
    ref->isNull = static_cast<uint8_t>(isNull ? 1 : 0);
    ring_->Advance();
    return 2;
  }
  const int units = static_cast<int>(slot.text.size());
  char16_t* work = reinterpret_cast<char16_t*>(slot.work.data());
  work[0] = 0;
  double number = 0;
  int result = OrvDbEvaluateNested(this, field, record, &number, work, units);
  const bool isText = result == 2;
  if (isText) {
    uint32_t colour = 0;
    number = (kind == 12 && OrvParseRgbText(work, &colour)) ? colour : QyParseNumber(work);
  }
  ref->value = slot.value;
  switch (kind) {
    case 1: case 12: case 15: SetI32(slot.value, 0, QyRoundToLong(number)); break;
    case 4: case 16: SetF64(slot.value, 0, number); break;
    case 3: {
      int64_t v = std::isfinite(number) && std::fabs(number) < 9.2e18 ? static_cast<int64_t>(number) : 0;
      std::memcpy(slot.value, &v, 8);
      break;
    }
    case 5: SetI32(slot.value, 0, std::isfinite(number) ? static_cast<int32_t>(number) : 0); break;
    case 8: {
      OrvDecimal d;
      OrvDecimalFromText(isText ? work : QyFormatDouble(number, 15).c_str(), &d);
      std::memcpy(slot.value, &d, 16);
      break;
    }
    case 11: case 13: case 22: case 24: case 25: {
      std::u16string text = isText ? std::u16string(work) : QyFormatDouble(number, 15);
      uint8_t* record = slot.work.data();
      int ok = 0;
      if (kind == 11) ok = OrvParseFontText(text.c_str(), record);
      if (kind == 13) ok = OrvParseTextSizeText(text.c_str(), record);
      if (kind == 22) ok = OrvParseTextBoxText(text.c_str(), record);
      if (kind == 24) ok = OrvParseScaleCtrlText(text.c_str(), record);
      if (kind == 25) ok = slot.work.size() >= 317 && OrvParseNoteAttribText(text.c_str(), record);
      if (!ok && kind == 11) {
        // A font of the table's display font with the text as its face name.
        std::memset(record, 0, kFontSize);
        SetI32(record, 0, kFontSize);
        std::memcpy(record + 16, &font, 28);
        size_t n = text.size() < 31 ? text.size() : 31;
        std::memcpy(record + kFaceOffset, text.data(), n * 2);
      }
      ref->value = record;
      break;
    }
    default: {
      std::u16string text = isText ? std::u16string(work) : (number == 0 ? u"0" : QyFormatDouble(number, 15));
      size_t n = text.size() < static_cast<size_t>(units - 1) ? text.size() : units - 1;
      std::memcpy(slot.text.data(), text.data(), n * 2);
      slot.text[n] = 0;
      ref->value = slot.text.data();
      break;
    }
  }
  ring_->Advance();
  return 2;
}

int OrvDb::LocateCell(int field, int32_t record, OrvDbCellRef* ref, int depth) {
  if (field < 0 || field >= GetFieldCount() || record < -16 || record >= capacity_) return 0;
  OrvDbField* f = fields_[field];
  const int width = f->GetValueSize();
  ref->table = this;
  ref->field = f;
  ref->fieldIndex = field;
  ref->record = record;
  if (pagedSource_ && record >= 0) {
    // A shadow table reads the record into row 0 first.
    if (!LoadPagedRecord(record)) return 0;
    ref->value = width > 0 ? f->CellPtr(0) : kZeroBlock;
    if (!ref->value) ref->value = kZeroBlock;
    ref->isNull = static_cast<uint8_t>(f->IsNull(record));
    return 2;
  }
  ref->value = width > 0 ? f->CellPtr(record) : kZeroBlock;
  if (!ref->value) ref->value = kZeroBlock;
  ref->isNull = static_cast<uint8_t>(f->IsNull(record));
  if (f->CalcMode == 2) return ComputeCell(field, f, record, ref);
  if ((f->CalcMode == 1 || f->CalcMode == 3) && f->Stored == 0) return ComputeCell(field, f, record, ref);
  if (width > 0 && --depth < 1) return 2;
  if (f->DbLinkStatus == 0) return 2;
  if (linkGuard_ || f->DbLinkStatus != 2) return 1;
  OrvDb* linked = OrvFindDbById(f->LinkTableId);
  if (!linked) return 1;
  const int32_t match = FindLinkedRecord(field, record, nullptr);
  if (match < 1) return 1;
  linkGuard_ = 1;
  const int result = linked->LocateCell(f->LinkMapIndex, match, ref, depth);
  linkGuard_ = 0;
  return result;
}

int OrvDb::EvaluateCell(int field, int32_t record, std::vector<OrvDbCellRef>* refs, int depth) {
  if (field < 0 || field >= GetFieldCount() || record < -16 || record >= capacity_) return 0;
  OrvDbField* f = fields_[field];
  const int width = f->GetValueSize();
  OrvDbCellRef own;
  own.table = this;
  own.field = f;
  own.fieldIndex = field;
  own.record = record;
  own.value = width > 0 ? f->CellPtr(record) : kZeroBlock;
  if (!own.value) own.value = kZeroBlock;
  own.isNull = static_cast<uint8_t>(f->IsNull(record));
  if (pagedSource_ && record >= 0) {
    if (!LoadPagedRecord(record)) return 0;
    own.value = width > 0 ? f->CellPtr(0) : kZeroBlock;
    if (!own.value) own.value = kZeroBlock;
    refs->push_back(own);
    return 2;
  }
  if (f->CalcMode == 2 || ((f->CalcMode == 1 || f->CalcMode == 3) && f->Stored == 0)) {
    ComputeCell(field, f, record, &own);
    refs->push_back(own);
    return 2;
  }
  if ((width > 0 && --depth < 1) || f->DbLinkStatus == 0) {
    refs->push_back(own);
    return 2;
  }
  OrvDb* linked = linkGuard_ || f->DbLinkStatus != 2 ? nullptr : OrvFindDbById(f->LinkTableId);
  if (!linked) {
    refs->push_back(own);
    return 1;
  }
  if (!IsRegistered(linked)) return 1;
  int32_t end = 0;
  const int32_t match = FindLinkedRecord(field, record, &end);
  if (match < 1) {
    refs->push_back(own);
    return 1;
  }
  if (end <= match) end = match + 1;
  int best = 0;
  for (int32_t r = match; r < end; ++r) {
    linkGuard_ = 1;
    const size_t before = refs->size();
    const int result = linked->EvaluateCell(f->LinkMapIndex, r, refs, depth);
    linkGuard_ = 0;
    if (refs->size() > before && refs->back().table && !refs->back().table->IsRecordLive(refs->back().record))
      refs->pop_back();
    if (result > best) best = result;
  }
  return best;
}

int OrvDb::ResolveCellField(int field, OrvDbCellRef* ref, int depth) {
  if (field < 0 || field >= GetFieldCount()) return 0;
  OrvDbField* f = fields_[field];
  ref->table = this;
  ref->field = f;
  ref->fieldIndex = field;
  ref->value = nullptr;
  if (f->CalcMode != 0 && f->Stored == 0) return 1;
  if (f->GetValueSize() > 0 && --depth <= 0) return 1;
  if (linkGuard_ || f->DbLinkStatus != 2) return 1;
  OrvDb* linked = OrvFindDbById(f->LinkTableId);
  if (!linked) return 1;
  OrvDbField* keyThere = linked->GetField(f->LinkKeyIndex);
  if (!keyThere || !linked->GetField(f->LinkMapIndex)) return 1;
  auto keyCompatible = [](int32_t type) { return type == 0 || type == 1 || type == 3; };
  if (!(f->DbLinkMode & 1)) {
    if (f->Type != keyThere->Type && (!keyCompatible(f->Type) || !keyCompatible(keyThere->Type))) return 1;
  } else if (!GetField(f->LinkLocalKey)) {
    return 1;
  }
  linkGuard_ = 1;
  linked->ResolveCellField(f->LinkMapIndex, ref, depth);
  linkGuard_ = 0;
  return 2;
}

int OrvDb::LocateBlobCell(int field, int32_t record, int depth, const uint8_t** data, uint32_t* length) {
  *data = nullptr;
  *length = 0;
  OrvDbCellRef ref;
  if (!LocateCell(field, record, &ref, depth) || ref.table == nullptr || ref.field == nullptr) return 0;
  if (!ref.field->HasBlobStore()) return 0;
  // A shadow table holds the located record in row 0.
  const int32_t row = ref.table->pagedSource_ && ref.record >= 0 ? 0 : ref.record;
  *data = static_cast<const uint8_t*>(ref.field->CellPtr(row, length));
  if (*data == nullptr) *length = 0;
  return 1;
}

int OrvDb::GetCellBytes(int field, int32_t record, std::vector<uint8_t>* bytes, int mode) {
  bytes->clear();
  const uint8_t* data = nullptr;
  uint32_t length = 0;
  if (!LocateBlobCell(field, record, mode, &data, &length) || length == 0) return 0;
  bytes->assign(data, data + length);
  return 1;
}

int OrvDb::GetCellBlob(int field, int32_t record, OrvBlobPack* holder, int depth) {
  if (holder == nullptr) return 0;
  const uint8_t* data = nullptr;
  uint32_t length = 0;
  if (!LocateBlobCell(field, record, depth, &data, &length)) {
    holder->Reset();
    return 0;
  }
  // An empty cell leaves the holder empty.
  holder->Attach(const_cast<uint8_t*>(data), 0, length);
  return 1;
}

const void* OrvDb::GetCellString(int field, int32_t record, int followKey, OrvDbField** fieldOut) {
  OrvDbField* f = GetField(field);
  if (fieldOut) *fieldOut = f;
  if (!f || record < -16 || record >= capacity_) return nullptr;
  if (f->GetValueSize() > 0) return f->CellPtr(record);
  if (IsComputed(f)) {
    OrvDbCellRef ref;
    return LocateCell(field, record, &ref, 0) ? ref.value : nullptr;
  }
  if (followKey && f->IsDbLinkField()) {
    // Key fields that name each other in a ring end after a few steps.
    static thread_local int chain = 0;
    int key = FindField(f->RefField);
    if (key >= 0 && key != field && chain < 16) {
      ++chain;
      const void* value = GetCellString(key, record, followKey, nullptr);
      --chain;
      return value;
    }
  }
  return nullptr;
}

int OrvDb::GetCellType(int field, int normalise, int depth) {
  OrvDbCellRef ref;
  if (!ResolveCellField(field, &ref, depth)) return -1;
  return normalise ? ValueKind(ref.field) : ref.field->Type;
}

int OrvDb::GetFieldValueClass(int field) {
  int kind = GetCellType(field, 1, 1);
  if (kind == 0 || kind == 4 || kind == 5) {
    OrvDbCellRef ref;
    ResolveCellField(field, &ref, 1);
    return ref.field->Type;
  }
  return kind;
}

int32_t OrvDb::GetCellInt(int field, int32_t record, int depth) {
  OrvDbCellRef ref;
  if (!LocateCell(field, record, &ref, depth)) return 0;
  return CellIntOf(ref);
}

int32_t OrvDb::CellIntOf(const OrvDbCellRef& ref) {
  if (!ref.value) return 0;
  const uint8_t* v = static_cast<const uint8_t*>(ref.value);
  switch (ValueKind(ref.field)) {
    case 1: case 12: return I32(v, 0);
    case 3: return static_cast<int32_t>(I32(v, 0));
    case 4: return QyRoundToLong(F64(v, 0));
    case 8: return QyRoundToLong(DecimalToDouble(v));
    default: return qy_text::ToInt(ref.field->ValueTextStr(v).substr(0, 100).c_str());
  }
}

int32_t OrvDb::GetCellIntRaw(int field, int32_t record, int depth) {
  OrvDbCellRef ref;
  if (!LocateCell(field, record, &ref, depth) || !ref.value) return 0;
  const uint8_t* v = static_cast<const uint8_t*>(ref.value);
  switch (ValueKind(ref.field)) {
    case 1: return I32(v, 0);
    case 12: return ref.field->CmykColor ? static_cast<int32_t>(OrvCmykToRgb(U32(v, 0))) : I32(v, 0);
    case 3: return I32(v, 0);
    case 4: {
      double x = F64(v, 0);
      return std::isfinite(x) && std::fabs(x) < 2147483648.0 ? static_cast<int32_t>(x) : INT32_MIN;
    }
    default: return GetCellInt(field, record, depth);
  }
}

int64_t OrvDb::GetCellInt64(int field, int32_t record, int depth) {
  OrvDbCellRef ref;
  if (!LocateCell(field, record, &ref, depth) || !ref.value) return 0;
  const uint8_t* v = static_cast<const uint8_t*>(ref.value);
  switch (ValueKind(ref.field)) {
    case 1: case 12: return I32(v, 0);
    case 3: {
      int64_t x;
      std::memcpy(&x, v, 8);
      return x;
    }
    case 4: {
      double x = F64(v, 0);
      double r = x >= 0 ? x + 0.5 : x - 0.5;
      return std::isfinite(r) && std::fabs(r) < 9.2e18 ? static_cast<int64_t>(r) : INT64_MIN;
    }
    case 8: {
      double x = DecimalToDouble(v);
      return static_cast<int64_t>(x >= 0 ? x + 0.5 : x - 0.5);
    }
    default: return ParseInt64Text(ref.field->ValueTextStr(v));
  }
}

double OrvDb::GetCellDouble(int field, int32_t record, int depth) {
  OrvDbCellRef ref;
  if (!LocateCell(field, record, &ref, depth) || !ref.value) return 0;
  return OrvCellRefDouble(ref);
}

double OrvCellRefDouble(const OrvDbCellRef& ref) {
  if (!ref.value || !ref.field) return 0;
  const uint8_t* v = static_cast<const uint8_t*>(ref.value);
  switch (ValueKind(ref.field)) {
    case 1: case 12: return I32(v, 0);
    case 3: {
      int64_t x;
      std::memcpy(&x, v, 8);
      return static_cast<double>(x);
    }
    case 4: return F64(v, 0);
    case 8: return DecimalToDouble(v);
    case 13: return F64(v, 16);
    default: return QyParseNumber(ref.field->ValueTextStr(v).substr(0, 511).c_str());
  }
}

int OrvDb::GetCellTextAtDepth(int field, int32_t record, char16_t* buffer, int length, int depth) {
  if (!buffer || length <= 0) return 0;
  buffer[0] = 0;
  OrvDbCellRef ref;
  if (!LocateCell(field, record, &ref, depth)) return 0;
  if (ref.isNull) return 1;
  ref.field->ValueText(ref.value, buffer, length);
  return 1;
}

int OrvDb::GetCellText(int field, int32_t record, char16_t* buffer, int length, int follow) {
  return GetCellTextAtDepth(field, record, buffer, length, follow ? 10 : 1);
}

std::u16string OrvJoinMultiLinkTexts(const std::u16string& options, const char16_t* separator,
                                     const std::vector<std::u16string>& texts) {
  static const char16_t kMarker[] = u"@@##$$$%%%--==99";
  const int top = QyGetLineValueInt(u"MultiLinkTop=", options.c_str(), 0);
  const int bottom = top > 0 ? 0 : QyGetLineValueInt(u"MultiLinkBottom=", options.c_str(), 0);
  std::u16string sep = QyGetLineValue(u"MultiLinkSep=", options.c_str(), separator ? separator : kMarker);
  if (sep == kMarker) {
    sep = u" ";
  } else if (!sep.empty()) {
    std::u16string copy = sep;
    char16_t* cursor = nullptr;
    const char16_t* field = QyNextCsvFieldEx(copy.data(), &cursor);
    sep = field ? field : u"";
    if (sep.empty()) sep = u" ";
  }
  std::vector<std::u16string> kept;
  for (const std::u16string& t : texts)
    if (!t.empty()) kept.push_back(t);
  std::vector<std::u16string> chosen;
  if (top > 0) {
    for (size_t i = 0; i < kept.size() && static_cast<int>(i) < top; ++i) chosen.push_back(kept[i]);
  } else if (bottom > 0) {
    for (size_t i = kept.size(); i-- > 0 && static_cast<int>(chosen.size()) < bottom;) chosen.push_back(kept[i]);
  } else {
    chosen = kept;
  }
  std::u16string out;
  for (size_t i = 0; i < chosen.size(); ++i) {
    if (i) out += sep;
    out += chosen[i];
  }
  return out;
}

int OrvDb::GetCellDisplayTextAtDepth(int field, int32_t record, char16_t* buffer, int length, int depth,
                                     const char16_t* separator) {
  if (!buffer || length <= 0) return 0;
  buffer[0] = 0;
  if (depth <= 0) {
    OrvDbCellRef ref;
    if (!LocateCell(field, record, &ref, 1)) return 0;
    if (ref.isNull) return 1;
    fields_[field]->FormatForDisplay(ref.field, ref.value, buffer, length);
    return 1;
  }
  std::vector<OrvDbCellRef> refs;
  EvaluateCell(field, record, &refs, depth);
  if (refs.empty()) return 0;
  if (refs.size() == 1) {
    if (!refs[0].isNull) fields_[field]->FormatForDisplay(refs[0].field, refs[0].value, buffer, length);
    return 1;
  }
  std::vector<std::u16string> texts;
  std::vector<char16_t> work(8192);
  for (const OrvDbCellRef& ref : refs) {
    if (ref.isNull) continue;
    fields_[field]->FormatForDisplay(ref.field, ref.value, work.data(), 8192);
    texts.emplace_back(work.data());
  }
  std::u16string joined = OrvJoinMultiLinkTexts(fields_[field]->Options, separator, texts);
  size_t n = joined.size() < static_cast<size_t>(length - 1) ? joined.size() : length - 1;
  std::memcpy(buffer, joined.data(), n * 2);
  buffer[n] = 0;
  return 1;
}

int OrvDb::GetCellTextJoinedAtDepth(int field, int32_t record, char16_t* buffer, int length, int depth) {
  if (!buffer || length <= 0) return 0;
  buffer[0] = 0;
  if (depth <= 0) {
    OrvDbField* f = nullptr;
    const void* value = GetCellString(field, record, 0, &f);
    if (!value || !f) return 0;
    f->ValueText(value, buffer, length);
    return 1;
  }
  std::vector<OrvDbCellRef> refs;
  int result = EvaluateCell(field, record, &refs, depth);
  std::u16string joined;
  for (const OrvDbCellRef& ref : refs) {
    std::u16string t = ref.field->ValueTextStr(ref.value);
    if (t.empty()) continue;
    if (!joined.empty()) joined += u' ';
    joined += t;
  }
  size_t n = joined.size() < static_cast<size_t>(length - 1) ? joined.size() : length - 1;
  std::memcpy(buffer, joined.data(), n * 2);
  buffer[n] = 0;
  return result ? 1 : 0;
}

int OrvDb::GetCellTextJoined(int field, int32_t record, char16_t* buffer, int length, int follow) {
  return GetCellTextJoinedAtDepth(field, record, buffer, length, follow ? 10 : 0);
}

int OrvDb::GetCellDisplayText(int field, int32_t record, char16_t* buffer, int length, int follow) {
  return GetCellDisplayTextAtDepth(field, record, buffer, length, follow ? 10 : 0);
}

std::u16string OrvDb::CellText(int field, int32_t record) {
  // The buffer is not cleared first: the text read always ends with a zero
  // (an empty text when the cell cannot be read), and clearing 16 KB per
  // call cost writers that read every cell several times the cells' work.
  const auto buffer = std::make_unique_for_overwrite<char16_t[]>(8192);
  GetCellTextAtDepth(field, record, buffer.get(), 8192, 1);
  return buffer.get();
}

std::u16string OrvDb::CellDisplayText(int field, int32_t record) {
  // Not cleared first either: the display text always ends with a zero (an
  // empty text when the cell cannot be read).
  const auto buffer = std::make_unique_for_overwrite<char16_t[]>(8192);
  GetCellDisplayTextAtDepth(field, record, buffer.get(), 8192, 0);
  return buffer.get();
}

int OrvDb::FindKeyPairValue(int32_t first, int32_t second, int32_t* value) const {
  uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(first)) << 32) | static_cast<uint32_t>(second);
  auto found = keyPairs.find(key);
  if (found == keyPairs.end()) return 0;
  if (value) *value = found->second;
  return 1;
}
