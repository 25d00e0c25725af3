// Corridor simplification: maximal runs of points that fit in a strip of
// twice the tolerance are replaced by the strip's centre line, and the
// plane helpers it builds on (distances, orientation, projection, the
// growing convex hull of a run).
#pragma once
#include <vector>

#include "geometry/qy_geom_base.h"

double QyPointDist(const _FPOINT& a, const _FPOINT& b);
double QyPointDist2(const _FPOINT& a, const _FPOINT& b);
// 1 when c lies left of a -> b (y upward), -1 right, 0 on the line.
int QyOrientation(const _FPOINT& a, const _FPOINT& b, const _FPOINT& c);
// The foot of the perpendicular from p onto the line through `origin` with
// direction (dx, dy), with p's own z.
_FPOINT QyProjectOnLine(const _FPOINT& p, const _FPOINT& origin, double dx, double dy);

// The convex hull of a run as a counter-clockwise list of point numbers
// into `points`. Adding a point answers 1 when the hull grew (a segment that
// only lengthens along its line answers 0); PreviousList gives the list as
// it was before the last growth.
struct QyRunHull {
  const _FPOINT* points = nullptr;
  std::vector<int> vertices;
  // The vertices' coordinates in the list's order, beside it.
  std::vector<double> x, y;
  void Start(const _FPOINT* list, int first, int second);
  int Add(int p);
  void PreviousList(std::vector<int>& out) const;

 private:
  // How the last growth changed the list: into the spare list, turned by one
  // with the new point first, with the new point before the old first, or a
  // segment's new point at its end or between its ends.
  enum Growth { kNoGrowth, kCopied, kTurned, kPrepended, kGrewAtEnd, kGrewInside };
  Growth lastGrowth = kNoGrowth;
  std::vector<int> scratch;
  std::vector<double> scratchX, scratchY;
};
int QyHullAddPoint(QyRunHull& hull, int p);

// Simplifies points[0..count-1] into out (room for count points; may be the
// input itself). Answers the number written; 0 when count < 2 or fewer
// than 2 points remain.
int QySimplifyPolylineCorridor(const _FPOINT* points, int count, double tolerance, _FPOINT* out);
