#include "geometry/qy_lsq_transform.h"

#include <cmath>
#include <utility>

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
  // A system that cannot be solved at all (every source point in one place,
  // or no weight) gives no transformation rather than a meaningless one.
  if (GaussJordan(m, 4) == Solve::kFailed) return 0;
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

  result->kind = 1;
  result->a[0] = a;
  result->a[1] = b;
  result->a[2] = c;
  result->a[3] = -b;
  result->a[4] = a;
  result->a[5] = d;
  result->n = n;
  result->nWeight = sumW;
  if (residuals) residuals->SetSize(n);
  double squares = 0;
  for (int i = 0; i < n; ++i) {
    _FPOINT mapped;
    result->Apply(source[i].x, source[i].y, &mapped);
    const double dx = mapped.x - target[i].x, dy = mapped.y - target[i].y;
    squares += dx * dx + dy * dy;
    if (residuals) (*residuals)[i] = _FPOINT(dx, dy);
  }
  result->rms = std::sqrt(squares / n);
  const int freedom = 2 * n - ((keepScale || keepRotation) ? 3 : 4);
  result->sigma = n > 2 ? std::sqrt(squares / freedom) : 0;
  return 1;
}
