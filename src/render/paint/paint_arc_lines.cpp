// Pass 1 of the arc stage: every visible arc with each of its resolved pens
// (or, in the layer's duplicate-draw mode, pen level by pen level over all
// arcs), then the fills between the sides of double lines. One pen draws in
// one of these ways, tried in order: a vector-symbol line, an aurora line, a
// user dash line, a double line, a one-sided offset line, the reversed inner
// polyline of "@AAOPTkLine", a GDI polyline, a GDI+ polyline.
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "foundation/qy_char16.h"
#include "foundation/qy_color.h"
#include "foundation/qy_tidy_round.h"
#include "geometry/qy_plane_geom.h"
#include "graphics/dib_blit.h"
#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"
#include "graphics/qy_gdi_styles.h"
#include "layers/orv_layer.h"
#include "platform/plat_gdiplus.h"
#include "render/paint/arc_stage.h"
#include "render/paint/orv_paint.h"
#include "render/symbology/arc_pen_aurora.h"
#include "render/symbology/arc_pen_lines.h"
#include "render/symbology/gdi_pens.h"
#include "render/symbology/line_symbol.h"
#include "render/symbology/symbol_gdi_styles.h"

namespace {

constexpr uint32_t kSelectedBits = 0x1u | 0x20000u;
constexpr uint32_t kWhiteOut = 0x10000000u;
// Pens put aside for reuse at most.
constexpr size_t kSparePens = 8;

_FPOINT Vertex(const OrvArcRecord& a, int i) { return _FPOINT(a.AP[3 * i], a.AP[3 * i + 1], a.AP[3 * i + 2]); }

// Restores the GDI+ smoothing mode a pen switched off.
struct SmoothingGuard {
  QyGdiGraphics* g;
  int mode;
  ~SmoothingGuard() {
    if (g != nullptr && mode >= 0) g->SetSmoothingMode(mode);
  }
};

class ArcLinePass {
 public:
  explicit ArcLinePass(ArcStageContext& context);
  // 0 when aborted.
  int Run();

 private:
  // 1 when the layer's lines go through GDI: its NoGdiplus, or a GDI+ line
  // scale limit the view's scale lies beyond.
  int DrawsThroughGdi() const;
  // Walks the arcs (once, or once per pen level); 0 when aborted.
  int DrawAllArcs();
  // A selected arc's label point into the selection mark list.
  void NoteSelectedArc(int j, const OrvArcRecord& a);
  // pen is the arc's own resolved pen, scaled to the view and recoloured in
  // place (the stack is resolved afresh for every arc).
  void DrawPen(int j, const OrvArcRecord& a, ArcPen& pen, int penCount);
  // The pen's line symbol (a selected arc's from its pens when not
  // selected); true when the symbol was drawn or its colour is filtered out.
  bool DrawLineSymbol(int j, const OrvArcRecord& a, ArcPen& pen);
  // Widths and dash lengths of a pen scaled from the layer's scale to the view's.
  void ScaleToView(ArcPen& pen) const;
  // The ways one pen draws; each answers true when it drew the arc.
  bool DrawSymbolLine(const OrvArcRecord& a, const ArcPen& pen);
  bool DrawAuroraLine(const OrvArcRecord& a, const ArcPen& pen);
  bool DrawDashedLine(const OrvArcRecord& a, const ArcPen& pen);
  bool DrawDoubleLine(int j, const OrvArcRecord& a, const ArcPen& pen, bool gdiPath);
  bool DrawOffsetLine(const OrvArcRecord& a, const ArcPen& pen, bool gdiPath);
  void DrawReversedInnerLine(const OrvArcRecord& a, const ArcPen& pen);
  void DrawGdiLine(const OrvArcRecord& a, const ArcPen& pen, int penCount);
  void DrawGdiplusLine(const OrvArcRecord& a, const ArcPen& pen);
  // The fills between the sides of double lines, one pen per width and colour.
  void DrawDoubleLineFills();
  // Deletes the pass's pens and takes them out of the contexts.
  void ReleasePens();

  // Selects a GDI pen that draws like `pen` (reusing a pen put aside).
  void Realise(const ArcPen& pen);
  void LayVertices(const OrvArcRecord& a);
  void MapVertices(const OrvArcRecord& a);

  ArcStageContext& c;
  OrvPaint& p;
  int noGdiplus = 0;  // the lines go through GDI
  int dupMode = 0;    // "@ArcDupDrawMode"
  HPEN defaultPen = nullptr;
  ArcPenLook current{};  // what the selected pens draw like, when currentValid
  bool currentValid = true;
  HPEN realised = nullptr;
  // Pens put aside when another was realised, taken up again when an arc of
  // the same look comes: classes alternate from arc to arc.
  std::vector<std::pair<ArcPenLook, HPEN>> spare;
  ArcPenLook realisedFrom{};  // what `realised` was made from, when realisedKnown
  bool realisedKnown = false;
  // Double-line fills: (half width odd, colour with alpha) to arc numbers.
  std::multimap<uint64_t, int> fills;
};

ArcLinePass::ArcLinePass(ArcStageContext& context) : c(context), p(context.paint) {}

int ArcLinePass::DrawsThroughGdi() const {
  if (c.disp->NoGdiplus != 0) return c.disp->NoGdiplus;
  double limit = 0;
  int limitOn = c.lib != nullptr ? c.lib->LineDrawScaleFactor(&limit) : 0;
  std::u16string option = c.layer->GetParam(u"GDIPLineDrawScaleLimit", p.projectLineDrawScaleLimit.c_str());
  if (!option.empty()) {
    limit = qy_text::ToDouble(option.c_str());
    limitOn = limit > 0;
  }
  return limitOn && limit > 0 && limit < p.scaleLower ? 1 : 0;
}

int ArcLinePass::Run() {
  p.ResyncPreviewDc();
  defaultPen = p.SelectArcPen(c.side == 0 ? 100 : 113);
  current = ArcPenLookOf(c.resolver.defaultPen);
  p.ClearPolyline();
  p.ResetCurrentPoint();
  SetBkMode(p.dc, TRANSPARENT);
  noGdiplus = DrawsThroughGdi();
  dupMode = c.layer->GetParamInt(u"@ArcDupDrawMode", 0);
  const int completed = DrawAllArcs();
  p.FlushPolyline();
  ReleasePens();
  DrawDoubleLineFills();
  return completed;
}

int ArcLinePass::DrawAllArcs() {
  int passes = 1;
  for (int level = 0; level < passes; ++level) {
    for (int j = 1; j <= c.count; ++j) {
      if (c.AbortAt(j)) return 0;
      const OrvArcRecord* a = c.VisibleArc(j, true);
      if (a == nullptr) continue;
      const int k = c.ResolvePens(j, a);
      if (k < 1 || !p.IsInScaleRange(c.stack.At(0)->ScaleDispControl)) continue;
      if (dupMode == 1 && k > passes) passes = k;
      if (level == 0) NoteSelectedArc(j, *a);
      if (dupMode == 1) {
        if (k < level + 1) continue;
        DrawPen(j, *a, *c.stack.At(level), k);
      } else {
        for (int i = 0; i < k; ++i) DrawPen(j, *a, *c.stack.At(i), k);
      }
    }
  }
  return 1;
}

void ArcLinePass::NoteSelectedArc(int j, const OrvArcRecord& a) {
  if (!(p.selectionMarks & 1) || !(a.Flag & kSelectedBits) || p.layerServices == nullptr) return;
  _FPOINT lp;
  POINT d{};
  if (p.layerServices->GetArcLabelPoint(j, &lp) && QyOutcodePoint(lp, p.viewWindow) == 0 && p.MapToDevicePoint(lp, d))
    p.pointLists[2].push_back(d);
}

void ArcLinePass::ScaleToView(ArcPen& pen) const {
  if (c.disp->SizeFix || !(p.scaleDenominator > 0)) return;
  const double r = p.layerScaleDenominator / p.scaleDenominator;
  pen.Width = static_cast<float>(pen.Width * r);
  pen.LineSpacing = static_cast<float>(pen.LineSpacing * r);
  if (pen.DashCount > 0)
    for (float& d : pen.DashStyle)
      if (d > 0) d = static_cast<float>(d * r);
}

void ArcLinePass::DrawPen(int j, const OrvArcRecord& a, ArcPen& pen, int penCount) {
  const bool whiteOut = (a.Flag & kWhiteOut) != 0;
  if (p.FilterColor(pen.Color) || p.FilterPenWidth(pen.Width) || p.FilterLineStyle(pen.Style)) return;
  ScaleToView(pen);
  const bool gdiPath = noGdiplus || p.graphics == nullptr || !c.lineDrawEnabled || whiteOut;
  int savedSmoothing = -1;
  if (p.graphics != nullptr && ((c.lib != nullptr && c.lib->GetParam(10) != 0) || (pen.GdiplusFlag & 2))) {
    savedSmoothing = p.graphics->GetSmoothingMode();
    p.graphics->SetSmoothingMode(SmoothingModeNone);
  }
  SmoothingGuard restore{p.graphics, savedSmoothing};
  if (!whiteOut && (DrawSymbolLine(a, pen) || DrawAuroraLine(a, pen) || DrawDashedLine(a, pen))) return;
  if (c.disp->LDAttrib[3] && pen.Line2D > 0 && DrawLineSymbol(j, a, pen)) return;
  if (!whiteOut && (DrawDoubleLine(j, a, pen, gdiPath) || DrawOffsetLine(a, pen, gdiPath))) return;
  if (c.aaoptLine == 1) {
    DrawReversedInnerLine(a, pen);
  } else if (gdiPath) {
    DrawGdiLine(a, pen, penCount);
  } else {
    DrawGdiplusLine(a, pen);
  }
}

bool ArcLinePass::DrawLineSymbol(int j, const OrvArcRecord& a, ArcPen& pen) {
  // A selected arc draws the symbol of the pen it has when not selected, in
  // the colour of the selection pen.
  if (c.side == 0 && c.resolver.noMark == 0 && (a.Flag & kSelectedBits)) {
    OrvArcRecord plain = a;
    plain.Flag &= ~kSelectedBits;
    _ArcPenStack unselected(kArcPenStackCapacity);
    c.resolver.arcNumber = j;
    c.resolver.arc = &plain;
    const int k = p.ResolveArcPens(unselected.Data(), c.resolver, c.resolveFlags);
    c.resolver.arc = &a;
    CLineSymbol* library = p.BindLineSymbols();
    if (k >= 1 && library != nullptr && library->IsSymbolPen(static_cast<uint32_t>(unselected.At(0)->Line2D)) == 1) {
      uint32_t colour = p.GetClassColor(pen.Line2D, pen.Color);
      if (p.FilterColor(colour)) return true;
      if (p.DrawArcLineSymbol(static_cast<uint32_t>(unselected.At(0)->Line2D), a, colour)) {
        currentValid = false;
        return true;
      }
      return false;
    }
  }
  // A pen whose code names a line symbol draws the arc through the
  // line-symbol library; the pen's own line stands in when it cannot.
  const uint32_t colour = p.GetClassColor(pen.Line2D, pen.Color);
  if (p.DrawArcLineSymbol(static_cast<uint32_t>(pen.Line2D), a, colour)) {
    currentValid = false;
    return true;
  }
  pen.Color = colour;
  return false;
}

bool ArcLinePass::DrawSymbolLine(const OrvArcRecord& a, const ArcPen& pen) {
  if (!IsVectorLinePen(&pen)) return false;
  const double f = pen.Factor > 0 ? pen.Factor : 1;
  double rect[4];
  std::memcpy(rect, pen.VSymbol + 8, sizeof rect);
  const double symH = rect[3] - rect[1], symL = rect[2] - rect[0];
  double sx = f, sy = f;
  if (!c.disp->SizeFix && p.scaleDenominator > 0) {
    const double r = p.layerScaleDenominator / p.scaleDenominator;
    sx = f * r;
    sy = pen.WidthCtrl && symH != 0 ? pen.Width / symH : f * r;
  } else if (pen.WidthCtrl && symH != 0) {
    sy = pen.Width / symH;
  }
  const int h = static_cast<int>(symH * sy * p.dpi / 25.4), l = static_cast<int>(symL * sx * p.dpi / 25.4);
  if (h < 3 || l < 3) return false;
  p.FlushPolyline();
  p.symbolRecord = pen.VSymbol;
  p.symbolScaleX = sx;
  p.symbolScaleY = sy;
  p.symbolFlags = pen.VpatFlags;
  p.symbolLineOn = 1;
  // The symbols of arcs just outside the view still reach into it.
  const QyDRect saved = p.viewWindow;
  const double m = (h + l + 2) * p.mapUnitsPerPixel;
  p.viewWindow = QyDRect(saved.x1 - m, saved.y1 - m, saved.x2 + m, saved.y2 + m);
  p.ResetCurrentPoint();
  p.gdiplusLinesOn = (p.graphics != nullptr && noGdiplus == 0 && c.lineDrawEnabled) ? 1 : 0;
  LayVertices(a);
  p.FlushPolyline();
  p.gdiplusLinesOn = 0;
  p.symbolLineOn = 0;
  p.viewWindow = saved;
  return true;
}

bool ArcLinePass::DrawAuroraLine(const OrvArcRecord& a, const ArcPen& pen) {
  if (static_cast<int>(pen.Style & 0xF) != 6) return false;
  p.FlushPolyline();
  MapVertices(a);
  int w = QyRoundToLong(pen.Width / 25.4 * p.dpi);
  if (w == 0) w = 1;
  DrawAuroraArcPen(noGdiplus ? nullptr : p.graphics, p.dc, &pen, p.arcWorkVector.data(), a.PointCount, w);
  SelectObject(p.dc, realised != nullptr ? realised : (defaultPen != nullptr ? defaultPen : GetStockObject(BLACK_PEN)));
  return true;
}

bool ArcLinePass::DrawDashedLine(const OrvArcRecord& a, const ArcPen& pen) {
  if (static_cast<int>(pen.Style & 0xF) != 7 || !(pen.DashOptions & 2)) return false;
  p.FlushPolyline();
  MapVertices(a);
  DrawUserDashLine(noGdiplus ? nullptr : p.graphics, p.dc, &pen, p.arcWorkVector.data(), a.PointCount, p.dpi);
  return true;
}

bool ArcLinePass::DrawDoubleLine(int j, const OrvArcRecord& a, const ArcPen& pen, bool gdiPath) {
  const int doubleSides = (pen.DoubleLineMode >> 2) & 3;
  if (doubleSides == 0) return false;
  p.FlushPolyline();
  MapVertices(a);
  const int s = QyRoundToLong(pen.LineSpacing / 25.4 * p.dpi) / 2;
  int D = s, H = s;
  if (s > 0) {
    const int w = QyRoundToLong(pen.Width / 25.4 * p.dpi) / 2;
    if (w < 1) {
      H = s - 1;
    } else {
      D = s + w;
    }
  }
  if (gdiPath) {
    HPEN gdiPen = CreateArcPen(&pen, p.dpi);
    if (gdiPen != nullptr) {
      HGDIOBJ old = SelectObject(p.dc, gdiPen);
      QyDrawOffsetPolylines(p.dc, p.arcWorkVector.data(), a.PointCount, D, doubleSides);
      SelectObject(p.dc, old);
      DeleteObject(gdiPen);
    }
  } else if (GpPen* gp = CreateArcPenGdiplus(pen, p.dpi, 1)) {
    p.graphics->DrawOffsetLines(gp, p.arcWorkVector.data(), a.PointCount, D, doubleSides);
    QyGdiDeletePen(gp);
  }
  if (D > 0 && H > 0 && pen.Alpha2 != 0) {
    const uint32_t odd = static_cast<uint32_t>(((H - 1) / 2) * 2 + 1);
    const uint64_t key = (static_cast<uint64_t>(odd) << 32) |
                         ((pen.Color2 & 0xFFFFFFu) | (static_cast<uint32_t>(pen.Alpha2) << 24));
    fills.emplace(key, j);
  }
  return true;
}

bool ArcLinePass::DrawOffsetLine(const OrvArcRecord& a, const ArcPen& pen, bool gdiPath) {
  const int offsetBits = pen.DoubleLineMode & 3;
  if (offsetBits == 0) return false;
  p.FlushPolyline();
  MapVertices(a);
  const int h = QyRoundToLong(pen.Width / 25.4 * p.dpi) / 2;
  const int d = (offsetBits & 1) ? h : -h;
  if (gdiPath) {
    HPEN gdiPen = CreateArcPen(&pen, p.dpi);
    if (gdiPen != nullptr) {
      HGDIOBJ old = SelectObject(p.dc, gdiPen);
      QyDrawOffsetPolyline(p.dc, p.arcWorkVector.data(), a.PointCount, d);
      SelectObject(p.dc, old);
      DeleteObject(gdiPen);
    }
  } else if (GpPen* gp = CreateArcPenGdiplus(pen, p.dpi, 1)) {
    p.graphics->DrawOffsetLine(gp, p.arcWorkVector.data(), a.PointCount, d);
    QyGdiDeletePen(gp);
  }
  return true;
}

void ArcLinePass::DrawReversedInnerLine(const OrvArcRecord& a, const ArcPen& pen) {
  if (a.PointCount <= 2) return;
  Realise(pen);
  p.MoveTo(Vertex(a, a.PointCount - 1));
  for (int i = a.PointCount - 2; i >= 2; --i) p.LineTo(Vertex(a, i));
  p.FlushPolyline();
}

void ArcLinePass::DrawGdiLine(const OrvArcRecord& a, const ArcPen& pen, int penCount) {
  Realise(pen);
  LayVertices(a);
  if (penCount > 1) p.FlushPolyline();
}

void ArcLinePass::DrawGdiplusLine(const OrvArcRecord& a, const ArcPen& pen) {
  // A one-pixel GDI pen of the colour stays selected for dots.
  if (!currentValid || current.Color != pen.Color) {
    p.FlushPolyline();
    ArcPen thin = pen;
    thin.Width = 0;
    thin.Style = 0;
    HPEN gdiPen = CreateArcPen(&thin, p.dpi);
    if (gdiPen != nullptr) SelectObject(p.dc, gdiPen);
    if (realised != nullptr) DeleteObject(realised);
    realised = gdiPen;
    realisedKnown = false;
  }
  const ArcPenLook look = ArcPenLookOf(pen);
  if (p.graphics->pen == nullptr || !currentValid || !(current == look)) {
    p.FlushPolyline();
    GpPen* old = p.graphics->SwapPen(CreateArcPenGdiplus(pen, p.dpi, 1));
    if (old != nullptr) QyGdiDeletePen(old);
    current = look;
    currentValid = true;
  }
  p.ResetCurrentPoint();
  p.gdiplusLinesOn = 1;
  LayVertices(a);
  p.FlushPolyline();
  p.gdiplusLinesOn = 0;
}

void ArcLinePass::ReleasePens() {
  if (p.graphics != nullptr) {
    GpPen* old = p.graphics->SwapPen(nullptr);
    if (old != nullptr) QyGdiDeletePen(old);
    p.graphics->Flush();
  }
  SelectObject(p.dc, GetStockObject(BLACK_PEN));
  if (realised != nullptr) DeleteObject(realised);
  for (auto& kept : spare) DeleteObject(kept.second);
  if (defaultPen != nullptr) DeleteObject(defaultPen);
}

void ArcLinePass::DrawDoubleLineFills() {
  for (auto it = fills.begin(); it != fills.end();) {
    const uint64_t key = it->first;
    const int W = 2 * static_cast<int>(key >> 32);
    const uint32_t colour = static_cast<uint32_t>(key & 0xFFFFFFFFu);
    if (p.graphics != nullptr && noGdiplus == 0 && c.lineDrawEnabled) {
      // The band at the fill's own opacity (Alpha2 in the key's top byte).
      GpPen* gp = QyGdiCreatePen(QyColorRefToArgb(colour), static_cast<float>(W), PS_ENDCAP_FLAT | PS_JOIN_MITER);
      for (; it != fills.end() && it->first == key; ++it) {
        const OrvArcRecord* a = c.layer->GetArc(it->second, 0);
        if (a == nullptr || gp == nullptr) continue;
        MapVertices(*a);
        p.graphics->DrawLines(gp, p.arcWorkVector.data(), a->PointCount);
      }
      if (gp != nullptr) QyGdiDeletePen(gp);
      continue;
    }
    LOGBRUSH lb{BS_SOLID, colour & 0xFFFFFFu, 0};
    HPEN gdiPen =
        ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER, static_cast<DWORD>(W), &lb, 0, nullptr);
    HGDIOBJ old = gdiPen != nullptr ? SelectObject(p.dc, gdiPen) : nullptr;
    for (; it != fills.end() && it->first == key; ++it) {
      const OrvArcRecord* a = c.layer->GetArc(it->second, 0);
      if (a == nullptr) continue;
      MapVertices(*a);
      Polyline(p.dc, p.arcWorkVector.data(), a->PointCount);
    }
    if (gdiPen != nullptr) {
      SelectObject(p.dc, old);
      DeleteObject(gdiPen);
    }
  }
}

void ArcLinePass::Realise(const ArcPen& pen) {
  const ArcPenLook look = ArcPenLookOf(pen);
  if (currentValid && current == look) return;
  p.FlushPolyline();
  p.ResetCurrentPoint();
  HPEN made = nullptr;
  size_t taken = spare.size();  // the place of the pen taken up again
  for (size_t i = 0; i < spare.size(); ++i)
    if (spare[i].first == look) {
      made = spare[i].second;
      taken = i;
      break;
    }
  if (made == nullptr) made = CreateArcPen(&pen, p.dpi);
  if (made != nullptr) SelectObject(p.dc, made);
  // The pen selected until now is put aside in the place of the one taken
  // up, or after the others while there is room.
  if (realised != nullptr && realisedKnown && (taken < spare.size() || spare.size() < kSparePens)) {
    if (taken < spare.size()) {
      spare[taken] = {realisedFrom, realised};
    } else {
      spare.emplace_back(realisedFrom, realised);
    }
  } else {
    if (realised != nullptr) DeleteObject(realised);
    if (taken < spare.size()) spare.erase(spare.begin() + static_cast<std::ptrdiff_t>(taken));
  }
  realised = made;
  realisedFrom = look;
  realisedKnown = made != nullptr;
  current = look;
  currentValid = true;
}

void ArcLinePass::LayVertices(const OrvArcRecord& a) {
  p.MoveTo(Vertex(a, 0));
  for (int i = 1; i + 1 < a.PointCount; ++i) p.LineToThinned(Vertex(a, i));
  if (a.PointCount > 1) p.LineTo(Vertex(a, a.PointCount - 1));
}

void ArcLinePass::MapVertices(const OrvArcRecord& a) {
  p.arcWorkVector.resize(static_cast<size_t>(a.PointCount));
  for (int i = 0; i < a.PointCount; ++i) p.MapToDevicePoint(Vertex(a, i), p.arcWorkVector[static_cast<size_t>(i)]);
}

}  // namespace

int DrawArcLinesPass(ArcStageContext& context) { return ArcLinePass(context).Run(); }
