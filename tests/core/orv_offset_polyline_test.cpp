// Polyline offsetting: the helpers, the edge cases of one step, the stepping
// of the outer forms, the graphics hook, and the geometry checked against
// GEOS (python3-shapely, run as a separate process): a mitred parallel offset
// of the same line at the same distance, and loop-free (simple) results.
#include "core/orv_offset_polyline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/test_scratch.h"
#include "foundation/qy_scoped_hook.h"
#include "graphics/qy_offset_polyline_hook.h"

namespace {

using Line = std::vector<_FPOINT>;

// Runs the full offset, with its stepping. A larger factor means more and smaller steps. The
// returned count must agree with the array; this is an EXPECT because ASSERT cannot be used in a
// function that returns a value.
Line Offset(const Line& in, double a, double b, int flags, double factor = 1) {
  QyArray<_FPOINT> out;
  const int n = OrvOffsetPolylineD(in.data(), static_cast<int>(in.size()), a, b, &out, flags, factor);
  EXPECT_EQ(n, out.GetSize());
  return Line(out.GetData(), out.GetData() + out.GetSize());
}

// Makes one single step, with no splitting of the distance. The input is copied first because the
// step takes a QyArray and not a pointer with a count.
Line Step(const Line& in, double a, double b, int flags) {
  QyArray<_FPOINT> src, out;
  src.SetSize(static_cast<ptrdiff_t>(in.size()));
  std::copy(in.begin(), in.end(), src.GetData());
  OrvOffsetPolylineStep(src, a, b, &out, flags);
  return Line(out.GetData(), out.GetData() + out.GetSize());
}

void ExpectLine(const Line& got, const Line& want, double tolerance, const std::string& what) {
  // The sizes must match before the loop indexes both lines. A failed ASSERT leaves only this
  // function, and the calling test goes on with its next case.
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, tolerance) << what << " point " << i;
    EXPECT_NEAR(got[i].y, want[i].y, tolerance) << what << " point " << i;
  }
}

TEST(OrvOffsetHelpers, UnitDirectionAndLineCrossings) {
  // The difference is (3, 4) with length 5, which gives (0.6, 0.8).
  _FPOINT u = OrvUnitDirection(_FPOINT(1, 1), _FPOINT(4, 5));
  EXPECT_DOUBLE_EQ(u.x, 0.6);
  EXPECT_DOUBLE_EQ(u.y, 0.8);
  // The points differ only in height. Direction is taken in the plane, so the length is 0 and the
  // result is (0, 0) instead of a division by zero.
  u = OrvUnitDirection(_FPOINT(2, 3), _FPOINT(2, 3, 7));
  EXPECT_EQ(u.x, 0);
  EXPECT_EQ(u.y, 0);

  // t is the position of the crossing along p1 to p2 and s along p3 to p4, with 0 and 1 at the
  // ends. In the second case x = 20 on a segment of length 10 gives t = 2. Parallel lines give 0,
  // and so do lines that share one of their given points, although those do meet.
  struct Case {
    _FPOINT p1, p2, p3, p4;
    int result;
    double x, y, t, s;
  } cases[] = {
      {{0, 0}, {10, 0}, {5, -5}, {5, 5}, 1, 5, 0, 0.5, 0.5},
      {{0, 0}, {10, 0}, {20, -5}, {20, 5}, 1, 20, 0, 2, 0.5},  // lines cross beyond the segments
      {{0, 0}, {10, 10}, {0, 10}, {10, 0}, 1, 5, 5, 0.5, 0.5},
      {{0, 0}, {10, 0}, {0, 5}, {10, 5}, 0, 0, 0, 0, 0},   // parallel
      {{0, 0}, {10, 0}, {10, 0}, {10, 5}, 0, 0, 0, 0, 0},  // p2 = p3
      {{0, 0}, {10, 0}, {5, 5}, {0, 0}, 0, 0, 0, 0, 0},    // p1 = p4
      {{0, 0}, {10, 0}, {5, 5}, {10, 0}, 0, 0, 0, 0, 0},   // p2 = p4
      {{0, 0}, {10, 0}, {0, 0}, {5, 5}, 0, 0, 0, 0, 0},    // p1 = p3
  };
  for (const Case& c : cases) {
    _FPOINT x(-1, -1);
    double t = -1, s = -1;
    EXPECT_EQ(OrvIntersectLines(c.p1, c.p2, c.p3, c.p4, &x, &t, &s), c.result);
    // The outputs are compared only for a crossing; after a 0 the test expects nothing of them.
    if (c.result) {
      EXPECT_NEAR(x.x, c.x, 1e-12);
      EXPECT_NEAR(x.y, c.y, 1e-12);
      EXPECT_NEAR(t, c.t, 1e-12);
      EXPECT_NEAR(s, c.s, 1e-12);
    }
  }
}

TEST(OrvOffsetPolyline, StepCases) {
  const Line straight = {{0, 0}, {100, 0}};
  const Line rect = {{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}};
  // A spike: the offset lines of its two segments cross 100 units beyond the tip.
  const Line spike = {{0, 0}, {100, 0}, {0, 10}};
  // A segment with unit direction (dx, dy) moves by 5 * (dy, -dx). The spike's second segment runs
  // along (-100, 10), so it moves by (50, 500) divided by its length of about 100.5, or roughly
  // (0.50, 4.98).
  const double nx = 50 / std::hypot(100, 10), ny = 500 / std::hypot(100, 10);  // its second segment's move
  // Positive distances move to the right of the running direction: a line towards +x goes to y =
  // -5, and the counterclockwise ring grows. Either distance being 0 gives an empty result, as
  // does a single point. Square ends lengthen the line by 5 at both ends, from 0 to -5 and from
  // 100 to 105.
  struct Case {
    const char* what;
    Line in;
    double a, b;
    int flags;
    Line want;
  } cases[] = {
      {"open line", straight, 5, 5, 0, {{0, -5}, {100, -5}}},
      {"other side", straight, -5, -5, 0, {{0, 5}, {100, 5}}},
      {"square ends", straight, 5, 5, kOrvOffsetSquareEnds, {{-5, -5}, {105, -5}}},
      {"a of 0", straight, 0, 5, 0, {}},
      {"b of 0", straight, 5, 0, 0, {}},
      {"one point", {{3, 4}}, 5, 5, 0, {}},
      {"ring outwards", rect, 5, 5, 0, {{-5, -5}, {105, -5}, {105, 55}, {-5, 55}, {-5, -5}}},
      {"ring inwards", rect, -5, -5, 0, {{5, 5}, {95, 5}, {95, 45}, {5, 45}, {5, 5}}},
      {"spike cut with two points", spike, 5, 5, 0, {{0, -5}, {110, -5}, {0, 0}, {nx, ny + 10}}},
      {"spike cut with one point", spike, 5, 5, kOrvOffsetOnePointCorner, {{0, -5}, {100 + nx + 5, ny}, {nx, ny + 10}}},
  };
  for (const Case& c : cases) {
    Line got = Step(c.in, c.a, c.b, c.flags);
    if (std::string(c.what) == "spike cut with two points") {
      // The second cut point lies E = 10 from the offset tip of the second
      // segment, towards the crossing of the two offset lines.
      ASSERT_EQ(got.size(), 4u);
      // The start of the second segment after its move, about (100.50, 4.98). The first cut point
      // needs no such help: it lies 10 beyond x = 100 on y = -5, at (110, -5).
      const _FPOINT tip(100 + nx, ny);
      EXPECT_NEAR(std::hypot(got[2].x - tip.x, got[2].y - tip.y), 10, 1e-9);
      EXPECT_LT(got[2].y, tip.y);  // moved towards y = -5
      // This point has passed its own checks above, so it is set to the (0, 0) of the table and
      // ExpectLine compares the other three.
      got[2] = _FPOINT(0, 0);
    }
    ExpectLine(got, c.want, 1e-9, c.what);
  }
}

TEST(OrvOffsetPolyline, OuterFormsRoundAndCarryHeights) {
  const tagPOINT pts[] = {{0, 0}, {100, 0}, {100, 60}};
  QyArray<tagPOINT> out;
  ASSERT_EQ(OrvOffsetPolyline(pts, 3, 2.5, 2.5, &out, 0), 3);
  // Halves round away from zero: (0, -2.5) and (102.5, 60); the corner meets
  // near (102.5, -2.5).
  EXPECT_EQ(out[0].x, 0);
  EXPECT_EQ(out[0].y, -3);
  // The corner is computed as a crossing, so a tiny error may put it on either side of the half
  // before rounding. The tolerance of 0.5 accepts 102 as well as 103.
  EXPECT_NEAR(out[1].x, 102.5, 0.5);
  EXPECT_NEAR(out[1].y, -2.5, 0.5);
  EXPECT_EQ(out[2].x, 103);
  EXPECT_EQ(out[2].y, 60);
  QyArray<tagPOINT> none;
  // The array starts with a point in it, to show that input too short to offset still empties the
  // output.
  none.Add(tagPOINT{1, 1});
  EXPECT_EQ(OrvOffsetPolyline(pts, 1, 2.5, 2.5, &none, 0), 0);
  EXPECT_EQ(none.GetSize(), 0);

  const _LPOINT lp[] = {{0, 0, 10}, {100, 0, 20}, {100, 60, 30}};
  QyArray<_LPOINT> lout;
  // Negative distances move to the left, which is the inner side of this corner: (100, 0) becomes
  // (96, 4).
  ASSERT_EQ(OrvOffsetPolylineL(lp, 3, -4, -4, &lout, 0), 3);
  EXPECT_EQ(lout[1].x, 96);
  EXPECT_EQ(lout[1].y, 4);
  // Each output point takes the height of the input point it came from, here one for one because
  // no corner was cut.
  EXPECT_EQ(lout[0].z, 10);
  EXPECT_EQ(lout[1].z, 20);
  EXPECT_EQ(lout[2].z, 30);

  // Through the graphics library's hook the function gives the same points.
  QyScopedHook hook(&QySetOffsetPolylineHook, &OrvOffsetPolyline);
  QyArray<tagPOINT> hooked;
  ASSERT_EQ(QyOffsetPolyline(pts, 3, 2.5, 2.5, &hooked, 0), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(hooked[i].x, out[i].x);
    EXPECT_EQ(hooked[i].y, out[i].y);
  }
}

TEST(OrvOffsetPolyline, StepCountFollowsMeanSegmentLength) {
  // Segments of 10 with a = b = 10 (D about 14.1): round(2.83) + 1 = 4 steps.
  Line zig;
  // Steps of 8 across and 6 up or down make every segment exactly 10 long, so the mean length is
  // 10 too.
  for (int i = 0; i <= 12; ++i) zig.push_back(_FPOINT(i * 8.0, (i % 2) * 6.0));
  // Splits the distance into k equal parts and feeds each result into the next step. This must
  // give the same points as one call of the full offset that chooses k steps itself.
  auto steps = [&](int k) {
    Line line = zig;
    for (int i = 0; i < k; ++i) line = Step(line, 10.0 / k, 10.0 / k, 0);
    return line;
  };
  ExpectLine(Offset(zig, 10, 10, 0), steps(4), 1e-9, "4 steps");
  ExpectLine(Offset(zig, 10, 10, 0, 2), steps(8), 1e-9, "factor 2");
  // A factor of 0.5 leads to one step, not to half of the four.
  ExpectLine(Offset(zig, 10, 10, 0, 0.5), steps(1), 1e-9, "factor below 1");
  // Makes sure the comparisons mean something: four steps and one step give different numbers of
  // points on this line, so a wrong step count cannot pass unseen.
  EXPECT_NE(steps(4).size(), steps(1).size());
}

// Shapely's view of each case: the Hausdorff distance between our line and
// its mitred offset of the input, and whether our line is simple.
constexpr const char* kScript = R"PY(
import sys
from shapely.geometry import LineString
out = open(sys.argv[2], 'w')
for line in open(sys.argv[1]):
    f = line.split('|')
    d = float(f[0])
    vin = [float(v) for v in f[1].split()]
    vout = [float(v) for v in f[2].split()]
    src = LineString(list(zip(vin[0::2], vin[1::2])))
    got = LineString(list(zip(vout[0::2], vout[1::2])))
    # Ours moves a segment running towards +x by -d in y: GEOS's right side.
    ref = src.parallel_offset(abs(d), 'right' if d > 0 else 'left', join_style=2, mitre_limit=10.0)
    out.write('%.17g %d %.17g\n' % (got.hausdorff_distance(ref), 1 if got.is_simple else 0, src.distance(got)))
out.close()
)PY";

std::string Coords(const Line& line) {
  std::string text;
  char buffer[64];
  for (const _FPOINT& p : line) {
    // 17 significant digits bring a double back unchanged when it is read again. Such a number
    // takes at most 24 characters, so two with their spaces and the final zero need 51 of the 64.
    std::snprintf(buffer, sizeof buffer, " %.17g %.17g", p.x, p.y);
    text += buffer;
  }
  return text;
}

// The fields start at -1, which is no possible distance or yes-or-no answer.
struct ShapelyAnswer {
  double hausdorff = -1;
  int simple = -1;
  double distance = -1;
};

// Hands all cases to one run of the script: each line of in.txt holds the distance, the input and
// our result, separated by bars, and out.txt returns one line of three numbers per case in the
// same order.
std::vector<ShapelyAnswer> AskShapely(const std::vector<std::pair<double, std::pair<Line, Line>>>& cases) {
  TestScratch scratch;
  const std::filesystem::path dir = scratch.Path();
  {
    std::ofstream(dir / "check.py") << kScript;
    // The enclosing block closes this stream, and so writes out its buffer, before the script
    // opens the file.
    std::ofstream in(dir / "in.txt");
    for (const auto& c : cases)
      in << c.first << '|' << Coords(c.second.first) << '|' << Coords(c.second.second) << '\n';
  }
  const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  const std::string command =
      python + " " + (dir / "check.py").string() + " " + (dir / "in.txt").string() + " " + (dir / "out.txt").string();
  // When the script fails, the answers come out fewer than the cases. The callers therefore
  // compare the counts before they index the answers.
  EXPECT_EQ(std::system(command.c_str()), 0);
  std::vector<ShapelyAnswer> answers;
  std::ifstream out(dir / "out.txt");
  ShapelyAnswer a;
  while (out >> a.hausdorff >> a.simple >> a.distance) answers.push_back(a);
  return answers;
}

TEST(OrvOffsetPolyline, MatchesMitredOffsetOfGeos) {
  Line arc;  // convex: half a circle in 9 segments
  // Ten points 20 degrees apart on a radius of 100, so every corner turns the same way.
  for (int i = 0; i <= 9; ++i) arc.push_back(_FPOINT(100 * std::cos(M_PI * i / 9), 100 * std::sin(M_PI * i / 9)));
  const Line concave = {{0, 0}, {100, 0}, {150, 50}, {250, 50}, {300, 0}, {300, -80}, {380, -80}};
  const Line steps = {{0, 0}, {60, 0}, {60, 60}, {120, 60}, {120, 0}, {180, 0}, {180, 60}};
  const Line wave = {{0, 0}, {40, 30}, {80, 0}, {120, 30}, {160, 0}, {200, 30}};
  std::vector<std::pair<double, std::pair<Line, Line>>> cases;
  // The cast gives the list the element type const Line*; arc is not const, and its plain address
  // would have another type than the others.
  for (const Line* in : {static_cast<const Line*>(&arc), &concave, &steps, &wave}) {
    // Both signs test both sides of each line, so that every corner is once an outer and once an
    // inner one. Four lines with four distances make 16 cases.
    for (double d : {5.0, -5.0, 12.0, -12.0}) cases.push_back({d, {*in, Offset(*in, d, d, 0)}});
  }
  const auto answers = AskShapely(cases);
  ASSERT_EQ(answers.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const double d = std::fabs(cases[i].first);
    // The Hausdorff distance compares the lines as sets of points, so extra points on a straight
    // stretch do no harm. A value near 0 also confirms the side, which the script picks from the
    // sign.
    EXPECT_LT(answers[i].hausdorff, 1e-6) << "case " << i;
    EXPECT_EQ(answers[i].simple, 1) << "case " << i;
    EXPECT_NEAR(answers[i].distance, d, 1e-6) << "case " << i;  // nothing nearer the line than |d|
  }
}

TEST(OrvOffsetPolyline, RemovesLoopsOfSelfCrossingParallels) {
  // A simple ring whose parallel at 9.8 (one step) crosses itself.
  const Line ring = {{85.83, 170.20}, {173.07, 142.17}, {195.51, 85.42}, {44.08, 130.73},
                     {132.18, 4.35},  {53.81, 42.41},   {11.92, 158.98}, {85.83, 170.20}};
  // The same ring three times with the factor that leads to a single step: once with the loops
  // removed and once with each flag that leaves them in.
  std::vector<std::pair<double, std::pair<Line, Line>>> cases = {
      {9.8, {ring, Offset(ring, 9.8, 9.8, 0, 0.5)}},
      {9.8, {ring, Offset(ring, 9.8, 9.8, kOrvOffsetKeepLoops, 0.5)}},
      {9.8, {ring, Offset(ring, 9.8, 9.8, kOrvOffsetNoCleanUp, 0.5)}},
  };
  const auto answers = AskShapely(cases);
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0].simple, 1);
  EXPECT_EQ(answers[1].simple, 0);
  EXPECT_EQ(answers[2].simple, 0);
  // Taking the loops out also takes their points, so the first result is shorter than the one that
  // keeps them.
  EXPECT_LT(cases[0].second.second.size(), cases[1].second.second.size());
  // The ring stays closed.
  const Line& out = cases[0].second.second;
  EXPECT_EQ(out.front().x, out.back().x);
  EXPECT_EQ(out.front().y, out.back().y);
}

}  // namespace
