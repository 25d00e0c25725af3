/*
 * Builds the 3x4 affine maps that place inserted blocks, and carries conics and text through them.
 * DxfInsertTransform chains scale, rotation and shift with DxfOcsTransform by way of Then; a conic
 * goes through Transformed and is read back by AsCircle or AsEllipse. The shape tests, the conic
 * read-back and the text frame measure in x and y alone.
 */
#include "exchange/cad/dxf_transform.h"

#include <cmath>

#include "exchange/cad/dxf_curves.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Relative difference under which two lengths or a dot product count as equal
// (or zero): a circle carried through a turn by 30 degrees stays a circle.
constexpr double kShapeTolerance = 1e-9;

double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

}  // namespace

_FPOINT DxfAffine::Apply(const _FPOINT& p) const {
  return _FPOINT(m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
                 m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
                 m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]);
}

// Leaves out the translation column, so directions and radii turn and stretch but do not shift.
_FPOINT DxfAffine::ApplyVector(const _FPOINT& v) const {
  return _FPOINT(m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                 m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z);
}

// This map acts first, outer second. The bottom row counts as 0 0 0 1, so only column 3 takes up
// outer's shift: a move by 1 in x, then a doubling, gives 0 + 2 * 1 = 2.
DxfAffine DxfAffine::Then(const DxfAffine& outer) const {
  DxfAffine r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) {
      double s = j == 3 ? outer.m[i][3] : 0.0;
      for (int k = 0; k < 3; ++k) s += outer.m[i][k] * m[k][j];
      r.m[i][j] = s;
    }
  }
  return r;
}

double DxfAffine::PlaneDeterminant() const { return Cross(m[0][0], m[1][0], m[0][1], m[1][1]); }

// The images of the x and y axes must be equally long and perpendicular; a mirrored map passes
// too. Squared lengths are compared relative to the larger, so the drawing's scale does not
// matter, and a plane collapsed to a point is refused.
bool DxfAffine::IsPlaneSimilarity() const {
  const double ax = m[0][0], ay = m[1][0], bx = m[0][1], by = m[1][1];
  const double aa = ax * ax + ay * ay, bb = bx * bx + by * by, ab = ax * bx + ay * by;
  const double scale = std::fmax(aa, bb);
  return scale > 0 && std::fabs(aa - bb) <= kShapeTolerance * scale && std::fabs(ab) <= kShapeTolerance * scale;
}

bool DxfAffine::IsIdentity() const {
  const DxfAffine identity;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j)
      if (m[i][j] != identity.m[i][j]) return false;
  return true;
}

DxfAffine DxfOcsTransform(const _FPOINT& extrusion) {
  DxfAffine r;
  const _FPOINT axes[3] = {_FPOINT(1, 0, 0), _FPOINT(0, 1, 0), _FPOINT(0, 0, 1)};
  // The images of the three axes are the columns of the linear part.
  for (int j = 0; j < 3; ++j) {
    _FPOINT column;
    DxfOcsToWcs(axes[j], extrusion, column);
    r.m[0][j] = column.x;
    r.m[1][j] = column.y;
    r.m[2][j] = column.z;
  }
  return r;
}

DxfAffine DxfInsertTransform(const _FPOINT& insertion, const _FPOINT& base, double scaleX, double scaleY,
                             double scaleZ, double rotationDegrees, const _FPOINT& extrusion) {
  const double a = rotationDegrees * kPi / 180, c = std::cos(a), s = std::sin(a);
  DxfAffine local;
  local.m[0][0] = c * scaleX;
  local.m[0][1] = -s * scaleY;
  local.m[1][0] = s * scaleX;
  local.m[1][1] = c * scaleY;
  local.m[2][2] = scaleZ;
  // The shift makes base land on insertion, before the extrusion applies. With base (1,0,0), scale
  // 2, 90 degrees and insertion (10,0,0), moved is (0,2,0) and the shift (10,-2,0).
  const _FPOINT moved = local.ApplyVector(base);
  local.m[0][3] = insertion.x - moved.x;
  local.m[1][3] = insertion.y - moved.y;
  local.m[2][3] = insertion.z - moved.z;
  return local.Then(DxfOcsTransform(extrusion));
}

// An affine map keeps the form centre + u·cos t + v·sin t, so t0 and t1 stay valid even when u and
// v are no longer perpendicular.
DxfConic DxfConic::Transformed(const DxfAffine& m) const {
  DxfConic r = *this;
  r.centre = m.Apply(centre);
  r.u = m.ApplyVector(u);
  r.v = m.ApplyVector(v);
  return r;
}

bool DxfConic::AsCircle(double* radius, double* a0, double* a1) const {
  const double uu = u.x * u.x + u.y * u.y, vv = v.x * v.x + v.y * v.y, uv = u.x * v.x + u.y * v.y;
  const double scale = std::fmax(uu, vv);
  if (!(scale > 0) || std::fabs(uu - vv) > kShapeTolerance * scale || std::fabs(uv) > kShapeTolerance * scale)
    return false;
  *radius = std::sqrt(uu);
  // Angles are in radians and not reduced to one turn. Mirrored example: u (-1,0), v (0,1), t from
  // 0 to pi/2 gives pi/2 to pi.
  const double phi = std::atan2(u.y, u.x);
  if (Cross(u.x, u.y, v.x, v.y) > 0) {
    *a0 = phi + t0;
    *a1 = phi + t1;
  } else {
    // Mirrored: the curve runs clockwise, the same arc counter-clockwise
    // from its far end.
    *a0 = phi - t1;
    *a1 = phi - t0;
  }
  return true;
}

// majorEnd is the end point itself, centre included, not an offset from it.
void DxfConic::AsEllipse(_FPOINT* majorEnd, double* ratio, double* s0, double* s1) const {
  const double uu = u.x * u.x + u.y * u.y, vv = v.x * v.x + v.y * v.y, uv = u.x * v.x + u.y * v.y;
  // The parameter of the longest radius: there u·cos t + v·sin t is the major
  // semi-axis, a quarter turn on the minor one.
  const double top = 0.5 * std::atan2(2 * uv, uu - vv);
  const double c = std::cos(top), s = std::sin(top);
  const _FPOINT major(u.x * c + v.x * s, u.y * c + v.y * s);
  const _FPOINT minor(-u.x * s + v.x * c, -u.y * s + v.y * c);
  const double length = std::hypot(major.x, major.y);
  *majorEnd = _FPOINT(centre.x + major.x, centre.y + major.y, centre.z);
  *ratio = length > 0 ? std::hypot(minor.x, minor.y) / length : 0.0;
  // Parameters now count from the major axis, hence the shift by top; a clockwise curve also swaps
  // its ends. A full ellipse needs neither.
  if (full) {
    *s0 = 0;
    *s1 = 2 * kPi;
  } else if (Cross(major.x, major.y, minor.x, minor.y) >= 0) {
    *s0 = t0 - top;
    *s1 = t1 - top;
  } else {
    *s0 = top - t1;
    *s1 = top - t0;
  }
}

DxfTextFrame DxfTransformTextFrame(const DxfAffine& m, const _FPOINT& baseline, const _FPOINT& up, double height,
                                   double widthFactor) {
  const _FPOINT x = m.ApplyVector(baseline), y = m.ApplyVector(up);
  DxfTextFrame frame;
  const double along = std::hypot(x.x, x.y), area = Cross(x.x, x.y, y.x, y.y);
  // A baseline collapsed to a point has no direction, so rotation and mirrored keep their
  // defaults.
  if (!(along > 0)) {
    frame.height = height * std::hypot(y.x, y.y);
    frame.widthFactor = widthFactor;
    return frame;
  }
  // The text's height is how far its up direction reaches across the
  // baseline; its width how far the baseline is stretched.
  const double across = std::fabs(area) / along;
  frame.rotation = std::atan2(x.y, x.x) * 180 / kPi;
  frame.height = height * across;
  // Shear example: x (2,0) and y (1,1) give area 2 and across 1, so the height stays and the width
  // factor doubles.
  frame.widthFactor = across > 0 ? widthFactor * along / across : widthFactor;
  frame.mirrored = area < 0;
  return frame;
}
