// Drawings written by ezdxf and by GDAL's DXF writer, read by the reader and
// by GDAL's DXF driver: the same points and texts, the same lines with the
// same coordinates, the same areas, layer by layer.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <cmath>

#include "../../support/gdal_dxf_header.h"
#include "dxf_test_support.h"

namespace {

constexpr double kTolerance = 1e-9;

bool Near(double a, double b) { return std::fabs(a - b) <= kTolerance; }

std::string OursText(std::string text) {
  // The reader keeps MTEXT paragraph breaks as backslash and "n".
  for (size_t i; (i = text.find("\\n")) != std::string::npos;) text.replace(i, 2, "\n");
  return text;
}

// The OGR feature's points as (x, y) pairs, z dropped when it has one.
std::vector<std::pair<double, double>> Pairs(const OgrDxfFeature& f) {
  std::vector<std::pair<double, double>> out;
  const size_t stride = f.hasZ ? 3 : 2;
  for (size_t i = 0; i + stride <= f.numbers.size(); i += stride) out.emplace_back(f.numbers[i], f.numbers[i + 1]);
  return out;
}

bool SameLine(const std::vector<_FPOINT>& ours, const std::vector<std::pair<double, double>>& theirs) {
  if (ours.size() != theirs.size()) return false;
  for (size_t i = 0; i < ours.size(); ++i)
    if (!Near(ours[i].x, theirs[i].first) || !Near(ours[i].y, theirs[i].second)) return false;
  return true;
}

// Per layer: points and texts, lines of the layers where both sides make one
// line per entity, and areas.
void ExpectSameFeatures(const std::map<std::string, DxfSeenLayer>& ours, const std::vector<OgrDxfFeature>& theirs,
                        const std::vector<std::string>& lineLayers, const std::vector<std::string>& areaLayers) {
  std::map<std::string, int> points, lines, areas;
  for (const OgrDxfFeature& f : theirs) {
    SCOPED_TRACE(f.layer + " " + f.type + " " + f.text);
    auto it = ours.find(f.layer);
    ASSERT_NE(it, ours.end()) << "layer missing";
    const DxfSeenLayer& layer = it->second;
    const auto pairs = Pairs(f);
    if (f.type == "POINT") {
      ++points[f.layer];
      bool found = false;
      for (const DxfSeenPoint& p : layer.points)
        found = found || (Near(p.x, pairs[0].first) && Near(p.y, pairs[0].second) && OursText(p.text) == f.text);
      EXPECT_TRUE(found) << "no point at " << pairs[0].first << " " << pairs[0].second;
    } else if (f.type == "LINESTRING") {
      ++lines[f.layer];
      // Curves are tessellated by each reader in its own way: their lines
      // are counted here and their shapes checked by the caller.
      if (std::find(lineLayers.begin(), lineLayers.end(), f.layer) == lineLayers.end() || pairs.size() > 5) continue;
      bool found = false;
      for (const auto& line : layer.lines) found = found || SameLine(line, pairs);
      EXPECT_TRUE(found) << "no line of " << pairs.size() << " points";
    } else if (f.type == "POLYGON" || f.type == "POLYHEDRALSURFACE" || f.type == "MULTIPOLYGON") {
      ++areas[f.layer];
    }
  }
  for (const auto& [name, layer] : ours) {
    SCOPED_TRACE(name);
    EXPECT_EQ(static_cast<int>(layer.points.size()), points[name]);
    if (std::find(lineLayers.begin(), lineLayers.end(), name) != lineLayers.end()) {
      EXPECT_EQ(static_cast<int>(layer.lines.size()), lines[name]);
    }
    if (std::find(areaLayers.begin(), areaLayers.end(), name) != areaLayers.end()) {
      EXPECT_EQ(layer.polygons, areas[name]);
    }
  }
}

TEST(DxfOgrConformance, EzdxfDrawingOfEveryEntityKind) {
  if (!OgrAvailable()) GTEST_SKIP() << "GDAL not installed";
  TestScratch scratch;
  const std::string path = DxfGenerate(scratch, "dxf_ezdxf_sample.py", "sample.dxf");
  ASSERT_FALSE(path.empty()) << "ezdxf could not write the drawing";
  auto project = DxfReadPlain(path);
  ASSERT_TRUE(project);
  const auto ours = DxfSeeProject(project.get());
  const auto theirs = OgrReadDxf(path, scratch.Path("sample.csv"));
  ASSERT_FALSE(theirs.empty());
  ExpectSameFeatures(ours, theirs, {"LINES", "CURVES", "BLOCKS"}, {"AREAS", "MESH"});

  // A bulge polyline is drawn as its straight runs and its arc pieces: they
  // run end to end from GDAL's first vertex to its last, and the half circle
  // of bulge 1 from (10, 0) to (20, 0) lies on the circle about (15, 0).
  const DxfSeenLayer& bulges = ours.at("BULGES");
  for (const OgrDxfFeature& f : theirs) {
    if (f.layer != "BULGES") continue;
    const auto pairs = Pairs(f);
    _FPOINT at(pairs.front().first, pairs.front().second);
    for (bool moved = true; moved;) {
      moved = false;
      for (const auto& line : bulges.lines)
        if (Near(line.front().x, at.x) && Near(line.front().y, at.y) &&
            !(Near(line.back().x, at.x) && Near(line.back().y, at.y))) {
          at = line.back();
          moved = true;
          break;
        }
    }
    EXPECT_NEAR(at.x, pairs.back().first, kTolerance);
    EXPECT_NEAR(at.y, pairs.back().second, kTolerance);
  }
  int halfCircles = 0;
  for (const auto& line : bulges.lines) {
    if (line.size() < 10 || !Near(line.front().x, 10) || !Near(line.back().x, 20)) continue;
    ++halfCircles;
    // Within the default curve tolerance (0.025) of the circle: thinning puts
    // runs of vertices on their strips' centre lines.
    for (const _FPOINT& p : line) EXPECT_NEAR(std::hypot(p.x - 15, p.y), 5, 0.025);
  }
  EXPECT_EQ(halfCircles, 1);

  // The curves: the circle's points on its circle, the arc from 350 to 10
  // degrees, the ellipse's points on its ellipse, the clamped spline from
  // its first control point; thinning keeps every point within the curve
  // tolerance (0.025) of its curve.
  const DxfSeenLayer& curves = ours.at("CURVES");
  ASSERT_EQ(curves.lines.size(), 4u);
  for (const _FPOINT& p : curves.lines[0]) EXPECT_NEAR(std::hypot(p.x - 200, p.y - 200), 10, 0.025);
  const auto& arc = curves.lines[1];
  EXPECT_NEAR(std::atan2(arc.front().y - 200, arc.front().x - 250) * 180 / M_PI, -10, 1e-9);
  EXPECT_NEAR(std::atan2(arc.back().y - 200, arc.back().x - 250) * 180 / M_PI, 10, 1e-9);
  for (const _FPOINT& p : arc) EXPECT_NEAR(std::hypot(p.x - 250, p.y - 200), 5, 0.025);
  const double a = std::hypot(20, 10), b = a / 2, t = std::atan2(10, 20);
  for (const _FPOINT& p : curves.lines[2]) {
    const double dx = p.x - 300, dy = p.y - 200;
    const double u = dx * std::cos(t) + dy * std::sin(t), v = -dx * std::sin(t) + dy * std::cos(t);
    EXPECT_NEAR(u * u / (a * a) + v * v / (b * b), 1, 2 * 0.025 / b);
  }
  EXPECT_NEAR(curves.lines[3].front().x, 400, 1e-9);
  EXPECT_NEAR(curves.lines[3].front().y, 200, 1e-9);
  EXPECT_NEAR(curves.lines[3].back().x, 440, 0.05);
  EXPECT_NEAR(curves.lines[3].back().y, 200, 0.05);
}

TEST(DxfOgrConformance, DrawingWrittenByGdal) {
  if (!OgrAvailable()) GTEST_SKIP() << "GDAL not installed";
  TestScratch scratch;
  const std::string source = scratch.Path("source.geojson");
  std::ofstream(source) << R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"Layer":"杭"},"geometry":{"type":"Point","coordinates":[-12000.125,34000.5]}},
{"type":"Feature","properties":{"Layer":"杭"},"geometry":{"type":"Point","coordinates":[-12001.75,34002.25]}},
{"type":"Feature","properties":{"Layer":"道路"},"geometry":{"type":"LineString","coordinates":[[0.1,0.2],[10.3,0.4],[10.5,20.6]]}},
{"type":"Feature","properties":{"Layer":"道路"},"geometry":{"type":"MultiLineString","coordinates":[[[1,1],[2,2]],[[3,3],[4,5]]]}},
{"type":"Feature","properties":{"Layer":"筆"},"geometry":{"type":"Polygon","coordinates":[[[0,0],[10,0],[10,10],[0,10],[0,0]]]}}
]})";
  const std::string path = scratch.Path("gdal.dxf");
  int status = 0;
  // GDAL's own header template declares the drawing in inches ($INSUNITS
  // 1): the drawing is written with the template in metres, as the source's
  // coordinates are, and the default one is read in inches.
  ASSERT_TRUE(WriteGdalDxfHeaderInMetres(scratch.Path("header.dxf"))) << "GDAL's header template changed";
  RunCommand("ogr2ogr -f DXF -dsco HEADER='" + scratch.Path("header.dxf") + "' '" + path + "' '" + source + "' 2>&1",
             &status);
  ASSERT_EQ(status, 0);
  {
    const std::string inches = scratch.Path("inches.dxf");
    RunCommand("ogr2ogr -f DXF '" + inches + "' '" + source + "' 2>&1", &status);
    ASSERT_EQ(status, 0);
    const auto seen = DxfSeeProject(DxfReadPlain(inches).get());
    ASSERT_TRUE(seen.count("杭"));
    ASSERT_FALSE(seen.at("杭").points.empty());
    EXPECT_NEAR(seen.at("杭").points[0].x, -12000.125 * 0.0254, 1e-9);
  }
  auto project = DxfReadPlain(path);
  ASSERT_TRUE(project);
  const auto ours = DxfSeeProject(project.get());
  const auto theirs = OgrReadDxf(path, scratch.Path("gdal.csv"));
  ASSERT_EQ(theirs.size(), 6u);  // the multi-line becomes two features
  ExpectSameFeatures(ours, theirs, {"道路"}, {});
}

}  // namespace
