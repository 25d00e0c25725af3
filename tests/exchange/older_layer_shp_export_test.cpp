// Layers of the three older layer layouts, written byte by byte from their
// stored layouts in view units of a plane-zone coordinate block, read by the
// layer's own open and written by the Shapefile export: GDAL lists as many
// features of each kind as the layer held and the coordinates that the view
// units give through the coordinate block.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../layers/layer_test_coords.h"
#include "../layers/legacy_layer_writer.h"
#include "../support/test_scratch.h"
#include "crs/coord_info.h"
#include "exchange/shp_export.h"
#include "layers/orv_layer.h"
#include "ogr_table.h"
#include "platform/plat_utf8.h"

namespace {

// Taken from a temporary layer and returned by value. At, Metres and Roads each call this, so the
// points are converted with the same coordinate block that is stored in the layer file; a change
// here moves both sides of the comparison together.
CoordBlock PlaneBlock() {
  OrvLayer layer;
  SetPlane(layer, 9, 2, -12000.0, 3000.0, -4000.0, 9000.0);
  layer.Recompute();
  return layer.GetBlock();
}

// Goes from metres to view units and rounds to whole units, because the stored layouts hold
// integers. The result is therefore slightly off the metres passed in, which is why expected
// values come from Metres(At(...)) and not from the literals.
legacy_layer::V3 At(double x, double y) {
  CoordInfo info;
  info.SetBlock(PlaneBlock());
  _FPOINT view;
  info.CoordToView(_FPOINT(x, y, 0), view);
  return {static_cast<int32_t>(std::lround(view.x)), static_cast<int32_t>(std::lround(view.y)), 0};
}

// The metres a stored view point stands for.
_FPOINT Metres(const legacy_layer::V3& v) {
  CoordInfo info;
  info.SetBlock(PlaneBlock());
  const int32_t in[3] = {v.x, v.y, v.z};
  _FPOINT out;
  info.ViewToCoordInt(in, out);
  return out;
}

// The corners of the parcel, counter-clockwise from the south-west.
legacy_layer::V3 Corner(int i) {
  // The index must be 0 to 3. Corners 0 and 2 are diagonal opposites, which the box and centre of
  // the parcel in Roads depend on.
  const double x[] = {-7000, -6000, -6000, -7000}, y[] = {4000, 4000, 5000, 5000};
  return At(x[i], y[i]);
}

// Two roads between three nodes, a parcel, three survey points.
legacy_layer::Layer Roads() {
  legacy_layer::Layer l;
  l.title = u"旧道路";
  const CoordBlock block = PlaneBlock();
  // The block goes in as raw bytes, as many as the coord array holds, so CoordBlock must be at
  // least that large.
  std::memcpy(l.coord.data(), &block, l.coord.size());
  const legacy_layer::V3 a = At(-11000, 3800), b = At(-8000, 6000), c = At(-5000, 8200);
  // Slot 0 of nodes, arcs and points stays at its default and real entries start at 1. That leaves
  // the sign free in a node's arc list: positive where the arc starts, negative where it ends.
  // Node 2 has {-1, 2} because arc 1 ends there and arc 2 starts there.
  l.nodes.resize(4);
  l.nodes[1] = {1, 0, 1, a, {1}};
  l.nodes[2] = {1, 0, 1, b, {-1, 2}};
  l.nodes[3] = {1, 0, 1, c, {-2}};
  // A parcel: two arcs around it between two corner nodes, the parcel on
  // their right, the outer polygon 0 holding it.
  const legacy_layer::V3 p1 = Corner(0), p2 = Corner(1), p3 = Corner(2), p4 = Corner(3);
  // Growing the vector keeps nodes 1 to 3 filled above.
  l.nodes.resize(6);
  l.nodes[4] = {1, 0, 1, p1, {3, -4}};
  l.nodes[5] = {1, 0, 1, p3, {-3, 4}};
  l.arcs.resize(5);
  l.arcs[1].n1 = 1, l.arcs[1].n2 = 2;
  l.arcs[1].vertices = {a, At(-9500, 5500), b};
  l.arcs[2].n1 = 2, l.arcs[2].n2 = 3;
  l.arcs[2].vertices = {b, c};
  // Arc 3 runs p1, p4, p3 and arc 4 runs p3, p2, p1, so together they go clockwise round the
  // parcel and polygon 1 lies to the right of both.
  l.arcs[3].n1 = 4, l.arcs[3].n2 = 5, l.arcs[3].ra = 1;
  l.arcs[3].vertices = {p1, p4, p3};
  l.arcs[4].n1 = 5, l.arcs[4].n2 = 4, l.arcs[4].ra = 1;
  l.arcs[4].vertices = {p3, p2, p1};
  l.polygons.resize(2);
  l.polygons[0].state = 0;
  l.polygons[0].children = {1};
  l.polygons[1].boundary = {3, 4};
  // Two opposite corners are enough for the box; min and max keep it ordered whichever way the
  // view axes run.
  l.polygons[1].box = {std::min(p1.x, p3.x), std::min(p1.y, p3.y), std::max(p1.x, p3.x), std::max(p1.y, p3.y)};
  l.polygons[1].cp = {(p1.x + p3.x) / 2, (p1.y + p3.y) / 2, 1};
  for (legacy_layer::Arc& arc : l.arcs) {
    // Arc 0 has no vertices, and front() on an empty vector is undefined.
    if (arc.vertices.empty()) continue;
    arc.box = {std::min(arc.vertices.front().x, arc.vertices.back().x), std::min(arc.vertices.front().y, arc.vertices.back().y),
               std::max(arc.vertices.front().x, arc.vertices.back().x), std::max(arc.vertices.front().y, arc.vertices.back().y)};
    // The box starts from the two ends and is widened by each vertex, so a bend outside the ends
    // is still covered.
    for (const legacy_layer::V3& v : arc.vertices)
      arc.box = {std::min(arc.box[0], v.x), std::min(arc.box[1], v.y), std::max(arc.box[2], v.x), std::max(arc.box[3], v.y)};
  }
  l.points.resize(4);
  l.points[1] = {1, 0, 1, At(-9000, 4000)};
  l.points[2] = {1, 0, 2, At(-7000, 7000)};
  l.points[3] = {1, 0, 3, At(-4500, 8800)};
  return l;
}

// The numbers of a WKT text, in order.
std::vector<double> Numbers(const std::string& wkt) {
  std::vector<double> out;
  std::string cleaned;
  // Everything that cannot belong to a number becomes a space: "POINT (-9000 4000)" gives -9000
  // and 4000. The e is kept for exponents, so a keyword containing a lower-case e would end the
  // reading early.
  for (char ch : wkt) cleaned += (std::isdigit(static_cast<unsigned char>(ch)) || ch == '-' || ch == '.' || ch == 'e') ? ch : ' ';
  std::istringstream in(cleaned);
  double v;
  while (in >> v) out.push_back(v);
  return out;
}

TEST(OlderLayerShpExport, EachLayoutExportsItsObjectsAtTheirCoordinates) {
  if (!OgrAvailable()) GTEST_SKIP() << "GDAL is not installed";
  // The view units stand for the metres they were made from.
  const _FPOINT back = Metres(At(-11000, 3800));
  // Checks the two conversions against each other before the cases rely on them; the tolerance
  // leaves room for the rounding to whole view units.
  EXPECT_NEAR(back.x, -11000, 0.01);
  EXPECT_NEAR(back.y, 3800, 0.01);
  struct Case {
    const char* name;
    std::function<std::vector<uint8_t>(const legacy_layer::Layer&)> write;
    bool packed;
  };
  const Case cases[] = {
      {"the oldest layout", [](const legacy_layer::Layer& l) { return legacy_layer::WriteLegacy(l); }, false},
      {"the oldest layout, packed", [](const legacy_layer::Layer& l) { return legacy_layer::WriteLegacy(l); }, true},
      {"version 5", [](const legacy_layer::Layer& l) { return legacy_layer::WriteV5(l); }, false},
      {"version 5, packed", [](const legacy_layer::Layer& l) { return legacy_layer::WriteV5(l); }, true},
      {"the first block layout", [](const legacy_layer::Layer& l) { return legacy_layer::WriteV6(l); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Scratch files are per case, so the .shp count below concerns this export alone.
    TestScratch scratch;
    legacy_layer::Layer stored = Roads();
    stored.packed = c.packed;
    TestScratch::WriteBytes(scratch.Path("old.orl"), c.write(stored));
    OrvLayer layer;
    int code = -1;
    ASSERT_EQ(layer.OpenFile(scratch.Wide("old.orl"), &code, nullptr), 1) << code;
    ShpExport writer;
    // The checks below expect two numbers per vertex, so a z value would upset their counts.
    writer.SetZOutput(0);
    ASSERT_EQ(writer.Export(plat::FromUtf8(scratch.Path("out.shp")), &layer, kShpPoints | kShpLines | kShpPolygons), 1);
    std::vector<std::string> sets;
    // Directory order is unspecified, so the kind of each file is later taken from its ogrinfo
    // summary, not from its position or name.
    for (const auto& entry : std::filesystem::directory_iterator(scratch.Path("")))
      if (entry.path().extension() == ".shp") sets.push_back(entry.path().string());
    ASSERT_EQ(sets.size(), 3u);
    for (const std::string& set : sets) {
      SCOPED_TRACE(set);
      const std::string summary = RunCommand("ogrinfo -ro -al -so '" + set + "' 2>/dev/null");
      OgrTable table = ReadWithOgr(set, scratch.Path("read.csv"));
      ASSERT_TRUE(table.ok);
      const bool points = summary.find("Geometry: Point") != std::string::npos;
      const bool lines = summary.find("Geometry: Line String") != std::string::npos;
      const bool polygons = summary.find("Geometry: Polygon") != std::string::npos;
      ASSERT_TRUE(points || lines || polygons) << summary;
      if (polygons) {
        // The parcel's ring: its four corners, closed.
        EXPECT_NE(summary.find("Feature Count: 1"), std::string::npos) << summary;
        ASSERT_EQ(table.rows.size(), 1u);
        const std::vector<double> got = Numbers(table.rows[0]["WKT"]);
        // Four corners plus the repeated first one make five vertices, or ten numbers.
        ASSERT_EQ(got.size(), 10u) << table.rows[0]["WKT"];
        EXPECT_EQ(got[0], got[8]);
        EXPECT_EQ(got[1], got[9]);
        // The ring may start at any corner and run either way, so each corner is searched for
        // among the first four vertices.
        for (int i = 0; i < 4; ++i) {
          const _FPOINT expected = Metres(Corner(i));
          bool found = false;
          for (size_t k = 0; k < 8; k += 2)
            found = found || (std::fabs(got[k] - expected.x) < 1e-6 && std::fabs(got[k + 1] - expected.y) < 1e-6);
          EXPECT_TRUE(found) << expected.x << " " << expected.y << " in " << table.rows[0]["WKT"];
        }
      } else if (points) {
        EXPECT_NE(summary.find("Feature Count: 3"), std::string::npos) << summary;
        ASSERT_EQ(table.rows.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
          // Row 0 is point 1, since slot 0 is unused; the export must keep the stored order.
          const _FPOINT expected = Metres(stored.points[i + 1].p);
          const std::vector<double> got = Numbers(table.rows[i]["WKT"]);
          ASSERT_EQ(got.size(), 2u) << table.rows[i]["WKT"];
          EXPECT_NEAR(got[0], expected.x, 1e-6);
          EXPECT_NEAR(got[1], expected.y, 1e-6);
        }
      } else {
        EXPECT_NE(summary.find("Feature Count: 2"), std::string::npos) << summary;
        // Only the two roads are expected as lines; arcs 3 and 4, which bound the parcel, must not
        // appear here.
        ASSERT_EQ(table.rows.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
          const std::vector<legacy_layer::V3>& vertices = stored.arcs[i + 1].vertices;
          const std::vector<double> got = Numbers(table.rows[i]["WKT"]);
          ASSERT_EQ(got.size(), 2 * vertices.size()) << table.rows[i]["WKT"];
          for (size_t k = 0; k < vertices.size(); ++k) {
            // The expected value starts from the already rounded vertex, so the tolerance can be
            // far tighter than the 0.01 used above.
            const _FPOINT expected = Metres(vertices[k]);
            EXPECT_NEAR(got[2 * k], expected.x, 1e-6) << k;
            EXPECT_NEAR(got[2 * k + 1], expected.y, 1e-6) << k;
          }
        }
      }
    }
  }
}

}  // namespace
