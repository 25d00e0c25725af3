// QyLsqTransform: a plane transformation fitted by least squares from source
// points to target points, and the fits that make it. The weight of a pair is
// the third coordinate of its source point when a fit is asked to use weights.
//
// Kinds: 0 none, 1 Helmert, 2 affine (X = a0 x + a1 y + a2, Y = a3 x + a4 y + a5),
// 3 bilinear (X = c0 xy + c1 x + c2 y + c3, Y = c4 xy + c5 x + c6 y + c7),
// 4 third-order polynomial (c[0..9] for X, c[10..19] for Y over the terms
// 1, y, x, y^2, xy, x^2, y^3, xy^2, x^2y, x^3), 5 projective
// (X = (c0 x + c1 y + c2) / (c6 x + c7 y + 1), Y = (c3 x + c4 y + c5) / (same)).
#pragma once
#include <cstdint>
#include <string>

#include "foundation/qy_array.h"
#include "foundation/qy_point.h"

// Kinds of a fitted transformation.
constexpr int32_t kQyLsqNone = 0;
constexpr int32_t kQyLsqHelmert = 1;
constexpr int32_t kQyLsqAffine = 2;
constexpr int32_t kQyLsqBilinear = 3;
constexpr int32_t kQyLsqPolynomial3 = 4;
constexpr int32_t kQyLsqProjective = 5;

struct QyLsqTransform {
  int32_t kind = 0;
  double a[6] = {};
  double rms = 0;    // sqrt(sum of squared residuals / n)
  double sigma = 0;  // residual standard deviation over 2n - unknowns
  double c[20] = {};
  int32_t n = 0;
  double nWeight = 0;  // sum of the weights

  void Clear() { *this = QyLsqTransform(); }
  // 1 and the transformed point for kinds 1 to 5; 0 and out untouched
  // otherwise (and for a projective point on the vanishing line).
  int Apply(double x, double y, _FPOINT* out) const;
  // Key=value lines (CR LF) of the coefficients and residuals. Mode 1 writes
  // the Y coefficients first, mode 2 the standard deviation in degrees,
  // minutes and seconds. Empty for kinds without coefficients to report.
  void FormatReport(std::u16string& text, int mode) const;
};

// Fit flags.
constexpr int kQyLsqUseWeights = 1;   // weights from the source points' z
constexpr int kQyLsqKeepScale = 2;    // Helmert: rotation and translation only
constexpr int kQyLsqKeepRotation = 4; // Helmert: uniform scale and translation only

// The Helmert (similarity) fit X = a x + b y + c, Y = -b x + a y + d, weighted
// least squares. Answers 1, or 0 with the record untouched when the lists
// differ in size, hold fewer than 2 pairs, the weights sum to 0 or less (with
// flag 2 or 4), or the source points leave the system singular or nearly so
// (a pivot below 1e-12).
// Each pair's equations count with its weight (every fit here). The
// residual list, when given, receives (X - x', Y - y') per pair.
int QyLsqFitHelmert(const QyArray<_FPOINT>& source, const QyArray<_FPOINT>& target, QyLsqTransform* result,
                    QyArray<_FPOINT>* residuals, int flags);

// The affine fit (3 pairs at least), the bilinear and the projective fit (4
// at least). 1 when the solves succeed; 0 with the record untouched for
// unusable lists, 0 with the coefficients stored when a system is singular
// or nearly so (a pivot below 1e-12).
int QyLsqFitAffine(const QyArray<_FPOINT>& source, const QyArray<_FPOINT>& target, QyLsqTransform* result,
                   QyArray<_FPOINT>* residuals, int flags);
int QyLsqFitBilinear(const QyArray<_FPOINT>& source, const QyArray<_FPOINT>& target, QyLsqTransform* result,
                     QyArray<_FPOINT>* residuals, int flags);
int QyLsqFitProjective(const QyArray<_FPOINT>& source, const QyArray<_FPOINT>& target, QyLsqTransform* result,
                       QyArray<_FPOINT>* residuals, int flags);

// The exact bilinear and projective transformations of four source points
// onto four targets: eight coefficients in the order of the record's c[0..7];
// 1, or 0 when the system is singular.
int QyLsqSolve4(const _FPOINT source[4], const _FPOINT target[4], double coefficients[8]);
int QyLsqSolveProjective4(const _FPOINT source[4], const _FPOINT target[4], double coefficients[8]);

// Gauss-Jordan elimination with partial pivoting of n rows of n + 1 doubles
// (row after row); the solution replaces the last column. 0 when a pivot is
// 0, or below 1e-12 in magnitude (the elimination then still runs to the end).
int QyGaussJordanSolve(double* matrix, int n);

// Crout LU decomposition with partial pivoting on scaled rows, in place.
// permutation receives the pivot row of each step, parity +1 or -1. 0 when
// a row is all zeros.
int QyLuDecompose(double** matrix, int n, int* permutation, double* parity);
// Solves the decomposed system for the right-hand side, in place.
void QyLuBackSubstitute(double** matrix, int n, const int* permutation, double* rhs);
// Inverts in place, storing the transpose of the inverse (element [m][l]
// receives the inverse's [l][m]); 0 and the matrix unchanged when the
// decomposition fails.
int QyMatrixInvert(double** matrix, int n);
