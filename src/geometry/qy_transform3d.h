// QyTransform3D::Matrix4, the 4 x 4 matrix of space transforms: sixteen
// doubles row by row, applied to column vectors with the translation in the
// fourth column (row 3 is not used by the point transform).
// QyTransform3D itself is the perspective projection of space points onto
// the screen: its own 4 x 4 matrix applied to row vectors (x, y, z, 1), the
// division by W, and the screen offsets.
#pragma once

#include <cstdint>

struct _FPOINT;

class QyTransform3D {
 public:
  class Matrix4 {
   public:
    Matrix4() { SetIdentity(); }
    virtual ~Matrix4() = default;
    Matrix4(const Matrix4& other) { Assign(other); }
    Matrix4& operator=(const Matrix4& other) {
      Assign(other);
      return *this;
    }

    void SetIdentity() {
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[r][c] = r == c ? 1.0 : 0.0;
    }
    void Assign(const Matrix4& other) {
      if (&other == this) return;
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[r][c] = other.m[r][c];
    }
    const double* Row(int r) const { return m[r]; }
    double* Row(int r) { return m[r]; }
    // p[i] = m[i][0] x + m[i][1] y + m[i][2] z + m[i][3] for i = 0, 1, 2.
    void TransformPoint(double x, double y, double z, double p[3]) const {
      for (int i = 0; i < 3; ++i) p[i] = m[i][0] * x + m[i][1] * y + m[i][2] * z + m[i][3];
    }

    double m[4][4];
  };

  // The identity projection without offsets.
  QyTransform3D();

  // x' = X / W + offset x and y' = Y / W + offset y of the row vector
  // (x, y, z, 1) times the matrix; z is copied. A point with W <= 0 lies
  // behind the viewer: with both offsets set, or with W exactly 0 (no
  // division can place it), it answers (-9999, -9999).
  void ProjectPoint(const _FPOINT& in, _FPOINT& out) const;

  double m[4][4];
  int32_t offsetX = 0;
  int32_t offsetY = 0;
};
