// The hit candidates of a click: the nearest hits within 0.1 % of one
// another, or every hit with repeats on one object merged.
#include <gtest/gtest.h>

#include <vector>

#include "core/orv_hit_list.h"

namespace {

std::vector<double> Distances(const OrvHitList& list) {
  std::vector<double> out;
  for (const OrvHitEntry& e : list.Entries()) out.push_back(e.distance);
  return out;
}

TEST(OrvHitList, TheNearestHitsWithinATenthOfAPercentStay) {
  struct Case {
    std::vector<double> added;
    std::vector<double> kept;
  };
  // The limit is 0.1 % of the distance, 0.005 at 5.0: 5.004 joins, 5.006 is dropped, 4.996 joins
  // without pushing out 5.0, and 4.0 clears both earlier hits. The kept hits stay in the order
  // they were added.
  const Case cases[] = {
      {{5.0, 5.004, 4.0}, {4.0}},
      {{5.0, 5.004}, {5.0, 5.004}},
      {{5.0, 5.006}, {5.0}},
      {{5.0, 4.996}, {5.0, 4.996}},
  };
  for (const Case& c : cases) {
    OrvHitList list;
    int number = 1;
    // Each hit gets its own number, so the rule against adding the same hit twice cannot hide the
    // distance rule.
    for (double d : c.added) list.AddNearest({1, 7, number++}, d, _FPOINT(d, 0), 0);
    EXPECT_EQ(Distances(list), c.kept) << c.added.size();
  }
  OrvHitList list;
  EXPECT_EQ(list.ToleranceX(), 3.0);
  EXPECT_EQ(list.ToleranceY(), 3.0);
  ASSERT_EQ(list.AddNearest({3, 7, 12}, 2.0, _FPOINT(1, 2), 5), 1);
  EXPECT_EQ(list.AddNearest({3, 7, 12}, 2.0, _FPOINT(1, 2), 5), 0);  // the same hit again
  EXPECT_EQ(list.AddNearest({3, 7, 12}, 2.0, _FPOINT(1, 2), 6), 1);  // another tag
  EXPECT_EQ(list.GetCount(), 2);
  // The refused repeat used up no sequence number: the second stored entry has 1.
  EXPECT_EQ(list.Entries()[1].sequence, 1);
}

TEST(OrvHitList, MergingKeepsTheNearerHitOfTheSameObjectInARow) {
  OrvHitList list;
  list.AddOrMerge({1, 7, 4}, 3.0, _FPOINT(3, 0), 0);
  list.AddOrMerge({1, 7, 4}, 2.0, _FPOINT(2, 0), 0);
  // At 2.5 this hit is farther than the stored 2.0, so distance and point both stay those of the
  // second call.
  list.AddOrMerge({1, 7, 4}, 2.5, _FPOINT(2.5, 0), 0);
  ASSERT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list.Entries()[0].distance, 2.0);
  EXPECT_EQ(list.Entries()[0].point.x, 2.0);
  list.AddOrMerge({1, 7, 5}, 1.0, _FPOINT(1, 0), 0);
  // Object 4 is already stored, but object 5 came in between. Merging looks at the last entry, so
  // this becomes a third one.
  list.AddOrMerge({1, 7, 4}, 1.0, _FPOINT(1, 1), 0);
  EXPECT_EQ(list.GetCount(), 3);
}

TEST(OrvHitList, SortingKeepsTheOrderOfEqualDistancesAndGetAtRefusesOutsideIndexes) {
  OrvHitList list;
  list.AddOrMerge({4, 1, 1}, 2.0, _FPOINT(), 0);
  list.AddOrMerge({4, 1, 2}, 1.0, _FPOINT(), 0);
  list.AddOrMerge({4, 1, 3}, 2.0, _FPOINT(), 0);
  list.AddOrMerge({4, 1, 4}, 1.0, _FPOINT(), 0);
  list.Sort();
  std::vector<int> numbers;
  for (int i = 0; i < list.GetCount(); ++i) {
    OrvHitRef ref;
    ASSERT_EQ(list.GetAt(i, &ref, nullptr, nullptr, nullptr), 1);
    numbers.push_back(ref.number);
  }
  // The distances were 2, 1, 2, 1 for numbers 1 to 4, so a stable sort gives 2 and 4, then 1 and
  // 3.
  EXPECT_EQ(numbers, (std::vector<int>{2, 4, 1, 3}));
  double distance = -1;
  EXPECT_EQ(list.GetAt(4, nullptr, &distance, nullptr, nullptr), 0);
  EXPECT_EQ(list.GetAt(-1, nullptr, &distance, nullptr, nullptr), 0);
  // A refused index leaves the outputs untouched.
  EXPECT_EQ(distance, -1);
  int32_t tag = -1;
  _FPOINT point(9, 9);
  ASSERT_EQ(list.GetAt(0, nullptr, &distance, &point, &tag), 1);
  EXPECT_EQ(distance, 1.0);
  EXPECT_EQ(tag, 0);
}

}  // namespace
