// OrvPaint::DrawArcs: the arc stages of the bound layer. The arc stage draws
// the lines (with the fills of double lines), the vertex marks, the arrows
// and the centre marks, one pass after the other; the attribute-symbol stage
// only prepares; the text stage hands the attribute labels on. This file
// holds the stage, its shared context and the two mark passes; the line pass
// is in paint_arc_lines.cpp.
#include "attrdb/orv_db.h"
#include "foundation/qy_color.h"
#include "geometry/qy_plane_geom.h"
#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"
#include "graphics/qy_gdi_styles.h"
#include "layers/orv_layer.h"
#include "platform/plat_gdiplus.h"
#include "render/paint/arc_pen_resolver.h"
#include "render/paint/arc_stage.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_stage_codes.h"
#include "render/symbology/gdi_pens.h"
#include "render/symbology/render_params.h"

namespace {

// Tested in an arc's Flag by both mark passes; a set bit makes them draw that arc's marks in the
// context's whiteOutColor.
constexpr uint32_t kWhiteOut = 0x10000000u;

// The coordinates lie flat in threes, so vertex i starts at 3 * i: vertex 2 is read from elements
// 6, 7 and 8. The index counts from 0 and is not checked here.
_FPOINT Vertex(const OrvArcRecord& a, int i) { return _FPOINT(a.AP[3 * i], a.AP[3 * i + 1], a.AP[3 * i + 2]); }

// Takes the colour of system brush 200 and falls back to plain white when there is no system
// palette or the palette has no such brush.
uint32_t WhiteOutColor(RenderParams* systemPalette) {
  const PolBrush* b = systemPalette != nullptr ? systemPalette->FindPolBrush(200, 1, nullptr) : nullptr;
  return b != nullptr ? b->Color : 0xFFFFFFu;
}

}  // namespace

// Gathers once what the passes of a stage share, so they agree on side, pens and white-out colour.
// The layer and its display must not be null, since both are dereferenced here; DrawArcs checks
// them first. Without layer services the palette stays null.
ArcStageContext::ArcStageContext(OrvPaint& p, OrvLayer* l, LayerDisp* d, int s)
    : paint(p),
      layer(l),
      disp(d),
      side(s),
      count(l->GetCount(kOrvKindArc, 1)),
      aaoptLine(s == 1 ? l->GetParamInt(u"@AAOPTkLine", 0) : 0),
      palette(p.layerServices != nullptr ? p.GetKindRenderParams(l, kOrvKindArc) : nullptr),
      table(l->GetKindDb(kOrvKindArc)),
      stack(kArcPenStackCapacity),
      resolveFlags(p.currentStageCode == paint_stage::kWideVectorGeometry ? 2 : 0),
      lib(QyGdiLib::Instance()),
      lineDrawEnabled(lib != nullptr && lib->LineDrawEnabled()),
      whiteOutColor(WhiteOutColor(p.systemPalette)) {
  // The system's default pen differs by side: 100 for side 0 and 113 for the other. It stays null
  // without a system palette.
  const ArcPen* sysDefault =
      p.systemPalette != nullptr ? p.systemPalette->FindArcPen(s == 0 ? 100 : 113, 1, nullptr) : nullptr;
  resolver.Init(palette, table, sysDefault, s, s == 1 && p.bkColor, d->NoMark);
  if (p.layerServices != nullptr) resolver.SetFieldRoles(p.GetFieldRenderFlags(l, kOrvKindArc));
}

// The checks run from cheap to dear, and the context is built last because its constructor reads
// layer parameters, tables and palettes. Each pass is gated by a caller's switch together with a
// shape flag of the layer display. After a pass a pending abort ends the whole stage, so later
// marks are not drawn over a half-drawn picture.
void OrvPaint::DrawArcs(const uint8_t* switches, int side, int stage) {
  OrvLayer* layer = currentLayer;
  if (layer == nullptr || switches == nullptr) return;
  if (layer->GetCount(kOrvKindArc, 1) < 1) return;
  layerDisp = layerDispAux != nullptr ? &layerDispAux->arc : nullptr;
  LayerDisp* disp = GetWvecLayerDisplay(layer, kOrvKindArc, side);
  if (disp == nullptr || !IsInScaleRange(disp->LDScale)) return;
  ArcStageContext context(*this, layer, disp, side);
  if (graphics != nullptr) graphics->SwapPen(nullptr);

  if (stage == paint_stage::kArcSymbols) return;

  if (stage == paint_stage::kArcs) {
    // The arc passes note their pens for the label walk of this paint,
    // when they resolve them as the walk does.
    if (context.resolveFlags == 0) {
      // Arcs are numbered from 1, so the notes get one entry more than there are arcs: 3 arcs give
      // indices 0 to 3, with 0 unused by the numbering. Assigning also wipes what an earlier layer
      // or side left behind.
      arcPenNotes.layer = layer;
      arcPenNotes.side = side;
      arcPenNotes.shown.assign(static_cast<size_t>(context.count) + 1, 0);
      context.penNotes = &arcPenNotes.shown;
    }
    if (switches[0] && disp->LDShape[0]) {
      if (!DrawArcLinesPass(context) || CheckAbort()) return;
    }
    if (switches[1] && disp->LDShape[1]) {
      DrawArcVertexMarksPass(context);
      if (CheckAbort()) return;
    }
    // The switch and shape flag are just the default here; the layer's own parameter, when set,
    // decides in their place.
    if (layer->GetParamInt(u"@DispArrow", switches[2] && disp->LDShape[2])) {
      DrawArcArrows(context, layer->GetParamInt(u"結合ノード側アーク矢印なし", 0),
                    layer->GetParamInt(u"デフォルトアーク矢印なし", 0));
      if (CheckAbort()) return;
    }
    // Centre marks share switch 0 with the lines, so turning the lines off takes these marks away
    // too, whatever shape flag 3 says.
    if (switches[0] && disp->LDShape[3]) {
      DrawArcCentreMarksPass(context);
      if (CheckAbort()) return;
    }
  }

  // Vertex texts come before the labels. When they report failure, the clip rectangle is cleared
  // before leaving, as DrawArcLabels is then skipped.
  if (stage == paint_stage::kArcTexts && switches[3]) {
    if (!DrawArcVertexTexts(context)) {
      if (drawStr != nullptr) drawStr->ClearClipRect();
      return;
    }
    DrawArcLabels(context, switches[0] && disp->LDShape[4]);
  }
}

namespace {

// The vertex-mark pens: the system's mark pen, its white-out copy and the
// contrast outline of outlined marks.
struct VertexMarkPens {
  // The struct owns all three pens and deletes them when the pass ends. GDI does not delete a pen
  // that is still selected, so the pass has to select a stock pen before this goes out of scope.
  HPEN normal = nullptr, white = nullptr, outline = nullptr;
  ~VertexMarkPens() {
    for (HPEN p : {normal, white, outline})
      if (p != nullptr) DeleteObject(p);
  }
};

// An outlined cross at P: four contrast crosses around it, then the cross
// itself in the normal pen.
void DrawOutlinedCross(HDC dc, const POINT& P, int t, const VertexMarkPens& pens) {
  // LineTo leaves out its end point, hence the extra pixel at each end: with t = 3 the falling
  // stroke covers offsets -3 to +3 and the rising one covers +3 to -3.
  auto cross = [&](int dx, int dy) {
    MoveToEx(dc, P.x + dx - t, P.y + dy - t, nullptr);
    ::LineTo(dc, P.x + t + dx + 1, P.y + t + dy + 1);
    MoveToEx(dc, P.x + dx - t, P.y + t + dy, nullptr);
    ::LineTo(dc, P.x + t + dx + 1, P.y + dy - t - 1);
  };
  // The outline goes first and the normal cross last, so the middle stays in the mark colour with
  // a one-pixel contrast edge. The normal pen is left selected, which the calling pass relies on
  // for its record of the current pen.
  if (pens.outline != nullptr) SelectObject(dc, pens.outline);
  cross(-1, 0);
  cross(1, 0);
  cross(0, -1);
  cross(0, 1);
  SelectObject(dc, pens.normal != nullptr ? pens.normal : GetStockObject(BLACK_PEN));
  cross(0, 0);
}

}  // namespace

// Plain crosses are queued as device segments and drawn in batches, while outlined ones go
// straight to the device context. The pass therefore tracks the selected pen and flushes the queue
// before changing it.
void DrawArcVertexMarksPass(ArcStageContext& c) {
  OrvPaint& p = c.paint;
  RenderParams* system = p.systemPalette;
  const ArcPen* markPen = system != nullptr ? system->FindArcPen(c.side == 0 ? 111 : 114, 1, nullptr) : nullptr;
  if (markPen == nullptr || !p.IsInScaleRange(markPen->ScaleDispControl)) return;
  VertexMarkPens pens;
  pens.normal = p.SelectArcPen(c.side == 0 ? 111 : 114);
  // The white-out and outline pens are copies of the mark pen with another colour, so they keep
  // its width and style. The same copy serves twice, which is why each pen is made right after its
  // colour is set.
  ArcPen copy = *markPen;
  copy.Color = c.whiteOutColor;
  pens.white = CreateArcPen(&copy, p.dpi);
  const ArcPen* contrastSource = system->FindArcPen(c.side == 0 ? 131 : 132, 1, nullptr);
  copy.Color = ContrastColor(contrastSource != nullptr ? contrastSource->Color : 0);
  pens.outline = CreateArcPen(&copy, p.dpi);
  // Half the mark size, turned from millimetres to pixels and rounded: 2 mm at 96 dpi gives 3.78 +
  // 0.5, cut to 4.
  const int t = static_cast<int>(p.sysEnv.vertexMetric / 2 / 25.4 * p.dpi + 0.5);
  const bool outlined = (p.sysEnv.vertexPattern & 1) != 0;
  p.ClearPolyline();
  p.ResetCurrentPoint();
  HPEN selected = pens.normal;
  for (int j = 1; j <= c.count; ++j) {
    // Breaks out instead of returning, so that the queued segments are still flushed and the stock
    // pen is selected below.
    if (c.AbortAt(j)) break;
    const OrvArcRecord* a = c.VisibleArc(j, false);
    if (a == nullptr) continue;
    const bool whiteOut = (a->Flag & kWhiteOut) != 0;
    HPEN want = whiteOut ? pens.white : pens.normal;
    if (want != selected) {
      // Queued segments take the pen that is selected when they are drawn, so they must go out
      // before the pen changes; otherwise crosses of the previous arc would appear in the new
      // colour.
      p.FlushPolyline();
      if (want != nullptr) SelectObject(p.dc, want);
      selected = want;
    }
    // Runs over the inner vertices alone, leaving out both end points: an arc of 5 points gets
    // marks at 1, 2 and 3, and an arc of 2 points gets none.
    for (int i = 1; i <= a->PointCount - 2; ++i) {
      const _FPOINT v = Vertex(*a, i);
      if (QyOutcodeXY(v.x, v.y, p.viewWindow) != 0) continue;
      POINT P{};
      p.MapToDevicePoint(v, P);
      // White-out arcs get the plain cross even when outlining is on, since a contrast outline
      // would make them visible again.
      if (!outlined || whiteOut) {
        p.AddDeviceSegment(P.x - t, P.y - t, P.x + t + 1, P.y + t + 1);
        p.AddDeviceSegment(P.x - t, P.y + t, P.x + t + 1, P.y - t - 1);
        continue;
      }
      DrawOutlinedCross(p.dc, P, t, pens);
      selected = pens.normal;
    }
  }
  // The flush needs the mark pen still selected, and the stock pen must replace it before the pens
  // are deleted at the end of the scope.
  p.FlushPolyline();
  SelectObject(p.dc, GetStockObject(BLACK_PEN));
}

namespace {

// The centre-mark brushes: GDI brushes always, GDI+ ones when the discs go
// through GDI+; the white-out pair for arcs drawn in the background colour.
struct CentreMarkBrushes {
  CentreMarkBrushes(QyGdiGraphics* g, bool gdiplus, uint32_t colour, uint32_t whiteOutColor)
      : graphics(g), useGdiplus(gdiplus) {
    // The top byte is masked off because GDI reads it as a colour type, not as part of the colour.
    // The GDI+ brushes get full opacity instead.
    normal = CreateSolidBrush(colour & 0xFFFFFFu);
    white = CreateSolidBrush(whiteOutColor & 0xFFFFFFu);
    if (useGdiplus) {
      gpNormal = QyGdiCreateSolidBrush(QyColorToArgb(colour & 0xFFFFFFu, 255));
      gpWhite = QyGdiCreateSolidBrush(QyColorToArgb(whiteOutColor & 0xFFFFFFu, 255));
    }
  }
  // Takes the brushes out of the contexts and deletes them.
  void Release(HDC dc) {
    if (useGdiplus) {
      graphics->SwapBrush(nullptr);
      QyGdiDeleteBrush(gpNormal);
      QyGdiDeleteBrush(gpWhite);
      graphics->Flush();
    }
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    DeleteObject(normal);
    DeleteObject(white);
  }
  void Select(HDC dc, int whiteOut) {
    if (useGdiplus) {
      graphics->SwapBrush(whiteOut ? gpWhite : gpNormal);
    } else {
      SelectObject(dc, whiteOut ? white : normal);
    }
  }
  void Disc(HDC dc, const POINT& P, int r) {
    if (useGdiplus) {
      graphics->FillEllipseCurrent(P.x - r, P.y - r, 2 * r, 2 * r);
    } else {
      // Ellipse excludes the right and bottom edges, so the extra pixel centres the disc on P: r =
      // 3 spans P.x - 3 to P.x + 3.
      Ellipse(dc, P.x - r, P.y - r, P.x + r + 1, P.y + r + 1);
    }
  }
  QyGdiGraphics* graphics;
  bool useGdiplus;
  HBRUSH normal = nullptr, white = nullptr;
  GpBrush* gpNormal = nullptr;
  GpBrush* gpWhite = nullptr;
};

}  // namespace

void DrawArcCentreMarksPass(ArcStageContext& c) {
  OrvPaint& p = c.paint;
  RenderParams* system = p.systemPalette;
  const ArcPen* markPen = system != nullptr ? system->FindArcPen(c.side == 0 ? 112 : 115, 1, nullptr) : nullptr;
  if (markPen == nullptr || !p.IsInScaleRange(markPen->ScaleDispControl) || p.layerServices == nullptr) return;
  // The layer may override the colour and the size; the mark pen and the system's arrow size are
  // the defaults. The size is a diameter in millimetres.
  const uint32_t colour = c.layer->GetParamColor(u"@ArcCenterColor", markPen->Color);
  const double diameter = c.layer->GetParamDouble(u"@ArcCenterSize", p.sysEnv.arrowMetric);
  const int r = static_cast<int>(diameter / 2 / 25.4 * p.dpi + 0.5);
  SelectObject(p.dc, GetStockObject(NULL_PEN));
  // GDI+ discs when the layer's lines are drawn through GDI (the opposite sense to the lines).
  const bool useGdiplus = p.graphics != nullptr && c.disp->NoGdiplus && c.lineDrawEnabled;
  CentreMarkBrushes brushes(p.graphics, useGdiplus, colour, c.whiteOutColor);
  SelectObject(p.dc, brushes.normal);
  if (useGdiplus) p.graphics->SwapBrush(brushes.gpNormal);
  // Zero stands for the normal brush, which was selected just above. Brushes are swapped when the
  // kind changes, not for every arc.
  int lastKind = 0;
  for (int j = 1; j <= c.count; ++j) {
    if (c.AbortAt(j)) break;
    const OrvArcRecord* a = c.VisibleArc(j, false);
    if (a == nullptr) continue;
    // The pens are resolved only to learn whether the arc's line is shown at this scale. The count
    // is tested first, because the first stack entry is meaningful only when at least one pen was
    // found.
    if (c.ResolvePens(j, a) < 1 || !p.IsInScaleRange(c.stack.At(0)->ScaleDispControl)) continue;
    _FPOINT lp;
    if (!p.layerServices->GetArcLabelPoint(j, &lp) || QyOutcodePoint(lp, p.viewWindow) != 0) continue;
    const int kind = (a->Flag & kWhiteOut) ? 1 : 0;
    if (kind != lastKind) {
      brushes.Select(p.dc, kind);
      lastKind = kind;
    }
    POINT P{};
    p.MapToDevicePoint(lp, P);
    brushes.Disc(p.dc, P, r);
  }
  brushes.Release(p.dc);
}
