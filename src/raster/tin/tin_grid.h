// The point grid of a TIN build: nx x ny cells over the points' box widened
// by 10 units, cell (i, j) at index i + j * nx, each listing its points. A
// point belongs to the cell its position rounds to.
#pragma once
#include <cstdint>
#include <vector>

struct _FPOINT;

struct TinPointGrid {
  int32_t nx = 0;
  int32_t ny = 0;
  double dx = 0;
  double dy = 0;
  double x0 = 0;
  double y0 = 0;
  double width = 0;
  double height = 0;
  // The point numbers of each cell in increasing order: cell c holds
  // items[start[c]] .. items[start[c + 1] - 1].
  std::vector<int32_t> start;
  std::vector<int32_t> items;
  // The x and y of each item beside it: items[k]'s at xy[2k], xy[2k + 1].
  // The cells of a row follow one another, so a run of cells along a row is
  // one run of items and coordinates.
  std::vector<double> xy;
  // The widest and the tallest box of the edges made while the grid is
  // kept, so that an edge whose box meets a rectangle is found through the
  // points near it.
  double edgeWidth = 0;
  double edgeHeight = 0;

  // The corners of the points' convex hull (TinHullCorners), found when
  // the kernel first asks for them and kept with the grid, which lives no
  // longer than the points it was made of.
  std::vector<int32_t> hull;

  // The cell of each point, 1..n: its column and row.
  struct Place {
    int32_t i;
    int32_t j;
  };
  std::vector<Place> placeOf;

  // The cell column and row of a point (clamped into the grid); false when
  // the point lies outside it. (Inline: the kernel asks them for every edge
  // and circle.)
  bool CellOf(double x, double y, int32_t* i, int32_t* j) const {
    const double u = (x - x0) / dx;
    const double v = (y - y0) / dy;
    *i = static_cast<int32_t>(CellIndex(u, nx));
    *j = static_cast<int32_t>(CellIndex(v, ny));
    return u >= 0 && u < nx && v >= 0 && v < ny;
  }
  // The row alone of a point at y.
  int32_t RowOf(double y) const { return static_cast<int32_t>(CellIndex((y - y0) / dy, ny)); }
  // The cell of a position `at` cells from the first along an axis of
  // `cells`, kept inside the grid while still doubles (not a number counts
  // as below it): a point far off, or one that is no number, must not
  // overflow the casts.
  static int64_t CellIndex(double at, int64_t cells) {
    if (!(at >= 0)) return 0;
    if (at >= static_cast<double>(cells)) return cells - 1;
    // Rounded half away from zero: the whole part and the exact fraction.
    const int64_t whole = static_cast<int64_t>(at);
    const int64_t rounded = whole + (at - static_cast<double>(whole) >= 0.5);
    return rounded < cells - 1 ? rounded : cells - 1;
  }
  int32_t CellCount(int32_t i, int32_t j) const {
    if (i < 0 || j < 0 || i >= nx || j >= ny) return 0;
    const int32_t c = i + j * nx;
    return start[c + 1] - start[c];
  }
  const int32_t* CellItems(int32_t i, int32_t j) const { return items.data() + start[i + j * nx]; }
  // The items of cells i1..i2 of row j: [*first, *last).
  void RowRun(int32_t i1, int32_t i2, int32_t j, int32_t* first, int32_t* last) const {
    *first = start[i1 + j * nx];
    *last = start[i2 + 1 + j * nx];
  }
};
