// QyTransform3D::Matrix4, the 4 x 4 matrix of space transforms: sixteen
// doubles row by row, applied to column vectors with the translation in the
// fourth column (row 3 is not used by the point transform).
#pragma once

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
};
