/*
 * Keeps points in a quadtree under their array index, so that AddPoint can hand back the number of
 * a matching point instead of storing another. Tree items carry just that number, and ItemExtent
 * turns it back into coordinates through points_, which refers either to the tree's own array or
 * to the caller's.
 */
#include "geometry/fpoint_quad_tree.h"

#include <algorithm>
#include <cmath>

int FPOINTQuadTree::Init(const QyDRect& rect, int m, int capacity) {
  if (m <= 0) return 0;
  if (!InitTree(rect.x1, rect.y1, rect.x2, rect.y2, m + 10, capacity)) return 0;
  owned_.assign(static_cast<size_t>(m), _FPOINT());
  points_ = owned_.data();
  ownsArray_ = 1;
  maximum_ = m;
  count_ = 0;
  return 1;
}

int FPOINTQuadTree::InitFromPoints(int n, const _FPOINT* points, int capacity) {
  if (n <= 0 || points == nullptr) return 0;
  double x1 = points[0].x, y1 = points[0].y, x2 = x1, y2 = y1;
  for (int i = 1; i < n; ++i) {
    x1 = std::min(x1, points[i].x), y1 = std::min(y1, points[i].y);
    x2 = std::max(x2, points[i].x), y2 = std::max(y2, points[i].y);
  }
  if (!InitTree(x1, y1, x2, y2, n, capacity)) return 0;
  points_ = points;
  ownsArray_ = 0;
  // count_ has to be set before the loop, because ItemExtent refuses numbers at or above it and
  // FindNodeOfItem needs the extent to place an item.
  maximum_ = count_ = n;
  for (int i = 0; i < n; ++i) IndexItem(i);
  return 1;
}

const _FPOINT* FPOINTQuadTree::ItemExtent(const QuadTreeItem* item) const {
  if (!item || item->number < 0 || item->number >= count_) return nullptr;
  return &points_[item->number];
}

QuadTreeNode* FPOINTQuadTree::DescendContaining(const _FPOINT& p, QuadTreeNode* start) const {
  return DescendByQuadrant(p.x, p.y, start);
}

QuadTreeNode* FPOINTQuadTree::FindNodeOfItem(QuadTreeItem* item, QuadTreeNode* start) {
  const _FPOINT* p = ItemExtent(item);
  return p ? DescendContaining(*p, start) : nullptr;
}

int FPOINTQuadTree::FindPoint(const _FPOINT& p) {
  const QuadTreeNode* node = DescendContaining(p, root_);
  if (!node) return -1;
  for (const QuadTreeItem* item = node->first; item; item = item->next) {
    const _FPOINT& q = points_[item->number];
    if (std::fabs(q.x - p.x) <= tolerance_ && std::fabs(q.y - p.y) <= tolerance_) return item->number;
  }
  return -1;
}

int FPOINTQuadTree::AddPoint(const _FPOINT& p) {
  const int found = FindPoint(p);
  if (found >= 0) return found;
  // The search comes first, so a full tree, or one over the caller's array, still answers for a
  // point it finds; just a new point is refused.
  if (count_ >= maximum_ || !ownsArray_) return -1;
  const int number = count_++;
  owned_[static_cast<size_t>(number)] = p;
  return IndexItem(number) ? number : -1;
}
