// The record forms of LayerDispMode and LayerDispField.
#include "layers/layer_disp_mode.h"

#include <cstring>

#include "core/orv_block_io.h"
#include "core/orv_le.h"
#include "platform/plat_file.h"

namespace {

// Written at 4 in the head. Read does not look at it and tells the forms apart by the length at 0.
constexpr int kLayoutVersion = 7;
// Places in the 672-byte head.
constexpr int kStatusAt = 16, kPolFillAt = 32, kFourthAt = 44, kNoTextAlignAt = 50, kTextInScreenAt = 51,
              kScaleAt = 52, kTitleAt = 64, kBkImageAt = 144, kDisplaysAt = 160, kGridCellTitleAt = 176,
              kFieldsAt = 320;
// The entries of the render titles of the node, arc, polygon and point slots
// follow the layer title; the grid-cell slot's has a place of its own.
int RenderTitleAt(int slot) { return slot == kSlotGridCell ? kGridCellTitleAt : kTitleAt + 16 * (slot + 1); }
// Places in the 48-byte field head.
constexpr int kTypeAt = 4, kOrderAt = 8, kKeysAt = 12, kNameAt = 16;

int64_t Position(CFile* file) { return static_cast<int64_t>(file->GetPosition()); }

// A short read counts as failure. Callers test this before anything else, so they do not interpret
// a half-filled head.
bool ReadExactly(CFile* file, uint8_t* bytes, unsigned count) { return file->Read(bytes, count) == count; }

}  // namespace

// ---- LayerDispField ----

int LayerDispField::Read(CFile* file, uint64_t) { return ReadForm(file, false); }

// Both forms share the 48-byte head and differ only in the reader used for the name. The name's
// entry is relative to the start of this field head, not to the layer record around it. An empty
// entry gives an empty Name.
int LayerDispField::ReadForm(CFile* file, bool previous) {
  if (file == nullptr) return 0;
  const int64_t start = Position(file);
  uint8_t head[kHeadSize];
  if (!ReadExactly(file, head, kHeadSize) || orv_le::GetI32(head) != kHeadSize) return 0;
  Type = orv_le::GetI32(head + kTypeAt);
  Order = orv_le::GetI32(head + kOrderAt);
  DispKeyF = head[kKeysAt], DispKeyB = head[kKeysAt + 1];
  RenderKey = head[kKeysAt + 2], RenderSubKey = head[kKeysAt + 3];
  OrvBlockEntry16 name;
  name.LoadFrom(head + kNameAt);
  Name.clear();
  if (!name.IsEmpty()) {
    if (previous) OrvBlockReadStringV6(file, &name, &Name, start, 0);
    else OrvBlockReadString16(file, &name, &Name, start, 0);
  }
  return 1;
}

void LayerDispField::Write(CFile* file) const {
  const int64_t start = Position(file);
  uint8_t head[kHeadSize] = {};
  // Placeholder: the name goes behind the head and its entry is known only afterwards, so the head
  // is written again at the end.
  file->Write(head, kHeadSize);
  OrvBlockEntry16 name;
  OrvBlockWriteString16(file, &name, &Name, start, 0);
  const int64_t end = Position(file);
  orv_le::PutI32(head, kHeadSize);
  orv_le::PutI32(head + kTypeAt, Type);
  orv_le::PutI32(head + kOrderAt, Order);
  head[kKeysAt] = DispKeyF, head[kKeysAt + 1] = DispKeyB;
  head[kKeysAt + 2] = RenderKey, head[kKeysAt + 3] = RenderSubKey;
  name.StoreTo(head + kNameAt);
  file->Seek(start, CFile::begin);
  file->Write(head, kHeadSize);
  // LayerDispMode::Write puts fields back to back, so the file must end up behind the name, not
  // behind the head.
  file->Seek(end, CFile::begin);
}

// ---- LayerDispMode ----

int LayerDispMode::Read(CFile* file, uint64_t) {
  if (file == nullptr) return 0;
  const int64_t start = Position(file);
  uint8_t head[kHeadSize];
  if (!ReadExactly(file, head, kHeadSize)) return 0;
  if (orv_le::GetI32(head) != kHeadSize) {
    // The previous head is shorter, so it is read afresh from the start. A length that is neither
    // 672 nor 640 fails there.
    file->Seek(start, CFile::begin);
    return ReadPrevious(file, start);
  }
  layerId = 0;
  LayerStatus = orv_le::GetI32(head + kStatusAt);
  PolFillLevel = orv_le::GetI32(head + kPolFillAt);
  fourthValue = head[kFourthAt];
  NoTextAlign = head[kNoTextAlignAt];
  TextInScreen = head[kTextInScreenAt];
  scaleControl.LoadFrom(head + kScaleAt);
  // Reads the text whose 16-byte entry stands at the given place in the head. Clearing first makes
  // an empty entry give an empty text instead of keeping the old one.
  auto text = [&](int at, std::u16string* out) {
    OrvBlockEntry16 entry;
    entry.LoadFrom(head + at);
    out->clear();
    if (!entry.IsEmpty()) OrvBlockReadString16(file, &entry, out, start, 0);
  };
  text(kTitleAt, &LayerTitle);
  // Slots 0 to 3 have their entries at 80, 96, 112 and 128. The next place, 144, belongs to the
  // background image, so slot 4 is looked up at 176.
  for (int slot = 0; slot < kLayerDispSlotCount; ++slot) text(RenderTitleAt(slot), &renderTitles[slot]);
  OrvBlockEntry16 entry;
  entry.LoadFrom(head + kBkImageAt);
  // With an empty entry the background image keeps what it held before.
  if (!entry.IsEmpty()) OrvBlockReadRecord16(file, &entry, &backgroundImage, start, 0);
  entry.LoadFrom(head + kDisplaysAt);
  if (entry.count > 0) {
    file->Seek(start + entry.offset, CFile::begin);
    // The count is in slots, not records: a count of 3 reads six records and leaves displays[6] to
    // displays[9] as they are. A count above 5 is cut so that the array is not overrun.
    const int pairs = entry.count < kLayerDispSlotCount ? entry.count : kLayerDispSlotCount;
    for (int i = 0; i < 2 * pairs; ++i) displays[i].Read(file, LayerDisp::kRecordSize);
  }
  for (int slot = 0; slot < kLayerDispSlotCount; ++slot) {
    fields[slot].clear();
    entry.LoadFrom(head + kFieldsAt + 16 * slot);
    if (entry.count <= 0) continue;
    file->Seek(start + entry.offset, CFile::begin);
    // No offset is stored per field: each read starts where the previous one left the file. A
    // field that fails is left out, so the list can be shorter than the count.
    for (int i = 0; i < entry.count; ++i) {
      LayerDispField field;
      if (field.Read(file, LayerDispField::kHeadSize)) fields[slot].push_back(field);
    }
  }
  return 1;
}

// The previous generation's 640-byte head: the layer id at 8, the values at
// 16 to 63 as in the current head, the five texts, the background image, at
// most four display pairs and four field lists (node, arc, polygon, point).
int LayerDispMode::ReadPrevious(CFile* file, int64_t start) {
  uint8_t head[kPreviousHeadSize];
  if (!ReadExactly(file, head, kPreviousHeadSize) || orv_le::GetI32(head) != kPreviousHeadSize) return 0;
  layerId = orv_le::GetI32(head + 8);
  LayerStatus = orv_le::GetI32(head + kStatusAt);
  PolFillLevel = orv_le::GetI32(head + kPolFillAt);
  fourthValue = head[kFourthAt];
  NoTextAlign = head[kNoTextAlignAt];
  TextInScreen = head[kTextInScreenAt];
  scaleControl.LoadFrom(head + kScaleAt);
  constexpr int kPreviousSlots = 4;
  auto text = [&](int at, std::u16string* out) {
    OrvBlockEntry16 entry;
    entry.LoadFrom(head + at);
    out->clear();
    if (!entry.IsEmpty()) OrvBlockReadStringV6(file, &entry, out, start, 0);
  };
  text(kTitleAt, &LayerTitle);
  // This form has no grid-cell slot, so all five titles are cleared before four are read;
  // otherwise slot 4 would keep an old title. The field lists below are handled the same way.
  for (int slot = 0; slot < kLayerDispSlotCount; ++slot) renderTitles[slot].clear();
  for (int slot = 0; slot < kPreviousSlots; ++slot) text(kTitleAt + 16 * (slot + 1), &renderTitles[slot]);
  OrvBlockEntry16 entry;
  entry.LoadFrom(head + kBkImageAt);
  if (!entry.IsEmpty()) OrvBlockReadRecordV6(file, &entry, &backgroundImage, start, 0);
  entry.LoadFrom(head + kDisplaysAt);
  if (entry.count > 0) {
    file->Seek(start + entry.offset, CFile::begin);
    const int pairs = entry.count < kPreviousSlots ? entry.count : kPreviousSlots;
    for (int i = 0; i < 2 * pairs; ++i) displays[i].Read(file, LayerDisp::kRecordSize);
  }
  for (int slot = 0; slot < kLayerDispSlotCount; ++slot) fields[slot].clear();
  for (int slot = 0; slot < kPreviousSlots; ++slot) {
    entry.LoadFrom(head + kFieldsAt + 16 * slot);
    if (entry.count <= 0) continue;
    file->Seek(start + entry.offset, CFile::begin);
    for (int i = 0; i < entry.count; ++i) {
      LayerDispField field;
      if (field.ReadForm(file, true)) fields[slot].push_back(field);
    }
  }
  return 1;
}

// Writes a zeroed head, then the texts, background image, display records and field lists,
// collecting an entry for each, and finally puts the finished head over the first one. The
// entries' offsets count from the start of this record, not of the file.
void LayerDispMode::Write(CFile* file) const {
  const int64_t start = Position(file);
  uint8_t head[kHeadSize] = {};
  file->Write(head, kHeadSize);
  auto text = [&](int at, const std::u16string& value) {
    OrvBlockEntry16 entry;
    OrvBlockWriteString16(file, &entry, &value, start, 0);
    entry.StoreTo(head + at);
  };
  text(kTitleAt, LayerTitle);
  for (int slot = 0; slot < kSlotGridCell; ++slot) text(RenderTitleAt(slot), renderTitles[slot]);
  text(kGridCellTitleAt, renderTitles[kSlotGridCell]);
  OrvBlockEntry16 entry;
  OrvBlockWriteRecord16(file, &entry, &backgroundImage, start, 0);
  entry.StoreTo(head + kBkImageAt);

  const int64_t displaysAt = Position(file);
  for (const LayerDisp& display : displays) display.Write(file);
  // This entry is filled by hand: ten records of 184 bytes give a length of 1840, with a count of
  // 5 because slots are counted.
  entry.length = static_cast<int32_t>(Position(file) - displaysAt);
  entry.count = kLayerDispSlotCount;
  entry.offset = displaysAt - start;
  entry.StoreTo(head + kDisplaysAt);

  for (int slot = 0; slot < kLayerDispSlotCount; ++slot) {
    // Declared inside the loop so that an empty list does not store the previous slot's length,
    // count and offset.
    OrvBlockEntry16 list;
    if (!fields[slot].empty()) {
      const int64_t at = Position(file);
      for (const LayerDispField& field : fields[slot]) field.Write(file);
      list.length = static_cast<int32_t>(Position(file) - at);
      list.count = static_cast<int32_t>(fields[slot].size());
      list.offset = at - start;
    }
    list.StoreTo(head + kFieldsAt + 16 * slot);
  }
  const int64_t end = Position(file);
  orv_le::PutI32(head, kHeadSize);
  orv_le::PutI32(head + 4, kLayoutVersion);
  orv_le::PutI32(head + kStatusAt, LayerStatus);
  orv_le::PutI32(head + kPolFillAt, PolFillLevel);
  head[kFourthAt] = static_cast<uint8_t>(fourthValue);
  head[kNoTextAlignAt] = static_cast<uint8_t>(NoTextAlign);
  head[kTextInScreenAt] = static_cast<uint8_t>(TextInScreen);
  scaleControl.StoreTo(head + kScaleAt);
  file->Seek(start, CFile::begin);
  file->Write(head, kHeadSize);
  // Leaves the file behind the last sub-record for whatever is written next.
  file->Seek(end, CFile::begin);
}
