// The earlier forms of a display mode, read only: the previous block
// generation's per-layer records, the legacy file (496-byte head, 144-byte
// information record, 2796-byte per-layer records) and the oldest file
// (528-byte record, 2532-byte per-layer records). Narrow texts are in the
// system code page.
#include "layers/orv_disp_mode_older.h"

#include <cstring>
#include <string>

#include "core/orv_block_header.h"
#include "core/orv_le.h"
#include "core/orv_legacy_header.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_mem_file.h"
#include "layers/layer_disp_mode.h"
#include "layers/orv_disp_mode.h"
#include "layers/orv_layer_legacy.h"

namespace {

// Sizes and offsets of the earlier stored forms. They describe bytes already in files, so changing
// one shifts every later read.
constexpr int kLegacyHeadSize = 496;
constexpr int kLegacyInfoSize = 144;
constexpr int kLegacyInfoEntriesAt = 16;
constexpr int kLegacyRecordSize = 2796;
constexpr int kOldestHeadSize = 528;
constexpr int kOldestRecordSize = 2532;
constexpr int kLegacyFieldSize = 272;
constexpr int kLegacySlots = 4;
constexpr int kLegacyNameBytes = 256;
// Written into the layout version field of a switch block that LoadLegacyForm rebuilds.
constexpr int kSwitchLayoutVersionOfLegacy = 6;

// A short read counts as failure, so callers never go on with a partly filled buffer.
bool ReadAll(CFile* file, void* data, size_t count) {
  return file->Read(data, static_cast<unsigned>(count)) == count;
}

// A narrow text of at most `capacity` bytes, ended by its first zero byte.
std::u16string Narrow(const uint8_t* bytes, int capacity) {
  // The scan stops at capacity, so a text that fills its whole field needs no zero byte.
  int length = 0;
  while (length < capacity && bytes[length] != 0) ++length;
  std::u16string out;
  if (length > 0) QyAnsiToCStringN(reinterpret_cast<const char*>(bytes), length, out);
  return out;
}

// The legacy field entries of the four slots (node, arc, polygon, point),
// counts[slot] of them each, from the file's position.
bool ReadLegacyFields(CFile* file, const int32_t counts[kLegacySlots], LayerDispMode* record) {
  // All four counts are checked against the bytes left before any entry is read. Counts of 2, 1, 0
  // and 0 need 3 * 272 = 816 bytes. The sum is kept in 64 bits, where four 32-bit counts times 272
  // cannot overflow.
  const uint64_t left = file->GetLength() - file->GetPosition();
  uint64_t total = 0;
  for (int slot = 0; slot < kLegacySlots; ++slot) {
    // Must come before the cast to unsigned, which would turn a negative count into a huge one.
    if (counts[slot] < 0) return false;
    total += static_cast<uint64_t>(counts[slot]) * kLegacyFieldSize;
  }
  if (total > left) return false;
  uint8_t entry[kLegacyFieldSize];
  for (int slot = 0; slot < kLegacySlots; ++slot) {
    record->fields[slot].clear();
    for (int32_t i = 0; i < counts[slot]; ++i) {
      if (!ReadAll(file, entry, sizeof entry)) return false;
      LayerDispField field;
      field.Name = Narrow(entry, kLegacyNameBytes);
      field.DispKeyF = entry[256];
      field.DispKeyB = entry[257];
      field.RenderKey = entry[258];
      field.Type = orv_le::GetU16(entry + 260);
      field.Order = orv_le::GetU16(entry + 262);
      record->fields[slot].push_back(field);
    }
  }
  return true;
}

}  // namespace

// Converts by reading the bytes into a LayerDispMode and writing that out again. The vector is
// replaced only after the read has succeeded, so a caller that gets false still holds its old
// bytes.
bool OrvDispModeRecordToCurrent(std::vector<uint8_t>* bytes) {
  if (bytes == nullptr || bytes->empty()) return false;
  QyMemFile in(bytes->data(), bytes->size(), 0, false);
  LayerDispMode record;
  if (!record.Read(&in, bytes->size())) return false;
  QyMemFile out;
  record.Write(&out);
  std::vector<uint8_t> current(static_cast<size_t>(out.GetLength()));
  // Writing leaves the position at the end, so it goes back to the start before the bytes are read
  // out.
  out.SeekToBegin();
  if (!current.empty()) out.Read(current.data(), static_cast<unsigned>(current.size()));
  *bytes = std::move(current);
  return true;
}

// Nothing in the object changes until the head and the information record have been accepted; up
// to there 0 is returned. After that the title, switches and records are each optional and the
// result is 1. The head is read from the current file position, while start is the base for the
// offsets in the information record.
int OrvDispMode::LoadLegacyForm(CFile* file, int64_t start) {
  uint8_t head[kLegacyHeadSize];
  if (!ReadAll(file, head, sizeof head)) return 0;
  int code = 0;
  // The signed byte at 32 must be at least 5, so values of 128 and above count as negative and are
  // refused too.
  if (!OrvLegacyHeaderCheck(head, &code, nullptr) || orv_le::GetI32(head + 4) != kOrvKindDispMode ||
      static_cast<int8_t>(head[32]) < 5)
    return 0;
  uint8_t info[kLegacyInfoSize];
  if (!ReadAll(file, info, sizeof info) || orv_le::GetI32(info) != kLegacyInfoSize) return 0;
  const uint64_t length = file->GetLength();
  // Entries are pairs of 32-bit numbers from byte 16 on: entry 2 has its first number at 32 and
  // its offset at 36. Entry 0 is the title and entry 1 the switch block, both with a byte length;
  // for entry 2 the first number is a count of records.
  auto entryLength = [&](int i) { return orv_le::GetI32(info + kLegacyInfoEntriesAt + 8 * i); };
  auto entryAt = [&](int i) { return start + orv_le::GetI32(info + kLegacyInfoEntriesAt + 8 * i + 4); };
  // Both signs are tested before the unsigned casts, and the sum is formed in 64 bits, so a
  // negative or large offset cannot wrap into the valid range.
  auto fits = [&](int i, int64_t bytes) {
    return entryAt(i) >= 0 && bytes >= 0 && static_cast<uint64_t>(entryAt(i)) + static_cast<uint64_t>(bytes) <= length;
  };
  std::u16string title;
  if (entryLength(0) > 0 && fits(0, entryLength(0))) {
    std::vector<uint8_t> text(static_cast<size_t>(entryLength(0)));
    file->Seek(entryAt(0), CFile::begin);
    if (ReadAll(file, text.data(), text.size())) title = Narrow(text.data(), static_cast<int>(text.size()));
  }
  // Only a block of exactly 520 bytes is taken; with any other length the switches stay as they
  // were.
  if (entryLength(1) == OrvDispModeSwitches::kSize && fits(1, OrvDispModeSwitches::kSize)) {
    uint8_t legacy[OrvDispModeSwitches::kSize];
    file->Seek(entryAt(1), CFile::begin);
    if (ReadAll(file, legacy, sizeof legacy)) {
      OrvDispModeSwitches block;
      // Clears the constructor's defaults, so bytes outside the copied ranges end as 0 and not as
      // the settings of a new display mode.
      std::memset(block.bytes, 0, sizeof block.bytes);
      orv_le::PutI32(block.bytes + kDmSize, orv_le::GetI32(legacy) == OrvDispModeSwitches::kSize ? OrvDispModeSwitches::kSize : 0);
      orv_le::PutI32(block.bytes + kDmLayoutVersion, kSwitchLayoutVersionOfLegacy);
      // Both ends are inclusive, hence the + 1 below: {16, 25} copies 10 bytes. Bytes 26, 27, 35
      // to 47 and everything from 264 on stay 0, which includes the draw-layer mode and the second
      // grid.
      const int ranges[][2] = {{16, 25}, {28, 34}, {48, 95}, {96, 263}};
      for (const auto& range : ranges)
        std::memcpy(block.bytes + range[0], legacy + range[0], static_cast<size_t>(range[1] - range[0] + 1));
      m_switches = block;
    }
  }
  const int32_t records = entryLength(2);
  // Only the start is checked here, because each record is followed by a varying number of field
  // entries. The reads in the loop find the real end.
  if (records > 0 && fits(2, 0)) {
    file->Seek(entryAt(2), CFile::begin);
    std::vector<uint8_t> bytes(kLegacyRecordSize);
    for (int32_t r = 0; r < records; ++r) {
      // A record cut short ends the list.
      if (!ReadAll(file, bytes.data(), bytes.size())) break;
      const uint8_t* b = bytes.data();
      LayerDispMode record;
      record.layerId = orv_le::GetI32(b);
      // The title fills bytes 8 to 263, and the four render titles follow at 264, 520, 776 and
      // 1032, ending where the displays begin at 1288.
      record.LayerTitle = Narrow(b + 8, kLegacyNameBytes);
      for (int slot = 0; slot < kLegacySlots; ++slot)
        record.renderTitles[slot] = Narrow(b + 264 + kLegacyNameBytes * slot, kLegacyNameBytes);
      for (int i = 0; i < 2 * kLegacySlots; ++i)
        OrvLegacyDispToRecord(&record.displays[i], b + 1288 + orv_layer_legacy::kDispSize * i);
      record.backgroundImage.Disp = b[2504];
      record.backgroundImage.Level = b[2505];
      record.LayerStatus = b[2506];
      int32_t counts[kLegacySlots];
      for (int slot = 0; slot < kLegacySlots; ++slot) counts[slot] = orv_le::GetI32(b + 2508 + 4 * slot);
      record.PolFillLevel = b[2540];
      record.NoTextAlign = b[2541];
      record.TextInScreen = b[2542];
      record.scaleControl.LoadFrom(b + 2544);
      // The field entries lie directly behind their record, so they must be consumed before the
      // next one. If they fail, the position of the next record is unknown and the list ends
      // without this one.
      if (!ReadLegacyFields(file, counts, &record)) break;
      AppendLayerDispMode(record);
    }
  }
  OrvBase::SetTitle(title.c_str());
  // No draw order is read from this form, so an earlier one must not survive the load.
  m_drawOrder.clear();
  // The base's version is called directly, which clears the flag without the report that the
  // override makes to the change hook.
  OrvBase::SetModified(0);
  SetDataVersion(500);
  return 1;
}

// Reads strictly forward, without offsets, so start is not needed. The record's first number must
// equal its own size, 528.
int OrvDispMode::LoadOldestForm(CFile* file, int64_t) {
  uint8_t head[kOldestHeadSize];
  if (!ReadAll(file, head, sizeof head) || orv_le::GetI32(head) != kOldestHeadSize) return 0;
  SetTitle(Narrow(head + 8, kLegacyNameBytes).c_str());
  // Unlike the legacy form, this one starts from the defaults, and settings that the copies below
  // do not cover keep them.
  OrvDispModeSwitches block;
  std::memcpy(block.bytes + kDmForeground, head + 264, 84);
  std::memcpy(block.bytes + kDmBackground, head + 348, 84);
  // Eight bytes land on 16 to 23, from the grid switch to kDmChukiAlign.
  std::memcpy(block.bytes + 16, head + 432, 8);
  std::memcpy(block.bytes + kDmGridSpace, head + 448, 24);
  std::memcpy(block.bytes + kDmGridPoint2, head + 472, 24);
  block.bytes[kDmGridCoord] = head[496];
  block.bytes[kDmGridAuto] = head[497];
  block.bytes[28] = head[500];
  block.bytes[kDmHideBpos] = head[501];
  block.bytes[kDmUnion] = head[502];
  m_switches = block;
  ClearLayerDispModes();
  // A zero or negative count runs the loop no times and leaves the list empty.
  const int32_t records = orv_le::GetI32(head + 440);
  std::vector<uint8_t> bytes(kOldestRecordSize);
  const uint8_t zeros[orv_layer_legacy::kDispSize] = {};
  for (int32_t r = 0; r < records; ++r) {
    if (!ReadAll(file, bytes.data(), bytes.size())) break;
    const uint8_t* b = bytes.data();
    LayerDispMode record;
    // The layer title is at 0 and the render titles at 256, 512, 768 and 1024. No layer id is
    // read, so such records find their layer by name unless the default id is nonzero.
    record.LayerTitle = Narrow(b, kLegacyNameBytes);
    for (int slot = 0; slot < kLegacySlots; ++slot)
      record.renderTitles[slot] = Narrow(b + kLegacyNameBytes * (slot + 1), kLegacyNameBytes);
    // The displays are not taken from this record; each of the eight is converted from an all-zero
    // legacy block.
    for (int i = 0; i < 2 * kLegacySlots; ++i) OrvLegacyDispToRecord(&record.displays[i], zeros);
    record.backgroundImage.Disp = b[2496];
    record.backgroundImage.Level = b[2497];
    int32_t counts[kLegacySlots];
    for (int slot = 0; slot < kLegacySlots; ++slot) counts[slot] = orv_le::GetI32(b + 2500 + 4 * slot);
    if (!ReadLegacyFields(file, counts, &record)) break;
    AppendLayerDispMode(record);
  }
  m_drawOrder.clear();
  SetDataVersion(400);
  return 1;
}
