// The point grid of a TIN build: the grid over the TIN's points with every
// cell's point numbers in increasing order.
#include "raster/tin/tin_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "foundation/qy_point.h"
#include "raster/tin/orv_tin.h"

// Sorts the points into cells by counting: one pass finds each point's cell and counts it, running
// sums turn the counts into start offsets, and a second pass places numbers and coordinates. The
// old grid is dropped first and the new one is stored only when complete, so any failure leaves no
// grid and sets an error flag.
int OrvTin::BuildPointGrid() {
  delete m_grid;
  m_grid = nullptr;
  const int n = m_pointCount;
  if (n < 3) {
    m_error |= kTinErrDegenerate;
    return 0;
  }
  double xmin = m_points[1].x, xmax = xmin, ymin = m_points[1].y, ymax = ymin;
  for (int k = 2; k <= n; ++k) {
    xmin = std::min(xmin, m_points[k].x);
    xmax = std::max(xmax, m_points[k].x);
    ymin = std::min(ymin, m_points[k].y);
    ymax = std::max(ymax, m_points[k].y);
  }
  xmin -= 10.0, ymin -= 10.0, xmax += 10.0, ymax += 10.0;
  // The margin makes each extent about 20 at least, so equality arises only where coordinates are
  // so large that adding 10 is lost in rounding.
  if (xmin == xmax || ymin == ymax) {
    m_error |= kTinErrDegenerate;
    return 0;
  }
  auto grid = std::make_unique<TinPointGrid>();
  grid->x0 = xmin;
  grid->y0 = ymin;
  grid->width = xmax - xmin;
  grid->height = ymax - ymin;
  if (n <= 100) {
    grid->nx = grid->ny = 1;
  } else {
    // The cell count grows with n: 10000 points in a 1000 by 500 box give s 101, b 103 and ny 52,
    // about two points a cell.
    const int s = static_cast<int>(std::sqrt(static_cast<double>(n)) + 1);
    const int b = (s > 5 ? s : 5) + 2;
    if (grid->width > grid->height) {
      grid->nx = b;
      grid->ny = static_cast<int>(b * grid->height / grid->width + 1);
    } else {
      grid->ny = b;
      grid->nx = static_cast<int>(b * grid->width / grid->height + 1);
    }
  }
  const double inf = std::numeric_limits<double>::infinity();
  // Divided by one less than the count because positions round to the nearest cell, putting the
  // last column at the far side. A single column gets an infinite step, so every finite x maps to
  // 0.
  grid->dx = grid->nx > 1 ? grid->width / (grid->nx - 1) : inf;
  grid->dy = grid->ny > 1 ? grid->height / (grid->ny - 1) : inf;
  const size_t cells = static_cast<size_t>(grid->nx) * static_cast<size_t>(grid->ny);
  std::vector<int32_t> cellOf, fill;
  try {
    grid->start.assign(cells + 1, 0);
    grid->items.resize(static_cast<size_t>(n));
    grid->xy.resize(static_cast<size_t>(n) * 2);
    grid->placeOf.resize(static_cast<size_t>(n) + 1);
    cellOf.resize(static_cast<size_t>(n) + 1);
    fill.resize(cells);
  } catch (const std::bad_alloc&) {
    m_error |= kTinErrMemory;
    return 0;
  }
  for (int k = 1; k <= n; ++k) {
    int32_t i, j;
    if (!grid->CellOf(m_points[k].x, m_points[k].y, &i, &j)) {
      m_error |= kTinErrDegenerate;
      return 0;
    }
    cellOf[static_cast<size_t>(k)] = i + j * grid->nx;
    grid->placeOf[static_cast<size_t>(k)] = {i, j};
    // Counted one slot ahead, so the sums below leave each cell's start in its own slot: counts 2,
    // 0, 3 become 0, 2, 2, 5.
    ++grid->start[static_cast<size_t>(cellOf[static_cast<size_t>(k)]) + 1];
  }
  for (size_t c = 0; c < cells; ++c) grid->start[c + 1] += grid->start[c];
  std::copy(grid->start.begin(), grid->start.end() - 1, fill.begin());
  // Going through the points in number order is what keeps each cell's list increasing.
  for (int k = 1; k <= n; ++k) {
    const size_t at = static_cast<size_t>(fill[static_cast<size_t>(cellOf[static_cast<size_t>(k)])]++);
    grid->items[at] = k;
    grid->xy[2 * at] = m_points[k].x;
    grid->xy[2 * at + 1] = m_points[k].y;
  }
  for (int e = 1; e <= m_edgeCount; ++e) {
    grid->edgeWidth = std::max(grid->edgeWidth, m_edges[e].box[2] - m_edges[e].box[0]);
    grid->edgeHeight = std::max(grid->edgeHeight, m_edges[e].box[3] - m_edges[e].box[1]);
  }
  m_grid = grid.release();
  return 1;
}
