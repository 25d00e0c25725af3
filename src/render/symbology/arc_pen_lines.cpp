/*
 * Strokes polylines with an arc pen, choosing between GDI+ and GDI on each call. DrawUserDashLine
 * measures the line, tries the dash list at several repeat counts through FitDashPattern and
 * strokes with the one leaving the smallest residual; what it cannot fit goes to
 * DrawArcPenPolyline. The GDI paths of both end in PolylineWith, which deletes the pen it is
 * handed, so each call needs a freshly made one. DrawArcPenSample has drawing code of its own, and
 * ArcPenLookOf reduces a pen to a comparable value.
 */
#include "render/symbology/arc_pen_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/orv_le.h"
#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"
#include "graphics/qy_gdi_styles.h"
#include "render/symbology/gdi_pens.h"
#include "render/symbology/symbol_gdi_styles.h"
#include "render/symbology/vpat_pen_line.h"

namespace {

int RoundHalfAway(double x) { return static_cast<int>(x >= 0 ? x + 0.5 : x - 0.5); }

// Size of the stack arrays in FitDashPattern and DrawUserDashLine; n * (k + 1) entries must stay
// within it.
constexpr int kMaxUserDashes = 16;
// The sample's line keeps this far from the rectangle's sides: a vector
// symbol line, a plain line.
constexpr int kVectorSampleInset = 12, kPlainSampleInset = 8;
// Where a vector symbol's header holds its bounds in mm (x1, y1, x2, y2).
constexpr uint32_t kSymbolBoundsAt = 8;

}  // namespace

void PolylineWith(HDC dc, HPEN pen, const POINT* points, int count) {
  HGDIOBJ old = pen ? SelectObject(dc, pen) : nullptr;
  Polyline(dc, points, count);
  if (pen) {
    // A pen has to be out of the context before it is deleted.
    SelectObject(dc, old);
    DeleteObject(pen);
  }
}

int DrawArcPenPolyline(QyGdiGraphics* graphics, HDC dc, const ArcPen* pen, const POINT* points, int count, int dpi) {
  if (!dc || !pen || !points || count <= 0) return 1;
  if (graphics != nullptr && QyGdiLib::Instance() != nullptr && QyGdiLib::Instance()->LineDrawEnabled()) {
    if (GpPen* plus = CreateArcPenGdiplus(*pen, dpi > 0 ? dpi : 96, pen->Alpha > 0)) {
      graphics->DrawLines(plus, points, count);
      QyGdiDeletePen(plus);
    }
    return 1;
  }
  PolylineWith(dc, CreateArcPen(pen, dpi), points, count);
  return 1;
}

void DrawArcPenSample(QyGdiGraphics* graphics, HDC dc, const ArcPen* pen, const RECT& r) {
  if (dc == nullptr || pen == nullptr) return;
  const int y = (r.top + r.bottom) / 2;
  const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
  if (IsVectorLinePen(pen)) {
    // Symbols of natural size that fit the line, at most twice the natural
    // size and at most the pen's factor.
    if (pen->VSymbol == nullptr || pen->VSymbolSize < kSymbolBoundsAt + 32 || dpi <= 0) return;
    const double x1 = orv_le::GetF64(pen->VSymbol + kSymbolBoundsAt), y1 = orv_le::GetF64(pen->VSymbol + kSymbolBoundsAt + 8);
    const double x2 = orv_le::GetF64(pen->VSymbol + kSymbolBoundsAt + 16),
                 y2 = orv_le::GetF64(pen->VSymbol + kSymbolBoundsAt + 24);
    // Written as a negation so that a NaN from the block is refused along with an empty or
    // reversed width, before the division below.
    if (!(x2 - x1 > 0)) return;
    const POINT line[2] = {{r.left + kVectorSampleInset, y}, {r.right - kVectorSampleInset, y}};
    const double factor = pen->Factor > 0 ? pen->Factor : 1;
    // Pixels available over the symbol's natural width in pixels. A rectangle 124 wide leaves 100;
    // a 10 mm symbol at 96 DPI is 37.8 pixels, so the ratio is 2.65 and the cap of 2 or the pen's
    // factor decides.
    const double ratio = (line[1].x - line[0].x) / ((x2 - x1) / 25.4 * dpi);
    const double scaleX = std::min({ratio, 2.0, factor});
    const double scaleY = pen->WidthCtrl != 0 && y2 - y1 > 0 ? pen->Width / (y2 - y1) : scaleX;
    double phase = 0;
    DrawVpatPenLine(graphics, dc, pen->VSymbol, line, 2, scaleX, scaleY, dpi, &phase, pen->VpatFlags);
    return;
  }
  if (graphics != nullptr) {
    if (GpPen* plus = CreateArcPenGdiplus(*pen, dpi, 1)) {
      graphics->DrawLine(plus, r.left + kPlainSampleInset, y, r.right - kPlainSampleInset, y);
      QyGdiDeletePen(plus);
    }
    return;
  }
  HPEN gdiPen = CreateArcPen(pen, 96);
  if (gdiPen == nullptr) return;
  HGDIOBJ old = SelectObject(dc, gdiPen);
  MoveToEx(dc, r.left + kPlainSampleInset, y, nullptr);
  LineTo(dc, r.right - kPlainSampleInset, y);
  SelectObject(dc, old);
  DeleteObject(gdiPen);
}

void DrawArcPenSampleGdi(HDC dc, const ArcPen* pen, const RECT& rect) { DrawArcPenSample(nullptr, dc, pen, rect); }

// Spreads one rounded period over the entries. For length 100, dashes {6, 3} and k = 0 the sum is
// 9, 11 periods fit and each is 9.09 long; the entries 6.06 and 3.03 round to 6 and 3, and the
// residual is 100 - 9 * 11 = 1. A residual can itself be -1, so outCount, 0 on refusal, tells the
// two apart.
int FitDashPattern(double length, const double* dashes, int n, int k, DWORD* out, int* outCount) {
  if (outCount) *outCount = 0;
  if (!dashes || n <= 0 || k < 0) return -1;
  const int m = n * (k + 1);
  if (m > kMaxUserDashes) return -1;
  double expanded[kMaxUserDashes];
  double sum = 0;
  for (int i = 0; i < m; ++i) {
    expanded[i] = dashes[i % n];
    sum += expanded[i];
  }
  if (length <= sum || sum <= 0) return -1;
  const int lr = RoundHalfAway(length);
  const int periods = RoundHalfAway(lr / sum);
  if (periods <= 0) return -1;
  const double period = static_cast<double>(lr) / periods;
  double carry[2] = {0, 0};
  int values[kMaxUserDashes];
  int total = 0;
  for (int i = 0; i < m; ++i) {
    // Rounding errors are carried separately for even entries (dashes) and odd ones (gaps), so
    // that a dash's error never alters a gap.
    double& c = carry[i & 1];
    const double v = expanded[i] * period / sum + c;
    int rounded = RoundHalfAway(v);
    // A positive length keeps at least one unit, and its error is dropped rather than charged to
    // the next entry of the same kind.
    if (rounded == 0 && expanded[i] > 0) {
      rounded = 1;
      c = 0;
    } else {
      c = v - rounded;
    }
    values[i] = rounded;
    total += rounded;
  }
  int d = RoundHalfAway(period) - total;
  // The units still missing from or exceeding the rounded period are spread one per entry,
  // starting at the last.
  for (int i = m - 1; i >= 0 && d != 0; --i) {
    if (d > 0) {
      ++values[i];
      --d;
    } else {
      --values[i];
      ++d;
    }
  }
  for (int i = 0; i < m; ++i) out[i] = static_cast<DWORD>(values[i] < 0 ? 0 : values[i]);
  if (outCount) *outCount = m;
  return static_cast<int>(length - static_cast<double>(total) * periods);
}

int DrawUserDashLine(QyGdiGraphics* graphics, HDC dc, const ArcPen* pen, const POINT* points, int count, int dpi) {
  if (!pen || pen->DashCount == 0 || (pen->Style & 0xF) != PS_USERSTYLE)
    return DrawArcPenPolyline(graphics, dc, pen, points, count, dpi);
  if (!dc || !points || count <= 0) return 1;
  double length = 0;
  for (int i = 1; i < count; ++i) length += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
  const int lr = RoundHalfAway(length);
  double dashes[kDashStyleCount];
  const int n = BuildUserDashes(*pen, dpi, false, dashes);
  int s = 0;
  // The running sum is cut to an integer after each addition: 3.78 and 1.89 give 3, then 4.
  for (int i = 0; i < n; ++i) s = static_cast<int>(s + dashes[i]);
  if (n == 0 || s <= 0 || RoundHalfAway(static_cast<double>(lr) / s) <= 0)
    return DrawArcPenPolyline(graphics, dc, pen, points, count, dpi);
  int best = -1;
  int bestResidual = 0;
  DWORD fitted[kMaxUserDashes];
  // Two dashes are tried at one to eight repeats, six at one or two. This bound and the length
  // test below keep FitDashPattern from refusing.
  for (int k = 0; k <= kMaxUserDashes / n - 1; ++k) {
    double expandedSum = 0;
    for (int i = 0; i < n * (k + 1); ++i) expandedSum += dashes[i % n];
    if (!(length > expandedSum)) continue;
    int m = 0;
    const int residual = FitDashPattern(length, dashes, n, k, fitted, &m);
    // The strict comparison lets the fewest repeats win a tie.
    if (best < 0 || std::abs(residual) < std::abs(bestResidual)) {
      best = k;
      bestResidual = residual;
    }
  }
  if (best < 0) return DrawArcPenPolyline(graphics, dc, pen, points, count, dpi);
  int m = 0;
  // The buffer holds the last pattern tried, so the best one is computed again.
  FitDashPattern(length, dashes, n, best, fitted, &m);
  if (graphics && QyGdiLib::Instance()->LineDrawEnabled()) {
    const double d = dpi > 0 ? dpi : 96;
    const double penWidth = pen->Width <= 0 ? 1.0 : std::max(1.0, pen->Width / 25.4 * d + 0.1);
    GpPen* plus = CreateArcPenGdiplus(*pen, d, pen->Alpha > 0);
    // GDI+ dash lengths are in pen widths.
    const double periods = RoundHalfAway(static_cast<double>(lr) / s);
    float lengths[kMaxUserDashes];
    // The earlier check on lr / s keeps periods at least 1. With lr 100, s 9, 11 periods and a pen
    // 2 wide, a fitted 6 becomes 6 * 9.09 / 9 / 2 = 3.03.
    for (int j = 0; j < m; ++j) lengths[j] = static_cast<float>(fitted[j] * (lr / periods) / s / penWidth);
    if (plus) {
      QyGdiSetPenDashes(plus, lengths, n);
      graphics->DrawLines(plus, points, count);
      QyGdiDeletePen(plus);
    }
    return 1;
  }
  int width = RoundHalfAway(pen->Width / 25.4 * (dpi > 0 ? dpi : 96) + 0.1);
  if (width < 1) width = 1;
  LOGBRUSH brush{BS_SOLID, pen->Color, 0};
  PolylineWith(dc, ExtCreatePen(pen->Style | PS_GEOMETRIC, static_cast<DWORD>(width), &brush, static_cast<DWORD>(m), fitted),
               points, count);
  return 1;
}

ArcPenLook ArcPenLookOf(const ArcPen& pen) {
  ArcPenLook look;
  look.Style = pen.Style;
  look.Pattern = pen.Pattern;
  look.Color = pen.Color;
  look.Width = pen.Width;
  look.DashCount = pen.DashCount;
  look.DashOptions = pen.DashOptions;
  look.FixSize = pen.FixSize;
  look.WidthCtrl = pen.WidthCtrl;
  look.Line2D = pen.Line2D;
  look.PatternDib = pen.PatternDib;
  look.VSymbol = pen.VSymbol;
  look.VSymbolSize = pen.VSymbolSize;
  look.Factor = pen.Factor;
  look.VpatFlags = pen.VpatFlags;
  // Entries past DashCount stay 0, so leftovers in the record cannot make two looks differ. The
  // block pointers above are borrowed: a look does not keep them alive.
  for (int i = 0; i < pen.DashCount && i < kDashStyleCount; ++i) look.DashStyle[i] = pen.DashStyle[i];
  return look;
}

int ArcPensDrawAlike(const ArcPen& a, const ArcPen& b) { return ArcPenLookOf(a) == ArcPenLookOf(b) ? 1 : 0; }
