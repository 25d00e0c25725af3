// OrvTin: the triangulated irregular network of a project. A table of 3-D
// points numbered from 1 and a table of 128-byte triangle records over them,
// with the coordinate system of the data (the CoordInfo base). A TIN is built
// from a vector layer, read from its own binary or XML form, read from a
// triangle text file or rebuilt from a layer of triangle polygons.
//
// Record 0 of both tables exists and holds nothing. Triangle numbers are
// positive while in use and negated when the triangle is deleted. After every
// load, read or build each triangle's normal has z >= 0 (corners clockwise
// with x east and y north) and its rectangle and z range cover its corners.
//
// Results follow the framework: 1 or 0, codes through out parameters, no
// exceptions. A TIN is used on the user-interface thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/orv_base.h"
#include "crs/coord_info.h"
#include "foundation/qy_point.h"

class OrvLayer;
class QyProgress;
class QyXmlWrite;
struct TinPointGrid;
class TinTableIndex;
struct TinEdgeShadow;
struct TinEdgeTry;

struct TinTriangle {
  int32_t Number;       // > 0 in use, negated when deleted
  int32_t Reserved;     // 0
  int32_t P[3];         // corner point numbers P0, P1, P2
  int32_t Neighbor[3];  // across P0-P1, P1-P2, P0-P2; -1 none
  double Centre[3];     // TinTriangleCentre of the corners
  double Normal[3];     // unit normal of (P0, P1, P2)
  double Rect[4];       // min x, min y, max x, max y
  double ZMin;
  double ZMax;
};
static_assert(sizeof(TinTriangle) == 128, "TinTriangle keeps its 128-byte file layout");

// One edge of the build's edge table: a < b, up to four triangles.
struct TinEdge {
  int32_t a;
  int32_t b;
  int32_t count;
  int32_t tri[4];
  int32_t pad;    // while the kernel runs: the last expansion pass that listed it
  double box[4];  // xmin, ymin, xmax, ymax
};

// A third point offered to an edge: its number and its squared distance to
// the edge's midpoint.
struct TinCandidate {
  int32_t point;
  double distance2;
};

// The counters of OrvTin::FromLayer's checks, in their order.
struct TinLayerCheckCounts {
  int32_t ArcVertexCount = 0;   // arcs whose vertex count is not 2
  int32_t ArcZeroLength = 0;    // arcs whose two vertices coincide
  int32_t PolygonArcCount = 0;  // polygons whose arc count is not 3
  int32_t PolygonBadArc = 0;    // polygons with a missing or invalid arc
  int32_t PolygonIslands = 0;   // polygons with islands
  int32_t Unused[5] = {};
};

// Source modes and options of OrvTin::BuildFromLayer.
enum TinSourceMode : int { TinSourceArcs = 0, TinSourcePoints = 1, TinSourceBoth = 2 };
enum TinBuildOption : unsigned { TinFlatCorrection = 1, TinBreakLines = 2 };

// Bits of the error word.
enum TinErrorBit : int32_t {
  kTinErrNoLayer = 1,
  kTinErrSourceMode = 2,
  kTinErrMemory = 4,
  kTinErrTooFewPoints = 8,
  kTinErrTooManyPoints = 16,
  kTinErrMissingEdge = 0x40,
  kTinErrDegenerate = 0x80,
  kTinErrCancelled = 256,
  kTinErrCornerRange = 0x200,  // a read triangle named a point that does not exist
};

// 1 when p lies inside the triangle a, b, c or on its border, in x and y. A
// negative tolerance stands for the default coordinate tolerance.
int TinPointInTriangle(const _FPOINT* p, const _FPOINT* a, const _FPOINT* b, const _FPOINT* c,
                       double tolerance);

class OrvTin : public OrvBase, public CoordInfo {
 public:
  static const OrvRuntimeClass kRuntimeClass;

  OrvTin();
  ~OrvTin() override;

  // ---- OrvBase slots.
  const OrvRuntimeClass* GetRuntimeClass() const override;
  OrvBase* GetOwnerProject() const override { return m_owner; }
  void SetOwnerProject(OrvBase* project) override { m_owner = project; }
  int LoadBinary(CFile* file, int* code, QyProgress* progress) override;
  int SaveBinary(CFile* file, int* code, QyProgress* progress) override;
  int OpenFile(const std::u16string& path, int* code, QyProgress* progress) override;
  int SaveFileSafely(const std::u16string& path, int* backupNumber, int flags, int* code,
                     QyProgress* progress) override;
  void OnXmlChildElement(COXParserElement*, OrvBaseParser*) override {}
  int ReadXml(COXParserElement* element, OrvBaseParser* parser) override;
  void OnXmlChildBegin(COXParserElement*, OrvBaseParser*) override {}
  void OnXmlReadEnd(OrvBaseParser* parser) override;
  int WriteXml(OrvXmlWrite* writer, int level, int options) override;

  // ---- Tables (orv_tin.cpp).
  int GetPointCount() const { return m_pointCount; }
  int GetTriangleCount() const { return m_triangleCount; }
  // Point k (1..n) and the triangle at position i (1..m); record 0 exists.
  const _FPOINT* GetPoints() const { return m_points; }
  _FPOINT* Points() { return m_points; }
  const TinTriangle* GetTriangles() const { return m_triangles; }
  TinTriangle* Triangles() { return m_triangles; }
  int GetDisp() const { return m_disp; }
  void SetDisp(int disp) { m_disp = disp; }
  int32_t GetErrorWord() const { return m_error; }
  // The reason of the last failed build (the error word it ended with).
  int32_t GetLastBuildError() const { return m_lastBuildError; }
  const std::u16string& GetSourceTitle() const { return m_sourceTitle; }

  int ReservePoints(int n);
  int ReserveTriangles(int n);
  void ReleaseData(int flags);
  int LinkTriangleNeighbours();
  int OrientTriangles();
  int GetHeightRange(double* lowest, double* highest) const;
  int HeightAt(const _FPOINT* p, double* z);
  int IsInsideTriangle(const _FPOINT* p, const TinTriangle* t) const;
  int TriangleHeight(const _FPOINT* p, const TinTriangle* t, double* z) const;
  // Sets the rectangle, z range and centre of the triangle from its corners.
  void SetTriangleBounds(TinTriangle* t) const;
  // Appends a triangle numbered by its position with the corners as given,
  // no neighbours, and its bounds when the corners name points; answers the
  // position, 0 when memory is exhausted.
  int AppendTriangle(int a, int b, int c);
  // 1 when every corner of every triangle names a point 1..n.
  int CornersInRange() const;

  // ---- Geometry helpers (tin_geometry.cpp).
  int CompareCoord(double a, double b, double extra) const;
  int SamePointXY(const _FPOINT& a, const _FPOINT& b, double extra) const;
  int SegmentsIntersect(const _FPOINT& a, const _FPOINT& b, const _FPOINT& c, const _FPOINT& d,
                        _FPOINT* out) const;
  void TriangleNormal(const _FPOINT& p0, const _FPOINT& p1, const _FPOINT& p2, double* normal);
  int HeightInTriangle(const _FPOINT& p, const _FPOINT& q, const _FPOINT& r, const _FPOINT& s,
                       double* z) const;
  int IsFlatTriangle(const TinTriangle* t) const;
  int AppendPoint(double x, double y, double z);

  // ---- Triangle and edge tables (tin_tables.cpp).
  int AddTriangle(int a, int b, int c, int sorted);
  int FindTriangle(const TinTriangle* key) const;
  int LinkEdge(int a, int b, int t);
  int FindEdge(int a, int b) const;
  int RenumberTriangles();
  int DeleteTriangle(int number);
  int FindTriangleByNumber(int number) const;
  int GetEdgeCount() const { return m_edgeCount; }
  const TinEdge* GetEdges() const {
    SortEdgesIfUnsorted();
    return m_edges;
  }
  // Replaces triangles and edges by the triples given (any corner order,
  // duplicates dropped): the sorted table with numbers 1..m and its edges.
  int LoadTriangleSet(const int32_t* triples, int count);

  // ---- Triangulation (tin_grid.cpp, tin_delaunay.cpp).
  int BuildPointGrid();
  // The point grid while a build keeps it, else null.
  const TinPointGrid* GetPointGrid() const { return m_grid; }
  // Seeds triangles on the pairs of points that share a grid cell; 0 on a
  // cancel or exhausted memory.
  int SeedTriangles();
  // The points inside the search rectangle of the pair p, q; more than two
  // are sorted nearest to its midpoint first (ties by point number); 0, and
  // none, when a positive limit is reached.
  int FindEdgeCandidates(int p, int q, std::vector<TinCandidate>& out, int limit);
  // Adds the triangles on the edge a, b whose circles hold no other point,
  // trying the count candidates in order (all points by number when count
  // is 0 or less) until the edge has two; the third points of the added
  // triangles go to thirds when given. Answers how many were added.
  int TryEdge(int a, int b, const TinCandidate* candidates, int count, std::vector<int32_t>* thirds);
  // 1 when no point lies inside the circle through a, b, c; a point on the
  // circle (within the coordinate tolerance) counts only when the triangle
  // would cross an edge of the table.
  // The points first (firstCount of them) are asked before the cells, each
  // when its cell is one the test asks; the answer is the same either way.
  int IsCircleEmpty(int a, int b, int c, const _FPOINT& centre, double radius, const int32_t* first = nullptr,
                    int firstCount = 0);
  // 1 when a side of the triangle a, b, c properly crosses an edge of the
  // edge table.
  int CrossesExistingEdge(int a, int b, int c) const;
  // The edges with fewer than two triangles, in table order; their count.
  int CollectOpenEdges(std::vector<TinEdge>& out) const;
  // Expands every edge of the list by its nearest candidates (within the
  // square root of two times its length of its midpoint when limited);
  // next receives the edges the new triangles opened. 0 on failure.
  int ExpandEdges(const std::vector<TinEdge>& list, std::vector<TinEdge>& next, int limited);
  // Seeding and expansion into the tables, without the layer pass (the
  // triangles sorted when it ends, the edges when first read); 0 on a
  // failure (its bit in the error word).
  int TriangulateByEdgeExpansion();
  // The triangulation step of the builder: the kernel, then the layer pass
  // (the points that no triangle uses go, the others keep their order).
  int Triangulate();

  // ---- Layer pass (tin_layer.cpp).
  // The triangles as a new layer: through the side index, or when that
  // fails (memory, a cancel, or an end the index cannot place) through the
  // side map with the same progress; null when both fail or there is no
  // triangle.
  OrvLayer* ToLayer(QyProgress* progress);
  int FromLayer(OrvLayer* layer, QyProgress* progress, TinLayerCheckCounts* counts);

  // ---- Construction from a layer (tin_build.cpp, tin_contours.cpp).
  int BuildFromLayer(OrvLayer* layer, int sourceMode, unsigned options, double flatLimit,
                     QyProgress* progress);
  int CollectSourcePoints();
  int SortAndMergePoints();
  int ReportProgress(int counter);
  int CorrectFlatTriangles();
  int HeightFromContours(const TinTriangle* t, _FPOINT* out) const;
  int EnforceBreakLines();
  int FindPointXYZ(const _FPOINT& p) const;

  // ---- Triangle text files (tin_text_files.cpp).
  int ExportTrianglesText(const std::u16string& path, unsigned options, QyProgress* progress);
  int ImportTrianglesText(const std::u16string& path, unsigned options, QyProgress* progress);

  // ---- Binary storage (tin_storage.cpp).
  int ReadBlocksV7(CFile* file, int* code, QyProgress* progress);
  int ReadBlocksV6(CFile* file, int* code, QyProgress* progress);
  int WriteBlocksV7(CFile* file, int* code, QyProgress* progress);
  int GetFormatVersionWord() const { return m_formatVersion; }

 private:
  int GrowPoints(int n);
  int FlipDiagonal(int t1, int t2);
  int SegmentCrossesEdge(int edge, const _FPOINT& s1, const _FPOINT& s2) const;
  OrvLayer* ToLayerIndexed(QyProgress* progress);
  OrvLayer* ToLayerByEdgeMap(QyProgress* progress);
  void StageStart(int64_t total);
  // The kernel's tables: records appended and found through indexes while it runs,
  // sorted by their keys when it ends (tin_tables.cpp). With edges 0 the edge
  // table is sorted when it is first read, unless it is freed first.
  void BatchTables();
  void SettleTables(int edges = 1);
  void SortEdgesIfUnsorted() const;
  // TryEdge with the edge's count of triangles found so far carried in
  // and out, for candidates given in several parts.
  int TryEdgeCounting(int a, int b, const TinCandidate* candidates, int count, std::vector<int32_t>* thirds,
                      int* found);
  // The same in two steps: what the edge's triangles tell, worked out once
  // (attempt->found is left as it was), then the candidates of one part after
  // another, in order, while attempt->found stays below two.
  void PrepareEdgeTry(int a, int b, TinEdgeTry* attempt) const;
  int TryCandidates(TinEdgeTry& attempt, const TinCandidate* candidates, int count, std::vector<int32_t>* thirds);
  // What the far points can still do to the edge a, b (tin_edge_shadow.h).
  TinEdgeShadow ShadowOf(int a, int b, const std::vector<int32_t>& hull) const;
  // The same for the given third points of the edge's triangles, without
  // the reaches.
  TinEdgeShadow ShadowOfThirds(int a, int b, const int32_t* thirds, int count) const;
  // The triangle of this number, or null.
  const TinTriangle* TriangleByNumber(int number) const;

  OrvBase* m_owner = nullptr;
  int32_t m_disp = 1;
  _FPOINT* m_points = nullptr;
  int32_t m_pointCount = 0;
  int32_t m_pointCapacity = 0;
  TinTriangle* m_triangles = nullptr;
  int32_t m_triangleCount = 0;
  int32_t m_triangleCapacity = 0;
  int32_t m_heightCache = -1;
  int32_t m_error = 0;
  int32_t m_lastBuildError = 0;
  int32_t m_formatVersion = 700;
  bool m_sawCurrentHeader = false;

  // Build state.
  TinEdge* m_edges = nullptr;
  int32_t m_edgeCount = 0;
  int32_t m_edgeCapacity = 0;
  int32_t m_serial = 0;
  TinPointGrid* m_grid = nullptr;
  // While the kernel runs: its tables' indexes (tin_table_index.h).
  TinTableIndex* m_index = nullptr;
  // The edge table still in the order the kernel made its records: every
  // reader of the table after the kernel sorts it first.
  mutable bool m_edgesUnsorted = false;
  // The point that kept the last circle tested from being empty, or 0.
  int32_t m_lastBlocker = 0;
  // The serial of the last expansion pass (the stamp its listed edges get).
  int32_t m_expansion = 0;
  OrvLayer* m_sourceLayer = nullptr;
  int32_t m_sourceMode = 0;
  double m_flatLimit = 0;
  QyProgress* m_progress = nullptr;
  int32_t m_stageCount = 1;
  int32_t m_stage = 0;
  int32_t m_stageTotal = 0;
  unsigned m_updateMask = 0;
  std::u16string m_sourceTitle;
};
