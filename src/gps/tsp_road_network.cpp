/*
 * Turns a layer's arcs into a graph and finds shortest paths through it. Snapping picks the
 * nearest place on an arc and either reuses a node or appends a new one to the shared position
 * list, noting the split per arc. Build cuts each arc at its noted splits and fills the edge and
 * adjacency tables, which the searches read. The order is therefore construct, snap all points,
 * build, then search. Paths are recovered by walking predecessor edges back and copying vertices
 * from the layer, which must outlive this object.
 */
#include "gps/tsp_road_network.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"

namespace {

constexpr int kMaxSnapTries = 10;
constexpr double kFirstRadiusShare = 1e-6;
constexpr double kFirstRadiusCap = 0.001;

const double* Vertex(const OrvArcRecord& arc, int i) { return arc.AP + 3 * i; }

}  // namespace

TspRoadNetwork::TspRoadNetwork(OrvLayer& layer) : layer_(layer) {
  // Layer nodes count from 1, so slot 0 is a filler and a node's number is its index. A node the
  // layer does not return keeps the default position, so later numbers do not shift.
  const int nodes = layer.GetCount(kOrvKindNode, 1);
  nodePositions_.assign(static_cast<std::size_t>(nodes) + 1, _FPOINT());
  for (int n = 1; n <= nodes; ++n)
    if (const OrvNodeRecord* node = layer.GetNode(n, 0)) nodePositions_[n] = _FPOINT(node->P[0], node->P[1], node->P[2]);
  const int arcs = layer.GetCount(kOrvKindArc, 1);
  splits_.resize(static_cast<std::size_t>(arcs) + 1);
  // The extent starts inverted, so with no usable arc the width comes out as 0 and Snap gives up
  // without searching.
  double x1 = std::numeric_limits<double>::max(), x2 = -x1;
  for (int a = 1; a <= arcs; ++a)
    if (const OrvArcRecord* arc = layer.GetArc(a, 0); arc && arc->AP && arc->PointCount > 1) {
      x1 = std::min(x1, arc->Bounds[0]);
      x2 = std::max(x2, arc->Bounds[2]);
    }
  width_ = x2 > x1 ? x2 - x1 : 0;
}

// Small boxes come first so that a close hit ends the search early. With a width of 50000 the
// radii are 0.001, 0.01 and so on up to 10000, eight searches; the next, 100000, exceeds the width
// and ends the loop.
int TspRoadNetwork::Snap(const _FPOINT& point) {
  double radius = std::min(width_ * kFirstRadiusShare, kFirstRadiusCap);
  for (int attempt = 0; attempt < kMaxSnapTries && radius > 0; ++attempt) {
    if (const int node = NearestNode(point, radius); node >= 0) return node;
    radius *= 10;
    if (radius >= width_) break;
  }
  return -1;
}

int TspRoadNetwork::NearestNode(const _FPOINT& p, double r) {
  int bestArc = 0;
  ArcPlace best{0, 0.0, -1};
  double bestDistance = std::numeric_limits<double>::max();
  const int arcs = layer_.GetCount(kOrvKindArc, 1);
  auto inBox = [&](double x, double y) { return std::abs(x - p.x) <= r && std::abs(y - p.y) <= r; };
  for (int a = 1; a <= arcs; ++a) {
    const OrvArcRecord* arc = layer_.GetArc(a, 0);
    if (arc == nullptr || arc->AP == nullptr || arc->PointCount < 2 || arc->N1 <= 0 || arc->N2 <= 0) continue;
    if (arc->Bounds[0] > p.x + r || arc->Bounds[2] < p.x - r || arc->Bounds[1] > p.y + r || arc->Bounds[3] < p.y - r)
      continue;
    for (int i = 0; i < arc->PointCount; ++i) {
      const double* v = Vertex(*arc, i);
      if (!inBox(v[0], v[1])) continue;
      const double d = std::hypot(v[0] - p.x, v[1] - p.y);
      // A vertex hit is stored as its index with fraction 0. The strict comparison keeps the
      // earlier find on a tie, so at a junction the lowest-numbered arc answers.
      if (d < bestDistance) bestDistance = d, bestArc = a, best = {i, 0.0, -1};
    }
    for (int i = 0; i + 1 < arc->PointCount; ++i) {
      const double* u = Vertex(*arc, i);
      const double* v = Vertex(*arc, i + 1);
      const double dx = v[0] - u[0], dy = v[1] - u[1], length2 = dx * dx + dy * dy;
      if (length2 <= 0) continue;
      // The foot of the perpendicular as a fraction of the segment: for (0,0) to (10,0) and the
      // point (4,3), t is 40 / 100 = 0.4, the foot (4,0) and the distance 3.
      const double t = ((p.x - u[0]) * dx + (p.y - u[1]) * dy) / length2;
      if (t <= 0 || t >= 1) continue;  // the vertices answer for the ends
      const double x = u[0] + t * dx, y = u[1] + t * dy;
      if (!inBox(x, y)) continue;
      const double d = std::hypot(x - p.x, y - p.y);
      if (d < bestDistance) bestDistance = d, bestArc = a, best = {i, t, -1};
    }
  }
  if (bestArc == 0) return -1;
  const OrvArcRecord* arc = layer_.GetArc(bestArc, 0);
  // The fraction must be tested too, since a hit inside the first segment also has segment 0. The
  // last index can only come from a vertex hit, as segments end one earlier.
  if (best.segment == 0 && best.fraction == 0) return arc->N1;
  if (best.segment == arc->PointCount - 1) return arc->N2;
  // Two points snapped to exactly the same place share one stop; places that differ at all get
  // nodes of their own.
  for (const ArcPlace& place : splits_[bestArc])
    if (place.segment == best.segment && place.fraction == best.fraction) return place.node;
  // The number is taken before the position is appended, so that it equals the new entry's index.
  best.node = static_cast<int>(nodePositions_.size());
  nodePositions_.push_back(PlaceAt(bestArc, best));
  splits_[bestArc].push_back(best);
  return best.node;
}

_FPOINT TspRoadNetwork::PlaceAt(int a, const ArcPlace& place) const {
  const OrvArcRecord* arc = layer_.GetArc(a, 0);
  const double* u = Vertex(*arc, place.segment);
  // Returning here also keeps a place on the last vertex from reading a vertex past the end.
  if (place.fraction == 0) return _FPOINT(u[0], u[1], u[2]);
  const double* v = Vertex(*arc, place.segment + 1);
  const double t = place.fraction;
  return _FPOINT(u[0] + t * (v[0] - u[0]), u[1] + t * (v[1] - u[1]), u[2] + t * (v[2] - u[2]));
}

// Can be run again, and must be after further snapping, because the adjacency table covers just
// the nodes known at this point. The layer's arc count must not have grown since construction,
// which sized the split lists.
void TspRoadNetwork::Build() {
  edges_.clear();
  const int arcs = layer_.GetCount(kOrvKindArc, 1);
  std::vector<double> along;
  for (int a = 1; a <= arcs; ++a) {
    const OrvArcRecord* arc = layer_.GetArc(a, 0);
    if (arc == nullptr || arc->AP == nullptr || arc->PointCount < 2 || arc->N1 <= 0 || arc->N2 <= 0) continue;
    double length = 0;
    if (!layer_.GetArcLength(a, &length)) length = layer_.GetArcLengthPlanar(a);
    along.assign(static_cast<std::size_t>(arc->PointCount), 0.0);
    for (int i = 1; i < arc->PointCount; ++i) {
      const double* u = Vertex(*arc, i - 1);
      const double* v = Vertex(*arc, i);
      along[i] = along[i - 1] + std::hypot(v[0] - u[0], v[1] - u[1]);
    }
    const double planar = along.back();
    // A copy is sorted and given the arc's end nodes, so the stored splits stay as they were for
    // another Build.
    std::vector<ArcPlace> chain = splits_[a];
    std::sort(chain.begin(), chain.end(), [](const ArcPlace& x, const ArcPlace& y) {
      return x.segment != y.segment ? x.segment < y.segment : x.fraction < y.fraction;
    });
    chain.insert(chain.begin(), ArcPlace{0, 0.0, arc->N1});
    chain.push_back(ArcPlace{arc->PointCount - 1, 0.0, arc->N2});
    auto position = [&](const ArcPlace& place) {
      if (place.fraction == 0) return along[place.segment];
      return along[place.segment] + place.fraction * (along[place.segment + 1] - along[place.segment]);
    };
    for (std::size_t k = 0; k + 1 < chain.size(); ++k) {
      // Pieces divide the arc's length by their planar share. With vertices at 0, 10 and 30 along
      // the arc, a stop at segment 1, fraction 0.25 lies at 15, so an arc of length 32 gives two
      // edges of 16.
      const double share = planar > 0 ? (position(chain[k + 1]) - position(chain[k])) / planar : 0;
      edges_.push_back({chain[k].node, chain[k + 1].node, length * share, a, chain[k], chain[k + 1]});
    }
  }
  const int nodes = NodeCount();
  adjacencyStart_.assign(static_cast<std::size_t>(nodes) + 1, 0);
  for (const Edge& e : edges_) {
    // Counts go one slot late so that the running sum turns them into start offsets: three nodes
    // with one edge from 1 to 2 give 0,0,1,1 and then 0,0,1,2.
    ++adjacencyStart_[e.from + 1];
    ++adjacencyStart_[e.to + 1];
  }
  for (int n = 0; n < nodes; ++n) adjacencyStart_[n + 1] += adjacencyStart_[n];
  adjacency_.assign(static_cast<std::size_t>(adjacencyStart_[nodes]), 0);
  std::vector<int> fill(adjacencyStart_.begin(), adjacencyStart_.end() - 1);
  for (int e = 0; e < static_cast<int>(edges_.size()); ++e) {
    // Edge numbers are shifted by one because 0 could not carry a direction: 3 is edge 2 walked
    // forward, -3 the same edge walked backward.
    adjacency_[fill[edges_[e].from]++] = e + 1;
    adjacency_[fill[edges_[e].to]++] = -(e + 1);
  }
}

// Dijkstra's search, which relies on edge lengths not being negative. A source out of range, or a
// call before Build, leaves every distance at kNoPath.
void TspRoadNetwork::Distances(int source, std::vector<double>& distances, std::vector<int>* predecessors) const {
  const int nodes = NodeCount();
  distances.assign(static_cast<std::size_t>(nodes), kNoPath);
  if (predecessors) predecessors->assign(static_cast<std::size_t>(nodes), -1);
  if (source < 0 || source >= nodes || adjacencyStart_.empty()) return;
  using Entry = std::pair<double, int>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
  distances[source] = 0;
  queue.push({0.0, source});
  while (!queue.empty()) {
    const auto [d, n] = queue.top();
    queue.pop();
    // Improved nodes are queued again rather than updated in place, so outdated entries are
    // skipped here.
    if (d > distances[n]) continue;
    for (int k = adjacencyStart_[n]; k < adjacencyStart_[n + 1]; ++k) {
      const int signedEdge = adjacency_[k];
      const Edge& e = edges_[std::abs(signedEdge) - 1];
      const int next = signedEdge > 0 ? e.to : e.from;
      const double through = d + e.length;
      if (through < distances[next]) {
        distances[next] = through;
        if (predecessors) (*predecessors)[next] = signedEdge;
        queue.push({through, next});
      }
    }
  }
}

double TspRoadNetwork::Path(int a, int b, std::vector<_FPOINT>* polyline) const {
  if (a == b) return 0;
  std::vector<double> distances;
  std::vector<int> predecessors;
  Distances(a, distances, &predecessors);
  // Reachability is judged by distance, not by predecessor, because -1 is also the signed number
  // of the first edge walked backward.
  if (b < 0 || b >= NodeCount() || distances[b] >= kNoPath) return kNoPath;
  if (polyline != nullptr) {
    std::vector<int> steps;
    for (int n = b; n != a;) {
      const int signedEdge = predecessors[n];
      steps.push_back(signedEdge);
      const Edge& e = edges_[std::abs(signedEdge) - 1];
      n = signedEdge > 0 ? e.from : e.to;
    }
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) AppendEdge(std::abs(*step) - 1, *step > 0, *polyline);
  }
  return distances[b];
}

void TspRoadNetwork::AppendEdge(int edge, bool forward, std::vector<_FPOINT>& polyline) const {
  const Edge& e = edges_[edge];
  const OrvArcRecord* arc = layer_.GetArc(e.arc, 0);
  std::vector<_FPOINT> piece{PlaceAt(e.arc, e.start)};
  // The vertex that opens the end's segment is an inner one only if the end lies beyond it. From
  // segment 0, fraction 0.5 to segment 2, fraction 0.25 the inner vertices are 1 and 2; ending on
  // vertex 2 itself leaves just 1.
  const int lastInner = e.end.fraction > 0 ? e.end.segment : e.end.segment - 1;
  for (int v = e.start.segment + 1; v <= lastInner; ++v) {
    const double* p = Vertex(*arc, v);
    piece.emplace_back(p[0], p[1], p[2]);
  }
  piece.push_back(PlaceAt(e.arc, e.end));
  if (!forward) std::reverse(piece.begin(), piece.end());
  // Drops the joint that the new piece repeats. A polyline passed to Path with points already in
  // it loses its last one the same way, so it should end where the path starts.
  if (!polyline.empty()) polyline.pop_back();
  polyline.insert(polyline.end(), piece.begin(), piece.end());
}
