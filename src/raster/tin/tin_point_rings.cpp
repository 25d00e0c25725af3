// Rings of grid points about a centre, each sorted nearest first.
#include "raster/tin/tin_point_rings.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/qy_hypot.h"
#include "raster/tin/tin_edge_shadow.h"
#include "raster/tin/tin_grid.h"

TinPointRings::TinPointRings(const TinPointGrid& grid, double x, double y, double first)
    : m_grid(grid), m_x(x), m_y(y), m_radius(first) {
  const double fx = std::max(std::fabs(x - grid.x0), std::fabs(grid.x0 + grid.width - x));
  const double fy = std::max(std::fabs(y - grid.y0), std::fabs(grid.y0 + grid.height - y));
  m_farthest2 = fx * fx + fy * fy;
  if (!(m_radius > 0)) m_radius = 1;
}

void TinPointRings::KeepSide(const _FPOINT& a, const _FPOINT& b, int side) {
  m_sided = true;
  m_ax = a.x, m_ay = a.y, m_ex = b.x - a.x, m_ey = b.y - a.y;
  m_side = side;
}

bool TinPointRings::Next(std::vector<TinCandidate>& out) {
  out.clear();
  if (m_done) return false;
  const double inner2 = m_outer2;
  double outer2 = m_radius * m_radius;
  // The ring that reaches past every corner of the grid's box is the last
  // and takes every point left, however far (rounding included).
  const bool last = !(outer2 <= m_farthest2) || !std::isfinite(outer2);
  if (last) outer2 = std::numeric_limits<double>::infinity();
  const TinPointGrid& grid = m_grid;
  int32_t i1 = 0, j1 = 0, i2 = grid.nx - 1, j2 = grid.ny - 1;
  if (!last) {
    grid.CellOf(m_x - m_radius, m_y - m_radius, &i1, &j1);
    grid.CellOf(m_x + m_radius, m_y + m_radius, &i2, &j2);
  }
  // A cell lying wholly within the inner radius gave all its points to an
  // earlier ring. Its box is taken a little wide, and within the grid's.
  const double slackX = std::isfinite(grid.dx) ? grid.dx * 1e-6 : 0;
  const double slackY = std::isfinite(grid.dy) ? grid.dy * 1e-6 : 0;
  auto far2 = [&](int32_t i, int32_t j) {
    const double xl = std::max(grid.x0, grid.x0 + (i - 0.5) * grid.dx - slackX);
    const double xh = std::min(grid.x0 + grid.width, grid.x0 + (i + 0.5) * grid.dx + slackX);
    const double yl = std::max(grid.y0, grid.y0 + (j - 0.5) * grid.dy - slackY);
    const double yh = std::min(grid.y0 + grid.height, grid.y0 + (j + 0.5) * grid.dy + slackY);
    const double fx = std::max(std::fabs(m_x - xl), std::fabs(xh - m_x));
    const double fy = std::max(std::fabs(m_y - yl), std::fabs(yh - m_y));
    return fx * fx + fy * fy;
  };
  // Whether every corner of a cell's box lies clearly on the side not kept
  // (by more than rounding could move the orientation's sign).
  auto WhollyAcross = [&](int32_t i, int32_t j) {
    const double xl = std::max(grid.x0, grid.x0 + (i - 0.5) * grid.dx - slackX);
    const double xh = std::min(grid.x0 + grid.width, grid.x0 + (i + 0.5) * grid.dx + slackX);
    const double yl = std::max(grid.y0, grid.y0 + (j - 0.5) * grid.dy - slackY);
    const double yh = std::min(grid.y0 + grid.height, grid.y0 + (j + 0.5) * grid.dy + slackY);
    const double scale = QyHypot(m_ex, m_ey) *
                         (std::fabs(xl - m_ax) + std::fabs(xh - m_ax) + std::fabs(yl - m_ay) + std::fabs(yh - m_ay));
    for (const double x : {xl, xh})
      for (const double y : {yl, yh}) {
        // The orientation of (a, b, corner): positive counter-clockwise.
        const double turn = m_ex * (y - m_ay) - m_ey * (x - m_ax);
        if (!(turn * m_side < -1e-9 * scale)) return false;
      }
    return true;
  };
  // Row by row, in the order the grid keeps its cells and their points'
  // coordinates; the ring is sorted whole afterwards, so the order taken
  // does not matter.
  const int32_t* const items = grid.items.data();
  const double* const xy = grid.xy.data();
  for (int32_t j = j1; j <= j2; ++j)
    for (int32_t i = i1; i <= i2; ++i) {
      int32_t first, end;
      grid.RowRun(i, i, j, &first, &end);
      if (first == end) continue;
      if (inner2 > 0 && far2(i, j) < inner2 * (1 - 1e-12)) continue;
      if (m_sided && WhollyAcross(i, j)) continue;
      for (int32_t e = first; e < end; ++e) {
        const double x = xy[2 * e], y = xy[2 * e + 1];
        const double dx = x - m_x, dy = y - m_y, d2 = dx * dx + dy * dy;
        if (d2 >= inner2 && (last || d2 < outer2) && (m_filter == nullptr || m_filter->Keep(items[e], x, y)))
          out.push_back({items[e], d2});
      }
    }
  std::sort(out.begin(), out.end(), [](const TinCandidate& u, const TinCandidate& v) {
    return u.distance2 != v.distance2 ? u.distance2 < v.distance2 : u.point < v.point;
  });
  m_outer2 = outer2;
  m_radius *= 2;
  m_done = last;
  return true;
}
