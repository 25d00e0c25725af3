// Shadow tables: the table file stays in memory as the paged source; the
// first column and the null flags are read whole, every other cell is read
// into row 0 when its record is read.
#include <cstring>
#include <memory>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_block_cells.h"
#include "attrdb/orv_db_field.h"
#include "core/orv_block_header.h"
#include "core/orv_block_io.h"
#include "core/orv_change_hook.h"
#include "core/orv_error_codes.h"
#include "core/orv_read_edge.h"
#include "foundation/qy_open_mem_file.h"
#include "platform/plat_exception.h"
#include "platform/plat_file.h"

namespace {

constexpr int kHeaderSize = 1636;
// The directory is a row of 24-byte entries from this offset, so entry 2 lies at 148 and entry 21
// at 604.
constexpr int kDirectory = 100;
// The bytes one circle cell takes in the file, which is the step between records there.
constexpr int kCircleDisk = 480;

// A count of 0 succeeds without touching the file; fewer bytes than asked for is a failure.
bool ReadExact(CFile* file, void* data, size_t count) {
  return count == 0 || file->Read(data, static_cast<unsigned>(count)) == count;
}

}  // namespace

int OrvDb::OpenShadowFile(const char16_t* path, int* code) {
  int localCode = 0;
  // Lets the rest write through `code` without testing it when the caller passes none.
  if (!code) code = &localCode;
  std::unique_ptr<CFile> file(path ? QyOpenMemFile(path) : nullptr);
  if (!file) {
    *code = kOrvErrorShortRead;
    return 0;
  }
  OrvChangeHookScope silent(0);
  if (!OrvReadEdge(code, [&]() -> int {
    OrvBlockHeader container;
    int headerCode = 0;
    if (!container.ReadFrom(file.get(), &headerCode)) {
      *code = kOrvErrorShortRead;
      return 0;
    }
    if (container.GetKind() != 3 || container.GetVersion() < OrvBlockHeader::kVersion) {
      *code = kOrvErrorNotProject;
      return 0;
    }
    uint8_t header[kHeaderSize];
    if (!ReadExact(file.get(), header, kHeaderSize)) {
      *code = kOrvErrorShortRead;
      return 0;
    }
    int32_t size;
    std::memcpy(&size, header, 4);
    if (size != kHeaderSize) {
      *code = kOrvErrorMalformed;
      return 0;
    }
    OrvBlockEntry records, nulls;
    records.LoadFrom(header + kDirectory + 24 * 2);
    nulls.LoadFrom(header + kDirectory + 24 * 21);
    // Everything but the records, as a load of the block reads it, without
    // the title test, the header's further value and the trailing blocks
    // other than the access block.
    file->Seek(0, CFile::begin);
    if (!LoadBlock(file.get(), code, nullptr, 0xFFFFFFFEu, true)) return 0;
    *code = 0;
    const int fieldCount = GetFieldCount();
    // An offset of 0 stands for a column without cells in the file, and LoadPagedRecord passes
    // over it.
    pagedOffsets_.assign(static_cast<size_t>(fieldCount), 0);
    if (records.count >= 0 && records.offset > 0) {
      const int32_t n = records.count;
      // Row 0 is the working row and records run from 1 to n, hence n + 1 rows.
      if (!EnsureCapacity(n + 1)) {
        *code = kOrvErrorNoMemory;
        return 0;
      }
      SetRecordCount(n);
      file->Seek(records.offset, CFile::begin);
      // From here on a short read only sets the code; the open goes on and can still give 1, so
      // the result alone does not show it.
      if (fieldCount > 0 && !ReadExact(file.get(), pagedOffsets_.data(), 8 * static_cast<size_t>(fieldCount)))
        *code = kOrvErrorShortRead;
      if (fieldCount > 0 && pagedOffsets_[0] > 0) {
        file->Seek(pagedOffsets_[0], CFile::begin);
        // The room the first column takes in the file, measured to the start of the second; 0 when
        // there is no second column to measure to.
        const int64_t span = fieldCount > 1 ? pagedOffsets_[1] - pagedOffsets_[0] : 0;
        if (!OrvDbReadFieldCells(file.get(), fields_[0], 0, n + 1, span)) *code = kOrvErrorShortRead;
      }
      if (nulls.count > 0 && nulls.offset > 0 && fieldCount > 0) {
        std::vector<int64_t> offsets(static_cast<size_t>(fieldCount), 0);
        file->Seek(nulls.offset, CFile::begin);
        if (ReadExact(file.get(), offsets.data(), 8 * offsets.size())) {
          for (int i = 0; i < fieldCount; ++i) {
            uint8_t* flags = fields_[i]->NullFlagsPtr(0);
            // Columns with no flags in the file or in memory are skipped. Each of the others has
            // one byte for every row, row 0 included.
            if (offsets[i] == 0 || !flags) continue;
            file->Seek(offsets[i], CFile::begin);
            if (!ReadExact(file.get(), flags, static_cast<size_t>(n) + 1)) *code = kOrvErrorShortRead;
          }
        }
      }
    }
    return 1;
  }))
    return 0;
  SetModified(0);
  SetPathName(path);
  // The table owns the file from here, because LoadPagedRecord goes on reading from it. On the
  // earlier returns the local pointer closes it.
  pagedSource_ = std::move(file);
  // No valid record has this number, so the first LoadPagedRecord cannot be taken for a repeat.
  pagedRecord_ = -9999;
  return 1;
}

int OrvDb::LoadPagedRecord(int32_t record) {
  if (!pagedSource_ || GetFieldCount() == 0 || record > recordCount_ || record < 0) return 0;
  // A repeat reads nothing, so changes made to row 0 in the meantime stay in it.
  if (record == pagedRecord_) return 1;
  CFile* file = pagedSource_.get();
  if (!OrvReadEdge(nullptr, [&]() -> int {
    for (int i = 0; i < GetFieldCount(); ++i) {
      OrvDbField* f = fields_[i];
      const int width = f->GetValueSize();
      const int64_t offset = i < static_cast<int>(pagedOffsets_.size()) ? pagedOffsets_[i] : 0;
      uint8_t* cell = f->CellWordPtr(0);
      if (width <= 0 || !cell || offset <= 0) continue;
      // Record 0 is the exception and is read from the file: its place in memory is row 0 itself,
      // which earlier calls have overwritten with other records.
      if (i == 0 && record != 0) {
        // The first column is held whole.
        std::memcpy(cell, f->CellWordPtr(record), static_cast<size_t>(width));
        continue;
      }
      const int kind = f->GetStorageType();
      file->Seek(offset, CFile::begin);
      uint32_t handle = 0;
      if (kind == 0) {
        if (!f->GetTextStore()) continue;
        // The store reads from the column's start, where the file has just been placed, and gives
        // back a 4-byte handle; the cell holds that handle, not the text.
        handle = f->GetTextStore()->ReadValueAt(file, record);
        std::memcpy(cell, &handle, 4);
      } else if (kind == 30 || kind == 31) {
        if (!f->GetBlobStore()) continue;
        handle = f->GetBlobStore()->ReadValueAt(file, record);
        std::memcpy(cell, &handle, 4);
      } else if (kind == 17) {
        // The step is the size in the file, not the cell's width in memory: record 3 begins 1440
        // bytes after the column's start.
        file->Seek(offset + static_cast<int64_t>(record) * kCircleDisk, CFile::begin);
        if (!OrvDbReadFieldCells(file, f, 0, 1, kCircleDisk)) return 0;
      } else {
        // Plain cells have the same width in both places: record 5 of an 8-byte column begins 40
        // bytes in.
        file->Seek(offset + static_cast<int64_t>(record) * width, CFile::begin);
        if (!ReadExact(file, cell, static_cast<size_t>(width))) return 0;
      }
    }
    return 1;
  }))
    return 0;
  pagedRecord_ = record;
  return 1;
}
