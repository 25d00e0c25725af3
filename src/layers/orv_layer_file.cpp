// The layer block file: a block header of kind 2, the 3104-byte head record
// with its 128-entry directory, and the blocks it locates (title, geometry
// record with the record arrays and the one list-data stream, attribute
// tables as block files of their own, display records, image settings,
// render-set names, path, memo, scale control, the object's tables, the
// grid and the state record). Offsets count from the header's position.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "attrdb/orv_db.h"
#include "core/orv_block_header.h"
#include "core/orv_block_io.h"
#include "core/orv_change_hook.h"
#include "core/orv_le.h"
#include "foundation/qy_file.h"
#include "foundation/qy_progress.h"
#include "layers/orv_layer.h"
#include "platform/plat_exception.h"
#include "platform/plat_file.h"

using namespace orv_le;

namespace {

constexpr int32_t kHeadSize = 3104;
constexpr int kHeadEntries = 128;
constexpr int kHeadDirectory = 32;
constexpr int32_t kGeometrySize = 1176;
constexpr int kGeometryEntries = 728;
constexpr int32_t kTablesSize = 468;
constexpr int32_t kImageSize = 176;
constexpr int32_t kNamesSize = 464;
constexpr int32_t kGridSize = 176;
constexpr int32_t kStateSize = 352;
constexpr int kDispCount = 10;
constexpr uint64_t kChunk = 64u << 20;
constexpr int64_t kListSlack = 1024;

// Head directory slots.
enum : int {
  kEntryTitle = 0,
  kEntryGeometry = 1,
  kEntryTables = 2,
  kEntryDisp = 3,
  kEntryImage = 4,
  kEntryNames = 5,
  kEntryPath = 6,
  kEntryMemo = 7,
  kEntryScale = 8,
  kEntryIdBlobs = 10,
  kEntryNamedBlobs = 11,
  kEntryParams = 12,
  kEntryNamedTexts = 13,
  kEntryXml = 14,
  kEntryGrid = 15,
  kEntryAccess = 17,
  kEntryState = 19,
};

int64_t Position(CFile* file) { return static_cast<int64_t>(file->GetPosition()); }
void SeekTo(CFile* file, int64_t position) { file->Seek(position, CFile::begin); }

// Sums of stored offsets wrap instead of overflowing: a damaged offset then
// only leads to a failed seek or a short read.
int64_t At(int64_t base, int64_t offset) {
  return static_cast<int64_t>(static_cast<uint64_t>(base) + static_cast<uint64_t>(offset));
}

// Whole-image writes and reads in pieces of at most 64 MB.
void WriteChunked(CFile* file, const void* data, uint64_t count) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  while (count > 0) {
    const unsigned piece = static_cast<unsigned>(std::min(count, kChunk));
    file->Write(bytes, piece);
    bytes += piece;
    count -= piece;
  }
}

bool ReadChunked(CFile* file, void* data, uint64_t count) {
  uint8_t* bytes = static_cast<uint8_t*>(data);
  while (count > 0) {
    const unsigned piece = static_cast<unsigned>(std::min(count, kChunk));
    const unsigned got = file->Read(bytes, piece);
    if (got != piece) return false;
    bytes += piece;
    count -= piece;
  }
  return true;
}

void WriteZeros(CFile* file, uint64_t count) {
  static const uint8_t kZeros[4096] = {};
  while (count > 0) {
    const unsigned piece = static_cast<unsigned>(std::min<uint64_t>(count, sizeof kZeros));
    file->Write(kZeros, piece);
    count -= piece;
  }
}

void StoreEntries(uint8_t* bytes, const OrvBlockEntry* entries, int count) {
  for (int i = 0; i < count; ++i) entries[i].StoreTo(bytes + 24 * i);
}

void LoadEntries(const uint8_t* bytes, OrvBlockEntry* entries, int count) {
  for (int i = 0; i < count; ++i) entries[i].LoadFrom(bytes + 24 * i);
}

// A fixed-size record at an entry's offset; false when it does not read
// completely or its size field differs.
bool ReadSizedRecord(CFile* file, int64_t base, const OrvBlockEntry& entry, uint8_t* bytes, int32_t size) {
  SeekTo(file, At(base, entry.offset));
  return ReadChunked(file, bytes, static_cast<uint64_t>(size)) && GetI32(bytes) == size;
}

// The progress of a save or load: a running object count reported through
// the progress object's mask.
class ProgressCounter {
 public:
  ProgressCounter(QyProgress* progress, int64_t total) : progress_(progress), total_(total) {
    if (progress_ == nullptr) return;
    progress_->SetMax(static_cast<double>(total));
    progress_->SetPos(0);
    mask_ = progress_->GetUpdateMask(static_cast<uint64_t>(std::max<int64_t>(total, 0)), 0);
  }
  // One object more; true when the progress object asks to stop.
  bool Step() {
    ++done_;
    if (progress_ == nullptr || (static_cast<unsigned>(done_) & mask_) != 1) return false;
    return progress_->SetProgress(done_, total_) != 0;
  }
  // A whole array more; the progress object is always told.
  bool Advance(int64_t count) {
    done_ += count;
    return progress_ != nullptr && progress_->SetProgress(done_, total_) != 0;
  }

 private:
  QyProgress* progress_;
  int64_t total_;
  int64_t done_ = 0;
  unsigned mask_ = 1;
};

// Writes a list of count elements, zeros for a missing list so that the
// stream keeps the length the record announces.
void WriteList(CFile* file, const void* list, int64_t count, int elementSize) {
  if (count <= 0) return;
  const uint64_t bytes = static_cast<uint64_t>(count) * static_cast<uint64_t>(elementSize);
  if (list != nullptr)
    WriteChunked(file, list, bytes);
  else
    WriteZeros(file, bytes);
}

// The lists of a load: taken from the shared block by a cursor, or read
// one by one from the file's list stream when no block could be had.
class ListSource {
 public:
  ListSource(CFile* file, uint8_t* block, int64_t streamStart, int64_t length)
      : file_(file), block_(block), streamStart_(streamStart), length_(length) {}
  // The next count elements; null with failed() set when the stream holds
  // fewer bytes than that.
  void* Take(int64_t count, int elementSize) {
    const int64_t bytes = count * elementSize;
    if (count <= 0 || count > (length_ - cursor_) / elementSize) {
      failed_ = true;
      return nullptr;
    }
    void* list;
    if (block_ != nullptr) {
      list = block_ + cursor_;
    } else {
      list = std::malloc(static_cast<size_t>(bytes));
      if (list == nullptr) throw std::bad_alloc();
      SeekTo(file_, At(streamStart_, cursor_));
      if (!ReadChunked(file_, list, static_cast<uint64_t>(bytes))) {
        std::free(list);
        failed_ = true;
        return nullptr;
      }
    }
    cursor_ += bytes;
    return list;
  }
  bool failed() const { return failed_; }

 private:
  CFile* file_;
  uint8_t* block_;
  int64_t streamStart_;
  int64_t length_;
  int64_t cursor_ = 0;
  bool failed_ = false;
};

struct LoadFailure {
  int code;  // 0: no code (a failed reservation)
};

}  // namespace

int OrvLayer::SaveBinary(CFile* file, int* code, QyProgress* progress) {
  return SaveBinary(file, code, progress, -1);
}

int OrvLayer::SaveBinary(CFile* file, int* code, QyProgress* progress, int flags) {
  int localCode = 0;
  if (code == nullptr) code = &localCode;
  if (file == nullptr) {
    *code = 103;
    return 0;
  }
  const uint32_t what = static_cast<uint32_t>(flags);
  try {
    const int64_t base = Position(file);
    int64_t total = static_cast<int64_t>(m_nodeCount) + m_arcCount + m_polygonCount + m_pointCount;
    for (int slot = 0; slot < 4; ++slot) total += m_unionCount[slot];
    ProgressCounter counter(progress, 2 * total);
    if (progress) progress->SetText(m_title.c_str());

    OrvBlockHeader header(kOrvKindLayer);
    if (!header.WriteTo(file)) {
      *code = 103;
      return 0;
    }
    uint8_t head[kHeadSize] = {};
    PutI32(head, kHeadSize);
    PutI32(head + 4, m_objectId);
    PutI32(head + 12, GetAuxValue());
    PutI32(head + 16, m_orderValue);
    PutI32(head + 20, m_stateInt);
    head[24] = m_stateByte;
    const int64_t headPosition = Position(file);
    file->Write(head, kHeadSize);
    OrvBlockEntry dir[kHeadEntries];

    OrvBlockWriteString(file, &dir[kEntryTitle], &m_title, base, 0);

    // The geometry record, rewritten once its entries are known.
    uint8_t geometry[kGeometrySize] = {};
    PutI32(geometry, kGeometrySize);
    std::memcpy(geometry + 4, &GetBlock(), kCoordBlockSize);
    geometry[696] = static_cast<uint8_t>(m_polType);
    geometry[697] = static_cast<uint8_t>(m_polCPosType);
    geometry[698] = 1;
    geometry[699] = m_optionByte;
    PutI32(geometry + 700, m_polFillLevel);
    geometry[704] = static_cast<uint8_t>(m_noTextAlign);
    geometry[705] = static_cast<uint8_t>(m_textInScreen);
    geometry[706] = static_cast<uint8_t>(m_noAttrInq);
    geometry[707] = static_cast<uint8_t>((m_noQDisp ? 1 : 0) | (m_noQDispBk ? 2 : 0));
    const int64_t geometryPosition = Position(file);
    file->Write(geometry, kGeometrySize);
    dir[kEntryGeometry].count = 1;
    dir[kEntryGeometry].length = kGeometrySize;
    dir[kEntryGeometry].offset = geometryPosition - base;

    if (what & 1) {
      OrvBlockEntry arrays[16];
      const int64_t listStart = Position(file);
      auto cancelled = [&]() {
        *code = 9;
        return 0;
      };
      for (int n = 1; n <= m_nodeCount; ++n) {
        const OrvNodeRecord& node = m_nodes[n];
        if (node.Valid == 1) WriteList(file, node.Arcs, node.ArcCount, 4);
        if (counter.Step()) return cancelled();
      }
      for (int n = 1; n <= m_arcCount; ++n) {
        const OrvArcRecord& arc = m_arcs[n];
        if (arc.Valid == 1) WriteList(file, arc.AP, arc.PointCount, 24);
        if (counter.Step()) return cancelled();
      }
      for (int n = 0; n <= m_polygonCount && m_polygons != nullptr; ++n) {
        const OrvPolygonRecord& polygon = m_polygons[n];
        if (n != 0 && polygon.Valid != 1) continue;
        // Polygon 0 carries only its child list: the reader never takes a
        // boundary list for it.
        if (n != 0) WriteList(file, polygon.PBA, polygon.BoundaryCount, 4);
        WriteList(file, polygon.PCH, polygon.ChildCount, 4);
        if (n != 0 && counter.Step()) return cancelled();
      }
      for (int slot = 0; slot < 4; ++slot) {
        for (int n = 1; n <= m_unionCount[slot]; ++n) {
          const OrvUnionRecord& onion = m_unions[slot][n];
          if (onion.Valid == 1) WriteList(file, onion.Members, onion.MemberCount, 4);
          if (counter.Step()) return cancelled();
        }
      }
      const int64_t listEnd = Position(file);
      PutI64(geometry + 712, listStart - base);
      PutI64(geometry + 720, listEnd - listStart);

      // The record arrays, slot 0 included, as stored parts.
      std::vector<uint8_t> image;
      auto writeArray = [&](OrvBlockEntry* entry, int count, int size, auto store) {
        if (count <= 0) return;
        image.assign(static_cast<size_t>(count + 1) * size, 0);
        for (int n = 0; n <= count; ++n) store(n, image.data() + static_cast<size_t>(n) * size);
        entry->count = count;
        entry->length = static_cast<int64_t>(image.size());
        entry->offset = Position(file) - base;
        WriteChunked(file, image.data(), image.size());
      };
      writeArray(&arrays[0], m_nodeCount, OrvNodeRecord::kStoredSize,
                 [&](int n, uint8_t* b) { m_nodes[n].StoreTo(b); });
      if (counter.Advance(m_nodeCount)) return cancelled();
      writeArray(&arrays[1], m_arcCount, OrvArcRecord::kStoredSize,
                 [&](int n, uint8_t* b) { m_arcs[n].StoreTo(b); });
      if (counter.Advance(m_arcCount)) return cancelled();
      writeArray(&arrays[2], m_polygonCount, OrvPolygonRecord::kStoredSize,
                 [&](int n, uint8_t* b) { m_polygons[n].StoreTo(b); });
      if (counter.Advance(m_polygonCount)) return cancelled();
      writeArray(&arrays[3], m_pointCount, OrvPointRecord::kStoredSize,
                 [&](int n, uint8_t* b) { m_points[n].StoreTo(b); });
      if (counter.Advance(m_pointCount)) return cancelled();
      writeArray(&arrays[4], m_normalCount, OrvNormalPointRecord::kStoredSize,
                 [&](int n, uint8_t* b) { m_normalPoints[n].StoreTo(b); });
      for (int slot = 0; slot < 4; ++slot) {
        const OrvUnionRecord* unions = m_unions[slot];
        writeArray(&arrays[5 + slot], m_unionCount[slot], OrvUnionRecord::kStoredSize,
                   [&](int n, uint8_t* b) { unions[n].StoreTo(b); });
        if (counter.Advance(m_unionCount[slot])) return cancelled();
      }
      if (reinterpret_cast<const uint8_t*>(&m_secondCoordBlock)[0] != 0)
        OrvBlockWriteArray(file, &arrays[9], &m_secondCoordBlock, kCoordBlockSize, 1, base, 0);
      StoreEntries(geometry + kGeometryEntries, arrays, 16);
      const int64_t end = Position(file);
      SeekTo(file, geometryPosition);
      file->Write(geometry, kGeometrySize);
      SeekTo(file, end);
    }

    if (what & 2) {
      uint8_t tables[kTablesSize] = {};
      PutI32(tables, kTablesSize);
      const int64_t tablesPosition = Position(file);
      file->Write(tables, kTablesSize);
      OrvBlockEntry entries[16];
      for (int slot = 0; slot < 5; ++slot) {
        OrvDb* table = m_tables[slot];
        if (table == nullptr) continue;
        const int64_t start = Position(file);
        if (!table->SaveBinary(file, code, progress)) return 0;
        entries[slot].count = table->GetCount(0);
        entries[slot].length = Position(file) - start;
        entries[slot].offset = start - base;
        table->ClearModified();
        tables[4 + slot] = m_titleFixed[slot];
      }
      StoreEntries(tables + 20, entries, 16);
      const int64_t end = Position(file);
      SeekTo(file, tablesPosition);
      file->Write(tables, kTablesSize);
      SeekTo(file, end);
      dir[kEntryTables].count = 5;
      dir[kEntryTables].length = kTablesSize;
      dir[kEntryTables].offset = tablesPosition - base;
    }

    {
      const int64_t start = Position(file);
      for (const LayerDisp& disp : m_disp) disp.Write(file);
      dir[kEntryDisp].count = 5;
      dir[kEntryDisp].length = Position(file) - start;
      dir[kEntryDisp].offset = start - base;
    }

    if (what & 4) {
      // The image settings; no raster image is embedded (the entry stays zero).
      uint8_t imageRecord[kImageSize] = {};
      PutI32(imageRecord, kImageSize);
      const int64_t imagePosition = Position(file);
      file->Write(imageRecord, kImageSize);
      OrvBlockEntry settings;
      OrvBlockWriteRecord(file, &settings, &m_bkImage, base, 0);
      settings.StoreTo(imageRecord + 16);
      const int64_t end = Position(file);
      SeekTo(file, imagePosition);
      file->Write(imageRecord, kImageSize);
      SeekTo(file, end);
      dir[kEntryImage].count = 1;
      dir[kEntryImage].length = kImageSize;
      dir[kEntryImage].offset = imagePosition - base;
    }

    {
      uint8_t names[kNamesSize] = {};
      PutI32(names, kNamesSize);
      const int64_t namesPosition = Position(file);
      file->Write(names, kNamesSize);
      OrvBlockEntry entries[16];
      for (int slot = 0; slot < 5; ++slot) OrvBlockWriteString(file, &entries[slot], &m_renderNames[slot], base, 0);
      StoreEntries(names + 16, entries, 16);
      const int64_t end = Position(file);
      SeekTo(file, namesPosition);
      file->Write(names, kNamesSize);
      SeekTo(file, end);
      dir[kEntryNames].count = 5;
      dir[kEntryNames].length = kNamesSize;
      dir[kEntryNames].offset = namesPosition - base;
    }
    OrvBlockWriteString(file, &dir[kEntryPath], &m_path, base, 0);
    OrvBlockWriteString(file, &dir[kEntryMemo], &m_memo, base, 0);
    uint8_t scale[ScaleDispControl::kSize];
    m_scaleControl.StoreTo(scale);
    OrvBlockWriteArray(file, &dir[kEntryScale], scale, ScaleDispControl::kSize, 1, base, 0);

    if (what & 16) {
      WriteIdBlobsBlock(file, &dir[kEntryIdBlobs], base);
      WriteNamedBlobsBlock(file, &dir[kEntryNamedBlobs], base);
    }
    if (!m_keyList.empty()) WriteParamsBlock(file, &dir[kEntryParams], base);
    if (what & 16) WriteNamedTextsBlock(file, &dir[kEntryNamedTexts], base);
    if (m_xmlObject) WriteXmlObjectBlock(file, &dir[kEntryXml], base);

    if (m_gridColumns > 0 && m_gridRows > 0 && GetCount(kOrvKindGridCell, 0) > 0) {
      uint8_t grid[kGridSize] = {};
      PutI32(grid, kGridSize);
      PutI32(grid + 4, m_gridColumns);
      PutI32(grid + 8, m_gridRows);
      PutI32(grid + 12, m_gridCount);
      dir[kEntryGrid].count = 1;
      dir[kEntryGrid].length = kGridSize;
      dir[kEntryGrid].offset = Position(file) - base;
      file->Write(grid, kGridSize);
      std::vector<uint8_t> cells(static_cast<size_t>(m_gridCount) * OrvGridCellRecord::kStoredSize);
      for (int n = 1; n <= m_gridCount; ++n)
        m_gridCells[n].StoreTo(cells.data() + static_cast<size_t>(n - 1) * OrvGridCellRecord::kStoredSize);
      WriteChunked(file, cells.data(), cells.size());
    }
    WriteAccessBlock(file, &dir[kEntryAccess], base);
    if (m_recordPresent != 0) {
      uint8_t state[kStateSize] = {};
      PutI32(state, kStateSize);
      PutI32(state + 4, m_recordPresent);
      for (int i = 0; i < 4; ++i) PutI32(state + 16 + 4 * i, m_stateValues32[i]);
      std::memcpy(state + 32, m_stateBytes16, 16);
      PutI64(state + 48, m_stateValues64[0]);
      PutI64(state + 56, m_stateValues64[1]);
      OrvBlockWriteArray(file, &dir[kEntryState], state, kStateSize, 1, base, 0);
    }

    StoreEntries(head + kHeadDirectory, dir, kHeadEntries);
    const int64_t end = Position(file);
    SeekTo(file, headPosition);
    file->Write(head, kHeadSize);
    SeekTo(file, end);
  } catch (const CException&) {
    *code = 103;
    return 0;
  } catch (const std::bad_alloc&) {
    *code = 103;
    return 0;
  }
  SetModified(0);
  SetSaveTime(OrvCurrentOleDate());
  return 1;
}

int OrvLayer::LoadBinary(CFile* file, int* code, QyProgress* progress) {
  if (file == nullptr) return 0;
  const int64_t start = Position(file);
  int result;
  {
    OrvChangeHookScope silent(0);
    result = LoadBinary(file, code, progress, -1);
  }
  if (result) {
    SetLoadTime(OrvCurrentOleDate());
  } else {
    try {
      SeekTo(file, start);
    } catch (const CException&) {
    }
  }
  return result;
}

int OrvLayer::LoadBinary(CFile* file, int* code, QyProgress* progress, int flags) {
  int localCode = 0;
  if (code == nullptr) code = &localCode;
  const bool keepOlderReader = (static_cast<uint32_t>(*code) & 0x80000000u) != 0;
  if (file == nullptr) {
    *code = 102;
    return 0;
  }
  const uint32_t what = static_cast<uint32_t>(flags);
  // A load that stops part-way keeps the records read so far; a record
  // whose list did not arrive then counts as having none, so that nobody
  // walks a list that is not there.
  auto dropMissingLists = [this]() {
    for (int n = 0; n < m_nodeCapacity; ++n)
      if (m_nodes[n].Arcs == nullptr) m_nodes[n].ArcCount = 0;
    for (int n = 0; n < m_arcCapacity; ++n)
      if (m_arcs[n].AP == nullptr && m_arcs[n].Valid == 1) m_arcs[n].PointCount = 0;
    for (int n = 0; n < m_polygonCapacity; ++n) {
      OrvPolygonRecord& polygon = m_polygons[n];
      if (n != 0 && polygon.Valid != 1) continue;
      if (polygon.PBA == nullptr) polygon.Valid = 0, polygon.BoundaryCount = 0;
      if (polygon.PCH == nullptr) polygon.ChildCount = 0;
    }
    for (int slot = 0; slot < 4; ++slot)
      for (int n = 0; n < m_unionCapacity[slot]; ++n)
        if (m_unions[slot][n].Members == nullptr) m_unions[slot][n].MemberCount = 0;
  };
  try {
    const int64_t base = Position(file);
    const int64_t fileLength = static_cast<int64_t>(file->GetLength());
    // Whether count records of size bytes could be stored in this file.
    auto fits = [&](int64_t count, int64_t size) { return count >= 0 && count <= fileLength / size; };

    OrvBlockHeader header;
    int headerCode = 0;
    if (!header.ReadFrom(file, &headerCode) || header.GetKind() != kOrvKindLayer ||
        header.GetVersion() < OrvBlockHeader::kVersion) {
      // The reader of the older layer block files is not part of this
      // build, so such files are refused in either case.
      *code = 1002;
      if (!keepOlderReader) SeekTo(file, base);
      return 0;
    }
    uint8_t head[kHeadSize];
    if (!ReadChunked(file, head, kHeadSize)) throw LoadFailure{102};
    if (GetI32(head) != kHeadSize) throw LoadFailure{1003};
    OrvBlockEntry dir[kHeadEntries];
    LoadEntries(head + kHeadDirectory, dir, kHeadEntries);
    SetAuxValue(GetI32(head + 12));
    m_orderValue = GetI32(head + 16);
    m_stateInt = GetI32(head + 20);
    m_stateByte = head[24];

    std::u16string title;
    OrvBlockReadString(file, &dir[kEntryTitle], &title, base, 0);
    m_title = title;
    if (progress && !title.empty()) progress->SetText(title.c_str());

    uint8_t geometry[kGeometrySize];
    if (dir[kEntryGeometry].length <= 0 || !ReadSizedRecord(file, base, dir[kEntryGeometry], geometry, kGeometrySize))
      throw LoadFailure{1003};
    CoordBlock block;
    std::memcpy(&block, geometry + 4, kCoordBlockSize);
    SetBlock(block);
    m_polType = geometry[696];
    m_polCPosType = geometry[697];
    m_optionByte = geometry[699];
    m_polFillLevel = GetI32(geometry + 700);
    m_noTextAlign = geometry[704];
    m_textInScreen = geometry[705];
    m_noAttrInq = geometry[706];
    m_noQDisp = geometry[707] & 1;
    m_noQDispBk = (geometry[707] >> 1) & 1;
    const int64_t listOffset = GetI64(geometry + 712);
    const int64_t listLength = GetI64(geometry + 720);
    OrvBlockEntry arrays[16];
    LoadEntries(geometry + kGeometryEntries, arrays, 16);
    static constexpr int kStoredKinds[9] = {kOrvKindNode,        kOrvKindArc,       kOrvKindPolygon,
                                            kOrvKindPoint,       kOrvKindNormalPoint, kOrvKindNodeUnion,
                                            kOrvKindArcUnion,    kOrvKindPolygonUnion, kOrvKindPointUnion};
    for (int i = 0; i < 9; ++i) SetStoredCount(kStoredKinds[i], std::max(0, arrays[i].count));

    if (what & 1) {
      ClearAll();
      SetSharedVertexBlock(nullptr, 0);
      int64_t total = 0;
      for (int i = 0; i < 9; ++i) total += std::max(0, arrays[i].count);
      ProgressCounter counter(progress, total);
      auto cancelCheck = [&](int64_t count) {
        if (counter.Advance(count)) throw LoadFailure{9};
      };
      if (listLength < 0 || listLength > fileLength) throw LoadFailure{102};
      uint8_t* listBlock = nullptr;
      if (listLength > 0) {
        listBlock = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(listLength + kListSlack)));
        if (listBlock != nullptr) {
          SetSharedVertexBlock(listBlock, static_cast<uint64_t>(listLength + kListSlack));
          std::memset(listBlock + listLength, 0, kListSlack);
          SeekTo(file, At(base, listOffset));
          if (!ReadChunked(file, listBlock, static_cast<uint64_t>(listLength))) throw LoadFailure{102};
        }
      }
      ListSource lists(file, listBlock, At(base, listOffset), listLength);
      auto takeList = [&](int64_t count, int size) {
        void* list = lists.Take(count, size);
        if (lists.failed()) throw LoadFailure{102};
        return list;
      };
      // The stored parts of records 0 to count of one array.
      std::vector<uint8_t> image;
      auto readImages = [&](const OrvBlockEntry& entry, int size) {
        image.assign(static_cast<size_t>(entry.count + 1) * size, 0);
        SeekTo(file, At(base, entry.offset));
        if (!ReadChunked(file, image.data(), image.size())) throw LoadFailure{102};
      };
      auto checkCount = [&](int count, int size) {
        if (!fits(static_cast<int64_t>(count) + 1, size) || count > INT32_MAX - 512) throw LoadFailure{102};
      };

      if (const int count = arrays[0].count; count > 0) {
        checkCount(count, OrvNodeRecord::kStoredSize);
        if (!ReserveNodes(count + 16)) throw LoadFailure{0};
        readImages(arrays[0], OrvNodeRecord::kStoredSize);
        for (int n = 0; n <= count; ++n) {
          m_nodes[n].LoadFrom(image.data() + static_cast<size_t>(n) * OrvNodeRecord::kStoredSize);
          m_nodes[n].Arcs = nullptr;
        }
        m_nodeCount = count;
        cancelCheck(count);
        for (int n = 1; n <= count; ++n) {
          OrvNodeRecord& node = m_nodes[n];
          if (node.Valid == 1 && node.ArcCount > 0)
            node.Arcs = static_cast<int32_t*>(takeList(node.ArcCount, 4));
          else
            node.ArcCount = 0;
        }
      }
      if (const int count = arrays[1].count; count > 0) {
        checkCount(count, OrvArcRecord::kStoredSize);
        if (!ReserveArcs(count + 16)) throw LoadFailure{0};
        readImages(arrays[1], OrvArcRecord::kStoredSize);
        int last = 0;
        for (int n = 0; n <= count; ++n) {
          OrvArcRecord& arc = m_arcs[n];
          arc.LoadFrom(image.data() + static_cast<size_t>(n) * OrvArcRecord::kStoredSize);
          arc.AP = nullptr;
          if (n > 0 && arc.PointCount > 0) last = n;
        }
        m_arcCount = count;
        cancelCheck(count);
        for (int n = 1; n <= count; ++n) {
          OrvArcRecord& arc = m_arcs[n];
          if (arc.Valid == 1 && arc.PointCount > 0) arc.AP = static_cast<double*>(takeList(arc.PointCount, 24));
        }
        m_arcCount = last;
      }
      if (const int count = arrays[2].count; count > 0) {
        checkCount(count, OrvPolygonRecord::kStoredSize);
        if (!ReservePolygons(count + 16)) throw LoadFailure{0};
        readImages(arrays[2], OrvPolygonRecord::kStoredSize);
        for (int n = 0; n <= count; ++n) {
          OrvPolygonRecord& polygon = m_polygons[n];
          polygon.LoadFrom(image.data() + static_cast<size_t>(n) * OrvPolygonRecord::kStoredSize);
          polygon.PBA = polygon.PCH = nullptr;
        }
        m_polygonCount = count;
        cancelCheck(count);
        for (int n = 0; n <= count; ++n) {
          OrvPolygonRecord& polygon = m_polygons[n];
          if (n != 0 && polygon.Valid != 1) continue;
          if (n == 0 || polygon.BoundaryCount < 1) {
            polygon.Valid = 0;
            polygon.BoundaryCount = 0;
          } else {
            polygon.PBA = static_cast<int32_t*>(takeList(polygon.BoundaryCount, 4));
          }
          if (polygon.ChildCount > 0) polygon.PCH = static_cast<int32_t*>(takeList(polygon.ChildCount, 4));
        }
      }
      if (const int count = arrays[3].count; count > 0) {
        checkCount(count, OrvPointRecord::kStoredSize);
        if (!ReservePoints(count + 16)) throw LoadFailure{0};
        readImages(arrays[3], OrvPointRecord::kStoredSize);
        for (int n = 0; n <= count; ++n)
          m_points[n].LoadFrom(image.data() + static_cast<size_t>(n) * OrvPointRecord::kStoredSize);
        m_pointCount = count;
        cancelCheck(count);
      }
      if (const int count = arrays[4].count; count > 0) {
        checkCount(count, OrvNormalPointRecord::kStoredSize);
        if (!ReserveNormalPoints(count + 16)) throw LoadFailure{0};
        readImages(arrays[4], OrvNormalPointRecord::kStoredSize);
        for (int n = 0; n <= count; ++n)
          m_normalPoints[n].LoadFrom(image.data() + static_cast<size_t>(n) * OrvNormalPointRecord::kStoredSize);
        m_normalCount = count;
        cancelCheck(count);
      }
      for (int slot = 0; slot < 4; ++slot) {
        const int count = arrays[5 + slot].count;
        if (count <= 0) continue;
        checkCount(count, OrvUnionRecord::kStoredSize);
        if (!ReserveUnions(OrvLayerKindFromIndex(slot), count + 16)) throw LoadFailure{0};
        readImages(arrays[5 + slot], OrvUnionRecord::kStoredSize);
        OrvUnionRecord* unions = m_unions[slot];
        for (int n = 0; n <= count; ++n) {
          unions[n].LoadFrom(image.data() + static_cast<size_t>(n) * OrvUnionRecord::kStoredSize);
          unions[n].Members = nullptr;
        }
        m_unionCount[slot] = count;
        cancelCheck(count);
        for (int n = 1; n <= count; ++n) {
          OrvUnionRecord& onion = unions[n];
          if (onion.Valid == 1 && onion.MemberCount > 0)
            onion.Members = static_cast<int32_t*>(takeList(onion.MemberCount, 4));
          else
            onion.MemberCount = 0;
        }
      }
      if (arrays[9].count > 0) {
        SeekTo(file, At(base, arrays[9].offset));
        CoordBlock second;
        if (!ReadChunked(file, &second, kCoordBlockSize)) throw LoadFailure{102};
        m_secondCoordBlock = second;
      }
    }

    if (dir[kEntryTables].length > 0) {
      uint8_t tables[kTablesSize];
      if (ReadSizedRecord(file, base, dir[kEntryTables], tables, kTablesSize)) {
        OrvBlockEntry entries[16];
        LoadEntries(tables + 20, entries, 16);
        const uint32_t parts = (what & 2) ? 0xFFFFFFFFu : 0xFFFFFFFEu;
        for (int slot = 0; slot < 5; ++slot) {
          OrvDb* table = m_tables[slot];
          if (table == nullptr || entries[slot].length <= 0) continue;
          SeekTo(file, At(base, entries[slot].offset));
          int tableCode = 0;
          table->LoadBinary(file, &tableCode, progress, parts);
          table->ClearModified();
          m_titleFixed[slot] = tables[4 + slot];
        }
        SyncSelection(0);
      }
    }

    if (dir[kEntryDisp].count > 0) {
      SeekTo(file, At(base, dir[kEntryDisp].offset));
      const int slots = std::min(dir[kEntryDisp].count, 5);
      for (int i = 0; i < 2 * slots; ++i) m_disp[i].Read(file, LayerDisp::kRecordSize);
    }

    if ((what & 4) && dir[kEntryImage].length > 0) {
      uint8_t imageRecord[kImageSize];
      if (ReadSizedRecord(file, base, dir[kEntryImage], imageRecord, kImageSize)) {
        OrvBlockEntry settings;
        settings.LoadFrom(imageRecord + 16);
        OrvBlockReadRecord(file, &settings, &m_bkImage, base, 0);
      }
    }

    if (dir[kEntryNames].length > 0) {
      uint8_t names[kNamesSize];
      if (ReadSizedRecord(file, base, dir[kEntryNames], names, kNamesSize)) {
        OrvBlockEntry entries[16];
        LoadEntries(names + 16, entries, 16);
        for (int slot = 0; slot < 5; ++slot) OrvBlockReadString(file, &entries[slot], &m_renderNames[slot], base, 0);
      }
    }
    if (dir[kEntryPath].length > 0) {
      std::u16string path;
      OrvBlockReadString(file, &dir[kEntryPath], &path, base, 0);
      m_path = path;
    }
    if (dir[kEntryMemo].length > 0) OrvBlockReadString(file, &dir[kEntryMemo], &m_memo, base, 0);
    if (dir[kEntryScale].length > 0) {
      uint8_t scale[ScaleDispControl::kSize];
      if (OrvBlockReadArray(file, &dir[kEntryScale], scale, ScaleDispControl::kSize, 1, base, 0))
        m_scaleControl.LoadFrom(scale);
    }

    if ((what & 16) && dir[kEntryIdBlobs].count > 0) ReadIdBlobsBlock(file, &dir[kEntryIdBlobs], base);
    if ((what & 16) && dir[kEntryNamedBlobs].count > 0) ReadNamedBlobsBlock(file, &dir[kEntryNamedBlobs], base);
    if (dir[kEntryParams].count > 0) ReadParamsBlock(file, &dir[kEntryParams], base);
    if ((what & 16) && dir[kEntryNamedTexts].count > 0) ReadNamedTextsBlock(file, &dir[kEntryNamedTexts], base);
    if (dir[kEntryXml].count > 0) ReadXmlObjectBlock(file, &dir[kEntryXml], base);

    if (dir[kEntryGrid].count > 0) {
      uint8_t grid[kGridSize];
      SeekTo(file, At(base, dir[kEntryGrid].offset));
      if (!ReadChunked(file, grid, kGridSize)) throw LoadFailure{102};
      const int32_t cells = GetI32(grid + 12);
      if (cells < 0 || !fits(cells, OrvGridCellRecord::kStoredSize) || cells > INT32_MAX - 8)
        throw LoadFailure{102};
      std::vector<uint8_t> bytes(static_cast<size_t>(cells) * OrvGridCellRecord::kStoredSize);
      if (!ReadChunked(file, bytes.data(), bytes.size())) throw LoadFailure{102};
      auto* array = static_cast<OrvGridCellRecord*>(std::calloc(static_cast<size_t>(cells) + 4, sizeof(OrvGridCellRecord)));
      if (array == nullptr) throw LoadFailure{0};
      for (int n = 1; n <= cells; ++n)
        array[n].LoadFrom(bytes.data() + static_cast<size_t>(n - 1) * OrvGridCellRecord::kStoredSize);
      std::free(m_gridCells);
      m_gridCells = array;
      m_gridCapacity = cells + 4;
      m_gridCount = cells;
      m_gridColumns = GetI32(grid + 4);
      m_gridRows = GetI32(grid + 8);
    }
    if (dir[kEntryAccess].count > 0) ReadAccessBlock(file, &dir[kEntryAccess], base);
    if (dir[kEntryState].count > 0) {
      uint8_t state[kStateSize];
      if (ReadSizedRecord(file, base, dir[kEntryState], state, kStateSize)) {
        m_recordPresent = GetI32(state + 4);
        for (int i = 0; i < 4; ++i) m_stateValues32[i] = GetI32(state + 16 + 4 * i);
        std::memcpy(m_stateBytes16, state + 32, 16);
        m_stateValues64[0] = GetI64(state + 48);
        m_stateValues64[1] = GetI64(state + 56);
      }
    }
  } catch (const LoadFailure& failure) {
    dropMissingLists();
    if (failure.code != 0) *code = failure.code;
    return 0;
  } catch (const CException&) {
    dropMissingLists();
    *code = 102;
    return 0;
  } catch (const std::bad_alloc&) {
    dropMissingLists();
    return 0;
  }
  Recompute();
  ClearModified();
  SetLoadTime(OrvCurrentOleDate());
  return 1;
}
