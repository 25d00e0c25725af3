// Value sets: the cells of one record for a list of fields, packed into one
// block, and written back raw.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "core/orv_le.h"

using namespace orv_le;

namespace {

constexpr int32_t kValueSetTag = 6221;
constexpr int32_t kValueSetHeader = 16;
constexpr int32_t kEntryHeader = 8;
constexpr int32_t kFirstSpecialRow = -16;

}  // namespace

uint8_t* OrvDb::MakeValueSet(int32_t record, const std::vector<int>* fields) const {
  if (record < kFirstSpecialRow || record >= GetCapacity()) return nullptr;
  std::vector<int> all;
  if (fields == nullptr) {
    for (int i = 0; i < GetFieldCount(); ++i) all.push_back(i);
    fields = &all;
  }
  struct Kept {
    int index;
    const OrvDbField* field;
    int32_t length;
  };
  std::vector<Kept> kept;
  int64_t total = kValueSetHeader;
  for (int index : *fields) {
    const OrvDbField* field = GetField(index);
    if (field == nullptr) continue;
    const int32_t length = field->GetCellSize(record);
    if (length <= 0) continue;
    kept.push_back({index, field, length});
    total += kEntryHeader + static_cast<int64_t>(length);
  }
  if (kept.empty() || total > INT32_MAX) return nullptr;
  auto* set = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(total), 1));
  if (set == nullptr) return nullptr;
  PutI32(set, kValueSetTag);
  PutI32(set + 4, static_cast<int32_t>(total));
  PutI32(set + 8, record);
  PutI32(set + 12, static_cast<int32_t>(kept.size()));
  uint8_t* at = set + kValueSetHeader;
  for (const Kept& entry : kept) {
    PutI32(at, entry.index);
    PutI32(at + 4, entry.length);
    uint32_t available = 0;
    const void* value = entry.field->CellPtr(record, &available);
    // A text's length is the one its cell size gave (terminator included).
    if (entry.field->HasTextStore()) available = static_cast<uint32_t>(entry.length);
    if (value != nullptr)
      std::memcpy(at + kEntryHeader, value, std::min<size_t>(available, static_cast<size_t>(entry.length)));
    at += kEntryHeader + entry.length;
  }
  return set;
}

int OrvDb::ApplyValueSet(int32_t record, const uint8_t* set) {
  if (set == nullptr || record < kFirstSpecialRow || record >= GetCapacity()) return 0;
  if (GetI32(set) != kValueSetTag) return 0;
  const int32_t total = GetI32(set + 4);
  const int32_t count = GetI32(set + 12);
  int applied = 0;
  int32_t offset = kValueSetHeader;
  for (int32_t e = 0; e < count && offset + kEntryHeader <= total; ++e) {
    const uint8_t* entry = set + offset;
    const int32_t index = GetI32(entry);
    const int32_t length = GetI32(entry + 4);
    if (length < 0 || offset + kEntryHeader + static_cast<int64_t>(length) > total) break;
    offset += kEntryHeader + length;
    const uint8_t* bytes = entry + kEntryHeader;
    OrvDbField* field = GetField(index);
    if (field == nullptr) continue;
    if (field->HasTextStore()) {
      std::u16string text(static_cast<size_t>(length) / 2, u'\0');
      std::memcpy(text.data(), bytes, text.size() * 2);
      const size_t end = text.find(u'\0');
      if (end != std::u16string::npos) text.resize(end);
      if (field->SetText(record, text.c_str())) applied = 1;
    } else if (field->HasBlobStore()) {
      // A blob's value is its stored bytes, whatever their length.
      if (field->SetBlob(record, bytes, static_cast<uint32_t>(length))) applied = 1;
    } else if (length == field->GetValueSize()) {
      if (uint8_t* cell = field->CellWordPtr(record)) {
        std::memcpy(cell, bytes, static_cast<size_t>(length));
        applied = 1;
      }
    }
  }
  return applied;
}
