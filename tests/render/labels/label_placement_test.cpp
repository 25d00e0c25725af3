// Overlap-free placement as rectangle logic: span classification, the
// iteration count of mode 1, its vertical shifts, the rectangle set of mode 2
// and 10,000 labels of a dense view placed without overlap, checked pair by
// pair independently of the placement code; mode 2 against its rules written
// out plainly (full sort every iteration, every entry searched) on random
// views, and on larger views against the placements those rules gave.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <set>
#include <vector>

#include "render/labels/label_placement.h"

namespace {

DeferredLabel Label(int left, int top, int right, int bottom, bool fixed = false) {
  DeferredLabel d;
  d.rect = RECT{left, top, right, bottom};
  d.anchor = POINT{left, top};
  d.fixed = fixed ? 1 : 0;
  d.stringHandle = 0;
  return d;
}

TEST(LabelPlacement, SpansAndTheirClasses) {
  EXPECT_TRUE(SpansOverlap(0, 10, 10, 20));  // a shared end counts
  EXPECT_TRUE(SpansOverlap(0, 10, -5, 20));  // containment
  EXPECT_FALSE(SpansOverlap(0, 10, 11, 20));
  struct Case {
    double c, d, a, b;
    int cls;
  };
  for (const Case& k : {Case{5, 15, 0, 10, 1}, Case{-5, 5, 0, 10, 2}, Case{2, 8, 0, 10, 3}, Case{-5, 15, 0, 10, 3},
                        Case{0, 10, 0, 10, 3}, Case{11, 20, 0, 10, 0}, Case{10, 20, 0, 10, 1}})
    EXPECT_EQ(k.cls, ClassifySpan(k.c, k.d, k.a, k.b)) << k.c << " " << k.d;
  RectAlignFix::Entry a, b;
  a.left = 0, a.top = 0, a.right = 10, a.bottom = 10;
  b.left = 5, b.top = -5, b.right = 20, b.bottom = 5;
  EXPECT_EQ(2 | (1 << 4), RectAlignFix::ClassifyOverlap(a, b));  // x: its end inside; y: its start
  b.top = 11, b.bottom = 20;
  EXPECT_EQ(0, RectAlignFix::ClassifyOverlap(a, b));
}

TEST(LabelPlacement, IterationsOfModeOne) {
  EXPECT_EQ(1, PlacementIterations(0, 500));
  EXPECT_EQ(4, PlacementIterations(4, 500));
  EXPECT_EQ(20, PlacementIterations(-1, 99));
  EXPECT_EQ(10, PlacementIterations(-1, 199));
  EXPECT_EQ(1, PlacementIterations(-1, 5000));
}

TEST(LabelPlacement, ModeOneMovesBelowOrAboveTheOverlappingGroup) {
  // A group starting above the label: it moves below the lowest bottom
  // plus a third of its own height.
  std::vector<DeferredLabel> below{Label(0, 0, 50, 20), Label(10, 5, 60, 30), Label(20, 10, 70, 40)};
  PlaceLabelsVertically(below, 1);
  EXPECT_EQ(20 + 25 / 3, below[1].rect.top);
  EXPECT_EQ(25, below[1].rect.bottom - below[1].rect.top);
  EXPECT_EQ(28, below[1].anchor.y);  // the anchor moves with the top
  EXPECT_EQ(23, below[1].dy);
  // The arrival order is restored after the sort by top.
  EXPECT_EQ(0, below[0].sequence);
  EXPECT_EQ(2, below[2].sequence);
  // A fixed label never moves; the movable one starting at the same top
  // moves above it (the group does not start above it).
  std::vector<DeferredLabel> above{Label(0, 10, 50, 30, true), Label(10, 10, 60, 22)};
  PlaceLabelsVertically(above, 1);
  EXPECT_EQ(10, above[0].rect.top);
  EXPECT_EQ(10 - 12 / 3, above[1].rect.bottom);
  EXPECT_EQ(-16, above[1].dy);
  // Nothing movable: nothing changes.
  std::vector<DeferredLabel> fixed{Label(0, 0, 10, 10, true), Label(0, 0, 10, 10, true)};
  PlaceLabelsVertically(fixed, 5);
  EXPECT_EQ(0, fixed[1].rect.top);
}

TEST(LabelPlacement, ModeTwoPushesEqualRectanglesApart) {
  RectAlignFix set;
  set.Add(QyDRect(0, 0, 40, 20), 0, 1, 0);
  set.Add(QyDRect(0, 0, 40, 20), 1, 1, 0);
  std::set<int> settled;
  EXPECT_EQ(1, set.Resolve(100, &settled));
  // The first moves up until its bottom meets the other's top; touching
  // still counts as overlapping, so both end marked.
  std::vector<double> tops{set.entries[0].top, set.entries[1].top};
  std::sort(tops.begin(), tops.end());
  EXPECT_EQ((std::vector<double>{-20, 0}), tops);
  EXPECT_EQ(RectAlignFix::kStillOverlapping, set.entries[0].state);
  // Growth keeps the centre.
  RectAlignFix grown;
  grown.Add(QyDRect(0, 0, 40, 20), 0, 1, 0.5);
  EXPECT_DOUBLE_EQ(-10, grown.entries[0].left);
  EXPECT_DOUBLE_EQ(50, grown.entries[0].right);
  EXPECT_DOUBLE_EQ(-5, grown.entries[0].top);
}

TEST(LabelPlacement, ModeTwoMovesByTheSmallerDepthAndKeepsFixedLabels) {
  std::vector<DeferredLabel> labels{Label(0, 0, 100, 20, true), Label(90, 15, 150, 35)};
  PlacementSettings s;
  s.alignMode = 1;
  PlaceLabelsByRectangles(labels, {}, s);
  // Depth 5 vertically against 10 horizontally: the label moves down by 5.
  EXPECT_EQ(20, labels[1].rect.top);
  EXPECT_EQ(0, labels[1].dx);
  EXPECT_EQ(5, labels[1].dy);
  EXPECT_EQ(0, labels[0].rect.top);
  // Obstacles count only with AlignModeEx.
  std::vector<DeferredLabel> one{Label(0, 0, 40, 20)};
  PlaceLabelsByRectangles(one, {QyDRect(10, 15, 30, 40)}, s);
  EXPECT_EQ(0, one[0].dy);
  s.alignModeEx = 1;
  PlaceLabelsByRectangles(one, {QyDRect(10, 15, 30, 40)}, s);
  EXPECT_EQ(-5, one[0].dy);
}

TEST(LabelPlacement, ModeTwoRectanglesTurnedInsideOutMeetNothing) {
  // A margin below -1 puts every rectangle's right edge left of its left
  // edge: such a rectangle is not searched for, and nothing is pushed.
  std::vector<DeferredLabel> labels{Label(0, 0, 40, 20), Label(10, 5, 50, 25), Label(20, 10, 60, 30, true)};
  PlacementSettings s;
  s.alignMode = 1;
  s.alignModeEx2 = 1;
  s.alignMargin = -1.5;
  RectanglePlacementWork work;
  PlaceLabelsByRectangles(labels, {}, s, &work);
  EXPECT_EQ(0, work.moves);
  for (const DeferredLabel& l : labels) {
    EXPECT_EQ(0, l.dx + l.dy);
    EXPECT_EQ(0, l.stringHandle);  // settled, so drawn
  }
}

bool ClosedOverlap(const RECT& a, const RECT& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}
bool InteriorOverlap(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Labels of a dense A4 print view at 600 dpi (4961 x 3508 pixels):
// rectangles of 30 to 90 by 14 to 24 pixels, a tenth of them fixed.
std::vector<DeferredLabel> DenseLabels(int count, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> x(0, 4900), y(0, 3480), w(30, 90), h(14, 24), fixed(0, 9);
  std::vector<DeferredLabel> labels;
  for (int i = 0; i < count; ++i) {
    const int left = x(rng), top = y(rng);
    labels.push_back(Label(left, top, left + w(rng), top + h(rng), fixed(rng) == 0));
  }
  return labels;
}

TEST(LabelPlacement, TenThousandLabelsOfADenseViewEndWithoutOverlap) {
  std::vector<DeferredLabel> labels = DenseLabels(10000, 5);
  const std::vector<DeferredLabel> before = labels;
  PlacementSettings s;
  s.alignMode = 1;
  s.alignModeEx2 = 1;
  PlaceLabelsByRectangles(labels, {}, s);

  int dropped = 0, moved = 0;
  for (size_t i = 0; i < labels.size(); ++i) {
    const DeferredLabel& l = labels[i];
    if (before[i].fixed) {
      // Fixed labels win: never moved, never dropped.
      EXPECT_EQ(before[i].rect.top, l.rect.top);
      EXPECT_EQ(before[i].rect.left, l.rect.left);
      EXPECT_EQ(0, l.dx + l.dy);
      EXPECT_EQ(0, l.stringHandle);
      continue;
    }
    if (l.stringHandle < 0) ++dropped;
    if (l.stringHandle >= 0 && (l.dx != 0 || l.dy != 0)) ++moved;
    // The displacement is what the rectangle moved by.
    if (l.stringHandle >= 0) {
      EXPECT_EQ(before[i].rect.left + l.dx, l.rect.left);
      EXPECT_EQ(before[i].rect.top + l.dy, l.rect.top);
    }
  }
  // Pair by pair: no two drawn labels overlap unless both are fixed; every
  // kept label is free
  // even of the dropped ones (shared edges count), and every dropped one
  // still overlaps some label where the placement left it.
  std::vector<bool> touched(labels.size(), false);
  for (size_t i = 0; i < labels.size(); ++i)
    for (size_t j = i + 1; j < labels.size(); ++j) {
      if (!ClosedOverlap(labels[i].rect, labels[j].rect)) continue;
      touched[i] = touched[j] = true;
      const bool bothDrawn = labels[i].stringHandle >= 0 && labels[j].stringHandle >= 0;
      // Fixed labels may overlap each other: nothing moves them.
      const bool bothFixed = labels[i].fixed && labels[j].fixed;
      EXPECT_FALSE(bothDrawn && !bothFixed && InteriorOverlap(labels[i].rect, labels[j].rect)) << i << " " << j;
    }
  for (size_t i = 0; i < labels.size(); ++i) {
    if (before[i].fixed) continue;
    EXPECT_EQ(labels[i].stringHandle < 0, static_cast<bool>(touched[i])) << i;
  }
  // Moves end with the rectangles touching, and touching counts as
  // overlapping, so most moved labels are dropped in so dense a view.
  EXPECT_GT(moved, 0);
  EXPECT_GT(dropped, 0);
  EXPECT_LT(dropped, 9000);
  std::printf("moved and kept %d, dropped %d of 10000\n", moved, dropped);
}

// Where mode 2 left every label of a view, as one number: displacements,
// rectangles and drop marks.
uint64_t PlacementChecksum(const std::vector<DeferredLabel>& labels) {
  uint64_t h = 1469598103934665603ULL;  // FNV-1a over the bytes of each value
  for (const DeferredLabel& d : labels)
    for (int64_t v : {int64_t{d.dx}, int64_t{d.dy}, int64_t{d.rect.left}, int64_t{d.rect.top}, int64_t{d.rect.right},
                      int64_t{d.rect.bottom}, int64_t{d.stringHandle}})
      for (int k = 0; k < 8; ++k) h = (h ^ ((static_cast<uint64_t>(v) >> (8 * k)) & 0xFF)) * 1099511628211ULL;
  return h;
}

// Views too large for the plain rules below (their searches go over every
// entry): the placements, iterations and moves pinned as checksums, so that
// any change in how overlaps are found shows as a change of placement.
TEST(LabelPlacement, ModeTwoPlacesLargeViewsAsTheRulesGave) {
  struct Case {
    const char* name;
    int count;
    unsigned seed;
    int obstacles;  // with AlignModeEx, the first of them large
    double margin;
    int alignModeEx2;
    uint64_t checksum;
    int iterations;
    long long moves;
  };
  for (const Case& c : {Case{"dense", 10000, 5, 0, 0, 1, 0xf2c7b016951771deULL, 600, 381774},
                        Case{"obstacles and margin", 3000, 8, 200, 0.3, 0, 0x25807ad1e59baffeULL, 500, 36796}}) {
    std::vector<DeferredLabel> labels = DenseLabels(c.count, c.seed);
    std::mt19937 rng(13);
    std::uniform_real_distribution<double> x(0, 4900), y(0, 3480), side(5, 40);
    std::vector<QyDRect> obstacles;
    for (int i = 0; i < c.obstacles; ++i) {
      const double left = x(rng), top = y(rng), size = i == 0 ? 600 : side(rng);
      obstacles.push_back(QyDRect(left, top, left + size, top + size * 0.75));
    }
    PlacementSettings s;
    s.alignMode = 1;
    s.alignModeEx = c.obstacles > 0;
    s.alignModeEx2 = c.alignModeEx2;
    s.alignMargin = c.margin;
    RectanglePlacementWork work;
    PlaceLabelsByRectangles(labels, obstacles, s, &work);
    EXPECT_EQ(c.checksum, PlacementChecksum(labels)) << c.name;
    EXPECT_EQ(c.iterations, work.iterations) << c.name;
    EXPECT_EQ(c.moves, work.moves) << c.name;
  }
}

// The resolution of a rectangle set written out plainly: every iteration
// sorts, and every entry looks at all others in the order q+1, q-1, q+2, ...
// (the move itself is the set's own rule, tested above).
int PlainResolve(std::vector<RectAlignFix::Entry>& entries, int maxIterations, std::set<int>* settled) {
  const int n = static_cast<int>(entries.size());
  auto byTop = [&] {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const RectAlignFix::Entry& a, const RectAlignFix::Entry& b) { return a.top < b.top; });
  };
  auto firstOverlap = [&](int q) {
    const RectAlignFix::Entry& e = entries[static_cast<size_t>(q)];
    for (int k = 1; k < n; ++k)
      for (int j : {q + k, q - k}) {
        if (j < 0 || j >= n) continue;
        if (RectAlignFix::ClassifyOverlap(e, entries[static_cast<size_t>(j)]) != 0) return j;
      }
    return -1;
  };
  int withMoves = 0;
  for (int it = 0; it < maxIterations; ++it) {
    byTop();
    int moved = 0;
    for (int q = 0; q < n; ++q) {
      RectAlignFix::Entry& e = entries[static_cast<size_t>(q)];
      if (e.state == 0 || settled->count(q)) continue;
      const int j = firstOverlap(q);
      if (j < 0) continue;
      double mx = 0, my = 0;
      RectAlignFix::MoveApart(e, entries[static_cast<size_t>(j)], &mx, &my);
      if (mx == 0 && my == 0) continue;
      e.left += mx, e.right += mx, e.top += my, e.bottom += my;
      ++e.moves;
      ++moved;
    }
    if (moved == 0) break;
    ++withMoves;
  }
  settled->clear();
  byTop();
  for (int q = 0; q < n; ++q) {
    RectAlignFix::Entry& e = entries[static_cast<size_t>(q)];
    if (e.state == 0) continue;
    if (firstOverlap(q) >= 0) {
      e.state = RectAlignFix::kStillOverlapping;
    } else {
      e.state = 1;
      settled->insert(q);
    }
  }
  return withMoves;
}

// Dense sets whose entries keep pushing each other back and forth until the
// iteration limit (repeating states), and a sparse one that comes to rest:
// outer resolutions with the settled set passed on give what the plain
// resolution gives, entry by entry, moves included.
TEST(LabelPlacement, ModeTwoResolvesAsThePlainIterationDoes) {
  struct Case {
    int count;
    unsigned seed;
    double density;  // labels per 10,000 square pixels
  };
  bool repeatedToTheLimit = false;
  for (const Case& c : {Case{600, 3, 6}, Case{1500, 11, 4}, Case{400, 23, 0.5}}) {
    std::mt19937 rng(c.seed);
    const int side = static_cast<int>(std::sqrt(c.count / c.density) * 100);
    std::uniform_int_distribution<int> x(0, side), y(0, side), w(30, 90), h(14, 24), fixed(0, 9);
    RectAlignFix set;
    for (int i = 0; i < c.count; ++i) {
      const int left = x(rng), top = y(rng);
      set.Add(QyDRect(left, top, left + w(rng), top + h(rng)), i, fixed(rng) == 0 ? 0 : 1, 0);
    }
    std::vector<RectAlignFix::Entry> plain = set.entries;
    std::set<int> settled, plainSettled;
    for (int outer = 0; outer < 4; ++outer) {
      const int iterations = set.Resolve(100, &settled);
      const int plainIterations = PlainResolve(plain, 100, &plainSettled);
      ASSERT_EQ(plainIterations, iterations) << c.count << " outer " << outer;
      if (plainIterations == 100) repeatedToTheLimit = true;
      ASSERT_EQ(plainSettled, settled) << c.count << " outer " << outer;
      for (size_t i = 0; i < plain.size(); ++i) {
        const RectAlignFix::Entry& a = set.entries[i];
        const RectAlignFix::Entry& b = plain[i];
        ASSERT_TRUE(a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom &&
                    a.state == b.state && a.label == b.label && a.moves == b.moves)
            << c.count << " outer " << outer << " entry " << i << " label " << b.label << " moves " << a.moves
            << " vs " << b.moves;
      }
    }
  }
  EXPECT_TRUE(repeatedToTheLimit);
}

// Mode 2 written out plainly with the plain resolution: the labels'
// rectangles and the obstacles, up to 11 resolutions of 100 iterations, each
// resolution's moves written back before the stop tests, and the labels
// still overlapping after the last one dropped.
void PlainPlaceByRectangles(std::vector<DeferredLabel>& labels, const std::vector<QyDRect>& obstacles,
                            const PlacementSettings& s) {
  RectAlignFix set;  // for its growth rule only
  for (size_t i = 0; i < labels.size(); ++i) {
    const RECT& r = labels[i].rect;
    set.Add(QyDRect(r.left, r.top, r.right, r.bottom), static_cast<int>(i), labels[i].fixed ? 0 : 1, s.alignMargin);
  }
  if (s.alignModeEx > 0)
    for (const QyDRect& o : obstacles) set.Add(o, -1, 0, s.alignMargin);
  const std::vector<DeferredLabel> start = labels;
  std::vector<RectAlignFix::Entry> entries = set.entries;
  std::set<int> settled;
  long long previous = -1;
  for (int outer = 0; outer < 11; ++outer) {
    const int moved = PlainResolve(entries, 100, &settled);
    for (const RectAlignFix::Entry& e : entries) {
      if (e.state == 0 || e.label < 0) continue;
      const DeferredLabel& was = start[static_cast<size_t>(e.label)];
      DeferredLabel& l = labels[static_cast<size_t>(e.label)];
      l.dx = was.dx + static_cast<int>(std::lround((e.left + e.right) / 2 - (was.rect.left + was.rect.right) / 2.0));
      l.dy = was.dy + static_cast<int>(std::lround((e.top + e.bottom) / 2 - (was.rect.top + was.rect.bottom) / 2.0));
      l.rect = RECT{static_cast<int32_t>(std::lround(e.left)), static_cast<int32_t>(std::lround(e.top)),
                    static_cast<int32_t>(std::lround(e.right)), static_cast<int32_t>(std::lround(e.bottom))};
    }
    if (moved < 1 || static_cast<long long>(settled.size()) == previous) break;
    previous = static_cast<long long>(settled.size());
  }
  if (s.alignModeEx2 > 0)
    for (const RectAlignFix::Entry& e : entries)
      if (e.label >= 0 && e.state == RectAlignFix::kStillOverlapping)
        labels[static_cast<size_t>(e.label)].stringHandle = -1;
}

bool SameEntry(const RectAlignFix::Entry& a, const RectAlignFix::Entry& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom && a.state == b.state &&
         a.label == b.label && a.moves == b.moves;
}

// The iterations of a resolution may run on several threads, each one
// following the one before down the order: sets dense enough to push back
// and forth to the iteration limit, a tall one with many rows, one with
// margins and small obstacles, and sparse ones that come to rest within a
// few iterations (the later iterations then do not run) give, for any
// number of threads, what one thread gives, entry by entry, with the same
// settled sets and iteration counts.
TEST(LabelPlacement, ModeTwoResolvesAlikeOnAnyNumberOfThreads) {
  struct Case {
    const char* name;
    int count;
    unsigned seed;
    int width, height;
    int obstacles;
    double margin;
  };
  for (const Case& c : {Case{"dense", 10000, 5, 4900, 3480, 0, 0}, Case{"tall", 12000, 7, 1200, 14000, 0, 0},
                        Case{"margin and obstacles", 6000, 9, 4900, 3480, 150, 0.2},
                        Case{"sparse", 2000, 3, 4900, 3480, 0, -0.4}, Case{"few", 40, 1, 300, 300, 0, 0}}) {
    std::mt19937 rng(c.seed);
    std::uniform_int_distribution<int> x(0, c.width), y(0, c.height), w(30, 90), h(14, 24), fixed(0, 9);
    RectAlignFix start;
    for (int i = 0; i < c.count; ++i) {
      const int left = x(rng), top = y(rng);
      start.Add(QyDRect(left, top, left + w(rng), top + h(rng)), i, fixed(rng) == 0 ? 0 : 1, c.margin);
    }
    std::uniform_real_distribution<double> at(0, c.width), side(5, 40);
    for (int i = 0; i < c.obstacles; ++i) {
      const double left = at(rng), top = at(rng) * c.height / c.width, size = side(rng);
      start.Add(QyDRect(left, top, left + size, top + size * 0.75), -1, 0, c.margin);
    }
    std::vector<std::vector<RectAlignFix::Entry>> alone;
    std::vector<std::set<int>> aloneSettled;
    std::vector<int> aloneIterations;
    for (int threads : {1, 2, 3, 4, 7}) {
      RectAlignFix set = start;
      set.threads = threads;
      std::set<int> settled;
      for (int outer = 0; outer < 3; ++outer) {
        const int iterations = set.Resolve(100, &settled);
        if (threads == 1) {
          alone.push_back(set.entries);
          aloneSettled.push_back(settled);
          aloneIterations.push_back(iterations);
          continue;
        }
        // Where the iterations are many, the threads asked for ran.
        if (iterations > 4) {
          EXPECT_EQ(threads, set.threadsUsed) << c.name;
        }
        const size_t o = static_cast<size_t>(outer);
        ASSERT_EQ(aloneIterations[o], iterations) << c.name << " threads " << threads << " outer " << outer;
        ASSERT_EQ(aloneSettled[o], settled) << c.name << " threads " << threads << " outer " << outer;
        for (size_t i = 0; i < set.entries.size(); ++i) {
          ASSERT_TRUE(SameEntry(alone[o][i], set.entries[i]))
              << c.name << " threads " << threads << " outer " << outer << " entry " << i;
        }
      }
    }
  }
}

// Small random views of many kinds, each placed by mode 2 and by its plain
// form: every label's displacement, rectangle and drop mark must agree. The
// rectangle sets are also resolved directly from a random settled set of
// positions and a random iteration limit, entry by entry in the final order.
TEST(LabelPlacement, ModeTwoPlacesRandomViewsAsThePlainRulesDo) {
  struct Kind {
    const char* name;
    double density;     // labels per 10,000 square pixels
    int grid;           // coordinates on multiples of it: many equal tops
    bool sameSize;      // every label 40 x 20: equal and touching rectangles
    int fixedTenths;    // share of fixed labels
    int obstacles;      // obstacle rectangles, the first of them large
    double margin;
    int alignModeEx, alignModeEx2;
  };
  const Kind kinds[] = {
      {"dense", 6, 1, false, 1, 0, 0, 0, 1},
      {"dense on a grid", 5, 10, true, 1, 0, 0, 0, 0},
      {"sparse", 0.5, 1, false, 1, 0, 0, 0, 1},
      {"mostly fixed", 4, 5, false, 6, 0, 0, 0, 1},
      {"obstacles", 3, 1, false, 1, 6, 0, 1, 1},
      {"obstacles ignored", 3, 1, false, 1, 6, 0, 0, 0},
      {"grown", 3, 1, false, 2, 3, 0.5, 1, 1},
      {"shrunk", 6, 1, false, 1, 0, -0.25, 0, 1},
      {"thin margin on a grid", 4, 10, true, 1, 2, 0.1, 1, 0},
  };
  int differentFromStart = 0, dropped = 0, hitTheLimit = 0;
  for (const Kind& k : kinds) {
    for (unsigned seed = 1; seed <= 120; ++seed) {
      std::mt19937 rng(seed * 7919 + static_cast<unsigned>(k.density * 10) + static_cast<unsigned>(k.grid));
      const int count = std::uniform_int_distribution<int>(1, 60)(rng);
      const int side = std::max(20, static_cast<int>(std::sqrt(count / k.density) * 100));
      std::uniform_int_distribution<int> at(0, side / k.grid), w(3, 9), h(1, 3), tenth(0, 9);
      std::vector<DeferredLabel> labels;
      for (int i = 0; i < count; ++i) {
        const int left = at(rng) * k.grid, top = at(rng) * k.grid;
        const int width = k.sameSize ? 40 : w(rng) * 10, height = k.sameSize ? 20 : h(rng) * 8;
        DeferredLabel d = Label(left, top, left + width, top + height, tenth(rng) < k.fixedTenths);
        d.dx = static_cast<int>(seed % 3);  // a displacement from before grows on
        labels.push_back(d);
      }
      if (count > 1 && seed % 4 == 0) labels[1].rect = labels[0].rect;
      std::vector<QyDRect> obstacles;
      for (int i = 0; i < k.obstacles; ++i) {
        const double left = at(rng) * k.grid, top = at(rng) * k.grid, size = i == 0 ? side / 2.0 : 15;
        obstacles.push_back(QyDRect(left, top, left + size, top + size * 0.8));
      }
      PlacementSettings settings;
      settings.alignMode = 1;
      settings.alignModeEx = k.alignModeEx;
      settings.alignModeEx2 = k.alignModeEx2;
      settings.alignMargin = k.margin;

      std::vector<DeferredLabel> fast = labels, plain = labels;
      PlaceLabelsByRectangles(fast, obstacles, settings);
      PlainPlaceByRectangles(plain, obstacles, settings);
      for (size_t i = 0; i < labels.size(); ++i) {
        const DeferredLabel& a = fast[i];
        const DeferredLabel& b = plain[i];
        ASSERT_TRUE(a.dx == b.dx && a.dy == b.dy && a.rect.left == b.rect.left && a.rect.top == b.rect.top &&
                    a.rect.right == b.rect.right && a.rect.bottom == b.rect.bottom &&
                    a.stringHandle == b.stringHandle)
            << k.name << " seed " << seed << " label " << i;
        differentFromStart += a.dx != labels[i].dx || a.dy != 0;
        dropped += a.stringHandle < 0;
      }

      // The set resolved directly: the settled set holds positions in the
      // order by top, whatever entries come to stand there.
      RectAlignFix set;
      for (size_t i = 0; i < labels.size(); ++i) {
        const RECT& r = labels[i].rect;
        // Fractional edges, so that moves are not whole pixels.
        set.Add(QyDRect(r.left + 0.5 * (i % 3), r.top, r.right, r.bottom + 0.25 * (i % 2)), static_cast<int>(i),
                labels[i].fixed ? 0 : 1, k.margin);
      }
      for (const QyDRect& o : obstacles) set.Add(o, -1, 0, k.margin);
      std::vector<RectAlignFix::Entry> entries = set.entries;
      std::set<int> settled, plainSettled;
      for (int q = static_cast<int>(seed % 5); q < count; q += 3) settled.insert(q);
      plainSettled = settled;
      for (int outer = 0; outer < 3; ++outer) {
        const int limit = outer == 1 ? static_cast<int>(seed % 7) : 100;
        const int iterations = set.Resolve(limit, &settled);
        ASSERT_EQ(PlainResolve(entries, limit, &plainSettled), iterations) << k.name << " seed " << seed;
        hitTheLimit += iterations == limit && limit > 0;
        ASSERT_EQ(plainSettled, settled) << k.name << " seed " << seed << " outer " << outer;
        ASSERT_EQ(entries.size(), set.entries.size());
        for (size_t i = 0; i < entries.size(); ++i)
          ASSERT_TRUE(SameEntry(entries[i], set.entries[i]))
              << k.name << " seed " << seed << " outer " << outer << " entry " << i;
      }
    }
  }
  // The views did move, drop and run into the iteration limit.
  EXPECT_GT(differentFromStart, 0);
  EXPECT_GT(dropped, 0);
  EXPECT_GT(hitTheLimit, 0);
}

TEST(LabelPlacement, ModeOnePlacesTenThousandLabelsAndKeepsTheirOrder) {
  std::vector<DeferredLabel> labels = DenseLabels(10000, 9);
  const std::vector<DeferredLabel> before = labels;
  PlaceLabelsVertically(labels, PlacementIterations(-1, 10000));
  int moved = 0;
  for (size_t i = 0; i < labels.size(); ++i) {
    EXPECT_EQ(static_cast<int>(i), labels[i].sequence);
    EXPECT_EQ(before[i].rect.left, labels[i].rect.left);  // only vertical moves
    EXPECT_EQ(before[i].rect.bottom - before[i].rect.top, labels[i].rect.bottom - labels[i].rect.top);
    EXPECT_EQ(before[i].rect.top + labels[i].dy, labels[i].rect.top);
    if (before[i].fixed) {
      EXPECT_EQ(0, labels[i].dy);
    }
    moved += labels[i].dy != 0;
  }
  EXPECT_GT(moved, 1000);
}

}  // namespace

namespace {

// Mode 1 read plainly: the labels themselves sorted by top, shifted where
// they lie and sorted back by sequence number.
void PlainPlaceVertically(std::vector<DeferredLabel>& labels, int iterations) {
  int movable = 0;
  for (size_t i = 0; i < labels.size(); ++i) {
    labels[i].sequence = static_cast<int>(i);
    movable += labels[i].fixed == 0;
  }
  if (movable == 0) return;
  for (int it = 0; it < iterations; ++it) {
    std::stable_sort(labels.begin(), labels.end(),
                     [](const DeferredLabel& a, const DeferredLabel& b) { return a.rect.top < b.rect.top; });
    int moved = 0;
    for (size_t p = 0; p < labels.size(); ++p) {
      DeferredLabel& label = labels[p];
      if (label.fixed) continue;
      int looked = 0, found = 0, top = 0, bottom = 0;
      for (size_t q = p; q-- > 0 && looked < 100 && found < 10; ++looked) {
        const RECT& o = labels[q].rect;
        if (!SpansOverlap(o.top, o.bottom, label.rect.top, label.rect.bottom) ||
            !SpansOverlap(o.left, o.right, label.rect.left, label.rect.right))
          continue;
        top = found == 0 ? o.top : std::min(top, o.top);
        bottom = found == 0 ? o.bottom : std::max(bottom, o.bottom);
        ++found;
      }
      if (found == 0) continue;
      const int h = label.rect.bottom - label.rect.top;
      const int shift = top < label.rect.top ? bottom + h / 3 - label.rect.top : top - h / 3 - label.rect.bottom;
      label.rect.top += shift;
      label.rect.bottom += shift;
      label.anchor.y += shift;
      label.dy += shift;
      ++moved;
    }
    if (moved == 0) break;
  }
  std::stable_sort(labels.begin(), labels.end(),
                   [](const DeferredLabel& a, const DeferredLabel& b) { return a.sequence < b.sequence; });
}

}  // namespace

TEST(LabelPlacement, ModeOnePlacesRandomViewsAsThePlainRulesDo) {
  // Dense and sparse views, tops on a coarse grid (many equal tops, whose
  // order the stable sort keeps from one iteration to the next), starting
  // displacements, and up to 20 iterations.
  struct Kind {
    int count, width, height, grid, iterations;
  };
  for (const Kind& k : {Kind{300, 600, 400, 1, 20}, Kind{300, 600, 400, 8, 20}, Kind{2000, 1200, 900, 1, 3},
                        Kind{2000, 900, 700, 12, 5}, Kind{50, 2000, 2000, 1, 1}}) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
      std::mt19937 rng(seed);
      std::uniform_int_distribution<int> x(0, k.width), y(0, k.height / k.grid), w(10, 90), h(6, 30), fixed(0, 7),
          start(-20, 20);
      std::vector<DeferredLabel> labels;
      for (int i = 0; i < k.count; ++i) {
        const int left = x(rng), top = y(rng) * k.grid;
        labels.push_back(Label(left, top, left + w(rng), top + h(rng), fixed(rng) == 0));
        labels.back().dy = start(rng);
        labels.back().stringHandle = i;
      }
      std::vector<DeferredLabel> plain = labels;
      PlaceLabelsVertically(labels, k.iterations);
      PlainPlaceVertically(plain, k.iterations);
      for (size_t i = 0; i < labels.size(); ++i) {
        SCOPED_TRACE(testing::Message() << k.count << " labels, grid " << k.grid << ", seed " << seed << ", label " << i);
        ASSERT_EQ(plain[i].stringHandle, labels[i].stringHandle);
        ASSERT_EQ(plain[i].sequence, labels[i].sequence);
        ASSERT_EQ(plain[i].rect.top, labels[i].rect.top);
        ASSERT_EQ(plain[i].rect.bottom, labels[i].rect.bottom);
        ASSERT_EQ(plain[i].rect.left, labels[i].rect.left);
        ASSERT_EQ(plain[i].anchor.y, labels[i].anchor.y);
        ASSERT_EQ(plain[i].dy, labels[i].dy);
      }
    }
  }
}
