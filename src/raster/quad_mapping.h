// QuadMapping: the bilinear mapping of the unit square onto a quadrilateral
// (u along the bottom and top edges, v from the bottom edge to the top) and
// its inverse, for pictures whose four corners are placed freely; points
// mapped between two quadrilaterals through their (u, v), and a rotated
// rectangle fitted inside a skewed footprint.
#pragma once
#include "foundation/qy_point.h"

class QuadMapping {
 public:
  QuadMapping() = default;
  // Corners in the order lower left, upper left, upper right, lower right.
  explicit QuadMapping(const _FPOINT corners[4]);
  _FPOINT Forward(double u, double v) const;
  // The (u, v) of the point; 0 when the iteration does not settle (a
  // degenerate quadrilateral).
  int Inverse(const _FPOINT& point, double* u, double* v) const;

  // The source quadrilateral of the closed-form inverse below; FailureCount
  // back to 0.
  void SetCorners(const _FPOINT corners[4]);
  // (u, v) from the two quadratic equations; each one without a real root
  // counts a failure, gives 1000 and makes the answer 0; on a quadrilateral
  // of no area both fail.
  int Inverse(double x, double y, double* u, double* v);
  // The point of the destination quadrilateral at the source point's (u, v)
  // (a failure counts once more); the answer of Inverse.
  int MapPoint(const _FPOINT& point, const _FPOINT destination[4], _FPOINT* out);
  // Fits a rectangle along the longest edge inside the source quadrilateral,
  // maps its corners into the destination (replaced by them) and maps from
  // that rectangle from then on; 1 when every corner mapped.
  int FitRotatedRect(const _FPOINT source[4], _FPOINT destination[4]);

  int FailureCount = 0;

 private:
  _FPOINT lowerLeft_, upperLeft_, upperRight_, lowerRight_;
  double au_ = 0, av_ = 0, k_[9] = {};
  bool degenerate_ = true;
};

// One root of a x^2 + b x + c, the one inside (0, 1) or nearer to it; 0 when
// there is no real root (nor a finite one: a = b = 0).
int QuadraticRoots(double a, double b, double c, double* root);
// Rotates the points about the origin by the angle (radians), in place.
void QyRotatePoints(_FPOINT* points, int count, double angle);
// A rectangle oriented along (dx, dy) inside the polygon of the points: their
// bounding box in that direction about their mean, shrunk by tenths until
// its corners lie inside; 0 when the points span no area.
int QyOrientedInnerRect(const _FPOINT* points, int count, double dx, double dy, _FPOINT corners[4]);
