/*
 * Packs a cell's value, or a row or field index, into the byte block that a drag or the clipboard
 * carries, and stores a dropped cell block in a table. MakeCellDragBlock writes two lengths, the
 * field's definition and the value; StoreCellDragBlock has ReadCellDragBlock take them apart,
 * compares the storage types and then writes a package, a text or a fixed-size value by separate
 * routes. Lengths and indexes pass through orv_le, so they are little-endian on every host.
 */
#include "attrdb/orv_db_clipboard.h"

#include <cstdlib>
#include <cstring>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "attrdb/orv_value_text.h"
#include "core/orv_le.h"
#include "platform/plat_clipboard.h"

namespace {

constexpr size_t kBlockHead = 8;
constexpr int kUndoFlag = 1;

// Appends a little-endian 4-byte value.
void AppendU32(std::vector<uint8_t>& out, uint32_t v) {
  uint8_t bytes[4];
  orv_le::PutU32(bytes, v);
  out.insert(out.end(), bytes, bytes + 4);
}

}  // namespace

unsigned OrvLongClipboardFormat() {
  // The static is set by the first call alone, so later calls return the same number without
  // registering again.
  static const unsigned format = plat::RegisterClipboardFormat(kOrvLongFormatName);
  return format;
}
unsigned OrvLongArrayClipboardFormat() {
  static const unsigned format = plat::RegisterClipboardFormat(kOrvLongArrayFormatName);
  return format;
}
unsigned OrvDbClipboardFormat() {
  static const unsigned format = plat::RegisterClipboardFormat(kOrvDbFormatName);
  return format;
}
unsigned OrvDbRecClipboardFormat() {
  static const unsigned format = plat::RegisterClipboardFormat(kOrvDbRecFormatName);
  return format;
}

void RegisterAttrTableClipboardFormats() {
  OrvLongClipboardFormat();
  OrvLongArrayClipboardFormat();
  OrvDbClipboardFormat();
  OrvDbRecClipboardFormat();
}

std::string AttrTableMimeType(const char16_t* formatName) {
  return plat::ClipboardFormatMimeType(formatName);
}

std::vector<uint8_t> MakeCellDragBlock(const OrvDbField& field, int32_t record) {
  uint32_t length = 0;
  const void* cell = field.CellPtr(record, &length);
  if (cell == nullptr) return {};
  if (field.HasTextStore()) {
    const auto* text = static_cast<const char16_t*>(cell);
    // The text's own length replaces the one CellPtr gave: "ab" counts (2 + 1) * 2 = 6 bytes. An
    // empty text still counts 2 for its terminator and so passes the zero test below.
    length = static_cast<uint32_t>((std::char_traits<char16_t>::length(text) + 1) * 2);
  }
  if (length == 0) return {};
  uint32_t definitionLength = 0;
  uint8_t* definition = field.SaveToBuffer(&definitionLength);
  if (definition == nullptr) return {};
  std::vector<uint8_t> block;
  block.reserve(kBlockHead + definitionLength + length);
  AppendU32(block, definitionLength);
  AppendU32(block, length);
  block.insert(block.end(), definition, definition + definitionLength);
  // The definition buffer belongs to this function once SaveToBuffer returns it, and is released
  // with free, not delete.
  std::free(definition);
  if (field.HasTextStore()) {
    // UTF-16LE whatever the host's order.
    for (const char16_t* c = static_cast<const char16_t*>(cell); length >= 2; ++c, length -= 2) {
      block.push_back(static_cast<uint8_t>(*c & 0xFF));
      block.push_back(static_cast<uint8_t>(*c >> 8));
    }
  } else {
    const auto* bytes = static_cast<const uint8_t*>(cell);
    block.insert(block.end(), bytes, bytes + length);
  }
  return block;
}

bool ReadCellDragBlock(const uint8_t* block, size_t size, OrvDbField* field, std::vector<uint8_t>* value) {
  if (block == nullptr || size < kBlockHead) return false;
  // Held in 64 bits so that the sum below cannot wrap: lengths 0xFFFFFFFF and 1 plus the head
  // would come to 8 in 32 bits and match a bare 8-byte block.
  const uint64_t definitionLength = orv_le::GetU32(block);
  const uint64_t valueLength = orv_le::GetU32(block + 4);
  // The sum must equal the size exactly, so trailing bytes are refused too. An empty value passes,
  // an empty definition does not.
  if (definitionLength == 0 || kBlockHead + definitionLength + valueLength != size) return false;
  if (!field->LoadFromBuffer(block + kBlockHead, static_cast<uint32_t>(definitionLength))) return false;
  const uint8_t* bytes = block + kBlockHead + definitionLength;
  value->assign(bytes, bytes + valueLength);
  return true;
}

std::vector<uint8_t> MakeIndexBlock(int32_t index) {
  std::vector<uint8_t> block;
  // A negative index survives the trip: -1 travels as FF FF FF FF and ReadIndexBlock casts it back
  // to -1.
  AppendU32(block, static_cast<uint32_t>(index));
  return block;
}

bool ReadIndexBlock(const uint8_t* block, size_t size, int32_t* index) {
  if (block == nullptr || size != 4) return false;
  *index = static_cast<int32_t>(orv_le::GetU32(block));
  return true;
}

int CellDragBaseType(const OrvDbField& field) { return field.GetTypeStorage(); }

CellDropResult StoreCellDragBlock(OrvDb& table, int field, int32_t record, const uint8_t* block, size_t size) {
  OrvDbField* target = table.GetField(field);
  // Records count from 1 up to and including GetCount(0), so record 0 is refused.
  if (target == nullptr || record < 1 || record > table.GetCount(0)) return CellDropResult::kRefused;
  OrvDbField dragged;
  std::vector<uint8_t> value;
  if (!ReadCellDragBlock(block, size, &dragged, &value)) return CellDropResult::kRefused;
  const int type = CellDragBaseType(*target);
  // Compared before the empty test, so an empty value of another type reports kTypesDiffer, not
  // kUnchanged.
  if (CellDragBaseType(dragged) != type) return CellDropResult::kTypesDiffer;
  if (value.empty()) return CellDropResult::kUnchanged;
  int written = 0;
  if (type == kOrvFieldBlob || type == kOrvFieldDbInDb) {
    if (!target->HasBlobStore()) return CellDropResult::kRefused;
    written = table.SetCellBlob(field, record, value.data(), static_cast<uint32_t>(value.size()), 0);
  } else if (target->HasTextStore()) {
    // UTF-16LE up to the first terminator; a text without one ends with the block.
    std::u16string text;
    // Takes whole pairs only: 5 bytes give two units and the odd last byte is dropped.
    for (size_t i = 0; i + 1 < value.size(); i += 2) {
      const char16_t c = static_cast<char16_t>(value[i] | (value[i + 1] << 8));
      if (c == 0) break;
      text.push_back(c);
    }
    written = table.SetCellRaw(field, record, text.c_str(), kUndoFlag);
  } else {
    // A fixed-size value only as long as the cell.
    const int cellSize = target->GetValueSize();
    // SetCellRaw is handed a pointer without a length, so the value has to be exactly as long as
    // the cell. The test for less than 1 comes first because a negative size would turn huge in
    // the cast.
    if (cellSize < 1 || value.size() != static_cast<size_t>(cellSize)) return CellDropResult::kRefused;
    if (type == kOrvFieldColor && cellSize == 4) {
      uint32_t colour = orv_le::GetU32(value.data());
      // Converted only when the two fields' CmykColor flags differ; with equal flags the four
      // bytes go through unchanged.
      if (!dragged.CmykColor && target->CmykColor) colour = OrvRgbToCmyk(colour);
      else if (dragged.CmykColor && !target->CmykColor) colour = OrvCmykToRgb(colour);
      orv_le::PutU32(value.data(), colour);
    }
    written = table.SetCellRaw(field, record, value.data(), kUndoFlag);
  }
  return written > 0 ? CellDropResult::kStored : CellDropResult::kUnchanged;
}
