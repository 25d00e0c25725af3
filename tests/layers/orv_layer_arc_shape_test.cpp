#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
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

TEST(OrvLayerArcShape, AnArcBehindDeletedArcsIsThinned) {
  OrvLayer layer;
  SetPlaneTolerance(layer, 1e-9);
  const std::vector<_FPOINT> wobble = Wobble();
  const int first = AddLine(layer, {{50, 50}, {60, 50}});
  const int second = AddLine(layer, {{50, 60}, {60, 60}});
  const int last = layer.AddArc(wobble.data(), static_cast<int>(wobble.size()), 0, 0);
  ASSERT_EQ(3, last);
  layer.DeleteArc(first);
  layer.DeleteArc(second);
  EXPECT_EQ(1, layer.ProcessArcShape(last, 4, 0.05, 0, 0));
  EXPECT_EQ(2, layer.GetArc(last, 0)->PointCount);
  EXPECT_EQ(0, layer.ProcessArcShape(first, 4, 0.05, 0, 0));  // deleted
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

namespace {

int ValidNodeCount(const OrvLayer& layer) {
  int count = 0;
  for (int n = 1; n <= layer.GetCount(kOrvKindNode, 1); ++n)
    if (const OrvNodeRecord* node = layer.GetNode(n, 0); node && node->Valid == 1) ++count;
  return count;
}

TEST(OrvLayerArcShape, ACollapsingArcIsDeletedAndItsEndNodesMerged) {
  // Arc 2 is a short link of three vertices between two long arcs.
  OrvLayer layer;
  SetPlaneTolerance(layer, 1e-9);
  AddLine(layer, {{0, 0}, {10, 0}});
  AddLine(layer, {{10, 0}, {10.004, 0.003}, {10.008, 0}});
  AddLine(layer, {{10.008, 0}, {20, 0}});
  layer.RebuildNodes(0, nullptr);
  ASSERT_EQ(4, ValidNodeCount(layer));
  const int start = layer.GetArc(2, 0)->N1;
  // Type 3 keeps two points of it, type 5 lets it go.
  {
    OrvLayer copy;
    SetPlaneTolerance(copy, 1e-9);
    const int a = AddLine(copy, {{10, 0}, {10.004, 0.003}, {10.008, 0}});
    EXPECT_EQ(1, copy.ProcessArcShape(a, 3, 0.1, 0, 0));
    EXPECT_EQ(2, copy.GetArc(a, 0)->PointCount);
  }
  EXPECT_EQ(1, layer.ProcessArcShape(2, 5, 0.1, 0, 0));
  EXPECT_EQ(nullptr, layer.GetArc(2, 0));
  EXPECT_EQ(3, ValidNodeCount(layer));
  // Arc 3 now starts on the start node of the deleted arc.
  const OrvArcRecord* third = layer.GetArc(3, 0);
  ASSERT_TRUE(third);
  EXPECT_EQ(start, third->N1);
  EXPECT_EQ(10, third->AP[0]);
  EXPECT_EQ(start, layer.GetArc(1, 0)->N2);
}

TEST(OrvLayerArcShape, ACollapsingLoneArcGoesWithoutAMerge) {
  struct Case {
    const char* name;
    std::vector<_FPOINT> points;
    double tolerance;
    int changed;
  } cases[] = {
      {"two vertices shorter than the tolerance", {{0, 0}, {0.001, 0}}, 0.01, 1},
      {"two vertices longer than the tolerance", {{0, 0}, {1, 0}}, 0.01, 0},
      {"a short arc with a sharp corner but angle 0", {{0, 0}, {0.001, 0}, {0, 0.001}}, 0.01, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OrvLayer layer;
    SetPlaneTolerance(layer, 1e-9);
    const int a = layer.AddArc(c.points.data(), static_cast<int>(c.points.size()), 0, 0);
    EXPECT_EQ(c.changed, layer.ProcessArcShape(a, 5, c.tolerance, 0, 0));
    EXPECT_EQ(c.changed == 0, layer.GetArc(a, 0) != nullptr);
    EXPECT_EQ(c.changed ? 0 : 2, ValidNodeCount(layer));
  }
}

// Five vertices of a zigzag along x.
std::vector<_FPOINT> Zigzag() { return {{0, 0}, {10, 6}, {20, 0}, {30, 6}, {40, 0}}; }

TEST(OrvLayerArcShape, SmoothingMakesACurveAndKeepsTheFormerVerticesAsItsDefinition) {
  for (int smoothing : {1, 2, 7}) {
    SCOPED_TRACE(smoothing);
    OrvLayer layer;
    SetPlaneTolerance(layer, 1e-9);
    const std::vector<_FPOINT> zigzag = Zigzag();
    const int a = layer.AddArc(zigzag.data(), 5, 0, 0);
    // A tolerance far below the curve's bends: the curve's own points stay.
    ASSERT_EQ(1, layer.ProcessArcShape(a, 1, 0.001, 0, smoothing));
    const std::vector<_FPOINT> after = Vertices(layer, a);
    EXPECT_GT(after.size(), 20u);
    EXPECT_EQ(0, after.front().x);
    EXPECT_EQ(40, after.back().x);
    EXPECT_EQ(0, after.back().y);
    // A curve through the knots overshoots the zigzag's peaks.
    double highest = 0;
    for (const _FPOINT& p : after) highest = std::max(highest, p.y);
    EXPECT_GT(highest, 6.0);
    const OrvArcCurve* curve = layer.GetColorMap()->FindCurrent(a, static_cast<uint32_t>(layer.GetArc(a, 0)->TM));
    ASSERT_NE(nullptr, curve);
    EXPECT_EQ(smoothing == 2 ? kOrvCurveSpline : kOrvCurveFitted, curve->kind);
    ASSERT_EQ(5u, curve->points.size());
    for (size_t i = 0; i < zigzag.size(); ++i) EXPECT_EQ(zigzag[i].y, curve->points[i].y) << i;
  }
}

TEST(OrvLayerArcShape, SmoothingNeedsMoreThanThreeVertices) {
  OrvLayer layer;
  SetPlaneTolerance(layer, 1e-9);
  const int a = AddLine(layer, {{0, 0}, {10, 6}, {20, 0}});
  EXPECT_EQ(0, layer.ProcessArcShape(a, 1, 0.001, 0, 1));
  EXPECT_EQ(3, layer.GetArc(a, 0)->PointCount);
  EXPECT_EQ(0, layer.GetColorMap()->GetCount());
  // Four vertices of which only three differ: the spline cannot be set up,
  // so the arc's own vertices are thinned and no curve is kept.
  const int b = AddLine(layer, {{0, 0}, {10, 6}, {10, 6}, {20, 0}});
  EXPECT_EQ(1, layer.ProcessArcShape(b, 1, 0.001, 0, 1));
  EXPECT_EQ(3, layer.GetArc(b, 0)->PointCount);
  EXPECT_EQ(nullptr, layer.GetColorMap()->Find(b));
}

TEST(OrvLayerArcShape, RingSmoothingOfAClosedArcEndsOnItsNode) {
  OrvLayer layer;
  SetPlaneTolerance(layer, 1e-9);
  const int a = AddLine(layer, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
  ASSERT_EQ(1, layer.ProcessArcShape(a, 3, 0.001, 0, 2));
  const std::vector<_FPOINT> after = Vertices(layer, a);
  EXPECT_EQ(4u * 20 + 1, after.size());
  EXPECT_EQ(0, after.front().x);
  EXPECT_EQ(0, after.back().x);
  EXPECT_EQ(0, after.back().y);
  EXPECT_LT(after[10].y, 0);  // bulging out below the bottom side
}

}  // namespace

namespace {

// Whether two vertex lists hold the same coordinates bit for bit.
bool SameBits(const std::vector<_FPOINT>& a, const std::vector<_FPOINT>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const double one[3] = {a[i].x, a[i].y, a[i].z}, other[3] = {b[i].x, b[i].y, b[i].z};
    if (std::memcmp(one, other, sizeof one) != 0) return false;
  }
  return true;
}

// The vertex lists AddArc makes lie in blocks of the layer. An arc thinned
// while its list is the last one taken places the new vertices in that
// room; an arc added before it gets a list of its own. Either way the
// vertices are those of the same arc thinned in a layer of its own, and no
// other arc's vertices change.
TEST(OrvLayerArcShape, AThinnedAddedArcKeepsItsVerticesWhereverItsListLies) {
  const std::vector<_FPOINT> wobble = Wobble();
  OrvLayer alone;
  SetPlaneTolerance(alone, 1e-9);
  const int only = alone.AddArc(wobble.data(), static_cast<int>(wobble.size()), 0, 0);
  ASSERT_EQ(1, alone.ProcessArcShape(only, 4, 0.05, 0, 0));
  const std::vector<_FPOINT> expected = Vertices(alone, only);
  ASSERT_LT(expected.size(), wobble.size());

  OrvLayer layer;
  SetPlaneTolerance(layer, 1e-9);
  const int before = AddLine(layer, {{50, 50}, {60, 50}, {70, 55}});
  const int earlier = layer.AddArc(wobble.data(), static_cast<int>(wobble.size()), 0, 0);
  const int last = layer.AddArc(wobble.data(), static_cast<int>(wobble.size()), 0, 0);
  for (int a : {before, earlier, last}) EXPECT_TRUE(layer.IsInSharedVertexBlock(layer.GetArc(a, 0)->AP)) << a;
  const double* lastList = layer.GetArc(last, 0)->AP;
  ASSERT_EQ(1, layer.ProcessArcShape(last, 4, 0.05, 0, 0));
  EXPECT_EQ(lastList, layer.GetArc(last, 0)->AP);
  EXPECT_TRUE(SameBits(expected, Vertices(layer, last)));
  ASSERT_EQ(1, layer.ProcessArcShape(earlier, 4, 0.05, 0, 0));
  EXPECT_FALSE(layer.IsInSharedVertexBlock(layer.GetArc(earlier, 0)->AP));
  EXPECT_TRUE(SameBits(expected, Vertices(layer, earlier)));
  EXPECT_TRUE(SameBits({{50, 50}, {60, 50}, {70, 55}}, Vertices(layer, before)));
  // The next arc's list follows the thinned one.
  const int next = AddLine(layer, {{0, 5}, {1, 5}});
  EXPECT_EQ(lastList + 3 * expected.size(), layer.GetArc(next, 0)->AP);
  EXPECT_TRUE(SameBits(expected, Vertices(layer, last)));
  layer.ClearArcs();
  EXPECT_EQ(0, layer.GetCount(kOrvKindArc, 1));
}

}  // namespace

namespace {

// Resizing the vertex list AddArc took last copies it into an allocation of
// its own and leaves its room to the next arc's list; a list taken before
// it keeps its room. The vertices stay those of the arc.
TEST(OrvLayerArcShape, AResizedLastAddedListLeavesItsRoomToTheNextArc) {
  OrvLayer layer;
  SetPlaneTolerance(layer, 1e-9);
  const int first = AddLine(layer, {{0, 0}, {1, 0}, {2, 1}});
  const int second = AddLine(layer, {{5, 0}, {6, 0}, {7, 1}});
  OrvArcRecord* earlier = layer.GetArc(first, 0);
  OrvArcRecord* last = layer.GetArc(second, 0);
  const size_t bytes = 3 * 3 * sizeof(double);
  double* const firstRoom = earlier->AP;
  double* const lastRoom = last->AP;
  EXPECT_EQ(firstRoom + 9, lastRoom);
  earlier->AP = static_cast<double*>(layer.ReallocVertexBuffer(earlier->AP, bytes, bytes));
  last->AP = static_cast<double*>(layer.ReallocVertexBuffer(last->AP, bytes, bytes));
  for (const OrvArcRecord* arc : {earlier, last}) EXPECT_FALSE(layer.IsInSharedVertexBlock(arc->AP));
  EXPECT_TRUE(SameBits({{0, 0}, {1, 0}, {2, 1}}, Vertices(layer, first)));
  EXPECT_TRUE(SameBits({{5, 0}, {6, 0}, {7, 1}}, Vertices(layer, second)));
  const int next = AddLine(layer, {{9, 9}, {10, 9}});
  EXPECT_EQ(lastRoom, layer.GetArc(next, 0)->AP);
  EXPECT_TRUE(SameBits({{9, 9}, {10, 9}}, Vertices(layer, next)));
}

}  // namespace
