// TspRoadNetwork: the road network of a layer's arcs and nodes as a graph
// for shortest paths. Points are snapped to the network first: to an arc's
// end node when the nearest hit is its first or last vertex, otherwise to a
// stop made on the arc at the hit, which splits the arc in the graph only
// (the layer itself is never changed). Build then makes the graph, in which
// every arc (or piece of a split arc) is a road both ways, as long as the
// arc's length in the layer's system.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/qy_point.h"

class OrvLayer;

class TspRoadNetwork {
 public:
  static constexpr double kNoPath = 1e30;

  explicit TspRoadNetwork(OrvLayer& layer);

  // The node for a point, -1 when no arc lies within reach: the search box
  // starts at min(width / 1000000, 0.001) and grows tenfold, at most 10
  // times, until it reaches the network's width. Before Build.
  int Snap(const _FPOINT& point);
  // The nearest vertex or point on a segment within the box of half-width
  // radius; -1 when there is none.
  int NearestNode(const _FPOINT& point, double radius);
  void Build();

  // Shortest path lengths from source to every node (kNoPath when cut off);
  // predecessors gets the edge by which each node is reached (-1 none).
  void Distances(int source, std::vector<double>& distances, std::vector<int>* predecessors = nullptr) const;
  // The length of the shortest path from a to b (kNoPath when none, 0 when
  // a = b); with a polyline, the path's vertices are appended to it (the
  // vertex joining two pieces once).
  double Path(int a, int b, std::vector<_FPOINT>* polyline) const;
  int NodeCount() const { return static_cast<int>(nodePositions_.size()); }
  const _FPOINT& NodePosition(int node) const { return nodePositions_[node]; }
  double Width() const { return width_; }

 private:
  // A place on an arc: the segment and the fraction along it.
  struct ArcPlace {
    int segment;
    double fraction;
    int node;
  };
  struct Edge {
    int from, to;
    double length;
    int arc;
    ArcPlace start, end;  // nodes unused
  };
  void AppendEdge(int edge, bool forward, std::vector<_FPOINT>& polyline) const;
  _FPOINT PlaceAt(int arc, const ArcPlace& place) const;

  OrvLayer& layer_;
  double width_ = 0;
  std::vector<_FPOINT> nodePositions_;             // layer nodes by number, then the stops made
  std::vector<std::vector<ArcPlace>> splits_;      // per arc number
  std::vector<Edge> edges_;
  std::vector<int> adjacencyStart_, adjacency_;    // CSR: edge numbers, signed by direction (+1 based)
};
