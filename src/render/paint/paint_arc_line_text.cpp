// The texts the arc label pass writes along the arcs themselves: curved
// annotations (the arc table's spacing, offset and position fields) and the
// evenly spread line text of the layer's line-text switch.
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/qy_tidy_round.h"
#include "geometry/qy_plane_geom.h"
#include "layers/layer_disp.h"
#include "layers/orv_layer.h"
#include "render/paint/line_text_drawer.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_label_cells.h"

namespace {

// Null means nothing to draw: no such arc, no vertices, or bounds outside the view. Only the
// bounding box is tested, so an arc that merely passes near the view may still be returned.
const OrvArcRecord* ArcInView(OrvLayer* layer, int arc, const QyDRect& view) {
  const OrvArcRecord* a = layer != nullptr ? layer->GetArc(arc, 0) : nullptr;
  if (a == nullptr || a->AP == nullptr || a->PointCount < 1) return nullptr;
  if (QyRectOutside(QyDRect(a->Bounds[0], a->Bounds[1], a->Bounds[2], a->Bounds[3]), view)) return nullptr;
  return a;
}

}  // namespace

// Fills spacing, offset and position in that order, the order DrawArcCurvedAnnotation reads them
// in. All three fields must exist; the table parameter defaults to 1, so only an explicit 0
// switches the annotations off.
int OrvPaint::FindCurvedAnnotationFields(OrvDb* table, int* fields) {
  fields[0] = fields[1] = fields[2] = -1;
  if (table == nullptr || table->GetParamInt(u"曲線注記", 1) == 0) return 0;
  fields[0] = table->FindField(u"字隔");
  fields[1] = table->FindField(u"オフセット");
  fields[2] = table->FindField(u"表示位置");
  return fields[0] >= 0 && fields[1] >= 0 && fields[2] >= 0 ? 1 : 0;
}

int OrvPaint::DrawArcCurvedAnnotation(int arc, OrvDb* table, const LabelFieldMap& map, const int* fields,
                                      const plat::LOGFONTW& font, const int* curvedFields) {
  const OrvArcRecord* a = ArcInView(currentLayer, arc, viewWindow);
  if (a == nullptr || layerServices == nullptr) return 0;
  std::u16string text;
  int textFlags = 0;
  if (!layerServices->BuildLabelText(kOrvKindArc, arc, nullptr, 0, 0, 0, nullptr, nullptr, table, fields,
                                     &textFlags, attrSeparator.c_str(), &text))
    return 0;
  std::vector<_FPOINT> vertices;
  // The vertices stay in map coordinates here, whereas DrawArcLineText converts them to device
  // points.
  for (int i = 0; i < a->PointCount; ++i) vertices.emplace_back(a->AP[3 * i], a->AP[3 * i + 1], a->AP[3 * i + 2]);
  // The position text is cut to 256 UTF-16 units.
  std::u16string position = table->CellText(curvedFields[2], arc);
  if (position.size() > 256) position.resize(256);
  return DrawTextAlongLine(vertices.data(), a->PointCount, text, map, table->GetCellDouble(curvedFields[0], arc, 1),
                           table->GetCellDouble(curvedFields[1], arc, 1), position, table, arc, font);
}

// The font is built in steps, each overriding the one before: the layer's font, the font cell, the
// size cell, then the map scale. Returns 0 when nothing is drawn.
int OrvPaint::DrawArcLineText(int arc, OrvDb* table, const LabelFieldMap& map, const int* fields,
                              const LayerDisp* disp, const double* length, int mode) {
  const OrvArcRecord* a = ArcInView(currentLayer, arc, viewWindow);
  if (a == nullptr || layerServices == nullptr || disp == nullptr) return 0;
  std::u16string text;
  int textFlags = 0;
  if (!layerServices->BuildLabelText(kOrvKindArc, arc, nullptr, disp->LDAttrib[7], 0, 0, nullptr, length, table,
                                     fields, &textFlags, attrSeparator.c_str(), &text))
    return 0;
  plat::LOGFONTW font = disp->Font;
  uint32_t effect = 0;
  if (const uint8_t* cell = PaintSizedCell(table, map.fontField, arc, 108)) {
    FontAttr fa;
    std::memcpy(&fa, cell, sizeof fa);
    FontAttr substitute;
    if (FilterFontAttr(&fa, &substitute)) fa = substitute;
    // The size is tested after a possible substitution; if it does not match, the layer's font
    // stays. A hidden font drops the whole text.
    if (fa.size == 108) {
      if (fa.hidden) return 0;
      font = fa.font;
      effect = fa.effect;
    }
  }
  if (const uint8_t* cell = PaintSizedCell(table, map.sizeField, arc, 40)) {
    TextSizeAttr size;
    std::memcpy(&size, cell, sizeof size);
    TextSizeAttr filtered;
    FilterTextSizeAttr(&size, &filtered);
    if (filtered.size == 40) {
      // A negative lfHeight asks GDI for character height, not cell height. Example: 3 mm at 96
      // dpi gives -11.
      font.lfHeight = static_cast<int32_t>(filtered.height / -25.4 * dpi);
      // Half the stored width is used, so 3 mm at 96 dpi becomes 5 pixels.
      font.lfWidth = static_cast<int32_t>(std::fabs(filtered.width / 2 / 25.4 * dpi));
    }
  }
  // A layer without a scale denominator keeps the size.
  if (!disp->SizeFix && scaleDenominator2 > 0 && layerScaleDenominator > 0) {
    // Scaling comes after the cells so that it applies to their sizes too: denominators 1000 and
    // 500 give r = 2, and a height of -11 becomes -22.
    const double r = layerScaleDenominator / scaleDenominator2;
    font.lfHeight = QyRoundToLong(font.lfHeight * r);
    font.lfWidth = QyRoundToLong(font.lfWidth * r);
  }
  // Judged on the final height whatever its sign: -2 is skipped, -3 is drawn.
  if (std::abs(font.lfHeight) <= 2) return 0;
  const double angle =
      PaintCellPresent(table, map.angleField, arc) ? table->GetCellDouble(map.angleField, arc, 1) : 0;
  // Without a colour cell the dc's current text colour is used, which DrawArcLabels set from the
  // layer's font colour.
  uint32_t colour = PaintCellPresent(table, map.colorField, arc) ? PaintCellColour(table, map.colorField, arc)
                                                                 : GetTextColor(dc);
  if (FilterColor(colour)) return 0;
  // The old colour is put back after drawing; otherwise the next arc without a colour cell would
  // inherit this one's. No return lies between the two calls.
  const COLORREF previous = SetTextColor(dc, colour);
  std::vector<POINT> points(static_cast<size_t>(a->PointCount));
  for (int i = 0; i < a->PointCount; ++i)
    MapToDevicePoint(_FPOINT(a->AP[3 * i], a->AP[3 * i + 1], a->AP[3 * i + 2]), points[static_cast<size_t>(i)]);
  LineTextDrawer drawer;
  drawer.Setup(dc, graphics, font, effect, angle, mode);
  // The drawer gets a bare pointer into text, so the string must stay alive and unchanged until
  // Draw is done.
  drawer.text = text.c_str();
  drawer.Draw(points.data(), a->PointCount);
  SetTextColor(dc, previous);
  return 1;
}
