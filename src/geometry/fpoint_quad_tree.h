// FPOINTQuadTree: points indexed in a region quadtree, found again within
// the tree's tolerance (1e-10 in x and in y) in the leaf that holds them.
#pragma once
#include <vector>

#include "geometry/qy_geom_base.h"
#include "geometry/quad_tree_base.h"

class FPOINTQuadTree : public QuadTreeBase {
 public:
  FPOINTQuadTree() = default;
  ~FPOINTQuadTree() override = default;
  FPOINTQuadTree(const FPOINTQuadTree&) = delete;
  FPOINTQuadTree& operator=(const FPOINTQuadTree&) = delete;

  // An empty tree over the rectangle for at most m points (owned array).
  int Init(const QyDRect& rect, int m, int capacity);
  // Indexes the caller's n points (not owned); the tree starts full, so it
  // only matches.
  int InitFromPoints(int n, const _FPOINT* points, int capacity);
  // The number of a point within the tolerance, else the new point's
  // number; -1 when full or on failure.
  int AddPoint(const _FPOINT& p);
  // The number of a matching point in the leaf that contains p, or -1.
  int FindPoint(const _FPOINT& p);

  QuadTreeNode* FindNodeOfItem(QuadTreeItem* item, QuadTreeNode* start) override;
  const _FPOINT* ItemExtent(const QuadTreeItem* item) const;
  QuadTreeNode* DescendContaining(const _FPOINT& p, QuadTreeNode* start) const;

  int PointCount() const { return count_; }
  const _FPOINT* Points() const { return points_; }

 private:
  int maximum_ = 0, count_ = 0;
  const _FPOINT* points_ = nullptr;
  std::vector<_FPOINT> owned_;
  int ownsArray_ = 0;
};
