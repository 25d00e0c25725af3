#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "layer_test_network.h"
#include "layers/orv_layer.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<_FPOINT> Vertices(const OrvLayer& layer, int a) {
  const OrvArcRecord* arc = layer.GetArc(a, 0);
  std::vector<_FPOINT> points;
  for (int i = 0; arc && i < arc->PointCount; ++i)
    points.emplace_back(arc->AP[3 * i], arc->AP[3 * i + 1], arc->AP[3 * i + 2]);
  return points;
}

// A line along x from 0 to 10 whose vertices wobble by +-0.01 in y, with one
// vertex per unit; its ends off the axis so that a simplification that moves
// ends would show.
std::vector<_FPOINT> Wobble() {
  std::vector<_FPOINT> points;
  for (int i = 0; i <= 10; ++i) points.emplace_back(i, (i % 2 ? 0.01 : -0.01) + (i == 0 ? 0.003 : 0), i);
  return points;
}

struct ShapeCase {
  std::string name;
  std::vector<_FPOINT> points;
  int type;
  double tolerance;
  double angle;
  int changed;
  std::vector<_FPOINT> expected;  // empty: not checked beyond the ends
};

TEST(OrvLayerArcShape, ThinsByEachMethod) {
  const std::vector<_FPOINT> wobble = Wobble();
  // A path with a short step at x = 5 and a spike of short segments at x = 8.
  const std::vector<_FPOINT> shortSegments = {{0, 0}, {5, 0}, {5.05, 0}, {8, 0}, {8.02, 0.08}, {8.04, 0}, {12, 0}};
  // A hairpin whose turn (at x = 5) starts a short segment.
  const std::vector<_FPOINT> hairpin = {{0, 0}, {5, 0}, {4.95, 0.02}, {0, 0.04}};
  const std::vector<_FPOINT> straight = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {5, 2}};
  const ShapeCase cases[] = {
      {"sector", wobble, 0, 0.05, 0, 1, {wobble.front(), wobble.back()}},
      {"corridor", wobble, 1, 0.05, 0, 1, {wobble.front(), wobble.back()}},
      {"corridor then sector", wobble, 2, 0.05, 0, 1, {wobble.front(), wobble.back()}},
      {"douglas-peucker", wobble, 4, 0.05, 0, 1, {wobble.front(), wobble.back()}},
      {"a tolerance below the wobble keeps every vertex", wobble, 4, 0.001, 0, 0, {}},
      {"short segments without an angle", shortSegments, 3, 0.1, 0, 1, {{0, 0}, {5.05, 0}, {8.04, 0}, {12, 0}}},
      {"a hairpin turn without an angle", hairpin, 3, 0.1, 0, 1, {{0, 0}, {4.95, 0.02}, {0, 0.04}}},
      {"a hairpin turn sharper than the angle stays", hairpin, 3, 0.1, 0.5, 0, {}},
      {"an angle of pi or more counts as none", hairpin, 3, 0.1, 4, 1, {{0, 0}, {4.95, 0.02}, {0, 0.04}}},
      {"straight angle removes only straight vertices", straight, 6, 1, kPi, 1, {{0, 0}, {2, 0}, {2, 2}, {5, 2}}},
      {"angle 0 removes every interior vertex", straight, 6, 1, 0, 1, {{0, 0}, {5, 2}}},
      {"an unknown type changes nothing", wobble, 9, 0.05, 0, 0, {}},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    OrvLayer layer;
    SetPlaneTolerance(layer, 1e-9);
    const int a = layer.AddArc(c.points.data(), static_cast<int>(c.points.size()), 0, 0);
    ASSERT_EQ(1, a);
    EXPECT_EQ(c.changed, layer.ProcessArcShape(a, c.type, c.tolerance, c.angle, 0));
    const std::vector<_FPOINT> after = Vertices(layer, a);
    if (!c.changed) {
      EXPECT_EQ(c.points.size(), after.size());
      continue;
    }
    ASSERT_GE(after.size(), 2u);
    EXPECT_LT(after.size(), c.points.size());
    // The ends stay exactly where they were: they are the arc's nodes.
    EXPECT_EQ(c.points.front().x, after.front().x);
    EXPECT_EQ(c.points.front().y, after.front().y);
    EXPECT_EQ(c.points.back().x, after.back().x);
    EXPECT_EQ(c.points.back().y, after.back().y);
    if (c.expected.size() > 2) {
      ASSERT_EQ(c.expected.size(), after.size());
      for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(c.expected[i].x, after[i].x) << i;
        EXPECT_EQ(c.expected[i].y, after[i].y) << i;
      }
    } else if (c.expected.size() == 2) {
      EXPECT_EQ(2u, after.size());
    }
    // The arc's bounds follow its new vertices.
    const OrvArcRecord* arc = layer.GetArc(a, 0);
    double maxY = after.front().y;
    for (const _FPOINT& p : after) maxY = std::max(maxY, p.y);
    EXPECT_EQ(maxY, arc->Bounds[3]);
  }
}

TEST(OrvLayerArcShape, RefusesWhatItCannotThin) {
  OrvLayer layer;
  SetPlaneTolerance(layer, 1e-9);
  const std::vector<_FPOINT> wobble = Wobble();
  const int a = layer.AddArc(wobble.data(), static_cast<int>(wobble.size()), 0, 0);
  const int two = AddLine(layer, {{0, 0}, {0.001, 0}});
  // A closed ring that any coarse simplification would collapse to its node.
  const int ring = AddLine(layer, {{0, 0}, {0.01, 0}, {0.01, 0.01}, {0, 0}});
  for (int type : {0, 1, 2, 3, 4, 6}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(0, layer.ProcessArcShape(a, type, 0.0, 0, 0));      // no tolerance
    EXPECT_EQ(0, layer.ProcessArcShape(two, type, 10.0, 0, 0));   // two vertices
    EXPECT_EQ(0, layer.ProcessArcShape(99, type, 10.0, 0, 0));    // no such arc
    EXPECT_EQ(0, layer.ProcessArcShape(-1, type, 10.0, 0, 0));
  }
  for (int type : {0, 1, 2, 4}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(0, layer.ProcessArcShape(ring, type, 1.0, 0, 0));
    EXPECT_EQ(4, layer.GetArc(ring, 0)->PointCount);
  }
  EXPECT_EQ(static_cast<int>(wobble.size()), layer.GetArc(a, 0)->PointCount);
}

TEST(OrvLayerArcShape, ProcessArcShapeDefaultIsTheCallWithAngleZero) {
  OrvLayer layer;
  SetPlaneTolerance(layer, 1e-9);
  const int a = AddLine(layer, {{0, 0}, {1, 0}, {2, 0}, {2, 3}});
  EXPECT_EQ(1, layer.ProcessArcShapeDefault(a, 6, 1, 0));  // angle 0: every interior vertex goes
  EXPECT_EQ(2, layer.GetArc(a, 0)->PointCount);
}

TEST(OrvVertexAngle, MeasuresTheCornerBetweenTheNeighbours) {
  struct Case {
    _FPOINT p0, p1, p2;
    uint32_t flags;
    double expected;
  };
  const Case cases[] = {
      {{1, 0}, {0, 0}, {0, 1}, 0, kPi / 2},
      {{-1, 0}, {0, 0}, {1, 0}, 0, kPi},
      {{1, 0}, {0, 0}, {1, 1}, 0, kPi / 4},
      {{1, 0}, {0, 0}, {0, -1}, 0, kPi / 2},       // folded into 0..pi
      {{1, 0}, {0, 0}, {0, -1}, 2, 3 * kPi / 2},   // signed difference of directions
      {{0, 1}, {0, 0}, {1, 0}, 2, -kPi / 2},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.expected, OrvVertexAngle(c.p0, c.p1, c.p2, c.flags), 1e-12);
}

TEST(OrvVertexAngle, LongitudeAndLatitudeAreMeasuredOnTheGround) {
  // East and north-east of a corner at 35 N: on the ground the second
  // direction is steeper than 45 degrees, a degree of longitude being
  // shorter than one of latitude there. Expected from the GRS 80 radii.
  const double lat = 35 * kPi / 180, d = 0.001;
  const double a = 6378137.0, f = 1 / 298.257222101, e2 = f * (2 - f);
  const double w = std::sqrt(1 - e2 * std::sin(lat) * std::sin(lat));
  const double meridian = a * (1 - e2) / (w * w * w), normal = a / w;
  const double expected = std::atan2(meridian * d, normal * std::cos(lat) * d);
  const _FPOINT p0(139 + d, 35), p1(139, 35), p2(139 + d, 35 + d);
  EXPECT_NEAR(kPi / 4, OrvVertexAngle(p0, p1, p2, 0), 1e-9);
  EXPECT_NEAR(expected, OrvVertexAngle(p0, p1, p2, 1), 1e-4);
}

}  // namespace
