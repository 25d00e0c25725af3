#include "geometry/qy_lsq_transform.h"

#include <cmath>
#include <utility>
#include <vector>

#include "foundation/qy_angle_format.h"
#include "foundation/qy_line_value.h"
#include "foundation/qy_number_format.h"

namespace {

enum class Solve { kDone, kNearSingular, kFailed };

Solve GaussJordan(double* m, int n) {
  const int columns = n + 1;
  Solve state = Solve::kDone;
  for (int i = 0; i < n; ++i) {
    int pivotRow = i;
    double largest = std::fabs(m[i * columns + i]);
    for (int j = i + 1; j < n; ++j) {
      const double magnitude = std::fabs(m[j * columns + i]);
      if (magnitude > largest) {
        largest = magnitude;
        pivotRow = j;
      }
    }
    if (!(largest > 0)) return Solve::kFailed;
    if (pivotRow != i) {
      for (int k = 0; k < columns; ++k) std::swap(m[i * columns + k], m[pivotRow * columns + k]);
    }
    const double pivot = m[i * columns + i];
    if (pivot == 0) return Solve::kFailed;
    if (std::fabs(pivot) < 1e-12) state = Solve::kNearSingular;
    for (int k = i; k < columns; ++k) m[i * columns + k] /= pivot;
    for (int j = 0; j < n; ++j) {
      if (j == i) continue;
      const double factor = m[j * columns + i];
      if (factor == 0) continue;
      for (int k = i; k < columns; ++k) m[j * columns + k] -= factor * m[i * columns + k];
    }
  }
  return state;
}

// Stores kind, n and the weight sum, then the residuals (X - x', Y - y'),
// rms and the standard deviation over 2n - unknowns (0 unless n > limit).
void FinishFit(const QyArray<_FPOINT>& source, const QyArray<_FPOINT>& target, int kind, int unknowns,
               int limit, double sumW, QyLsqTransform* result, QyArray<_FPOINT>* residuals) {
  const int n = static_cast<int>(source.GetSize());
  result->kind = kind;
  result->n = n;
  result->nWeight = sumW;
  if (residuals) residuals->SetSize(n);
  double squares = 0;
  for (int i = 0; i < n; ++i) {
    _FPOINT mapped = target[i];
    result->Apply(source[i].x, source[i].y, &mapped);
    const double dx = mapped.x - target[i].x, dy = mapped.y - target[i].y;
    squares += dx * dx + dy * dy;
    if (residuals) (*residuals)[i] = _FPOINT(dx, dy);
  }
  result->rms = std::sqrt(squares / n);
  result->sigma = n > limit ? std::sqrt(squares / (2 * n - unknowns)) : 0;
}

// Weight and validity checks shared by the linear fits: the sum of the
// weights, or a value at or below 0 when the lists cannot be fitted.
double UsableWeightSum(const QyArray<_FPOINT>& source, const QyArray<_FPOINT>& target, int minimum, int flags) {
  const int n = static_cast<int>(source.GetSize());
  if (n != target.GetSize() || n < minimum) return 0;
  double sumW = 0;
  for (int i = 0; i < n; ++i) sumW += (flags & kQyLsqUseWeights) ? source[i].z : 1.0;
  return sumW;
}

// The weighted normal equations of a model linear in its `terms` unknowns,
// solved once for X and once for Y: row i of the augmented system holds
// sum w t_i t_j | sum w t_i x'. Coefficients go to x[0..terms-1] and
// y[0..terms-1]; the answer is the worse of the two solves.
template <int kTerms, class Terms>
Solve FitLinear(const QyArray<_FPOINT>& source, const QyArray<_FPOINT>& target, int flags, Terms terms,
                double* xs, double* ys) {
  constexpr int columns = kTerms + 1;
  double mx[kTerms * columns] = {}, my[kTerms * columns] = {};
  for (int i = 0; i < source.GetSize(); ++i) {
    const double w = (flags & kQyLsqUseWeights) ? source[i].z : 1.0;
    double t[kTerms];
    terms(source[i].x, source[i].y, t);
    for (int r = 0; r < kTerms; ++r) {
      for (int k = 0; k < kTerms; ++k) {
        mx[r * columns + k] += w * t[r] * t[k];
        my[r * columns + k] += w * t[r] * t[k];
      }
      mx[r * columns + kTerms] += w * t[r] * target[i].x;
      my[r * columns + kTerms] += w * t[r] * target[i].y;
    }
  }
  const Solve sx = GaussJordan(mx, kTerms), sy = GaussJordan(my, kTerms);
  for (int r = 0; r < kTerms; ++r) {
    xs[r] = mx[r * columns + kTerms];
    ys[r] = my[r * columns + kTerms];
  }
  if (sx == Solve::kFailed || sy == Solve::kFailed) return Solve::kFailed;
  return (sx == Solve::kDone && sy == Solve::kDone) ? Solve::kDone : Solve::kNearSingular;
}

// The two linearised rows of a projective pair, x' and y' on the right.
void ProjectiveRows(double x, double y, double X, double Y, double rowX[9], double rowY[9]) {
  const double rx[9] = {x, y, 1, 0, 0, 0, -x * X, -y * X, X};
  const double ry[9] = {0, 0, 0, x, y, 1, -x * Y, -y * Y, Y};
  for (int k = 0; k < 9; ++k) {
    rowX[k] = rx[k];
    rowY[k] = ry[k];
  }
}

}  // namespace

int QyGaussJordanSolve(double* matrix, int n) { return GaussJordan(matrix, n) == Solve::kDone ? 1 : 0; }

int QyLsqTransform::Apply(double x, double y, _FPOINT* out) const {
  switch (kind) {
    case 1:
    case 2:
      out->x = a[0] * x + a[1] * y + a[2];
      out->y = a[3] * x + a[4] * y + a[5];
      return 1;
    case 3:
      out->x = c[0] * x * y + c[1] * x + c[2] * y + c[3];
      out->y = c[4] * x * y + c[5] * x + c[6] * y + c[7];
      return 1;
    case kQyLsqProjective: {
      const double den = c[6] * x + c[7] * y + 1;
      if (den == 0) return 0;
      out->x = (c[0] * x + c[1] * y + c[2]) / den;
      out->y = (c[3] * x + c[4] * y + c[5]) / den;
      return 1;
    }
    case 4: {
      const double terms[10] = {1, y, x, y * y, x * y, x * x, y * y * y, x * y * y, x * x * y, x * x * x};
      double X = 0, Y = 0;
      for (int i = 0; i < 10; ++i) {
        X += c[i] * terms[i];
        Y += c[10 + i] * terms[i];
      }
      out->x = X;
      out->y = Y;
      return 1;
    }
    default:
      return 0;
  }
}

int QyLsqFitHelmert(const QyArray<_FPOINT>& source, const QyArray<_FPOINT>& target, QyLsqTransform* result,
                    QyArray<_FPOINT>* residuals, int flags) {
  const int n = static_cast<int>(source.GetSize());
  if (result == nullptr || n != target.GetSize() || n < 2) return 0;
  const bool weighted = (flags & kQyLsqUseWeights) != 0;
  const bool keepScale = (flags & kQyLsqKeepScale) != 0;
  const bool keepRotation = !keepScale && (flags & kQyLsqKeepRotation) != 0;
  auto weightOf = [&](int i) { return weighted ? source[i].z : 1.0; };

  double sumW = 0, mx = 0, my = 0;
  for (int i = 0; i < n; ++i) {
    const double w = weightOf(i);
    sumW += w;
    mx += source[i].x * w;
    my += source[i].y * w;
  }
  if (keepScale || keepRotation) {
    if (sumW <= 0) return 0;
    mx /= sumW;
    my /= sumW;
  } else {
    mx = my = 0;
  }

  // Weighted normal equations in (a, b, c, d) over the centred sources.
  double suu = 0, su = 0, sv = 0, sPQ = 0, sQP = 0, sP = 0, sQ = 0;
  for (int i = 0; i < n; ++i) {
    const double w = weightOf(i);
    const double u = source[i].x - mx, v = source[i].y - my;
    const double P = target[i].x, Q = target[i].y;
    suu += w * (u * u + v * v);
    su += w * u;
    sv += w * v;
    sPQ += w * (u * P + v * Q);
    sQP += w * (v * P - u * Q);
    sP += w * P;
    sQ += w * Q;
  }
  double m[4 * 5] = {suu, 0, su, sv, sPQ,  //
                     0, suu, sv, -su, sQP,  //
                     su, sv, sumW, 0, sP,   //
                     sv, -su, 0, sumW, sQ};
  // A singular or nearly singular system (every source point in one place,
  // or no weight) gives no transformation rather than a meaningless one.
  if (GaussJordan(m, 4) != Solve::kDone) return 0;
  double a = m[4], b = m[9], c = m[14], d = m[19];
  if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c) || !std::isfinite(d)) return 0;
  if (keepScale) {
    const double h = std::sqrt(a * a + b * b);
    if (h > 0) {
      a /= h;
      b /= h;
    }
    c -= a * mx + b * my;
    d -= -b * mx + a * my;
  } else if (keepRotation) {
    b = 0;
    c -= a * mx;
    d -= a * my;
  }

  result->a[0] = a;
  result->a[1] = b;
  result->a[2] = c;
  result->a[3] = -b;
  result->a[4] = a;
  result->a[5] = d;
  FinishFit(source, target, kQyLsqHelmert, (keepScale || keepRotation) ? 3 : 4, 2, sumW, result, residuals);
  return 1;
}

int QyLsqFitAffine(const QyArray<_FPOINT>& source, const QyArray<_FPOINT>& target, QyLsqTransform* result,
                   QyArray<_FPOINT>* residuals, int flags) {
  const double sumW = result ? UsableWeightSum(source, target, 3, flags) : 0;
  if (!(sumW > 0)) return 0;
  double xs[3], ys[3];
  const Solve solved = FitLinear<3>(
      source, target, flags,
      [](double x, double y, double* t) {
        t[0] = x;
        t[1] = y;
        t[2] = 1;
      },
      xs, ys);
  for (int k = 0; k < 3; ++k) {
    result->a[k] = xs[k];
    result->a[3 + k] = ys[k];
  }
  FinishFit(source, target, kQyLsqAffine, 6, 3, sumW, result, residuals);
  return solved == Solve::kDone ? 1 : 0;
}

int QyLsqFitBilinear(const QyArray<_FPOINT>& source, const QyArray<_FPOINT>& target, QyLsqTransform* result,
                     QyArray<_FPOINT>* residuals, int flags) {
  const double sumW = result ? UsableWeightSum(source, target, 4, flags) : 0;
  if (!(sumW > 0)) return 0;
  double xs[4], ys[4];  // k0 + k1 x + k2 y + k3 xy
  const Solve solved = FitLinear<4>(
      source, target, flags,
      [](double x, double y, double* t) {
        t[0] = 1;
        t[1] = x;
        t[2] = y;
        t[3] = x * y;
      },
      xs, ys);
  const double* k[2] = {xs, ys};
  for (int axis = 0; axis < 2; ++axis) {
    result->c[4 * axis + 0] = k[axis][3];
    result->c[4 * axis + 1] = k[axis][1];
    result->c[4 * axis + 2] = k[axis][2];
    result->c[4 * axis + 3] = k[axis][0];
  }
  FinishFit(source, target, kQyLsqBilinear, 8, 4, sumW, result, residuals);
  return solved == Solve::kDone ? 1 : 0;
}

int QyLsqFitProjective(const QyArray<_FPOINT>& source, const QyArray<_FPOINT>& target, QyLsqTransform* result,
                       QyArray<_FPOINT>* residuals, int flags) {
  const double sumW = result ? UsableWeightSum(source, target, 4, flags) : 0;
  if (!(sumW > 0)) return 0;
  double m[8 * 9] = {};
  for (int i = 0; i < source.GetSize(); ++i) {
    const double w = (flags & kQyLsqUseWeights) ? source[i].z : 1.0;
    double rows[2][9];
    ProjectiveRows(source[i].x, source[i].y, target[i].x, target[i].y, rows[0], rows[1]);
    for (const double* row : rows)
      for (int r = 0; r < 8; ++r)
        for (int k = 0; k < 9; ++k) m[r * 9 + k] += w * row[r] * row[k];
  }
  const Solve solved = GaussJordan(m, 8);
  for (int r = 0; r < 8; ++r) result->c[r] = m[r * 9 + 8];
  FinishFit(source, target, kQyLsqProjective, 8, 4, sumW, result, residuals);
  return solved == Solve::kDone ? 1 : 0;
}

int QyLsqSolve4(const _FPOINT source[4], const _FPOINT target[4], double coefficients[8]) {
  double m[8 * 9] = {};
  for (int i = 0; i < 4; ++i) {
    const double x = source[i].x, y = source[i].y;
    const double rowX[9] = {x * y, x, y, 1, 0, 0, 0, 0, target[i].x};
    const double rowY[9] = {0, 0, 0, 0, x * y, x, y, 1, target[i].y};
    for (int k = 0; k < 9; ++k) {
      m[(2 * i) * 9 + k] = rowX[k];
      m[(2 * i + 1) * 9 + k] = rowY[k];
    }
  }
  const int solved = QyGaussJordanSolve(m, 8);
  for (int r = 0; r < 8; ++r) coefficients[r] = m[r * 9 + 8];
  return solved;
}

int QyLsqSolveProjective4(const _FPOINT source[4], const _FPOINT target[4], double coefficients[8]) {
  double m[8 * 9] = {};
  for (int i = 0; i < 4; ++i)
    ProjectiveRows(source[i].x, source[i].y, target[i].x, target[i].y, &m[i * 9], &m[(4 + i) * 9]);
  const int solved = QyGaussJordanSolve(m, 8);
  for (int r = 0; r < 8; ++r) coefficients[r] = m[r * 9 + 8];
  return solved;
}

int QyLuDecompose(double** a, int n, int* permutation, double* parity) {
  std::vector<double> scale(static_cast<size_t>(n));
  *parity = 1;
  for (int i = 0; i < n; ++i) {
    double largest = 0;
    for (int j = 0; j < n; ++j) largest = std::max(largest, std::fabs(a[i][j]));
    if (largest == 0) return 0;
    scale[static_cast<size_t>(i)] = 1 / largest;
  }
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < j; ++i) {
      double sum = a[i][j];
      for (int k = 0; k < i; ++k) sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
    }
    double largest = 0;
    int pivot = j;
    for (int i = j; i < n; ++i) {
      double sum = a[i][j];
      for (int k = 0; k < j; ++k) sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
      const double scaled = scale[static_cast<size_t>(i)] * std::fabs(sum);
      if (scaled >= largest) {  // the later row on ties
        largest = scaled;
        pivot = i;
      }
    }
    if (pivot != j) {
      std::swap(a[pivot], a[j]);
      *parity = -*parity;
      scale[static_cast<size_t>(pivot)] = scale[static_cast<size_t>(j)];
    }
    permutation[j] = pivot;
    if (a[j][j] == 0) a[j][j] = 1e-20;
    if (j != n - 1) {
      const double inverse = 1 / a[j][j];
      for (int i = j + 1; i < n; ++i) a[i][j] *= inverse;
    }
  }
  return 1;
}

void QyLuBackSubstitute(double** a, int n, const int* permutation, double* b) {
  int first = -1;
  for (int i = 0; i < n; ++i) {
    const int p = permutation[i];
    double sum = b[p];
    b[p] = b[i];
    if (first >= 0) {
      for (int j = first; j < i; ++j) sum -= a[i][j] * b[j];
    } else if (sum != 0) {
      first = i;  // leading zeros of the right-hand side need no work
    }
    b[i] = sum;
  }
  for (int i = n - 1; i >= 0; --i) {
    double sum = b[i];
    for (int j = i + 1; j < n; ++j) sum -= a[i][j] * b[j];
    b[i] = sum / a[i][i];
  }
}

int QyMatrixInvert(double** matrix, int n) {
  if (n <= 0) return 0;
  const size_t size = static_cast<size_t>(n);
  std::vector<double> copy(size * size);
  std::vector<double*> rows(size);
  for (size_t i = 0; i < size; ++i) {
    rows[i] = &copy[i * size];
    for (size_t j = 0; j < size; ++j) rows[i][j] = matrix[i][j];
  }
  std::vector<int> permutation(size);
  double parity = 1;
  if (!QyLuDecompose(rows.data(), n, permutation.data(), &parity)) return 0;
  std::vector<double> column(size);
  for (size_t l = 0; l < size; ++l) {
    std::fill(column.begin(), column.end(), 0.0);
    column[l] = 1;
    QyLuBackSubstitute(rows.data(), n, permutation.data(), column.data());
    // column holds the inverse's column l: inverse[m][l] goes to [l][m].
    for (size_t m = 0; m < size; ++m) matrix[l][m] = column[m];
  }
  return 1;
}

void QyLsqTransform::FormatReport(std::u16string& text, int mode) const {
  text.clear();
  switch (kind) {
    case kQyLsqHelmert: {
      const char16_t* keys[4] = {u"a=", u"b=", u"x0=", u"y0="};
      const double plain[4] = {a[0], a[1], a[2], a[5]}, swapped[4] = {a[1], a[0], a[5], a[2]};
      for (int i = 0; i < 4; ++i) QySetLineValueDouble(keys[i], mode == 1 ? swapped[i] : plain[i], text);
      break;
    }
    case kQyLsqAffine: {
      const char16_t* keys[6] = {u"a=", u"b=", u"c=", u"d=", u"e=", u"f="};
      for (int i = 0; i < 6; ++i) QySetLineValueDouble(keys[i], a[mode == 1 ? (i + 3) % 6 : i], text);
      break;
    }
    case kQyLsqBilinear:
    case kQyLsqProjective: {
      std::u16string list;
      for (int i = 0; i < 8; ++i) {
        if (i) list += u",";
        list += QyFormatDouble(c[i], 20);
      }
      QySetLineValue(u"aa=", list.c_str(), text);
      break;
    }
    default:
      return;
  }
  QySetLineValueInt(u"n=", n, text);
  if (nWeight != n) QySetLineValueDouble(u"nWeight=", nWeight, text);
  QySetLineValue(u"sqrt(残差平方和/n)=", QyFormatDouble(rms, 3).c_str(), text);
  text += u"\r\n'残差標準偏差\r\n";
  QySetLineValue(u"s=", (mode == 2 ? QyFormatDmsStr(sigma, 3) : QyFormatDouble(sigma, 3)).c_str(), text);
  text += u"\r\n";
}
