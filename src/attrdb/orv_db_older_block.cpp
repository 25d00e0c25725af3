// The older table block form: the older block-file header (16-byte entries,
// a 512-byte directory), a 1628-byte table record with an 18-entry section
// directory of 16-byte entries, and the sections it points to. Read, never
// written.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_block_records.h"
#include "attrdb/orv_db_error_info.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_db_odbc_link.h"
#include "attrdb/orv_file_bytes.h"
#include "attrdb/orv_legacy_values.h"
#include "core/orv_block_header.h"
#include "core/orv_block_io.h"
#include "core/orv_change_hook.h"
#include "core/orv_error_codes.h"
#include "core/orv_read_edge.h"
#include "core/orv_fixed_record_io.h"
#include "foundation/qy_progress.h"
#include "platform/plat_exception.h"
#include "platform/plat_file.h"

using orv_db_block::OlderTableRecord;

namespace {

constexpr int kOlderCircle = kOrvOlderBlockCircleSize;
constexpr int kFontRecord = 236;

bool ReadExact(CFile* file, void* data, size_t count) {
  return count == 0 || file->Read(data, static_cast<unsigned>(count)) == count;
}

void SeekAt(CFile* file, int64_t base, int64_t offset) { file->Seek(base + offset, CFile::begin); }

// The width of one stored value in the older layout; 0 for fields that
// store nothing (computed and linked fields, kind 27).
int OlderWidth(const OrvDbField* f) {
  if (f->CalcMode != 0 || f->DbLinkStatus != 0) return 0;
  const int kind = f->GetStorageType();
  if (kind == 0) return f->GetLegacyValueSizeWide();
  if (kind == 17) return kOlderCircle;
  return f->GetValueSize();
}

// The link texts of an older link record: the mode, then six counted texts.
bool ReadLinkTexts(CFile* file, int32_t* mode, std::u16string* texts[6], const unsigned scrambled[6]) {
  if (!ReadExact(file, mode, 4)) return false;
  for (int i = 0; i < 6; ++i) OrvReadCountedStringV6(file, texts[i], scrambled[i]);
  return true;
}

}  // namespace

// The field records (entry 1, each at its place in entry 17 when that lists
// one for each): 0, or the code of the damage that ends the read.
int OrvDb::ReadOlderFields(CFile* file, const OrvBlockEntry16* e, int64_t base, int64_t fileLength) {
  if (e[1].count > 0 && !OrvCountFits(fileLength, e[1].count, 16)) return kOrvErrorShortRead;
  if (e[1].count > 0) {
    std::vector<int64_t> positions;
    if (e[17].count == e[1].count) {
      positions.assign(static_cast<size_t>(e[17].count), 0);
      SeekAt(file, base, e[17].offset);
      if (!ReadExact(file, positions.data(), 8 * positions.size())) positions.clear();
    }
    for (int i = GetFieldCount() - 1; i >= 0; --i) delete fields_[i];
    fields_.clear();
    SeekAt(file, base, e[1].offset);
    for (int32_t i = 0; i < e[1].count; ++i) {
      if (!positions.empty()) SeekAt(file, base, positions[i]);
      OrvDbField field;
      // A field record that does not parse, or a text width no column
      // can have, is damage.
      if (!field.ReadOld(file) || (field.GetStorageType() == 0 && field.GetLegacyValueSizeWide() <= 0 &&
                                   field.CalcMode == 0 && field.DbLinkStatus == 0)) {
        return kOrvErrorMalformed;
      }
      AddFieldCopy(&field);
    }
  }
  return 0;
}

// The record columns (entry 2): each bounded by the file before memory is
// taken for it; 0, or the code that ends the read (9 when the progress asks
// to stop).
int OrvDb::ReadOlderColumns(CFile* file, const OrvBlockEntry16& entry, int64_t base, int64_t fileLength,
                            QyProgress* progress) {
  const int fieldCount = GetFieldCount();
  const int32_t n = entry.count;
  if (!OrvCountFits(fileLength, n, 1)) return kOrvErrorShortRead;
  if (!EnsureCapacity(n + 1)) return kOrvErrorNoMemory;
  SetRecordCount(n);
  std::vector<int64_t> offsets(static_cast<size_t>(fieldCount), 0);
  SeekAt(file, base, entry.offset);
  if (fieldCount > 0 && !ReadExact(file, offsets.data(), 8 * offsets.size())) return kOrvErrorShortRead;
  std::vector<uint8_t> column;
  // Loaded values are no change: no record is stamped or marked.
  OrvDbStampPause pause(this);
  for (int i = 0; i < fieldCount; ++i) {
    OrvDbField* f = fields_[i];
    const int width = OlderWidth(f);
    if (width > 0 && offsets[i] > 0) {
      // The column is bounded by the file before memory is taken for it.
      const uint64_t bytes = static_cast<uint64_t>(width) * (static_cast<uint64_t>(n) + 1);
      const uint64_t start = static_cast<uint64_t>(base) + static_cast<uint64_t>(offsets[i]);
      if (offsets[i] < 0 || start > static_cast<uint64_t>(fileLength) ||
          bytes > static_cast<uint64_t>(fileLength) - start) {
        return kOrvErrorShortRead;
      }
      column.assign(static_cast<size_t>(bytes), 0);
      SeekAt(file, base, offsets[i]);
      if (!ReadExact(file, column.data(), static_cast<size_t>(bytes))) return kOrvErrorShortRead; else if (f->GetStorageType() == 0) {
        std::vector<char16_t> text(static_cast<size_t>(width) / 2 + 1, 0);
        for (int32_t r = 0; r <= n; ++r) {
          std::memcpy(text.data(), column.data() + static_cast<size_t>(r) * width, static_cast<size_t>(width));
          text[static_cast<size_t>(width) / 2] = 0;
          SetCellRaw(i, r, text.data(), 0);
        }
      } else if (f->GetStorageType() == 17) {
        // Each older circle record made current.
        std::vector<uint8_t> circle(kOrvCurrentCircleSize);
        for (int32_t r = 0; r <= n; ++r) {
          OrvOlderBlockCircleToCurrent(circle.data(), column.data() + static_cast<size_t>(r) * width);
          SetCellRaw(i, r, circle.data(), 0);
        }
      } else if (width == f->GetValueSize()) {
        std::memcpy(f->CellWordPtr(0), column.data(), bytes);
      }
    }
    if (progress && progress->SetProgress(i + 1, fieldCount)) return kOrvErrorCancelled;
  }
  return 0;
}

// The special rows (entry 3): up to 16 rows below the records, read as far
// as the file holds them.
void OrvDb::ReadOlderSpecialRows(CFile* file, const OrvBlockEntry16& entry, int64_t base) {
  const int fieldCount = GetFieldCount();
  SeekAt(file, base, entry.offset);
  std::vector<uint8_t> cell;
  OrvDbStampPause pause(this);
  for (int index = 0; index < fieldCount; ++index) {
    OrvDbField* f = fields_[index];
    const int width = OlderWidth(f);
    if (width <= 0) continue;
    cell.assign(static_cast<size_t>(width), 0);
    for (int32_t r = -1; r >= -16; --r) {
      if (!ReadExact(file, cell.data(), cell.size())) break;
      if (f->GetStorageType() == 0) {
        std::vector<char16_t> text(static_cast<size_t>(width) / 2 + 1, 0);
        std::memcpy(text.data(), cell.data(), cell.size());
        SetCellRaw(index, r, text.data(), 0);
      } else if (f->GetStorageType() == 17) {
        uint8_t circle[kOrvCurrentCircleSize];
        OrvOlderBlockCircleToCurrent(circle, cell.data());
        SetCellRaw(index, r, circle, 0);
      } else if (width == f->GetValueSize()) {
        if (uint8_t* to = f->CellWordPtr(r)) std::memcpy(to, cell.data(), cell.size());
      }
    }
  }
}

// The parts after the rows (entries 4 to 16): links, link indexes, the
// selection, blobs, the font, the script, settings, the memo, the XML object
// and named texts; each read when it is present and whole, else passed over.
void OrvDb::ReadOlderParts(CFile* file, const OrvBlockEntry16* e, int64_t base, int64_t fileLength, uint32_t mask) {
  const int fieldCount = GetFieldCount();
  if (e[4].length == 256 && e[4].count > 0) {
    OrvDaoLink link;
    std::u16string* texts[6] = {&link.Title, &link.Path, &link.Connect, &link.SQL, &link.TableName, &link.QueryName};
    const unsigned scrambled[6] = {0, 0, 1, 1, 0, 0};
    SeekAt(file, base, e[4].offset);
    if (ReadLinkTexts(file, &link.Mode, texts, scrambled)) SetDaoLink(link, 1, 1);
  }
  if ((mask & 0x01) && (mask & 0x04) && e[5].count > 0 && e[5].count <= fieldCount)
    LoadLinkIndex(file, e[5].offset, OrvBlockEntry16::kSize, static_cast<size_t>(e[5].count), base);
  if ((mask & 0x02) && e[6].count > 0 && OrvCountFits(fileLength, e[6].count, 4)) {
    std::vector<int32_t> selection(static_cast<size_t>(e[6].count));
    SeekAt(file, base, e[6].offset);
    if (ReadExact(file, selection.data(), 4 * selection.size())) {
      selection_ = selection;
      ++selectionGeneration_;
    }
  }
  if (mask & 0x20) {
    if (e[8].count > 0) ReadIdBlobsBlock16(file, &e[8], base);
    if (e[9].count > 0) ReadNamedBlobsBlock16(file, &e[9], base);
  }
  if (e[10].length == kFontRecord) {
    uint8_t font_[kFontRecord];
    SeekAt(file, base, e[10].offset);
    int32_t recordSize = 0, height = 0;
    if (ReadExact(file, font_, kFontRecord) && (std::memcpy(&recordSize, font_, 4), recordSize == kFontRecord) &&
        (std::memcpy(&height, font_ + 16, 4), height != 0)) {
      std::memcpy(&font, font_ + 16, sizeof font);
      int32_t flags;
      std::memcpy(&flags, font_ + 4, 4);
      fontFlags = flags & 1;
    }
  }
  if ((mask & 0x40) && e[11].count > 0) {
    SeekAt(file, base, e[11].offset);
    ReadScriptBlock(file, nullptr, nullptr, 0);
  }
  if (e[12].count > 0) ReadParamsBlock16(file, &e[12], base);
  if (e[13].length == 256 && e[13].count > 0) {
    OrvAdoLink link;
    std::u16string* texts[6] = {&link.Connect, &link.User, &link.Password, &link.TableName, &link.SQL, &link.ProcName};
    const unsigned scrambled[6] = {1, 1, 1, 0, 1, 0};
    SeekAt(file, base, e[13].offset);
    if (ReadLinkTexts(file, &link.Mode, texts, scrambled)) SetAdoLink(link, 1, 1);
  }
  if (e[14].count > 0) OrvBlockReadStringV6(file, &e[14], &m_memo, base, 0);
  if (e[15].count > 0) {
    OrvBlockEntry entry;
    OrvBlockEntryFrom16(e[15], &entry);
    ReadXmlObjectBlock(file, &entry, base);
  }
  if ((mask & 0x20) && e[16].count > 0) ReadNamedTextsBlock16(file, &e[16], base);
}

int OrvDb::ReadOlderBlock(CFile* file, int* code, QyProgress* progress, uint32_t mask) {
  int localCode = 0;
  if (!code) code = &localCode;
  if (!file) {
    *code = kOrvErrorShortRead;
    return 0;
  }
  OrvChangeHookScope silent(0);
  return OrvReadEdge(code, [&]() -> int {
    const int64_t base = static_cast<int64_t>(file->GetPosition());
    OrvBlockHeader header;
    header.InitV6(3);
    int headerCode = 0;
    if (!header.ReadFromV6(file, &headerCode) || header.GetKind() != 3 || header.GetVersion() <= 1535) {
      // Tables behind the legacy 496-byte header are read by the legacy readers.
      file->Seek(base, CFile::begin);
      return ReadLegacyBody(file, code, progress, mask);
    }
    OlderTableRecord record;
    if (!OrvReadFixedRecord(file, &record)) {
      *code = kOrvErrorShortRead;
      return 0;
    }
    if (record.size != OlderTableRecord::kSize) {
      *code = kOrvErrorMalformed;
      return 0;
    }
    const OrvBlockEntry16* e = record.entry;
    const int64_t fileLength = static_cast<int64_t>(file->GetLength());
    // A table cut short, or an entry pointing past the file's end.
    for (const OrvBlockEntry16& entry16 : record.entry) {
      OrvBlockEntry entry;
      OrvBlockEntryFrom16(entry16, &entry);
      if ((entry.offset != 0 || entry.length != 0) && !OrvIsEntryInside(entry, base, static_cast<uint64_t>(fileLength))) {
        *code = kOrvErrorShortRead;
        return 0;
      }
    }

    std::u16string title;
    if (e[0].count > 0 && OrvBlockReadStringV6(file, &e[0], &title, base, 0)) m_title = title;

    if (const int damage = ReadOlderFields(file, e, base, fileLength)) {
      *code = damage;
      return 0;
    }
    for (OrvDbField* f : fields_)
      if (f->Type == 13) f->RenderSubKey = 0;
    if (progress) progress->SetLabel2(file->GetFileName().c_str());

    if ((mask & 0x01) && e[2].count >= 0 && e[2].offset > 0) {
      if (const int stop = ReadOlderColumns(file, e[2], base, fileLength, progress)) {
        *code = stop;
        return 0;
      }
    }
    if ((mask & 0x10) && e[3].count > 0 && e[3].offset > 0) ReadOlderSpecialRows(file, e[3], base);
    ReadOlderParts(file, e, base, fileLength, mask);
    lockField = record.words.lockField;
    dispMode = record.words.dispMode;
    m_accessFlags = record.words.accessFlags;
    linkedFlag = record.words.linkedFlag;
    headerValue = record.words.headerValue < 1 ? 100 : record.words.headerValue;
    // A linked table's records come from its source: a DAO link that cannot
    // be read is reported and the table kept (a refused password ends the
    // load); an ADO link that cannot be read fails the load.
    if (linkedFlag && (mask & 0x01)) {
      OrvDbErrorInfo error;
      if (IsDaoLinked() && !OrvDbLoadDaoLink(this, &error)) {
        if (error.code == kOrvDaoErrorBadPassword) {
          *code = kOrvErrorPassword;
          return 0;
        }
        *code = kOrvErrorLinkedSource;
      } else if (IsAdoLinked() && OrvDbLoadAdoLink(this, 1, progress, &error) == 0) {
        *code = kOrvErrorLinkedSource;
        return 0;
      }
    }
    SetModified(0);
    SetDataVersion(600);
    return 1;
  });
}
