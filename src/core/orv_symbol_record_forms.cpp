#include "core/orv_symbol_record_forms.h"

#include <cstring>

#include "foundation/qy_string_copy.h"

namespace {

constexpr int kCaptionUnits = 262;
constexpr int kCaptionBytes = 2 * kCaptionUnits;  // 524
constexpr int kLastBlock = 128;

// A caption from one image into another: at most units - 1 characters and
// a terminator (the destination is left as it is for an empty caption).
void CopyCaption(uint8_t* to, int toUnits, const uint8_t* from, int fromUnits) {
  char16_t source[kCaptionUnits + 1] = {};
  std::memcpy(source, from, 2 * static_cast<size_t>(fromUnits));
  source[fromUnits] = 0;
  if (!source[0]) return;
  char16_t target[kCaptionUnits] = {};
  QyStrCopyN(target, source, toUnits);
  std::memcpy(to, target, 2 * static_cast<size_t>(toUnits));
}

bool PointerSet(const uint8_t* at) {
  return at[0] || at[1] || at[2] || at[3];
}
void PutFlag(uint8_t* at, bool set) {
  std::memset(at, 0, 4);
  at[0] = set ? 1 : 0;
}

// A compact form: caption, then runs of fields moved by 396 bytes, pointer
// words as 0 or 1.
struct Run {
  int recordOffset;
  int size;
};
constexpr int kShift = 396;

void Compact(const uint8_t* record, uint8_t* compact, int compactSize, const Run* runs, int runCount,
             const int* pointers, int pointerCount) {
  std::memset(compact, 0, compactSize);
  CopyCaption(compact, 64, record, kCaptionUnits);
  for (int i = 0; i < runCount; ++i)
    std::memcpy(compact + runs[i].recordOffset - kShift, record + runs[i].recordOffset, runs[i].size);
  for (int i = 0; i < pointerCount; ++i) PutFlag(compact + pointers[i] - kShift, PointerSet(record + pointers[i]));
}

void Expand(const uint8_t* compact, uint8_t* record, int recordSize, const Run* runs, int runCount,
            const int* pointers, int pointerCount) {
  std::memset(record, 0, recordSize);
  std::memcpy(record, compact, 128);
  for (int i = 0; i < runCount; ++i)
    std::memcpy(record + runs[i].recordOffset, compact + runs[i].recordOffset - kShift, runs[i].size);
  for (int i = 0; i < pointerCount; ++i)
    PutFlag(record + pointers[i], PointerSet(compact + pointers[i] - kShift));
}

constexpr Run kPenRuns[] = {{524, 80}, {608, 12}, {624, 28}};
constexpr int kPenPointers[] = {604, 620};
constexpr Run kBrushRuns[] = {{524, 19}, {544, 24}, {572, 12}};
constexpr int kBrushPointers[] = {568};
constexpr Run kPatternRuns[] = {{524, 39}, {564, 16}, {584, 12}};
constexpr int kPatternPointers[] = {580};

void WriteExtension(const uint8_t* record, int recordSize, uint8_t* block) {
  std::memset(block, 0, kOrvSymbolExtensionSize);
  CopyCaption(block, kCaptionUnits, record, kCaptionUnits);
  std::memcpy(block + kCaptionBytes, record + recordSize - kLastBlock, kLastBlock);
}

void ReadExtension(const uint8_t* block, uint8_t* record, int recordSize) {
  std::memset(record, 0, kCaptionBytes);
  CopyCaption(record, kCaptionUnits, block, kCaptionUnits);
  std::memcpy(record + recordSize - kLastBlock, block + kCaptionBytes, kLastBlock);
}

}  // namespace

void OrvCompactPenRecord(const uint8_t* record, uint8_t* compact) {
  Compact(record, compact, kOrvPenCompactSize, kPenRuns, 3, kPenPointers, 2);
}
void OrvExpandPenRecord(const uint8_t* compact, uint8_t* record) {
  Expand(compact, record, kOrvPenRecordSize, kPenRuns, 3, kPenPointers, 2);
}
void OrvCompactPolBrushRecord(const uint8_t* record, uint8_t* compact) {
  Compact(record, compact, kOrvPolBrushCompactSize, kBrushRuns, 3, kBrushPointers, 1);
}
void OrvExpandPolBrushRecord(const uint8_t* compact, uint8_t* record) {
  Expand(compact, record, kOrvPolBrushRecordSize, kBrushRuns, 3, kBrushPointers, 1);
}
void OrvCompactPntPatRecord(const uint8_t* record, uint8_t* compact) {
  Compact(record, compact, kOrvPntPatCompactSize, kPatternRuns, 3, kPatternPointers, 1);
}
void OrvExpandPntPatRecord(const uint8_t* compact, uint8_t* record) {
  Expand(compact, record, kOrvPntPatRecordSize, kPatternRuns, 3, kPatternPointers, 1);
}

void OrvWritePenExtension(const uint8_t* record, uint8_t* block) { WriteExtension(record, kOrvPenRecordSize, block); }
void OrvReadPenExtension(const uint8_t* block, uint8_t* record) { ReadExtension(block, record, kOrvPenRecordSize); }
void OrvWritePolBrushExtension(const uint8_t* record, uint8_t* block) {
  WriteExtension(record, kOrvPolBrushRecordSize, block);
}
void OrvReadPolBrushExtension(const uint8_t* block, uint8_t* record) {
  ReadExtension(block, record, kOrvPolBrushRecordSize);
}
void OrvWritePntPatExtension(const uint8_t* record, uint8_t* block) {
  WriteExtension(record, kOrvPntPatRecordSize, block);
}
void OrvReadPntPatExtension(const uint8_t* block, uint8_t* record) {
  ReadExtension(block, record, kOrvPntPatRecordSize);
}

void OrvBrushToSymbolItem(const uint8_t* record, uint8_t* body) {
  std::memset(body, 0, kOrvSymbolBrushBodySize);
  CopyCaption(body, 16, record, kCaptionUnits);
  std::memcpy(body + 32, record + 524, 16);
  body[48] = record[540];
  body[49] = record[561];
  std::memcpy(body + 52, record + 544, 4);
  if (record[541]) body[55] |= 0x10;
}

void OrvSymbolItemToBrush(const uint8_t* body, uint8_t* record) {
  std::memset(record, 0, kOrvPolBrushRecordSize);
  CopyCaption(record, kCaptionUnits, body, 16);
  std::memcpy(record + 524, body + 32, 16);
  record[540] = body[48];
  record[561] = body[49];
  std::memcpy(record + 544, body + 52, 4);
  record[541] = (body[55] & 0x10) ? 1 : 0;
}

void OrvPenToSymbolItem(const uint8_t* record, uint8_t* body) {
  std::memset(body, 0, kOrvSymbolPenBodySize);
  CopyCaption(body, 16, record, kCaptionUnits);
  std::memcpy(body + 32, record + 524, 24);
  std::memcpy(body + 56, record + 548, 4);
  if (record[647]) body[57] |= 0x10;
  std::memcpy(body + 60, record + 552, 48);
}

void OrvSymbolItemToPen(const uint8_t* body, uint8_t* record) {
  std::memset(record, 0, kOrvPenRecordSize);
  CopyCaption(record, kCaptionUnits, body, 16);
  std::memcpy(record + 524, body + 32, 24);
  std::memcpy(record + 548, body + 56, 4);
  record[549] = static_cast<uint8_t>(body[57] & ~0x10);
  record[647] = (body[57] & 0x10) ? 1 : 0;
  std::memcpy(record + 552, body + 60, 48);
}

void OrvCopySymbolPenBody(const uint8_t* source, uint8_t* destination) {
  std::memset(destination, 0, kOrvSymbolPenBodySize);
  CopyCaption(destination, 16, source, 16);
  std::memcpy(destination + 32, source + 32, kOrvSymbolPenBodySize - 32);
}

void OrvCopySymbolBrushBody(const uint8_t* source, uint8_t* destination) {
  std::memset(destination, 0, kOrvSymbolBrushBodySize);
  CopyCaption(destination, 16, source, 16);
  std::memcpy(destination + 32, source + 32, 18);  // the fields up to byte 49
  std::memcpy(destination + 52, source + 52, 4);
}
