// Polygons rebuilt around arcs a drawing added: in a nested layer the
// touched polygons go and their faces are traced again with the records of
// the polygons they replace; in a flat layer each new closed arc becomes a
// polygon; the ring tracing's answers for dead ends and scraps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "attrdb/orv_db.h"
#include "foundation/qy_progress.h"
#include "layer_test_network.h"
#include "layer_topology_fixture.h"
#include "layers/orv_layer.h"

namespace {

int NodeAt(OrvLayer& layer, double x, double y) {
  for (int n = 1; n <= layer.GetCount(kOrvKindNode, 1); ++n) {
    const OrvNodeRecord* node = layer.GetNode(n, 1);
    if (node->Valid == 1 && node->P[0] == x && node->P[1] == y) return n;
  }
  return 0;
}

void NamePolygons(OrvLayer& layer, std::initializer_list<const char16_t*> names) {
  OrvDb* table = layer.GetKindDb(kOrvKindPolygon);
  table->AddFieldNamed(0, u"Name", 0, 16);
  table->SetRecordCount(static_cast<int>(names.size()));
  int record = 1;
  for (const char16_t* name : names) table->SetCellParsed(0, record++, name, 0);
}

}  // namespace

TEST(PolygonRebuildAtArcs, ADiagonalSplitsTheRightSquareAndKeepsTheNames) {
  OrvLayer layer;
  BuildTwoSquares(layer);
  NamePolygons(layer, {u"左", u"右", u"島"});
  LayerTopologyFixture fx(layer);
  const int diagonal = fx.Arc(NodeAt(layer, 10, 0), NodeAt(layer, 20, 10));
  EXPECT_EQ(layer.RebuildPolygonsAtArcs({}), 0);
  // The left square shares a node with the new arc, so it is traced again
  // as well as the two halves of the right one.
  ASSERT_EQ(layer.RebuildPolygonsAtArcs({diagonal}), 3);
  OrvDb* table = layer.GetKindDb(kOrvKindPolygon);
  std::multiset<std::pair<double, std::u16string>> faces;
  for (int p = 4; p <= layer.GetCount(kOrvKindPolygon, 1); ++p) {
    const OrvPolygonRecord* polygon = layer.GetPolygon(p, 1);
    if (polygon->Valid != 1) continue;
    faces.insert({std::round(layer.GetPolygonArea(p, 0, 0)), table->CellText(0, p)});
    EXPECT_GT(polygon->CP[2], 0) << p;
  }
  EXPECT_EQ(faces, (std::multiset<std::pair<double, std::u16string>>{{50, u"右"}, {50, u"右"}, {100, u"左"}}));
  for (int p = 1; p <= 2; ++p) EXPECT_EQ(layer.GetPolygon(p, 1)->Valid, 0) << p;
  // The island stays, inside the new left square.
  const OrvPolygonRecord* island = layer.GetPolygon(3, 1);
  ASSERT_EQ(island->Valid, 1);
  ASSERT_GT(island->PAR, 3);
  EXPECT_EQ(table->CellText(0, island->PAR), u"左");
  // The arcs' sides name the new polygons.
  const OrvArcRecord* arc = layer.GetArc(diagonal, 1);
  EXPECT_GT(arc->RA, 3);
  EXPECT_GT(arc->LA, 3);
  EXPECT_NE(arc->RA, arc->LA);
}

TEST(PolygonRebuildAtArcs, FlatLayersTakeTheNewClosedArcs) {
  OrvLayer layer;
  OrvDb* arcs = BuildTwoSquaresWithNamedRing(layer, u"Name", u"池");
  ASSERT_EQ(layer.BuildPolygonsFromClosedArcs(0, 0, nullptr, nullptr), 1);
  ASSERT_NE(layer.GetPolType(), 0);
  LayerTopologyFixture fx(layer);
  const int n = fx.Node(30, 0);
  const int big = fx.Arc(n, n, {{30, 10}, {45, 10}, {45, 0}});
  arcs->SetRecordCount(layer.GetCount(kOrvKindArc, 1));
  arcs->SetCellParsed(0, big, u"沼", 0);
  const int open = 1;  // not closed: no polygon
  ASSERT_EQ(layer.RebuildPolygonsAtArcs({open, -big}), 1);
  ASSERT_EQ(layer.GetCount(kOrvKindPolygon, 1), 2);
  OrvDb* table = layer.GetKindDb(kOrvKindPolygon);
  EXPECT_EQ(table->CellText(0, 1), u"池");
  EXPECT_EQ(table->CellText(0, 2), u"沼");
  EXPECT_EQ(std::abs(layer.GetPolygon(2, 1)->PBA[0]), big);
  EXPECT_GT(layer.GetPolygon(2, 1)->TM, 1000000);  // a time, no longer the arc's number
  EXPECT_EQ(fx.ChildrenOf(0), (std::vector<int32_t>{1, 2}));
  // The same arc again replaces its own polygon.
  ASSERT_EQ(layer.MakeClosedArcPolygons({big}, 0), 1);
  EXPECT_EQ(layer.GetPolygon(2, 1)->Valid, 0);
  EXPECT_EQ(layer.GetPolygon(3, 1)->Valid, 1);
  EXPECT_EQ(table->CellText(0, 3), u"沼");
}

TEST(PolygonRebuildAtArcs, RingTracingAnswers) {
  OrvLayer layer;
  BuildTwoSquares(layer);
  LayerTopologyFixture fx(layer);
  const int corner = NodeAt(layer, 20, 10);
  const int tip = fx.Node(25, 15);
  const int dangle = fx.Arc(corner, tip);
  std::vector<uint8_t> all(static_cast<size_t>(layer.GetCount(kOrvKindArc, 1)) + 1, 1);
  std::vector<int32_t> ring;
  EXPECT_EQ(layer.TraceRingInArcSet(dangle, corner, all, ring), 3);  // the tip has one arc
  // Westwards along the bottom of the left square: its face is on the right.
  EXPECT_EQ(layer.TraceRingInArcSet(-1, NodeAt(layer, 10, 0), all, ring), 1);
  EXPECT_EQ(ring, (std::vector<int32_t>{-1, -6, -5, -7}));
  std::vector<uint8_t> without7 = all;
  without7[7] = 0;
  EXPECT_EQ(layer.TraceRingInArcSet(-1, NodeAt(layer, 10, 0), without7, ring), 4);
  const int scrapNode = fx.Node(40, 40);
  const int scrap = fx.Arc(scrapNode, scrapNode, {{41, 41}});
  all.push_back(1);
  EXPECT_EQ(layer.TraceRingInArcSet(scrap, scrapNode, all, ring), 2);
}

namespace {

// Cancels at its second report.
class CancelAtSecondReport : public QyProgress {
 public:
  int SetProgress(int64_t, int64_t) override { return ++reports >= 2 ? 1 : 0; }
  int reports = 0;
};

// Closed squares side by side, 10 wide each.
void ClosedSquares(OrvLayer& layer, int count = 3) {
  LayerTopologyFixture fx(layer);
  for (int i = 0; i < count; ++i) {
    const double x = 20.0 * i;
    const int n = fx.Node(x, 0);
    fx.Arc(n, n, {{x, 10}, {x + 10, 10}, {x + 10, 0}});
  }
}

}  // namespace

// The batch label points come straight from each polygon's mask: inside every
// square, none for a hole or (when asked) an unselected polygon, entry 0 empty.
TEST(PolygonRebuildAtArcs, BatchLabelPointsSkipHolesAndUnselectedPolygons) {
  OrvLayer layer;
  ClosedSquares(layer);
  ASSERT_EQ(layer.BuildPolygonsFromClosedArcsDefault(0, nullptr), 3);
  for (int p = 1; p <= 3; ++p) {
    const OrvPolygonRecord* polygon = layer.GetPolygon(p, 1);
    EXPECT_EQ(polygon->CP[2], 1) << p;
    EXPECT_EQ(std::abs(layer.FindPolygonAt(_FPOINT(polygon->CP[0], polygon->CP[1]), 0, 0)), p) << p;
  }
  layer.GetPolygon(2, 1)->Flag |= kOrvFlagHole;
  layer.GetPolygon(3, 1)->Flag |= kOrvFlagSelected;
  std::vector<OrvLayer::LabelPointEntry> all, selected;
  ASSERT_EQ(layer.ComputeLabelPoints(all, 0, 0, 0, nullptr), 1);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ((std::vector<int>{all[0].found, all[1].found, all[2].found, all[3].found}), (std::vector<int>{0, 1, 0, 1}));
  ASSERT_EQ(layer.ComputeLabelPoints(selected, 0, 0, 1, nullptr), 1);
  EXPECT_EQ((std::vector<int>{selected[1].found, selected[2].found, selected[3].found}), (std::vector<int>{0, 0, 1}));
  std::vector<_FPOINT> list;
  ASSERT_EQ(layer.ComputeLabelPointList(list, 0, 0, nullptr), 1);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ((std::vector<double>{list[1].z, list[2].z, list[3].z}), (std::vector<double>{1, 0, 1}));
  EXPECT_EQ(list[3].x, all[3].point.x);
  EXPECT_EQ(list[3].y, all[3].point.y);
}

// A cancel during the walk over the arcs keeps the polygons made so far.
TEST(PolygonRebuildAtArcs, ACancelKeepsTheClosedArcPolygonsMadeSoFar) {
  OrvLayer layer;
  ClosedSquares(layer, 400);
  CancelAtSecondReport cancel;
  const int made = layer.BuildPolygonsFromClosedArcs(0, 0, nullptr, &cancel);
  ASSERT_EQ(cancel.reports, 2);
  EXPECT_GT(made, 0);
  EXPECT_LT(made, 400);
  EXPECT_EQ(layer.GetCount(kOrvKindPolygon, 1), made);
  // Without a cancel all of them.
  OrvLayer whole;
  ClosedSquares(whole, 400);
  EXPECT_EQ(whole.BuildPolygonsFromClosedArcs(0, 0, nullptr, nullptr), 400);
}
