// The placements of the DXF reader as affine transforms: an entity's object
// coordinate system in the world (the arbitrary-axis rule of DXF), a block
// insert's placement of the block's coordinates (base point, scales,
// rotation and the insert's own coordinate system), nested inserts composed
// into one transform, and curves and text frames carried through them.
#pragma once
#include "foundation/qy_point.h"

// x' = m[0]·(x, y, z) + m[0][3], and so on for y' and z'.
struct DxfAffine {
  double m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

  _FPOINT Apply(const _FPOINT& p) const;
  // The linear part alone: a direction or a difference of points.
  _FPOINT ApplyVector(const _FPOINT& v) const;
  // This transform followed by outer.
  DxfAffine Then(const DxfAffine& outer) const;
  // Of the plane part (x and y onto x and y): negative when the transform
  // mirrors the drawing.
  double PlaneDeterminant() const;
  // Whether the plane part keeps every shape (a turn, a uniform scale and
  // perhaps a mirror): circles stay circles.
  bool IsPlaneSimilarity() const;
  bool IsIdentity() const;
};

// The object coordinate system of an extrusion direction, in world
// coordinates (the same axes as DxfOcsToWcs; none for (0, 0, 0)).
DxfAffine DxfOcsTransform(const _FPOINT& extrusion);
// The placement of a block by one INSERT: p → OCS(extrusion)(insertion +
// turn(rotation) · scale · (p − base)); rotation in degrees.
DxfAffine DxfInsertTransform(const _FPOINT& insertion, const _FPOINT& base, double scaleX, double scaleY,
                             double scaleZ, double rotationDegrees, const _FPOINT& extrusion);

// A circle, arc or ellipse: centre + u·cos t + v·sin t for t from t0 to t1
// (radians; t1 above t0). u and v need not be at right angles or of any
// length: every affine image of an ellipse is of this form.
struct DxfConic {
  _FPOINT centre, u, v;
  double t0 = 0, t1 = 0;
  bool full = false;  // a whole circle or ellipse

  DxfConic Transformed(const DxfAffine& m) const;
  // The same curve on the plane as a circle (u and v at right angles and of
  // one length in x and y): its radius and the world angles a0 < a1 that it
  // runs over counter-clockwise. False when it is not a circle there.
  bool AsCircle(double* radius, double* a0, double* a1) const;
  // The same curve on the plane by its axes: the end of the major axis
  // (absolute), the ratio of the minor axis to it and the parameters s0 < s1
  // counter-clockwise from the major axis, as an ELLIPSE entity holds them.
  void AsEllipse(_FPOINT* majorEnd, double* ratio, double* s0, double* s1) const;
};

// A text's frame carried through a transform: the direction of its
// baseline (degrees in the world), its height and width factor as drawn,
// and whether it comes out mirrored.
struct DxfTextFrame {
  double rotation = 0, height = 0, widthFactor = 1;
  bool mirrored = false;
};
// baseline and up are the text's own x and y directions (unit length, in
// the coordinates m takes).
DxfTextFrame DxfTransformTextFrame(const DxfAffine& m, const _FPOINT& baseline, const _FPOINT& up, double height,
                                   double widthFactor);
