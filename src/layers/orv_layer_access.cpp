// Record lookup, counts, array growth, clearing, the shared vertex block and
// the display records of OrvLayer.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "attrdb/orv_db.h"
#include "layers/orv_layer.h"
#include "platform/plat_big_memory.h"

namespace {

// Records are numbered from 1, so count is itself a usable number, while capacity includes slot 0.
// A raw lookup checks only the array bounds and may return an unused or deleted slot. Otherwise n
// must lie within count and Valid must be 1. With count 5 and capacity 256, n = 6 yields a slot
// when raw and null when not.
template <typename Record>
Record* Lookup(Record* array, int n, int raw, int count, int capacity) {
  if (array == nullptr || n < 0 || n >= capacity) return nullptr;
  if (raw) return &array[n];
  if (n > count || array[n].Valid != 1) return nullptr;
  return &array[n];
}

// The scan starts at 1, leaving slot 0 out. There is no null check on the array, so a count above
// 0 requires an allocated one.
template <typename Record>
int CountValid(const Record* array, int count) {
  int valid = 0;
  for (int n = 1; n <= count; ++n)
    if (array[n].Valid == 1) ++valid;
  return valid;
}

}  // namespace

OrvNodeRecord* OrvLayer::GetNode(int n, int raw) const {
  return Lookup(m_nodes, n, raw, m_nodeCount, m_nodeCapacity);
}
OrvArcRecord* OrvLayer::GetArc(int n, int raw) const {
  return Lookup(m_arcs, n, raw, m_arcCount, m_arcCapacity);
}
OrvPolygonRecord* OrvLayer::GetPolygon(int n, int raw) const {
  return Lookup(m_polygons, n, raw, m_polygonCount, m_polygonCapacity);
}
OrvPointRecord* OrvLayer::GetPoint(int n, int raw) const {
  return Lookup(m_points, n, raw, m_pointCount, m_pointCapacity);
}
OrvNormalPointRecord* OrvLayer::GetNormalPoint(int n, int raw) const {
  return Lookup(m_normalPoints, n, raw, m_normalCount, m_normalCapacity);
}
OrvUnionRecord* OrvLayer::GetAuxRecord(int memberKind, int n, int raw) const {
  // The kind is range-checked before it is turned into a slot, so an unknown kind gives null
  // instead of a bad index into the union arrays.
  const int slot = memberKind >= 1 && memberKind <= 4 ? OrvLayerKindSlot(memberKind) : -1;
  if (slot < 0) return nullptr;
  return Lookup(m_unions[slot], n, raw, m_unionCount[slot], m_unionCapacity[slot]);
}
// Grid cells are told apart by Column rather than Valid: a negative Column marks an unused cell. A
// zeroed slot has Column 0 and therefore counts as in use as soon as the count reaches it.
OrvGridCellRecord* OrvLayer::GetGridCell(int n, int raw) const {
  if (m_gridCells == nullptr || n < 0 || n >= m_gridCapacity) return nullptr;
  if (!raw && (n > m_gridCount || m_gridCells[n].Column < 0)) return nullptr;
  return &m_gridCells[n];
}

// Bit 1 of options makes hole polygons answer 0; the other kinds ignore options. Slot 0 is
// rejected up front because Lookup by itself would accept n = 0.
int OrvLayer::IsValidObject(int kind, int n, int options) const {
  if (n < 1) return 0;
  switch (kind) {
    case kOrvKindArc: return GetArc(n, 0) ? 1 : 0;
    case kOrvKindNode: return GetNode(n, 0) ? 1 : 0;
    case kOrvKindPoint: return GetPoint(n, 0) ? 1 : 0;
    case kOrvKindNormalPoint: return GetNormalPoint(n, 0) ? 1 : 0;
    case kOrvKindPolygon: {
      const OrvPolygonRecord* polygon = GetPolygon(n, 0);
      if (polygon == nullptr) return 0;
      return (options & 1) && (polygon->Flag & kOrvFlagHole) ? 0 : 1;
    }
    case kOrvKindGridCell: return GetGridCell(n, 0) ? 1 : 0;
    case kOrvKindArcUnion:
    case kOrvKindNodeUnion:
    case kOrvKindPolygonUnion:
    // A union kind minus 20 gives the member kind that GetAuxRecord expects; the same offset is
    // used in all the count and capacity switches below.
    case kOrvKindPointUnion: return GetAuxRecord(kind - 20, n, 0) ? 1 : 0;
    default: return 0;
  }
}

// Replaces the contents of rows with the valid record numbers up to last, in ascending order.
void OrvLayer::CollectValidObjects(int kind, int last, std::vector<int32_t>* rows) const {
  rows->clear();
  rows->reserve(static_cast<size_t>(std::max(last, 0)));
  // The main kinds straight from their arrays: valid records within the
  // stored count, as IsValidObject answers them one by one.
  auto collect = [&](const auto* records, int count, int capacity) {
    // The smallest of the three bounds keeps the loop inside both the used range and the
    // allocation. With last 10, count 7 and capacity 256 it ends at 7; a null array gives 0 and no
    // rows.
    const int end = records != nullptr ? std::min({last, count, capacity - 1}) : 0;
    for (int n = 1; n <= end; ++n)
      if (records[n].Valid == 1) rows->push_back(n);
  };
  switch (kind) {
    case kOrvKindArc: return collect(m_arcs, m_arcCount, m_arcCapacity);
    case kOrvKindNode: return collect(m_nodes, m_nodeCount, m_nodeCapacity);
    case kOrvKindPoint: return collect(m_points, m_pointCount, m_pointCapacity);
    default:
      // Options 0 is passed, so hole polygons are listed here although the non-raw GetCount leaves
      // them out.
      for (int n = 1; n <= last; ++n)
        if (IsValidObject(kind, n, 0)) rows->push_back(n);
  }
}

// With raw set, the main kinds return the highest number in use, deleted records included; without
// it they return how many records are valid. Use the raw value to bound a loop over record
// numbers, since valid records need not be contiguous.
int OrvLayer::GetCount(int kind, int raw) const {
  // In load state 1 the arcs, nodes, points and polygons are not scanned. The larger of the used
  // and stored counts is returned instead, a figure that may include invalid records and holes.
  const bool deferred = GetLoadState() == 1;
  switch (kind) {
    case kOrvKindArc:
      if (raw) return m_arcCount;
      return deferred ? std::max(m_arcCount, m_arcStored) : CountValid(m_arcs, m_arcCount);
    case kOrvKindNode:
      if (raw) return m_nodeCount;
      return deferred ? std::max(m_nodeCount, m_nodeStored) : CountValid(m_nodes, m_nodeCount);
    case kOrvKindPoint:
      if (raw) return m_pointCount;
      return deferred ? std::max(m_pointCount, m_pointStored) : CountValid(m_points, m_pointCount);
    case kOrvKindPolygon: {
      if (raw) return m_polygonCount;
      if (deferred) return std::max(m_polygonCount, m_polygonStored);
      int valid = 0;
      for (int n = 1; n <= m_polygonCount; ++n)
        if (m_polygons[n].Valid == 1 && !(m_polygons[n].Flag & kOrvFlagHole)) ++valid;
      return valid;
    }
    case kOrvKindGridCell: {
      if (raw) return m_gridCount;
      int valid = 0;
      for (int n = 1; n <= m_gridCount; ++n)
        if (m_gridCells[n].Column >= 0) ++valid;
      return valid;
    }
    case kOrvKindNormalPoint: return raw ? m_normalCount : CountValid(m_normalPoints, m_normalCount);
    case kOrvKindColorMap: return m_curveDefinitions.GetCount();
    case kOrvKindArcUnion:
    case kOrvKindNodeUnion:
    case kOrvKindPolygonUnion:
    case kOrvKindPointUnion: {
      // Union kinds are always scanned, whatever raw or the load state says.
      const int slot = OrvLayerKindSlot(kind - 20);
      return CountValid(m_unions[slot], m_unionCount[slot]);
    }
    default: return 0;
  }
}

// Stored counts are kept apart from the in-memory counts. Grid cells have none and answer 0, as
// unknown kinds do.
int OrvLayer::GetStoredCount(int kind) const {
  switch (kind) {
    case kOrvKindArc: return m_arcStored;
    case kOrvKindNode: return m_nodeStored;
    case kOrvKindPolygon: return m_polygonStored;
    case kOrvKindPoint: return m_pointStored;
    case kOrvKindNormalPoint: return m_normalStored;
    case kOrvKindArcUnion:
    case kOrvKindNodeUnion:
    case kOrvKindPolygonUnion:
    case kOrvKindPointUnion: return m_unionStored[OrvLayerKindSlot(kind - 20)];
    default: return 0;
  }
}

// Unlike SetCount, this does not clamp to the capacity, so a stored count can be set before the
// array has room for that many records.
void OrvLayer::SetStoredCount(int kind, int count) {
  switch (kind) {
    case kOrvKindArc: m_arcStored = count; break;
    case kOrvKindNode: m_nodeStored = count; break;
    case kOrvKindPolygon: m_polygonStored = count; break;
    case kOrvKindPoint: m_pointStored = count; break;
    case kOrvKindNormalPoint: m_normalStored = count; break;
    case kOrvKindArcUnion:
    case kOrvKindNodeUnion:
    case kOrvKindPolygonUnion:
    case kOrvKindPointUnion: m_unionStored[OrvLayerKindSlot(kind - 20)] = count; break;
    default: break;
  }
}

// The capacity counts slot 0, so the highest record number that fits is one less than this value.
int OrvLayer::GetCapacity(int kind) const {
  switch (kind) {
    case kOrvKindArc: return m_arcCapacity;
    case kOrvKindNode: return m_nodeCapacity;
    case kOrvKindPolygon: return m_polygonCapacity;
    case kOrvKindPoint: return m_pointCapacity;
    case kOrvKindGridCell: return m_gridCapacity;
    case kOrvKindNormalPoint: return m_normalCapacity;
    case kOrvKindArcUnion:
    case kOrvKindNodeUnion:
    case kOrvKindPolygonUnion:
    case kOrvKindPointUnion: return m_unionCapacity[OrvLayerKindSlot(kind - 20)];
    default: return 0;
  }
}

// The count never passes the room the array has (slot 0 included).
void OrvLayer::SetCount(int kind, int count) {
  // Room has to be reserved before the count is raised, or the value is cut silently. With
  // capacity 256 a count of 300 becomes 255; with capacity 0 it stays 0.
  const int limit = std::max(0, GetCapacity(kind) - 1);
  const int value = std::clamp(count, 0, limit);
  switch (kind) {
    case kOrvKindArc: m_arcCount = value; break;
    case kOrvKindNode: m_nodeCount = value; break;
    case kOrvKindPolygon: m_polygonCount = value; break;
    case kOrvKindPoint: m_pointCount = value; break;
    case kOrvKindGridCell: m_gridCount = value; break;
    case kOrvKindNormalPoint: m_normalCount = value; break;
    case kOrvKindArcUnion:
    case kOrvKindNodeUnion:
    case kOrvKindPolygonUnion:
    case kOrvKindPointUnion: m_unionCount[OrvLayerKindSlot(kind - 20)] = value; break;
    default: break;
  }
}

// Makes room for extra more records beyond count without changing count itself. Growth can move
// the array, so record pointers fetched earlier must be looked up again. Returns 1 on success; on
// failure it returns 0 with the array and capacity as they were.
template <typename Record>
int OrvLayer::GrowArray(Record*& array, int& capacity, int count, int extra) {
  if (extra < 0) extra = 0;
  if (static_cast<int64_t>(count) + extra + 1 < capacity) return 1;
  // The preferred size doubles the array up to 100000 records and then adds 100000 at a time, or
  // adds extra + 255 if that is more. Capacity 1000 with extra 20 gives 1000 + max(275, 1000) =
  // 2000.
  const int64_t first = static_cast<int64_t>(capacity) +
                        std::max<int64_t>(static_cast<int64_t>(extra) + 255, std::min(capacity, 100000));
  // The fallback asks only for what is needed plus a margin, 1275 in the same example, for when
  // the larger block cannot be had.
  const int64_t second = static_cast<int64_t>(capacity) + extra + 255;
  for (int64_t wanted : {first, second}) {
    // Capacities are held as int, so a size past that range is skipped; the sums are done in 64
    // bits to keep them from overflowing first.
    if (wanted > INT32_MAX) continue;
    const size_t held = static_cast<size_t>(std::max(capacity, 0)) * sizeof(Record);
    const size_t bytes = static_cast<size_t>(wanted) * sizeof(Record);
    // A big array's pages move to the front of the larger block uncopied (a
    // layer filled by a reader grows its arrays many times); any other one
    // is copied into a zeroed block.
    void* grown = array != nullptr && held > 0 ? PlatBigMovePages(array, held, bytes, 0) : nullptr;
    if (grown == nullptr) {
      grown = PlatBigAllocateZeroed(bytes);
      if (grown == nullptr) continue;
      if (array != nullptr && held > 0) std::memcpy(grown, static_cast<const void*>(array), held);
      // The old block is released only once its records have been copied, so a failed allocation
      // loses nothing.
      FreeRecords(array, capacity, sizeof(Record));
    }
    array = static_cast<Record*>(grown);
    capacity = static_cast<int>(wanted);
    return 1;
  }
  return 0;
}

// The byte size is rebuilt from the capacity, so callers must pass the capacity the block was
// allocated with and reset it only afterwards.
void OrvLayer::FreeRecords(void* array, int capacity, size_t recordSize) {
  PlatBigFree(array, static_cast<size_t>(std::max(capacity, 0)) * recordSize);
}

// The array grows first, then the attribute table if the layer has one. If the table step fails,
// the array keeps its larger capacity, but the count is untouched, so the records in use stay the
// same.
int OrvLayer::ReserveNodes(int extra) {
  if (!GrowArray(m_nodes, m_nodeCapacity, m_nodeCount, extra)) return 0;
  return m_tables[0] ? m_tables[0]->EnsureRecords(extra) : 1;
}
int OrvLayer::ReserveArcs(int extra) {
  if (!GrowArray(m_arcs, m_arcCapacity, m_arcCount, extra)) return 0;
  return m_tables[1] ? m_tables[1]->EnsureRecords(extra) : 1;
}
int OrvLayer::ReservePolygons(int extra) {
  if (!GrowArray(m_polygons, m_polygonCapacity, m_polygonCount, extra)) return 0;
  return m_tables[2] ? m_tables[2]->EnsureRecords(extra) : 1;
}
int OrvLayer::ReservePoints(int extra) {
  if (!GrowArray(m_points, m_pointCapacity, m_pointCount, extra)) return 0;
  return m_tables[3] ? m_tables[3]->EnsureRecords(extra) : 1;
}
int OrvLayer::ReserveGridCells(int extra) {
  if (!GrowArray(m_gridCells, m_gridCapacity, m_gridCount, extra)) return 0;
  return m_tables[4] ? m_tables[4]->EnsureRecords(extra) : 1;
}
int OrvLayer::ReserveUnions(int memberKind, int extra) {
  const int slot = memberKind >= 1 && memberKind <= 4 ? OrvLayerKindSlot(memberKind) : -1;
  if (slot < 0) return 0;
  // Unions have no attribute table to grow alongside the array.
  return GrowArray(m_unions[slot], m_unionCapacity[slot], m_unionCount[slot], extra);
}

// This array lives on the C heap, unlike those grown by GrowArray, so it must be resized with
// realloc and released with free.
int OrvLayer::ReserveNormalPoints(int extra) {
  if (extra < 0) extra = 0;
  if (static_cast<int64_t>(m_normalCount) + extra + 1 < m_normalCapacity) return 1;
  // Capacity 256 with extra 10 gives 10 + 512 + 256 = 778.
  const int64_t wanted = static_cast<int64_t>(extra) + 2 * static_cast<int64_t>(m_normalCapacity) + 256;
  if (wanted > INT32_MAX) return 0;
  void* grown = std::realloc(m_normalPoints, static_cast<size_t>(wanted) * sizeof(OrvNormalPointRecord));
  // A failed realloc leaves the old block valid, and the member still points to it.
  if (grown == nullptr) return 0;
  m_normalPoints = static_cast<OrvNormalPointRecord*>(grown);
  // realloc leaves the added tail uninitialised; zeroing it keeps the Valid fields of new slots
  // from holding garbage.
  std::memset(static_cast<void*>(m_normalPoints + m_normalCapacity), 0,
              static_cast<size_t>(wanted - m_normalCapacity) * sizeof(OrvNormalPointRecord));
  m_normalCapacity = static_cast<int>(wanted);
  return 1;
}

void OrvLayer::ClearArcs() {
  DeleteCover(kOrvKindArc);
  // Runs over the whole capacity, so lists of deleted arcs are freed too. It must come before
  // addedVertexLists_ is released, because FreeVertexBuffer asks that pool whether a pointer
  // belongs to it; afterwards a pooled pointer could be passed to free.
  for (int n = 0; n < m_arcCapacity; ++n) FreeVertexBuffer(m_arcs[n].AP);
  addedVertexLists_.Release();
  FreeRecords(m_arcs, m_arcCapacity, sizeof(OrvArcRecord));
  m_arcs = nullptr;
  m_arcCount = m_arcCapacity = 0;
  if (m_tables[1]) m_tables[1]->SetRecordCount(0);
  m_curveDefinitions.Clear();
}

void OrvLayer::ClearNodes() {
  DeleteCover(kOrvKindNode);
  // As with arcs, the lists go first, while the node list block and the added lists can still be
  // recognised as shared. Freeing those blocks earlier would defeat that test.
  for (int n = 0; n < m_nodeCapacity; ++n) FreeVertexBuffer(m_nodes[n].Arcs);
  FreeRecords(m_nodes, m_nodeCapacity, sizeof(OrvNodeRecord));
  m_nodes = nullptr;
  std::free(m_nodeListBlock);
  m_nodeListBlock = nullptr;
  m_nodeListBlockSize = 0;
  ReleaseAddedNodeLists();
  m_nodeCount = m_nodeCapacity = 0;
  if (m_tables[0]) m_tables[0]->SetRecordCount(0);
}

void OrvLayer::ClearPolygons() {
  DeleteCover(kOrvKindPolygon);
  // The lists of every record, valid or not: a polygon dropped without its
  // lists being released (the island rebuild drops degenerate ones) still
  // owns them. Records without lists hold null pointers.
  if (m_polygons != nullptr) {
    for (int n = 0; n < m_polygonCapacity; ++n) {
      FreeVertexBuffer(m_polygons[n].PBA);
      FreeVertexBuffer(m_polygons[n].PCH);
    }
  }
  FreeRecords(m_polygons, m_polygonCapacity, sizeof(OrvPolygonRecord));
  m_polygons = nullptr;
  m_polygonCount = m_polygonCapacity = 0;
  if (m_tables[2]) m_tables[2]->SetRecordCount(0);
}

void OrvLayer::ClearPoints() {
  DeleteCover(kOrvKindPoint);
  FreeRecords(m_points, m_pointCapacity, sizeof(OrvPointRecord));
  m_points = nullptr;
  m_pointCount = m_pointCapacity = 0;
  if (m_tables[3]) m_tables[3]->SetRecordCount(0);
}

// Resets the stored count as well, which the clear methods for arcs, nodes, points and polygons
// leave alone.
void OrvLayer::ReleaseUnionLists(int slot) {
  for (int n = 0; n < m_unionCapacity[slot]; ++n) FreeVertexBuffer(m_unions[slot][n].Members);
  FreeRecords(m_unions[slot], m_unionCapacity[slot], sizeof(OrvUnionRecord));
  m_unions[slot] = nullptr;
  m_unionCount[slot] = m_unionCapacity[slot] = m_unionStored[slot] = 0;
}

void OrvLayer::ClearUnions(int memberKind) {
  // Member kind 0 empties all four slots and returns without marking the layer modified; clearing
  // a single kind does mark it.
  if (memberKind == 0) {
    for (int slot = 0; slot < 4; ++slot) ReleaseUnionLists(slot);
    return;
  }
  const int slot = memberKind >= 1 && memberKind <= 4 ? OrvLayerKindSlot(memberKind) : -1;
  if (slot < 0) return;
  ReleaseUnionLists(slot);
  SetModified(1);
}

void OrvLayer::ClearNormalPoints() {
  std::free(m_normalPoints);
  m_normalPoints = nullptr;
  m_normalCount = m_normalCapacity = 0;
}

// The shared vertex block stays held after this; it is replaced or freed through AdoptVertexBlock.
void OrvLayer::ClearAll() {
  ClearArcs();
  ClearNodes();
  ClearPoints();
  ClearPolygons();
  ClearNormalPoints();
  ClearUnions(0);
  DeleteCover(0);
}

// Takes ownership of the block and frees the previous one with the allocator it came from, which
// is why the big flag is stored with it. Passing the same block again only updates size and flag.
// Lists that point into the old block dangle after a swap, so they must be cleared or repointed.
void OrvLayer::AdoptVertexBlock(uint8_t* block, uint64_t size, bool big) {
  if (block != m_vertexBlock) {
    if (m_vertexBlockBig)
      PlatBigFree(m_vertexBlock, static_cast<size_t>(m_vertexBlockSize));
    else
      std::free(m_vertexBlock);
  }
  m_vertexBlock = block;
  m_vertexBlockSize = block ? size : 0;
  m_vertexBlockBig = block != nullptr && big;
}

// The block must come from malloc, since it is later released with free.
void OrvLayer::SetSharedVertexBlock(uint8_t* block, uint64_t size) { AdoptVertexBlock(block, size, false); }

// The block must come from the big-memory allocator, and size must match its allocation because
// PlatBigFree is given it.
void OrvLayer::SetSharedBigVertexBlock(uint8_t* block, uint64_t size) { AdoptVertexBlock(block, size, true); }

namespace {

// Compares addresses as integers, since ordering pointers into unrelated blocks is not defined.
// The end is exclusive: a block at 1000 of size 100 holds 1000 to 1099.
bool IsInBlock(const void* p, const uint8_t* block, uint64_t size) {
  if (p == nullptr || block == nullptr) return false;
  const auto address = reinterpret_cast<uintptr_t>(p);
  const auto start = reinterpret_cast<uintptr_t>(block);
  return address >= start && address < start + size;
}

}  // namespace

// Covers every kind of pooled list, node lists included, so one test decides whether a list may be
// freed on its own.
bool OrvLayer::IsInSharedVertexBlock(const void* p) const {
  return IsInBlock(p, m_vertexBlock, m_vertexBlockSize) || addedVertexLists_.Holds(p) || IsInNodeListBlock(p);
}

bool OrvLayer::IsInNodeListBlock(const void* p) const {
  return IsInBlock(p, m_nodeListBlock, m_nodeListBlockSize) || IsInAddedNodeLists(p);
}

bool OrvLayer::IsInAddedNodeLists(const void* p) const { return addedNodeLists_.Holds(p); }

// The list belongs to the pool and is released with all the others when the nodes are cleared, not
// singly.
int32_t* OrvLayer::TakeAddedNodeList(int entries) {
  return static_cast<int32_t*>(addedNodeLists_.Take(static_cast<size_t>(entries) * sizeof(int32_t)));
}

void OrvLayer::ReleaseAddedNodeLists() { addedNodeLists_.Release(); }

// Lists inside a shared block are skipped, as they are not separate heap allocations and go away
// with their block.
void OrvLayer::FreeVertexBuffer(void* p) {
  if (p != nullptr && !IsInSharedVertexBlock(p)) std::free(p);
}

// A list in a shared block cannot be resized in place, so it is copied to its own heap block,
// which the caller then owns. oldBytes must be the true current size, as the copy relies on it. On
// null the old list is still intact.
void* OrvLayer::ReallocVertexBuffer(void* p, size_t oldBytes, size_t newBytes) {
  if (!IsInSharedVertexBlock(p)) return std::realloc(p, newBytes);
  // malloc(0) may return null, which would look like a failure, so at least one byte is requested.
  void* copy = std::malloc(newBytes == 0 ? 1 : newBytes);
  if (copy == nullptr) return nullptr;
  // Copies the smaller size: growing from 160 to 320 bytes copies 160, shrinking to 80 copies 80.
  std::memcpy(copy, p, std::min(oldBytes, newBytes));
  // The last vertex list AddArc took leaves its room to the next one.
  addedVertexLists_.GiveBackLast(p, oldBytes);
  return copy;
}

LayerDisp* OrvLayer::GetDispFields(int kind, int set) {
  const int slot = OrvLayerKindSlot(kind);
  if (slot < 0 || set < 0 || set > 1) return nullptr;
  // Each slot has two adjacent sets, so slot 3 with set 1 is entry 7.
  return &m_disp[slot * 2 + set];
}

// Returns 1 only when something changed. An equal record, or an unknown kind or set, returns 0 and
// leaves the modified state alone.
int OrvLayer::SetDispFields(int kind, int set, const LayerDisp& record) {
  LayerDisp* target = GetDispFields(kind, set);
  if (target == nullptr || !target->Differs(record)) return 0;
  *target = record;
  SetModified(1);
  return 1;
}
