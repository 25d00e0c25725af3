// The $ variables and functions over geometry, run as calculated fields of a
// layer's attribute tables with the layer module's answers installed: a
// rectangle of four arcs and a polygon in plane zone IX, a point, and the
// same in a degree layer. Plane positions follow the survey convention
// (X northing, Y easting); the meridian convergence is checked against
// pyproj.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../support/run_command.h"
#include "../support/test_scratch.h"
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
#include "layers/orv_layer_records.h"
#include "platform/plat_utf8.h"

namespace {

// An expression of the kind's table read for the record, and its number.
struct GeometryCase {
  int kind;
  const char16_t* expression;
  int record;
  double expected;
};

// The expression as a calculated text field of the kind's table of the
// layer, read for the record.
std::u16string CalcText(OrvLayer& layer, int kind, const char16_t* expression, int record) {
  OrvDb* table = layer.GetKindDb(kind);
  auto* field = new OrvDbField(0);
  field->CalcMode = 3;
  field->SetFieldCalc(expression);
  table->AttachField(field);
  return table->CellText(table->GetFieldCount() - 1, record);
}
double CalcNumber(OrvLayer& layer, int kind, const char16_t* expression, int record) {
  return QyParseNumber(CalcText(layer, kind, expression, record).c_str());
}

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

  std::u16string Text(int kind, const char16_t* expression, int record) {
    return CalcText(layer, kind, expression, record);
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
  auto read = [&](const char16_t* expression) { return CalcText(degrees, kOrvKindPoint, expression, 1); };
  EXPECT_EQ(read(u"$PosX"), u"139.75");  // the longitude first in degrees
  EXPECT_EQ(read(u"$Kei"), u"200");
  EXPECT_EQ(read(u"$PosCode"), u"09C01826622C7FC0");
  // The plane point converts to its longitude and latitude first: the code
  // of the same place, within the code's 1/36000 degree.
  const std::u16string plane = Text(kOrvKindPoint, u"$PosCode", point);
  EXPECT_EQ(plane.size(), 16u);
  EXPECT_EQ(plane.substr(0, 5), u"09C01");
}

// A paper layer answers positions in millimetres on the sheet at its
// scale, measured from its origin, X the first coordinate.
TEST_F(LayerCalcGeometryTest, PaperLayersAnswerMillimetresOnTheSheet) {
  OrvLayer paper;
  CoordBlock b = paper.GetBlock();
  b.Type = kCoordPaper;
  b.PaperScaleDenomi = 500;
  b.PaperOrigin.x = 1000, b.PaperOrigin.y = 2000;
  paper.SetBlock(b);
  const _FPOINT at(1012.5, 2004, 3);  // 12.5 m and 4 m from the origin
  paper.AddPoint(1, &at, 0);
  LayerTopologyFixture build(paper);
  const int arc = build.Polyline({_FPOINT(1000, 2000), _FPOINT(1001, 2010)});
  for (int kind = 1; kind <= 4; ++kind) paper.GetKindDb(kind)->SetRecordCount(paper.GetCount(kind, 1));
  auto read = [&](int kind, const char16_t* expression, int record) {
    return CalcNumber(paper, kind, expression, record);
  };
  const GeometryCase cases[] = {
      {kOrvKindPoint, u"$PosX", 1, 12.5 / 500 * 1000},
      {kOrvKindPoint, u"$PosY", 1, 4.0 / 500 * 1000},
      {kOrvKindPoint, u"$PosZ", 1, 3},
      {kOrvKindPoint, u"$Kei", 1, 300},
      {kOrvKindArc, u"$PosX2", arc, 1.0 / 500 * 1000},
      {kOrvKindArc, u"$PosY2", arc, 10.0 / 500 * 1000},
      {kOrvKindArc, u"ArcPos(1, 1)", arc, 10.0 / 500 * 1000},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(read(c.kind, c.expression, c.record), c.expected, 1e-9) << plat::ToUtf8(c.expression);
  EXPECT_EQ(read(kOrvKindPoint, u"$PosCode", 1), 0);  // no position code on paper
}

TEST_F(LayerCalcGeometryTest, CurveKindsOfArcs) {
  const _FPOINT circle[] = {_FPOINT(-7550, -55475), _FPOINT(-7500, -55475)};
  const _FPOINT through[] = {_FPOINT(-7500, -55450), _FPOINT(-7550, -55440), _FPOINT(-7600, -55450)};
  layer.GetArc(right, 1)->TM = 1700000000;
  layer.GetArc(top, 1)->TM = 1700000000;
  // The right side's curve is older than its arc, the top's not.
  ASSERT_TRUE(layer.GetColorMap()->Set(right, circle, 2, kOrvCurveCircle, 1600000000));
  ASSERT_TRUE(layer.GetColorMap()->Set(top, through, 3, kOrvCurveThreePoint, 1700000000));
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

// Python's answers by name, one "name value" a line, from a script the
// test writes.
std::map<std::string, double> PythonValues(const std::string& script) {
  TestScratch scratch;
  const std::string path = scratch.Write("values.py", script);
  std::istringstream out(RunCommand("/usr/bin/python3 '" + path + "'"));
  std::map<std::string, double> values;
  std::string name;
  double value = 0;
  while (out >> name >> value) values[name] = value;
  return values;
}

// The vertices as a Python list of (x, y) pairs.
std::string PythonPoints(const std::vector<_FPOINT>& points) {
  std::string list = "[";
  char pair[80];
  for (const _FPOINT& p : points) {
    std::snprintf(pair, sizeof pair, "(%.17g, %.17g),", p.x, p.y);
    list += pair;
  }
  return list + "]";
}

// The three angle conventions of a direction, as Python names them: the
// undirected line in -90 to 90, the direction in 0 to 360 and in -180 to
// 180 degrees, from the vector's components.
constexpr char kPythonDirections[] = R"(import math
def directions(name, dx, dy):
    a = math.degrees(math.atan2(dy, dx))
    line = a - 180 if a > 90 else a + 180 if a < -90 else a
    print(name, repr(line))
    print(name + '360', repr(a % 360))
    print(name + '180', repr(a))
)";

// Every variable of a parcel with an island, a bent arc with heights and
// flagged points, read through calculated fields: lengths, areas, the label
// point and the directions from shapely and Python's math on the same
// vertices, positions, topology and flags from the layer's records.
TEST_F(LayerCalcGeometryTest, ObjectVariablesAgainstShapelyAndTheLayersRecords) {
  LayerTopologyFixture build(layer);
  const std::vector<_FPOINT> outer = {_FPOINT(-7600, -55500), _FPOINT(-7500, -55500), _FPOINT(-7500, -55450),
                                      _FPOINT(-7600, -55450)};  // the parcel's corners, as SetUp built them
  const int island = build.Square(-7580, -55490, -7560, -55470);
  const int islandArc = layer.GetPolygon(island, 0)->PBA[0];
  build.Children(parcel, {island});
  const std::vector<_FPOINT> bentPoints = {_FPOINT(-7700, -55600), _FPOINT(-7650, -55580), _FPOINT(-7640, -55520),
                                           _FPOINT(-7690, -55470)};
  const int bent = build.Polyline(bentPoints);
  OrvArcRecord* bentArc = layer.GetArc(bent, 1);
  for (int i = 0; i < bentArc->PointCount; ++i) bentArc->AP[3 * i + 2] = 10 + 2.5 * i;
  const _FPOINT high(-7520, -55430, 31.25), low(-7510, -55440, -2.5);
  const int marked = layer.AddPoint(1, &high, 0);
  const int barred = layer.AddPoint(1, &low, 0);
  layer.GetPoint(marked, 1)->Flag = kOrvFlagError;
  layer.GetPoint(barred, 1)->Flag = kOrvFlagForbidden | kOrvFlagSelected;
  for (int kind = 1; kind <= 4; ++kind) layer.GetKindDb(kind)->SetRecordCount(layer.GetCount(kind, 1));
  OrvDb* nodes = layer.GetKindDb(kOrvKindNode);
  nodes->AddFieldNamed(0, u"Mark", 0, 32);
  for (int n = 1; n <= layer.GetCount(kOrvKindNode, 1); ++n)
    nodes->SetCellParsed(nodes->GetFieldCount() - 1, n, plat::FromUtf8("杭" + std::to_string(n)).c_str(), 0);

  std::string script = kPythonDirections;
  script += "from shapely.geometry import LineString, Polygon\n"
            "outer = " + PythonPoints(outer) + "\n"
            "island = " + PythonPoints({_FPOINT(-7580, -55490), _FPOINT(-7580, -55470), _FPOINT(-7560, -55470),
                                        _FPOINT(-7560, -55490)}) + "\n"
            "bent = LineString(" + PythonPoints(bentPoints) + ")\n"
            "print('parcelArea', repr(Polygon(outer, [island]).area))\n"
            "print('parcelLength', repr(Polygon(outer).exterior.length))\n"
            "print('islandArea', repr(Polygon(island).area))\n"
            "print('islandLength', repr(Polygon(island).exterior.length))\n"
            "print('bentLength', repr(bent.length))\n"
            "middle = bent.interpolate(0.5, normalized=True)\n"
            "print('middleX', repr(middle.x))\n"
            "print('middleY', repr(middle.y))\n"
            "c = list(bent.coords)\n"
            "s = min(range(len(c) - 1), key=lambda i: LineString(c[i:i + 2]).distance(middle))\n"
            "directions('centre', c[s + 1][0] - c[s][0], c[s + 1][1] - c[s][1])\n"
            "directions('first', c[1][0] - c[0][0], c[1][1] - c[0][1])\n"
            "directions('last', c[-1][0] - c[-2][0], c[-1][1] - c[-2][1])\n";
  const std::map<std::string, double> python = PythonValues(script);
  ASSERT_EQ(python.size(), 16u) << "python gave no answer";

  const OrvArcRecord& rightArc = *layer.GetArc(right, 0);
  const OrvNodeRecord& start = *layer.GetNode(rightArc.N1, 0);
  const OrvNodeRecord& end = *layer.GetNode(rightArc.N2, 0);
  const double* first = bentArc->AP;
  const double* last = bentArc->AP + 3 * (bentArc->PointCount - 1);
  auto count = [](const OrvNodeRecord& node, bool in) {
    int n = 0;
    for (int i = 0; i < node.ArcCount; ++i) n += in ? node.Arcs[i] < 0 : node.Arcs[i] > 0;
    return n;
  };
  int live = 0;
  for (int n = 1; n <= layer.GetCount(kOrvKindPoint, 1); ++n) live += layer.GetKindDb(kOrvKindPoint)->IsRecordLive(n);
  const GeometryCase cases[] = {
      // Positions in the survey convention: X the northing.
      {kOrvKindArc, u"$PosX", bent, first[1]},
      {kOrvKindArc, u"$PosY", bent, first[0]},
      {kOrvKindArc, u"$PosZ", bent, first[2]},
      {kOrvKindArc, u"$PosX2", bent, last[1]},
      {kOrvKindArc, u"$PosY2", bent, last[0]},
      {kOrvKindArc, u"$PosZ2", bent, last[2]},
      {kOrvKindPoint, u"$PosZ", marked, high.z},
      {kOrvKindPoint, u"$PosZ", barred, low.z},
      {kOrvKindPoint, u"$PosZ2", marked, 0},  // arcs only
      {kOrvKindNode, u"$PosX", rightArc.N2, end.P[1]},
      // The label point of an arc without an anchor: its middle by length.
      {kOrvKindArc, u"$CPosX", bent, python.at("middleY")},
      {kOrvKindArc, u"$CPosY", bent, python.at("middleX")},
      {kOrvKindPolygon, u"$CPosY", parcel, -7550},  // the stored label point
      {kOrvKindPolygon, u"$CPosX", island, 0},       // none stored
      // Lengths and areas.
      {kOrvKindArc, u"$Length", bent, python.at("bentLength")},
      {kOrvKindPolygon, u"$Length", parcel, python.at("parcelLength")},
      {kOrvKindPolygon, u"$Length", island, python.at("islandLength")},
      {kOrvKindPolygon, u"$Dimension", parcel, python.at("parcelArea")},
      {kOrvKindPolygon, u"$DimensionU", parcel, python.at("parcelArea")},
      {kOrvKindPolygon, u"$DimensionA", parcel, python.at("parcelArea")},  // planar in a plane zone
      {kOrvKindPolygon, u"$DimensionS", parcel, python.at("parcelArea")},
      {kOrvKindPolygon, u"$DimensionS", island, python.at("islandArea")},
      {kOrvKindPoint, u"$DimensionA", 1, 0},
      {kOrvKindArc, u"$NumOfPoints", bent, static_cast<double>(bentPoints.size())},
      {kOrvKindPolygon, u"$NumOfPoints", island, 5},  // one closed arc of five vertices
      // Directions of the first, last and label segments.
      {kOrvKindArc, u"$DegNode1Pos", bent, python.at("first")},
      {kOrvKindArc, u"$DegNode1Pos180", bent, python.at("first180")},
      {kOrvKindArc, u"$DegNode1Pos360", bent, python.at("first360")},
      {kOrvKindArc, u"$DegNode2Pos", bent, python.at("last")},
      {kOrvKindArc, u"$DegNode2Pos180", bent, python.at("last180")},
      {kOrvKindArc, u"$DegNode2Pos360", bent, python.at("last360")},
      {kOrvKindArc, u"$DegCenterPos", bent, python.at("centre")},
      {kOrvKindArc, u"$DegCenterPos180", bent, python.at("centre180")},
      {kOrvKindArc, u"$DegCenterPos360", bent, python.at("centre360")},
      {kOrvKindNode, u"$DegNode2Pos", 1, 0},  // arcs only
      // Topology, as the layer's records hold it.
      {kOrvKindArc, u"$Node1ID", right, static_cast<double>(rightArc.N1)},
      {kOrvKindArc, u"$Node2ID", right, static_cast<double>(rightArc.N2)},
      {kOrvKindArc, u"$RAttr", right, static_cast<double>(rightArc.RA)},
      {kOrvKindArc, u"$LAttr", right, static_cast<double>(rightArc.LA)},
      {kOrvKindArc, u"$Node1Connect", right, static_cast<double>(start.ArcCount)},
      {kOrvKindArc, u"$Node2Connect", right, static_cast<double>(end.ArcCount)},
      {kOrvKindArc, u"$Node1ID", bent, 0},  // an arc without nodes
      {kOrvKindNode, u"$ConnectArc", rightArc.N2, static_cast<double>(end.ArcCount)},
      {kOrvKindNode, u"$ConnectArcIn", rightArc.N2, static_cast<double>(count(end, true))},
      {kOrvKindNode, u"$ConnectArcOut", rightArc.N2, static_cast<double>(count(end, false))},
      {kOrvKindPolygon, u"$PolParID", island, static_cast<double>(layer.GetPolygon(island, 0)->PAR)},
      {kOrvKindPolygon, u"$PolParID", parcel, 0},
      {kOrvKindPolygon, u"$PolChildsNum", parcel, static_cast<double>(layer.GetPolygon(parcel, 0)->ChildCount)},
      {kOrvKindPolygon, u"$PolLevel", island, 2},
      {kOrvKindPolygon, u"$PolArcID", island, static_cast<double>(std::abs(islandArc))},
      // Flags and the table.
      {kOrvKindPoint, u"$IsErrorVec", marked, 1},
      {kOrvKindPoint, u"$IsErrorVec", barred, 0},
      {kOrvKindPoint, u"$IsForbiddenVec", barred, 1},
      {kOrvKindPoint, u"$IsForbiddenVec", marked, 0},
      {kOrvKindPoint, u"$IsSelectedVec", barred, 1},
      {kOrvKindPoint, u"$SelVecNum", marked, 2},  // the fixture's point and this one
      {kOrvKindPoint, u"$NumOfRec", marked, static_cast<double>(live)},
      {kOrvKindPolygon, u"$LayerType", island, kOrvKindPolygon},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(Number(c.kind, (u"ftostr(" + std::u16string(c.expression) + u", 9)").c_str(), c.record), c.expected,
                1e-7)
        << plat::ToUtf8(c.expression) << " of kind " << c.kind << " record " << c.record;
  EXPECT_EQ(Text(kOrvKindArc, u"ArcNode2('Mark', 1)", right), plat::FromUtf8("杭" + std::to_string(rightArc.N2)));
  EXPECT_EQ(Text(kOrvKindArc, u"ArcNode2('Mark', 1)", bent), u"");  // no end node
}

// A degree layer measures on the ellipsoid: the lengths of an arc and of a
// parcel's boundary against pyproj's geodesics on GRS80, the area
// on the ellipsoid ($DimensionS) against the same, and the area through the
// equal-area conic ($DimensionA, its standard parallels at a third and two
// thirds of the layer's extent) against pyproj's Albers projection measured
// by shapely.
TEST_F(LayerCalcGeometryTest, DegreeLayersMeasureOnTheEllipsoidAsPyprojDoes) {
  OrvLayer degrees;
  SetDegrees(degrees, 2, 139, 35, 140, 36);
  LayerTopologyFixture build(degrees, 1e-12);
  const int parcel = build.Square(139.70, 35.60, 139.72, 35.615);
  const int arc = degrees.GetPolygon(parcel, 0)->PBA[0];
  for (int kind = 1; kind <= 4; ++kind) degrees.GetKindDb(kind)->SetRecordCount(degrees.GetCount(kind, 1));
  const std::string ring = PythonPoints({_FPOINT(139.70, 35.60), _FPOINT(139.70, 35.615), _FPOINT(139.72, 35.615),
                                         _FPOINT(139.72, 35.60), _FPOINT(139.70, 35.60)});
  const std::map<std::string, double> python = PythonValues(
      "from pyproj import Geod, Transformer\n"
      "from shapely.geometry import Polygon\n"
      "ring = " + ring + "\n"
      "g = Geod(ellps='GRS80')\n"
      "lons, lats = zip(*ring)\n"
      "print('length', repr(g.line_length(lons, lats)))\n"
      "print('geodesic', repr(abs(g.polygon_area_perimeter(lons, lats)[0])))\n"
      "aea = Transformer.from_crs('EPSG:6668', '+proj=aea +lat_1=%r +lat_2=%r +lat_0=35 +lon_0=139 +ellps=GRS80'"
      " % (35 + 2 / 3, 35 + 1 / 3), always_xy=True)\n"
      "print('albers', repr(Polygon([aea.transform(x, y) for x, y in ring]).area))\n");
  ASSERT_EQ(python.size(), 3u) << "python gave no answer";
  auto read = [&](int kind, const char16_t* expression, int record) {
    return CalcNumber(degrees, kind, expression, record);
  };
  const double length = python.at("length"), geodesic = python.at("geodesic"), albers = python.at("albers");
  EXPECT_NEAR(read(kOrvKindArc, u"ftostr($Length, 6)", arc), length, length * 1e-7);
  EXPECT_NEAR(read(kOrvKindPolygon, u"ftostr($Length, 6)", parcel), length, length * 1e-7);
  EXPECT_NEAR(read(kOrvKindPolygon, u"ftostr($DimensionS, 4)", parcel), geodesic, geodesic * 1e-7);
  EXPECT_NEAR(read(kOrvKindPolygon, u"ftostr($DimensionA, 4)", parcel), albers, albers * 1e-7);
}

}  // namespace
