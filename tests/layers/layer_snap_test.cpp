// The snap target search as a table of its edge cases: nodes beat vertices,
// the point and line classes, label anchors, curve points, polygon label
// points, midpoints, crossings, extent edges and the object left out.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "layer_test_network.h"
#include "layers/orv_layer.h"

namespace {

// One row holds the layer to build, the arguments of one FindSnapTarget call and the results it
// must give. A row that finds nothing has code 0 and distance 1e30, and its remaining expected
// values are not compared.
struct SnapCase {
  const char* name;
  std::function<void(OrvLayer&)> build;
  uint32_t flags;
  _FPOINT position;
  double radius;
  int ellipse;
  _ITEMID moving;  // layer kOrvSnapMovingTag names the object left out
  int code;
  // These are compared with the kind, background, number and fourth fields of the id that comes
  // back. A kind of 0 is not compared, derived counts only for arcs, and index only for the codes
  // that name a place within an object.
  int kind, derived, number, index;
  _FPOINT target;
  double distance;
};

// The index goes into fourth, the field where a found vertex reports its own index.
// Moving(kOrvKindArc, 2, 1) therefore leaves out vertex 1 of arc 2, the point (-1, 0) of
// NodeAndVertex, and not the whole arc.
_ITEMID Moving(int kind, int number, int index) {
  _ITEMID item;
  item.kind = static_cast<uint8_t>(kind);
  item.layer = kOrvSnapMovingTag;
  item.number = static_cast<uint32_t>(number);
  item.fourth = static_cast<uint32_t>(index);
  return item;
}

// A node at (1, 0) and an interior vertex at (-1, 0), both 1 from the origin.
void NodeAndVertex(OrvLayer& layer) {
  SetPlaneTolerance(layer, 1e-9);
  AddLine(layer, {{1, 0}, {5, 5}});
  AddLine(layer, {{-5, -5}, {-1, 0}, {-5, 5}});
  // The arc ends become nodes here, and the rows count on (1, 0), the first end of the first arc,
  // being node 1.
  layer.RebuildNodes(0, nullptr);
}

// A segment 0.4 from the origin and an interior vertex at distance 1.
void SegmentAndVertex(OrvLayer& layer) {
  SetPlaneTolerance(layer, 1e-9);
  AddLine(layer, {{-3, 0.4}, {3, 0.4}});
  // The vertex (0, -1) is 0.9 away on both axes from the ellipse row's position (0.9, -0.1). That
  // is inside the box of half-width 1, but the distance of 1.27 puts it outside the circle.
  AddLine(layer, {{-5, -5}, {0, -1}, {5, -5}});
  layer.RebuildNodes(0, nullptr);
}

// The diagonals share no vertex at (0, 0), so the target has to be computed from the two segments.
// Seen from (0.8, 0) it is 0.8 away, beyond the radius of 0.5: the row without the ellipse still
// expects it, the row with the ellipse does not.
void CrossingArcs(OrvLayer& layer) {
  SetPlaneTolerance(layer, 1e-9);
  AddLine(layer, {{-5, -5}, {5, 5}});
  AddLine(layer, {{-5, 5}, {5, -5}});
  layer.RebuildNodes(0, nullptr);
}

// One arc along y = 2 serves three rows: its label anchor at (0.5, 2), its curve points and its
// midpoint at (0, 2). Their expected background is 1, where a plain vertex has 0.
void AnchoredArc(OrvLayer& layer) {
  SetPlaneTolerance(layer, 1e-9);
  const int a = AddLine(layer, {{-5, 2}, {5, 2}});
  OrvArcRecord* arc = layer.GetArc(a, 0);
  arc->CP[0] = 0.5;
  arc->CP[1] = 2;
  arc->CP[2] = 1;
  // From (0, 2.5) the first point is about 0.36 away and the second more than 3, outside the
  // radius of 1, so the row expects index 0.
  const _FPOINT curve[] = {{0.2, 2.2}, {3, 3}};
  layer.GetColorMap()->Set(a, curve, 2, kOrvCurveCircle, 0);
}

// The label point (5, 5) lies in the left square but outside its island. A search with
// kSnapPolygonLabel is expected to answer the code kSnapMidpoint, so the kind in the returned id
// is what tells the label from an arc's midpoint.
void LabelledSquares(OrvLayer& layer) {
  BuildTwoSquares(layer);
  OrvPolygonRecord* polygon = layer.GetPolygon(1, 0);
  polygon->CP[0] = 5;
  polygon->CP[1] = 5;
  polygon->CP[2] = 1;
}

// With no objects in the layer, the target can come only from the extent. The edge between corners
// 1 and 2 runs along y = 100, which is 0.5 from (50, 99.5).
void ExtentOnly(OrvLayer& layer) {
  SetPlaneTolerance(layer, 1e-9);
  const double corners[4][2] = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
  for (int i = 0; i < 4; ++i) {
    layer.Block().RectQP[i].x = corners[i][0];
    layer.Block().RectQP[i].y = corners[i][1];
  }
}

// Used for both radii, about 3.54 each, this gives them a combined length of 5. The vertex at
// distance 1 is under a third of either figure (1.18 or 1.67) and beats the segment at 0.4; with
// radii of 1 it is over a third (0.33 or 0.47) and loses.
const double kHalf5 = 5 / std::sqrt(2.0);

TEST(OrvLayerSnap, TargetsFollowTheirRules) {
  const _ITEMID none;
  const SnapCase cases[] = {
      {"a node beats a vertex at the same distance", NodeAndVertex, kSnapNode | kSnapVertex, {0, 0}, 2, 0, none,
       kSnapNode, kOrvKindNode, 0, 1, 0, {1, 0}, 1},
      {"the node left out gives way to the vertex", NodeAndVertex, kSnapNode | kSnapVertex, {0, 0}, 2, 0,
       Moving(kOrvKindNode, 1, 0), kSnapVertex, kOrvKindArc, 0, 2, 1, {-1, 0}, 1},
      {"the vertex left out gives way to nothing", NodeAndVertex, kSnapVertex, {0, 0}, 2, 0,
       Moving(kOrvKindArc, 2, 1), 0, 0, 0, 0, 0, {}, 1e30},
      {"end vertices are nodes, not vertices", NodeAndVertex, kSnapVertex, {1, 0.1}, 0.5, 0, none, 0, 0, 0, 0, 0, {},
       1e30},
      {"a vertex under R / 3 beats a nearer segment point", SegmentAndVertex, kSnapVertex | kSnapSegment, {0, 0},
       kHalf5, 0, none, kSnapVertex, kOrvKindArc, 0, 2, 1, {0, -1}, 1},
      {"a segment point wins when the vertex is far", SegmentAndVertex, kSnapVertex | kSnapSegment, {0, 0}, 1, 0,
       none, kSnapSegment, kOrvKindArc, 0, 1, 0, {0, 0.4}, 0.4},
      {"the ellipse leaves the vertex in the corner out", SegmentAndVertex, kSnapVertex, {0.9, -0.1}, 1, 1, none, 0,
       0, 0, 0, 0, {}, 1e30},
      {"a label anchor", AnchoredArc, kSnapLabelAnchor, {0, 1.5}, 1, 0, none, kSnapLabelAnchor, kOrvKindArc, 1, 1, 0,
       {0.5, 2}, std::hypot(0.5, 0.5)},
      {"a curve point", AnchoredArc, kSnapCurvePoint, {0, 2.5}, 1, 0, none, kSnapCurvePoint, kOrvKindArc, 1, 1, 0,
       {0.2, 2.2}, std::hypot(0.2, 0.3)},
      {"a segment midpoint", AnchoredArc, kSnapMidpoint, {0.2, 2.3}, 1, 0, none, kSnapMidpoint, kOrvKindArc, 1, 1, 0,
       {0, 2}, std::hypot(0.2, 0.3)},
      {"a polygon label point", LabelledSquares, kSnapPolygonLabel, {5.3, 5}, 1, 0, none, kSnapMidpoint,
       kOrvKindPolygon, 0, 1, 0, {5, 5}, 0.3},
      {"a crossing outside the rectangle without the ellipse", CrossingArcs, kSnapCrossing, {0.8, 0}, 0.5, 0, none,
       kSnapCrossing, kOrvKindArc, 0, 1, 0, {0, 0}, 0.8},
      {"a crossing outside the ellipse", CrossingArcs, kSnapCrossing, {0.8, 0}, 0.5, 1, none, 0, 0, 0, 0, 0, {}, 1e30},
      {"an extent edge", ExtentOnly, kSnapExtentEdge, {50, 99.5}, 1, 0, none, kSnapExtentEdge, 0, 0, 0, 1, {50, 100},
       0.5},
      {"nothing near", NodeAndVertex, kSnapNode | kSnapVertex | kSnapSegment, {50, 50}, 1, 1, none, 0, 0, 0, 0, 0, {},
       1e30},
  };
  for (const SnapCase& c : cases) {
    SCOPED_TRACE(c.name);
    OrvLayer layer;
    c.build(layer);
    // The starting values are ones no row expects, so an output that the search leaves unwritten
    // fails the checks below, also when nothing is found.
    _FPOINT target(7, 7, 7);
    double distance = -1;
    // The id works both ways: it goes in naming the object to leave out and comes back naming the
    // one found, so each row needs a fresh copy.
    _ITEMID info = c.moving;
    const int code = layer.FindSnapTarget(c.flags, c.position, c.radius, c.radius, c.ellipse, &target, &distance,
                                          &info, 0);
    EXPECT_EQ(c.code, code);
    EXPECT_NEAR(c.distance, distance, 1e-12);
    EXPECT_EQ(0, target.z);
    if (code == 0) continue;
    EXPECT_NEAR(c.target.x, target.x, 1e-12);
    EXPECT_NEAR(c.target.y, target.y, 1e-12);
    if (c.kind != 0) EXPECT_EQ(c.kind, info.kind);
    // An extent edge belongs to no object, so there is no number or layer to compare.
    if (code != kSnapExtentEdge) {
      EXPECT_EQ(c.number, static_cast<int>(info.number));
      EXPECT_EQ(static_cast<uint32_t>(layer.GetObjectId()), info.layer);
    }
    if (code == kSnapVertex || code == kSnapMidpoint || code == kSnapLabelAnchor || code == kSnapCurvePoint) {
      EXPECT_EQ(c.index, static_cast<int>(info.fourth));
      if (info.kind == kOrvKindArc) EXPECT_EQ(c.derived, info.background);
    }
  }
}

// The two searches differ only in kSnapKeepZ. The first must set z to 0, so the 12.5 after the
// second cannot be left over from an earlier call. Both pass null for the distance and the id,
// which the search has to accept.
TEST(OrvLayerSnap, TheTargetKeepsItsHeightOnlyWhenAsked) {
  OrvLayer layer;
  SetPlaneTolerance(layer, 1e-9);
  const _FPOINT p(1, 1, 12.5);
  layer.AddPoint(1, &p, 0);
  _FPOINT target;
  EXPECT_EQ(static_cast<int>(kSnapPoint), layer.FindSnapTarget(kSnapPoint, {1.2, 1}, 1, 1, 1, &target, nullptr, nullptr, 0));
  EXPECT_EQ(0, target.z);
  EXPECT_EQ(static_cast<int>(kSnapPoint),
            layer.FindSnapTarget(kSnapPoint | kSnapKeepZ, {1.2, 1}, 1, 1, 1, &target, nullptr, nullptr, 0));
  EXPECT_EQ(12.5, target.z);
}

}  // namespace
