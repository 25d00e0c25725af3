/*
 * Sorts points into a uniform grid and answers rectangle, polygon and nearness queries from it.
 * Build counts the points per cell, turns the counts into offsets and fills parallel arrays, so
 * that the points of a cell form one contiguous run. The queries get from RangeOf the cells under
 * the figure's bounding box and walk them row by row. They depend on Column and Row mapping
 * coordinates just as they did during Build, whose next call replaces the whole contents.
 */
#include "mapview/survey_point_index.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "geometry/qy_segment_relations.h"
#include "layers/orv_layer.h"

namespace {

// About this many points share a cell on average.
constexpr double kPointsPerCell = 2.0;
// Cells along one side at most, so that a few points far apart do not make
// a huge empty grid.
constexpr int kMaxCellsPerSide = 4096;

}  // namespace

SurveyPointIndex SurveyPointIndex::FromLayer(const OrvLayer& layer) {
  std::vector<IndexedPoint> points;
  const int count = layer.GetCount(kOrvKindPoint, 1);
  points.reserve(static_cast<size_t>(std::max(count, 0)));
  for (int n = 1; n <= count; ++n) {
    const OrvPointRecord* point = layer.GetPoint(n, 0);
    // Skipped records leave gaps: the index keeps the layer's own number n, not the position in
    // the list.
    if (point == nullptr || !point->Valid) continue;
    points.push_back({point->P[0], point->P[1], n});
  }
  return SurveyPointIndex(points);
}

void SurveyPointIndex::Build(const std::vector<IndexedPoint>& points) {
  cellStart_.clear();
  xs_.clear(), ys_.clear(), numbers_.clear();
  cols_ = rows_ = 0;
  // Leaves an index without cells. RangeOf checks for this before calling Column or Row, whose
  // clamp needs at least one cell.
  if (points.empty()) return;
  double maxX = points[0].x, maxY = points[0].y;
  minX_ = maxX, minY_ = maxY;
  for (const IndexedPoint& p : points) {
    minX_ = std::min(minX_, p.x), maxX = std::max(maxX, p.x);
    minY_ = std::min(minY_, p.y), maxY = std::max(maxY, p.y);
  }
  // The lower bound keeps the cell side above zero when all points share an x or a y.
  const double w = std::max(maxX - minX_, 1e-9), h = std::max(maxY - minY_, 1e-9);
  const double cells = std::max(1.0, static_cast<double>(points.size()) / kPointsPerCell);
  // Square cells are sized from the wanted count: 800 points over 200 x 50 want 400 cells, so the
  // side is sqrt(10000 / 400) = 5, giving 41 columns and 11 rows.
  const double side = std::sqrt(w * h / cells);
  cols_ = std::clamp(static_cast<int>(w / side) + 1, 1, kMaxCellsPerSide);
  rows_ = std::clamp(static_cast<int>(h / side) + 1, 1, kMaxCellsPerSide);
  // A cell more than the extent needs, so the largest coordinate falls in.
  cellW_ = w / cols_ * (1 + 1e-12) + 1e-300;
  cellH_ = h / rows_ * (1 + 1e-12) + 1e-300;

  const size_t cellCount = static_cast<size_t>(cols_) * rows_;
  std::vector<uint32_t> cellOf(points.size());
  cellStart_.assign(cellCount + 1, 0);
  for (size_t i = 0; i < points.size(); ++i) {
    const uint32_t cell = static_cast<uint32_t>(Row(points[i].y)) * cols_ + Column(points[i].x);
    cellOf[i] = cell;
    // Counting one place ahead lets the running sum below leave each cell's start at its own
    // index: counts 2, 0, 3 become the offsets 0, 2, 2, 5.
    ++cellStart_[cell + 1];
  }
  for (size_t c = 0; c < cellCount; ++c) cellStart_[c + 1] += cellStart_[c];
  // A moving copy of the starts: each point takes the next slot of its cell, while cellStart_
  // itself stays intact for the queries.
  std::vector<uint32_t> fill(cellStart_.begin(), cellStart_.end() - 1);
  xs_.resize(points.size()), ys_.resize(points.size()), numbers_.resize(points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    const uint32_t slot = fill[cellOf[i]]++;
    xs_[slot] = points[i].x, ys_[slot] = points[i].y, numbers_[slot] = points[i].number;
  }
}

int SurveyPointIndex::Column(double x) const {
  // A coordinate outside the grid is given the nearest edge column, so a caller cannot tell from
  // the result that it lay outside.
  return std::clamp(static_cast<int>(std::floor((x - minX_) / cellW_)), 0, cols_ - 1);
}

int SurveyPointIndex::Row(double y) const {
  return std::clamp(static_cast<int>(std::floor((y - minY_) / cellH_)), 0, rows_ - 1);
}

SurveyPointIndex::CellRange SurveyPointIndex::RangeOf(double x1, double y1, double x2, double y2) const {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // A figure that misses the grid must be caught here, since clamping would turn it into edge
  // cells. One that overlaps it partly is cut to the grid.
  if (numbers_.empty() || x2 < minX_ || y2 < minY_ || x1 > minX_ + cols_ * cellW_ || y1 > minY_ + rows_ * cellH_)
    return {0, -1, 0, -1};
  return {Column(x1), Column(x2), Row(y1), Row(y2)};
}

void SurveyPointIndex::AppendCell(int cell, std::vector<int>& out) const {
  out.insert(out.end(), numbers_.begin() + cellStart_[cell], numbers_.begin() + cellStart_[cell + 1]);
}

void SurveyPointIndex::InRect(double x1, double y1, double x2, double y2, std::vector<int>& out) const {
  // RangeOf orders only its own copies, and the point test below needs ordered corners too.
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const CellRange range = RangeOf(x1, y1, x2, y2);
  for (int r = range.r0; r <= range.r1; ++r) {
    for (int c = range.c0; c <= range.c1; ++c) {
      const int cell = r * cols_ + c;
      // Cells strictly between the edge cells lie wholly inside.
      if (c > range.c0 && c < range.c1 && r > range.r0 && r < range.r1) {
        AppendCell(cell, out);
        continue;
      }
      for (uint32_t i = cellStart_[cell]; i < cellStart_[cell + 1]; ++i)
        if (xs_[i] >= x1 && xs_[i] <= x2 && ys_[i] >= y1 && ys_[i] <= y2) out.push_back(numbers_[i]);
    }
  }
}

void SurveyPointIndex::InPolygon(const std::vector<_FPOINT>& ring, std::vector<int>& out) const {
  if (ring.size() < 3 || numbers_.empty()) return;
  double x1 = ring[0].x, x2 = x1, y1 = ring[0].y, y2 = y1;
  for (const _FPOINT& p : ring) {
    x1 = std::min(x1, p.x), x2 = std::max(x2, p.x);
    y1 = std::min(y1, p.y), y2 = std::max(y2, p.y);
  }
  const CellRange range = RangeOf(x1, y1, x2, y2);
  if (range.c0 > range.c1 || range.r0 > range.r1) return;
  const int width = range.c1 - range.c0 + 1, height = range.r1 - range.r0 + 1;
  // The cells an edge passes through: column by column, the rows the
  // segment spans within the column's slab.
  std::vector<uint8_t> edge(static_cast<size_t>(width) * height, 0);
  // Rows are widened by a hair so that rounding never misses a cell.
  const double hair = cellH_ * 1e-6;
  // Marks the cells of one column between two heights, cut to the range because the edge table
  // covers nothing else.
  auto mark = [&](int c, double ya, double yb) {
    if (ya > yb) std::swap(ya, yb);
    int ra = Row(ya - hair), rb = Row(yb + hair);
    ra = std::max(ra, range.r0), rb = std::min(rb, range.r1);
    for (int r = ra; r <= rb; ++r) edge[static_cast<size_t>(r - range.r0) * width + (c - range.c0)] = 1;
  };
  for (size_t i = 0; i < ring.size(); ++i) {
    const _FPOINT& a = ring[i];
    // The wrap-around closes an open ring. A ring that is already closed gets a zero-length edge
    // here, which only marks cells at that corner.
    const _FPOINT& b = ring[(i + 1) % ring.size()];
    const int ca = std::clamp(Column(a.x), range.c0, range.c1), cb = std::clamp(Column(b.x), range.c0, range.c1);
    if (ca == cb) {
      // Both ends may share a column only because of the clamp. Marking too many cells does no
      // harm: their points are just tested one by one.
      mark(ca, a.y, b.y);
      continue;
    }
    const int step = ca < cb ? 1 : -1;
    for (int c = ca;; c += step) {
      // The segment's part within this column.
      const double sx1 = std::max(std::min(a.x, b.x), CellX(c)), sx2 = std::min(std::max(a.x, b.x), CellX(c + 1));
      // The columns differ, so a.x and b.x do too and the division is defined. With columns 5 wide
      // from 0, the segment (0, 0) to (10, 20) has t from 0 to 0.5 in the first, thus heights 0 to
      // 10.
      const double t1 = (sx1 - a.x) / (b.x - a.x), t2 = (sx2 - a.x) / (b.x - a.x);
      mark(c, a.y + t1 * (b.y - a.y), a.y + t2 * (b.y - a.y));
      if (c == cb) break;
    }
  }
  for (int r = range.r0; r <= range.r1; ++r) {
    // Between edge cells, a run of cells is wholly inside or wholly outside:
    // its first cell's centre tells.
    int runInside = -1;
    for (int c = range.c0; c <= range.c1; ++c) {
      const int cell = r * cols_ + c;
      if (edge[static_cast<size_t>(r - range.r0) * width + (c - range.c0)]) {
        // The outline passes through this cell, so the next unmarked cell may lie on its other
        // side and has to be tested afresh.
        runInside = -1;
        for (uint32_t i = cellStart_[cell]; i < cellStart_[cell + 1]; ++i)
          if (QyPointInRing(_FPOINT(xs_[i], ys_[i]), ring) > 0) out.push_back(numbers_[i]);
        continue;
      }
      if (runInside < 0) runInside = QyPointInRing(_FPOINT(CellX(c) + cellW_ / 2, CellY(r) + cellH_ / 2), ring) > 0 ? 1 : 0;
      if (runInside) AppendCell(cell, out);
    }
  }
}

std::vector<int> SurveyPointIndex::Near(const _FPOINT& at, double halfX, double halfY) const {
  std::vector<std::pair<double, int>> hits;
  // Half sizes of zero or less give no hits, which also keeps the divisions below defined.
  if (halfX > 0 && halfY > 0) {
    const CellRange range = RangeOf(at.x - halfX, at.y - halfY, at.x + halfX, at.y + halfY);
    for (int r = range.r0; r <= range.r1; ++r)
      for (int c = range.c0; c <= range.c1; ++c) {
        const int cell = r * cols_ + c;
        for (uint32_t i = cellStart_[cell]; i < cellStart_[cell + 1]; ++i) {
          // Offsets are measured in half sizes, so the ellipse's edge lies at 1. With half sizes
          // 10 and 5, an offset of (6, 3) gives 0.36 + 0.36 = 0.72, a hit; (8, 4) gives 1.28 and
          // is left out.
          const double dx = (xs_[i] - at.x) / halfX, dy = (ys_[i] - at.y) / halfY;
          const double distance = dx * dx + dy * dy;
          if (distance <= 1) hits.push_back({distance, numbers_[i]});
        }
      }
  }
  // Pairs compare by distance first, then by point number, which settles ties.
  std::sort(hits.begin(), hits.end());
  std::vector<int> points;
  points.reserve(hits.size());
  for (const auto& hit : hits) points.push_back(hit.second);
  return points;
}
