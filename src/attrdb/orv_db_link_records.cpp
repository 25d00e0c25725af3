// Linked records: the search of the linked table for the records whose key
// values match a record of this table through a field's link, with the
// link-index column tried first, and the resolution of a field's link
// against a linked table.
#include <atomic>
#include <cstring>
#include <string>
#include <utility>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_db_link_map.h"
#include "attrdb/orv_value_bytes.h"
#include "foundation/qy_profile_values.h"

using namespace orv_value;

namespace {

OrvDbProjectTables* g_projectTables = nullptr;
std::atomic<int> g_linkIndexMode{-1};  // DbLinkIndexMode, read once

bool IsComputed(const OrvDbField* f) { return f->CalcMode != 0 && f->Stored == 0; }

// The key class of a field: 0 text, 1 32-bit integer, 3 64-bit integer, -1
// for any other kind (which matches nothing).
int KeyClass(const OrvDbField* f) {
  int kind;
  if (f->GetValueSize() > 0) kind = f->GetStorageType();
  else if (IsComputed(f)) kind = f->GetTypeStorage();
  else return -1;
  return kind == 0 || kind == 1 || kind == 3 ? kind : -1;
}

// Leading digits of a wide text as the C library's integer parsing reads
// them: blanks skipped, an optional sign, digits (saturating).
int64_t TextToInt64(const char16_t* p) {
  if (!p) return 0;
  while (*p == u' ' || *p == u'\t' || *p == u'\n' || *p == u'\r' || *p == u'\v' || *p == u'\f') ++p;
  bool negative = false;
  if (*p == u'-' || *p == u'+') negative = *p++ == u'-';
  uint64_t v = 0;
  for (; *p >= u'0' && *p <= u'9'; ++p) {
    v = v * 10 + static_cast<uint64_t>(*p - u'0');
    if (v > 0x7FFFFFFFFFFFFFFFull) {
      v = 0x7FFFFFFFFFFFFFFFull;
      break;
    }
  }
  return negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
}

struct KeyValue {
  int cls = -1;
  const char16_t* text = nullptr;
  int64_t number = 0;
};

KeyValue ReadKey(int cls, const void* value) {
  KeyValue k;
  k.cls = cls;
  if (!value) {
    k.cls = -1;
    return k;
  }
  if (cls == 0) k.text = static_cast<const char16_t*>(value);
  else if (cls == 1) k.number = I32(static_cast<const uint8_t*>(value), 0);
  else if (cls == 3) std::memcpy(&k.number, value, 8);
  return k;
}

bool KeysMatch(const KeyValue& here, const KeyValue& there) {
  if (here.cls < 0 || there.cls < 0) return false;
  if (here.cls == 0 && there.cls == 0) return std::u16string_view(here.text) == std::u16string_view(there.text);
  const int64_t a = here.cls == 0 ? (there.cls == 1 ? static_cast<int32_t>(TextToInt64(here.text))
                                                    : TextToInt64(here.text))
                                  : here.number;
  const int64_t b = there.cls == 0 ? (here.cls == 1 ? static_cast<int32_t>(TextToInt64(there.text))
                                                    : TextToInt64(there.text))
                                   : there.number;
  return a == b;
}

}  // namespace

OrvDbProjectTables* OrvSetDbProjectTables(OrvDbProjectTables* tables) { return std::exchange(g_projectTables, tables); }
// SQL Server's bulk-copy tool (bcp) does not exist here, so a bulk update
// never happens and the save that asks for one fails with this message.
int OrvDb::LinkUpdateBulk(std::u16string* message) {
  if (message)
    *message = u"SQL Serverのテーブル「" + GetAdoLink().TableName +
               u"」へ一括更新できません。このシステムには一括コピーのツール(bcp)がありません。";
  return 0;
}
OrvDbProjectTables* OrvGetDbProjectTables() { return g_projectTables; }

int32_t OrvDb::ScanLinkKey(int keyHere, int keyThere, int32_t record, int32_t first, int32_t last, int32_t* runEnd,
                           OrvDb* linked) {
  if (runEnd) *runEnd = 0;
  OrvDbField* here = GetField(keyHere);
  OrvDbField* there = linked ? linked->GetField(keyThere) : nullptr;
  if (!here || !there) return 0;
  const int hereClass = KeyClass(here), thereClass = KeyClass(there);
  if (hereClass < 0 || thereClass < 0) return 0;
  const KeyValue key = ReadKey(hereClass, GetCellString(keyHere, record, 1, nullptr));
  if (key.cls < 0) return 0;
  if (first < 1) first = 1;
  for (int32_t m = first; m <= last; ++m) {
    if (!linked->IsRecordLive(m)) continue;
    if (!KeysMatch(key, ReadKey(thereClass, linked->GetCellString(keyThere, m, 0, nullptr)))) continue;
    int32_t end = m + 1;
    for (; end <= last; ++end) {
      const void* value = linked->GetCellString(keyThere, end, 0, nullptr);
      const bool empty = !value || there->IsNull(end) ||
                         (thereClass == 0 && *static_cast<const char16_t*>(value) == 0);
      if (!empty && !KeysMatch(key, ReadKey(thereClass, value))) break;
    }
    if (runEnd) *runEnd = end;
    return m;
  }
  return 0;
}

int32_t OrvDb::FindLinkedRecordFrom(int field, int32_t record, int32_t first, int32_t* runEnd) {
  if (runEnd) *runEnd = 0;
  OrvDbField* f = GetField(field);
  if (!f || f->DbLinkStatus != 2 || record < -16 || record > recordCount_) return 0;
  OrvDb* linked = OrvFindDbById(f->LinkTableId);
  if (!IsRegistered(linked)) return 0;
  linked->LoadDeferred(0, nullptr);
  const bool keyLookup = (f->DbLinkMode & 1) != 0;
  const int keyHere = keyLookup ? f->LinkLocalKey : field;
  int32_t end = 0;
  int32_t match = ScanLinkKey(keyHere, f->LinkKeyIndex, record, first, linked->GetCount(0), &end, linked);
  if (match > 0 && keyLookup) {
    for (int slot = 0; slot < kOrvLinkMapEntries; ++slot) {
      const OrvDbLinkMapEntry entry = OrvGetLinkMapEntry(*f, slot);
      if (!entry.use) continue;
      int32_t narrowedEnd = 0;
      const int32_t narrowed =
          ScanLinkKey(entry.localIndex, entry.linkedIndex, record, match, end - 1, &narrowedEnd, linked);
      if (narrowed <= 0) {
        match = 0;
        end = 0;
        break;
      }
      match = narrowed;
      end = narrowedEnd;
    }
  }
  if (runEnd) *runEnd = match > 0 ? end : 0;
  return match;
}

int OrvDbLinkIndexMode() {
  if (g_linkIndexMode.load(std::memory_order_relaxed) < 0)
    g_linkIndexMode.store(QyGetProfileInt(u"OrvSystem", u"DbLinkIndexMode", 0), std::memory_order_relaxed);
  return g_linkIndexMode.load(std::memory_order_relaxed);
}

void OrvSetDbLinkIndexMode(int value) { g_linkIndexMode.store(value, std::memory_order_relaxed); }

int32_t OrvDb::FindLinkedRecord(int field, int32_t record, int32_t* runEnd) {
  if (runEnd) *runEnd = 0;
  OrvDbField* f = GetField(field);
  if (!f || f->DbLinkStatus != 2 || record < -16 || record > recordCount_) return 0;
  const bool indexed = record >= 0 && record < static_cast<int32_t>(f->linkIndex.size());
  if (indexed) {
    const int32_t entry = f->linkIndex[record];
    OrvDb* linked = OrvFindDbById(f->LinkTableId);
    if (entry > 0 && linked && entry <= linked->GetCount(0)) {
      if (!runEnd) return entry;
      // A verified entry answers the whole run of matches from it.
      if (FindLinkedRecordFrom(field, record, entry, runEnd) == entry) return entry;
      DropLinkCache(field);
      return FindLinkedRecordFrom(field, record, 1, runEnd);
    }
    // A trusted index without an entry for the row: no linked record.
    if (OrvDbLinkIndexMode() == 1) return 0;
  }
  const int32_t match = FindLinkedRecordFrom(field, record, 1, runEnd);
  if (match > 0 && record >= 0 && record < static_cast<int32_t>(f->linkIndex.size())) f->linkIndex[record] = match;
  return match;
}

void OrvDb::DropLinkCache(int field) {
  if (OrvDbField* f = GetField(field)) {
    f->linkIndex.clear();
    f->linkIndex.shrink_to_fit();
  }
}

void OrvDb::ClearLookupCache() {
  for (int i = 0; i < GetFieldCount(); ++i)
    if (fields_[i]->DbLinkStatus != 0) DropLinkCache(i);
}

int OrvDb::ResolveLinkAgainst(OrvDb* linked, int index) {
  OrvDbField* f = GetField(index);
  if (!f) return 0;
  if (!linked) {
    f->LinkKeyIndex = f->LinkMapIndex = -1;
    f->LinkTableId = 0;
    if (f->DbLinkStatus != 0) f->DbLinkStatus = 1;
    return 0;
  }
  f->LinkKeyIndex = linked->FindField(f->KeyField);
  f->LinkMapIndex = linked->FindField(f->MapField);
  f->LinkTableId = linked->GetObjectId();
  const bool keyLookup = (f->DbLinkMode & 1) != 0;
  if ((keyLookup && f->LinkLocalKey < 0) || f->LinkKeyIndex < 0 || f->LinkMapIndex < 0) {
    f->DbLinkStatus = 1;
    return 0;
  }
  if (keyLookup) {
    for (int slot = 0; slot < kOrvLinkMapEntries; ++slot) {
      const OrvDbLinkMapEntry entry = OrvGetLinkMapEntry(*f, slot);
      if (!entry.use) continue;
      const int local = entry.localName.empty() ? -1 : FindField(entry.localName.c_str());
      const int there = entry.linkedName.empty() ? -1 : linked->FindField(entry.linkedName.c_str());
      OrvSetLinkMapIndexes(*f, slot, local, there);
      if (local < 0 || there < 0) {
        f->DbLinkStatus = 1;
        return 0;
      }
    }
  }
  f->DbLinkStatus = keyLookup && index == f->LinkLocalKey ? 1 : 2;
  return f->DbLinkStatus;
}
