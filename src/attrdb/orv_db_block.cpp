// The block form of a table: a container header of kind 3, the 1636-byte
// table header with its 64-entry directory, and the blocks it points to
// (title, field definition records, record and special-row columns with
// their null flags, link-index columns, selection, object attachments,
// display font, parameters, memo, access block, key-pair map and the memory
// block). A part mask selects the optional parts.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_block_cells.h"
#include "attrdb/orv_db_field.h"
#include "core/orv_error_codes.h"
#include "core/orv_symbol_record_forms.h"
#include "core/orv_block_header.h"
#include "core/orv_block_io.h"
#include "core/orv_change_hook.h"
#include "foundation/qy_progress.h"
#include "foundation/qy_trace.h"
#include "platform/plat_exception.h"
#include "platform/plat_file.h"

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

constexpr int32_t kHeaderSize = 1636;
constexpr int kDirectory = 100;
constexpr int kEntries = 64;
constexpr int kFontRecordSize = 236;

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

bool ReadExact(CFile* file, void* buffer, size_t count) {
  return count == 0 || file->Read(buffer, static_cast<unsigned>(count)) == count;
}

struct Directory {
  OrvBlockEntry entry[kEntries];
  void StoreTo(uint8_t* header) const {
    for (int i = 0; i < kEntries; ++i) entry[i].StoreTo(header + kDirectory + 24 * i);
  }
  void LoadFrom(const uint8_t* header) {
    for (int i = 0; i < kEntries; ++i) entry[i].LoadFrom(header + kDirectory + 24 * i);
  }
};

// Circle-display cells: the 1528-byte cells of earlier writers, recognised by
// a size word 1528 among the first 1024 cells, or the compact 480-byte disk
// records (size word, compact pen, compact brush, the double, the 32-bit
// value and the last 16 bytes).
// The column's byte span (to the next field's column), when known, tells the
// two forms apart also when the first 1024 cells are empty.
bool ReadCircleCells(CFile* file, uint8_t* cells, int count, int64_t span) {
  constexpr int kCell = 1528, kDisk = 480;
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
    OrvExpandPenRecord(disk + 4, cell + 4);
    OrvExpandPolBrushRecord(disk + 264, cell + 4 + kOrvPenRecordSize);
    std::memcpy(cell + 1500, disk + 452, 8);
    std::memcpy(cell + 1508, disk + 460, 4);
    std::memcpy(cell + kCell - 16, disk + 464, 16);
  }
  return true;
}

// Circle-display cells as their 480-byte disk records.
void WriteCircleCells(CFile* file, const uint8_t* cells, int count) {
  constexpr int kCell = 1528, kDisk = 480;
  std::vector<uint8_t> disk(static_cast<size_t>(kDisk) * count, 0);
  for (int i = 0; i < count; ++i) {
    const uint8_t* cell = cells + static_cast<size_t>(i) * kCell;
    uint8_t* out = disk.data() + static_cast<size_t>(i) * kDisk;
    int32_t size;
    std::memcpy(&size, cell, 4);
    const int32_t stored = size == kCell ? kDisk : 0;
    std::memcpy(out, &stored, 4);
    OrvCompactPenRecord(cell + 4, out + 4);
    OrvCompactPolBrushRecord(cell + 4 + kOrvPenRecordSize, out + 264);
    std::memcpy(out + 452, cell + 1500, 8);
    std::memcpy(out + 460, cell + 1508, 4);
    std::memcpy(out + 464, cell + kCell - 16, 16);
  }
  file->Write(disk.data(), static_cast<unsigned>(disk.size()));
}

// Writes one field's cells from `row` (count cells, contiguous in storage).
void WriteCells(CFile* file, OrvDbField* f, int32_t row, int count) {
  const int width = f->GetValueSize();
  if (width <= 0 || count <= 0) return;
  uint8_t* cells = f->CellWordPtr(row);
  const int kind = f->GetStorageType();
  if (kind == 0) {
    std::vector<uint32_t> offsets(count);
    std::memcpy(offsets.data(), cells, 4 * static_cast<size_t>(count));
    OrvRecordBuffer empty;
    OrvRecordBuffer* pool = f->GetTextStore() ? f->GetTextStore() : &empty;
    pool->WriteTo(file, offsets.data(), count, ProtectionKey(f, true));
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
    return read == count;
  }
  if (kind == 17) return ReadCircleCells(file, cells, count, span);
  return ReadExact(file, cells, static_cast<size_t>(width) * count);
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
    WriteCells(file, fields[j], row, cells);
  }
  const int64_t end = Position(file);
  SeekTo(file, start);
  if (n) file->Write(offsets.data(), static_cast<unsigned>(8 * n));
  SeekTo(file, end);
  entry->count = count;
  entry->length = end - start;
  entry->offset = start - base;
}

void WriteNullBlock(CFile* file, OrvBlockEntry* entry, int32_t count, const std::vector<OrvDbField*>& fields,
                    int32_t row, int cells, int64_t base) {
  const int64_t start = Position(file);
  const size_t n = fields.size();
  std::vector<int64_t> offsets(n, 0);
  WriteZeros(file, 8 * n);
  for (size_t j = 0; j < n; ++j) {
    uint8_t* flags = fields[j]->NullFlagsPtr(row);
    if (!flags) continue;
    offsets[j] = Position(file) - base;
    file->Write(flags, static_cast<unsigned>(cells));
  }
  const int64_t end = Position(file);
  SeekTo(file, start);
  if (n) file->Write(offsets.data(), static_cast<unsigned>(8 * n));
  SeekTo(file, end);
  entry->count = count;
  entry->length = end - start;
  entry->offset = start - base;
}

bool ReadOffsets(CFile* file, const OrvBlockEntry& entry, int64_t base, size_t n, std::vector<int64_t>* offsets) {
  offsets->assign(n, 0);
  SeekAt(file, base, entry.offset);
  return n == 0 || ReadExact(file, offsets->data(), 8 * n);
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

int OrvDb::SaveBinary(CFile* file, int* code, QyProgress* progress, uint32_t mask) {
  int localCode = 0;
  if (!code) code = &localCode;
  if (!file) {
    *code = kOrvErrorWriteException;
    return 0;
  }
  try {
    const int64_t base = Position(file);
    OrvBlockHeader container(kOrvKindTable);
    if (!container.WriteTo(file)) {
      *code = kOrvErrorWriteException;
      return 0;
    }
    uint8_t header[kHeaderSize] = {};
    std::memcpy(header, &kHeaderSize, 4);
    header[37] = static_cast<uint8_t>(furtherValue);
    const int64_t headerPosition = Position(file);
    file->Write(header, kHeaderSize);
    Directory dir;

    OrvBlockWriteString(file, &dir.entry[0], &m_title, base, 0);

    // Entry 1: the field definition records through a sub-directory.
    const int fieldCount = GetFieldCount();
    {
      const int64_t start = Position(file);
      std::vector<uint8_t> sub(24 * static_cast<size_t>(fieldCount), 0);
      WriteZeros(file, sub.size());
      for (int i = 0; i < fieldCount; ++i) {
        OrvBlockEntry e;
        const int64_t fieldStart = Position(file);
        fields_[i]->Write(file);
        e.count = 1;
        e.offset = fieldStart - base;
        e.length = Position(file) - fieldStart;
        e.StoreTo(sub.data() + 24 * i);
      }
      const int64_t end = Position(file);
      SeekTo(file, start);
      if (!sub.empty()) file->Write(sub.data(), static_cast<unsigned>(sub.size()));
      SeekTo(file, end);
      dir.entry[1].count = fieldCount;
      dir.entry[1].length = end - start;
      dir.entry[1].offset = start - base;
    }
    int32_t n = recordCount_;
    // The records of a linked table live in its external source. The kept
    // mode is 0 while the link is on, the link's Mode while it is kept off.
    if (IsDaoLinked() || HasDaoLinkDef()) {
      const int32_t kept = IsDaoLinked() ? 0 : daoLink_.Mode;
      WriteLinkRecord(file, &dir.entry[4], 8,
                      {{nullptr, daoLink_.Mode, 0}, {&daoLink_.Title, 0, 0}, {&daoLink_.Path, 0, 0},
                       {&daoLink_.Connect, 0, 1}, {&daoLink_.SQL, 0, 1}, {&daoLink_.TableName, 0, 0},
                       {&daoLink_.QueryName, 0, 0}, {nullptr, kept, 0}},
                      base);
      if (IsDaoLinked()) n = 0;
    }
    if (IsAdoLinked() || HasAdoLinkDef()) {
      const int32_t kept = IsAdoLinked() ? 0 : adoLink_.Mode;
      WriteLinkRecord(file, &dir.entry[13], 9,
                      {{nullptr, adoLink_.Mode, 0}, {&adoLink_.Connect, 0, 1}, {&adoLink_.User, 0, 1},
                       {&adoLink_.Password, 0, 1}, {&adoLink_.TableName, 0, 0}, {&adoLink_.SQL, 0, 1},
                       {&adoLink_.ProcName, 0, 0}, {nullptr, kept, 0}, {nullptr, adoLink_.Options, 0}},
                      base);
      if (IsAdoLinked()) n = 0;
    }
    if (progress) progress->SetText(GetPathName().c_str());
    bool cancelled = false;
    if ((mask & kPartRecords) && capacity_ > 0) {
      WriteColumnBlock(file, &dir.entry[2], n, fields_, 0, n + 1, base, progress, &cancelled);
      if (cancelled) {
        *code = kOrvErrorCancelled;
        return 0;
      }
      WriteNullBlock(file, &dir.entry[21], n, fields_, 0, n + 1, base);
    }
    if (mask & kPartSpecial) {
      WriteColumnBlock(file, &dir.entry[3], kOrvSpecialRows, fields_, -1, kOrvSpecialRows, base, nullptr,
                       &cancelled);
      WriteNullBlock(file, &dir.entry[22], n, fields_, -1, kOrvSpecialRows, base);
    }
    if ((mask & kPartRecords) && capacity_ > 0) {
      // Entry 5: the link-index columns of linked fields.
      const int64_t start = Position(file);
      std::vector<uint8_t> sub(24 * static_cast<size_t>(fieldCount), 0);
      WriteZeros(file, sub.size());
      int written = 0;
      for (int i = 0; i < fieldCount; ++i) {
        OrvDbField* f = fields_[i];
        if (f->DbLinkStatus == 0 || static_cast<int32_t>(f->linkIndex.size()) < n + 1) continue;
        OrvBlockEntry e;
        OrvBlockWriteArray(file, &e, f->linkIndex.data(), 4, n + 1, base, 0);
        e.StoreTo(sub.data() + 24 * i);
        ++written;
      }
      const int64_t end = Position(file);
      SeekTo(file, start);
      if (!sub.empty()) file->Write(sub.data(), static_cast<unsigned>(sub.size()));
      SeekTo(file, end);
      dir.entry[5].count = written;
      dir.entry[5].length = end - start;
      dir.entry[5].offset = start - base;
    }
    if ((mask & kPartSelection) && !selection_.empty())
      OrvBlockWriteArray(file, &dir.entry[6], selection_.data(), 4, static_cast<int>(selection_.size()), base, 0);
    if (mask & kPartAttachments) {
      WriteIdBlobsBlock(file, &dir.entry[8], base);
      WriteNamedBlobsBlock(file, &dir.entry[9], base);
    }
    if (mask & kPartSearch) {
      // Entry 7: the search options as an XML document of their own.
      const int64_t start = Position(file);
      searchOptions.WriteBlock(file);
      dir.entry[7].count = 1;
      dir.entry[7].length = Position(file) - start;
      dir.entry[7].offset = start - base;
    }
    uint8_t fontRecord[kFontRecordSize] = {};
    std::memcpy(fontRecord, &kFontRecordSize, 4);
    std::memcpy(fontRecord + 4, &fontFlags, 4);
    std::memcpy(fontRecord + 8, &fontWordA, 4);
    std::memcpy(fontRecord + 12, &fontWordB, 4);
    std::memcpy(fontRecord + 16, &font, sizeof font);
    OrvBlockWriteArray(file, &dir.entry[10], fontRecord, kFontRecordSize, 1, base, 0);
    if (mask & kPartScript) {
      const int64_t start = Position(file);
      WriteScriptBlock(file);
      dir.entry[11].count = 1;
      dir.entry[11].length = Position(file) - start;
      dir.entry[11].offset = start - base;
    }
    if (!GetKeyPairs().empty()) WriteParamsBlock(file, &dir.entry[12], base);
    if (!m_memo.empty()) OrvBlockWriteString(file, &dir.entry[14], &m_memo, base, 0);
    if (GetXmlObject()) WriteXmlObjectBlock(file, &dir.entry[15], base);
    if (mask & kPartAttachments) WriteNamedTextsBlock(file, &dir.entry[16], base);
    WriteAccessBlock(file, &dir.entry[17], base);
    if (!keyPairs.empty()) {
      std::vector<uint8_t> pairs;
      for (const auto& [key, value] : keyPairs) {
        uint8_t pair[16] = {};
        std::memcpy(pair, &key, 8);
        std::memcpy(pair + 8, &value, 4);
        pairs.insert(pairs.end(), pair, pair + 16);
      }
      OrvBlockWriteArray(file, &dir.entry[19], pairs.data(), 16, static_cast<int>(keyPairs.size()), base, 0);
    }
    if (rowStatusValid || externalSource.first != 0) {
      const int64_t start = Position(file);
      if (!rowStatus.empty())
        file->Write(rowStatus.data(), static_cast<unsigned>(24 * rowStatus.size()));
      dir.entry[18].count = static_cast<int32_t>(rowStatus.size());
      dir.entry[18].length = 24 * static_cast<int64_t>(rowStatus.size());
      dir.entry[18].offset = start - base;
    }
    if (!memoryBlock.empty()) {
      const int64_t start = Position(file);
      file->Write(memoryBlock.data(), static_cast<unsigned>(memoryBlock.size()));
      dir.entry[20].count = 1;
      dir.entry[20].length = static_cast<int64_t>(memoryBlock.size());
      dir.entry[20].offset = start - base;
    }
    if (externalSource.first != 0) {
      uint8_t record[288] = {};
      const int32_t size = 288;
      std::memcpy(record, &size, 4);
      std::memcpy(record + 4, &externalSource.first, 4);
      std::memcpy(record + 16, &externalSource.valueA, 8);
      std::memcpy(record + 24, &externalSource.valueB, 8);
      OrvBlockWriteArray(file, &dir.entry[23], record, 288, 1, base, 0);
    }
    if ((mask & kPartSearch) && recordLists.GetCount() > 0) {
      const int64_t start = Position(file);
      recordLists.WriteBlock(file);
      dir.entry[24].count = 1;
      dir.entry[24].length = Position(file) - start;
      dir.entry[24].offset = start - base;
    }
    std::memcpy(header + 16, &lockField, 4);
    std::memcpy(header + 20, &dispMode, 4);
    std::memcpy(header + 24, &m_accessFlags, 4);
    std::memcpy(header + 28, &linkedFlag, 4);
    std::memcpy(header + 32, &headerValue, 4);
    header[36] = byteOption;
    dir.StoreTo(header);
    const int64_t end = Position(file);
    SeekTo(file, headerPosition);
    file->Write(header, kHeaderSize);
    SeekTo(file, end);
  } catch (const CException&) {
    *code = kOrvErrorWriteException;
    return 0;
  }
  // A table linked to SQL Server that asks for it sends its records there in
  // bulk after the block is complete; a failure fails the save.
  if (IsAdoLinked() && recordCount_ > 0 && adoLink_.Connect.find(u"{SQL Server}") != std::u16string::npos &&
      (adoLink_.Options & 2)) {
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
  int localCode = 0;
  if (!code) code = &localCode;
  if (!file) {
    *code = kOrvErrorShortRead;
    return 0;
  }
  OrvChangeHookScope silent(0);
  try {
    const int64_t base = Position(file);
    OrvBlockHeader container;
    int headerCode = 0;
    if (!container.ReadFrom(file, &headerCode) || container.GetKind() != kOrvKindTable ||
        container.GetVersion() < OrvBlockHeader::kVersion) {
      // The older table block form is tried from the same position.
      SeekTo(file, base);
      const int result = ReadOlderBlock(file, code, progress, mask);
      if (result) *code = 0;
      return result;
    }
    uint8_t header[kHeaderSize];
    if (!ReadExact(file, header, kHeaderSize)) {
      *code = kOrvErrorShortRead;
      return 0;
    }
    int32_t size;
    std::memcpy(&size, header, 4);
    if (size != kHeaderSize) {
      *code = kOrvErrorMalformed;
      return 0;
    }
    Directory dir;
    dir.LoadFrom(header);
    furtherValue = header[37];
    // Counts that the file cannot hold are refused before anything is
    // allocated for them.
    const int64_t fileLength = static_cast<int64_t>(file->GetLength());
    auto fits = [&](int64_t count, int64_t bytesEach) { return count >= 0 && count <= fileLength / bytesEach; };
    std::u16string title;
    OrvBlockReadString(file, &dir.entry[0], &title, base, 0);
    const std::u16string wanted = GetParam(u"_@tmpdbsel@_", u"");
    if (!wanted.empty() && wanted != title) return 0;
    m_title = title;

    // Entry 1: field definitions.
    if (dir.entry[1].count > 0 && fits(dir.entry[1].count, 24)) {
      for (int i = GetFieldCount() - 1; i >= 0; --i) delete fields_[i];
      fields_.clear();
      const int count = dir.entry[1].count;
      std::vector<uint8_t> sub(24 * static_cast<size_t>(count));
      SeekAt(file, base, dir.entry[1].offset);
      if (ReadExact(file, sub.data(), sub.size())) {
        for (int i = 0; i < count; ++i) {
          OrvBlockEntry e;
          e.LoadFrom(sub.data() + 24 * i);
          SeekAt(file, base, e.offset);
          auto field = std::make_unique<OrvDbField>();
          if (!field->Read(file)) break;
          if (!AttachField(field.release())) break;
        }
      }
    }
    storedCounter = dir.entry[2].count;
    const size_t fieldCount = fields_.size();
    if (dir.entry[2].count >= 0) {
      const int32_t n = (mask & kPartRecords) ? dir.entry[2].count : 0;
      int64_t bytesPerRecord = 0;
      for (OrvDbField* f : fields_) {
        const int kind = f->GetStorageType();
        // The smallest stored form of a cell (circle displays: the 480-byte record).
        bytesPerRecord += kind == 0 ? 2 : (kind == 30 || kind == 31) ? 4 : kind == 17 ? 480 : f->GetValueSize();
      }
      if (bytesPerRecord < 1) bytesPerRecord = 1;
      if (!fits(static_cast<int64_t>(n) + 1, bytesPerRecord) || !EnsureCapacity(n + 1)) {
        *code = kOrvErrorNoMemory;
        return 0;
      }
      recordCount_ = n;
      if (dir.entry[2].offset > 0 || dir.entry[2].length > 0) {
        std::vector<int64_t> offsets;
        if (ReadOffsets(file, dir.entry[2], base, fieldCount, &offsets)) {
          const int64_t blockEnd = AddOffsets(dir.entry[2].offset, dir.entry[2].length);
          for (size_t i = 0; i < fieldCount; ++i) {
            SeekAt(file, base, offsets[i]);
            const int64_t span = SubOffsets(i + 1 < fieldCount ? offsets[i + 1] : blockEnd, offsets[i]);
            if (!ReadCells(file, fields_[i], 0, n + 1, span)) *code = kOrvErrorShortRead;
            if (progress && (mask & kPartRecords) &&
                progress->SetProgress(static_cast<int64_t>(i + 1), static_cast<int64_t>(fieldCount))) {
              *code = kOrvErrorCancelled;
              return 0;
            }
          }
        } else {
          *code = kOrvErrorShortRead;
        }
      }
      if (dir.entry[21].count >= 0 && dir.entry[21].offset > 0) {
        std::vector<int64_t> offsets;
        if (ReadOffsets(file, dir.entry[21], base, fieldCount, &offsets)) {
          for (size_t i = 0; i < fieldCount; ++i) {
            if (offsets[i] == 0) continue;
            uint8_t* flags = fields_[i]->NullFlagsPtr(0);
            std::vector<uint8_t> scratch(static_cast<size_t>(n) + 1);
            if (!ReadExact(file, flags ? flags : scratch.data(), static_cast<size_t>(n) + 1)) *code = kOrvErrorShortRead;
          }
        }
      }
    }
    if ((mask & kPartSpecial) && dir.entry[3].count > 0) {
      std::vector<int64_t> offsets;
      if (ReadOffsets(file, dir.entry[3], base, fieldCount, &offsets)) {
        const int64_t blockEnd = AddOffsets(dir.entry[3].offset, dir.entry[3].length);
        for (size_t i = 0; i < fieldCount; ++i) {
          SeekAt(file, base, offsets[i]);
          const int64_t span = SubOffsets(i + 1 < fieldCount ? offsets[i + 1] : blockEnd, offsets[i]);
          if (!ReadCells(file, fields_[i], -1, kOrvSpecialRows, span)) *code = kOrvErrorShortRead;
        }
      }
      if (dir.entry[22].count >= 0 && dir.entry[22].offset > 0 &&
          ReadOffsets(file, dir.entry[22], base, fieldCount, &offsets)) {
        for (size_t i = 0; i < fieldCount; ++i) {
          if (offsets[i] == 0) continue;
          uint8_t* flags = fields_[i]->NullFlagsPtr(-1);
          uint8_t scratch[kOrvSpecialRows];
          if (!ReadExact(file, flags ? flags : scratch, kOrvSpecialRows)) *code = kOrvErrorShortRead;
        }
      }
    }
    if ((mask & kPartRecords) && (mask & kPartLinkIndex) && dir.entry[5].count > 0 && fieldCount > 0) {
      std::vector<uint8_t> bytes(24 * fieldCount);
      SeekAt(file, base, dir.entry[5].offset);
      if (ReadExact(file, bytes.data(), bytes.size())) {
        for (size_t i = 0; i < fieldCount; ++i) {
          OrvBlockEntry e;
          e.LoadFrom(bytes.data() + 24 * i);
          if (e.count <= 0) continue;
          OrvDbField* f = fields_[i];
          f->linkIndex.assign(static_cast<size_t>(capacity_), 0);
          SeekAt(file, base, e.offset);
          const size_t values = std::min<size_t>(static_cast<size_t>(recordCount_) + 1, static_cast<size_t>(e.count));
          ReadExact(file, f->linkIndex.data(), 4 * values);
        }
      }
    }
    OrvBlockEntry sub[16];
    if (dir.entry[4].count > 0 && dir.entry[4].length == 384 && ReadLinkDirectory(file, dir.entry[4], base, sub)) {
      OrvDaoLink link;
      link.Mode = ReadLinkInt(file, sub[0], base);
      std::u16string* texts[6] = {&link.Title, &link.Path, &link.Connect, &link.SQL, &link.TableName, &link.QueryName};
      const unsigned scrambled[6] = {0, 0, 1, 1, 0, 0};
      for (int i = 0; i < 6; ++i) OrvBlockReadString(file, &sub[1 + i], texts[i], base, scrambled[i]);
      int32_t kept = 0;
      if (dir.entry[4].count > 7) {
        kept = ReadLinkInt(file, sub[7], base);
        if (kept != 0) link.Mode = kept;
      }
      SetDaoLink(link, kept == 0, 1);
    }
    if ((mask & kPartSelection) && dir.entry[6].count > 0 && fits(dir.entry[6].count, 4)) {
      std::vector<int32_t> selection(dir.entry[6].count);
      if (OrvBlockReadArray(file, &dir.entry[6], selection.data(), 4, dir.entry[6].count, base, 0)) {
        selection_ = selection;
        ++selectionGeneration_;
      }
    }
    if ((mask & kPartSearch) && dir.entry[7].count > 0 && dir.entry[7].length >= 0) {
      SeekAt(file, base, dir.entry[7].offset);
      searchOptions.ReadBlock(file, static_cast<uint64_t>(dir.entry[7].length));
    }
    if (mask & kPartAttachments) {
      if (dir.entry[8].count > 0) ReadIdBlobsBlock(file, &dir.entry[8], base);
      if (dir.entry[9].count > 0) ReadNamedBlobsBlock(file, &dir.entry[9], base);
      if (dir.entry[10].length == kFontRecordSize) {
        uint8_t record[kFontRecordSize];
        if (OrvBlockReadArray(file, &dir.entry[10], record, kFontRecordSize, 1, base, 0)) {
          int32_t recordSize, height;
          std::memcpy(&recordSize, record, 4);
          std::memcpy(&height, record + 16, 4);
          if (recordSize == kFontRecordSize && height != 0) {
            std::memcpy(&font, record + 16, sizeof font);
            int32_t flags;
            std::memcpy(&flags, record + 4, 4);
            fontFlags = flags & 1;
            std::memcpy(&fontWordA, record + 8, 4);
            std::memcpy(&fontWordB, record + 12, 4);
          }
        }
      }
    }
    if ((mask & kPartScript) && dir.entry[11].count > 0) {
      SeekAt(file, base, dir.entry[11].offset);
      ReadScriptBlock(file, nullptr, nullptr, 0);
    }
    if (mask & kPartAttachments) {
      if (dir.entry[12].count > 0) ReadParamsBlock(file, &dir.entry[12], base);
      if (dir.entry[14].count > 0) OrvBlockReadString(file, &dir.entry[14], &m_memo, base, 0);
      if (dir.entry[15].count > 0) ReadXmlObjectBlock(file, &dir.entry[15], base);
      if (dir.entry[16].count > 0) ReadNamedTextsBlock(file, &dir.entry[16], base);
    }
    if (dir.entry[13].count > 0 && dir.entry[13].length == 384 && ReadLinkDirectory(file, dir.entry[13], base, sub)) {
      OrvAdoLink link;
      link.Mode = ReadLinkInt(file, sub[0], base);
      std::u16string* texts[6] = {&link.Connect, &link.User, &link.Password, &link.TableName, &link.SQL, &link.ProcName};
      const unsigned scrambled[6] = {1, 1, 1, 0, 1, 0};
      for (int i = 0; i < 6; ++i) OrvBlockReadString(file, &sub[1 + i], texts[i], base, scrambled[i]);
      int32_t kept = 0;
      if (dir.entry[13].count > 7) {
        kept = ReadLinkInt(file, sub[7], base);
        if (kept != 0) link.Mode = kept;
      }
      if (dir.entry[13].count > 8) link.Options = ReadLinkInt(file, sub[8], base);
      SetAdoLink(link, kept == 0, 1);
    }
    if (dir.entry[17].count > 0) ReadAccessBlock(file, &dir.entry[17], base);
    if (dir.entry[18].count > 0 && dir.entry[18].length / 24 == dir.entry[18].count && fits(dir.entry[18].length, 1)) {
      rowStatus.assign(static_cast<size_t>(dir.entry[18].count), OrvRowStatus());
      SeekAt(file, base, dir.entry[18].offset);
      rowStatusValid = ReadExact(file, rowStatus.data(), 24 * rowStatus.size());
    }
    if (dir.entry[19].count > 0) {
      SeekAt(file, base, dir.entry[19].offset);
      for (int32_t i = 0; i < dir.entry[19].count; ++i) {
        uint8_t pair[16];
        if (!ReadExact(file, pair, 16)) break;
        uint64_t key;
        int32_t value;
        std::memcpy(&key, pair, 8);
        std::memcpy(&value, pair + 8, 4);
        keyPairs[key] = value;
      }
    }
    if (dir.entry[20].count > 0 && fits(dir.entry[20].length, 1)) {
      memoryBlock.assign(static_cast<size_t>(dir.entry[20].length), 0);
      SeekAt(file, base, dir.entry[20].offset);
      size_t got = memoryBlock.empty() ? 0 : file->Read(memoryBlock.data(), static_cast<unsigned>(memoryBlock.size()));
      memoryBlock.resize(got);
    }
    if (dir.entry[23].count > 0) {
      uint8_t record[288];
      SeekAt(file, base, dir.entry[23].offset);
      int32_t size = 0;
      if (ReadExact(file, record, 288) && (std::memcpy(&size, record, 4), size == 288)) {
        std::memcpy(&externalSource.first, record + 4, 4);
        std::memcpy(&externalSource.valueA, record + 16, 8);
        std::memcpy(&externalSource.valueB, record + 24, 8);
        if (externalSource.first != 0) rowStatusValid = false;
      }
    }
    if ((mask & kPartSearch) && dir.entry[24].count > 0) {
      SeekAt(file, base, dir.entry[24].offset);
      recordLists.ReadBlock(file);
    }
    std::memcpy(&lockField, header + 16, 4);
    std::memcpy(&m_accessFlags, header + 24, 4);
    std::memcpy(&linkedFlag, header + 28, 4);
    std::memcpy(&dispMode, header + 20, 4);
    std::memcpy(&headerValue, header + 32, 4);
    if (headerValue <= 0) headerValue = 100;
    byteOption = header[36];
    // Connecting a linked table: no external database can be reached here,
    // so the link is reported unavailable; the table keeps what was read.
    if ((mask & kPartRecords) && (IsDaoLinked() || IsAdoLinked())) {
      *code = kOrvErrorLinkedSource;
      SetModified(0);
      return 0;
    }
  } catch (const CException&) {
    *code = kOrvErrorShortRead;
    return 0;
  } catch (const std::bad_alloc&) {
    *code = kOrvErrorNoMemory;
    return 0;
  }
  SetModified(0);
  return 1;
}
