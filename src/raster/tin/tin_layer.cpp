// The TIN as a topological vector layer and back: each point a node, each
// distinct triangle side one arc of two vertices, each triangle a polygon of
// three signed arcs; and the rebuild of points and triangles from such a
// layer after checking that it consists of exactly that. The layer is made
// through a quadtree of the sides, which finds a shared side again and
// takes points within 1e-10 of each other for one, or, when that fails,
// through a map of the sides by their point numbers, whose nodes the layer
// then rebuilds from the arcs' ends.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "attrdb/orv_db.h"
#include "foundation/qy_progress.h"
#include "geometry/line_quad_tree.h"
#include "layers/orv_layer.h"
#include "platform/plat_big_memory.h"
#include "raster/tin/orv_tin.h"

namespace {

void SetTableCount(OrvLayer& layer, int kind, int count) {
  if (OrvDb* table = layer.GetKindDb(kind)) table->SetRecordCount(count);
}

// Whether a and b are one place within the tolerance in x and in y.
bool SamePlace(const _FPOINT& a, const _FPOINT& b, double tolerance) {
  return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}

}  // namespace

OrvLayer* OrvTin::ToLayer(QyProgress* progress) {
  // Both ways read the corners' points unchecked.
  if (m_triangleCount <= 0 || !CornersInRange()) return nullptr;
  const int error = m_error;
  if (OrvLayer* layer = ToLayerIndexed(progress)) return layer;
  // The side map answers for itself: what stopped the index is not its fault.
  m_error = error;
  return ToLayerByEdgeMap(progress);
}

OrvLayer* OrvTin::ToLayerIndexed(QyProgress* progress) {
  const int m = m_triangleCount, n = m_pointCount;
  if (m <= 0) return nullptr;
  auto layer = std::make_unique<OrvLayer>();
  layer->SetBlock(GetBlock());
  layer->Recompute();
  // Two passes report: the sides over 5m + n steps, then the records over
  // n + 2m + E steps of a new mask; a cancel in either gives no layer.
  int64_t total = 5LL * m + n;
  unsigned mask = progress ? progress->GetUpdateMask(static_cast<uint64_t>(total), 0) : 0;
  int64_t step = 0;
  auto report = [&]() {
    ++step;
    return !progress || (static_cast<uint64_t>(step) & mask) != 1 || !progress->SetProgress(step, total);
  };
  // The edge index over points 1..n (numbered from 0 in the index) with
  // room for every side: each side is found again when a triangle before
  // shares it, in either direction, its ends merged with any point within
  // the tolerance. The segment of side k of triangle position i is at 3i + k.
  auto edges = std::make_unique<LINEQuadTree>();
  std::vector<int32_t> sideEdge;
  try {
    sideEdge.assign(static_cast<size_t>(m + 1) * 3, 0);
    if (!edges->Init(n, m_points + 1, 3 * m, nullptr, 50)) return nullptr;
    for (int i = 1; i <= m; ++i) {
      if (!report()) return nullptr;
      const int32_t* p = m_triangles[i].P;
      for (int k = 0; k < 3; ++k) {
        const int32_t a = p[k], b = p[(k + 1) % 3];
        const int s = edges->FindOrAddSegmentOfPoints(a - 1, b - 1);
        if (s < 0) return nullptr;  // the index is full or cannot place an end
        sideEdge[static_cast<size_t>(i) * 3 + k] = s;
      }
    }
  } catch (const std::bad_alloc&) {
    m_error |= kTinErrMemory;
    return nullptr;
  }
  const int e = edges->SegmentCount();
  const double tolerance = edges->Tolerance();
  total = static_cast<int64_t>(n) + 2LL * m + e;
  mask = progress ? progress->GetUpdateMask(static_cast<uint64_t>(total), 0) : 0;
  step = 0;
  if (!layer->ReserveNodes(n + 1) || !layer->ReserveArcs(e + 1) || !layer->ReservePolygons(m + 1)) {
    m_error |= kTinErrMemory;
    return nullptr;
  }
  // Every list in one block the layer adopts: the arcs' vertices, the
  // nodes' arc lists, the polygons' arc lists and the outer region's list.
  const size_t vertexBytes = static_cast<size_t>(e) * 6 * sizeof(double);
  const size_t listCount = static_cast<size_t>(e) * 2 + static_cast<size_t>(m) * 4;
  const size_t blockBytes = vertexBytes + listCount * sizeof(int32_t);
  // A big block: hundreds of megabytes for millions of sides, which a
  // block kept from an earlier use of the same size saves faulting in.
  auto* block = static_cast<uint8_t*>(PlatBigAllocate(blockBytes));
  if (block == nullptr) {
    m_error |= kTinErrMemory;
    return nullptr;
  }
  layer->SetSharedBigVertexBlock(block, blockBytes);
  auto* vertices = reinterpret_cast<double*>(block);
  auto* lists = reinterpret_cast<int32_t*>(block + vertexBytes);
  // The records reserved above, each kind in one array from record 0.
  OrvNodeRecord* const nodes = layer->GetNode(0, 1);
  OrvArcRecord* const arcs = layer->GetArc(0, 1);
  OrvPolygonRecord* const polygons = layer->GetPolygon(0, 1);
  // The point numbers of a segment's ends, from 1.
  auto endsOf = [&](int s, int32_t* first, int32_t* second) {
    QySegmentRecord record;
    edges->GetSegment(s, nullptr, nullptr, &record);
    *first = record.p1 + 1, *second = record.p2 + 1;
  };
  // Nodes: node k is point k, listing the segments that the index finds
  // ending at its place: +s where the segment starts at point k, -s where
  // it ends there (both for a side whose two ends are one point). A point
  // merged into another within the tolerance ends no segment of its own
  // and, like a point no triangle uses, leaves an invalid node, so node
  // numbers stay point numbers and every arc is listed at its two end nodes
  // only.
  // Where no two points lie within the tolerance, the index lists every
  // point's segments in one walk, as the query at each point would, each
  // already as the signed arc number the node lists, and straight into the
  // block: node k's list is then the index's list of point k in place.
  std::vector<int32_t> atStart;
  bool listed = false;
  try {
    listed = edges->SegmentEndsAtPoints(tolerance, &atStart, lists);
  } catch (const std::bad_alloc&) {
    listed = false;
  }
  int32_t* nextList = lists;
  for (int k = 1; k <= n; ++k) {
    if (!report()) return nullptr;
    OrvNodeRecord& node = nodes[k];
    if (listed) {
      const int32_t from = atStart[static_cast<size_t>(k) - 1], to = atStart[static_cast<size_t>(k)];
      if (from == to) continue;
      node.Arcs = lists + from;
      node.ArcCount = to - from;
    } else {
      QuadTreeResultList found;
      if (edges->FindSegmentsAt(nullptr, m_points[k], 0, &found, tolerance) == 0) continue;
      node.Arcs = nextList;
      for (const QuadTreeItem* item = found.first; item; item = QuadTreeBase::NextResult(item)) {
        const int s = item->number;
        int32_t first = 0, second = 0;
        endsOf(s, &first, &second);
        if (first == k) node.Arcs[node.ArcCount++] = s + 1;
        if (second == k) node.Arcs[node.ArcCount++] = -(s + 1);
      }
      if (node.ArcCount == 0) {
        node.Arcs = nullptr;
        continue;
      }
    }
    node.Valid = 1;
    node.P[0] = m_points[k].x, node.P[1] = m_points[k].y, node.P[2] = m_points[k].z;
    nextList += node.ArcCount;
  }
  for (int s = 0; s < e; ++s) {
    if (!report()) return nullptr;
    OrvArcRecord& arc = arcs[s + 1];
    _FPOINT p, q;
    QySegmentRecord record;
    edges->GetSegment(s, &p, &q, &record);
    arc.N1 = record.p1 + 1, arc.N2 = record.p2 + 1;
    arc.Valid = 1;
    arc.PointCount = 2;
    arc.AP = vertices + static_cast<size_t>(s) * 6;
    arc.AP[0] = p.x, arc.AP[1] = p.y, arc.AP[2] = p.z, arc.AP[3] = q.x, arc.AP[4] = q.y, arc.AP[5] = q.z;
    arc.Bounds[0] = std::min(p.x, q.x), arc.Bounds[1] = std::min(p.y, q.y);
    arc.Bounds[2] = std::max(p.x, q.x), arc.Bounds[3] = std::max(p.y, q.y);
    arc.CP[0] = (p.x + q.x) / 2, arc.CP[1] = (p.y + q.y) / 2, arc.CP[2] = (p.z + q.z) / 2;
  }
  int32_t* sideLists = nextList;
  OrvPolygonRecord& outer = polygons[0];
  outer.Valid = 1;
  outer.PCH = sideLists + static_cast<size_t>(m) * 3;
  outer.ChildCount = m;
  for (int i = 1; i <= m; ++i) outer.PCH[i - 1] = i;
  // Polygons: side k runs along its arc when the arc starts at corner k's
  // place (the arc's start may be a point merged with the corner), and the
  // triangle is then on the arc's right; otherwise the arc is negated and
  // the triangle is on its left.
  // An arc's vertices are the points of its end nodes (the index's ends
  // are the TIN's own points). Where the points stand apart (the node lists
  // came in one walk), no other point is at corner k's place, so an arc
  // starts there only when it starts at corner k, and its vertices are read
  // from the points, which the triangle's corners share, rather than from
  // the arcs' vertex lists.
  const bool pointsApart = listed;
  for (int i = 1; i <= m; ++i) {
    if (!report()) return nullptr;
    OrvPolygonRecord& polygon = polygons[i];
    polygon.Valid = 1;
    polygon.BoundaryCount = 3;
    polygon.PBA = sideLists + static_cast<size_t>(i - 1) * 3;
    const int32_t* corner = m_triangles[i].P;
    double box[4] = {1e300, 1e300, -1e300, -1e300};
    auto widen = [&box](double x, double y) {
      box[0] = std::min(box[0], x), box[1] = std::min(box[1], y);
      box[2] = std::max(box[2], x), box[3] = std::max(box[3], y);
    };
    for (int k = 0; k < 3; ++k) {
      const int32_t s = sideEdge[static_cast<size_t>(i) * 3 + k];
      OrvArcRecord& arc = arcs[s + 1];
      bool along;
      if (pointsApart) {
        along = arc.N1 == corner[k];
        const _FPOINT &p = m_points[arc.N1], &q = m_points[arc.N2];
        widen(p.x, p.y), widen(q.x, q.y);
      } else {
        const _FPOINT start(arc.AP[0], arc.AP[1], arc.AP[2]);
        along = arc.N1 == corner[k] || SamePlace(start, m_points[corner[k]], tolerance);
        widen(arc.AP[0], arc.AP[1]), widen(arc.AP[3], arc.AP[4]);
      }
      polygon.PBA[k] = along ? s + 1 : -(s + 1);
      (along ? arc.RA : arc.LA) = i;
    }
    std::copy(box, box + 4, polygon.Bounds);
  }
  edges.reset();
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

OrvLayer* OrvTin::ToLayerByEdgeMap(QyProgress* progress) {
  const int m = m_triangleCount;
  if (m <= 0) return nullptr;
  auto layer = std::make_unique<OrvLayer>();
  layer->SetBlock(GetBlock());
  layer->Recompute();
  const unsigned mask = progress ? progress->GetUpdateMask(static_cast<uint64_t>(m), 0) : 0;
  if (!layer->ReserveArcs(3 * m + 256) || !layer->ReservePolygons(m + 256)) {
    m_error |= kTinErrMemory;
    return nullptr;
  }
  // One block the layer adopts: two vertices for each arc, three arcs for
  // each polygon and the outer region's list of every polygon.
  const size_t vertexBytes = 144 * static_cast<size_t>(m) + 6144;
  const size_t sideBytes = 12 * static_cast<size_t>(m) + 1024;
  const size_t blockBytes = vertexBytes + sideBytes + static_cast<size_t>(m) * sizeof(int32_t);
  auto* block = static_cast<uint8_t*>(std::calloc(blockBytes, 1));
  if (block == nullptr) {
    m_error |= kTinErrMemory;
    return nullptr;
  }
  layer->SetSharedVertexBlock(block, blockBytes);
  auto* vertices = reinterpret_cast<double*>(block);
  auto* sideLists = reinterpret_cast<int32_t*>(block + vertexBytes);
  auto* islands = reinterpret_cast<int32_t*>(block + vertexBytes + sideBytes);
  // The arc of each side, keyed by its start point in the high half and its
  // end in the low half; a side met the other way round takes it negated.
  std::unordered_map<uint64_t, int32_t> arcOf;
  int arcs = 0, polygons = 0;
  auto key = [](int32_t from, int32_t to) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(from)) << 32) | static_cast<uint32_t>(to);
  };
  auto edge = [&](int32_t from, int32_t to) {
    if (auto back = arcOf.find(key(to, from)); back != arcOf.end()) return -back->second;
    if (auto along = arcOf.find(key(from, to)); along != arcOf.end()) return along->second;
    OrvArcRecord& arc = *layer->GetArc(++arcs, 1);
    const _FPOINT& p = m_points[from];
    const _FPOINT& q = m_points[to];
    arc.Valid = 1;
    arc.PointCount = 2;
    arc.AP = vertices + static_cast<size_t>(arcs - 1) * 6;
    arc.AP[0] = p.x, arc.AP[1] = p.y, arc.AP[2] = p.z, arc.AP[3] = q.x, arc.AP[4] = q.y, arc.AP[5] = q.z;
    arc.Bounds[0] = std::min(p.x, q.x), arc.Bounds[1] = std::min(p.y, q.y);
    arc.Bounds[2] = std::max(p.x, q.x), arc.Bounds[3] = std::max(p.y, q.y);
    arcOf.emplace(key(from, to), arcs);
    return arcs;
  };
  try {
    arcOf.reserve(static_cast<size_t>(m) * 2);
    for (int i = 1; i <= m; ++i) {
      if (progress && (static_cast<unsigned>(i) & mask) == 1 && progress->SetProgress(i, m)) return nullptr;
      const TinTriangle& t = m_triangles[i];
      if (t.Number <= 0) continue;
      OrvPolygonRecord& polygon = *layer->GetPolygon(++polygons, 1);
      polygon.Valid = 1;
      polygon.BoundaryCount = 3;
      polygon.PBA = sideLists + static_cast<size_t>(polygons - 1) * 3;
      polygon.PBA[0] = edge(t.P[0], t.P[1]);
      polygon.PBA[1] = edge(t.P[1], t.P[2]);
      polygon.PBA[2] = edge(t.P[2], t.P[0]);
    }
  } catch (const std::bad_alloc&) {
    m_error |= kTinErrMemory;
    return nullptr;
  }
  layer->SetCount(kOrvKindArc, arcs);
  layer->SetCount(kOrvKindPolygon, polygons);
  SetTableCount(*layer, kOrvKindArc, arcs);
  SetTableCount(*layer, kOrvKindPolygon, polygons);
  for (int i = 1; i <= polygons; ++i) layer->UpdatePolygonBounds(layer->GetPolygon(i, 1));
  OrvPolygonRecord& outer = *layer->GetPolygon(0, 1);
  outer.PCH = islands;
  outer.ChildCount = polygons;
  for (int i = 1; i <= polygons; ++i) islands[i - 1] = i;
  layer->RebuildNodes(0, nullptr);
  layer->StampAllRecords(0);
  const std::u16string title = u"TinLayer[" + GetTitle() + u"]";
  layer->SetTitle(title.c_str());
  return layer.release();
}

int OrvTin::FromLayer(OrvLayer* layer, QyProgress* progress, TinLayerCheckCounts* counts) {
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
  // The corners of each polygon: the node at which each side starts. They
  // are gathered while the polygons are checked, in the same pass over
  // their arcs, and count only when every polygon passes.
  auto sideStart = [&](int32_t number) {
    const OrvArcRecord* arc = validArc(number);
    return number > 0 ? arc->N1 : arc->N2;
  };
  std::vector<int32_t> pointOfNode(static_cast<size_t>(std::max(nodeCount, 0)) + 1, 0);
  std::vector<int32_t> corners, numbers;
  corners.reserve(static_cast<size_t>(polygonCount) * 3);
  numbers.reserve(static_cast<size_t>(polygonCount));
  bool cornerOutside = false;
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
    if (!bad) {
      if (polygonsFailed || cornerOutside) continue;
      numbers.push_back(i);
      for (int k = 0; k < 3; ++k) {
        const int32_t node = sideStart(polygon->PBA[k]);
        if (node < 1 || node > nodeCount) {
          cornerOutside = true;
          break;
        }
        pointOfNode[static_cast<size_t>(node)] = -1;
        corners.push_back(node);
      }
      continue;
    }
    polygonsFailed = true;
    polygon->Flag |= 1;
    for (int k = 0; polygon->PBA != nullptr && k < polygon->BoundaryCount; ++k) {
      const int a = polygon->PBA[k] < 0 ? -polygon->PBA[k] : polygon->PBA[k];
      if (a >= 1 && a <= arcCount) layer->SetRecordFlags(kOrvKindArc, a, 0, kOrvFlagError);
    }
  }
  if (counts) *counts = found;
  if (polygonsFailed || cornerOutside) return 0;
  SetBlock(layer->GetBlock());
  ReleaseData(3);
  if (!ReservePoints(nodeCount + 1) || !ReserveTriangles(polygonCount + 1)) return 0;
  for (int k = 1; k <= nodeCount; ++k) {
    const OrvNodeRecord* node = layer->GetNode(k, 1);
    if (pointOfNode[static_cast<size_t>(k)] == 0 || node == nullptr || node->Valid != 1) continue;
    if (!AppendPoint(node->P[0], node->P[1], node->P[2])) return 0;
    pointOfNode[static_cast<size_t>(k)] = m_pointCount;
  }
  // The triangles' point triples take the place of their corners' nodes,
  // in order. They are reported by polygon number; a cancel is not taken.
  size_t triples = 0;
  const unsigned mask = progress ? progress->GetUpdateMask(static_cast<uint64_t>(polygonCount), 0) : 0;
  for (size_t c = 0; c + 2 < corners.size(); c += 3) {
    const int32_t number = numbers[c / 3];
    if (progress && (static_cast<unsigned>(number) & mask) == 1) progress->SetProgress(number, polygonCount);
    const int32_t a = pointOfNode[static_cast<size_t>(corners[c])];
    const int32_t b = pointOfNode[static_cast<size_t>(corners[c + 1])];
    const int32_t d = pointOfNode[static_cast<size_t>(corners[c + 2])];
    if (a <= 0 || b <= 0 || d <= 0 || a == b || b == d || a == d) continue;  // a corner on an invalid node
    corners[triples] = a, corners[triples + 1] = b, corners[triples + 2] = d;
    triples += 3;
  }
  if (!LoadTriangleSet(corners.data(), static_cast<int>(triples / 3))) return 0;
  SetTimeStamp(0);
  LinkTriangleNeighbours();
  OrientTriangles();
  return 1;
}
