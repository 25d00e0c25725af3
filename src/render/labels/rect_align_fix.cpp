// The rectangle set of placement mode 2: entries, their overlap classes and
// moves, and RectAlignFix::Resolve, which pushes the movable entries apart
// iteration by iteration in the order by top.
//
// Each iteration sorts the entries by top (stably), then visits them in that
// order; an entry overlapping another is pushed off the first overlapping one
// in the search order q+1, q-1, q+2, q-2, ... of positions. Done literally an
// iteration sorts the whole set, indexes it and searches around every entry.
// Here the work follows what changes:
// - the sort: the entries not moved in the previous iteration are still in
//   order, so the moved ones are sorted alone and merged back where the
//   stable sort puts them (among equal tops, by their positions before it);
// - the visits: an entry moves only when some entry overlapping it would push
//   it a distance (touching ones push by nothing), so each entry keeps the
//   list of entries overlapping it and the count of those that push it,
//   updated in the old and new neighbourhood of every move; the iteration
//   looks only at entries whose count is not 0, in position order, so a
//   later entry that a move made pushed is looked at when its turn comes;
// - the search: among the entry's list; a cell index of the rectangles,
//   updated as entries move, finds the new neighbours of a moved entry.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "render/labels/label_placement.h"
#include "render/labels/short_lists.h"

namespace {

using Entry = RectAlignFix::Entry;

// The classes and moves, inlined where the resolution asks for them many
// times per move.
inline int SpanClass(double c, double d, double a, double b) {
  int v = 0;
  if (c >= a && c <= b) v |= 1;
  if (d >= a && d <= b) v |= 2;
  if (a >= c && b <= d) v |= 4;
  return v <= 2 ? v : 3;
}

inline int OverlapClass(const Entry& moved, const Entry& other) {
  const int cx = SpanClass(moved.left, moved.right, other.left, other.right);
  const int cy = SpanClass(moved.top, moved.bottom, other.top, other.bottom);
  if (cx == 0 || cy == 0) return 0;
  return cx | (cy << 4);
}

inline void MoveOff(const Entry& e, const Entry& o, double* mx, double* my) {
  const int cls = OverlapClass(e, o);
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

}  // namespace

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

int ClassifySpan(double c, double d, double a, double b) { return SpanClass(c, d, a, b); }

int RectAlignFix::ClassifyOverlap(const Entry& moved, const Entry& other) { return OverlapClass(moved, other); }

void RectAlignFix::MoveApart(const Entry& e, const Entry& o, double* mx, double* my) { MoveOff(e, o, mx, my); }

namespace {

bool ClosedOverlap(double a, double b, double c, double d) { return c <= b && a <= d; }

bool Overlaps(const Entry& e, const Entry& o) {
  return ClosedOverlap(e.left, e.right, o.left, o.right) && ClosedOverlap(e.top, e.bottom, o.top, o.bottom);
}

// Entry `e` would move a distance to clear `o`, which overlaps it.
bool Pushes(const Entry& e, const Entry& o) {
  double mx = 0, my = 0;
  MoveOff(e, o, &mx, &my);
  return mx != 0 || my != 0;
}

// Entries far larger than the cell (obstacles, huge labels) would fill many
// cells; they are kept on a list that every search looks at.
constexpr long long kWideCells = 64;

// Every entry is listed in the cells its rectangle touches, so that the
// entries overlapping one are found among few candidates. The cell size
// follows the typical entry size; the grid covers the entries' extent when
// it is built, and cells outside it are taken to its border, so the lists
// stay correct as entries move out.
class CellIndex {
 public:
  void Build(const std::vector<Entry>& entries) {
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
    cells_.Reset(static_cast<size_t>(columns_) * rows_);
    wide_.clear();
    seen_.assign(entries.size(), 0);
    stamp_ = 0;
  }

  void Add(int id, const Entry& e) { Touch(id, e, true); }
  void Remove(int id, const Entry& e) { Touch(id, e, false); }

  // Calls visit(j) once for every entry j other than `self` whose rectangle
  // meets that of `self` (a shared edge counts).
  template <class Visit>
  void ForOverlapping(const std::vector<Entry>& entries, int self, Visit visit) {
    const Entry& e = entries[static_cast<size_t>(self)];
    auto consider = [&](int j) {
      if (j == self || seen_[static_cast<size_t>(j)] == stamp_) return;
      seen_[static_cast<size_t>(j)] = stamp_;
      if (Overlaps(e, entries[static_cast<size_t>(j)])) visit(j);
    };
    ++stamp_;
    int x0, y0, x1, y1;
    Range(e, &x0, &y0, &x1, &y1);
    if (IsWide(x0, y0, x1, y1)) {
      for (int j = 0; j < static_cast<int>(entries.size()); ++j) consider(j);
      return;
    }
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        cells_.ForEach(static_cast<size_t>(y) * columns_ + x, consider);
    for (int j : wide_) consider(j);
  }

 private:
  static bool IsWide(int x0, int y0, int x1, int y1) {
    return static_cast<long long>(x1 - x0 + 1) * (y1 - y0 + 1) > kWideCells;
  }

  void Range(const Entry& e, int* x0, int* y0, int* x1, int* y1) const {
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

  void Touch(int id, const Entry& e, bool add) {
    int x0, y0, x1, y1;
    Range(e, &x0, &y0, &x1, &y1);
    if (IsWide(x0, y0, x1, y1)) {
      if (add) {
        wide_.push_back(id);
      } else if (auto it = std::find(wide_.begin(), wide_.end(), id); it != wide_.end()) {
        *it = wide_.back();
        wide_.pop_back();
      }
      return;
    }
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const size_t cell = static_cast<size_t>(y) * columns_ + x;
        if (add) cells_.Add(cell, id);
        else cells_.Remove(cell, id);
      }
  }

  double cellSize_ = 1, gridX_ = 0, gridY_ = 0;
  int columns_ = 1, rows_ = 1;
  ShortLists<6> cells_;
  std::vector<int> wide_;
  std::vector<unsigned> seen_;  // stamp of the search that last looked at an entry
  unsigned stamp_ = 0;
};

// One Resolve. The entries are worked on in `store_`, in their order by top
// when the resolution begins; as they move little, the entries near one in
// the order and in the view stay near it in memory. `order_` holds them by
// their current positions and `position_` the other way round.
class Resolution {
 public:
  explicit Resolution(std::vector<Entry>& entries) : entries_(entries) {}

  int Run(int maxIterations, std::set<int>* settled) {
    const int n = static_cast<int>(entries_.size());
    // The settled positions as flags: looked up at every visit.
    std::vector<char> isSettled(static_cast<size_t>(n), 0);
    if (settled != nullptr)
      for (int q : *settled)
        if (q >= 0 && q < n) isSettled[static_cast<size_t>(q)] = 1;
    store_ = entries_;
    order_.resize(static_cast<size_t>(n));
    std::iota(order_.begin(), order_.end(), 0);
    position_ = order_;
    cells_.Build(store_);
    for (int id = 0; id < n; ++id) cells_.Add(id, store_[static_cast<size_t>(id)]);
    neighbours_.Reset(static_cast<size_t>(n));
    pushers_.assign(static_cast<size_t>(n), 0);
    moved_.assign(static_cast<size_t>(n), 0);
    for (int id = 0; id < n; ++id) Count(id);

    int iterationsWithMoves = 0;
    std::vector<int> moved;
    for (int it = 0; it < maxIterations; ++it) {
      if (!moved.empty()) Reorder(&moved);
      moved.clear();
      // Only an entry that some overlapping entry would push can move; the
      // counts follow every move, so an entry after the mover that the move
      // makes pushed is visited when its position comes.
      for (int q = 0; q < n; ++q) {
        const int id = order_[static_cast<size_t>(q)];
        const size_t i = static_cast<size_t>(id);
        if (pushers_[i] == 0 || store_[i].state == 0 || isSettled[static_cast<size_t>(q)]) continue;
        const int j = FirstOverlap(id, q);
        if (j < 0) continue;
        double mx = 0, my = 0;
        MoveOff(store_[i], store_[static_cast<size_t>(j)], &mx, &my);
        // A move of no distance (the entries already touch) is no move.
        if (mx == 0 && my == 0) continue;
        Move(id, mx, my);
        moved.push_back(id);
      }
      if (moved.empty()) break;
      ++iterationsWithMoves;
    }
    if (!moved.empty()) Reorder(&moved);

    // The check pass: entries still overlapping are marked, the free ones
    // settled (and no longer marked: the mark tells the state after this
    // resolution). Nothing moves here, so one pass gives what every
    // repetition would give. The entries are left in the order by top.
    if (settled != nullptr) settled->clear();
    std::vector<Entry> sorted;
    sorted.reserve(entries_.size());
    for (int id : order_) {
      Entry e = store_[static_cast<size_t>(id)];
      if (e.state != 0) {
        if (neighbours_.Size(static_cast<size_t>(id)) > 0) {
          e.state = RectAlignFix::kStillOverlapping;
        } else {
          e.state = 1;
          if (settled != nullptr) settled->insert(settled->end(), static_cast<int>(sorted.size()));
        }
      }
      sorted.push_back(e);
    }
    entries_.swap(sorted);
    return iterationsWithMoves;
  }

 private:
  // Lists the entries overlapping entry `id` and counts those that push it.
  void Count(int id) {
    const Entry& e = store_[static_cast<size_t>(id)];
    int pushers = 0;
    cells_.ForOverlapping(store_, id, [&](int j) {
      neighbours_.Add(static_cast<size_t>(id), j);
      if (Pushes(e, store_[static_cast<size_t>(j)])) ++pushers;
    });
    pushers_[static_cast<size_t>(id)] = pushers;
  }

  // The first entry overlapping entry `id` (at `position`) in the search
  // order position+1, position-1, position+2, ...; -1 for none.
  int FirstOverlap(int id, int position) {
    int best = -1;
    long long bestRank = 0;
    neighbours_.ForEach(static_cast<size_t>(id), [&](int j) {
      const int at = position_[static_cast<size_t>(j)];
      const long long rank = 2 * std::llabs(static_cast<long long>(at) - position) - (at > position ? 1 : 0);
      if (best < 0 || rank < bestRank) best = j, bestRank = rank;
    });
    return best;
  }

  // Moves entry `id` and brings the lists and counts of its old and new
  // neighbours up to date.
  void Move(int id, double mx, double my) {
    Entry& e = store_[static_cast<size_t>(id)];
    const size_t self = static_cast<size_t>(id);
    neighbours_.ForEach(self, [&](int o) {
      const size_t k = static_cast<size_t>(o);
      neighbours_.Remove(k, id);
      if (Pushes(store_[k], e)) --pushers_[k];
    });
    neighbours_.Clear(self);
    cells_.Remove(id, e);
    e.left += mx, e.right += mx, e.top += my, e.bottom += my;
    ++e.moves;
    cells_.Add(id, e);
    int pushers = 0;
    cells_.ForOverlapping(store_, id, [&](int o) {
      const size_t k = static_cast<size_t>(o);
      neighbours_.Add(self, o);
      if (Pushes(e, store_[k])) ++pushers;
      neighbours_.Add(k, id);
      if (Pushes(store_[k], e)) ++pushers_[k];
    });
    pushers_[static_cast<size_t>(id)] = pushers;
  }

  // The stable sort by top, when only the entries in `moved` changed their
  // tops since the last one: the others keep their order, sorted by top and
  // among equal tops by position, and the moved ones, sorted the same way,
  // are merged into them; a stable sort puts equal tops in the order of the
  // positions before it, which is what the merge compares.
  void Reorder(std::vector<int>* moved) {
    auto before = [&](int a, int b) {
      const double ta = store_[static_cast<size_t>(a)].top, tb = store_[static_cast<size_t>(b)].top;
      return ta < tb || (ta == tb && position_[static_cast<size_t>(a)] < position_[static_cast<size_t>(b)]);
    };
    std::sort(moved->begin(), moved->end(), before);
    for (int id : *moved) moved_[static_cast<size_t>(id)] = 1;
    merged_.clear();
    merged_.reserve(order_.size());
    auto next = moved->begin();
    for (int id : order_) {
      if (moved_[static_cast<size_t>(id)]) continue;
      while (next != moved->end() && before(*next, id)) merged_.push_back(*next++);
      merged_.push_back(id);
    }
    merged_.insert(merged_.end(), next, moved->end());
    for (int id : *moved) moved_[static_cast<size_t>(id)] = 0;
    order_.swap(merged_);
    for (size_t q = 0; q < order_.size(); ++q) position_[static_cast<size_t>(order_[q])] = static_cast<int>(q);
  }

  std::vector<Entry>& entries_;
  std::vector<Entry> store_;   // the entries by their storage index
  std::vector<int> order_;     // entries by position
  std::vector<int> position_;  // position of each entry
  std::vector<int> merged_;    // the next order, while it is made
  std::vector<char> moved_;    // entries being merged back
  CellIndex cells_;
  ShortLists<6> neighbours_;   // the entries overlapping each entry
  std::vector<int> pushers_;   // of them, those that would move it a distance
};

}  // namespace

int RectAlignFix::Resolve(int maxIterations, std::set<int>* settled) {
  SortByTop();
  return Resolution(entries).Run(maxIterations, settled);
}
