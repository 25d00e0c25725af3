#include <gtest/gtest.h>

#include <ctime>
#include <vector>

#include "core/orv_arc_curve_set.h"

namespace {

TEST(OrvArcCurveSet, KeepsOneCurvePerArcWithEnoughPointsForItsKind) {
  struct Case {
    int kind;
    int count;
    bool stored;
  };
  const Case cases[] = {{kOrvCurveCircle, 1, false},      {kOrvCurveCircle, 2, true},      {kOrvCurveArc, 3, false},
                        {kOrvCurveArc, 4, true},          {kOrvCurveEllipse, 3, false},    {kOrvCurveEllipse, 4, true},
                        {kOrvCurveEllipticArc, 5, false}, {kOrvCurveEllipticArc, 6, true}, {kOrvCurveFitted, 3, false},
                        {kOrvCurveFitted, 4, true},       {kOrvCurveSpline, 7, true},      {kOrvCurveThreePoint, 3, true},
                        {11, 3, true},                    {3, 3, false},                   {5, 7, false},
                        {0, 7, false}};
  const std::vector<_FPOINT> points = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind * 100 + c.count);
    OrvArcCurveSet store;
    EXPECT_EQ(c.stored, store.Set(7, points.data(), c.count, c.kind, 42));
    const OrvArcCurve* curve = store.Find(7);
    ASSERT_EQ(c.stored, curve != nullptr);
    if (!curve) continue;
    EXPECT_TRUE(curve->IsValid());
    EXPECT_EQ(7, curve->arc);
    EXPECT_EQ(c.kind, curve->kind);
    EXPECT_EQ(42u, curve->time);
    ASSERT_EQ(static_cast<size_t>(c.count), curve->points.size());
    EXPECT_EQ(c.count - 1, curve->points.back().x);
  }
}

TEST(OrvArcCurveSet, ALaterCurveReplacesTheEarlierOneAndARefusedOneRemovesIt) {
  OrvArcCurveSet store;
  const std::vector<_FPOINT> circle = {{5, 5}, {6, 5}};
  const std::vector<_FPOINT> arc = {{0, 0}, {1, 0}, {0, 1}, {0.7, 0.7}};
  ASSERT_TRUE(store.Set(3, circle.data(), 2, kOrvCurveCircle, 1));
  ASSERT_TRUE(store.Set(4, circle.data(), 2, kOrvCurveCircle, 1));
  ASSERT_TRUE(store.Set(3, arc.data(), 4, kOrvCurveArc, 2));
  EXPECT_EQ(2, store.Count());
  EXPECT_EQ(kOrvCurveArc, store.Find(3)->kind);
  EXPECT_EQ(4u, store.Find(3)->points.size());
  // One point for a circle is no curve: the arc's earlier curve goes too.
  EXPECT_FALSE(store.Set(4, circle.data(), 1, kOrvCurveCircle, 3));
  EXPECT_EQ(nullptr, store.Find(4));
  EXPECT_EQ(1, store.Count());
  EXPECT_EQ(nullptr, store.Find(5));
  EXPECT_TRUE(store.Remove(3));
  EXPECT_FALSE(store.Remove(3));
}

TEST(OrvArcCurveSet, OnlyACurveNotOlderThanItsArcIsCurrent) {
  OrvArcCurveSet store;
  const std::vector<_FPOINT> circle = {{5, 5}, {6, 5}};
  ASSERT_TRUE(store.Set(1, circle.data(), 2, kOrvCurveCircle, 1000));
  EXPECT_NE(nullptr, store.FindCurrent(1, 999));
  EXPECT_NE(nullptr, store.FindCurrent(1, 1000));
  EXPECT_EQ(nullptr, store.FindCurrent(1, 1001));
  // Time 0 stamps the curve now.
  const uint32_t before = static_cast<uint32_t>(std::time(nullptr));
  ASSERT_TRUE(store.Set(2, circle.data(), 2, kOrvCurveCircle, 0));
  EXPECT_GE(store.Find(2)->time, before);
  EXPECT_LE(store.Find(2)->time, static_cast<uint32_t>(std::time(nullptr)));
}

}  // namespace

namespace {

TEST(OrvArcCurveSet, AnOffsetMovesTheCurveAndStampsIt) {
  OrvArcCurveSet store;
  const std::vector<_FPOINT> circle = {{5, 5, 2}, {6, 5, 2}};
  ASSERT_TRUE(store.Set(1, circle.data(), 2, kOrvCurveCircle, 1000));
  EXPECT_TRUE(store.Offset(1, 10, -20, 2000));
  const OrvArcCurve* curve = store.Find(1);
  EXPECT_EQ(15, curve->points[0].x);
  EXPECT_EQ(-15, curve->points[1].y);
  EXPECT_EQ(2, curve->points[1].z);
  EXPECT_EQ(2000u, curve->time);
  const uint32_t before = static_cast<uint32_t>(std::time(nullptr));
  EXPECT_TRUE(store.Offset(1, 0, 0, 0));
  EXPECT_GE(store.Find(1)->time, before);
  EXPECT_FALSE(store.Offset(2, 1, 1, 0));
}

}  // namespace
