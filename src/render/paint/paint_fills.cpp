// What the masked, symbol and aurora fills share: ring orientation,
// the symbol grid offset, the polygon mask and the mask bitmaps.
#include "render/paint/paint_fills.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "geometry/poly_mask_op.h"

namespace {

constexpr int64_t kMaskLimit = 268435456;  // 256 MiB
// The divisor doubles from 2 up to this value, 524288, before the mask is given up.
constexpr int kMaxDivisor = 1 << 19;
constexpr COLORREF kWhite = 0xFFFFFFu;

}  // namespace

// Example: (0,0), (10,0), (10,10), (0,10) sums to -200 and is left alone, while the same corners
// in reverse order give +200 and are turned round.
void NormalizeRingOrientation(POINT* points, int count) {
  if (points == nullptr || count < 3) return;
  double sum = 0;
  for (int i = 0; i < count; ++i) {
    const POINT& a = points[i];
    // The modulo joins the last point to the first, so the ring need not repeat its first point.
    const POINT& b = points[(i + 1) % count];
    // The products are taken in double because large device coordinates would overflow an int.
    sum += static_cast<double>(b.x) * a.y - static_cast<double>(a.x) * b.y;
  }
  if (sum > 0) std::reverse(points, points + count);
}

int TileGridOffset(int origin, int start, double step) {
  const int s = static_cast<int>(step);
  if (s <= 0) return 0;
  const int d = static_cast<int>(std::llabs(static_cast<long long>(start) - origin) % s);
  return start < origin ? d - s : -d;
}

void MeanOfPoints(const POINT* points, int count, double* x, double* y) {
  double sx = 0, sy = 0;
  for (int i = 0; i < count; ++i) sx += points[i].x, sy += points[i].y;
  *x = sx / count;
  *y = sy / count;
}

// The block comes from calloc, so it must go back through free, not delete.
PolygonFillMask::~PolygonFillMask() { std::free(bits); }

// Padding bits at the end of each row count too, so one clear bit anywhere means not full. An
// empty mask is never full.
bool PolygonFillMask::IsFull() const {
  const size_t size = static_cast<size_t>(RowBytes()) * static_cast<size_t>(height);
  for (size_t i = 0; i < size; ++i) {
    if (bits[i] != 0xFF) return false;
  }
  return size > 0;
}

int BuildPolygonFillMask(PolyMaskOp& rasteriser, const POINT* points, const uint8_t* flags, int count,
                         const QyDRect& drawRect, int cutHoles, int wantLabel, PolygonFillMask* mask) {
  if (points == nullptr || count <= 0 || mask == nullptr) return 0;
  int x1 = points[0].x, y1 = points[0].y, x2 = x1, y2 = y1;
  for (int i = 1; i < count; ++i) {
    x1 = std::min(x1, points[i].x);
    y1 = std::min(y1, points[i].y);
    x2 = std::max(x2, points[i].x);
    y2 = std::max(y2, points[i].y);
  }
  const int dx1 = static_cast<int>(drawRect.x1), dy1 = static_cast<int>(drawRect.y1);
  const int dx2 = static_cast<int>(drawRect.x2), dy2 = static_cast<int>(drawRect.y2);
  if (!cutHoles) {
    // A box wholly outside drawRect answers 0, the same as a failed allocation. When holes are
    // cut, the box is neither tested nor clamped.
    if (x2 < drawRect.x1 || x1 > drawRect.x2 || y2 < drawRect.y1 || y1 > drawRect.y2) return 0;
    x1 = std::max(x1, dx1);
    y1 = std::max(y1, dy1);
    x2 = std::min(x2, dx2);
    y2 = std::min(y2, dy2);
  }
  mask->x1 = x1, mask->y1 = y1, mask->x2 = x2, mask->y2 = y2;
  const int64_t spanX = static_cast<int64_t>(x2) - x1, spanY = static_cast<int64_t>(y2) - y1;
  // The box includes both edges, and rows are padded to 16 pixels as CreateBitmap expects
  // word-aligned rows: a span of 99 is 100 pixels, stored as 112 in 14 bytes.
  int64_t w = (spanX + 16) / 16 * 16, h = spanY + 1;
  int64_t size = w / 8 * h;
  if (size <= 0) return 0;
  RECT clip{dx1 - x1, dy1 - y1, dx2 - x1, dy2 - y1};
  uint8_t* bits = nullptr;
  int m = 1;
  // Zeroed memory means every pixel starts outside. A mask over the limit leaves bits null, which
  // starts the reduced tries below.
  if (size <= kMaskLimit) bits = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(size + w + 256), 1));
  for (int d = 2; bits == nullptr && d <= kMaxDivisor; d *= 2) {
    // A span of 65535 both ways needs 512 MiB; at d = 2 the mask is 32768 x 32768 and takes 128
    // MiB, which fits. A divisor that leaves no rows is skipped.
    const int64_t reducedW = ((spanX + 1) / d + 15) / 16 * 16;
    const int64_t reducedH = (spanY + 1) / d;
    const int64_t reducedSize = reducedW / 8 * reducedH;
    if (reducedSize <= 0 || reducedSize > kMaskLimit) continue;
    bits = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(reducedSize + reducedW + 256), 1));
    if (bits == nullptr) continue;
    w = reducedW, h = reducedH, m = d;
    // A successful allocation ends the loop, so the clip is divided just once, from its full-size
    // values.
    clip = RECT{clip.left / d, clip.top / d, clip.right / d, clip.bottom / d};
  }
  if (bits == nullptr) return 0;
  // The mask owns the block from here on, and its destructor frees it whatever the caller does
  // next.
  mask->bits = bits;
  mask->width = static_cast<int>(w);
  mask->height = static_cast<int>(h);
  mask->divisor = m;
  mask->clip = clip;
  std::vector<POINT> moved(static_cast<size_t>(count));
  // The points are shifted to the box corner and then divided by m in a copy; the caller's array
  // stays in device pixels.
  for (int i = 0; i < count; ++i) moved[static_cast<size_t>(i)] = POINT{(points[i].x - x1) / m, (points[i].y - y1) / m};
  mask->label = _FPOINT(0, 0, 0);
  mask->rasterised = rasteriser.FillBits(moved.data(), flags, count, mask->width, mask->height, bits,
                                         wantLabel ? &mask->label : nullptr, &mask->clip);
  return 1;
}

// With null bits the content is undefined until the caller writes it. After a failure the objects
// already made stay in the fields for Release.
bool FillMaskBitmaps::MonoBitmap::Make(HDC target, int width, int height, const void* bits) {
  bitmap = CreateBitmap(width, height, 1, 1, bits);
  if (bitmap == nullptr) return false;
  dc = CreateCompatibleDC(target);
  if (dc == nullptr) return false;
  previous = SelectObject(dc, bitmap);
  SetBkColor(dc, kWhite);
  SetTextColor(dc, 0);
  return true;
}

void FillMaskBitmaps::MonoBitmap::Release() {
  if (dc != nullptr) {
    // GDI does not delete a bitmap that is still selected into a context, so the earlier one goes
    // back first.
    SelectObject(dc, previous);
    DeleteDC(dc);
  }
  if (bitmap != nullptr) DeleteObject(bitmap);
  dc = nullptr, bitmap = nullptr, previous = nullptr;
}

FillMaskBitmaps::~FillMaskBitmaps() {
  polygon_.Release();
  color_.Release();
  extra_.Release();
}

bool FillMaskBitmaps::MakePolygonMask(const PolygonFillMask& mask) {
  // A full polygon needs no clipping, so polygon_ stays empty and the blit can skip the masking.
  if (mask.IsFull()) return true;
  return polygon_.Make(target_, mask.width, mask.height, mask.bits);
}

bool FillMaskBitmaps::MakeColorMask(HDC source, int width, int height, COLORREF key) {
  if (!color_.Make(target_, width, height, nullptr)) return false;
  // A colour to monochrome blit writes 1 where the source equals its background colour and 0
  // elsewhere. DSTINVERT then turns that round, so key-coloured pixels end as 0 and are left out
  // of the fill.
  const COLORREF previous = SetBkColor(source, key & 0xFFFFFFu);
  BitBlt(color_.dc, 0, 0, width, height, source, 0, 0, SRCCOPY);
  SetBkColor(source, previous);
  PatBlt(color_.dc, 0, 0, width, height, DSTINVERT);
  return true;
}

bool FillMaskBitmaps::Combine(int width, int height) {
  if (polygon_.dc != nullptr && color_.dc != nullptr) {
    // The joint mask lives in the colour mask; the polygon bitmap has then done its work and
    // serves as the scratch.
    BitBlt(color_.dc, 0, 0, width, height, polygon_.dc, 0, 0, SRCAND);
    maskDc_ = color_.dc, maskBitmap_ = color_.bitmap;
    scratchDc_ = polygon_.dc;
    return true;
  }
  const MonoBitmap* only = polygon_.dc != nullptr ? &polygon_ : color_.dc != nullptr ? &color_ : nullptr;
  // Having no mask at all is a success: maskDc_ stays null and HasMask answers false.
  if (only == nullptr) return true;
  if (!extra_.Make(target_, width, height, nullptr)) return false;
  maskDc_ = only->dc, maskBitmap_ = only->bitmap;
  scratchDc_ = extra_.dc;
  return true;
}

// Leaves (source AND K) OR (target AND NOT K) in source, where K is the mask. The target is only
// read here; writing the result to it is the work of the put callback.
bool FillMaskBitmaps::FiveStep(HDC source, int x, int y, int width, int height) {
  FillColorBitmap saved;
  if (!saved.Make(target_, width, height)) return false;
  BitBlt(saved.dc, 0, 0, width, height, target_, x, y, SRCCOPY);
  // Monochrome sources paint 1 in the background colour and 0 in the text colour.
  SetBkColor(source, kWhite);
  SetTextColor(source, 0);
  SetBkColor(saved.dc, kWhite);
  SetTextColor(saved.dc, 0);
  // Mask bits of 1 arrive as white and keep the fill; bits of 0 arrive as black and clear it.
  BitBlt(source, 0, 0, width, height, maskDc_, 0, 0, SRCAND);
  // The inverse overwrites the scratch, so its earlier content, perhaps the polygon mask, is lost.
  BitBlt(scratchDc_, 0, 0, width, height, maskDc_, 0, 0, NOTSRCCOPY);
  BitBlt(saved.dc, 0, 0, width, height, scratchDc_, 0, 0, SRCAND);
  // Each pixel is black in one of the two images, so OR joins them without mixing colours.
  BitBlt(source, 0, 0, width, height, saved.dc, 0, 0, SRCPAINT);
  return true;
}

bool FillColorBitmap::Make(HDC target, int width, int height) {
  // The bitmap must be made from the target: one compatible with a fresh memory context would be
  // monochrome.
  bitmap = CreateCompatibleBitmap(target, width, height);
  if (bitmap == nullptr) return false;
  dc = CreateCompatibleDC(target);
  if (dc == nullptr) return false;
  previous = SelectObject(dc, bitmap);
  return true;
}

FillColorBitmap::~FillColorBitmap() {
  if (dc != nullptr) {
    SelectObject(dc, previous);
    DeleteDC(dc);
  }
  if (bitmap != nullptr) DeleteObject(bitmap);
}
