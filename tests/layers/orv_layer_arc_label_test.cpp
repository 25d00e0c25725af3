/*
 * Checks where an arc's label sits and which way it runs, on small layers built with AddLine. With
 * no anchor set, the label point is the arc's midpoint. An anchor in the arc record's CP takes its
 * place, and an override array handed to the layer picks the segment or the direction itself.
 * Outputs are often preset to implausible values, so an output left alone can be told from a
 * written one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "foundation/qy_angles.h"
#include "layer_test_network.h"
#include "layers/orv_layer.h"

namespace {

TEST(OrvLayerArcLabelTest, MidpointAndDirectionsOfAStraightArc) {
  struct Case {
    double fromX, toX;
    double directions[3];  // types 1, 2 and the line type
  };
  // Type 3 ignores which way the arc was drawn: the reversed arc gives pi for types 1 and 2 but 0
  // for the line type.
  const Case cases[] = {{0, 10, {0, 0, 0}}, {10, 0, {kQyPi, kQyPi, 0}}};
  for (const Case& c : cases) {
    OrvLayer layer;
    AddLine(layer, {{c.fromX, 0}, {c.toX, 0}});
    const int types[3] = {1, 2, 3};
    for (int t = 0; t < 3; ++t) {
      _FPOINT point;
      int segment = -5;
      double direction = -5;
      EXPECT_EQ(1, layer.GetArcLabelPoint(1, &point, &segment, &direction, types[t]));
      EXPECT_DOUBLE_EQ(5, point.x);
      EXPECT_DOUBLE_EQ(0, point.y);
      EXPECT_EQ(0, segment);
      EXPECT_NEAR(c.directions[t], direction, 1e-12) << c.fromX << " type " << types[t];
      double only = -5;
      EXPECT_EQ(1, layer.GetArcLabelDirection(1, &only, types[t]));
      EXPECT_NEAR(c.directions[t], only, 1e-12);
    }
  }
}

// Length is measured in plan: 2 + 6 = 8, so the middle lies 4 along, 2 into the second segment.
// Counting z would put y near 2.29. The segment index counts from 0, and z is interpolated.
TEST(OrvLayerArcLabelTest, MidpointFollowsTheLength) {
  OrvLayer layer;
  AddLine(layer, {{0, 0, 0}, {2, 0, 0}, {2, 6, 6}});
  _FPOINT point;
  int segment = -1;
  EXPECT_EQ(1, layer.GetArcMidpoint(1, &point, &segment, nullptr, 1));
  EXPECT_EQ(1, segment);
  EXPECT_DOUBLE_EQ(2, point.x);
  EXPECT_DOUBLE_EQ(2, point.y);
  EXPECT_DOUBLE_EQ(2, point.z);
}

// GetArcMidpoint fails here yet still fills point and segment, while GetArcLabelPoint fails
// without touching segment.
TEST(OrvLayerArcLabelTest, ZeroLengthArcHasNoMidpoint) {
  OrvLayer layer;
  AddLine(layer, {{3, 4, 5}, {3, 4, 5}});
  _FPOINT point;
  int segment = -1;
  EXPECT_EQ(0, layer.GetArcMidpoint(1, &point, &segment, nullptr, 1));
  EXPECT_EQ(0, segment);
  EXPECT_EQ(5, point.z);
  segment = 77;
  EXPECT_EQ(0, layer.GetArcLabelPoint(1, &point, &segment, nullptr, 1));
  EXPECT_EQ(77, segment);
  EXPECT_EQ(0, layer.GetArcLabelPoint(9, &point, &segment, nullptr, 1));
}

TEST(OrvLayerArcLabelTest, AnchorBeyondTheArcEnd) {
  OrvLayer layer;
  AddLine(layer, {{0, 0}, {10, 0}});
  OrvArcRecord* arc = layer.GetArc(1, 0);
  // CP[0] and CP[1] hold the anchor's position; a nonzero CP[2] marks it as set.
  arc->CP[0] = 12;
  arc->CP[1] = 1;
  arc->CP[2] = 1;
  _FPOINT point;
  int segment = 5;
  double direction = 99;
  EXPECT_EQ(1, layer.GetArcLabelPoint(1, &point, &segment, &direction, 1));
  EXPECT_EQ(12, point.x);
  EXPECT_EQ(-1, segment);
  EXPECT_EQ(99, direction);
  EXPECT_EQ(0, layer.RefreshArcLabelAnchor(1));
  EXPECT_EQ(0, arc->CP[2]);
  EXPECT_EQ(0, layer.RefreshArcLabelAnchor(1));
}

// The anchor must lie closer to the arc than the diagonal of its box: the
// squared distance is compared with the squared diagonal (2 here, so 4).
TEST(OrvLayerArcLabelTest, AnchorDistanceIsComparedWithTheSquaredDiagonal) {
  struct Case {
    double anchorY;
    int snapped;
  };
  // 1.5 squared is 2.25, which passes against 4 but would fail against the plain diagonal 2; 2.1
  // squared is 4.41 and fails.
  const Case cases[] = {{1.5, 1}, {1.9, 1}, {2.1, 0}};
  for (const Case& c : cases) {
    OrvLayer layer;
    AddLine(layer, {{0, 0}, {2, 0}});
    EXPECT_EQ(c.snapped, layer.SnapArcLabelAnchor(1, _FPOINT(1, c.anchorY))) << c.anchorY;
    const OrvArcRecord* arc = layer.GetArc(1, 0);
    EXPECT_EQ(c.snapped, arc->CP[2]);
    if (c.snapped) {
      EXPECT_EQ(1, arc->CP[0]);
      EXPECT_EQ(0, arc->CP[1]);
      // FindArcLabelSegment counts segments from 1, unlike the index from GetArcLabelPoint.
      EXPECT_EQ(1, layer.FindArcLabelSegment(arc));
    }
  }
}

TEST(OrvLayerArcLabelTest, NearestSegmentWinsAndTiesKeepTheEarlier) {
  OrvLayer layer;
  AddLine(layer, {{0, 0}, {10, 0}, {10, 10}});
  // (9, 3) is 3 away from the first segment and 1 from the second, so it lands on (10, 3).
  EXPECT_EQ(1, layer.SnapArcLabelAnchor(1, _FPOINT(9, 3)));
  EXPECT_EQ(10, layer.GetArc(1, 0)->CP[0]);
  EXPECT_EQ(3, layer.GetArc(1, 0)->CP[1]);
  EXPECT_EQ(2, layer.FindArcLabelSegment(layer.GetArc(1, 0)));
  EXPECT_EQ(1, layer.SnapArcLabelAnchor(1, _FPOINT(10, 0)));
  EXPECT_EQ(1, layer.FindArcLabelSegment(layer.GetArc(1, 0)));
  double direction = -1;
  EXPECT_EQ(1, layer.GetArcLabelDirection(1, &direction, 1));
  EXPECT_DOUBLE_EQ(0, direction);
}

TEST(OrvLayerArcLabelTest, OverrideForms) {
  OrvLayer layer;
  AddLine(layer, {{0, 0}, {10, 0}, {10, 10}});
  AddLine(layer, {{0, 0}, {0, 10}});
  layer.AddArcBuffer(1, 0, 0, 0, 0);  // an arc without vertices
  ASSERT_EQ(3, layer.GetCount(kOrvKindArc, 1));

  // The first element selects the form: the arc count itself means one 0-based segment index per
  // arc follows.
  int32_t perArc[4] = {3, 1, -1, -1};
  layer.SetLabelSegmentOverride(perArc);
  double direction = -1;
  EXPECT_EQ(1, layer.GetArcLabelDirection(1, &direction, 1));
  EXPECT_DOUBLE_EQ(kQyHalfPi, direction);

  // Arc count plus 999 means one segment index serves every arc.
  int32_t every[2] = {3 + 999, 0};
  layer.SetLabelSegmentOverride(every);
  EXPECT_EQ(1, layer.GetArcLabelDirection(1, &direction, 1));
  EXPECT_DOUBLE_EQ(0, direction);
  // The layer reads the caller's array in place, so this change acts without another set call, and
  // the array must outlive its use.
  every[1] = 5;  // out of range: nothing written
  direction = -7;
  EXPECT_EQ(1, layer.GetArcLabelDirection(2, &direction, 1));
  EXPECT_EQ(-7, direction);

  // Arc count plus 1999 means a fixed direction, a double filling elements 2 and 3; even the arc
  // without vertices gets it.
  int32_t fixed[4] = {3 + 1999, 0, 0, 0};
  const double stored = 1.25;
  std::memcpy(&fixed[2], &stored, sizeof stored);
  layer.SetLabelSegmentOverride(fixed);
  for (int arc = 1; arc <= 3; ++arc) {
    direction = 0;
    EXPECT_EQ(1, layer.GetArcLabelDirection(arc, &direction, 1));
    EXPECT_EQ(1.25, direction) << arc;
  }
  layer.SetLabelSegmentOverride(nullptr);
  EXPECT_EQ(0, layer.GetArcLabelDirection(3, &direction, 1));
}

}  // namespace
