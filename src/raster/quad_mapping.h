// QuadMapping: the bilinear mapping of the unit square onto a quadrilateral
// (u along the bottom and top edges, v from the bottom edge to the top) and
// its inverse, for pictures whose four corners are placed freely.
#pragma once
#include "foundation/qy_point.h"

class QuadMapping {
 public:
  // Corners in the order lower left, upper left, upper right, lower right.
  explicit QuadMapping(const _FPOINT corners[4]);
  _FPOINT Forward(double u, double v) const;
  // The (u, v) of the point; 0 when the iteration does not settle (a
  // degenerate quadrilateral).
  int Inverse(const _FPOINT& point, double* u, double* v) const;

 private:
  _FPOINT lowerLeft_, upperLeft_, upperRight_, lowerRight_;
};
