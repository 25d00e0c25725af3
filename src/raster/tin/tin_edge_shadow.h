// What the points far from an edge can still do to it while it is expanded
// by all points. A third point c' of a triangle on the edge a-b, at height
// v over the edge's line and with its circle centred at s0 along the
// normal towards it (from the midpoint M, l half the edge), lies inside the
// circle through a, b and any point c on its side by at least
// v (s - s0) / r(s), where s = (D² - l²) / 2y is that circle's centre (D
// the distance of c to M, y its height) and r(s) = sqrt(l² + s²). Where
// that passes the tolerance well, c' keeps c's triangle out: such a c can
// change nothing the tries find, and need not be tried.
#pragma once
#include <cstdint>
#include <limits>

struct TinEdgeShadow {
  // The third points known (the edge's triangles), their sides of the
  // edge's line (the orientation test's answer) and their v and s0.
  int count = 0;
  int32_t third[2] = {0, 0};
  int side[2] = {0, 0};
  double v[2] = {0, 0};
  double s0[2] = {0, 0};
  double mx = 0, my = 0, ex = 0, ey = 0, length = 0, half = 0;
  // The tolerance and a margin over rounding.
  double margin = 0;
  // The squared distance from the midpoint beyond which no point can add a
  // triangle, so that the tries may stop there.
  double stop2 = std::numeric_limits<double>::infinity();
  // With one third point: the squared distance beyond which only points
  // across the edge from it (and it) are left to try.
  double across2 = std::numeric_limits<double>::infinity();

  // False when the point at x, y (not a third point) cannot change what
  // the tries find.
  bool Keep(int32_t point, double x, double y) const;
  // The least distance from the midpoint beyond which third point k keeps
  // out every point on its side (squared; infinite when none is found).
  double Reach2(int k) const;
};
