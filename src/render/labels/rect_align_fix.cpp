// The rectangle set of placement mode 2: entries, their overlap classes and
// moves, and RectAlignFix::Resolve, which pushes the movable entries apart
// iteration by iteration in the order by top.
//
// Each iteration sorts the entries by top (stably), then visits them in that
// order; an entry overlapping another is pushed off the first overlapping one
// in the search order q+1, q-1, q+2, q-2, ... of positions. Done literally an
// iteration sorts the whole set, indexes it and searches around every entry.
// Here the work follows what changes:
// - the sort: the entries whose top did not change in the previous iteration
//   are still in order, so the others are sorted alone and merged back where
//   the stable sort puts them (among equal tops, by their positions before
//   it); the tops are kept beside the order, so the merge reads one array;
// - the search: each entry keeps the list of entries overlapping it, brought
//   up to date in the old and new neighbourhood of every move through a cell
//   index of the rectangles. The first overlapping entry in the search order
//   is the nearer (in positions) of the nearest one before the entry and the
//   nearest one after it, the later one on a tie. Which entries those two
//   are changes only when the entry or one of its neighbours moves: the
//   stable sort keeps the order of any two entries whose tops stay. So each
//   entry keeps the two and whether each would push it a distance (touching
//   ones push by nothing), worked out again only after a move in its
//   neighbourhood; a visit compares their two positions;
// - the visits: an entry that neither of the two would push cannot move, and
//   is passed over at the cost of reading one flag.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "render/labels/label_placement.h"
#include "render/labels/short_lists.h"

namespace {

using Entry = RectAlignFix::Entry;

// The classes and moves, inlined where the resolution asks for them many
// times per move; written for any rectangle with the entry's four edges.
inline int SpanClass(double c, double d, double a, double b) {
  const int v = static_cast<int>((c >= a) & (c <= b)) | static_cast<int>((d >= a) & (d <= b)) << 1 |
                static_cast<int>((a >= c) & (b <= d)) << 2;
  return v <= 2 ? v : 3;
}

template <class R>
inline int OverlapClass(const R& moved, const R& other) {
  const int cx = SpanClass(moved.left, moved.right, other.left, other.right);
  const int cy = SpanClass(moved.top, moved.bottom, other.top, other.bottom);
  if (cx == 0 || cy == 0) return 0;
  return cx | (cy << 4);
}

template <class R>
inline void MoveOff(const R& e, const R& o, double* mx, double* my) {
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

// The rectangle of an entry, kept apart from the rest of it for the searches.
struct Box {
  double left, top, right, bottom;
};

inline bool Overlaps(const Box& e, const Box& o) {
  return o.left <= e.right && e.left <= o.right && o.top <= e.bottom && e.top <= o.bottom;
}

// Entry `e` would move a distance to clear `o`, which overlaps it.
inline bool Pushes(const Box& e, const Box& o) {
  double mx = 0, my = 0;
  MoveOff(e, o, &mx, &my);
  return mx != 0 || my != 0;
}

// Entries far larger than the cell (obstacles, huge labels) would fill many
// cells; they are kept on a list that every search looks at.
constexpr long long kWideCells = 64;

// The cells a rectangle touches, as column and row ranges.
struct CellRange {
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
  bool operator==(const CellRange&) const = default;
  bool Wide() const { return static_cast<long long>(x1 - x0 + 1) * (y1 - y0 + 1) > kWideCells; }
};

// Every entry is listed in the cells its rectangle touches, so that the
// entries overlapping one are found among few candidates. A cell is about as
// wide and as high as the typical entry; the grid covers the entries' extent
// when it is built, and cells outside it are taken to its border, so the
// lists stay correct as entries move out.
class CellIndex {
 public:
  void Build(const std::vector<Box>& boxes) {
    double sumW = 0, sumH = 0, minX = 0, minY = 0, maxX = 0, maxY = 0;
    int counted = 0;
    for (const Box& e : boxes) {
      const double w = e.right - e.left, h = e.bottom - e.top;
      if (!(w >= 0) || !(h >= 0) || !std::isfinite(w) || !std::isfinite(h)) continue;
      if (counted == 0) minX = e.left, minY = e.top, maxX = e.right, maxY = e.bottom;
      minX = std::min(minX, e.left), minY = std::min(minY, e.top);
      maxX = std::max(maxX, e.right), maxY = std::max(maxY, e.bottom);
      sumW += w, sumH += h, ++counted;
    }
    cellW_ = counted > 0 ? std::max(1.0, sumW / counted) : 1.0;
    cellH_ = counted > 0 ? std::max(1.0, sumH / counted) : 1.0;
    // At most about four cells per entry.
    const double limit = 4.0 * static_cast<double>(std::max<size_t>(boxes.size(), 1));
    while ((maxX - minX) / cellW_ * ((maxY - minY) / cellH_) > limit) cellW_ *= 2, cellH_ *= 2;
    gridX_ = minX, gridY_ = minY;
    columns_ = static_cast<int>((maxX - minX) / cellW_) + 1;
    rows_ = static_cast<int>((maxY - minY) / cellH_) + 1;
    cells_.Reset(static_cast<size_t>(columns_) * rows_);
    wide_.clear();
  }

  CellRange RangeOf(const Box& e) const {
    return CellRange{Column(e.left), Row(e.top), Column(e.right), Row(e.bottom)};
  }

  void Add(int id, const CellRange& r) { Touch(id, r, true); }
  void Remove(int id, const CellRange& r) { Touch(id, r, false); }

  // Calls visit(j) once for every entry j other than `self` whose rectangle
  // meets that of `self` (a shared edge counts); `range` is that of `self`.
  // An entry found in several of the cells is taken in the one holding the
  // top-left corner of the two rectangles' common part, which both touch.
  template <class Visit>
  void ForOverlapping(const std::vector<Box>& boxes, int self, const CellRange& range, Visit visit) const {
    const Box e = boxes[static_cast<size_t>(self)];
    if (range.Wide()) {
      for (int j = 0; j < static_cast<int>(boxes.size()); ++j)
        if (j != self && Overlaps(e, boxes[static_cast<size_t>(j)])) visit(j);
      return;
    }
    for (int y = range.y0; y <= range.y1; ++y)
      for (int x = range.x0; x <= range.x1; ++x)
        cells_.ForEach(static_cast<size_t>(y) * columns_ + x, [&](int j) {
          const Box& o = boxes[static_cast<size_t>(j)];
          if (!Overlaps(e, o) || j == self) return;
          if ((x != range.x0 && Column(o.left) != x) || (y != range.y0 && Row(o.top) != y)) return;
          visit(j);
        });
    for (int j : wide_)
      if (j != self && Overlaps(e, boxes[static_cast<size_t>(j)])) visit(j);
  }

 private:
  // Not-a-number and everything before the grid fall into its first cell.
  static int Clamp(double c, int last) {
    if (!(c > 0)) return 0;
    if (c >= last) return last;
    return static_cast<int>(c);
  }
  int Column(double x) const { return Clamp((x - gridX_) / cellW_, columns_ - 1); }
  int Row(double y) const { return Clamp((y - gridY_) / cellH_, rows_ - 1); }

  void Touch(int id, const CellRange& r, bool add) {
    if (r.Wide()) {
      if (add) {
        wide_.push_back(id);
      } else if (auto it = std::find(wide_.begin(), wide_.end(), id); it != wide_.end()) {
        *it = wide_.back();
        wide_.pop_back();
      }
      return;
    }
    for (int y = r.y0; y <= r.y1; ++y)
      for (int x = r.x0; x <= r.x1; ++x) {
        const size_t cell = static_cast<size_t>(y) * columns_ + x;
        if (add) cells_.Add(cell, id);
        else cells_.Remove(cell, id);
      }
  }

  double cellW_ = 1, cellH_ = 1, gridX_ = 0, gridY_ = 0;
  int columns_ = 1, rows_ = 1;
  ShortLists<6> cells_;
  std::vector<int> wide_;
};

// One Resolve. The entries are worked on by their storage index, in their
// order by top when the resolution begins; as they move little, the entries
// near one in the order and in the view stay near it in memory. `order_`
// holds them by their current positions, `topAt_` their tops in the same
// order and `position_` the positions by entry.
class Resolution {
 public:
  explicit Resolution(std::vector<Entry>& entries) : entries_(entries) {}

  int Run(int maxIterations, std::set<int>* settled) {
    const int n = static_cast<int>(entries_.size());
    const size_t count = entries_.size();
    // The settled positions as flags: looked up at every visit.
    std::vector<char> isSettled(count, 0);
    if (settled != nullptr)
      for (int q : *settled)
        if (q >= 0 && q < n) isSettled[static_cast<size_t>(q)] = 1;
    boxes_.resize(count);
    movable_.resize(count);
    moves_.resize(count);
    for (size_t i = 0; i < count; ++i) {
      const Entry& e = entries_[i];
      boxes_[i] = Box{e.left, e.top, e.right, e.bottom};
      movable_[i] = e.state != 0;
      moves_[i] = 0;
    }
    order_.resize(count);
    std::iota(order_.begin(), order_.end(), 0);
    position_ = order_;
    topAt_.resize(count);
    for (size_t i = 0; i < count; ++i) topAt_[i] = boxes_[i].top;
    cells_.Build(boxes_);
    ranges_.resize(count);
    for (int id = 0; id < n; ++id) {
      ranges_[static_cast<size_t>(id)] = cells_.RangeOf(boxes_[static_cast<size_t>(id)]);
      cells_.Add(id, ranges_[static_cast<size_t>(id)]);
    }
    neighbours_.Reset(count);
    nearest_.assign(count, Nearest{});
    look_.assign(count, 0);
    movedAt_.assign(count, 0);
    for (int id = 0; id < n; ++id) {
      cells_.ForOverlapping(boxes_, id, ranges_[static_cast<size_t>(id)],
                            [&](int j) { neighbours_.Add(static_cast<size_t>(id), j); });
      Changed(id);
    }

    int iterationsWithMoves = 0;
    std::vector<int> reordered;  // the entries whose tops changed
    for (int it = 0; it < maxIterations; ++it) {
      if (!reordered.empty()) Reorder(&reordered);
      reordered.clear();
      int moves = 0;
      for (int q = 0; q < n; ++q) {
        const int id = order_[static_cast<size_t>(q)];
        const size_t i = static_cast<size_t>(id);
        if (look_[i] == 0 || isSettled[static_cast<size_t>(q)]) continue;
        if (look_[i] & kStale) Recount(id, q);
        const int j = FirstOverlap(id, q);
        if (j < 0) continue;
        double mx = 0, my = 0;
        MoveOff(boxes_[i], boxes_[static_cast<size_t>(j)], &mx, &my);
        const double top = boxes_[i].top;
        Move(id, mx, my);
        ++moves;
        if (boxes_[i].top != top) reordered.push_back(id);
      }
      if (moves == 0) break;
      ++iterationsWithMoves;
    }
    if (!reordered.empty()) Reorder(&reordered);

    // The check pass: entries still overlapping are marked, the free ones
    // settled (and no longer marked: the mark tells the state after this
    // resolution). Nothing moves here, so one pass gives what every
    // repetition would give. The entries are left in the order by top.
    if (settled != nullptr) settled->clear();
    std::vector<Entry> sorted;
    sorted.reserve(count);
    for (int id : order_) {
      const size_t i = static_cast<size_t>(id);
      Entry e = entries_[i];
      e.left = boxes_[i].left, e.top = boxes_[i].top, e.right = boxes_[i].right, e.bottom = boxes_[i].bottom;
      e.moves += moves_[i];
      if (e.state != 0) {
        if (neighbours_.Size(i) > 0) {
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
  // What a visit of an entry looks at: the flags are 0 for an entry that
  // cannot move (fixed, or neither nearest neighbour pushes it).
  static constexpr uint8_t kStale = 1;  // its neighbourhood changed: work out the rest again
  static constexpr uint8_t kBeforePushes = 2;
  static constexpr uint8_t kAfterPushes = 4;
  struct Nearest {
    int before = -1, after = -1;  // the overlapping entries nearest it in the order on either side
  };

  // The neighbourhood of entry `id` changed.
  void Changed(int id) {
    if (movable_[static_cast<size_t>(id)]) look_[static_cast<size_t>(id)] = kStale;
  }

  // Finds the nearest overlapping entries on either side of entry `id`, at
  // `position`, and whether they push it.
  void Recount(int id, int position) {
    const size_t i = static_cast<size_t>(id);
    Nearest near;
    int before = -1, after = 0;
    neighbours_.ForEach(i, [&](int j) {
      const int at = position_[static_cast<size_t>(j)];
      if (at < position) {
        if (near.before < 0 || at > before) near.before = j, before = at;
      } else if (near.after < 0 || at < after) {
        near.after = j, after = at;
      }
    });
    nearest_[i] = near;
    uint8_t flags = 0;
    if (near.before >= 0 && Pushes(boxes_[i], boxes_[static_cast<size_t>(near.before)])) flags |= kBeforePushes;
    if (near.after >= 0 && Pushes(boxes_[i], boxes_[static_cast<size_t>(near.after)])) flags |= kAfterPushes;
    look_[i] = flags;
  }

  // The entry that entry `id` (at `position`) moves off: the first
  // overlapping entry in the search order position+1, position-1,
  // position+2, ..., when it would push it a distance; else -1.
  int FirstOverlap(int id, int position) const {
    const size_t i = static_cast<size_t>(id);
    const Nearest& near = nearest_[i];
    const bool afterFirst =
        near.after >= 0 && (near.before < 0 || position_[static_cast<size_t>(near.after)] - position <=
                                                    position - position_[static_cast<size_t>(near.before)]);
    if (afterFirst) return look_[i] & kAfterPushes ? near.after : -1;
    return look_[i] & kBeforePushes ? near.before : -1;
  }

  // Moves entry `id` and brings the lists of its old and new neighbours and
  // the cell index up to date.
  void Move(int id, double mx, double my) {
    const size_t self = static_cast<size_t>(id);
    neighbours_.ForEach(self, [&](int o) {
      neighbours_.Remove(static_cast<size_t>(o), id);
      Changed(o);
    });
    neighbours_.Clear(self);
    Box& e = boxes_[self];
    e.left += mx, e.right += mx, e.top += my, e.bottom += my;
    ++moves_[self];
    const CellRange range = cells_.RangeOf(e);
    if (!(range == ranges_[self])) {
      cells_.Remove(id, ranges_[self]);
      cells_.Add(id, range);
      ranges_[self] = range;
    }
    cells_.ForOverlapping(boxes_, id, range, [&](int o) {
      neighbours_.Add(self, o);
      neighbours_.Add(static_cast<size_t>(o), id);
      Changed(o);
    });
    Changed(id);
  }

  // The stable sort by top, when only the entries in `moved` changed their
  // tops since the last one: the others keep their order, sorted by top and
  // among equal tops by position, and the moved ones, sorted the same way,
  // are merged into them; a stable sort puts equal tops in the order of the
  // positions before it, which is what the merge compares.
  void Reorder(std::vector<int>* moved) {
    auto before = [&](int a, int b) {
      const double ta = boxes_[static_cast<size_t>(a)].top, tb = boxes_[static_cast<size_t>(b)].top;
      return ta < tb || (ta == tb && position_[static_cast<size_t>(a)] < position_[static_cast<size_t>(b)]);
    };
    std::sort(moved->begin(), moved->end(), before);
    for (int id : *moved) {
      movedAt_[static_cast<size_t>(position_[static_cast<size_t>(id)])] = 1;
      // The nearest neighbours of an entry visited after a neighbour moved
      // in the same iteration were found at the positions before the move.
      neighbours_.ForEach(static_cast<size_t>(id), [&](int o) { Changed(o); });
    }
    const size_t n = order_.size(), m = moved->size();
    mergedOrder_.resize(n);
    mergedTop_.resize(n);
    size_t w = 0, k = 0;
    // The next moved entry to place, its top and its position before.
    double nextTop = 0;
    size_t nextAt = 0;
    auto load = [&] {
      if (k == m) return;
      const size_t next = static_cast<size_t>((*moved)[k]);
      nextTop = boxes_[next].top, nextAt = static_cast<size_t>(position_[next]);
    };
    load();
    for (size_t q = 0; q < n; ++q) {
      if (movedAt_[q]) {
        movedAt_[q] = 0;
        continue;
      }
      const double top = topAt_[q];
      while (k < m && (nextTop < top || (nextTop == top && nextAt < q))) {
        mergedOrder_[w] = (*moved)[k], mergedTop_[w] = nextTop, ++w, ++k;
        load();
      }
      mergedOrder_[w] = order_[q], mergedTop_[w] = top, ++w;
    }
    for (; k < m; ++k) mergedOrder_[w] = (*moved)[k], mergedTop_[w] = boxes_[static_cast<size_t>((*moved)[k])].top, ++w;
    order_.swap(mergedOrder_);
    topAt_.swap(mergedTop_);
    for (size_t q = 0; q < n; ++q) position_[static_cast<size_t>(order_[q])] = static_cast<int>(q);
  }

  std::vector<Entry>& entries_;
  std::vector<Box> boxes_;        // the rectangles by storage index
  std::vector<uint8_t> movable_;  // by storage index
  std::vector<int> moves_;        // moves in this resolution, by storage index
  std::vector<int> order_;        // entries by position
  std::vector<double> topAt_;     // their tops, by position
  std::vector<int> position_;     // position of each entry
  std::vector<int> mergedOrder_;  // the next order and its tops, while they are made
  std::vector<double> mergedTop_;
  std::vector<char> movedAt_;     // positions of the entries being merged back
  CellIndex cells_;
  std::vector<CellRange> ranges_;  // the cells of each entry
  ShortLists<6> neighbours_;       // the entries overlapping each entry
  std::vector<Nearest> nearest_;
  std::vector<uint8_t> look_;
};

}  // namespace

int RectAlignFix::Resolve(int maxIterations, std::set<int>* settled) {
  SortByTop();
  return Resolution(entries).Run(maxIterations, settled);
}
