// Plane matrices and the affine view pair: inversion with pivoting, the
// three set-ups, the flip, snapping of rotation terms and pixel rounding.
#include "geometry/qy_matrix3.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

void ExpectIdentity(const QyMatrix3& m, double tol) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(m.m[i][j], i == j ? 1 : 0, tol) << i << j;
}

TEST(QyMatrix3, InversionWithFullPivoting) {
  const double cases[][9] = {
      {2, 0, 0, 0, 3, 0, 5, 7, 1},          // affine: scale and translation
      {0, 1, 0, 1, 0, 0, 0, 0, 1},          // zero diagonal: needs a pivot swap
      {0, 0, 4, 0, 5, 0, 6, 0, 0},          // pivot in the far corner
      {1, 2, 3, 0, 1, 4, 5, 6, 0},          // general
      {1e-3, 7, 2, -4, 1e-5, 9, 3, 8, -6},  // mixed magnitudes
  };
  for (const auto& c : cases) {
    QyMatrix3 m;
    for (int k = 0; k < 9; ++k) m.m[k / 3][k % 3] = c[k];
    QyMatrix3 inv = m;
    ASSERT_EQ(QyMatrix3Invert(inv), 1);
    ExpectIdentity(m.Multiply(inv), 1e-12);
    ExpectIdentity(inv.Multiply(m), 1e-12);
  }
  QyMatrix3 singular;
  singular.SetScale(1, 0);
  singular.m[2][2] = 0;
  EXPECT_EQ(QyMatrix3Invert(singular), 0);
  QyMatrix3 identity;
  ASSERT_EQ(QyMatrix3Invert(identity), 1);
  ExpectIdentity(identity, 0);
}

TEST(QyMatrix3, ElementaryMatricesAndProductOrder) {
  QyMatrix3 r, t;
  r.SetRotation(kPi / 2);
  t.SetTranslation(10, 0);
  double x, y;
  r.Multiply(t).Apply(1, 0, &x, &y);  // rotate first: (0, 1), then move
  EXPECT_NEAR(x, 10, 1e-15);
  EXPECT_NEAR(y, 1, 1e-15);
  QyMatrix3 f;
  f.SetFlipY(100);
  f.Apply(3, 30, &x, &y);
  EXPECT_EQ(y, 70);
}

TEST(QyAffine2D, MappingsAndFlip) {
  QyRotRect view{1000, 2000, 400, 300, 0};
  QyDRect display(0, 0, 800, 600);
  QyAffine2D a;
  a.SetMappingRotated(view, display, 0, 1);
  EXPECT_EQ(a.rotated, 0);
  EXPECT_EQ(a.forward.m[0][1], 0);
  EXPECT_EQ(a.forward.m[1][0], 0);
  _FPOINT out;
  a.Forward(_FPOINT(800, 1850, 9), out);
  EXPECT_NEAR(out.x, 0, 1e-9);
  EXPECT_NEAR(out.y, 600, 1e-9);
  EXPECT_EQ(out.z, 9);
  a.Forward(_FPOINT(1000, 2150), out);  // top edge of the view lands on y1
  EXPECT_NEAR(out.y, 0, 1e-9);
  QyAffine2D ex;
  ex.SetMappingRotatedEx(view, display, 0, 3, 5, 1);
  EXPECT_EQ(ex.scale.m[0][0], 2);  // angle 0: SetMapping's scale, not kx
  EXPECT_EQ(ex.forward.m[2][1], a.forward.m[2][1]);
  // Rotated by 30 degrees: the point 100 east of the centre.
  double th = kPi / 6;
  a.SetMappingRotated(view, display, th, 1);
  a.Forward(_FPOINT(1100, 2000), out);
  EXPECT_NEAR(out.x, 100 * std::cos(th) * 2 + 400, 1e-9);
  EXPECT_NEAR(out.y, 600 - (100 * std::sin(th) * 2 + 300), 1e-9);
  _FPOINT back;
  a.Inverse(out, back);
  EXPECT_NEAR(back.x, 1100, 1e-9);
  EXPECT_NEAR(back.y, 2000, 1e-9);
  EXPECT_EQ(a.IsRotatedOrFlipped(1e-11), 1);
  a.SetMappingRotated(view, display, kPi / 2, 0);
  // cos(pi/2) is 6e-17: snapped? Only the cross terms are snapped; the
  // diagonal keeps its rounding noise, which the test tolerance ignores.
  EXPECT_EQ(a.IsRotatedOrFlipped(1e-11), 1);
  a.SetMapping(view, display, 0);
  EXPECT_EQ(a.IsRotatedOrFlipped(1e-11), 0);
}

TEST(QyAffine2D, PixelRoundingHalfAwayFromZero) {
  QyAffine2D a;  // identity
  EXPECT_EQ(a.ForwardToInt(2.5, -2.5).x, 3);
  EXPECT_EQ(a.ForwardToInt(2.5, -2.5).y, -3);
  EXPECT_EQ(a.ForwardToInt(2.49, 0).x, 2);
  EXPECT_EQ(a.ForwardIntToInt(7, -8).y, -8);
}

}  // namespace
