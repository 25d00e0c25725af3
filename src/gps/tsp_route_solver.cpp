#include "gps/tsp_route_solver.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "foundation/qy_profile_values.h"
#include "foundation/qy_progress.h"
#include "geometry/qy_segment_relations.h"
#include "geometry/qy_tsp_ga.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "project/orv_mgr.h"
#include "shapes/zq_shape.h"

namespace {

constexpr const char16_t* kTspGaSection = u"TspGa";
constexpr int kProgressFlags = 0x12;

// The genetic algorithm over a matrix of network distances; -1 is the start
// and n the end (the same place). Exchanges are tried when two legs cross.
class TspGaOnNetwork : public QyTspGa {
 public:
  TspGaOnNetwork(std::vector<double> matrix, std::vector<_FPOINT> places, QyProgress* progress, int generations)
      : matrix_(std::move(matrix)), places_(std::move(places)), progress_(progress), generations_(generations) {}
  double CityDistance(int a, int b) override {
    const std::size_t size = places_.size();
    return matrix_[static_cast<std::size_t>(a + 1) * size + static_cast<std::size_t>(b + 1)];
  }
  int OnGeneration(int generation) override {
    if (progress_ == nullptr) return 1;
    return progress_->SetProgress(generation, generations_) != 0 || progress_->IsCancelled() ? 0 : 1;
  }
  int AcceptExchange(int a, int b, int c, int d) override {
    // Legs whose boxes are apart cannot cross.
    const _FPOINT &pa = Place(a), &pb = Place(b), &pc = Place(c), &pd = Place(d);
    if (std::max(pa.x, pb.x) < std::min(pc.x, pd.x) || std::max(pc.x, pd.x) < std::min(pa.x, pb.x) ||
        std::max(pa.y, pb.y) < std::min(pc.y, pd.y) || std::max(pc.y, pd.y) < std::min(pa.y, pb.y))
      return 0;
    double t = 0, s = 0;
    if (!QySegmentIntersectParams(pa, pb, pc, pd, &t, &s)) return 0;
    return t > 0 && t < 1 && s > 0 && s < 1 ? 1 : 0;
  }

 private:
  const _FPOINT& Place(int city) const { return places_[static_cast<std::size_t>(city + 1)]; }
  std::vector<double> matrix_;
  std::vector<_FPOINT> places_;  // start, the cities, the end
  QyProgress* progress_;
  int generations_;
};

// The message with its "%d" replaced by the count.
std::u16string WithCount(const char16_t* format, int count) {
  std::u16string text = format;
  const std::string digits = std::to_string(count);
  if (const auto at = text.find(u"%d"); at != std::u16string::npos)
    text.replace(at, 2, std::u16string(digits.begin(), digits.end()));
  return text;
}

bool Cancelled(QyProgress* progress, int64_t done, int64_t total) {
  return progress != nullptr && (progress->SetProgress(done, total) != 0 || progress->IsCancelled());
}

constexpr double kNoPath = 1e30;
constexpr int kMaxSnapTries = 10;
constexpr double kFirstRadiusShare = 1e-6;
constexpr double kFirstRadiusCap = 0.001;
// Splits inside a segment keep the height found there; a place on a vertex
// splits at the vertex.
constexpr uint32_t kSnapSplitFlags = 2 | 8;
// The nearest-arc search: vertices and segment points, the nearer winning.
constexpr uint32_t kNearestOnArcs = 0x8003;

const double* Vertex(const OrvArcRecord& arc, int i) { return arc.AP + 3 * i; }

bool UsableArc(const OrvArcRecord* arc) {
  return arc != nullptr && arc->Valid == 1 && arc->AP != nullptr && arc->PointCount > 1 && arc->N1 > 0 && arc->N2 > 0;
}

// The x extent of the network's arcs.
double NetworkWidth(OrvLayer& network) {
  double x1 = std::numeric_limits<double>::max(), x2 = -x1;
  const int arcs = network.GetCount(kOrvKindArc, 1);
  for (int a = 1; a <= arcs; ++a)
    if (const OrvArcRecord* arc = network.GetArc(a, 0); UsableArc(arc)) {
      x1 = std::min(x1, arc->Bounds[0]);
      x2 = std::max(x2, arc->Bounds[2]);
    }
  return x2 > x1 ? x2 - x1 : 0;
}

// The length of the cheapest route between two nodes by the layer's route
// search (arc lengths, both ways), kNoPath when none; its nodes when asked.
double RouteLength(OrvLayer& network, int a, int b, std::vector<int32_t>* nodes) {
  std::vector<int32_t> found;
  double cost = 0;
  if (!network.FindRoute(a, b, found, &cost, -1, 0, 0, 0, 0, 0)) return kNoPath;
  if (nodes) *nodes = std::move(found);
  return cost;
}

// Appends the vertices of the arcs joining the route's nodes, each arc's
// first vertex replacing the last one before it so that joints are not
// doubled.
void AppendRouteVertices(OrvLayer& network, const std::vector<int32_t>& nodes, std::vector<_FPOINT>& polyline) {
  std::vector<int32_t> arcs;
  if (nodes.size() < 2 || !network.NodePathArcs(nodes, arcs, 0)) return;
  std::vector<_FPOINT> vertices;
  for (int32_t arc : arcs) {
    vertices.clear();
    if (!network.GetArcVertices(arc, vertices)) continue;
    if (!polyline.empty()) polyline.pop_back();
    polyline.insert(polyline.end(), vertices.begin(), vertices.end());
  }
}

}  // namespace

TspRouteSolver::TspRouteSolver()
    : generations(QyGetProfileInt(kTspGaSection, u"Loop", 100)),
      population(QyGetProfileInt(kTspGaSection, u"Chromo", 100)),
      elite(QyGetProfileInt(kTspGaSection, u"Elite", 20)),
      mutants(QyGetProfileInt(kTspGaSection, u"Mutant", 10)) {}

int TspRouteSolver::SolveOnNetwork(const _FPOINT& start, OrvLayer& points, const std::vector<int>& cities,
                                   OrvLayer& network, std::vector<int>& order, std::vector<double>& legs,
                                   std::vector<_FPOINT>* route) {
  order.clear();
  legs.clear();
  const int n = static_cast<int>(cities.size());
  auto tell = [&](const std::u16string& text) {
    if (warn) warn(text);
  };
  if (n > kTspMaxStops) {
    tell(WithCount(kTspTooManyStops, n));
    return 0;
  }
  // The stops are snapped onto a copy of the network, whose arcs the
  // snapping splits; the network itself is left as it was.
  std::unique_ptr<OrvLayer> copy(network.Dup(1));
  if (copy == nullptr) {
    tell(kTspNoRoadNearby);
    return 0;
  }
  OrvLayer& roads = *copy;
  // Snapping: the start serves as index -1 and index n.
  std::vector<_FPOINT> places{start};
  std::vector<int> nodes{0};
  bool unreachable = !SnapToNetwork(start, roads, &nodes[0]);
  for (int city : cities) {
    const OrvPointRecord* point = points.GetPoint(city, 0);
    const _FPOINT at = point ? _FPOINT(point->P[0], point->P[1], point->P[2]) : _FPOINT();
    places.push_back(at);
    int node = 0;
    unreachable = (point == nullptr || !SnapToNetwork(at, roads, &node)) || unreachable;
    nodes.push_back(node);
  }
  places.push_back(start);
  nodes.push_back(nodes[0]);
  if (unreachable) {
    tell(kTspNoRoadNearby);
    return 0;
  }
  if (n < QyTspGa::kMinCities) {
    tell(kTspTooFewStops);
    return 0;
  }

  if (progress) {
    progress->Begin(kProgressFlags, 0, 0, 0, 0);
    progress->SetText(u"TSP/GA 初期化中(1)...");
  }
  struct EndProgress {
    QyProgress* p;
    ~EndProgress() {
      if (p) {
        p->SetText(u"");
        p->End();
      }
    }
  } ending{progress};
  // The route length between every two stops (and the start), one search
  // a pair: the roads run both ways, so the matrix is symmetric. The start
  // first, so that a stop cut off from it is told before the rest.
  const std::size_t size = places.size();
  std::vector<double> matrix(size * size, kNoPath);
  for (std::size_t i = 0; i + 1 < size; ++i) {
    if (Cancelled(progress, static_cast<int64_t>(i), static_cast<int64_t>(size))) return 0;
    for (std::size_t j = i; j + 1 < size; ++j) {
      const double length = RouteLength(roads, nodes[i], nodes[j], nullptr);
      matrix[i * size + j] = matrix[j * size + i] = length;
      if (i == 0 && j > 0 && length >= kNoPath) {
        tell(kTspIsolatedStop);
        return 0;
      }
    }
  }
  for (std::size_t j = 0; j < size; ++j) matrix[(size - 1) * size + j] = matrix[j * size + size - 1] = matrix[j];

  TspGaOnNetwork ga(matrix, places, progress, generations);
  ga.SetParameters(population, elite, mutants);
  if (seed) ga.SetSeed(*seed);
  if (!ga.Init(n)) {
    tell(WithCount(kTspTooManyForGa, n));
    return 0;
  }
  // The first tours measured, a step of progress each, weighted as the
  // later tours take longer.
  if (progress) progress->SetText(u"TSP/GA 初期化中(2)...");
  const int64_t total = static_cast<int64_t>(std::pow(population, 0.6) * 100);
  for (int j = 0; j < population; ++j) {
    if (Cancelled(progress, static_cast<int64_t>(std::pow(j, 0.6) * 100), total)) return 0;
    ga.TourLength(j);
  }
  if (progress) {
    progress->End();
    progress->SetText(u"TSP/GA 解析中...");
    progress->Begin(kProgressFlags, 0, 0, 0, 0);
  }
  ga.Run(generations);  // a cancel keeps the best tour so far
  std::vector<int32_t> tour(static_cast<std::size_t>(n));
  ga.GetBestTour(tour.data());

  // Each leg's route as nodes, its arcs (the shortest between each two
  // nodes) and their vertices, an arc's first vertex replacing the last one
  // before it.
  std::vector<_FPOINT> polyline;
  std::vector<int32_t> routeNodes;
  for (int k = -1; k < n; ++k) {
    if (k >= 0) order.push_back(tour[k]);
    const int from = k < 0 ? -1 : tour[k];
    const int to = k + 1 < n ? tour[k + 1] : n;
    routeNodes.clear();
    legs.push_back(RouteLength(roads, nodes[from + 1], nodes[to + 1], &routeNodes));
    if (route != nullptr) AppendRouteVertices(roads, routeNodes, polyline);
  }
  if (route != nullptr) *route = std::move(polyline);
  return 1;
}

int TspRouteSolver::RouteBetween(const _FPOINT& a, const _FPOINT& b, OrvLayer& network, double* length,
                                 std::vector<_FPOINT>* route) {
  std::unique_ptr<OrvLayer> copy(network.Dup(1));
  if (copy == nullptr) return 0;
  OrvLayer& roads = *copy;
  int from = 0, to = 0;
  if (!SnapToNetwork(a, roads, &from) || !SnapToNetwork(b, roads, &to)) return 0;
  std::vector<int32_t> nodes;
  const double cost = RouteLength(roads, from, to, &nodes);
  if (cost >= kNoPath) return 0;
  if (length != nullptr) *length = cost;
  if (route != nullptr) {
    route->clear();
    AppendRouteVertices(roads, nodes, *route);
  }
  return 1;
}

int TspRouteSolver::SnapToNetwork(const _FPOINT& point, OrvLayer& network, int* node) {
  const double width = NetworkWidth(network);
  double radius = std::min(width * kFirstRadiusShare, kFirstRadiusCap);
  for (int attempt = 0; attempt < kMaxSnapTries && radius > 0; ++attempt) {
    if (NearestNode(network, point, radius, node)) return 1;
    radius *= 10;
    if (radius >= width) break;
  }
  return 0;
}

int TspRouteSolver::NearestNode(OrvLayer& network, const _FPOINT& p, double r, int* node) {
  // The nearest arc vertex or segment point within the box, the nearer of
  // the two when both are found.
  std::vector<_ITEMID> hits;
  _FPOINT place;
  const int found = network.FindNearestArcPointsList(p, kNearestOnArcs, _FPOINT(r, r, 0), hits, 0, nullptr, nullptr, 0,
                                                     &place, nullptr);
  if ((found != 1 && found != 2) || hits.empty()) return 0;
  const int arcNumber = static_cast<int>(hits.front().number);
  const int index = static_cast<int>(hits.front().fourth);
  const OrvArcRecord* arc = network.GetArc(arcNumber, 0);
  if (arc == nullptr) return 0;
  const bool onVertex = found == 1;
  if (onVertex && index == 0) return *node = arc->N1, 1;
  if (onVertex && index == arc->PointCount - 1) return *node = arc->N2, 1;
  int newArc = 0;
  const int made = network.SplitArcAt(arcNumber, index, onVertex ? nullptr : &place, &newArc, kSnapSplitFlags);
  if (made <= 0) return 0;
  *node = made;
  return 1;
}

int TspReplaceRouteLine(OrvMgr& project, OrvLayer& network, const std::vector<_FPOINT>& route, const char16_t* name,
                        double width, uint32_t color) {
  auto* shape = dynamic_cast<ZQShape*>(project.GetZQShape(0, 1));
  if (shape == nullptr) return 0;
  for (int k = shape->GetCount(); k >= 1; --k) {
    ZQShape::ZQElm* element = shape->GetLiveElement(k);
    if (element != nullptr && element->Name == name) {
      element->SetLive(0);
      break;
    }
  }
  shape->PurgeDeleted();
  auto line = std::make_unique<ZQShape::ZQLine>();
  line->Name = name;
  line->Width = width;
  line->Color = color;
  for (const _FPOINT& p : route) {
    _FPOINT lonLat;
    line->Points.push_back(network.ToLonLat(p, lonLat) ? lonLat : p);
  }
  shape->AddElement(std::move(line));
  shape->SetModified(1);
  return 1;
}
