#include "geometry/qy_band_solve.h"

#include <algorithm>
#include <cmath>
#include <utility>

QyBandSystem::QyBandSystem(int n, int lower, int upper)
    : n_(n), lower_(lower), upper_(upper), width_(2 * lower + upper + 1) {
  Clear();
}

void QyBandSystem::Clear() {
  band_.assign(static_cast<size_t>(n_) * static_cast<size_t>(width_), 0.0);
  rhs_.assign(static_cast<size_t>(n_), 0.0);
}

int QyBandSystem::Solve(std::vector<double>& solution) {
  // Row swaps bring entries up to lower + upper columns right of the
  // diagonal, which the band's width leaves room for.
  const int reach = lower_ + upper_;
  int state = 1;
  for (int i = 0; i < n_; ++i) {
    const int last = std::min(n_ - 1, i + lower_);
    int pivotRow = i;
    double largest = std::fabs(At(i, i));
    for (int j = i + 1; j <= last; ++j) {
      if (std::fabs(At(j, i)) > largest) {
        largest = std::fabs(At(j, i));
        pivotRow = j;
      }
    }
    if (!(largest > 0)) return -1;
    const int right = std::min(n_ - 1, i + reach);
    if (pivotRow != i) {
      for (int k = i; k <= right; ++k) std::swap(At(i, k), At(pivotRow, k));
      std::swap(rhs_[static_cast<size_t>(i)], rhs_[static_cast<size_t>(pivotRow)]);
    }
    const double pivot = At(i, i);
    if (std::fabs(pivot) < 1e-12) state = 0;
    for (int j = i + 1; j <= last; ++j) {
      const double factor = At(j, i) / pivot;
      if (factor == 0) continue;
      for (int k = i; k <= right; ++k) At(j, k) -= factor * At(i, k);
      rhs_[static_cast<size_t>(j)] -= factor * rhs_[static_cast<size_t>(i)];
    }
  }
  solution.assign(static_cast<size_t>(n_), 0.0);
  for (int i = n_ - 1; i >= 0; --i) {
    double sum = rhs_[static_cast<size_t>(i)];
    const int right = std::min(n_ - 1, i + reach);
    for (int k = i + 1; k <= right; ++k) sum -= At(i, k) * solution[static_cast<size_t>(k)];
    solution[static_cast<size_t>(i)] = sum / At(i, i);
  }
  return state;
}
