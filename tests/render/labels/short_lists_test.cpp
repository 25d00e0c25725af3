// ShortLists: lists kept in place up to their inline size and spilling past
// it, checked against plain vectors through random adds, removes and clears.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "render/labels/short_lists.h"

namespace {

std::vector<int> Items(const ShortLists<3>& lists, size_t i) {
  std::vector<int> out;
  lists.ForEach(i, [&](int v) { out.push_back(v); });
  std::sort(out.begin(), out.end());
  return out;
}

TEST(ShortLists, SpilledListsKeepEveryItem) {
  ShortLists<3> lists;
  lists.Reset(2);
  for (int v = 1; v <= 7; ++v) lists.Add(0, v);
  EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6, 7}), Items(lists, 0));
  EXPECT_TRUE(Items(lists, 1).empty());
  // An item kept in place is replaced by one from the spilled part.
  lists.Remove(0, 2);
  EXPECT_EQ((std::vector<int>{1, 3, 4, 5, 6, 7}), Items(lists, 0));
  lists.Remove(0, 6);  // from the spilled part
  lists.Remove(0, 42);  // absent: nothing changes
  EXPECT_EQ((std::vector<int>{1, 3, 4, 5, 7}), Items(lists, 0));
  EXPECT_EQ(5u, lists.Size(0));
  lists.Clear(0);
  EXPECT_EQ(0u, lists.Size(0));
  lists.Add(0, 9);
  EXPECT_EQ((std::vector<int>{9}), Items(lists, 0));
}

TEST(ShortLists, RandomChangesMatchPlainLists) {
  std::mt19937 rng(3);
  ShortLists<3> lists;
  const size_t count = 8;
  lists.Reset(count);
  std::vector<std::vector<int>> plain(count);
  std::uniform_int_distribution<int> which(0, static_cast<int>(count) - 1), value(0, 12), action(0, 9);
  for (int step = 0; step < 20000; ++step) {
    const size_t i = static_cast<size_t>(which(rng));
    const int a = action(rng), v = value(rng);
    if (a < 5) {
      lists.Add(i, v);
      plain[i].push_back(v);
    } else if (a < 9) {
      lists.Remove(i, v);
      if (auto it = std::find(plain[i].begin(), plain[i].end(), v); it != plain[i].end()) plain[i].erase(it);
    } else {
      lists.Clear(i);
      plain[i].clear();
    }
    std::vector<int> expected = plain[i];
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(expected, Items(lists, i)) << "step " << step;
    ASSERT_EQ(expected.size(), lists.Size(i));
  }
}

}  // namespace
