// The binary form of a RenderParams table: the block-file header of kind 10,
// a 1040-byte table header with 16 directory entries, then the title, the
// five record lists, the coordinate block, the palette part, a 64-byte extra
// block and the generic blocks of the object base. Offsets count from the
// object's first byte, so the form can be embedded in other files.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/orv_block_header.h"
#include "core/orv_block_io.h"
#include "core/orv_change_hook.h"
#include "core/orv_key_pair.h"
#include "core/orv_le.h"
#include "platform/plat_exception.h"
#include "platform/plat_file.h"
#include "render/symbology/render_params.h"
#include "render/symbology/symbol_blocks.h"
#include "render/symbology/symbol_file_records.h"

using namespace orv_le;

namespace {

constexpr int kHeaderSize = 1040;
constexpr int kSubVersion = 7;
constexpr int kEntryCount = 16;
constexpr int kIndexItemSize = 16;
constexpr int kExtraBlockSize = 64;

enum Entry { kTitle = 0, kPens = 1, kBrushes, kPatterns, kArrows, kTextBoxes, kCoord = 10, kPalette, kExtra,
             kNamedTexts, kXmlObject, kParams };

int64_t Offset(CFile* file, uint64_t start) { return static_cast<int64_t>(file->GetPosition() - start); }

// Seeks to a part; false (and no seek) for a position before the file's start,
// which only a damaged directory gives.
bool SeekPart(CFile* file, uint64_t start, int64_t offset) {
  const int64_t at = static_cast<int64_t>(start) + offset;
  if (at < 0) return false;
  file->Seek(at, CFile::begin);
  return true;
}

void StoreHeader(uint8_t* bytes, const OrvBlockEntry* entries, int32_t recordForm) {
  std::memset(bytes, 0, kHeaderSize);
  PutI32(bytes, kHeaderSize);
  PutI32(bytes + 4, kSubVersion);
  PutI32(bytes + 8, recordForm);
  for (int k = 0; k < kEntryCount; ++k) entries[k].StoreTo(bytes + 16 + 24 * k);
}

void WriteRecord(CFile* file, const ArcPen& pen) { WriteArcPenFileRecord(file, &pen); }
void WriteRecord(CFile* file, const PolBrush& brush) { WritePolBrushFileRecord(file, &brush); }
void WriteRecord(CFile* file, const PntPat& pattern) { WritePntPatFileRecord(file, &pattern); }

int ReadRecord(CFile* file, ArcPen* pen, bool full) {
  return full ? ReadArcPenFileRecord(file, pen) : ReadArcPenCompact(file, pen);
}
int ReadRecord(CFile* file, PolBrush* brush, bool full) {
  return full ? ReadPolBrushFileRecord(file, brush) : ReadPolBrushCompact(file, brush);
}
int ReadRecord(CFile* file, PntPat* pattern, bool full) {
  return full ? ReadPntPatFileRecord(file, pattern) : ReadPntPatCompact(file, pattern);
}

void FreeBlocks(ArcPen* pen) {
  SymbolBlockFree(pen->PatternDib);
  SymbolBlockFree(pen->VSymbol);
  pen->PatternDib = nullptr;
  pen->VSymbol = nullptr;
}
void FreeBlocks(PolBrush* brush) {
  SymbolBlockFree(brush->PatternData);
  brush->PatternData = nullptr;
}
void FreeBlocks(PntPat* pattern) {
  SymbolBlockFree(pattern->PatternData);
  pattern->PatternData = nullptr;
}

template <class R>
void WriteList(CFile* file, uint64_t start, const SymbolRecordList<R>& list, OrvBlockEntry* entry) {
  const int count = static_cast<int>(list.size());
  entry->count = count;
  entry->offset = Offset(file, start);
  std::vector<uint8_t> index(static_cast<size_t>(count) * kIndexItemSize, 0);
  const uint64_t indexAt = file->GetPosition();
  file->Write(index.data(), static_cast<unsigned>(index.size()));
  for (int i = 0; i < count; ++i) {
    uint8_t* item = index.data() + static_cast<size_t>(i) * kIndexItemSize;
    const int64_t recordOffset = Offset(file, start);
    WriteRecord(file, list[static_cast<size_t>(i)].Rec);
    PutI32(item, static_cast<int32_t>(Offset(file, start) - recordOffset));
    PutI32(item + 4, 1);
    PutI64(item + 8, recordOffset);
  }
  entry->length = Offset(file, start) - entry->offset;
  const uint64_t end = file->GetPosition();
  file->Seek(static_cast<int64_t>(indexAt), CFile::begin);
  file->Write(index.data(), static_cast<unsigned>(index.size()));
  file->Seek(static_cast<int64_t>(end), CFile::begin);
}

template <class R>
void ReadList(CFile* file, uint64_t start, const OrvBlockEntry& entry, bool full, SymbolRecordList<R>& list) {
  for (SymbolEntry<R>& e : list) FreeBlocks(&e.Rec);
  list.clear();
  if (!SeekPart(file, start, entry.offset)) return;
  // The index must lie within the file: a count from a damaged file may not
  // make the list larger than the file could describe.
  const uint64_t length = file->GetLength();
  const uint64_t position = file->GetPosition();
  const uint64_t room = length > position ? (length - position) / kIndexItemSize : 0;
  const size_t count = static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(entry.count), room));
  std::vector<uint8_t> index(count * kIndexItemSize, 0);
  const unsigned got = index.empty() ? 0 : file->Read(index.data(), static_cast<unsigned>(index.size()));
  const size_t items = got / kIndexItemSize;
  list.resize(items);
  size_t ok = 0;
  for (size_t i = 0; i < items; ++i) {
    const int64_t recordOffset = GetI64(index.data() + i * kIndexItemSize + 8);
    // An index entry that points outside the file names no record.
    const int64_t recordAt = static_cast<int64_t>(start) + recordOffset;
    if (recordOffset < 0 || recordAt < 0 || static_cast<uint64_t>(recordAt) >= length) continue;
    file->Seek(recordAt, CFile::begin);
    SymbolEntry<R>& slot = list[ok];
    slot = SymbolEntry<R>{};
    if (ReadRecord(file, &slot.Rec, full)) ++ok;
  }
  list.resize(ok);
}

}  // namespace


int RenderParams::SaveBinary(CFile* file, int* error, QyProgress* progress) {
  return WriteBinary(file, error, progress, kRpPartAll);
}

int RenderParams::LoadBinary(CFile* file, int* error, QyProgress* progress) {
  OrvChangeHookScope scope(0);
  return ReadBinary(file, error, progress, kRpPartAll);
}

int RenderParams::WriteBinary(CFile* file, int* error, QyProgress*, uint32_t flags) {
  if (!file) return 0;
  try {
    const uint64_t start = file->GetPosition();
    OrvBlockHeader blockHeader(kOrvKindRenderParams);
    if (!blockHeader.WriteTo(file)) throw CFileException();
    const uint64_t headerAt = file->GetPosition();
    OrvBlockEntry entries[kEntryCount];
    uint8_t header[kHeaderSize];
    StoreHeader(header, entries, 1);
    file->Write(header, kHeaderSize);

    OrvBlockWriteString(file, &entries[kTitle], &m_title, static_cast<int64_t>(start), 0);

    if ((flags & kRpPartArcPens) && !m_arcPens.empty()) WriteList(file, start, m_arcPens, &entries[kPens]);
    if ((flags & kRpPartPolBrushes) && !m_polBrushes.empty())
      WriteList(file, start, m_polBrushes, &entries[kBrushes]);
    if ((flags & kRpPartPntPats) && !m_pntPats.empty()) WriteList(file, start, m_pntPats, &entries[kPatterns]);
    if ((flags & kRpPartArcArrows) && !m_arcArrows.empty())
      WriteList(file, start, m_arcArrows, &entries[kArrows]);
    if ((flags & kRpPartTextBoxes) && !m_textBoxes.empty())
      WriteList(file, start, m_textBoxes, &entries[kTextBoxes]);

    if (flags & kRpPartCoord) {
      entries[kCoord].count = kCoordBlockSize;
      entries[kCoord].length = kCoordBlockSize;
      entries[kCoord].offset = Offset(file, start);
      file->Write(&GetBlock(), kCoordBlockSize);
    }
    if (flags & kRpPartPalette) {
      OrvBlockEntry& palette = entries[kPalette];
      palette.count = 1;
      palette.offset = Offset(file, start);
      uint8_t word[4];
      const int32_t idCount = static_cast<int32_t>(m_paletteIds.GetSize());
      PutI32(word, idCount);
      file->Write(word, 4);
      if (idCount > 0) {
        std::vector<uint8_t> ids(static_cast<size_t>(idCount) * 4);
        for (int32_t i = 0; i < idCount; ++i) PutU32(ids.data() + 4 * i, m_paletteIds[i]);
        file->Write(ids.data(), static_cast<unsigned>(ids.size()));
      }
      const int32_t widthCount = static_cast<int32_t>(m_columnWidths.GetSize());
      PutI32(word, widthCount);
      file->Write(word, 4);
      if (widthCount > 0) {
        std::vector<uint8_t> widths(static_cast<size_t>(widthCount) * 4);
        for (int32_t i = 0; i < widthCount; ++i) PutI32(widths.data() + 4 * i, m_columnWidths[i]);
        file->Write(widths.data(), static_cast<unsigned>(widths.size()));
      }
      uint8_t window[PaletteWindow::kSize];
      m_paletteWindow.StoreTo(window);
      file->Write(window, sizeof window);
      palette.length = Offset(file, start) - palette.offset;

      OrvBlockEntry& extra = entries[kExtra];
      extra.count = kExtraBlockSize;
      extra.offset = Offset(file, start);
      uint8_t block[kExtraBlockSize] = {};
      PutI32(block, kExtraBlockSize);
      PutI32(block + 16, m_storedValue2);
      PutI32(block + 20, m_storedValue1);
      file->Write(block, sizeof block);
      extra.length = kExtraBlockSize;
    }

    WriteNamedTextsBlock(file, &entries[kNamedTexts], static_cast<int64_t>(start));
    if (GetXmlObject()) WriteXmlObjectBlock(file, &entries[kXmlObject], static_cast<int64_t>(start));
    if (!GetKeyPairs().empty()) WriteParamsBlock(file, &entries[kParams], static_cast<int64_t>(start));

    const uint64_t end = file->GetPosition();
    StoreHeader(header, entries, 1);
    file->Seek(static_cast<int64_t>(headerAt), CFile::begin);
    file->Write(header, kHeaderSize);
    file->Seek(static_cast<int64_t>(end), CFile::begin);
  } catch (CException&) {
    if (error) *error = kRenderParamsWriteFailed;
    return 0;
  }
  SetModified(0);
  return 1;
}

int RenderParams::ReadBinary(CFile* file, int* error, QyProgress* progress, uint32_t flags) {
  if (!file) return 0;
  const uint64_t start = file->GetPosition();
  OrvBlockHeader blockHeader(0);
  int headerCode = 0;
  if (!blockHeader.ReadFrom(file, &headerCode) || blockHeader.GetKind() != kOrvKindRenderParams ||
      blockHeader.GetVersion() < OrvBlockHeader::kVersion) {
    // The older layouts; a stream that matches none of them is no
    // symbology table.
    file->Seek(static_cast<int64_t>(start), CFile::begin);
    return ReadBinary600(file, error, progress, flags);
  }
  uint8_t header[kHeaderSize];
  if (file->Read(header, kHeaderSize) < static_cast<unsigned>(kHeaderSize)) {
    if (error) *error = kRenderParamsShortHeader;
    return 0;
  }
  if (GetI32(header) != kHeaderSize || GetI32(header + 4) != kSubVersion) {
    if (error) *error = kRenderParamsBadHeader;
    return 0;
  }
  const bool full = GetI32(header + 8) > 0;
  OrvBlockEntry entries[kEntryCount];
  for (int k = 0; k < kEntryCount; ++k) entries[k].LoadFrom(header + 16 + 24 * k);

  OrvBlockReadString(file, &entries[kTitle], &m_title, static_cast<int64_t>(start), 0);

  if ((flags & kRpPartArcPens) && entries[kPens].count > 0) {
    ReadList(file, start, entries[kPens], full, m_arcPens);
    SortArcPens(1);
  }
  if ((flags & kRpPartPolBrushes) && entries[kBrushes].count > 0) {
    ReadList(file, start, entries[kBrushes], full, m_polBrushes);
    SortPolBrushes(1);
  }
  if ((flags & kRpPartPntPats) && entries[kPatterns].count > 0) {
    ReadList(file, start, entries[kPatterns], full, m_pntPats);
    SortPntPats(1);
  }
  if ((flags & kRpPartArcArrows) && entries[kArrows].count > 0) {
    ReadList(file, start, entries[kArrows], full, m_arcArrows);
    SortArcArrows(1);
  }
  if ((flags & kRpPartTextBoxes) && entries[kTextBoxes].count > 0) {
    ReadList(file, start, entries[kTextBoxes], full, m_textBoxes);
    SortTextBoxes(1);
  }

  if ((flags & kRpPartCoord) && entries[kCoord].count > 0 && SeekPart(file, start, entries[kCoord].offset)) {
    CoordBlock block;
    if (file->Read(&block, kCoordBlockSize) == static_cast<unsigned>(kCoordBlockSize)) Block() = block;
    Recompute();
  }

  m_paletteIds.RemoveAll();
  m_columnWidths.RemoveAll();
  if ((flags & kRpPartPalette) && entries[kPalette].count > 0 && SeekPart(file, start, entries[kPalette].offset))
    ReadPalettePart(file);
  if ((flags & kRpPartPalette) && entries[kExtra].count > 0 && SeekPart(file, start, entries[kExtra].offset))
    ReadExtraBlock(file);
  if (entries[kNamedTexts].count > 0) ReadNamedTextsBlock(file, &entries[kNamedTexts], static_cast<int64_t>(start));
  if (entries[kXmlObject].count > 0) ReadXmlObjectBlock(file, &entries[kXmlObject], static_cast<int64_t>(start));
  if (entries[kParams].count > 0) ReadParamsBlock(file, &entries[kParams], static_cast<int64_t>(start));
  return 1;
}

void RenderParams::ReadPalettePart(CFile* file) {
  uint8_t word[4] = {};
  const int32_t idCount = file->Read(word, 4) == 4 ? GetI32(word) : 0;
  const int total = GetArcPenCount() + GetPolBrushCount() + GetPntPatCount() + GetArcArrowCount() +
                    GetTextBoxCount();
  if (idCount > 0 && idCount < 10000 && idCount <= total) {
    for (int32_t i = 0; i < idCount; ++i) {
      if (file->Read(word, 4) != 4) break;
      m_paletteIds.Add(GetU32(word));
    }
  } else if (idCount > 0) {
    file->Seek(static_cast<int64_t>(idCount) * 4, CFile::current);
  }
  const int32_t widthCount = file->Read(word, 4) == 4 ? GetI32(word) : 0;
  if (widthCount > 0 && widthCount < 1000) {
    for (int32_t i = 0; i < widthCount; ++i) {
      if (file->Read(word, 4) != 4) break;
      m_columnWidths.Add(GetI32(word));
    }
  }
  uint8_t window[PaletteWindow::kSize];
  if (file->Read(window, sizeof window) == sizeof window && GetI32(window) == PaletteWindow::kSize) {
    m_paletteWindow.LoadFrom(window);
  }
  bool consistent = m_paletteIds.GetSize() > 0 && m_paletteIds.GetSize() == total;
  for (int i = 0; consistent && i < m_paletteIds.GetSize(); ++i) {
    if (!GetPaletteEntryRecord(i)) consistent = false;
  }
  if (!consistent) RebuildPaletteIds(1);
}

void RenderParams::ReadExtraBlock(CFile* file) {
  uint8_t block[kExtraBlockSize] = {};
  if (file->Read(block, sizeof block) == sizeof block && GetI32(block) == kExtraBlockSize) {
    m_storedValue2 = GetI32(block + 16);
    m_storedValue1 = GetI32(block + 20);
  }
}
