/*
 * Turns arc-pen and polygon-brush records into GDI pens and brushes, and paints rectangles with
 * those brushes. A pen is first decided as an ArcPenSpec and then made by CreateArcPen, so the
 * decisions can be read without creating an object. FillWithPolBrush sends symbol and aurora
 * patterns to their own painters, offers the others to GDI+ when a context is given, and falls
 * back to a GDI brush. The helpers select and delete many temporary objects; each is taken out of
 * its device context before it is deleted.
 */
#include "render/symbology/gdi_pens.h"

#include <algorithm>
#include <cmath>

#include "core/orv_le.h"
#include "graphics/dib_blit.h"
#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"
#include "graphics/qy_gdi_styles.h"
#include "render/symbology/symbol_gdi_styles.h"
#include "render/symbology/point_patterns.h"
#include "render/symbology/symbol_blocks.h"
#include "render/symbology/symbol_record_copy.h"


namespace {

int RoundHalfAway(double x) { return static_cast<int>(x >= 0 ? x + 0.5 : x - 0.5); }

int Dpi(int dpi) { return dpi > 0 ? dpi : 96; }

// Made from the screen's context because a bitmap compatible with a fresh memory context would be
// monochrome.
HBITMAP ScreenBitmap(int width, int height) {
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  ReleaseDC(nullptr, screen);
  return bitmap;
}

// A packed DIB drawn into a screen-compatible bitmap; null when it has no
// pixels.
HBITMAP DibBitmap(const uint8_t* dib) {
  const int width = orv_le::GetI32(dib + 4);
  // A negative height marks a top-down DIB, so only its magnitude counts as the size.
  const int height = std::abs(orv_le::GetI32(dib + 8));
  if (width <= 0 || height <= 0) return nullptr;
  // The pixels follow the 40-byte header and the colour table of 4-byte entries: 16 entries put
  // them at 40 + 64 = 104, a count of 0 directly at 40.
  const uint8_t* bits = dib + 40 + 4 * orv_le::GetU32(dib + 32);
  HDC memory = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = ScreenBitmap(width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  StretchDIBits(memory, 0, 0, width, height, 0, 0, width, height, bits,
                reinterpret_cast<const BITMAPINFO*>(dib), DIB_RGB_COLORS, SRCCOPY);
  // The bitmap must leave this context before it is returned, since the caller builds a brush or
  // pen from it.
  SelectObject(memory, old);
  DeleteDC(memory);
  return bitmap;
}

// A pattern brush of a packed DIB.
HBRUSH DibPatternBrush(const uint8_t* dib) {
  HBITMAP bitmap = DibBitmap(dib);
  if (!bitmap) return nullptr;
  HBRUSH brush = CreatePatternBrush(bitmap);
  DeleteObject(bitmap);
  return brush;
}

HBRUSH BrushFromLogBrush(const LOGBRUSH& log) {
  // For this style lbHatch holds the address of a packed DIB, which must still be alive here; a
  // DIB without pixels gives null.
  if (log.lbStyle == kBrushStyleDibPatternPt) return DibPatternBrush(reinterpret_cast<const uint8_t*>(log.lbHatch));
  return CreateBrushIndirect(&log);
}

HBRUSH DitherBrush(COLORREF color) {
  HDC memory = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = ScreenBitmap(8, 8);
  HGDIOBJ old = SelectObject(memory, bitmap);
  const int channels[3] = {GetRValue(color), GetGValue(color), GetBValue(color)};
  for (int c = 0; c < 8; ++c) {
    for (int k = 0; k < 8; ++k) {
      const int threshold = QyDitherThreshold(c, k);
      int out[3];
      // Each channel is compared on its own, so a pixel is one of eight full-strength colours:
      // with a threshold of 100, a colour of (200, 100, 50) sets (255, 255, 0).
      for (int i = 0; i < 3; ++i) out[i] = channels[i] >= threshold ? 255 : 0;
      SetPixel(memory, c, k, RGB(out[0], out[1], out[2]));
    }
  }
  SelectObject(memory, old);
  DeleteDC(memory);
  HBRUSH brush = CreatePatternBrush(bitmap);
  DeleteObject(bitmap);
  return brush;
}

// The brush's 8 x 8 cell painted on white, stretched k times.
HBRUSH ScaledPatternBrush(const LOGBRUSH& log, int k) {
  HBRUSH brush = BrushFromLogBrush(log);
  if (!brush) return nullptr;
  HDC cellDc = CreateCompatibleDC(nullptr);
  HBITMAP cell = ScreenBitmap(8, 8);
  HGDIOBJ oldCell = SelectObject(cellDc, cell);
  PatBlt(cellDc, 0, 0, 8, 8, WHITENESS);
  HGDIOBJ oldBrush = SelectObject(cellDc, brush);
  PatBlt(cellDc, 0, 0, 8, 8, PATCOPY);
  SelectObject(cellDc, oldBrush);
  DeleteObject(brush);
  HDC bigDc = CreateCompatibleDC(nullptr);
  HBITMAP big = ScreenBitmap(8 * k, 8 * k);
  HGDIOBJ oldBig = SelectObject(bigDc, big);
  // Each pixel of the cell becomes a k x k block, so k = 3 gives a 24 x 24 tile. The cell has to
  // stay selected in its context until this copy is done.
  StretchBlt(bigDc, 0, 0, 8 * k, 8 * k, cellDc, 0, 0, 8, 8, SRCCOPY);
  SelectObject(bigDc, oldBig);
  SelectObject(cellDc, oldCell);
  DeleteDC(bigDc);
  DeleteDC(cellDc);
  DeleteObject(cell);
  HBRUSH scaled = CreatePatternBrush(big);
  DeleteObject(big);
  return scaled;
}

void FillSolid(HDC dc, int left, int top, int right, int bottom, COLORREF color) {
  if (right <= left || bottom <= top) return;
  HBRUSH brush = CreateSolidBrush(color);
  const RECT r{left, top, right, bottom};
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// Paints nested one-pixel rings from the edge inwards, blending Color into ColorTP, and leaves the
// middle untouched. The depth follows the shorter side: 100 x 40 gives steps = 11 and so rings 0
// to 11. The alphas count only on the GDI+ path; the GDI path paints opaque.
void FillAurora(QyGdiGraphics* g, HDC dc, const PolBrush& b, const RECT& rc) {
  const int s = std::min(rc.right - rc.left, rc.bottom - rc.top);
  const int steps = s / 4 + 1;
  int startAlpha = b.Alpha;
  int endAlpha = b.Alpha2;
  if (startAlpha == 0 && endAlpha == 0) startAlpha = endAlpha = 255;
  const int oldSmoothing = g ? g->GetSmoothingMode() : 0;
  if (g && (b.GdiplusFlag & 2)) g->SetSmoothingMode(SmoothingModeNone);
  for (int e = 0; e <= steps; ++e) {
    const double t = static_cast<double>(e) / steps;
    // The weights add up to 1 and the result is cut to an integer: halfway from 0 to 255 gives
    // 127.
    auto mix = [t](int from, int to) { return static_cast<int>(from * (1 - t) + to * t); };
    const int red = mix(GetRValue(b.Color), GetRValue(b.ColorTP));
    const int green = mix(GetGValue(b.Color), GetGValue(b.ColorTP));
    const int blue = mix(GetBValue(b.Color), GetBValue(b.ColorTP));
    // The ring between (left+e, top+e, right-1-e, bottom-1-e) and that rectangle shrunk by 1.
    const int l = rc.left + e, t0 = rc.top + e, r = rc.right - 1 - e, btm = rc.bottom - 1 - e;
    // Small rectangles run out before the steps do: with a side of 2, ring 1 is already empty.
    // Leaving by break still reaches the restoring of the smoothing mode below.
    if (r <= l || btm <= t0) break;
    if (g) {
      // The outer rectangle and the inner one traced back: alternate filling
      // leaves the inside out.
      const POINT ring[10] = {{l, t0},         {r, t0},         {r, btm},        {l, btm},         {l, t0},
                              {l + 1, t0 + 1}, {l + 1, btm - 1}, {r - 1, btm - 1}, {r - 1, t0 + 1}, {l + 1, t0 + 1}};
      // COLORREF keeps red in the low byte and ARGB keeps blue there, so the channels are put
      // together one by one.
      const ARGB argb = (ARGB(mix(startAlpha, endAlpha)) << 24) | (ARGB(red) << 16) | (ARGB(green) << 8) | ARGB(blue);
      GpBrush* fill = QyGdiCreateSolidBrush(argb);
      g->FillPolygonMode(fill, ring, 10, FillModeAlternate);
      QyGdiDeleteBrush(fill);
      continue;
    }
    const COLORREF color = RGB(red, green, blue);
    FillSolid(dc, l, t0, r, t0 + 1, color);
    // A ring one row high has the same top and bottom, and is painted once. The side strips below
    // start and end a row further in, as the corners belong to these two.
    if (btm - 1 > t0) FillSolid(dc, l, btm - 1, r, btm, color);
    FillSolid(dc, l, t0 + 1, l + 1, btm - 1, color);
    if (r - 1 > l) FillSolid(dc, r - 1, t0 + 1, r, btm - 1, color);
  }
  if (g && (b.GdiplusFlag & 2)) g->SetSmoothingMode(oldSmoothing);
}

bool GdiplusDrawing(const QyGdiGraphics* g) {
  // Either switch is enough, and a null context answers before the library is asked.
  return g != nullptr && (QyGdiLib::Instance()->LineDrawEnabled() || QyGdiLib::Instance()->PolygonFillEnabled());
}

// Lays the symbol cells row by row from (originX, originY) over width x height:
// through GDI+ at the cell's size in millimetres when a context is given and
// GDI+ drawing is on, else through GDI at the rounded positions.
void TileSymbol(QyGdiGraphics* g, HDC dc, const PntPat& cell, double originX, double originY, double right,
                double bottom, double cw, double ch, int dpi) {
  // Both loops test for the end after drawing, so a row or column starting beyond the edge is
  // drawn too: with origin 0, right 100 and cells 30 wide, cells start at 0, 30, 60, 90 and 120.
  // Callers must clip or draw into a bitmap, and cw and ch must be positive or the loops never
  // end.
  const bool plus = GdiplusDrawing(g);
  for (int i = 0;; ++i) {
    // Computed from the index rather than added up, so rounding does not build up along the tiles.
    const double y = originY + i * ch;
    for (int j = 0;; ++j) {
      const double x = originX + j * cw;
      if (plus) {
        DrawVectorSymbol(g, dc, &cell, x, y, cw * 25.4 / dpi, 0, nullptr, nullptr, dpi, ch * 25.4 / dpi, 0, 1.0);
      } else {
        DrawPntPat(nullptr, dc, &cell, RoundHalfAway(x), RoundHalfAway(y), 1.0, dpi, 0, 1.0, -1, 0);
      }
      if (x > right) break;
    }
    if (y > bottom) break;
  }
}

void FillSymbol(QyGdiGraphics* g, HDC dc, const PolBrush& b, const RECT& rc) {
  if (GetBrushKind(&b) != 2) return;
  // An alpha of 0 means opaque, like 255; both take the direct path below.
  const bool translucent = b.Alpha != 0 && b.Alpha != 255;
  const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
  double sizes[3];
  GetBrushPatternSize(&b, dpi, nullptr, nullptr, sizes);
  const double factor = b.Factor != 0 ? b.Factor : 1.0;
  const double cw = sizes[0] * factor;
  const double ch = sizes[1] * factor;
  // Also what guarantees that TileSymbol terminates.
  if (cw <= 0.1 || ch <= 0.1) return;
  // Borrows the brush's symbol block; nothing is copied or freed here.
  PntPat cell{};
  cell.Factor = b.Factor;
  cell.PatternSize = b.PatternSize;
  cell.PatternData = b.PatternData;
  if (!translucent) {
    HRGN clip = CreateRectRgn(rc.left, rc.top, rc.right - 1, rc.bottom - 1);
    SelectClipRgn(dc, clip);
    // SelectClipRgn works with a copy of the region, so the handle can go at once.
    DeleteObject(clip);
    const bool plus = GdiplusDrawing(g);
    // GDI+ keeps a clip of its own, so the edge is set there as well as on the device context.
    if (plus) g->SetClipRect(rc.left, rc.top, rc.right - 1 - rc.left, rc.bottom - 1 - rc.top, CombineModeReplace);
    TileSymbol(g, dc, cell, rc.left, rc.top, rc.right, rc.bottom, cw, ch, dpi);
    if (plus) g->ResetClip();
    // The context ends up without a clip region, even if it came with one; a caller that needs its
    // clip has to select it again.
    SelectClipRgn(dc, nullptr);
    return;
  }
  const int w = std::max(rc.right - rc.left + 1, 1);
  const int h = std::max(rc.bottom - rc.top + 1, 1);
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, w, h);
  HGDIOBJ old = SelectObject(memory, bitmap);
  PatBlt(memory, 0, 0, w, h, WHITENESS);
  QyGdiGraphics* over = g ? QyGdiLib::Instance()->CreateGraphics(memory) : nullptr;
  TileSymbol(over, memory, cell, 0, 0, w, h, cw, ch, dpi);
  // The GDI+ context on the bitmap must be gone before AlphaBlendDc takes that bitmap out of the
  // memory context.
  delete over;
  AlphaBlendDc(g, dc, rc.left, rc.top, w, h, memory, 0, 0, b.Alpha);
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(bitmap);
}

// The GDI+ fill of a rectangle: false when the style needs GDI or no brush could be made.
bool FillGdiplus(QyGdiGraphics* g, const PolBrush& b, const RECT& rc) {
  // Modes 4 and 5 hand the brush the closed outline of the rectangle; modes 2 and 3 hand it two
  // points on a diagonal through the centre; lower modes hand it none. Modes 3 and 5 add the
  // centre.
  if (!QyGdiFillStyleSupported(FillStyleOf(b))) return false;
  POINT points[5];
  int count = 0;
  POINT centre{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  if (b.Mode == 4 || b.Mode == 5) {
    const POINT outline[5] = {{rc.left, rc.top}, {rc.left, rc.bottom}, {rc.right, rc.bottom}, {rc.right, rc.top},
                              {rc.left, rc.top}};
    std::copy(outline, outline + 5, points);
    count = 5;
  } else if (b.Mode >= 2) {
    const double w2 = rc.right - rc.left + 1, h2 = rc.bottom - rc.top + 1;
    // Half the diagonal plus one, used on both axes. For the rectangle (0, 0, 29, 39) the sides
    // count as 30 and 40, so d is 26 and the points around (14, 19) are (-12, -7) and (40, 45).
    const double d = std::sqrt(w2 * w2 + h2 * h2) / 2 + 1;
    points[0] = {static_cast<int>(centre.x - d), static_cast<int>(centre.y - d)};
    points[1] = {static_cast<int>(centre.x + d), static_cast<int>(centre.y + d)};
    count = 2;
  }
  const bool withCentre = b.Mode == 3 || b.Mode == 5;
  GpBrush* brush = CreatePolBrushGdiplus(b, count ? points : nullptr, count, withCentre ? &centre : nullptr);
  if (!brush) return false;
  g->FillRectangle(brush, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
  QyGdiDeleteBrush(brush);
  return true;
}

}  // namespace

int ArcPenDeviceWidth(const ArcPen& pen, int dpi) {
  if (pen.Width <= 0) return 0;
  // The added 0.1 tips widths just under a half upwards: 0.38 mm at 96 DPI is 1.44 pixels and
  // becomes 2, not 1.
  return RoundHalfAway(pen.Width / 25.4 * Dpi(dpi) + 0.1);
}

int BuildUserDashes(const ArcPen& pen, int dpi, bool rounded, double* out) {
  const double f = ((pen.DashOptions & 1) && pen.Width <= 0) ? pen.Width : 1.0;
  const int bound = std::min<int>(pen.DashCount, kDashStyleCount);
  int i = 0;
  while (i < bound) {
    const double length = pen.DashStyle[i];
    double value = 0;
    if (length > 0) {
      value = length * f / 25.4 * Dpi(dpi);
      if (rounded) value = RoundHalfAway(value);
      // Rounding can turn a short dash into 0, which would lose it: 0.1 mm at 96 DPI is 0.38
      // pixels and comes out as 1.
      if (value <= 0) value = 1;
    }
    out[i] = value;
    const int pair = 2 * (i / 2);
    // A pair with no positive length ends the list. It is tested at its even entry, so {3, 1, 0,
    // 0} answers 2.
    const bool emptyPair = pen.DashStyle[pair] <= 0 && (pair + 1 >= kDashStyleCount || pen.DashStyle[pair + 1] <= 0);
    ++i;
    if (emptyPair) {
      --i;  // the walk stops at the entry of the empty pair
      break;
    }
  }
  // An unpaired last entry is dropped: three lengths answer 2.
  return i & ~1;
}

void BuildArcPenSpec(const ArcPen& pen, int dpi, ArcPenSpec* spec) {
  dpi = Dpi(dpi);
  *spec = ArcPenSpec{};
  const int w = ArcPenDeviceWidth(pen, dpi);
  DWORD style = pen.Style;
  bool madeGeometric = false;
  // CreatePen draws its dashed styles only at a width of 1, so a wider one is turned into a
  // geometric pen: PS_DASH at 2 pixels gains PS_GEOMETRIC. Solid and null pens stay cosmetic,
  // since CreatePen handles them at larger widths.
  if (w > 1 && !(style & PS_GEOMETRIC)) {
    style &= 0xF;
    if (style != PS_SOLID && style != PS_NULL) {
      style |= PS_GEOMETRIC;
      madeGeometric = true;
    }
  }
  spec->width = w;
  if (!(style & PS_GEOMETRIC)) {
    spec->style = style & 0xF;
    return;
  }
  spec->geometric = true;
  spec->brush.lbColor = pen.Color;
  spec->brush.lbStyle = BS_SOLID;
  // Only a record that was geometric itself uses its Pattern; a pen converted above keeps the
  // solid brush.
  if (!madeGeometric) {
    // A leading 40 is the size field of a BITMAPINFOHEADER. The spec then carries the address of
    // the pen's own DIB, so it must not outlive the pen's data.
    if (pen.Pattern == 1 && pen.PatternDib && orv_le::GetI32(pen.PatternDib) == 40) {
      spec->brush.lbStyle = kBrushStyleDibPatternPt;
      spec->brush.lbColor = DIB_RGB_COLORS;
      spec->brush.lbHatch = reinterpret_cast<std::uintptr_t>(pen.PatternDib);
    } else {
      PolBrush hatch{};
      hatch.Pattern = pen.Pattern >= 2 && pen.Pattern <= 7 ? static_cast<uint8_t>(pen.Pattern) : 0;
      hatch.Color = pen.Color;
      MakeLogBrush(&hatch, &spec->brush);
    }
  }
  if (pen.DashCount > 0 && (style & 0xF) == PS_USERSTYLE) {
    double dashes[kDashStyleCount];
    spec->dashCount = BuildUserDashes(pen, dpi, true, dashes);
    for (int i = 0; i < spec->dashCount; ++i) spec->dashes[i] = static_cast<DWORD>(dashes[i]);
  }
  // ExtCreatePen needs dash lengths for PS_USERSTYLE, so without them the style bits are cleared,
  // which makes the line solid.
  if ((style & 0xF) == PS_USERSTYLE && spec->dashCount == 0) style &= ~0xFu;  // solid
  spec->style = style;
  spec->width = std::max(w, 1);
}

HPEN CreateArcPen(const ArcPen* pen, int dpi) {
  if (!pen) return nullptr;
  ArcPenSpec spec;
  BuildArcPenSpec(*pen, dpi, &spec);
  // A width of 0 is passed on as it is; CreatePen then draws one pixel wide.
  if (!spec.geometric) return CreatePen(static_cast<int>(spec.style), spec.width, pen->Color);
  HBITMAP pattern = nullptr;
  if (spec.brush.lbStyle == kBrushStyleDibPatternPt) {
    // The pen strokes with the DIB's pixels, handed over as a bitmap.
    pattern = DibBitmap(reinterpret_cast<const uint8_t*>(spec.brush.lbHatch));
    if (!pattern) return nullptr;
    spec.brush.lbStyle = BS_PATTERN;
    spec.brush.lbHatch = reinterpret_cast<std::uintptr_t>(pattern);
  }
  HPEN made = ExtCreatePen(spec.style, static_cast<DWORD>(spec.width), &spec.brush,
                           static_cast<DWORD>(spec.dashCount), spec.dashCount ? spec.dashes : nullptr);
  if (pattern) DeleteObject(pattern);
  return made;
}

HBRUSH CreatePolBrush(const PolBrush* brush, int flags, double scale) {
  if (!brush) return nullptr;
  LOGBRUSH log{};
  MakeLogBrush(brush, &log);
  // Each flag acts only on its own brush styles, so both may be set: solids are dithered, hatches
  // and DIB patterns enlarged, and a scale of 2.5 gives k = 3.
  if ((flags & 1) && log.lbStyle == BS_SOLID) return DitherBrush(brush->Color);
  if ((flags & 2) && scale >= 2 && (log.lbStyle == BS_HATCHED || log.lbStyle == kBrushStyleDibPatternPt)) {
    const int k = RoundHalfAway(scale);
    if (k > 1) return ScaledPatternBrush(log, k);
  }
  return BrushFromLogBrush(log);
}

void FillWithPolBrush(QyGdiGraphics* graphics, HDC dc, const PolBrush* brush, const RECT& rc) {
  if (!dc || !brush) return;
  if (brush->Pattern == 9) {
    FillSymbol(graphics, dc, *brush, rc);
    return;
  }
  if (brush->Pattern == 63) {
    FillAurora(graphics, dc, *brush, rc);
    return;
  }
  // Where GDI+ refuses the style or makes no brush, the fill carries on with GDI.
  if (graphics && FillGdiplus(graphics, *brush, rc)) return;
  if (brush->Pattern == 8) return;  // hollow: nothing to paint
  HBRUSH fill = CreatePolBrush(brush, brush->Mode == 1 ? 1 : 0, 0);
  if (!fill) return;
  const int w = rc.right - rc.left;
  const int h = rc.bottom - rc.top;
  // Mode 1 paints the pattern over a ground of ColorTP in a bitmap and copies it with that colour
  // as the key. Pattern pixels that happen to equal ColorTP are therefore left out as well.
  if (brush->Mode == 1) {
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, std::max(w, 1), std::max(h, 1));
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    HBRUSH key = CreateSolidBrush(brush->ColorTP);
    HGDIOBJ oldBrush = SelectObject(memory, key);
    PatBlt(memory, 0, 0, w, h, PATCOPY);
    SelectObject(memory, fill);
    PatBlt(memory, 0, 0, w, h, PATCOPY);
    // Puts back the context's first brush, which frees both key and fill for deletion.
    SelectObject(memory, oldBrush);
    SelectObject(memory, oldBitmap);
    DeleteObject(key);
    DeleteDC(memory);
    QyDrawBitmapKeyedTiled(dc, bitmap, rc.left, rc.top, w, h, brush->ColorTP | 0x80000000u);
    DeleteObject(bitmap);
    SetBkMode(dc, oldMode);
  } else {
    HGDIOBJ old = SelectObject(dc, fill);
    PatBlt(dc, rc.left, rc.top, w, h, PATCOPY);
    SelectObject(dc, old);
  }
  DeleteObject(fill);
}

uint32_t GetPntPatLineColor(const PntPat* pattern, uint32_t c) {
  // From here on the block is read as a vector symbol; the kind check comes first because other
  // patterns may have no such block.
  if ((GetPntPatKind(pattern) & 3) != 2) return c;
  const uint8_t* block = pattern->PatternData;
  const uint64_t size = pattern->PatternSize;
  const int32_t parts = orv_le::GetI32(block + 44);
  uint64_t at = kVSymbolHeaderSize;
  for (int32_t i = 0; i < parts; ++i) {
    // Only a part's head is read and its points are skipped, so a point count reaching past the
    // block just ends the walk here. The offset is 64 bits wide so that a large count cannot wrap
    // it.
    if (at + kVSymbolPartHead > size) break;
    const int32_t kind = orv_le::GetI32(block + at);
    const int32_t points = orv_le::GetI32(block + at + 4);
    const uint8_t* style = block + at + 8;
    // Later parts overwrite earlier ones, and a part that fails its test leaves the colour found
    // so far.
    if ((kind & 0xF) == 1) {
      if ((orv_le::GetU32(style + 40) & 0xF) != 5) c = orv_le::GetU32(style + 48);
    } else if (style[48] != 8) {
      c = orv_le::GetU32(style + 40);
    }
    if (points < 0) break;
    at += kVSymbolPartHead + static_cast<uint64_t>(points) * kVSymbolPointSize;
  }
  return c;
}

int AlphaBlendDc(QyGdiGraphics* graphics, HDC target, int x, int y, int width, int height, HDC source, int sx, int sy,
                 int alpha) {
  if (graphics) {
    // The source's bitmap is taken out for the copy and put back after.
    HBITMAP placeholder = CreateCompatibleBitmap(source, 1, 1);
    // GDI+ must not be given a bitmap that is still selected into a device context.
    HGDIOBJ bitmap = SelectObject(source, placeholder);
    GpBitmap* image = QyGdiBitmapFromHBitmap(static_cast<HBITMAP>(bitmap), nullptr);
    const int drawn = image ? graphics->DrawImageAlphaKeyed(image, x, y, width, height, sx, sy, width, height,
                                                            static_cast<uint32_t>(std::clamp(alpha, 0, 255)), 0)
                            : 0;
    QyGdiDeleteBitmap(image);
    SelectObject(source, bitmap);
    DeleteObject(placeholder);
    // When GDI+ did not draw, the copy goes on through GDI, which needs the source's bitmap
    // selected again by now.
    if (drawn) return 1;
  }
  // The last 0 leaves per-pixel alpha out, so the clamped constant alone sets the opacity: 300
  // counts as 255.
  BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(std::clamp(alpha, 0, 255)), 0};
  return AlphaBlend(target, x, y, width, height, source, sx, sy, width, height, blend);
}
