// Picking the survey point nearest a tap and selecting points by rectangle,
// circle and polygon over 1 million points, as the map runs them over the
// survey layer (the layer's ellipse query, its query of the points inside a
// ring, its points near a place), beside GEOS's STRtree (python3-shapely),
// which answers the same queries on the same points in the same run. The
// STRtree is built once and timed apart; the query times are the sums over
// all queries of a kind. The STRtree's answers are refined where the tree gives only
// bounding-box candidates (circle, polygon, tap), with numpy and shapely's
// vectorised containment, as a user of the tree would.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench_scratch.h"
#include "layers/orv_layer.h"
#include "mapview/map_selection_commands.h"
#include "mapview/map_survey_pick.h"

namespace {

const long kPoints = BenchSize("VELUNOR_BENCH_SELECT_POINTS", 1000000);
constexpr int kQueriesPerKind = 400;
// The site: 20 km by 12 km, half the points in a few dense towns.
constexpr double kWidth = 20000, kHeight = 12000;

struct Query {
  std::string kind;
  std::vector<double> values;
};

// One generated point: its place and its number in the layer.
struct SitePoint {
  double x = 0, y = 0;
  int number = 0;
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::vector<SitePoint> MakePoints() {
  std::mt19937_64 rng(20261216);
  std::uniform_real_distribution<double> x(0, kWidth), y(0, kHeight), unit(0, 1);
  std::normal_distribution<double> spread(0, 400);
  std::vector<_FPOINT> towns;
  for (int i = 0; i < 12; ++i) towns.emplace_back(x(rng), y(rng));
  std::vector<SitePoint> points;
  points.reserve(static_cast<size_t>(kPoints));
  for (long n = 1; n <= kPoints; ++n) {
    if (unit(rng) < 0.5) {
      points.push_back({x(rng), y(rng), static_cast<int>(n)});
    } else {
      const _FPOINT& town = towns[static_cast<size_t>(n) % towns.size()];
      points.push_back({town.x + spread(rng), town.y + spread(rng), static_cast<int>(n)});
    }
  }
  return points;
}

// Figures of the size a surveyor draws at 1:2500 to 1:5000, anywhere on the
// site; taps with the 5 mm pick distance at 1:2500.
std::vector<Query> MakeQueries(const std::vector<SitePoint>& points) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> size(50, 400), angle(0, 2 * M_PI), radius(0.5, 1);
  std::uniform_int_distribution<size_t> anyPoint(0, points.size() - 1);
  std::vector<Query> queries;
  for (int i = 0; i < kQueriesPerKind; ++i) {
    const SitePoint& at = points[anyPoint(rng)];
    const double w = size(rng), h = size(rng);
    queries.push_back({"rect", {at.x - w / 2, at.y - h / 2, at.x + w / 2, at.y + h / 2}});
    queries.push_back({"circle", {at.x, at.y, w / 2}});
    Query polygon{"polygon", {}};
    const double turn = angle(rng);
    for (int k = 0; k < 12; ++k) {
      const double a = turn + k * 2 * M_PI / 12, r = (k % 2 ? 0.45 : 1.0) * radius(rng) * w / 2;
      polygon.values.push_back(at.x + r * std::cos(a));
      polygon.values.push_back(at.y + r * std::sin(a));
    }
    queries.push_back(polygon);
    queries.push_back({"near", {at.x + 3, at.y - 2, 12.5, 12.5}});
  }
  return queries;
}

void WriteInputs(const std::vector<SitePoint>& points, const std::vector<Query>& queries, const std::string& pointsPath,
                 const std::string& queriesPath) {
  std::ofstream out(pointsPath, std::ios::binary);
  for (const SitePoint& p : points) {
    out.write(reinterpret_cast<const char*>(&p.x), sizeof p.x);
    out.write(reinterpret_cast<const char*>(&p.y), sizeof p.y);
  }
  std::ofstream text(queriesPath);
  text.precision(17);
  for (const Query& q : queries) {
    text << q.kind;
    for (double v : q.values) text << " " << v;
    text << "\n";
  }
}

struct KindResult {
  double seconds = 0;
  long found = 0;
  int queries = 0;
};

std::map<std::string, KindResult> RunOurs(const OrvLayer& layer, const std::vector<Query>& queries) {
  std::map<std::string, KindResult> results;
  std::vector<int> out;
  for (const char* kind : {"rect", "circle", "polygon", "near"}) {
    KindResult& r = results[kind];
    const auto start = std::chrono::steady_clock::now();
    for (const Query& q : queries) {
      if (q.kind != kind) continue;
      const std::vector<double>& v = q.values;
      out.clear();
      if (q.kind == "rect") {
        out = SurveyPointsInFigure(layer, kAreaRect, {_FPOINT(v[0], v[1]), _FPOINT(v[2], v[3])});
      } else if (q.kind == "circle") {
        out = SurveyPointsInFigure(layer, kAreaCircle, {_FPOINT(v[0], v[1]), _FPOINT(v[0] + v[2], v[1])});
      } else if (q.kind == "polygon") {
        std::vector<_FPOINT> ring;
        for (size_t k = 0; k + 1 < v.size(); k += 2) ring.emplace_back(v[k], v[k + 1]);
        out = SurveyPointsInFigure(layer, kAreaPolygon, ring);
      } else {
        out = SurveyPointsNear(layer, _FPOINT(v[0], v[1]), v[2], v[3]);
      }
      r.found += static_cast<long>(out.size());
      ++r.queries;
    }
    r.seconds = Seconds(start);
  }
  return results;
}

std::map<std::string, KindResult> RunStrTree(const std::string& pointsPath, const std::string& queriesPath) {
  std::map<std::string, KindResult> results;
  const std::string script = std::string(VELUNOR_BENCH_DIR) + "/survey_point_select_strtree.py";
  const std::string command = "/usr/bin/python3 '" + script + "' '" + pointsPath + "' '" + queriesPath + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return results;
  char line[512];
  while (std::fgets(line, sizeof line, pipe)) {
    std::istringstream in(line);
    std::string kind;
    KindResult r;
    if (in >> kind >> r.queries >> r.seconds >> r.found) results[kind] = r;
  }
  if (pclose(pipe) != 0) results.clear();
  return results;
}

}  // namespace

int main() {
  const std::string folder = BenchFolder();
  const std::vector<SitePoint> points = MakePoints();
  const std::vector<Query> queries = MakeQueries(points);
  const std::string pointsPath = folder + "/points.bin", queriesPath = folder + "/queries.txt";
  WriteInputs(points, queries, pointsPath, queriesPath);

  // The points as a survey layer, in the same numbers.
  OrvLayer layer;
  for (const SitePoint& p : points) {
    const _FPOINT at(p.x, p.y);
    layer.AddPoint(1, &at, -999);
  }
  const std::map<std::string, KindResult> ours = RunOurs(layer, queries);
  const std::map<std::string, KindResult> theirs = RunStrTree(pointsPath, queriesPath);

  std::printf("%ld points, %d queries of each kind\n", kPoints, kQueriesPerKind);
  if (theirs.count("build")) std::printf("STRtree build %.3f s\n", theirs.at("build").seconds);
  bool agree = true;
  for (const char* kind : {"near", "rect", "circle", "polygon"}) {
    const KindResult& r = ours.at(kind);
    std::printf("%-8s layer %9.3f ms (%8.2f us/query, %ld points found)", kind, r.seconds * 1e3,
                r.seconds * 1e6 / r.queries, r.found);
    BenchRecordTime((std::string("survey_point_select_") + kind).c_str(), r.seconds, r.queries);
    if (theirs.count(kind)) {
      const KindResult& t = theirs.at(kind);
      std::printf("  STRtree %9.3f ms (%8.2f us/query, %ld found): the layer takes %.3f of STRtree's time (goal below 1)",
                  t.seconds * 1e3, t.seconds * 1e6 / t.queries, t.found, r.seconds / t.seconds);
      if (t.found != r.found) agree = false;
    }
    std::printf("\n");
  }
  if (theirs.empty()) std::printf("python3-shapely not available: the STRtree peer is skipped\n");
  if (!theirs.empty() && !agree) std::printf("the two sides found different numbers of points\n");
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return theirs.empty() || agree ? 0 : 1;
}
