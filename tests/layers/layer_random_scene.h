// A random layer for the query, pick and search tests: points, open arcs of
// two to five vertices, and square-free star polygons each with one island
// polygon inside; query shapes are star polygons with three holes. The
// geometry is written as text for the shapely checks run by the tests.
#pragma once
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "layer_test_network.h"
#include "layers/orv_layer.h"

namespace layers_test {

constexpr double kSceneSize = 1000;

// A star ring around the centre with radii in [0.6 r, r], closed (its first
// point repeated at the end).
inline std::vector<_FPOINT> StarRing(std::mt19937& random, double cx, double cy, double r, int corners) {
  std::uniform_real_distribution<double> radius(0.6 * r, r);
  std::vector<_FPOINT> ring;
  for (int k = 0; k < corners; ++k) {
    const double angle = 2 * M_PI * k / corners;
    const double d = radius(random);
    ring.emplace_back(cx + d * std::cos(angle), cy + d * std::sin(angle));
  }
  ring.push_back(ring.front());
  return ring;
}

// A query shape with holes in the form the layer writes outlines: each ring
// closed, followed by a connector back to the outer ring's first point.
struct QueryShape {
  std::vector<std::vector<_FPOINT>> rings;
  QyArray<_FPOINT, const _FPOINT&> points;
  std::vector<int> ends;
};

inline void MakeShape(std::mt19937& random, double cx, double cy, double r, QueryShape& shape) {
  shape.rings.push_back(StarRing(random, cx, cy, r, 24));
  for (int h = 0; h < 3; ++h) {
    const double angle = 2 * M_PI * h / 3 + 0.3;
    shape.rings.push_back(StarRing(random, cx + 0.3 * r * std::cos(angle), cy + 0.3 * r * std::sin(angle), 0.12 * r, 9));
  }
  for (const auto& ring : shape.rings) {
    for (const _FPOINT& p : ring) shape.points.Add(p);
    shape.ends.push_back(shape.points.GetSize());
    shape.points.Add(shape.rings.front().front());
  }
}

// Writes "x y" pairs of a ring on one line.
inline void WriteRing(FILE* out, const char* tag, int number, const std::vector<_FPOINT>& ring) {
  std::fprintf(out, "%s %d", tag, number);
  for (const _FPOINT& p : ring) std::fprintf(out, " %.17g %.17g", p.x, p.y);
  std::fprintf(out, "\n");
}

struct RandomScene {
  int points = 0, arcs = 0, polygons = 0;
};

// points random points, arcs random open arcs, polygons star polygons with
// an island each (their ring arcs are arcs of the layer too).
inline RandomScene BuildRandomScene(OrvLayer& layer, unsigned seed, int points, int arcs, int polygons) {
  SetPlaneTolerance(layer, 1e-9);
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> coord(0, kSceneSize), step(-15, 15);
  std::uniform_int_distribution<int> corners(2, 5);
  layer.ReservePoints(points);
  for (int i = 0; i < points; ++i) {
    const _FPOINT p(coord(random), coord(random));
    layer.AddPoint(1, &p, 0);
  }
  layer.ReserveArcs(arcs + 2 * polygons);
  std::vector<_FPOINT> line;
  for (int i = 0; i < arcs; ++i) {
    line.clear();
    line.emplace_back(coord(random), coord(random));
    for (int k = corners(random) - 1; k > 0; --k) line.emplace_back(line.back().x + step(random), line.back().y + step(random));
    layer.AddArc(line.data(), static_cast<int>(line.size()), 0, 0);
  }
  // Polygons on a grid of cells so that they never overlap.
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(polygons))));
  const double cell = kSceneSize / (side > 0 ? side : 1);
  for (int k = 0; k < polygons; ++k) {
    const double cx = (k % side + 0.5) * cell, cy = (k / side + 0.5) * cell;
    std::vector<_FPOINT> outer = StarRing(random, cx, cy, 0.45 * cell, 12);
    std::vector<_FPOINT> island = StarRing(random, cx, cy, 0.25 * cell, 7);
    const int32_t ringArc = layer.AddArc(outer.data(), static_cast<int>(outer.size()), 0, 0);
    const int32_t islandArc = layer.AddArc(island.data(), static_cast<int>(island.size()), 0, 0);
    const int parent = layer.AddPolygon(&ringArc, 1, 0, 0, 0);
    layer.AddPolygon(&islandArc, 1, 0, parent, 0);
  }
  layer.RebuildNodes(0, nullptr);
  layer.LinkArcsToPolygons(0);
  return RandomScene{points, arcs, polygons};
}

// Every valid point, arc and polygon (outer ring, then its islands' rings)
// as lines "P n x y", "A n x y ...", "G n x y ..." and "H n x y ...".
inline void WriteScene(OrvLayer& layer, const std::string& path) {
  FILE* out = std::fopen(path.c_str(), "w");
  if (out == nullptr) return;
  for (int n = 1; n <= layer.GetCount(kOrvKindPoint, 1); ++n)
    if (const OrvPointRecord* p = layer.GetPoint(n, 0)) std::fprintf(out, "P %d %.17g %.17g\n", n, p->P[0], p->P[1]);
  std::vector<_FPOINT> ring;
  for (int a = 1; a <= layer.GetCount(kOrvKindArc, 1); ++a) {
    const OrvArcRecord* arc = layer.GetArc(a, 0);
    if (arc == nullptr) continue;
    ring.clear();
    for (int i = 0; i < arc->PointCount; ++i) ring.emplace_back(arc->AP[3 * i], arc->AP[3 * i + 1]);
    WriteRing(out, "A", a, ring);
  }
  for (int k = 1; k <= layer.GetCount(kOrvKindPolygon, 1); ++k) {
    const OrvPolygonRecord* polygon = layer.GetPolygon(k, 0);
    if (polygon == nullptr) continue;
    ring.clear();
    layer.GetOuterRing(k, ring, 0);
    WriteRing(out, "G", k, ring);
    for (int c = 0; c < polygon->ChildCount; ++c) {
      ring.clear();
      layer.GetOuterRing(polygon->PCH[c], ring, 0);
      WriteRing(out, "H", k, ring);
    }
  }
  std::fclose(out);
}

// The shapely reader of WriteScene's file, for the scripts of the tests.
constexpr const char* kSceneReader = R"PY(
import sys
from shapely.geometry import Point, LineString, Polygon
def pairs(v):
    return list(zip(v[0::2], v[1::2]))
def read_scene(name):
    points, arcs, outer, holes = {}, {}, {}, {}
    for line in open(name):
        t = line.split()
        n = int(t[1]); v = [float(s) for s in t[2:]]
        if t[0] == 'P': points[n] = Point(v[0], v[1])
        elif t[0] == 'A': arcs[n] = LineString(pairs(v))
        elif t[0] == 'G': outer[n] = pairs(v)
        elif t[0] == 'H': holes.setdefault(n, []).append(pairs(v))
    polygons = {n: Polygon(r, holes.get(n, [])) for n, r in outer.items()}
    rings = {n: Polygon(r) for n, r in outer.items()}
    return points, arcs, polygons, rings
)PY";

}  // namespace layers_test
