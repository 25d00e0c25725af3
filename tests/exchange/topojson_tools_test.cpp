// TopoJSON files made by geo2topo (npm topojson-server), quantized and not,
// read into layers equal to the ones read from the GeoJSON that topo2geo
// (topojson-client) makes of the same file: points, lines, polygons with
// their holes and parents, unions, vertices within 1e-9 and attributes.
// Polygon rings are compared as rings (from their lowest vertex, turned
// the same way), since the TopoJSON layer walks the shared arcs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../support/test_scratch.h"
#include "attrdb/orv_db.h"
#include "exchange/geojson_import.h"
#include "foundation/qy_array.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "ogr_table.h"
#include "platform/plat_utf8.h"

namespace {

namespace fs = std::filesystem;

const std::string kSource = R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"name":"東","n":1},"geometry":{"type":"Polygon","coordinates":[[[139.7,35.6],[139.71,35.6],[139.71,35.61],[139.7,35.61],[139.7,35.6]],[[139.702,35.602],[139.702,35.604],[139.704,35.604],[139.704,35.602],[139.702,35.602]]]}},
{"type":"Feature","properties":{"name":"西","n":2},"geometry":{"type":"Polygon","coordinates":[[[139.71,35.6],[139.72,35.6],[139.72,35.61],[139.71,35.61],[139.71,35.6]]]}},
{"type":"Feature","properties":{"name":"島","n":3},"geometry":{"type":"MultiPolygon","coordinates":[[[[139.8,35.7],[139.81,35.7],[139.81,35.71],[139.8,35.7]]],[[[139.82,35.7],[139.83,35.7],[139.83,35.71],[139.82,35.7]]]]}},
{"type":"Feature","properties":{"name":"線","w":2.5},"geometry":{"type":"LineString","coordinates":[[139.6,35.5],[139.61,35.51],[139.63,35.5]]}},
{"type":"Feature","properties":{"name":"二線"},"geometry":{"type":"MultiLineString","coordinates":[[[139.5,35.4],[139.51,35.41]],[[139.52,35.4],[139.53,35.42]]]}},
{"type":"Feature","properties":{"name":"点","checked":true},"geometry":{"type":"Point","coordinates":[139.75,35.65]}},
{"type":"Feature","properties":{"name":"群"},"geometry":{"type":"MultiPoint","coordinates":[[139.76,35.66],[139.77,35.67]]}}
]})";

std::string ToolPath(const char* name) { return std::string(VELUNOR_NODE_TOOLS_DIR) + "/node_modules/.bin/" + name; }

std::unique_ptr<OrvLayer> ReadLayer(const std::string& path) {
  GeoJsonImport importer;
  if (importer.ImportFile(plat::FromUtf8(path), nullptr) != 1) return nullptr;
  return std::unique_ptr<OrvLayer>(importer.DetachLayer());
}

// The ring from its lowest vertex, counter-clockwise, without the closing
// vertex.
std::vector<_FPOINT> NormalRing(std::vector<_FPOINT> ring) {
  if (ring.size() > 1 && ring.front().x == ring.back().x && ring.front().y == ring.back().y) ring.pop_back();
  double area = 0;
  for (size_t i = 0; i < ring.size(); ++i) {
    const _FPOINT& a = ring[i];
    const _FPOINT& b = ring[(i + 1) % ring.size()];
    area += a.x * b.y - b.x * a.y;
  }
  if (area < 0) std::reverse(ring.begin(), ring.end());
  auto lowest = std::min_element(ring.begin(), ring.end(), [](const _FPOINT& a, const _FPOINT& b) {
    return a.y < b.y - 1e-12 || (std::abs(a.y - b.y) <= 1e-12 && a.x < b.x);
  });
  std::rotate(ring.begin(), lowest, ring.end());
  return ring;
}

void ExpectSamePoints(const std::vector<_FPOINT>& a, const std::vector<_FPOINT>& b, const std::string& what) {
  ASSERT_EQ(a.size(), b.size()) << what;
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_NEAR(a[i].x, b[i].x, 1e-9) << what << " vertex " << i;
    EXPECT_NEAR(a[i].y, b[i].y, 1e-9) << what << " vertex " << i;
  }
}

// Every field of the expected table, by name, record for record.
void ExpectSameAttributes(OrvLayer* topo, OrvLayer* geo, int kind, int topoRecord, int geoRecord,
                          const std::string& what) {
  OrvDb* expected = geo->GetKindDb(kind);
  OrvDb* actual = topo->GetKindDb(kind);
  for (int f = 0; f < expected->GetFieldCount(); ++f) {
    const char16_t* name = expected->GetFieldName(f);
    const int other = actual->FindField(name);
    ASSERT_GE(other, 0) << what << " field " << plat::ToUtf8(name);
    EXPECT_EQ(plat::ToUtf8(actual->CellText(other, topoRecord)), plat::ToUtf8(expected->CellText(f, geoRecord)))
        << what << " field " << plat::ToUtf8(name);
  }
}

// The arcs that carry attributes: the lines of the document (polygon edges
// carry none in either layer).
std::vector<int> NamedArcs(OrvLayer* layer) {
  std::vector<int> arcs;
  OrvDb* db = layer->GetKindDb(kOrvKindArc);
  const int name = db->FindField(u"name");
  for (int n = 1; n <= layer->GetCount(kOrvKindArc, 1); ++n)
    if (layer->GetArc(n, 0) && name >= 0 && !db->CellText(name, n).empty()) arcs.push_back(n);
  return arcs;
}

void ExpectEqualLayers(OrvLayer* topo, OrvLayer* geo) {
  // Points.
  ASSERT_EQ(topo->GetCount(kOrvKindPoint, 0), geo->GetCount(kOrvKindPoint, 0));
  for (int n = 1; n <= geo->GetCount(kOrvKindPoint, 1); ++n) {
    const OrvPointRecord* a = topo->GetPoint(n, 0);
    const OrvPointRecord* b = geo->GetPoint(n, 0);
    ASSERT_TRUE(a && b) << "point " << n;
    EXPECT_NEAR(a->P[0], b->P[0], 1e-9);
    EXPECT_NEAR(a->P[1], b->P[1], 1e-9);
    ExpectSameAttributes(topo, geo, kOrvKindPoint, n, n, "point " + std::to_string(n));
  }
  // Lines.
  const std::vector<int> topoLines = NamedArcs(topo), geoLines = NamedArcs(geo);
  ASSERT_EQ(topoLines.size(), geoLines.size());
  for (size_t i = 0; i < geoLines.size(); ++i) {
    std::vector<_FPOINT> a, b;
    topo->GetArcVertices(topoLines[i], a);
    geo->GetArcVertices(geoLines[i], b);
    ExpectSamePoints(a, b, "line " + std::to_string(i));
    ExpectSameAttributes(topo, geo, kOrvKindArc, topoLines[i], geoLines[i], "line " + std::to_string(i));
  }
  // Polygons, holes with their parents.
  ASSERT_EQ(topo->GetCount(kOrvKindPolygon, 0), geo->GetCount(kOrvKindPolygon, 0));
  for (int n = 1; n <= geo->GetCount(kOrvKindPolygon, 1); ++n) {
    const OrvPolygonRecord* a = topo->GetPolygon(n, 0);
    const OrvPolygonRecord* b = geo->GetPolygon(n, 0);
    ASSERT_TRUE(a && b) << "polygon " << n;
    EXPECT_EQ(a->Flag & kOrvFlagHole, b->Flag & kOrvFlagHole) << "polygon " << n;
    EXPECT_EQ(a->PAR, b->PAR) << "polygon " << n;
    std::vector<_FPOINT> ringA, ringB;
    ASSERT_TRUE(topo->GetOuterRing(n, ringA, 0));
    ASSERT_TRUE(geo->GetOuterRing(n, ringB, 0));
    ExpectSamePoints(NormalRing(ringA), NormalRing(ringB), "polygon " + std::to_string(n));
    // The TopoJSON reader writes a polygon's attributes to its holes too;
    // the GeoJSON reader leaves holes without any.
    if (!(b->Flag & kOrvFlagHole))
      ExpectSameAttributes(topo, geo, kOrvKindPolygon, n, n, "polygon " + std::to_string(n));
  }
  // Unions of lines and polygons, member for member.
  for (int kind : {kOrvKindArc, kOrvKindPolygon}) {
    ASSERT_EQ(topo->GetCount(20 + kind, 0), geo->GetCount(20 + kind, 0)) << "unions of kind " << kind;
    for (int u = 1; u <= geo->GetCount(20 + kind, 1); ++u) {
      QyArray<int> a, b;
      EXPECT_EQ(topo->GetAuxMembers(kind, u, a), geo->GetAuxMembers(kind, u, b));
      if (kind == kOrvKindPolygon)
        for (int i = 0; i < static_cast<int>(b.GetSize()); ++i) EXPECT_EQ(a[i], b[i]);
    }
  }
}

TEST(TopoJsonTools, GeoToTopoFilesReadAsTheirTopoToGeoGeoJson) {
  if (!fs::exists(ToolPath("geo2topo")) || !fs::exists(ToolPath("topo2geo")))
    GTEST_SKIP() << "geo2topo and topo2geo are not installed under " << VELUNOR_NODE_TOOLS_DIR
                 << " (scripts/install-test-tools installs them with npm; npm or its registry was not reachable)";
  TestScratch scratch;
  const std::string source = scratch.Path("source.geojson");
  std::ofstream(source, std::ios::binary) << kSource;
  for (const char* quantization : {"", "-q 1e5 ", "-q 1e4 "}) {
    SCOPED_TRACE(quantization[0] ? quantization : "unquantized");
    const std::string topo = scratch.Path("made.topojson");
    const std::string geo = scratch.Path("back.geojson");
    int status = 0;
    RunCommand("'" + ToolPath("geo2topo") + "' " + quantization + "shapes='" + source + "' -o '" + topo + "' 2>&1",
               &status);
    ASSERT_EQ(status, 0);
    RunCommand("'" + ToolPath("topo2geo") + "' shapes='" + geo + "' -i '" + topo + "' 2>&1", &status);
    ASSERT_EQ(status, 0);
    auto fromTopo = ReadLayer(topo);
    auto fromGeo = ReadLayer(geo);
    ASSERT_TRUE(fromTopo && fromGeo);
    EXPECT_EQ(fromGeo->GetCount(kOrvKindPoint, 0), 3);
    // Four polygons and one hole.
    EXPECT_EQ(fromGeo->GetCount(kOrvKindPolygon, 1), 5);
    EXPECT_EQ(fromGeo->GetCount(kOrvKindPolygon, 0), 4);
    ExpectEqualLayers(fromTopo.get(), fromGeo.get());
  }
}

}  // namespace
