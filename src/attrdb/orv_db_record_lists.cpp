#include "attrdb/orv_db_record_lists.h"

#include <algorithm>
#include <cstring>

#include "attrdb/orv_value_bytes.h"
#include "core/orv_block_io.h"
#include "core/orv_error_codes.h"
#include "platform/plat_file.h"

using namespace orv_value;

namespace {

constexpr int kHeadSize = 192;

int64_t I64(const uint8_t* p, int offset) {
  int64_t v;
  std::memcpy(&v, p + offset, 8);
  return v;
}
void SetI64(uint8_t* p, int offset, int64_t v) { std::memcpy(p + offset, &v, 8); }

bool ReadHead(CFile* file, uint8_t* head) {
  return file->Read(head, kHeadSize) == kHeadSize && I32(head, 0) == kHeadSize;
}

}  // namespace

int OrvDbRecordList::Read(CFile* file) {
  const int64_t start = static_cast<int64_t>(file->GetPosition());
  uint8_t head[kHeadSize];
  if (!ReadHead(file, head)) return 0;
  OrvBlockEntry16 nameEntry, numbersEntry;
  nameEntry.LoadFrom(head + 32);
  numbersEntry.LoadFrom(head + 48);
  name.clear();
  records.clear();
  if (!OrvBlockReadString16(file, &nameEntry, &name, start, 0) || name.empty()) return 0;
  if (numbersEntry.count > 0) {
    if (numbersEntry.length != 4 * static_cast<int64_t>(numbersEntry.count)) return 0;
    std::vector<int32_t> numbers(static_cast<size_t>(numbersEntry.count));
    if (!OrvBlockReadArray16(file, &numbersEntry, numbers.data(), 4, numbersEntry.count, start, 0)) return 0;
    records = std::move(numbers);
  }
  return 1;
}

void OrvDbRecordList::Write(CFile* file) const {
  const int64_t start = static_cast<int64_t>(file->GetPosition());
  uint8_t head[kHeadSize] = {};
  SetI32(head, 0, kHeadSize);
  file->Write(head, kHeadSize);
  OrvBlockEntry16 nameEntry, numbersEntry;
  OrvBlockWriteString16(file, &nameEntry, &name, start, 0);
  if (!records.empty())
    OrvBlockWriteArray16(file, &numbersEntry, records.data(), 4, static_cast<int>(records.size()), start, 0);
  const uint64_t end = file->GetPosition();
  nameEntry.StoreTo(head + 32);
  numbersEntry.StoreTo(head + 48);
  file->Seek(start, CFile::begin);
  file->Write(head, kHeadSize);
  file->Seek(static_cast<int64_t>(end), CFile::begin);
}

void OrvDbRecordList::Renumber(const uint8_t* keep, int32_t count) {
  std::vector<uint8_t> marked(count > 0 ? static_cast<size_t>(count) + 1 : 1, 0);
  for (int32_t r : records)
    if (r >= 1 && r <= count) marked[r] = 1;
  records.clear();
  int32_t next = 0;
  for (int32_t old = 1; old <= count; ++old) {
    if (keep[old - 1] != 1) continue;
    ++next;
    if (marked[old]) records.push_back(next);
  }
}

int OrvDbRecordLists::ReadBlock(CFile* file, int* code) {
  const int64_t start = static_cast<int64_t>(file->GetPosition());
  uint8_t head[kHeadSize];
  auto cut = [code] {
    if (code) *code = kOrvErrorShortRead;
    return 0;
  };
  if (!ReadHead(file, head)) return cut();
  const int32_t count = I32(head, 36);
  lists.clear();
  if (count <= 0) return 1;
  file->Seek(start + I64(head, 40), CFile::begin);
  for (int32_t i = 0; i < count; ++i) {
    OrvDbRecordList list;
    if (!list.Read(file)) return cut();
    lists.push_back(std::move(list));
  }
  return 1;
}

void OrvDbRecordLists::WriteBlock(CFile* file) const {
  const int64_t start = static_cast<int64_t>(file->GetPosition());
  uint8_t head[kHeadSize] = {};
  SetI32(head, 0, kHeadSize);
  file->Write(head, kHeadSize);
  const int64_t first = static_cast<int64_t>(file->GetPosition());
  for (const OrvDbRecordList& list : lists) list.Write(file);
  const int64_t end = static_cast<int64_t>(file->GetPosition());
  SetI32(head, 32, static_cast<int32_t>(end - first));
  SetI32(head, 36, static_cast<int32_t>(lists.size()));
  SetI64(head, 40, first - start);
  file->Seek(start, CFile::begin);
  file->Write(head, kHeadSize);
  file->Seek(end, CFile::begin);
}

void OrvDbRecordLists::Compact(const uint8_t* keep, int32_t count) {
  for (OrvDbRecordList& list : lists) list.Renumber(keep, count);
}
