// LINEQuadTree: line segments indexed by their midpoints, one record per
// distinct segment (matched by its ends in either direction, within the
// tolerance), the ends merged through a nested point tree; lists the
// segments that end at a point.
#pragma once
#include <cstdlib>
#include <memory>
#include <vector>

#include "geometry/fpoint_quad_tree.h"

struct QySegmentRecord {
  int32_t p1 = 0, p2 = 0;  // point numbers
  _FPOINT centre;          // the midpoint (z 0)
  double radius = 0;       // half the plane length
};

// The midpoint of a segment (z 0).
inline _FPOINT QySegmentMidpoint(const _FPOINT& p, const _FPOINT& q) {
  return _FPOINT((p.x + q.x) / 2, (p.y + q.y) / 2, 0);
}
// The circle of a segment: its midpoint and half its plane length.
void QySegmentCircle(const _FPOINT& p, const _FPOINT& q, _FPOINT* centre, double* radius);

class LINEQuadTree : public QuadTreeBase {
 public:
  LINEQuadTree() = default;
  ~LINEQuadTree() override = default;
  LINEQuadTree(const LINEQuadTree&) = delete;
  LINEQuadTree& operator=(const LINEQuadTree&) = delete;

  // Over the caller's points (not owned). Without a segment array the tree
  // is empty with room for s + 9 segments; with one, its s segments are
  // indexed. 1, or 0.
  int Init(int pointCount, const _FPOINT* points, int s, const QySegmentRecord* segments, int capacity);
  // The number of the segment p-q, existing or new; -1 on failure.
  int FindOrAddSegment(const _FPOINT& p, const _FPOINT& q);
  // The same for the segment between the tree's points i and j (from 0):
  // the point each of them is merged with is looked up once and kept, as
  // the tree's own points always match the same way.
  int FindOrAddSegmentOfPoints(int i, int j);
  // The number of the stored segment p-q or q-p, or -1.
  int FindSegment(const _FPOINT& p, const _FPOINT& q);
  // Appends every stored segment with an end within the tolerance of the
  // query centre, in the nodes the query circle reaches; the list's count.
  int FindSegmentsAt(QuadTreeNode* start, const _FPOINT& centre, double radius, QuadTreeResultList* list,
                     double tolerance);
  // For every point of the tree (from 0) at once, the segments that
  // FindSegmentsAt (from the root, radius 0) lists at that point with the
  // tolerance, in the same order, each as its ends there: +(s + 1) where
  // segment s starts at the point, then -(s + 1) where it ends there (both
  // for a segment from a point to itself). Those of point k are at[start[k]]
  // up to at[start[k + 1]]; `at` has room for two per segment. False, with
  // nothing listed, unless the ends are the tree's own points, all finite
  // and sorted by x, and no two of them lie within the tolerance of each
  // other in x and in y.
  bool SegmentEndsAtPoints(double tolerance, std::vector<int32_t>* start, int32_t* at) const;
  int GetSegment(int number, _FPOINT* p, _FPOINT* q, QySegmentRecord* circle) const {
    const _FPOINT* ends = EndPoints();
    if (number < 0 || number >= count_ || !ends) return 0;
    const QySegmentRecord& s = segments_[number];
    const int limit = pointTree_ ? pointTree_->PointCount() : pointCount_;
    if (s.p1 < 0 || s.p2 < 0 || s.p1 >= limit || s.p2 >= limit) return 0;
    if (p) *p = ends[s.p1];
    if (q) *q = ends[s.p2];
    if (circle) *circle = s;
    return 1;
  }
  int SegmentCount() const { return count_; }

  QuadTreeNode* FindNodeOfItem(QuadTreeItem* item, QuadTreeNode* start) override;
  // The split of the base; while each pair of points has one segment, the
  // children take the marks of the pairs they now hold.
  int SplitNode(QuadTreeNode* node) override;
  int ItemBounds(const QuadTreeItem* item, QyDRect* out) override;
  int ItemExtent(const QuadTreeItem* item, _FPOINT* p, _FPOINT* q, QySegmentRecord* circle) const;
  QuadTreeNode* DescendContaining(const _FPOINT& centre, QuadTreeNode* start) const;
  QuadTreeNode* FindOverlapNode(QuadTreeItem* item, QuadTreeNode* start) const;
  QuadTreeNode* DescendOverlap(const _FPOINT& centre, QuadTreeNode* start) const;

 private:
  const _FPOINT* EndPoints() const { return pointTree_ ? pointTree_->Points() : points_; }
  // Marks of pairs of points: two bits of 256 per pair, in either order.
  struct PairMarks {
    uint64_t bits[4] = {};
    bool Holds(const PairMarks& pair) const {
      uint64_t lacking = 0;
      for (int w = 0; w < 4; ++w) lacking |= pair.bits[w] & ~bits[w];
      return lacking == 0;
    }
    void Add(const PairMarks& pair) {
      for (int w = 0; w < 4; ++w) bits[w] |= pair.bits[w];
    }
  };
  static PairMarks MarksOf(int a, int b) {
    const uint64_t low = static_cast<uint32_t>(a < b ? a : b), high = static_cast<uint32_t>(a < b ? b : a);
    const uint64_t mixed = (low * 0x9E3779B97F4A7C15ull) ^ (high * 0xC2B2AE3D27D4EB4Full);
    const unsigned first = static_cast<unsigned>(mixed >> 56), second = static_cast<unsigned>(mixed >> 48) & 255;
    PairMarks marks;
    marks.bits[first >> 6] |= uint64_t{1} << (first & 63);
    marks.bits[second >> 6] |= uint64_t{1} << (second & 63);
    return marks;
  }
  // FindSegment, also giving the leaf the midpoint descends to (or null).
  // With the marks of a pair of the tree's points, while each pair has at
  // most one segment, a leaf whose marks lack them holds no match and is
  // not read, and the list of another is read from its end.
  int FindSegmentIn(const _FPOINT& p, const _FPOINT& q, QuadTreeNode** leaf, const PairMarks* pair = nullptr);
  // Adds the marks of a pair to those of a node of the pool.
  void MarkPair(const QuadTreeNode* node, const PairMarks& pair);
  // Whether the tree's points are finite, sorted by x and no two of them
  // within `tolerance` of each other in x and in y.
  bool PointsApart(double tolerance) const;
  // Stores the new segment p-q; i and j are the tree's point numbers of p
  // and q, or -1 when they are not the tree's points; into the leaf when
  // one is given (the one its midpoint descends to), else from the root.
  int AddSegment(const _FPOINT& p, const _FPOINT& q, int i, int j, QuadTreeNode* leaf);
  // SegmentEndsAtPoints by walking the leaves' item lists in order.
  void WalkSegmentEndsAtPoints(const std::vector<const QuadTreeNode*>& leaves, std::vector<int32_t>* start,
                               int32_t* at) const;
  // The point tree's number for p, the tree's point i (or -1).
  int PointTreeMatch(const _FPOINT& p, int i);
  int pointCount_ = 0;
  const _FPOINT* points_ = nullptr;
  int segmentCapacity_ = 0, count_ = 0;
  const QySegmentRecord* segments_ = nullptr;
  struct FreeRecords {
    void operator()(QySegmentRecord* records) const { std::free(records); }
  };
  // The segment records the tree owns: zeroed by calloc, so that the pages
  // of the records never used are never touched.
  std::unique_ptr<QySegmentRecord, FreeRecords> owned_;
  QyWriteAhead ownedAhead_;  // the owned records are written in number order
  std::unique_ptr<FPOINTQuadTree> pointTree_;
  std::vector<int32_t> pointMatch_;  // per point of the tree: its match (-2 until looked up)
  int ownsSegments_ = 0;
  QyDRect bounds_;
  QuadTreeNode* lastLeaf_ = nullptr;  // where the last search's descent ended
  // Every stored segment joins two of the tree's points, stored from
  // those points, and no two points match each other: each pair of points
  // then has at most one segment, so a search between two of the tree's
  // points matches at most one item. -1 until first asked.
  int onePerPair_ = -1;
  // While each pair has one segment: per node of the pool, the marks of
  // the pairs of the segments it has held (never fewer than it holds).
  std::vector<PairMarks> pairsHeld_;
};
