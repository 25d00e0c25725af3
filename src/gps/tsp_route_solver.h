// TspRouteSolver: orders chosen survey points into a short round trip from a
// start point over the road network, the legs measured along the roads, and
// gives the route as a polyline. The stops are snapped onto a copy of the
// network (splitting its arcs where they fall), the distances between them
// come from the layer's route search, and the ordering is the genetic
// algorithm QyTspGa over them.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/qy_point.h"

class OrvLayer;
class OrvMgr;
class QyProgress;

// The largest number of stops the solver takes.
constexpr int kTspMaxStops = 256;
constexpr const char16_t* kTspTooManyStops = u"巡回点数 %d は大きすぎて処理できません（最大256点まで）";
constexpr const char16_t* kTspTooManyForGa = u"巡回点数 %d は大きすぎて処理できません（最大4000点まで）";
constexpr const char16_t* kTspNoRoadNearby = u"付近に道路ネットワークが見つからないポイントがあります";
constexpr const char16_t* kTspTooFewStops = u"巡回点は3点以上必要です";
constexpr const char16_t* kTspIsolatedStop = u"ネットワーク上、孤立点があります";
// The name, width and colour of the route line in the sketch.
constexpr const char16_t* kTspRouteName = u"TSPGA";
constexpr double kTspRouteWidth = 5.0;
constexpr uint32_t kTspRouteColor = 0xC0FF0000u;

class TspRouteSolver {
 public:
  // Reads "Loop", "Chromo", "Elite" and "Mutant" of settings section "TspGa".
  TspRouteSolver();

  // Orders the point objects cities of the point layer (their numbers) into
  // a round trip from start. order gets positions in cities, visiting order;
  // legs the n + 1 lengths (start to the first stop ... last stop back to
  // the start); route, when given, the route in the network's system. 1
  // solved (also when cancelled during the generations), 0 not.
  int SolveOnNetwork(const _FPOINT& start, OrvLayer& points, const std::vector<int>& cities, OrvLayer& network,
                     std::vector<int>& order, std::vector<double>& legs, std::vector<_FPOINT>* route = nullptr);

  // The shortest route over the network between two points, each snapped
  // to a node as SnapToNetwork does, on a copy of the network (whose arcs
  // the snapping splits; the network itself is left as it was). 1 with the
  // route's length (the route search's cost: arc lengths, both ways) and,
  // when asked, its vertices in the network's system; 0 when either point
  // finds no road or the roads do not join them.
  int RouteBetween(const _FPOINT& a, const _FPOINT& b, OrvLayer& network, double* length,
                   std::vector<_FPOINT>* route = nullptr);

  // The node of the network at the point: the box searched starts at
  // min(width / 1000000, 0.001) of the arcs' x extent and grows tenfold, at
  // most 10 times, until it reaches that width. 1 with the node.
  int SnapToNetwork(const _FPOINT& point, OrvLayer& network, int* node);
  // The nearest arc vertex or point on a segment within the box of
  // half-width radius: an arc's first or last vertex gives its end node,
  // any other place splits the arc there and gives the node made. 1 with
  // the node, 0 when nothing lies in the box.
  int NearestNode(OrvLayer& network, const _FPOINT& point, double radius, int* node);

  int generations = 100, population = 100, elite = 20, mutants = 10;
  // Told every failure message (a warning for the user); none by default.
  std::function<void(const std::u16string&)> warn;
  // Reports and cancels; may be null.
  QyProgress* progress = nullptr;
  // A fixed seed for the algorithm instead of the clock.
  std::optional<uint32_t> seed;
};

// Replaces the last live line of the name ("TSPGA" by default) in the
// project's first sketch shape by a line through the route's points (in the
// network's system, kept in longitude and latitude) with the width and
// colour; 0 without a sketch shape.
int TspReplaceRouteLine(OrvMgr& project, OrvLayer& network, const std::vector<_FPOINT>& route,
                        const char16_t* name = kTspRouteName, double width = kTspRouteWidth,
                        uint32_t color = kTspRouteColor);
