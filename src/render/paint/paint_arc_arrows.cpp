// The arrow pass of the arc stage: per-arc decorations at the start, middle
// and end of an arc taken from the arc table's arrow field (line-end
// decorations or arrow point patterns), or else the default arrowhead at the
// arc's end.
#include <cmath>
#include <cstring>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_cell_ref.h"
#include "attrdb/orv_value_bytes.h"
#include "foundation/qy_angles.h"
#include "geometry/qy_plane_geom.h"
#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"
#include "layers/orv_layer.h"
#include "platform/plat_mfc_gdi.h"
#include "render/paint/arc_pen_resolver.h"
#include "render/paint/orv_paint.h"
#include "render/symbology/arc_arrow.h"
#include "render/symbology/gdi_pens.h"
#include "render/symbology/point_patterns.h"
#include "render/symbology/render_params.h"

namespace {

constexpr uint32_t kHidden = 0x2;
constexpr uint32_t kWhiteOut = 0x10000000u;
constexpr double kPi = 3.14159265358979323846;

// One 40-byte entry of an arc-arrow cell.
struct ArrowEntry {
  int32_t style = 0;
  uint32_t color = 0;
  float length = 0, offset = 0, lineWidth = 0;
  uint8_t fixedSize = 0, penColor = 0;
};

ArrowEntry ReadEntry(const uint8_t* cell, int e) {
  const uint8_t* p = cell + 4 + 40 * e;
  ArrowEntry x;
  std::memcpy(&x.style, p, 4);
  std::memcpy(&x.color, p + 4, 4);
  std::memcpy(&x.length, p + 8, 4);
  std::memcpy(&x.offset, p + 12, 4);
  x.fixedSize = p[16];
  x.penColor = p[17];
  std::memcpy(&x.lineWidth, p + 20, 4);
  return x;
}

_FPOINT Vertex(const OrvArcRecord& a, int i) { return _FPOINT(a.AP[3 * i], a.AP[3 * i + 1], a.AP[3 * i + 2]); }

bool IsNullPen(const ArcPen& pen) { return (pen.Style & 0xF) == static_cast<uint32_t>(PS_NULL); }

}  // namespace

int IsAuroraStyle(uint32_t style) { return (style & 0xF) == 6 ? 1 : 0; }
int IsAuroraPen(const ArcPen* pen) { return pen != nullptr && IsAuroraStyle(pen->Style) ? 1 : 0; }

PntPat* OrvPaint::FindArrowPntPat(int code, RenderParams* palette) {
  PntPat* found[100];
  int count = palette != nullptr ? palette->CollectArcArrows(code, found, 100, nullptr) : 0;
  if (count <= 0 && systemRenderParams != nullptr)
    count = systemRenderParams->CollectArcArrows(code, found, 100, nullptr);
  if (count <= 0) return nullptr;
  if (count == 1) return found[0];
  for (int i = 0; i < count; ++i)
    if (IsInScaleRange(found[i]->ScaleDispControl)) return found[i];
  return found[0];
}

void OrvPaint::DrawArrowPattern(const PntPat* pattern, double size, double offset, const _FPOINT& anchor,
                                const _FPOINT& toward, uint32_t colorWord, double lineWidth, double scale) {
  if (pattern == nullptr) return;
  double x = std::lround(anchor.x), y = std::lround(anchor.y);
  const double dx = toward.x - anchor.x, dy = toward.y - anchor.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  if (offset != 0 && length > 0) {
    x += std::lround(dx / length * offset);
    y += std::lround(dy / length * offset);
  }
  const double angle = kPi - QyDirectionAngle(anchor.x - toward.x, anchor.y - toward.y);
  const ArcPen* pen = nullptr;
  const PolBrush* brush = nullptr;
  ArcPen penOverride{};
  PolBrush brushOverride{};
  if ((colorWord >> 24) == 0) {
    penOverride.Color = colorWord;
    penOverride.Width = static_cast<float>(lineWidth);
    brushOverride.Color = colorWord;
    pen = &penOverride;
    brush = &brushOverride;
  }
  DrawVectorSymbol(graphics, dc, pattern, x, y, size, angle, pen, brush, dpi, 0, 0, scale);
}

void OrvPaint::DrawArcArrows(int side, ArcPenResolver& resolver, _ArcPenStack& stack, int resolveFlags, OrvDb* table,
                             RenderParams* palette, int noJoinedNodeArrows, int noDefaultArrow) {
  OrvLayer* layer = currentLayer;
  if (layer == nullptr || systemPalette == nullptr) return;
  const ArcPen* arrowPen = systemPalette->FindArcPen(side == 0 ? 112 : 115, 1, nullptr);
  if (arrowPen == nullptr) return;
  ArcPen copy = *arrowPen;
  if (FilterColor(copy.Color) || !IsInScaleRange(copy.ScaleDispControl)) return;
  const PolBrush* whiteBrush = systemPalette->FindPolBrush(200, 1, nullptr);
  const uint32_t whiteOutColor = whiteBrush != nullptr ? whiteBrush->Color : 0xFFFFFFu;
  const ArcPen* contrastSource = systemPalette->FindArcPen(side == 0 ? 131 : 132, 1, nullptr);

  HPEN normal = CreateArcPen(&copy, dpi);
  if (normal != nullptr) SelectObject(dc, normal);
  ArcPen variant = copy;
  variant.Color = whiteOutColor;
  HPEN white = CreateArcPen(&variant, dpi);
  variant.Color = ContrastColor(contrastSource != nullptr ? contrastSource->Color : 0);
  HPEN outline = CreateArcPen(&variant, dpi);
  const int head = static_cast<int>(sysEnv.arrowMetric / 25.4 * dpi + 0.5);
  const bool outlined = (sysEnv.arrowPattern & 1) != 0;

  int arrowField = -1;
  if (layerServices != nullptr) {
    LabelFieldMap map;
    std::vector<int> shown;
    layerServices->MapLabelFields(kOrvKindArc, side, &map, &shown);
    arrowField = map.arcArrowField;
  }
  ClearPolyline();
  ResetCurrentPoint();
  QyGdiLib* lib = QyGdiLib::Instance();
  const bool lineDraw = graphics != nullptr && lib != nullptr && lib->LineDrawEnabled();
  CDC target(dc);
  HPEN selected = normal;

  auto joinsMore = [&](int node) {
    const OrvNodeRecord* r = node > 0 ? layer->GetNode(node, 0) : nullptr;
    return r != nullptr && r->Valid == 1 && r->ArcCount > 1;
  };
  auto device = [&](const _FPOINT& m) {
    _FPOINT d;
    MapToDevice(m, d);
    return d;
  };

  const int n = layer->GetCount(kOrvKindArc, 1);
  for (int j = 1; j <= n; ++j) {
    if ((j & 1023) == 1 && CheckAbort()) break;
    const OrvArcRecord* a = layer->GetArc(j, 0);
    if (a == nullptr || a->Valid != 1 || (a->Flag & kHidden) || a->AP == nullptr || a->PointCount < 2) continue;
    if (QyRectOutside(QyDRect(a->Bounds[0], a->Bounds[1], a->Bounds[2], a->Bounds[3]), viewWindow)) continue;
    if (!PassesValueFilter(layerDisp, table, j)) continue;
    resolver.arcNumber = j;
    resolver.arc = a;
    if (ResolveArcPens(stack.Data(), resolver, resolveFlags) < 1) continue;
    const ArcPen& pen = *stack.At(0);
    if (!IsInScaleRange(pen.ScaleDispControl)) continue;
    if (settings.nullPenHideArrow && IsNullPen(pen)) continue;
    const bool whiteOut = (a->Flag & kWhiteOut) != 0;
    const int last = a->PointCount - 1;

    const uint8_t* cell = nullptr;
    OrvDbCellRef ref;
    if (arrowField >= 0 && table != nullptr && table->LocateCell(arrowField, j, &ref, 1) && ref.value != nullptr &&
        !ref.isNull) {
      int32_t word = 0;
      std::memcpy(&word, ref.value, 4);
      if (word == orv_value::kArcArrowSize) cell = static_cast<const uint8_t*>(ref.value);
    }

    if (cell != nullptr) {
      for (int e = 0; e < 3; ++e) {
        const ArrowEntry entry = ReadEntry(cell, e);
        const double k =
            entry.fixedSize == 0 && scaleDenominator > 0 ? layerScaleDenominator / scaleDenominator : 1.0;
        if (!(entry.length > 0) || (entry.penColor && IsNullPen(pen))) continue;
        if (noJoinedNodeArrows && ((e == 0 && joinsMore(a->N1)) || (e == 2 && joinsMore(a->N2)))) continue;
        _FPOINT label;
        int segment = -1;
        if (e == 1 && (!layer->GetArcLabelPoint(j, &label, &segment, nullptr, 0) || segment < 0 || segment >= last))
          continue;
        if (IsValidArrowStyle(entry.style)) {
          if (entry.style < 1) continue;
          const double L = dpi * entry.length / 25.4 * k;
          const double O = dpi * entry.offset / 25.4 * k;
          uint32_t colour = entry.penColor ? pen.Color : (entry.color & 0xFFFFFFu);
          if (FilterColor(colour)) continue;
          if (whiteOut) colour = 0xFFFFFFu;
          ArcArrow arrow(entry.style, colour, static_cast<double>(std::lround(entry.lineWidth / 25.4 * dpi * k)));
          if (lineDraw) arrow.SetGraphics(graphics);
          if (e == 1) {
            const _FPOINT M = device(label), P = device(Vertex(*a, segment)), Q = device(Vertex(*a, segment + 1));
            arrow.DrawOnDC(&target, L, P.x, P.y, M.x, M.y, 1, 0);
            arrow.DrawOnDC(&target, L, Q.x, Q.y, M.x, M.y, 1, 0);
          } else {
            const _FPOINT P = device(Vertex(*a, e == 0 ? 0 : last)), Q = device(Vertex(*a, e == 0 ? 1 : last - 1));
            arrow.DrawOnDC(&target, L, Q.x, Q.y, P.x, P.y, e, O);
          }
          continue;
        }
        const PntPat* pattern = FindArrowPntPat(entry.style, palette);
        if (pattern == nullptr || !IsInScaleRange(pattern->ScaleDispControl)) continue;
        uint32_t colour = entry.penColor ? pen.Color : entry.color;
        if (FilterColor(colour)) continue;
        if (whiteOut) colour = 0xFFFFFFu;
        _FPOINT A, B;
        if (e == 0) {
          A = device(Vertex(*a, 0));
          B = device(Vertex(*a, 1));
        } else if (e == 2) {
          A = device(Vertex(*a, last));
          B = device(Vertex(*a, last - 1));
        } else {
          A = device(label);
          B = device(Vertex(*a, segment));
        }
        DrawArrowPattern(pattern, entry.length * k, dpi * entry.offset / 25.4 * k, A, B, colour, entry.lineWidth, k);
      }
      continue;
    }

    // The default arrowhead at the arc's end.
    if (noDefaultArrow || (noJoinedNodeArrows && joinsMore(a->N2))) continue;
    HPEN want = whiteOut ? white : normal;
    if (want != selected) {
      FlushPolyline();
      if (want != nullptr) SelectObject(dc, want);
      selected = want;
    }
    const _FPOINT tip = Vertex(*a, last);
    if (QyOutcodeXY(tip.x, tip.y, viewWindow) != 0) continue;
    POINT Pd{}, Qd{};
    MapToDevicePoint(tip, Pd);
    MapToDevicePoint(Vertex(*a, last - 1), Qd);
    const double dx = Pd.x - Qd.x, dy = Pd.y - Qd.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    if (len == 0) continue;
    const double w = head / len * 1.3;
    const POINT barbs[2] = {
        {static_cast<int>((dx * 0.9396 - dy * 0.342) * w), static_cast<int>((dx * 0.342 + dy * 0.9396) * w)},
        {static_cast<int>((dx * 0.9396 + dy * 0.342) * w), static_cast<int>((-dx * 0.342 + dy * 0.9396) * w)}};
    if (!outlined || whiteOut) {
      for (const POINT& b : barbs) AddDeviceSegment(Pd.x, Pd.y, Pd.x - b.x, Pd.y - b.y);
      continue;
    }
    for (const POINT& b : barbs) {
      if (outline != nullptr) SelectObject(dc, outline);
      for (int d : {-1, 1}) {
        MoveToEx(dc, Pd.x + d, Pd.y, nullptr);
        ::LineTo(dc, Pd.x + d - b.x, Pd.y - b.y);
      }
      for (int d : {-1, 1}) {
        MoveToEx(dc, Pd.x, Pd.y + d, nullptr);
        ::LineTo(dc, Pd.x - b.x, Pd.y + d - b.y);
      }
      SelectObject(dc, normal != nullptr ? normal : GetStockObject(BLACK_PEN));
      selected = normal;
      MoveToEx(dc, Pd.x, Pd.y, nullptr);
      ::LineTo(dc, Pd.x - b.x, Pd.y - b.y);
    }
  }
  FlushPolyline();
  if (lineDraw) graphics->Flush();
  SelectObject(dc, GetStockObject(BLACK_PEN));
  for (HPEN p : {normal, white, outline})
    if (p != nullptr) DeleteObject(p);
}
