/*
 * Checks a quadtree that stores rectangles under integer ids and answers point and rectangle
 * queries. A leaf that overflows splits into four children, and an entry is stored in each child
 * it touches, so a query on a split line meets the same id more than once. The tests therefore
 * tell the returned hit counts from the distinct ids, which show up as set bytes in a mask indexed
 * by id. Init has to come before Insert unless Load supplies the tree. The last test checks the
 * saved bytes and that a failed Load leaves the tree as it was.
 */
#include "geometry/qy_cover_quad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/plat_file.h"
#include "platform/plat_utf8.h"
#include "../support/test_scratch.h"

namespace {

// Walks depth first and only ever raises *maxDepth, so the caller must set it beforehand. A node
// that is not a leaf must have all its children, since each is dereferenced unchecked.
int CountLeaves(const QyCoverQuad::QyCoverQuadNode& node, int* maxDepth) {
  *maxDepth = std::max(*maxDepth, static_cast<int>(node.depth));
  if (node.IsLeaf()) return 1;
  int leaves = 0;
  for (const auto& child : node.children) leaves += CountLeaves(*child, maxDepth);
  return leaves;
}

TEST(QyCoverQuad, The33rdEntrySplitsAndAWholeCoverEntryGoesToEveryChild) {
  QyCoverQuad tree;
  tree.Init(QyDRect(0, 0, 100, 100));
  tree.Insert(0, QyDRect(0, 0, 100, 100));
  // Ids 0 to 31 make 32 entries, the most a leaf above the depth limit holds before it splits.
  for (int i = 1; i < 32; ++i) tree.Insert(i, QyDRect(1, 1, 2, 2));
  ASSERT_TRUE(tree.Root()->IsLeaf());
  tree.Insert(32, QyDRect(80, 80, 81, 81));
  ASSERT_FALSE(tree.Root()->IsLeaf());
  for (const auto& child : tree.Root()->children) {
    const auto& entries = child->entries;
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const QyCoverQuadEntry& e) { return e.id == 0; }));
  }
  // Child 3 is the upper right quadrant; it holds the whole-cover entry and 32.
  EXPECT_EQ(tree.Root()->children[3]->entries.size(), 2u);
  // The 31 small rectangles plus entry 0; at exactly 32 this child stays a leaf.
  EXPECT_EQ(tree.Root()->children[0]->entries.size(), 32u);
}

TEST(QyCoverQuad, LeavesAtDepthEightKeepAnyNumberOfEntries) {
  QyCoverQuad tree;
  tree.Init(QyDRect(0, 0, 1, 1));
  // Identical rectangles cannot be separated by splitting, so only the depth limit ends the
  // subdivision. The point 0.1 is never on a halving line, so each entry sits in one deepest leaf
  // and the query below gives 500, not a multiple.
  for (int i = 0; i < 500; ++i) tree.Insert(i, QyDRect(0.1, 0.1, 0.1, 0.1));
  int depth = 0;
  CountLeaves(*tree.Root(), &depth);
  EXPECT_EQ(depth, 8);
  std::vector<int32_t> ids;
  EXPECT_EQ(tree.QueryPoint(0.1, 0.1, ids), 500);
}

TEST(QyCoverQuad, PointOnASplitLineIsReportedPerLeafButMarkedOnce) {
  QyCoverQuad tree;
  tree.Init(QyDRect(0, 0, 100, 100), 64);
  // Each rectangle reaches into all four quadrants, so after the split every quadrant holds all
  // 33: two leaves give 2 x 33 = 66 hits, four give 132.
  for (int i = 1; i <= 33; ++i) tree.Insert(i, QyDRect(10, 10, 90, 90));
  std::vector<int32_t> ids;
  EXPECT_EQ(tree.QueryPoint(50, 20, ids), 66);  // on x = 50: two leaves
  ids.clear();
  EXPECT_EQ(tree.QueryPoint(50, 50, ids), 132);  // the centre: four leaves
  // MarkPoint gets no length, so the buffer must have a byte for the highest id: 34 at least here.
  std::vector<uint8_t> mask(64, 0);
  EXPECT_EQ(tree.MarkPoint(_FPOINT(50, 50), mask.data()), 132);
  EXPECT_EQ(std::count(mask.begin(), mask.end(), 1), 33);
  // The own mask is cleared before each use.
  tree.MarkPoint(_FPOINT(50, 50), nullptr);
  tree.MarkPoint(_FPOINT(5, 5), nullptr);
  EXPECT_EQ(std::count(tree.OwnMask().begin(), tree.OwnMask().end(), 1), 0);
}

TEST(QyCoverQuad, TouchingRectanglesMeetAndOutsideEntriesAreRefused) {
  QyCoverQuad tree;
  tree.Init(QyDRect(0, 0, 10, 10));
  EXPECT_EQ(tree.Insert(1, QyDRect(2, 2, 4, 4)), 1);
  EXPECT_EQ(tree.Insert(2, QyDRect(11, 11, 12, 12)), 0);
  std::vector<uint8_t> mask(4, 0);
  EXPECT_EQ(tree.MarkRect(QyDRect(4, 4, 6, 6), mask.data()), 1);
  EXPECT_EQ(mask[1], 1);
  // The box starts 0.001 to the right of the entry's edge at x = 4; the comparison has no
  // tolerance.
  EXPECT_EQ(tree.MarkRect(QyDRect(4.001, 0, 6, 6), nullptr), 0);
  QyCoverQuad empty;
  std::vector<int32_t> ids;
  EXPECT_EQ(empty.Insert(1, QyDRect(0, 0, 1, 1)), 0);
  EXPECT_EQ(empty.QueryPoint(0, 0, ids), 0);
}

// Against a plain scan of every entry on random rectangles.
TEST(QyCoverQuad, QueriesMatchABruteForceScan) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> pos(0, 1000), size(0, 40);
  QyCoverQuad tree;
  // Corners stay below 1000 and sides below 40, so 1040 holds every rectangle and none is refused.
  // Ids start at 1 and index the arrays directly, hence 2001 slots with slot 0 unused.
  tree.Init(QyDRect(0, 0, 1040, 1040), 2001);
  std::vector<QyDRect> rects(2001);
  for (int i = 1; i <= 2000; ++i) {
    const double x = pos(rng), y = pos(rng);
    rects[i] = QyDRect(x, y, x + size(rng), y + size(rng));
    tree.Insert(i, rects[i]);
  }
  for (int q = 0; q < 300; ++q) {
    const double x = pos(rng), y = pos(rng);
    std::vector<uint8_t> mask(2001, 0);
    tree.MarkPoint(_FPOINT(x, y), mask.data());
    const QyDRect box(x, y, x + 15, y + 5);
    std::vector<uint8_t> rectMask(2001, 0);
    tree.MarkRect(box, rectMask.data());
    for (int i = 1; i <= 2000; ++i) {
      const QyDRect& r = rects[i];
      const bool in = x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2;
      const bool meets = !(r.x2 < box.x1 || r.x1 > box.x2 || r.y2 < box.y1 || r.y1 > box.y2);
      ASSERT_EQ(mask[i] == 1, in) << i;
      ASSERT_EQ(rectMask[i] == 1, meets) << i;
    }
    std::vector<int32_t> ids;
    tree.QueryRect(box, ids);
    // QueryRect may list an id once per leaf, so the list is folded into a mask before it is
    // compared.
    std::vector<uint8_t> listed(2001, 0);
    for (int32_t id : ids) listed[id] = 1;
    ASSERT_EQ(listed, rectMask);
  }
}

TEST(QyCoverQuad, SaveAndLoadRoundTripTheArchiveForm) {
  TestScratch scratch;
  const std::u16string path = scratch.Wide("tree.bin");
  QyCoverQuad tree;
  tree.Init(QyDRect(0, 0, 10, 10));
  tree.Insert(7, QyDRect(1, 2, 3, 4));
  tree.Insert(8, QyDRect(5, 5, 6, 6));
  tree.Insert(9, QyDRect(0, 0, 10, 10));
  {
    // The inner scope closes the file, so its bytes are complete on disk before they are read
    // back.
    CFile file(path, CFile::modeCreate | CFile::modeWrite);
    EXPECT_EQ(tree.Save(&file), 240);
  }
  const std::vector<uint8_t> bytes = TestScratch::ReadBytes(scratch.Path("tree.bin"));
  ASSERT_EQ(bytes.size(), 240u);
  EXPECT_EQ(bytes[0], 104);
  EXPECT_EQ(bytes[4], 100);
  EXPECT_EQ(bytes[104], 16);
  EXPECT_EQ(bytes[108], 3);
  // No Init here: Load alone has to provide the root, its rectangle and the entries in insertion
  // order.
  QyCoverQuad loaded;
  {
    CFile file(path, CFile::modeRead);
    EXPECT_EQ(loaded.Load(&file), 240);
  }
  ASSERT_TRUE(loaded.Root() && loaded.Root()->IsLeaf());
  ASSERT_EQ(loaded.Root()->entries.size(), 3u);
  EXPECT_EQ(loaded.Root()->entries[0].id, 7);
  EXPECT_EQ(loaded.Root()->entries[2].id, 9);
  EXPECT_EQ(loaded.Root()->entries[0].rect.y2, 4);
  EXPECT_EQ(loaded.Root()->rect.x2, 10);

  // A foreign header keeps the present tree.
  std::vector<uint8_t> foreign = bytes;
  foreign[0] = 100;
  TestScratch::WriteBytes(scratch.Path("foreign.bin"), foreign);
  {
    CFile file(scratch.Wide("foreign.bin"), CFile::modeRead);
    EXPECT_EQ(loaded.Load(&file), 0);
  }
  EXPECT_EQ(loaded.Root()->entries.size(), 3u);
  // A body cut short, or one whose entry count claims more than the file
  // holds, is not taken either: the present tree stays whole.
  std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 150);
  std::vector<uint8_t> claims = bytes;
  // The count at offset 108 is stored low byte first, so these four bytes turn 3 into 0x7FFFFFFF,
  // or 2147483647.
  claims[108] = 0xFF;
  claims[109] = 0xFF;
  claims[110] = 0xFF;
  claims[111] = 0x7F;
  // The same loaded tree goes through both rounds, so damage done by the first failed Load would
  // also show in the second.
  for (const auto& [name, damaged] : {std::pair{"cut.bin", cut}, std::pair{"claims.bin", claims}}) {
    TestScratch::WriteBytes(scratch.Path(name), damaged);
    CFile file(scratch.Wide(name), CFile::modeRead);
    EXPECT_EQ(loaded.Load(&file), 0) << name;
    ASSERT_TRUE(loaded.Root() && loaded.Root()->IsLeaf()) << name;
    EXPECT_EQ(loaded.Root()->entries.size(), 3u) << name;
    EXPECT_EQ(loaded.Root()->entries[2].id, 9) << name;
  }
  EXPECT_EQ(loaded.Save(nullptr), 0);
  EXPECT_EQ(loaded.Load(nullptr), 0);
}

}  // namespace
