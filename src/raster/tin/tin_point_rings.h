// The points of a TIN build's point grid in rings about a centre, nearest
// first: each ring holds the points whose squared distance to the centre
// lies in [inner², outer²), sorted by that distance and then by number, and
// each ring is twice as wide as the one before it, the last reaching every
// point. Taken one after the other, the rings give all points in the order
// a sort of every point by its distance would; an edge expanded by all
// points thus measures only as far as it has to look.
#pragma once
#include <cstdint>
#include <vector>

#include "raster/tin/orv_tin.h"

struct TinPointGrid;
struct TinEdgeShadow;

class TinPointRings {
 public:
  // first: the outer radius of the first ring (> 0).
  TinPointRings(const TinPointGrid& grid, double x, double y, double first);

  // The next ring's points into out; false once every point was given.
  bool Next(std::vector<TinCandidate>& out);
  // From the next ring on, cells lying wholly on the other side of the line
  // a-b than side (the orientation test's answer) are passed over; points of
  // the cells taken are all given, on whichever side.
  void KeepSide(const _FPOINT& a, const _FPOINT& b, int side);
  // From the next ring on, the points the filter does not keep are left
  // out (null: none).
  void Filter(const TinEdgeShadow* filter) { m_filter = filter; }
  // The squared outer radius of the ring last given (infinite for the last).
  double Outer2() const { return m_outer2; }

 private:
  const TinPointGrid& m_grid;
  double m_x, m_y;
  double m_outer2 = 0;
  double m_radius;
  double m_farthest2;  // the squared distance to the grid box's farthest corner
  bool m_done = false;
  bool m_sided = false;
  double m_ax = 0, m_ay = 0, m_ex = 0, m_ey = 0;
  int m_side = 0;
  const TinEdgeShadow* m_filter = nullptr;
};
