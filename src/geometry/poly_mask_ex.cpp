/*
 * Sweeps an integer polygon in order of growing y and turns the bands between successive vertices
 * into a label point or a filled one-bit mask. Scan keeps the edges that cross the current band
 * and hands them in pairs to OnSpan, whose negative result ends the sweep. PolyMaskToPnt records a
 * centre per accepted band, and ChoosePoint then picks the one nearest a target; FindPointD first
 * maps real coordinates onto an integer grid. PolyMaskBuf draws the bands as bits and can collect
 * centres on the way, so ClearRecorded must run before such a sweep.
 */
#include "geometry/poly_mask_ex.h"

#include <algorithm>
#include <cmath>

#include "foundation/qy_tidy_round.h"
#include "geometry/qy_plane_geom.h"
#include "geometry/qy_rect_clip.h"

namespace {

constexpr uint8_t kLastByteMask[8] = {128, 192, 224, 240, 248, 252, 254, 255};

struct TrapezoidRing {
  _FPOINT points[5];
  TrapezoidRing(int32_t t, int32_t b, double lt, double rt, double lb, double rb)
      : points{_FPOINT(lt, t), _FPOINT(rt, t), _FPOINT(rb, b), _FPOINT(lb, b), _FPOINT(lt, t)} {}
};

}  // namespace

// The result is 0 on every path, even when OnSpan stops the sweep, so callers read what OnSpan has
// recorded instead.
int PolyMaskExBase::Scan(const tagPOINT* points, const uint8_t* flags, int n) {
  if (points == nullptr || n <= 2) return 0;
  edges_.clear();
  vertices_.clear();
  edges_.reserve(static_cast<size_t>(n) + 256);
  vertices_.reserve(static_cast<size_t>(n) + 256);
  if (flags == nullptr) {
    zeroFlags_.assign(static_cast<size_t>(n), 0);
    flags = zeroFlags_.data();
  }
  for (int i = 0; i < n; ++i) {
    if (flags[i] != 1) vertices_.push_back(points + i);
  }
  std::sort(vertices_.begin(), vertices_.end(), [](const tagPOINT* a, const tagPOINT* b) { return a->y < b->y; });
  auto makeEdge = [points](int32_t v, int32_t neighbor) {
    const tagPOINT& a = points[v];
    const tagPOINT& b = points[neighbor];
    // The change in x per unit of y: an edge from (0, 0) to (10, 5) has step 2, so a band 3 high
    // moves its x from 0 to 6. A level edge gets 0, which avoids the division by zero.
    double step = a.y == b.y ? 0.0 : static_cast<double>(b.x - a.x) / static_cast<double>(b.y - a.y);
    return PolyMaskEdge{v, neighbor, static_cast<double>(a.x), step};
  };
  for (size_t k = 0; k + 1 < vertices_.size(); ++k) {
    int32_t v = static_cast<int32_t>(vertices_[k] - points);
    const PolyMaskEdge built[2] = {makeEdge(v, PolyMaskPrevVertex(flags, n, v)),
                                   makeEdge(v, PolyMaskNextVertex(flags, n, v))};
    for (const PolyMaskEdge& edge : built) {
      auto same = std::find_if(edges_.begin(), edges_.end(), [&edge](const PolyMaskEdge& e) {
        return (e.vertex == edge.vertex && e.neighbor == edge.neighbor) ||
               (e.vertex == edge.neighbor && e.neighbor == edge.vertex);
      });
      // An edge enters the list at the first of its ends to be visited and leaves at the other,
      // where it is built again with its ends swapped. If both neighbours of a vertex are the
      // same, the second edge cancels the first.
      if (same != edges_.end()) {
        edges_.erase(same);
      } else {
        edges_.push_back(edge);
      }
    }
    int32_t top = vertices_[k]->y, bottom = vertices_[k + 1]->y, h = bottom - top;
    // Sorted by x, the edges pair up as left and right borders of the inside. Edges leaving one
    // vertex share their x, so the smaller step decides which is the left one.
    std::sort(edges_.begin(), edges_.end(), [](const PolyMaskEdge& l, const PolyMaskEdge& r) {
      return l.x != r.x ? l.x < r.x : l.step < r.step;
    });
    for (size_t i = 0; i + 1 < edges_.size(); i += 2) {
      PolyMaskEdge& l = edges_[i];
      PolyMaskEdge& r = edges_[i + 1];
      if (OnSpan(top, bottom, l.x, r.x, l.x + h * l.step, r.x + h * r.step) < 0) return 0;
      l.x += h * l.step;
      r.x += h * r.step;
    }
  }
  return 0;
}

int PolyMaskExBase::OnSpan(int32_t, int32_t, double, double, double, double) { return 0; }

int PolyMaskToPnt::OnSpan(int32_t t, int32_t b, double lt, double rt, double lb, double rb) {
  if (t >= b) return 0;
  if (clip_) {
    if (b < clip_->top) return 0;
    // Bands arrive in order of growing y, so once one starts past the clip's bottom, no later one
    // can reach it.
    if (clip_->bottom < t) return -1;
    bool inside = lt > clip_->left && rt < clip_->right && lb > clip_->left && rb < clip_->right &&
                  t >= clip_->top && b < clip_->bottom;
    if (!inside) {
      const TrapezoidRing ring(t, b, lt, rt, lb, rb);
      clipped_.clear();
      if (QyClipRingToRect(ring.points, 5, *clip_, &clipped_) > 3) {
        _FPOINT centre;
        QyPolygonCentroid(clipped_, &centre);
        centres_.push_back(centre);
        AddRing(clipped_.data(), clipped_.size());
        return 1;
      }
      return 0;
    }
  }
  if ((lt > rt && lb > rb) || (rt - lt < 0 && rb - lb <= 0)) return 0;
  // With x from 0 to 4 at the top, 2 to 6 at the bottom and y from 0 to 3, the centre is (3, 1.5).
  centres_.push_back(_FPOINT((lt + rt + lb + rb) / 4, (t + b) / 2.0));
  const TrapezoidRing ring(t, b, lt, rt, lb, rb);
  AddRing(ring.points, 5);
  // A quick search settles for the first band more than 3 high and more than 3 wide at both ends,
  // or for 11 centres. Stopping loses nothing already recorded, as ChoosePoint works on the
  // centres so far.
  if (mode_ == kQuickSearch) {
    if (centres_.size() > 10) return -1;
    if (b - t > 3 && rt - lt > 3 && rb - lb > 3) return -1;
  }
  return centres_.size() > 1000000 ? -1 : 0;
}

void PolyMaskToPnt::ClearRecorded(int n) {
  centres_.clear();
  ringPoints_.clear();
  ringEnds_.clear();
  centres_.reserve(static_cast<size_t>(n) / 2 + 256);
  ringEnds_.reserve(static_cast<size_t>(n) / 2 + 256);
}

void PolyMaskToPnt::AddRing(const _FPOINT* points, size_t count) {
  if (!keepRings_) return;
  ringPoints_.insert(ringPoints_.end(), points, points + count);
  ringEnds_.push_back(static_cast<uint32_t>(ringPoints_.size()));
}

// Rings lie end to end: after rings of 5 and 4 points ringEnds_ holds 5 and 9, so ring 1 is points
// 5 to 8. The span looks into ringPoints_, so a later AddRing or ClearRecorded can invalidate it.
std::span<const _FPOINT> PolyMaskToPnt::Ring(size_t index) const {
  const size_t begin = index == 0 ? 0 : ringEnds_[index - 1];
  return {ringPoints_.data() + begin, ringEnds_[index] - begin};
}

int PolyMaskToPnt::ChoosePoint(_FPOINT* out) {
  if (centres_.empty()) {
    out->z = 0;
    return 0;
  }
  QyDBounds bounds;
  bounds.AddPoints(centres_.data(), static_cast<int>(centres_.size()));
  QyDRect box;
  bounds.GetRect(&box);
  // The box is that of the centres, not of the polygon. If it runs from x 0 to 60, the target x is
  // 10 for modes 1, 4 and 7, 50 for 3, 6 and 9, and 30 otherwise.
  double dx = box.Width() / 3, dy = box.Height() / 3;
  double tx = box.CenterX(), ty = box.CenterY();
  if (mode_ == 1 || mode_ == 4 || mode_ == 7) tx -= dx;
  if (mode_ == 3 || mode_ == 6 || mode_ == 9) tx += dx;
  if (mode_ == 1 || mode_ == 2 || mode_ == 3) ty -= dy;
  if (mode_ == 7 || mode_ == 8 || mode_ == 9) ty += dy;
  // The nearest by squared distance, which orders as the distance does.
  double best = 1e300;
  size_t chosen = 0;
  for (size_t i = 0; i < centres_.size(); ++i) {
    const double ex = centres_[i].x - tx, ey = centres_[i].y - ty;
    const double d = ex * ex + ey * ey;
    if (d < best) {
      best = d;
      chosen = i;
    }
  }
  *out = _FPOINT(centres_[chosen].x, centres_[chosen].y, 1.0);
  return 1;
}

int PolyMaskToPnt::FindPoint(const tagPOINT* points, const uint8_t* flags, int n, int32_t mode, _FPOINT* out,
                             const tagRECT* clip) {
  if (points == nullptr || n <= 2 || out == nullptr) return 0;
  mode_ = mode & 0x7FFF;
  clip_ = clip;
  if ((mode_ == 0 || mode_ == kQuickSearch) && PolyMaskConvexCentre(points, flags, n, clip, out)) {
    out->z = 1.0;
    return 1;
  }
  ClearRecorded(n);
  Scan(points, flags, n);
  return ChoosePoint(out);
}

int PolyMaskToPnt::FindPointD(const _FPOINT* points, const uint8_t* flags, int n, int32_t mode, _FPOINT* out,
                              const QyDRect* clip, double minScaleX, double minScaleY) {
  if (points == nullptr || n <= 2 || out == nullptr) return 0;
  if ((mode == 0 || mode == kQuickSearch) && PolyMaskConvexCentreD(points, flags, n, clip, out)) {
    out->z = 1.0;
    return 1;
  }
  double minx = points[0].x, maxx = points[0].x, miny = points[0].y, maxy = points[0].y;
  for (int i = 1; i < n; ++i) {
    minx = std::min(minx, points[i].x), maxx = std::max(maxx, points[i].x);
    miny = std::min(miny, points[i].y), maxy = std::max(maxy, points[i].y);
  }
  // Without width or height there is no inside to find.
  if (!(maxx > minx) || !(maxy > miny)) {
    out->z = 0;
    return 0;
  }
  // Each axis is scaled on its own to span at least 1e7 grid units, so rounding costs little: a
  // width of 2 gives at least 5e6 units per unit of x. Distances in ChoosePoint are therefore grid
  // distances.
  double sx = std::max(minScaleX, 1e7 / (maxx - minx));
  double sy = std::max(minScaleY, 1e7 / (maxy - miny));
  std::vector<tagPOINT>& grid = grid_;
  grid.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    grid[static_cast<size_t>(i)] =
        tagPOINT{QyRoundToLong((points[i].x - minx) * sx), QyRoundToLong((points[i].y - miny) * sy)};
  }
  tagRECT gridClip{};
  if (clip) {
    gridClip = tagRECT{QyRoundToLong((clip->x1 - minx) * sx), QyRoundToLong((clip->y1 - miny) * sy),
                       QyRoundToLong((clip->x2 - minx) * sx), QyRoundToLong((clip->y2 - miny) * sy)};
  }
  int result = FindPoint(grid.data(), flags, n, mode, out, clip ? &gridClip : nullptr);
  // FindPoint leaves clip_ set, and gridClip ends with this call.
  clip_ = nullptr;
  if (result > 0) {
    out->x = out->x / sx + minx;
    out->y = out->y / sy + miny;
  }
  return result;
}

int PolyMaskBuf::OnSpan(int32_t t, int32_t b, double lt, double rt, double lb, double rb) {
  int32_t l0 = static_cast<int32_t>(std::floor(lt)), l1 = static_cast<int32_t>(std::floor(lb));
  int32_t r0 = static_cast<int32_t>(std::ceil(rt)), r1 = static_cast<int32_t>(std::ceil(rb));
  for (int32_t r = t; r < b; ++r) {
    if (r < 0) continue;
    if (r >= height_) break;
    // Borders are interpolated in whole numbers from the widened ends: from 0 to 10 over 4 rows,
    // row 1 starts at 10 / 4 = 2. Row b is left to the next band, so b - t is never zero here.
    int32_t left = l0 + (r - t) * (l1 - l0) / (b - t);
    int32_t right = r0 + (r - t) * (r1 - r0) / (b - t);
    if (left >= right || left >= width_ || right < 0) continue;
    left = std::max(left, 0);
    if (right >= width_) right = width_ - 1;
    drawn_ = 1;
    uint8_t* row = mask_ + static_cast<size_t>(r) * static_cast<size_t>(stride_);
    int b0 = left / 8, b1 = right / 8;
    // The leftmost pixel is a byte's highest bit, so left 3 gives m0 0x1F. Bits are ORed in, which
    // keeps whatever the mask already held.
    uint8_t m0 = static_cast<uint8_t>(0xFF >> (left % 8)), m1 = kLastByteMask[right % 8];
    if (b0 == b1) {
      row[b0] |= static_cast<uint8_t>(m0 & m1);
    } else {
      row[b0] |= m0;
      for (int k = b0 + 1; k < b1; ++k) row[k] = 0xFF;
      row[b1] |= m1;
    }
  }
  // The result is dropped, so the mask goes on filling after the centre search would have stopped.
  if (collect_) PolyMaskToPnt::OnSpan(t, b, lt, rt, lb, rb);
  return 0;
}

int PolyMaskBuf::Fill(const tagPOINT* points, const uint8_t* flags, int n, int width, int height, int stride,
                      uint8_t* mask, _FPOINT* label, const tagRECT* clip) {
  if (points == nullptr || n <= 2 || mask == nullptr) return 0;
  width_ = width;
  height_ = height;
  stride_ = stride;
  mask_ = mask;
  collect_ = label != nullptr;
  if (collect_) ClearRecorded(n);
  tagRECT whole{0, 0, width, height};
  // The clip limits just the label's centres; drawing is bounded by width and height alone.
  clip_ = clip ? clip : &whole;
  drawn_ = 0;
  Scan(points, flags, n);
  clip_ = nullptr;
  if (label && !ChoosePoint(label)) return 0;
  return drawn_ ? 1 : 0;
}
