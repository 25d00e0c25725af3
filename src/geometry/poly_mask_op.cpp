/*
 * Sweeps a polygon's vertices in ascending y while keeping a table of the edges that cross the
 * current band. Prepare checks and stores the input, then each public scan calls VertexEvent for
 * one sorted vertex after another and works on the rows up to the next one. Masks and label points
 * go row by row through RowCrossings, while trapezoids take a whole band in one step. Label
 * searches collect candidate spans in spans_ and choose one at the end; the floating-point forms
 * scale onto an integer grid and reuse the integer searches. All scans share the same member
 * arrays, so one must finish before another starts on the same object.
 */
#include "geometry/poly_mask_op.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "foundation/qy_profile_values.h"
#include "foundation/qy_tidy_round.h"
#include "geometry/qy_plane_geom.h"

// Both arrays are grown with realloc in ToTrapezoids, so they must be released with free, not
// delete. A list that never grew holds null pointers, which free ignores.
PolyRingList::~PolyRingList() {
  std::free(points);
  std::free(ringSizes);
}

namespace {

constexpr uint8_t kLastByteMask[8] = {128, 192, 224, 240, 248, 252, 254, 255};

// Sets cells first..last (both included) of one mask row.
void SetCells(uint8_t* row, int first, int last) {
  // Cells 3..12 give b0 = 0 and b1 = 1: m0 = 31 sets cells 3 to 7 and m1 = 248 sets cells 8 to 12.
  // The caller must pass 0 <= first <= last, with last inside the row.
  int b0 = first / 8, b1 = last / 8;
  uint8_t m0 = static_cast<uint8_t>(0xFF >> (first % 8));
  uint8_t m1 = kLastByteMask[last % 8];
  if (b0 == b1) {
    // Both ends lie in one byte, so the two masks are intersected; OR-ing them in separately would
    // set cells outside the span.
    row[b0] |= static_cast<uint8_t>(m0 & m1);
    return;
  }
  row[b0] |= m0;
  // Bytes strictly between the ends are covered completely, so a plain store gives the same result
  // as an OR.
  for (int b = b0 + 1; b < b1; ++b) row[b] = 0xFF;
  row[b1] |= m1;
}

// One body for integer and floating-point points. The clip is only compared with null, which is
// why an untyped pointer can stand for either rectangle type. On success x and y are written and z
// is left alone; on 0 the output is untouched.
template <class Point>
int ConvexCentre(const Point* points, const uint8_t* flags, int n, const void* clip, _FPOINT* out) {
  if (points == nullptr || flags != nullptr || clip != nullptr || n > 31 || n <= 0) return 0;
  QyArray<_FPOINT, const _FPOINT&> ring;
  ring.SetSize(n);
  for (int i = 0; i < n; ++i) ring[i] = _FPOINT(static_cast<double>(points[i].x), static_cast<double>(points[i].y));
  if (!QyIsConvexArray(ring)) return 0;
  int m = n;
  // A repeated first point would pull the mean towards itself: for the square (0,0), (10,0),
  // (10,10), (0,10), (0,0) the x mean would be 20 / 5 = 4 instead of 20 / 4 = 5.
  if (m > 1 && ring[0].x == ring[m - 1].x && ring[0].y == ring[m - 1].y) --m;
  double sx = 0, sy = 0;
  for (int i = 0; i < m; ++i) sx += ring[i].x, sy += ring[i].y;
  out->x = sx / m;
  out->y = sy / m;
  return 1;
}

// Cuts towards zero, so 3.9 becomes 3 and -0.5 becomes 0. The value must fit in 32 bits, as the
// cast is undefined otherwise.
int32_t Trunc(double v) { return static_cast<int32_t>(v); }

}  // namespace

int32_t PolyMaskPrevVertex(const uint8_t* flags, int n, int v) {
  // With flags {0,0,0,1,0,0,0} the rings are 0..2 and 4..6. Entry 4 follows a separator, so the
  // walk runs forward to the ring's end and returns 6; entry 5 simply returns 4.
  if (v > 0 && flags[v - 1] != 1) return v - 1;
  int last = v;
  while (last + 1 < n && flags[last + 1] != 1) ++last;
  return last;
}

int32_t PolyMaskNextVertex(const uint8_t* flags, int n, int v) {
  // Mirror of the previous function: with the same flags, entry 2 is followed by a separator and
  // walks back to 0, and entry 6 ends the input and walks back to 4.
  if (v + 1 < n && flags[v + 1] != 1) return v + 1;
  int first = v;
  while (first > 0 && flags[first - 1] != 1) --first;
  return first;
}

int PolyMaskConvexCentre(const tagPOINT* points, const uint8_t* flags, int n, const void* clip, _FPOINT* out) {
  return ConvexCentre(points, flags, n, clip, out);
}

int PolyMaskConvexCentreD(const _FPOINT* points, const uint8_t* flags, int n, const void* clip, _FPOINT* out) {
  return ConvexCentre(points, flags, n, clip, out);
}

PolyMaskOp::PolyMaskOp()
    : gridResolution_(QyGetProfileInt(u"PolyMask", u"DD", kDefaultGridResolution)) {}

PolyMaskOp::~PolyMaskOp() = default;

// The values stay in force for later calls. PlacedPointInt replaces the position for the length of
// one inner call and then restores it.
void PolyMaskOp::SetPlacement(int32_t position, int32_t level) {
  position_ = position;
  level_ = level;
}

// Must succeed before VertexEvent, Prev, Next or MakeEdge is used. The points and flags are kept
// as plain pointers, so the caller's arrays have to live until the scan ends.
bool PolyMaskOp::Prepare(const tagPOINT* points, const uint8_t* flags, int n) {
  if (points == nullptr || n <= 2) return false;
  try {
    // Makes room inside the try for the later push_backs, which have no handler of their own. A
    // polygon has at most n vertices, an edge is in the table at most once, and a row has one
    // crossing per active edge, so n entries suffice for each array.
    if (n + 100 >= capacity_) {
      capacity_ = n + 1000;
      vertices_.reserve(static_cast<size_t>(capacity_));
      edges_.reserve(static_cast<size_t>(capacity_));
      crossings_.reserve(static_cast<size_t>(capacity_));
    }
    // Zero flags mean one single ring. The substitute lets the neighbour functions index the flags
    // without a null test.
    if (flags == nullptr) {
      zeroFlags_.assign(static_cast<size_t>(n), 0);
      flags = zeroFlags_.data();
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  points_ = points;
  flags_ = flags;
  n_ = n;
  vertices_.clear();
  edges_.clear();
  for (int i = 0; i < n; ++i) {
    // Separators never become vertices; their coordinates play no part in the sweep.
    if (flags[i] != 1) vertices_.push_back(i);
  }
  // Vertices of equal y may come in any order: the band between them is empty.
  std::sort(vertices_.begin(), vertices_.end(), [points](int32_t a, int32_t b) { return points[a].y < points[b].y; });
  return true;
}

int32_t PolyMaskOp::Prev(int v) const { return PolyMaskPrevVertex(flags_, n_, v); }

int32_t PolyMaskOp::Next(int v) const { return PolyMaskNextVertex(flags_, n_, v); }

// The edge starts at x of v, which is its upper end because vertices arrive in ascending y. From
// (0,0) to (10,4) the step is 2.5 per row. A horizontal edge gets step 0 to avoid dividing by
// zero; it enters and leaves at the same y and so never covers a row.
PolyMaskEdge PolyMaskOp::MakeEdge(int32_t v, int32_t neighbor) const {
  const tagPOINT& a = points_[v];
  const tagPOINT& b = points_[neighbor];
  double step = a.y == b.y ? 0.0 : static_cast<double>(b.x - a.x) / static_cast<double>(b.y - a.y);
  return PolyMaskEdge{v, neighbor, static_cast<double>(a.x), step};
}

// Toggles the two edges that meet at the vertex: the first end visited inserts an edge, the second
// removes it. For the triangle (0,0), (10,4), (0,8), vertex 0 inserts edges 0-2 and 0-1, and
// vertex 1 removes 0-1 and inserts 1-2. Calls must run through k = 0, 1, 2 and so on without a
// gap, even for bands that produce nothing.
void PolyMaskOp::VertexEvent(int k) {
  int32_t v = vertices_[static_cast<size_t>(k)];
  const PolyMaskEdge built[2] = {MakeEdge(v, Prev(v)), MakeEdge(v, Next(v))};
  for (const PolyMaskEdge& edge : built) {
    // The second visit builds the edge from its other end, so both directions have to match.
    // Comparing indices instead of coordinates keeps edges between coinciding points apart. In a
    // ring of two vertices both built edges are the same, and the second cancels the first.
    auto same = std::find_if(edges_.begin(), edges_.end(), [&edge](const PolyMaskEdge& e) {
      return (e.vertex == edge.vertex && e.neighbor == edge.neighbor) ||
             (e.vertex == edge.neighbor && e.neighbor == edge.vertex);
    });
    if (same != edges_.end()) {
      edges_.erase(same);
    } else {
      edges_.push_back(edge);
    }
  }
}

// Needs exactly one call for every row of a band, skipped rows included, because the edges move on
// by one step each time. Sorting puts the crossings in even-odd order, so entries 0 and 1, 2 and 3
// and so on bound the inside.
void PolyMaskOp::RowCrossings() {
  crossings_.clear();
  for (PolyMaskEdge& e : edges_) {
    crossings_.push_back(e.x);
    e.x += e.step;
  }
  std::sort(crossings_.begin(), crossings_.end());
}

// Turns a failed allocation into false, and the callers react differently: FillBits goes on
// filling without recording, LabelPoint gives up with 0, and PlacedPoint still chooses from the
// spans it has.
bool PolyMaskOp::AppendSpan(const PolyMaskSpan& span) {
  try {
    spans_.push_back(span);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

int PolyMaskOp::ToTrapezoids(const tagPOINT* points, const uint8_t* flags, int n, const tagRECT* clip,
                             const tagRECT* clamp, PolyRingList* out) {
  if (out == nullptr || !Prepare(points, flags, n)) return 0;
  bool full = false;
  // Takes corners already rounded to integers, cuts them to the clip and appends one closed ring.
  // Returning early drops just this trapezoid, except when full is set, which also ends the band
  // loop.
  auto emit = [&](int32_t yTop, int32_t yBottom, int32_t lt, int32_t rt, int32_t lb, int32_t rb) {
    if (clip) {
      if (clip->bottom < yTop || clip->top >= yBottom) return;
      // Rounded edges may be in opposite order at one end of the band, so each end is put in order
      // before the sideways tests and cuts.
      if (lt > rt) std::swap(lt, rt);
      if (lb > rb) std::swap(lb, rb);
      if ((lt > clip->right && lb > clip->right) || (rt < clip->left && rb < clip->left)) return;
      if (yTop < clip->top) {
        double f = static_cast<double>(clip->top - yTop) / (yBottom - yTop);
        lt = Trunc(lt + (lb - lt) * f);
        rt = Trunc(rt + (rb - rt) * f);
        yTop = clip->top;
      }
      if (clip->bottom < yBottom) {
        // Moves the lower corners up along the sides: with rows 0..10, lt = 0, lb = 20 and a clip
        // bottom of 5, f is 0.5 and lb becomes 10.
        double f = static_cast<double>(clip->bottom - yTop) / (yBottom - yTop);
        lb = Trunc(lt + (lb - lt) * f);
        rb = Trunc(rt + (rb - rt) * f);
        yBottom = clip->bottom;
      }
      if (clamp) {
        lt = std::clamp(lt, clamp->left, clamp->right);
        rt = std::clamp(rt, clamp->left, clamp->right);
        lb = std::clamp(lb, clamp->left, clamp->right);
        rb = std::clamp(rb, clamp->left, clamp->right);
      }
    }
    // One end may have no width, as at the tip of a triangle; a trapezoid is dropped only when
    // both ends lack width or it has no height.
    if ((lt >= rt && lb >= rb) || yTop >= yBottom) return;
    // Growth happens before the five points are written. The capacity goes from 0 to 4096 and then
    // to 12288.
    if (out->pointCount + 5 >= out->pointCapacity) {
      int32_t capacity = 2 * out->pointCapacity + 4096;
      // The result goes to a temporary first: when realloc fails, the old block stays valid and
      // still belongs to the list, along with the rings already in it.
      void* grown = std::realloc(out->points, sizeof(tagPOINT) * static_cast<size_t>(capacity));
      if (grown == nullptr) {
        full = true;
        return;
      }
      out->points = static_cast<tagPOINT*>(grown);
      out->pointCapacity = capacity;
    }
    if (out->ringCount + 1 >= out->ringCapacity) {
      int32_t capacity = 2 * out->ringCapacity + 1024;
      void* grown = std::realloc(out->ringSizes, sizeof(int32_t) * static_cast<size_t>(capacity));
      if (grown == nullptr) {
        full = true;
        return;
      }
      out->ringSizes = static_cast<int32_t*>(grown);
      out->ringCapacity = capacity;
    }
    tagPOINT* p = out->points + out->pointCount;
    p[0] = tagPOINT{lt, yTop};
    p[1] = tagPOINT{rt, yTop};
    p[2] = tagPOINT{rb, yBottom};
    p[3] = tagPOINT{lb, yBottom};
    p[4] = tagPOINT{lt, yTop};
    out->pointCount += 5;
    out->ringSizes[out->ringCount++] = 5;
  };

  int nv = static_cast<int>(vertices_.size());
  for (int k = 0; k + 1 < nv && !full; ++k) {
    VertexEvent(k);
    int32_t t = points_[vertices_[static_cast<size_t>(k)]].y;
    int32_t b = points_[vertices_[static_cast<size_t>(k + 1)]].y;
    // Edges leaving the same vertex have equal x at the top, so the tie is decided by x at the
    // bottom. With steps -1 and 1 from x = 5 over 4 rows the bottoms are 1 and 9, which gives left
    // and right.
    auto sortEdges = [this](int32_t height) {
      std::sort(edges_.begin(), edges_.end(), [height](const PolyMaskEdge& l, const PolyMaskEdge& r) {
        if (l.x != r.x) return l.x < r.x;
        return l.x + height * l.step < r.x + height * r.step;
      });
    };
    if (clip && t < clip->top) {
      sortEdges(b - t);
      // Advances the edges to the clip's top row. If the band ends above that row, h turns
      // negative and the advance after emit brings the edges back: from x = 0 with step 1, band
      // 0..10 and clip top 15, x goes to 15 and then by -5 to 10, its right value at row 10.
      for (PolyMaskEdge& e : edges_) e.x += (clip->top - t) * e.step;
      t = clip->top;
    }
    sortEdges(b - t);
    int32_t h = b - t;
    for (size_t i = 0; i + 1 < edges_.size(); i += 2) {
      PolyMaskEdge& l = edges_[i];
      PolyMaskEdge& r = edges_[i + 1];
      emit(t, b, QyRoundToLong(l.x), QyRoundToLong(r.x), QyRoundToLong(l.x + h * l.step),
           QyRoundToLong(r.x + h * r.step));
      // The unrounded x is carried into the next band, so rounding errors do not add up along an
      // edge that spans several bands.
      l.x += h * l.step;
      r.x += h * r.step;
    }
  }
  return out->ringCount;
}

int PolyMaskOp::FillBits(const tagPOINT* points, const uint8_t* flags, int n, int width, int height, uint8_t* mask,
                         _FPOINT* label, const tagRECT* clip) {
  if (mask == nullptr || width <= 0 || height <= 0 || !Prepare(points, flags, n)) return 0;
  // Rows take whole 16-bit words: width 16 needs 2 bytes and width 17 needs 4. The caller's mask
  // must hold height times this stride.
  const int stride = ((width + 15) / 16) * 2;
  int x1 = 0, y1 = 0, x2 = width - 1, y2 = height - 1;
  if (clip) {
    x1 = std::max(clip->left, 0);
    x2 = std::min(clip->right, width - 1);
    y1 = std::max(clip->top, 0);
    y2 = std::min(clip->bottom, height - 1);
  }
  spans_.clear();
  bool recording = label != nullptr;
  int result = 0;
  int nv = static_cast<int>(vertices_.size());
  bool done = false;
  for (int k = 0; k + 1 < nv && !done; ++k) {
    VertexEvent(k);
    int32_t t = points_[vertices_[static_cast<size_t>(k)]].y;
    int32_t b = points_[vertices_[static_cast<size_t>(k + 1)]].y;
    // The band's last row b belongs to the next band, so a row shared by two bands is drawn once
    // and the row of the lowest vertex is not drawn.
    for (int32_t r = t; r < b; ++r) {
      RowCrossings();
      // Rows above the limit are skipped only after RowCrossings, since the edges must advance
      // through them.
      if (r < y1) continue;
      if (r > y2) {
        done = true;
        break;
      }
      uint8_t* row = mask + static_cast<size_t>(r) * stride;
      for (size_t i = 0; i + 1 < crossings_.size(); i += 2) {
        double left = crossings_[i], right = crossings_[i + 1];
        if (clip) {
          if (left >= x2) break;
          if (right < x1) continue;
          left = std::max(left, static_cast<double>(x1));
          if (right >= x2) right = x2;
        } else {
          if (left >= width) break;
          if (right < 0) continue;
          left = std::max(left, 0.0);
          if (right >= width) right = width - 1;
        }
        int first = Trunc(left), last = Trunc(right);
        // A span whose ends fall in the same cell sets nothing: 3.2 to 3.9 is skipped, while 3.2
        // to 4.1 sets cells 3 and 4.
        if (first == last) continue;
        SetCells(row, first, last);
        result = 1;
        if (recording && !AppendSpan(PolyMaskSpan{left, right, r})) recording = false;
      }
    }
  }
  if (label && !spans_.empty()) {
    int m = static_cast<int>(spans_.size());
    // Spans are in row order, so the middle index lies about halfway down the shape. Only indices
    // near it compete: for 64 spans the start is 32, then 33 to 35 and 31 to 29 are tried. Equal
    // widths keep the earlier choice.
    int best = m / 2;
    auto width_of = [this](int i) { return spans_[static_cast<size_t>(i)].right - spans_[static_cast<size_t>(i)].left; };
    for (int i = m / 2 + 1; i < m * 9 / 16; ++i) {
      if (width_of(i) > width_of(best)) best = i;
    }
    for (int i = m / 2 - 1; i > m * 7 / 16; --i) {
      if (width_of(i) > width_of(best)) best = i;
    }
    const PolyMaskSpan& s = spans_[static_cast<size_t>(best)];
    *label = _FPOINT((s.left + s.right) / 2, s.row, 1.0);
  }
  return result;
}

// Records the widest row of each band, for at most 16 bands, then takes the middle of a wide one
// among the central records. Thus a broad part near the middle of the shape is preferred to one at
// its ends.
int PolyMaskOp::LabelPoint(const tagPOINT* points, const uint8_t* flags, int n, _FPOINT* out, const tagRECT* clip) {
  if (points == nullptr || n <= 2 || out == nullptr) return 0;
  if (PolyMaskConvexCentre(points, flags, n, clip, out)) return 1;
  if (!Prepare(points, flags, n)) return 0;
  spans_.clear();
  int nv = static_cast<int>(vertices_.size());
  bool done = false;
  for (int k = 0; k + 1 < nv && !done && spans_.size() < 16; ++k) {
    VertexEvent(k);
    int32_t t = points_[vertices_[static_cast<size_t>(k)]].y;
    int32_t b = points_[vertices_[static_cast<size_t>(k + 1)]].y;
    // The row to which equally wide rows are drawn. The clip's bottom row counts as inside here,
    // hence the + 1.
    int32_t middle = clip ? (std::max(t, clip->top) + std::min(b, clip->bottom + 1)) / 2 : (t + b) / 2;
    bool recorded = false;
    PolyMaskSpan best{};
    for (int32_t r = t; r < b; ++r) {
      RowCrossings();
      if (clip && r < clip->top) continue;
      if (clip && r > clip->bottom) {
        done = true;
        break;
      }
      for (size_t i = 0; i + 1 < crossings_.size(); i += 2) {
        double left = crossings_[i], right = crossings_[i + 1];
        if (clip) {
          if (right < clip->left) continue;
          if (left > clip->right) break;
          left = std::max(left, static_cast<double>(clip->left));
          right = std::min(right, static_cast<double>(clip->right));
        }
        double w = right - left;
        if (w < 1.0) continue;
        double bestWidth = best.right - best.left;
        // A wider span wins, and among equal widths the row nearer the middle does: in a rectangle
        // with rows 0..10 the choice moves from row 0 down to row 5 and stays there.
        if (!recorded || w > bestWidth ||
            (w == bestWidth && std::abs(r - middle) < std::abs(best.row - middle))) {
          best = PolyMaskSpan{left, right, r};
          recorded = true;
        }
      }
    }
    if (recorded && !AppendSpan(best)) return 0;
  }
  int k = static_cast<int>(spans_.size());
  if (k == 0) {
    out->x = (points[0].x + points[1].x) / 2;
    out->y = (points[0].y + points[1].y) / 2;
    return 0;
  }
  auto widest = [this](int from, int to) {
    int best = from;
    int32_t bestWidth = Trunc(spans_[static_cast<size_t>(from)].right - spans_[static_cast<size_t>(from)].left);
    for (int i = from; i < to; ++i) {
      double w = spans_[static_cast<size_t>(i)].right - spans_[static_cast<size_t>(i)].left;
      if (w > bestWidth) {
        best = i;
        bestWidth = Trunc(w);
      }
    }
    return std::pair<int, int32_t>(best, bestWidth);
  };
  // Looks at the records between 3/8 and 5/8: with 8 of them, indices 3 and 4. The max keeps the
  // range from being empty, as with a single record, where both bounds would be 0.
  auto [best, bestWidth] = widest(k * 3 / 8, std::max(k * 5 / 8, k * 3 / 8 + 1));
  // When the central records are all narrower than 3, the search is widened to every record.
  if (bestWidth < 3) best = widest(0, k).first;
  const PolyMaskSpan& s = spans_[static_cast<size_t>(best)];
  out->x = (s.left + s.right) / 2;
  out->y = s.row;
  return 1;
}

// Gathers spans from a sample of the rows and then weighs width against distance from a wanted
// row. Unlike LabelPoint it may keep many spans per band, and it leaves the clip's bottom row out.
int PolyMaskOp::PlacedPoint(const tagPOINT* points, const uint8_t* flags, int n, _FPOINT* out, const tagRECT* clip) {
  if (points == nullptr || n <= 2 || out == nullptr) return 0;
  if (position_ == 0 && PolyMaskConvexCentre(points, flags, n, clip, out)) return 1;
  if (!Prepare(points, flags, n)) return 0;
  spans_.clear();
  int nv = static_cast<int>(vertices_.size());
  bool done = false;
  for (int k = 0; k + 1 < nv && !done; ++k) {
    VertexEvent(k);
    int32_t t = points_[vertices_[static_cast<size_t>(k)]].y;
    int32_t b = points_[vertices_[static_cast<size_t>(k + 1)]].y;
    // Bands without rows are skipped only after VertexEvent has updated the edge table.
    if (t >= b) continue;
    int32_t f = b - t - 1;
    int32_t rowStep = 1;
    if (position_ != 0 || level_ != 0) {
      // A higher level samples tall bands more thinly: with f = 400, level 0 gives step 1, level 5
      // gives 2 and level 10 gives 4.
      if (f >= 100) rowStep = Trunc(std::pow(f / 100.0, level_ / 10.0) + 0.5);
    } else if (f > 100) {
      // Without position and level a tall band is sampled at about ten rows: f = 200 gives every
      // 20th row.
      rowStep = f / 10;
    } else if (f > 10) {
      rowStep = 2;
    }
    int32_t active = static_cast<int32_t>(edges_.size());
    int32_t pairStep = 1;
    if (level_ > 0 && active > level_ + 5) pairStep = active / (level_ + 5);
    for (int32_t r = t; r < b; ++r) {
      RowCrossings();
      if (clip && r < clip->top) continue;
      if (clip && r >= clip->bottom) {
        done = true;
        break;
      }
      if (rowStep > 1 && r % rowStep != 0) continue;
      for (size_t i = 0; i + 1 < crossings_.size(); i += 2) {
        double left = crossings_[i], right = crossings_[i + 1];
        if (clip) {
          if (right < clip->left) continue;
          if (left > clip->right) break;
          left = std::max(left, static_cast<double>(clip->left));
          right = std::min(right, static_cast<double>(clip->right));
        }
        if (pairStep > 1 && static_cast<int32_t>(i + 1) % pairStep != 0) continue;
        if (right - left < 1.0) continue;
        if (!AppendSpan(PolyMaskSpan{left, right, r})) {
          done = true;
          break;
        }
      }
      // Limits memory and time on large polygons; the spans gathered so far are still used for the
      // choice.
      if (spans_.size() > 10000) {
        done = true;
        break;
      }
    }
  }
  int m = static_cast<int>(spans_.size());
  if (m == 0) {
    out->x = 0;
    out->y = 0;
    return 0;
  }
  auto width_of = [this](int i) { return spans_[static_cast<size_t>(i)].right - spans_[static_cast<size_t>(i)].left; };
  auto row_of = [this](int i) { return spans_[static_cast<size_t>(i)].row; };
  int e;
  if (position_ >= 1 && position_ <= 9) {
    // Tenths of the span list for positions 1-3, 4-6 and 7-9. Rows grow with the index, so 1-3
    // look at the later rows and 7-9 at the earlier ones. With 100 spans and position 2 the start
    // is index 70 and the rivals are 61 to 78.
    static const int kFractions[3][3] = {{6, 7, 8}, {4, 5, 6}, {2, 3, 4}};
    const int* fr = kFractions[(position_ - 1) / 3];
    e = m * fr[1] / 10;
    int32_t reference = row_of(e);
    double bestWeight = width_of(e);
    for (int i = m * fr[0] / 10 + 1; i < m * fr[2] / 10 - 1; ++i) {
      double d = static_cast<double>(row_of(i) - reference);
      // Width is divided by the squared row distance plus one, so a span two rows from the
      // reference must be more than five times as wide to win.
      double weight = width_of(i) / (d * d + 1);
      if (weight > bestWeight) {
        bestWeight = weight;
        e = i;
      }
    }
  } else if (m == 2) {
    e = 1;
  } else {
    e = m / 2;
    // The reference is the row halfway between the first and last recorded rows. With reference
    // 50, a width of 60 on row 50 weighs 60; a width of 200 weighs 100 on row 51 and wins, but
    // only 40 on row 52.
    int32_t reference = (row_of(0) + row_of(m - 1)) / 2;
    auto weight_of = [&](int i) {
      double d = static_cast<double>(row_of(i) - reference);
      return width_of(i) / (d * d + 1);
    };
    double bestWeight = weight_of(e);
    for (int i = 0; i < m; ++i) {
      double weight = weight_of(i);
      if (weight > bestWeight) {
        bestWeight = weight;
        e = i;
      }
    }
  }
  const PolyMaskSpan& s = spans_[static_cast<size_t>(e)];
  double x = (s.left + s.right) / 2;
  // Left and right positions move an eighth of the span's width off its middle, so the point stays
  // within the span: for 0..80 they give x = 30 and x = 50.
  double shift = std::fabs(s.left - s.right) / 8;
  if (position_ == 1 || position_ == 4 || position_ == 7) x -= shift;
  if (position_ == 3 || position_ == 6 || position_ == 9) x += shift;
  out->x = x;
  out->y = s.row;
  return 1;
}

int PolyMaskOp::PlacedPointInt(const tagPOINT* points, const uint8_t* flags, int n, _FPOINT* out,
                               const tagRECT* clip) {
  if (points == nullptr || n <= 2 || out == nullptr) return 0;
  if (position_ == 0 && PolyMaskConvexCentre(points, flags, n, clip, out)) return 1;
  int32_t minx = points[0].x, maxx = points[0].x, miny = points[0].y, maxy = points[0].y;
  for (int i = 1; i < n; ++i) {
    minx = std::min(minx, points[i].x), maxx = std::max(maxx, points[i].x);
    miny = std::min(miny, points[i].y), maxy = std::max(maxy, points[i].y);
  }
  int32_t w = maxx - minx, h = maxy - miny;
  // Only shapes lower than two thirds of their width are turned: with w = 90, h must be from 1 to
  // 59. Scanning across gives such a shape more rows to choose from.
  if (h <= 0 || h >= (2 * w) / 3) return PlacedPoint(points, flags, n, out, clip);
  std::vector<tagPOINT> swapped(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) swapped[static_cast<size_t>(i)] = tagPOINT{points[i].y, points[i].x};
  // Exchanging x and y mirrors the keypad along the diagonal through 3, 5 and 7: 1 becomes 9, 2
  // becomes 6, and those three stay.
  static const int32_t kSwapPosition[10] = {0, 9, 6, 3, 8, 5, 2, 7, 4, 1};
  int32_t saved = position_;
  if (position_ >= 1 && position_ <= 9) position_ = kSwapPosition[position_];
  tagRECT swappedClip{};
  if (clip) {
    // Exchanges the clip's axes like the points, and puts each pair of sides in ascending order.
    swappedClip = tagRECT{std::min(clip->top, clip->bottom), std::min(clip->left, clip->right),
                          std::max(clip->top, clip->bottom), std::max(clip->left, clip->right)};
  }
  int result = PlacedPoint(swapped.data(), flags, n, out, clip ? &swappedClip : nullptr);
  // The point was found in exchanged axes and has to be turned back before the caller sees it.
  std::swap(out->x, out->y);
  position_ = saved;
  return result;
}

int PolyMaskOp::ChooseLabelPointD(bool placed, const _FPOINT* points, const uint8_t* flags, int n, _FPOINT* out,
                                  const QyDRect* clip, int32_t resolution) {
  if (points == nullptr || n <= 2 || out == nullptr) return 0;
  // The placed form leaves this shortcut to PlacedPointInt, which takes it only at position 0.
  if (!placed && PolyMaskConvexCentreD(points, flags, n, clip, out)) return 1;
  double r = resolution > 256 ? resolution : gridResolution_;
  // A resolution below one cell (a setting of 0 or less) would never grow
  // past the limit of the retries.
  if (!(r >= 1)) return 0;
  double minx = points[0].x, maxx = points[0].x, miny = points[0].y, maxy = points[0].y;
  for (int i = 1; i < n; ++i) {
    minx = std::min(minx, points[i].x), maxx = std::max(maxx, points[i].x);
    miny = std::min(miny, points[i].y), maxy = std::max(maxy, points[i].y);
  }
  // A polygon without width or height has no inside to find.
  if (!(maxx > minx) || !(maxy > miny)) return 0;
  std::vector<tagPOINT> grid(static_cast<size_t>(n));
  for (;;) {
    // Each axis is scaled on its own, so the bounding box fills an r by r grid whatever its
    // proportions: a box of 2.0 by 0.5 at r = 8192 gets sx = 4096 and sy = 16384.
    double sx = r / (maxx - minx), sy = r / (maxy - miny);
    for (int i = 0; i < n; ++i) {
      grid[static_cast<size_t>(i)] =
          tagPOINT{QyRoundToLong((points[i].x - minx) * sx), QyRoundToLong((points[i].y - miny) * sy)};
    }
    tagRECT gridClip{};
    if (clip) {
      gridClip = tagRECT{QyRoundToLong((clip->x1 - minx) * sx), QyRoundToLong((clip->y1 - miny) * sy),
                         QyRoundToLong((clip->x2 - minx) * sx), QyRoundToLong((clip->y2 - miny) * sy)};
    }
    // Works on a copy because the integer searches write a fallback point even when they return 0;
    // the caller's point changes only on success.
    _FPOINT found = *out;
    int ok = placed ? PlacedPointInt(grid.data(), flags, n, &found, clip ? &gridClip : nullptr)
                    : LabelPoint(grid.data(), flags, n, &found, clip ? &gridClip : nullptr);
    if (ok) {
      // Undoes the scaling and the shift to the box's corner, each axis with its own factor.
      out->x = found.x / sx + minx;
      out->y = found.y / sy + miny;
      return 1;
    }
    // The integer searches ignore spans under one cell wide, so a finer grid can succeed where a
    // coarse one failed. Starting at 8192 there are two attempts, 8192 and 32768, as 131072
    // exceeds the limit. The limit is tested after an attempt, so a larger starting resolution
    // still gets one.
    r *= 4;
    if (r > 65536) return 0;
  }
}

int PolyMaskOp::LabelPointD(const _FPOINT* points, const uint8_t* flags, int n, _FPOINT* out, const QyDRect* clip,
                            int32_t resolution) {
  return ChooseLabelPointD(false, points, flags, n, out, clip, resolution);
}

int PolyMaskOp::PlacedPointD(const _FPOINT* points, const uint8_t* flags, int n, _FPOINT* out, const QyDRect* clip,
                             int32_t resolution) {
  return ChooseLabelPointD(true, points, flags, n, out, clip, resolution);
}
