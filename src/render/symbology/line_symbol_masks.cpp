// Masks under point and polygon symbols, painted in the mask colour before
// the symbol: the frame rectangle filled and widened (RCT) or stroked
// (LINE), every element of the symbol painted solid and widened (ORG), and
// the elements of the definition's mask parts (USR).
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "foundation/qy_color.h"
#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"
#include "graphics/qy_gdi_styles.h"
#include "render/symbology/line_symbol.h"
#include "render/symbology/line_symbol_target.h"
#include "render/symbology/symbol_records.h"

namespace {
// Bits of the mask mode. They are tested one by one, so they combine: 0x12 both fills the frame
// and strokes it.
constexpr uint32_t kMaskFrame = 0x2;
constexpr uint32_t kMaskOutline = 0x4;
constexpr uint32_t kMaskUser = 0x8;
constexpr uint32_t kMaskFrameLine = 0x10;
// A frame ring: its four corners and the first again.
constexpr int kFramePoints = 5;

bool SameXY(const _FPOINT& a, const _FPOINT& b) { return a.x == b.x && a.y == b.y; }

// One mask drawing on the renderer, with GDI pens and brushes or with GDI+
// ones made current in its context; fills go through its polygon builder,
// strokes through its polyline builder.
class MaskPainter {
 public:
  // Installs the mask's brush record, brush, line mode and a first pen on the paint target and
  // keeps what was there for the destructor. The target is handed the address of record_, so the
  // painter has to stay in place until its destructor has swapped the old record back.
  MaskPainter(CLineSymbol& lib, uint32_t colour, bool gdiPlus) : lib_(lib), colour_(colour), plus_(gdiPlus) {
    LineSymbolPaintTarget& t = *lib.paint;
    record_.Color = colour;
    int fill = 1;
    savedRecord_ = t.SwapPolygonBrush(&record_, &fill);
    savedFill_ = fill;
    if (plus_) {
      g_ = t.Graphics();
      brush_ = QyGdiCreateSolidBrush(QyColorToArgb(colour, 255));
      oldBrush_ = g_->SwapBrush(brush_);
      savedLines_ = t.SwapGdiplusLines(1);
    } else {
      dc_ = t.DeviceContext();
      brush_gdi_ = CreateSolidBrush(colour);
      oldBrushGdi_ = SelectObject(dc_, brush_gdi_);
      savedLines_ = t.SwapGdiplusLines(0);
    }
    SetPen(1);
  }
  // Undoes the constructor. The polyline builder is flushed first, while the mask pen and line
  // mode are still in force. Pens and brushes are swapped out before they are deleted, because GDI
  // does not delete an object that is still selected into a context.
  ~MaskPainter() {
    LineSymbolPaintTarget& t = *lib_.paint;
    t.FlushPolyline();
    t.SwapGdiplusLines(savedLines_);
    int fill = savedFill_;
    t.SwapPolygonBrush(savedRecord_, &fill);
    if (plus_) {
      g_->SwapPen(oldPen_);
      g_->SwapBrush(oldBrush_);
      if (pen_ != nullptr) QyGdiDeletePen(pen_);
      QyGdiDeleteBrush(brush_);
    } else {
      // The old pen is null when no pen could be created; the stock black pen is selected then.
      SelectObject(dc_, oldPen_gdi_ != nullptr ? oldPen_gdi_ : GetStockObject(BLACK_PEN));
      SelectObject(dc_, oldBrushGdi_);
      if (pen_gdi_ != nullptr) DeleteObject(pen_gdi_);
      DeleteObject(brush_gdi_);
    }
  }
  // A solid pen of the mask colour of that many device pixels (at least 1).
  void SetPen(int pixels) {
    pixels = std::max(1, pixels);
    if (plus_) {
      GpPen* next = QyGdiCreatePen(QyColorToArgb(colour_, 255), static_cast<float>(pixels), kSymPenGeometric);
      // On failure the pen selected before stays in use.
      if (next == nullptr) return;
      GpPen* previous = g_->SwapPen(next);
      // Only the first swap hands back the target's own pen, which the destructor must restore.
      // Later swaps hand back the painter's previous pen, which is deleted once the new one has
      // taken its place.
      if (pen_ == nullptr) oldPen_ = previous;
      if (pen_ != nullptr) QyGdiDeletePen(pen_);
      pen_ = next;
    } else {
      HPEN next = CreatePen(PS_SOLID, pixels, colour_);
      if (next == nullptr) return;
      HGDIOBJ previous = SelectObject(dc_, next);
      if (pen_gdi_ == nullptr) oldPen_gdi_ = previous;
      if (pen_gdi_ != nullptr) DeleteObject(pen_gdi_);
      pen_gdi_ = next;
    }
  }
  // Fills the points (plus the offset); the renderer's GDI fill outlines
  // them with the selected pen as well, the GDI+ fill does not.
  void FillRing(const _FPOINT* points, int n, const _FPOINT& o) {
    LineSymbolPaintTarget& t = *lib_.paint;
    // Stroke leaves the hollow brush selected, so a fill has to select the mask brush again.
    if (!plus_) SelectObject(dc_, brush_gdi_);
    lib_.CollectPolygonOnRenderer(points, n, o);
    if (plus_)
      t.FillPolygonBufferGdiplus();
    else
      t.FlushPolygon();
  }
  bool Plus() const { return plus_; }
  void Stroke(const _FPOINT* points, int n, const _FPOINT& o) {
    if (!plus_) SelectObject(dc_, GetStockObject(NULL_BRUSH));
    lib_.StrokeOnRenderer(points, n, o);
  }
  // The box is left, top, right, bottom. GDI+ wants a width and height instead, so (10, 20, 30,
  // 50) is passed on as (10, 20, 20, 30).
  void FillEllipse(const int* box) {
    if (plus_) {
      g_->FillEllipseCurrent(box[0], box[1], box[2] - box[0], box[3] - box[1]);
      return;
    }
    SelectObject(dc_, brush_gdi_);
    // Ellipse also draws an outline with the selected pen. The null pen keeps a wide mask pen from
    // enlarging the disc, whose box already includes the growth.
    HGDIOBJ pen = SelectObject(dc_, GetStockObject(NULL_PEN));
    Ellipse(dc_, box[0], box[1], box[2], box[3]);
    SelectObject(dc_, pen);
  }

 private:
  CLineSymbol& lib_;
  uint32_t colour_;
  bool plus_;
  PolBrush record_{};
  const PolBrush* savedRecord_ = nullptr;
  int savedFill_ = 0;
  int savedLines_ = 0;
  QyGdiGraphics* g_ = nullptr;
  GpPen* pen_ = nullptr;
  GpPen* oldPen_ = nullptr;
  GpBrush* brush_ = nullptr;
  GpBrush* oldBrush_ = nullptr;
  HDC dc_ = nullptr;
  HPEN pen_gdi_ = nullptr;
  HGDIOBJ oldPen_gdi_ = nullptr;
  HBRUSH brush_gdi_ = nullptr;
  HGDIOBJ oldBrushGdi_ = nullptr;
};

// Paints the frame mask on the renderer. The ring must hold five points, the last repeating the
// first. The fill and the line are independent, and the line is stroked on the ring itself, not on
// a widened one.
void FrameMask(CLineSymbol& lib, bool plus, uint32_t colour, const _FPOINT* ring, double width,
               const _FPOINT* offset, uint32_t bits, double lineWidth) {
  const _FPOINT o = offset != nullptr ? _FPOINT(offset->x, offset->y) : _FPOINT(0, 0);
  MaskPainter m(lib, colour, plus);
  // The wide pen reaches the width beyond the frame on every side.
  if (bits & kMaskFrame) {
    // A pen is centred on the edge, so half of it falls outside: a width of 3 device pixels needs
    // a pen of 6.
    m.SetPen(2 * lib.MmToDevice(width));
    m.FillRing(ring, 5, o);
    if (m.Plus()) m.Stroke(ring, 5, o);
  }
  if (bits & kMaskFrameLine) {
    // The line width is already in device pixels, unlike the mask width. A value of 0.4 rounds to
    // 0 and SetPen raises it to 1.
    m.SetPen(static_cast<int>(std::lround(lineWidth)));
    m.Stroke(ring, 5, o);
  }
}

// Repaints the symbol's normal elements, as they stand in the buffer, solid and enlarged by w on
// each side, so the symbol must be laid out before this runs. Elements whose box, moved by the
// offset, lies outside the clip are skipped.
void OutlineMask(CLineSymbol& lib, bool plus, uint32_t colour, double w, const _FPOINT* offset) {
  const _FPOINT o = offset != nullptr ? _FPOINT(offset->x, offset->y) : _FPOINT(0, 0);
  const SymElemList& list = *lib.buffer;
  auto outside = [&](const double* box) { return CLineSymbol::IsRectOutsideAt(box, lib.clip, &o); };
  MaskPainter m(lib, colour, plus);
  const int wide = lib.MmToDevice(2 * w);
  for (int i = 0; i < list.polygonElemCount; ++i) {
    const SymPolygonElem& e = list.polygonElems[static_cast<size_t>(i)];
    if (e.kind != kSymElemNormal || e.count <= 2 || outside(e.bbox)) continue;
    // A ring polygon is masked by its outer ring: the points up to the
    // first return to the first point.
    std::vector<_FPOINT> ring;
    for (int k = 0; k < e.count; ++k) {
      ring.push_back(e.points[static_cast<size_t>(k)]);
      // The size test keeps the first point from matching itself. Points A B C A D E F D give the
      // ring A B C A, so the hole D E F is covered too; without a return to A, all points are
      // used.
      if (ring.size() > 2 && SameXY(ring.back(), ring.front())) break;
    }
    m.SetPen(wide);
    m.FillRing(ring.data(), static_cast<int>(ring.size()), o);
    // On GDI+ this stroke is what widens the polygon, as the fill there stops at the ring.
    m.Stroke(ring.data(), static_cast<int>(ring.size()), o);
  }
  for (int i = 0; i < list.circleElemCount; ++i) {
    const SymCircleElem& e = list.circleElems[static_cast<size_t>(i)];
    if (e.kind != kSymElemNormal || outside(e.bbox)) continue;
    // The radii grow by half the outline's width plus the mask width: rx 2 with width 0.4 and w
    // 0.5 becomes 2.7. The result is a full disc, even when the element is only an outline.
    const double grow = (e.width > 0 ? e.width / 2 : 0) + w;
    for (int k = 0; k < e.count; ++k) {
      int box[4];
      lib.EllipseDeviceBox(_FPOINT(e.points[k].x + o.x, e.points[k].y + o.y), e.rx + grow, e.ry + grow, box);
      m.FillEllipse(box);
    }
  }
  for (int i = 0; i < list.lineElemCount; ++i) {
    const SymLineElem& e = list.lineElems[static_cast<size_t>(i)];
    if (e.kind != kSymElemNormal || e.count <= 1 || outside(e.bbox)) continue;
    const int px = lib.MmToDevice(2 * w + e.width);
    m.SetPen(px > 0 ? px : 1);
    m.Stroke(e.Points(), e.count, o);
    // A line that ends exactly where it starts encloses an area, which is masked as well.
    if (SameXY(e.points.front(), e.points[static_cast<size_t>(e.count - 1)])) m.FillRing(e.Points(), e.count, o);
  }
}
}  // namespace

// Takes the mask settings from the definition and lets the options replace them one by one; a
// negative option keeps the definition's value. The frame line's width comes from the options
// alone and is 0 without them. The result is 1 even when one of the masks could not be drawn, so a
// null ring, for instance, does not hold up the outline and user masks.
int CLineSymbol::DrawMasks(const LineSymbolDrawOptions* options, const _SYMDEF* def, const _FPOINT* ring,
                           const _FPOINT* offset) {
  if (def == nullptr) return 1;
  uint32_t bits = def->maskMode, colour = def->maskColor;
  double frame = def->maskWidth[0], outline = def->maskWidth[1], line = 0;
  if (options != nullptr) {
    if (options->maskMode >= 0) bits = static_cast<uint32_t>(options->maskMode);
    if (options->maskColor >= 0) colour = static_cast<uint32_t>(options->maskColor);
    if (options->frameMaskWidth >= 0) frame = options->frameMaskWidth;
    if (options->outlineMaskWidth >= 0) outline = options->outlineMaskWidth;
    line = options->frameLineWidth;
  }
  if (bits & (kMaskFrame | kMaskFrameLine)) DrawFrameMask(colour, ring, frame, offset, bits, line);
  if (bits & kMaskOutline) DrawOutlineMask(colour, outline, offset);
  if (bits & kMaskUser) DrawUserMask(colour, offset);
  return 1;
}

// Chooses the device context or the renderer by the library's mode; in other modes nothing is
// drawn and the result is 0.
int CLineSymbol::DrawFrameMask(uint32_t colour, const _FPOINT* ring, double width, const _FPOINT* offset,
                               uint32_t bits, double lineWidth) {
  if (ring == nullptr) return 0;
  if (mode == kLineSymbolOnDc) return DrawFrameMaskToDc(colour, ring, width, offset, bits, lineWidth);
  if (mode != kLineSymbolOnPaint) return 0;
  return DrawFrameMaskGdi(colour, ring, width, offset, bits, lineWidth);
}

// Widens the ring in symbol units and then maps it to the device, so the direct drawing needs no
// wide pen. The signs fit a ring that starts at the lowest x and y and goes on to the highest y:
// with width 1, (0, 0) becomes (-1, -1) and (0, 10) becomes (-1, 11). Another order of corners
// would distort the frame.
std::vector<POINT> CLineSymbol::FrameDevicePoints(const _FPOINT* ring, double width, const _FPOINT* offset) const {
  // Corners outward: the first and last by (-w, -w), then (-w, +w), (+w, +w), (+w, -w).
  static const int kSideX[kFramePoints] = {-1, -1, 1, 1, -1}, kSideY[kFramePoints] = {-1, 1, 1, -1, -1};
  const _FPOINT o = offset != nullptr ? _FPOINT(offset->x, offset->y) : _FPOINT(0, 0);
  std::vector<POINT> points(kFramePoints);
  for (int k = 0; k < kFramePoints; ++k) {
    _FPOINT p = ring[k];
    if (width != 0) p.x += kSideX[k] * width, p.y += kSideY[k] * width;
    points[static_cast<size_t>(k)] = SymbolToDevice(p, &o);
  }
  return points;
}

// Here both the fill and the frame line use the widened corners, while the renderer's version
// strokes the ring as given.
int CLineSymbol::DrawFrameMaskToDc(uint32_t colour, const _FPOINT* ring, double width, const _FPOINT* offset,
                                   uint32_t bits, double lineWidth) {
  if (dc == nullptr || ring == nullptr) return 0;
  if (UsesGdiPlus()) return DrawFrameMaskToDcGdiPlus(colour, ring, width, offset, bits, lineWidth);
  const std::vector<POINT> points = FrameDevicePoints(ring, width, offset);
  HPEN outline = CreatePen(PS_SOLID, 1, colour);
  HBRUSH brush = CreateSolidBrush(colour);
  HGDIOBJ oldPen = SelectObject(dc, outline);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  if (bits & kMaskFrame) Polygon(dc, points.data(), kFramePoints);
  if (bits & kMaskFrameLine) {
    HPEN line = CreatePen(PS_SOLID, std::max(1, static_cast<int>(std::lround(lineWidth))), colour);
    SelectObject(dc, line);
    Polyline(dc, points.data(), kFramePoints);
    // The first pen goes back in so that the line pen is no longer selected when it is deleted.
    SelectObject(dc, outline);
    DeleteObject(line);
  }
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(outline);
  DeleteObject(brush);
  return 1;
}

int CLineSymbol::DrawFrameMaskToDcGdiPlus(uint32_t colour, const _FPOINT* ring, double width, const _FPOINT* offset,
                                          uint32_t bits, double lineWidth) {
  if (dc == nullptr || ring == nullptr) return 0;
  QyGdiLib* lib = QyGdiLib::Instance();
  std::unique_ptr<QyGdiGraphics> g(lib != nullptr ? lib->CreateGraphics(dc) : nullptr);
  if (g == nullptr) return 0;
  const std::vector<POINT> points = FrameDevicePoints(ring, width, offset);
  GpBrush* brush = QyGdiCreateSolidBrush(QyColorToArgb(colour, 255));
  GpPen* pen = QyGdiCreatePen(QyColorToArgb(colour, 255), static_cast<float>(std::max(1.0, lineWidth)),
                              kSymPenGeometric);
  GpBrush* oldBrush = g->SwapBrush(brush);
  GpPen* oldPen = g->SwapPen(pen);
  if (bits & kMaskFrame) g->FillPolygonCurrent(points.data(), kFramePoints);
  if (bits & kMaskFrameLine) g->DrawLinesCurrent(points.data(), kFramePoints);
  // The old brush and pen are put back before the new ones are deleted, while the graphics object
  // still exists.
  g->SwapBrush(oldBrush);
  g->SwapPen(oldPen);
  if (brush != nullptr) QyGdiDeleteBrush(brush);
  if (pen != nullptr) QyGdiDeletePen(pen);
  return 1;
}

int CLineSymbol::DrawOutlineMask(uint32_t colour, double width, const _FPOINT* offset) {
  if (mode == kLineSymbolOnDc) return DrawOutlineMaskToDc(colour, width, offset);
  if (mode != kLineSymbolOnPaint) return 0;
  return DrawOutlineMaskGdi(colour, width, offset);
}

// Draws from the same buffer as the outline mask but asks for the elements of kind kSymElemMask,
// where OutlineMask takes the normal ones.
int CLineSymbol::DrawUserMask(uint32_t colour, const _FPOINT* offset) {
  if (mode == kLineSymbolOnDc) return FlushBufferToDc(kSymElemMask, static_cast<int>(colour), offset);
  if (mode != kLineSymbolOnPaint) return 0;
  return FlushBufferGdi(kSymElemMask, static_cast<int>(colour), offset);
}

int CLineSymbol::DrawFrameMaskGdi(uint32_t colour, const _FPOINT* ring, double width, const _FPOINT* offset,
                                  uint32_t bits, double lineWidth) {
  if (paint == nullptr) return 0;
  if (UsesGdiPlus()) return DrawFrameMaskGdiPlus(colour, ring, width, offset, bits, lineWidth);
  FrameMask(*this, false, colour, ring, width, offset, bits, lineWidth);
  return 1;
}

int CLineSymbol::DrawFrameMaskGdiPlus(uint32_t colour, const _FPOINT* ring, double width, const _FPOINT* offset,
                                      uint32_t bits, double lineWidth) {
  // MaskPainter uses the graphics object without a test, so a missing one has to be caught here.
  if (paint == nullptr || paint->Graphics() == nullptr) return 0;
  FrameMask(*this, true, colour, ring, width, offset, bits, lineWidth);
  return 1;
}

int CLineSymbol::DrawOutlineMaskGdi(uint32_t colour, double width, const _FPOINT* offset) {
  if (paint == nullptr) return 0;
  if (UsesGdiPlus()) return DrawOutlineMaskGdiPlus(colour, width, offset);
  OutlineMask(*this, false, colour, width, offset);
  return 1;
}

int CLineSymbol::DrawOutlineMaskGdiPlus(uint32_t colour, double width, const _FPOINT* offset) {
  if (paint == nullptr || paint->Graphics() == nullptr) return 0;
  OutlineMask(*this, true, colour, width, offset);
  return 1;
}
