#include "geometry/line_quad_tree.h"

#include <algorithm>
#include <cmath>

void QySegmentCircle(const _FPOINT& p, const _FPOINT& q, _FPOINT* centre, double* radius) {
  *centre = _FPOINT((p.x + q.x) / 2, (p.y + q.y) / 2, 0);
  *radius = std::hypot(p.x - centre->x, p.y - centre->y);
}

int LINEQuadTree::Init(int pointCount, const _FPOINT* points, int s, const QySegmentRecord* segments, int capacity) {
  if (pointCount <= 0 || points == nullptr || s == 0 || s < 0) return 0;
  pointCount_ = pointCount;
  points_ = points;
  bounds_ = QyDRect(points[0].x, points[0].y, points[0].x, points[0].y);
  for (int i = 1; i < pointCount; ++i) {
    bounds_.x1 = std::min(bounds_.x1, points[i].x), bounds_.y1 = std::min(bounds_.y1, points[i].y);
    bounds_.x2 = std::max(bounds_.x2, points[i].x), bounds_.y2 = std::max(bounds_.y2, points[i].y);
  }
  if (!InitTree(bounds_.x1, bounds_.y1, bounds_.x2, bounds_.y2, s + 10, capacity)) return 0;
  if (!segments) {
    owned_.assign(static_cast<size_t>(s) + 10, QySegmentRecord());
    segments_ = owned_.data();
    ownsSegments_ = 1;
    segmentCapacity_ = s + 10;
    count_ = 0;
    return 1;
  }
  segments_ = segments;
  ownsSegments_ = 0;
  segmentCapacity_ = count_ = s;
  for (int i = 0; i < s; ++i) IndexItem(i);
  return 1;
}

const _FPOINT* LINEQuadTree::EndPoints() const { return pointTree_ ? pointTree_->Points() : points_; }

int LINEQuadTree::GetSegment(int number, _FPOINT* p, _FPOINT* q, QySegmentRecord* circle) const {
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

int LINEQuadTree::ItemExtent(const QuadTreeItem* item, _FPOINT* p, _FPOINT* q, QySegmentRecord* circle) const {
  return item ? GetSegment(item->number, p, q, circle) : 0;
}

int LINEQuadTree::ItemBounds(const QuadTreeItem* item, QyDRect* out) {
  if (!item) return 1;  // segment trees keep loose bounds
  _FPOINT p, q;
  if (!ItemExtent(item, &p, &q, nullptr)) return 0;
  *out = QyDRect(std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y));
  return 1;
}

QuadTreeNode* LINEQuadTree::DescendContaining(const _FPOINT& c, QuadTreeNode* start) const {
  return DescendByQuadrant(c.x, c.y, start);
}

QuadTreeNode* LINEQuadTree::DescendOverlap(const _FPOINT& c, QuadTreeNode* start) const {
  QuadTreeNode* node = start ? start : root_;
  if (!node || !QyTreePointInRect(c.x, c.y, node->loose)) return nullptr;
  QuadTreeNode* only = nullptr;
  int answers = 0;
  for (QuadTreeNode* child : node->child) {
    if (!child) continue;
    if (QuadTreeNode* found = DescendOverlap(c, child)) {
      only = found;
      ++answers;
    }
  }
  return answers == 1 ? only : node;
}

QuadTreeNode* LINEQuadTree::FindNodeOfItem(QuadTreeItem* item, QuadTreeNode* start) {
  QySegmentRecord circle;
  if (!ItemExtent(item, nullptr, nullptr, &circle)) return nullptr;
  return DescendContaining(circle.centre, start);
}

QuadTreeNode* LINEQuadTree::FindOverlapNode(QuadTreeItem* item, QuadTreeNode* start) const {
  QySegmentRecord circle;
  if (!ItemExtent(item, nullptr, nullptr, &circle)) return nullptr;
  return DescendOverlap(circle.centre, start);
}

int LINEQuadTree::FindSegment(const _FPOINT& p, const _FPOINT& q) {
  _FPOINT centre;
  double radius = 0;
  QySegmentCircle(p, q, &centre, &radius);
  const QuadTreeNode* node = DescendContaining(centre, root_);
  if (!node) return -1;
  auto near = [this](const _FPOINT& a, const _FPOINT& b) {
    return std::fabs(a.x - b.x) <= tolerance_ && std::fabs(a.y - b.y) <= tolerance_;
  };
  // Segments with the same ends have the same midpoint: the stored circle
  // rules most items out before their ends are fetched (with room for the
  // rounding of the midpoints).
  const double slack = 2 * tolerance_;
  for (const QuadTreeItem* item = node->first; item; item = item->next) {
    if (item->number < 0 || item->number >= count_) continue;
    const _FPOINT& m = segments_[item->number].centre;
    if (std::fabs(m.x - centre.x) > slack || std::fabs(m.y - centre.y) > slack) continue;
    _FPOINT a, b;
    if (!GetSegment(item->number, &a, &b, nullptr)) continue;
    if ((near(a, p) && near(b, q)) || (near(a, q) && near(b, p))) return item->number;
  }
  return -1;
}

int LINEQuadTree::FindOrAddSegment(const _FPOINT& p, const _FPOINT& q) {
  const int found = FindSegment(p, q);
  if (found >= 0) return found;
  if (!ownsSegments_) return -1;
  if (!pointTree_) {
    auto tree = std::make_unique<FPOINTQuadTree>();
    const int made = points_ ? tree->InitFromPoints(pointCount_, points_, 50) : tree->Init(bounds_, pointCount_, 50);
    if (!made) return -1;
    pointTree_ = std::move(tree);
  }
  if (count_ + 1 >= segmentCapacity_) return -1;
  const int a = pointTree_->AddPoint(p), b = pointTree_->AddPoint(q);
  if (a < 0 || b < 0) return -1;
  const int number = count_++;
  QySegmentRecord& s = owned_[static_cast<size_t>(number)];
  s.p1 = a;
  s.p2 = b;
  QySegmentCircle(p, q, &s.centre, &s.radius);
  return IndexItem(number) ? number : -1;
}

int LINEQuadTree::FindSegmentsAt(QuadTreeNode* start, const _FPOINT& centre, double radius, QuadTreeResultList* list,
                                 double tolerance) {
  QuadTreeNode* node = start ? start : root_;
  if (!node || !list) return 0;
  if (radius == 0) {
    if (QyTreeOutcode(centre.x, centre.y, node->loose) != 0) return 0;
  } else if (QyTreeOutcode(centre.x - radius, centre.y - radius, node->loose) &
             QyTreeOutcode(centre.x + radius, centre.y + radius, node->loose)) {
    return 0;
  }
  if (node->child[0]) {
    for (QuadTreeNode* child : node->child)
      if (child) FindSegmentsAt(child, centre, radius, list, tolerance);
    return list->count;
  }
  for (QuadTreeItem* item = node->first; item; item = item->next) {
    _FPOINT a, b;
    if (!GetSegment(item->number, &a, &b, nullptr)) continue;
    const bool atA = std::fabs(a.x - centre.x) <= tolerance && std::fabs(a.y - centre.y) <= tolerance;
    const bool atB = std::fabs(b.x - centre.x) <= tolerance && std::fabs(b.y - centre.y) <= tolerance;
    if (atA || atB) AppendResult(list, item);
  }
  return list->count;
}
