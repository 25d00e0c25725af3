// TopoJSON: decoding of quantized and unquantized arcs, lines, polygons and
// unions built from arc indices, attributes of named objects and merged
// nodes.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "../support/test_scratch.h"
#include "attrdb/orv_db.h"
#include "exchange/geojson_import.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "platform/plat_utf8.h"

namespace {

// Reads a TopoJSON text through a scratch file with the streaming reader. Topology assembles the
// document around the objects and arcs a test gives, by default with a transform that scales by
// 0.5 and 0.25 and shifts by 100 and 30. The import's answer is not kept, so the tests assert on
// the layer instead.
class TopoJsonTest : public ::testing::Test {
 protected:
  std::unique_ptr<OrvLayer> Read(const std::string& text) {
    const std::string path = scratch.Path("in.topojson");
    std::ofstream(path, std::ios::binary) << text;
    GeoJsonImport importer;
    importer.ImportFile(plat::FromUtf8(path), nullptr);
    return std::unique_ptr<OrvLayer>(importer.DetachLayer());
  }
  // The transform text ends in its own comma, so passing an empty string drops the member and
  // still leaves valid JSON.
  static std::string Topology(const std::string& objects, const std::string& arcs,
                              const std::string& transform = R"("transform":{"scale":[0.5,0.25],"translate":[100,30]},)") {
    return R"({"type":"Topology",)" + transform + R"("objects":{)" + objects + R"(},"arcs":)" + arcs + "}";
  }
  TestScratch scratch;
};

TEST_F(TopoJsonTest, QuantizedArcsAreDeltaDecoded) {
  auto layer = Read(Topology(R"("l":{"type":"LineString","arcs":[0],"name":"x"})", "[[[0,0],[2,4],[1,-1]]]"));
  ASSERT_TRUE(layer);
  const OrvArcRecord* arc = layer->GetArc(1, 0);
  ASSERT_NE(arc, nullptr);
  ASSERT_EQ(arc->PointCount, 3);
  // The steps add up to (0,0), (2,4) and (3,3) before scaling. The last point is therefore 3 * 0.5
  // + 100 = 101.5 and 3 * 0.25 + 30 = 30.75.
  const double expected[6] = {100, 30, 101, 31, 101.5, 30.75};
  for (int i = 0; i < 3; ++i) {
    // The arc is indexed in steps of three per point and the expected values in steps of two.
    EXPECT_DOUBLE_EQ(arc->AP[3 * i], expected[2 * i]);
    EXPECT_DOUBLE_EQ(arc->AP[3 * i + 1], expected[2 * i + 1]);
  }
  OrvDb* db = layer->GetKindDb(kOrvKindArc);
  EXPECT_EQ(db->CellText(db->FindField(u"name"), 1), u"x");
}

TEST_F(TopoJsonTest, UnquantizedArcsAreAbsolute) {
  auto layer = Read(Topology(R"("l":{"type":"LineString","arcs":[0]})", "[[[139.5,35.5],[139.6,35.7]]]", ""));
  ASSERT_TRUE(layer);
  const OrvArcRecord* arc = layer->GetArc(1, 0);
  ASSERT_NE(arc, nullptr);
  // Without a transform the second position stands as written; treated as a step it would have
  // come out at 139.5 + 139.6.
  EXPECT_DOUBLE_EQ(arc->AP[3], 139.6);
  EXPECT_DOUBLE_EQ(arc->AP[4], 35.7);
}

TEST_F(TopoJsonTest, LinesAndUnionsFromArcIndices) {
  // In TopoJSON a negative index means the arc reversed, counted by the bitwise complement: -2 is
  // arc 1 run backwards. Arc 1 is used by "a" and "m", arc 2 by "m" and "s".
  const std::string arcs = "[[[0,0],[2,0]],[[2,0],[0,2]],[[4,4],[2,0]]]";
  auto layer = Read(Topology(R"("a":{"type":"LineString","arcs":[0,-2],"k":1},)"
                             R"("m":{"type":"MultiLineString","arcs":[[2],[1]],"k":2},)"
                             R"("s":{"type":"MultiLineString","arcs":[[2]],"k":3})",
                             arcs));
  ASSERT_TRUE(layer);
  OrvDb* db = layer->GetKindDb(kOrvKindArc);
  const int k = db->FindField(u"k");
  ASSERT_GE(k, 0);
  // Objects are walked from the last name: s, m, then a.
  EXPECT_EQ(db->GetCellInt(k, 1, 0), 1);
  // Record 3 is arc index 2, which "s" and "m" share. "s" writes 3 first, then "m" overwrites it
  // with 2.
  EXPECT_EQ(db->GetCellInt(k, 3, 0), 2);
  QyArray<int> members;
  EXPECT_EQ(layer->GetAuxMembers(kOrvKindArc, 1, members), 2);
  QyArray<int> none;
  // "s" is a MultiLineString of a single line and forms no union, so the one from "m" has no
  // successor.
  EXPECT_EQ(layer->GetAuxMembers(kOrvKindArc, 2, none), 0);
}

TEST_F(TopoJsonTest, PolygonsWithHolesAndMergedNodes) {
  // Outer ring from two arcs that meet at both ends; a hole of one arc.
  const std::string arcs = "[[[0,0],[0,40],[40,0]],[[40,40],[0,-40],[-40,0]],[[10,10],[10,0],[0,10],[-10,0],[0,-10]]]";
  // With scale 1 and no shift the steps are plain coordinates: the first arc runs (0,0), (0,40),
  // (40,40), the second returns through (40,0), and the third is a closed square from (10,10) to
  // (20,20).
  auto layer = Read(Topology(R"("p":{"type":"Polygon","arcs":[[0,1],[2]],"code":"A"})", arcs,
                             R"("transform":{"scale":[1,1],"translate":[0,0]},)"));
  ASSERT_TRUE(layer);
  const OrvPolygonRecord* outer = layer->GetPolygon(1, 0);
  const OrvPolygonRecord* hole = layer->GetPolygon(2, 0);
  ASSERT_NE(outer, nullptr);
  ASSERT_NE(hole, nullptr);
  EXPECT_EQ(outer->BoundaryCount, 2);
  // The hole is a polygon record of its own that refers to the outer one by its number, 1.
  EXPECT_EQ(hole->PAR, 1);
  EXPECT_EQ(hole->Flag & kOrvFlagHole, kOrvFlagHole);
  OrvDb* db = layer->GetKindDb(kOrvKindPolygon);
  // Record 2 is the hole; it carries the object's attributes as the outer ring does.
  EXPECT_EQ(db->CellText(db->FindField(u"code"), 2), u"A");
  // The two outer arcs share both end nodes after the assembly.
  const OrvArcRecord* a = layer->GetArc(1, 0);
  const OrvArcRecord* b = layer->GetArc(2, 0);
  EXPECT_EQ(a->N1, b->N2);
  EXPECT_EQ(a->N2, b->N1);
}

TEST_F(TopoJsonTest, CollectionGeometriesCarryTheObjectsScalars) {
  auto layer = Read(Topology(
      R"("roads":{"type":"GeometryCollection","id":"r","geometries":[)"
      R"({"type":"Point","coordinates":[2,4],"properties":{"n":1}},{"type":"LineString","arcs":[0],"id":"g"}]},)"
      R"("lone":{"type":"Point","coordinates":[0,0]})",
      "[[[0,0],[2,2]]]"));
  ASSERT_TRUE(layer);
  // "lone" is a Point placed directly among the objects and adds no record. The one point comes
  // from the collection, at 2 * 0.5 + 100 and 4 * 0.25 + 30.
  EXPECT_EQ(layer->GetCount(kOrvKindPoint, 0), 1);
  const OrvPointRecord* point = layer->GetPoint(1, 0);
  EXPECT_DOUBLE_EQ(point->P[0], 101);
  EXPECT_DOUBLE_EQ(point->P[1], 31);
  OrvDb* points = layer->GetKindDb(kOrvKindPoint);
  // The point has no "id" of its own, so it shows the one of the object around it.
  EXPECT_EQ(points->CellText(points->FindField(u"id"), 1), u"r");
  EXPECT_EQ(points->GetCellInt(points->FindField(u"n"), 1, 0), 1);
  OrvDb* arcs = layer->GetKindDb(kOrvKindArc);
  // The object's "id" first, then the geometry's own: the later one wins.
  EXPECT_EQ(arcs->CellText(arcs->FindField(u"id"), 1), u"g");
}

}  // namespace
