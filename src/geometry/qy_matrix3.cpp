/*
 * Composes plane transforms as products of row-vector matrices and keeps a forward and an inverse
 * matrix for mapping a source rectangle onto a target. In a chain of Multiply calls the leftmost
 * factor acts on the point first. Each SetMapping variant fills forward and the scale pair, then
 * ends in Finish, which adds the optional flip and refreshes inverse. Code that edits forward
 * directly must call UpdateInverse before using Inverse.
 */
#include "geometry/qy_matrix3.h"

#include "foundation/qy_tidy_round.h"

#include <cmath>

namespace {

QyMatrix3 Translation(double dx, double dy) {
  QyMatrix3 t;
  t.SetTranslation(dx, dy);
  return t;
}

QyMatrix3 Scale(double sx, double sy) {
  QyMatrix3 s;
  s.SetScale(sx, sy);
  return s;
}

QyMatrix3 Rotation(double angle) {
  QyMatrix3 r;
  r.SetRotation(angle);
  return r;
}

}  // namespace

void QyMatrix3::SetIdentity() { *this = QyMatrix3(); }

// With row vectors x' = x cos - y sin and y' = x sin + y cos, so a quarter turn takes (1, 0) to
// (0, 1).
void QyMatrix3::SetRotation(double angle) {
  SetIdentity();
  double c = std::cos(angle), s = std::sin(angle);
  m[0][0] = c;
  m[0][1] = s;
  m[1][0] = -s;
  m[1][1] = c;
}

void QyMatrix3::SetTranslation(double dx, double dy) {
  SetIdentity();
  m[2][0] = dx;
  m[2][1] = dy;
}

void QyMatrix3::SetScale(double sx, double sy) {
  SetIdentity();
  m[0][0] = sx;
  m[1][1] = sy;
}

void QyMatrix3::SetFlipY(double h) {
  SetIdentity();
  m[1][1] = -1;
  m[2][1] = h;
}

// The product is built in a local, so a matrix may be assigned its own product, as Finish does
// with forward.
QyMatrix3 QyMatrix3::Multiply(const QyMatrix3& b) const {
  QyMatrix3 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      r.m[i][j] = m[i][0] * b.m[0][j] + m[i][1] * b.m[1][j] + m[i][2] * b.m[2][j];
  return r;
}

void QyMatrix3::Assign(const QyMatrix3& other) {
  if (&other != this) *this = other;
}

int QyMatrix3Invert(QyMatrix3& matrix) {
  double(&a)[3][3] = matrix.m;
  int pivot_row[3] = {0, 1, 2}, pivot_col[3] = {0, 1, 2};
  for (int k = 0; k < 3; ++k) {
    double pivot = a[k][k];
    int pr = k, pc = k;
    for (int i = k; i < 3; ++i)
      for (int j = k; j < 3; ++j)
        if (std::fabs(a[i][j]) > std::fabs(pivot)) {
          pivot = a[i][j];
          pr = i;
          pc = j;
        }
    // The negated comparison also rejects a NaN pivot. Earlier rounds have already overwritten
    // part of the matrix by then.
    if (!(std::fabs(pivot) >= 1e-100)) return 0;
    pivot_row[k] = pr;
    pivot_col[k] = pc;
    // The swaps move the largest remaining element to [k][k]. One of the two swapped lines changes
    // sign, and the undo loop below applies the matching signs.
    if (pc > k) {
      for (int i = 0; i < 3; ++i) {
        double t = a[i][k];
        a[i][k] = a[i][pc];
        a[i][pc] = -t;
      }
    }
    if (pr > k) {
      for (int c = 0; c < 3; ++c) {
        double t = a[k][c];
        a[k][c] = a[pr][c];
        a[pr][c] = -t;
      }
    }
    for (int c = 0; c < 3; ++c)
      if (c != k) a[k][c] /= -pivot;
    // Column k must keep its old values until every other row is reduced, since they are the
    // multipliers; it is divided by the pivot only afterwards.
    for (int i = 0; i < 3; ++i) {
      if (i == k) continue;
      for (int c = 0; c < 3; ++c)
        if (c != k) a[i][c] = a[k][c] * a[i][k] + a[i][c];
    }
    for (int i = 0; i < 3; ++i)
      if (i != k) a[i][k] /= pivot;
    a[k][k] = 1 / pivot;
  }
  // Swaps are undone last to first, with roles exchanged: a column swap of the matrix is a row
  // swap of its inverse, and the reverse. Step 2 had a single candidate, so there is nothing to
  // undo for it.
  for (int k = 1; k >= 0; --k) {
    int j = pivot_col[k];
    if (j > k) {
      for (int c = 0; c < 3; ++c) {
        double t = a[k][c];
        a[k][c] = -a[j][c];
        a[j][c] = t;
      }
    }
    int i = pivot_row[k];
    if (i > k) {
      for (int r = 0; r < 3; ++r) {
        double t = a[r][k];
        a[r][k] = -a[r][i];
        a[r][i] = t;
      }
    }
  }
  return 1;
}

// The flip comes after the mapping and mirrors y inside the target: with y1 = 10 and y2 = 110, 30
// becomes 90.
void QyAffine2D::Finish(const QyDRect& target, int flip) {
  if (flip) {
    QyMatrix3 f;
    f.SetFlipY(target.y1 + target.y2);
    forward = forward.Multiply(f);
  }
  UpdateInverse();
}

// Moves the source centre to the origin, scales, then moves it to the target centre. A source 100
// wide centred at 50 on a target from 0 to 200 has sx = 2, so x = 100 goes to 50, 100 and finally
// 200. Source and target sizes must be nonzero, as both ratios and their reciprocals are taken.
void QyAffine2D::SetMapping(const QyRotRect& src, const QyDRect& target, int flip) {
  rotated = 0;
  angle = 0;
  double sx = target.Width() / src.width, sy = target.Height() / src.height;
  forward = Translation(-src.cx, -src.cy)
                .Multiply(Scale(sx, sy))
                .Multiply(Translation(target.CenterX(), target.CenterY()));
  scale = Scale(sx, sy);
  inverse_scale = Scale(1 / sx, 1 / sy);
  Finish(target, flip);
}

void QyAffine2D::SetMappingRotated(const QyRotRect& src, const QyDRect& target, double a,
                                   int flip) {
  if (a == 0) return SetMapping(src, target, flip);
  rotated = 1;
  angle = a;
  double sx = target.Width() / src.width, sy = target.Height() / src.height;
  // Rotation precedes scaling, so unequal sx and sy stretch along the target's axes, not the
  // source's.
  forward = Translation(-src.cx, -src.cy)
                .Multiply(Rotation(a))
                .Multiply(Scale(sx, sy))
                .Multiply(Translation(target.CenterX(), target.CenterY()));
  scale = Scale(sx, sy);
  inverse_scale = Scale(1 / sx, 1 / sy);
  Finish(target, flip);
}

// Splits the scaling around the rotation: kx, ky act along the source axes and the remainder sx /
// kx, sy / ky along the target's. Here scale holds kx, ky, whereas an angle of 0 ignores them and
// stores sx, sy. Both factors must be nonzero.
void QyAffine2D::SetMappingRotatedEx(const QyRotRect& src, const QyDRect& target, double a,
                                     double kx, double ky, int flip) {
  if (a == 0) return SetMapping(src, target, flip);
  rotated = 1;
  angle = a;
  double sx = target.Width() / src.width, sy = target.Height() / src.height;
  forward = Translation(-src.cx, -src.cy)
                .Multiply(Scale(kx, ky))
                .Multiply(Rotation(a))
                .Multiply(Scale(sx / kx, sy / ky))
                .Multiply(Translation(target.CenterX(), target.CenterY()));
  scale = Scale(kx, ky);
  inverse_scale = Scale(1 / kx, 1 / ky);
  Finish(target, flip);
}

int QyAffine2D::UpdateInverse() {
  // Clears rounding residue such as sin(pi), about 1.2e-16, so that a half turn has exact zeros
  // off the diagonal.
  if (std::fabs(forward.m[0][1]) < 1e-15) forward.m[0][1] = 0;
  if (std::fabs(forward.m[1][0]) < 1e-15) forward.m[1][0] = 0;
  inverse = forward;
  return QyMatrix3Invert(inverse);
}

// The tolerance covers the off-diagonal terms alone. A half turn leaves those near 0 and is caught
// by its negative diagonal, as is a y flip.
int QyAffine2D::IsRotatedOrFlipped(double tolerance) const {
  return std::fabs(forward.m[0][1]) > tolerance || std::fabs(forward.m[1][0]) > tolerance ||
                 forward.m[0][0] < 0 || forward.m[1][1] < 0
             ? 1
             : 0;
}

void QyAffine2D::Forward(const _FPOINT& in, _FPOINT& out) const {
  double x, y;
  forward.Apply(in.x, in.y, &x, &y);
  // The output is written after both coordinates are computed, so in and out may be the same
  // point; z passes through unchanged.
  out = _FPOINT(x, y, in.z);
}

void QyAffine2D::Inverse(const _FPOINT& in, _FPOINT& out) const {
  double x, y;
  inverse.Apply(in.x, in.y, &x, &y);
  out = _FPOINT(x, y, in.z);
}

// Device coordinates beyond the 32-bit range land on its ends (a NaN stays
// what the rounding makes of it).
static double ClampToInt32(double v) {
  if (v > 2147483647.0) return 2147483647.0;
  if (v < -2147483648.0) return -2147483648.0;
  return v;
}

QyIntPair QyAffine2D::ForwardToInt(double x, double y) const {
  double ox, oy;
  forward.Apply(x, y, &ox, &oy);
  return QyIntPair{QyRoundToLong(ClampToInt32(ox)), QyRoundToLong(ClampToInt32(oy))};
}

QyIntPair QyAffine2D::ForwardIntToInt(int32_t x, int32_t y) const {
  return ForwardToInt(static_cast<double>(x), static_cast<double>(y));
}
