/*
 * Checks the least-squares transforms against answers known beforehand: targets made from a chosen
 * similarity, shift or perspective, a closed-form Helmert solution and small matrices solved by
 * hand. The usual path fills source and target lists, fits them into a QyLsqTransform and compares
 * its coefficients, residuals, rms and sigma, or sends points through Apply. Other tests set the
 * fields by hand to pin down Apply and FormatReport by kind. Refusal tests first put a marker into
 * the result, which shows whether a failed fit wrote to it.
 */
#include "geometry/qy_lsq_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct Similarity {
  double scale, angle, tx, ty;
  // The minus sign sits on the Y row, so a positive angle turns clockwise with y pointing up: at
  // scale 1 and a quarter turn, (1, 0) goes to (0, -1) before the shift. The tests get the angle
  // back as atan2(b, a).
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
  // First pass: weighted sums for the two centroids. The weight comes from the source's z, and the
  // sum must not be zero.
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
    // Setting the derivatives of the squared error to zero for centred points gives a = sum w(up +
    // vq) / den and b = sum w(vp - uq) / den. The shift drops out because both centroids are at
    // the origin.
    num_a += w * (u * p + v * q);
    num_b += w * (v * p - u * q);
    den += w * (u * u + v * v);
  }
  const double a = num_a / den, b = num_b / den;
  // The shift is whatever carries the weighted source centroid onto the weighted target centroid.
  out[0] = a, out[1] = b, out[2] = tx - (a * sx + b * sy), out[3] = ty - (-b * sx + a * sy);
}

}  // namespace

// Two pairs give four equations for the four unknowns, so no residual remains. Sigma must be
// exactly 0 here, as its divisor 2 * 2 - 4 would be zero.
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
  // Compared exactly: the second row has to be a copy of the first row's values, not a separate
  // solution.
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
  // Row order is a b x0, then -b a y0, so the shift (10, 20) sits at indices 2 and 5.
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
    // The weights only matter with noise: on exact targets both flags lead to the same similarity,
    // with noise they give different fits.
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
      // 1 + 3 + 0.5 + 2 + 4 = 10.5 when weighted, otherwise the plain count.
      EXPECT_NEAR(r.nWeight, flags ? 10.5 : 5, 1e-12);
      ASSERT_EQ(residuals.GetSize(), 5);
      double squares = 0;
      for (int i = 0; i < 5; ++i) {
        _FPOINT m;
        r.Apply(s[i].x, s[i].y, &m);
        EXPECT_NEAR(residuals[i].x, m.x - t[i].x, 1e-9);
        // The squares are summed without weights for both flags, since rms and sigma are defined
        // that way: rms divides by the 5 points, sigma by 2 * 5 - 4 = 6.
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
  // With both flags given the scale is held at 1 but the rotation is still solved, so the angle
  // comes back as 0.5, not 0.
  ASSERT_EQ(QyLsqFitHelmert(s, t, &r, nullptr, kQyLsqKeepScale | kQyLsqKeepRotation), 1);
  EXPECT_NEAR(r.a[0] * r.a[0] + r.a[1] * r.a[1], 1, 1e-12);
  EXPECT_NEAR(std::atan2(r.a[1], r.a[0]), 0.5, 1e-12);
  // The centroid of the sources goes to the centroid of the targets.
  _FPOINT centre, want = sim.Map(5, 5);
  r.Apply(5, 5, &centre);
  EXPECT_NEAR(centre.x, want.x, 1e-9);
  EXPECT_NEAR(centre.y, want.y, 1e-9);
  // Three unknowns remain, so the divisor is 2 * 4 - 3 = 5. The true scale is 2 and the corners
  // lie sqrt(50) from the centre, which makes rms about 7.07 and sigma sqrt(200 / 5), about 6.32.
  EXPECT_NEAR(r.sigma, std::sqrt(4 * r.rms * r.rms / 5), 1e-12);

  // Rotation held at 0: a pure scale about a shifted origin comes back exactly.
  const Similarity scaleOnly{3, 0, -7, 9};
  for (int i = 0; i < 4; ++i) t[i] = scaleOnly.Map(sources[i].x, sources[i].y);
  ASSERT_EQ(QyLsqFitHelmert(s, t, &r, nullptr, kQyLsqKeepRotation), 1);
  // Exactly 0, because b is held and not solved for.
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
  // In order: a single point, unequal sizes both ways, a zero weight sum with and without the
  // scale held, and two sources on one spot, which leave scale and rotation undefined.
  struct Case {
    const QyArray<_FPOINT>* source;
    const QyArray<_FPOINT>* target;
    int flags;
  } cases[] = {{&one, &one, 0},          {&two, &target3, 0},        {&three, &target2, 0},
               {&zeroWeights, &target2, 1 | 2}, {&zeroWeights, &target2, 1}, {&sameSpot, &target2, 0}};
  for (const Case& c : cases) {
    QyLsqTransform r;
    // Markers that no Helmert fit would leave behind; a refused fit must not touch the caller's
    // earlier result.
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
  // A new transform has no usable kind yet, so Apply reports 0 and leaves the output point as it
  // was.
  EXPECT_EQ(r.Apply(1, 2, &out), 0);
  EXPECT_EQ(out.x, -1);
  r.kind = 2;
  const double a[6] = {1, 2, 3, 4, 5, 6};
  for (int i = 0; i < 6; ++i) r.a[i] = a[i];
  ASSERT_EQ(r.Apply(2, 3, &out), 1);
  EXPECT_EQ(out.x, 1 * 2 + 2 * 3 + 3);
  EXPECT_EQ(out.y, 4 * 2 + 5 * 3 + 6);
  r.kind = 3;
  // The order is xy, x, y, 1 for X and then again for Y. At (2, 3) that gives 6 + 4 + 9 + 4 = 23
  // and 30 + 12 + 21 + 8 = 71.
  for (int i = 0; i < 8; ++i) r.c[i] = i + 1;
  ASSERT_EQ(r.Apply(2, 3, &out), 1);
  EXPECT_EQ(out.x, 1 * 6 + 2 * 2 + 3 * 3 + 4);
  EXPECT_EQ(out.y, 5 * 6 + 6 * 2 + 7 * 3 + 8);
  r.kind = 4;
  // The bilinear values are still in c, so all twenty entries are cleared before single terms are
  // set.
  for (int i = 0; i < 20; ++i) r.c[i] = 0;
  r.c[9] = 1;   // x^3
  // Ten entries belong to each coordinate, so index 13 is the fourth term of Y: 2 * 3 * 3 = 18.
  // Index 9 is the last term of X: 2 cubed is 8.
  r.c[13] = 2;  // y^2 term of Y
  ASSERT_EQ(r.Apply(2, 3, &out), 1);
  EXPECT_EQ(out.x, 8);
  EXPECT_EQ(out.y, 18);
}

TEST(QyGaussJordanSolve, SolvesAndReportsSingularSystems) {
  // Row by row, with the right-hand side as the last column, where the solution replaces it:
  // indices 3, 7 and 11. The leading 0 means the rows cannot be eliminated in the given order, so
  // a pivot has to be looked for.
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
  // A pivot as small as 1e-13 counts as singular although it can be divided by: the call returns
  // 0, yet 1 / 1e-13 = 1e13 is left in the matrix. Callers have to go by the return value.
  double tiny[2 * 3] = {1e-13, 0, 1, 0, 1, 2};
  EXPECT_EQ(QyGaussJordanSolve(tiny, 2), 0);
  EXPECT_NEAR(tiny[2], 1e13, 1);  // the elimination still ran
  EXPECT_EQ(tiny[5], 2);
}

namespace {

struct PointList : QyArray<_FPOINT> {
  PointList(std::initializer_list<_FPOINT> points) {
    for (const _FPOINT& p : points) Add(p);
  }
};

using FitFunction = int (*)(const QyArray<_FPOINT>&, const QyArray<_FPOINT>&, QyLsqTransform*, QyArray<_FPOINT>*,
                            int);

}  // namespace

TEST(QyLsqFits, TranslationAndSimilarityEdgeCases) {
  const PointList s({{0, 0}, {100, 0}, {100, 50}, {0, 50}});
  const PointList t({{10, 20}, {110, 20}, {110, 70}, {10, 70}});
  QyLsqTransform h, a;
  ASSERT_EQ(1, QyLsqFitHelmert(s, t, &h, nullptr, 0));
  EXPECT_NEAR(h.a[0], 1, 1e-12);
  EXPECT_NEAR(h.a[1], 0, 1e-12);
  EXPECT_NEAR(h.a[2], 10, 1e-9);
  EXPECT_NEAR(h.a[5], 20, 1e-9);
  ASSERT_EQ(1, QyLsqFitAffine(s, t, &a, nullptr, 0));
  const double want[6] = {1, 0, 10, 0, 1, 20};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(a.a[i], want[i], 1e-9) << i;
  EXPECT_EQ(a.kind, kQyLsqAffine);
  // Without weights the sum equals the count, and then the report leaves out its nWeight line.
  EXPECT_EQ(a.nWeight, a.n);
  std::u16string report;
  a.FormatReport(report, 0);
  EXPECT_EQ(report.find(u"nWeight="), std::u16string::npos);
  EXPECT_EQ(report.rfind(u"a=", 0), 0u);

  // Scale 2 and a rotation, held at scale 1: a^2 + b^2 = 1.
  const Similarity sim{2, 0.7, 5, -3};
  PointList src({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {3, 7}});
  QyArray<_FPOINT> dst;
  dst.SetSize(src.GetSize());
  for (ptrdiff_t i = 0; i < src.GetSize(); ++i) dst[i] = sim.Map(src[i].x, src[i].y);
  QyLsqTransform rigid;
  ASSERT_EQ(1, QyLsqFitHelmert(src, dst, &rigid, nullptr, kQyLsqKeepScale));
  EXPECT_NEAR(rigid.a[0] * rigid.a[0] + rigid.a[1] * rigid.a[1], 1, 1e-12);
  EXPECT_NEAR(std::atan2(rigid.a[1], rigid.a[0]), 0.7, 1e-12);
}

TEST(QyLsqFits, SingularAndShortSetsAreRefused) {
  const PointList line3({{0, 0}, {1, 1}, {2, 2}});
  const PointList line4({{0, 0}, {1, 1}, {2, 2}, {3, 3}});
  const PointList spot4({{5, 5}, {5, 5}, {5, 5}, {5, 5}});
  const PointList any2({{0, 0}, {4, 1}});
  const PointList any3({{0, 0}, {4, 1}, {2, 9}});
  const PointList any4({{0, 0}, {4, 1}, {2, 9}, {7, 7}});
  const PointList zero4({{0, 0, 0}, {4, 1, 0}, {2, 9, 0}, {7, 7, 0}});
  struct Case {
    const char* name;
    FitFunction fit;
    const QyArray<_FPOINT>* source;
    const QyArray<_FPOINT>* target;
    int flags;
    bool touches;  // a singular solve stores what it computed
  } cases[] = {
      {"affine collinear", QyLsqFitAffine, &line3, &any3, 0, true},
      {"affine short", QyLsqFitAffine, &any2, &any2, 0, false},
      {"affine sizes differ", QyLsqFitAffine, &any4, &any3, 0, false},
      {"affine no weight", QyLsqFitAffine, &zero4, &any4, kQyLsqUseWeights, false},
      {"bilinear collinear", QyLsqFitBilinear, &line4, &any4, 0, true},
      {"bilinear short", QyLsqFitBilinear, &any3, &any3, 0, false},
      {"projective one spot", QyLsqFitProjective, &spot4, &any4, 0, true},
      {"projective short", QyLsqFitProjective, &any3, &any3, 0, false},
      {"Helmert one spot", QyLsqFitHelmert, &spot4, &any4, 0, false},
  };
  // Too few points, unequal sizes, a zero weight sum or Helmert sources on one spot leave the
  // marker 9 standing. A singular system also returns 0, but by then the kind has been
  // overwritten, so a caller cannot rely on the old result surviving.
  for (const Case& c : cases) {
    QyLsqTransform r;
    r.kind = 9;
    EXPECT_EQ(0, c.fit(*c.source, *c.target, &r, nullptr, c.flags)) << c.name;
    EXPECT_EQ(r.kind != 9, c.touches) << c.name;
  }
  const PointList ok4({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  // The sources have x = y throughout, so the x and y columns of both systems are equal and no
  // unique solution exists.
  const _FPOINT s4[4] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, t4[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  double k[8];
  EXPECT_EQ(0, QyLsqSolve4(s4, t4, k));
  EXPECT_EQ(0, QyLsqSolveProjective4(s4, t4, k));
  QyLsqTransform fine;
  EXPECT_EQ(1, QyLsqFitBilinear(ok4, ok4, &fine, nullptr, 0));
}

TEST(QyLsqFits, ProjectiveResultsHaveTheirOwnKind) {
  // A true perspective image of a square: Apply evaluates the projective
  // formula, not the bilinear one, and the report lists the coefficients.
  const double k[8] = {1.2, 0.1, 30, -0.05, 0.9, 70, 1e-3, 2e-3};
  PointList s({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {50, 50}, {20, 80}});
  QyArray<_FPOINT> t;
  t.SetSize(s.GetSize());
  for (ptrdiff_t i = 0; i < s.GetSize(); ++i) {
    // Both denominator terms are positive and so are the coordinates: it runs from 1 at the origin
    // to 1.3 at (100, 100) and cannot vanish.
    const double x = s[i].x, y = s[i].y, den = k[6] * x + k[7] * y + 1;
    t[i] = _FPOINT((k[0] * x + k[1] * y + k[2]) / den, (k[3] * x + k[4] * y + k[5]) / den);
  }
  QyLsqTransform r;
  QyArray<_FPOINT> residuals;
  // Six points give twelve equations for eight unknowns. The targets carry no noise, so the
  // linearised fit must still return the coefficients they were made with.
  ASSERT_EQ(1, QyLsqFitProjective(s, t, &r, &residuals, 0));
  EXPECT_EQ(r.kind, kQyLsqProjective);
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(r.c[i], k[i], 1e-9 * std::max(1.0, std::fabs(k[i])));
  _FPOINT m;
  ASSERT_EQ(1, r.Apply(20, 80, &m));
  EXPECT_NEAR(m.x, t[5].x, 1e-8);
  EXPECT_NEAR(m.y, t[5].y, 1e-8);
  EXPECT_NEAR(r.rms, 0, 1e-8);
  std::u16string report;
  r.FormatReport(report, 0);
  // Only the start is compared, as the fitted 1.2 may carry rounding in its last digits.
  EXPECT_EQ(report.rfind(u"aa=1.", 0), 0u);
  EXPECT_NE(report.find(u",0.001"), std::u16string::npos);
}

TEST(QyLsqTransform, ReportModesAndKinds) {
  QyLsqTransform r;
  r.kind = kQyLsqAffine;
  const double a[6] = {1, 2, 3, 4, 5, 6};
  for (int i = 0; i < 6; ++i) r.a[i] = a[i];
  r.n = 4;
  // Differs from n, so the nWeight line has to appear.
  r.nWeight = 6.5;
  r.rms = 0.12345;
  r.sigma = 1.5;
  std::u16string text;
  r.FormatReport(text, 1);
  // Mode 1 lists the Y row before the X row, so a, b, c show 4, 5, 6 and d, e, f show 1, 2, 3. The
  // rms 0.12345 is cut to three decimals.
  EXPECT_EQ(text,
            u"a=4\r\nb=5\r\nc=6\r\nd=1\r\ne=2\r\nf=3\r\nn=4\r\nnWeight=6.5\r\nsqrt(残差平方和/n)=0.123\r\n"
            u"\r\n'残差標準偏差\r\ns=1.5\r\n\r\n");
  r.FormatReport(text, 2);
  // Mode 2 writes sigma in sixtieths: 1.5 becomes 1:30:00.000.
  EXPECT_NE(text.find(u"s=1:30:00.000\r\n"), std::u16string::npos);
  r.kind = kQyLsqHelmert;
  r.FormatReport(text, 1);
  EXPECT_EQ(text.rfind(u"a=2\r\nb=1\r\nx0=6\r\ny0=3\r\n", 0), 0u);
  r.kind = kQyLsqPolynomial3;
  // Old text shows that a kind with no report format empties the string instead of leaving it
  // alone.
  text = u"old";
  r.FormatReport(text, 0);
  EXPECT_TRUE(text.empty());
}

TEST(QyMatrixInvert, LeavesTheTransposeOfTheInverse) {
  double row0[2] = {2, 1}, row1[2] = {0, 1};
  double* m[2] = {row0, row1};
  // The inverse of (2 1; 0 1) is (0.5 -0.5; 0 1). It is left transposed in the same rows, so the
  // -0.5 is found in row1[0], and a caller has to swap the indices when reading.
  ASSERT_EQ(1, QyMatrixInvert(m, 2));
  EXPECT_NEAR(row0[0], 0.5, 1e-15);
  EXPECT_NEAR(row0[1], 0, 1e-15);
  EXPECT_NEAR(row1[0], -0.5, 1e-15);
  EXPECT_NEAR(row1[1], 1, 1e-15);
  double z0[2] = {1, 2}, z1[2] = {0, 0};
  double* zero[2] = {z0, z1};
  EXPECT_EQ(0, QyMatrixInvert(zero, 2));
  // The row of zeros makes the matrix singular, and this entry must still hold its input value.
  EXPECT_EQ(z0[1], 2);
  // A 4 x 4 system through LU: A x = b solved and checked by multiplication.
  double r[4][4] = {{4, -2, 1, 3}, {3, 6, -4, 2}, {2, 1, 8, -5}, {1, 3, 2, 7}};
  // The decomposition overwrites its rows, so it works on a copy and r stays whole for the
  // multiplication below.
  double copy[4][4];
  double* rows[4];
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) copy[i][j] = r[i][j];
    rows[i] = copy[i];
  }
  int permutation[4];
  double parity = 0;
  ASSERT_EQ(1, QyLuDecompose(rows, 4, permutation, &parity));
  double b[4] = {0, 0, 1, 2}, x[4];
  // The substitution takes the right-hand side in x and leaves the solution there, so b is kept
  // apart for the comparison.
  for (int i = 0; i < 4; ++i) x[i] = b[i];
  QyLuBackSubstitute(rows, 4, permutation, x);
  for (int i = 0; i < 4; ++i) {
    double sum = 0;
    for (int j = 0; j < 4; ++j) sum += r[i][j] * x[j];
    EXPECT_NEAR(sum, b[i], 1e-12) << i;
  }
  // The sign follows the row exchanges, even or odd, so only these two values are possible.
  EXPECT_TRUE(parity == 1 || parity == -1);
}
