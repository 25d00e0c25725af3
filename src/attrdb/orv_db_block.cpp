// The block form of a table: a container header of kind 3, the 1636-byte
// table header with its 64-entry directory, and the blocks it points to
// (title, field definition records, record and special-row columns with
// their null flags, link-index columns, selection, object attachments,
// display font, parameters, memo, access block, key-pair map and the memory
// block). A part mask selects the optional parts.
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_linked_edits.h"
#include "attrdb/orv_db_block_cells.h"
#include "attrdb/orv_db_block_records.h"
#include "attrdb/orv_db_error_info.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_db_odbc_link.h"
#include "attrdb/orv_file_bytes.h"
#include "core/orv_error_codes.h"
#include "core/orv_read_edge.h"
#include "core/orv_fixed_record_io.h"
#include "core/orv_key_pair.h"
#include "core/orv_symbol_record_forms.h"
#include "core/orv_value_pools.h"
#include "core/orv_block_header.h"
#include "core/orv_block_io.h"
#include "core/orv_change_hook.h"
#include "foundation/qy_progress.h"
#include "foundation/qy_trace.h"
#include "platform/plat_exception.h"
#include "platform/plat_file.h"

using orv_db_block::ExternalSourceRecord;
using orv_db_block::FontRecord;
using orv_db_block::HeaderRecord;
using orv_db_block::KeyPairRecord;

namespace {

int g_protectionMode = 0;
std::string g_protectionKey;
int g_protectionMismatches = 0;

// The key for a field's text column, or null when it is not protected.
const char* ProtectionKey(const OrvDbField* f, bool writing) {
  if (!f->ExOpt1 || g_protectionKey.empty()) return nullptr;
  if (writing && !(g_protectionMode & 4)) return nullptr;
  return g_protectionKey.c_str();
}


// Directory entries of the table header.
enum : int {
  kEntryTitle = 0,
  kEntryFields = 1,
  kEntryRecords = 2,
  kEntrySpecialRows = 3,
  kEntryDaoLink = 4,
  kEntryLinkIndex = 5,
  kEntrySelection = 6,
  kEntrySearch = 7,
  kEntryIdBlobs = 8,
  kEntryNamedBlobs = 9,
  kEntryFont = 10,
  kEntryScript = 11,
  kEntryParams = 12,
  kEntryAdoLink = 13,
  kEntryMemo = 14,
  kEntryXml = 15,
  kEntryNamedTexts = 16,
  kEntryAccess = 17,
  kEntryRowStatus = 18,
  kEntryKeyPairs = 19,
  kEntryMemoryBlock = 20,
  kEntryRecordNulls = 21,
  kEntrySpecialNulls = 22,
  kEntryExternalSource = 23,
  kEntryRecordLists = 24,
};

enum : uint32_t {
  kPartRecords = 0x01,
  kPartSelection = 0x02,
  kPartLinkIndex = 0x04,
  kPartSearch = 0x08,
  kPartSpecial = 0x10,
  kPartAttachments = 0x20,
  kPartScript = 0x40,
};

int64_t Position(CFile* file) { return static_cast<int64_t>(file->GetPosition()); }

void SeekTo(CFile* file, int64_t position) { file->Seek(position, CFile::begin); }

// Sums and differences of stored offsets wrap instead of overflowing: a
// damaged offset then only leads to a failed seek or a short read.
int64_t Wrap(uint64_t value) { return static_cast<int64_t>(value); }
int64_t AddOffsets(int64_t a, int64_t b) { return Wrap(static_cast<uint64_t>(a) + static_cast<uint64_t>(b)); }
int64_t SubOffsets(int64_t a, int64_t b) { return Wrap(static_cast<uint64_t>(a) - static_cast<uint64_t>(b)); }
void SeekAt(CFile* file, int64_t base, int64_t offset) { SeekTo(file, AddOffsets(base, offset)); }

void WriteZeros(CFile* file, size_t count) {
  std::vector<uint8_t> zeros(count, 0);
  if (count) file->Write(zeros.data(), static_cast<unsigned>(count));
}

// A part written at the file's position by write, its directory entry then
// holding the count given, the bytes written and where they begin.
template <typename Write>
void WriteEntryHere(CFile* file, OrvBlockEntry& entry, int64_t base, int32_t count, Write&& write) {
  const int64_t start = Position(file);
  write();
  entry.count = count;
  entry.length = Position(file) - start;
  entry.offset = start - base;
}

// A part of items behind a sub-directory of one entry an item: the
// sub-directory's place kept, each item written by writeItem (false: none
// for that item, its entry left empty), then the sub-directory filled in.
// The part's entry counts the items written.
void WriteSubDirectory(CFile* file, OrvBlockEntry& entry, int items, int64_t base,
                       const std::function<bool(int item, OrvBlockEntry& itemEntry)>& writeItem) {
  const int64_t start = Position(file);
  std::vector<uint8_t> sub(24 * static_cast<size_t>(items), 0);
  WriteZeros(file, sub.size());
  int written = 0;
  for (int i = 0; i < items; ++i) {
    OrvBlockEntry e;
    if (!writeItem(i, e)) continue;
    e.StoreTo(sub.data() + 24 * i);
    ++written;
  }
  const int64_t end = Position(file);
  SeekTo(file, start);
  if (!sub.empty()) file->Write(sub.data(), static_cast<unsigned>(sub.size()));
  SeekTo(file, end);
  entry.count = written;
  entry.length = end - start;
  entry.offset = start - base;
}

bool ReadExact(CFile* file, void* buffer, size_t count) {
  return count == 0 || file->Read(buffer, static_cast<unsigned>(count)) == count;
}


// Circle-display cells: the 1528-byte cells of earlier writers, recognised by
// a size word 1528 among the first 1024 cells, or the compact 480-byte disk
// records (size word, compact pen, compact brush, the double, the 32-bit
// value and the last 16 bytes).
// The column's byte span (to the next field's column), when known, tells the
// two forms apart also when the first 1024 cells are empty.
constexpr int kCircleCell = 1528, kCircleDisk = 480;
// The spans a cell and its disk record hold alike: the double, the 32-bit
// value and the last 16 bytes, as (cell offset, disk offset, bytes). The pen
// and the brush between are compacted and expanded.
constexpr struct {
  int cell, disk, bytes;
} kCircleSpans[] = {{1500, 452, 8}, {1508, 460, 4}, {kCircleCell - 16, 464, 16}};
constexpr int kCirclePenAt = 4, kCircleDiskPenAt = 4, kCircleDiskBrushAt = 264;

bool ReadCircleCells(CFile* file, uint8_t* cells, int count, int64_t span) {
  constexpr int kCell = kCircleCell, kDisk = kCircleDisk;
  const int64_t start = Position(file);
  bool raw = span == static_cast<int64_t>(kCell) * count;
  for (int i = 0; i < count && i < 1024 && !raw && span != static_cast<int64_t>(kDisk) * count; ++i) {
    SeekTo(file, start + static_cast<int64_t>(i) * kCell);
    int32_t word = 0;
    if (!ReadExact(file, &word, 4)) break;
    raw = word == kCell;
  }
  SeekTo(file, start);
  if (raw) return ReadExact(file, cells, static_cast<size_t>(kCell) * count);
  uint8_t disk[kDisk];
  for (int i = 0; i < count; ++i) {
    if (!ReadExact(file, disk, kDisk)) return false;
    uint8_t* cell = cells + static_cast<size_t>(i) * kCell;
    std::memset(cell, 0, kCell);
    int32_t size;
    std::memcpy(&size, disk, 4);
    const int32_t inMemory = size == kDisk ? kCell : 0;
    std::memcpy(cell, &inMemory, 4);
    OrvExpandPenRecord(disk + kCircleDiskPenAt, cell + kCirclePenAt);
    OrvExpandPolBrushRecord(disk + kCircleDiskBrushAt, cell + kCirclePenAt + kOrvPenRecordSize);
    for (const auto& s : kCircleSpans) std::memcpy(cell + s.cell, disk + s.disk, s.bytes);
  }
  return true;
}

// Circle-display cells as their 480-byte disk records.
void WriteCircleCells(CFile* file, const uint8_t* cells, int count) {
  constexpr int kCell = kCircleCell, kDisk = kCircleDisk;
  std::vector<uint8_t> disk(static_cast<size_t>(kDisk) * count, 0);
  for (int i = 0; i < count; ++i) {
    const uint8_t* cell = cells + static_cast<size_t>(i) * kCell;
    uint8_t* out = disk.data() + static_cast<size_t>(i) * kDisk;
    int32_t size;
    std::memcpy(&size, cell, 4);
    const int32_t stored = size == kCell ? kDisk : 0;
    std::memcpy(out, &stored, 4);
    OrvCompactPenRecord(cell + kCirclePenAt, out + kCircleDiskPenAt);
    OrvCompactPolBrushRecord(cell + kCirclePenAt + kOrvPenRecordSize, out + kCircleDiskBrushAt);
    for (const auto& s : kCircleSpans) std::memcpy(out + s.disk, cell + s.cell, s.bytes);
  }
  file->Write(disk.data(), static_cast<unsigned>(disk.size()));
}

// Writes one field's cells from `row` (count cells, contiguous in storage).
// A long text column tells the progress object its position between buffers.
void WriteCells(CFile* file, OrvDbField* f, int32_t row, int count, QyProgress* progress, int64_t position,
                int64_t total) {
  const int width = f->GetValueSize();
  if (width <= 0 || count <= 0) return;
  uint8_t* cells = f->CellWordPtr(row);
  const int kind = f->GetStorageType();
  if (kind == 0) {
    std::vector<uint32_t> offsets(count);
    std::memcpy(offsets.data(), cells, 4 * static_cast<size_t>(count));
    OrvRecordBuffer empty;
    OrvRecordBuffer* pool = f->GetTextStore() ? f->GetTextStore() : &empty;
    pool->WriteTo(file, offsets.data(), count, ProtectionKey(f, true), progress, position, total);
  } else if (kind == 30 || kind == 31) {
    std::vector<uint32_t> handles(count);
    std::memcpy(handles.data(), cells, 4 * static_cast<size_t>(count));
    OrvBlobBuffer empty;
    OrvBlobBuffer* pool = f->GetBlobStore() ? f->GetBlobStore() : &empty;
    pool->WriteTo(file, handles.data(), count);
  } else if (kind == 17) {
    WriteCircleCells(file, cells, count);
  } else {
    file->Write(cells, static_cast<unsigned>(static_cast<size_t>(width) * count));
  }
}

// Reads one field's cells; false when fewer bytes than asked arrived.
bool ReadCells(CFile* file, OrvDbField* f, int32_t row, int count, int64_t span) {
  const int width = f->GetValueSize();
  if (width <= 0 || count <= 0) return true;
  uint8_t* cells = f->CellWordPtr(row);
  if (!cells) return false;
  const int kind = f->GetStorageType();
  if (kind == 0 || kind == 30 || kind == 31) {
    std::vector<uint32_t> handles(count, 0);
    int read;
    if (kind == 0) {
      if (!f->GetTextStore()) return false;
      // The texts take no more room than their stored form (its head and
      // count words aside): a column's known span makes that room at once.
      if (span > 0 && span <= static_cast<int64_t>(file->GetLength()) &&
          static_cast<uint64_t>(span) + f->GetTextStore()->GetUsed() < 0xFFFFFFFFull)
        f->ReserveTextStore(f->GetTextStore()->GetUsed() + static_cast<uint32_t>(span));
      read = f->GetTextStore()->ReadFrom(file, handles.data(), count, ProtectionKey(f, false));
      if (read == -1) {
        if (row >= 0) ++g_protectionMismatches;  // counted for record columns
        read = count;  // the values read as empty; the column itself was read
      }
    } else {
      if (!f->GetBlobStore()) return false;
      read = f->GetBlobStore()->ReadFrom(file, handles.data(), count);
    }
    std::memcpy(cells, handles.data(), 4 * static_cast<size_t>(count));
    // A pool may hold more values than asked for (a read of row 0 only),
    // never fewer.
    return read >= count;
  }
  if (kind == 17) return ReadCircleCells(file, cells, count, span);
  return ReadExact(file, cells, static_cast<size_t>(width) * count);
}

// Fills in the offset table written as zeros at start and the entry of the
// block that ends at the file's position.
void FinishOffsetTable(CFile* file, OrvBlockEntry* entry, int32_t count, int64_t start,
                       const std::vector<int64_t>& offsets, int64_t base) {
  const int64_t end = Position(file);
  SeekTo(file, start);
  if (!offsets.empty()) file->Write(offsets.data(), static_cast<unsigned>(8 * offsets.size()));
  SeekTo(file, end);
  entry->count = count;
  entry->length = end - start;
  entry->offset = start - base;
}

// A column block: F int64 offsets, then each field's cells.
void WriteColumnBlock(CFile* file, OrvBlockEntry* entry, int32_t count, const std::vector<OrvDbField*>& fields,
                      int32_t row, int cells, int64_t base, QyProgress* progress, bool* cancelled) {
  const int64_t start = Position(file);
  const size_t n = fields.size();
  std::vector<int64_t> offsets(n, 0);
  WriteZeros(file, 8 * n);
  for (size_t j = 0; j < n; ++j) {
    if (progress && progress->SetProgress(static_cast<int64_t>(j), static_cast<int64_t>(n))) {
      *cancelled = true;
      return;
    }
    offsets[j] = Position(file) - base;
    WriteCells(file, fields[j], row, cells, progress, static_cast<int64_t>(j), static_cast<int64_t>(n));
  }
  // The last column told too, so that what follows it starts a fresh stretch.
  if (n > 0 && progress && progress->SetProgress(static_cast<int64_t>(n), static_cast<int64_t>(n))) {
    *cancelled = true;
    return;
  }
  FinishOffsetTable(file, entry, count, start, offsets, base);
}

// A null-flag block: F int64 offsets (0 for a field without null flags),
// then each flagged field's bytes; with a progress object, asked before each
// field as the column block does.
void WriteNullBlock(CFile* file, OrvBlockEntry* entry, int32_t count, const std::vector<OrvDbField*>& fields,
                    int32_t row, int cells, int64_t base, QyProgress* progress, bool* cancelled) {
  const int64_t start = Position(file);
  const size_t n = fields.size();
  std::vector<int64_t> offsets(n, 0);
  WriteZeros(file, 8 * n);
  for (size_t j = 0; j < n; ++j) {
    if (progress && progress->SetProgress(static_cast<int64_t>(j), static_cast<int64_t>(n))) {
      *cancelled = true;
      return;
    }
    uint8_t* flags = fields[j]->NullFlagsPtr(row);
    if (!flags) continue;
    offsets[j] = Position(file) - base;
    file->Write(flags, static_cast<unsigned>(cells));
  }
  FinishOffsetTable(file, entry, count, start, offsets, base);
}

bool ReadOffsets(CFile* file, const OrvBlockEntry& entry, int64_t base, size_t n, std::vector<int64_t>* offsets) {
  offsets->assign(n, 0);
  SeekAt(file, base, entry.offset);
  return n == 0 || ReadExact(file, offsets->data(), 8 * n);
}

// Whether every field's column, from its offset to the next one (the last
// to the block's end), can hold `cells` cells: a value pool that stores at
// least that many values, or as many fixed-size cells. Checked before memory
// is taken for the records, so that a raised count costs nothing.
bool ColumnsHoldRecords(CFile* file, const std::vector<OrvDbField*>& fields, const std::vector<int64_t>& offsets,
                        int64_t base, int64_t blockEnd, int64_t cells) {
  for (size_t i = 0; i < fields.size(); ++i) {
    const OrvDbField* f = fields[i];
    const int width = f->GetValueSize();
    if (width <= 0) continue;
    const int64_t span = SubOffsets(i + 1 < fields.size() ? offsets[i + 1] : blockEnd, offsets[i]);
    const int kind = f->GetStorageType();
    if (kind == 0 || kind == 30 || kind == 31) {
      SeekAt(file, base, offsets[i]);
      OrvRecordBuffer texts;
      OrvBlobBuffer blobs;
      const int32_t values = kind == 0 ? texts.ReadFrom(file, nullptr, 0, nullptr) : blobs.ReadFrom(file, nullptr, 0);
      if (values < cells) return false;
    } else {
      const int64_t cellBytes = kind == 17 ? 480 : width;
      if (span < 0 || span / cellBytes < cells) return false;
    }
  }
  return true;
}

// A link record: a 16-entry sub-directory (384 bytes) and the blocks of its
// entries; texts flagged 1 are scrambled.
struct LinkPart {
  const std::u16string* text;  // or null for an int32 array
  int32_t value;
  unsigned flags;
};

void WriteLinkRecord(CFile* file, OrvBlockEntry* entry, int count, const std::vector<LinkPart>& parts,
                     int64_t base) {
  const int64_t start = Position(file);
  WriteZeros(file, 384);
  uint8_t sub[384] = {};
  for (size_t i = 0; i < parts.size(); ++i) {
    OrvBlockEntry e;
    if (parts[i].text)
      OrvBlockWriteString(file, &e, parts[i].text, base, parts[i].flags);
    else
      OrvBlockWriteArray(file, &e, &parts[i].value, 4, 1, base, 0);
    e.StoreTo(sub + 24 * i);
  }
  const int64_t end = Position(file);
  SeekTo(file, start);
  file->Write(sub, 384);
  SeekTo(file, end);
  entry->count = count;
  entry->length = 384;
  entry->offset = start - base;
}

bool ReadLinkDirectory(CFile* file, const OrvBlockEntry& entry, int64_t base, OrvBlockEntry* sub) {
  uint8_t bytes[384];
  SeekAt(file, base, entry.offset);
  if (!ReadExact(file, bytes, 384)) return false;
  for (int i = 0; i < 16; ++i) sub[i].LoadFrom(bytes + 24 * i);
  return true;
}

int32_t ReadLinkInt(CFile* file, const OrvBlockEntry& e, int64_t base) {
  int32_t v = 0;
  OrvBlockReadArray(file, &e, &v, 4, 1, base, 0);
  return v;
}

// The mode word and six texts of a link record (scrambled as given); a kept
// mode (sub-entry 7, when the record has it) replaces the mode. Answers the
// kept mode, 0 when there is none.
int32_t ReadLinkTexts(CFile* file, const OrvBlockEntry& entry, const OrvBlockEntry* sub, int64_t base, int32_t* mode,
                      std::u16string* const* texts, const unsigned* scrambled) {
  *mode = ReadLinkInt(file, sub[0], base);
  for (int i = 0; i < 6; ++i) OrvBlockReadString(file, &sub[1 + i], texts[i], base, scrambled[i]);
  int32_t kept = 0;
  if (entry.count > 7) {
    kept = ReadLinkInt(file, sub[7], base);
    if (kept != 0) *mode = kept;
  }
  return kept;
}

}  // namespace

bool OrvDbReadFieldCells(CFile* file, OrvDbField* field, int32_t row, int count, int64_t span) {
  return ReadCells(file, field, row, count, span);
}

void OrvSetFieldProtection(int mode, const char* key) {
  g_protectionMode = mode;
  g_protectionKey = key ? key : "";
}

int OrvFieldProtectionMismatches() { return g_protectionMismatches; }

int OrvDb::SaveBinary(CFile* file, int* code, QyProgress* progress) {
  return SaveBinary(file, code, progress, 0xFFFFFFFFu);
}

int OrvDb::LoadBinary(CFile* file, int* code, QyProgress* progress) {
  return LoadBinary(file, code, progress, 0xFFFFFFFFu);
}

// The link records of a table linked, or kept linkable, to an outside
// source (entries 8 and 9); true when a link is on, so that the table's
// records are not written.
bool OrvDb::SaveLinkDefinitions(CFile* file, OrvBlockEntry* dir, int64_t base) {
  // The kept mode is 0 while the link is on, the link's Mode while it is
  // kept off.
  if (IsDaoLinked() || HasDaoLinkDef()) {
    const int32_t kept = IsDaoLinked() ? 0 : daoLink_.Mode;
    WriteLinkRecord(file, &dir[kEntryDaoLink], 8,
                    {{nullptr, daoLink_.Mode, 0}, {&daoLink_.Title, 0, 0}, {&daoLink_.Path, 0, 0},
                     {&daoLink_.Connect, 0, 1}, {&daoLink_.SQL, 0, 1}, {&daoLink_.TableName, 0, 0},
                     {&daoLink_.QueryName, 0, 0}, {nullptr, kept, 0}},
                    base);
  }
  if (IsAdoLinked() || HasAdoLinkDef()) {
    const int32_t kept = IsAdoLinked() ? 0 : adoLink_.Mode;
    WriteLinkRecord(file, &dir[kEntryAdoLink], 9,
                    {{nullptr, adoLink_.Mode, 0}, {&adoLink_.Connect, 0, 1}, {&adoLink_.User, 0, 1},
                     {&adoLink_.Password, 0, 1}, {&adoLink_.TableName, 0, 0}, {&adoLink_.SQL, 0, 1},
                     {&adoLink_.ProcName, 0, 0}, {nullptr, kept, 0}, {nullptr, adoLink_.Options, 0}},
                    base);
  }
  return IsDaoLinked() || IsAdoLinked();
}

// The parts after the attachments: the font, the script, settings, the
// memo, the XML object, named texts, access rights, key pairs, row states,
// the memory block, the outside source and the record lists.
void OrvDb::SaveTrailingBlocks(CFile* file, OrvBlockEntry* dir, int64_t base, uint32_t mask) {
  FontRecord fontRecord;
  fontRecord.flags = fontFlags;
  fontRecord.wordA = fontWordA;
  fontRecord.wordB = fontWordB;
  fontRecord.font = font;
  uint8_t fontBytes[FontRecord::kSize] = {};
  fontRecord.StoreTo(fontBytes);
  OrvBlockWriteArray(file, &dir[kEntryFont], fontBytes, FontRecord::kSize, 1, base, 0);
  if (mask & kPartScript) WriteEntryHere(file, dir[kEntryScript], base, 1, [&] { WriteScriptBlock(file); });
  if (!GetKeyPairs().empty()) WriteParamsBlock(file, &dir[kEntryParams], base);
  if (!m_memo.empty()) OrvBlockWriteString(file, &dir[kEntryMemo], &m_memo, base, 0);
  if (GetXmlObject()) WriteXmlObjectBlock(file, &dir[kEntryXml], base);
  if (mask & kPartAttachments) WriteNamedTextsBlock(file, &dir[kEntryNamedTexts], base);
  WriteAccessBlock(file, &dir[kEntryAccess], base);
  if (!keyPairs.empty()) {
    std::vector<uint8_t> pairs(KeyPairRecord::kSize * keyPairs.size(), 0);
    size_t at = 0;
    for (const auto& [key, value] : keyPairs) {
      KeyPairRecord{key, value}.StoreTo(pairs.data() + at);
      at += KeyPairRecord::kSize;
    }
    OrvBlockWriteArray(file, &dir[kEntryKeyPairs], pairs.data(), KeyPairRecord::kSize,
                       static_cast<int>(keyPairs.size()), base, 0);
  }
  std::vector<OrvRowStatus> tracked;
  const bool writeTracked = HasRowStates() && externalSource.first == 0 && (mask & kPartRecords);
  if (writeTracked) GiveRowStates(&tracked);
  if (writeTracked || rowStatusValid || externalSource.first != 0) {
    const std::vector<OrvRowStatus>& states = writeTracked ? tracked : rowStatus;
    WriteEntryHere(file, dir[kEntryRowStatus], base, static_cast<int32_t>(states.size()), [&] {
      if (!states.empty()) file->Write(states.data(), static_cast<unsigned>(24 * states.size()));
    });
  }
  if (!memoryBlock.empty()) {
    WriteEntryHere(file, dir[kEntryMemoryBlock], base, 1,
                   [&] { file->Write(memoryBlock.data(), static_cast<unsigned>(memoryBlock.size())); });
  }
  if (externalSource.first != 0) {
    ExternalSourceRecord record;
    record.first = externalSource.first;
    record.valueA = externalSource.valueA;
    record.valueB = externalSource.valueB;
    uint8_t bytes[ExternalSourceRecord::kSize] = {};
    record.StoreTo(bytes);
    OrvBlockWriteArray(file, &dir[kEntryExternalSource], bytes, ExternalSourceRecord::kSize, 1, base, 0);
  }
  if ((mask & kPartSearch) && recordLists.GetCount() > 0)
    WriteEntryHere(file, dir[kEntryRecordLists], base, 1, [&] { recordLists.WriteBlock(file); });
}

int OrvDb::SaveBinary(CFile* file, int* code, QyProgress* progress, uint32_t mask) {
  int localCode = 0;
  if (!code) code = &localCode;
  if (!file) {
    *code = kOrvErrorWriteException;
    return 0;
  }
  if (!OrvWriteEdge(code, kOrvErrorWriteException, [&]() -> int {
    const int64_t base = Position(file);
    OrvBlockHeader container(kOrvKindTable);
    if (!container.WriteTo(file)) {
      *code = kOrvErrorWriteException;
      return 0;
    }
    // The header, written again once its words and directory are known.
    HeaderRecord header;
    header.furtherValue = furtherValue;
    const int64_t headerPosition = Position(file);
    OrvWriteFixedRecord(file, header);
    HeaderRecord& dir = header;

    OrvBlockWriteString(file, &dir.entry[kEntryTitle], &m_title, base, 0);

    // Entry 1: the field definition records through a sub-directory.
    const int fieldCount = GetFieldCount();
    WriteSubDirectory(file, dir.entry[kEntryFields], fieldCount, base, [&](int i, OrvBlockEntry& e) {
      WriteEntryHere(file, e, base, 1, [&] { fields_[i]->Write(file); });
      return true;
    });
    int32_t n = recordCount_;
    if (SaveLinkDefinitions(file, dir.entry, base)) n = 0;
    if (progress) progress->SetText(file->GetFileName().c_str());
    bool cancelled = false;
    if ((mask & kPartRecords) && capacity_ > 0) {
      WriteColumnBlock(file, &dir.entry[kEntryRecords], n, fields_, 0, n + 1, base, progress, &cancelled);
      if (cancelled) {
        *code = kOrvErrorCancelled;
        return 0;
      }
      WriteNullBlock(file, &dir.entry[kEntryRecordNulls], n, fields_, 0, n + 1, base, progress, &cancelled);
      if (cancelled) {
        *code = kOrvErrorCancelled;
        return 0;
      }
    }
    if (mask & kPartSpecial) {
      WriteColumnBlock(file, &dir.entry[kEntrySpecialRows], kOrvSpecialRows, fields_, -1, kOrvSpecialRows, base, nullptr,
                       &cancelled);
      WriteNullBlock(file, &dir.entry[kEntrySpecialNulls], n, fields_, -1, kOrvSpecialRows, base, nullptr, &cancelled);
    }
    if ((mask & kPartRecords) && capacity_ > 0) {
      // Entry 5: the link-index columns of linked fields.
      WriteSubDirectory(file, dir.entry[kEntryLinkIndex], fieldCount, base, [&](int i, OrvBlockEntry& e) {
        const OrvDbField* f = fields_[i];
        if (f->DbLinkStatus == 0 || static_cast<int32_t>(f->linkIndex.size()) < n + 1) return false;
        OrvBlockWriteArray(file, &e, f->linkIndex.data(), 4, n + 1, base, 0);
        return true;
      });
    }
    if ((mask & kPartSelection) && !selection_.empty())
      OrvBlockWriteArray(file, &dir.entry[kEntrySelection], selection_.data(), 4, static_cast<int>(selection_.size()), base, 0);
    // Entry 7: the search options as an XML document of their own.
    if (mask & kPartSearch) WriteEntryHere(file, dir.entry[kEntrySearch], base, 1, [&] { searchOptions.WriteBlock(file); });
    if (mask & kPartAttachments) {
      WriteIdBlobsBlock(file, &dir.entry[kEntryIdBlobs], base);
      WriteNamedBlobsBlock(file, &dir.entry[kEntryNamedBlobs], base);
    }
    SaveTrailingBlocks(file, dir.entry, base, mask);
    header.words = {lockField, dispMode, m_accessFlags, linkedFlag, headerValue};
    header.byteOption = byteOption;
    const int64_t end = Position(file);
    SeekTo(file, headerPosition);
    OrvWriteFixedRecord(file, header);
    SeekTo(file, end);
    return 1;
  }))
    return 0;
  // A table linked to SQL Server that asks for it sends its records there in
  // bulk after the block is complete; a failure fails the save.
  if (recordCount_ > 0 && OrvDbWritesLinkBack(*this)) {
    std::u16string message;
    if (!LinkUpdateBulk(&message)) {
      *code = kOrvErrorBulkUpdate;
      if (progress) progress->SetLabel2F(u"OrvDb::LinkUpdateBulk failed. %s ", message.c_str());
      QyTrace(u"OrvDb::LinkUpdateBulk failed. %s ", message.c_str());
      return 0;
    }
  }
  SetModified(0);
  return 1;
}

int OrvDb::LoadBinary(CFile* file, int* code, QyProgress* progress, uint32_t mask) {
  return LoadBlock(file, code, progress, mask, false);
}

int OrvDb::LoadBlock(CFile* file, int* code, QyProgress* progress, uint32_t mask, bool asShadow) {
  int localCode = 0;
  if (!code) code = &localCode;
  if (!file) {
    *code = kOrvErrorShortRead;
    return 0;
  }
  OrvChangeHookScope silent(0);
  return OrvReadEdge(code, [&]() -> int {
    const int64_t base = Position(file);
    OrvBlockHeader container;
    int headerCode = 0;
    if (!container.ReadFrom(file, &headerCode) || container.GetKind() != kOrvKindTable ||
        container.GetVersion() < OrvBlockHeader::kVersion) {
      // The older table block form is tried from the same position.
      SeekTo(file, base);
      const int result = ReadOlderBlock(file, code, progress, mask);
      // A table read whole answers 0; one kept with what could be read keeps
      // its damage code, as one whose linked source is out of reach keeps 1012.
      if (result && *code != kOrvErrorLinkedSource && *code != kOrvErrorShortRead && *code != kOrvErrorMalformed)
        *code = 0;
      return result;
    }
    uint8_t headerBytes[HeaderRecord::kSize];
    if (!ReadExact(file, headerBytes, HeaderRecord::kSize)) {
      *code = kOrvErrorShortRead;
      return 0;
    }
    HeaderRecord header;
    header.LoadFrom(headerBytes);
    if (header.size != HeaderRecord::kSize) {
      *code = kOrvErrorMalformed;
      return 0;
    }
    const OrvBlockEntry* dir = header.entry;
    const int64_t fileLength = static_cast<int64_t>(file->GetLength());
    // A table cut short, or an entry pointing past the file's end, is refused
    // before anything of it is read.
    for (const OrvBlockEntry& entry : header.entry) {
      if ((entry.offset != 0 || entry.length != 0) && !OrvIsEntryInside(entry, base, static_cast<uint64_t>(fileLength))) {
        *code = kOrvErrorShortRead;
        return 0;
      }
    }
    if (!asShadow) furtherValue = header.furtherValue;
    std::u16string title;
    OrvBlockReadString(file, &dir[kEntryTitle], &title, base, 0);
    const std::u16string wanted = asShadow ? std::u16string() : GetParam(u"_@tmpdbsel@_", u"");
    if (!wanted.empty() && wanted != title) return 0;
    m_title = title;

    // Damage found on the way (a column, a field record or a definition that
    // ends early or does not parse) fails the load with its code.
    int damage = LoadFieldDefinitions(file, dir[kEntryFields], base, fileLength);
    if (damage) {
      *code = damage;
      return 0;
    }
    storedCounter = dir[kEntryRecords].count;
    if (dir[kEntryRecords].count < 0 && (dir[kEntryRecords].offset > 0 || dir[kEntryRecords].length > 0)) {
      *code = kOrvErrorShortRead;  // stored records with a count below zero
      return 0;
    }
    if (dir[kEntryRecords].count >= 0 && !LoadRecordColumns(file, dir, base, fileLength, mask, &damage, progress)) {
      *code = damage;
      return 0;
    }
    if ((mask & kPartSpecial) && dir[kEntrySpecialRows].count > 0) LoadSpecialRows(file, dir, base, &damage);
    if (damage) {
      *code = damage;
      return 0;
    }
    if ((mask & kPartRecords) && (mask & kPartLinkIndex) && dir[kEntryLinkIndex].count > 0 && !fields_.empty())
      LoadLinkIndex(file, dir[kEntryLinkIndex].offset, OrvBlockEntry::kSize, fields_.size(), base);
    if (dir[kEntryDaoLink].count > 0 && dir[kEntryDaoLink].length == 384) LoadDaoLink(file, dir[kEntryDaoLink], base);
    LoadAttachments(file, dir, base, fileLength, mask);
    if (dir[kEntryAdoLink].count > 0 && dir[kEntryAdoLink].length == 384) LoadAdoLink(file, dir[kEntryAdoLink], base);
    LoadTrailingBlocks(file, dir, base, fileLength, mask, asShadow, &damage);
    LoadHeaderWords(headerBytes);
    if (damage) {
      *code = damage;
      return 0;
    }
    // A linked table's records come from its database (over ODBC); when
    // they cannot be fetched the table keeps what was read.
    if ((mask & kPartRecords) && (IsDaoLinked() || IsAdoLinked())) {
      if (!OrvDbLoadLinkedRecords(this, code, progress)) return 0;
    }
    SetModified(0);
    return 1;
  });
}

// The field definition records, replacing the fields the table had. Answers
// 0, or the code of the damage that stopped it: a field table or record
// beyond the block (102) or a record that does not parse (1003).
int OrvDb::LoadFieldDefinitions(CFile* file, const OrvBlockEntry& entry, int64_t base, int64_t fileLength) {
  if (entry.count <= 0) return 0;
  if (!OrvCountFits(entry.length, entry.count, 24)) return kOrvErrorShortRead;
  for (int i = GetFieldCount() - 1; i >= 0; --i) delete fields_[i];
  fields_.clear();
  // The sub-directory is read entry by entry, so that a damaged count costs
  // no memory before its first bad entry.
  const int count = entry.count;
  for (int i = 0; i < count; ++i) {
    uint8_t bytes[24];
    SeekAt(file, base, AddOffsets(entry.offset, 24 * static_cast<int64_t>(i)));
    if (!ReadExact(file, bytes, sizeof bytes)) return kOrvErrorShortRead;
    OrvBlockEntry e;
    e.LoadFrom(bytes);
    if (!OrvIsEntryInside(e, base, static_cast<uint64_t>(fileLength))) return kOrvErrorShortRead;
    SeekAt(file, base, e.offset);
    auto field = std::make_unique<OrvDbField>();
    if (!field->Read(file) || !AttachField(field.release())) return kOrvErrorMalformed;
  }
  return 0;
}

// The record columns and their null flags; 0 when the load stops here.
int OrvDb::LoadRecordColumns(CFile* file, const OrvBlockEntry* dir, int64_t base, int64_t fileLength, uint32_t mask,
                             int* code, QyProgress* progress) {
  const size_t fieldCount = fields_.size();
  const int32_t n = (mask & kPartRecords) ? dir[kEntryRecords].count : 0;
  int64_t bytesPerRecord = 0;
  for (OrvDbField* f : fields_) {
    const int kind = f->GetStorageType();
    // The smallest stored form of a cell (circle displays: the 480-byte record).
    bytesPerRecord += kind == 0 ? 2 : (kind == 30 || kind == 31) ? 4 : kind == 17 ? 480 : f->GetValueSize();
  }
  if (bytesPerRecord < 1) bytesPerRecord = 1;
  // More records than the file, or than the stored columns, can hold: the
  // count was damaged.
  const bool columns = fieldCount > 0 && (dir[kEntryRecords].offset > 0 || dir[kEntryRecords].length > 0);
  if (!OrvCountFits(fileLength, static_cast<int64_t>(n) + 1, bytesPerRecord) ||
      (columns && !OrvCountFits(dir[kEntryRecords].length, static_cast<int64_t>(n) + 1, bytesPerRecord))) {
    *code = kOrvErrorShortRead;
    return 0;
  }
  const bool stored = dir[kEntryRecords].offset > 0 || dir[kEntryRecords].length > 0;
  std::vector<int64_t> offsets;
  const int64_t blockEnd = AddOffsets(dir[kEntryRecords].offset, dir[kEntryRecords].length);
  if (stored) {
    if (!ReadOffsets(file, dir[kEntryRecords], base, fieldCount, &offsets) ||
        !ColumnsHoldRecords(file, fields_, offsets, base, blockEnd, n + 1)) {
      *code = kOrvErrorShortRead;
      return 0;
    }
  }
  if (!EnsureCapacity(n + 1)) {
    *code = kOrvErrorNoMemory;
    return 0;
  }
  recordCount_ = n;
  for (size_t i = 0; stored && i < fieldCount; ++i) {
    SeekAt(file, base, offsets[i]);
    const int64_t span = SubOffsets(i + 1 < fieldCount ? offsets[i + 1] : blockEnd, offsets[i]);
    if (!ReadCells(file, fields_[i], 0, n + 1, span)) {
      *code = kOrvErrorShortRead;
      return 0;
    }
    if (progress && (mask & kPartRecords) &&
        progress->SetProgress(static_cast<int64_t>(i + 1), static_cast<int64_t>(fieldCount))) {
      *code = kOrvErrorCancelled;
      return 0;
    }
  }
  if (dir[kEntryRecordNulls].count >= 0 && dir[kEntryRecordNulls].offset > 0) {
    std::vector<int64_t> offsets;
    if (ReadOffsets(file, dir[kEntryRecordNulls], base, fieldCount, &offsets)) {
      for (size_t i = 0; i < fieldCount; ++i) {
        if (offsets[i] == 0) continue;
        uint8_t* flags = fields_[i]->NullFlagsPtr(0);
        std::vector<uint8_t> scratch(static_cast<size_t>(n) + 1);
        if (!ReadExact(file, flags ? flags : scratch.data(), static_cast<size_t>(n) + 1)) {
          *code = kOrvErrorShortRead;
          return 0;
        }
      }
    } else {
      *code = kOrvErrorShortRead;
      return 0;
    }
  }
  return 1;
}

// The special rows and their null flags.
void OrvDb::LoadSpecialRows(CFile* file, const OrvBlockEntry* dir, int64_t base, int* code) {
  const size_t fieldCount = fields_.size();
  std::vector<int64_t> offsets;
  if (ReadOffsets(file, dir[kEntrySpecialRows], base, fieldCount, &offsets)) {
    const int64_t blockEnd = AddOffsets(dir[kEntrySpecialRows].offset, dir[kEntrySpecialRows].length);
    for (size_t i = 0; i < fieldCount; ++i) {
      SeekAt(file, base, offsets[i]);
      const int64_t span = SubOffsets(i + 1 < fieldCount ? offsets[i + 1] : blockEnd, offsets[i]);
      if (!ReadCells(file, fields_[i], -1, kOrvSpecialRows, span)) *code = kOrvErrorShortRead;
    }
  }
  if (dir[kEntrySpecialNulls].count >= 0 && dir[kEntrySpecialNulls].offset > 0 &&
      ReadOffsets(file, dir[kEntrySpecialNulls], base, fieldCount, &offsets)) {
    for (size_t i = 0; i < fieldCount; ++i) {
      if (offsets[i] == 0) continue;
      uint8_t* flags = fields_[i]->NullFlagsPtr(-1);
      uint8_t scratch[kOrvSpecialRows];
      if (!ReadExact(file, flags ? flags : scratch, kOrvSpecialRows)) *code = kOrvErrorShortRead;
    }
  }
}

// The link-index columns: `columns` directory entries (of the 24-byte or
// the older 16-byte form) from `offset`, each naming one field's column; a
// column gives at most its own count of values, and no more than the rows.
void OrvDb::LoadLinkIndex(CFile* file, int64_t offset, int entrySize, size_t columns, int64_t base) {
  columns = std::min(columns, fields_.size());
  std::vector<uint8_t> bytes(static_cast<size_t>(entrySize) * columns);
  SeekAt(file, base, offset);
  if (!ReadExact(file, bytes.data(), bytes.size())) return;
  for (size_t i = 0; i < columns; ++i) {
    OrvBlockEntry e;
    if (entrySize == OrvBlockEntry16::kSize) {
      OrvBlockEntry16 older;
      older.LoadFrom(bytes.data() + OrvBlockEntry16::kSize * i);
      OrvBlockEntryFrom16(older, &e);
    } else {
      e.LoadFrom(bytes.data() + OrvBlockEntry::kSize * i);
    }
    if (e.count <= 0) continue;
    OrvDbField* f = fields_[i];
    f->linkIndex.assign(static_cast<size_t>(capacity_), 0);
    SeekAt(file, base, e.offset);
    const size_t values = std::min<size_t>(static_cast<size_t>(recordCount_) + 1, static_cast<size_t>(e.count));
    ReadExact(file, f->linkIndex.data(), 4 * values);
  }
}

// The DAO link record.
void OrvDb::LoadDaoLink(CFile* file, const OrvBlockEntry& entry, int64_t base) {
  OrvBlockEntry sub[16];
  if (!ReadLinkDirectory(file, entry, base, sub)) return;
  OrvDaoLink link;
  std::u16string* texts[6] = {&link.Title, &link.Path, &link.Connect, &link.SQL, &link.TableName, &link.QueryName};
  const unsigned scrambled[6] = {0, 0, 1, 1, 0, 0};
  const int32_t kept = ReadLinkTexts(file, entry, sub, base, &link.Mode, texts, scrambled);
  SetDaoLink(link, kept == 0, 1);
}

// Selection, search options, the object's attachments, display font,
// script, parameters, memo, XML object and named texts.
void OrvDb::LoadAttachments(CFile* file, const OrvBlockEntry* dir, int64_t base, int64_t fileLength, uint32_t mask) {
  if ((mask & kPartSelection) && dir[kEntrySelection].count > 0 && OrvCountFits(fileLength, dir[kEntrySelection].count, 4)) {
    std::vector<int32_t> selection(dir[kEntrySelection].count);
    if (OrvBlockReadArray(file, &dir[kEntrySelection], selection.data(), 4, dir[kEntrySelection].count, base, 0)) {
      selection_ = selection;
      ++selectionGeneration_;
    }
  }
  if ((mask & kPartSearch) && dir[kEntrySearch].count > 0 && dir[kEntrySearch].length >= 0) {
    SeekAt(file, base, dir[kEntrySearch].offset);
    searchOptions.ReadBlock(file, static_cast<uint64_t>(dir[kEntrySearch].length));
  }
  if (mask & kPartAttachments) {
    if (dir[kEntryIdBlobs].count > 0) ReadIdBlobsBlock(file, &dir[kEntryIdBlobs], base);
    if (dir[kEntryNamedBlobs].count > 0) ReadNamedBlobsBlock(file, &dir[kEntryNamedBlobs], base);
    if (dir[kEntryFont].length == FontRecord::kSize) {
      uint8_t bytes[FontRecord::kSize];
      if (OrvBlockReadArray(file, &dir[kEntryFont], bytes, FontRecord::kSize, 1, base, 0)) {
        FontRecord record;
        record.LoadFrom(bytes);
        if (record.size == FontRecord::kSize && record.font.lfHeight != 0) {
          font = record.font;
          fontFlags = record.flags & 1;
          fontWordA = record.wordA;
          fontWordB = record.wordB;
        }
      }
    }
  }
  if ((mask & kPartScript) && dir[kEntryScript].count > 0) {
    SeekAt(file, base, dir[kEntryScript].offset);
    ReadScriptBlock(file, nullptr, nullptr, 0);
  }
  if (mask & kPartAttachments) {
    if (dir[kEntryParams].count > 0) ReadParamsBlock(file, &dir[kEntryParams], base);
    if (dir[kEntryMemo].count > 0) OrvBlockReadString(file, &dir[kEntryMemo], &m_memo, base, 0);
    if (dir[kEntryXml].count > 0) ReadXmlObjectBlock(file, &dir[kEntryXml], base);
    if (dir[kEntryNamedTexts].count > 0) ReadNamedTextsBlock(file, &dir[kEntryNamedTexts], base);
  }
}

// The ADO link record.
void OrvDb::LoadAdoLink(CFile* file, const OrvBlockEntry& entry, int64_t base) {
  OrvBlockEntry sub[16];
  if (!ReadLinkDirectory(file, entry, base, sub)) return;
  OrvAdoLink link;
  std::u16string* texts[6] = {&link.Connect, &link.User, &link.Password, &link.TableName, &link.SQL, &link.ProcName};
  const unsigned scrambled[6] = {1, 1, 1, 0, 1, 0};
  const int32_t kept = ReadLinkTexts(file, entry, sub, base, &link.Mode, texts, scrambled);
  if (entry.count > 8) link.Options = ReadLinkInt(file, sub[8], base);
  SetAdoLink(link, kept == 0, 1);
}

// The words of the table header.
void OrvDb::LoadHeaderWords(const uint8_t* bytes) {
  HeaderRecord header;
  header.LoadFrom(bytes);
  lockField = header.words.lockField;
  m_accessFlags = header.words.accessFlags;
  linkedFlag = header.words.linkedFlag;
  dispMode = header.words.dispMode;
  headerValue = header.words.headerValue > 0 ? header.words.headerValue : 100;
  byteOption = static_cast<uint8_t>(header.byteOption);
}

// Access block, row status, key pairs, memory block, external source and
// record lists; only the access block when accessOnly.
void OrvDb::LoadTrailingBlocks(CFile* file, const OrvBlockEntry* dir, int64_t base, int64_t fileLength, uint32_t mask,
                               bool accessOnly, int* code) {
  if (dir[kEntryAccess].count > 0) ReadAccessBlock(file, &dir[kEntryAccess], base);
  if (accessOnly) return;
  const OrvBlockEntry& status = dir[kEntryRowStatus];
  if (status.count > 0 && status.length / 24 == status.count && OrvCountFits(fileLength, status.length, 1)) {
    rowStatus.assign(static_cast<size_t>(dir[kEntryRowStatus].count), OrvRowStatus());
    SeekAt(file, base, dir[kEntryRowStatus].offset);
    rowStatusValid = ReadExact(file, rowStatus.data(), 24 * rowStatus.size());
  }
  if (dir[kEntryKeyPairs].count > 0) {
    SeekAt(file, base, dir[kEntryKeyPairs].offset);
    for (int32_t i = 0; i < dir[kEntryKeyPairs].count; ++i) {
      KeyPairRecord pair;
      if (!OrvReadFixedRecord(file, &pair)) break;
      keyPairs[pair.key] = pair.value;
    }
  }
  if (dir[kEntryMemoryBlock].count > 0 && OrvCountFits(fileLength, dir[kEntryMemoryBlock].length, 1)) {
    memoryBlock.assign(static_cast<size_t>(dir[kEntryMemoryBlock].length), 0);
    SeekAt(file, base, dir[kEntryMemoryBlock].offset);
    size_t got = memoryBlock.empty() ? 0 : file->Read(memoryBlock.data(), static_cast<unsigned>(memoryBlock.size()));
    memoryBlock.resize(got);
  }
  if (dir[kEntryExternalSource].count > 0) {
    ExternalSourceRecord record;
    SeekAt(file, base, dir[kEntryExternalSource].offset);
    if (OrvReadFixedRecord(file, &record) && record.size == ExternalSourceRecord::kSize) {
      externalSource.first = record.first;
      externalSource.valueA = record.valueA;
      externalSource.valueB = record.valueB;
      if (externalSource.first != 0) rowStatusValid = false;
    }
  }
  if ((mask & kPartSearch) && dir[kEntryRecordLists].count > 0) {
    SeekAt(file, base, dir[kEntryRecordLists].offset);
    recordLists.ReadBlock(file, code);
  }
  // A complete row-state table (one entry per record and the template
  // row's) of a table with no external source makes the table tracked.
  if ((mask & kPartRecords) && rowStatusValid && externalSource.first == 0 &&
      rowStatus.size() == static_cast<size_t>(recordCount_) + 1)
    TakeRowStates();
}

// The row states of the row-status block: entries of a state byte, a 32-bit
// word, a 32-bit time, a 32-bit word and a 64-bit serial, little-endian.
void OrvDb::TakeRowStates() {
  rowStates_.assign(rowStatus.size(), OrvDbRowState());
  uint64_t serial = 0;
  for (size_t r = 0; r < rowStatus.size(); ++r) {
    const uint8_t* b = rowStatus[r].bytes;
    OrvDbRowState& row = rowStates_[r];
    row.State = b[0];
    std::memcpy(&row.Reserved1, b + 4, 4);
    std::memcpy(&row.Time, b + 8, 4);
    std::memcpy(&row.Reserved2, b + 12, 4);
    std::memcpy(&row.Serial, b + 16, 8);
    serial = std::max(serial, row.Serial);
  }
  rowSerial_ = std::max(rowSerial_, serial + 1);
  trackedRows_ = 1;
  rowStatus.clear();
  rowStatusValid = false;
}

void OrvDb::GiveRowStates(std::vector<OrvRowStatus>* out) const {
  const size_t n = std::min(rowStates_.size(), static_cast<size_t>(std::max(recordCount_, 0)) + 1);
  out->assign(n, OrvRowStatus());
  for (size_t r = 0; r < n; ++r) {
    uint8_t* b = (*out)[r].bytes;
    const OrvDbRowState& row = rowStates_[r];
    b[0] = row.State;
    std::memcpy(b + 4, &row.Reserved1, 4);
    std::memcpy(b + 8, &row.Time, 4);
    std::memcpy(b + 12, &row.Reserved2, 4);
    std::memcpy(b + 16, &row.Serial, 8);
  }
}
