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
#include <type_traits>
#include <vector>

#include "attrdb/orv_db.h"
#include "core/orv_block_header.h"
#include "core/orv_block_io.h"
#include "core/orv_change_hook.h"
#include "core/orv_error_codes.h"
#include "core/orv_fixed_record_io.h"
#include "core/orv_key_pair.h"
#include "core/orv_read_edge.h"
#include "foundation/qy_file.h"
#include "foundation/qy_file_times.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_progress.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_damage.h"
#include "layers/orv_layer_file_records.h"
#include "layers/orv_layer_image.h"
#include "platform/plat_big_memory.h"
#include "platform/plat_exception.h"
#include "platform/plat_file.h"

using namespace orv_layer_file;

namespace {

constexpr int kHeadEntries = HeadRecord::kEntries;
constexpr int kDispCount = 10;
// Records stored at a time into the buffer a record array is written from.
constexpr size_t kStoreRunBytes = 256u << 10;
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
  kEntryColorMaps = 9,
  kEntryIdBlobs = 10,
  kEntryNamedBlobs = 11,
  kEntryParams = 12,
  kEntryNamedTexts = 13,
  kEntryXml = 14,
  kEntryGrid = 15,
  kEntryAccess = 17,
  kEntryState = 19,
};

// Record array directory of the geometry record.
enum : int {
  kArrayNodes = 0,
  kArrayArcs = 1,
  kArrayPolygons = 2,
  kArrayPoints = 3,
  kArrayNormalPoints = 4,
  kArrayNodeUnions = 5,  // to 8: node, arc, polygon and point unions
  kArraySecondCoordBlock = 9,
  kArrayEntries = 16,
};
// The kinds whose record counts the array directory holds, in its order.
constexpr int kStoredKindCount = 9;
constexpr int kStoredKinds[kStoredKindCount] = {kOrvKindNode,        kOrvKindArc,         kOrvKindPolygon,
                                                kOrvKindPoint,       kOrvKindNormalPoint, kOrvKindNodeUnion,
                                                kOrvKindArcUnion,    kOrvKindPolygonUnion, kOrvKindPointUnion};

// Part flags of a save or a load.
enum : uint32_t {
  kPartRecords = 0x1,       // the record arrays and their lists
  kPartTables = 0x2,        // the attribute tables (on load: their records)
  kPartImage = 0x4,         // the background image settings
  kPartColorMaps = 0x8,     // the colour maps of the arcs (only with the records)
  kPartObjectTables = 0x10, // the object's blob and text tables
};

int64_t Position(CFile* file) { return static_cast<int64_t>(file->GetPosition()); }
void SeekTo(CFile* file, int64_t position) { file->Seek(position, CFile::begin); }

// Sums of stored offsets wrap instead of overflowing: a damaged offset then
// only leads to a failed seek or a short read.
int64_t At(int64_t base, int64_t offset) {
  return static_cast<int64_t>(static_cast<uint64_t>(base) + static_cast<uint64_t>(offset));
}

// Whole-image writes and reads in pieces of at most 64 MB; a read is whole
// when every byte came.
void WriteChunked(CFile* file, const void* data, uint64_t count) {
  if (count > 0) QyWriteFileProgress(*file, data, count, 1, nullptr);
}

bool ReadChunked(CFile* file, void* data, uint64_t count) {
  return count == 0 || QyReadFileProgress(*file, data, count, 1, nullptr) == count;
}

void WriteZeros(CFile* file, uint64_t count) {
  static const uint8_t kZeros[4096] = {};
  while (count > 0) {
    const unsigned piece = static_cast<unsigned>(std::min<uint64_t>(count, sizeof kZeros));
    file->Write(kZeros, piece);
    count -= piece;
  }
}

// Writes a record at the file's position and returns where it lies, to be
// written again there once the entries it holds are known.
template <class Record>
int64_t WriteRecordFirst(CFile* file, const Record& record) {
  const int64_t position = Position(file);
  OrvWriteFixedRecord(file, record);
  return position;
}

// Writes a record again at its position and comes back to the file's end.
template <class Record>
void RewriteRecord(CFile* file, int64_t position, const Record& record) {
  const int64_t end = Position(file);
  SeekTo(file, position);
  OrvWriteFixedRecord(file, record);
  SeekTo(file, end);
}

// A fixed record at an entry's offset; false when it does not read
// completely or its size field differs.
template <class Record>
bool ReadSizedRecord(CFile* file, int64_t base, const OrvBlockEntry& entry, Record* record) {
  SeekTo(file, At(base, entry.offset));
  return OrvReadFixedRecord(file, record) && record->size == Record::kSize;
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
  // Tells the progress object how far the save is (within a long array);
  // true when it asks to stop.
  bool Tell() { return progress_ != nullptr && progress_->SetProgress(done_, total_) != 0; }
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

}  // namespace

int OrvLayer::SaveBinary(CFile* file, int* code, QyProgress* progress) {
  return SaveBinary(file, code, progress, -1);
}

int OrvLayer::SaveBinary(CFile* file, int* code, QyProgress* progress, int flags) {
  int localCode = 0;
  if (code == nullptr) code = &localCode;
  if (file == nullptr) {
    *code = kOrvErrorWriteException;
    return 0;
  }
  const uint32_t what = static_cast<uint32_t>(flags);
  try {
    const int64_t base = Position(file);
    // A memory file (the delayed save's image) takes the room the layer will
    // need at once, rather than growing by copies as it is written.
    if (auto* memory = dynamic_cast<QyMemFile*>(file)) {
      // The record arrays and their lists exactly, each table's cells at
      // eight bytes, and an eighth more for everything else.
      uint64_t bytes = 1u << 16;
      if (what & kPartRecords) {
        bytes += (static_cast<uint64_t>(m_nodeCount) + 1) * OrvNodeRecord::kStoredSize;
        bytes += (static_cast<uint64_t>(m_arcCount) + 1) * OrvArcRecord::kStoredSize;
        bytes += (static_cast<uint64_t>(m_polygonCount) + 1) * OrvPolygonRecord::kStoredSize;
        bytes += (static_cast<uint64_t>(m_pointCount) + 1) * OrvPointRecord::kStoredSize;
        bytes += (static_cast<uint64_t>(m_normalCount) + 1) * OrvNormalPointRecord::kStoredSize;
        for (int n = 1; n <= m_nodeCount; ++n) bytes += 4u * static_cast<uint64_t>(std::max(0, m_nodes[n].ArcCount));
        for (int n = 1; n <= m_arcCount; ++n) bytes += 24u * static_cast<uint64_t>(std::max(0, m_arcs[n].PointCount));
        for (int n = 1; n <= m_polygonCount && m_polygons != nullptr; ++n)
          bytes += 4u * static_cast<uint64_t>(std::max(0, m_polygons[n].BoundaryCount + m_polygons[n].ChildCount));
      }
      if (what & kPartTables)
        for (OrvDb* table : m_tables)
          if (table != nullptr)
            bytes += 8u * (static_cast<uint64_t>(std::max(0, table->GetCount(0))) + 1) *
                     static_cast<uint64_t>(std::max(1, table->GetFieldCount()));
      memory->Reserve(static_cast<size_t>(base) + static_cast<size_t>(bytes + bytes / 8));
    }
    int64_t total = static_cast<int64_t>(m_nodeCount) + m_arcCount + m_polygonCount + m_pointCount;
    for (int slot = 0; slot < 4; ++slot) total += m_unionCount[slot];
    ProgressCounter counter(progress, 2 * total);
    if (progress) progress->SetText(m_title.c_str());

    OrvBlockHeader header(kOrvKindLayer);
    if (!header.WriteTo(file)) {
      *code = kOrvErrorWriteException;
      return 0;
    }
    // The head record, written again once its directory is known.
    HeadRecord head;
    head.objectId = m_objectId;
    head.auxValue = GetAuxValue();
    head.orderValue = m_orderValue;
    head.stateInt = m_stateInt;
    head.stateByte = m_stateByte;
    const int64_t headPosition = WriteRecordFirst(file, head);
    OrvBlockEntry* dir = head.entry;

    OrvBlockWriteString(file, &dir[kEntryTitle], &m_title, base, 0);

    // The geometry record, rewritten once its entries are known.
    GeometryRecord geometry;
    geometry.block = GetBlock();
    geometry.polType = m_polType;
    geometry.polCPosType = m_polCPosType;
    geometry.optionByte = m_optionByte;
    geometry.polFillLevel = m_polFillLevel;
    geometry.noTextAlign = m_noTextAlign;
    geometry.textInScreen = m_textInScreen;
    geometry.noAttrInq = m_noAttrInq;
    geometry.quickFlags = (m_noQDisp ? GeometryRecord::kNoQuickDisp : 0) |
                          (m_noQDispBk ? GeometryRecord::kNoQuickDispBackground : 0);
    const int64_t geometryPosition = WriteRecordFirst(file, geometry);
    dir[kEntryGeometry].count = 1;
    dir[kEntryGeometry].length = GeometryRecord::kSize;
    dir[kEntryGeometry].offset = geometryPosition - base;

    if (what & kPartRecords) {
      OrvBlockEntry* arrays = geometry.entry;
      const int64_t listStart = Position(file);
      auto cancelled = [&]() {
        *code = kOrvErrorCancelled;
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
      geometry.listOffset = listStart - base;
      geometry.listLength = listEnd - listStart;

      // The record arrays, slot 0 included, as stored parts. The records are
      // stored into a small buffer that stays in the cache, a run at a time,
      // rather than into an image of the whole array.
      std::vector<uint8_t> run;
      // False when the progress object asked to stop between two runs.
      auto writeArray = [&](OrvBlockEntry* entry, int count, int size, auto store) {
        if (count <= 0) return true;
        const size_t perRun = std::max<size_t>(1, kStoreRunBytes / static_cast<size_t>(size));
        entry->count = count;
        entry->length = static_cast<int64_t>(count + 1) * size;
        entry->offset = Position(file) - base;
        for (size_t first = 0; first <= static_cast<size_t>(count); first += perRun) {
          const size_t records = std::min(perRun, static_cast<size_t>(count) + 1 - first);
          run.assign(records * static_cast<size_t>(size), 0);
          for (size_t k = 0; k < records; ++k)
            store(static_cast<int>(first + k), run.data() + k * static_cast<size_t>(size));
          file->Write(run.data(), static_cast<unsigned>(run.size()));
          if (first + perRun <= static_cast<size_t>(count) && counter.Tell()) return false;
        }
        return true;
      };
      if (!writeArray(&arrays[kArrayNodes], m_nodeCount, OrvNodeRecord::kStoredSize,
                      [&](int n, uint8_t* b) { m_nodes[n].StoreTo(b); }) ||
          counter.Advance(m_nodeCount))
        return cancelled();
      if (!writeArray(&arrays[kArrayArcs], m_arcCount, OrvArcRecord::kStoredSize,
                      [&](int n, uint8_t* b) { m_arcs[n].StoreTo(b); }) ||
          counter.Advance(m_arcCount))
        return cancelled();
      if (!writeArray(&arrays[kArrayPolygons], m_polygonCount, OrvPolygonRecord::kStoredSize,
                      [&](int n, uint8_t* b) { m_polygons[n].StoreTo(b); }) ||
          counter.Advance(m_polygonCount))
        return cancelled();
      if (!writeArray(&arrays[kArrayPoints], m_pointCount, OrvPointRecord::kStoredSize,
                      [&](int n, uint8_t* b) { m_points[n].StoreTo(b); }) ||
          counter.Advance(m_pointCount))
        return cancelled();
      if (!writeArray(&arrays[kArrayNormalPoints], m_normalCount, OrvNormalPointRecord::kStoredSize,
                      [&](int n, uint8_t* b) { m_normalPoints[n].StoreTo(b); }))
        return cancelled();
      for (int slot = 0; slot < 4; ++slot) {
        const OrvUnionRecord* unions = m_unions[slot];
        if (!writeArray(&arrays[kArrayNodeUnions + slot], m_unionCount[slot], OrvUnionRecord::kStoredSize,
                        [&](int n, uint8_t* b) { unions[n].StoreTo(b); }) ||
            counter.Advance(m_unionCount[slot]))
          return cancelled();
      }
      if (reinterpret_cast<const uint8_t*>(&m_secondCoordBlock)[0] != 0)
        OrvBlockWriteArray(file, &arrays[kArraySecondCoordBlock], &m_secondCoordBlock, kCoordBlockSize, 1, base, 0);
      RewriteRecord(file, geometryPosition, geometry);
    }

    if (what & kPartTables) {
      TablesRecord tables;
      const int64_t tablesPosition = WriteRecordFirst(file, tables);
      OrvBlockEntry* entries = tables.entry;
      for (int slot = 0; slot < TablesRecord::kSlots; ++slot) {
        OrvDb* table = m_tables[slot];
        if (table == nullptr) continue;
        const int64_t start = Position(file);
        if (!table->SaveBinary(file, code, progress)) return 0;
        entries[slot].count = table->GetCount(0);
        entries[slot].length = Position(file) - start;
        entries[slot].offset = start - base;
        table->ClearModified();
        tables.titleFixed[slot] = m_titleFixed[slot];
      }
      RewriteRecord(file, tablesPosition, tables);
      dir[kEntryTables].count = TablesRecord::kSlots;
      dir[kEntryTables].length = TablesRecord::kSize;
      dir[kEntryTables].offset = tablesPosition - base;
    }

    {
      const int64_t start = Position(file);
      for (const LayerDisp& disp : m_disp) disp.Write(file);
      dir[kEntryDisp].count = 5;
      dir[kEntryDisp].length = Position(file) - start;
      dir[kEntryDisp].offset = start - base;
    }

    if (what & kPartImage) {
      // The image settings, and the attached image's own block data when the
      // layer holds it (or it has no file to be read from).
      ImageRecord imageRecord;
      const int64_t imagePosition = WriteRecordFirst(file, imageRecord);
      OrvBlockWriteRecord(file, &imageRecord.settings, &m_bkImage, base, 0);
      OrvBase* embedded = OrvLayerImageWithPixels(m_image);
      // A changed image of a file of its own is saved to that file first;
      // one that cannot be is held in the layer instead, so that the change
      // is not lost.
      if (embedded && !m_bkImage.ImageInLayer && !m_bkImage.ImagePath.empty() && embedded->IsModified()) {
        QyFile::OpenWriteMode overwrite(1);
        if (!embedded->SaveFile(m_bkImage.ImagePath, nullptr, nullptr)) m_bkImage.ImageInLayer = 1;
      }
      if (embedded && (m_bkImage.ImageInLayer || m_bkImage.ImagePath.empty())) {
        const int64_t at = Position(file);
        if (embedded->SaveBinary(file, code, progress)) {
          imageRecord.image.count = 1;
          imageRecord.image.length = 1;
          imageRecord.image.offset = at - base;
        }
      }
      RewriteRecord(file, imagePosition, imageRecord);
      dir[kEntryImage].count = 1;
      dir[kEntryImage].length = ImageRecord::kSize;
      dir[kEntryImage].offset = imagePosition - base;
    }

    {
      NamesRecord names;
      const int64_t namesPosition = WriteRecordFirst(file, names);
      for (int slot = 0; slot < 5; ++slot) OrvBlockWriteString(file, &names.entry[slot], &m_renderNames[slot], base, 0);
      RewriteRecord(file, namesPosition, names);
      dir[kEntryNames].count = 5;
      dir[kEntryNames].length = NamesRecord::kSize;
      dir[kEntryNames].offset = namesPosition - base;
    }
    OrvBlockWriteString(file, &dir[kEntryPath], &m_path, base, 0);
    OrvBlockWriteString(file, &dir[kEntryMemo], &m_memo, base, 0);
    uint8_t scale[ScaleDispControl::kSize];
    m_scaleControl.StoreTo(scale);
    OrvBlockWriteArray(file, &dir[kEntryScale], scale, ScaleDispControl::kSize, 1, base, 0);
    if ((what & kPartRecords) && (what & kPartColorMaps) && GetCount(kOrvKindArc, 0) > 0 &&
        m_curveDefinitions.GetCount() > 0) {
      const int64_t start = Position(file);
      m_curveDefinitions.Write(file);
      dir[kEntryColorMaps].count = m_curveDefinitions.GetCount();
      dir[kEntryColorMaps].offset = start - base;
      dir[kEntryColorMaps].length = Position(file) - start;
    }

    if (what & kPartObjectTables) {
      WriteIdBlobsBlock(file, &dir[kEntryIdBlobs], base);
      WriteNamedBlobsBlock(file, &dir[kEntryNamedBlobs], base);
    }
    if (!m_keyList.empty()) WriteParamsBlock(file, &dir[kEntryParams], base);
    if (what & kPartObjectTables) WriteNamedTextsBlock(file, &dir[kEntryNamedTexts], base);
    if (m_xmlObject) WriteXmlObjectBlock(file, &dir[kEntryXml], base);

    if (m_gridColumns > 0 && m_gridRows > 0 && GetCount(kOrvKindGridCell, 0) > 0) {
      GridRecord grid;
      grid.columns = m_gridColumns;
      grid.rows = m_gridRows;
      grid.cells = m_gridCount;
      dir[kEntryGrid].count = 1;
      dir[kEntryGrid].length = GridRecord::kSize;
      dir[kEntryGrid].offset = Position(file) - base;
      OrvWriteFixedRecord(file, grid);
      std::vector<uint8_t> cells(static_cast<size_t>(m_gridCount) * OrvGridCellRecord::kStoredSize);
      for (int n = 1; n <= m_gridCount; ++n)
        m_gridCells[n].StoreTo(cells.data() + static_cast<size_t>(n - 1) * OrvGridCellRecord::kStoredSize);
      WriteChunked(file, cells.data(), cells.size());
    }
    WriteAccessBlock(file, &dir[kEntryAccess], base);
    if (m_recordPresent != 0) {
      StateRecord record;
      record.recordPresent = m_recordPresent;
      std::copy(m_stateValues32, m_stateValues32 + 4, record.values32);
      std::memcpy(record.bytes16, m_stateBytes16, sizeof record.bytes16);
      std::copy(m_stateValues64, m_stateValues64 + 2, record.values64);
      uint8_t state[StateRecord::kSize] = {};
      record.StoreTo(state);
      OrvBlockWriteArray(file, &dir[kEntryState], state, StateRecord::kSize, 1, base, 0);
    }

    RewriteRecord(file, headPosition, head);
  } catch (const CException&) {
    *code = kOrvErrorWriteException;
    return 0;
  } catch (const std::bad_alloc&) {
    *code = kOrvErrorWriteException;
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

// The sections of a layer block file read into a layer, one step per
// section. A step that meets damage it cannot pass throws OrvReadFailure.
class OrvLayerBinaryReader {
 public:
  OrvLayerBinaryReader(OrvLayer& layer, CFile* file, QyProgress* progress, uint32_t what)
      : layer_(layer), file_(file), progress_(progress), what_(what),
        base_(Position(file)), fileLength_(static_cast<int64_t>(file->GetLength())) {}

  int64_t Base() const { return base_; }
  // The records the load found damaged and left out.
  std::vector<std::u16string> DamagedTexts() const { return damage_.Texts(); }

  // False when the block header is not that of a layer this reader takes.
  bool ReadBlockHeader() {
    OrvBlockHeader header;
    int headerCode = 0;
    return header.ReadFrom(file_, &headerCode) && header.GetKind() == kOrvKindLayer &&
           header.GetVersion() >= OrvBlockHeader::kVersion;
  }

  void ReadSections() {
    OrvBlockEntry dir[kHeadEntries];
    ReadHead(dir);
    ReadTitle(dir[kEntryTitle]);
    OrvBlockEntry arrays[kArrayEntries];
    const ListStream lists = ReadGeometry(dir[kEntryGeometry], arrays);
    if (what_ & kPartRecords) ReadRecordArrays(arrays, lists);
    if (dir[kEntryTables].length > 0) ReadTables(dir[kEntryTables]);
    if (dir[kEntryDisp].count > 0) ReadDisplayRecords(dir[kEntryDisp]);
    if ((what_ & kPartImage) && dir[kEntryImage].length > 0) ReadImageSettings(dir[kEntryImage]);
    if (dir[kEntryNames].length > 0) ReadRenderNames(dir[kEntryNames]);
    ReadPathMemoAndScale(dir);
    if ((what_ & kPartRecords) && (what_ & kPartColorMaps) && dir[kEntryColorMaps].length > 0 &&
        dir[kEntryColorMaps].count > 0)
      ReadColorMaps(dir[kEntryColorMaps]);
    ReadObjectTables(dir);
    if (dir[kEntryGrid].count > 0) ReadGrid(dir[kEntryGrid]);
    if (dir[kEntryAccess].count > 0) layer_.ReadAccessBlock(file_, &dir[kEntryAccess], base_);
    if (dir[kEntryState].count > 0) ReadState(dir[kEntryState]);
  }

  // A load that stops part-way keeps the records read so far; a record
  // whose list did not arrive then counts as having none, so that nobody
  // walks a list that is not there.
  static void DropMissingLists(OrvLayer& layer) {
    for (int n = 0; n < layer.m_nodeCapacity; ++n)
      if (layer.m_nodes[n].Arcs == nullptr) layer.m_nodes[n].ArcCount = 0;
    for (int n = 0; n < layer.m_arcCapacity; ++n)
      if (layer.m_arcs[n].AP == nullptr && layer.m_arcs[n].Valid == 1) layer.m_arcs[n].PointCount = 0;
    for (int n = 0; n < layer.m_polygonCapacity; ++n) {
      OrvPolygonRecord& polygon = layer.m_polygons[n];
      if (n != 0 && polygon.Valid != 1) continue;
      if (polygon.PBA == nullptr) polygon.Valid = 0, polygon.BoundaryCount = 0;
      if (polygon.PCH == nullptr) polygon.ChildCount = 0;
    }
    for (int slot = 0; slot < 4; ++slot)
      for (int n = 0; n < layer.m_unionCapacity[slot]; ++n)
        if (layer.m_unions[slot][n].Members == nullptr) layer.m_unions[slot][n].MemberCount = 0;
  }

 private:
  struct ListStream {
    int64_t offset;
    int64_t length;
  };

  void RequireInside(const OrvBlockEntry& entry) const {
    if ((entry.offset != 0 || entry.length != 0) &&
        !OrvIsEntryInside(entry, base_, static_cast<uint64_t>(fileLength_)))
      throw OrvReadFailure{kOrvErrorShortRead};
  }

  // Whether count records of size bytes could be stored in this file.
  bool Fits(int64_t count, int64_t size) const { return count >= 0 && count <= fileLength_ / size; }

  void ReadHead(OrvBlockEntry* dir) {
    HeadRecord head;
    if (!OrvReadFixedRecord(file_, &head)) throw OrvReadFailure{kOrvErrorShortRead};
    if (head.size != HeadRecord::kSize) throw OrvReadFailure{kOrvErrorMalformed};
    std::copy(head.entry, head.entry + kHeadEntries, dir);
    // A layer cut short, or an entry pointing past the file's end.
    for (int i = 0; i < kHeadEntries; ++i) RequireInside(dir[i]);
    layer_.SetAuxValue(head.auxValue);
    layer_.m_orderValue = head.orderValue;
    layer_.m_stateInt = head.stateInt;
    layer_.m_stateByte = static_cast<uint8_t>(head.stateByte);
  }

  void ReadTitle(const OrvBlockEntry& entry) {
    std::u16string title;
    OrvBlockReadString(file_, &entry, &title, base_, 0);
    layer_.m_title = title;
    if (progress_ && !title.empty()) progress_->SetText(title.c_str());
  }

  // The geometry record: coordinate block, layer options, the list stream
  // and the directory of the record arrays.
  ListStream ReadGeometry(const OrvBlockEntry& entry, OrvBlockEntry* arrays) {
    GeometryRecord geometry;
    if (entry.length <= 0 || !ReadSizedRecord(file_, base_, entry, &geometry)) throw OrvReadFailure{kOrvErrorMalformed};
    layer_.SetBlock(geometry.block);
    layer_.m_polType = geometry.polType;
    layer_.m_polCPosType = geometry.polCPosType;
    layer_.m_optionByte = static_cast<uint8_t>(geometry.optionByte);
    layer_.m_polFillLevel = geometry.polFillLevel;
    layer_.m_noTextAlign = geometry.noTextAlign;
    layer_.m_textInScreen = geometry.textInScreen;
    layer_.m_noAttrInq = geometry.noAttrInq;
    layer_.m_noQDisp = (geometry.quickFlags & GeometryRecord::kNoQuickDisp) != 0;
    layer_.m_noQDispBk = (geometry.quickFlags & GeometryRecord::kNoQuickDispBackground) != 0;
    const ListStream lists{geometry.listOffset, geometry.listLength};
    std::copy(geometry.entry, geometry.entry + kArrayEntries, arrays);
    OrvBlockEntry stream;
    stream.offset = lists.offset;
    stream.length = lists.length;
    RequireInside(stream);
    for (int i = 0; i < kArrayEntries; ++i) RequireInside(arrays[i]);
    for (int i = 0; i < kStoredKindCount; ++i) layer_.SetStoredCount(kStoredKinds[i], std::max(0, arrays[i].count));
    return lists;
  }

  // The record arrays with their lists, and the second coordinate block.
  void ReadRecordArrays(const OrvBlockEntry* arrays, const ListStream& stream) {
    layer_.ClearAll();
    layer_.SetSharedVertexBlock(nullptr, 0);
    int64_t total = 0;
    for (int i = 0; i < kStoredKindCount; ++i) total += std::max(0, arrays[i].count);
    ProgressCounter counter(progress_, total);
    counter_ = &counter;
    uint8_t* listBlock = ReadListBlock(stream);
    ListSource lists(file_, listBlock, At(base_, stream.offset), stream.length);
    lists_ = &lists;
    ReadNodes(arrays[kArrayNodes]);
    ReadArcs(arrays[kArrayArcs]);
    ReadPolygons(arrays[kArrayPolygons]);
    ReadPoints(arrays[kArrayPoints]);
    ReadNormalPoints(arrays[kArrayNormalPoints]);
    for (int slot = 0; slot < 4; ++slot) ReadUnions(slot, arrays[kArrayNodeUnions + slot]);
    if (arrays[kArraySecondCoordBlock].count > 0) {
      SeekTo(file_, At(base_, arrays[kArraySecondCoordBlock].offset));
      CoordBlock second;
      if (!ReadChunked(file_, &second, kCoordBlockSize)) throw OrvReadFailure{kOrvErrorShortRead};
      layer_.m_secondCoordBlock = second;
    }
    lists_ = nullptr;
    counter_ = nullptr;
  }

  // The whole list stream in one block the layer keeps, when memory allows;
  // null to read the lists one by one.
  uint8_t* ReadListBlock(const ListStream& stream) {
    if (stream.length < 0 || stream.length > fileLength_) throw OrvReadFailure{kOrvErrorShortRead};
    if (stream.length == 0) return nullptr;
    auto* block = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(stream.length + kListSlack)));
    if (block == nullptr) return nullptr;
    layer_.SetSharedVertexBlock(block, static_cast<uint64_t>(stream.length + kListSlack));
    std::memset(block + stream.length, 0, kListSlack);
    SeekTo(file_, At(base_, stream.offset));
    if (!ReadChunked(file_, block, static_cast<uint64_t>(stream.length))) throw OrvReadFailure{kOrvErrorShortRead};
    return block;
  }

  void CancelCheck(int64_t count) {
    if (counter_->Advance(count)) throw OrvReadFailure{kOrvErrorCancelled};
  }
  void* TakeList(int64_t count, int size) {
    void* list = lists_->Take(count, size);
    if (lists_->failed()) throw OrvReadFailure{kOrvErrorShortRead};
    return list;
  }
  // Records 0 to count of one array: the count is checked against the
  // file's size, reserve makes room (records is the layer's array it
  // grows), and the stored parts are read and loaded. False for an empty
  // array.
  // A record that is none a save writes (OrvLayerDamageTally) is counted
  // as damage and kept as a deleted one.
  template <class Record, class Reserve>
  bool ReadArray(const OrvBlockEntry& entry, Reserve reserve, Record*& records, OrvLayerDamageTally::Kind kind) {
    const int count = entry.count;
    constexpr int size = Record::kStoredSize;
    if (count > 0 && (!Fits(static_cast<int64_t>(count) + 1, size) || count > INT32_MAX - 512))
      throw OrvReadFailure{kOrvErrorShortRead};
    // The array's length is stored beside its count: one that does not
    // match is damage, not fewer records.
    if ((count > 0 || entry.length != 0 || entry.offset != 0) &&
        entry.length != (static_cast<int64_t>(count) + 1) * size)
      throw OrvReadFailure{kOrvErrorMalformed};
    if (count <= 0) return false;
    if (!reserve(count + 16)) throw OrvReadFailure{kOrvErrorNoMemory};
    // Read whole below (or the load fails), so it is not zeroed first.
    image_.clear();  // grown without copying what the last array left
    image_.resize(static_cast<size_t>(count + 1) * size);
    SeekTo(file_, At(base_, entry.offset));
    if (!ReadChunked(file_, image_.data(), image_.size())) throw OrvReadFailure{kOrvErrorShortRead};
    records[0].LoadFrom(image_.data());
    for (int n = 1; n <= count; ++n) {
      const uint8_t* stored = image_.data() + static_cast<size_t>(n) * size;
      records[n].LoadFrom(stored);
      bool damaged;
      if constexpr (std::is_same_v<Record, OrvPointRecord>)
        damaged = OrvLayerDamageTally::IsDamagedPoint(records[n].Valid, records[n].TM, stored, size);
      else
        damaged = OrvLayerDamageTally::IsDamagedRecord(records[n].Valid, stored, size);
      if (!damaged) continue;
      damage_.Note(kind);
      records[n].Valid = 0;
    }
    return true;
  }

  void ReadNodes(const OrvBlockEntry& entry) {
    const int count = entry.count;
    if (!ReadArray(entry, [&](int room) { return layer_.ReserveNodes(room); }, layer_.m_nodes,
                   OrvLayerDamageTally::kNodes))
      return;
    OrvNodeRecord* nodes = layer_.m_nodes;
    for (int n = 0; n <= count; ++n) nodes[n].Arcs = nullptr;
    layer_.m_nodeCount = count;
    CancelCheck(count);
    for (int n = 1; n <= count; ++n) {
      OrvNodeRecord& node = nodes[n];
      if (node.Valid == 1 && node.ArcCount > 0)
        node.Arcs = static_cast<int32_t*>(TakeList(node.ArcCount, 4));
      else
        node.ArcCount = 0;
    }
  }

  void ReadArcs(const OrvBlockEntry& entry) {
    const int count = entry.count;
    if (!ReadArray(entry, [&](int room) { return layer_.ReserveArcs(room); }, layer_.m_arcs,
                   OrvLayerDamageTally::kLines))
      return;
    OrvArcRecord* arcs = layer_.m_arcs;
    int last = 0;
    for (int n = 0; n <= count; ++n) {
      arcs[n].AP = nullptr;
      if (n > 0 && arcs[n].PointCount > 0) last = n;
    }
    layer_.m_arcCount = count;
    CancelCheck(count);
    for (int n = 1; n <= count; ++n) {
      OrvArcRecord& arc = arcs[n];
      if (arc.Valid == 1 && arc.PointCount > 0) arc.AP = static_cast<double*>(TakeList(arc.PointCount, 24));
    }
    layer_.m_arcCount = last;
  }

  void ReadPolygons(const OrvBlockEntry& entry) {
    const int count = entry.count;
    if (!ReadArray(entry, [&](int room) { return layer_.ReservePolygons(room); }, layer_.m_polygons,
                   OrvLayerDamageTally::kPolygons))
      return;
    OrvPolygonRecord* polygons = layer_.m_polygons;
    for (int n = 0; n <= count; ++n) polygons[n].PBA = polygons[n].PCH = nullptr;
    layer_.m_polygonCount = count;
    CancelCheck(count);
    for (int n = 0; n <= count; ++n) {
      OrvPolygonRecord& polygon = polygons[n];
      if (n != 0 && polygon.Valid != 1) continue;
      if (n == 0 || polygon.BoundaryCount < 1) {
        // A polygon without a boundary is damage: a save writes none.
        if (n != 0) damage_.Note(OrvLayerDamageTally::kPolygons);
        polygon.Valid = 0;
        polygon.BoundaryCount = 0;
      } else {
        polygon.PBA = static_cast<int32_t*>(TakeList(polygon.BoundaryCount, 4));
      }
      if (polygon.ChildCount > 0) polygon.PCH = static_cast<int32_t*>(TakeList(polygon.ChildCount, 4));
    }
  }

  void ReadPoints(const OrvBlockEntry& entry) {
    const int count = entry.count;
    if (!ReadArray(entry, [&](int room) { return layer_.ReservePoints(room); }, layer_.m_points,
                   OrvLayerDamageTally::kPoints))
      return;
    layer_.m_pointCount = count;
    CancelCheck(count);
  }

  void ReadNormalPoints(const OrvBlockEntry& entry) {
    const int count = entry.count;
    if (!ReadArray(entry, [&](int room) { return layer_.ReserveNormalPoints(room); }, layer_.m_normalPoints,
                   OrvLayerDamageTally::kNormalPoints))
      return;
    layer_.m_normalCount = count;
    CancelCheck(count);
  }

  void ReadUnions(int slot, const OrvBlockEntry& entry) {
    const int count = entry.count;
    if (!ReadArray(entry, [&](int room) { return layer_.ReserveUnions(OrvLayerKindFromIndex(slot), room); },
                   layer_.m_unions[slot], OrvLayerDamageTally::kUnions))
      return;
    OrvUnionRecord* unions = layer_.m_unions[slot];
    for (int n = 0; n <= count; ++n) unions[n].Members = nullptr;
    layer_.m_unionCount[slot] = count;
    CancelCheck(count);
    for (int n = 1; n <= count; ++n) {
      OrvUnionRecord& onion = unions[n];
      if (onion.Valid == 1 && onion.MemberCount > 0)
        onion.Members = static_cast<int32_t*>(TakeList(onion.MemberCount, 4));
      else
        onion.MemberCount = 0;
    }
  }

  // The attribute tables, each a block file of its own.
  void ReadTables(const OrvBlockEntry& entry) {
    TablesRecord tables;
    if (!ReadSizedRecord(file_, base_, entry, &tables)) return;
    const OrvBlockEntry* entries = tables.entry;
    const uint32_t parts = (what_ & kPartTables) ? 0xFFFFFFFFu : 0xFFFFFFFEu;
    for (int slot = 0; slot < TablesRecord::kSlots; ++slot) {
      OrvDb* table = layer_.m_tables[slot];
      if (table == nullptr || entries[slot].length <= 0) continue;
      SeekTo(file_, At(base_, entries[slot].offset));
      int tableCode = 0;
      // The objects keep the times read with them while their table loads.
      const OrvDbStampPause pause(table);
      // A table of the layer that does not load is damage of the layer; one
      // whose linked source is out of reach keeps what it read.
      if (!table->LoadBinary(file_, &tableCode, progress_, parts) && tableCode != kOrvErrorLinkedSource)
        throw OrvReadFailure{tableCode ? tableCode : kOrvErrorMalformed};
      table->ClearModified();
      layer_.m_titleFixed[slot] = tables.titleFixed[slot];
    }
    layer_.SyncSelection(0);
  }

  void ReadDisplayRecords(const OrvBlockEntry& entry) {
    SeekTo(file_, At(base_, entry.offset));
    const int slots = std::min(entry.count, 5);
    for (int i = 0; i < 2 * slots; ++i) layer_.m_disp[i].Read(file_, LayerDisp::kRecordSize);
  }

  void ReadImageSettings(const OrvBlockEntry& entry) {
    ImageRecord imageRecord;
    if (!ReadSizedRecord(file_, base_, entry, &imageRecord)) return;
    OrvBlockReadRecord(file_, &imageRecord.settings, &layer_.m_bkImage, base_, 0);
    const int64_t at = base_ + imageRecord.image.offset;
    if (imageRecord.image.length <= 0 || imageRecord.image.offset <= 0 || at >= static_cast<int64_t>(file_->GetLength()))
      return;
    SeekTo(file_, at);
    OrvReleaseLayerImage(layer_.m_image);
    layer_.m_image = OrvMakeLayerImage();
    OrvBase* image = OrvLayerImageObject(layer_.m_image);
    if (image == nullptr || !image->LoadBinary(file_, nullptr, nullptr)) {
      OrvReleaseLayerImage(layer_.m_image);
      layer_.m_image = nullptr;
    }
  }

  void ReadRenderNames(const OrvBlockEntry& entry) {
    NamesRecord names;
    if (!ReadSizedRecord(file_, base_, entry, &names)) return;
    for (int slot = 0; slot < 5; ++slot) OrvBlockReadString(file_, &names.entry[slot], &layer_.m_renderNames[slot], base_, 0);
  }

  void ReadPathMemoAndScale(OrvBlockEntry* dir) {
    if (dir[kEntryPath].length > 0) {
      std::u16string path;
      OrvBlockReadString(file_, &dir[kEntryPath], &path, base_, 0);
      layer_.m_path = path;
    }
    if (dir[kEntryMemo].length > 0) OrvBlockReadString(file_, &dir[kEntryMemo], &layer_.m_memo, base_, 0);
    if (dir[kEntryScale].length > 0) {
      uint8_t scale[ScaleDispControl::kSize];
      if (OrvBlockReadArray(file_, &dir[kEntryScale], scale, ScaleDispControl::kSize, 1, base_, 0))
        layer_.m_scaleControl.LoadFrom(scale);
    }
  }

  // A damaged set keeps the maps read before the damage; the layer load
  // goes on.
  void ReadColorMaps(const OrvBlockEntry& entry) {
    SeekTo(file_, At(base_, entry.offset));
    layer_.GetColorMap()->Read(file_);
    layer_.RemoveStaleColorMaps();
  }

  // The object's own tables of blobs, parameters, texts and XML.
  void ReadObjectTables(OrvBlockEntry* dir) {
    const bool objectTables = (what_ & kPartObjectTables) != 0;
    if (objectTables && dir[kEntryIdBlobs].count > 0) layer_.ReadIdBlobsBlock(file_, &dir[kEntryIdBlobs], base_);
    if (objectTables && dir[kEntryNamedBlobs].count > 0)
      layer_.ReadNamedBlobsBlock(file_, &dir[kEntryNamedBlobs], base_);
    if (dir[kEntryParams].count > 0) layer_.ReadParamsBlock(file_, &dir[kEntryParams], base_);
    if (objectTables && dir[kEntryNamedTexts].count > 0)
      layer_.ReadNamedTextsBlock(file_, &dir[kEntryNamedTexts], base_);
    if (dir[kEntryXml].count > 0) layer_.ReadXmlObjectBlock(file_, &dir[kEntryXml], base_);
  }

  void ReadGrid(const OrvBlockEntry& entry) {
    GridRecord grid;
    SeekTo(file_, At(base_, entry.offset));
    if (!OrvReadFixedRecord(file_, &grid)) throw OrvReadFailure{kOrvErrorShortRead};
    const int32_t cells = grid.cells;
    if (cells < 0 || !Fits(cells, OrvGridCellRecord::kStoredSize) || cells > INT32_MAX - 8)
      throw OrvReadFailure{kOrvErrorShortRead};
    std::vector<uint8_t> bytes(static_cast<size_t>(cells) * OrvGridCellRecord::kStoredSize);
    if (!ReadChunked(file_, bytes.data(), bytes.size())) throw OrvReadFailure{kOrvErrorShortRead};
    auto* array = static_cast<OrvGridCellRecord*>(std::calloc(static_cast<size_t>(cells) + 4, sizeof(OrvGridCellRecord)));
    if (array == nullptr) throw OrvReadFailure{kOrvErrorNoMemory};
    for (int n = 1; n <= cells; ++n)
      array[n].LoadFrom(bytes.data() + static_cast<size_t>(n - 1) * OrvGridCellRecord::kStoredSize);
    OrvLayer::FreeRecords(layer_.m_gridCells, layer_.m_gridCapacity, sizeof(OrvGridCellRecord));
    layer_.m_gridCells = array;
    layer_.m_gridCapacity = cells + 4;
    layer_.m_gridCount = cells;
    layer_.m_gridColumns = grid.columns;
    layer_.m_gridRows = grid.rows;
  }

  void ReadState(const OrvBlockEntry& entry) {
    StateRecord state;
    if (!ReadSizedRecord(file_, base_, entry, &state)) return;
    layer_.m_recordPresent = state.recordPresent;
    std::copy(state.values32, state.values32 + 4, layer_.m_stateValues32);
    std::memcpy(layer_.m_stateBytes16, state.bytes16, sizeof state.bytes16);
    std::copy(state.values64, state.values64 + 2, layer_.m_stateValues64);
  }

  OrvLayer& layer_;
  CFile* file_;
  QyProgress* progress_;
  uint32_t what_;
  int64_t base_;
  int64_t fileLength_;
  ProgressCounter* counter_ = nullptr;
  ListSource* lists_ = nullptr;
  OrvLayerDamageTally damage_;
  // The stored records of one array; a large one is kept after the load and
  // serves the next load from pages already mapped.
  PlatScratch<uint8_t> image_;
};

int OrvLayer::LoadBinary(CFile* file, int* code, QyProgress* progress, int flags) {
  int localCode = 0;
  if (code == nullptr) code = &localCode;
  if (file == nullptr) {
    *code = kOrvErrorShortRead;
    return 0;
  }
  m_damagedObjects.clear();
  try {
    OrvLayerBinaryReader reader(*this, file, progress, static_cast<uint32_t>(flags));
    if (!reader.ReadBlockHeader()) {
      // Not the current form: the readers of the older layer files take it.
      SeekTo(file, reader.Base());
      return ReadBlockV6(file, code, progress, flags);
    }
    reader.ReadSections();
    m_damagedObjects = reader.DamagedTexts();
  } catch (const OrvReadFailure& failure) {
    OrvLayerBinaryReader::DropMissingLists(*this);
    if (failure.code != 0) *code = failure.code;
    return 0;
  } catch (const CException&) {
    OrvLayerBinaryReader::DropMissingLists(*this);
    *code = kOrvErrorShortRead;
    return 0;
  } catch (const std::bad_alloc&) {
    OrvLayerBinaryReader::DropMissingLists(*this);
    *code = kOrvErrorNoMemory;
    return 0;
  }
  Recompute();
  // Deleted records go for good unless the layer keeps its numbers.
  if (m_packOnLoad) PackRecords();
  ClearModified();
  SetLoadTime(OrvCurrentOleDate());
  return 1;
}
