// The vertex texts of the arc text stage: every vertex of a shown arc that
// lies in the view gets its coordinates and/or its height written beside it
// in the layer's label font, through the layer's coordinate and height
// formatters. The texts go to the label renderer as labels drawn at once.
#include <cstdlib>

#include "attrdb/orv_db.h"
#include "geometry/qy_plane_geom.h"
#include "layers/orv_layer.h"
#include "platform/plat_logfont.h"
#include "render/paint/arc_pen_resolver.h"
#include "render/paint/arc_stage.h"
#include "render/paint/orv_paint.h"

namespace {

// Label alignments: bit 0 centred and bit 1 right-aligned horizontally; bit 2
// middle and bit 3 bottom vertically, with top as neither. The first vertex
// text starts on its vertex, the middle ones are centred on it, both standing
// on it; the last ends at its vertex with its top there.
constexpr int kFirstVertexAlign = 8;
constexpr int kMiddleVertexAlign = 9;
constexpr int kLastVertexAlign = 2;

}  // namespace

int OrvPaint::DrawArcVertexTexts(ArcStageContext& context) {
  LayerDisp* disp = context.disp;
  const int side = context.side;
  OrvDb* table = context.table;
  ArcPenResolver& resolver = context.resolver;
  _ArcPenStack& stack = context.stack;
  OrvLayer* layer = currentLayer;
  if (layer == nullptr || layerServices == nullptr || disp == nullptr) return 1;
  const bool coordinates = disp->LDAttrib[0] != 0, heights = disp->LDAttrib[1] != 0;
  if (!coordinates && !heights) return 1;
  plat::LOGFONTW font = disp->Font;
  font.lfHeight = font.lfHeight * dpi / 96;
  font.lfWidth = font.lfWidth * dpi / 96;
  HFONT gdiFont = CreateFontIndirectW(&font);
  HGDIOBJ previousFont = gdiFont != nullptr ? SelectObject(dc, gdiFont) : nullptr;
  const COLORREF colour = disp->FontColor & 0xFFFFFFu;
  SetTextColor(dc, colour);
  SetBkMode(dc, TRANSPARENT);
  LabelFieldMap map;
  std::vector<int> fields;
  MapLabelFields(layer, kOrvKindArc, side, &map, &fields);
  const int digits = sysEnv.lengthDecimal;
  const int n = layer->GetCount(kOrvKindArc, 1);
  int finished = 1;
  const bool paper = layer->IsPaper();
  for (int j = 1; j <= n; ++j) {
    if ((j & 1023) == 1 && CheckAbort()) {
      finished = 0;
      break;
    }
    const OrvArcRecord* a = layer->GetArc(j, 0);
    if (a == nullptr || a->Valid != 1 || (a->Flag & 0x2) || a->AP == nullptr || a->PointCount < 1) continue;
    if (QyRectOutside(QyDRect(a->Bounds[0], a->Bounds[1], a->Bounds[2], a->Bounds[3]), viewWindow)) continue;
    if (!PassesValueFilter(layerDisp, table, j)) continue;
    const int f = GetLabelScaleFlags(table, map, j, 0, 0);
    if (f == 1) continue;
    if (f == 0) {
      resolver.arcNumber = j;
      resolver.arc = a;
      if (ResolveArcPens(stack.Data(), resolver, 0) < 1 || !IsInScaleRange(stack.At(0)->ScaleDispControl)) continue;
    }
    for (int i = 0; i < a->PointCount; ++i) {
      const _FPOINT v(a->AP[3 * i], a->AP[3 * i + 1], a->AP[3 * i + 2]);
      if (QyOutcodePoint(v, viewWindow) != 0) continue;
      std::u16string text;
      if (coordinates) {
        // Paper layers write the sheet's millimetres.
        _FPOINT shown = v;
        if (paper) layer->CoordToPaperMm(v, shown);
        text = layerServices->FormatCoordinate(shown, 0, digits, 0, 1);
      }
      if (heights) {
        if (!text.empty()) text += u' ';
        text += layerServices->FormatHeight(v.z, 0, 1);
      }
      if (text.empty() || drawStr == nullptr) continue;
      LabelArgs label;
      MapToDevicePoint(v, label.anchor);
      label.text = text;
      label.font = font;
      label.align = i == 0 ? kFirstVertexAlign : i == a->PointCount - 1 ? kLastVertexAlign : kMiddleVertexAlign;
      label.exactHeight = std::abs(font.lfHeight);
      drawStr->DrawText(dc, label);
    }
  }
  if (previousFont != nullptr) SelectObject(dc, previousFont);
  if (gdiFont != nullptr) DeleteObject(gdiFont);
  return finished;
}
