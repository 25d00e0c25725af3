// Drawing the laid-out elements of a legend sample on the bound device
// context: points from symbol millimetres to device units, elements culled
// by the sample area, GDI pens and brushes made only when width, colour or
// end caps change, or one GDI+ pen or brush per element; and the outline
// mask under them, every element widened and filled in the mask colour.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "foundation/qy_color.h"
#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"
#include "graphics/qy_gdi_styles.h"
#include "platform/plat_clip_region.h"
#include "render/symbology/line_symbol.h"
#include "render/symbology/line_symbol_gdi_pass.h"

namespace {
using line_symbol_gdi::GdiPass;

// A geometric pen of at least one device unit.
HPEN MakeGeometricPen(uint32_t style, int width, COLORREF colour) {
  return line_symbol_gdi::MakeGeometricPen(style, std::max(width, 1), colour);
}

// The device points of an element (plus the offset).
std::vector<POINT> DevicePoints(const CLineSymbol& lib, const std::vector<_FPOINT>& points, int count,
                                const _FPOINT& o) {
  // A negative count gives an empty list; otherwise points must hold at least count entries.
  std::vector<POINT> out(static_cast<size_t>(std::max(count, 0)));
  for (int k = 0; k < count; ++k) out[static_cast<size_t>(k)] = lib.SymbolToDevice(points[static_cast<size_t>(k)], &o);
  return out;
}

// The device box of a circle about a centre, rounded.
RECT CircleBox(const CLineSymbol& lib, const _FPOINT& centre, double rxMm, double ryMm, const _FPOINT& o) {
  const POINT d = lib.SymbolToDevice(centre, &o);
  // The two radii are scaled separately, so a circle becomes an ellipse when the scales across and
  // down differ.
  const double r = lib.MmToDcUnits(rxMm), s = ryMm * lib.scaleY * lib.unitFactor;
  RECT box;
  // The edges are rounded one by one, not the radius. A centre at 100 with r = 2.5 gives 97.5 and
  // 102.5, which round away from zero to 98 and 103.
  box.left = std::lround(d.x - r), box.top = std::lround(d.y - s);
  box.right = std::lround(d.x + r), box.bottom = std::lround(d.y + s);
  return box;
}

// A filled circle whose box reaches beyond the device rectangle on every side.
bool CoversTarget(const CLineSymbol& lib, const RECT& b) {
  return b.left < lib.deviceRect[0] && b.top < lib.deviceRect[1] && b.right > lib.deviceRect[2] &&
         b.bottom > lib.deviceRect[3];
}

// One unit more on every side keeps the rectangle's own edge out of the visible area: a device
// rectangle of 0 to 100 becomes -1 to 101.
RECT TargetGrown(const CLineSymbol& lib) {
  RECT r;
  r.left = static_cast<long>(lib.deviceRect[0]) - 1, r.top = static_cast<long>(lib.deviceRect[1]) - 1;
  r.right = static_cast<long>(lib.deviceRect[2]) + 1, r.bottom = static_cast<long>(lib.deviceRect[3]) + 1;
  return r;
}

}  // namespace

// Draws polygons first, then circles, then lines, so lines end up on top whatever order the
// elements were laid out in. Only elements of the requested kind are drawn. Returns 0 only without
// a device context; a call that finds nothing to draw still returns 1.
int CLineSymbol::FlushBufferToDc(int kind, int colour, const _FPOINT* offset) {
  if (dc == nullptr) return 0;
  // If GDI+ can't be set up it returns 0 before drawing anything, and the plain GDI pass below
  // takes over.
  if (UsesGdiPlus() && FlushBufferToDcGdiPlus(kind, colour, offset)) return 1;
  const _FPOINT o = offset != nullptr ? _FPOINT(offset->x, offset->y) : _FPOINT(0, 0);
  const QyDRect area = SampleArea();
  auto outside = [&](const double* box) { return IsRectOutsideAt(box, area, &o); };
  // Carries the current pen and brush with their width, colours and style from element to element,
  // so new GDI objects are made only on a change.
  GdiPass g;
  g.dc = dc;
  g.fill = g.line = static_cast<COLORREF>(colour);
  // Polygons are outlined by the one-unit pen of the call's colour.
  HPEN outline = MakeGeometricPen(kSymPenGeometric, 1, g.line);
  g.brush = CreateSolidBrush(g.fill);
  // The caller's pen and brush are kept so that they can be selected again before the ones made
  // here are deleted.
  HGDIOBJ oldPen = SelectObject(dc, outline);
  HGDIOBJ oldBrush = SelectObject(dc, g.brush);

  for (int i = 0; i < buffer->polygonElemCount; ++i) {
    const SymPolygonElem& e = buffer->polygonElems[static_cast<size_t>(i)];
    // Fewer than three points enclose no area. The box test comes last, as it is the dearest of
    // the three.
    if (e.kind != kind || e.count <= 2 || outside(e.bbox)) continue;
    if (e.colorSet && e.colorValue != g.fill) {
      g.fill = e.colorValue;
      g.ReplaceBrush(CreateSolidBrush(g.fill));
    }
    SelectObject(dc, outline);
    SelectObject(dc, g.brush);
    const std::vector<POINT> d = DevicePoints(*this, e.points, e.count, o);
    Polygon(dc, d.data(), e.count);
  }

  g.pen = MakeGeometricPen(kSymPenGeometric, static_cast<int>(std::lround(MmToDcUnits(g.width))), g.line);
  for (int i = 0; i < buffer->circleElemCount; ++i) {
    const SymCircleElem& e = buffer->circleElems[static_cast<size_t>(i)];
    if (e.kind != kind || outside(e.bbox)) continue;
    // No positive width means a filled disc; written as a negation, this takes in negative widths
    // and values that are not numbers.
    const bool filled = !(e.width > 0);
    if (!filled) {
      bool changed = false;
      if (e.width != g.width) g.width = e.width, changed = true;
      if (e.colorSet && e.colorValue != g.line) g.line = e.colorValue, changed = true;
      if (changed) g.ReplacePen(MakeGeometricPen(kSymPenGeometric, static_cast<int>(std::lround(MmToDcUnits(g.width))), g.line));
      SelectObject(dc, g.pen);
      // The empty brush leaves the inside of an outlined circle as it was. For a filled one, the
      // empty pen below keeps the outline from adding to its size.
      SelectObject(dc, GetStockObject(NULL_BRUSH));
    } else {
      if (e.colorSet && e.colorValue != g.fill) {
        g.fill = e.colorValue;
        g.ReplaceBrush(CreateSolidBrush(g.fill));
      }
      SelectObject(dc, g.brush);
      SelectObject(dc, GetStockObject(NULL_PEN));
    }
    for (int k = 0; k < e.count; ++k) {
      const RECT b = CircleBox(*this, e.points[static_cast<size_t>(k)], e.rx, e.ry, o);
      // A disc larger than the whole target is replaced by a rectangle, which looks the same
      // inside it and avoids a huge ellipse. This holds for filled circles only, since an outline
      // that far out would not show at all.
      if (filled && CoversTarget(*this, b)) {
        const RECT t = TargetGrown(*this);
        Rectangle(dc, t.left, t.top, t.right, t.bottom);
      } else {
        // GDI leaves out the right and bottom coordinates of the box, so one is added to each: a
        // box of 98 to 103 is passed as 98 to 104.
        Ellipse(dc, b.left, b.top, b.right + 1, b.bottom + 1);
      }
    }
  }

  // The line pass starts from width 0, so its first line makes its pen.
  g.width = 0;
  for (int i = 0; i < buffer->lineElemCount; ++i) {
    const SymLineElem& e = buffer->lineElems[static_cast<size_t>(i)];
    if (e.kind != kind || e.count <= 1 || outside(e.bbox)) continue;
    const COLORREF lineColour = e.colorSet ? e.colorValue : g.line;
    // Only the end cap bits of the element's style count; its other style bits neither cause a new
    // pen nor reach it.
    const uint32_t caps = e.penStyle & kSymPenCapMask;
    if (e.width != g.width || lineColour != g.line || caps != (g.style & kSymPenCapMask)) {
      g.width = e.width;
      g.line = lineColour;
      g.style = caps | kSymPenGeometric;
      g.ReplacePen(MakeGeometricPen(g.style, static_cast<int>(std::lround(MmToDcUnits(g.width))), g.line));
    }
    SelectObject(dc, g.pen);
    const std::vector<POINT> d = DevicePoints(*this, e.points, e.count, o);
    // Comes up only when the caller asked for the mask kind, as other kinds were skipped above.
    // The points are then filled as an area in the call's colour and outlined with the line's pen.
    if (e.kind == kSymElemMask) {
      HBRUSH solid = CreateSolidBrush(static_cast<COLORREF>(colour));
      HGDIOBJ before = SelectObject(dc, solid);
      Polygon(dc, d.data(), e.count);
      // The temporary brush has to be out of the device context before it is deleted.
      SelectObject(dc, before);
      DeleteObject(solid);
    } else {
      SelectObject(dc, GetStockObject(NULL_BRUSH));
      Polyline(dc, d.data(), e.count);
    }
  }

  // The old objects go back first, because a GDI object must not be deleted while it is selected.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(outline);
  if (g.pen != nullptr) DeleteObject(g.pen);
  if (g.brush != nullptr) DeleteObject(g.brush);
  return 1;
}

// A GDI+ pen (width 0 or more) or solid brush in the element's override
// colour when it has one, else in the call's colour.
static void MakeElementPenOrBrush(int overrideSet, double width, uint32_t style, uint32_t overrideColour,
                           uint32_t callColour, GpPen** pen, GpBrush** brush) {
  // The override colour counts only if the flag is exactly 1, and the result is always opaque.
  const uint32_t argb = QyColorToArgb(overrideSet == 1 ? overrideColour : callColour, 255);
  // The sign of the width chooses the kind of object: zero or more makes a pen, negative a brush.
  // Pens are at least one unit wide, so 0.3 becomes 1.0.
  if (width >= 0) {
    if (pen != nullptr) *pen = QyGdiCreatePen(argb, std::max(1.0f, static_cast<float>(width)), style);
  } else if (brush != nullptr) {
    *brush = QyGdiCreateSolidBrush(argb);
  }
}

// Follows the same order and the same skipping rules as the GDI pass, but makes a pen or brush for
// each element. Each return of 0 comes before any drawing, which is what lets FlushBufferToDc
// start over with GDI.
int CLineSymbol::FlushBufferToDcGdiPlus(int kind, int colour, const _FPOINT* offset) {
  if (dc == nullptr) return 0;
  QyGdiLib* lib = QyGdiLib::Instance();
  QyGdiGraphics* g = lib != nullptr ? lib->CreateGraphics(dc) : nullptr;
  if (g == nullptr) return 0;
  const _FPOINT o = offset != nullptr ? _FPOINT(offset->x, offset->y) : _FPOINT(0, 0);
  const QyDRect area = SampleArea();
  auto outside = [&](const double* box) { return IsRectOutsideAt(box, area, &o); };
  const uint32_t call = static_cast<uint32_t>(colour);
  GpPen* pen = nullptr;
  GpBrush* brush = nullptr;
  // Swapping in null is how the graphics object's own pen and brush are fetched, to be put back at
  // the end.
  GpPen* oldPen = g->SwapPen(nullptr);
  GpBrush* oldBrush = g->SwapBrush(nullptr);
  auto usePen = [&](int set, uint32_t value, double widthMm, uint32_t style) {
    GpPen* next = nullptr;
    MakeElementPenOrBrush(set, MmToDcUnits(widthMm), style, value, call, &next, nullptr);
    // If no pen could be made, the previous one stays in use.
    if (next == nullptr) return;
    // The new pen goes in before the old one is deleted, so the graphics object is not left
    // holding a deleted pen. useBrush keeps the same order.
    g->SwapPen(next);
    if (pen != nullptr) QyGdiDeletePen(pen);
    pen = next;
  };
  auto useBrush = [&](int set, uint32_t value) {
    GpBrush* next = nullptr;
    // The width of -1 selects the brush branch of MakeElementPenOrBrush.
    MakeElementPenOrBrush(set, -1, 0, value, call, nullptr, &next);
    if (next == nullptr) return;
    g->SwapBrush(next);
    if (brush != nullptr) QyGdiDeleteBrush(brush);
    brush = next;
  };

  for (int i = 0; i < buffer->polygonElemCount; ++i) {
    const SymPolygonElem& e = buffer->polygonElems[static_cast<size_t>(i)];
    if (e.kind != kind || e.count <= 2 || outside(e.bbox)) continue;
    useBrush(e.colorSet, e.colorValue);
    const std::vector<POINT> d = DevicePoints(*this, e.points, e.count, o);
    g->FillPolygonCurrent(d.data(), e.count);
  }
  for (int i = 0; i < buffer->circleElemCount; ++i) {
    const SymCircleElem& e = buffer->circleElems[static_cast<size_t>(i)];
    if (e.kind != kind || outside(e.bbox)) continue;
    const bool filled = !(e.width > 0);
    if (filled) useBrush(e.colorSet, e.colorValue);
    else usePen(e.colorSet, e.colorValue, e.width, kSymPenGeometric);
    for (int k = 0; k < e.count; ++k) {
      const RECT b = CircleBox(*this, e.points[static_cast<size_t>(k)], e.rx, e.ry, o);
      if (filled && CoversTarget(*this, b)) {
        const RECT t = TargetGrown(*this);
        // This call takes a width and height, not corners. For a device rectangle of 0 to 100 the
        // grown one is -1 to 101, and the width of 101 - (-1) - 1 = 101 reaches from -1 to 100.
        g->FillRectangleCurrent(t.left, t.top, t.right - t.left - 1, t.bottom - t.top - 1);
      } else if (filled) {
        // Counts both edge units of the box: 98 to 103 gives a width of 6.
        g->FillEllipseCurrent(b.left, b.top, b.right - b.left + 1, b.bottom - b.top + 1);
      } else {
        g->DrawEllipseCurrent(b.left, b.top, b.right - b.left + 1, b.bottom - b.top + 1);
      }
    }
  }
  for (int i = 0; i < buffer->lineElemCount; ++i) {
    const SymLineElem& e = buffer->lineElems[static_cast<size_t>(i)];
    if (e.kind != kind || e.count <= 1 || outside(e.bbox)) continue;
    const std::vector<POINT> d = DevicePoints(*this, e.points, e.count, o);
    if (e.kind == kSymElemMask) {
      // With the override flag at 0 the mask area takes the call's colour, whatever colour the
      // element has.
      useBrush(0, 0);
      g->FillPolygonCurrent(d.data(), e.count);
    } else {
      usePen(e.colorSet, e.colorValue, e.width, kSymPenGeometric | (e.penStyle & kSymPenCapMask));
      g->DrawLinesCurrent(d.data(), e.count);
    }
  }
  // The original pen and brush return before the ones made here are deleted, and the graphics
  // object goes last because the swaps need it.
  g->SwapPen(oldPen);
  g->SwapBrush(oldBrush);
  if (pen != nullptr) QyGdiDeletePen(pen);
  if (brush != nullptr) QyGdiDeleteBrush(brush);
  delete g;
  return 1;
}

namespace {

// A solid pen of the colour, the length in device units rounded (at least 1).
HPEN MaskPen(double units, COLORREF colour) {
  return CreatePen(PS_SOLID, std::max(1, static_cast<int>(std::lround(units))), colour);
}

// Whether a line ends where it starts.
bool IsClosedLine(const SymLineElem& e) {
  // Compares the map points exactly and needs at least one point; both callers have already
  // skipped lines with fewer than two.
  const _FPOINT& first = e.points.front();
  const _FPOINT& last = e.points[static_cast<size_t>(e.count - 1)];
  return first.x == last.x && first.y == last.y;
}

}  // namespace

// Draws each normal element again, grown by width on every side, in the one mask colour. When GDI+
// is in use its result is returned as it is, with no second attempt through GDI.
int CLineSymbol::DrawOutlineMaskToDc(uint32_t colour, double width, const _FPOINT* offset) {
  if (dc == nullptr) return 0;
  if (UsesGdiPlus()) return DrawOutlineMaskToDcGdiPlus(colour, width, offset);
  const _FPOINT o = offset != nullptr ? _FPOINT(offset->x, offset->y) : _FPOINT(0, 0);
  const QyDRect area = SampleArea();
  auto outside = [&](const double* box) { return IsRectOutsideAt(box, area, &o); };
  // Clipped to the device rectangle for the call; the caller's clip comes back.
  HRGN saved = CreateRectRgn(0, 0, 0, 0);
  // The result is 1 only if the context had a clip region, which is then copied into saved. The
  // value is needed at the end to tell that case from having no clip at all.
  const int hadClip = GetClipRgn(dc, saved);
  // Narrows the present clip and does not replace it, so the caller's own limits still hold during
  // the call.
  IntersectClipRect(dc, static_cast<int>(deviceRect[0]), static_cast<int>(deviceRect[1]),
                    static_cast<int>(deviceRect[2]), static_cast<int>(deviceRect[3]));
  const COLORREF c = static_cast<COLORREF>(colour);
  HBRUSH brush = CreateSolidBrush(c);
  // A stroke lies half on each side of its path, so twice the width is needed to reach out by
  // width: 0.5 mm asks for a pen of 1 mm.
  HPEN wide = MaskPen(MmToDcUnits(2 * width), c);
  HGDIOBJ oldPen = SelectObject(dc, wide);
  HGDIOBJ oldBrush = SelectObject(dc, brush);

  for (int i = 0; i < buffer->polygonElemCount; ++i) {
    const SymPolygonElem& e = buffer->polygonElems[static_cast<size_t>(i)];
    if (e.kind != kSymElemNormal || e.count <= 2 || outside(e.bbox)) continue;
    const std::vector<POINT> d = DevicePoints(*this, e.points, e.count, o);
    // Each ring closed within the element is filled as it closes.
    std::vector<POINT> ring;
    // Points A B C A D E F D give two rings, each filled on its own, so a ring inside another is
    // covered and not left open as a hole. Closing is judged on device points, after rounding.
    for (int k = 0; k < e.count; ++k) {
      ring.push_back(d[static_cast<size_t>(k)]);
      // Asking for more than two points keeps a repeated first point from closing a ring at once.
      if (ring.size() > 2 && ring.back().x == ring.front().x && ring.back().y == ring.front().y) {
        SelectObject(dc, brush);
        Polygon(dc, ring.data(), static_cast<int>(ring.size()));
        ring.clear();
      }
    }
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    // The stroke with the wide pen is what grows the polygon beyond its filled rings.
    Polyline(dc, d.data(), e.count);
    SelectObject(dc, brush);
  }
  for (int i = 0; i < buffer->circleElemCount; ++i) {
    const SymCircleElem& e = buffer->circleElems[static_cast<size_t>(i)];
    if (e.kind != kSymElemNormal || outside(e.bbox)) continue;
    const bool filled = !(e.width > 0);
    // The radius of an outlined circle runs to the middle of its stroke, so half the stroke is
    // added as well: a stroke of 0.4 and a width of 0.5 give 0.2 + 0.5 = 0.7. A filled disc grows
    // by the width alone.
    const double grow = (filled ? 0 : e.width / 2) + width;
    // The grown disc alone, as on the renderer: no outline.
    SelectObject(dc, GetStockObject(NULL_PEN));
    SelectObject(dc, brush);
    for (int k = 0; k < e.count; ++k) {
      const RECT b = CircleBox(*this, e.points[static_cast<size_t>(k)], e.rx + grow, e.ry + grow, o);
      if (filled && CoversTarget(*this, b)) {
        const RECT t = TargetGrown(*this);
        Rectangle(dc, t.left, t.top, t.right, t.bottom);
      } else {
        Ellipse(dc, b.left, b.top, b.right + 1, b.bottom + 1);
      }
    }
  }
  // The circle pass leaves the empty pen selected. From here the wide pen is the one in place
  // between lines.
  SelectObject(dc, wide);
  for (int i = 0; i < buffer->lineElemCount; ++i) {
    const SymLineElem& e = buffer->lineElems[static_cast<size_t>(i)];
    if (e.kind != kSymElemNormal || e.count <= 1 || outside(e.bbox)) continue;
    // The line's own width is added to the margin on both sides: 2 * 0.5 + 0.4 = 1.4 mm for a line
    // of 0.4 mm.
    HPEN pen = MaskPen(MmToDcUnits(2 * width + e.width), c);
    SelectObject(dc, pen);
    const std::vector<POINT> d = DevicePoints(*this, e.points, e.count, o);
    // A closed line is masked with its inside, an open one only along its stroke.
    if (IsClosedLine(e)) {
      SelectObject(dc, brush);
      Polygon(dc, d.data(), e.count);
    } else {
      SelectObject(dc, GetStockObject(NULL_BRUSH));
      Polyline(dc, d.data(), e.count);
    }
    // Puts the shared pen back so that this line's pen is no longer selected when it is deleted.
    SelectObject(dc, wide);
    DeleteObject(pen);
  }
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(wide);
  DeleteObject(brush);
  // Selecting a null region removes clipping altogether, which is right only if there was none
  // before. The context gets its own copy of the region, so saved can be deleted afterwards.
  SelectClipRgn(dc, hadClip == 1 ? saved : nullptr);
  DeleteObject(saved);
  return 1;
}

// Covers the same elements with the same growth as the GDI version. The graphics object is held by
// a unique_ptr and is released on return, after the old pen and brush are back in it.
int CLineSymbol::DrawOutlineMaskToDcGdiPlus(uint32_t colour, double width, const _FPOINT* offset) {
  if (dc == nullptr) return 0;
  QyGdiLib* lib = QyGdiLib::Instance();
  std::unique_ptr<QyGdiGraphics> g(lib != nullptr ? lib->CreateGraphics(dc) : nullptr);
  if (g == nullptr) return 0;
  const _FPOINT o = offset != nullptr ? _FPOINT(offset->x, offset->y) : _FPOINT(0, 0);
  const QyDRect area = SampleArea();
  auto outside = [&](const double* box) { return IsRectOutsideAt(box, area, &o); };
  // Takes a width and height here, hence the differences, and intersects with the clip already in
  // force.
  g->SetClipRect(static_cast<int>(deviceRect[0]), static_cast<int>(deviceRect[1]),
                 static_cast<int>(deviceRect[2] - deviceRect[0]), static_cast<int>(deviceRect[3] - deviceRect[1]),
                 CombineModeIntersect);
  const uint32_t argb = QyColorToArgb(colour, 255);
  GpBrush* brush = QyGdiCreateSolidBrush(argb);
  auto makePen = [&](double units) {
    return QyGdiCreatePen(argb, static_cast<float>(std::max(1.0, units)), kSymPenGeometric);
  };
  GpPen* wide = makePen(MmToDcUnits(2 * width));
  GpPen* oldPen = g->SwapPen(wide);
  GpBrush* oldBrush = g->SwapBrush(brush);
  for (int i = 0; i < buffer->polygonElemCount; ++i) {
    const SymPolygonElem& e = buffer->polygonElems[static_cast<size_t>(i)];
    if (e.kind != kSymElemNormal || e.count <= 2 || outside(e.bbox)) continue;
    const std::vector<POINT> d = DevicePoints(*this, e.points, e.count, o);
    // The whole point list is filled in one call, not ring by ring, and the stroke then adds the
    // margin.
    g->FillPolygonCurrent(d.data(), e.count);
    g->DrawLinesCurrent(d.data(), e.count);
  }
  for (int i = 0; i < buffer->circleElemCount; ++i) {
    const SymCircleElem& e = buffer->circleElems[static_cast<size_t>(i)];
    if (e.kind != kSymElemNormal || outside(e.bbox)) continue;
    const bool filled = !(e.width > 0);
    const double grow = (filled ? 0 : e.width / 2) + width;
    for (int k = 0; k < e.count; ++k) {
      const RECT b = CircleBox(*this, e.points[static_cast<size_t>(k)], e.rx + grow, e.ry + grow, o);
      if (filled && CoversTarget(*this, b)) {
        const RECT t = TargetGrown(*this);
        g->FillRectangleCurrent(t.left, t.top, t.right - t.left, t.bottom - t.top);
      } else {
        // The grown disc is filled even where the element is only an outline, so its inside is
        // masked too.
        g->FillEllipseCurrent(b.left, b.top, b.right - b.left + 1, b.bottom - b.top + 1);
      }
    }
  }
  for (int i = 0; i < buffer->lineElemCount; ++i) {
    const SymLineElem& e = buffer->lineElems[static_cast<size_t>(i)];
    if (e.kind != kSymElemNormal || e.count <= 1 || outside(e.bbox)) continue;
    GpPen* pen = makePen(MmToDcUnits(2 * width + e.width));
    g->SwapPen(pen);
    const std::vector<POINT> d = DevicePoints(*this, e.points, e.count, o);
    g->DrawLinesCurrent(d.data(), e.count);
    // The stroke masks the line itself; the fill adds the inside of a closed one.
    if (IsClosedLine(e)) g->FillPolygonCurrent(d.data(), e.count);
    // The shared pen replaces this line's pen before that is deleted, so the graphics object goes
    // on holding a live pen.
    g->SwapPen(wide);
    if (pen != nullptr) QyGdiDeletePen(pen);
  }
  g->SwapPen(oldPen);
  g->SwapBrush(oldBrush);
  if (wide != nullptr) QyGdiDeletePen(wide);
  if (brush != nullptr) QyGdiDeleteBrush(brush);
  return 1;
}
