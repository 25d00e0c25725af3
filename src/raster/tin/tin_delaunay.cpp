// The triangulation kernel of the TIN builder: Delaunay triangles found by
// edge expansion over the point grid. A first triangle is seeded on an edge
// of the convex hull; then every open edge (one with a triangle on one side
// only, not on the hull) is expanded by the point on its open side whose
// circle through the edge's ends holds no other point. Candidates are looked
// up in the grid cells in rings around the edge's midpoint, until the rings
// cover the part of the best circle that lies on the open side. The tests
// are exact, and ties among co-circular points are broken consistently by
// the in-circle predicate, so no triangle overlaps another.
//
// The triangles go into the sorted triangle table as one set, which then
// passes through a vector layer and back: the points that no triangle uses
// go, the others keeping their order.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_set>
#include <vector>

#include "layers/orv_layer.h"
#include "raster/tin/orv_tin.h"
#include "raster/tin/tin_grid.h"
#include "raster/tin/tin_predicates.h"

bool TinPointGrid::CellOf(double x, double y, int32_t* i, int32_t* j) const {
  const double u = (x - x0) / dx;
  const double v = (y - y0) / dy;
  // Kept inside the grid while still doubles (not a number counts as below
  // it): a point far off, or one that is no number, must not overflow the
  // casts.
  auto cell = [](double at, int64_t cells) -> int64_t {
    if (!(at >= 0)) return 0;
    if (at >= static_cast<double>(cells)) return cells - 1;
    return std::min<int64_t>(static_cast<int64_t>(std::round(at)), cells - 1);
  };
  const int64_t ci = cell(u, nx), cj = cell(v, ny);
  *i = static_cast<int32_t>(ci);
  *j = static_cast<int32_t>(cj);
  return u >= 0 && u < nx && v >= 0 && v < ny;
}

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
  grid->dx = grid->nx > 1 ? grid->width / (grid->nx - 1) : inf;
  grid->dy = grid->ny > 1 ? grid->height / (grid->ny - 1) : inf;
  const size_t cells = static_cast<size_t>(grid->nx) * static_cast<size_t>(grid->ny);
  try {
    grid->start.assign(cells + 1, 0);
    grid->items.resize(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    m_error |= kTinErrMemory;
    return 0;
  }
  std::vector<int32_t> cellOf(static_cast<size_t>(n) + 1);
  for (int k = 1; k <= n; ++k) {
    int32_t i, j;
    if (!grid->CellOf(m_points[k].x, m_points[k].y, &i, &j)) {
      m_error |= kTinErrDegenerate;
      return 0;
    }
    cellOf[static_cast<size_t>(k)] = i + j * grid->nx;
    ++grid->start[static_cast<size_t>(cellOf[static_cast<size_t>(k)]) + 1];
  }
  for (size_t c = 0; c < cells; ++c) grid->start[c + 1] += grid->start[c];
  std::vector<int32_t> fill(grid->start.begin(), grid->start.end() - 1);
  for (int k = 1; k <= n; ++k) grid->items[static_cast<size_t>(fill[static_cast<size_t>(cellOf[static_cast<size_t>(k)])]++)] = k;
  m_grid = grid.release();
  return 1;
}

namespace {

// The orientation sign, decided in floating point where its error bound
// allows and exactly otherwise.
inline int Orient(const _FPOINT& a, const _FPOINT& b, const _FPOINT& c) {
  const double left = (a.x - c.x) * (b.y - c.y);
  const double right = (a.y - c.y) * (b.x - c.x);
  const double det = left - right;
  const double bound = 3.3306690738754716e-16 * (std::fabs(left) + std::fabs(right));
  if (det > bound) return 1;
  if (-det > bound) return -1;
  return TinOrient(a, b, c);
}

// A set of directed edges (u, v), u and v point numbers from 1, by open
// addressing on the 64-bit key u << 32 | v.
class HalfEdgeSet {
 public:
  explicit HalfEdgeSet(size_t expected) {
    size_t size = 1024;
    while (size < expected + expected / 2) size <<= 1;
    keys_.assign(size, 0);
    mask_ = size - 1;
  }
  static uint64_t Key(int32_t u, int32_t v) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(u)) << 32) | static_cast<uint32_t>(v);
  }
  bool Contains(uint64_t key) const {
    for (size_t at = Slot(key);; at = (at + 1) & mask_) {
      if (keys_[at] == key) return true;
      if (keys_[at] == 0) return false;
    }
  }
  // False when the key was there already.
  bool Insert(uint64_t key) {
    if ((count_ + 1) * 10 > keys_.size() * 7) Grow();
    for (size_t at = Slot(key);; at = (at + 1) & mask_) {
      if (keys_[at] == key) return false;
      if (keys_[at] == 0) {
        keys_[at] = key;
        ++count_;
        return true;
      }
    }
  }

 private:
  size_t Slot(uint64_t key) const { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 20) & mask_; }
  void Grow() {
    std::vector<uint64_t> old;
    old.swap(keys_);
    keys_.assign(old.size() * 2, 0);
    mask_ = keys_.size() - 1;
    count_ = 0;
    for (uint64_t key : old)
      if (key != 0) Insert(key);
  }
  std::vector<uint64_t> keys_;
  size_t mask_ = 0;
  size_t count_ = 0;
};

class EdgeExpansion {
 public:
  EdgeExpansion(const _FPOINT* points, int n, const TinPointGrid& grid)
      : p_(points), n_(n), grid_(grid), edges_(static_cast<size_t>(n) * 6 + 16) {}

  // The triangles as counter-clockwise triples; false when the points span
  // no triangle. tick is called with the triangle count after every
  // triangle (the builder's progress masks the count, so that it reports
  // now and then) and answers false to stop.
  template <class Tick>
  bool Run(std::vector<int32_t>& out, Tick tick) {
    std::vector<int32_t> hull;
    if (!ConvexHull(hull)) return false;
    const size_t h = hull.size();
    for (size_t k = 0; k < h; ++k) hull_.insert(HalfEdgeSet::Key(hull[k], hull[(k + 1) % h]));
    // Seed: the triangle inside the first hull edge.
    const int32_t a = hull[0], b = hull[1];
    const int32_t c = FindThird(b, a);
    if (c == 0) return false;
    AddTriangle(a, b, c, out);
    while (!open_.empty()) {
      const uint64_t key = open_.back();
      open_.pop_back();
      const int32_t u = static_cast<int32_t>(key >> 32), v = static_cast<int32_t>(key & 0xFFFFFFFFu);
      if (edges_.Contains(HalfEdgeSet::Key(v, u))) continue;
      const int32_t w = FindThird(u, v);
      if (w == 0) continue;
      AddTriangle(v, u, w, out);
      if (!tick(static_cast<int>(out.size() / 3))) return false;
    }
    return true;
  }

 private:
  // The convex hull counter-clockwise, collinear points on its sides kept;
  // false when every point lies on one line.
  bool ConvexHull(std::vector<int32_t>& hull) {
    std::vector<int32_t> order;
    order.reserve(static_cast<size_t>(n_));
    for (int k = 1; k <= n_; ++k) order.push_back(k);
    std::sort(order.begin(), order.end(), [&](int32_t s, int32_t t) {
      return p_[s].x != p_[t].x ? p_[s].x < p_[t].x : p_[s].y < p_[t].y;
    });
    // Exact duplicates in x and y take no part.
    order.erase(std::unique(order.begin(), order.end(),
                            [&](int32_t s, int32_t t) { return p_[s].x == p_[t].x && p_[s].y == p_[t].y; }),
                order.end());
    if (order.size() < 3) return false;
    bool flat = true;
    for (size_t k = 2; k < order.size() && flat; ++k) flat = TinOrient(p_[order[0]], p_[order[1]], p_[order[k]]) == 0;
    if (flat) return false;
    std::vector<int32_t> lower, upper;
    for (int32_t k : order) {
      while (lower.size() >= 2 && TinOrient(p_[lower[lower.size() - 2]], p_[lower.back()], p_[k]) < 0) lower.pop_back();
      lower.push_back(k);
    }
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
      while (upper.size() >= 2 && TinOrient(p_[upper[upper.size() - 2]], p_[upper.back()], p_[*it]) < 0)
        upper.pop_back();
      upper.push_back(*it);
    }
    hull.assign(lower.begin(), lower.end() - 1);
    hull.insert(hull.end(), upper.begin(), upper.end() - 1);
    return hull.size() >= 3;
  }

  void AddTriangle(int32_t a, int32_t b, int32_t c, std::vector<int32_t>& out) {
    const uint64_t sides[3] = {HalfEdgeSet::Key(a, b), HalfEdgeSet::Key(b, c), HalfEdgeSet::Key(c, a)};
    for (uint64_t key : sides)
      if (edges_.Contains(key)) return;  // would overlap a triangle already made
    out.push_back(a);
    out.push_back(b);
    out.push_back(c);
    for (uint64_t key : sides) edges_.Insert(key);
    for (uint64_t key : sides) {
      const int32_t u = static_cast<int32_t>(key >> 32), v = static_cast<int32_t>(key & 0xFFFFFFFFu);
      if (edges_.Contains(HalfEdgeSet::Key(v, u)) || hull_.count(key) != 0) continue;
      open_.push_back(key);
    }
  }

  // The point to the right of u -> v whose circle with u and v holds no
  // other point on that side; 0 when there is none.
  int32_t FindThird(int32_t u, int32_t v) {
    const _FPOINT& a = p_[u];
    const _FPOINT& b = p_[v];
    int32_t ci, cj;
    grid_.CellOf((a.x + b.x) / 2, (a.y + b.y) / 2, &ci, &cj);
    int32_t best = 0;
    // The grid cells that the best circle's open side covers, and the same
    // widened by a cell: the circles through a and b are nested on that
    // side, so a cell outside the widened range cannot hold a better point
    // once a best is known (the cell is a margin for rounding).
    int32_t bi1 = 0, bi2 = 0, bj1 = 0, bj2 = 0;
    int32_t si1 = 0, si2 = grid_.nx - 1, sj1 = 0, sj2 = grid_.ny - 1;
    auto visit = [&](int32_t i, int32_t j) {
      if (i < si1 || j < sj1 || i > si2 || j > sj2) return;
      const int32_t count = grid_.CellCount(i, j);
      if (count == 0 || CellLeftOf(a, b, i, j)) return;
      const int32_t* items = grid_.CellItems(i, j);
      for (int32_t e = 0; e < count; ++e) {
        const int32_t d = items[e];
        if (d == u || d == v) continue;
        if (Orient(a, b, p_[d]) >= 0) continue;
        if (best == 0 || TinInCircle(b, a, p_[best], p_[d], v, u, best, d) > 0) {
          best = d;
          CapCells(a, b, p_[best], &bi1, &bi2, &bj1, &bj2);
          // No point lies outside the grid.
          bi1 = std::max(bi1, 0), bj1 = std::max(bj1, 0);
          bi2 = std::min(bi2, grid_.nx - 1), bj2 = std::min(bj2, grid_.ny - 1);
          si1 = std::max(bi1 - 1, 0), sj1 = std::max(bj1 - 1, 0);
          si2 = std::min(bi2 + 1, grid_.nx - 1), sj2 = std::min(bj2 + 1, grid_.ny - 1);
        }
      }
    };
    // Rings of cells about the midpoint's cell, each only where it meets the
    // widened range.
    for (int32_t k = 0;; ++k) {
      const int32_t i1 = ci - k, i2 = ci + k, j1 = cj - k, j2 = cj + k;
      const int32_t jlo = std::max(j1, sj1), jhi = std::min(j2, sj2);
      for (int32_t j = jlo; j <= jhi; ++j) {
        if (j == j1 || j == j2) {
          const int32_t ilo = std::max(i1, si1), ihi = std::min(i2, si2);
          for (int32_t i = ilo; i <= ihi; ++i) visit(i, j);
        } else {
          visit(i1, j);
          if (i2 != i1) visit(i2, j);
        }
      }
      const bool all = i1 <= 0 && j1 <= 0 && i2 >= grid_.nx - 1 && j2 >= grid_.ny - 1;
      if (all) break;
      if (best != 0 && i1 <= bi1 && i2 >= bi2 && j1 <= bj1 && j2 >= bj2) break;
    }
    return best;
  }

  // True when the whole cell (i, j), widened by a hundredth of a cell, lies
  // strictly to the left of a -> b, so that none of its points can be taken.
  bool CellLeftOf(const _FPOINT& a, const _FPOINT& b, int32_t i, int32_t j) const {
    if (grid_.nx == 1 || grid_.ny == 1) return false;
    const double x0 = grid_.x0 + (i - 0.51) * grid_.dx, x1 = grid_.x0 + (i + 0.51) * grid_.dx;
    const double y0 = grid_.y0 + (j - 0.51) * grid_.dy, y1 = grid_.y0 + (j + 0.51) * grid_.dy;
    const double bx = b.x - a.x, by = b.y - a.y;
    const double margin = 1e-9 * (std::fabs(bx) + std::fabs(by)) * (grid_.dx + grid_.dy + std::fabs(a.x) + std::fabs(a.y));
    const double corners[4][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
    for (const auto& c : corners)
      if (bx * (c[1] - a.y) - by * (c[0] - a.x) <= margin) return false;
    return true;
  }

  // The cell ranges covering the part of the circle
  // through a, b, c that lies to the right of a -> b.
  void CapCells(const _FPOINT& a, const _FPOINT& b, const _FPOINT& c, int32_t* i1, int32_t* i2, int32_t* j1,
                int32_t* j2) const {
    const double bx = b.x - a.x, by = b.y - a.y, cx = c.x - a.x, cy = c.y - a.y;
    const double d = 2 * (bx * cy - by * cx);
    double xmin = std::min(a.x, b.x), xmax = std::max(a.x, b.x);
    double ymin = std::min(a.y, b.y), ymax = std::max(a.y, b.y);
    auto widen = [&](double x, double y) {
      xmin = std::min(xmin, x), xmax = std::max(xmax, x);
      ymin = std::min(ymin, y), ymax = std::max(ymax, y);
    };
    widen(c.x, c.y);
    if (d != 0) {
      const double b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
      const double ox = a.x + (cy * b2 - by * c2) / d, oy = a.y + (bx * c2 - cx * b2) / d;
      const double r = std::hypot(ox - a.x, oy - a.y) * (1 + 1e-9) + 1e-12 * (std::fabs(ox) + std::fabs(oy));
      const double extremes[4][2] = {{ox - r, oy}, {ox + r, oy}, {ox, oy - r}, {ox, oy + r}};
      const double scale = std::fabs(bx) + std::fabs(by);
      for (const auto& e : extremes) {
        // Right of a -> b, or close enough to the line to matter.
        const double side = bx * (e[1] - a.y) - by * (e[0] - a.x);
        if (side <= 1e-9 * scale * (scale + r)) widen(e[0], e[1]);
      }
    } else {
      xmin = ymin = -std::numeric_limits<double>::infinity();
      xmax = ymax = std::numeric_limits<double>::infinity();
    }
    auto cell = [](double value, double origin, double size, int32_t count) {
      const double u = (value - origin) / size;
      if (!(u > -1e9)) return int32_t{-1};
      if (!(u < 1e9)) return count;
      return static_cast<int32_t>(std::round(u));
    };
    // Cells are taken by rounding, which keeps order: the points of the box
    // lie in the cells of its corners and between.
    *i1 = cell(xmin, grid_.x0, grid_.dx, grid_.nx);
    *i2 = cell(xmax, grid_.x0, grid_.dx, grid_.nx);
    *j1 = cell(ymin, grid_.y0, grid_.dy, grid_.ny);
    *j2 = cell(ymax, grid_.y0, grid_.dy, grid_.ny);
  }

  const _FPOINT* p_;
  int n_;
  const TinPointGrid& grid_;
  HalfEdgeSet edges_;
  std::unordered_set<uint64_t> hull_;
  std::vector<uint64_t> open_;
};

}  // namespace

int OrvTin::TriangulateByEdgeExpansion() {
  if (m_grid == nullptr && !BuildPointGrid()) return 0;
  std::vector<int32_t> triples;
  try {
    triples.reserve(static_cast<size_t>(m_pointCount) * 6);
    EdgeExpansion expansion(m_points, m_pointCount, *m_grid);
    bool cancelled = false;
    const bool spanned = expansion.Run(triples, [&](int count) {
      if (ReportProgress(count)) return true;
      cancelled = true;
      return false;
    });
    if (cancelled) return 0;
    if (!spanned) triples.clear();
  } catch (const std::bad_alloc&) {
    m_error |= kTinErrMemory;
    return 0;
  }
  return LoadTriangleSet(triples.data(), static_cast<int>(triples.size() / 3));
}

int OrvTin::Triangulate() {
  if (!TriangulateByEdgeExpansion()) return 0;
  if (m_triangleCount == 0) {
    ReleaseData(15);
    m_error |= kTinErrDegenerate;
    return 0;
  }
  // The layer pass: through a topological vector layer and back, which
  // admits only a clean triangle set; a set that fails its checks stays.
  std::unique_ptr<OrvLayer> layer(ToLayer(nullptr));
  if (layer == nullptr) {
    ReleaseData(15);
    return 0;
  }
  FromLayer(layer.get(), nullptr, nullptr);
  return 1;
}
