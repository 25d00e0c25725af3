#include "attrdb/orv_db_calc_table.h"

#include <cstring>
#include <memory>
#include <string>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"

namespace {

constexpr int kTextUnits = 8192;

bool IsComputed(const OrvDbField* f) { return f->CalcMode != 0 && f->Stored == 0; }

}  // namespace

int OrvDbEvaluateNested(OrvDb* table, int field, int32_t record, double* number, char16_t* text, int textUnits) {
  if (!table) return 0;
  const int units = OrvCalcTextLength();
  if (text && textUnits >= units) return OrvCalcEvaluateNested(table->GetCalcTable(), field, record, number, text);
  // The caller's buffer is shorter than the evaluator's texts: evaluate
  // into a buffer of full length and hand back what fits.
  std::unique_ptr<char16_t[]> full(new char16_t[units]());
  const int result = OrvCalcEvaluateNested(table->GetCalcTable(), field, record, number, full.get());
  if (text && textUnits > 0) {
    const size_t n = std::char_traits<char16_t>::length(full.get());
    const size_t kept = n < static_cast<size_t>(textUnits - 1) ? n : static_cast<size_t>(textUnits - 1);
    std::memcpy(text, full.get(), kept * 2);
    text[kept] = 0;
  }
  return result;
}

int32_t OrvDbEvaluateRank(OrvDb* table, int field, int32_t record, int* isNull) {
  if (!table) return 0;
  int flag = 0;
  const int32_t rank = OrvCalcEvaluateRank(table->GetCalcTable(), field, record, &flag);
  if (isNull) *isNull = flag & 1;
  return rank;
}

int OrvDbCalcTable::GetFieldCount() const { return table_.GetFieldCount(); }

int OrvDbCalcTable::FindField(const char16_t* name) const { return table_.FindField(name); }

bool OrvDbCalcTable::GetCalcFieldInfo(int field, OrvCalcFieldInfo& info) {
  OrvDbField* f = table_.GetField(field);
  if (!f) return false;
  info = OrvCalcFieldInfo();
  info.CalcMode = f->CalcMode;
  info.stored = f->Stored;
  if ((f->CalcMode == 1 || f->CalcMode == 3) && !f->calcBlock) f->calcBlock = std::make_unique<OrvCalcBlock>();
  info.calc = f->calcBlock.get();
  if (f->rankDef) {
    OrvRankDef& rank = *f->rankDef;
    info.rank_ref = reinterpret_cast<const char16_t*>(rank.head);
    info.rank_source = reinterpret_cast<int32_t*>(rank.head + 512);
    if (static_cast<int>(ranks_.size()) <= field) ranks_.resize(field + 1);
    std::vector<OrvCalcRank>& copy = ranks_[field];
    const int32_t count = rank.GetCount();
    const size_t n = count > 0 && static_cast<size_t>(count) <= rank.ranks.size() ? static_cast<size_t>(count)
                                                                                  : rank.ranks.size();
    copy.resize(n);
    for (size_t k = 0; k < n; ++k) std::memcpy(&copy[k], rank.ranks[k].data(), sizeof(OrvCalcRank));
    info.rank_count = static_cast<int32_t>(n);
    info.ranks = n ? copy.data() : nullptr;
  }
  return true;
}

double OrvDbCalcTable::GetCellDouble(int field, int record, int mode) {
  return table_.GetCellDouble(field, record, mode);
}

int OrvDbCalcTable::GetCellLinkedText(int field, int record, char16_t* out, int size, int mode, int) {
  return table_.GetCellDisplayTextAtDepth(field, record, out, size, mode);
}

int OrvDbCalcTable::GetCellType(int field, int normalise, int mode) {
  return table_.GetCellType(field, normalise, mode);
}

int OrvDbCalcTable::GetRecordOverride() const { return table_.calcRecordOverride; }

OrvCalcCellValue OrvDbCalcTable::ValueOf(int field, const OrvDbCellRef& ref) {
  OrvCalcCellValue value;
  OrvDbField* display = table_.GetField(field);
  const OrvDbField* holder = ref.field;
  const int kind = IsComputed(holder) ? holder->GetTypeStorage() : holder->GetStorageType();
  value.is_text = kind == 0;
  if (ref.isNull) {
    value.number = 0;
    return value;
  }
  std::unique_ptr<char16_t[]> text(new char16_t[kTextUnits]());
  display->FormatForDisplay(holder, ref.value, text.get(), kTextUnits);
  value.text = text.get();
  value.number = OrvCellRefDouble(ref);
  return value;
}

bool OrvDbCalcTable::GetCalcCellValue(int field, int record, int mode, OrvCalcCellValue& value) {
  OrvDbCellRef ref;
  if (!table_.LocateCell(field, record, &ref, mode)) return false;
  value = ValueOf(field, ref);
  return true;
}

void OrvDbCalcTable::GetCalcLinkedValues(int field, int record, int mode, std::vector<OrvCalcCellValue>& values) {
  values.clear();
  std::vector<OrvDbCellRef> refs;
  table_.EvaluateCell(field, record, &refs, mode);
  // A record without linked records shows its own stored key: that is no
  // linked value.
  if (refs.size() == 1 && refs.front().table == &table_) return;
  for (const OrvDbCellRef& ref : refs) values.push_back(ValueOf(field, ref));
}

std::u16string OrvDbCalcTable::GetCalcParameter(int level, const char16_t* name) {
  if (!name) return {};
  const OrvBase* owner = nullptr;
  switch (level) {
    case kOrvParamTable: owner = &table_; break;
    case kOrvParamLayer: owner = table_.GetOwnerLayer(); break;
    case kOrvParamProject: owner = OrvOwnerProjectOf(&table_); break;
    default: break;
  }
  return owner ? owner->GetParam(name) : std::u16string();
}

std::u16string OrvDbCalcTable::GetCalcFilePath(int level) {
  OrvBase* owner = nullptr;
  switch (level) {
    case kOrvParamTable: owner = &table_; break;
    case kOrvParamLayer: owner = table_.GetOwnerLayer(); break;
    case kOrvParamProject: owner = OrvOwnerProjectOf(&table_); break;
    default: break;
  }
  return owner ? owner->GetPathName() : std::u16string();
}
