// Following the line work of two-colour pictures (see raster_tracer.h).
#include "raster/trace/raster_tracer.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "foundation/qy_angles.h"
#include "foundation/qy_progress.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "raster/orv_image.h"

namespace {

// The eight directions: 0 up in storage order (y - 1), then clockwise.
constexpr int kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
// Entry d belongs with kDx[d]: direction 2 is (1, 0), and its opposite, (2 + 4) % 8 = 6, is (-1,
// 0).
constexpr int kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
constexpr int kChoiceOrder[8] = {4, 5, 6, 7, 0, 1, 2, 3};
constexpr double kTwoPi = 6.283185307179586;
constexpr double kLeastTolerance = 0.0001;
constexpr int kFirstCapacity = 2000;

int Sign(int v) { return (v > 0) - (v < 0); }

// The angle window of an offset from the anchor: 0 a zero-width window, 1
// a window of the tolerance's half-angle, -1 the whole circle.
int WindowOf(double dx, double dy, double tolerance, double* lo, double* hi) {
  // The window holds the directions from the anchor that pass within the tolerance of the point.
  // For offset (5, 0) and tolerance 3, r is 16 and the half-angle has the tangent 3/4, about 0.64;
  // the window runs from about 5.64 through zero to 0.64.
  const double theta = QyDirectionAngle(dx, dy);
  if (tolerance < kLeastTolerance) {
    *lo = *hi = theta;
    return 0;
  }
  const double r = dx * dx + dy * dy - tolerance * tolerance;
  // The anchor itself lies within the tolerance of the point, so no direction can be ruled out.
  if (r < 0) {
    *lo = 0, *hi = kTwoPi;
    return -1;
  }
  const double h = QyDirectionAngle(std::sqrt(r), tolerance);
  *lo = theta - h;
  // Bounds are brought back into one turn, so a window across angle zero ends up with lo above hi.
  // Offer tells the two forms apart by that.
  if (*lo < 0) *lo += kTwoPi;
  *hi = theta + h;
  if (*hi > kTwoPi) *hi -= kTwoPi;
  return 1;
}

}  // namespace

RasterTracer::RasterTracer() = default;
RasterTracer::~RasterTracer() = default;

// Ownership passes to the caller; a second call gives null.
OrvLayer* RasterTracer::TakeLayer() { return layer_.release(); }

bool RasterTracer::Prepare(const OrvImage& source, int mode) {
  const PackedDib* dib = source.GetDib();
  if (dib == nullptr || dib->biBitCount != 1) return false;
  const uint8_t* table = source.GetColourTable();
  const int sum0 = table[0] + table[1] + table[2], sum1 = table[4] + table[5] + table[6];
  image_ = &source;
  if (mode == 1) {
    // The copy is filled with the lighter colour, so that its added column
    // and row are background whichever entry the dark colour has.
    padded_ = std::make_unique<OrvImage>();
    // Equal sums make entry 1 the light one, in step with `inverted` below, where a tie makes
    // entry 0 the foreground. If the two tests disagreed, the added column and row would become
    // line work.
    const int light = sum0 > sum1 ? 0 : 1;
    if (!padded_->CreateDib(source.GetWidth() + 1, source.GetHeight() + 1, 1, 2, table, 0)) return false;
    const int bytes = padded_->GetRowBytes() * padded_->GetHeight();
    std::fill(padded_->GetBits(), padded_->GetBits() + bytes, static_cast<uint8_t>(light ? 0xFF : 0x00));
    padded_->SetBlock(source.GetBlock());
    padded_->CopyRectFrom(1, 1, source.GetWidth(), source.GetHeight(), &source, 0, 0, 0, 0);
    image_ = padded_.get();
  }
  layer_ = std::make_unique<OrvLayer>();
  layer_->SetBlock(image_->GetBlock());
  width_ = image_->GetWidth();
  height_ = image_->GetHeight();
  rowBytes_ = image_->GetRowBytes();
  try {
    const size_t bytes = static_cast<size_t>(rowBytes_) * height_ + 16;
    pixelPlane_.assign(bytes, 0);
    markPlane_.assign(bytes, 0);
    xs_.reserve(kFirstCapacity);
    ys_.reserve(kFirstCapacity);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Bit 1 of the pixel plane is the foreground: the darker entry, entry 0
  // when both are as dark.
  const uint8_t* bits = image_->GetBits();
  const bool inverted = !(sum0 > sum1);
  const size_t count = static_cast<size_t>(rowBytes_) * height_;
  // Inverting whole bytes also flips unused bits at the row ends; State does not read them,
  // because it answers 0 for positions outside the picture.
  for (size_t i = 0; i < count; ++i) pixelPlane_[i] = inverted ? static_cast<uint8_t>(~bits[i]) : bits[i];
  return true;
}

// Joins the two planes into a number from 0 to 3, pixel bit low and mark bit high; an untouched
// foreground pixel reads 1. For x = 10 the byte is 1 and the shift 5. Positions outside read 0, so
// the tracing can look at neighbours without range checks.
int RasterTracer::State(int x, int y) const {
  if (!Inside(x, y)) return 0;
  const size_t at = static_cast<size_t>(rowBytes_) * y + (x >> 3);
  const int shift = 7 - (x & 7);
  return ((pixelPlane_[at] >> shift) & 1) | (((markPlane_[at] >> shift) & 1) << 1);
}

// State 2 clears the pixel bit and sets the mark bit, so such a pixel still counts as non-zero for
// its neighbours; 0 erases it.
void RasterTracer::SetState(int x, int y, int state) {
  if (!Inside(x, y)) return;
  const size_t at = static_cast<size_t>(rowBytes_) * y + (x >> 3);
  const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
  pixelPlane_[at] = static_cast<uint8_t>(state & 1 ? pixelPlane_[at] | bit : pixelPlane_[at] & ~bit);
  markPlane_[at] = static_cast<uint8_t>(state & 2 ? markPlane_[at] | bit : markPlane_[at] & ~bit);
}

// False means cancelled, and the passes hand it up to Trace. With 100 rows and three passes, row
// 33 of pass 1 is reported as 133 of 300.
bool RasterTracer::ReportRow(int pass, int y) {
  if (progress_ == nullptr || (static_cast<unsigned>(y) & mask_) != 1) return true;
  return progress_->SetProgress(static_cast<int64_t>(pass) * height_ + y, total_) == 0;
}

bool RasterTracer::Trace(const OrvImage& source, int mode, double simplifyMm, double minLengthMm,
                         QyProgress* progress) {
  if (!Prepare(source, mode)) return false;
  // Both lengths are compared with distances between pixels: a simplifyMm of 1 gives a corridor
  // tolerance of 0.3 pixels.
  minLength_ = minLengthMm / 2;
  tolerance_ = 0.3 * simplifyMm;
  progress_ = progress;
  total_ = static_cast<int64_t>(mode == 0 ? 3 : 2) * height_;
  if (progress_) mask_ = progress_->GetUpdateMask(static_cast<uint64_t>(total_), 0);
  const bool done = mode == 0 ? TraceCentreLines() : TraceOutlines();
  pixelPlane_.clear();
  pixelPlane_.shrink_to_fit();
  markPlane_.clear();
  markPlane_.shrink_to_fit();
  padded_.reset();
  // May point into padded_, which has just been destroyed.
  image_ = nullptr;
  if (!done) return false;
  layer_->RebuildNodes(0, nullptr);
  return true;
}

// ---- Chains and the corridor.

void RasterTracer::StartChain(int x, int y) {
  xs_.clear();
  ys_.clear();
  Append(x, y);
  corridor_ = Corridor{};
}

void RasterTracer::Append(int x, int y) {
  xs_.push_back(x);
  ys_.push_back(y);
}

// Thins the chain as it grows. The last vertex is the anchor, and the corridor is the range of
// directions that suit all pixels seen since. While (px, py) fits, nothing is stored; when it does
// not, the pixel before it, (cx, cy), becomes a vertex and the new anchor.
void RasterTracer::Offer(int px, int py, int cx, int cy) {
  Corridor& c = corridor_;
  const int ax = xs_.back(), ay = ys_.back();
  const double dx = px - ax, dy = py - ay;
  const double d = std::hypot(dx, dy);
  if (c.empty) {
    WindowOf(dx, dy, tolerance_, &c.lo, &c.hi);
    c.dMax = d, c.count = 1, c.empty = false;
    return;
  }
  // The line has turned back towards the anchor: with dMax 10 and tolerance 0.3, a pixel at
  // distance 9.6 forces a vertex.
  bool newVertex = c.dMax > d + tolerance_;
  if (!newVertex) {
    if (d > c.dMax) c.dMax = d;
    const double e = QyDirectionAngle(dx, dy);
    // In a window across zero, say from 6.0 to 0.3, angle 3.0 is outside because it lies between
    // hi and lo, while 6.1 is inside.
    newVertex = c.hi > c.lo ? (e < c.lo || e > c.hi) : (c.hi < e && e < c.lo);
  }
  if (!newVertex) {
    double lo = 0, hi = 0;
    if (WindowOf(dx, dy, tolerance_, &lo, &hi) == -1) return;
    // A bound moves just when the new one falls inside the present window, so the window can
    // narrow but not widen.
    if (c.hi > c.lo) {
      if (c.lo < lo && lo < c.hi) c.lo = lo;
      if (c.lo < hi && hi < c.hi) c.hi = hi;
    } else {
      // The test of hi needs the lower bound as it was before the next line may change it.
      const double oldLo = c.lo;
      if (lo > c.lo || lo < c.hi) c.lo = lo;
      if (hi < c.hi || hi > oldLo) c.hi = hi;
    }
    ++c.count;
    return;
  }
  Append(cx, cy);
  WindowOf(px - cx, py - cy, tolerance_, &c.lo, &c.hi);
  c.count = 1;
  c.dMax = std::hypot(px - cx, py - cy);
}

void RasterTracer::AddChainArc() {
  const int count = static_cast<int>(xs_.size());
  // One vertex makes no arc.
  if (count < 2) return;
  const int arc = layer_->AddArcBuffer(1, count, 0, 0, 0);
  OrvArcRecord* record = arc ? layer_->GetArc(arc, 0) : nullptr;
  if (record == nullptr) return;
  for (int i = 0; i < count; ++i) {
    // Arc points are stored as three numbers each, here still in pixel columns and rows;
    // OrvImage::PixelLayerToMap moves them to the map later.
    record->AP[3 * i] = xs_[i];
    record->AP[3 * i + 1] = ys_[i];
    record->AP[3 * i + 2] = 0;
  }
  layer_->UpdateArcBounds(record);
}

// ---- Centre lines.

bool RasterTracer::TraceCentreLines() {
  // The first pass replaces each foreground pixel's state by its number of neighbours: 1 an end, 2
  // a line pixel, 3 a junction. A pixel without neighbours becomes 0 and vanishes. Rewriting in
  // place is sound, since a pixel that has a neighbour stays non-zero for later counts.
  for (int y = 0; y < height_; ++y) {
    if (!ReportRow(0, y)) return false;
    for (int x = 0; x < width_; ++x) {
      if (State(x, y) == 0) continue;
      int n = 0;
      for (int d = 0; d < 8; ++d) n += State(x + kDx[d], y + kDy[d]) != 0;
      SetState(x, y, n <= 2 ? n : 3);
    }
  }
  // Lines are followed from ends and junctions first. The neighbours are tested afresh for each
  // direction, as FollowLine erases the line pixels it passes.
  for (int y = 0; y < height_; ++y) {
    if (!ReportRow(1, y)) return false;
    for (int x = 0; x < width_; ++x) {
      const int state = State(x, y);
      if (state != 1 && state != 3) continue;
      for (int d = 0; d < 8; ++d)
        if (State(x + kDx[d], y + kDy[d]) != 0) FollowLine(x, y, d);
    }
  }
  // Line pixels still left belong to rings without end or junction; one direction suffices, as the
  // walk comes round to its start.
  for (int y = 0; y < height_; ++y) {
    if (!ReportRow(2, y)) return false;
    for (int x = 0; x < width_; ++x) {
      if (State(x, y) != 2) continue;
      for (int d = 0; d < 8; ++d)
        if (State(x + kDx[d], y + kDy[d]) != 0) {
          FollowLine(x, y, d);
          break;
        }
    }
  }
  return true;
}

void RasterTracer::FollowLine(int sx, int sy, int direction) {
  StartChain(sx, sy);
  int x = sx, y = sy, steps = 0;
  EndKind kind = EndKind::kStuck;
  for (;;) {
    const int nx = x + kDx[direction], ny = y + kDy[direction];
    if (!Inside(nx, ny)) {
      kind = EndKind::kEdge;
      break;
    }
    const int px = x, py = y;
    x = nx, y = ny;
    ++steps;
    // Tested before the state: the start of a ring still reads 2 and would otherwise be erased and
    // walked past.
    if (x == sx && y == sy) {
      kind = EndKind::kClosed;
      break;
    }
    const int state = State(x, y);
    if (state != 2) {
      kind = state == 1 ? EndKind::kEnd : state == 3 ? EndKind::kJunction : EndKind::kEmpty;
      break;
    }
    // Erasing the pixel keeps the line from being traced again from its other end. Ends and
    // junctions keep their state, so that further lines can finish on them.
    SetState(x, y, 0);
    Offer(x, y, px, py);
    const int reverse = (direction + 4) % 8;
    int next = -1;
    // The start pixel is not erased, so without the test against `reverse` the first step could
    // lead straight back to it.
    for (int candidate : kChoiceOrder)
      if (candidate != reverse && State(x + kDx[candidate], y + kDy[candidate]) != 0) {
        next = candidate;
        break;
      }
    if (next < 0) {
      kind = EndKind::kStuck;
      break;
    }
    direction = next;
  }
  // The stopping pixel was not offered to the corridor; it is added as it is, so that lines
  // meeting at a junction share its exact position.
  Append(x, y);
  const size_t n = xs_.size();
  const bool shortPair = n == 2 && std::abs(xs_[1] - xs_[0]) < 2 && std::abs(ys_[1] - ys_[0]) < 2;
  // The length test applies where the walk stopped on an end pixel; lines that stop on a junction
  // and closed rings are kept however short.
  if (kind == EndKind::kEnd) {
    double length = 0;
    for (size_t i = 1; i < n; ++i) length += std::hypot(xs_[i] - xs_[i - 1], ys_[i] - ys_[i - 1]);
    if (shortPair || length < minLength_) return;
  }
  if (kind == EndKind::kEdge && (steps == 0 || shortPair)) return;
  AddChainArc();
}

// ---- Outlines.

bool RasterTracer::TraceOutlines() {
  // Marks with 2 the foreground pixels that have background on their left, as possible starts.
  // Column 0 qualifies too, since outside reads 0.
  for (int y = 0; y < height_; ++y) {
    if (!ReportRow(0, y)) return false;
    for (int x = 0; x < width_; ++x)
      if (State(x, y) > 0 && State(x - 1, y) == 0) SetState(x, y, 2);
  }
  for (int y = 0; y < height_; ++y) {
    if (!ReportRow(1, y)) return false;
    for (int x = 0; x < width_; ++x) {
      if (State(x, y) != 2) continue;
      // Walking turns the marks it meets back to 1, so an outline already followed is not started
      // again from another of its pixels. No pixel is erased, as the walk needs the whole shape.
      SetState(x, y, 1);
      FollowOutline(x, y);
    }
  }
  return true;
}

// Looks round the pixel for the next one, turning by 45 degrees from the way it came. After a step
// (1, 0) the first try is (0, -1), then (1, -1), (1, 0) and so on, with the way back, (-1, 0),
// last. False means that no try met foreground, and the position is left unchanged.
bool RasterTracer::OutlineStep(int* x, int* y, int* dx, int* dy) {
  auto rotate = [](int& ux, int& uy) {
    const int rx = Sign(ux - uy), ry = Sign(ux + uy);
    ux = rx, uy = ry;
  };
  int ux = -*dx, uy = -*dy;
  rotate(ux, uy);
  for (int i = 0; i < 7; ++i) {
    rotate(ux, uy);
    const int tx = *x + ux, ty = *y + uy;
    const int state = State(tx, ty);
    if (state == 2) SetState(tx, ty, 1);
    if (state != 0) {
      *x = tx, *y = ty, *dx = ux, *dy = uy;
      return true;
    }
  }
  return false;
}

void RasterTracer::EmitOutlineChain(int x, int y) {
  const size_t n = xs_.size();
  if (n == 1 && xs_[0] == x && ys_[0] == y) return;
  Append(x, y);
  // The length is summed just for chains with few vertices; with more vertices than minLength_,
  // steps of a pixel or more already add up to enough.
  if (minLength_ >= static_cast<double>(n)) {
    double length = 0;
    for (size_t i = 1; i < n; ++i) length += std::hypot(xs_[i] - xs_[i - 1], ys_[i] - ys_[i - 1]);
    if (length < minLength_) return;
  }
  AddChainArc();
}

void RasterTracer::FollowOutline(int sx, int sy) {
  // The direction (1, -1) makes the search begin at the upper left neighbour and leave out the
  // left one, which is background at a start. The pixel reached by this first step is kept to
  // recognise the end of the walk.
  int fx = sx, fy = sy, fdx = 1, fdy = -1;
  if (!OutlineStep(&fx, &fy, &fdx, &fdy)) return;
  int x = sx, y = sy, dx = 1, dy = -1;
  // The probe: one further step on a copy returns to the closure signature.
  auto closes = [&]() {
    int px = x, py = y, pdx = dx, pdy = dy;
    // Being back at the start is not enough, because a narrow neck is passed twice; the next step
    // must also lead to the same pixel as the first one did.
    return OutlineStep(&px, &py, &pdx, &pdy) && px == fx && py == fy;
  };
  for (;;) {
    // Steps on border pixels are taken without a chain, so the picture's edge yields no arcs.
    while (OnBorder(x, y)) {
      if (!OutlineStep(&x, &y, &dx, &dy)) return;
      if (x == sx && y == sy && closes()) return;
    }
    StartChain(x, y);
    for (;;) {
      const int cx = x, cy = y;
      if (!OutlineStep(&x, &y, &dx, &dy)) return;
      if (OnBorder(x, y)) {
        // The chain ends on the last pixel before the border, and the outer loop then looks for
        // the place where the outline leaves the border again.
        EmitOutlineChain(cx, cy);
        if (x == sx && y == sy) return;
        break;
      }
      if (x == sx && y == sy && closes()) {
        // Ends on the start pixel itself; an outline that met no border began there too and so
        // becomes a closed arc.
        EmitOutlineChain(sx, sy);
        return;
      }
      Offer(x, y, cx, cy);
    }
  }
}
