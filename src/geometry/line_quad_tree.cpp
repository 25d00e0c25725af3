#include "geometry/line_quad_tree.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "geometry/qy_hypot.h"

namespace {

constexpr int32_t kNotLookedUp = -2;

}  // namespace

void QySegmentCircle(const _FPOINT& p, const _FPOINT& q, _FPOINT* centre, double* radius) {
  *centre = QySegmentMidpoint(p, q);
  *radius = QyHypot(p.x - centre->x, p.y - centre->y);
}

int LINEQuadTree::Init(int pointCount, const _FPOINT* points, int s, const QySegmentRecord* segments, int capacity) {
  if (pointCount <= 0 || points == nullptr || s == 0 || s < 0) return 0;
  pointCount_ = pointCount;
  pointMatch_.clear();
  points_ = points;
  bounds_ = QyDRect(points[0].x, points[0].y, points[0].x, points[0].y);
  for (int i = 1; i < pointCount; ++i) {
    bounds_.x1 = std::min(bounds_.x1, points[i].x), bounds_.y1 = std::min(bounds_.y1, points[i].y);
    bounds_.x2 = std::max(bounds_.x2, points[i].x), bounds_.y2 = std::max(bounds_.y2, points[i].y);
  }
  if (!InitTree(bounds_.x1, bounds_.y1, bounds_.x2, bounds_.y2, s + 10, capacity)) return 0;
  if (!segments) {
    owned_.reset(static_cast<QySegmentRecord*>(std::calloc(static_cast<size_t>(s) + 10, sizeof(QySegmentRecord))));
    if (!owned_) return 0;
    segments_ = owned_.get();
    ownedAhead_.Restart();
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
  QuadTreeNode* node = nullptr;
  return FindSegmentIn(p, q, &node);
}

int LINEQuadTree::FindSegmentIn(const _FPOINT& p, const _FPOINT& q, QuadTreeNode** leaf, const PairMarks* pair) {
  const _FPOINT centre = QySegmentMidpoint(p, q);
  // The descent from the root passes through every node whose quadrant
  // holds the midpoint well inside (farther than the slack and the rounding
  // of the quadrants from every border, so that no sibling on the way holds
  // it), so it can start at the last search's leaf when that one does.
  QuadTreeNode* from = lastLeaf_ && QyTreeDeepInside(centre.x, centre.y, lastLeaf_->quadrant) ? lastLeaf_ : root_;
  const QuadTreeNode* node = *leaf = DescendByQuadrant(centre.x, centre.y, from);
  if (!node) return -1;
  lastLeaf_ = *leaf;
  auto near = [this](const _FPOINT& a, const _FPOINT& b) {
    return std::fabs(a.x - b.x) <= tolerance_ && std::fabs(a.y - b.y) <= tolerance_;
  };
  // A pair's one segment marked the leaf that holds it (a leaf never marked
  // has held none); where the marks say it may be there, it is the only
  // item that can match, so the list is read from its newest end, where a
  // side shared by two triangles mostly is, soon after it was stored.
  if (pair) {
    const int index = nodes_.IndexOf(node);
    if (index >= 0 && (static_cast<size_t>(index) >= pairsHeld_.size() || !pairsHeld_[index].Holds(*pair))) return -1;
  }
  const bool newestFirst = pair != nullptr;
  // Segments with the same ends have the same midpoint: the stored circle
  // rules most items out before their ends are fetched (with room for the
  // rounding of the midpoints).
  const double slack = 2 * tolerance_;
  for (const QuadTreeItem* item = newestFirst ? node->last : node->first; item;
       item = newestFirst ? item->prev : item->next) {
    if (item->number < 0 || item->number >= count_) continue;
    const _FPOINT& m = segments_[item->number].centre;
    if (std::fabs(m.x - centre.x) > slack || std::fabs(m.y - centre.y) > slack) continue;
    _FPOINT a, b;
    if (!GetSegment(item->number, &a, &b, nullptr)) continue;
    if ((near(a, p) && near(b, q)) || (near(a, q) && near(b, p))) return item->number;
  }
  return -1;
}

void LINEQuadTree::MarkPair(const QuadTreeNode* node, const PairMarks& pair) {
  const int index = nodes_.IndexOf(node);
  if (index < 0) return;
  if (static_cast<size_t>(index) >= pairsHeld_.size()) pairsHeld_.resize(static_cast<size_t>(nodes_.InUse()) + 1024);
  pairsHeld_[static_cast<size_t>(index)].Add(pair);
}

int LINEQuadTree::SplitNode(QuadTreeNode* node) {
  const int split = QuadTreeBase::SplitNode(node);
  if (onePerPair_ != 1 || !node->child[0]) return split;
  // The node's items went to its children: they take their pairs' marks.
  for (QuadTreeNode* child : node->child) {
    if (!child) continue;
    for (const QuadTreeItem* item = child->first; item; item = item->next)
      if (item->number >= 0 && item->number < count_) {
        const QySegmentRecord& segment = segments_[item->number];
        MarkPair(child, MarksOf(segment.p1, segment.p2));
      }
  }
  return split;
}

bool LINEQuadTree::PointsApart(double tolerance) const {
  for (int i = 0; i < pointCount_; ++i) {
    const _FPOINT& p = points_[i];
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    if (i > 0 && points_[i - 1].x > p.x) return false;
    for (int j = i + 1; j < pointCount_ && points_[j].x - p.x <= tolerance; ++j)
      if (std::fabs(points_[j].y - p.y) <= tolerance) return false;
  }
  return true;
}

int LINEQuadTree::FindOrAddSegment(const _FPOINT& p, const _FPOINT& q) {
  QuadTreeNode* leaf = nullptr;
  const int found = FindSegmentIn(p, q, &leaf);
  return found >= 0 ? found : AddSegment(p, q, -1, -1, leaf);
}

int LINEQuadTree::FindOrAddSegmentOfPoints(int i, int j) {
  if (!points_ || i < 0 || j < 0 || i >= pointCount_ || j >= pointCount_) return -1;
  // Two of the tree's points match no other point but themselves, so a
  // stored segment matches them only when it joins the same two points;
  // a segment stored from any other ends may join them too.
  if (onePerPair_ < 0) onePerPair_ = ownsSegments_ && count_ == 0 && PointsApart(tolerance_) ? 1 : 0;
  QuadTreeNode* leaf = nullptr;
  const PairMarks pair = MarksOf(i, j);
  const int found = FindSegmentIn(points_[i], points_[j], &leaf, onePerPair_ == 1 ? &pair : nullptr);
  if (found >= 0) return found;
  const int added = AddSegment(points_[i], points_[j], i, j, leaf);
  // The new item is the last taken; a split on its way has marked its
  // node already.
  if (added >= 0 && onePerPair_ == 1)
    if (const QuadTreeItem* item = items_.At(items_.InUse() - 1); item && item->owner) {
      const QySegmentRecord& segment = segments_[added];
      MarkPair(item->owner, MarksOf(segment.p1, segment.p2));
    }
  return added;
}

int LINEQuadTree::PointTreeMatch(const _FPOINT& p, int i) {
  // A tree made over the caller's points only matches and never changes,
  // so a point's answer holds for every later segment that ends there.
  if (i < 0 || !points_) return pointTree_->AddPoint(p);
  if (pointMatch_.empty()) pointMatch_.assign(static_cast<size_t>(pointCount_), kNotLookedUp);
  int32_t& match = pointMatch_[static_cast<size_t>(i)];
  if (match == kNotLookedUp) match = pointTree_->AddPoint(p);
  return match;
}

int LINEQuadTree::AddSegment(const _FPOINT& p, const _FPOINT& q, int i, int j, QuadTreeNode* leaf) {
  if (!ownsSegments_) return -1;
  if (i < 0 || j < 0) onePerPair_ = 0;
  if (!pointTree_) {
    auto tree = std::make_unique<FPOINTQuadTree>();
    const int made = points_ ? tree->InitFromPoints(pointCount_, points_, 50) : tree->Init(bounds_, pointCount_, 50);
    if (!made) return -1;
    pointTree_ = std::move(tree);
  }
  if (count_ + 1 >= segmentCapacity_) return -1;
  const int a = PointTreeMatch(p, i), b = PointTreeMatch(q, j);
  if (a < 0 || b < 0) return -1;
  const int number = count_++;
  ownedAhead_.Reach(owned_.get(), static_cast<size_t>(segmentCapacity_) * sizeof(QySegmentRecord),
                    (static_cast<size_t>(number) + 1) * sizeof(QySegmentRecord));
  QySegmentRecord& s = owned_.get()[number];
  s.p1 = a;
  s.p2 = b;
  QySegmentCircle(p, q, &s.centre, &s.radius);
  if (!leaf) return IndexItem(number) ? number : -1;
  // The search just descended to the leaf that holds the midpoint, and
  // nothing has changed the tree since. The segment's bounds are those of
  // its ends as the point tree has them.
  const _FPOINT &u = EndPoints()[a], &v = EndPoints()[b];
  const QyDRect bounds(std::min(u.x, v.x), std::min(u.y, v.y), std::max(u.x, v.x), std::max(u.y, v.y));
  return IndexItemInNode(number, leaf, bounds) ? number : -1;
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

namespace {

// Lays out lists by point: `each` calls its argument with (point, entry)
// for every entry, the same ones in the same order on both calls; the
// entries of point k land at at[start[k]] up to at[start[k + 1]] in that
// order. start holds a count per point and then, shifted down by one
// point, the cursor of each list as it fills.
template <class Each>
void ListByPoint(int pointCount, std::vector<int32_t>* start, int32_t* at, Each&& each) {
  start->assign(static_cast<size_t>(pointCount) + 1, 0);
  int32_t* const first = start->data();
  each([first](int point, int32_t) { ++first[point + 1]; });
  for (int k = 1; k <= pointCount; ++k) first[k] += first[k - 1];
  each([first, at](int point, int32_t entry) { at[first[point]++] = entry; });
  // Each cursor now stands where the next point's list starts.
  for (int k = pointCount; k > 0; --k) first[k] = first[k - 1];
  first[0] = 0;
}

}  // namespace

bool LINEQuadTree::SegmentEndsAtPoints(double tolerance, std::vector<int32_t>* start, int32_t* at) const {
  if (!points_ || EndPoints() != points_ || !root_ || pointCount_ <= 0 || !PointsApart(tolerance)) return false;
  // With no other point within the tolerance, a segment is listed at its
  // two ends and nowhere else; and a point query reaches every leaf whose
  // loose bounds hold the point, which those of a leaf's segments' ends are,
  // as are those of every node above (each holds its children's). So a
  // point's list is its segments in the order of a walk through the leaves
  // (children 0 to 3 first), each leaf's items in its list's order.
  std::vector<const QuadTreeNode*> leaves;
  std::vector<const QuadTreeNode*> pending = {root_};
  while (!pending.empty()) {
    const QuadTreeNode* node = pending.back();
    pending.pop_back();
    if (!node->child[0]) {
      leaves.push_back(node);
      continue;
    }
    for (int c = 3; c >= 0; --c)
      if (node->child[c]) pending.push_back(node->child[c]);
  }
  // A leaf's list holds its items in the order they were taken (a split
  // hands a node's items to its children in list order), and the tree took
  // one item per segment in number order. So each segment's place in the
  // walk is its leaf's rank, then its number: the lists come in one pass
  // over the segments, each point's short list then ordered by leaf rank.
  std::vector<int32_t> leafOfSegment;
  if (items_.InUse() == count_) {
    std::vector<int32_t> rankOfNode(static_cast<size_t>(nodes_.InUse()), -1);
    bool placed = true;
    for (size_t r = 0; r < leaves.size() && placed; ++r) {
      const int index = nodes_.IndexOf(leaves[r]);
      placed = index >= 0;
      if (placed) rankOfNode[static_cast<size_t>(index)] = static_cast<int32_t>(r);
    }
    leafOfSegment.assign(static_cast<size_t>(count_), -1);
    for (int s = 0; s < count_ && placed; ++s) {
      const QuadTreeItem* item = items_.At(s);
      placed = item != nullptr && item->number == s;
      if (!placed || !item->owner || !GetSegment(s, nullptr, nullptr, nullptr)) continue;
      const int index = nodes_.IndexOf(item->owner);
      placed = index >= 0;
      if (placed) leafOfSegment[static_cast<size_t>(s)] = rankOfNode[static_cast<size_t>(index)];
    }
    if (!placed) leafOfSegment.clear();
  }
  if (leafOfSegment.empty() && count_ > 0) {
    WalkSegmentEndsAtPoints(leaves, start, at);
    return true;
  }
  ListByPoint(pointCount_, start, at, [&](auto&& list) {
    for (int s = 0; s < count_; ++s) {
      if (leafOfSegment[static_cast<size_t>(s)] < 0) continue;
      const QySegmentRecord& segment = segments_[s];
      list(segment.p1, s + 1);
      list(segment.p2, -(s + 1));
    }
  });
  // By leaf rank, then number; a segment's start before its end.
  auto walkBefore = [&](int32_t u, int32_t v) {
    const int32_t su = (u < 0 ? -u : u) - 1, sv = (v < 0 ? -v : v) - 1;
    const int32_t ru = leafOfSegment[static_cast<size_t>(su)], rv = leafOfSegment[static_cast<size_t>(sv)];
    return ru != rv ? ru < rv : su != sv ? su < sv : u > v;
  };
  for (int k = 0; k < pointCount_; ++k) {
    int32_t* first = at + (*start)[static_cast<size_t>(k)];
    int32_t* last = at + (*start)[static_cast<size_t>(k) + 1];
    std::sort(first, last, walkBefore);
  }
  return true;
}

void LINEQuadTree::WalkSegmentEndsAtPoints(const std::vector<const QuadTreeNode*>& leaves,
                                           std::vector<int32_t>* start, int32_t* at) const {
  ListByPoint(pointCount_, start, at, [&](auto&& list) {
    for (const QuadTreeNode* leaf : leaves)
      for (const QuadTreeItem* item = leaf->first; item; item = item->next) {
        if (!GetSegment(item->number, nullptr, nullptr, nullptr)) continue;
        const QySegmentRecord& s = segments_[item->number];
        list(s.p1, item->number + 1);
        list(s.p2, -(item->number + 1));
      }
  });
}
