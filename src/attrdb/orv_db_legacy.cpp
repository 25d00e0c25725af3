// The legacy table layouts that start with the 496-byte legacy header of
// kind 2: the later body (body version 5 and up, a 1116-byte table block
// with a 64-entry directory, offsets from the header) that older layer,
// project and picture files embed, and the version-4 table file (a
// 1376-byte table block, field blocks and value runs back to back, and an
// 11-entry directory of offsets from the file's beginning). Read, never
// written.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_error_info.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_db_odbc_link.h"
#include "attrdb/orv_legacy_values.h"
#include "core/orv_change_hook.h"
#include "core/orv_error_codes.h"
#include "core/orv_read_edge.h"
#include "core/orv_legacy_header.h"
#include "core/orv_le.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_progress.h"
#include "platform/plat_exception.h"
#include "platform/plat_file.h"

namespace {

using orv_le::GetI32;

constexpr int kBodyInfoSize = 1116;
constexpr int kBodyDirectory = 604;
constexpr int kBodyMinVersion = 5;
constexpr int kBodySpecialRows = 16;
// A column may start this many bytes after the one before it ends (room for
// an alignment) before the distance tells of a wrong record count.
constexpr int kLeastColumnGap = 8;
constexpr int kVersion4BlockSize = 1376;
constexpr int kVersion4FieldV1 = 1424;
constexpr int kVersion4FieldV2 = 1820;
constexpr int kVersion4Directory = 804;
constexpr int kVersion4Entries = 11;
constexpr int kDaoLinkTag = 28;
constexpr int kDaoLinkMinLength = 14;
constexpr int kDaoPasswordRefused = 3031;
constexpr int kBodyDataVersion = 500;
constexpr int kVersion4DataVersion = 400;
// Program versions before this one kept the quick-display role in DispKeyF.
constexpr uint8_t kQdispSince[5] = {5, 2, 2, 7, 0};

// Seeks to an offset inside the file; false (the position kept) for one
// outside it.
bool SeekInside(CFile* file, int64_t offset) {
  if (offset < 0 || offset > static_cast<int64_t>(file->GetLength())) return false;
  file->Seek(offset, CFile::begin);
  return true;
}

bool ReadExact(CFile* file, void* data, size_t count) {
  return count == 0 || file->Read(data, static_cast<unsigned>(count)) == count;
}

int64_t Remaining(CFile* file) {
  return static_cast<int64_t>(file->GetLength()) - static_cast<int64_t>(file->GetPosition());
}

// Whether the rest of the file can hold rows values of width bytes: a width
// or a count the file cannot hold is damage, never a size to allocate.
bool ValuesFit(CFile* file, int64_t width, int64_t rows) {
  return width > 0 && rows >= 0 && (rows == 0 || width <= Remaining(file) / rows);
}

// A narrow text of the system code page, as many bytes as given (up to a
// zero byte).
std::u16string AnsiText(const uint8_t* bytes, size_t count) {
  std::vector<char> narrow(count + 1, 0);
  std::memcpy(narrow.data(), bytes, count);
  std::vector<char16_t> wide(2 * count + 512, 0);
  QyAnsiToWideBuf(wide.data(), narrow.data(), static_cast<int>(wide.size() * 2));
  return std::u16string(wide.data());
}

// Reads count bytes of narrow text at the offset; empty when they are not
// all there.
bool ReadAnsiAt(CFile* file, int64_t offset, int64_t count, std::u16string* text) {
  if (count <= 0 || !SeekInside(file, offset) || count > Remaining(file)) return false;
  std::vector<uint8_t> bytes(static_cast<size_t>(count));
  if (!ReadExact(file, bytes.data(), bytes.size())) return false;
  *text = AnsiText(bytes.data(), bytes.size());
  return true;
}

// The DAO link block at the offset: the tag 28, Mode and six zero-ended
// narrow texts, length bytes in all. False (nothing taken) for a block with
// another tag or a length of 14 or less.
bool ReadDaoLinkBlock(CFile* file, int64_t offset, int64_t length, OrvDaoLink* link) {
  if (length <= 0 || !SeekInside(file, offset)) return false;
  uint8_t tag[4];
  if (!ReadExact(file, tag, 4) || GetI32(tag) != kDaoLinkTag || length <= kDaoLinkMinLength) return false;
  const int64_t rest = std::min<int64_t>(length - 4, Remaining(file));
  if (rest < 4) return false;
  std::vector<uint8_t> bytes(static_cast<size_t>(rest) + 1, 0);
  if (!ReadExact(file, bytes.data(), static_cast<size_t>(rest))) return false;
  link->Mode = GetI32(bytes.data());
  std::u16string* texts[6] = {&link->Title, &link->Path, &link->Connect, &link->SQL, &link->TableName, &link->QueryName};
  size_t at = 4;
  for (std::u16string* text : texts) {
    const size_t end = std::find(bytes.begin() + static_cast<ptrdiff_t>(at), bytes.end() - 1, 0) - bytes.begin();
    *text = AnsiText(bytes.data() + at, end - at);
    at = std::min(end + 1, static_cast<size_t>(rest));
  }
  return true;
}

// The field's storage kind for the legacy value runs, -1 when it stores no
// values there (a computed field of any calculation mode, a key-lookup
// link field).
int LegacyKind(const OrvDbField* f) {
  if (f->CalcMode != 0 || (f->DbLinkStatus != 0 && (f->DbLinkMode & 1))) return -1;
  return f->GetStorageType();
}

int LegacyWidth(const OrvDbField* f, bool version4) {
  const int kind = LegacyKind(f);
  return kind < 0 ? 0 : OrvLegacyValueWidth(kind, f->CharSize, version4);
}

// The legacy integer types kept no longer: 19 and 20 are integers, 21 a
// long integer.
void MapLegacyType(OrvDbField* f) {
  if (f->Type == 19 || f->Type == 20) f->Type = 1;
  else if (f->Type == 21) f->Type = 3;
}

bool SelectionFits(CFile* file, int64_t offset, int64_t count) {
  return count > 0 && offset >= 0 && count <= (static_cast<int64_t>(file->GetLength()) - offset) / 4;
}

// Both readers store a legacy text cell the same way: narrow bytes of the
// width made wide, through the raw setter.
void StoreLegacyText(OrvDb* table, int field, int32_t record, const uint8_t* bytes, int width) {
  const std::u16string text = AnsiText(bytes, static_cast<size_t>(width));
  table->SetCellRaw(field, record, text.c_str(), 0);
}

// The first damage met is the one a read reports.
void NoteDamage(int& damaged, int found) {
  if (damaged == kOrvErrorNone) damaged = found;
}

}  // namespace

// The record columns of a later body, from the file's position: n + 1 rows
// of each field, text columns one after another, the others where their
// offsets put them. The first damage that keeps what was read goes to
// damaged; 0, or the code that ends the read (9 when the progress asks to
// stop).
int OrvDb::ReadLegacyBodyColumns(CFile* file, int64_t base, int32_t n, std::vector<int>& textWidth, int& damaged,
                                 QyProgress* progress) {
  const int fieldCount = GetFieldCount();
  // Every stored value takes a byte at least: a count the file cannot
  // hold is damage, not a reason to take the memory.
  if (n >= static_cast<int64_t>(file->GetLength())) return kOrvErrorShortRead;
  if (!EnsureCapacity(n + 1)) return kOrvErrorNoMemory;
  SetRecordCount(n);
  std::vector<uint8_t> offsets(4 * static_cast<size_t>(fieldCount), 0);
  const bool haveOffsets = ReadExact(file, offsets.data(), offsets.size());
  if (!haveOffsets) NoteDamage(damaged, kOrvErrorShortRead);
  std::vector<uint8_t> values;
  // Loaded values are no change: no record is stamped or marked.
  OrvDbStampPause pause(this);
  // Where the last column read ends (0 before the first).
  int64_t columnEnd = 0;
  for (int i = 0; i < fieldCount && haveOffsets; ++i) {
    OrvDbField* f = fields_[i];
    const int w = LegacyWidth(f, false);
    const int kind = LegacyKind(f);
    if (columnEnd == 0 && w > 0 && kind != 0)
      columnEnd = static_cast<int64_t>(file->GetPosition());
    if (w > 0 && kind == 0) {
      // Text columns follow one another: one that ends early, or whose
      // width the rest of the file cannot hold, ends the values.
      if (!ValuesFit(file, w, static_cast<int64_t>(n) + 1)) {
        NoteDamage(damaged, kOrvErrorShortRead);
        if (w > Remaining(file)) break;
      }
      values.assign(static_cast<size_t>(w), 0);
      bool whole = true;
      for (int32_t r = 0; r <= n && whole; ++r) {
        whole = ReadExact(file, values.data(), values.size());
        if (whole) StoreLegacyText(this, i, r, values.data(), w);
      }
      textWidth[i] = w;
      if (!whole) break;
      columnEnd = static_cast<int64_t>(file->GetPosition());
    } else if (w > 0 && SeekInside(file, base + GetI32(offsets.data() + 4 * i))) {
      // The columns lie back to back (a text column is read where the one
      // before it ends): a column that starts a row or more after that
      // end, or inside it, tells of a record count that is not the
      // file's.
      const int64_t gap = base + GetI32(offsets.data() + 4 * i) - columnEnd;
      if (columnEnd > 0 && (gap < 0 || gap >= std::max(w, kLeastColumnGap)))
        NoteDamage(damaged, kOrvErrorMalformed);
      const int64_t wanted = static_cast<int64_t>(w) * (static_cast<int64_t>(n) + 1);
      const int64_t bytes = std::max<int64_t>(0, std::min(wanted, Remaining(file)));
      values.assign(static_cast<size_t>(bytes), 0);
      const size_t got = bytes > 0 ? file->Read(values.data(), static_cast<unsigned>(bytes)) : 0;
      // A column shorter than its records.
      if (static_cast<int64_t>(got) < wanted) NoteDamage(damaged, kOrvErrorShortRead);
      for (size_t r = 0; (r + 1) * static_cast<size_t>(w) <= got; ++r)
        OrvLegacyConvertValue(kind, f->CellWordPtr(static_cast<int32_t>(r)), values.data() + r * w);
      columnEnd = static_cast<int64_t>(file->GetPosition());
    } else if (w > 0) {
      // A column whose offset lies outside the file.
      NoteDamage(damaged, kOrvErrorShortRead);
    }
    if (progress && progress->SetProgress(i + 1, fieldCount)) return kOrvErrorCancelled;
  }
  return 0;
}

// The special rows of a later body (up to rows of them), from the file's
// position, as far as the file holds them.
void OrvDb::ReadLegacyBodySpecialRows(CFile* file, int rows, std::vector<int>& textWidth, int& damaged) {
  const int fieldCount = GetFieldCount();
  std::vector<uint8_t> value;
  OrvDbStampPause pause(this);
  for (int i = 0; i < fieldCount; ++i) {
    OrvDbField* f = fields_[i];
    const int w = LegacyWidth(f, false);
    if (w <= 0) continue;
    if (!ValuesFit(file, w, rows)) {
      NoteDamage(damaged, kOrvErrorShortRead);
      break;
    }
    value.assign(static_cast<size_t>(w), 0);
    for (int r = 1; r <= rows; ++r) {
      if (!ReadExact(file, value.data(), value.size())) break;
      if (LegacyKind(f) == 0) {
        StoreLegacyText(this, i, -r, value.data(), w);
        textWidth[i] = w;
      } else {
        OrvLegacyConvertValue(LegacyKind(f), f->CellWordPtr(-r), value.data());
      }
    }
  }
}

int OrvDb::ReadLegacyBody(CFile* file, int* code, QyProgress* progress, uint32_t flags) {
  int localCode = 0;
  if (!code) code = &localCode;
  *code = kOrvErrorNone;
  if (!file) {
    *code = kOrvErrorShortRead;
    return 0;
  }
  OrvChangeHookScope silent(0);
  const int64_t base = static_cast<int64_t>(file->GetPosition());
  // Anything that is not a later body goes to the version-4 reader; a
  // version-4 table read there clears the code.
  auto older = [&](int why) {
    *code = why;
    file->Seek(base, CFile::begin);
    int olderCode = 0;
    const int result = ReadLegacy(file, &olderCode, progress);
    if (result) *code = olderCode;
    else if (why == kOrvErrorNotProject) *code = olderCode;
    return result;
  };
  // Damage met past the fields: what was read is kept and the read answers
  // this code (102 values that end early or lie outside the file, 1003
  // columns that do not lie where the record count puts them).
  int damaged = kOrvErrorNone;
  return OrvReadEdge(code, [&]() -> int {
    uint8_t header[kOrvLegacyHeaderSize];
    if (!ReadExact(file, header, sizeof header)) return older(kOrvErrorShortRead);
    int checkCode = 0;
    if (!OrvLegacyHeaderCheck(header, &checkCode, nullptr) || GetI32(header + 4) != kOrvLegacyTable ||
        static_cast<int8_t>(header[32]) < kBodyMinVersion)
      return older(kOrvErrorNotProject);
    uint8_t info[kBodyInfoSize];
    if (!ReadExact(file, info, sizeof info) || GetI32(info) != kBodyInfoSize) return older(kOrvErrorShortRead);
    const bool beforeQdisp = std::lexicographical_compare(header + 304, header + 309, kQdispSince, kQdispSince + 5);
    int32_t count[64];
    int64_t offset[64];
    for (int i = 0; i < 64; ++i) {
      count[i] = GetI32(info + kBodyDirectory + 8 * i);
      offset[i] = base + GetI32(info + kBodyDirectory + 8 * i + 4);
    }

    std::u16string title;
    if (count[0] > 0 && ReadAnsiAt(file, offset[0], std::max(count[0], 0), &title)) SetTitle(title.c_str());

    std::vector<int> marked;
    if (count[1] > 0 && SeekInside(file, offset[1])) {
      for (int32_t i = 0; i < count[1]; ++i) {
        OrvDbField field;
        if (!field.ReadLegacy(file)) break;
        MapLegacyType(&field);
        if (field.recordWord == kOrvRecordWordMarker) marked.push_back(GetFieldCount());
        if (beforeQdisp) field.Qdisp = field.DispKeyF;
        AddFieldCopy(&field);
      }
    }
    if (progress) progress->SetLabel2(file->GetFilePath().c_str());

    const int fieldCount = GetFieldCount();
    std::vector<int> textWidth(static_cast<size_t>(fieldCount), 0);
    // Records the directory counts but the file does not reach.
    if ((flags & 0x01) && count[2] > 0 && !(offset[2] > base && SeekInside(file, offset[2])))
      NoteDamage(damaged, kOrvErrorShortRead);
    if ((flags & 0x01) && count[2] >= 0 && offset[2] > base && SeekInside(file, offset[2])) {
      if (const int stop = ReadLegacyBodyColumns(file, base, count[2], textWidth, damaged, progress)) {
        *code = stop;
        return 0;
      }
    }
    if ((flags & 0x10) && count[3] > 0 && offset[3] > base && SeekInside(file, offset[3]))
      ReadLegacyBodySpecialRows(file, std::min(count[3], kBodySpecialRows), textWidth, damaged);
    for (int i = 0; i < fieldCount; ++i)
      if (textWidth[i] > 0) fields_[i]->CharSize = textWidth[i];

    OrvDaoLink link = daoLink_;
    if (count[4] > 0 && ReadDaoLinkBlock(file, offset[4], count[4], &link)) SetDaoLink(link, 1, 1);

    if ((flags & 0x01) && (flags & 0x04) && !marked.empty() && SeekInside(file, offset[5])) {
      for (int index : marked) {
        OrvDbField* f = fields_[index];
        f->linkIndex.assign(static_cast<size_t>(capacity_) + 1, 0);
        const size_t values = std::min(static_cast<size_t>(recordCount_) + 1, f->linkIndex.size());
        if (!ReadExact(file, f->linkIndex.data(), 4 * values)) break;
      }
    }
    if ((flags & 0x02) && SelectionFits(file, offset[6], count[6])) {
      std::vector<int32_t> selection(static_cast<size_t>(count[6]));
      file->Seek(offset[6], CFile::begin);
      if (ReadExact(file, selection.data(), 4 * selection.size())) {
        selection_ = selection;
        ++selectionGeneration_;
      }
    }

    lockField = GetI32(info + 16);
    SetAccessFlagA(255, GetI32(info + 20));
    OrvLegacyNarrowFont(info + 32, font.get());
    linkedFlag = GetI32(info + 24);
    dispMode = GetI32(info + 28);

    if (linkedFlag) {
      OrvDbErrorInfo error;
      if (!OrvDbLoadDaoLink(this, &error)) {
        *code = error.code == kDaoPasswordRefused ? kOrvErrorPassword : kOrvErrorLinkedSource;
        if (error.code == kDaoPasswordRefused) return 0;
      }
    }
    SetModified(0);
    SetDataVersion(kBodyDataVersion);
    if (*code == kOrvErrorNone) *code = damaged;
    return 1;
  });
}

// The field records of a version-4 table (fields of them, each
// recordSize bytes, the second layout when recordSize says so), from the
// file's position; 0, or the code that ends the read.
int OrvDb::ReadLegacyFields(CFile* file, int32_t fields, int32_t recordSize) {
  const bool version2 = recordSize == kVersion4FieldV2;
  std::vector<uint8_t> record(static_cast<size_t>(recordSize));
  for (int32_t i = 0; i < fields; ++i) {
    if (!ReadExact(file, record.data(), record.size())) return kOrvErrorShortRead;
    const uint8_t* r = record.data();
    const std::u16string name = AnsiText(r, 256), head = AnsiText(r + 256, 32), tail = AnsiText(r + 288, 32);
    const std::u16string ref = AnsiText(r + 376, 256), db = AnsiText(r + 632, 256);
    const std::u16string key = AnsiText(r + 888, 256), map = AnsiText(r + 1144, 256);
    std::u16string calc;
    if (version2 && GetI32(r + 1424) != 0) calc = AnsiText(r + 1436, 256);
    _DBFIELD_DATA data;
    data.name = name.c_str();
    data.head = head.c_str();
    data.tail = tail.c_str();
    int32_t* words[8] = {&data.type, &data.align, &data.dispFlags, &data.modeEx,
                         &data.charSize, &data.fieldSize, &data.disp1, &data.disp2};
    for (int w = 0; w < 8; ++w) *words[w] = GetI32(r + 320 + 4 * w);
    data.dispKeyF = r[352];
    data.dispKeyB = r[353];
    data.renderKey = r[354];
    data.attachKey = r[355];
    data.hide[0] = version2 ? r[360] : r[358];
    data.dbLinkStatus = GetI32(r + 368);
    data.dbLinkMode = GetI32(r + 372);
    data.refField = ref.c_str();
    data.dbName = db.c_str();
    data.keyField = key.c_str();
    data.mapField = map.c_str();
    auto field = std::make_unique<OrvDbField>();
    field->FromFieldData(data);
    if (version2 && GetI32(r + 1424) != 0) {
      field->SetFieldCalc(calc.c_str());
      field->CalcMode = 1;
    }
    MapLegacyType(field.get());
    if (!AttachField(field.release())) return kOrvErrorNoMemory;
  }

  return 0;
}

// The values of a version-4 table, n + 1 rows of each field one after
// another from the file's position; values that end early keep what was
// read and set damaged to 102. 0, or the code that ends the read (9 when the
// progress asks to stop).
int OrvDb::ReadLegacyValues(CFile* file, int32_t n, int& damaged, QyProgress* progress) {
  if (n >= static_cast<int64_t>(file->GetLength())) return kOrvErrorShortRead;
  if (!EnsureCapacity(n + 1)) return kOrvErrorNoMemory;
  SetRecordCount(n);
  const int fieldCount = GetFieldCount();
  std::vector<uint8_t> value;
  uint8_t circle[kOrvLegacyCircleSize];
  OrvDbStampPause pause(this);
  for (int i = 0; i < fieldCount; ++i) {
    OrvDbField* f = fields_[i];
    const int w = LegacyWidth(f, true);
    const int kind = LegacyKind(f);
    if (w > 0) {
      // Values that end early, or a width the rest of the file cannot
      // hold, end the values: what was read is kept, the read answers 102.
      if (!ValuesFit(file, w, static_cast<int64_t>(n) + 1)) {
        damaged = kOrvErrorShortRead;
        if (w > Remaining(file)) break;
      }
      value.assign(static_cast<size_t>(w), 0);
      for (int32_t r = 0; r <= n; ++r) {
        if (!ReadExact(file, value.data(), value.size())) {
          damaged = kOrvErrorShortRead;
          break;
        }
        if (kind == 0) {
          StoreLegacyText(this, i, r, value.data(), w);
        } else if (kind == 17) {
          OrvLegacyWidenVersion4Circle(circle, value.data());
          OrvLegacyConvertValue(kind, f->CellWordPtr(r), circle);
        } else {
          if (kind == 18) OrvLegacyPrepareVersion4ArcArrow(value.data());
          OrvLegacyConvertValue(kind, f->CellWordPtr(r), value.data());
        }
      }
      if (kind == 0) f->CharSize = w;
    }
    if (progress && progress->SetProgress(i + 1, fieldCount)) return kOrvErrorCancelled;
  }
  return 0;
}

int OrvDb::ReadLegacy(CFile* file, int* code, QyProgress* progress) {
  int localCode = 0;
  if (!code) code = &localCode;
  *code = kOrvErrorNone;
  if (!file) {
    *code = kOrvErrorShortRead;
    return 0;
  }
  OrvChangeHookScope silent(0);
  int damaged = kOrvErrorNone;
  int64_t furthest = 0;
  auto note = [&] { furthest = std::max(furthest, static_cast<int64_t>(file->GetPosition())); };
  return OrvReadEdge(code, [&]() -> int {
    uint8_t header[kOrvLegacyHeaderSize];
    if (!ReadExact(file, header, sizeof header)) {
      *code = kOrvErrorShortRead;
      return 0;
    }
    int checkCode = 0;
    if (!OrvLegacyHeaderCheck(header, &checkCode, nullptr) || GetI32(header + 4) != kOrvLegacyTable) {
      *code = kOrvErrorNotProject;
      return 0;
    }
    uint8_t block[kVersion4BlockSize];
    if (!ReadExact(file, block, sizeof block)) {
      *code = kOrvErrorShortRead;
      return 0;
    }
    const int32_t fieldBlockSize = GetI32(block + 272);
    if (GetI32(block) != kVersion4BlockSize || (fieldBlockSize != kVersion4FieldV1 && fieldBlockSize != kVersion4FieldV2)) {
      *code = kOrvErrorMalformed;
      return 0;
    }
    int32_t length[kVersion4Entries];
    int64_t offset[kVersion4Entries];
    for (int i = 0; i < kVersion4Entries; ++i) {
      length[i] = GetI32(block + kVersion4Directory + 8 * i);
      offset[i] = GetI32(block + kVersion4Directory + 8 * i + 4);
    }

    if (const int stop = ReadLegacyFields(file, GetI32(block + 264), fieldBlockSize)) {
      *code = stop;
      return 0;
    }

    const int32_t n = GetI32(block + 276);
    if (progress) progress->SetLabel2(file->GetFileName().c_str());
    if (n >= 0 && length[1] == 0) {
      if (const int stop = ReadLegacyValues(file, n, damaged, progress)) {
        *code = stop;
        return 0;
      }
    }
    note();

    std::u16string text;
    if (length[0] > 0 && ReadAnsiAt(file, offset[0], length[0], &text)) SetTitle(text.c_str());
    note();
    OrvDaoLink link = daoLink_;
    if (length[1] > 0 && ReadDaoLinkBlock(file, offset[1], length[1], &link)) SetDaoLink(link, 1, 1);
    note();
    if (length[2] > 0) SeekInside(file, offset[2]);
    note();
    if (length[9] > 0 && ReadAnsiAt(file, offset[9], length[9], &text)) SetPathName(text.c_str());
    note();
    if (SelectionFits(file, offset[10], length[10])) {
      std::vector<int32_t> selection(static_cast<size_t>(length[10]));
      file->Seek(offset[10], CFile::begin);
      if (ReadExact(file, selection.data(), 4 * selection.size())) {
        selection_ = selection;
        ++selectionGeneration_;
      }
    }
    note();
    file->Seek(furthest, CFile::begin);

    lockField = GetI32(block + 268);
    SetAccessFlagA(255, GetI32(block + 280));
    dispMode = GetI32(block + 288);
    OrvLegacyNarrowFont(block + 1316, font.get());
    linkedFlag = GetI32(block + 284);
    if (linkedFlag) {
      OrvDbErrorInfo error;
      OrvDbLoadDaoLink(this, &error);
    }
    SetModified(0);
    SetDataVersion(kVersion4DataVersion);
    if (*code == kOrvErrorNone) *code = damaged;
    return 1;
  });
}
