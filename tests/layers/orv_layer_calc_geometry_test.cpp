// The $ variables and functions over geometry, run as calculated fields of a
// layer's attribute tables with the layer module's answers installed: a
// rectangle of four arcs and a polygon in plane zone IX, a point, and the
// same in a degree layer. Plane positions follow the survey convention
// (X northing, Y easting); the meridian convergence is checked against
// pyproj.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "../support/run_command.h"
#include "attrdb/expr_object_geometry.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "core/orv_arc_curve_set.h"
#include "foundation/qy_number_parse.h"
#include "foundation/qy_scoped_hook.h"
#include "layer_test_coords.h"
#include "layer_topology_fixture.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_calc_geometry.h"
#include "platform/plat_utf8.h"

namespace {

// An expression of the kind's table read for the record, and its number.
struct GeometryCase {
  int kind;
  const char16_t* expression;
  int record;
  double expected;
};

class LayerCalcGeometryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPlane(layer, 9, 2, -8000, -56000, -7000, -55000);
    LayerTopologyFixture build(layer);
    // Corners of a 100 m by 50 m parcel (x easting, y northing).
    const int a = build.Node(-7600, -55500), b = build.Node(-7500, -55500);
    const int c = build.Node(-7500, -55450), d = build.Node(-7600, -55450);
    bottom = build.Arc(a, b, {_FPOINT(-7550, -55500)});
    right = build.Arc(b, c);
    top = build.Arc(c, d);
    left = build.Arc(d, a);
    parcel = build.Polygon({bottom, right, top, left});
    OrvArcRecord* arc = layer.GetArc(right, 1);
    arc->RA = 0;
    arc->LA = parcel;
    OrvPolygonRecord* polygon = layer.GetPolygon(parcel, 1);
    polygon->CP[0] = -7550, polygon->CP[1] = -55475, polygon->CP[2] = 1;
    const _FPOINT at(-7560.0274, -55468.4474);
    point = layer.AddPoint(1, &at, 0);
    layer.GetPoint(point, 1)->Flag = 1;
    const int32_t sides[] = {top, left};
    const int group = layer.AddUnion(kOrvKindArc, 1, 2, sides);
    layer.SetUnionPilot(kOrvKindArc, group, left, 0);
    for (int kind = 1; kind <= 4; ++kind) layer.GetKindDb(kind)->SetRecordCount(layer.GetCount(kind, 1));
  }

  // The expression as a calculated text field of the kind's table.
  std::u16string Text(int kind, const char16_t* expression, int record) {
    OrvDb* table = layer.GetKindDb(kind);
    auto* field = new OrvDbField(0);
    field->CalcMode = 3;
    field->SetFieldCalc(expression);
    table->AttachField(field);
    return table->CellText(table->GetFieldCount() - 1, record);
  }
  double Number(int kind, const char16_t* expression, int record) {
    return QyParseNumber(Text(kind, expression, record).c_str());
  }

  OrvLayer layer;
  int bottom = 0, right = 0, top = 0, left = 0, parcel = 0, point = 0;
  OrvLayerCalcGeometry geometry;
  QyScopedHook<OrvCalcGeometry*> installed{&OrvCalcSetGeometry, &geometry};
};

TEST_F(LayerCalcGeometryTest, PositionsTopologyLengthsAndAreasInAPlaneZone) {
  const GeometryCase cases[] = {
      {kOrvKindPoint, u"$PosX", 1, -55468.4474},  // the northing
      {kOrvKindPoint, u"$PosY", 1, -7560.0274},   // the easting
      {kOrvKindPoint, u"$IsSelectedVec", 1, 1},
      {kOrvKindPoint, u"$SelVecNum", 1, 1},
      {kOrvKindPoint, u"$Kei", 1, 9},
      {kOrvKindPoint, u"$UnionID", 1, 0},  // in no union
      {kOrvKindArc, u"$UnionID", 3, 1},
      {kOrvKindArc, u"$UnionPilot", 3, 0},
      {kOrvKindArc, u"$UnionPilot", 4, 1},
      {kOrvKindArc, u"$PosX", 1, -55500},
      {kOrvKindArc, u"$PosY2", 1, -7500},
      {kOrvKindArc, u"$Length", 1, 100},
      {kOrvKindArc, u"$NumOfPoints", 1, 3},
      {kOrvKindArc, u"$Node1ID", 2, 2},
      {kOrvKindArc, u"$Node2ID", 2, 3},
      {kOrvKindArc, u"$LAttr", 2, 1},
      {kOrvKindArc, u"$Node1Connect", 2, 2},
      {kOrvKindArc, u"$DegNode1Pos360", 2, 90},   // northward from b to c
      {kOrvKindArc, u"$DegNode1Pos180", 3, 180},  // westward from c to d
      {kOrvKindArc, u"$DegNode1Pos", 3, 0},       // the undirected line
      {kOrvKindArc, u"$DegNode2Pos180", 4, -90},
      {kOrvKindArc, u"ArcPos(1, 1)", 1, -7550},   // Y of the middle vertex
      {kOrvKindArc, u"ArcPos(0, 99)", 1, -55500}, // clamped to the last vertex
      {kOrvKindArc, u"$Dimension", 1, 0},         // no area for an arc
      {kOrvKindNode, u"$ConnectArc", 1, 2},
      {kOrvKindNode, u"$ConnectArcOut", 1, 1},
      {kOrvKindNode, u"$ConnectArcIn", 1, 1},
      {kOrvKindNode, u"$Arc1ID", 1, 1},
      {kOrvKindNode, u"$Arc2ID", 1, 4},
      {kOrvKindNode, u"$Length", 1, 0},           // no length for a node
      {kOrvKindPolygon, u"$Length", 1, 300},
      {kOrvKindPolygon, u"$NumOfPoints", 1, 6},   // (3 - 1) + 1 + 1 + 1, plus 1
      {kOrvKindPolygon, u"abs($DimensionU)", 1, 5000},
      {kOrvKindPolygon, u"$CPosX", 1, -55475},
      {kOrvKindPolygon, u"$PolLevel", 1, 1},
      {kOrvKindPolygon, u"$PolChildsNum", 1, 0},
      {kOrvKindPolygon, u"$PolArcID", 1, 0},      // more than one boundary arc
  };
  for (const auto& c : cases)
    EXPECT_NEAR(Number(c.kind, c.expression, c.record), c.expected, 1e-6)
        << plat::ToUtf8(c.expression) << " of kind " << c.kind << " record " << c.record;
}

TEST_F(LayerCalcGeometryTest, NeighboursFieldsAndTheConvergence) {
  OrvDb* polygons = layer.GetKindDb(kOrvKindPolygon);
  polygons->AddFieldNamed(0, u"Owner", 0, 32);
  polygons->SetCellParsed(polygons->GetFieldCount() - 1, parcel, u"佐藤", 0);
  OrvDb* nodes = layer.GetKindDb(kOrvKindNode);
  nodes->AddFieldNamed(0, u"Mark", 0, 32);
  nodes->SetCellParsed(nodes->GetFieldCount() - 1, 2, u"杭2", 0);
  OrvDb* arcs = layer.GetKindDb(kOrvKindArc);
  arcs->AddFieldNamed(0, u"Kind", 0, 32);
  arcs->SetCellParsed(arcs->GetFieldCount() - 1, left, u"境界", 0);
  EXPECT_EQ(Text(kOrvKindArc, u"LPolAttr('Owner', 1)", right), u"佐藤");
  EXPECT_EQ(Text(kOrvKindArc, u"RPolAttr('Owner', 1)", right), u"");  // outside: no polygon
  EXPECT_EQ(Text(kOrvKindArc, u"ArcNode1('Mark', 1)", right), u"杭2");
  EXPECT_EQ(Text(kOrvKindNode, u"NodeArc(1, 'Kind', 1)", 1), u"境界");  // the arc ending at node 1
  EXPECT_EQ(Text(kOrvKindNode, u"NodeArc(0, 'Kind', 1)", 1), u"");      // the one starting there
  // pyproj's meridian convergence at the point, from its longitude and
  // latitude in JGD2011 zone IX.
  const std::string gamma = RunCommand(
      "/usr/bin/python3 -c \"from pyproj import CRS, Proj, Transformer;"
      "lat, lon = Transformer.from_crs(6677, 6668).transform(-55468.4474, -7560.0274);"
      "print(Proj(CRS(6677)).get_factors(lon, lat).meridian_convergence)\"");
  ASSERT_FALSE(gamma.empty());
  EXPECT_NEAR(std::fabs(Number(kOrvKindPoint, u"ftostr($DegCenterPosGamma, 10)", point)),
              std::fabs(std::stod(gamma)), 1e-6);
}

TEST_F(LayerCalcGeometryTest, PositionCodesAndDegreeLayers) {
  OrvLayer degrees;
  SetDegrees(degrees, 2, 139, 35, 140, 36);
  const _FPOINT at(139.75, 35.5);
  degrees.AddPoint(1, &at, 0);
  degrees.GetKindDb(kOrvKindPoint)->SetRecordCount(1);
  OrvDb* table = degrees.GetKindDb(kOrvKindPoint);
  auto read = [&](const char16_t* expression) {
    auto* field = new OrvDbField(0);
    field->CalcMode = 3;
    field->SetFieldCalc(expression);
    table->AttachField(field);
    return table->CellText(table->GetFieldCount() - 1, 1);
  };
  EXPECT_EQ(read(u"$PosX"), u"139.75");  // the longitude first in degrees
  EXPECT_EQ(read(u"$Kei"), u"200");
  EXPECT_EQ(read(u"$PosCode"), u"09C01826622C7FC0");
  // The plane point converts to its longitude and latitude first: the code
  // of the same place, within the code's 1/36000 degree.
  const std::u16string plane = Text(kOrvKindPoint, u"$PosCode", point);
  EXPECT_EQ(plane.size(), 16u);
  EXPECT_EQ(plane.substr(0, 5), u"09C01");
}

TEST_F(LayerCalcGeometryTest, CurveKindsOfArcs) {
  const _FPOINT circle[] = {_FPOINT(-7550, -55475), _FPOINT(-7500, -55475)};
  const _FPOINT through[] = {_FPOINT(-7500, -55450), _FPOINT(-7550, -55440), _FPOINT(-7600, -55450)};
  layer.GetArc(right, 1)->TM = 1700000000;
  layer.GetArc(top, 1)->TM = 1700000000;
  // The right side's curve is older than its arc, the top's not.
  ASSERT_TRUE(layer.GetCurveDefinitions()->Set(right, circle, 2, kOrvCurveCircle, 1600000000));
  ASSERT_TRUE(layer.GetCurveDefinitions()->Set(top, through, 3, kOrvCurveThreePoint, 1700000000));
  const GeometryCase cases[] = {
      {kOrvKindArc, u"$SplineType", right, kOrvCurveCircle},
      {kOrvKindArc, u"$SplineType1", right, 0},  // outdated by the arc
      {kOrvKindArc, u"$SplineType", top, kOrvCurveThreePoint},
      {kOrvKindArc, u"$SplineType1", top, kOrvCurveThreePoint},  // as old as the arc
      {kOrvKindArc, u"$SplineType", bottom, 0},  // no curve
      {kOrvKindArc, u"$SplineType", 99, 0},      // no arc
      {kOrvKindNode, u"$SplineType", right, 0},  // arcs only
  };
  for (const auto& c : cases)
    EXPECT_EQ(Number(c.kind, c.expression, c.record), c.expected)
        << plat::ToUtf8(c.expression) << " of kind " << c.kind << " record " << c.record;
}

// A bent arc of three segments of 100, 100 and 141.4 m: east, north, then
// north-west. Its middle by length (170.7 m) lies on the second segment.
// The directions by hand: the line angle folds into -90 to 90 degrees, the
// 360 mode into 0 to 360, the 180 mode into -180 to 180.
TEST_F(LayerCalcGeometryTest, LabelDirectionsAlongChosenSegments) {
  LayerTopologyFixture build(layer);
  const int bent = build.Polyline({_FPOINT(-7600, -55600), _FPOINT(-7500, -55600), _FPOINT(-7500, -55500),
                                   _FPOINT(-7600, -55400)});
  layer.GetKindDb(kOrvKindArc)->SetRecordCount(layer.GetCount(kOrvKindArc, 1));
  const struct {
    const char16_t* expression;
    double expected;
  } cases[] = {
      {u"$DegCenterPos360", 90},
      {u"$DegCenterPos180", 90},
      {u"DegCenterPosEx(0)", 0},
      {u"DegCenterPos360Ex(1)", 90},
      {u"DegCenterPosEx(2)", -45},
      {u"DegCenterPos360Ex(2)", 135},
      {u"DegCenterPos180Ex(2)", 135},
      {u"DegCenterPos360Ex(1.6)", 135},  // the segment number rounded
      {u"DegCenterPos180Ex(-1)", 90},    // below 0: the label point's segment
      {u"DegCenterPosEx(3)", 0},         // past the last segment: no direction
  };
  for (const auto& c : cases)
    EXPECT_NEAR(Number(kOrvKindArc, c.expression, bent), c.expected, 1e-9) << plat::ToUtf8(c.expression);
  EXPECT_EQ(Number(kOrvKindPoint, u"DegCenterPosEx(0)", point), 0);  // arcs only
  EXPECT_EQ(Number(kOrvKindArc, u"DegCenterPosEx(0)", 99), 0);       // no arc
  EXPECT_EQ(layer.GetLabelSegmentOverride(), nullptr);

  // The drawing code's label segments: the bent arc on its first segment.
  // The Ex functions name their own segment and put the table back.
  const int n = layer.GetCount(kOrvKindArc, 1);
  std::vector<int32_t> segments(static_cast<size_t>(n) + 1, -1);
  segments[0] = n;
  segments[static_cast<size_t>(bent)] = 0;
  layer.SetLabelSegmentOverride(segments.data());
  EXPECT_NEAR(Number(kOrvKindArc, u"$DegCenterPos360", bent), 0, 1e-9);
  EXPECT_NEAR(Number(kOrvKindArc, u"DegCenterPos360Ex(2)", bent), 135, 1e-9);
  EXPECT_EQ(layer.GetLabelSegmentOverride(), segments.data());

  // A direction the drawing code fixed for every arc (0.5 radians) is the
  // answer whatever the segment.
  alignas(double) int32_t fixed[4] = {n + 1999, 0, 0, 0};
  const double radians = 0.5;
  std::memcpy(&fixed[2], &radians, sizeof radians);
  layer.SetLabelSegmentOverride(fixed);
  EXPECT_NEAR(Number(kOrvKindArc, u"ftostr($DegCenterPos, 10)", bent), 28.6478897565, 1e-9);
  EXPECT_NEAR(Number(kOrvKindArc, u"ftostr(DegCenterPos180Ex(2), 10)", bent), 28.6478897565, 1e-9);
  EXPECT_EQ(layer.GetLabelSegmentOverride(), fixed);
  layer.SetLabelSegmentOverride(nullptr);
}

}  // namespace
