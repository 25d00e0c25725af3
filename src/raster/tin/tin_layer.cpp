// The TIN as a topological vector layer and back: each point a node, each
// distinct triangle side one arc of two vertices, each triangle a polygon of
// three signed arcs; and the rebuild of points and triangles from such a
// layer after checking that it consists of exactly that.
#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "attrdb/orv_db.h"
#include "foundation/qy_progress.h"
#include "geometry/line_quad_tree.h"
#include "layers/orv_layer.h"
#include "raster/tin/orv_tin.h"

namespace {

uint64_t PairKey(int32_t a, int32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
}

template <class T>
T* NewList(OrvLayer& layer, size_t count) {
  void* list = layer.ReallocVertexBuffer(nullptr, 0, count * sizeof(T));
  if (list != nullptr) std::memset(list, 0, count * sizeof(T));
  return static_cast<T*>(list);
}

void SetTableCount(OrvLayer& layer, int kind, int count) {
  if (OrvDb* table = layer.GetKindDb(kind)) table->SetRecordCount(count);
}

}  // namespace

int OrvTin::IndexSides(QyProgress* progress, std::vector<TinSegment>* segments, std::vector<int32_t>* sideSegment,
                       std::unique_ptr<LINEQuadTree>* index) {
  const int m = m_triangleCount, n = m_pointCount;
  try {
    auto tree = std::make_unique<LINEQuadTree>();
    // Points 1..n; the tree numbers them from 0.
    if (!tree->Init(n, m_points + 1, 3 * m, nullptr, 50)) return 0;
    sideSegment->assign(static_cast<size_t>(m + 1) * 3, 0);
    segments->clear();
    segments->reserve(static_cast<size_t>(m) * 2 + 16);
    const unsigned mask = progress ? progress->GetUpdateMask(static_cast<uint64_t>(5) * m + n, 0) : 0;
    for (int i = 1; i <= m; ++i) {
      if (progress && (static_cast<unsigned>(i) & mask) == 1 && progress->SetProgress(i, 5LL * m + n)) return 0;
      const int32_t* p = m_triangles[i].P;
      const int32_t ends[3][2] = {{p[0], p[1]}, {p[1], p[2]}, {p[2], p[0]}};
      for (int k = 0; k < 3; ++k) {
        if (ends[k][0] < 1 || ends[k][0] > n || ends[k][1] < 1 || ends[k][1] > n) return 0;
        const int s = tree->FindOrAddSegment(m_points[ends[k][0]], m_points[ends[k][1]]);
        if (s < 0 || s > static_cast<int>(segments->size())) return 0;
        if (s == static_cast<int>(segments->size())) {
          QySegmentRecord record;
          if (!tree->GetSegment(s, nullptr, nullptr, &record)) return 0;
          segments->push_back({record.p1 + 1, record.p2 + 1});
        }
        (*sideSegment)[static_cast<size_t>(i) * 3 + k] = s;
      }
    }
    *index = std::move(tree);
    return 1;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

int OrvTin::MapSides(QyProgress* progress, std::vector<TinSegment>* segments, std::vector<int32_t>* sideSegment) {
  const int m = m_triangleCount, n = m_pointCount;
  try {
    sideSegment->assign(static_cast<size_t>(m + 1) * 3, 0);
    segments->clear();
    segments->reserve(static_cast<size_t>(m) * 2 + 16);
    std::unordered_map<uint64_t, int32_t> index;
    index.reserve(static_cast<size_t>(m) * 2 + 16);
    const unsigned mask = progress ? progress->GetUpdateMask(static_cast<uint64_t>(5) * m + n, 0) : 0;
    for (int i = 1; i <= m; ++i) {
      if (progress && (static_cast<unsigned>(i) & mask) == 1 && progress->SetProgress(i, 5LL * m + n)) return 0;
      const int32_t* p = m_triangles[i].P;
      const int32_t ends[3][2] = {{p[0], p[1]}, {p[1], p[2]}, {p[2], p[0]}};
      for (int k = 0; k < 3; ++k) {
        if (ends[k][0] < 1 || ends[k][0] > n || ends[k][1] < 1 || ends[k][1] > n) return 0;
        auto [it, added] = index.try_emplace(PairKey(ends[k][0], ends[k][1]), static_cast<int32_t>(segments->size()));
        if (added) segments->push_back({ends[k][0], ends[k][1]});
        (*sideSegment)[static_cast<size_t>(i) * 3 + k] = it->second;
      }
    }
    return 1;
  } catch (const std::bad_alloc&) {
    m_error |= kTinErrMemory;
    return 0;
  }
}

OrvLayer* OrvTin::ToLayer(QyProgress* progress) {
  const int m = m_triangleCount, n = m_pointCount;
  if (m <= 0) return nullptr;
  auto layer = std::make_unique<OrvLayer>();
  layer->SetBlock(GetBlock());
  layer->Recompute();
  // Segments in the order their first side appears, first point as met:
  // through the edge index, or, when it cannot be had, a map of point pairs.
  std::vector<TinSegment> segments;
  std::vector<int32_t> sideSegment;
  std::unique_ptr<LINEQuadTree> edges;
  // Whatever stops the index (memory, a cancel, a damaged triangle), the map
  // runs with the same progress object.
  if (IndexSides(progress, &segments, &sideSegment, &edges) != 1) {
    edges.reset();
    if (!MapSides(progress, &segments, &sideSegment)) return nullptr;
  }
  const int e = static_cast<int>(segments.size());
  if (!layer->ReserveNodes(n + 1) || !layer->ReserveArcs(e + 1) || !layer->ReservePolygons(m + 1)) {
    m_error |= kTinErrMemory;
    return nullptr;
  }
  // Nodes: node k is point k; its arcs +s where the segment starts, -s where
  // it ends. With the index, the segments ending at the point are found
  // through it; else they are counted from the segments.
  std::vector<int32_t> degree(static_cast<size_t>(n) + 2, 0);
  for (const TinSegment& s : segments) ++degree[static_cast<size_t>(s.a)], ++degree[static_cast<size_t>(s.b)];
  for (int k = 1; k <= n; ++k) {
    OrvNodeRecord& node = *layer->GetNode(k, 1);
    std::memset(static_cast<void*>(&node), 0, sizeof node);
    QuadTreeResultList found;
    const int count = edges ? edges->FindSegmentsAt(nullptr, m_points[k], 0, &found, 1e-10) : degree[static_cast<size_t>(k)];
    if (count == 0) continue;
    node.Valid = 1;
    node.P[0] = m_points[k].x, node.P[1] = m_points[k].y, node.P[2] = m_points[k].z;
    node.Arcs = NewList<int32_t>(*layer, static_cast<size_t>(count));
    if (node.Arcs == nullptr) return nullptr;
    for (const QuadTreeItem* item = found.first; item; item = QuadTreeBase::NextResult(item)) {
      const int s = item->number;
      node.Arcs[node.ArcCount++] = segments[static_cast<size_t>(s)].a == k ? s + 1 : -(s + 1);
    }
  }
  if (!edges) {
    for (int s = 0; s < e; ++s) {
      OrvNodeRecord& start = *layer->GetNode(segments[static_cast<size_t>(s)].a, 1);
      start.Arcs[start.ArcCount++] = s + 1;
      OrvNodeRecord& end = *layer->GetNode(segments[static_cast<size_t>(s)].b, 1);
      end.Arcs[end.ArcCount++] = -(s + 1);
    }
  }
  edges.reset();
  for (int s = 0; s < e; ++s) {
    OrvArcRecord& arc = *layer->GetArc(s + 1, 1);
    std::memset(static_cast<void*>(&arc), 0, sizeof arc);
    const _FPOINT& p = m_points[segments[static_cast<size_t>(s)].a];
    const _FPOINT& q = m_points[segments[static_cast<size_t>(s)].b];
    arc.Valid = 1;
    arc.N1 = segments[static_cast<size_t>(s)].a;
    arc.N2 = segments[static_cast<size_t>(s)].b;
    arc.PointCount = 2;
    arc.AP = NewList<double>(*layer, 6);
    if (arc.AP == nullptr) return nullptr;
    const double vertices[6] = {p.x, p.y, p.z, q.x, q.y, q.z};
    std::memcpy(arc.AP, vertices, sizeof vertices);
    arc.Bounds[0] = std::min(p.x, q.x), arc.Bounds[1] = std::min(p.y, q.y);
    arc.Bounds[2] = std::max(p.x, q.x), arc.Bounds[3] = std::max(p.y, q.y);
    arc.CP[0] = (p.x + q.x) / 2, arc.CP[1] = (p.y + q.y) / 2, arc.CP[2] = (p.z + q.z) / 2;
  }
  OrvPolygonRecord& outer = *layer->GetPolygon(0, 1);
  outer.Valid = 1;
  outer.PCH = NewList<int32_t>(*layer, static_cast<size_t>(m));
  if (outer.PCH == nullptr) return nullptr;
  outer.ChildCount = m;
  for (int i = 1; i <= m; ++i) outer.PCH[i - 1] = i;
  for (int i = 1; i <= m; ++i) {
    OrvPolygonRecord& polygon = *layer->GetPolygon(i, 1);
    std::memset(static_cast<void*>(&polygon), 0, sizeof polygon);
    polygon.Valid = 1;
    polygon.BoundaryCount = 3;
    polygon.PBA = NewList<int32_t>(*layer, 3);
    if (polygon.PBA == nullptr) return nullptr;
    const int32_t* corner = m_triangles[i].P;
    double box[4] = {1e300, 1e300, -1e300, -1e300};
    for (int k = 0; k < 3; ++k) {
      const int s = sideSegment[static_cast<size_t>(i) * 3 + k];
      OrvArcRecord& arc = *layer->GetArc(s + 1, 1);
      if (arc.N1 == corner[k]) {
        polygon.PBA[k] = s + 1;
        arc.RA = i;
      } else {
        polygon.PBA[k] = -(s + 1);
        arc.LA = i;
      }
      box[0] = std::min(box[0], arc.Bounds[0]), box[1] = std::min(box[1], arc.Bounds[1]);
      box[2] = std::max(box[2], arc.Bounds[2]), box[3] = std::max(box[3], arc.Bounds[3]);
    }
    std::copy(box, box + 4, polygon.Bounds);
  }
  layer->SetCount(kOrvKindNode, n);
  layer->SetCount(kOrvKindArc, e);
  layer->SetCount(kOrvKindPolygon, m);
  SetTableCount(*layer, kOrvKindArc, e);
  SetTableCount(*layer, kOrvKindPolygon, m);
  layer->StampAllRecords(0);
  const std::u16string title = u"TinLayer[" + GetTitle() + u"]";
  layer->SetTitle(title.c_str());
  return layer.release();
}

int OrvTin::FromLayer(OrvLayer* layer, QyProgress* progress, TinLayerCheckCounts* counts) {
  (void)progress;
  if (layer == nullptr) return 0;
  const int arcCount = layer->GetCount(kOrvKindArc, 1);
  const int polygonCount = layer->GetCount(kOrvKindPolygon, 1);
  const int nodeCount = layer->GetCount(kOrvKindNode, 1);
  if (polygonCount <= 0) return 0;
  TinLayerCheckCounts found;
  layer->SetFlagsAllKinds(kOrvFlagError, 0);
  for (int a = 1; a <= arcCount; ++a) {
    const OrvArcRecord* arc = layer->GetArc(a, 1);
    if (arc == nullptr || arc->Valid != 1) continue;
    bool bad = false;
    if (arc->PointCount != 2 || arc->AP == nullptr) {
      ++found.ArcVertexCount;
      bad = true;
    } else if (arc->AP[0] == arc->AP[3] && arc->AP[1] == arc->AP[4]) {
      ++found.ArcZeroLength;
      bad = true;
    }
    if (bad) layer->SetRecordFlags(kOrvKindArc, a, 0, kOrvFlagError);
  }
  if (counts) *counts = found;
  if (found.ArcVertexCount + found.ArcZeroLength > 0) return 0;
  auto validArc = [&](int32_t number) {
    const int a = number < 0 ? -number : number;
    if (a == 0 || a > arcCount) return static_cast<const OrvArcRecord*>(nullptr);
    const OrvArcRecord* arc = layer->GetArc(a, 1);
    return arc != nullptr && arc->Valid == 1 ? arc : nullptr;
  };
  bool polygonsFailed = false;
  for (int i = 1; i <= polygonCount; ++i) {
    OrvPolygonRecord* polygon = layer->GetPolygon(i, 1);
    if (polygon == nullptr || polygon->Valid != 1) continue;
    bool bad = false;
    if (polygon->BoundaryCount != 3 || polygon->PBA == nullptr) {
      ++found.PolygonArcCount;
      bad = true;
    } else {
      for (int k = 0; k < 3; ++k)
        if (validArc(polygon->PBA[k]) == nullptr) {
          ++found.PolygonBadArc;
          bad = true;
          break;
        }
      if (polygon->ChildCount > 0) {
        ++found.PolygonIslands;
        bad = true;
      }
    }
    if (!bad) continue;
    polygonsFailed = true;
    polygon->Flag |= 1;
    for (int k = 0; polygon->PBA != nullptr && k < polygon->BoundaryCount; ++k) {
      const int a = polygon->PBA[k] < 0 ? -polygon->PBA[k] : polygon->PBA[k];
      if (a >= 1 && a <= arcCount) layer->SetRecordFlags(kOrvKindArc, a, 0, kOrvFlagError);
    }
  }
  if (counts) *counts = found;
  if (polygonsFailed) return 0;
  // The corners of each polygon: the node at which each side starts.
  auto sideStart = [&](int32_t number) {
    const OrvArcRecord* arc = validArc(number);
    return number > 0 ? arc->N1 : arc->N2;
  };
  std::vector<int32_t> pointOfNode(static_cast<size_t>(std::max(nodeCount, 0)) + 1, 0);
  std::vector<int32_t> corners;
  corners.reserve(static_cast<size_t>(polygonCount) * 3);
  for (int i = 1; i <= polygonCount; ++i) {
    const OrvPolygonRecord* polygon = layer->GetPolygon(i, 1);
    if (polygon == nullptr || polygon->Valid != 1) continue;
    for (int k = 0; k < 3; ++k) {
      const int32_t node = sideStart(polygon->PBA[k]);
      if (node < 1 || node > nodeCount) return 0;
      pointOfNode[static_cast<size_t>(node)] = -1;
      corners.push_back(node);
    }
  }
  SetBlock(layer->GetBlock());
  ReleaseData(3);
  if (!ReservePoints(nodeCount + 1) || !ReserveTriangles(polygonCount + 1)) return 0;
  for (int k = 1; k <= nodeCount; ++k) {
    const OrvNodeRecord* node = layer->GetNode(k, 1);
    if (pointOfNode[static_cast<size_t>(k)] == 0 || node == nullptr || node->Valid != 1) continue;
    if (!AppendPoint(node->P[0], node->P[1], node->P[2])) return 0;
    pointOfNode[static_cast<size_t>(k)] = m_pointCount;
  }
  std::vector<int32_t> triples;
  triples.reserve(corners.size());
  for (size_t c = 0; c + 2 < corners.size(); c += 3) {
    const int32_t a = pointOfNode[static_cast<size_t>(corners[c])];
    const int32_t b = pointOfNode[static_cast<size_t>(corners[c + 1])];
    const int32_t d = pointOfNode[static_cast<size_t>(corners[c + 2])];
    if (a <= 0 || b <= 0 || d <= 0 || a == b || b == d || a == d) continue;  // a corner on an invalid node
    triples.push_back(a), triples.push_back(b), triples.push_back(d);
  }
  if (!LoadTriangleSet(triples.data(), static_cast<int>(triples.size() / 3))) return 0;
  SetTimeStamp(0);
  LinkTriangleNeighbours();
  OrientTriangles();
  return 1;
}
