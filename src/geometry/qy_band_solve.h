// A square linear system whose non-zero entries lie in a band about the
// diagonal, solved by Gaussian elimination with partial pivoting in time and
// memory linear in the size. The pivots are those Gauss-Jordan elimination
// with partial pivoting takes, so both report the same systems as singular.
#pragma once
#include <cstddef>
#include <vector>

class QyBandSystem {
 public:
  // n unknowns; row i holds columns i - lower ... i + upper.
  QyBandSystem(int n, int lower, int upper);
  void Clear();
  // The entry at (row, column) within the band (pivoting fill included).
  double& At(int row, int column) { return band_[Index(row, column)]; }
  double& Rhs(int row) { return rhs_[static_cast<std::size_t>(row)]; }
  // 1 and the solution; 0 and the solution when a pivot was below 1e-12 in
  // magnitude; -1 when a pivot column is all zero (no solution).
  int Solve(std::vector<double>& solution);

 private:
  std::size_t Index(int row, int column) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(column - row + lower_);
  }
  int n_, lower_, upper_, width_;
  std::vector<double> band_, rhs_;
};
