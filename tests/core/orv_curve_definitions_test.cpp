#include <gtest/gtest.h>

#include <vector>

#include "core/orv_curve_definitions.h"

namespace {

TEST(OrvCurveDefinitions, KeepsOneDefinitionPerArcWithEnoughPoints) {
  struct Case {
    int kind;
    int count;
    int stored;
  };
  const Case cases[] = {{kOrvCurveCircle, 1, 0},      {kOrvCurveCircle, 2, 1},      {kOrvCurveArc, 3, 0},
                        {kOrvCurveArc, 4, 1},         {kOrvCurveEllipse, 3, 0},     {kOrvCurveEllipse, 4, 1},
                        {kOrvCurveEllipticArc, 5, 0}, {kOrvCurveEllipticArc, 6, 1}, {kOrvCurveFitted, 2, 1},
                        {kOrvCurveSpline, 7, 1}};
  const std::vector<_FPOINT> points = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind * 100 + c.count);
    OrvCurveDefinitions store;
    EXPECT_EQ(c.stored, store.Set(7, points.data(), c.count, c.kind, 42));
    const OrvCurveDefinition* definition = store.Get(7);
    ASSERT_EQ(c.stored != 0, definition != nullptr);
    if (!definition) continue;
    EXPECT_EQ(c.kind, definition->kind);
    EXPECT_EQ(42, definition->id);
    ASSERT_EQ(static_cast<size_t>(c.count), definition->points.size());
    EXPECT_EQ(c.count - 1, definition->points.back().x);
  }
}

TEST(OrvCurveDefinitions, ALaterDefinitionReplacesTheEarlierOne) {
  OrvCurveDefinitions store;
  const std::vector<_FPOINT> circle = {{5, 5}, {6, 5}};
  const std::vector<_FPOINT> arc = {{0, 0}, {1, 0}, {0, 1}, {0.7, 0.7}};
  ASSERT_EQ(1, store.Set(3, circle.data(), 2, kOrvCurveCircle, 1));
  ASSERT_EQ(1, store.Set(4, circle.data(), 2, kOrvCurveCircle, 1));
  ASSERT_EQ(1, store.Set(3, arc.data(), 4, kOrvCurveArc, 2));
  EXPECT_EQ(2, store.Count());
  EXPECT_EQ(kOrvCurveArc, store.Get(3)->kind);
  EXPECT_EQ(4u, store.Get(3)->points.size());
  // A refused definition leaves the earlier one in place.
  EXPECT_EQ(0, store.Set(4, arc.data(), 1, kOrvCurveArc, 3));
  EXPECT_EQ(kOrvCurveCircle, store.Get(4)->kind);
  EXPECT_EQ(nullptr, store.Get(5));
}

}  // namespace
