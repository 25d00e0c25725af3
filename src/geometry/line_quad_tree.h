// LINEQuadTree: line segments indexed by their midpoints, one record per
// distinct segment (matched by its ends in either direction, within the
// tolerance), the ends merged through a nested point tree; lists the
// segments that end at a point.
#pragma once
#include <memory>
#include <vector>

#include "geometry/fpoint_quad_tree.h"

struct QySegmentRecord {
  int32_t p1 = 0, p2 = 0;  // point numbers
  _FPOINT centre;          // the midpoint (z 0)
  double radius = 0;       // half the plane length
};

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
  // The number of the stored segment p-q or q-p, or -1.
  int FindSegment(const _FPOINT& p, const _FPOINT& q);
  // Appends every stored segment with an end within the tolerance of the
  // query centre, in the nodes the query circle reaches; the list's count.
  int FindSegmentsAt(QuadTreeNode* start, const _FPOINT& centre, double radius, QuadTreeResultList* list,
                     double tolerance);
  int GetSegment(int number, _FPOINT* p, _FPOINT* q, QySegmentRecord* circle) const;
  int SegmentCount() const { return count_; }

  QuadTreeNode* FindNodeOfItem(QuadTreeItem* item, QuadTreeNode* start) override;
  int ItemBounds(const QuadTreeItem* item, QyDRect* out) override;
  int ItemExtent(const QuadTreeItem* item, _FPOINT* p, _FPOINT* q, QySegmentRecord* circle) const;
  QuadTreeNode* DescendContaining(const _FPOINT& centre, QuadTreeNode* start) const;
  QuadTreeNode* FindOverlapNode(QuadTreeItem* item, QuadTreeNode* start) const;
  QuadTreeNode* DescendOverlap(const _FPOINT& centre, QuadTreeNode* start) const;

 private:
  const _FPOINT* EndPoints() const;
  int pointCount_ = 0;
  const _FPOINT* points_ = nullptr;
  int segmentCapacity_ = 0, count_ = 0;
  const QySegmentRecord* segments_ = nullptr;
  std::vector<QySegmentRecord> owned_;
  std::unique_ptr<FPOINTQuadTree> pointTree_;
  int ownsSegments_ = 0;
  QyDRect bounds_;
};
