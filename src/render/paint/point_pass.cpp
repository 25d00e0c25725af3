// The state and the drawing shared by the point and node passes: record
// access, the symbol-role values of a feature, one pattern drawn on a
// feature (vector symbols, bitmaps and QR codes) and the attribute circles.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>
#include <vector>

#include "attrdb/orv_db.h"
#include "foundation/qy_char16.h"
#include "foundation/qy_profile_values.h"
#include "core/orv_le.h"
#include "foundation/qy_tidy_round.h"
#include "geometry/qy_plane_geom.h"
#include "geometry/qy_segment_relations.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "render/paint/arc_pen_resolver.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_label_cells.h"
#include "render/paint/paint_project.h"
#include "render/paint/paint_stage_codes.h"
#include "render/paint/point_pass.h"
#include "render/paint/point_symbols.h"
#include "graphics/qy_gdi_graphics.h"
#include "render/symbology/gdi_pens.h"
#include "render/symbology/point_patterns.h"
#include "render/symbology/render_params.h"
#include "render/symbology/symbol_gdi_styles.h"
#include "render/symbology/symbol_records.h"

namespace point_pass {

namespace {

// The symbol extent (x1, y1, x2, y2 in the symbol's units) of a vector pattern.
void SymbolExtent(const PntPat& pattern, double extent[4]) {
  for (int i = 0; i < 4; ++i) extent[i] = orv_le::GetF64(pattern.PatternData + 8 + 8 * i);
}

}  // namespace

// The device rectangle of a vector pattern at P, sx and sy pixels per
// symbol unit (sy 0: sx for both).
RECT VectorSymbolRect(const PntPat& pattern, const POINT& P, double sx, double sy) {
  double e[4];
  SymbolExtent(pattern, e);
  const double t = sy > 0 ? sy : sx;
  RECT r;
  r.left = static_cast<int>(P.x - (pattern.Spot.x - e[0]) * sx);
  r.right = static_cast<int>(P.x + (e[2] - pattern.Spot.x) * sx);
  r.bottom = static_cast<int>(P.y + (pattern.Spot.y - e[1]) * t);
  r.top = static_cast<int>(P.y - (e[3] - pattern.Spot.y) * t);
  return r;
}

// The pixels per symbol unit of a vector pattern for a size and height in
// mm (0: the pattern's own factors), zoomed or not.
void VectorSymbolScale(const PntPat& pattern, double size, double height, int dpi, double zoom, double* sx,
                       double* sy) {
  double e[4];
  SymbolExtent(pattern, e);
  *sx = pattern.Factor;
  *sy = pattern.HeightFactor;
  if (size > 0 && e[2] - e[0] != 0) *sx = size / (e[2] - e[0]);
  if (height > 0 && e[3] - e[1] != 0) *sy = height / (e[3] - e[1]);
  *sx *= dpi / 25.4 * zoom;
  *sy *= dpi / 25.4 * zoom;
}

// A copy of system pen 101 in another colour (and width, when given): the
// frame and white-out pens of the point marks and symbols.
HPEN CreatePen101Copy(OrvPaint& p, uint32_t colour, const ArcPen* widthFrom) {
  ArcPen copy{};
  if (const ArcPen* base = p.systemPalette != nullptr ? p.systemPalette->FindArcPen(101, 1, nullptr) : nullptr)
    copy = *base;
  if (widthFrom != nullptr) copy.Width = widthFrom->Width;
  copy.Color = colour;
  return CreateArcPen(&copy, p.dpi);
}

// The white-out colour: system brush 200's.
uint32_t WhiteOutColour(OrvPaint& p) {
  const PolBrush* brush = p.FindSystemPolBrush(200);
  return brush != nullptr ? brush->Color : 0xFFFFFFu;
}

bool PointPass::IsNode() const { return kind == kOrvKindNode; }

bool PointPass::Visible(int n, bool geometryPass, Feature* out) {
  if (IsNode()) {
    const OrvNodeRecord* node = layer->GetNode(n, 0);
    if (node == nullptr || node->Valid != 1 || (node->Flag & kHidden)) return false;
    out->flag = node->Flag;
    out->at = _FPOINT(node->P[0], node->P[1], node->P[2]);
    out->arcCount = node->ArcCount;
  } else {
    const OrvPointRecord* point = layer->GetPoint(n, 0);
    if (point == nullptr || point->Valid != 1 || (point->Flag & kHidden)) return false;
    out->flag = point->Flag;
    out->at = _FPOINT(point->P[0], point->P[1], point->P[2]);
    out->arcCount = 0;
  }
  if (!geometryPass) return true;
  if (p.GetFastMode() && QyOutcodePoint(out->at, p.wideViewWindow) != 0) return false;
  return p.PassesValueFilter(p.layerDisp, table, n) != 0;
}

int PointPass::MarkRadius() const {
  const double metric = IsNode() ? p.sysEnv.nodeMetric : p.sysEnv.pntMetric;
  return static_cast<int>(metric / 2 / 25.4 * p.dpi + 0.5);
}

double PointPass::Zoom() const { return p.scaleDenominator > 0 ? p.layerScaleDenominator / p.scaleDenominator : 1; }

bool PointPass::PatternOutOfScale(int n) {
  if (!HasPatterns()) return false;
  const PntPat* pattern = p.FindPntPatForFeature(table, roles.classField, n, params);
  return pattern != nullptr && GetPntPatKind(pattern) != 0 && !p.IsInScaleRange(pattern->ScaleDispControl);
}

bool BeginPass(PointPass& pass) {
  OrvPaint& p = pass.p;
  OrvLayer* layer = pass.layer;
  pass.count = layer->GetCount(pass.kind, 1);
  if (pass.count < 1) return false;
  pass.disp = p.GetWvecLayerDisplay(layer, pass.kind, pass.side);
  if (pass.disp == nullptr || !p.IsInScaleRange(pass.disp->LDScale)) return false;
  if (p.layerDispAux == nullptr) p.layerDisp = nullptr;
  else p.layerDisp = pass.IsNode() ? &p.layerDispAux->node : &p.layerDispAux->point;
  pass.table = layer->GetKindDb(pass.kind);
  pass.params = p.layerServices != nullptr ? p.GetKindRenderParams(pass.layer, pass.kind) : nullptr;
  SetBkMode(p.dc, TRANSPARENT);
  if (p.layerServices != nullptr)
    FindSymbolFieldRoles(pass.table, p.GetFieldRenderFlags(pass.layer, pass.kind), &pass.roles);
  return true;
}

bool ReadPointValues(PointPass& pass, int n, PointValues* v) {
  OrvDb* t = pass.table;
  const SymbolFieldRoles& roles = pass.roles;
  if (roles.sizeField >= 0) v->size = t->GetCellDouble(roles.sizeField, n, 1);
  if (roles.angleField >= 0) v->angle = t->GetCellDouble(roles.angleField, n, 1);
  if (roles.maskField >= 0) v->mask = t->GetCellInt(roles.maskField, n, 1);
  if (roles.colorField >= 0) v->colour = static_cast<uint32_t>(t->GetCellInt(roles.colorField, n, 1));
  // A text size gives the symbol's width and height in mm.
  if (const uint8_t* cell = PaintSizedCell(t, roles.textSizeField, n, static_cast<int32_t>(sizeof(TextSizeAttr)))) {
    TextSizeAttr textSize;
    std::memcpy(&textSize, cell, sizeof textSize);
    v->size = textSize.width;
    v->height = textSize.height;
  }
  if (roles.alphaField >= 0) {
    v->alpha = QyRoundToLong(t->GetCellDouble(roles.alphaField, n, 1) * 255 / 100);
    if (v->alpha < 1) return false;
  }
  return true;
}

int CollectFeaturePatterns(PointPass& pass, int n, PntPat** patterns, PointValues* v) {
  if (!pass.HasPatterns()) return 0;
  const int found =
      pass.p.CollectPntPatsForFeature(pass.table, pass.roles.classField, n, pass.params, patterns, kMaxPatterns);
  if (found > 0 && !ReadPointValues(pass, n, v)) return -1;
  return found;
}

int DrawFeaturePatterns(PointPass& pass, int n, const _FPOINT& at, const POINT& P, PntPat* const* patterns,
                        int found, const PointValues& v, bool white, int sizeFactor, const SelectionFrame& frame,
                        int* extent) {
  OrvPaint& p = pass.p;
  const double baseAngle = p.rotSymbol ? p.rotationDeg : 0;
  // A line-symbol pattern is turned by the field's angle alone on a view
  // that does not turn symbols.
  const double symbolAngle = v.angle - (p.rotSymbol ? 0 : p.rotationDeg);
  int undrawn = 0;
  const LineSymbolDrawOptions* style = frame.selected                  ? &pass.highlightStyle
                                       : !pass.IsNode() && v.mask == 0 ? &pass.maskStyle
                                                                       : nullptr;
  for (int i = 0; i < found; ++i) {
    if (pass.disp->LDAttrib[3] && p.DrawPointLineSymbol(*patterns[i], at, symbolAngle, v.colour, style)) continue;
    if ((GetPntPatKind(patterns[i]) & 3) == 0) {
      ++undrawn;
      continue;
    }
    DrawOnePattern(pass, *patterns[i], n, P, v, baseAngle, white, sizeFactor, frame, extent);
  }
  return undrawn;
}

bool FilterPointColour(OrvPaint& p, PointValues* v) {
  if (v->colour < 0 || (v->colour >> 24) != 0) return true;
  uint32_t colour = static_cast<uint32_t>(v->colour);
  if (p.FilterColor(colour)) return false;
  v->colour = colour;
  return true;
}

namespace {

// The selection frame of a drawn symbol: its rectangle turned with it,
// through GDI+ with a pen of the selection pen's record where the symbol was
// drawn through GDI+, else with the selection pen on the device context.
void DrawSelectionFrame(OrvPaint& p, QyGdiGraphics* graphics, const SelectionFrame& frame, const POINT& P,
                        const RECT& rect, double angle) {
  if (!frame.selected) return;
  if (graphics != nullptr && frame.record != nullptr) {
    GpPen* pen = CreateArcPenGdiplus(*frame.record, p.dpi, 0);
    GpPen* previous = graphics->SwapPen(pen);
    p.DrawRotatedRect(graphics, p.dc, P, rect, angle);
    graphics->SwapPen(previous);
    QyGdiDeletePen(pen);
    return;
  }
  SelectObject(p.dc, GetStockObject(NULL_BRUSH));
  SelectObject(p.dc, frame.pen != nullptr ? frame.pen : GetStockObject(BLACK_PEN));
  p.DrawRotatedRect(nullptr, p.dc, P, rect, angle);
}

// The label renderer keeps later labels off what a point's symbol covers;
// node symbols are not registered.
void AddOccupied(PointPass& pass, const RECT& r) {
  if (pass.p.drawStr != nullptr && !pass.IsNode())
    pass.p.drawStr->AddObstacleRect(QyDRect(r.left, r.top, r.right, r.bottom));
}

}  // namespace

void DrawOnePattern(PointPass& pass, const PntPat& pattern, int record, const POINT& P, const PointValues& v,
                    double baseAngle, bool white, int sizeFactor, const SelectionFrame& frame, int* extent) {
  OrvPaint& p = pass.p;
  PntPat copy = pattern;
  if (v.alpha >= 0) copy.Alpha = static_cast<uint8_t>(v.alpha);
  // Rotation mode 1 turns the symbol with the map, 2 keeps it upright.
  double angle = copy.RotationMode == 1 ? p.rotationDeg : copy.RotationMode == 2 ? 0 : baseAngle;
  angle += v.angle;
  const int kind = GetPntPatKind(&copy) & 3;
  QyGdiGraphics* graphics = (copy.GdiplusFlag & 1) ? nullptr : p.graphics;
  const double pxPerMm = p.dpi / 25.4;
  const bool fixed = pass.disp->SizeFix != 0;
  // A ground-size pattern is as large on the ground at every scale: its
  // millimetres are those of the map at 1:1000.
  const bool ground = copy.GroundSize != 0;
  int64_t colourValue = v.colour;
  if (kind == 2 && (colourValue < 0 || (colourValue >> 24) != 0)) {
    // Without a plain field colour the symbol's own line colour goes
    // through the colour filter.
    const uint32_t given = static_cast<uint32_t>(colourValue);
    uint32_t own = GetPntPatLineColor(&copy, given);
    if (own != given) {
      if (p.FilterColor(own)) return;
      if (p.colorFilterMode) {
        colourValue = own;
        copy.RecolorFlags |= 1;
      }
    }
  }
  if (kind == 2) {
    const double zoom = !fixed && !ground && p.scaleDenominator > 0 ? pass.Zoom() : 1;
    double sx = 0, sy = 0;
    VectorSymbolScale(copy, sizeFactor == 0 ? v.size : 0, sizeFactor == 0 ? v.height : 0, p.dpi, zoom, &sx, &sy);
    const RECT r = VectorSymbolRect(copy, P, sx, sy);
    const QyDRect box(r.left, r.top, r.right, r.bottom);
    if (QyRectOutside(box, p.drawRect)) return;
    if (r.right - r.left < 1 && r.bottom - r.top < 1) return;
    *extent = std::max({*extent, (r.right - r.left) / 2, (r.bottom - r.top) / 2});
    copy.Factor = static_cast<float>(sx / pxPerMm);
    copy.HeightFactor = static_cast<float>(sy / pxPerMm);
    if (sizeFactor == 1 && v.size > 0) {
      copy.Factor = static_cast<float>(copy.Factor * v.size);
      copy.HeightFactor = static_cast<float>(copy.HeightFactor * v.size);
    }
    double drawZoom = zoom, scale = 1;
    RECT limited = r;
    if (ground) {
      if (p.scaleDenominator > 0) scale = 1000 / p.scaleDenominator;
    } else if (pass.sizeLimits.ApplyToRect(&limited, &drawZoom, &copy) == SymbolSizeLimits::kHide) {
      return;
    }
    // The symbol is drawn at the angle in place of its own stored rotation;
    // the stored symbol is left as it is.
    constexpr size_t kRotationAt = 40;
    if (copy.PatternSize > kRotationAt + 4 && orv_le::GetF32(copy.PatternData + kRotationAt) != angle) {
      pass.turned.assign(copy.PatternData, copy.PatternData + copy.PatternSize);
      orv_le::PutF32(pass.turned.data() + kRotationAt, static_cast<float>(angle));
      copy.PatternData = pass.turned.data();
    }
    DrawPntPat(graphics, p.dc, &copy, P.x, P.y, scale, p.dpi, white ? 1 : 0, drawZoom, colourValue, angle);
    DrawSelectionFrame(p, graphics, frame, P, limited, angle);
    AddOccupied(pass, limited);
  } else if (kind == 1) {
    PackedDib* code = nullptr;
    double size = v.size;
    if (ApplyQrPattern(pass.table, record, &copy, &size, &code) < 0) return;
    // The code's bitmap is the copy's for this drawing only.
    struct FreeCode {
      PackedDib* dib;
      ~FreeCode() { std::free(dib); }
    } freeCode{code};
    const int bw = orv_le::GetI32(copy.PatternData + 4), bh = std::abs(orv_le::GetI32(copy.PatternData + 8));
    if (bw <= 0) return;
    double W = static_cast<double>(bw * p.dpi / 96), H = static_cast<double>(bh * p.dpi / 96);
    double d = p.dpi / 96.0;
    if (size > 0) {
      copy.Factor = 1;
      if (sizeFactor == 0) {
        W = size * pxPerMm;
        H = bh * W / bw;
        d = size / (bw / static_cast<double>(p.dpi) * 25.4);
      } else {
        W *= size;
        H *= size;
        d = p.dpi / 96.0 * size;
      }
    }
    double zoom = 1;
    if (!fixed && p.scaleDenominator > 0) {
      zoom = pass.Zoom();
      W *= zoom;
      H *= zoom;
    }
    if (copy.Factor > 0) {
      W *= copy.Factor;
      H *= copy.Factor;
    }
    if (pass.sizeLimits.ApplyToSize(&W, &H, &zoom) == SymbolSizeLimits::kHide) return;
    const QyDRect box(P.x - W, P.y - H, P.x + W, P.y + H);
    if (QyRectOutside(box, p.drawRect)) return;
    *extent = std::max({*extent, static_cast<int>(W), static_cast<int>(H)});
    DrawPntPat(graphics, p.dc, &copy, P.x, P.y, d, p.dpi, white ? 1 : 0, zoom, v.colour, angle);
    const RECT r{static_cast<int>(box.x1), static_cast<int>(box.y1), static_cast<int>(box.x2),
                 static_cast<int>(box.y2)};
    DrawSelectionFrame(p, graphics, frame, P, r, angle);
    AddOccupied(pass, r);
  }
}

// Attribute circles: for every shown feature, the circle of each of its
// circle-display fields; points apply the point table's circle options.
void AttributeCircles(PointPass& pass) {
  OrvPaint& p = pass.p;
  if (p.layerServices == nullptr || pass.table == nullptr) return;
  LabelFieldMap map;
  std::vector<int> fields;
  const int fieldCount = p.MapLabelFields(pass.layer, pass.kind, pass.side, &map, &fields);
  if (map.circleFields.empty()) return;
  // A colour option that is not set keeps the circle's own colour.
  auto colour = [&](const char16_t* key) -> int64_t {
    if (pass.table->GetParam(key).empty()) return -1;
    return static_cast<int64_t>(pass.table->GetParamColor(key, 0));
  };
  PaintCircleOverrides overrides;
  const PaintCircleOverrides* applied = pass.IsNode() ? nullptr : &overrides;
  overrides.penColor = colour(u"@CirclePenColor");
  overrides.brushColor = colour(u"@CircleBrushColor");
  overrides.penWidthMm = pass.table->GetParamDouble(u"@CirclePenWidth", 0);
  for (int n = 1; n <= pass.count; ++n) {
    if ((n & 1023) == 1 && p.CheckAbort()) break;
    Feature f;
    if (!pass.Visible(n, false, &f) || !p.PassesValueFilter(p.layerDisp, pass.table, n)) continue;
    // The scale control of the labels holds for the circles too.
    const int s = p.GetLabelScaleFlags(pass.table, map, n, fieldCount, 1);
    if (s & 0x33) {
      if ((s & 0x26) == 0) continue;
    } else if (pass.PatternOutOfScale(n)) {
      continue;
    }
    for (int field : map.circleFields) p.DrawCircleAttribute(n, f.at, pass.table, field, applied);
  }
}

}  // namespace point_pass
