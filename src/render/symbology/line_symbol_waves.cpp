// Wave parts: the sine and zig-zag generators, the waves of arc symbols laid
// on the chord to a point further along the line or along the line itself,
// and the splitting of a wave into the runs that lie in the view.
#include <cmath>

#include "foundation/qy_tidy_round.h"
#include "geometry/qy_plane_geom.h"
#include "render/symbology/line_symbol_engine.h"
#include "render/symbology/line_symbol_geometry.h"

namespace {
constexpr double kDegToRad = M_PI / 180;
constexpr double kTwoPi = 2 * M_PI;

// The triangle wave of amplitude a at a phase reduced to [0, 2 pi).
double Triangle(double a, double t) {
  // fmod keeps the sign of its argument, so a negative phase is lifted by one period.
  t = std::fmod(t, kTwoPi);
  if (t < 0) t += kTwoPi;
  // Rises to a at a quarter period, falls to -a at three quarters and returns to 0. For a = 2, a
  // phase of pi/4 gives 1, pi gives 0 and 3 pi/2 gives -2.
  if (t < M_PI / 2) return a * t / (M_PI / 2);
  if (t < 3 * M_PI / 2) return a - 2 * a * (t - M_PI / 2) / M_PI;
  return -a + 2 * a * (t - 3 * M_PI / 2) / M_PI;
}

LinePosition PositionAt(const _FPOINT& p, int segment) {
  LinePosition pos;
  pos.x = p.x, pos.y = p.y, pos.segment = segment;
  return pos;
}
}  // namespace

// The number of steps grows with the size and the angle in degrees, held between 16 and 1440. A
// size of 5 over 360 degrees gives 3600 / (4 pi), cut to 286; a size of 0.2 gives 11 and is raised
// to 16. The negated test also catches a value that is not a number, and the limits come before
// the conversion so that it cannot overflow.
int LineSymbolEngine::WaveSegmentCount(double r, double a0, double a1) {
  const double n = std::trunc(std::fabs(2 * r * (a0 - a1)) / (4 * M_PI));
  if (!(n >= 16)) return 16;
  if (n > 1440) return 1440;
  return static_cast<int>(n);
}

// Appends the wave in its own coordinates, with x running from -hl/2 to hl/2, so it has to be
// placed by its middle. The segments divide the whole length, not one period: a period of 4 over a
// length of 8 shares them between two waves.
int LineSymbolEngine::BuildSineWavePoints(const _SYMPART& part, int segments, std::vector<_FPOINT>& out) {
  const double a = part.p1 / 2, cicle = part.p2, hl = part.p3, w = part.p4;
  if (!(cicle > 0) || !(w > 0) || !(a > 0)) return 0;
  const int n = segments > 0 ? segments : WaveSegmentCount(cicle, 0, 360);
  const double start = part.p5 * kDegToRad;
  for (int i = 0; i <= n; ++i)
    out.emplace_back(-hl / 2 + i * hl / n, a * std::sin(start + i * (hl / cicle) * kTwoPi / n));
  return n + 1;
}

// Appends only the corners and the two ends, with x running from 0 to hl, so it is placed by its
// start. With phase 0, period 4 and length 8 the corners fall at 1, 3, 5 and 7, alternating
// between a and -a, and the ends at 0 and 8 have height 0.
int LineSymbolEngine::BuildZigzagPoints(const _SYMPART& part, std::vector<_FPOINT>& out) {
  const double a = part.p1 / 2, cicle = part.p2, hl = part.p3;
  if (!(a > 0) || !(cicle > 0) || part.p4 == 0) return 0;
  double phi = std::fmod(part.p5 * kDegToRad, kTwoPi);
  if (phi < 0) phi += kTwoPi;
  // The list may already hold points, and the result counts only the new ones.
  const size_t first = out.size();
  out.emplace_back(0, Triangle(a, phi));
  // Finds the phase of the next peak or trough. Past three quarters of a period that is the peak
  // of the following period, at 5 pi/2.
  double d = 5 * M_PI / 2;
  if (phi < M_PI / 2)
    d = M_PI / 2;
  else if (phi < 3 * M_PI / 2)
    d = 3 * M_PI / 2;
  const double delta = cicle * (d - phi) / kTwoPi;
  // The exact comparison holds because d was assigned from the same expression.
  double value = d == 3 * M_PI / 2 ? -a : a;
  for (int k = 0;; ++k) {
    const double x = delta + k * cicle / 2;
    out.emplace_back(x, value);
    value = -value;
    if (x + cicle / 4 > hl - delta) break;
  }
  out.emplace_back(hl, Triangle(a, phi + kTwoPi * hl / cicle));
  return static_cast<int>(out.size() - first);
}

// The element holds the generated points; their number, 0 when there are
// none or no storage.
static int FillElement(SymLineElem& e, const std::vector<_FPOINT>& local) {
  const int n = static_cast<int>(local.size());
  _FPOINT* points = n > 0 ? LineElemPoints(e, n) : nullptr;
  if (points == nullptr) return 0;
  // An element whose points could not be stored keeps its old count.
  e.count = n;
  for (int i = 0; i < n; ++i) points[i] = local[static_cast<size_t>(i)];
  return n;
}

// The points stay in the wave's own coordinates; unlike AddPlacedWave, nothing is turned or moved
// here. An unusable shape gives 0.
int LineSymbolEngine::FillSineWaveElement(SymLineElem& e, const _SYMPART& part, int segments) {
  std::vector<_FPOINT> local;
  BuildSineWavePoints(part, segments, local);
  return FillElement(e, local);
}

int LineSymbolEngine::FillZigzagElement(SymLineElem& e, const _SYMPART& part) {
  std::vector<_FPOINT> local;
  BuildZigzagPoints(part, local);
  return FillElement(e, local);
}

// Turns, scales and moves the generated points into a new element. The origin has to fit the
// generator: the middle of the chord for the sine, the start for the zig-zag.
void LineSymbolEngine::AddPlacedWave(const _SYMPART& part, const std::vector<_FPOINT>& local, const _FPOINT& origin,
                                     double angle, int partIndex, int tag) {
  if (local.empty()) return;
  double sx, sy;
  ScaledUnitLengths(1, &sx, &sy);
  const int n = static_cast<int>(local.size());
  _FPOINT* points = NewLineElementPoints(&part, part.p4, n, kSymPenGeometric, partIndex, tag);
  if (points == nullptr) return;
  for (int i = 0; i < n; ++i) RotateScaleTranslate(points[i], local[static_cast<size_t>(i)], origin, angle, sx, sy);
}

// The chord from the position to the point the wave's length further on;
// the position itself stays.
static void ChordOf(const LineSymbolEngine& e, const _SYMPART& part, const LinePosition& pos,
                    const SymLineElem& line, LinePosition& end, double& angle) {
  // Working on a copy leaves the caller's position where it was. The end point found along the
  // line then sets the chord, so the wave cuts across bends.
  end = pos;
  AdvanceAlongLine(line, end, e.ScaledLength(part.p3));
  angle = DirectionBetweenXY(end.x, end.y, pos.x, pos.y);
}

void LineSymbolEngine::LineSWVChord(const _SYMPART& part, const LinePosition& pos, const SymLineElem& line,
                                    int partIndex, int tag, int sinDev) {
  if (!(part.p3 > 0) || !(part.p4 > 0)) return;
  std::vector<_FPOINT> local;
  // A sinDev of 0 or less lets the generator choose the number of segments itself.
  if (BuildSineWavePoints(part, sinDev, local) < 1) return;
  LinePosition end;
  double angle;
  ChordOf(*this, part, pos, line, end, angle);
  AddPlacedWave(part, local, _FPOINT((pos.x + end.x) / 2, (pos.y + end.y) / 2), angle, partIndex, tag);
}

void LineSymbolEngine::LineVWVChord(const _SYMPART& part, const LinePosition& pos, const SymLineElem& line,
                                    int partIndex, int tag) {
  if (!(part.p3 > 0) || !(part.p4 > 0)) return;
  std::vector<_FPOINT> local;
  if (BuildZigzagPoints(part, local) < 1) return;
  LinePosition end;
  double angle;
  ChordOf(*this, part, pos, line, end, angle);
  AddPlacedWave(part, local, _FPOINT(pos.x, pos.y), angle, partIndex, tag);
}

// With a length of its own the wave starts at the current position and the scale is left alone.
// Otherwise it covers the line between the start and end lengths, with its period used as the
// pitch, so ComputeRepeat may stretch it to whole periods.
int LineSymbolEngine::BeginWaveAlong(const _SLINE& strand, const _SYMPART& part, const LinePosition& pos,
                                     const SymLineElem& line, double& length, LinePosition& start) {
  if (part.p3 > 0) {
    length = ScaledLength(part.p3);
    start = pos;
    return 1;
  }
  double remainder = 0;
  int count = 0;
  const double f = ComputeRepeat(line, strand, part.p2, &length, &remainder, &count);
  if (!(f > 0)) {
    scaleFactor = 1.0;
    return 0;
  }
  // Stays in force after the return, since the callers scale their steps with it. They have to set
  // it back to 1 when the wave is done.
  scaleFactor = f;
  start = PositionAt(line.count > 0 ? line.points[0] : _FPOINT(), 0);
  AdvanceAlongLine(line, start, ScaledLength(strand.stpLen));
  return 1;
}

// Samples the sine at equal steps along the line and offsets each point by the line's direction
// there, so the wave follows bends. Here n counts the steps of one period, not of the whole
// length.
void LineSymbolEngine::LineSWVAlong(const _SLINE& strand, const _SYMPART& part, const LinePosition& pos,
                                    const SymLineElem& line, int partIndex, int tag, int sinDev) {
  const double a = part.p1 / 2, cicle = part.p2;
  if (!(a > 0) || !(cicle > 0) || part.p4 == 0 || line.count < 2) return;
  double length = 0;
  LinePosition at;
  if (!BeginWaveAlong(strand, part, pos, line, length, at)) return;
  const int n = sinDev >= 1 ? sinDev : WaveSegmentCount(cicle, 0, 360);
  const double step = ScaledLength(cicle / n);
  double sx, sy;
  ScaledUnitLengths(1, &sx, &sy);
  // A view without width or height counts as not set, and then no point is treated as outside.
  const bool viewSet = view[0] != view[2] && view[1] != view[3];
  const QyDRect v(view[0], view[1], view[2], view[3]);
  std::vector<_FPOINT> points;
  std::vector<int> outcodes;
  bool split = false;
  double t = part.p5 * kDegToRad, walked = 0;
  for (;;) {
    _FPOINT p;
    RotateScaleTranslate(p, _FPOINT(0, a * std::sin(t)), _FPOINT(at.x, at.y), DirectionAtPosition(line, at), sx, sy);
    const int code = viewSet ? QyOutcodePoint(p, v) : 0;
    // Two neighbours that share an outcode bit lie beyond the same side of the view, so the
    // segment between them cannot be seen. One such pair is enough to split the wave.
    if (!outcodes.empty() && (code & outcodes.back()) != 0) split = true;
    points.push_back(p);
    outcodes.push_back(code);
    t += kTwoPi / n;
    if (t > kTwoPi) t -= kTwoPi;
    if (!AdvanceAlongLine(line, at, step)) break;
    // At this test walked is the distance of the point just placed. With a length of 1 and a step
    // of 0.25 it ends after the point at 1, which makes five points.
    if (walked >= length) break;
    walked += step;
  }
  if (split)
    EmitVisibleRuns(part, points, outcodes, part.p4, partIndex, tag);
  else if (_FPOINT* out = NewLineElementPoints(&part, part.p4, static_cast<int>(points.size()), kSymPenGeometric,
                                               partIndex, tag))
    for (size_t i = 0; i < points.size(); ++i) out[i] = points[i];
  // Undoes the factor BeginWaveAlong may have set, so it does not leak into the next part.
  scaleFactor = 1.0;
}

void LineSymbolEngine::LineVWVAlong(const _SLINE& strand, const _SYMPART& part, const LinePosition& pos,
                                    const SymLineElem& line, int partIndex, int tag) {
  const double a = part.p1 / 2, cicle = part.p2;
  if (!(a > 0) || !(cicle > 0) || part.p4 == 0 || line.count < 2) return;
  double length = 0;
  LinePosition start;
  if (!BeginWaveAlong(strand, part, pos, line, length, start)) return;
  double sx, sy;
  ScaledUnitLengths(1, &sx, &sy);
  const double quarter = ScaledLength(cicle / 4);
  std::vector<_FPOINT> points;
  // Takes the height from a sine, which at multiples of 90 degrees is 0, a or -a. Joining such
  // points by straight lines gives the zig-zag.
  auto place = [&](const LinePosition& at, double phaseDeg) {
    _FPOINT p;
    RotateScaleTranslate(p, _FPOINT(0, a * std::sin(phaseDeg * kDegToRad)), _FPOINT(at.x, at.y),
                         DirectionAtPosition(line, at), sx, sy);
    points.push_back(p);
  };
  place(start, part.p5);
  // The corners stand every quarter period from the start; the first takes
  // the first multiple of 90 degrees at or above the starting phase, and the
  // counter starts with the part of a quarter already covered.
  double sang = std::fmod(part.p5, 360.0);
  if (sang < 0) sang += 360;
  double b = std::ceil(sang / 90) * 90;
  double f = (sang - (b - 90)) / 90 * quarter;
  LinePosition at = start;
  for (;;) {
    place(at, b);
    b += 90;
    if (b > 360) b -= 360;
    if (!AdvanceAlongLine(line, at, quarter)) break;
    if (f > length) break;
    f += quarter;
  }
  // The end is measured afresh from the start, so it does not depend on where the quarter steps
  // stopped.
  LinePosition end = start;
  AdvanceAlongLine(line, end, length);
  // Needs the scale factor still in place, because length and period must be in the same scaled
  // units.
  const double periods = ScaledLength(cicle) != 0 ? length / ScaledLength(cicle) : 0;
  // Only the part of a period beyond the nearest whole number matters. 2.25 periods add 90 degrees
  // and 2.75 give -90, which has the same sine as 270.
  place(end, part.p5 + 360 * (periods - static_cast<double>(QyRoundToLong(periods))));
  if (_FPOINT* out = NewLineElementPoints(&part, part.p4, static_cast<int>(points.size()), kSymPenGeometric,
                                          partIndex, tag))
    for (size_t i = 0; i < points.size(); ++i) out[i] = points[i];
  scaleFactor = 1.0;
}

// Outcodes run parallel to the points. With codes 1, 1, 0, 0, 2, 2 the first and last segments are
// dropped and the four points between form one run, so the segments crossing the view's border are
// kept.
void LineSymbolEngine::EmitVisibleRuns(const _SYMPART& part, const std::vector<_FPOINT>& points,
                                       const std::vector<int>& outcodes, double width, int partIndex, int tag) {
  std::vector<_FPOINT> run;
  auto flush = [&]() {
    // A run of fewer than three points makes no element.
    if (run.size() >= 3)
      if (_FPOINT* out =
              NewLineElementPoints(&part, width, static_cast<int>(run.size()), kSymPenGeometric, partIndex, tag))
        for (size_t i = 0; i < run.size(); ++i) out[i] = run[i];
    run.clear();
  };
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    if ((outcodes[i] & outcodes[i + 1]) != 0) {
      flush();
      continue;
    }
    // A new run needs the first end of its segment; later segments add only their second.
    if (run.empty()) run.push_back(points[i]);
    run.push_back(points[i + 1]);
  }
  // The last run has no hidden segment behind it to close it.
  flush();
}
