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
//   are changes only when the entry or one of its neighbours moves, or a
//   neighbour's top changed after they were found: the stable sort keeps
//   the order of any two entries whose tops stay. So each entry keeps the
//   two, and whether each would push it a distance (touching ones push by
//   nothing) once a visit has asked; a visit compares their two positions;
// - the visits: an entry that no nearest neighbour pushes cannot move; the
//   positions of the others are kept as a bit set, and an iteration walks
//   its set bits;
// - the memory: an iteration reaches the entries in the order by top, which
//   is nearly their storage order, so their data is fetched ahead of it.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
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

// The grid of the search: every entry is listed in the one cell holding the
// top-left corner of its rectangle, and the entries overlapping a rectangle
// are found among those whose corners lie in the cells from its top-left
// corner less the largest entry size to its bottom-right corner. A cell is
// about as wide and as high as the typical entry; the grid covers the
// corners when it is built, and cells outside it are taken to its border, so
// the lists stay correct as entries move out. Entries far larger than a cell
// (obstacles, huge labels) and those whose size is not finite are kept on a
// list of their own that every search looks at, and a search from one of
// them looks at every entry.
class CellIndex {
 public:
  void Build(const std::vector<Box>& boxes) {
    double sumW = 0, sumH = 0, minX = 0, minY = 0, maxX = 0, maxY = 0;
    int counted = 0;
    for (const Box& e : boxes) {
      const double w = e.right - e.left, h = e.bottom - e.top;
      if (!(w >= 0) || !(h >= 0) || !std::isfinite(w) || !std::isfinite(h)) continue;
      if (counted == 0) minX = e.left, minY = e.top, maxX = e.left, maxY = e.top;
      minX = std::min(minX, e.left), minY = std::min(minY, e.top);
      maxX = std::max(maxX, e.left), maxY = std::max(maxY, e.top);
      sumW += w, sumH += h, ++counted;
    }
    cellW_ = counted > 0 ? std::max(1.0, sumW / counted) : 1.0;
    cellH_ = counted > 0 ? std::max(1.0, sumH / counted) : 1.0;
    // At most about two cells per entry.
    const double limit = 2.0 * static_cast<double>(std::max<size_t>(boxes.size(), 1));
    while ((maxX - minX) / cellW_ * ((maxY - minY) / cellH_) > limit) cellW_ *= 2, cellH_ *= 2;
    gridX_ = minX, gridY_ = minY;
    perCellW_ = 1 / cellW_, perCellH_ = 1 / cellH_;
    columns_ = static_cast<int>((maxX - minX) / cellW_) + 1;
    rows_ = static_cast<int>((maxY - minY) / cellH_) + 1;
    cells_.Reset(static_cast<size_t>(columns_) * rows_);
    loose_.clear();
    maxW_ = 0, maxH_ = 0;
  }

  // A rectangle turned inside out (a margin below -1) or not a number meets
  // nothing.
  static bool Blind(const Box& e) { return !(e.right - e.left >= 0 && e.bottom - e.top >= 0); }

  // The cell of an entry, kLoose for one kept on the list of large ones,
  // kBlind for one that meets nothing.
  static constexpr int kLoose = -1, kBlind = -2;
  int CellOf(const Box& e) const {
    if (Blind(e)) return kBlind;
    const double w = e.right - e.left, h = e.bottom - e.top;
    if (!(w <= kLarge * cellW_ && h <= kLarge * cellH_)) return kLoose;
    return Row(e.top) * columns_ + Column(e.left);
  }

  void Add(int id, const Box& e, int cell) {
    if (cell == kBlind) return;
    if (cell == kLoose) {
      loose_.push_back(id);
      return;
    }
    Widen(e);
    cells_.Add(static_cast<size_t>(cell), id);
  }

  // An entry in the cells has its size `e` (a move may round it).
  void Widen(const Box& e) {
    maxW_ = std::max(maxW_, e.right - e.left);
    maxH_ = std::max(maxH_, e.bottom - e.top);
  }

  void Remove(int id, int cell) {
    if (cell == kBlind) return;
    if (cell >= 0) {
      cells_.Remove(static_cast<size_t>(cell), id);
    } else if (auto it = std::find(loose_.begin(), loose_.end(), id); it != loose_.end()) {
      *it = loose_.back();
      loose_.pop_back();
    }
  }

  // Calls visit(j) once for every entry j other than `self` whose rectangle
  // meets that of `self` (a shared edge counts); `cell` is that of `self`.
  template <class Visit>
  void ForOverlapping(const std::vector<Box>& boxes, int self, int cell, Visit visit) const {
    if (cell == kBlind) return;
    const Box e = boxes[static_cast<size_t>(self)];
    // The largest sizes, widened by far more than the rounding of the
    // subtractions can take off a corner.
    const double reachX = maxW_ + (std::fabs(e.left) + maxW_) * 0x1p-40;
    const double reachY = maxH_ + (std::fabs(e.top) + maxH_) * 0x1p-40;
    const int x0 = Column(e.left - reachX), x1 = Column(e.right);
    const int y0 = Row(e.top - reachY), y1 = Row(e.bottom);
    if (cell < 0 || static_cast<long long>(x1 - x0 + 1) * (y1 - y0 + 1) > kSearchCells) {
      for (int j = 0; j < static_cast<int>(boxes.size()); ++j) {
        const Box& o = boxes[static_cast<size_t>(j)];
        if (j != self && Overlaps(e, o) && !Blind(o)) visit(j);
      }
      return;
    }
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        cells_.ForEach(static_cast<size_t>(y) * columns_ + x, [&](int j) {
          if (Overlaps(e, boxes[static_cast<size_t>(j)]) && j != self) visit(j);
        });
    for (int j : loose_)
      if (j != self && Overlaps(e, boxes[static_cast<size_t>(j)])) visit(j);
  }

  // Fetches ahead the cells of the row holding `y`, once for each row.
  void PrefetchRowOf(double y) {
    if (y < nextRowAt_) return;
    const int row = Row(y);
    nextRowAt_ = row + 1 < rows_ ? gridY_ + (row + 1) * cellH_ : std::numeric_limits<double>::infinity();
    if (row == fetchedRow_) return;
    fetchedRow_ = row;
    for (int x = 0; x < columns_; x += 3) cells_.Prefetch(static_cast<size_t>(row) * columns_ + x);
  }
  // An iteration starts again at the top.
  void RestartFetching() { fetchedRow_ = -1, nextRowAt_ = -std::numeric_limits<double>::infinity(); }

 private:
  static constexpr double kLarge = 8;         // entries larger than this many cells go on the list
  static constexpr long long kSearchCells = 256;  // searches over more cells look at every entry

  // Not-a-number and everything before the grid fall into its first cell.
  static int Clamp(double c, int last) {
    if (!(c > 0)) return 0;
    if (c >= last) return last;
    return static_cast<int>(c);
  }
  // Any order-keeping map of coordinates to cells would do.
  int Column(double x) const { return Clamp((x - gridX_) * perCellW_, columns_ - 1); }
  int Row(double y) const { return Clamp((y - gridY_) * perCellH_, rows_ - 1); }

  double cellW_ = 1, cellH_ = 1, gridX_ = 0, gridY_ = 0, perCellW_ = 1, perCellH_ = 1;
  double maxW_ = 0, maxH_ = 0;  // the largest sizes of the entries in the cells
  int columns_ = 1, rows_ = 1;
  int fetchedRow_ = -1;
  double nextRowAt_ = -std::numeric_limits<double>::infinity();  // where the row after it begins
  ShortLists<3> cells_;
  std::vector<int> loose_;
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
    const size_t words = (count + 63) / 64;
    // The settled positions, and the positions whose entries may move.
    std::vector<uint64_t> settledAt(words, 0);
    if (settled != nullptr)
      for (int q : *settled)
        if (q >= 0 && q < n) settledAt[static_cast<size_t>(q) / 64] |= uint64_t{1} << (q % 64);
    lookAt_.assign(words, 0);
    leaves_.assign(count, 0);
    topChanged_.assign(count, 0);
    iteration_ = 0;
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
    cellOf_.resize(count);
    for (int id = 0; id < n; ++id) {
      const size_t i = static_cast<size_t>(id);
      cellOf_[i] = cells_.CellOf(boxes_[i]);
      cells_.Add(id, boxes_[i], cellOf_[i]);
    }
    neighbours_.Reset(count);
    nearest_.assign(count, Nearest{});
    look_.assign(count, 0);
    for (int id = 0; id < n; ++id) {
      cells_.ForOverlapping(boxes_, id, cellOf_[static_cast<size_t>(id)],
                            [&](int j) { neighbours_.Add(static_cast<size_t>(id), j); });
      Changed(id);
    }

    int iterationsWithMoves = 0;
    std::vector<Moved> reordered;  // the entries whose tops changed
    for (int it = 0; it < maxIterations; ++it) {
      if (!reordered.empty()) Reorder(&reordered);
      reordered.clear();
      ++iteration_;
      int moves = 0;
      fetched_ = 0;
      cells_.RestartFetching();
      // The positions in order whose entries may move and are not settled;
      // a move may add later ones, so each word is read again after a visit.
      for (size_t word = 0; word < words; ++word) {
        uint64_t due = lookAt_[word] & ~settledAt[word];
        while (due != 0) {
          const int bit = __builtin_ctzll(due);
          const int q = static_cast<int>(word * 64) + bit;
          Visit(q, &moves, &reordered);
          due = lookAt_[word] & ~settledAt[word] & (bit == 63 ? 0 : ~uint64_t{0} << (bit + 1));
        }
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
  // cannot move (fixed, or no nearest neighbour pushes it). Whether the
  // nearest one on a side pushes is worked out when that side is first the
  // nearer one.
  static constexpr uint8_t kStale = 1;  // its neighbourhood changed: work out the rest again
  static constexpr uint8_t kBefore = 2;          // there is an overlapping entry before it
  static constexpr uint8_t kBeforeKnown = 4;     // whether that one pushes it is known
  static constexpr uint8_t kBeforePushes = 8;
  static constexpr uint8_t kAfter = 16;          // the same for the nearest one after it
  static constexpr uint8_t kAfterKnown = 32;
  static constexpr uint8_t kAfterPushes = 64;
  struct Nearest {
    int before = -1, after = -1;  // the overlapping entries nearest it in the order on either side
  };
  // An entry whose top changed in an iteration: its new top, its position
  // in the iteration and its storage index.
  struct Moved {
    double top;
    int at, id;
  };

  // Visits the entry at position `q`: it moves off the first overlapping
  // entry in the search order when that one pushes it.
  void Visit(int q, int* moves, std::vector<Moved>* reordered) {
    FetchAhead(static_cast<size_t>(q));
    const int id = order_[static_cast<size_t>(q)];
    const size_t i = static_cast<size_t>(id);
    if (look_[i] & kStale) Recount(id, q);
    const int j = FirstOverlap(id, q);
    if (j < 0) return;
    double mx = 0, my = 0;
    MoveOff(boxes_[i], boxes_[static_cast<size_t>(j)], &mx, &my);
    const double top = boxes_[i].top;
    Move(id, mx, my);
    ++*moves;
    if (boxes_[i].top != top) {
      reordered->push_back(Moved{boxes_[i].top, q, id});
      topChanged_[i] = iteration_;
    }
  }

  void SetLook(size_t q, bool on) {
    const uint64_t bit = uint64_t{1} << (q % 64);
    if (on) lookAt_[q / 64] |= bit;
    else lookAt_[q / 64] &= ~bit;
  }

  // The entries near the one at position `q` in the order are near it in
  // storage, and an iteration reaches them in that order; so what it will
  // look at next is fetched ahead of it.
  void FetchAhead(size_t q) {
    // In steps of 16 positions: 16 rectangles and 16 neighbour lists fill
    // eight cache lines each, the nearest neighbours two, positions, cells
    // and move counts one.
    constexpr size_t kAhead = 1024, kStep = 16;
    const size_t count = boxes_.size();
    const size_t limit = std::min(q + kAhead, count);
    for (; fetched_ < limit; fetched_ += kStep) {
      const size_t at = fetched_, last = std::min(at + kStep, count) - 1;
      for (size_t k = at; k <= last; k += 2) {
        __builtin_prefetch(&boxes_[k]);
        neighbours_.Prefetch(k);
      }
      __builtin_prefetch(&nearest_[at]);
      __builtin_prefetch(&nearest_[last]);
      __builtin_prefetch(&position_[at]);
      __builtin_prefetch(&cellOf_[at]);
      __builtin_prefetch(&moves_[at]);
      if (at % 64 == 0) {
        __builtin_prefetch(&look_[at]);
        __builtin_prefetch(&movable_[at]);
      }
      cells_.PrefetchRowOf(topAt_[at]);
    }
  }

  // The neighbourhood of entry `id` changed.
  void Changed(int id) {
    if (!movable_[static_cast<size_t>(id)]) return;
    look_[static_cast<size_t>(id)] = kStale;
    SetLook(static_cast<size_t>(position_[static_cast<size_t>(id)]), true);
  }

  // Finds the nearest overlapping entries on either side of entry `id`, at
  // `position`, and whether they push it.
  void Recount(int id, int position) {
    const size_t i = static_cast<size_t>(id);
    Nearest near;
    int before = -1, after = 0;
    bool neighbourMoved = false;
    neighbours_.ForEach(i, [&](int j) {
      const int at = position_[static_cast<size_t>(j)];
      neighbourMoved |= topChanged_[static_cast<size_t>(j)] == iteration_;
      if (at < position) {
        if (near.before < 0 || at > before) near.before = j, before = at;
      } else if (near.after < 0 || at < after) {
        near.after = j, after = at;
      }
    });
    // A neighbour whose top changed in this iteration takes another
    // position in the next: what was found here holds for this one only.
    if (neighbourMoved) recountAgain_.push_back(id);
    nearest_[i] = near;
    const uint8_t flags = (near.before >= 0 ? kBefore : 0) | (near.after >= 0 ? kAfter : 0);
    look_[i] = flags;
    if (flags == 0) SetLook(static_cast<size_t>(position), false);
  }

  // The entry that entry `id` (at `position`) moves off: the first
  // overlapping entry in the search order position+1, position-1,
  // position+2, ..., when it would push it a distance; else -1.
  int FirstOverlap(int id, int position) {
    const size_t i = static_cast<size_t>(id);
    const Nearest& near = nearest_[i];
    const bool afterFirst =
        near.after >= 0 && (near.before < 0 || position_[static_cast<size_t>(near.after)] - position <=
                                                    position - position_[static_cast<size_t>(near.before)]);
    const int first = afterFirst ? near.after : near.before;
    if (first < 0) return -1;
    const uint8_t known = afterFirst ? kAfterKnown : kBeforeKnown, pushes = afterFirst ? kAfterPushes : kBeforePushes;
    uint8_t flags = look_[i];
    if (!(flags & known)) {
      flags |= known | (Pushes(boxes_[i], boxes_[static_cast<size_t>(first)]) ? pushes : 0);
      // Known on every side and pushed on none: it cannot move.
      const bool beforeStill = !(flags & kBefore) || (flags & (kBeforeKnown | kBeforePushes)) == kBeforeKnown;
      const bool afterStill = !(flags & kAfter) || (flags & (kAfterKnown | kAfterPushes)) == kAfterKnown;
      if (beforeStill && afterStill) {
        flags = 0;
        SetLook(static_cast<size_t>(position), false);
      }
      look_[i] = flags;
    }
    return flags & pushes ? first : -1;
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
    const int cell = cells_.CellOf(e);
    if (cell != cellOf_[self] || cell == CellIndex::kLoose) {
      cells_.Remove(id, cellOf_[self]);
      cells_.Add(id, e, cell);
      cellOf_[self] = cell;
    } else {
      cells_.Widen(e);
    }
    cells_.ForOverlapping(boxes_, id, cell, [&](int o) {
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
  void Reorder(std::vector<Moved>* moved) {
    std::sort(moved->begin(), moved->end(),
              [](const Moved& a, const Moved& b) { return a.top < b.top || (a.top == b.top && a.at < b.at); });
    for (const Moved& e : *moved) leaves_[static_cast<size_t>(e.at)] = 1;
    for (int id : recountAgain_) Changed(id);
    recountAgain_.clear();
    const size_t n = order_.size();
    mergedOrder_.resize(n);
    mergedTop_.resize(n);
    size_t w = 0;
    auto next = moved->begin();
    const auto end = moved->end();
    for (size_t q = 0; q < n; ++q) {
      if (leaves_[q]) {
        leaves_[q] = 0;
        continue;
      }
      const double top = topAt_[q];
      for (; next != end && (next->top < top || (next->top == top && static_cast<size_t>(next->at) < q)); ++next)
        mergedOrder_[w] = next->id, mergedTop_[w] = next->top, ++w;
      mergedOrder_[w] = order_[q], mergedTop_[w] = top, ++w;
    }
    for (; next != end; ++next) mergedOrder_[w] = next->id, mergedTop_[w] = next->top, ++w;
    order_.swap(mergedOrder_);
    topAt_.swap(mergedTop_);
    for (size_t word = 0; word * 64 < n; ++word) {
      const size_t first = word * 64, last = std::min(first + 64, n);
      uint64_t bits = 0;
      for (size_t q = first; q < last; ++q) {
        const size_t id = static_cast<size_t>(order_[q]);
        position_[id] = static_cast<int>(q);
        bits |= static_cast<uint64_t>(look_[id] != 0) << (q - first);
      }
      lookAt_[word] = bits;
    }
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
  std::vector<char> leaves_;      // positions the entries being merged back leave
  std::vector<uint64_t> lookAt_;  // by position: its entry's look flags are not 0
  size_t fetched_ = 0;            // positions fetched ahead
  std::vector<unsigned> topChanged_;  // by entry: the iteration that last changed its top (from 1)
  unsigned iteration_ = 0;
  std::vector<int> recountAgain_;     // entries to find their nearest neighbours again after the sort
  CellIndex cells_;
  std::vector<int> cellOf_;        // the cell of each entry
  ShortLists<6> neighbours_;       // the entries overlapping each entry
  std::vector<Nearest> nearest_;
  std::vector<uint8_t> look_;
};

}  // namespace

int RectAlignFix::Resolve(int maxIterations, std::set<int>* settled) {
  SortByTop();
  return Resolution(entries).Run(maxIterations, settled);
}
