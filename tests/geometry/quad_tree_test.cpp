// The point and segment quadtrees: the worked cases, and searches against
// brute force on 100,000 random segments whose ends are shared (the edges
// of a jittered grid and random chords between its points).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>

#include "geometry/fpoint_quad_tree.h"
#include "geometry/line_quad_tree.h"

namespace {

std::vector<int> ResultNumbers(const QuadTreeResultList& list) {
  std::vector<int> numbers;
  for (const QuadTreeItem* item = list.first; item; item = QuadTreeBase::NextResult(item))
    numbers.push_back(item->number);
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

}  // namespace

TEST(FPOINTQuadTree, CapacitySplitsAndTolerance) {
  FPOINTQuadTree twenty, eight;
  ASSERT_EQ(1, twenty.Init(QyDRect(0, 0, 100, 100), 10, 20));
  EXPECT_EQ(twenty.NodeCapacity(), 50);
  ASSERT_EQ(1, eight.Init(QyDRect(0, 0, 100, 100), 10, 8));
  EXPECT_EQ(eight.NodeCapacity(), 8);
  EXPECT_EQ(0, FPOINTQuadTree().Init(QyDRect(0, 0, 1, 1), 0, 50));

  // The 51st point splits the root, and the points go to the quadrants.
  FPOINTQuadTree tree;
  ASSERT_EQ(1, tree.Init(QyDRect(0, 0, 100, 100), 100, 50));
  for (int i = 0; i < 50; ++i) ASSERT_EQ(i, tree.AddPoint(_FPOINT(1 + i, 1 + (i * 37) % 98)));
  EXPECT_EQ(tree.Root()->child[0], nullptr);
  ASSERT_EQ(50, tree.AddPoint(_FPOINT(99, 99)));
  ASSERT_NE(tree.Root()->child[0], nullptr);
  EXPECT_EQ(tree.Root()->count, 0);
  int moved = 0;
  for (const QuadTreeNode* child : tree.Root()->child) {
    moved += child->count;
    for (const QuadTreeItem* item = child->first; item; item = QuadTreeBase::NextItem(item)) {
      const _FPOINT* p = tree.ItemExtent(item);
      EXPECT_TRUE(QyTreePointInRect(p->x, p->y, child->quadrant));
    }
  }
  EXPECT_EQ(moved, 51);
  // The upper right quadrant holds (99, 99).
  EXPECT_EQ(tree.DescendContaining(_FPOINT(99, 99), nullptr), tree.Root()->child[1]);
  // 5e-11 apart is the same point, 2e-10 apart another.
  EXPECT_EQ(50, tree.AddPoint(_FPOINT(99 + 5e-11, 99 - 5e-11)));
  EXPECT_EQ(51, tree.AddPoint(_FPOINT(99 + 2e-10, 99)));
  EXPECT_EQ(-1, tree.FindPoint(_FPOINT(50.5, 50.5)));
}

TEST(FPOINTQuadTree, AVerticalLineNeverSplits) {
  std::vector<_FPOINT> column;
  for (int i = 0; i < 500; ++i) column.emplace_back(7, i);
  FPOINTQuadTree tree;
  ASSERT_EQ(1, tree.InitFromPoints(500, column.data(), 50));
  EXPECT_EQ(tree.Root()->child[0], nullptr);
  EXPECT_EQ(tree.Root()->count, 500);
  EXPECT_EQ(123, tree.FindPoint(_FPOINT(7, 123)));
  // A tree over the caller's points starts full: it only matches.
  EXPECT_EQ(-1, tree.AddPoint(_FPOINT(8, 1)));
  EXPECT_EQ(4, tree.AddPoint(_FPOINT(7, 4)));
}

TEST(LINEQuadTree, SegmentsInEitherDirectionAndTheCapacity) {
  const std::vector<_FPOINT> points = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}, {3, 7}};
  LINEQuadTree tree;
  ASSERT_EQ(1, tree.Init(6, points.data(), 1, nullptr, 50));
  const int a = tree.FindOrAddSegment(points[0], points[1]);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(a, tree.FindOrAddSegment(points[1], points[0]));
  EXPECT_EQ(1, tree.SegmentCount());
  EXPECT_EQ(a, tree.FindSegment(points[1], points[0]));
  EXPECT_EQ(-1, tree.FindSegment(points[1], points[2]));
  // Room for s + 10 records: s + 9 segments.
  int added = 1;
  const int pairs[][2] = {{1, 2}, {2, 3}, {3, 0}, {0, 4}, {1, 4}, {2, 4}, {3, 4}, {0, 2}, {1, 3}, {4, 5}};
  for (const auto& p : pairs)
    if (tree.FindOrAddSegment(points[p[0]], points[p[1]]) >= 0) ++added;
  EXPECT_EQ(added, 10);
  EXPECT_EQ(tree.SegmentCount(), 10);
  // Four segments meet at (10, 0): to (0, 0), (10, 10), (5, 5) and (0, 10).
  QuadTreeResultList list;
  EXPECT_EQ(4, tree.FindSegmentsAt(nullptr, points[1], 0, &list, 1e-10));
  _FPOINT p, q;
  QySegmentRecord circle;
  ASSERT_EQ(1, tree.GetSegment(a, &p, &q, &circle));
  EXPECT_EQ(circle.centre.x, 5);
  EXPECT_EQ(circle.radius, 5);
  EXPECT_EQ(0, tree.GetSegment(10, &p, &q, &circle));
  // An end that is not one of the input points cannot be added.
  LINEQuadTree roomy;
  ASSERT_EQ(1, roomy.Init(6, points.data(), 5, nullptr, 50));
  EXPECT_EQ(-1, roomy.FindOrAddSegment(points[0], _FPOINT(3, 3)));
  EXPECT_EQ(0, LINEQuadTree().Init(0, points.data(), 4, nullptr, 50));
  EXPECT_EQ(0, LINEQuadTree().Init(5, points.data(), 0, nullptr, 50));
}

TEST(LINEQuadTree, SearchesMatchBruteForceOn100000Segments) {
  std::mt19937_64 rng(4132);
  std::uniform_real_distribution<double> jitter(-0.3, 0.3);
  // A jittered 150 x 150 grid of points; some points repeated exactly.
  const int side = 150;
  std::vector<_FPOINT> points;
  for (int i = 0; i < side; ++i)
    for (int j = 0; j < side; ++j) points.emplace_back(i + jitter(rng), j + jitter(rng));
  for (int k = 0; k < 500; ++k) points.push_back(points[rng() % (side * side)]);
  const int n = static_cast<int>(points.size());

  // Coincident points: the tree merges exactly what a brute-force map does.
  FPOINTQuadTree pointTree;
  ASSERT_EQ(1, pointTree.Init(QyDRect(-1, -1, side, side), n, 50));
  std::map<std::pair<double, double>, int> firstOf;
  for (int i = 0; i < n; ++i) {
    const auto key = std::make_pair(points[i].x, points[i].y);
    const int expected = firstOf.count(key) ? firstOf[key] : static_cast<int>(firstOf.size());
    firstOf.emplace(key, expected);
    ASSERT_EQ(expected, pointTree.AddPoint(points[i])) << i;
  }
  EXPECT_EQ(pointTree.PointCount(), static_cast<int>(firstOf.size()));

  // Segments: grid edges and chords to points up to 3 cells away, each
  // offered in a random direction, many twice.
  std::vector<std::pair<int, int>> offers;
  while (offers.size() < 100000) {
    const int a = static_cast<int>(rng() % (side * side));
    const int di = static_cast<int>(rng() % 7) - 3, dj = static_cast<int>(rng() % 7) - 3;
    const int ai = a / side, aj = a % side;
    if ((di == 0 && dj == 0) || ai + di < 0 || ai + di >= side || aj + dj < 0 || aj + dj >= side) continue;
    const int b = (ai + di) * side + aj + dj;
    offers.emplace_back(rng() % 2 ? std::make_pair(a, b) : std::make_pair(b, a));
  }
  LINEQuadTree tree;
  ASSERT_EQ(1, tree.Init(n, points.data(), static_cast<int>(offers.size()), nullptr, 50));
  std::map<std::pair<int, int>, int> numberOf;  // the undirected pair of grid points
  std::vector<std::pair<int, int>> ends;       // by segment number
  for (const auto& [a, b] : offers) {
    const auto key = std::minmax(a, b);
    const int got = tree.FindOrAddSegment(points[a], points[b]);
    ASSERT_GE(got, 0);
    const auto found = numberOf.find(key);
    if (found != numberOf.end()) {
      ASSERT_EQ(got, found->second);
    } else {
      ASSERT_EQ(got, static_cast<int>(ends.size()));
      numberOf.emplace(key, got);
      ends.push_back(key);
    }
  }
  EXPECT_EQ(tree.SegmentCount(), static_cast<int>(ends.size()));

  // Segments at a point: every grid point against the brute-force list.
  std::vector<std::vector<int>> at(static_cast<size_t>(side * side));
  for (size_t s = 0; s < ends.size(); ++s) {
    at[static_cast<size_t>(ends[s].first)].push_back(static_cast<int>(s));
    at[static_cast<size_t>(ends[s].second)].push_back(static_cast<int>(s));
  }
  for (int p = 0; p < side * side; ++p) {
    QuadTreeResultList list;
    const int count = tree.FindSegmentsAt(nullptr, points[p], 0, &list, 1e-10);
    std::vector<int> want = at[static_cast<size_t>(p)];
    std::sort(want.begin(), want.end());
    ASSERT_EQ(count, static_cast<int>(want.size())) << p;
    ASSERT_EQ(ResultNumbers(list), want) << p;
  }
  // A query circle: ends within a tolerance of 0.5 around a point between
  // grid points, against brute force over every segment.
  for (int trial = 0; trial < 200; ++trial) {
    const _FPOINT c(side * (rng() % 1000) / 1000.0, side * (rng() % 1000) / 1000.0);
    QuadTreeResultList list;
    tree.FindSegmentsAt(nullptr, c, 0.5, &list, 0.5);
    std::vector<int> want;
    for (size_t s = 0; s < ends.size(); ++s) {
      const _FPOINT &a = points[ends[s].first], &b = points[ends[s].second];
      if ((std::fabs(a.x - c.x) <= 0.5 && std::fabs(a.y - c.y) <= 0.5) ||
          (std::fabs(b.x - c.x) <= 0.5 && std::fabs(b.y - c.y) <= 0.5))
        want.push_back(static_cast<int>(s));
    }
    ASSERT_EQ(ResultNumbers(list), want) << trial;
  }
}

// The segments of every point listed in one walk are those the point query
// lists, in its order; segments added by point number are those added by
// place. Random chords of sorted jittered points, over many leaves.
TEST(LINEQuadTree, SegmentsAtEveryPointInTheQueryOrder) {
  std::mt19937_64 rng(9117);
  std::uniform_real_distribution<double> jitter(-0.3, 0.3);
  const int side = 60;
  std::vector<_FPOINT> points;
  for (int i = 0; i < side; ++i)
    for (int j = 0; j < side; ++j) points.emplace_back(i + jitter(rng), j + jitter(rng));
  std::sort(points.begin(), points.end(), [](const _FPOINT& a, const _FPOINT& b) {
    return a.x != b.x ? a.x < b.x : a.y < b.y;
  });
  const int n = static_cast<int>(points.size());
  std::vector<std::pair<int, int>> offers;
  while (offers.size() < 20000) {
    const int a = static_cast<int>(rng() % n), b = static_cast<int>(rng() % n);
    if (a != b && std::fabs(points[a].x - points[b].x) < 4 && std::fabs(points[a].y - points[b].y) < 4)
      offers.emplace_back(a, b);
  }
  LINEQuadTree byPlace, byNumber;
  ASSERT_EQ(1, byPlace.Init(n, points.data(), static_cast<int>(offers.size()), nullptr, 50));
  ASSERT_EQ(1, byNumber.Init(n, points.data(), static_cast<int>(offers.size()), nullptr, 50));
  for (const auto& [a, b] : offers)
    ASSERT_EQ(byPlace.FindOrAddSegment(points[a], points[b]), byNumber.FindOrAddSegmentOfPoints(a, b));
  // Segments from a point to itself are listed there twice: start, then end.
  for (const int k : {0, 17, n / 2, n - 1})
    ASSERT_EQ(byPlace.FindOrAddSegment(points[k], points[k]), byNumber.FindOrAddSegmentOfPoints(k, k));
  EXPECT_EQ(-1, byNumber.FindOrAddSegmentOfPoints(0, n));
  std::vector<int32_t> start;
  std::vector<int32_t> at(2 * static_cast<size_t>(byNumber.SegmentCount()), 0);
  ASSERT_TRUE(byNumber.SegmentEndsAtPoints(1e-10, &start, at.data()));
  ASSERT_EQ(start.size(), static_cast<size_t>(n) + 1);
  EXPECT_EQ(start[0], 0);
  EXPECT_EQ(start[static_cast<size_t>(n)], 2 * byNumber.SegmentCount());
  for (int k = 0; k < n; ++k) {
    QuadTreeResultList list;
    byPlace.FindSegmentsAt(nullptr, points[k], 0, &list, 1e-10);
    const std::vector<int> listed(at.begin() + start[k], at.begin() + start[k + 1]);
    // Each found segment as its ends at the point: +(s + 1) where it
    // starts there, -(s + 1) where it ends there.
    std::vector<int> found;
    for (const QuadTreeItem* item = list.first; item; item = QuadTreeBase::NextResult(item)) {
      _FPOINT a, b;
      ASSERT_EQ(1, byPlace.GetSegment(item->number, &a, &b, nullptr));
      if (a.x == points[k].x && a.y == points[k].y) found.push_back(item->number + 1);
      if (b.x == points[k].x && b.y == points[k].y) found.push_back(-(item->number + 1));
    }
    ASSERT_EQ(found, listed) << k;
  }
  // Points within the tolerance of each other, or not sorted by x: no list.
  std::vector<_FPOINT> close = {{0, 0}, {1, 0}, {1, 5e-11}, {2, 2}};
  LINEQuadTree near;
  ASSERT_EQ(1, near.Init(4, close.data(), 4, nullptr, 50));
  near.FindOrAddSegmentOfPoints(0, 1);
  EXPECT_FALSE(near.SegmentEndsAtPoints(1e-10, &start, at.data()));
  std::vector<_FPOINT> unsorted = {{1, 0}, {0, 0}, {2, 2}};
  LINEQuadTree shuffled;
  ASSERT_EQ(1, shuffled.Init(3, unsorted.data(), 4, nullptr, 50));
  EXPECT_FALSE(shuffled.SegmentEndsAtPoints(1e-10, &start, at.data()));
}

TEST(LINEQuadTree, EverySegmentSitsInTheLeafTheRootsDescentGivesItsMidpoint) {
  // A grid whose midpoints fall on the quadrants' borders of the first
  // levels (the root spans -1 to 101), sides offered row by row and then
  // again the other way round: a search may start below the root, and each
  // segment must still go where the descent from the root puts it.
  std::vector<_FPOINT> points;
  for (int i = 0; i <= 200; ++i)
    for (int j = 0; j <= 200; ++j) points.emplace_back(i * 0.5, j * 0.5);
  const int n = static_cast<int>(points.size());
  auto at = [](int i, int j) { return i * 201 + j; };
  std::vector<std::pair<int, int>> offers;
  for (int i = 0; i <= 200; ++i)
    for (int j = 0; j <= 200; ++j) {
      if (j < 200) offers.emplace_back(at(i, j), at(i, j + 1));
      if (i < 200) offers.emplace_back(at(i, j), at(i + 1, j));
      if (i < 200 && j < 200) offers.emplace_back(at(i, j), at(i + 1, j + 1));
    }
  const size_t distinct = offers.size();
  for (size_t k = distinct; k-- > 0;) offers.emplace_back(offers[k].second, offers[k].first);
  LINEQuadTree tree;
  ASSERT_EQ(1, tree.Init(n, points.data(), static_cast<int>(offers.size()), nullptr, 50));
  for (size_t k = 0; k < offers.size(); ++k) {
    const int s = tree.FindOrAddSegmentOfPoints(offers[k].first, offers[k].second);
    ASSERT_EQ(static_cast<int>(k < distinct ? k : 2 * distinct - 1 - k), s) << k;
  }
  ASSERT_EQ(static_cast<int>(distinct), tree.SegmentCount());
  for (int s = 0; s < tree.SegmentCount(); ++s) {
    _FPOINT p, q;
    ASSERT_EQ(1, tree.GetSegment(s, &p, &q, nullptr));
    const QuadTreeNode* leaf = tree.DescendContaining(QySegmentMidpoint(p, q), nullptr);
    ASSERT_NE(nullptr, leaf);
    bool held = false;
    for (const QuadTreeItem* item = leaf->first; item && !held; item = item->next) held = item->number == s;
    ASSERT_TRUE(held) << s;
  }
}

TEST(LINEQuadTree, SidesByNumberAnswerAsByPlaceWhateverThePoints) {
  // Each row: how the points are laid out and whether one side in the
  // middle is offered by place to the tree of numbers too. A side offered
  // by number is found again in either direction, among many, and splits
  // its leaves; both trees must give the same numbers and leaves.
  struct Row {
    const char* name;
    bool sorted;       // by x
    bool twins;        // some points within the tolerance of another
    bool placeMidway;  // one offer by place in the middle
  };
  const Row rows[] = {
      {"apart, sorted", true, false, false},
      {"apart, sorted, one side by place", true, false, true},
      {"twins, sorted", true, true, false},
      {"apart, unsorted", false, false, false},
  };
  for (const Row& row : rows) {
    std::mt19937_64 rng(4417);
    std::uniform_real_distribution<double> coordinate(0, 40);
    std::vector<_FPOINT> points;
    for (int i = 0; i < 3000; ++i) points.emplace_back(coordinate(rng), coordinate(rng));
    if (row.twins)
      for (int i = 0; i < 300; ++i) points.emplace_back(points[i].x + 4e-11, points[i].y - 6e-11);
    if (row.sorted)
      std::sort(points.begin(), points.end(), [](const _FPOINT& a, const _FPOINT& b) {
        return a.x != b.x ? a.x < b.x : a.y < b.y;
      });
    const int n = static_cast<int>(points.size());
    std::vector<std::pair<int, int>> offers;
    while (offers.size() < 30000) {
      const int a = static_cast<int>(rng() % n), b = static_cast<int>(rng() % n);
      if (std::fabs(points[a].x - points[b].x) < 3 && std::fabs(points[a].y - points[b].y) < 3) {
        offers.emplace_back(a, b);
        if (rng() % 2) offers.emplace_back(b, a);
      }
    }
    LINEQuadTree byPlace, byNumber;
    ASSERT_EQ(1, byPlace.Init(n, points.data(), static_cast<int>(offers.size()), nullptr, 50));
    ASSERT_EQ(1, byNumber.Init(n, points.data(), static_cast<int>(offers.size()), nullptr, 50));
    std::map<std::pair<int, int>, int> firstOfPair;
    for (size_t k = 0; k < offers.size(); ++k) {
      const auto [a, b] = offers[k];
      const int expected = byPlace.FindOrAddSegment(points[a], points[b]);
      const int got = row.placeMidway && k == offers.size() / 2 ? byNumber.FindOrAddSegment(points[a], points[b])
                                                                 : byNumber.FindOrAddSegmentOfPoints(a, b);
      ASSERT_EQ(expected, got) << row.name << " " << k;
      // Where no two points match, a pair's side is the one first stored.
      if (!row.twins) {
        const auto key = std::minmax(a, b);
        const auto seen = firstOfPair.emplace(key, got).first->second;
        ASSERT_EQ(seen, got) << row.name << " " << k;
      }
    }
    ASSERT_EQ(byPlace.SegmentCount(), byNumber.SegmentCount()) << row.name;
    std::vector<const QuadTreeNode*> left = {byPlace.Root()}, right = {byNumber.Root()};
    while (!left.empty()) {
      const QuadTreeNode* l = left.back();
      const QuadTreeNode* r = right.back();
      left.pop_back();
      right.pop_back();
      ASSERT_EQ(l->count, r->count) << row.name;
      for (const QuadTreeItem *i = l->first, *j = r->first; i || j; i = i->next, j = j->next) {
        ASSERT_TRUE(i && j) << row.name;
        ASSERT_EQ(i->number, j->number) << row.name;
      }
      for (int c = 0; c < 4; ++c) {
        ASSERT_EQ(l->child[c] == nullptr, r->child[c] == nullptr) << row.name;
        if (l->child[c]) left.push_back(l->child[c]), right.push_back(r->child[c]);
      }
    }
  }
}

namespace {

// The descent by the rule itself: from the root, the first child (0 to 3)
// whose quadrant holds the key with the slack, down to a leaf.
const QuadTreeNode* DescentFromTheRoot(const QuadTreeNode* root, double x, double y) {
  auto holds = [&](const QuadTreeNode* node) {
    return node->quadrant.x1 - 1e-10 <= x && x <= node->quadrant.x2 + 1e-10 && node->quadrant.y1 - 1e-10 <= y &&
           y <= node->quadrant.y2 + 1e-10;
  };
  if (!holds(root)) return nullptr;
  const QuadTreeNode* node = root;
  for (bool deeper = true; deeper;) {
    deeper = false;
    for (const QuadTreeNode* child : node->child)
      if (child && holds(child)) {
        node = child;
        deeper = true;
        break;
      }
  }
  return node;
}

}  // namespace

TEST(QuadTreeDescent, KeysOnDeepQuadrantBordersReachTheRootsLeaf) {
  // Points from 0 to 100: the root spans -1 to 101, so the quadrants of
  // the start grid's level and below have borders at -1 + 102 k / 2^d,
  // exact in binary. Points on the borders one level below and beside
  // them, and a dense cluster; keys on the borders, a hair either side and
  // at random; a capacity of 8 splits the tree far below the grid's level.
  const int cells = 2 << QuadTreeBase::kStartDepth;
  std::vector<_FPOINT> points = {{0, 0}, {100, 100}};
  const double offsets[] = {0, 4e-11, -4e-11, 3e-10, -3e-10};
  std::mt19937_64 rng(6607);
  for (int k = 1; k < cells; k += 1)
    for (int l = 1; l < cells; l += 5)
      for (double dx : {0.0, 3e-10, -3e-10, 7e-10}) {
        const double x = -1 + 102.0 * k / cells + dx, y = -1 + 102.0 * l / cells + offsets[rng() % 5];
        if (x >= 0 && x <= 100 && y >= 0 && y <= 100) points.emplace_back(x, y);
      }
  std::uniform_real_distribution<double> coordinate(0, 100), cluster(40, 42);
  for (int i = 0; i < 4000; ++i) points.emplace_back(coordinate(rng), coordinate(rng));
  for (int i = 0; i < 3000; ++i) points.emplace_back(cluster(rng), cluster(rng));
  const int n = static_cast<int>(points.size());
  FPOINTQuadTree tree;
  ASSERT_EQ(1, tree.Init(QyDRect(0, 0, 100, 100), n, 8));
  for (int i = 0; i < n; ++i) ASSERT_EQ(i, tree.AddPoint(points[i])) << i;
  int deepest = 0;
  for (int i = 0; i < n; ++i) {
    const QuadTreeNode* leaf = DescentFromTheRoot(tree.Root(), points[i].x, points[i].y);
    ASSERT_EQ(leaf, tree.DescendContaining(points[i], nullptr)) << i;
    ASSERT_EQ(leaf, tree.DescendContaining(points[i], tree.Root())) << i;
    ASSERT_EQ(i, tree.FindPoint(points[i])) << i;
    int depth = 0;
    for (const QuadTreeNode* up = leaf; up->parent; up = up->parent) ++depth;
    deepest = std::max(deepest, depth);
  }
  EXPECT_GT(deepest, QuadTreeBase::kStartDepth);
  // Segments between neighbours, their midpoints on and beside the borders.
  LINEQuadTree segments;
  ASSERT_EQ(1, segments.Init(n, points.data(), 4 * n, nullptr, 8));
  for (int i = 2; i + 1 < n; ++i) {
    const int s = segments.FindOrAddSegmentOfPoints(i, i + 1);
    ASSERT_GE(s, 0);
    _FPOINT p, q;
    ASSERT_EQ(1, segments.GetSegment(s, &p, &q, nullptr));
    const _FPOINT m = QySegmentMidpoint(p, q);
    ASSERT_EQ(DescentFromTheRoot(segments.Root(), m.x, m.y), segments.DescendContaining(m, nullptr)) << i;
  }
  for (int i = 2; i + 1 < n; ++i) ASSERT_EQ(segments.FindOrAddSegmentOfPoints(i + 1, i), i - 2) << i;
  for (int k = 0; k < 20000; ++k) {
    const _FPOINT key(-1 + 102.0 * (rng() % (cells + 1)) / cells + offsets[rng() % 5], coordinate(rng));
    const _FPOINT turned(key.y, key.x);
    ASSERT_EQ(DescentFromTheRoot(tree.Root(), turned.x, turned.y), tree.DescendContaining(turned, nullptr)) << k;
    ASSERT_EQ(DescentFromTheRoot(tree.Root(), key.x, key.y), tree.DescendContaining(key, nullptr)) << k;
    ASSERT_EQ(DescentFromTheRoot(segments.Root(), key.x, key.y), segments.DescendContaining(key, nullptr)) << k;
  }
}
