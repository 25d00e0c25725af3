// OrvDispMode: the switch block with its defaults, and the block form.
#include "layers/orv_disp_mode.h"
#include "layers/orv_disp_mode_older.h"

#include <algorithm>
#include <cstring>

#include "core/orv_block_header.h"
#include "core/orv_block_io.h"
#include "core/orv_change_hook.h"
#include "core/orv_error_codes.h"
#include "core/orv_le.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_ui_language.h"
#include "platform/plat_exception.h"
#include "platform/plat_file.h"

namespace {

constexpr int32_t kChangeKindDispMode = 13;

OrvBase* CreateDispMode() { return new OrvDispMode(); }

// The display-mode record after the block-file head.
constexpr int kRecordSize = 272;
// The four entries lie 16 bytes apart, after the record's own length at offset 0. What they do not
// cover of the 272 bytes is written as zero.
constexpr int kTitleEntryAt = 16;
constexpr int kSwitchesEntryAt = 32;
constexpr int kLayersEntryAt = 48;
constexpr int kDrawOrderEntryAt = 64;
// One byte skip, one byte spare and a 16-bit code.
constexpr int kDrawStepSize = 4;
constexpr int kSwitchLayoutVersion = 5;
// The first format version of the previous block generation.
constexpr int kV6Version = 1536;
// The switch bytes of a new display mode that are not 0.
constexpr int kOnByDefault[] = {kDmWai,       kDmWaLine,     kDmBkPicture, kDmGridCoord, kDmGridAuto,
                                kDmSemiCoordConv, kDmUnion, kDmQuickShape, kDmTinDraw, kDmSketchDisp};
// The object-kind flags that are on in the Foreground and Background records.
constexpr int kForegroundOn[] = {0, 4, 5, 8, 12, 16, 17, 18};
constexpr int kBackgroundOn[] = {0, 8, 16, 17, 18};

int64_t Position(CFile* file) { return static_cast<int64_t>(file->GetPosition()); }

// A read that stops at the end of the file answers fewer bytes, which counts as failure here.
bool ReadExactly(CFile* file, void* data, size_t count) {
  return file->Read(data, static_cast<unsigned>(count)) == count;
}

}  // namespace

// Clearing comes first, since the size, the version and the switches that are on are laid over the
// zeros. LoadBlockBody relies on these defaults: it builds a new block and overwrites only as many
// bytes as the file holds.
OrvDispModeSwitches::OrvDispModeSwitches() {
  std::memset(bytes, 0, sizeof bytes);
  orv_le::PutI32(bytes + kDmSize, kSize);
  orv_le::PutI32(bytes + kDmLayoutVersion, kSwitchLayoutVersion);
  for (int at : kOnByDefault) bytes[at] = 1;
  for (int at : kForegroundOn) bytes[kDmForeground + at] = 1;
  for (int at : kBackgroundOn) bytes[kDmBackground + at] = 1;
}

const OrvRuntimeClass OrvDispMode::kRuntimeClass = {"OrvDispMode", &CreateDispMode};

// The name follows the interface language at the moment of construction and does not change with
// it later.
OrvDispMode::OrvDispMode() { OrvBase::SetTitle(QyIsJapaneseUi() ? u"標準" : u"Standard"); }

void OrvDispMode::SetModified(int modified) {
  if (IsReadOnly()) return;
  const int before = IsModified();
  OrvBase::SetModified(modified);
  // Notifies only when the state passes between zero and non-zero, so setting an already modified
  // mode again sends nothing. The flag is read back from the base instead of trusting the
  // argument. Without an owner project the notification carries 0 as the project id.
  if ((before != 0) != (IsModified() != 0)) {
    OrvBase* project = GetOwnerProject();
    OrvNotifyChange(kChangeKindDispMode, GetObjectId(), project ? project->GetObjectId() : 0, 1, 0, 0);
  }
}

OrvDispMode::~OrvDispMode() = default;

const OrvRuntimeClass* OrvDispMode::GetRuntimeClass() const { return &kRuntimeClass; }

// Writes the block head, a blank record, the title, the switches, the layer records and the draw
// order, then goes back to fill in the record. All offsets count from `start`, so the block can
// stand anywhere in a larger file.
int OrvDispMode::SaveBinary(CFile* file, int* code, QyProgress*) {
  if (file == nullptr) return 0;
  try {
    const int64_t start = Position(file);
    OrvBlockHeader head(kOrvKindDispMode);
    if (!head.WriteTo(file)) throw CFileException();
    const int64_t recordAt = Position(file);
    // Holds the place of the record, whose entries are known only after the data behind it has
    // been written.
    uint8_t record[kRecordSize] = {};
    file->Write(record, kRecordSize);

    OrvBlockEntry16 title, switches, layers, order;
    const std::u16string text = GetTitle();
    OrvBlockWriteString16(file, &title, &text, start, 0);
    switches.length = switches.count = OrvDispModeSwitches::kSize;
    switches.offset = Position(file) - start;
    file->Write(m_switches.bytes, OrvDispModeSwitches::kSize);

    // With no layer records the entry stays as constructed and nothing is written; the loader
    // passes over an entry it finds empty.
    if (!m_layerRecords.empty()) {
      // The directory of the per-layer records, then the records.
      const int64_t directoryAt = Position(file);
      // Written twice: zeros now to reserve the space, the real entries once each record's offset
      // is known.
      std::vector<uint8_t> directory(m_layerRecords.size() * OrvBlockEntry16::kSize, 0);
      file->Write(directory.data(), static_cast<unsigned>(directory.size()));
      for (size_t i = 0; i < m_layerRecords.size(); ++i) {
        OrvBlockEntry16 entry;
        entry.length = static_cast<int32_t>(m_layerRecords[i].size());
        entry.count = 1;
        entry.offset = Position(file) - start;
        entry.StoreTo(directory.data() + i * OrvBlockEntry16::kSize);
        // An empty record writes no bytes but keeps its directory entry, so the positions of the
        // others do not shift.
        if (!m_layerRecords[i].empty())
          file->Write(m_layerRecords[i].data(), static_cast<unsigned>(m_layerRecords[i].size()));
      }
      const int64_t end = Position(file);
      file->Seek(directoryAt, CFile::begin);
      file->Write(directory.data(), static_cast<unsigned>(directory.size()));
      file->Seek(end, CFile::begin);
      // The length spans the directory and the records together: two records of 100 and 50 bytes
      // give 2 * kSize + 150, with a count of 2.
      layers.length = static_cast<int32_t>(end - directoryAt);
      layers.count = static_cast<int32_t>(m_layerRecords.size());
      layers.offset = directoryAt - start;
    }
    if (!m_drawOrder.empty()) {
      std::vector<uint8_t> steps(m_drawOrder.size() * kDrawStepSize);
      // A step with skip 1, spare 0 and code 0x0102 is stored as the bytes 01 00 02 01.
      for (size_t i = 0; i < m_drawOrder.size(); ++i) {
        steps[i * kDrawStepSize] = m_drawOrder[i].skip;
        steps[i * kDrawStepSize + 1] = m_drawOrder[i].spare;
        orv_le::PutU16(steps.data() + i * kDrawStepSize + 2, m_drawOrder[i].code);
      }
      order.length = static_cast<int32_t>(steps.size());
      order.count = static_cast<int32_t>(m_drawOrder.size());
      order.offset = Position(file) - start;
      file->Write(steps.data(), static_cast<unsigned>(steps.size()));
    }

    const int64_t end = Position(file);
    orv_le::PutI32(record, kRecordSize);
    title.StoreTo(record + kTitleEntryAt);
    switches.StoreTo(record + kSwitchesEntryAt);
    layers.StoreTo(record + kLayersEntryAt);
    order.StoreTo(record + kDrawOrderEntryAt);
    file->Seek(recordAt, CFile::begin);
    file->Write(record, kRecordSize);
    // Leaves the position behind the whole block, so that whatever the caller writes next does not
    // overwrite it.
    file->Seek(end, CFile::begin);
  } catch (const CException&) {
    if (code != nullptr) *code = kOrvErrorWriteFailed;
    return 0;
  }
  return 1;
}

// Tries the current block form, then the previous generation, then the two older forms, each from
// the same starting position. Once a block head is accepted, the result of its body is final and
// no older form is tried.
int OrvDispMode::LoadBinary(CFile* file, int* code, QyProgress*) {
  if (file == nullptr) return 0;
  auto fail = [code](int error) {
    if (code != nullptr) *code = error;
    return 0;
  };
  try {
    const int64_t start = Position(file);
    OrvBlockHeader head;
    int error = 0;
    const bool current = head.ReadFrom(file, &error) != 0;
    if (current && head.GetKind() == kOrvKindDispMode && head.GetVersion() >= OrvBlockHeader::kVersion)
      return LoadBlockBody(file, start, false, code);
    // An earlier form: 102 until one of them reads.
    if (code != nullptr) *code = kOrvErrorShortRead;
    // A head that reads as current but has another kind or version skips the previous generation
    // and goes straight to the older forms.
    if (!current) {
      file->Seek(start, CFile::begin);
      OrvBlockHeader older;
      older.InitV6(0);
      // Kept apart from the caller's code, so a failed attempt here does not replace the error
      // already set.
      int olderCode = 0;
      if (older.ReadFromV6(file, &olderCode) && older.GetKind() == kOrvKindDispMode && older.GetVersion() >= kV6Version)
        return LoadBlockBody(file, start, true, code);
    }
    // Each attempt leaves the position somewhere inside the data, so the next has to start again
    // from `start`.
    file->Seek(start, CFile::begin);
    if (LoadLegacyForm(file, start)) {
      if (code != nullptr) *code = 0;
      return 1;
    }
    file->Seek(start, CFile::begin);
    if (LoadOldestForm(file, start)) {
      if (code != nullptr) *code = 0;
      return 1;
    }
    return 0;
  } catch (const CException&) {
    return fail(kOrvErrorShortRead);
  }
}

// Expects the file to stand just behind the block head, with `start` at the head's beginning.
// Everything is read into local variables and assigned only at the end, so a failure while reading
// leaves the display mode as it was.
int OrvDispMode::LoadBlockBody(CFile* file, int64_t start, bool previous, int* code) {
  auto fail = [code](int error) {
    if (code != nullptr) *code = error;
    return 0;
  };
  try {
    const uint64_t fileLength = file->GetLength();
    uint8_t record[kRecordSize];
    if (!ReadExactly(file, record, kRecordSize)) return fail(kOrvErrorShortRead);
    if (orv_le::GetI32(record) != kRecordSize) return fail(kOrvErrorMalformed);
    OrvBlockEntry16 title, switches, layers, order;
    title.LoadFrom(record + kTitleEntryAt);
    switches.LoadFrom(record + kSwitchesEntryAt);
    layers.LoadFrom(record + kLayersEntryAt);
    order.LoadFrom(record + kDrawOrderEntryAt);
    // Entries come from the file, so both signs are checked before the casts to unsigned. The end
    // may touch the file length: with start 100 and a file of 500 bytes, offset 300 and length 100
    // just fit.
    auto inside = [&](const OrvBlockEntry16& e) {
      return e.offset >= 0 && e.length >= 0 &&
             static_cast<uint64_t>(start + e.offset) + static_cast<uint64_t>(e.length) <= fileLength;
    };
    for (const OrvBlockEntry16* e : {&title, &switches, &layers, &order})
      if (!e->IsEmpty() && !inside(*e)) return fail(kOrvErrorShortRead);

    std::u16string text;
    if (!title.IsEmpty()) {
      if (previous) OrvBlockReadStringV6(file, &title, &text, start, 0);
      else OrvBlockReadString16(file, &title, &text, start, 0);
    }
    OrvDispModeSwitches block;
    if (!switches.IsEmpty()) {
      // A shorter stored block leaves the rest at the defaults; a longer one
      // gives its first 520 bytes.
      const size_t take = std::min<size_t>(static_cast<size_t>(switches.length), OrvDispModeSwitches::kSize);
      file->Seek(start + switches.offset, CFile::begin);
      if (!ReadExactly(file, block.bytes, take)) return fail(kOrvErrorShortRead);
    }
    std::vector<std::vector<uint8_t>> records;
    if (!layers.IsEmpty() && layers.count > 0) {
      // Multiplied in 64 bits, since a large count from the file could overflow 32.
      if (static_cast<int64_t>(layers.count) * OrvBlockEntry16::kSize > layers.length)
        return fail(kOrvErrorMalformed);
      std::vector<uint8_t> directory(static_cast<size_t>(layers.count) * OrvBlockEntry16::kSize);
      file->Seek(start + layers.offset, CFile::begin);
      if (!ReadExactly(file, directory.data(), directory.size())) return fail(kOrvErrorShortRead);
      for (int i = 0; i < layers.count; ++i) {
        OrvBlockEntry16 entry;
        entry.LoadFrom(directory.data() + static_cast<size_t>(i) * OrvBlockEntry16::kSize);
        // Checked before the vector is made, because the entry's length decides how much memory is
        // taken.
        if (!inside(entry)) return fail(kOrvErrorShortRead);
        std::vector<uint8_t> bytes(static_cast<size_t>(entry.length));
        file->Seek(start + entry.offset, CFile::begin);
        if (!bytes.empty() && !ReadExactly(file, bytes.data(), bytes.size())) return fail(kOrvErrorShortRead);
        // A record of the previous generation is kept in the current form.
        if (previous && !OrvDispModeRecordToCurrent(&bytes)) continue;
        // Records that could not be converted have been left out by now, so later ones move up and
        // the list can be shorter than layers.count.
        records.push_back(std::move(bytes));
      }
    }
    std::vector<DrawStep> steps;
    if (!order.IsEmpty() && order.count > 0) {
      // The stored length may exceed what the steps need, and the surplus is not read; three steps
      // need at least 12 bytes.
      if (static_cast<int64_t>(order.count) * kDrawStepSize > order.length) return fail(kOrvErrorMalformed);
      std::vector<uint8_t> bytes(static_cast<size_t>(order.count) * kDrawStepSize);
      file->Seek(start + order.offset, CFile::begin);
      if (!ReadExactly(file, bytes.data(), bytes.size())) return fail(kOrvErrorShortRead);
      steps.resize(static_cast<size_t>(order.count));
      for (size_t i = 0; i < steps.size(); ++i) {
        steps[i].skip = bytes[i * kDrawStepSize];
        steps[i].spare = bytes[i * kDrawStepSize + 1];
        steps[i].code = orv_le::GetU16(bytes.data() + i * kDrawStepSize + 2);
      }
    }
    // From here on the object changes, after every read has succeeded.
    OrvBase::SetTitle(text.c_str());
    m_switches = block;
    m_layerRecords = std::move(records);
    m_drawOrder = std::move(steps);
  } catch (const CException&) {
    return fail(kOrvErrorShortRead);
  }
  if (code != nullptr) *code = 0;
  // Calls the base directly, which passes by this class's own SetModified with its read-only test
  // and change notification.
  OrvBase::SetModified(0);
  return 1;
}

// Copies by saving the source to memory and loading it here, so exactly what SaveBinary stores is
// carried over. Answers 0 for a null source or for itself. After a successful copy this mode
// counts as unmodified.
int OrvDispMode::CopyFrom(OrvDispMode* source) {
  if (source == nullptr || source == this) return 0;
  QyMemFile memory;
  const int wasModified = source->IsModified();
  if (!source->SaveBinary(&memory, nullptr, nullptr)) return 0;
  // Puts the source's flag back to its state before the save, so that being copied does not show
  // on it.
  source->SetModified(wasModified);
  // Writing left the position at the end; loading starts from wherever the file stands.
  memory.Seek(0, CFile::begin);
  return LoadBinary(&memory, nullptr, nullptr);
}
