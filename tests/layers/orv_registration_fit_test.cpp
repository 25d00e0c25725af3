#include "layers/orv_registration_fit.h"

#include <gtest/gtest.h>

#include "geometry/qy_lsq_transform.h"

namespace {

_BPOS Point(double x, double y, double X, double Y, double w) {
  _BPOS p{};
  p.Valid = 1;
  p.P[0] = x, p.P[1] = y;
  p.R[0] = X, p.R[1] = Y;
  p.W = w;
  return p;
}

}  // namespace

TEST(OrvFitHelmertToRegistration, FitsFromSourcesToTargetsWithTheWeights) {
  CArray<_BPOS> points;
  // X = 2x + 100, Y = 2y - 50 except for a displaced third point.
  points.Add(Point(0, 0, 100, -50, 1));
  points.Add(Point(10, 0, 120, -50, 1));
  points.Add(Point(0, 10, 101, -30, 0));
  QyLsqTransform fit;
  QyArray<_FPOINT> residuals;
  ASSERT_EQ(OrvFitHelmertToRegistration(points, &fit, &residuals, 1), 1);
  // With the displaced point weighted 0 the other two fit exactly.
  EXPECT_NEAR(fit.a[0], 2, 1e-12);
  EXPECT_NEAR(fit.a[1], 0, 1e-12);
  EXPECT_NEAR(fit.a[2], 100, 1e-9);
  EXPECT_NEAR(fit.a[5], -50, 1e-9);
  EXPECT_EQ(fit.nWeight, 2);
  ASSERT_EQ(residuals.GetSize(), 3);
  EXPECT_NEAR(residuals[2].x, -1, 1e-9);
  // Unweighted, the third point pulls the fit.
  ASSERT_EQ(OrvFitHelmertToRegistration(points, &fit, nullptr, 0), 1);
  EXPECT_GT(fit.rms, 0.1);
  EXPECT_EQ(fit.nWeight, 3);
  // No result record given: only the answer.
  EXPECT_EQ(OrvFitHelmertToRegistration(points, nullptr, nullptr, 0), 1);
}

TEST(OrvFitHelmertToRegistration, OnePointFails) {
  CArray<_BPOS> points;
  points.Add(Point(0, 0, 1, 1, 1));
  QyLsqTransform fit;
  EXPECT_EQ(OrvFitHelmertToRegistration(points, &fit, nullptr, 0), 0);
  EXPECT_EQ(fit.kind, 0);
}
