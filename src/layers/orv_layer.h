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
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/orv_base.h"
#include "core/orv_arc_curve_set.h"
#include "core/orv_scale_disp_control.h"
#include "crs/coord_info.h"
#include "foundation/qy_array.h"
#include "foundation/qy_rect.h"
#include "layers/layer_disp.h"
#include "layers/orv_layer_records.h"
#include "layers/orv_list_blocks.h"
#include "layers/layer_item_id.h"
#include "platform/plat_logfont_fwd.h"

class OrvDb;
class OrvImage;
class CFile;
class OrvUndoRecorder;
class OrvRegistrationMove;
struct QyLsqTransform;
class OrvLayerCoverQuad;
class QyProgress;
class RenderParams;
class OrvHitList;

// The live layer registered under an object id, or null.
class OrvLayer;
OrvLayer* OrvFindLayerById(int id);
// The live layers whose owner project is the given one (none for null).
std::vector<OrvLayer*> OrvListLayersOfProject(const OrvBase* project);

// Projects the centre of the rectangle onto the segment a to b: the foot
// (z 0) and its squared distance from the centre. 0 for a segment whose ends
// share x and y, or when the foot falls outside the segment.
// Area of a longitude/latitude polygon on the ellipsoid (square metres for
// a in metres), and through an Albers equal-area projection on GRS80 with the
// given standard parallels (degrees); both signed, clockwise positive.
double OrvEllipsoidPolygonArea(const std::vector<_FPOINT>& points, double semiMajor, double flattening);
double OrvAlbersPolygonArea(const std::vector<_FPOINT>& points, double parallel1, double parallel2, int option);

int ProjectPointOnSegment(const _FPOINT& a, const _FPOINT& b, const QyDRect& rect, _FPOINT* foot,
                          double* squaredDistance);

// Object kinds of the nearest-object search (the snap flags' object bits).
constexpr uint32_t kOrvNearNode = 0x1;
constexpr uint32_t kOrvNearVertex = 0x2;    // inner vertices of arcs
constexpr uint32_t kOrvNearMidpoint = 0x4;  // midpoints of arc segments
constexpr uint32_t kOrvNearSegment = 0x8;   // the nearest point on an arc segment
constexpr uint32_t kOrvNearPoint = 0x40;
// The second word of a nearest-object record that names an object.
constexpr uint32_t kOrvNearRecordMagic = 0x35234640;

// The object a nearest-object search found, or the one it leaves out.
struct OrvNearestRecord {
  uint32_t kind = 0;   // one of the kOrvNear bits
  uint32_t magic = 0;  // kOrvNearRecordMagic when the record names an object
  int number = 0;      // node, arc or point number
  int part = 0;        // vertex or segment index within the arc
};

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

  // The block file (orv_layer_file.cpp). Load-save flags: 1 geometry, 2
  // attribute tables with their records, 4 the image settings, 8 colour
  // maps (with 1), 16 the blob and text tables; -1 all. 1 on success, else
  // 0 with a code (102 short read, 1002 not a layer block file, 1003
  // malformed record, 9 cancelled, 103 file exception while saving).
  int SaveBinary(CFile* file, int* code, QyProgress* progress) override;
  int LoadBinary(CFile* file, int* code, QyProgress* progress) override;
  int SaveBinary(CFile* file, int* code, QyProgress* progress, int flags);
  int LoadBinary(CFile* file, int* code, QyProgress* progress, int flags);
  // The older layer files (orv_layer_legacy.cpp), read, never written:
  // ReadBlockV6 the first block-file layout, ReadLegacyV5 the legacy layout
  // of body version 5 and up, ReadLegacy the oldest; each hands a file whose
  // head is not its own to the next older one, and LoadBinary hands such a
  // file to ReadBlockV6. ReadLegacyAny (for layers inside old project files)
  // tries ReadLegacyV5, then ReadLegacy, raising no change notification.
  // Options as the load-save flags (8 the curve records). 1, or 0 with the
  // code (102 short read, 1002 no layout matched, 1003 malformed, 9
  // cancelled).
  int ReadBlockV6(CFile* file, int* code, QyProgress* progress, int options);
  // What the last load of the block file found damaged and left out, one
  // text a kind ("点 5 個"); empty when the records were whole. A project
  // names these as damage of the layer; a caller that opens the layer alone
  // tells the user before a save makes the loss final.
  const std::vector<std::u16string>& GetDamagedObjects() const { return m_damagedObjects; }
  int ReadLegacyV5(CFile* file, int* code, QyProgress* progress, int options);
  int ReadLegacy(CFile* file, int* code, QyProgress* progress, int options);
  int ReadLegacyAny(CFile* file, int* code, QyProgress* progress, int options);
  // The load with flags 0, then the parameter "@ReadInfo" set to 1.
  int ReadInfo(CFile* file, int ignored, int* code);
  // ReadInfo of a ".navzz" archive's entry or of a plain file or address;
  // flags bit 0 keeps path as the layer's path.
  int OpenZipped(const std::u16string& path, int flags, int* code);
  // ".navex" names take the XML form, every other name the block form.
  int OpenFile(const std::u16string& path, int* code, QyProgress* progress) override;
  int SaveFileSafely(const std::u16string& path, int* backupNumber, int flags, int* code,
                     QyProgress* progress) override;
  // A new layer copied from this one (owned by the caller), or null.
  OrvLayer* Dup(int mode);

  // The XML form, <OrvLayer> (orv_layer_xml_write.cpp, orv_layer_xml_read.cpp):
  // title, status, memo, coordinate system, polygon display flags, every
  // valid record, the attribute tables of kinds 1 to 4, the display records,
  // the background image, the render texts and the scale display control.
  // Coordinates travel in whole view units. The writer option "NoData"
  // leaves out the records and the embedded image. Reading goes into the
  // layer as it is (records the text does not name keep what they held);
  // the end of the element recomputes the bounds, sets the tables' record
  // counts, checks the arcs and leaves the layer unmodified.
  int WriteXml(OrvXmlWrite* writer, int level, int options) override;
  void OnXmlChildElement(COXParserElement* element, OrvBaseParser* parser) override;
  int ReadXml(COXParserElement* element, OrvBaseParser* parser) override;
  void OnXmlChildBegin(COXParserElement* element, OrvBaseParser* parser) override;
  void OnXmlReadEnd(OrvBaseParser* parser) override;

  // ---- Coordinate-system conversion (layer_dup_crs.cpp). Every
  // coordinate of the valid records (node and point positions, arc vertices
  // and label anchors with presence above 0, polygon label points with mode
  // above 0, normal points, the arcs' curve records) is rewritten in the
  // target system; then the boxes are recomputed, all records stamped, the
  // layer marked modified and the target block adopted. 0 and nothing
  // changed when the layer is not in the system the operation expects. The
  // target block's datum selects the ellipsoid (GRS80 from JGD2000 on, else
  // Bessel); no datum shift.
  // A plane-zone or UTM layer into degrees.
  int ConvertToDegrees(const CoordBlock& target);
  // A degree layer into the target's plane zone.
  int ConvertDegreesToPlane(const CoordBlock& target);

  // The layer's modification time; with withTables also the tables'.
  virtual int64_t GetLatestTimeStamp(int withTables) const;

  // Attribute tables of kinds 1 to 5 (null for every other kind).
  OrvDb* GetKindDb(int kind) const;
  // OrvDb::FitRealDecimals (field, -1 for every real field) over the five
  // kind tables; the number of fields changed.
  int FitRealDecimals(int field);
  // Raises the decimals of the real fields (of one field index, or all for
  // -1) of the five kind tables so that each field's largest absolute value
  // shows its leading digit; the number of fields changed.
  int AdjustRealDecimals(int field);
  // Takes the template layer's settings: per node, arc, polygon and point
  // kind its table's field definitions (OrvDb::MergeFieldDefs), kind title
  // and both display-field sets; then its auxiliary value, status,
  // scale-display control and access flags, and the scale denominators and
  // datum of its coordinate block.
  int CopySettingsFrom(OrvLayer* templateLayer);

  // ---- Attribute texts (orv_layer_attr_text.cpp).
  // The text of object `number` for labels, tips and descriptions: the
  // items asked for (number "ID", position "XY", height "Z", area and
  // length, each only with its switch or value; position and height only
  // with a point) and the values of `fields` in `table` (at most 100, ended
  // by a negative index). Plain lines joined by the separator (a line feed
  // when null), or an HTML table when the separator holds "@HtmlTable"
  // parameters. Fields with ExOpt1 are left out when purpose shares a bit
  // with 3. hasHtml receives 2 for the HTML form, plus 1 when a field marked
  // Html was taken. 1 when the text is not empty.
  int BuildAttributeTableHtml(int number, const _FPOINT* point, int withId, int withXY, int withZ,
                              const double* area, const double* length, OrvDb* table, const int* fields,
                              int* hasHtml, const char16_t* separator, int purpose, std::u16string* out);
  // The plain text of grid cell `cell`: "column:row", the position (with an
  // owner project) and the values of `fields` in the grid-cell table.
  int BuildGridCellTip(int cell, const _FPOINT* point, int withCellNumber, int withXY, const int* fields,
                       int* hasHtml, const char16_t* separator, std::u16string* out);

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
  // The numbers 1 to `last` of the kind's valid objects, in order (those
  // IsValidObject(kind, n, 0) answers 1 for).
  void CollectValidObjects(int kind, int last, std::vector<int32_t>* rows) const;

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
  // References of other layers are skipped.
  int SetRecordFlagsFromRefs(const std::vector<OrvObjectRef>& list, uint32_t clearMask, uint32_t setMask);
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

  // Reordering (orv_layer_reorder.cpp). Entry j of the order names the old
  // number of the point that goes to number first + j; the point table's
  // rows and the unions' point members follow. 0 (nothing moved) unless the
  // order is a permutation of first to last within the points.
  int ReorderPoints(int32_t first, int32_t last, const int32_t* order);
  // Every member m of the kind's unions inside the map becomes map[m]; 1
  // when one was rewritten.
  int RenumberUnionMembers(int memberKind, const std::vector<int32_t>& map);

  // Spatial search (orv_layer_spatial_search.cpp). Mode 2: every polygon of
  // this layer holding a valid point of the other layer that carries a bit
  // of the mask gets the mask (all overlapping ones when PolType is not 0,
  // the innermost one otherwise); unless addMarks bit 0, the mask is first
  // cleared on all polygons. The value is not read by mode 2. options bit 0
  // with mask bit 0 copies the polygon selection into the polygon table.
  // Answers the containments found (a polygon once per point); 0 for a null
  // other layer or another mode.
  int SpatialSearch(uint32_t mask, int mode, const int64_t* value, int addMarks, OrvLayer* other, int options,
                    QyProgress* progress);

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
  // Fills the display-field map of the kind's table and lists its ordinary
  // value fields (closed with -1); answers how many value fields it listed.
  int MapDispFields(int kind, OrvDispFieldMap* map, int* fields, int maxFields, int role,
                    const uint8_t* select, uint32_t hideMask, int level) const;

  // The shared vertex block: lists inside it are never freed on their own,
  // and resizing one copies it into an allocation of its own. The same holds
  // of the block in which a node rebuild lays out every node's arc list and
  // of the blocks of the lists AddArc takes (IsInSharedVertexBlock answers
  // for all of them).
  void SetSharedVertexBlock(uint8_t* block, uint64_t size);
  // As SetSharedVertexBlock, for a block of PlatBigAllocate of `size` bytes:
  // the layer gives it back there (to be used again) when it lets it go.
  void SetSharedBigVertexBlock(uint8_t* block, uint64_t size);
  const uint8_t* GetSharedVertexBlock() const { return m_vertexBlock; }
  uint64_t GetSharedVertexBlockSize() const { return m_vertexBlockSize; }
  bool IsInSharedVertexBlock(const void* p) const;
  void FreeVertexBuffer(void* p);
  void* ReallocVertexBuffer(void* p, size_t oldBytes, size_t newBytes);

  // The spatial covers kept by the layer, one per kind 1 to 4
  // (orv_layer_covers.cpp); clearing a kind deletes its cover.
  OrvLayerCoverQuad* GetCover(int kind) const;
  int HasCover(int kind) const { return GetCover(kind) ? 1 : 0; }
  OrvLayerCoverQuad* BuildCover(int kind, int option);
  // Kind 0 deletes all four.
  void DeleteCover(int kind);

  // Display records (slot x 2 + set) and the background image.
  LayerDisp* GetDispFields(int kind, int set);
  int SetDispFields(int kind, int set, const LayerDisp& record);
  LayerDisp* GetDispRecords() { return m_disp; }
  LayerBkImage& GetLayerBkImage() { return m_bkImage; }
  // The attached image (orv_layer_image.cpp): SetImage replaces it (the old
  // one deleted unless the same), keeps the path and the in-layer flag, and
  // takes over the image's transparent colour; GetImage loads it on demand
  // (option 2: the stored path as it stands, unresolved) and keeps it in
  // step with the layer's georeference; null when it cannot be opened.
  void SetImage(OrvImage* image, const std::u16string& path, int inLayer);
  OrvImage* GetImage(int options);

  // Options.
  int GetPolType() const { return m_polType; }
  void SetPolType(int v) { m_polType = v; }
  int GetPolCPosType() const { return m_polCPosType; }
  void SetPolCPosType(int v) { m_polCPosType = v; }

  // Bounding rectangle of the valid objects of a kind (0: kinds 1 to 4),
  // of the selected ones only when asked, joined to rect; count is the
  // running count already in rect (0: rect is ignored). Returns the count
  // increased by each arc's point count and by one for every other object;
  // grid cells (5) take every cell record, unions (21 to 24) their members.
  int GetBoundingRect(int kind, int selectedOnly, int count, QyDRect& rect) const;
  using CoordInfo::GetBoundingRect;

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

  // ---- Vertex lists of arcs and polygons (orv_layer_outline.cpp). Point
  // lists are appended to; the vertex two consecutive arcs share appears
  // once, and a ring ends on its first point again.
  // The arc's vertices, reversed for a negative number; 0 for an invalid
  // arc, else 1 when points holds more than one point.
  int GetArcVertices(int signedArc, QyArray<_FPOINT, const _FPOINT&>& points) const;
  int GetArcVertices(int signedArc, std::vector<_FPOINT>& points) const;
  // The listed arcs in turn; 0 as soon as one is invalid.
  int CollectArcVertices(const QyArray<int>& signedArcs, QyArray<_FPOINT, const _FPOINT&>& points) const;
  int CollectArcVertices(const std::vector<int32_t>& signedArcs, std::vector<_FPOINT>& points) const;
  // The boundary ring (with reversed, walked from its last arc backwards),
  // then with withHoles each hole ring against it, each followed by a return
  // to the ring's first point; partEnds (may be null) gets the point count
  // after the ring and after each hole. A polygon whose boundary names an
  // unreadable arc is deleted. 1 when points holds at least 3 points.
  int BuildPolygonOutline(int polygon, QyArray<_FPOINT, const _FPOINT&>& points, QyArray<int>* partEnds,
                          int withHoles, int reversed);
  int GetPolygonOutline(int polygon, QyArray<_FPOINT, const _FPOINT&>& points, int withHoles, int reversed);
  // The boundary ring alone; 1 when it holds at least 3 points.
  int GetOuterRing(int polygon, std::vector<_FPOINT>& points, int reversed) const;
  // The boundary ring, then each hole from its last point to its first and
  // back to the ring's first point; marks (may be null) gets 1 for the first
  // point of each hole and for each return, else 0.
  int GetPolygonOutlineMarked(int polygon, std::vector<_FPOINT>& points, int holes, int reversed,
                              std::vector<uint8_t>* marks);
  // The rings of the polygon's holes, touching holes merged into one ring:
  // into rings[0 .. maxRings - 1] (answers how many were filled), or
  // appended to a vector (answers its size afterwards).
  int CollectHoleRings(int polygon, QyArray<_FPOINT, const _FPOINT&>* rings, int maxRings);
  int GetPolygonRings(int polygon, std::vector<std::vector<_FPOINT>>& rings, int reversed);
  // Takes one closed ring of signed arcs from a multiset of arc numbers and
  // use counts (filtered in place to the arcs used an odd number of times);
  // the ring runs clockwise unless it is a single closed arc. 1 when found.
  int CollectPolygonArcs(std::map<int, int>& arcUses, std::vector<int32_t>& ring) const;

  // ---- Measures (orv_layer_measures.cpp).
  // The arc's length in the layer's system (on the ellipsoid for degrees),
  // with each segment's length when asked; 1 or 0.
  int GetArcLength(int arc, double* length, QyArray<double, const double&>* segmentLengths = nullptr);
  // The sum of the plane distances between the vertices; 0 when invalid.
  double GetArcLengthPlanar(int arc) const;
  // The sum of the boundary arcs' lengths; 0 when any is invalid.
  int GetPolygonPerimeter(int polygon, double* length);
  // Signed area (clockwise positive) of the ring of the valid listed arcs;
  // mode -1 takes the program's area option (both modes agree).
  double GetRingArea(const int32_t* signedArcs, int count, int mode) const;
  // The boundary's ring area, minus each hole's with minusHoles.
  double GetPolygonArea(int polygon, int minusHoles, int mode) const;
  // Options (-1: the program's): 2 Albers equal-area and 4 GRS80 ellipsoid
  // for degree layers, else the plane (or UTM) area; 1 with area set.
  int GetPolygonAreaEx(int polygon, double* area, int minusHoles, int options);
  // Area of the ring of signed arcs, measured in UTM for degree layers; 1
  // when every arc was valid.
  int ArcRingArea(const int32_t* arcs, int count, double* area, int mode);

  // ---- Measurement texts (orv_layer_texts.cpp), through the owner
  // project's formatter when there is one.
  std::u16string FormatHeight(double value, int withUnit, int grouped) const;
  // Kind 0 is the layer's coordinate type (1 plane, 2 degrees, 3 paper).
  std::u16string FormatCoordinate(const _FPOINT& point, int kind, int decimals, int option, int grouped) const;
  // The kind's title-fixed byte, 0 for a kind without a table slot.
  int IsKindDbTitleFixed(int kind) const;
  // The copying step of Dup: the layer saved into file and loaded back into
  // a new layer owned by the caller, or null (orv_layer_open.cpp).
  OrvLayer* DupThroughFile(int mode, CFile* file);

  // Re-derives the island tree of the existing polygons (PolType 1: the
  // universe lists the top-level polygons by ascending area). Degenerate
  // polygons are dropped. A cancel is learnt from the progress object.
  void RebuildIslands(QyProgress* progress);
  void RebuildIslandsEx(int unused, std::vector<_FPOINT>* pointsOut, QyProgress* progress);

  // Appends every valid object of the source (flags: 0x1 nodes and arcs,
  // 0x4 polygons, 0x8 points, 0x1000 grid cells; 0x10 to 0x80 and 0x2000
  // attributes by field name, 0x100 to 0x800 and 0x4000 missing fields
  // added; 0x10000000 copies Flag, 0x20000000 TM). A source in another
  // coordinate system is converted into this layer's, or refused with 0
  // when it cannot be. 1 on success.
  int AppendLayer(OrvLayer* source, uint32_t flags, QyProgress* progress);
  int AppendLayerEx(OrvLayer* source, uint32_t flags, uint32_t options, QyProgress* progress);
  // Replaces the coordinate block and marks the layer modified.
  int SetCoordBlock(const CoordBlock& block);

  // Inserts polygon row into the island tree below parent; the third value
  // of each polygon's CP holds its signed area meanwhile. With a root index
  // the top level is searched among the index's candidates only (the ones
  // the mask marks), and polygons leaving the top level leave a 0 in its
  // list until the index compacts it.
  void NestPolygon(int row, int parent, const _FPOINT* interiorPoints, int& rootCapacity, const uint8_t* mask,
                   struct IslandRootIndex* root = nullptr);
  // ---- Editing primitives (orv_layer_edit.cpp). A template number of
  // -999 or below leaves a new attribute record to the caller.
  int AddNode(uint8_t state, int arcCount, const _FPOINT* position, int templateRecord);
  // Flags bit 0: closedness is tested with z as well.
  int AddArc(const _FPOINT* vertices, int count, int templateRecord, uint32_t flags);
  int AddArcFromArray(const QyArray<_FPOINT>& points, int templateRecord, uint32_t flags);
  int AddArcBuffer(uint8_t state, int vertexCount, int startNode, int endNode, int templateRecord);
  int AddPoint(uint8_t state, const _FPOINT* position, int templateRecord);
  int MovePoint(int point, const _FPOINT& position);
  // Moves the node and the matching ends of its arcs; 1, 0 for an invalid node.
  int MoveNode(int node, const _FPOINT& position, int flags);

  // ---- Nearest-object and in-shape queries (orv_layer_nearest.cpp). The
  // tolerance is a box of half sizes (x, y) around the point, with elliptical
  // the ellipse inside it. Distances are plane distances in data units.
  // The live point nearest to the point within the tolerance, with a bit of
  // requiredFlags in its flag word when that is not 0; 0 when none.
  int FindNearestPoint(const _FPOINT& point, double toleranceX, double toleranceY, int elliptical,
                       uint32_t requiredFlags, double* distance) const;
  // The nearest object of the kinds in flags (kOrvNearNode ... kOrvNearPoint)
  // within the tolerance: its position in out and its distance. A record
  // that is valid on entry names one object to leave out; on success it
  // describes the object found. 1 when found.
  int FindNearestObject(uint32_t flags, const _FPOINT& point, double toleranceX, double toleranceY, int elliptical,
                        _FPOINT* out, double* distance, struct OrvNearestRecord* record) const;
  int DeleteArc(int arc);
  int DeletePoint(int point);
  void RemoveNodeArc(int node, int signedArc);
  // Merges node `remove` into node `keep` (orv_layer_merge_nodes.cpp): its
  // arcs end on the kept node's position, an arc of two vertices between the
  // two is deleted, and a kept node left without arcs goes too. The arcs at
  // the node are not joined. -1 for equal, out-of-range or invalid nodes,
  // else 0.
  int MergeNodes(int keep, int remove);
  int RemoveDuplicateVertices(int arc);

  // ---- Queries by shape, picks, nearest-arc and nearby searches, snap
  // targets and the edits of the arc network (layer_query_shape.cpp,
  // layer_render_keys.cpp, layer_nearest_arc.cpp, layer_nearby.cpp,
  // layer_pick.cpp, layer_snap.cpp, arc_split.cpp, arc_crossings.cpp,
  // arc_join.cpp). Result lists are appended to unless a comment says
  // otherwise; distances are plane distances in layer units.
  // 1 when the owner project's current display mode shows the kind (2 node,
  // 1 arc, 4 point) on the layer's side (or there is no display mode).
  int IsKindVisible(int kind) const;
  // The objects of the kind (1 arc, 3 polygon, 4 point) inside the shape
  // (ring 0 the outer ring, later rings holes; ringEnds empty: one ring of
  // all points). Flags 0x1 touching, 0x2 points only when shown. Answers
  // the result's size, or 0 (nothing appended) for fewer than 3 points.
  int QueryObjects(const QyArray<_FPOINT, const _FPOINT&>& shape, const std::vector<int>& ringEnds, int kind,
                   std::vector<_ITEMID>& result, uint32_t flags) const;
  int QueryObjectsSimple(const QyArray<_FPOINT, const _FPOINT&>& shape, const std::vector<int>& ringEnds, int kind,
                         std::vector<_ITEMID>& result, int touching, int visibleOnly) const;
  int QueryObjectsInRing(const QyArray<_FPOINT, const _FPOINT&>& shape, int kind, std::vector<_ITEMID>& result,
                         int touching, int visibleOnly) const;
  // The shown points in the ellipse inscribed in the rectangle.
  int QueryObjectsInEllipse(const QyDRect& rect, std::vector<_ITEMID>& result) const;
  void QueryObjectsInEllipseSimple(const QyDRect& rect, std::vector<_ITEMID>& result) const;
  // The north-south over east-west ground length of the span rx at the
  // position; 1 outside degree systems.
  double AspectFactor(const _FPOINT& position, double rx) const;
  // Nearest arc vertices (flags 0x1) and segment points (0x2) within the
  // radius (x, y half-widths, z above 0 the tie tolerance); 0x8000 lets the
  // nearer of a vertex and a segment hit win. hits is emptied first.
  // Answers 0 none, 1 vertex hits, 2 segment hits.
  int FindNearestArcPoints(const _FPOINT& position, uint32_t flags, const _FPOINT& radius,
                           std::vector<_ITEMIDEx>& hits, int ellipse, const OrvSnapExclusion* snapExclusion,
                           const OrvVertexExclusion* vertexExclusion, int flagFilter) const;
  int FindNearestArcPointsList(const _FPOINT& position, uint32_t flags, const _FPOINT& radius,
                               std::vector<_ITEMID>& hits, int ellipse, const OrvSnapExclusion* snapExclusion,
                               const OrvVertexExclusion* vertexExclusion, int flagFilter, _FPOINT* point,
                               double* distance) const;
  int FindNearestArcPoint(const _FPOINT& position, uint32_t flags, const _FPOINT& radius, int* arc, int* index,
                          int ellipse, _FPOINT* point, double* distance, const OrvSnapExclusion* snapExclusion,
                          const OrvVertexExclusion* vertexExclusion, int flagFilter) const;
  // The vertex exclusion of the arc's vertex, with the node at an end.
  OrvVertexExclusion MakeVertexExclusion(int arc, int vertex) const;
  // Type 1 vertex, 2 segment; 1 when the candidate is left out.
  int IsSnapExcluded(const OrvSnapExclusion& exclusion, int arc, int index, int type) const;
  int IsVertexExcluded(const OrvVertexExclusion& exclusion, int arc, int index, int type) const;
  // Nearby points and arcs within the ellipse of the radius, nearest first
  // (the outputs are emptied first); answers how many were listed.
  int PointsNear(const _FPOINT& position, const _FPOINT& radius, std::vector<int>& numbers,
                 std::vector<double>& distances, std::vector<_FPOINT>& positions) const;
  int ArcsNear(const _FPOINT& position, const _FPOINT& radius, std::vector<int>& numbers,
               std::vector<double>& distances, std::vector<_FPOINT>& positions) const;
  // All points at the smallest distance; answers how many were found (0
  // when none, the list then kept as the caller gave it).
  int NearestPoints(const _FPOINT& position, const _FPOINT& radius, std::vector<int>& numbers) const;
  // The nearest point (the lower number of equals), or 0.
  int NearestPoint(const _FPOINT& position, const _FPOINT& radius) const;
  // The objects of the kind (1 arc, 2 node, 3 polygon, 4 point, 5 grid
  // cell) under the point within the list's tolerances that the display
  // shows at the scale denominator (0: every scale); answers the list size.
  int PickObjects(const _FPOINT& point, int kind, OrvHitList& list, double scale) const;
  // The symbology table named by the kind's render name, or null.
  RenderParams* FindKindNamedItem(int kind) const;
  // The kind's render key fields: main key, sub keys of number, colour and
  // mask (-1 absent). 1 when the kind has an attribute table.
  int GetRenderKeyFields(int kind, int32_t keys[4]) const;
  // The snap target of the flags nearest to the position within the radius:
  // its code (0 none, distance then 1e30). info names an object to leave out
  // when its layer field holds kOrvSnapMovingTag, and describes the target.
  int FindSnapTarget(uint32_t flags, const _FPOINT& position, double rx, double ry, int ellipse, _FPOINT* target,
                     double* distance, _ITEMID* info, double scale);
  // Meeting points of arcs a and b (equal: the arc with itself). Repair
  // mode splits and merges at the first pair and answers -1; marking mode
  // (0x4) appends the points and answers the pairs that met.
  int SplitArcsAtCrossings(int a, int b, uint32_t options, const void* area, std::vector<_FPOINT>* points);
  int SplitArcsAtCrossingsEx(int a, int b, uint32_t options, const void* area, std::vector<_FPOINT>* points) {
    return SplitArcsAtCrossings(a, b, options, area, points);
  }
  // Splits the arc at vertex index (no point) or inside segment index at the
  // point. Flags 1 side polygons refreshed, 2 the point's z kept, 4 the new
  // arc entered in the polygons' boundaries, 8 a point on a vertex splits
  // there. Answers the new node, 0 when nothing was split.
  int SplitArcAt(int arc, int index, const _FPOINT* point, int* newArc, uint32_t flags);
  // Welds the two arcs of a node of degree two (mode 0 the node without
  // values and equal arc records, 1 equal arc records, 2 always); answers
  // the surviving arc or 0.
  int JoinArcsAtNode(int node, int mode, int dropFromPolygons);
  int JoinArcsAtAllNodes(int mode, int dropFromPolygons);
  // MergeNodes, then with join JoinArcsAtNode (keep, mode).
  int MergeNodes(int keep, int remove, int join, int mode);
  int MergeIdHistory(int keepArc, int goneArc);
  // Joins dangling arc ends to nodes and arcs within the tolerance (0: the
  // layer's); answers the connections made.
  int SnapArcEnds(uint32_t options, double tolerance, int extend, uint32_t selection, QyProgress* progress);
  // The same without a field list (the form raster tracing calls).
  int SnapArcEndsDefault(uint32_t options, double tolerance, int extend, uint32_t selection, QyProgress* progress);
  // ProcessArcShape over every valid arc (flags bit 0: only arcs whose Flag
  // has bit 0); 1 when an arc changed. A cancel from the progress ends it.
  int ProcessAllArcShapes(int type, double tolerance, double angle, int smoothing, uint32_t flags,
                          QyProgress* progress);
  // Reordering (layer_reorder_kinds.cpp): entry j of the order names the old
  // number of the object that goes to number first + j; the table rows and
  // every reference follow. 0 (nothing moved) unless the order is a
  // permutation of first to last within the kind. The undo history goes.
  int ReorderArcs(int32_t first, int32_t last, const int32_t* order);
  int ReorderNodes(int32_t first, int32_t last, const int32_t* order);
  int ReorderPolygons(int32_t first, int32_t last, const int32_t* order);
  // Union records first to last into the order, then the member objects
  // into union order (the members must name every object once).
  int ReorderUnions(int memberKind, int32_t first, int32_t last, const int32_t* order);
  // Moves one record (kinds 1 to 4, 21 to 24) to another number.
  int MoveRecord(int kind, int from, int to);
  // Moves polygon a to b's place in its parent's child list.
  int MovePolygonAmongSiblings(int a, int b);
  // Packing (layer_pack.cpp): the deleted records of every kind go, the
  // survivors are numbered from 1 in order and every reference and table
  // follows. 0 for a layer with a deferred source. The undo history goes.
  int PackRecords();
  // Union members that name no valid object go; compact moves the valid
  // union records down.
  void CleanUnions(int memberKind, int compact);
  // The deferred-source settings (the layer's mode, flag and record id).
  int IsDeferredSourceReady() const;
  // The record-stamp word (the deferred-source record's id: non-zero asks
  // for record stamps) and whether the layer tracks its records, which is
  // whether it has a deferred source: its tables then keep their order.
  int GetRecordStampFlag() const { return HasDeferredRecord(); }
  int HasRecordTracking() const;
  int32_t HasDeferredRecord() const;
  int HasDeferredSource() const;

  // ---- Arc shape processing (orv_layer_arc_shape.cpp). Rewrites one arc's
  // vertices: type 0 sector simplification, 1 corridor simplification at 0.6
  // x the tolerance, 2 both (ends kept), 3 removal of vertices at segments
  // shorter than the tolerance (corners sharper than the angle kept), 4
  // Douglas-Peucker, 5 as 3 but an arc that collapses is deleted and its end
  // nodes merged, 6 removal of vertices within the angle's distance from
  // straight. Smoothing 0 none, 2 ring smoothing, any other value the
  // chord-length spline at half the tolerance, applied first to arcs of more
  // than 3 vertices; the vertices before it become the arc's curve. 1 when
  // the arc changed (or was deleted).
  int ProcessArcShape(int arc, int type, double tolerance, double angle, int smoothing);
  int ProcessArcShapeDefault(int arc, int type, double tolerance, int smoothing) {
    return ProcessArcShape(arc, type, tolerance, 0.0, smoothing);
  }
  // ProcessArcShape in two steps: the shape worked out without changing the
  // layer (several threads may work out shapes of different arcs at once
  // while nothing changes the layer), then put in place of the arc's
  // vertices. The same arc, rules and answer as ProcessArcShape.
  struct ArcShape {
    struct FreeList {
      void operator()(double* list) const;
    };
    int action = 0;  // 0 the arc stays, 1 new vertices, 2 the arc collapses
    bool smoothed = false;
    int curveKind = 0;           // the curve kind the vertices before a smoothing are kept as
    std::vector<_FPOINT> input;  // the vertices before a smoothing
    // The new vertices as the arc holds them (x, y, z each), made where the
    // shape is worked out and handed to the arc whole.
    std::unique_ptr<double[], FreeList> list;
    int32_t count = 0;
  };
  void WorkOutArcShape(int arc, int type, double tolerance, double angle, int smoothing, ArcShape& shape) const;
  // WorkOutArcShape for a valid arc whose `count` vertices (x, y, z each)
  // are given: it reads nothing of the layer's records but its coordinate
  // system, so that shapes may be worked out while the layer grows by other
  // arcs, as long as these vertices and the coordinate system stay.
  void WorkOutShape(const double* vertices, int count, int type, double tolerance, double angle, int smoothing,
                    ArcShape& shape) const;
  int PlaceArcShape(int arc, ArcShape& shape);

  // The per-arc set kept beside the arcs (object kind 11): for an arc that
  // stands for a curve (circle, arc, ellipse, fitted curve), its
  // construction points and time, by arc number. Clearing the arcs empties
  // it; stamping kind 11 sets its times.
  OrvColorMapSet* GetColorMap() { return &m_curveDefinitions; }
  const OrvColorMapSet* GetColorMap() const { return &m_curveDefinitions; }
  // The entry of an arc; unless any is set, only while the arc is valid and
  // the entry is not older than the arc's time stamp.
  const OrvArcCurve* GetArcColorMap(int arc, int any) const;
  // Drops the maps that are not valid, whose arc is not live or that are
  // older than their arc (after the maps were read from a file).
  void RemoveStaleColorMaps();
  // Time 0 or below: now. Answers the time written.
  static int32_t StampArc(OrvArcRecord* arc, int32_t time);

  // ---- Undo hooks (orv_layer_undo_hooks.cpp): each reports to the owner
  // project's history while the layer's undo switch is on; 0 otherwise.
  int UndoSaveNode(int node);
  int UndoSaveArc(int arc);
  int UndoSavePolygon(int polygon);
  int UndoSavePoint(int point);
  int UndoSaveUnion(int memberKind, int record);
  int UndoSaveAttributes(int kind, int record, const std::vector<int>* fields);
  int UndoMarkNodeAdded(int node);
  int UndoMarkArcAdded(int arc);
  int UndoMarkUnionAdded(int memberKind, int record);
  // Empties the owner project's undo and redo history; operations that
  // renumber objects call it, since recorded numbers no longer hold.
  int ClearUndoHistory();

  // ---- Polygon records (orv_layer_polygons.cpp).
  // Flags bit 0: keep the list as given; otherwise a counter-clockwise ring
  // is stored reversed. A negative parent lists the polygon nowhere.
  int AddPolygon(const int32_t* arcs, int count, int templateRecord, int parent, uint32_t flags);
  int DeletePolygon(int polygon);
  int LinkArcsToPolygons(int keep);
  // Signed area of a ring of signed arcs, clockwise positive (method 0
  // planar; the layer computes planar areas for every method).
  double SignedRingArea(const int32_t* arcs, int count, int method) const;
  void UpdateArcBounds(OrvArcRecord* arc);
  void UpdatePolygonBounds(OrvPolygonRecord* polygon);
  void UpdatePolygonBoundsOf(int polygon);
  void UpdateBounds();
  // After an arc's vertices changed: its bounds, and with withPolygons its
  // centre point snapped back and its side polygons' bounds and times.
  void OnArcChanged(int arc, int withPolygons);
  // Sets mask on the boundary arcs of the polygons flagged with mask (holes
  // excepted) and on their holes' arcs that face them; answers how many.
  int MarkPolygonArcs(uint32_t mask);

  // ---- Bounds of objects by number (orv_layer_bounds.cpp). The first
  // object taken (count 0) sets rect, later ones widen it; count grows by
  // one per object.
  int ExtendBounds(int kind, int number, QyDRect& rect, int& count) const;
  int ExtendBoundsByList(int kind, const std::vector<int>& numbers, QyDRect& rect) const;
  int ExtendBoundsByPairs(const std::vector<std::pair<int, int>>& pairs, QyDRect& rect) const;
  // The members of union number of member kind 1 to 4.
  int ExtendBoundsByUnion(int memberKind, int number, QyDRect& rect, int& count) const;

  // ---- Arc label geometry (orv_layer_arc_label.cpp). Direction types: 1
  // angle in 0 to 2 pi, 2 angle in (-pi, pi], others the line angle.
  int GetArcLabelPoint(int arc, _FPOINT* point, int* segment, double* direction, int type);
  int GetArcLabelDirection(int arc, double* direction, int type);
  int GetArcMidpoint(int arc, _FPOINT* point, int* segment, double* direction, int type);
  // 1-based segment nearest to the stored anchor, 0 when none qualifies.
  int FindArcLabelSegment(const OrvArcRecord* arc) const;
  int SnapArcLabelAnchor(int arc, const _FPOINT& point);
  int RefreshArcLabelAnchor(int arc);
  // The label-segment override table of the renderer or the evaluator; the
  // layer only reads it and never frees it.
  void SetLabelSegmentOverride(const int32_t* table) { m_labelSegmentOverride = table; }
  const int32_t* GetLabelSegmentOverride() const { return m_labelSegmentOverride; }

  // ---- Union records (orv_layer_unions.cpp), by member kind 1 to 4.
  int AddUnion(int memberKind, uint8_t state, int count, const int32_t* members);
  int AddUnionFromList(int memberKind, const QyArray<int>& members);
  int FindLinkRecord(int memberKind, int number, int* isPilot) const;
  int GetAuxMembers(int memberKind, int onion, QyArray<int>& members) const;
  int SetUnionPilot(int memberKind, int onion, int value, int byPosition);
  int BuildUnionsByKey(int memberKind, const std::vector<int>& keyFields, int skipSingles);

  // ---- Node rebuilding (orv_layer_rebuild_nodes.cpp). Flags: 0x1 z must
  // agree, 0x20 node attributes kept, 0x100 the arc's own node preferred.
  int RebuildNodes(uint32_t flags, QyProgress* progress);

  // ---- Arc network check (orv_layer_check_arcs.cpp).
  struct CheckArcsResult {
    int32_t NodeErrors = 0;
    int32_t ArcErrors = 0;
    int32_t ArcsRemoved = 0;
    int32_t DuplicateVertices = 0;
    int32_t PolygonsRemoved = 0;
  };
  // Flags: 0x1 vertex pass, 0x2 polygon pass, 0x10 mark only, 0x20 count
  // duplicates without removing them. 1 when faults were found or records
  // were changed; 0 when nothing was found, or on a cancel.
  int CheckArcs(uint32_t flags, CheckArcsResult* result, QyProgress* progress);

  // ---- Grid cells (orv_layer_cells.cpp). Cell = column and row.
  int AddCell(const int32_t* cell);
  int FindCell(int column, int row) const;
  int CellOfPoint(double x, double y, int* column, int* row) const;
  int PointToCell(double x, double y, int* column, int* row, const QyDRect& extent) const;
  int CellCentre(int column, int row, double* x, double* y, const QyDRect& extent) const;
  int CellRect(int column, int row, QyDRect* rect) const;
  void SortCells();
  int PackCells(QyProgress* progress);
  int ReserveCells(int extra) { return ReserveGridCells(extra); }
  // The bounding rectangle of the layer's extent corners; 0 without one.
  int GetExtentRect(QyDRect* rect) const;

  // ==== Topology from the arc network and whole-layer copies
  // (polygon_build.cpp, polygon_label_point.cpp, polygon_tree.cpp,
  // polygon_closed_arcs.cpp, polygon_rebuild_at_arcs.cpp,
  // arc_ring_chain.cpp, arc_line_crossing.cpp, layer_copy_selected.cpp).
  struct BuildPolygonsStats {
    int32_t PolygonsMade = 0;
    int32_t BrokenRings = 0;
    int32_t Reserved = 0;
    int32_t DeadEnds = 0;
    int32_t SelfClosed = 0;
    int32_t MixedOrigin = 0;
    int32_t MicroPolygons = 0;
    int32_t LabelSkipped = 0;
  };
  // Derives every polygon from the arc network: rings traced round each
  // face (arcs that bound no face, dangles and bridges, are left out and
  // counted as dead ends), nested into islands, the attribute records and
  // time stamps of the former polygons carried over, label points placed.
  // Mode bits: 0x1 label points, 0x1-0x8 into PolCPosType, 0x100000 the
  // rasteriser by default, 0x4000000 hole flags kept by location, 0x8000000
  // no micro-polygon test, 0x40000000 no mixed-origin marks, 0x80000000 TM
  // takes the former polygon's number. 1 when the new polygons are in place;
  // 0 on failure or cancel, with the layer as it was.
  int BuildPolygons(int options, int acceptErrors, int quietDeadEnds, BuildPolygonsStats* stats, uint32_t mode,
                    QyProgress* progress);
  // A label point of a valid polygon by mode (0 centroid or mask, 1-9 mask
  // position, 10 outline centroid, 11 pole of inaccessibility, 999 just
  // right of the first edge) and precision level; changes nothing. 1 found.
  int ComputeLabelPoint(int polygon, _FPOINT* point, int mode, int level);
  // The outline followed by each island's outline reversed and a return to
  // the outline's first point; 1 when it holds at least 3 points.
  int GetPolygonMaskRing(int polygon, std::vector<_FPOINT>& points);
  // Island tree edits: whether a's first boundary vertex lies inside b's
  // outer ring; p (in no PCH list) placed below parent or a deeper polygon;
  // p taken out of its parent's list, its islands moving up (0 refused).
  int IsPolygonInside(int a, int b) const;
  void InsertPolygonInTree(int polygon, int parent);
  int DetachPolygon(int polygon);
  // A polygon from a closed ring of signed arcs (reversed when it runs
  // counter-clockwise), nested, with a label point; 0 when none was added.
  int AddPolygonFromArcRing(const std::vector<int32_t>& ring);
  // One polygon per closed arc (N1 = N2), selected arcs only with
  // selectedOnly; flags bit 0 label points. The new polygon count, 0 none.
  int BuildPolygonsFromClosedArcs(int selectedOnly, uint32_t flags, BuildPolygonsStats* stats, QyProgress* progress);
  // The same with flags 1 (label points) and no statistics.
  int BuildPolygonsFromClosedArcsDefault(int selectedOnly, QyProgress* progress);
  // The label points of all polygons in one pass (mode 0, level 0): entry n
  // for polygon n, straight from the polygon's mask ring; holes, and with
  // selectedOnly unselected polygons, are passed over; a polygon without a
  // mask ring gets the error flag. Entry 0 stays empty. 1.
  struct LabelPointEntry {
    uint8_t found = 0;
    _FPOINT point;
  };
  int ComputeLabelPoints(std::vector<LabelPointEntry>& out, int mode, int level, int selectedOnly,
                         QyProgress* progress);
  // The same as one point per polygon number, z 1 when found and 0 when not.
  int ComputeLabelPointList(std::vector<_FPOINT>& out, int mode, int level, QyProgress* progress);
  // Appends one polygon per listed closed arc (an older polygon of that arc
  // alone goes), with records from the arc table, the universe listing all
  // polygons by area (polygon_closed_arcs.cpp). The polygons made.
  int MakeClosedArcPolygons(const std::vector<int32_t>& arcs, int options);
  // Polygons rebuilt where a drawing added the listed arcs
  // (polygon_rebuild_at_arcs.cpp): the polygons touching them go, rings are
  // traced over the new arcs and the boundaries of those polygons, and each
  // new polygon takes the records of the former polygon on its side of most
  // arcs (the smallest number among equals). Flat layers take the closed
  // arcs as polygons. The polygons made.
  int RebuildPolygonsAtArcs(const std::vector<int32_t>& arcs);
  // A polygon for every clockwise ring of the listed arcs; the count added.
  int TracePolygonsInArcSet(const std::vector<int32_t>& arcs);
  // The ring turning right at every node from the signed start arc, over
  // the arcs inSet marks: 1 closed, 2 a loop of at most three vertices, 3 a
  // dead end, 4 broken, 5 running into itself.
  int TraceRingInArcSet(int startArc, int startNode, const std::vector<uint8_t>& inSet, std::vector<int32_t>& ring);
  // A closed ring from a list of arcs, each followed in its own direction
  // (the first may run against it); clockwise. 1 when closed.
  int ChainArcsToRing(const std::vector<int32_t>& arcs, std::vector<int32_t>& ring) const;
  // Appends every valid arc the polyline crosses or overlaps (each once);
  // contacts at either line's ends do not count. Answers the list's size.
  int FindArcsCrossingLine(const std::vector<_FPOINT>& polyline, std::vector<int32_t>& result, double extension) const;
  // A new layer (owned by the caller) with this layer's settings and fields
  // holding copies of the selected objects; null when it cannot be made.
  OrvLayer* CopySelectedToNewLayer();

  // ---- Conversion into another coordinate system as a whole
  // (layer_dup_crs.cpp). Every coordinate is converted before any is
  // written: a point the converters refuse, or a zone outside the systems,
  // fails the conversion with the layer as it was, and the failing object
  // is kept for GetConversionFailure.
  // The driver: the steps from this layer's system to the target's; 0 when
  // they match, for a null target or a pair with no steps.
  int ConvertCoordSystem(const CoordInfo* target, QyProgress* progress);
  // A copy of the layer (owned by the caller) converted into the target;
  // null for a null layer or target, or with flags bit 2 for matching
  // systems.
  static OrvLayer* DupInCoordSystem(OrvLayer* layer, const CoordInfo* target, uint32_t flags, QyProgress* progress);
  int ConvertPlaneZone(const CoordBlock& target);
  int ConvertUtmToDegrees(const CoordBlock& target, QyProgress* progress);
  int ConvertDegreesToUtm(const CoordBlock& target, QyProgress* progress);
  // The object a failed conversion stopped at (kind and number; 0 none).
  std::pair<int, int> GetConversionFailure() const { return m_conversionFailure; }

  // ---- Registration by control points (layer_register.cpp). Each
  // control point (a normal-point record) pairs its source P, in the
  // layer's coordinates, with its target R (paper millimetres for a paper
  // target, converted unless flags has 0x1000) and its weight W. The fit
  // flags (1 weights, 2 no scale, 4 no rotation for Helmert) pass on; 0x10
  // also turns the rotation-angle fields of points and nodes. Only x and y
  // move; the layer then takes the target block, fresh bounds and time
  // stamps. 1 on success; 0 with the layer unchanged when the points are
  // too few or the fit fails. The fit, when asked for, is left in fit.
  // Fewer than two points hand over to the shift of the first point.
  int RegisterHelmert(const CArray<OrvNormalPointRecord>& points, const CoordBlock& target, uint32_t flags,
                      QyLsqTransform* fit, QyProgress* progress);
  // Two points or fewer, or a failed fit, hand over to RegisterHelmert.
  int RegisterAffine(const CArray<OrvNormalPointRecord>& points, const CoordBlock& target, uint32_t flags,
                     QyLsqTransform* fit, QyProgress* progress);
  // Four points at least: the exact mapping of the first four, replaced by
  // the least-squares fit of all when that succeeds.
  int RegisterBilinear(const CArray<OrvNormalPointRecord>& points, const CoordBlock& target, QyProgress* progress);
  // Every coordinate moved by R - P of the first point; 0 without one.
  int RegisterShift(const CArray<OrvNormalPointRecord>& points, const CoordBlock& target, uint32_t flags,
                    QyProgress* progress);

  // ---- Route search over the arc network (layer_route.cpp). The nodes
  // from start to target of the cheapest route: costs are arc lengths or
  // come from arc field costField by costMode; arcFilter 1/-1 takes arcs
  // with the selection bit set/clear; a negative nodeFilter keeps selected
  // nodes out; direction 0 both ways, 1 forwards, -10/-11 forwards/backwards
  // with passage at two-arc nodes, other negatives backwards, 2 or more the
  // arc field direction - 2. 1 when found.
  int FindRoute(int start, int target, std::vector<int32_t>& nodes, double* totalCost, int costField, int costMode,
                int arcFilter, int nodeFilter, int direction, double limit);
  // The shortest arc joining each consecutive pair of nodes, signed by its
  // direction; 0 at the first pair that no arc joins.
  int NodePathArcs(const std::vector<int32_t>& nodes, std::vector<int32_t>& arcs, int arcFilter);

  // Deletes every valid point at the place of an earlier one (x and y
  // within 0.0001, 1e-10 in degrees; z not compared) (point_hash.cpp).
  // Options, list and progress are unused; answers 0.
  int RemoveDuplicatePoints(int options, std::vector<int32_t>* duplicates, QyProgress* progress);

  // ---- Clean-up of traced arc networks (arc_network_cleanup.cpp,
  // trace_cleanup.cpp).
  // Repairs the network in place: degenerate and duplicate arcs go, with
  // options 0x2 every crossing gets a node (0x1 collinear overlaps too), the
  // new nodes are snapped and joined away where two arcs meet; 0x4 marks the
  // defects (arc Flag 4) instead. Selection bits 0x1, 0x2, 0x4 and 0x1000
  // choose the pairs compared. 1 when done, with the repairs (or marks) in
  // count; 0 on a cancel at any pass, with the layer as it was.
  int CleanArcNetwork(uint32_t options, uint32_t selection, const void* area, std::vector<_FPOINT>* points,
                      int32_t* count, QyProgress* progress);
  // Arcs that repeat another vertex for vertex (either way round): the later
  // one deleted (options 0x2: the unselected one of a pair) or, with mark,
  // both flagged 4; options 0x1 only selected first arcs. The count, or its
  // complement after a cancel.
  int RemoveDuplicateArcs(uint32_t options, int mark, QyProgress* progress);
  // Repeated vertices removed (marking: a vertex on another segment of the
  // arc flagged) and closed scraps of at most three vertices deleted. The
  // count, or its complement after a cancel.
  int RemoveDegenerateArcs(int selectedOnly, int mark, QyProgress* progress);
  // Each cluster of arcs shorter than x (and of fewer vertices than x)
  // becomes one node at the cluster's centre; 1 when any cluster went.
  int CollapseShortArcClusters(double x);
  // Removes the arc and the short arcs connected to it, collecting the
  // nodes removed; depth limits the nesting to 100 within one call.
  void RemoveShortArcCluster(int arc, std::vector<int32_t>& nodes, double x, int& depth);
  // Every node of three arcs: a T straightened, else with pull 1 the three
  // arms pulled together within x / 2. The nodes moved.
  int TidyJunctions(double x, int pull);
  int StraightenTJunction(int node, double x);
  int CentreJunction(int node, double x);
  // Short cuts (below x) across right-angled corners of every arc of more
  // than two vertices replaced by the corners themselves.
  void SquareCorners(double x);
  int SquareCornersOfArc(int arc, double x);

  int GetUndoSwitch() const { return m_undoSwitch; }
  void SetUndoSwitch(int on) { m_undoSwitch = on; }
  // Whether a completed block load packs the records (1 after construction).
  int GetPackOnLoad() const { return m_packOnLoad; }
  void SetPackOnLoad(int flag) { m_packOnLoad = flag; }

 private:
  class TableLink;
  // The steps of AppendLayerEx over one source layer (orv_layer_append.cpp).
  class Appender;
  // Reads the sections of the binary form (orv_layer_file.cpp).
  friend class OrvLayerBinaryReader;
  friend class OrvLayerLegacyReader;
  // Places the record elements of the XML form (orv_layer_xml_read.cpp).
  friend class OrvLayerXmlRecords;
  // Moves every coordinate by a registration's transformation and adopts
  // the target block.
  int ApplyRegistration(const OrvRegistrationMove& move, const CoordBlock& target, uint32_t flags,
                        QyProgress* progress);
  // The children of a <LayerImage> element.
  void ReadLayerImageXml(const COXParserElement* element, OrvBaseParser* parser);

  // The Flag and TM words of record n (1 to count) of a kind with a head.
  bool HeadOf(int kind, int n, uint8_t** valid, uint32_t** flag, int32_t** tm) const;

 public:
  // The highest number in use of a kind, unions included.
  int RawCount(int kind) const;

 private:

  // The record arrays live in big-block memory (freed blocks are kept for
  // the next array, so that refilling a layer does not fault in and zero
  // fresh pages); every record past the ones in use reads as zero.
  template <typename Record>
  int GrowArray(Record*& array, int& capacity, int count, int extra);
  // Frees a record array of `capacity` records (calloc'd ones too).
  static void FreeRecords(void* array, int capacity, size_t recordSize);
  // Adopts `block` as the shared vertex block, freeing the one held before.
  void AdoptVertexBlock(uint8_t* block, uint64_t size, bool big);
  void ReleaseUnionLists(int slot);
  struct NodeHash;
  // The node the arc end joins (made when none is there), set as the arc's
  // end node; 0 when the end joins none.
  int AttachArcEnd(int signedArc, NodeHash& hash, uint32_t flags);
  // Whether p lies in a block of node arc lists: the one the last node
  // rebuild laid out, or one of those AddArc takes its new nodes' lists from.
  bool IsInNodeListBlock(const void* p) const;
  // Room for a new node's arc list of `entries` entries in the blocks of
  // added lists; null when no block can be had.
  int32_t* TakeAddedNodeList(int entries);
  bool IsInAddedNodeLists(const void* p) const;
  void ReleaseAddedNodeLists();
  int NearestLabelSegment(const OrvArcRecord* arc, const _FPOINT& point, _FPOINT* foot) const;
  double SegmentDirection(const OrvArcRecord* arc, int segment, int type) const;
  OrvUndoRecorder* UndoRecorder() const;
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

  OrvLayerCoverQuad* m_covers[4] = {};
  LayerDisp m_disp[10];
  LayerBkImage m_bkImage;
  OrvImage* m_image = nullptr;
  std::u16string m_renderNames[5];
  std::vector<std::u16string> m_damagedObjects;

  uint8_t* m_vertexBlock = nullptr;
  uint64_t m_vertexBlockSize = 0;
  bool m_vertexBlockBig = false;  // from PlatBigAllocate, not malloc
  // The nodes' arc lists as the last node rebuild laid them out.
  uint8_t* m_nodeListBlock = nullptr;
  uint64_t m_nodeListBlockSize = 0;
  // The arc lists of the nodes AddArc makes (one or two entries each), taken
  // one after another from blocks of the layer instead of one allocation a
  // list, until the next node rebuild lays every list out anew or the nodes
  // are cleared (from 4,096 entries a block up to 4,194,304).
  OrvListBlocks addedNodeLists_{size_t(4096) * sizeof(int32_t), (size_t(1) << 22) * sizeof(int32_t)};
  // The vertex lists of the arcs AddArc makes, from blocks of the layer in
  // the same way, until the arcs are cleared (64 KB a block up to 4 MB; a
  // longer list has an allocation of its own).
  OrvListBlocks addedVertexLists_{size_t(64) << 10, size_t(4) << 20};

  int32_t m_undoSwitch = 1;
  const int32_t* m_labelSegmentOverride = nullptr;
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

  std::pair<int, int> m_conversionFailure{0, 0};
  std::unique_ptr<TableLink> m_tableLink;
  OrvColorMapSet m_curveDefinitions;
};

// The angle at p1 between the directions to p0 and p2, in 0..pi (pi a
// straight line). Flags bit 0: the points are longitude/latitude, measured in
// a conformal plane about p1; bit 1: the signed difference of the two
// directions instead.
double OrvVertexAngle(const _FPOINT& p0, const _FPOINT& p1, const _FPOINT& p2, uint32_t flags);

// Copies one cell as stored, without parsing (a missing value as an empty
// text), with its per-record flag byte when both fields keep one.
int CopyCellValue(OrvDb* source, int sourceField, int sourceRecord, OrvDb* destination, int destinationField,
                  int destinationRecord);
