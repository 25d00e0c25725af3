// Wave parts: the sine and zig-zag generators, their placement at points, on
// chords and along lines, and the split into the runs inside the view. The
// expected points are computed here from the wave formulas.
#include <gtest/gtest.h>

#include <cmath>

#include "line_symbol_layout_fixture.h"

using namespace line_symbol_bytes;

namespace {

// Sine part values: full height, period, length, width, start phase, angle.
_SYMPART Sine(double vl, double cicle, double hl, double w = 0.2, double sang = 0, double ang = 0) {
  return MakePart(kArcSwv, 0, vl, cicle, hl, w, sang, ang);
}

_SYMPART Zigzag(double vl, double cicle, double hl, double w = 0.2, double sang = 0, double ang = 0) {
  return MakePart(kArcVwv, 0, vl, cicle, hl, w, sang, ang);
}

// The triangle wave of amplitude a at the distance x of a wave of period c
// starting at phase 0: 0 at 0, +a a quarter period later.
double TriangleAt(double a, double c, double x) {
  double t = std::fmod(x / c, 1.0);
  if (t < 0) t += 1;
  if (t < 0.25) return a * t * 4;
  if (t < 0.75) return a - 4 * a * (t - 0.25);
  return -a + 4 * a * (t - 0.75);
}

}  // namespace

TEST(LineSymbolWaves, SineSegmentCountsAndPoints) {
  struct Case {
    double cicle, hl;
    int sinDev, points;
  };
  const Case cases[] = {
      {4, 10, 8, 9}, {0.5, 3, 8, 9},  // the setting decides whatever the period and length
      {0.1, 10, -1, 17},              // trunc(0.1 x 180 / pi) = 5, raised to 16 segments
      {30, 10, -1, 1441},             // trunc(30 x 180 / pi) = 1718, lowered to 1440
      {1, 10, 0, 58},                 // trunc(180 / pi) = 57 segments
  };
  for (const Case& c : cases) {
    std::vector<_FPOINT> out;
    EXPECT_EQ(c.points, LineSymbolEngine::BuildSineWavePoints(Sine(2, c.cicle, c.hl), c.sinDev, out)) << c.cicle;
    EXPECT_EQ(static_cast<size_t>(c.points), out.size());
  }
  // n segments cover the whole length, centred on the origin.
  std::vector<_FPOINT> out;
  LineSymbolEngine::BuildSineWavePoints(Sine(2, 4, 10, 0.2, 30), 8, out);
  for (int i = 0; i <= 8; ++i) {
    EXPECT_NEAR(-5 + 1.25 * i, out[static_cast<size_t>(i)].x, 1e-12);
    EXPECT_NEAR(std::sin(M_PI / 6 + i * 2.5 * 2 * M_PI / 8), out[static_cast<size_t>(i)].y, 1e-12);
  }
  // Period, width and height must be positive.
  for (const _SYMPART& bad : {Sine(2, 0, 10), Sine(2, 4, 10, 0), Sine(0, 4, 10)}) {
    std::vector<_FPOINT> none;
    EXPECT_EQ(0, LineSymbolEngine::BuildSineWavePoints(bad, 8, none));
    EXPECT_TRUE(none.empty());
  }
  SymLineElem e;
  EXPECT_EQ(9, LineSymbolEngine::FillSineWaveElement(e, Sine(2, 4, 10), 8));
  EXPECT_EQ(9, e.count);
  EXPECT_EQ(16, LineSymbolEngine::WaveSegmentCount(0.1, 0, 360));
  EXPECT_EQ(1440, LineSymbolEngine::WaveSegmentCount(30, 0, 360));
}

TEST(LineSymbolWaves, ZigzagCornersFromTheStartingPhase) {
  struct Case {
    double sang;
    std::vector<std::pair<double, double>> points;
  };
  const Case cases[] = {
      {0, {{0, 0}, {1, 1}, {3, -1}, {5, 1}, {7, -1}, {9, 1}, {10, 0}}},
      // From the top: the first extreme, -A, half a period further on.
      {90, {{0, 1}, {2, -1}, {4, 1}, {6, -1}, {8, 1}, {10, -1}}},
      // 315 degrees: half way up from -A; the next extreme +A lies 135
      // degrees, 1.5 mm, further on.
      {315, {{0, -0.5}, {1.5, 1}, {3.5, -1}, {5.5, 1}, {7.5, -1}, {9.5, 1}, {10, 0.5}}},
  };
  for (const Case& c : cases) {
    std::vector<_FPOINT> out;
    ASSERT_EQ(static_cast<int>(c.points.size()),
              LineSymbolEngine::BuildZigzagPoints(Zigzag(2, 4, 10, 0.2, c.sang), out))
        << c.sang;
    for (size_t i = 0; i < out.size(); ++i) {
      EXPECT_NEAR(c.points[i].first, out[i].x, 1e-12) << c.sang << " " << i;
      EXPECT_NEAR(c.points[i].second, out[i].y, 1e-12) << c.sang << " " << i;
    }
  }
  std::vector<_FPOINT> none;
  EXPECT_EQ(0, LineSymbolEngine::BuildZigzagPoints(Zigzag(2, 4, 10, 0), none));
  EXPECT_EQ(0, LineSymbolEngine::BuildZigzagPoints(Zigzag(2, 0, 10), none));
}

TEST(LineSymbolWaves, PointWavesAreTurnedAboutTheOrigin) {
  // A sine wave turned by 90 degrees at (100, 50): local x runs up, local y left.
  auto lib = PointLibrary({MakePart(kPntOff, 0, 1, 0), MakePart(kPntSwv, 0, 2, 4, 10, 0.3, 0, 90)});
  lib->sinDev = 8;
  ASSERT_NE(nullptr, lib->pointEngine->LayOutSymbolAt(lib.get(), kPointCode, _FPOINT(100, 50), 0));
  ASSERT_EQ(1, lib->buffer->lineElemCount);
  const SymLineElem& sine = lib->buffer->lineElems[0];
  ASSERT_EQ(9, sine.count);
  EXPECT_EQ(0.3, sine.width);
  EXPECT_EQ(kSymPenGeometric, sine.penStyle);
  for (int i = 0; i <= 8; ++i) {
    const double x = -5 + 1.25 * i, y = std::sin(i * 2.5 * 2 * M_PI / 8);
    EXPECT_NEAR(101 - y, sine.points[static_cast<size_t>(i)].x, 1e-9) << i;
    EXPECT_NEAR(50 + x, sine.points[static_cast<size_t>(i)].y, 1e-9) << i;
  }
  // The zig-zag starts at the origin; a zero length draws nothing.
  lib = PointLibrary({MakePart(kPntVwv, 0, 2, 4, 10, 0.3, 0, 0), MakePart(kPntVwv, 0, 2, 4, 0, 0.3, 0, 0)});
  ASSERT_NE(nullptr, lib->pointEngine->LayOutSymbolAt(lib.get(), kPointCode, _FPOINT(100, 50), 0));
  ASSERT_EQ(1, lib->buffer->lineElemCount);
  EXPECT_NEAR(100, lib->buffer->lineElems[0].points[0].x, 1e-12);
  EXPECT_NEAR(110, lib->buffer->lineElems[0].points[6].x, 1e-12);
  EXPECT_NEAR(51, lib->buffer->lineElems[0].points[1].y, 1e-12);
}

TEST_F(LayoutTest, ChordWavesRunStraightToThePointFurtherOn) {
  // Zig-zag on a straight line from 5 mm: it ends 10 further on, not beyond.
  _SLINE zig;
  zig.dir = kDirCenter;
  zig.parts = {MakePart(kArcSpc, 0, 5), Zigzag(2, 4, 10)};
  zig.stp = {0, 1};
  ASSERT_NE(nullptr, LayOut({Counted(zig)}, Line({_FPOINT(0, 0, 1), _FPOINT(40, 0, 2)})));
  ASSERT_EQ(1, Elems().lineElemCount);
  const SymLineElem& z = LineAt(0);
  ASSERT_EQ(7, z.count);
  EXPECT_NEAR(5, z.points[0].x, 1e-12);
  EXPECT_NEAR(6, z.points[1].x, 1e-12);
  EXPECT_NEAR(1, z.points[1].y, 1e-12);
  EXPECT_NEAR(15, z.points[6].x, 1e-12);

  // A sine wave round a corner takes the chord from the start to the point
  // 10 along the line, (6, 4), and is centred on its middle (3, 2).
  _SLINE sine = AtStart(Sine(2, 4, 10, 0.2, 90));
  lib.reset();
  ASSERT_NE(nullptr, LayOut({sine}, Line({_FPOINT(0, 0, 1), _FPOINT(6, 0), _FPOINT(6, 8, 2)})));
  lib->sinDev = 8;
  lib->arcEngine->LayOutArc(lib.get(), Line({_FPOINT(0, 0, 1), _FPOINT(6, 0), _FPOINT(6, 8, 2)}), kArcKey2 | 1);
  ASSERT_EQ(1, Elems().lineElemCount);
  const SymLineElem& s = LineAt(0);
  ASSERT_EQ(9, s.count);
  const double a = std::atan2(4, 6);
  for (int i = 0; i <= 8; ++i) {
    const double x = -5 + 1.25 * i, y = std::sin(M_PI / 2 + i * 2.5 * 2 * M_PI / 8);
    EXPECT_NEAR(3 + x * std::cos(a) - y * std::sin(a), s.points[static_cast<size_t>(i)].x, 1e-9) << i;
    EXPECT_NEAR(2 + x * std::sin(a) + y * std::cos(a), s.points[static_cast<size_t>(i)].y, 1e-9) << i;
  }
}

TEST_F(LayoutTest, SineAlongTheLineIsSplitIntoItsVisibleRuns) {
  // Along a U-shaped line that leaves the view to the right and comes back:
  // 4 segments a period of 10 mm, so a point every 2.5 mm.
  const SymLineElem u = Line({_FPOINT(0, 0, 1), _FPOINT(100, 0), _FPOINT(100, 20), _FPOINT(0, 20, 2)});
  view = QyDRect(-5, -5, 40, 25);
  _SLINE s = AtStart(Sine(1, 10, -1, 0.2));
  ASSERT_NE(nullptr, LayOut({s}, u));
  lib->sinDev = 4;
  lib->arcEngine->LayOutArc(lib.get(), u, kArcKey2 | 1);
  ASSERT_EQ(2, Elems().lineElemCount);
  const SymLineElem& out = LineAt(0);
  const SymLineElem& back = LineAt(1);
  // Out: 0, 2.5, ... up to the first point right of the view (42.5).
  ASSERT_EQ(18, out.count);
  for (int i = 0; i < out.count; ++i) {
    EXPECT_NEAR(2.5 * i, out.points[static_cast<size_t>(i)].x, 1e-9) << i;
    EXPECT_NEAR(0.5 * std::sin(i * M_PI / 2), out.points[static_cast<size_t>(i)].y, 1e-9) << i;
  }
  // Back: from the last point right of the view to the end of the line.
  EXPECT_NEAR(42.5, back.points[0].x, 1e-9);
  EXPECT_NEAR(0, back.points[static_cast<size_t>(back.count - 1)].x, 1e-9);
  EXPECT_EQ(1.0, lib->arcEngine->scaleFactor);

  // Runs of one or two points are dropped.
  const std::vector<_FPOINT> points = {_FPOINT(0, 0), _FPOINT(1, 0), _FPOINT(2, 0), _FPOINT(3, 0),
                                       _FPOINT(4, 0), _FPOINT(5, 0), _FPOINT(6, 0), _FPOINT(7, 0)};
  const std::vector<int> codes = {2, 2, 0, 0, 2, 2, 0, 0};
  lib->buffer->Clear();
  lib->arcEngine->EmitVisibleRuns(Sine(1, 10, -1), points, codes, 0.4, 5, 6);
  // Runs: (1, 2, 3, 4) and (5, 6, 7).
  ASSERT_EQ(2, Elems().lineElemCount);
  EXPECT_EQ(4, LineAt(0).count);
  EXPECT_EQ(1, LineAt(0).points[0].x);
  EXPECT_EQ(3, LineAt(1).count);
  EXPECT_EQ(0.4, LineAt(1).width);
  EXPECT_EQ(5, LineAt(1).partIndex);
  lib->buffer->Clear();
  // A jump from left of the view to right of it between two points outside.
  lib->arcEngine->EmitVisibleRuns(Sine(1, 10, -1), {_FPOINT(0, 0), _FPOINT(1, 0), _FPOINT(2, 0), _FPOINT(3, 0)},
                                  {1, 1, 2, 2}, 0.4, 0, 0);
  EXPECT_EQ(0, Elems().lineElemCount);
}

TEST_F(LayoutTest, StretchedZigzagEndsOnItsStartingPhase) {
  // 25 mm with a 4 mm period stretched to 6 periods: corners every 25/24 mm.
  _SLINE s = AtStart(Zigzag(2, 4, -1, 0.2));
  s.drawMode = kDrawKahen;
  ASSERT_NE(nullptr, LayOut({s}, Line({_FPOINT(0, 0, 1), _FPOINT(25, 0, 2)})));
  ASSERT_EQ(1, Elems().lineElemCount);
  const SymLineElem& z = LineAt(0);
  ASSERT_GE(z.count, 25);
  EXPECT_NEAR(0, z.points[0].x, 1e-12);
  EXPECT_NEAR(0, z.points[0].y, 1e-12);
  // It reaches +A a quarter period after the start; the stretch scales the
  // symbol's units across the line too.
  const double q = 25.0 / 24;
  bool top = false;
  for (int i = 0; i < z.count; ++i) {
    const _FPOINT& p = z.points[static_cast<size_t>(i)];
    EXPECT_NEAR(TriangleAt(q, 4 * q, p.x), p.y, 1e-9) << i;
    if (std::fabs(p.x - q) < 1e-9 && std::fabs(p.y - q) < 1e-9) top = true;
  }
  EXPECT_TRUE(top);
  EXPECT_NEAR(25, z.points[static_cast<size_t>(z.count - 1)].x, 1e-9);
  EXPECT_NEAR(0, z.points[static_cast<size_t>(z.count - 1)].y, 1e-9);
  EXPECT_EQ(1.0, lib->arcEngine->scaleFactor);

  // Start and end lengths longer than the line: nothing, and the factor is 1 again.
  s.stpLen = s.edpLen = 20;
  ASSERT_NE(nullptr, LayOut({s}, Line({_FPOINT(0, 0, 1), _FPOINT(25, 0, 2)})));
  EXPECT_EQ(0, Elems().lineElemCount);
  EXPECT_EQ(1.0, lib->arcEngine->scaleFactor);
}
