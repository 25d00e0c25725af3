// OrvLayer: the topological vector layer. It holds nodes, arcs, polygons and
// points with their topology, normal points, grid cells and unions of arcs,
// nodes, polygons and points, one attribute table per attributed kind (node,
// arc, polygon, point, grid cell), the display records of each kind, the
// layer options and the shared vertex block into which the lists of a layer
// loaded from a block file point.
//
// Objects are addressed by kind code (orv_layer_records.h) and by a number
// counting from 1; slot 0 of every array exists but holds no object. Record
// arrays are plain zeroed allocations that grow by the layer's growth rule.
//
// Every live layer is entered in a process-wide registry under its object id.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/orv_base.h"
#include "core/orv_scale_disp_control.h"
#include "crs/coord_info.h"
#include "foundation/qy_array.h"
#include "geometry/qy_rect.h"
#include "layers/layer_disp.h"
#include "layers/orv_layer_records.h"

class OrvDb;

// The live layer registered under an object id, or null.
class OrvLayer;
OrvLayer* OrvFindLayerById(int id);

// Program-wide default of the pack-on-load flag that new layers take (1).
extern int OrvLayerPackOnLoadDefault;

class OrvLayer : public OrvBase, public CoordInfo {
 public:
  static const OrvRuntimeClass kRuntimeClass;

  OrvLayer();
  ~OrvLayer() override;
  OrvLayer(const OrvLayer&) = delete;
  OrvLayer& operator=(const OrvLayer&) = delete;

  // 1 when the registry maps this layer's id to this very object.
  int IsRegistered() const;

  // Overridden framework operations.
  const OrvRuntimeClass* GetRuntimeClass() const override;
  void SetOwnerProject(OrvBase* project) override;
  void SetObjectId(int id) override;
  int SetTitle(const char16_t* title) override;
  int IsModified() const override;
  void SetModified(int modified) override;
  void ClearModified() override;
  int TestAccessA(int userLevel) const override;
  int TestAccessB(int userLevel) const override;
  OrvBase* SetAccessFlagA(int userLevel, int allow) override;
  OrvBase* SetAccessFlagB(int userLevel, int allow) override;
  void SetAccessFlags(int userLevel, int flags) override;
  int MeetsAccessLevel1(int userLevel) const override;
  int MeetsAccessLevel2(int userLevel) const override;
  int MeetsAccessLevel3(int userLevel) const override;
  int MeetsAccessLevel4(int userLevel) const override;
  void SetStatus(int status) override;
  int LoadDeferred(int unused, QyProgress* progress) override;

  // The layer's modification time; with withTables also the tables'.
  virtual int64_t GetLatestTimeStamp(int withTables) const;

  // Attribute tables of kinds 1 to 5 (null for every other kind).
  OrvDb* GetKindDb(int kind) const;
  // Flags: 2 exchanges object ids with the old table, 1 deletes it.
  int SetKindDb(int kind, OrvDb* db, int flags);
  uint8_t GetTitleFixed(int slot) const { return slot >= 0 && slot < 5 ? m_titleFixed[slot] : 0; }
  void SetTitleFixed(int slot, uint8_t fixed) {
    if (slot >= 0 && slot < 5) m_titleFixed[slot] = fixed;
  }

  // Record lookup: with raw any record below the capacity, else only a valid
  // record numbered 1 to count.
  OrvNodeRecord* GetNode(int n, int raw) const;
  OrvArcRecord* GetArc(int n, int raw) const;
  OrvPolygonRecord* GetPolygon(int n, int raw) const;
  OrvPointRecord* GetPoint(int n, int raw) const;
  OrvUnionRecord* GetAuxRecord(int memberKind, int n, int raw) const;
  OrvNormalPointRecord* GetNormalPoint(int n, int raw) const;
  OrvGridCellRecord* GetGridCell(int n, int raw) const;
  int IsValidObject(int kind, int n, int options) const;

  // Counts: raw the highest number in use, else the valid objects.
  int GetCount(int kind, int raw) const;
  int GetStoredCount(int kind) const;

  // Growth; the attributed kinds also ask their tables for the records.
  int ReserveNodes(int extra);
  int ReserveArcs(int extra);
  int ReservePolygons(int extra);
  int ReservePoints(int extra);
  int ReserveGridCells(int extra);
  int ReserveNormalPoints(int extra);
  int ReserveUnions(int memberKind, int extra);
  int GetCapacity(int kind) const;

  // Record counts as the owners of records set them after adding or loading.
  void SetCount(int kind, int count);
  void SetStoredCount(int kind, int count);

  // Clearing whole kinds.
  void ClearArcs();
  void ClearNodes();
  void ClearPolygons();
  void ClearPoints();
  void ClearUnions(int memberKind);
  void ClearNormalPoints();
  void ClearAll();

  // Existence tests and number lists of valid objects.
  int ContainsArcs() const;
  int ContainsNodes() const;
  int ContainsPoints() const;
  int ContainsPolygons() const;
  int ContainsGridCells() const;
  int HasAuxRecords(int kind) const;
  int ListObjects(int kind, std::vector<int>& list) const;
  int PurgeInvalidIds(int kind, std::vector<int>& list) const;
  int ListObjects(int kind, QyArray<int>& list) const;
  int PurgeInvalidIds(int kind, QyArray<int>& list) const;
  // The larger of count and stored count.
  int GetNodeCapacity() const { return m_nodeCount > m_nodeStored ? m_nodeCount : m_nodeStored; }
  int GetArcCapacity() const { return m_arcCount > m_arcStored ? m_arcCount : m_arcStored; }
  int GetPolygonCapacity() const { return m_polygonCount > m_polygonStored ? m_polygonCount : m_polygonStored; }
  int GetPointCapacity() const { return m_pointCount > m_pointStored ? m_pointCount : m_pointStored; }

  // Flag words. Kind 0 stands for nodes, arcs, polygons and points.
  int SetFlagsOfKind(int kind, uint32_t clearMask, uint32_t setMask);
  int SetFlagsAllKinds(uint32_t clearMask, uint32_t setMask) { return SetFlagsOfKind(0, clearMask, setMask); }
  // Member kind 1 to 4, or 0 for all four union arrays.
  int SetUnionFlags(int memberKind, uint32_t clearMask, uint32_t setMask);
  int SetRecordFlags(int kind, int n, uint32_t clearMask, uint32_t setMask);
  int SetRecordFlagsMany(int kind, const std::vector<int>& list, uint32_t clearMask, uint32_t setMask);
  int ToggleFlagsOfKind(int kind, uint32_t mask);
  int MarkObjects(int kind, uint32_t mask, const int* numbers, int count, int options);
  int MarkObjects(int kind, uint32_t mask, const QyArray<int>& numbers, int options);
  int CollectByFlag(int kind, uint32_t mask, std::vector<int>& list) const;
  int CountFlagged(int kind, uint32_t mask) const;
  int IsRecordFlagged(int kind, int n, uint32_t mask) const;
  int IsForbidden(int kind, int n) const { return IsRecordFlagged(kind, n, kOrvFlagForbidden); }
  int AnyArcFlagged(uint32_t mask) const;
  int AnyNodeFlagged(uint32_t mask) const;
  int AnyPointFlagged(uint32_t mask) const;
  int AnyPolygonFlagged(uint32_t mask) const;
  // Makes the kind's table selection follow Flag value 1 (kind 0: all four).
  int SyncSelection(int kind);

  // Time stamps (time 0: now).
  int StampRecord(int kind, int n, int64_t time);
  int StampRecordsOfKind(int kind, int64_t time);
  void StampAllRecords(int64_t time);
  int32_t GetRecordTime(int kind, int n) const;

  // Render-set names of kinds 1 to 5 (kind 0 sets all five).
  void SetKindTitle(int kind, const char16_t* text);
  const std::u16string* GetKindTitle(int kind) const;
  void SetScaleDispControl(const ScaleDispControl& control);
  const ScaleDispControl& GetScaleDispControl() const { return m_scaleControl; }
  int IsShownAtScale(double denominator) const;
  int GetOrderValue() const { return m_orderValue; }
  void SetOrderValue(int value);
  int GetNoQDisp(int which) const { return which ? m_noQDispBk : m_noQDisp; }
  void SetTextInScreen(int value);
  void SetNoTextAlign(int value);
  // Refreshes the tables' field states, limits the first shape byte of the
  // display records to 2 and, unless options has 0x20000000, sets the PAR
  // of every child of a valid polygon.
  void RefreshStates(uint32_t options);

  // The shared vertex block: lists inside it are never freed on their own,
  // and resizing one copies it into an allocation of its own.
  void SetSharedVertexBlock(uint8_t* block, uint64_t size);
  const uint8_t* GetSharedVertexBlock() const { return m_vertexBlock; }
  uint64_t GetSharedVertexBlockSize() const { return m_vertexBlockSize; }
  bool IsInSharedVertexBlock(const void* p) const;
  void FreeVertexBuffer(void* p);
  void* ReallocVertexBuffer(void* p, size_t oldBytes, size_t newBytes);

  // Display records (slot x 2 + set) and the background image.
  LayerDisp* GetDispFields(int kind, int set);
  int SetDispFields(int kind, int set, const LayerDisp& record);
  LayerDisp* GetDispRecords() { return m_disp; }
  LayerBkImage& GetLayerBkImage() { return m_bkImage; }

  // Options.
  int GetPolType() const { return m_polType; }
  void SetPolType(int v) { m_polType = v; }
  int GetPolCPosType() const { return m_polCPosType; }
  void SetPolCPosType(int v) { m_polCPosType = v; }

  // Bounding rectangle of the valid objects of a kind (0: kinds 1 to 4),
  // of the selected ones only when asked, joined to rect; count is the
  // number of objects already in rect (0: rect is ignored). Returns the
  // count increased by the objects taken in.
  int GetBoundingRect(int kind, int selectedOnly, int count, QyDRect& rect) const;

  // Point in polygon over the island tree. flags 0x8000 lets a hole polygon
  // answer with its own number.
  int FindPolygonAt(const _FPOINT& point, int polygon, int flags) const;
  int PolygonContainsPoint(const _FPOINT& point, int polygon, int flags) const;
  int PolygonContainsPointMasked(const _FPOINT& point, int polygon, int flags, const uint8_t* mask) const;
  int PolygonBoxTest(const _FPOINT& point, int polygon, int flags) const;
  int RingCrossingTest(const _FPOINT& point, const int32_t* arcs, int count) const;

  // Ring tracing over the arc network. The node arc lists are put into
  // angular order first; a ring is a list of signed arc numbers with its
  // face on the right.
  void SortNodeArcsByAngle(int node);
  void SortAllNodeArcsByAngle();
  int NextArcAtNode(int node, int arriving) const;
  int TraceRing(int startArc, int startNode, std::vector<int32_t>& ring);
  int ComputeRingArea(const int32_t* arcs, int count, double* area, int options) const;

  // Appends the polygon's outer boundary: its PBA arcs in order, each in the
  // direction of its sign (with reverse, the list walked from its end with
  // negated numbers), the vertex shared by consecutive arcs kept once and the
  // closing repeat of the first point left out. 0 for an invalid polygon or
  // an invalid arc or one of fewer than two points. Hole rings are not
  // appended (holes is accepted for the callers' signature).
  int GetPolygonOutline(int polygon, QyArray<_FPOINT, const _FPOINT&>& points, int holes, int reverse) const;

  // Re-derives the island tree of the existing polygons (PolType 1: the
  // universe lists the top-level polygons by ascending area). Degenerate
  // polygons are dropped. A cancel is learnt from the progress object.
  void RebuildIslands(QyProgress* progress);
  void RebuildIslandsEx(int unused, std::vector<_FPOINT>* pointsOut, QyProgress* progress);

  // Inserts polygon row into the island tree below parent; the third value
  // of each polygon's CP holds its signed area meanwhile.
  void NestPolygon(int row, int parent, const _FPOINT* interiorPoints, int& rootCapacity, const uint8_t* mask);

  int GetUndoSwitch() const { return m_undoSwitch; }
  void SetUndoSwitch(int on) { m_undoSwitch = on; }
  int GetPackOnLoad() const { return m_packOnLoad; }

 private:
  class TableLink;

  // The Flag and TM words of record n (1 to count) of a kind with a head.
  bool HeadOf(int kind, int n, uint8_t** valid, uint32_t** flag, int32_t** tm) const;

 public:
  // The highest number in use of a kind, unions included.
  int RawCount(int kind) const;

 private:

  template <typename Record>
  int GrowArray(Record*& array, int& capacity, int count, int extra);
  void ReleaseUnionLists(int slot);
  void BuildLayerFont(LOGFONTW* font) const;
  int OwnerFirst(int userLevel, int (OrvBase::*test)(int) const) const;
  std::u16string KindWord(int slot) const;

  OrvDb* m_tables[5] = {};
  uint8_t m_titleFixed[5] = {};
  int32_t m_titleFixedSpare = 0;

  OrvNodeRecord* m_nodes = nullptr;
  OrvArcRecord* m_arcs = nullptr;
  OrvPointRecord* m_points = nullptr;
  OrvPolygonRecord* m_polygons = nullptr;
  OrvUnionRecord* m_unions[4] = {};
  OrvNormalPointRecord* m_normalPoints = nullptr;

  int32_t m_nodeCount = 0, m_nodeCapacity = 0, m_nodeStored = 0;
  int32_t m_arcCount = 0, m_arcCapacity = 0, m_arcStored = 0;
  int32_t m_pointCount = 0, m_pointCapacity = 0, m_pointStored = 0;
  int32_t m_polygonCount = 0, m_polygonCapacity = 0, m_polygonStored = 0;
  int32_t m_unionCount[4] = {}, m_unionCapacity[4] = {}, m_unionStored[4] = {};
  int32_t m_normalCount = 0, m_normalCapacity = 0, m_normalStored = 0;

 public:
  // Layer options, stored with the layer.
  int32_t m_polType = 0;
  int32_t m_polCPosType = 1;
  int32_t m_polFillLevel = 0;
  int32_t m_noTextAlign = 0;
  int32_t m_textInScreen = 0;
  int32_t m_noAttrInq = 0;
  uint8_t m_optionByte = 0;
  int32_t m_noQDisp = 0;
  int32_t m_noQDispBk = 0;

  // Grid.
  int32_t m_gridColumns = 0;
  int32_t m_gridRows = 0;

 private:
  int32_t m_gridCount = 0;
  int32_t m_gridCapacity = 0;
  int32_t m_gridReserved = 0;
  OrvGridCellRecord* m_gridCells = nullptr;

  LayerDisp m_disp[10];
  LayerBkImage m_bkImage;
  std::u16string m_renderNames[5];

  uint8_t* m_vertexBlock = nullptr;
  uint64_t m_vertexBlockSize = 0;

  int32_t m_undoSwitch = 1;
  uint8_t m_workValue16[16] = {};
  int32_t m_packOnLoad = 1;

 public:
  ScaleDispControl m_scaleControl;
  int32_t m_orderValue = 0;
  CoordBlock m_secondCoordBlock{};
  // Reserved state values, changed only by loading.
  int32_t m_stateInt = 0;
  uint8_t m_stateByte = 0;
  int32_t m_recordPresent = 0;
  int64_t m_stateValues64[2] = {};
  int32_t m_stateValues32[4] = {};
  uint8_t m_stateBytes16[16] = {};

 private:
  int32_t m_workInts[7] = {};
  double m_workRect[4] = {};
  std::u16string m_workTexts[2];
  int32_t m_workCounter = 1020;
  int32_t m_workCounter2 = 0;

  std::unique_ptr<TableLink> m_tableLink;
};
