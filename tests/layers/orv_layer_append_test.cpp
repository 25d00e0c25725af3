// Appending one layer to another: renumbering, field maps, the rebuilt
// island tree, and sources in other coordinate systems.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "layer_test_coords.h"
#include "layer_test_network.h"
#include "layer_topology_check.h"
#include "layer_topology_fixture.h"
#include "layers/orv_layer.h"

namespace {

using List = std::vector<int32_t>;

// A square of four arcs between four nodes, its polygon (clockwise) and its
// nodes; returns the polygon.
int SquareOfArcs(LayerTopologyFixture& fx, double x1, double y1, double x2, double y2, std::vector<int>* arcs = nullptr) {
  const int a = fx.Node(x1, y1), b = fx.Node(x1, y2), c = fx.Node(x2, y2), d = fx.Node(x2, y1);
  const int ab = fx.Arc(a, b), bc = fx.Arc(b, c), cd = fx.Arc(c, d), da = fx.Arc(d, a);
  if (arcs) *arcs = {ab, bc, cd, da};
  return fx.Polygon({ab, bc, cd, da});
}

TEST(OrvLayerAppend, NumbersCloseUpAndReferencesFollow) {
  OrvLayer destination, source;
  LayerTopologyFixture to(destination), from(source);
  const int old = SquareOfArcs(to, 100, 100, 110, 110);
  to.Children(0, {old});
  std::vector<int> arcs;
  const int square = SquareOfArcs(from, 0, 0, 10, 10, &arcs);
  // A fifth arc, deleted, and a sixth that closes a lens on the first.
  const int gone = from.Arc(1, 3);
  source.GetArc(gone, 1)->Valid = 0;
  source.GetNode(1, 1)->ArcCount = 2;  // the deleted arc's entries are dropped
  source.GetNode(3, 1)->ArcCount = 2;
  const int lens = from.Arc(1, 2, {{-3, 5}});
  const int lensPolygon = from.Polygon({lens, -arcs[0]});
  from.Children(0, {square, lensPolygon});
  const int32_t members[] = {arcs[1], lens};
  source.AddUnion(kOrvKindArc, 1, 2, members);
  source.SetUnionPilot(kOrvKindArc, 1, 2, 1);

  ASSERT_EQ(destination.AppendLayer(&source, 0xFFF, nullptr), 1);
  EXPECT_TRUE(CheckLayerTopology(destination).empty());
  EXPECT_EQ(destination.GetCount(kOrvKindArc, 1), 4 + 5);
  EXPECT_EQ(destination.GetCount(kOrvKindNode, 1), 8);
  EXPECT_EQ(destination.GetCount(kOrvKindPolygon, 1), 3);
  // Source arc 6 (the lens) became arc 9; node 1's list followed.
  const OrvNodeRecord* n5 = destination.GetNode(5, 0);
  ASSERT_NE(n5, nullptr);
  EXPECT_EQ(List(n5->Arcs, n5->Arcs + n5->ArcCount), (List{5, -8, 9}));
  const OrvPolygonRecord* p3 = destination.GetPolygon(3, 0);
  EXPECT_EQ(List(p3->PBA, p3->PBA + p3->BoundaryCount), (List{9, -5}));
  const OrvUnionRecord* onion = destination.GetAuxRecord(kOrvKindArc, 1, 0);
  ASSERT_NE(onion, nullptr);
  EXPECT_EQ(List(onion->Members, onion->Members + onion->MemberCount), (List{6, 9}));
  EXPECT_EQ(onion->Pilot, 2);
  EXPECT_EQ(destination.FindPolygonAt({5, 5}, 0, 0), 2);
  EXPECT_EQ(destination.FindPolygonAt({-1, 5}, 0, 0), 3);
  EXPECT_EQ(destination.FindPolygonAt({105, 105}, 0, 0), 1);
}

TEST(OrvLayerAppend, ALayerAppendedToItselfHoldsEverythingTwice) {
  OrvLayer layer;
  LayerTopologyFixture fx(layer);
  const int square = SquareOfArcs(fx, 0, 0, 10, 10);
  fx.Children(0, {square});
  ASSERT_EQ(layer.AppendLayer(&layer, 0xFFF, nullptr), 1);
  EXPECT_EQ(layer.GetCount(kOrvKindArc, 1), 8);
  EXPECT_EQ(layer.GetCount(kOrvKindNode, 1), 8);
  EXPECT_EQ(layer.GetCount(kOrvKindPolygon, 1), 2);
  EXPECT_TRUE(CheckLayerTopology(layer).empty());
  const OrvPolygonRecord* copy = layer.GetPolygon(2, 0);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(List(copy->PBA, copy->PBA + copy->BoundaryCount), (List{5, 6, 7, 8}));
}

// The source's network is repaired before its records are counted: a node
// list that lacks an arc makes the check rebuild the source's nodes.
TEST(OrvLayerAppend, ASourceWithABrokenNodeListIsRepairedFirst) {
  OrvLayer destination, source;
  LayerTopologyFixture from(source);
  const int a = from.Node(0, 0), b = from.Node(10, 0), c = from.Node(20, 0);
  from.Arc(a, b);
  from.Arc(b, c);
  source.GetNode(b, 1)->ArcCount = 1;  // drops +2 from b's list
  ASSERT_EQ(destination.AppendLayer(&source, 0xFFF, nullptr), 1);
  EXPECT_TRUE(CheckLayerTopology(source).empty());
  EXPECT_TRUE(CheckLayerTopology(destination).empty());
  EXPECT_EQ(destination.GetCount(kOrvKindArc, 0), 2);
  EXPECT_EQ(destination.GetCount(kOrvKindNode, 0), 3);
}

TEST(OrvLayerAppend, ANewPolygonNestsTheOldOnesAndHolesStayHoles) {
  OrvLayer destination, source;
  LayerTopologyFixture to(destination), from(source);
  const int small = SquareOfArcs(to, 4, 4, 6, 6);
  to.Children(0, {small});
  const int big = SquareOfArcs(from, 0, 0, 10, 10);
  const int hole = from.Square(7, 7, 8, 8, kOrvFlagHole);
  from.Children(0, {big});
  from.Children(big, {hole});
  ASSERT_EQ(destination.AppendLayer(&source, 0xFFF, nullptr), 1);
  const int newBig = 2, newHole = 3;
  EXPECT_EQ(to.ChildrenOf(0), List{newBig});
  EXPECT_EQ(List(to.ChildrenOf(newBig)).size(), 2u);
  EXPECT_EQ(destination.GetPolygon(small, 1)->PAR, newBig);
  EXPECT_EQ(destination.GetPolygon(newHole, 1)->Flag & kOrvFlagHole, kOrvFlagHole);
  EXPECT_EQ(destination.GetPolygon(newHole, 1)->TM, 0);
  EXPECT_NE(destination.GetPolygon(newBig, 1)->TM, 0);
  EXPECT_EQ(destination.FindPolygonAt({7.5, 7.5}, 0, 0), 0);
  EXPECT_EQ(destination.FindPolygonAt({5, 5}, 0, 0), small);
  EXPECT_EQ(destination.FindPolygonAt({2, 2}, 0, 0), newBig);
}

TEST(OrvLayerAppend, FlagsAndStampsAreCopiedOnlyWhenAsked) {
  for (uint32_t extra : {0u, 0x30000000u}) {
    OrvLayer destination, source;
    LayerTopologyFixture from(source);
    const int point = from.Node(0, 0);
    (void)point;
    source.AddPoint(1, nullptr, 0);
    source.GetPoint(1, 1)->Flag = 0x41;
    source.GetPoint(1, 1)->TM = 12345;
    ASSERT_EQ(destination.AppendLayer(&source, 0xFFF | extra, nullptr), 1);
    // A source without arcs appends no nodes.
    EXPECT_EQ(destination.GetCount(kOrvKindNode, 1), 0);
    ASSERT_EQ(destination.GetCount(kOrvKindPoint, 1), 1);
    EXPECT_EQ(destination.GetPoint(1, 1)->Flag, extra ? 0x41u : 0u);
    EXPECT_EQ(destination.GetPoint(1, 1)->TM == 12345, extra != 0);
  }
}

TEST(OrvLayerAppend, FieldsMatchByExactNameAndPassThroughTextAcrossClasses) {
  OrvLayer destination, source;
  OrvDb* to = destination.GetKindDb(kOrvKindPoint);
  OrvDb* from = source.GetKindDb(kOrvKindPoint);
  from->AddFieldNamed(0, u"Name", 0, 16);
  from->AddFieldNamed(0, u"Count", 0, 16);
  from->AddFieldNamed(1, u"Extra", 0, 16);
  auto* calculated = new OrvDbField(4);
  calculated->CalcMode = 1;
  calculated->SetFieldCalc(u"[Extra]*2");
  std::memcpy(calculated->Name, u"Twice", 10);
  from->AttachField(calculated);
  to->AddFieldNamed(0, u"name", 0, 16);
  to->AddFieldNamed(0, u"Name", 0, 16);
  to->AddFieldNamed(1, u"Count", 0, 16);
  for (int i = 1; i <= 2; ++i) {
    const _FPOINT p(i, i);
    source.AddPoint(1, &p, -999);
    from->SetCellParsed(0, i, i == 1 ? u"一" : u"二", 0);
    from->SetCellParsed(1, i, i == 1 ? u"41" : u"42", 0);
    from->SetCellInt(2, i, 7 * i);
  }
  to->SetCellParsed(0, 0, u"default", 0);
  ASSERT_EQ(destination.AppendLayer(&source, 0xFFF, nullptr), 1);
  ASSERT_EQ(destination.GetCount(kOrvKindPoint, 1), 2);
  EXPECT_EQ(to->CellText(0, 2), u"default");  // "name" is not "Name"
  EXPECT_EQ(to->CellText(1, 2), u"二");
  EXPECT_EQ(to->GetCellInt(2, 1, 1), 41);
  EXPECT_EQ(to->GetCellInt(2, 2, 1), 42);
  // With 0x800 the missing fields were added; the calculated one gets no values.
  ASSERT_EQ(to->GetFieldCount(), 5);
  EXPECT_EQ(std::u16string(to->GetFieldName(3)), u"Extra");
  EXPECT_EQ(to->GetCellInt(3, 2, 1), 14);
  EXPECT_EQ(std::u16string(to->GetFieldName(4)), u"Twice");
  EXPECT_EQ(to->IsFieldComputed(4), 1);
}

TEST(OrvLayerAppend, ACalculatedDestinationFieldIsNeverWritten) {
  OrvLayer destination, source;
  OrvDb* to = destination.GetKindDb(kOrvKindPoint);
  OrvDb* from = source.GetKindDb(kOrvKindPoint);
  from->AddFieldNamed(1, u"Value", 0, 16);
  auto* calculated = new OrvDbField(1);
  calculated->CalcMode = 1;
  calculated->SetFieldCalc(u"1+1");
  std::memcpy(calculated->Name, u"Value", 10);
  to->AttachField(calculated);
  const _FPOINT p(1, 1);
  source.AddPoint(1, &p, -999);
  from->SetCellInt(0, 1, 99);
  ASSERT_EQ(destination.AppendLayer(&source, 0xFFF, nullptr), 1);
  EXPECT_EQ(to->GetFieldCount(), 1);  // matched by name, so not added
  EXPECT_EQ(to->IsFieldComputed(0), 1);
  EXPECT_NE(to->GetCellIntRaw(0, 1, 1), 99);
}

// Appending a layer in degrees to a layer in plane metres converts its
// coordinates into the plane system instead of mixing the two.
TEST(OrvLayerAppend, DegreesAreConvertedIntoThePlaneSystem) {
  OrvLayer destination, source;
  SetPlane(destination, 9, 1, -1000, -1000, 1000, 1000);
  SetDegrees(source, 1, 139.8, 35.9, 139.9, 36.1);
  LayerTopologyFixture from(source, 1e-12);
  const int a = from.Node(139.8, 36.0), b = from.Node(139.9, 36.0);
  from.Arc(a, b, {{139.85, 36.05}});
  const _FPOINT p(139.85, 36.0);
  source.AddPoint(1, &p, -999);
  ASSERT_EQ(destination.AppendLayer(&source, 0xFFF, nullptr), 1);

  CoordInfo plane = destination;
  CoordInfo degrees = source;
  const _FPOINT in[4] = {{139.8, 36.0}, {139.85, 36.05}, {139.9, 36.0}, {139.85, 36.0}};
  _FPOINT expected[4];
  ASSERT_EQ(CoordInfo::ConvertPoints(degrees, in, plane, expected, 4), 1);
  const OrvArcRecord* arc = destination.GetArc(1, 0);
  ASSERT_NE(arc, nullptr);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(arc->AP[3 * i], expected[i].x, 1e-6);
    EXPECT_NEAR(arc->AP[3 * i + 1], expected[i].y, 1e-6);
  }
  EXPECT_NEAR(destination.GetNode(2, 0)->P[0], expected[2].x, 1e-6);
  EXPECT_NEAR(destination.GetPoint(1, 0)->P[1], expected[3].y, 1e-6);
  // Zone 9's origin is at 139°50' E, 36° N: the points lie within a few km.
  EXPECT_LT(std::fabs(expected[3].x), 10000);
  EXPECT_LT(std::fabs(expected[3].y), 10000);
  // The plane extent grew over the converted source extent.
  QyDRect extent;
  ASSERT_EQ(destination.GetExtentRect(&extent), 1);
  EXPECT_LT(extent.x1, expected[0].x);
  EXPECT_GT(extent.x2, expected[2].x);
  EXPECT_EQ(destination.IsCoordType(kCoordPlane), 1);
}

TEST(OrvLayerAppend, SourcesThatCannotBeConvertedAreRefusedUnchanged) {
  OrvLayer destination, tokyo, paper;
  SetPlane(destination, 9, 1, 0, 0, 100, 100);
  SetPlane(tokyo, 9, 0, 0, 0, 100, 100);
  LayerTopologyFixture fx(tokyo);
  fx.Arc(fx.Node(1, 1), fx.Node(2, 2));
  EXPECT_EQ(destination.AppendLayer(&tokyo, 0xFFF, nullptr), 0);
  EXPECT_EQ(destination.GetCount(kOrvKindArc, 1), 0);
  // A paper sheet cannot be taken into degrees.
  OrvLayer inDegrees;
  SetDegrees(inDegrees, 1, 139, 35, 140, 36);
  ASSERT_EQ(paper.IsPaper(), 1);
  LayerTopologyFixture onPaper(paper);
  onPaper.Arc(onPaper.Node(1, 1), onPaper.Node(2, 2));
  EXPECT_EQ(inDegrees.AppendLayer(&paper, 0xFFF, nullptr), 0);
  EXPECT_EQ(inDegrees.GetCount(kOrvKindNode, 1), 0);
  // The same system in another extent is taken as it is.
  OrvLayer same;
  SetPlane(same, 9, 1, 500, 500, 600, 600);
  LayerTopologyFixture fs(same);
  const int first = fs.Node(550, 550);
  fs.Arc(first, fs.Node(560, 560));
  ASSERT_EQ(destination.AppendLayer(&same, 0xFFF, nullptr), 1);
  EXPECT_EQ(destination.GetNode(1, 0)->P[0], 550);
  QyDRect extent;
  destination.GetExtentRect(&extent);
  EXPECT_EQ(extent.x2, 600);
  EXPECT_EQ(extent.x1, 0);
  EXPECT_EQ(destination.AppendLayer(nullptr, 0xFFF, nullptr), 0);
}

// A grid goes to a layer without one at the source's cell size over the
// grown extent; cells land where their centres fall.
TEST(OrvLayerAppend, GridCellsTakeTheSourceCellSizeOverTheGrownExtent) {
  OrvLayer destination, source;
  SetPlane(destination, 9, 1, 0, 0, 200, 100);
  SetPlane(source, 9, 1, 0, 0, 100, 100);
  source.m_gridColumns = 2;
  source.m_gridRows = 2;
  const int32_t a[2] = {0, 0}, b[2] = {1, 1};
  source.AddCell(a);
  source.AddCell(b);
  OrvDb* from = source.GetKindDb(kOrvKindGridCell);
  from->AddFieldNamed(1, u"Value", 0, 16);
  from->SetCellInt(0, 1, 5);
  from->SetCellInt(0, 2, 6);
  ASSERT_EQ(destination.AppendLayer(&source, 0x30007FFF, nullptr), 1);
  EXPECT_EQ(destination.m_gridColumns, 4);
  EXPECT_EQ(destination.m_gridRows, 2);
  ASSERT_EQ(destination.GetCount(kOrvKindGridCell, 0), 2);
  const OrvGridCellRecord* second = destination.GetGridCell(2, 0);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Column, 1);
  EXPECT_EQ(second->Row, 1);
  OrvDb* to = destination.GetKindDb(kOrvKindGridCell);
  ASSERT_EQ(to->GetFieldCount(), 1);
  EXPECT_EQ(to->GetCellInt(0, 2, 1), 6);
  // Without 0x1000 no cell comes over.
  OrvLayer other;
  SetPlane(other, 9, 1, 0, 0, 200, 100);
  ASSERT_EQ(other.AppendLayer(&source, 0xFFF, nullptr), 1);
  EXPECT_EQ(other.GetCount(kOrvKindGridCell, 0), 0);
}

// A current curve record travels with its arc under the arc's new number,
// current for it, with or without the arcs' times; a stale one stays behind.
TEST(OrvLayerAppend, CurveRecordsFollowTheirArcsAndStaleOnesStay) {
  for (const uint32_t flags : {0xFFFu, 0xFFFu | 0x20000000u}) {
    SCOPED_TRACE(flags);
    OrvLayer source, destination;
    BuildTwoSquares(source);
    SetPlaneTolerance(destination, 1e-9);
    AddLine(destination, {{100, 100}, {110, 100}});
    destination.RebuildNodes(0, nullptr);
    const _FPOINT circle[] = {{3, 3}, {4, 3}};
    const uint32_t ringTime = static_cast<uint32_t>(source.GetArc(8, 0)->TM);
    ASSERT_TRUE(source.GetColorMap()->Set(8, circle, 2, kOrvCurveCircle, ringTime));
    ASSERT_TRUE(source.GetColorMap()->Set(1, circle, 2, kOrvCurveCircle, ringTime));
    source.GetArc(1, 0)->TM = static_cast<int32_t>(ringTime + 100);  // its curve is stale
    ASSERT_EQ(1, destination.AppendLayer(&source, flags, nullptr));
    ASSERT_EQ(9, destination.GetCount(kOrvKindArc, 1));
    int ring = 0;
    for (int a = 2; a <= 9; ++a)
      if (destination.GetArc(a, 0)->PointCount == 5) ring = a;
    ASSERT_GT(ring, 0);
    const OrvArcCurve* curve =
        destination.GetColorMap()->FindCurrent(ring, static_cast<uint32_t>(destination.GetArc(ring, 0)->TM));
    ASSERT_NE(nullptr, curve);
    EXPECT_EQ(4, curve->points[1].x);
    EXPECT_EQ(1, destination.GetColorMap()->GetCount());
  }
}

}  // namespace
