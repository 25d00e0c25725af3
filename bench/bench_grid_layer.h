// A grid layer for the layer benchmarks, written straight into the record
// arrays: columns x rows cells with shared, wavy boundary arcs between
// jittered nodes (node arc lists filled), one polygon per cell, and a square
// island in every islandEvery-th cell (0: none) as a closed arc of its own.
// The outline of each polygon is kept for reference libraries, with the
// island of a cell as that cell's hole.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "layers/orv_layer.h"

struct BenchGridLayer {
  int columns = 0, rows = 0;
  std::vector<std::vector<_FPOINT>> shells;  // by polygon number; 0 unused
  std::vector<int> holeOf;                   // polygon -> its island or 0

  void Build(OrvLayer& layer, int cols, int rws, double cell, double x0, double y0, int inner, int islandEvery,
             uint64_t seed) {
    columns = cols;
    rows = rws;
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> jitter(-0.2 * cell, 0.2 * cell), wobble(-0.05 * cell, 0.05 * cell);
    const int firstNode = layer.GetCount(kOrvKindNode, 1) + 1;
    const int nodes = (cols + 1) * (rws + 1);
    layer.ReserveNodes(nodes + 1);
    layer.SetCount(kOrvKindNode, firstNode - 1 + nodes);
    auto nodeId = [&](int i, int j) { return firstNode + i + j * (cols + 1); };
    for (int j = 0; j <= rws; ++j)
      for (int i = 0; i <= cols; ++i) {
        OrvNodeRecord* n = layer.GetNode(nodeId(i, j), 1);
        n->Valid = 1;
        const bool edge = i == 0 || j == 0 || i == cols || j == rws;
        n->P[0] = x0 + i * cell + (edge ? 0 : jitter(rng));
        n->P[1] = y0 + j * cell + (edge ? 0 : jitter(rng));
      }
    const int horizontal = cols * (rws + 1), vertical = (cols + 1) * rws;
    const int islands = islandEvery > 0 ? (cols * rws + islandEvery - 1) / islandEvery : 0;
    layer.ReserveArcs(horizontal + vertical + islands + 1);
    auto link = [&](int node, int entry) {
      if (node <= 0) return;
      OrvNodeRecord* r = layer.GetNode(node, 1);
      r->Arcs = static_cast<int32_t*>(std::realloc(r->Arcs, (r->ArcCount + 1) * sizeof(int32_t)));
      r->Arcs[r->ArcCount++] = entry;
    };
    auto addArc = [&](const std::vector<_FPOINT>& points, int n1, int n2) {
      const int a = layer.GetCount(kOrvKindArc, 1) + 1;
      layer.SetCount(kOrvKindArc, a);
      OrvArcRecord* r = layer.GetArc(a, 1);
      r->Valid = 1;
      r->N1 = n1;
      r->N2 = n2;
      r->PointCount = static_cast<int>(points.size());
      r->AP = static_cast<double*>(std::malloc(points.size() * 3 * sizeof(double)));
      for (size_t k = 0; k < points.size(); ++k) {
        r->AP[3 * k] = points[k].x;
        r->AP[3 * k + 1] = points[k].y;
        r->AP[3 * k + 2] = 0;
      }
      layer.UpdateArcBounds(r);
      link(n1, a);
      link(n2, -a);
      return a;
    };
    auto between = [&](int n1, int n2, bool wavy) {
      const OrvNodeRecord* a = layer.GetNode(n1, 1);
      const OrvNodeRecord* b = layer.GetNode(n2, 1);
      std::vector<_FPOINT> points{_FPOINT(a->P[0], a->P[1])};
      const double dx = b->P[0] - a->P[0], dy = b->P[1] - a->P[1];
      const double len = std::hypot(dx, dy);
      for (int k = 1; k <= inner; ++k) {
        const double t = static_cast<double>(k) / (inner + 1);
        const double w = wavy ? wobble(rng) : 0;
        points.emplace_back(a->P[0] + t * dx - w * dy / len, a->P[1] + t * dy + w * dx / len);
      }
      points.emplace_back(b->P[0], b->P[1]);
      return addArc(points, n1, n2);
    };
    std::vector<int> h(static_cast<size_t>(horizontal)), v(static_cast<size_t>(vertical));
    for (int j = 0; j <= rws; ++j)
      for (int i = 0; i < cols; ++i) h[i + j * cols] = between(nodeId(i, j), nodeId(i + 1, j), j != 0 && j != rws);
    for (int j = 0; j < rws; ++j)
      for (int i = 0; i <= cols; ++i)
        v[i + j * (cols + 1)] = between(nodeId(i, j), nodeId(i, j + 1), i != 0 && i != cols);

    layer.ReservePolygons(cols * rws + islands + 1);
    shells.resize(static_cast<size_t>(layer.GetCount(kOrvKindPolygon, 1)) + 1);
    holeOf.resize(shells.size(), 0);
    std::vector<int32_t> top;
    auto addPolygon = [&](const std::vector<int32_t>& pba) {
      const int p = layer.GetCount(kOrvKindPolygon, 1) + 1;
      layer.SetCount(kOrvKindPolygon, p);
      OrvPolygonRecord* r = layer.GetPolygon(p, 1);
      r->Valid = 1;
      r->BoundaryCount = static_cast<int>(pba.size());
      r->PBA = static_cast<int32_t*>(std::malloc(pba.size() * sizeof(int32_t)));
      std::memcpy(r->PBA, pba.data(), pba.size() * sizeof(int32_t));
      layer.UpdatePolygonBounds(r);
      std::vector<_FPOINT> shell;
      for (size_t k = 0; k < pba.size(); ++k) {
        const OrvArcRecord* a = layer.GetArc(std::abs(pba[k]), 1);
        for (int m = 0; m + 1 < a->PointCount; ++m) {
          const int idx = pba[k] > 0 ? m : a->PointCount - 1 - m;
          shell.emplace_back(a->AP[3 * idx], a->AP[3 * idx + 1]);
        }
      }
      shells.push_back(shell);
      holeOf.push_back(0);
      return p;
    };
    std::vector<std::pair<int, int>> islandOf;
    for (int j = 0; j < rws; ++j)
      for (int i = 0; i < cols; ++i) {
        const int polygon = addPolygon({v[i + j * (cols + 1)], h[i + (j + 1) * cols], -v[i + 1 + j * (cols + 1)],
                                        -h[i + j * cols]});
        top.push_back(polygon);
        if (islandEvery > 0 && (i + j * cols) % islandEvery == 0) islandOf.push_back({polygon, i + j * cols});
      }
    const double half = 0.15 * cell;
    for (const auto& [outerPolygon, index] : islandOf) {
      const double cx = x0 + (index % cols + 0.5) * cell, cy = y0 + (index / cols + 0.5) * cell;
      const int ring = addArc({{cx - half, cy - half}, {cx - half, cy + half}, {cx + half, cy + half},
                               {cx + half, cy - half}, {cx - half, cy - half}},
                              0, 0);
      const int island = addPolygon({ring});
      OrvPolygonRecord* outer = layer.GetPolygon(outerPolygon, 1);
      outer->ChildCount = 1;
      outer->PCH = static_cast<int32_t*>(std::malloc(sizeof(int32_t)));
      outer->PCH[0] = island;
      layer.GetPolygon(island, 1)->PAR = outerPolygon;
      holeOf[static_cast<size_t>(outerPolygon)] = island;
    }
    OrvPolygonRecord* universe = layer.GetPolygon(0, 1);
    const int before = universe->ChildCount;
    universe->PCH = static_cast<int32_t*>(std::realloc(universe->PCH, (before + top.size()) * sizeof(int32_t)));
    std::memcpy(universe->PCH + before, top.data(), top.size() * sizeof(int32_t));
    universe->ChildCount = before + static_cast<int>(top.size());
  }
};
