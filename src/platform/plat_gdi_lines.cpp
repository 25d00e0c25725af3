// One-pixel solid lines of the device-context stand-in written straight into
// a bitmap's pixels, for the case that dominates map drawing: a cosmetic
// solid pen in copy mode, no world transform, no clip or a rectangular one.
//
// Everything else is drawn by QPainter, and so were these lines before; the
// map must look the same whichever way a line is drawn, so the walk below
// lights exactly the pixels Qt's raster engine lights for an aliased,
// flat-capped cosmetic polyline drawn as a path: the same rough clipping to
// one pixel around the device, the same 26.6 and 16.16 fixed-point steps,
// the same half-pixel caps where a line turns back on itself, and the same
// rules for the pixel shared by two segments (drawn once; a missing corner
// pixel added). The tests compare both ways line for line.
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "platform/plat_gdi_impl.h"

namespace {

enum Direction { kNoDirection = 0, kTopToBottom = 1, kBottomToTop = 2, kLeftToRight = 4, kRightToLeft = 8 };
constexpr int kVerticalMask = 3, kHorizontalMask = 12;
constexpr int kCapBegin = 1, kCapEnd = 2;

int SwapCaps(int caps) { return ((caps & kCapBegin) << 1) | ((caps & kCapEnd) >> 1); }
int ToF26Dot6(double v) { return static_cast<int>(v * 64.); }
std::int64_t FixedDiv(int a, int b) { return std::int64_t(a) * 65536 / b; }

struct Pixel {
  int x = INT_MIN, y = INT_MIN;
  bool operator==(const Pixel& o) const { return x == o.x && y == o.y; }
};

class LineWalker {
 public:
  LineWalker(QImage* image, const QRect& clip, QRgb color)
      : pixels_(reinterpret_cast<std::uint32_t*>(image->bits())),
        stride_(image->bytesPerLine() / 4),
        left_(clip.left()),
        top_(clip.top()),
        right_(clip.right()),
        bottom_(clip.bottom()),
        xmin_(-1),
        xmax_(image->width() + 1),
        ymin_(-1),
        ymax_(image->height() + 1),
        color_(color) {}

  // One polyline as one path: consecutive repeats dropped, closed when it
  // ends where it starts.
  void Polyline(const POINT* p, int count) {
    const POINT& end = p[count - 1];
    int k = count - 2;  // the last point before the final run of repeats
    while (k >= 0 && p[k].x == end.x && p[k].y == end.y) --k;
    if (k < 0) return;  // a single point: nothing to draw
    // Each polyline starts afresh, as each path gets a stroker of its own.
    last_ = Pixel{};
    lastDir_ = kNoDirection;
    lastAxisAligned_ = false;
    if (p[0].x == end.x && p[0].y == end.y) LastPointOf(p[k].x, p[k].y, end.x, end.y);
    const POINT* from = &p[0];
    for (int i = 1; i < count; ++i) {
      if (p[i].x == from->x && p[i].y == from->y) continue;
      Segment(from->x, from->y, p[i].x, p[i].y, 0);
      from = &p[i];
    }
  }

 private:
  void Plot(int x, int y) {
    if (x < left_ || x > right_ || y < top_ || y > bottom_) return;
    pixels_[std::ptrdiff_t(y) * stride_ + x] = color_;
  }

  // Rough clipping to one pixel around the device; true when nothing is left.
  bool ClipLine(double& x1, double& y1, double& x2, double& y2) {
    if (x1 < xmin_) {
      if (x2 <= xmin_) return Clipped();
      y1 += (y2 - y1) / (x2 - x1) * (xmin_ - x1);
      x1 = xmin_;
    } else if (x1 > xmax_) {
      if (x2 >= xmax_) return Clipped();
      y1 += (y2 - y1) / (x2 - x1) * (xmax_ - x1);
      x1 = xmax_;
    }
    if (x2 < xmin_) {
      last_.x = INT_MIN;
      y2 += (y2 - y1) / (x2 - x1) * (xmin_ - x2);
      x2 = xmin_;
    } else if (x2 > xmax_) {
      last_.x = INT_MIN;
      y2 += (y2 - y1) / (x2 - x1) * (xmax_ - x2);
      x2 = xmax_;
    }
    if (y1 < ymin_) {
      if (y2 <= ymin_) return Clipped();
      x1 += (x2 - x1) / (y2 - y1) * (ymin_ - y1);
      y1 = ymin_;
    } else if (y1 > ymax_) {
      if (y2 >= ymax_) return Clipped();
      x1 += (x2 - x1) / (y2 - y1) * (ymax_ - y1);
      y1 = ymax_;
    }
    if (y2 < ymin_) {
      last_.x = INT_MIN;
      x2 += (x2 - x1) / (y2 - y1) * (ymin_ - y2);
      y2 = ymin_;
    } else if (y2 > ymax_) {
      last_.x = INT_MIN;
      x2 += (x2 - x1) / (y2 - y1) * (ymax_ - y2);
      y2 = ymax_;
    }
    return false;
  }
  bool Clipped() {
    last_.x = INT_MIN;
    return true;
  }

  // The last pixel and direction of a closed path's closing segment, so that
  // its first segment joins it as any two segments join.
  void LastPointOf(double rx1, double ry1, double rx2, double ry2) {
    last_ = Pixel{};
    if (ClipLine(rx1, ry1, rx2, ry2)) return;
    int x1 = ToF26Dot6(rx1), y1 = ToF26Dot6(ry1), x2 = ToF26Dot6(rx2), y2 = ToF26Dot6(ry2);
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    if (dx < dy) {
      bool swapped = false;
      if (y1 > y2) {
        swapped = true;
        std::swap(y1, y2);
        std::swap(x1, x2);
      }
      const std::int64_t xinc = FixedDiv(x2 - x1, y2 - y1);
      std::int64_t x = std::int64_t(x1) * 1024;
      const int y = (y1 + 32) >> 6, ys = (y2 + 32) >> 6;
      const int round = xinc > 0 ? 32 : 0;
      if (y != ys) {
        x += ((y * 64) + round - y1) * xinc >> 6;
        if (swapped) {
          last_ = Pixel{static_cast<int>(x >> 16), y};
          lastDir_ = kBottomToTop;
        } else {
          last_ = Pixel{static_cast<int>((x + (ys - y - 1) * xinc) >> 16), ys - 1};
          lastDir_ = kTopToBottom;
        }
        lastAxisAligned_ = std::llabs(xinc) < (1 << 14);
      }
    } else {
      if (dx == 0) return;
      bool swapped = false;
      if (x1 > x2) {
        swapped = true;
        std::swap(x1, x2);
        std::swap(y1, y2);
      }
      const std::int64_t yinc = FixedDiv(y2 - y1, x2 - x1);
      std::int64_t y = std::int64_t(y1) * 1024;
      const int x = (x1 + 32) >> 6, xs = (x2 + 32) >> 6;
      const int round = yinc > 0 ? 32 : 0;
      if (x != xs) {
        y += ((x * 64) + round - x1) * yinc >> 6;
        if (swapped) {
          last_ = Pixel{x, static_cast<int>(y >> 16)};
          lastDir_ = kRightToLeft;
        } else {
          last_ = Pixel{xs - 1, static_cast<int>((y + (xs - x - 1) * yinc) >> 16)};
          lastDir_ = kLeftToRight;
        }
        lastAxisAligned_ = std::llabs(yinc) < (1 << 14);
      }
    }
  }

  // One segment along its major axis. `lo`/`hi` are the major coordinates
  // (26.6) and `minor` the 16.16 minor coordinate; the two axes share one
  // walk with the roles of x and y exchanged.
  void Segment(double rx1, double ry1, double rx2, double ry2, int caps) {
    if (ClipLine(rx1, ry1, rx2, ry2)) return;
    int x1 = ToF26Dot6(rx1), y1 = ToF26Dot6(ry1), x2 = ToF26Dot6(rx2), y2 = ToF26Dot6(ry2);
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    const bool vertical = dx < dy;
    if (!vertical && dx == 0) return;
    // Major axis a, minor axis b.
    int a1 = vertical ? y1 : x1, a2 = vertical ? y2 : x2, b1 = vertical ? x1 : y1, b2 = vertical ? x2 : y2;
    int dir = vertical ? kTopToBottom : kLeftToRight;
    const int mask = vertical ? kVerticalMask : kHorizontalMask;
    bool swapped = false;
    if (a1 > a2) {
      swapped = true;
      std::swap(a1, a2);
      std::swap(b1, b2);
      caps = SwapCaps(caps);
      dir = vertical ? kBottomToTop : kRightToLeft;
    }
    const std::int64_t inc = FixedDiv(b2 - b1, a2 - a1);
    std::int64_t b = std::int64_t(b1) * 1024;
    if ((lastDir_ ^ mask) == dir) caps |= swapped ? kCapEnd : kCapBegin;
    if (caps & kCapBegin) {
      a1 -= 32;
      b -= inc >> 1;
    }
    if (caps & kCapEnd) a2 += 32;
    int a = (a1 + 32) >> 6, as = (a2 + 32) >> 6;
    const int round = inc > 0 ? 32 : 0;
    const int lastMajor = vertical ? last_.y : last_.x;
    if ((caps & kCapBegin) && lastMajor == a + 1) ++a;
    Pixel last = last_;
    if (a != as) {
      b += ((a * 64) + round - a1) * inc >> 6;
      auto at = [&](int major, std::int64_t minor) {
        const int m = static_cast<int>(minor >> 16);
        return vertical ? Pixel{m, major} : Pixel{major, m};
      };
      Pixel first = at(a, b);
      last = at(as - 1, b + (as - a - 1) * inc);
      if (swapped) std::swap(first, last);
      const bool axisAligned = std::llabs(inc) < (1 << 14);
      if (last_.x > INT_MIN) {
        if (first == last_) {
          // The pixel the previous segment ended on is not drawn twice.
          if (swapped) {
            --as;
          } else {
            ++a;
            b += inc;
          }
        } else if (lastDir_ != dir &&
                   (((axisAligned && lastAxisAligned_) && last_.x != first.x && last_.y != first.y) ||
                    (std::abs(last_.x - first.x) > 1 || std::abs(last_.y - first.y) > 1))) {
          // A corner pixel would be missing: add it.
          if (swapped) {
            ++as;
          } else {
            --a;
            b -= inc;
          }
        } else if (lastDir_ == dir && std::abs(last_.x - first.x) <= 1 && std::abs(last_.y - first.y) > 1) {
          b += inc >> 1;
          const int m = static_cast<int>((swapped ? b : b + (as - a - 1) * inc) >> 16);
          (vertical ? last.x : last.y) = m;
        }
      }
      lastDir_ = dir;
      lastAxisAligned_ = axisAligned;
      do {
        const int m = static_cast<int>(b >> 16);
        if (vertical) Plot(m, a);
        else Plot(a, m);
        b += inc;
      } while (++a < as);
    }
    last_ = last;
  }

  std::uint32_t* pixels_;
  std::ptrdiff_t stride_;
  int left_, top_, right_, bottom_;
  double xmin_, xmax_, ymin_, ymax_;
  std::uint32_t color_;
  int lastDir_ = kNoDirection;
  bool lastAxisAligned_ = false;
  Pixel last_;
};

}  // namespace

namespace plat_gdi {

bool DirectLines(HDC dc, const POINT* points, const DWORD* counts, DWORD lines) {
  PlatBitmap* b = SelectedBitmap(dc);
  if (b == nullptr || b->IsSection() || b->IsMono() || b->image.format() != QImage::Format_RGB32) return false;
  // A painter left open on the bitmap writes straight into the same pixels
  // with nothing held back, so the lines go in beside it; pixels shared
  // with a copy are left to the painter, which detaches them.
  if (!b->image.isDetached()) return false;
  if (dc->rop2 != R2_COPYPEN && dc->rop2 != R2_BLACK && dc->rop2 != R2_WHITE) return false;
  const PlatPen* pen = dc->pen;
  if (pen == nullptr || pen->Geometric() || pen->width > 1) return false;
  if (pen->Style() != PS_SOLID && pen->Style() != PS_INSIDEFRAME) return false;
  if (!dc->world.isIdentity()) return false;
  QRect clip = b->image.rect();
  if (dc->clip) {
    if (dc->clip->rectCount() != 1) return false;
    clip &= dc->clip->boundingRect();
    if (clip.isEmpty()) return true;
  }
  BlendPending(b);  // the lines go over the texts drawn before them
  const QRgb color = dc->rop2 == R2_BLACK ? 0xFF000000u : dc->rop2 == R2_WHITE ? 0xFFFFFFFFu : (ToQRgb(pen->color) | 0xFF000000u);
  LineWalker w(&b->image, clip, color);
  std::size_t offset = 0;
  for (DWORD i = 0; i < lines; ++i) {
    if (counts[i] >= 2) w.Polyline(points + offset, static_cast<int>(counts[i]));
    offset += counts[i];
  }
  return true;
}

}  // namespace plat_gdi
