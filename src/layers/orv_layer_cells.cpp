// The grid cells of OrvLayer: squares of a regular grid over the layer's
// extent, kept in one list sorted by row, then column, each with the record
// of the same number in the kind-5 table.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "attrdb/orv_db.h"
#include "foundation/qy_progress.h"
#include "layers/orv_layer.h"

// Callers divide by the grid size and by this width and height, so a flat extent must be refused
// here. A null rect merely asks whether there is a usable extent.
int OrvLayer::GetExtentRect(QyDRect* rect) const {
  QyDRect box;
  if (!GetBoundingRect(&box)) return 0;
  // An extent without width or height holds no grid.
  if (!(box.x2 > box.x1) || !(box.y2 > box.y1)) return 0;
  if (rect != nullptr) *rect = box;
  return 1;
}

// The new cell goes to the end of the list, out of order, so SortCells must run before FindCell
// can be relied on. A null cell gets column and row -1, the mark of a deleted one. The answer is
// the new number, or 0 if no room could be reserved.
int OrvLayer::AddCell(const int32_t* cell) {
  if (!ReserveGridCells(1)) return 0;
  const int n = m_gridCount + 1;
  m_gridCount = n;
  // The table must grow with the list, since cell n and attribute record n belong together.
  if (OrvDb* table = m_tables[4]) table->SetRecordCount(n);
  m_gridCells[n].Column = cell ? cell[0] : -1;
  m_gridCells[n].Row = cell ? cell[1] : -1;
  SetModified(1);
  return n;
}

// Needs the order made by SortCells. A missing cell is answered with -1, not 0.
int OrvLayer::FindCell(int column, int row) const {
  if (m_gridCount < 1 || m_gridCells == nullptr || column < 0 || row < 0 || column >= m_gridColumns ||
      row >= m_gridRows)
    return -1;
  // The halving looks at rows only and stops at any cell of the row, or at the last cell tried
  // when the row is absent. The column is then found by stepping from there.
  int low = 1, high = m_gridCount, at = 1;
  while (low <= high) {
    at = low + (high - low) / 2;
    const int stored = m_gridCells[at].Row;
    if (stored == row) break;
    if (stored < row)
      low = at + 1;
    else
      high = at - 1;
  }
  auto isSought = [&](int i) { return m_gridCells[i].Row == row && m_gridCells[i].Column == column; };
  if (isSought(at)) return at;
  const OrvGridCellRecord& reached = m_gridCells[at];
  // If row 5 holds columns 2, 4 and 7 and the search landed on 4, column 7 is sought upwards.
  // Column 3 is sought downwards, and reaching column 2 proves that it is missing.
  const bool later = reached.Row > row || (reached.Row == row && reached.Column > column);
  const int step = later ? -1 : 1;
  for (int i = at + step; i >= 1 && i <= m_gridCount; i += step) {
    if (isSought(i)) return i;
    const OrvGridCellRecord& cell = m_gridCells[i];
    const bool passed = later ? (cell.Row < row || (cell.Row == row && cell.Column < column))
                              : (cell.Row > row || (cell.Row == row && cell.Column > column));
    if (passed) return -1;
  }
  return -1;
}

int OrvLayer::PointToCell(double x, double y, int* column, int* row, const QyDRect& extent) const {
  const double w = extent.x2 - extent.x1;
  const double h = extent.y2 - extent.y1;
  // The small addend keeps a point on a cell border, whose quotient may fall just below a whole
  // number, in the upper cell. With an extent from 0 to 100 and 10 columns, x = 30 gives column 3.
  // Nothing is clamped: x = 100 gives column 10, which FindCell turns away.
  if (column != nullptr) *column = static_cast<int>(std::floor((x - extent.x1) / w * m_gridColumns + 1e-9));
  if (row != nullptr) *row = static_cast<int>(std::floor((y - extent.y1) / h * m_gridRows + 1e-9));
  return 1;
}

int OrvLayer::CellOfPoint(double x, double y, int* column, int* row) const {
  QyDRect extent;
  if (!GetExtentRect(&extent)) return 0;
  return PointToCell(x, y, column, row, extent);
}

int OrvLayer::CellCentre(int column, int row, double* x, double* y, const QyDRect& extent) const {
  const double w = extent.x2 - extent.x1;
  const double h = extent.y2 - extent.y1;
  // With the same 10 columns over 0 to 100, column 3 has its centre at 3.5 x 100 / 10 = 35.
  if (x != nullptr) *x = extent.x1 + (column + 0.5) * w / m_gridColumns;
  if (y != nullptr) *y = extent.y1 + (row + 0.5) * h / m_gridRows;
  return 1;
}

int OrvLayer::CellRect(int column, int row, QyDRect* rect) const {
  QyDRect extent;
  if (!GetExtentRect(&extent) || rect == nullptr) return 0;
  const double w = extent.x2 - extent.x1;
  const double h = extent.y2 - extent.y1;
  // Column 3 spans 30 to 40 in that grid. The right edge of one column and the left edge of the
  // next come from the same expression, so neighbours meet without a gap. The column is not
  // checked against the grid.
  rect->x1 = extent.x1 + column * w / m_gridColumns;
  rect->x2 = extent.x1 + (column + 1) * w / m_gridColumns;
  rect->y1 = extent.y1 + row * h / m_gridRows;
  rect->y2 = extent.y1 + (row + 1) * h / m_gridRows;
  return 1;
}

void OrvLayer::SortCells() {
  const int count = m_gridCount;
  if (count < 2 || m_gridCells == nullptr) return;
  // Order by row, then column; cells with equal keys keep their order.
  std::vector<int> order(static_cast<size_t>(count));
  // After sorting, order[i] is the old number of the cell that moves to place i + 1.
  std::iota(order.begin(), order.end(), 1);
  std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
    const OrvGridCellRecord& p = m_gridCells[a];
    const OrvGridCellRecord& q = m_gridCells[b];
    return p.Row != q.Row ? p.Row < q.Row : p.Column < q.Column;
  });
  // A list already in order is left alone, so neither the modified mark nor the undo history is
  // touched.
  bool moved = false;
  for (int i = 0; i < count && !moved; ++i) moved = order[static_cast<size_t>(i)] != i + 1;
  if (!moved) return;

  std::vector<OrvGridCellRecord> sorted(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) sorted[static_cast<size_t>(i)] = m_gridCells[order[static_cast<size_t>(i)]];
  std::copy(sorted.begin(), sorted.end(), m_gridCells + 1);

  // The attribute records follow their cells, cycle by cycle, through row 0
  // as scratch space; the default row is kept in the special row -10.
  if (OrvDb* table = m_tables[4]) {
    table->CopyRecordWithin(-10, 0, 0);
    std::vector<bool> done(static_cast<size_t>(count) + 1, false);
    for (int start = 1; start <= count; ++start) {
      if (done[static_cast<size_t>(start)] || order[static_cast<size_t>(start - 1)] == start) continue;
      // For the order {3, 1, 2} record 1 is saved in row 0; then 1 takes 3, 3 takes 2, and 2 takes
      // the saved row. Each record is read before it is overwritten.
      table->CopyRecordWithin(0, start, 0);
      int target = start;
      for (;;) {
        done[static_cast<size_t>(target)] = true;
        const int source = order[static_cast<size_t>(target - 1)];
        if (source == start) {
          table->CopyRecordWithin(target, 0, 0);
          break;
        }
        table->CopyRecordWithin(target, source, 0);
        target = source;
      }
    }
    table->CopyRecordWithin(0, -10, 0);
  }
  SetModified(1);
  ClearUndoHistory();
}

// Drops deleted cells and repeated ones and answers how many went. Repeats are noticed only
// between neighbours, so the list should be sorted first. The answer 0 also covers a stop by the
// user and lack of memory.
int OrvLayer::PackCells(QyProgress* progress) {
  const int count = m_gridCount;
  if (count < 1 || m_gridCells == nullptr) return 0;
  const unsigned mask = progress ? progress->GetUpdateMask(static_cast<uint64_t>(count), 0) : 0;
  std::vector<bool> keep(static_cast<size_t>(count) + 1, false);
  int kept = 0;
  // Running backwards keeps the last of a run of equal cells: if 4, 5 and 6 are equal, 6 stays. As
  // SortCells is stable, that is the one that stood last before sorting.
  for (int n = count; n >= 1; --n) {
    // A stop is possible only in this pass, where nothing has been changed yet.
    if (progress != nullptr && (static_cast<unsigned>(n) & mask) == 1 && progress->SetProgress(count - n, count))
      return 0;
    const OrvGridCellRecord& cell = m_gridCells[n];
    if (cell.Column < 0) continue;
    if (n < count && m_gridCells[n + 1].Column == cell.Column && m_gridCells[n + 1].Row == cell.Row) continue;
    keep[static_cast<size_t>(n)] = true;
    ++kept;
  }
  const int removed = count - kept;
  if (removed == 0) return 0;

  // The new array is obtained before any attribute record moves, so a failure leaves list and
  // table matching. Cells count from 1, which takes one of the five extra places.
  auto* cells = static_cast<OrvGridCellRecord*>(std::calloc(static_cast<size_t>(kept) + 5, sizeof(OrvGridCellRecord)));
  if (cells == nullptr) return 0;
  OrvDb* table = m_tables[4];
  int next = 1;
  for (int n = 1; n <= count; ++n) {
    if (!keep[static_cast<size_t>(n)]) continue;
    cells[next] = m_gridCells[n];
    // Kept records only move down, so copying in increasing order never
    // overwrites a record still to be moved.
    if (table != nullptr && next != n) table->CopyRecordWithin(next, n, 0);
    ++next;
  }
  // The table is cut only after the moves, as the records beyond the new end are still sources
  // until then.
  if (table != nullptr) table->SetRecordCount(kept);
  FreeRecords(m_gridCells, m_gridCapacity, sizeof(OrvGridCellRecord));
  m_gridCells = cells;
  m_gridCount = kept;
  m_gridCapacity = kept + 5;
  SetModified(1);
  ClearUndoHistory();
  return removed;
}
