// Overlap-free label placement, modes 1 and 2.
#include "render/labels/label_placement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"

namespace {

constexpr const char16_t* kSection = u"SystemEnvMgr";
constexpr int kScanLimit = 100;         // labels looked at behind each label in mode 1
constexpr int kOverlapLimit = 10;       // overlapping labels collected in mode 1
constexpr int kResolveIterations = 100; // moving iterations of one resolution in mode 2
constexpr int kOuterIterations = 11;    // resolutions of mode 2

bool ClosedOverlap(double a, double b, double c, double d) { return c <= b && a <= d; }

}  // namespace

PlacementSettings ReadPlacementSettings() {
  QyProfileLock lock(0);
  PlacementSettings s;
  s.alignMode = QyGetProfileInt(kSection, u"AlignMode", 0, nullptr);
  s.alignModeEx = QyGetProfileInt(kSection, u"AlignModeEx", 0, nullptr);
  s.alignModeEx2 = QyGetProfileInt(kSection, u"AlignModeEx2", 0, nullptr);
  s.alignMargin = QyGetProfileDouble(kSection, u"AlignMargin", 0.0, nullptr);
  s.alignLevel = QyGetProfileInt(kSection, u"AlignLevel", 0, nullptr);
  return s;
}

bool SpansOverlap(int a, int b, int c, int d) {
  return (c >= a && c <= b) || (d >= a && d <= b) || (a >= c && b <= d);
}

int ClassifySpan(double c, double d, double a, double b) {
  int v = 0;
  if (c >= a && c <= b) v |= 1;
  if (d >= a && d <= b) v |= 2;
  if (a >= c && b <= d) v |= 4;
  return v <= 2 ? v : 3;
}

// ---- Mode 1 ----------------------------------------------------------------

int PlacementIterations(int alignLevel, int labelCount) {
  if (alignLevel >= 0) return std::max(1, alignLevel);
  return std::min(20, std::max(1, 2000 / (labelCount + 1)));
}

bool LabelsOverlapX(const DeferredLabel& a, const DeferredLabel& b) {
  return SpansOverlap(a.rect.left, a.rect.right, b.rect.left, b.rect.right);
}

bool LabelsOverlapY(const DeferredLabel& a, const DeferredLabel& b) {
  return SpansOverlap(a.rect.top, a.rect.bottom, b.rect.top, b.rect.bottom);
}

void SortLabelsByTop(std::vector<DeferredLabel>& labels) {
  std::stable_sort(labels.begin(), labels.end(),
                   [](const DeferredLabel& a, const DeferredLabel& b) { return a.rect.top < b.rect.top; });
}

void SortLabelsByIndex(std::vector<DeferredLabel>& labels) {
  std::stable_sort(labels.begin(), labels.end(),
                   [](const DeferredLabel& a, const DeferredLabel& b) { return a.sequence < b.sequence; });
}

int ShiftLabelVertically(std::vector<DeferredLabel>& labels, int p) {
  DeferredLabel& label = labels[static_cast<size_t>(p)];
  int looked = 0, found = 0;
  int top = 0, bottom = 0;
  for (int q = p - 1; q >= 0 && looked < kScanLimit && found < kOverlapLimit; --q, ++looked) {
    const DeferredLabel& other = labels[static_cast<size_t>(q)];
    if (!LabelsOverlapY(other, label) || !LabelsOverlapX(other, label)) continue;
    top = found == 0 ? other.rect.top : std::min(top, other.rect.top);
    bottom = found == 0 ? other.rect.bottom : std::max(bottom, other.rect.bottom);
    ++found;
  }
  if (found == 0) return 0;
  const int h = label.rect.bottom - label.rect.top;
  const int g = h / 3;
  const int shift = top < label.rect.top ? bottom + g - label.rect.top : top - g - label.rect.bottom;
  label.rect.top += shift;
  label.rect.bottom += shift;
  label.anchor.y += shift;
  label.dy += shift;
  return 1;
}

void PlaceLabelsVertically(std::vector<DeferredLabel>& labels, int iterations) {
  int movable = 0;
  for (size_t i = 0; i < labels.size(); ++i) {
    labels[i].sequence = static_cast<int>(i);
    if (!labels[i].fixed) ++movable;
  }
  if (movable == 0) return;
  for (int it = 0; it < iterations; ++it) {
    SortLabelsByTop(labels);
    int moved = 0;
    for (int p = 0; p < static_cast<int>(labels.size()); ++p)
      if (!labels[static_cast<size_t>(p)].fixed) moved += ShiftLabelVertically(labels, p);
    if (moved == 0) break;
  }
  SortLabelsByIndex(labels);
}

// ---- Mode 2 ----------------------------------------------------------------


int RectAlignFix::Add(const QyDRect& rect, int label, int movable, double growth) {
  Entry e;
  e.left = rect.x1, e.top = rect.y1, e.right = rect.x2, e.bottom = rect.y2;
  if (growth != 0) {
    const double cx = (e.left + e.right) / 2, cy = (e.top + e.bottom) / 2;
    const double w = (e.right - e.left) * (1 + growth), h = (e.bottom - e.top) * (1 + growth);
    e.left = cx - w / 2, e.right = cx + w / 2;
    e.top = cy - h / 2, e.bottom = cy + h / 2;
  }
  e.state = movable;
  e.label = label;
  entries.push_back(e);
  return static_cast<int>(entries.size());
}

void RectAlignFix::SortByTop() {
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.top < b.top; });
}

int RectAlignFix::ClassifyOverlap(const Entry& moved, const Entry& other) {
  const int cx = ClassifySpan(moved.left, moved.right, other.left, other.right);
  const int cy = ClassifySpan(moved.top, moved.bottom, other.top, other.bottom);
  if (cx == 0 || cy == 0) return 0;
  return cx | (cy << 4);
}

void RectAlignFix::MoveApart(const Entry& e, const Entry& o, double* mx, double* my) {
  const int cls = ClassifyOverlap(e, o);
  const int cx = cls & 0xF, cy = cls >> 4;
  *mx = 0, *my = 0;
  if (cx == 3) {
    *my = cy == 1 ? o.bottom - e.top : o.top - e.bottom;
  } else if (cy == 3) {
    *mx = cx == 1 ? o.right - e.left : o.left - e.right;
  } else {
    const double v = cy == 1 ? o.bottom - e.top : e.bottom - o.top;
    const double h = cx == 1 ? o.right - e.left : e.right - o.left;
    if (std::fabs(v) < std::fabs(h)) *my = cy == 1 ? v : -v;
    else *mx = cx == 1 ? h : -h;
  }
}

// The cell index: every entry is listed in the cells its rectangle touches,
// so that the entries overlapping one are found among few candidates. The
// cell size follows the typical entry size.
namespace {
// Entries far larger than the cell (obstacles, huge labels) would fill many
// cells; they are kept on a list that every search looks at.
constexpr long long kWideCells = 64;
}  // namespace

void RectAlignFix::CellRange(const Entry& e, int* x0, int* y0, int* x1, int* y1) const {
  auto column = [&](double x) {
    const double c = std::floor((x - gridX_) / cellSize_);
    return static_cast<int>(std::clamp(c, 0.0, static_cast<double>(columns_ - 1)));
  };
  auto row = [&](double y) {
    const double r = std::floor((y - gridY_) / cellSize_);
    return static_cast<int>(std::clamp(r, 0.0, static_cast<double>(rows_ - 1)));
  };
  *x0 = column(e.left), *x1 = column(e.right);
  *y0 = row(e.top), *y1 = row(e.bottom);
}

void RectAlignFix::IndexEntry(int q, bool add) {
  const Entry& e = entries[static_cast<size_t>(q)];
  int x0, y0, x1, y1;
  CellRange(e, &x0, &y0, &x1, &y1);
  auto touch = [&](std::vector<int>& cell) {
    if (add) {
      cell.push_back(q);
    } else {
      auto it = std::find(cell.begin(), cell.end(), q);
      if (it != cell.end()) {
        *it = cell.back();
        cell.pop_back();
      }
    }
  };
  if (static_cast<long long>(x1 - x0 + 1) * (y1 - y0 + 1) > kWideCells) {
    touch(wide_);
    return;
  }
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) touch(cells_[static_cast<size_t>(y) * columns_ + x]);
}

void RectAlignFix::IndexAll() {
  double sum = 0, minX = 0, minY = 0, maxX = 0, maxY = 0;
  int counted = 0;
  for (const Entry& e : entries) {
    const double size = std::max(e.right - e.left, e.bottom - e.top);
    if (!(size >= 0) || !std::isfinite(size)) continue;
    if (counted == 0) minX = e.left, minY = e.top, maxX = e.right, maxY = e.bottom;
    minX = std::min(minX, e.left), minY = std::min(minY, e.top);
    maxX = std::max(maxX, e.right), maxY = std::max(maxY, e.bottom);
    sum += size, ++counted;
  }
  cellSize_ = counted > 0 ? std::max(1.0, sum / counted) : 1.0;
  // At most about four cells per entry.
  const double limit = 4.0 * std::max<size_t>(entries.size(), 1);
  while ((maxX - minX) / cellSize_ * ((maxY - minY) / cellSize_) > limit) cellSize_ *= 2;
  gridX_ = minX, gridY_ = minY;
  columns_ = static_cast<int>((maxX - minX) / cellSize_) + 1;
  rows_ = static_cast<int>((maxY - minY) / cellSize_) + 1;
  const size_t cells = static_cast<size_t>(columns_) * rows_;
  if (cells_.size() < cells) cells_.resize(cells);
  for (size_t i = 0; i < cells; ++i) cells_[i].clear();
  wide_.clear();
  for (int q = 0; q < static_cast<int>(entries.size()); ++q) IndexEntry(q, true);
}

int RectAlignFix::FindFirstOverlap(int q) const {
  const Entry& e = entries[static_cast<size_t>(q)];
  int best = -1;
  long long bestRank = 0;
  auto consider = [&](int j) {
    if (j == q) return;
    const Entry& o = entries[static_cast<size_t>(j)];
    if (!ClosedOverlap(e.left, e.right, o.left, o.right) || !ClosedOverlap(e.top, e.bottom, o.top, o.bottom)) return;
    // The search order q+1, q-1, q+2, q-2, ... as a rank.
    const long long k = std::llabs(static_cast<long long>(j) - q);
    const long long rank = 2 * k - (j > q ? 1 : 0);
    if (best < 0 || rank < bestRank) best = j, bestRank = rank;
  };
  int x0, y0, x1, y1;
  CellRange(e, &x0, &y0, &x1, &y1);
  if (static_cast<long long>(x1 - x0 + 1) * (y1 - y0 + 1) > kWideCells) {
    for (int j = 0; j < static_cast<int>(entries.size()); ++j) consider(j);
    return best;
  }
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      for (int j : cells_[static_cast<size_t>(y) * columns_ + x]) consider(j);
  for (int j : wide_) consider(j);
  return best;
}

int RectAlignFix::Resolve(int maxIterations, std::set<int>* settled) {
  int iterationsWithMoves = 0;
  const int n = static_cast<int>(entries.size());
  // The settled positions as flags: looked up for every entry of every
  // iteration.
  std::vector<char> isSettled(static_cast<size_t>(n), 0);
  if (settled != nullptr)
    for (int q : *settled)
      if (q >= 0 && q < n) isSettled[static_cast<size_t>(q)] = 1;
  for (int it = 0; it < maxIterations; ++it) {
    SortByTop();
    IndexAll();
    int moved = 0;
    for (int q = 0; q < n; ++q) {
      Entry& e = entries[static_cast<size_t>(q)];
      if (e.state == 0 || isSettled[static_cast<size_t>(q)]) continue;
      const int j = FindFirstOverlap(q);
      if (j < 0) continue;
      double mx = 0, my = 0;
      MoveApart(e, entries[static_cast<size_t>(j)], &mx, &my);
      // A move of no distance (the entries already touch) is no move.
      if (mx == 0 && my == 0) continue;
      IndexEntry(q, false);
      e.left += mx, e.right += mx, e.top += my, e.bottom += my;
      ++e.moves;
      IndexEntry(q, true);
      ++moved;
    }
    if (moved == 0) break;
    ++iterationsWithMoves;
  }
  // The check pass: entries still overlapping are marked, the free ones
  // settled (and no longer marked: the mark tells the state after this
  // resolution). Nothing moves here, so one pass gives what every
  // repetition would give.
  if (settled != nullptr) settled->clear();
  SortByTop();
  IndexAll();
  for (int q = 0; q < n; ++q) {
    Entry& e = entries[static_cast<size_t>(q)];
    if (e.state == 0) continue;
    if (FindFirstOverlap(q) >= 0) {
      e.state = kStillOverlapping;
    } else {
      e.state = 1;
      if (settled != nullptr) settled->insert(settled->end(), q);
    }
  }
  return iterationsWithMoves;
}

void PlaceLabelsByRectangles(std::vector<DeferredLabel>& labels, const std::vector<QyDRect>& obstacles,
                             const PlacementSettings& settings, int* iterations) {
  if (iterations != nullptr) *iterations = 0;
  const double growth = settings.alignMargin;
  RectAlignFix set;
  std::vector<double> centreX, centreY;
  std::vector<int> startDx, startDy;
  for (size_t i = 0; i < labels.size(); ++i) {
    const RECT& r = labels[i].rect;
    set.Add(QyDRect(r.left, r.top, r.right, r.bottom), static_cast<int>(i), labels[i].fixed ? 0 : 1, growth);
    centreX.push_back((r.left + r.right) / 2.0);
    centreY.push_back((r.top + r.bottom) / 2.0);
    startDx.push_back(labels[i].dx);
    startDy.push_back(labels[i].dy);
  }
  if (settings.alignModeEx > 0)
    for (const QyDRect& o : obstacles) set.Add(o, -1, 0, growth);

  // Every resolution's moves are written back before the stop tests, so the
  // labels are drawn where the last resolution left them; the labels still
  // overlapping after the last one are dropped.
  auto writeBack = [&]() {
    for (const RectAlignFix::Entry& e : set.entries) {
      if (e.state == 0 || e.label < 0) continue;
      const size_t i = static_cast<size_t>(e.label);
      DeferredLabel& label = labels[i];
      label.dx = startDx[i] + static_cast<int>(std::lround((e.left + e.right) / 2 - centreX[i]));
      label.dy = startDy[i] + static_cast<int>(std::lround((e.top + e.bottom) / 2 - centreY[i]));
      label.rect = RECT{static_cast<int32_t>(std::lround(e.left)), static_cast<int32_t>(std::lround(e.top)),
                        static_cast<int32_t>(std::lround(e.right)), static_cast<int32_t>(std::lround(e.bottom))};
    }
  };
  std::set<int> settled;
  long long previous = -1;
  for (int it = 0; it < kOuterIterations; ++it) {
    const int moved = set.Resolve(kResolveIterations, &settled);
    if (iterations != nullptr) *iterations += std::min(kResolveIterations, moved + 1);
    writeBack();
    if (moved < 1 || static_cast<long long>(settled.size()) == previous) break;
    previous = static_cast<long long>(settled.size());
  }
  if (settings.alignModeEx2 > 0)
    for (const RectAlignFix::Entry& e : set.entries)
      if (e.label >= 0 && e.state == RectAlignFix::kStillOverlapping)
        labels[static_cast<size_t>(e.label)].stringHandle = -1;
}
