#include "attrdb/orv_note_def.h"

#include <cstring>

#include "attrdb/orv_db.h"
#include "core/orv_block_io.h"
#include "core/orv_field_io.h"
#include "core/orv_le.h"
#include "platform/plat_file.h"

using namespace orv_le;

void OrvNoteDef::Reset() {
  for (int i = 0; i < kOrvNoteBindings; ++i) {
    Index[i] = kOrvNoteUnbound;
    Name[i].clear();
  }
  std::memset(NoteFontFace, 0, sizeof NoteFontFace);
  NoteTextColor = 0;
  std::memset(NoteFontSize, 0, sizeof NoteFontSize);
  NoteRot = 0;
  NoteTextAlign = 0;
  NoteTextMask = 0;
  std::memset(NoteScaleCtrl, 0, sizeof NoteScaleCtrl);
  std::memset(NoteTextBox, 0, sizeof NoteTextBox);
  NoteDispHide = 0;
  NoteValue10 = 1.1;
}

int OrvNoteDef::ResolveFields(const OrvDb* table) {
  if (table == nullptr) return 0;
  Index[0] = Name[0].empty() ? kOrvNoteUnbound : table->FindField(Name[0].c_str());
  if (Index[0] < 0) Index[0] = kOrvNoteUnbound;
  for (int k = 1; k < kOrvNoteBindings; ++k) {
    if (Index[k] == kOrvNoteUnbound || Index[k] == kOrvNoteOwnValue) continue;
    if (Name[k].empty()) {
      Index[k] = kOrvNoteUnbound;
    } else {
      const int found = table->FindField(Name[k].c_str());
      Index[k] = found >= 0 ? found : kOrvNoteMissingField;
    }
  }
  return HasField();
}

namespace {

// The values laid out alike in the current and the earlier form (offsets 4
// to 347); the mask and display-hide bytes differ and are left to callers.
template <class IO, class Def>
void ValueFields(IO& io, Def& d) {
  io.I32s(4, d.Index, kOrvNoteBindings);
  io.Bytes(64, d.NoteFontFace, 108);
  io.U32(172, d.NoteTextColor);
  io.Bytes(176, d.NoteFontSize, 40);
  io.F64(216, d.NoteRot);
  io.I32(224, d.NoteTextAlign);
  io.Bytes(232, d.NoteScaleCtrl, 12);
  io.Bytes(244, d.NoteTextBox, 104);
}

void StoreValues(const OrvNoteDef& d, uint8_t* r) {
  OrvFieldStore io(r);
  ValueFields(io, d);
}

void LoadValues(OrvNoteDef& d, const uint8_t* r) {
  OrvFieldLoad io(r);
  ValueFields(io, d);
}

}  // namespace

void OrvNoteDef::Write(CFile* file) const {
  const uint64_t base = file->GetPosition();
  uint8_t r[kRecordSize] = {};
  PutI32(r, kRecordSize);
  StoreValues(*this, r);
  r[228] = static_cast<uint8_t>(NoteTextMask);
  r[229] = static_cast<uint8_t>(NoteDispHide);
  file->Write(r, kRecordSize);
  for (int i = 0; i < kOrvNoteBindings; ++i) {
    OrvBlockEntry entry;
    OrvBlockWriteString(file, &entry, &Name[i], static_cast<int64_t>(base), 0);
    entry.StoreTo(r + 604 + OrvBlockEntry::kSize * i);
  }
  const uint64_t end = file->GetPosition();
  file->Seek(static_cast<int64_t>(base), CFile::begin);
  file->Write(r, kRecordSize);
  file->Seek(static_cast<int64_t>(end), CFile::begin);
}

int OrvNoteDef::Read(CFile* file, uint64_t length) {
  (void)length;
  const uint64_t base = file->GetPosition();
  uint8_t r[kRecordSize];
  if (file->Read(r, kRecordSize) != kRecordSize || GetI32(r) != kRecordSize) return 0;
  LoadValues(*this, r);
  NoteTextMask = r[228];
  NoteDispHide = r[229];
  if (NoteValue10 == 0) NoteValue10 = 1.1;
  for (int i = 0; i < kOrvNoteBindings; ++i) {
    OrvBlockEntry entry;
    entry.LoadFrom(r + 604 + OrvBlockEntry::kSize * i);
    Name[i].clear();
    if (entry.count != 0 && entry.length > 0 &&
        !OrvBlockReadString(file, &entry, &Name[i], static_cast<int64_t>(base), 0))
      Name[i].clear();
  }
  return 1;
}

int OrvNoteDef::ReadOld(CFile* file) {
  const uint64_t base = file->GetPosition();
  uint8_t r[kOldRecordSize];
  if (file->Read(r, kOldRecordSize) != kOldRecordSize || GetI32(r) != kOldRecordSize) return 0;
  LoadValues(*this, r);
  NoteTextMask = GetI32(r + 228);
  NoteDispHide = 0;
  NoteValue10 = 1.1;
  for (int i = 0; i < kOrvNoteBindings; ++i) {
    OrvBlockEntry16 entry;
    entry.LoadFrom(r + 604 + OrvBlockEntry16::kSize * i);
    Name[i].clear();
    if (entry.count != 0 && entry.length > 0 &&
        !OrvBlockReadString16(file, &entry, &Name[i], static_cast<int64_t>(base), 0))
      Name[i].clear();
  }
  return 1;
}
