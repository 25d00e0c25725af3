// Builds layer topology for tests straight into the record arrays, without
// the editing primitives' own node handling: nodes, arcs between given nodes
// (with the node arc lists) and polygons from signed arc lists, each with
// its box. The layer's coordinate tolerance is set by the
// constructor.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "layers/orv_layer.h"

class LayerTopologyFixture {
 public:
  explicit LayerTopologyFixture(OrvLayer& layer, double tolerance = 1e-9) : layer_(layer) {
    layer_.Block().Tolerance = tolerance;
  }

  int Node(double x, double y) {
    layer_.ReserveNodes(1);
    const int n = layer_.GetCount(kOrvKindNode, 1) + 1;
    layer_.SetCount(kOrvKindNode, n);
    OrvNodeRecord* r = layer_.GetNode(n, 1);
    r->Valid = 1;
    r->P[0] = x;
    r->P[1] = y;
    return n;
  }

  // An arc from node n1 to node n2 through the given inner vertices.
  int Arc(int n1, int n2, std::initializer_list<_FPOINT> inner = {}) {
    return Arc(n1, n2, std::vector<_FPOINT>(inner));
  }
  int Arc(int n1, int n2, const std::vector<_FPOINT>& inner) {
    std::vector<_FPOINT> points;
    const OrvNodeRecord* a = layer_.GetNode(n1, 1);
    const OrvNodeRecord* b = layer_.GetNode(n2, 1);
    points.emplace_back(a->P[0], a->P[1]);
    points.insert(points.end(), inner.begin(), inner.end());
    points.emplace_back(b->P[0], b->P[1]);
    const int arc = Polyline(points);
    OrvArcRecord* r = layer_.GetArc(arc, 1);
    r->N1 = n1;
    r->N2 = n2;
    AppendNodeArc(n1, arc);
    AppendNodeArc(n2, -arc);
    return arc;
  }

  // An arc without nodes.
  int Polyline(const std::vector<_FPOINT>& points) {
    layer_.ReserveArcs(1);
    const int n = layer_.GetCount(kOrvKindArc, 1) + 1;
    layer_.SetCount(kOrvKindArc, n);
    OrvArcRecord* r = layer_.GetArc(n, 1);
    r->Valid = 1;
    r->PointCount = static_cast<int32_t>(points.size());
    r->AP = static_cast<double*>(std::malloc(points.size() * 3 * sizeof(double)));
    for (size_t i = 0; i < points.size(); ++i) {
      r->AP[3 * i] = points[i].x;
      r->AP[3 * i + 1] = points[i].y;
      r->AP[3 * i + 2] = 0;
    }
    layer_.UpdateArcBounds(r);
    return n;
  }

  // A polygon over signed arcs; its box is the union of the arcs' boxes.
  int Polygon(const std::vector<int32_t>& pba, uint32_t flag = 0) {
    layer_.ReservePolygons(1);
    const int n = layer_.GetCount(kOrvKindPolygon, 1) + 1;
    layer_.SetCount(kOrvKindPolygon, n);
    OrvPolygonRecord* r = layer_.GetPolygon(n, 1);
    r->Valid = 1;
    r->Flag = flag;
    r->BoundaryCount = static_cast<int32_t>(pba.size());
    r->PBA = Copy(pba);
    layer_.UpdatePolygonBounds(r);
    return n;
  }

  // A closed square ring as one arc (no nodes) and its polygon.
  int Square(double x1, double y1, double x2, double y2, uint32_t flag = 0) {
    const int arc = Polyline({{x1, y1}, {x1, y2}, {x2, y2}, {x2, y1}, {x1, y1}});
    return Polygon({arc}, flag);
  }

  void Children(int polygon, const std::vector<int32_t>& children) {
    OrvPolygonRecord* r = layer_.GetPolygon(polygon, 1);
    layer_.FreeVertexBuffer(r->PCH);
    r->PCH = Copy(children);
    r->ChildCount = static_cast<int32_t>(children.size());
    for (int32_t c : children) layer_.GetPolygon(c, 1)->PAR = polygon;
  }

  static std::vector<int32_t> List(const int32_t* values, int count) {
    return values ? std::vector<int32_t>(values, values + count) : std::vector<int32_t>();
  }
  std::vector<int32_t> ChildrenOf(int polygon) const {
    const OrvPolygonRecord* r = layer_.GetPolygon(polygon, 1);
    return List(r->PCH, r->ChildCount);
  }
  std::vector<int32_t> NodeArcs(int node) const {
    const OrvNodeRecord* r = layer_.GetNode(node, 1);
    return List(r->Arcs, r->ArcCount);
  }

 private:
  static int32_t* Copy(const std::vector<int32_t>& values) {
    if (values.empty()) return nullptr;
    auto* list = static_cast<int32_t*>(std::malloc(values.size() * sizeof(int32_t)));
    std::memcpy(list, values.data(), values.size() * sizeof(int32_t));
    return list;
  }
  void AppendNodeArc(int node, int entry) {
    OrvNodeRecord* r = layer_.GetNode(node, 1);
    r->Arcs = static_cast<int32_t*>(
        layer_.ReallocVertexBuffer(r->Arcs, r->ArcCount * sizeof(int32_t), (r->ArcCount + 1) * sizeof(int32_t)));
    r->Arcs[r->ArcCount++] = entry;
  }

  OrvLayer& layer_;
};
