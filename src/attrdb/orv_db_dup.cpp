// Copies of a table through its block form, reading a table's description
// without its records, and removing records by a keep mask.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_dup_mode.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_db_layer_selection.h"
#include "foundation/qy_file.h"
#include "foundation/qy_open_mem_file.h"
#include "foundation/qy_trace.h"

namespace {

constexpr uint32_t kAllParts = 0xFFFFFFFFu;
// No records, selection, link-index columns or special rows.
constexpr uint32_t kStructureParts = 0xFFFFFFE8u;
// Records, special rows and attachments.
constexpr uint32_t kSelectionTableParts = 0x31u;
constexpr uint32_t kAllButRecords = 0xFFFFFFFEu;
constexpr unsigned kTempDeleteOnClose = 2;
constexpr int kCellTextUnits = 8192;
constexpr int kMostLinkSteps = 10;
constexpr int32_t kLowestKeptRow = -15;
constexpr int kCannotOpen = 100;

}  // namespace

OrvDb* OrvDb::Dup(OrvDb* table, int mode) {
  if (!table) return nullptr;
  if ((mode & kDupModeMask) != kDupStructure) {
    std::unique_ptr<QyFile> temp(QyCreateTempFile(kTempDeleteOnClose));
    if (temp) {
      OrvDb* copy = table->DupThrough(mode, temp.get());
      temp->Close();
      if (copy) return copy;
    }
    QyTrace(u"OrvDb::Dup(%s) failed & retry.", table->GetTitle().c_str());
  }
  QyFile memory(QyFile::kMemory);
  if (OrvDb* copy = table->DupThrough(mode, &memory)) return copy;
  QyTrace(u"OrvDb::Dup(%s) failed [QyMemFile]", table->GetTitle().c_str());
  return nullptr;
}

OrvDb* OrvDb::DupThrough(int mode, CFile* file) {
  if (!file) return nullptr;
  int m = mode & kDupModeMask;
  if (m != kDupStructure) LoadDeferred(0, nullptr);
  auto copy = std::make_unique<OrvDb>();
  copy->SetOpenedFileName(GetOpenedFileName().empty() ? GetPathName() : GetOpenedFileName());
  const int modified = IsModified();
  const int64_t stamp = GetTimeStamp();
  const int32_t count = recordCount_;
  const std::vector<int32_t> keptSelection = selection_;
  // The owner layer's selected objects of the table's kind become the
  // selection for the copy (put back below); without an owner layer (or
  // without the layers' service) everything is copied.
  std::vector<int32_t> copiedRecords = keptSelection;
  if (m == kDupLayerSelected) {
    OrvDbLayerSelection* layers = OrvGetDbLayerSelection();
    std::vector<int32_t> objects;
    if (ownerLayer_ != nullptr && layers != nullptr && layers->SelectedObjects(ownerLayer_, objectKind_, &objects)) {
      selection_ = objects;
      copiedRecords = std::move(objects);
      m = kDupSelected;
    } else {
      m = kDupFull;
    }
  }

  bool ok = false;
  try {
    if (m == kDupSelected) {
      ok = WriteSelectionAsTable(file) != 0;
      if (ok) {
        file->SeekToBegin();
        ok = copy->LoadBinary(file, nullptr, nullptr, kAllParts) != 0;
      }
    } else {
      if (m == kDupStructure) recordCount_ = 0;
      ok = SaveBinary(file, nullptr, nullptr, kAllParts) != 0;
      recordCount_ = count;
      if (ok) {
        file->SeekToBegin();
        ok = copy->LoadBinary(file, nullptr, nullptr, m == kDupStructure ? kStructureParts : kAllParts) != 0;
      }
      if (ok && m == kDupStructure) {
        copy->EnsureCapacity(0);
        for (int32_t row = kLowestKeptRow; row <= 0; ++row) copy->CopyRecordFrom(row, row, this);
      }
    }
  } catch (...) {
    recordCount_ = count;
    ok = false;
  }
  selection_ = keptSelection;
  SetModified(modified);
  SetTimeStamp(stamp);
  if (!ok) return nullptr;

  copy->SetOwnerProject(GetOwnerProject());
  if (m == kDupStructure) {
    copy->SetOwnerLayer(ownerLayer_, objectKind_);
    copy->SetUntitled(IsUntitled());
  }
  copy->SetStatus(GetStatus());
  if (mode & kDupMaterialise) {
    for (int k = 0; k < copy->GetFieldCount() && k < GetFieldCount(); ++k) {
      // Calculated, rank and key-lookup fields store nothing; a link field
      // whose own value is the key stores only its key. Both become plain.
      if (copy->GetField(k)->GetValueSize() > 0 && copy->GetField(k)->DbLinkStatus == 0) continue;
      OrvDbCellRef ref;
      if (ResolveCellField(k, &ref, kMostLinkSteps) && ref.field && ref.field->GetValueSize() > 0 &&
          ref.field->DbLinkStatus == 0) {
        copy->ReplaceFieldDef(k, ref.field, nullptr);
      } else {
        std::unique_ptr<OrvDbField> plain(copy->GetField(k)->Clone());
        plain->CalcMode = 0;
        plain->Stored = 0;
        plain->DbLinkStatus = 0;
        copy->ReplaceFieldDef(k, plain.get(), nullptr);
      }
      // The definition of the field that holds the values keeps the copy's name.
      copy->SetFieldName(k, GetFieldName(k));
      std::vector<char16_t> text(kCellTextUnits);
      const bool bySelection =
          m == kDupSelected && copiedRecords.size() == static_cast<size_t>(copy->GetCount(0));
      const int32_t last = copy->GetCount(0);
      for (int32_t r = bySelection ? 1 : 0; r <= last; ++r) {
        const int32_t source = bySelection ? copiedRecords[static_cast<size_t>(r - 1)] : r;
        text[0] = 0;
        if (!GetCellText(k, source, text.data(), kCellTextUnits, 1)) text[0] = 0;
        copy->SetCellParsed(k, r, text.data(), 0);
      }
    }
  }
  copy->RefreshFieldStates(0xFFFF);
  return copy.release();
}

int OrvDb::WriteSelectionAsTable(CFile* file) {
  std::unique_ptr<OrvDb> copy(Dup(this, kDupStructure));
  if (!copy) return 0;  // nothing written: the caller's load then fails
  copy->linkedFlag = 0;
  copy->linkKept_ = 0;
  copy->linkWritable_ = 0;
  for (int32_t record : selection_) {
    if (record < 1 || record > recordCount_ || !IsRecordLive(record)) continue;
    copy->AppendRecords(1, 0);
    copy->CopyRecordFrom(copy->GetCount(0), record, this);
  }
  copy->SaveBinary(file, nullptr, nullptr, kSelectionTableParts);
  return 1;
}

int OrvDb::ReadInfo(CFile* file, int* code) {
  const int result = LoadBinary(file, code, nullptr, kAllButRecords);
  SetParamInt(u"@ReadInfo", 1);
  return result;
}

int OrvDb::ReadInfoFromPath(const char16_t* path, int* code) {
  std::unique_ptr<CFile> file(path ? QyOpenMemFile(path) : nullptr);
  if (!file) {
    if (code) *code = kCannotOpen;
    return 0;
  }
  const int result = ReadInfo(file.get(), code);
  file.reset();
  SetPathName(u"");
  return result;
}

void OrvDb::CompactRecords(const uint8_t* keep, int32_t count) {
  if (!keep || count < 0) return;
  if (recordCount_ < count) SetRecordCount(count);
  const int32_t oldCount = recordCount_;
  std::vector<uint8_t> selected(static_cast<size_t>(oldCount) + 1, 0);
  for (int32_t r : selection_)
    if (r >= 1 && r <= oldCount) selected[static_cast<size_t>(r)] = 1;
  for (int32_t k = 1, j = 1; k <= count; ++k)
    if (keep[k] == 1) {
      if (j < k) selected[static_cast<size_t>(j)] = selected[static_cast<size_t>(k)];
      ++j;
    }
  int32_t newCount = -1;
  for (OrvDbField* f : fields_) {
    const int w = f->GetValueSize();
    if (w <= 0) continue;
    int32_t m = 1;
    for (int32_t k = 1; k <= count; ++k) {
      if (keep[k] != 1) continue;
      if (m < k) {
        std::memcpy(f->CellWordPtr(m), f->CellWordPtr(k), static_cast<size_t>(w));
        if (f->NullFlagsPtr(k)) f->SetNullFlag(m, *f->NullFlagsPtr(k));
      }
      ++m;
    }
    for (int32_t r = m; r <= oldCount; ++r) {
      std::memset(f->CellWordPtr(r), 0, static_cast<size_t>(w));
      if (f->NullFlagsPtr(r)) f->SetNullFlag(r, 0);
    }
    newCount = m - 1;
  }
  if (newCount >= 0) recordCount_ = newCount;
  selection_.clear();
  for (int32_t r = 1; r <= recordCount_ && r <= oldCount; ++r)
    if (selected[static_cast<size_t>(r)]) selection_.push_back(r);
  ++selectionGeneration_;
  recordLists.Compact(keep + 1, count);  // the lists count their mask from record 1
  SetModified(1);
}
