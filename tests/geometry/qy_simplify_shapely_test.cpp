// The three simplifications: Douglas-Peucker against shapely's
// simplify(preserve_topology=False) (GEOS), which keeps a point when its
// distance to the chord exceeds the tolerance, as QySimplifyToArray does;
// the sector and corridor simplifications against their worked cases.
#include <gtest/gtest.h>

#include <malloc.h>
#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <thread>

#include "geometry/qy_simplify_corridor.h"
#include "geometry/qy_simplify_polyline.h"
#include "geometry/qy_simplify_to_array.h"
#include "python_check.h"

namespace {

using Line = std::vector<_FPOINT>;

constexpr const char* kScript = R"PY(
import sys
from shapely.geometry import LineString
for line in open(sys.argv[1]):
    f = [float(v) for v in line.split()]
    tol, xy = f[0], f[1:]
    g = LineString(list(zip(xy[0::2], xy[1::2]))).simplify(tol, preserve_topology=False)
    print(' '.join('%.17g %.17g' % c for c in g.coords))
)PY";

Line RandomWalk(std::mt19937_64& rng, int n) {
  std::normal_distribution<double> step(0, 1);
  Line line;
  double x = 0, y = 0, heading = 0;
  for (int i = 0; i < n; ++i) {
    heading += 0.4 * step(rng);
    x += std::cos(heading) * (1 + 0.3 * step(rng));
    y += std::sin(heading) * (1 + 0.3 * step(rng));
    line.emplace_back(x, y, i);
  }
  return line;
}

Line Simplified(const Line& in, double tolerance, int (*simplify)(const _FPOINT*, int, double, _FPOINT*)) {
  Line out(in.size());
  const int n = simplify(in.data(), static_cast<int>(in.size()), tolerance, out.data());
  out.resize(static_cast<size_t>(std::max(n, 0)));
  return out;
}

}  // namespace

TEST(QySimplifyToArray, MatchesGeosSimplify) {
  std::mt19937_64 rng(4134);
  std::vector<std::pair<Line, double>> cases;
  std::ostringstream input;
  for (int i = 0; i < 40; ++i) {
    const double tolerance = 0.2 * (1 + i % 8);
    cases.emplace_back(RandomWalk(rng, 200 + 50 * i), tolerance);
    input << ExactText(tolerance);
    for (const _FPOINT& p : cases.back().first) input << ' ' << ExactText(p.x) << ' ' << ExactText(p.y);
    input << '\n';
  }
  const std::vector<std::string> out = RunPythonCheck(kScript, input.str());
  ASSERT_EQ(out.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const Line ours = Simplified(cases[i].first, cases[i].second, QySimplifyToArray);
    std::istringstream geos(out[i]);
    std::vector<double> coords;
    for (double v; geos >> v;) coords.push_back(v);
    ASSERT_EQ(coords.size(), 2 * ours.size()) << i;
    for (size_t k = 0; k < ours.size(); ++k) {
      EXPECT_EQ(ours[k].x, coords[2 * k]) << i << ' ' << k;
      EXPECT_EQ(ours[k].y, coords[2 * k + 1]) << i << ' ' << k;
    }
  }
}

TEST(QySimplifyToArray, SplitsOneLevelPerVertexOnASmallStack) {
  // A sawtooth of growing amplitude: every span's farthest point is its
  // last but one, so the splits go one level deeper per vertex, 20,000
  // levels, which a split that recursed would not survive on a thread
  // with 128 KB of stack.
  struct Job {
    Line line, kept;
  } job;
  const int n = 20000;
  for (int i = 0; i < n; ++i) job.line.emplace_back(i, (i % 2 ? 1 : -1) * 0.001 * i, i);
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, 128 * 1024);
  pthread_t thread;
  ASSERT_EQ(0, pthread_create(
                   &thread, &attributes,
                   [](void* data) -> void* {
                     Job* j = static_cast<Job*>(data);
                     j->kept = Simplified(j->line, 1e-6, QySimplifyToArray);
                     return nullptr;
                   },
                   &job));
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  ASSERT_EQ(job.kept.size(), job.line.size());
  for (size_t k = 0; k < job.kept.size(); ++k) ASSERT_EQ(job.kept[k].z, static_cast<double>(k));
}

TEST(QySimplifyToArray, WorkedCases) {
  EXPECT_EQ(2u, Simplified({{0, 0}, {5, 5}}, 1, QySimplifyToArray).size());
  Line straight, zigzag;
  for (int i = 0; i <= 50; ++i) straight.emplace_back(i, 2 * i);
  for (int i = 0; i <= 10; ++i) zigzag.emplace_back(i, i % 2 ? 0.5 : 0);
  zigzag.back().y = 0;
  EXPECT_EQ(2u, Simplified(straight, 0.1, QySimplifyToArray).size());
  // Amplitude exactly the tolerance: the split needs the distance strictly beyond it.
  EXPECT_EQ(2u, Simplified(zigzag, 0.5, QySimplifyToArray).size());
  EXPECT_GT(Simplified(zigzag, 0.4999, QySimplifyToArray).size(), 2u);
}

TEST(QySimplifyPolyline, WorkedCases) {
  Line line;
  for (int i = 0; i <= 10; ++i) line.emplace_back(i, 0, 100 + i);
  // Tolerance 0: the input unchanged with its count.
  EXPECT_EQ(11u, Simplified(line, 0, QySimplifyPolyline).size());
  // A line that doubles back by more than the tolerance keeps its turn.
  const Line back = Simplified({{0, 0}, {5, 0}, {10, 0}, {4, 0}, {2, 0}}, 0.5, QySimplifyPolyline);
  ASSERT_EQ(3u, back.size());
  EXPECT_EQ(back[1].x, 10);
  // Heading due east with wiggles: the sector crosses angle 0.
  Line east;
  for (int i = 0; i <= 20; ++i) east.emplace_back(i, i % 2 ? 0.05 : -0.05);
  const Line flat = Simplified(east, 0.2, QySimplifyPolyline);
  ASSERT_EQ(2u, flat.size());
  EXPECT_EQ(flat.back().x, 20);
  // Every kept point keeps its own height: an L of 11 points turning at
  // point 3 keeps points 0, 3 and 10 with their heights (not those of the
  // proportionally spaced points 0, 5 and 10).
  Line corner;
  for (int i = 0; i <= 3; ++i) corner.emplace_back(i, 0, 10 * i);
  for (int i = 1; i <= 7; ++i) corner.emplace_back(3, i, 50 + 7 * i);
  const Line kept = Simplified(corner, 0.1, QySimplifyPolyline);
  ASSERT_EQ(3u, kept.size());
  EXPECT_EQ(kept[0].z, 0);
  EXPECT_EQ(kept[1].x, 3);
  EXPECT_EQ(kept[1].y, 0);
  EXPECT_EQ(kept[1].z, 30);
  EXPECT_EQ(kept[2].z, 99);
  // In place, the output over its input.
  Line inPlace = corner;
  ASSERT_EQ(3, QySimplifyPolyline(inPlace.data(), 11, 0.1, inPlace.data()));
  EXPECT_EQ(inPlace[1].z, 30);
  EXPECT_EQ(inPlace[2].z, 99);
}

// A thread's working lists are given back after a long line, also when the
// line comes to a single point: a reader thinning a big drawing keeps no
// room for the short lines after it.
TEST(QySimplifyPolylineCorridor, ALongLineKeepsNoWorkingRoomHoweverItEnds) {
  auto inUse = [] {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
  };
  const Line one(1 << 20, _FPOINT(3, 4, 0));
  const Line varied = [] {
    Line line;
    for (int i = 0; i < (1 << 20); ++i) line.emplace_back(i, (i * 7) % 13);
    return line;
  }();
  Line out(varied.size());
  for (const Line* line : {&one, &varied}) {
    double kept = 0;
    int written = -1;
    std::thread thread([&] {
      const double before = inUse();
      written = QySimplifyPolylineCorridor(line->data(), static_cast<int>(line->size()), 0.5, out.data());
      kept = inUse() - before;
    });
    thread.join();
    const char* what = line == &one ? "one point" : "varied";
    if (line == &one) EXPECT_EQ(0, written);
    else EXPECT_GT(written, 2) << what;
    EXPECT_LT(kept, 1e6) << what;
  }
}

TEST(QySimplifyPolylineCorridor, WorkedCases) {
  // Collinear points in order: the two ends.
  Line line;
  for (int i = 0; i <= 10; ++i) line.emplace_back(i, i);
  const Line ends = Simplified(line, 0.1, QySimplifyPolylineCorridor);
  ASSERT_EQ(2u, ends.size());
  EXPECT_NEAR(ends[0].x, 0, 1e-12);
  EXPECT_NEAR(ends[1].y, 10, 1e-12);
  // A zigzag inside a strip of width 2 tolerance: its ends projected onto
  // the strip's centre line (y = 0.25), not the input's own ends.
  Line zig;
  for (int i = 0; i <= 10; ++i) zig.emplace_back(i, i % 2 ? 0.5 : 0);
  const Line centre = Simplified(zig, 0.3, QySimplifyPolylineCorridor);
  ASSERT_EQ(2u, centre.size());
  EXPECT_NEAR(centre[0].x, 0, 1e-12);
  EXPECT_NEAR(centre[0].y, 0.25, 1e-12);
  EXPECT_NEAR(centre[1].x, 10, 1e-12);
  EXPECT_NEAR(centre[1].y, 0.25, 1e-12);
  // A spike back to its start is one run whose ends coincide: nothing.
  EXPECT_EQ(0u, Simplified({{0, 0}, {5, 0}, {0, 0}}, 0.1, QySimplifyPolylineCorridor).size());
  // Consecutive duplicates never reach the runs; fewer than two points: 0.
  const Line doubled = Simplified({{0, 0}, {0, 0}, {4, 0}, {4, 0}, {4, 3}}, 0.1, QySimplifyPolylineCorridor);
  ASSERT_EQ(3u, doubled.size());
  EXPECT_NEAR(doubled[1].x, 4, 1e-12);
  EXPECT_NEAR(doubled[1].y, 0, 1e-12);
  EXPECT_EQ(0u, Simplified({{1, 1}, {1, 1}}, 0.1, QySimplifyPolylineCorridor).size());
  // A right angle: two runs whose end and start meet at the corner.
  const Line bend = Simplified({{0, 0}, {1, 0.01}, {2, 0}, {3, 0.01}, {4, 0}, {4, 1}, {4.01, 2}, {4, 3}}, 0.1,
                               QySimplifyPolylineCorridor);
  ASSERT_EQ(3u, bend.size());
  EXPECT_NEAR(bend[1].x, 4, 0.02);
  EXPECT_NEAR(bend[1].y, 0, 0.02);
}

TEST(QySimplifyPolylineCorridor, AStripOfExactlyTwiceTheToleranceIsOneRun) {
  // A zigzag of height 0.5: at tolerance 0.25 its strip is exactly as wide
  // as allowed (one run, two points); a hair below, every tooth is too wide
  // for one run. Steep and shallow teeth, and large coordinates, so that
  // the bound is met through rounded lengths.
  struct Case {
    double step, height, offset, tolerance;
    bool oneRun;
  };
  const Case cases[] = {{1, 0.5, 0, 0.25, true},           {1, 0.5, 0, 0.25 * (1 - 1e-12), false},
                        {0.125, 0.5, 0, 0.25, true},       {0.125, 0.5, 0, 0.2499999, false},
                        {3, 0.5, 1e5, 0.25, true},         {3, 0.5, 1e5, 0.2499, false}};
  for (const Case& c : cases) {
    Line zig;
    for (int i = 0; i <= 10; ++i) zig.emplace_back(c.offset + i * c.step, c.offset + (i % 2 ? c.height : 0));
    const Line kept = Simplified(zig, c.tolerance, QySimplifyPolylineCorridor);
    if (c.oneRun) {
      ASSERT_EQ(2u, kept.size()) << c.step << " " << c.tolerance;
      EXPECT_NEAR(kept[0].y, c.offset + c.height / 2, 1e-9);
    } else {
      EXPECT_GT(kept.size(), 2u) << c.step << " " << c.tolerance;
    }
  }
}

TEST(QyHullAddPoint, GrowsCounterClockwiseAndDropsStraightMiddles) {
  const Line p = {{0, 0}, {4, 0}, {2, 3}, {6, 0}, {-1, 0}, {2, 1}, {4, 4}, {0, 4}, {8, 0}};
  QyRunHull hull;
  hull.Start(p.data(), 0, 1);
  EXPECT_EQ(0, QyHullAddPoint(hull, 3));  // collinear beyond h1: h1 becomes it
  EXPECT_EQ(hull.vertices, (std::vector<int>{0, 3}));
  EXPECT_EQ(0, QyHullAddPoint(hull, 1));  // collinear inside: nothing
  EXPECT_EQ(0, QyHullAddPoint(hull, 4));  // collinear before h0, farther: h0 becomes it
  EXPECT_EQ(hull.vertices, (std::vector<int>{4, 3}));
  ASSERT_EQ(1, QyHullAddPoint(hull, 2));  // left of the segment
  EXPECT_EQ(hull.vertices, (std::vector<int>{4, 3, 2}));
  EXPECT_EQ(0, QyHullAddPoint(hull, 5));  // inside
  ASSERT_EQ(1, QyHullAddPoint(hull, 6));
  ASSERT_EQ(1, QyHullAddPoint(hull, 7));
  // The hull is counter-clockwise: every vertex left of every edge or on it.
  const std::vector<int>& v = hull.vertices;
  for (size_t e = 0; e < v.size(); ++e)
    for (int q : v) EXPECT_GE(QyOrientation(p[v[e]], p[v[(e + 1) % v.size()]], p[q]), 0);
  // (2, 3) now sits inside the hull of (-1, 0), (6, 0), (4, 4), (0, 4).
  EXPECT_EQ(std::count(v.begin(), v.end(), 2), 0);
  EXPECT_EQ(v.size(), 4u);
  // A point on the extension of the base edge leaves no vertex in the
  // middle of it: (6, 0) goes.
  ASSERT_EQ(1, QyHullAddPoint(hull, 8));
  EXPECT_EQ(hull.vertices, (std::vector<int>{8, 6, 7, 4}));
  EXPECT_EQ(QyOrientation({0, 0}, {1, 0}, {0, 1}), 1);
  EXPECT_EQ(QyOrientation({0, 0}, {1, 0}, {0, -1}), -1);
  const _FPOINT foot = QyProjectOnLine({3, 4, 9}, {0, 0}, 1, 0);
  EXPECT_EQ(foot.x, 3);
  EXPECT_EQ(foot.y, 0);
  EXPECT_EQ(foot.z, 9);
  EXPECT_EQ(QyPointDist({0, 0}, {3, 4}), 5);
  EXPECT_EQ(QyPointDist2({0, 0}, {3, 4}), 25);
}

// Every growth of a run's hull, whichever way the list changes (turned by
// one along a counter-clockwise curve, the new point first along a clockwise
// one, copied anew otherwise), leaves the list it had before to be asked for.
TEST(QyHullAddPoint, ThePreviousListIsTheListBeforeEachGrowth) {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> jitter(-1, 1);
  const struct {
    const char* name;
    double step;  // radians along a circle; 0 for scattered points
  } cases[] = {{"counter-clockwise arc", 0.05}, {"clockwise arc", -0.05}, {"scattered", 0}};
  for (const auto& c : cases) {
    Line p;
    for (int i = 0; i < 60; ++i)
      p.push_back(c.step != 0 ? _FPOINT(10 * std::cos(i * c.step), 10 * std::sin(i * c.step))
                              : _FPOINT(jitter(random) * 10, jitter(random) * 10));
    QyRunHull hull;
    hull.Start(p.data(), 0, 1);
    int growths = 0;
    for (int i = 2; i < static_cast<int>(p.size()); ++i) {
      const std::vector<int> before = hull.vertices;
      if (!QyHullAddPoint(hull, i)) {
        if (before.size() > 2) EXPECT_EQ(hull.vertices, before) << c.name << " " << i;
        continue;
      }
      ++growths;
      std::vector<int> previous;
      hull.PreviousList(previous);
      EXPECT_EQ(previous, before) << c.name << " " << i;
    }
    EXPECT_GT(growths, 10) << c.name;
  }
}

// The hull keeps its vertices' coordinates beside their numbers through
// every change of the list: a segment that lengthens at either end, the
// first growth to either side, the list turned, the new point put first,
// and a list copied anew.
TEST(QyHullAddPoint, TheCoordinatesFollowTheListThroughEveryChange) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> jitter(-1, 1);
  const struct {
    const char* name;
    double step;  // radians along a circle; 0 for points on a line, then scattered
  } cases[] = {{"counter-clockwise arc", 0.05}, {"clockwise arc", -0.05}, {"line, then scattered", 0}};
  for (const auto& c : cases) {
    Line p;
    if (c.step == 0)
      for (double x : {0.0, 1.0, 3.0, -2.0, 2.0, -5.0}) p.push_back(_FPOINT(x, 2 * x));
    for (int i = 0; i < 60; ++i)
      p.push_back(c.step != 0 ? _FPOINT(10 * std::cos(i * c.step), 10 * std::sin(i * c.step))
                              : _FPOINT(jitter(random) * 10, jitter(random) * 10));
    QyRunHull hull;
    hull.Start(p.data(), 0, 1);
    for (int i = 2; i < static_cast<int>(p.size()); ++i) {
      QyHullAddPoint(hull, i);
      ASSERT_EQ(hull.x.size(), hull.vertices.size()) << c.name << " " << i;
      ASSERT_EQ(hull.y.size(), hull.vertices.size()) << c.name << " " << i;
      for (size_t j = 0; j < hull.vertices.size(); ++j) {
        EXPECT_EQ(hull.x[j], p[static_cast<size_t>(hull.vertices[j])].x) << c.name << " " << i << " " << j;
        EXPECT_EQ(hull.y[j], p[static_cast<size_t>(hull.vertices[j])].y) << c.name << " " << i << " " << j;
      }
    }
  }
}
