// OrvPaint::DrawArcs: the arc stages of the bound layer. Stage 101 draws the
// lines (with the fills of double lines), the vertex marks and the centre
// marks; stage 111 only prepares; stage 121 hands the attribute labels on.
#include <cmath>
#include <cstring>
#include <map>

#include "attrdb/orv_db.h"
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
#include "render/paint/arc_pen_resolver.h"
#include "render/paint/orv_paint.h"
#include "render/symbology/arc_pen_aurora.h"
#include "render/symbology/arc_pen_lines.h"
#include "render/symbology/gdi_pens.h"
#include "render/symbology/render_params.h"
#include "render/symbology/symbol_gdi_styles.h"

namespace {

constexpr uint32_t kHidden = 0x2;
constexpr uint32_t kSelectedBits = 0x1u | 0x20000u;
constexpr uint32_t kWhiteOut = 0x10000000u;
constexpr int kMaxPens = 100;


QyDRect ArcBounds(const OrvArcRecord& a) { return QyDRect(a.Bounds[0], a.Bounds[1], a.Bounds[2], a.Bounds[3]); }

_FPOINT Vertex(const OrvArcRecord& a, int i) { return _FPOINT(a.AP[3 * i], a.AP[3 * i + 1], a.AP[3 * i + 2]); }


}  // namespace

void OrvPaint::DrawArcs(const uint8_t* switches, int side, int stage) {
  OrvLayer* layer = currentLayer;
  if (layer == nullptr || switches == nullptr) return;
  const int n = layer->GetCount(kOrvKindArc, 1);
  if (n < 1) return;
  layerDisp = layerDispAux != nullptr ? &layerDispAux->arc : nullptr;
  LayerDisp* disp = layer->GetDispFields(kOrvKindArc, side);
  if (disp == nullptr || !IsInScaleRange(disp->LDScale)) return;
  const int aaoptLine = side == 1 ? layer->GetParamInt(u"@AAOPTkLine", 0) : 0;
  const int lines = switches[0] && disp->LDShape[0];
  const int vertices = switches[1] && disp->LDShape[1];
  const int centreMarks = switches[0] && disp->LDShape[3];
  const int attributes = switches[3];
  RenderParams* palette = layerServices != nullptr ? layerServices->GetKindRenderParams(kOrvKindArc) : nullptr;
  OrvDb* table = layer->GetKindDb(kOrvKindArc);
  const ArcPen* sysDefault =
      systemPalette != nullptr ? systemPalette->FindArcPen(side == 0 ? 100 : 113, 1, nullptr) : nullptr;
  ArcPenResolver resolver;
  resolver.Init(palette, table, sysDefault, side, side == 1 && bkColor, disp->NoMark);
  if (layerServices != nullptr) resolver.SetFieldRoles(layerServices->GetFieldRenderFlags(kOrvKindArc));
  const int resolveFlags = currentStageCode == 821 ? 2 : 0;
  if (graphics != nullptr) graphics->SwapPen(nullptr);
  QyGdiLib* lib = QyGdiLib::Instance();
  const bool lineDrawEnabled = lib != nullptr && lib->LineDrawEnabled();
  const uint32_t whiteOutColor = [&] {
    const PolBrush* b = systemPalette != nullptr ? systemPalette->FindPolBrush(200, 1, nullptr) : nullptr;
    return b != nullptr ? b->Color : 0xFFFFFFu;
  }();
  _ArcPenStack stack(kMaxPens);

  auto resolve = [&](int j, const OrvArcRecord* a) {
    resolver.arcNumber = j;
    resolver.arc = a;
    return ResolveArcPens(stack.Data(), resolver, resolveFlags);
  };

  if (stage == 111) return;

  if (stage == 101 && lines) {
    // ---- Pass 1: lines ----
    HPEN defaultPen = SelectArcPen(side == 0 ? 100 : 113);
    ArcPen current = resolver.defaultPen;
    bool currentValid = true;
    HPEN realised = nullptr;
    ClearPolyline();
    ResetCurrentPoint();
    SetBkMode(dc, TRANSPARENT);
    int G = disp->NoGdiplus;
    if (G == 0) {
      double limit = 0;
      int limitOn = lib != nullptr ? lib->LineDrawScaleFactor(&limit) : 0;
      std::u16string option = layer->GetParam(u"GDIPLineDrawScaleLimit", projectLineDrawScaleLimit.c_str());
      if (!option.empty()) {
        limit = qy_text::ToDouble(option.c_str());
        limitOn = limit > 0;
      }
      if (limitOn && limit > 0 && limit < scaleLower) G = 1;
    }
    const int dupMode = layer->GetParamInt(u"@ArcDupDrawMode", 0);
    std::multimap<uint64_t, int> fills;
    auto layVertices = [&](const OrvArcRecord& a) {
      MoveTo(Vertex(a, 0));
      for (int i = 1; i + 1 < a.PointCount; ++i) LineToThinned(Vertex(a, i));
      if (a.PointCount > 1) LineTo(Vertex(a, a.PointCount - 1));
    };
    auto mapVertices = [&](const OrvArcRecord& a) {
      arcWorkVector.resize(static_cast<size_t>(a.PointCount));
      for (int i = 0; i < a.PointCount; ++i) MapToDevicePoint(Vertex(a, i), arcWorkVector[static_cast<size_t>(i)]);
    };
    // Pens put aside when another was realised, taken up again when an arc
    // of the same look comes: classes alternate from arc to arc.
    std::vector<std::pair<ArcPen, HPEN>> spare;
    ArcPen realisedFrom{};  // what `realised` was made from, when realisedKnown
    bool realisedKnown = false;
    auto realise = [&](const ArcPen& pen) {
      if (currentValid && ArcPensDrawAlike(current, pen)) return;
      FlushPolyline();
      ResetCurrentPoint();
      HPEN p = nullptr;
      for (auto it = spare.begin(); it != spare.end(); ++it)
        if (ArcPensDrawAlike(it->first, pen)) {
          p = it->second;
          spare.erase(it);
          break;
        }
      if (p == nullptr) p = CreateArcPen(&pen, dpi);
      if (p != nullptr) SelectObject(dc, p);
      if (realised != nullptr) {
        if (realisedKnown && spare.size() < 8) {
          spare.emplace_back(realisedFrom, realised);
        } else {
          DeleteObject(realised);
        }
      }
      realised = p;
      realisedFrom = pen;
      realisedKnown = p != nullptr;
      current = pen;
      currentValid = true;
    };
    auto drawPen = [&](int j, const OrvArcRecord& a, ArcPen pen, int penCount) {
      const bool whiteOut = (a.Flag & kWhiteOut) != 0;
      if (FilterColor(pen.Color) || FilterPenWidth(pen.Width) || FilterLineStyle(pen.Style)) return;
      if (!disp->SizeFix && scaleDenominator > 0) {
        const double r = layerScaleDenominator / scaleDenominator;
        pen.Width = static_cast<float>(pen.Width * r);
        pen.LineSpacing = static_cast<float>(pen.LineSpacing * r);
        if (pen.DashCount > 0)
          for (float& d : pen.DashStyle)
            if (d > 0) d = static_cast<float>(d * r);
      }
      const bool gdiPath = G || graphics == nullptr || !lineDrawEnabled || whiteOut;
      int savedSmoothing = -1;
      if (graphics != nullptr && ((lib != nullptr && lib->GetParam(10) != 0) || (pen.GdiplusFlag & 2))) {
        savedSmoothing = graphics->GetSmoothingMode();
        graphics->SetSmoothingMode(SmoothingModeNone);
      }
      struct RestoreSmoothing {
        QyGdiGraphics* g;
        int mode;
        ~RestoreSmoothing() {
          if (g != nullptr && mode >= 0) g->SetSmoothingMode(mode);
        }
      } restore{graphics, savedSmoothing};
      // Vector-symbol pens.
      if (IsVectorLinePen(&pen) && !whiteOut) {
        const double f = pen.Factor > 0 ? pen.Factor : 1;
        double rect[4];
        std::memcpy(rect, pen.VSymbol + 8, sizeof rect);
        const double symH = rect[3] - rect[1], symL = rect[2] - rect[0];
        double sx = f, sy = f;
        if (!disp->SizeFix && scaleDenominator > 0) {
          const double r = layerScaleDenominator / scaleDenominator;
          sx = f * r;
          sy = pen.WidthCtrl && symH != 0 ? pen.Width / symH : f * r;
        } else if (pen.WidthCtrl && symH != 0) {
          sy = pen.Width / symH;
        }
        const int h = static_cast<int>(symH * sy * dpi / 25.4), l = static_cast<int>(symL * sx * dpi / 25.4);
        if (h >= 3 && l >= 3) {
          FlushPolyline();
          symbolRecord = pen.VSymbol;
          symbolScaleX = sx;
          symbolScaleY = sy;
          symbolFlags = pen.VpatFlags;
          symbolLineOn = 1;
          const QyDRect saved = viewWindow;
          const double m = (h + l + 2) * mapUnitsPerPixel;
          viewWindow = QyDRect(saved.x1 - m, saved.y1 - m, saved.x2 + m, saved.y2 + m);
          ResetCurrentPoint();
          gdiplusLinesOn = (graphics != nullptr && G == 0 && lineDrawEnabled) ? 1 : 0;
          layVertices(a);
          FlushPolyline();
          gdiplusLinesOn = 0;
          symbolLineOn = 0;
          viewWindow = saved;
          return;
        }
      }
      const int style = static_cast<int>(pen.Style & 0xF);
      if (style == 6 && !whiteOut) {
        FlushPolyline();
        mapVertices(a);
        int w = QyRoundToLong(pen.Width / 25.4 * dpi);
        if (w == 0) w = 1;
        DrawAuroraArcPen(G ? nullptr : graphics, dc, &pen, arcWorkVector.data(), a.PointCount, w);
        SelectObject(dc, realised != nullptr ? realised : (defaultPen != nullptr ? defaultPen : GetStockObject(BLACK_PEN)));
        return;
      }
      if (style == 7 && (pen.DashOptions & 2) && !whiteOut) {
        FlushPolyline();
        mapVertices(a);
        DrawUserDashLine(G ? nullptr : graphics, dc, &pen, arcWorkVector.data(), a.PointCount, dpi);
        return;
      }
      if (disp->LDAttrib[3] && pen.Line2D > 0) pen.Color = GetClassColor(pen.Line2D, pen.Color);
      const int doubleSides = (pen.DoubleLineMode >> 2) & 3;
      if (doubleSides != 0 && !whiteOut) {
        FlushPolyline();
        mapVertices(a);
        const int s = QyRoundToLong(pen.LineSpacing / 25.4 * dpi) / 2;
        int D = s, H = s;
        if (s > 0) {
          const int w = QyRoundToLong(pen.Width / 25.4 * dpi) / 2;
          if (w < 1) {
            H = s - 1;
          } else {
            D = s + w;
          }
        }
        if (gdiPath) {
          HPEN p = CreateArcPen(&pen, dpi);
          if (p != nullptr) {
            HGDIOBJ old = SelectObject(dc, p);
            QyDrawOffsetPolylines(dc, arcWorkVector.data(), a.PointCount, D, doubleSides);
            SelectObject(dc, old);
            DeleteObject(p);
          }
        } else if (GpPen* gp = CreateArcPenGdiplus(pen, dpi, 1)) {
          graphics->DrawOffsetLines(gp, arcWorkVector.data(), a.PointCount, D, doubleSides);
          QyGdiDeletePen(gp);
        }
        if (D > 0 && H > 0 && pen.Alpha2 != 0) {
          const uint32_t odd = static_cast<uint32_t>(((H - 1) / 2) * 2 + 1);
          const uint64_t key = (static_cast<uint64_t>(odd) << 32) |
                               ((pen.Color2 & 0xFFFFFFu) | (static_cast<uint32_t>(pen.Alpha2) << 24));
          fills.emplace(key, j);
        }
        return;
      }
      const int offsetBits = pen.DoubleLineMode & 3;
      if (offsetBits != 0 && !whiteOut) {
        FlushPolyline();
        mapVertices(a);
        const int h = QyRoundToLong(pen.Width / 25.4 * dpi) / 2;
        const int d = (offsetBits & 1) ? h : -h;
        if (gdiPath) {
          HPEN p = CreateArcPen(&pen, dpi);
          if (p != nullptr) {
            HGDIOBJ old = SelectObject(dc, p);
            QyDrawOffsetPolyline(dc, arcWorkVector.data(), a.PointCount, d);
            SelectObject(dc, old);
            DeleteObject(p);
          }
        } else if (GpPen* gp = CreateArcPenGdiplus(pen, dpi, 1)) {
          graphics->DrawOffsetLine(gp, arcWorkVector.data(), a.PointCount, d);
          QyGdiDeletePen(gp);
        }
        return;
      }
      if (aaoptLine == 1) {
        if (a.PointCount <= 2) return;
        realise(pen);
        MoveTo(Vertex(a, a.PointCount - 1));
        for (int i = a.PointCount - 2; i >= 2; --i) LineTo(Vertex(a, i));
        FlushPolyline();
        return;
      }
      if (gdiPath) {
        realise(pen);
        layVertices(a);
        if (penCount > 1) FlushPolyline();
        return;
      }
      // GDI+ plain line: a one-pixel GDI pen of the colour stays selected for dots.
      if (!currentValid || current.Color != pen.Color) {
        FlushPolyline();
        ArcPen thin = pen;
        thin.Width = 0;
        thin.Style = 0;
        HPEN p = CreateArcPen(&thin, dpi);
        if (p != nullptr) SelectObject(dc, p);
        if (realised != nullptr) DeleteObject(realised);
        realised = p;
        realisedKnown = false;
      }
      if (graphics->pen == nullptr || !currentValid || !ArcPensDrawAlike(current, pen)) {
        FlushPolyline();
        GpPen* old = graphics->SwapPen(CreateArcPenGdiplus(pen, dpi, 1));
        if (old != nullptr) QyGdiDeletePen(old);
        current = pen;
        currentValid = true;
      }
      ResetCurrentPoint();
      gdiplusLinesOn = 1;
      layVertices(a);
      FlushPolyline();
      gdiplusLinesOn = 0;
    };

    int passes = 1;
    bool stopped = false;
    for (int p = 0; p < passes && !stopped; ++p) {
      for (int j = 1; j <= n; ++j) {
        if ((j & 1023) == 1 && CheckAbort()) {
          stopped = true;
          break;
        }
        const OrvArcRecord* a = layer->GetArc(j, 0);
        if (a == nullptr || a->Valid != 1 || (a->Flag & kHidden) || a->PointCount < 1 || a->AP == nullptr) continue;
        if (QyRectOutside(ArcBounds(*a), viewWindow) || !PassesValueFilter(layerDisp, table, j)) continue;
        const int k = resolve(j, a);
        if (k < 1 || !IsInScaleRange(stack.At(0)->ScaleDispControl)) continue;
        if (dupMode == 1 && k > passes) passes = k;
        if (p == 0 && (selectionMarks & 1) && (a->Flag & kSelectedBits) && layerServices != nullptr) {
          _FPOINT lp;
          POINT d{};
          if (layerServices->GetArcLabelPoint(j, &lp) && QyOutcodePoint(lp, viewWindow) == 0 &&
              MapToDevicePoint(lp, d))
            pointLists[2].push_back(d);
        }
        if (dupMode == 1) {
          if (k < p + 1) continue;
          drawPen(j, *a, *stack.At(p), k);
        } else {
          for (int i = 0; i < k; ++i) drawPen(j, *a, *stack.At(i), k);
        }
      }
    }
    FlushPolyline();
    if (graphics != nullptr) {
      GpPen* old = graphics->SwapPen(nullptr);
      if (old != nullptr) QyGdiDeletePen(old);
      graphics->Flush();
    }
    SelectObject(dc, GetStockObject(BLACK_PEN));
    if (realised != nullptr) DeleteObject(realised);
    for (auto& kept : spare) DeleteObject(kept.second);
    if (defaultPen != nullptr) DeleteObject(defaultPen);
    // Fills of double lines, one pen per fill width and colour.
    for (auto it = fills.begin(); it != fills.end();) {
      const uint64_t key = it->first;
      const int W = 2 * static_cast<int>(key >> 32);
      const uint32_t colour = static_cast<uint32_t>(key & 0xFFFFFFFFu);
      if (graphics != nullptr && G == 0 && lineDrawEnabled) {
        // The band at the fill's own opacity (Alpha2 in the key's top byte).
        GpPen* gp = QyGdiCreatePen(QyColorRefToArgb(colour), static_cast<float>(W),
                                   PS_ENDCAP_FLAT | PS_JOIN_MITER);
        for (; it != fills.end() && it->first == key; ++it) {
          const OrvArcRecord* a = layer->GetArc(it->second, 0);
          if (a == nullptr || gp == nullptr) continue;
          mapVertices(*a);
          graphics->DrawLines(gp, arcWorkVector.data(), a->PointCount);
        }
        if (gp != nullptr) QyGdiDeletePen(gp);
        continue;
      }
      LOGBRUSH lb{BS_SOLID, colour & 0xFFFFFFu, 0};
      HPEN p = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER, static_cast<DWORD>(W), &lb, 0,
                            nullptr);
      HGDIOBJ old = p != nullptr ? SelectObject(dc, p) : nullptr;
      for (; it != fills.end() && it->first == key; ++it) {
        const OrvArcRecord* a = layer->GetArc(it->second, 0);
        if (a == nullptr) continue;
        mapVertices(*a);
        Polyline(dc, arcWorkVector.data(), a->PointCount);
      }
      if (p != nullptr) {
        SelectObject(dc, old);
        DeleteObject(p);
      }
    }
    if (stopped || CheckAbort()) return;
  }

  if (stage == 101 && vertices) {
    // ---- Pass 2: vertex marks ----
    const ArcPen* markPen = systemPalette != nullptr ? systemPalette->FindArcPen(side == 0 ? 111 : 114, 1, nullptr) : nullptr;
    if (markPen != nullptr && IsInScaleRange(markPen->ScaleDispControl)) {
      HPEN normal = SelectArcPen(side == 0 ? 111 : 114);
      ArcPen copy = *markPen;
      copy.Color = whiteOutColor;
      HPEN white = CreateArcPen(&copy, dpi);
      const ArcPen* contrastSource =
          systemPalette->FindArcPen(side == 0 ? 131 : 132, 1, nullptr);
      copy.Color = ContrastColor(contrastSource != nullptr ? contrastSource->Color : 0);
      HPEN outline = CreateArcPen(&copy, dpi);
      const int t = static_cast<int>(sysEnv.vertexMetric / 2 / 25.4 * dpi + 0.5);
      const bool outlined = (sysEnv.vertexPattern & 1) != 0;
      ClearPolyline();
      ResetCurrentPoint();
      HPEN selected = normal;
      bool stopped = false;
      for (int j = 1; j <= n && !stopped; ++j) {
        if ((j & 1023) == 1 && CheckAbort()) {
          stopped = true;
          break;
        }
        const OrvArcRecord* a = layer->GetArc(j, 0);
        if (a == nullptr || a->Valid != 1 || (a->Flag & kHidden) || a->AP == nullptr) continue;
        if (QyRectOutside(ArcBounds(*a), viewWindow) || !PassesValueFilter(layerDisp, table, j)) continue;
        const bool whiteOut = (a->Flag & kWhiteOut) != 0;
        HPEN want = whiteOut ? white : normal;
        if (want != selected) {
          FlushPolyline();
          if (want != nullptr) SelectObject(dc, want);
          selected = want;
        }
        for (int i = 1; i <= a->PointCount - 2; ++i) {
          const _FPOINT v = Vertex(*a, i);
          if (QyOutcodeXY(v.x, v.y, viewWindow) != 0) continue;
          POINT P{};
          MapToDevicePoint(v, P);
          if (!outlined || whiteOut) {
            AddDeviceSegment(P.x - t, P.y - t, P.x + t + 1, P.y + t + 1);
            AddDeviceSegment(P.x - t, P.y + t, P.x + t + 1, P.y - t - 1);
            continue;
          }
          auto cross = [&](int dx, int dy) {
            MoveToEx(dc, P.x + dx - t, P.y + dy - t, nullptr);
            ::LineTo(dc, P.x + t + dx + 1, P.y + t + dy + 1);
            MoveToEx(dc, P.x + dx - t, P.y + t + dy, nullptr);
            ::LineTo(dc, P.x + t + dx + 1, P.y + dy - t - 1);
          };
          if (outline != nullptr) SelectObject(dc, outline);
          cross(-1, 0);
          cross(1, 0);
          cross(0, -1);
          cross(0, 1);
          SelectObject(dc, normal != nullptr ? normal : GetStockObject(BLACK_PEN));
          selected = normal;
          cross(0, 0);
        }
      }
      FlushPolyline();
      SelectObject(dc, GetStockObject(BLACK_PEN));
      for (HPEN p : {normal, white, outline})
        if (p != nullptr) DeleteObject(p);
    }
    if (CheckAbort()) return;
  }

  if (stage == 101 && layer->GetParamInt(u"@DispArrow", switches[2] && disp->LDShape[2])) {
    // ---- Pass 3: arrows ----
    DrawArcArrows(side, resolver, stack, resolveFlags, table, palette, layer->GetParamInt(u"結合ノード側アーク矢印なし", 0),
                  layer->GetParamInt(u"デフォルトアーク矢印なし", 0));
    if (CheckAbort()) return;
  }

  if (stage == 101 && centreMarks) {
    // ---- Pass 4: centre marks (GDI discs) ----
    const ArcPen* markPen = systemPalette != nullptr ? systemPalette->FindArcPen(side == 0 ? 112 : 115, 1, nullptr) : nullptr;
    if (markPen != nullptr && IsInScaleRange(markPen->ScaleDispControl) && layerServices != nullptr) {
      const uint32_t colour = layer->GetParamColor(u"@ArcCenterColor", markPen->Color);
      const double diameter = layer->GetParamDouble(u"@ArcCenterSize", sysEnv.arrowMetric);
      const int r = static_cast<int>(diameter / 2 / 25.4 * dpi + 0.5);
      SelectObject(dc, GetStockObject(NULL_PEN));
      HBRUSH normal = CreateSolidBrush(colour & 0xFFFFFFu);
      HBRUSH white = CreateSolidBrush(whiteOutColor & 0xFFFFFFu);
      SelectObject(dc, normal);
      // GDI+ discs when the layer's lines are drawn through GDI (the opposite sense to the lines).
      const bool useGdiplus = graphics != nullptr && disp->NoGdiplus && lineDrawEnabled;
      GpBrush* gpNormal = nullptr;
      GpBrush* gpWhite = nullptr;
      if (useGdiplus) {
        gpNormal = QyGdiCreateSolidBrush(QyColorToArgb(colour & 0xFFFFFFu, 255));
        gpWhite = QyGdiCreateSolidBrush(QyColorToArgb(whiteOutColor & 0xFFFFFFu, 255));
        graphics->SwapBrush(gpNormal);
      }
      int lastKind = 0;
      for (int j = 1; j <= n; ++j) {
        if ((j & 1023) == 1 && CheckAbort()) break;
        const OrvArcRecord* a = layer->GetArc(j, 0);
        if (a == nullptr || a->Valid != 1 || (a->Flag & kHidden) || a->AP == nullptr) continue;
        if (QyRectOutside(ArcBounds(*a), viewWindow) || !PassesValueFilter(layerDisp, table, j)) continue;
        if (resolve(j, a) < 1 || !IsInScaleRange(stack.At(0)->ScaleDispControl)) continue;
        _FPOINT lp;
        if (!layerServices->GetArcLabelPoint(j, &lp) || QyOutcodePoint(lp, viewWindow) != 0) continue;
        const int kind = (a->Flag & kWhiteOut) ? 1 : 0;
        if (kind != lastKind) {
          if (useGdiplus) {
            graphics->SwapBrush(kind ? gpWhite : gpNormal);
          } else {
            SelectObject(dc, kind ? white : normal);
          }
          lastKind = kind;
        }
        POINT P{};
        MapToDevicePoint(lp, P);
        if (useGdiplus) {
          graphics->FillEllipseCurrent(P.x - r, P.y - r, 2 * r, 2 * r);
        } else {
          Ellipse(dc, P.x - r, P.y - r, P.x + r + 1, P.y + r + 1);
        }
      }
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
    if (CheckAbort()) return;
  }

  if (stage == 121 && attributes) {
    if (!DrawArcVertexTexts(disp, side, table, resolver, stack)) {
      if (drawStr != nullptr) drawStr->ClearClipRect();
      return;
    }
    DrawArcLabels(disp, side, table, palette, resolver, stack, switches[0] && disp->LDShape[4]);
  }
}
