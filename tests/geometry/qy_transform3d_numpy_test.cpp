// The space matrix and the perspective projection against numpy: random
// matrices and points, Matrix4 as column vectors (M @ [x, y, z, 1]) and the
// projection as row vectors ([x, y, z, 1] @ M), then the division by W.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/qy_point.h"
#include "geometry/qy_matrix3.h"
#include "geometry/qy_transform3d.h"
#include "python_check.h"

namespace {

// Each non-blank input line holds 19 numbers, 16 matrix entries row by row and then x, y, z, and
// yields one output line, so results pair with cases by index. The %.17g format lets every double
// survive the trip through text.
constexpr const char* kProjectionScript = R"PY(
import sys
import numpy as np
for line in open(sys.argv[1]):
    v = [float(t) for t in line.split()]
    if not v:
        continue
    m = np.array(v[:16]).reshape(4, 4)
    p = np.array([v[16], v[17], v[18], 1.0])
    col = m @ p
    row = p @ m
    print('%.17g %.17g %.17g %.17g %.17g %.17g' % (col[0], col[1], col[2], row[0] / row[3], row[1] / row[3], row[3]))
)PY";

TEST(QyTransform3DNumpy, TransformAndProjectionMatchNumpy) {
  std::mt19937 random(98);
  std::uniform_real_distribution<double> value(-5, 5);
  std::vector<std::vector<double>> cases;
  std::ostringstream input;
  for (int k = 0; k < 40; ++k) {
    std::vector<double> v(19);
    for (double& d : v) d = value(random);
    // Entries 3, 7 and 11 weigh x, y and z in W. Scaled to at most 0.5 and multiplied by
    // coordinates of at most 5, they add no more than 7.5 in size; with v[15] at 15 or more, W
    // stays at 7.5 or above.
    for (int c : {3, 7, 11}) v[c] *= 0.1;
    v[15] = 20 + value(random);  // keeps W away from 0
    cases.push_back(v);
    for (double d : v) input << ExactText(d) << ' ';
    input << '\n';
  }
  const std::vector<std::string> lines = RunPythonCheck(kProjectionScript, input.str());
  ASSERT_EQ(lines.size(), cases.size());
  for (size_t k = 0; k < cases.size(); ++k) {
    const std::vector<double>& v = cases[k];
    QyTransform3D::Matrix4 m4;
    QyTransform3D projection;
    // Both matrices take the same 16 numbers in the same layout; only the side the vector
    // multiplies from differs.
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) m4.m[r][c] = projection.m[r][c] = v[r * 4 + c];
    double expected[6];
    std::istringstream line(lines[k]);
    for (double& e : expected) line >> e;
    double p[3];
    m4.TransformPoint(v[16], v[17], v[18], p);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], expected[i], 1e-12 * (1 + std::fabs(expected[i]))) << k;
    // With both offsets set, a W of 0 or less gives -9999 instead of a quotient, so the comparison
    // below needs W > 0.
    ASSERT_GT(expected[5], 0) << k;
    projection.offsetX = 400;
    projection.offsetY = 300;
    _FPOINT out;
    projection.ProjectPoint(_FPOINT(v[16], v[17], v[18]), out);
    // The script knows no offsets; they are added after the division by W, hence outside the
    // quotient.
    EXPECT_NEAR(out.x, expected[3] + 400, 1e-9) << k;
    EXPECT_NEAR(out.y, expected[4] + 300, 1e-9) << k;
    EXPECT_EQ(out.z, v[18]);
  }
}

TEST(QyTransform3D, PointsBehindTheViewer) {
  QyTransform3D t;  // identity: W = 1 except through the fourth column
  t.m[2][3] = 1;    // W = z + 1
  struct Case { double z; int ox, oy; double x, y; };
  // For z = -3, W is -2: with offsetX 0 the point (2, 4) lands on 2 / -2 = -1 and 4 / -2 + 300 =
  // 298.
  const Case cases[] = {
      {-3, 400, 300, -9999, -9999},  // W < 0 with both offsets
      {-1, 400, 300, -9999, -9999},  // W = 0
      {-1, 0, 300, -9999, -9999},    // W = 0 whatever the offsets
      {-1, 0, 0, -9999, -9999},
      {-3, 0, 300, 2.0 / -2, 4.0 / -2 + 300},  // W < 0 with an offset 0 is divided
      {1, 400, 300, 2.0 / 2 + 400, 4.0 / 2 + 300},
  };
  for (const Case& c : cases) {
    t.offsetX = c.ox;
    t.offsetY = c.oy;
    _FPOINT out;
    t.ProjectPoint(_FPOINT(2, 4, c.z), out);
    EXPECT_DOUBLE_EQ(out.x, c.x) << c.z << ' ' << c.ox;
    EXPECT_DOUBLE_EQ(out.y, c.y) << c.z << ' ' << c.ox;
    EXPECT_EQ(out.z, c.z);
  }
}

TEST(QyTransform3D, Matrix4CopiesAndRows) {
  QyTransform3D::Matrix4 a;
  EXPECT_EQ(a.Row(2)[2], 1);
  EXPECT_EQ(a.Row(2)[1], 0);
  // An entry off the diagonal, 0 in the identity, shows both that Assign copies it and that
  // SetIdentity clears it.
  a.m[1][3] = 7;
  QyTransform3D::Matrix4 b;
  b.Assign(a);
  EXPECT_EQ(b.Row(1)[3], 7);
  // Assigning a matrix to itself must leave its entries intact.
  b.Assign(b);
  EXPECT_EQ(b.Row(1)[3], 7);
  b.SetIdentity();
  EXPECT_EQ(b.Row(1)[3], 0);
}

TEST(QyAffine2D, DeviceCoordinatesBeyondTheIntegerRangeLandOnItsEnds) {
  QyAffine2D affine;
  const QyIntPair far = affine.ForwardToInt(1e12, -1e12);
  EXPECT_EQ(far.x, 2147483647);
  EXPECT_EQ(far.y, -2147483647 - 1);
  // Halves round away from zero; rounding to even would give 2 and -2, and floor(v + 0.5) would
  // give -2 for the second.
  const QyIntPair near = affine.ForwardToInt(2.5, -2.5);
  EXPECT_EQ(near.x, 3);
  EXPECT_EQ(near.y, -3);
}

}  // namespace
