/*
 * Checks pattern search through QyRegExpression and the plain functions beneath it. Match reports
 * a hit to OnMatch, whose answer decides whether the search goes on; the base class keeps the
 * first hit and stops, while the subclass here collects them all.
 */
#include "foundation/qy_reg_expression.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "foundation/qy_text_search.h"

namespace {

// Collects every match instead of stopping at the first.
class AllMatches : public QyRegExpression {
 public:
  int OnMatch(int start, int length) override {
    found.emplace_back(start, length);
    // A non-zero answer continues the search; Match then returns the number of hits.
    return 1;
  }
  std::vector<std::pair<int, int>> found;
};

TEST(QyRegExpressionTest, KeepsTheFirstMatchAndStops) {
  struct Case {
    const char16_t* pattern;
    const char16_t* text;
    int count, start, length;
  } cases[] = {
      {u"[0-9]+", u"No.12 and 345", 1, 3, 2},
      {u"測点", u"第1測点と第2測点", 1, 2, 2},
      {u"x", u"abc", 0, -1, -1},
      {u"b", u"\U0001F600b", 1, 2, 1},  // a surrogate pair counts as two units
      {u"^", u"abc", 1, 0, 0},
  };
  for (const Case& c : cases) {
    QyRegExpression expression;
    ASSERT_EQ(1, expression.SetPattern(c.pattern));
    EXPECT_EQ(c.count, expression.Match(c.text));
    EXPECT_EQ(c.start, expression.MatchStart());
    EXPECT_EQ(c.length, expression.MatchLength());
  }
}

TEST(QyRegExpressionTest, ASubclassThatGoesOnSeesEveryMatch) {
  AllMatches all;
  ASSERT_EQ(1, all.SetPattern(u"a*"));
  EXPECT_EQ(3, all.Match(u"aab"));  // "aa", the empty match before b, the empty one at the end
  EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 2}, {2, 0}, {3, 0}}), all.found);
}

TEST(QyRegExpressionTest, NoPatternOrNoTextMatchesNothing) {
  QyRegExpression expression;
  EXPECT_EQ(0, expression.Match(u"abc"));
  // A pattern that doesn't compile leaves nothing to match, even against its own text.
  EXPECT_EQ(0, expression.SetPattern(u"(unclosed"));
  EXPECT_EQ(0, expression.Match(u"(unclosed"));
  ASSERT_EQ(1, expression.SetPattern(u"a"));
  EXPECT_EQ(0, expression.Match(nullptr));
  int start = 0, length = 0;
  QyRegExp* plain = QyNewRegExp(u"c");
  // The third argument is where the search starts: 4 lies past the end of "abc", and from 3 in
  // "abcc" the c at index 2 is skipped. The reported start still counts from the beginning of the
  // text.
  EXPECT_EQ(0, QyFindRegExp(plain, u"abc", 4, &start, &length));
  EXPECT_EQ(1, QyFindRegExp(plain, u"abcc", 3, &start, &length));
  EXPECT_EQ(3, start);
  QyDeleteRegExp(plain);
}

}  // namespace
