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
#include "render/paint/arc_stage.h"
#include "render/paint/orv_paint.h"
#include "render/symbology/arc_arrow.h"
#include "render/symbology/gdi_pens.h"
#include "render/symbology/point_patterns.h"
#include "render/symbology/render_params.h"

namespace {

constexpr uint32_t kHidden = 0x2;
// Tested against an arc's Flag: such an arc gets its decorations in 0xFFFFFF and its default
// arrowhead with the white pen.
constexpr uint32_t kWhiteOut = 0x10000000u;
constexpr double kPi = 3.14159265358979323846;

// One 40-byte entry of an arc-arrow cell.
struct ArrowEntry {
  // Where IsValidArrowStyle holds, this picks a line-end decoration; other values are looked up as
  // the code of an arrow point pattern.
  int32_t style = 0;
  // Decorations use the low 24 bits. For patterns a non-zero top byte means that no colour
  // override is passed on.
  uint32_t color = 0;
  // The length switches the entry on: zero, negative or NaN draws nothing. Offset is in
  // millimetres, as is the length of a decoration.
  float length = 0, offset = 0, lineWidth = 0;
  // A non-zero fixedSize keeps the entry from growing or shrinking with the map scale; a non-zero
  // penColor takes the colour of the arc's first pen.
  uint8_t fixedSize = 0, penColor = 0;
};

// Entries follow the 4-byte size word, so entry 2 starts at byte 4 + 80 = 84. There is no length
// check here: the cell must come from ArrowCell, and e must be 0 to 2.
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

// AP holds x, y, z triples, so vertex 2 sits at indexes 6 to 8. The index counts from 0 and must
// stay below PointCount.
_FPOINT Vertex(const OrvArcRecord& a, int i) { return _FPOINT(a.AP[3 * i], a.AP[3 * i + 1], a.AP[3 * i + 2]); }

bool IsNullPen(const ArcPen& pen) { return (pen.Style & 0xF) == static_cast<uint32_t>(PS_NULL); }

}  // namespace

// Bits above the low four are ignored, so 0x16 counts as well as 6.
int IsAuroraStyle(uint32_t style) { return (style & 0xF) == 6 ? 1 : 0; }
int IsAuroraPen(const ArcPen* pen) { return pen != nullptr && IsAuroraStyle(pen->Style) ? 1 : 0; }

// The arc's own palette wins; the system parameters are asked only when it has no pattern for the
// code. At most 100 candidates are looked at.
PntPat* OrvPaint::FindArrowPntPat(int code, RenderParams* palette) {
  PntPat* found[100];
  int count = palette != nullptr ? palette->CollectArcArrows(code, found, 100, nullptr) : 0;
  if (count <= 0 && systemRenderParams != nullptr)
    count = systemRenderParams->CollectArcArrows(code, found, 100, nullptr);
  if (count <= 0) return nullptr;
  if (count == 1) return found[0];
  // With several candidates the first one in scale range is taken. If none is, the first of all is
  // returned, so a caller must still test the scale range itself.
  for (int i = 0; i < count; ++i)
    if (IsInScaleRange(found[i]->ScaleDispControl)) return found[i];
  return found[0];
}

// Anchor, toward and offset are in device units. A positive offset moves the symbol from the
// anchor towards the other point, into the line.
void OrvPaint::DrawArrowPattern(const PntPat* pattern, double size, double offset, const _FPOINT& anchor,
                                const _FPOINT& toward, uint32_t colorWord, double lineWidth, double scale) {
  if (pattern == nullptr) return;
  double x = std::lround(anchor.x), y = std::lround(anchor.y);
  const double dx = toward.x - anchor.x, dy = toward.y - anchor.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  // Coinciding points give no direction, so the offset is dropped instead of dividing by zero.
  // Example: anchor (100,100), toward (130,140) and offset 10 give length 50, a shift of (6,8) and
  // the position (106,108).
  if (offset != 0 && length > 0) {
    x += std::lround(dx / length * offset);
    y += std::lround(dy / length * offset);
  }
  // The direction is taken from toward to anchor, the way the line runs as it reaches the anchor.
  const double angle = kPi - QyDirectionAngle(anchor.x - toward.x, anchor.y - toward.y);
  const ArcPen* pen = nullptr;
  const PolBrush* brush = nullptr;
  ArcPen penOverride{};
  PolBrush brushOverride{};
  // Only a colour word with a zero top byte replaces the pattern's pen and brush; otherwise both
  // pointers stay null. The overrides are declared outside this block because the draw call below
  // still reads them.
  if ((colorWord >> 24) == 0) {
    penOverride.Color = colorWord;
    penOverride.Width = static_cast<float>(lineWidth);
    brushOverride.Color = colorWord;
    pen = &penOverride;
    brush = &brushOverride;
  }
  DrawVectorSymbol(graphics, dc, pattern, x, y, size, angle, pen, brush, dpi, 0, 0, scale);
}

namespace {

// The arrow pass over the bound layer's arcs: the pens of the default
// arrowheads (normal, white-out, contrast outline), the arrow field of the
// arc table, and per arc either the entries of its arrow cell or the
// default arrowhead at its end.
class ArcArrowPass {
 public:
  ArcArrowPass(OrvPaint& renderer, OrvDb* arcTable, RenderParams* arcPalette, int noJoinedNodes, int noDefault)
      : paint(renderer),
        layer(renderer.currentLayer),
        table(arcTable),
        palette(arcPalette),
        noJoinedNodeArrows(noJoinedNodes),
        noDefaultArrow(noDefault),
        target(renderer.dc) {}

  // The pens from the system's arrow pen; false when it is filtered out or
  // out of its scale range.
  bool MakePens(int side);
  void FindArrowField(int side);
  // One arc with its first resolved pen.
  void DrawArc(int j, const OrvArcRecord& a, const ArcPen& pen);
  // Flushes the pending lines, deletes the pens.
  void Finish();

 private:
  // The arc's arrow cell (its size word checked), or null.
  const uint8_t* ArrowCell(int j) const;
  // True when the node joins more than one arc.
  bool JoinsMore(int node) const;
  _FPOINT Device(const _FPOINT& m) const {
    _FPOINT d;
    paint.MapToDevice(m, d);
    return d;
  }
  // Entry e of the cell: 0 at the start, 1 at the label point, 2 at the end.
  void DrawCellEntry(int j, const OrvArcRecord& a, const ArcPen& pen, const ArrowEntry& entry, int e);
  void DrawDefaultArrowhead(const OrvArcRecord& a, bool whiteOut);
  // The barb is a vector that is subtracted from the tip, not a point.
  void DrawOutlinedBarb(const POINT& tip, const POINT& barb);

  OrvPaint& paint;
  OrvLayer* layer;
  OrvDb* table;
  RenderParams* palette;
  const int noJoinedNodeArrows, noDefaultArrow;
  // The pass owns the first three pens until Finish. The fourth, selected, only mirrors which of
  // them the dc holds, and must be updated with each SelectObject.
  HPEN normal = nullptr, white = nullptr, outline = nullptr, selected = nullptr;
  int head = 0;
  bool outlined = false;
  // While this is -1, ArrowCell finds nothing and each arc is left to the default arrowhead.
  int arrowField = -1;
  bool lineDraw = false;
  CDC target;
};

// Every false return comes before the first pen is created, so the caller may then leave without
// calling Finish.
bool ArcArrowPass::MakePens(int side) {
  RenderParams* system = paint.systemPalette;
  const ArcPen* arrowPen = system->FindArcPen(side == 0 ? 112 : 115, 1, nullptr);
  if (arrowPen == nullptr) return false;
  ArcPen copy = *arrowPen;
  if (paint.FilterColor(copy.Color) || !paint.IsInScaleRange(copy.ScaleDispControl)) return false;
  const PolBrush* whiteBrush = system->FindPolBrush(200, 1, nullptr);
  const uint32_t whiteOutColor = whiteBrush != nullptr ? whiteBrush->Color : 0xFFFFFFu;
  const ArcPen* contrastSource = system->FindArcPen(side == 0 ? 131 : 132, 1, nullptr);
  normal = CreateArcPen(&copy, paint.dpi);
  if (normal != nullptr) SelectObject(paint.dc, normal);
  // The white and outline pens differ from the normal one only in colour; width and style stay the
  // same.
  ArcPen variant = copy;
  variant.Color = whiteOutColor;
  white = CreateArcPen(&variant, paint.dpi);
  variant.Color = ContrastColor(contrastSource != nullptr ? contrastSource->Color : 0);
  outline = CreateArcPen(&variant, paint.dpi);
  // Millimetres to pixels, rounded to the nearest: a metric of 2 at 300 dpi gives 23.6 + 0.5, cut
  // to 24.
  head = static_cast<int>(paint.sysEnv.arrowMetric / 25.4 * paint.dpi + 0.5);
  outlined = (paint.sysEnv.arrowPattern & 1) != 0;
  selected = normal;
  return true;
}

// Must run before the first DrawArc: besides the field it clears polyline state left by earlier
// drawing, and settles whether decorations go through the graphics object.
void ArcArrowPass::FindArrowField(int side) {
  if (paint.layerServices != nullptr) {
    LabelFieldMap map;
    std::vector<int> shown;
    paint.MapLabelFields(layer, kOrvKindArc, side, &map, &shown);
    arrowField = map.arcArrowField;
  }
  paint.ClearPolyline();
  paint.ResetCurrentPoint();
  QyGdiLib* lib = QyGdiLib::Instance();
  lineDraw = paint.graphics != nullptr && lib != nullptr && lib->LineDrawEnabled();
}

// Node numbers of zero or less and invalid nodes count as not joined, so an arrow there is kept.
bool ArcArrowPass::JoinsMore(int node) const {
  const OrvNodeRecord* r = node > 0 ? layer->GetNode(node, 0) : nullptr;
  return r != nullptr && r->Valid == 1 && r->ArcCount > 1;
}

// A missing field, a null cell or a wrong size word all give null, which DrawArc treats as no
// arrow cell. The pointer leads into the table's value and is not owned here.
const uint8_t* ArcArrowPass::ArrowCell(int j) const {
  OrvDbCellRef ref;
  if (arrowField < 0 || table == nullptr || !table->LocateCell(arrowField, j, &ref, 1) || ref.value == nullptr ||
      ref.isNull)
    return nullptr;
  int32_t word = 0;
  std::memcpy(&word, ref.value, 4);
  return word == orv_value::kArcArrowSize ? static_cast<const uint8_t*>(ref.value) : nullptr;
}

void ArcArrowPass::DrawArc(int j, const OrvArcRecord& a, const ArcPen& pen) {
  const bool whiteOut = (a.Flag & kWhiteOut) != 0;
  // A valid cell replaces the default arrowhead completely: if its three lengths are all zero, the
  // arc gets no arrow at all.
  if (const uint8_t* cell = ArrowCell(j)) {
    for (int e = 0; e < 3; ++e) DrawCellEntry(j, a, pen, ReadEntry(cell, e), e);
    return;
  }
  if (noDefaultArrow || (noJoinedNodeArrows && JoinsMore(a.N2))) return;
  DrawDefaultArrowhead(a, whiteOut);
}

void ArcArrowPass::DrawCellEntry(int j, const OrvArcRecord& a, const ArcPen& pen, const ArrowEntry& entry, int e) {
  const int dpi = paint.dpi;
  const bool whiteOut = (a.Flag & kWhiteOut) != 0;
  const int last = a.PointCount - 1;
  // Sizes follow the map scale: a layer denominator of 1000 painted at 500 gives k = 2, twice the
  // size.
  const double k = entry.fixedSize == 0 && paint.scaleDenominator > 0
                       ? paint.layerScaleDenominator / paint.scaleDenominator
                       : 1.0;
  if (!(entry.length > 0) || (entry.penColor && IsNullPen(pen))) return;
  // The joined-node switch affects the two ends only; the middle entry is still drawn.
  if (noJoinedNodeArrows && ((e == 0 && JoinsMore(a.N1)) || (e == 2 && JoinsMore(a.N2)))) return;
  _FPOINT label;
  int segment = -1;
  // The segment must lie in 0 to last - 1, because its end vertex, segment + 1, is read below.
  if (e == 1 && (!layer->GetArcLabelPoint(j, &label, &segment, nullptr, 0) || segment < 0 || segment >= last)) return;
  if (IsValidArrowStyle(entry.style)) {
    // A line-end decoration.
    if (entry.style < 1) return;
    // Example: 5 mm at 254 dpi with k = 2 gives 100 pixels.
    const double L = dpi * entry.length / 25.4 * k;
    const double O = dpi * entry.offset / 25.4 * k;
    uint32_t colour = entry.penColor ? pen.Color : (entry.color & 0xFFFFFFu);
    // The filter judges the entry's real colour; white is put in afterwards and is not filtered.
    if (paint.FilterColor(colour)) return;
    if (whiteOut) colour = 0xFFFFFFu;
    ArcArrow arrow(entry.style, colour, static_cast<double>(std::lround(entry.lineWidth / 25.4 * dpi * k)));
    if (lineDraw) arrow.SetGraphics(paint.graphics);
    if (e == 1) {
      // The middle decoration is drawn twice, from each end of the segment to the label point,
      // with offset 0 in place of the entry's own.
      const _FPOINT M = Device(label), P = Device(Vertex(a, segment)), Q = Device(Vertex(a, segment + 1));
      arrow.DrawOnDC(&target, L, P.x, P.y, M.x, M.y, 1, 0);
      arrow.DrawOnDC(&target, L, Q.x, Q.y, M.x, M.y, 1, 0);
    } else {
      // The neighbouring vertex is passed first and the arc's end vertex second, for the start as
      // for the end.
      const _FPOINT P = Device(Vertex(a, e == 0 ? 0 : last)), Q = Device(Vertex(a, e == 0 ? 1 : last - 1));
      arrow.DrawOnDC(&target, L, Q.x, Q.y, P.x, P.y, e, O);
    }
    return;
  }
  // An arrow point pattern.
  const PntPat* pattern = paint.FindArrowPntPat(entry.style, palette);
  if (pattern == nullptr || !paint.IsInScaleRange(pattern->ScaleDispControl)) return;
  // Unlike for decorations the top byte is kept, since DrawArrowPattern decides by it whether to
  // override colours.
  uint32_t colour = entry.penColor ? pen.Color : entry.color;
  if (paint.FilterColor(colour)) return;
  if (whiteOut) colour = 0xFFFFFFu;
  _FPOINT A, B;
  if (e == 0) {
    A = Device(Vertex(a, 0));
    B = Device(Vertex(a, 1));
  } else if (e == 2) {
    A = Device(Vertex(a, last));
    B = Device(Vertex(a, last - 1));
  } else {
    // Aiming back at the segment's start makes the pattern follow the arc's direction, as at the
    // arc's end.
    A = Device(label);
    B = Device(Vertex(a, segment));
  }
  // Only the offset is turned into pixels, because DrawArrowPattern adds it to device coordinates;
  // length and line width are passed on unconverted.
  paint.DrawArrowPattern(pattern, entry.length * k, dpi * entry.offset / 25.4 * k, A, B, colour, entry.lineWidth, k);
}

void ArcArrowPass::DrawDefaultArrowhead(const OrvArcRecord& a, bool whiteOut) {
  HPEN want = whiteOut ? white : normal;
  if (want != selected) {
    // Pending segments must go out while their own pen is still selected, or they would take the
    // new colour.
    paint.FlushPolyline();
    if (want != nullptr) SelectObject(paint.dc, want);
    selected = want;
  }
  const int last = a.PointCount - 1;
  const _FPOINT tip = Vertex(a, last);
  if (QyOutcodeXY(tip.x, tip.y, paint.viewWindow) != 0) return;
  POINT Pd{}, Qd{};
  paint.MapToDevicePoint(tip, Pd);
  paint.MapToDevicePoint(Vertex(a, last - 1), Qd);
  const double dx = Pd.x - Qd.x, dy = Pd.y - Qd.y;
  const double len = std::sqrt(dx * dx + dy * dy);
  // Two vertices on the same pixel give no direction, and the scale below would divide by zero.
  if (len == 0) return;
  // Two barbs 20 degrees either side of the line.
  const double w = head / len * 1.3;
  // Example: dx = 100, dy = 0 and head = 10 give w = 0.13 and the barbs (12,4) and (12,-4). With
  // the tip at (200,50) they end at (188,46) and (188,54).
  const POINT barbs[2] = {
      {static_cast<int>((dx * 0.9396 - dy * 0.342) * w), static_cast<int>((dx * 0.342 + dy * 0.9396) * w)},
      {static_cast<int>((dx * 0.9396 + dy * 0.342) * w), static_cast<int>((-dx * 0.342 + dy * 0.9396) * w)}};
  // White-out arrowheads are never outlined. Plain barbs are queued and drawn at the next flush,
  // outlined ones go straight to the dc.
  if (!outlined || whiteOut) {
    for (const POINT& b : barbs) paint.AddDeviceSegment(Pd.x, Pd.y, Pd.x - b.x, Pd.y - b.y);
    return;
  }
  for (const POINT& b : barbs) DrawOutlinedBarb(Pd, b);
}

// Draws the barb four times in the contrast pen, shifted one pixel left, right, up and down, then
// once unshifted in the normal pen. The normal stroke must come last to lie on top of its outline.
void ArcArrowPass::DrawOutlinedBarb(const POINT& Pd, const POINT& b) {
  HDC dc = paint.dc;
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

// The order matters: queued segments need their pen, and a stock pen must replace ours in the dc
// before the pens are deleted.
void ArcArrowPass::Finish() {
  paint.FlushPolyline();
  if (lineDraw) paint.graphics->Flush();
  SelectObject(paint.dc, GetStockObject(BLACK_PEN));
  for (HPEN p : {normal, white, outline})
    if (p != nullptr) DeleteObject(p);
}

}  // namespace

void OrvPaint::DrawArcArrows(ArcStageContext& context, int noJoinedNodeArrows, int noDefaultArrow) {
  OrvLayer* layer = currentLayer;
  if (layer == nullptr || systemPalette == nullptr) return;
  ArcArrowPass pass(*this, context.table, context.palette, noJoinedNodeArrows, noDefaultArrow);
  if (!pass.MakePens(context.side)) return;
  pass.FindArrowField(context.side);
  for (int j = 1; j <= context.count; ++j) {
    // An abort leaves the loop, not the method, so Finish still flushes and frees the pens.
    if (context.AbortAt(j)) break;
    const OrvArcRecord* a = context.VisibleArc(j, false);
    // Arrow directions come from a neighbouring vertex, so an arc needs at least two.
    if (a == nullptr || a->PointCount < 2) continue;
    if (context.ResolvePens(j, a) < 1) continue;
    // The stack's first pen may be read only because ResolvePens has just reported at least one.
    const ArcPen& pen = *context.stack.At(0);
    if (!IsInScaleRange(pen.ScaleDispControl)) continue;
    if (settings.nullPenHideArrow && IsNullPen(pen)) continue;
    pass.DrawArc(j, *a, pen);
  }
  pass.Finish();
}
