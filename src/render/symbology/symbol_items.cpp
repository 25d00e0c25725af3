#include "render/symbology/symbol_items.h"

#include <cstring>

#include "core/orv_symbol_record_forms.h"
#include "platform/plat_mem_file.h"
#include "render/symbology/symbol_file_records.h"

// The records reach the body conversions of the stored record images through
// their compact file forms, which place every field at its record offset
// less 396: one field layout for files, attribute cells and symbol parts.
namespace {

template <int kSize>
void CompactBytes(CMemFile& file, uint8_t (&bytes)[kSize]) {
  file.SeekToBegin();
  file.Read(bytes, kSize);
}

}  // namespace

void ArcPenToSymbolItem(const ArcPen& pen, uint8_t* body) {
  ArcPen plain = pen;  // the body carries no blocks
  plain.PatternDib = nullptr;
  plain.VSymbol = nullptr;
  plain.VSymbolSize = 0;
  CMemFile file;
  WriteArcPenCompact(&file, &plain);
  uint8_t compact[kOrvPenCompactSize];
  CompactBytes(file, compact);
  uint8_t record[kOrvPenRecordSize];
  OrvExpandPenRecord(compact, record);
  OrvPenToSymbolItem(record, body);
}

void ArcPenFromSymbolItem(const uint8_t* body, ArcPen* pen) {
  uint8_t record[kOrvPenRecordSize];
  OrvSymbolItemToPen(body, record);
  uint8_t compact[kOrvPenCompactSize];
  OrvCompactPenRecord(record, compact);
  CMemFile file(compact, sizeof compact);
  ReadArcPenCompact(&file, pen);
}

void PolBrushToSymbolItem(const PolBrush& brush, uint8_t* body) {
  PolBrush plain = brush;
  plain.PatternData = nullptr;
  plain.PatternSize = 0;
  CMemFile file;
  WritePolBrushCompact(&file, &plain);
  uint8_t compact[kOrvPolBrushCompactSize];
  CompactBytes(file, compact);
  uint8_t record[kOrvPolBrushRecordSize];
  OrvExpandPolBrushRecord(compact, record);
  OrvBrushToSymbolItem(record, body);
}

void PolBrushFromSymbolItem(const uint8_t* body, PolBrush* brush) {
  uint8_t record[kOrvPolBrushRecordSize];
  OrvSymbolItemToBrush(body, record);
  uint8_t compact[kOrvPolBrushCompactSize];
  OrvCompactPolBrushRecord(record, compact);
  CMemFile file(compact, sizeof compact);
  ReadPolBrushCompact(&file, brush);
}
