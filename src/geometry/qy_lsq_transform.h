// QyLsqTransform: a plane transformation fitted by least squares from source
// points to target points, and the fits that make it. The weight of a pair is
// the third coordinate of its source point when a fit is asked to use weights.
//
// Kinds: 0 none, 1 Helmert, 2 affine (X = a0 x + a1 y + a2, Y = a3 x + a4 y + a5),
// 3 bilinear (X = c0 xy + c1 x + c2 y + c3, Y = c4 xy + c5 x + c6 y + c7),
// 4 third-order polynomial (c[0..9] for X, c[10..19] for Y over the terms
// 1, y, x, y^2, xy, x^2, y^3, xy^2, x^2y, x^3).
#pragma once
#include <cstdint>

#include "foundation/qy_array.h"
#include "foundation/qy_point.h"

struct QyLsqTransform {
  int32_t kind = 0;
  double a[6] = {};
  double rms = 0;    // sqrt(sum of squared residuals / n)
  double sigma = 0;  // residual standard deviation over 2n - unknowns
  double c[20] = {};
  int32_t n = 0;
  double nWeight = 0;  // sum of the weights

  void Clear() { *this = QyLsqTransform(); }
  // 1 and the transformed point for kinds 1 to 4; 0 and out untouched otherwise.
  int Apply(double x, double y, _FPOINT* out) const;
};

// Fit flags.
constexpr int kQyLsqUseWeights = 1;   // weights from the source points' z
constexpr int kQyLsqKeepScale = 2;    // Helmert: rotation and translation only
constexpr int kQyLsqKeepRotation = 4; // Helmert: uniform scale and translation only

// The Helmert (similarity) fit X = a x + b y + c, Y = -b x + a y + d, weighted
// least squares. Answers 1, or 0 with the record untouched when the lists
// differ in size, hold fewer than 2 pairs, the weights sum to 0 or less (with
// flag 2 or 4), or the source points leave the system unsolvable. The
// residual list, when given, receives (X - x', Y - y') per pair.
int QyLsqFitHelmert(const QyArray<_FPOINT>& source, const QyArray<_FPOINT>& target, QyLsqTransform* result,
                    QyArray<_FPOINT>* residuals, int flags);

// Gauss-Jordan elimination with partial pivoting of n rows of n + 1 doubles
// (row after row); the solution replaces the last column. 0 when a pivot is
// 0, or below 1e-12 in magnitude (the elimination then still runs to the end).
int QyGaussJordanSolve(double* matrix, int n);
