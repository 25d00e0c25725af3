#include "geometry/qy_lsq_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct Similarity {
  double scale, angle, tx, ty;
  _FPOINT Map(double x, double y) const {
    const double a = scale * std::cos(angle), b = scale * std::sin(angle);
    return _FPOINT(a * x + b * y + tx, -b * x + a * y + ty);
  }
};

void Fill(QyArray<_FPOINT>& list, const std::vector<_FPOINT>& points) {
  list.SetSize(static_cast<ptrdiff_t>(points.size()));
  for (size_t i = 0; i < points.size(); ++i) list[static_cast<ptrdiff_t>(i)] = points[i];
}

// The weighted Helmert fit by its closed form over weighted centroids, an
// independent route to what the normal equations must give.
void ClosedForm(const QyArray<_FPOINT>& s, const QyArray<_FPOINT>& t, bool weighted, double out[4]) {
  double sw = 0, sx = 0, sy = 0, tx = 0, ty = 0;
  for (ptrdiff_t i = 0; i < s.GetSize(); ++i) {
    const double w = weighted ? s[i].z : 1;
    sw += w, sx += w * s[i].x, sy += w * s[i].y, tx += w * t[i].x, ty += w * t[i].y;
  }
  sx /= sw, sy /= sw, tx /= sw, ty /= sw;
  double num_a = 0, num_b = 0, den = 0;
  for (ptrdiff_t i = 0; i < s.GetSize(); ++i) {
    const double w = weighted ? s[i].z : 1;
    const double u = s[i].x - sx, v = s[i].y - sy, p = t[i].x - tx, q = t[i].y - ty;
    num_a += w * (u * p + v * q);
    num_b += w * (v * p - u * q);
    den += w * (u * u + v * v);
  }
  const double a = num_a / den, b = num_b / den;
  out[0] = a, out[1] = b, out[2] = tx - (a * sx + b * sy), out[3] = ty - (-b * sx + a * sy);
}

}  // namespace

TEST(QyLsqFitHelmert, TwoPairsOfASimilarityFitExactly) {
  const Similarity sim{1.5, 0.3, -20, 35};
  QyArray<_FPOINT> s, t;
  Fill(s, {{100, 200}, {300, -50}});
  Fill(t, {sim.Map(100, 200), sim.Map(300, -50)});
  QyLsqTransform r;
  ASSERT_EQ(QyLsqFitHelmert(s, t, &r, nullptr, 0), 1);
  EXPECT_EQ(r.kind, 1);
  EXPECT_NEAR(r.a[0], 1.5 * std::cos(0.3), 1e-12);
  EXPECT_NEAR(r.a[1], 1.5 * std::sin(0.3), 1e-12);
  EXPECT_NEAR(r.a[2], -20, 1e-9);
  EXPECT_NEAR(r.a[5], 35, 1e-9);
  EXPECT_EQ(r.a[3], -r.a[1]);
  EXPECT_EQ(r.a[4], r.a[0]);
  EXPECT_NEAR(r.rms, 0, 1e-9);
  EXPECT_EQ(r.sigma, 0);
  EXPECT_EQ(r.n, 2);
  EXPECT_EQ(r.nWeight, 2);
}

TEST(QyLsqFitHelmert, TranslationGivesUnitScale) {
  QyArray<_FPOINT> s, t;
  Fill(s, {{0, 0}, {5, 1}, {-3, 7}});
  Fill(t, {{10, 20}, {15, 21}, {7, 27}});
  QyLsqTransform r;
  ASSERT_EQ(QyLsqFitHelmert(s, t, &r, nullptr, 0), 1);
  const double expected[6] = {1, 0, 10, 0, 1, 20};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(r.a[i], expected[i], 1e-12) << i;
}

TEST(QyLsqFitHelmert, WeightedFitsMatchTheClosedForm) {
  const Similarity sim{0.8, -1.1, 5000, -1200};
  const std::vector<_FPOINT> sources = {{10, 10, 1}, {250, 40, 3}, {120, 300, 0.5}, {-80, 90, 2}, {30, -60, 4}};
  const double noise[5][2] = {{0.3, -0.1}, {-0.2, 0.4}, {0.5, 0.2}, {-0.4, -0.3}, {0.1, 0.25}};
  for (bool noisy : {false, true}) {
    QyArray<_FPOINT> s, t;
    Fill(s, sources);
    t.SetSize(5);
    for (int i = 0; i < 5; ++i) {
      t[i] = sim.Map(sources[i].x, sources[i].y);
      if (noisy) t[i].x += noise[i][0], t[i].y += noise[i][1];
    }
    for (int flags : {0, 1}) {
      QyLsqTransform r;
      QyArray<_FPOINT> residuals;
      ASSERT_EQ(QyLsqFitHelmert(s, t, &r, &residuals, flags), 1);
      double want[4];
      ClosedForm(s, t, flags == 1, want);
      EXPECT_NEAR(r.a[0], want[0], 1e-10) << noisy << flags;
      EXPECT_NEAR(r.a[1], want[1], 1e-10) << noisy << flags;
      EXPECT_NEAR(r.a[2], want[2], 1e-7) << noisy << flags;
      EXPECT_NEAR(r.a[5], want[3], 1e-7) << noisy << flags;
      EXPECT_NEAR(r.nWeight, flags ? 10.5 : 5, 1e-12);
      ASSERT_EQ(residuals.GetSize(), 5);
      double squares = 0;
      for (int i = 0; i < 5; ++i) {
        _FPOINT m;
        r.Apply(s[i].x, s[i].y, &m);
        EXPECT_NEAR(residuals[i].x, m.x - t[i].x, 1e-9);
        squares += residuals[i].x * residuals[i].x + residuals[i].y * residuals[i].y;
      }
      EXPECT_NEAR(r.rms, std::sqrt(squares / 5), 1e-12);
      EXPECT_NEAR(r.sigma, std::sqrt(squares / 6), 1e-12);
      if (!noisy) {
        EXPECT_NEAR(r.rms, 0, 1e-8);
      }
    }
  }
}

TEST(QyLsqFitHelmert, ScaleAndRotationCanBeHeld) {
  const Similarity sim{2, 0.5, 100, 200};
  const std::vector<_FPOINT> sources = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  QyArray<_FPOINT> s, t;
  Fill(s, sources);
  t.SetSize(4);
  for (int i = 0; i < 4; ++i) t[i] = sim.Map(sources[i].x, sources[i].y);

  QyLsqTransform r;
  ASSERT_EQ(QyLsqFitHelmert(s, t, &r, nullptr, kQyLsqKeepScale | kQyLsqKeepRotation), 1);
  EXPECT_NEAR(r.a[0] * r.a[0] + r.a[1] * r.a[1], 1, 1e-12);
  EXPECT_NEAR(std::atan2(r.a[1], r.a[0]), 0.5, 1e-12);
  // The centroid of the sources goes to the centroid of the targets.
  _FPOINT centre, want = sim.Map(5, 5);
  r.Apply(5, 5, &centre);
  EXPECT_NEAR(centre.x, want.x, 1e-9);
  EXPECT_NEAR(centre.y, want.y, 1e-9);
  EXPECT_NEAR(r.sigma, std::sqrt(4 * r.rms * r.rms / 5), 1e-12);

  // Rotation held at 0: a pure scale about a shifted origin comes back exactly.
  const Similarity scaleOnly{3, 0, -7, 9};
  for (int i = 0; i < 4; ++i) t[i] = scaleOnly.Map(sources[i].x, sources[i].y);
  ASSERT_EQ(QyLsqFitHelmert(s, t, &r, nullptr, kQyLsqKeepRotation), 1);
  EXPECT_EQ(r.a[1], 0);
  EXPECT_NEAR(r.a[0], 3, 1e-12);
  EXPECT_NEAR(r.a[2], -7, 1e-9);
  EXPECT_NEAR(r.a[5], 9, 1e-9);
  EXPECT_NEAR(r.rms, 0, 1e-9);
}

TEST(QyLsqFitHelmert, RefusesUnusableInput) {
  QyArray<_FPOINT> one, two, three, zeroWeights, sameSpot, target2, target3;
  Fill(one, {{1, 2}});
  Fill(two, {{1, 2}, {3, 4}});
  Fill(three, {{1, 2}, {3, 4}, {5, 1}});
  Fill(zeroWeights, {{1, 2, 0}, {3, 4, 0}});
  Fill(sameSpot, {{1, 2}, {1, 2}});
  Fill(target2, {{0, 0}, {1, 1}});
  Fill(target3, {{0, 0}, {1, 1}, {2, 0}});
  struct Case {
    const QyArray<_FPOINT>* source;
    const QyArray<_FPOINT>* target;
    int flags;
  } cases[] = {{&one, &one, 0},          {&two, &target3, 0},        {&three, &target2, 0},
               {&zeroWeights, &target2, 1 | 2}, {&zeroWeights, &target2, 1}, {&sameSpot, &target2, 0}};
  for (const Case& c : cases) {
    QyLsqTransform r;
    r.kind = 7;
    r.a[0] = 42;
    EXPECT_EQ(QyLsqFitHelmert(*c.source, *c.target, &r, nullptr, c.flags), 0);
    EXPECT_EQ(r.kind, 7);
    EXPECT_EQ(r.a[0], 42);
  }
}

TEST(QyLsqTransform, ApplyByKind) {
  QyLsqTransform r;
  _FPOINT out(-1, -1);
  EXPECT_EQ(r.Apply(1, 2, &out), 0);
  EXPECT_EQ(out.x, -1);
  r.kind = 2;
  const double a[6] = {1, 2, 3, 4, 5, 6};
  for (int i = 0; i < 6; ++i) r.a[i] = a[i];
  ASSERT_EQ(r.Apply(2, 3, &out), 1);
  EXPECT_EQ(out.x, 1 * 2 + 2 * 3 + 3);
  EXPECT_EQ(out.y, 4 * 2 + 5 * 3 + 6);
  r.kind = 3;
  for (int i = 0; i < 8; ++i) r.c[i] = i + 1;
  ASSERT_EQ(r.Apply(2, 3, &out), 1);
  EXPECT_EQ(out.x, 1 * 6 + 2 * 2 + 3 * 3 + 4);
  EXPECT_EQ(out.y, 5 * 6 + 6 * 2 + 7 * 3 + 8);
  r.kind = 4;
  for (int i = 0; i < 20; ++i) r.c[i] = 0;
  r.c[9] = 1;   // x^3
  r.c[13] = 2;  // y^2 term of Y
  ASSERT_EQ(r.Apply(2, 3, &out), 1);
  EXPECT_EQ(out.x, 8);
  EXPECT_EQ(out.y, 18);
}

TEST(QyGaussJordanSolve, SolvesAndReportsSingularSystems) {
  double m[3 * 4] = {0, 2, 1, 7,  //
                     1, 1, 1, 6,  //
                     2, 1, -1, 1};
  ASSERT_EQ(QyGaussJordanSolve(m, 3), 1);
  // x + y + z = 6, 2y + z = 7, 2x + y - z = 1 has the solution (1, 2, 3).
  EXPECT_NEAR(m[3], 1, 1e-12);
  EXPECT_NEAR(m[7], 2, 1e-12);
  EXPECT_NEAR(m[11], 3, 1e-12);
  double singular[2 * 3] = {1, 2, 3, 2, 4, 6};
  EXPECT_EQ(QyGaussJordanSolve(singular, 2), 0);
  double tiny[2 * 3] = {1e-13, 0, 1, 0, 1, 2};
  EXPECT_EQ(QyGaussJordanSolve(tiny, 2), 0);
  EXPECT_NEAR(tiny[2], 1e13, 1);  // the elimination still ran
  EXPECT_EQ(tiny[5], 2);
}
