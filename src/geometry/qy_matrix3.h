// QyMatrix3, the 3 x 3 homogeneous matrix of plane transforms (row vectors:
// x' = x m00 + y m10 + m20, y' = x m01 + y m11 + m21), its inversion, and
// QyAffine2D, the forward and inverse pair that maps a view onto a device
// rectangle with rotation and a y flip.
#pragma once
#include <cstdint>

#include "foundation/qy_rect.h"

struct QyMatrix3 {
  double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

  void SetIdentity();
  // Each setter starts from the identity.
  void SetRotation(double angle);
  void SetTranslation(double dx, double dy);
  void SetScale(double sx, double sy);
  void SetFlipY(double h);  // y' = h - y
  // this x other: this applied first.
  QyMatrix3 Multiply(const QyMatrix3& other) const;
  void Assign(const QyMatrix3& other);
  void Apply(double x, double y, double* ox, double* oy) const {
    *ox = x * m[0][0] + y * m[1][0] + m[2][0];
    *oy = x * m[0][1] + y * m[1][1] + m[2][1];
  }
};

// Gauss-Jordan elimination in place with full pivoting: 1, or 0 as soon as
// no pivot of magnitude 1e-100 or more is left (the matrix is then unusable).
int QyMatrix3Invert(QyMatrix3& matrix);

struct QyIntPair {
  int32_t x = 0, y = 0;
};

class QyAffine2D {
 public:
  // Source: centre, width and height of the rotated rectangle (its angle is
  // passed apart); target: the device rectangle.
  void SetMapping(const QyRotRect& source, const QyDRect& target, int flip);
  void SetMappingRotated(const QyRotRect& source, const QyDRect& target, double angle, int flip);
  void SetMappingRotatedEx(const QyRotRect& source, const QyDRect& target, double angle,
                           double kx, double ky, int flip);
  int UpdateInverse();
  int IsRotatedOrFlipped(double tolerance) const;
  void Forward(const _FPOINT& in, _FPOINT& out) const;
  void Inverse(const _FPOINT& in, _FPOINT& out) const;
  // Rounded half away from zero.
  QyIntPair ForwardToInt(double x, double y) const;
  QyIntPair ForwardIntToInt(int32_t x, int32_t y) const;

  QyMatrix3 forward;
  QyMatrix3 inverse;
  int32_t rotated = 0;
  double angle = 0;
  QyMatrix3 scale;
  QyMatrix3 inverse_scale;

 private:
  void Finish(const QyDRect& target, int flip);
};
