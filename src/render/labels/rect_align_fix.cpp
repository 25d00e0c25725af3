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
//   are still in order, so the others are merged back among them where the
//   stable sort puts them (among equal tops, by their positions before it);
//   the tops are kept beside the order, so the merge reads one array;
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
//   is nearly their storage order, so their data is fetched ahead of it;
// - the threads: a visit reaches only a few entry heights up and down from
//   the visited entry, so the next iteration can start down the order while
//   this one is still going, a safe distance behind it (see Resolution).
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <numeric>
#include <system_error>
#include <thread>

#include "platform/plat_machine_info.h"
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
[[gnu::always_inline]] inline void MoveOff(const R& e, const R& o, double* mx, double* my) {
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
  auto byTop = [](const Entry& a, const Entry& b) { return a.top < b.top; };
  // A resolution leaves the entries in this order, so the next one mostly
  // finds them sorted already.
  if (std::is_sorted(entries.begin(), entries.end(), byTop)) return;
  std::stable_sort(entries.begin(), entries.end(), byTop);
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
    maxW_.store(0, std::memory_order_relaxed), maxH_.store(0, std::memory_order_relaxed);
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

  // An entry in the cells has its size `e` (a move may round it). Entries
  // far apart may be moved by different threads, so the largest sizes are
  // atomics that only grow.
  void Widen(const Box& e) {
    Grow(maxW_, e.right - e.left);
    Grow(maxH_, e.bottom - e.top);
  }

  // The row of the grid holding `y`, and the row height.
  int Row(double y) const { return Clamp((y - gridY_) * perCellH_, rows_ - 1); }
  // Where row `row` begins.
  double RowTop(int row) const { return gridY_ + row * cellH_; }
  double RowHeight() const { return cellH_; }
  double MaxHeight() const { return maxH_.load(std::memory_order_relaxed); }
  // Every search looks at the cells around the entry only: none is on the
  // list of large ones and none is much larger than a cell.
  bool SearchesStayNear() const {
    return loose_.empty() && maxW_.load(std::memory_order_relaxed) <= kNear * cellW_ &&
           maxH_.load(std::memory_order_relaxed) <= kNear * cellH_;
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
    const double maxW = maxW_.load(std::memory_order_relaxed), maxH = maxH_.load(std::memory_order_relaxed);
    const double reachX = maxW + (std::fabs(e.left) + maxW) * 0x1p-40;
    const double reachY = maxH + (std::fabs(e.top) + maxH) * 0x1p-40;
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

  // How far a walk down the rows has fetched the cells ahead of it.
  struct Fetching {
    int row = -1;
    double nextRowAt = -std::numeric_limits<double>::infinity();  // where the row after it begins
  };
  // Fetches ahead the cells of the row holding `y`, once for each row.
  void PrefetchRowOf(double y, Fetching* at) const {
    if (y < at->nextRowAt) return;
    const int row = Row(y);
    at->nextRowAt = row + 1 < rows_ ? gridY_ + (row + 1) * cellH_ : std::numeric_limits<double>::infinity();
    if (row == at->row) return;
    at->row = row;
    for (int x = 0; x < columns_; x += 3) cells_.Prefetch(static_cast<size_t>(row) * columns_ + x);
  }

 private:
  static constexpr double kLarge = 8;         // entries larger than this many cells go on the list
  static constexpr long long kSearchCells = 256;  // searches over more cells look at every entry
  static constexpr double kNear = 6;  // entries up to this many cells search only near them

  static void Grow(std::atomic<double>& size, double to) {
    double now = size.load(std::memory_order_relaxed);
    while (now < to && !size.compare_exchange_weak(now, to, std::memory_order_relaxed)) {
    }
  }

  // Not-a-number and everything before the grid fall into its first cell.
  static int Clamp(double c, int last) {
    if (!(c > 0)) return 0;
    if (c >= last) return last;
    return static_cast<int>(c);
  }
  // Any order-keeping map of coordinates to cells would do.
  int Column(double x) const { return Clamp((x - gridX_) * perCellW_, columns_ - 1); }

  double cellW_ = 1, cellH_ = 1, gridX_ = 0, gridY_ = 0, perCellW_ = 1, perCellH_ = 1;
  std::atomic<double> maxW_{0}, maxH_{0};  // the largest sizes of the entries in the cells
  int columns_ = 1, rows_ = 1;
  ShortLists<3> cells_;
  std::vector<int> loose_;
};

// One Resolve. The entries are worked on by their storage index, in their
// order by top when the resolution begins; as they move little, the entries
// near one in the order and in the view stay near it in memory.
//
// Each iteration has its own order (entries by position), tops in that
// order and look bits by position; `position_` holds every entry's position
// in the latest iteration that has reached it. An iteration makes its order
// as it goes, merging the entries whose tops the iteration before changed
// back among the others, and visits its positions behind what it has merged.
//
// A visit reads and changes only entries whose tops lie within a few entry
// heights of the visited one (its overlapping entries before and after it
// moves, the cells around it), and a move changes a top by at most the
// largest height. So iteration i + 1 can run on another thread while
// iteration i is still going, as long as it stays enough rows of the grid
// behind it: every entry it reads has then been left by iteration i for
// good, exactly as if iteration i had ended, and nothing it changes is read
// by iteration i again. Each iteration publishes how far it has visited and
// how many entries it has moved (release), its follower reads them
// (acquire) before it looks at anything behind them. With one thread the
// same code runs the iterations one after the other.
class Resolution {
 public:
  Resolution(std::vector<Entry>& entries, int threads) : entries_(entries), threads_(threads) {}

  int Run(int maxIterations, std::set<int>* settled) {
    const int n = static_cast<int>(entries_.size());
    const size_t count = entries_.size();
    const size_t words = (count + 63) / 64;
    // The settled positions.
    settledAt_.assign(words, 0);
    if (settled != nullptr)
      for (int q : *settled)
        if (q >= 0 && q < n) settledAt_[static_cast<size_t>(q) / 64] |= uint64_t{1} << (q % 64);
    boxes_.resize(count);
    movable_.resize(count);
    moves_.assign(count, 0);
    bool finite = true;
    for (size_t i = 0; i < count; ++i) {
      const Entry& e = entries_[i];
      boxes_[i] = Box{e.left, e.top, e.right, e.bottom};
      movable_[i] = e.state != 0;
      finite &= std::isfinite(e.left) && std::isfinite(e.top) && std::isfinite(e.right) && std::isfinite(e.bottom);
    }
    position_.resize(count);
    std::iota(position_.begin(), position_.end(), 0);
    topChanged_.assign(count, 0);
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
      const size_t i = static_cast<size_t>(id);
      cells_.ForOverlapping(boxes_, id, cellOf_[i], [&](int j) { neighbours_.Add(i, j); });
      if (movable_[i]) look_[i] = kStale;
    }

    // How far a visit reaches, in rows: from the visited entry's top, its
    // move and the entries overlapping it before and after; the heights may
    // grow by the rounding of the moves.
    const double reach = 2 * cells_.MaxHeight() * (1 + 1e-6) + 1;
    const int near = static_cast<int>(std::ceil(reach / cells_.RowHeight())) + 1;
    gap_ = 2 * near + 2;
    int threads = threads_ > 0 ? threads_ : AutomaticThreads(n);
    if (!finite || !cells_.SearchesStayNear()) threads = 1;
    threads = std::max(1, std::min(threads, maxIterations));

    // The order the first iteration merges from: the entries by top.
    first_.Reset(count, words);
    std::iota(first_.order.begin(), first_.order.end(), 0);
    for (size_t i = 0; i < count; ++i) first_.topAt[i] = boxes_[i].top;
    first_.stamp = kNoStamp;
    first_.visited.store(n, std::memory_order_relaxed);
    first_.iteration.store(-1, std::memory_order_relaxed);
    slots_.clear();
    for (int t = 0; t <= threads; ++t) {
      slots_.push_back(std::make_unique<Slot>());
      slots_.back()->Reset(count, words);
    }
    movesOf_.assign(static_cast<size_t>(std::max(0, maxIterations)), 0);
    ran_.assign(movesOf_.size(), 0);
    stopAt_.store(maxIterations, std::memory_order_relaxed);

    // Thread t runs the iterations t, t + threads, ...; the helpers start
    // once it is known how many could be made.
    std::atomic<int> stride{0};
    auto work = [this, maxIterations, &stride](int first) {
      int step = 0;
      while ((step = stride.load(std::memory_order_acquire)) == 0) std::this_thread::yield();
      std::vector<Moved> heap;
      // A thread ends at the first iteration it does not run: what follows
      // would change nothing, and its slots may still be read.
      for (int it = first; it < maxIterations; it += step)
        if (!Iterate(it, &heap)) break;
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; ++t) {
      try {
        helpers.emplace_back(work, t);
      } catch (const std::system_error&) {
        break;
      }
    }
    threadCount_ = static_cast<int>(helpers.size()) + 1;
    stride.store(threadCount_, std::memory_order_release);
    work(0);
    for (std::thread& t : helpers) t.join();

    // The iterations run are the first ones; those after one without moves
    // changed nothing. The order they end with takes in the last one's moves.
    int iterationsWithMoves = 0, last = -1;
    for (size_t it = 0; it < ran_.size() && ran_[it]; ++it) last = static_cast<int>(it);
    while (iterationsWithMoves <= last && movesOf_[static_cast<size_t>(iterationsWithMoves)] > 0)
      ++iterationsWithMoves;
    const Slot* final = &first_;
    if (last >= 0) {
      Slot& into = SlotOf(last + 1);
      into.Reset(count, words);
      Pass pass(&into, &SlotOf(last));
      std::vector<Moved> heap;
      const int moved = pass.lead->movedCount.load(std::memory_order_relaxed);
      for (int k = 0; k < moved; ++k) Push(&heap, pass.lead->moved[static_cast<size_t>(k)]);
      Merge(&pass, &heap, n);
      final = &into;
    }

    // The check pass: entries still overlapping are marked, the free ones
    // settled (and no longer marked: the mark tells the state after this
    // resolution). Nothing moves here, so one pass gives what every
    // repetition would give. The entries are left in the order by top.
    if (settled != nullptr) settled->clear();
    std::vector<Entry> sorted;
    sorted.reserve(count);
    for (int id : final->order) {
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

  // The threads the resolution ran on.
  int Threads() const { return threadCount_; }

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
  static constexpr unsigned kNoStamp = ~0u;
  static constexpr int kSkipped = -1;             // an iteration not run
  static constexpr int kFar = std::numeric_limits<int>::max() / 2;  // a row past every row
  struct Nearest {
    int before = -1, after = -1;  // the overlapping entries nearest it in the order on either side
  };
  // An entry whose top changed in an iteration: its new top, its position
  // in the iteration and its storage index.
  struct Moved {
    double top;
    int at, id;
  };

  // One iteration's order and what it hands on to the next one. The owner
  // writes the vectors, then publishes how far they may be read.
  struct Slot {
    std::vector<int> order;        // entries by position
    std::vector<double> topAt;     // their tops when the iteration began, by position
    std::vector<uint64_t> lookAt;  // by position: its entry's look flags are not 0
    std::vector<Moved> moved;      // the entries whose tops it changed, in the order visited
    std::vector<uint64_t> leftAt;  // by position: its entry's top changed
    std::vector<uint64_t> againAt; // by position: its entry found its nearest neighbours while one of
                                   // them changed its top
    unsigned stamp = kNoStamp;     // marks the entries it moved (topChanged_)
    // On a cache line of their own: the follower polls them.
    alignas(64) std::atomic<int> iteration{-2};
    std::atomic<int> visited{0};     // positions visited, kSkipped for an iteration not run
    std::atomic<int> movedCount{0};  // entries of `moved` written

    void Reset(size_t count, size_t words) {
      order.resize(count);
      topAt.resize(count);
      lookAt.assign(words, 0);
      leftAt.assign(words, 0);
      againAt.assign(words, 0);
      moved.resize(count);
      visited.store(0, std::memory_order_relaxed);
      movedCount.store(0, std::memory_order_relaxed);
    }
  };
  // The state of one iteration on its thread.
  struct Pass {
    Pass(Slot* into, const Slot* before) : slot(into), lead(before) {}
    Slot* slot;
    const Slot* lead;   // the iteration before it
    size_t leadAt = 0;  // positions of the lead's order merged or passed
    size_t written = 0;  // positions of this order written
    size_t fetched = 0;  // positions fetched ahead
    CellIndex::Fetching fetching;
    int moves = 0, movedCount = 0;
  };

  static int AutomaticThreads(int n) {
    if (n < kThreadsFrom) return 1;
    // The processors this process may run on: pinned to fewer than the
    // machine has, more threads than those would only wait on each other.
    const unsigned cores = plat::UsableProcessors();
    return static_cast<int>(std::clamp(cores, 1u, static_cast<unsigned>(kMostThreads)));
  }
  static constexpr int kThreadsFrom = 20000;  // smaller sets are resolved on the calling thread
  static constexpr int kMostThreads = 4;
  static constexpr size_t kHandOn = 256;      // positions visited between hand-ons

  Slot& SlotOf(int iteration) { return *slots_[static_cast<size_t>(iteration) % slots_.size()]; }

  // The heap's order: the entry with the smallest top, then position, first.
  struct Later {
    bool operator()(const Moved& a, const Moved& b) const { return b.top < a.top || (b.top == a.top && b.at < a.at); }
  };
  static void Push(std::vector<Moved>* heap, const Moved& m) {
    heap->push_back(m);
    std::push_heap(heap->begin(), heap->end(), Later{});
  }

  // Runs iteration `it`: merges the order of the one before as far as that
  // one has gone, visits behind it, and hands on its own progress. False
  // when it does not run, because an iteration before it had no moves.
  bool Iterate(int it, std::vector<Moved>* heap) {
    Slot& slot = SlotOf(it);
    const Slot& lead = it == 0 ? first_ : SlotOf(it - 1);
    const int n = static_cast<int>(boxes_.size());
    if (it >= stopAt_.load(std::memory_order_acquire)) {
      slot.visited.store(kSkipped, std::memory_order_relaxed);
      slot.iteration.store(it, std::memory_order_release);
      return false;
    }
    slot.Reset(boxes_.size(), settledAt_.size());
    slot.stamp = static_cast<unsigned>(it) + 1;
    slot.iteration.store(it, std::memory_order_release);
    for (int idle = 0; lead.iteration.load(std::memory_order_acquire) != it - 1;) Wait(&idle);

    Pass pass(&slot, &lead);
    heap->clear();
    int leadMoved = 0;
    size_t visitable = 0, at = 0;  // positions that may be visited, the next one to look at
    int idle = 0;
    for (;;) {
      const int leadVisited = lead.visited.load(std::memory_order_acquire);
      if (leadVisited == kSkipped) {
        slot.visited.store(kSkipped, std::memory_order_release);
        return false;
      }
      for (const int moved = lead.movedCount.load(std::memory_order_acquire); leadMoved < moved; ++leadMoved)
        Push(heap, lead.moved[static_cast<size_t>(leadMoved)]);
      const size_t before = at;
      const bool merged = Merge(&pass, heap, leadVisited);
      // What is visited stays far enough behind what is not merged yet and
      // behind where the iteration before may still read or change things.
      int rowsDone = kFar;
      if (leadVisited == 0) rowsDone = -kFar;
      else if (leadVisited < n) rowsDone = cells_.Row(lead.topAt[static_cast<size_t>(leadVisited)]);
      if (!merged && leadVisited > 0) {
        if (pass.leadAt < static_cast<size_t>(n))
          rowsDone = std::min(rowsDone, cells_.Row(lead.topAt[pass.leadAt]));
        if (!heap->empty()) rowsDone = std::min(rowsDone, cells_.Row(heap->front().top));
      }
      // The position handed on is one whose top is written.
      const size_t cap = merged ? pass.written : (pass.written > 0 ? pass.written - 1 : 0);
      if (rowsDone >= kFar) {
        visitable = cap;
      } else {
        while (visitable < cap && cells_.Row(slot.topAt[visitable]) < rowsDone - gap_) ++visitable;
      }
      // The positions whose entries may move and are not settled; a visit
      // may add later ones, so the word is read again after each.
      while (at < visitable) {
        const size_t word = at / 64, end = std::min(visitable, word * 64 + 64);
        const uint64_t open = ~settledAt_[word] & Bits(at % 64, end - word * 64);
        for (uint64_t due = slot.lookAt[word] & open; due != 0;) {
          const int bit = __builtin_ctzll(due);
          Visit(static_cast<int>(word * 64) + bit, &pass);
          due = slot.lookAt[word] & open & (bit == 63 ? 0 : ~uint64_t{0} << (bit + 1));
        }
        at = end;
        // The follower may go on behind every few words visited.
        if (at % kHandOn == 0) {
          slot.movedCount.store(pass.movedCount, std::memory_order_release);
          slot.visited.store(static_cast<int>(at), std::memory_order_release);
        }
      }
      // Handed on in whole words: the bits by position of the word being
      // visited are still written.
      slot.movedCount.store(pass.movedCount, std::memory_order_release);
      slot.visited.store(static_cast<int>(at == static_cast<size_t>(n) ? at : at / 64 * 64),
                         std::memory_order_release);
      if (at == static_cast<size_t>(n)) break;
      if (at == before && !merged) Wait(&idle);
      else idle = 0;
    }
    movesOf_[static_cast<size_t>(it)] = pass.moves;
    ran_[static_cast<size_t>(it)] = 1;
    if (pass.moves == 0) {
      // The iterations after one without moves change nothing.
      int stop = stopAt_.load(std::memory_order_relaxed);
      while (it + 1 < stop && !stopAt_.compare_exchange_weak(stop, it + 1, std::memory_order_release)) {
      }
    }
    return true;
  }

  // Waits a little for another thread: spins first, then gives the core
  // away.
  static void Wait(int* idle) {
    if (++*idle < 256) {
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
      return;
    }
    std::this_thread::yield();
  }

  static bool Bit(const std::vector<uint64_t>& bits, size_t at) { return (bits[at / 64] >> (at % 64)) & 1; }

  // Bits [from, to) of a word.
  static uint64_t Bits(size_t from, size_t to) {
    const uint64_t upTo = to >= 64 ? ~uint64_t{0} : (uint64_t{1} << to) - 1;
    return upTo & ~((uint64_t{1} << from) - 1);
  }

  // Merges the lead's order into the pass's as far as the lead's visits
  // allow: an entry is placed once no entry still to be visited by the lead
  // can come before it. The entries the lead moved come from `heap`, by
  // top and then by their position in the lead's order, as a stable sort by
  // top puts them. True once all of them are placed.
  bool Merge(Pass* pass, std::vector<Moved>* heap, int leadVisited) {
    const Slot& lead = *pass->lead;
    const size_t n = boxes_.size();
    const bool leadDone = leadVisited == static_cast<int>(n);
    if (leadVisited <= 0) return false;  // the lead's first top may not be written yet
    const int rowLimit = leadDone ? kFar : cells_.Row(lead.topAt[static_cast<size_t>(leadVisited)]) - gap_;
    Placing placing(this, pass);
    // The next entry of the heap, a top past every top when it is empty.
    constexpr double kNone = std::numeric_limits<double>::infinity();
    double nextTop = heap->empty() ? kNone : heap->front().top;
    auto placeNext = [&] {
      const Moved m = heap->front();
      std::pop_heap(heap->begin(), heap->end(), Later{});
      heap->pop_back();
      nextTop = heap->empty() ? kNone : heap->front().top;
      placing.Place(m.id, m.top, Bit(lead.againAt, static_cast<size_t>(m.at)));
    };
    // Tops below `surely` lie in rows before the limit (a row to spare for
    // the rounding); the others are asked.
    const double surely = leadDone ? kNone : rowLimit <= 0 ? -kNone : cells_.RowTop(rowLimit - 1);
    const uint64_t *left = lead.leftAt.data(), *again = lead.againAt.data();
    const double* tops = lead.topAt.data();
    const int* ids = lead.order.data();
    size_t p = pass->leadAt;
    const size_t visitedEnd = static_cast<size_t>(leadVisited);
    for (; p < visitedEnd; ++p) {
      if ((left[p / 64] >> (p % 64)) & 1) continue;  // it comes back from the heap
      const double top = tops[p];
      if (!(top < surely) && !leadDone && cells_.Row(top) >= rowLimit) break;
      while (nextTop < top || (nextTop == top && static_cast<size_t>(heap->front().at) < p)) placeNext();
      placing.Place(ids[p], top, (again[p / 64] >> (p % 64)) & 1);
    }
    pass->leadAt = p;
    if (!leadDone || p < n) return false;
    while (!heap->empty()) placeNext();
    return true;
  }

  // Gives entries the next positions of a pass's order, collecting their
  // look bits a word at a time. An entry the lead found its nearest
  // neighbours for while one of them changed its top finds them again: that
  // neighbour has another position now.
  class Placing {
   public:
    Placing(Resolution* resolution, Pass* pass)
        : position_(resolution->position_.data()), look_(resolution->look_.data()), pass_(pass),
          order_(pass->slot->order.data()), topAt_(pass->slot->topAt.data()), lookAt_(pass->slot->lookAt.data()),
          written_(pass->written) {}
    ~Placing() {
      if (bits_ != 0) lookAt_[written_ / 64] |= bits_;
      pass_->written = written_;
    }

    void Place(int id, double top, bool again) {
      const size_t w = written_, i = static_cast<size_t>(id);
      order_[w] = id;
      topAt_[w] = top;
      position_[i] = static_cast<int>(w);
      if (again) look_[i] = kStale;
      bits_ |= static_cast<uint64_t>(look_[i] != 0) << (w % 64);
      if (++written_ % 64 == 0) {
        lookAt_[w / 64] |= bits_;
        bits_ = 0;
      }
    }

   private:
    int* position_;
    uint8_t* look_;
    Pass* pass_;
    int* order_;
    double* topAt_;
    uint64_t* lookAt_;
    size_t written_;
    uint64_t bits_ = 0;  // look bits of the word being written
  };

  // Visits the entry at position `q`: it moves off the first overlapping
  // entry in the search order when that one pushes it.
  void Visit(int q, Pass* pass) {
    FetchAhead(static_cast<size_t>(q), pass);
    Slot& slot = *pass->slot;
    const int id = slot.order[static_cast<size_t>(q)];
    const size_t i = static_cast<size_t>(id);
    if (look_[i] & kStale) Recount(id, q, pass);
    const int j = FirstOverlap(id, q, pass);
    if (j < 0) return;
    double mx = 0, my = 0;
    MoveOff(boxes_[i], boxes_[static_cast<size_t>(j)], &mx, &my);
    const double top = boxes_[i].top;
    Move(id, mx, my, pass);
    ++pass->moves;
    if (boxes_[i].top != top) {
      slot.moved[static_cast<size_t>(pass->movedCount++)] = Moved{boxes_[i].top, q, id};
      topChanged_[i] = slot.stamp;
      slot.leftAt[static_cast<size_t>(q) / 64] |= uint64_t{1} << (q % 64);
    }
  }

  void SetLook(Pass* pass, size_t q, bool on) {
    const uint64_t bit = uint64_t{1} << (q % 64);
    uint64_t& word = pass->slot->lookAt[q / 64];
    if (on) word |= bit;
    else word &= ~bit;
  }

  // The entries near the one at position `q` in the order are near it in
  // storage, and an iteration reaches them in that order; so what it will
  // look at next is fetched ahead of it.
  void FetchAhead(size_t q, Pass* pass) {
    // In steps of 16 positions: 16 rectangles and 16 neighbour lists fill
    // eight cache lines each, the nearest neighbours two, positions, cells
    // and move counts one.
    constexpr size_t kAhead = 1024, kStep = 16;
    const size_t count = boxes_.size();
    const size_t limit = std::min(q + kAhead, pass->written);
    const Slot& slot = *pass->slot;
    for (size_t& fetched = pass->fetched; fetched < limit; fetched += kStep) {
      const size_t at = fetched, last = std::min(at + kStep, count) - 1;
      for (size_t k = at; k <= last; k += 2) {
        __builtin_prefetch(&boxes_[k]);
        neighbours_.Prefetch(k);
      }
      __builtin_prefetch(&nearest_[at]);
      __builtin_prefetch(&nearest_[last]);
      __builtin_prefetch(&position_[at]);
      __builtin_prefetch(&cellOf_[at]);
      __builtin_prefetch(&moves_[at]);
      __builtin_prefetch(&topChanged_[at]);
      if (at % 64 == 0) {
        __builtin_prefetch(&look_[at]);
        __builtin_prefetch(&movable_[at]);
      }
      cells_.PrefetchRowOf(slot.topAt[at], &pass->fetching);
    }
  }

  // The neighbourhood of entry `id` changed.
  void Changed(int id, Pass* pass) {
    if (!movable_[static_cast<size_t>(id)]) return;
    look_[static_cast<size_t>(id)] = kStale;
    SetLook(pass, static_cast<size_t>(position_[static_cast<size_t>(id)]), true);
  }

  // Finds the nearest overlapping entries on either side of entry `id`, at
  // `position`, and whether they push it.
  void Recount(int id, int position, Pass* pass) {
    const size_t i = static_cast<size_t>(id);
    const unsigned stamp = pass->slot->stamp;
    Nearest near;
    int before = -1, after = 0;
    bool neighbourMoved = false;
    neighbours_.ForEach(i, [&](int j) {
      const int at = position_[static_cast<size_t>(j)];
      neighbourMoved |= topChanged_[static_cast<size_t>(j)] == stamp;
      if (at < position) {
        if (near.before < 0 || at > before) near.before = j, before = at;
      } else if (near.after < 0 || at < after) {
        near.after = j, after = at;
      }
    });
    // A neighbour whose top changed in this iteration takes another
    // position in the next: what was found here holds for this one only.
    if (neighbourMoved) pass->slot->againAt[static_cast<size_t>(position) / 64] |= uint64_t{1} << (position % 64);
    nearest_[i] = near;
    const uint8_t flags = (near.before >= 0 ? kBefore : 0) | (near.after >= 0 ? kAfter : 0);
    look_[i] = flags;
    if (flags == 0) SetLook(pass, static_cast<size_t>(position), false);
  }

  // The entry that entry `id` (at `position`) moves off: the first
  // overlapping entry in the search order position+1, position-1,
  // position+2, ..., when it would push it a distance; else -1.
  int FirstOverlap(int id, int position, Pass* pass) {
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
        SetLook(pass, static_cast<size_t>(position), false);
      }
      look_[i] = flags;
    }
    return flags & pushes ? first : -1;
  }

  // Moves entry `id` and brings the lists of its old and new neighbours and
  // the cell index up to date.
  void Move(int id, double mx, double my, Pass* pass) {
    const size_t self = static_cast<size_t>(id);
    neighbours_.ForEach(self, [&](int o) {
      neighbours_.Remove(static_cast<size_t>(o), id);
      Changed(o, pass);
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
      Changed(o, pass);
    });
    Changed(id, pass);
  }

  std::vector<Entry>& entries_;
  const int threads_;             // 0: as many as pay, up to kMostThreads
  int threadCount_ = 1;
  int gap_ = 4;                   // rows an iteration keeps behind the one before
  std::vector<uint64_t> settledAt_;  // by position: settled, not visited
  std::vector<Box> boxes_;        // the rectangles by storage index
  std::vector<uint8_t> movable_;  // by storage index
  std::vector<int> moves_;        // moves in this resolution, by storage index
  std::vector<int> position_;     // position of each entry
  std::vector<unsigned> topChanged_;  // by entry: the stamp of the iteration that last changed its top
  CellIndex cells_;
  std::vector<int> cellOf_;        // the cell of each entry
  ShortLists<7> neighbours_;       // the entries overlapping each entry
  std::vector<Nearest> nearest_;
  std::vector<uint8_t> look_;
  Slot first_;                                // the order the first iteration merges from
  std::vector<std::unique_ptr<Slot>> slots_;  // by iteration, in turn
  std::vector<int> movesOf_;                  // by iteration: its moves
  std::vector<uint8_t> ran_;                  // by iteration: it ran to its end
  std::atomic<int> stopAt_{0};                // no iteration from this one on starts
};

}  // namespace

int RectAlignFix::Resolve(int maxIterations, std::set<int>* settled) {
  SortByTop();
  Resolution resolution(entries, threads);
  const int iterations = resolution.Run(maxIterations, settled);
  threadsUsed = resolution.Threads();
  return iterations;
}
