// OrvPaint::DrawPoints: the point objects of the bound layer. Stage 401 draws
// the point patterns of the symbology and then the built-in point mark (a
// circle with a diagonal cross); stage 421 hands every point's label to the
// feature label drawer, clear of its mark or symbol, grouped by union where
// the display mode asks for it.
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
#include "render/paint/paint_project.h"
#include "render/paint/paint_stage_codes.h"
#include "render/paint/point_symbols.h"
#include "graphics/qy_gdi_graphics.h"
#include "render/symbology/gdi_pens.h"
#include "render/symbology/point_patterns.h"
#include "render/symbology/render_params.h"
#include "render/symbology/symbol_gdi_styles.h"
#include "render/symbology/symbol_records.h"

namespace {

constexpr uint32_t kSelected = 0x1u, kHidden = 0x2u, kSystemMark = 0x4u, kEmphasised = 0x20000u;
constexpr uint32_t kWhiteOut = 0x10000000u;
constexpr uint32_t kPlainMarkFlags = 0x10020005u;
constexpr int kMaxPatterns = 100;

bool IsSelected(uint32_t flag, int noMark) { return ((flag & kSelected) && !noMark) || (flag & kEmphasised); }

// The symbol extent (x1, y1, x2, y2 in the symbol's units) of a vector pattern.
void SymbolExtent(const PntPat& pattern, double extent[4]) {
  for (int i = 0; i < 4; ++i) extent[i] = orv_le::GetF64(pattern.PatternData + 8 + 8 * i);
}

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

// The crossed circle of the point mark drawn directly (move-to, line-to).
void StrokeMark(HDC dc, const POINT& P, int r, int c) {
  MoveToEx(dc, P.x - c, P.y - c, nullptr);
  LineTo(dc, P.x + c + 1, P.y + c + 1);
  MoveToEx(dc, P.x - c, P.y + c, nullptr);
  LineTo(dc, P.x + c + 1, P.y - c - 1);
  Ellipse(dc, P.x - r, P.y - r, P.x + r + 1, P.y + r + 1);
}

// The decimal number after `key` in the caption (mm), when the key occurs.
bool CaptionNumber(std::u16string_view caption, std::u16string_view key, double* value) {
  const size_t at = caption.find(key);
  if (at == std::u16string_view::npos) return false;
  const std::u16string rest(caption.substr(at + key.size()));
  *value = qy_text::ToDouble(rest.c_str());
  return true;
}

// What every sub-pass of one call shares.
struct PointPass {
  OrvPaint& p;
  OrvLayer* layer;
  LayerDisp* disp;
  const uint8_t* entries;
  int side;
  int count;
  RenderParams* params;
  OrvDb* table;
  SymbolFieldRoles roles;
  DupCheckGrid dupGrid;
  bool reversed;
  SymbolSizeLimits sizeLimits;
  // A vector symbol's block with the drawing angle as its rotation.
  std::vector<uint8_t> turned;

  bool HasPatterns() const { return params != nullptr && roles.classField >= 0; }
  // The point at walk position k (1-based) when it is drawn at all.
  int RecordAt(int k) const { return reversed ? count + 1 - k : k; }
  const OrvPointRecord* Visible(int n, bool geometryPass) {
    const OrvPointRecord* point = layer->GetPoint(n, 0);
    if (point == nullptr || point->Valid != 1 || (point->Flag & kHidden)) return nullptr;
    if (!geometryPass) return point;
    const _FPOINT at(point->P[0], point->P[1], point->P[2]);
    if (p.GetFastMode() && QyOutcodePoint(at, p.wideViewWindow) != 0) return nullptr;
    if (!p.PassesValueFilter(p.layerDisp, table, n)) return nullptr;
    return point;
  }
  int MarkRadius() const { return static_cast<int>(p.sysEnv.pntMetric / 2 / 25.4 * p.dpi + 0.5); }
  double Zoom() const { return p.scaleDenominator > 0 ? p.layerScaleDenominator / p.scaleDenominator : 1; }
};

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

// The "@PntExMark" frame of half-size e about P: drawn with the first pen,
// then, unless the point is whited out, once more with the second; the pen
// selected before is selected again.
void DrawExMarkFrame(OrvPaint& p, const POINT& P, int e, HPEN first, HPEN second, bool white) {
  const RECT frame{P.x - e, P.y - e, P.x + e, P.y + e};
  SelectObject(p.dc, GetStockObject(NULL_BRUSH));
  const HGDIOBJ previous = SelectObject(p.dc, first != nullptr ? first : GetStockObject(BLACK_PEN));
  p.DrawRotatedRect(nullptr, p.dc, P, frame, 0);
  if (!white) {
    SelectObject(p.dc, second != nullptr ? second : GetStockObject(BLACK_PEN));
    p.DrawRotatedRect(nullptr, p.dc, P, frame, 0);
  }
  SelectObject(p.dc, previous);
}

}  // namespace

int OrvPaint::CollectPntPatsForFeature(OrvDb* table, int classField, int record, RenderParams* params, PntPat** out,
                                       int maximum) {
  int code = 0;
  if (params == nullptr || !GetFeatureClassCode(table, classField, record, &code)) return 0;
  PntPat* collected[kMaxPatterns];
  const int n = params->CollectPntPats(code, collected, kMaxPatterns, nullptr);
  if (n <= 0) return 0;
  auto usable = [&](const PntPat* pattern) {
    return GetPntPatKind(pattern) != 0 && IsInScaleRange(pattern->ScaleDispControl);
  };
  if (n == 1) {
    if (!usable(collected[0])) return 0;
    out[0] = collected[0];
    return 1;
  }
  std::vector<PntPat*> kept;
  for (int i = 0; i < n && static_cast<int>(kept.size()) < maximum; ++i)
    if (usable(collected[i])) kept.push_back(collected[i]);
  PntPat* remembered = kept.empty() ? collected[0] : kept.front();
  if (kept.size() > 1)
    kept.erase(std::remove_if(kept.begin(), kept.end(),
                              [](const PntPat* q) { return q->Range0 == kRangeAllLow && q->Range1 == kRangeAllHigh; }),
               kept.end());
  if (kept.size() > 1) {
    std::sort(kept.begin(), kept.end(),
              [](const PntPat* a, const PntPat* b) { return ComparePntPatStackLevel(a, b) < 0; });
    bool baseSeen = false;
    std::vector<PntPat*> reduced;
    for (PntPat* q : kept) {
      if (q->StackOrder == 0) {
        if (baseSeen) continue;
        baseSeen = true;
      }
      reduced.push_back(q);
    }
    kept.swap(reduced);
  }
  if (kept.empty()) {
    out[0] = remembered;
    return 1;
  }
  for (size_t i = 0; i < kept.size(); ++i) out[i] = kept[i];
  return static_cast<int>(kept.size());
}

namespace {

// One pattern on one point: the vector-symbol and bitmap forms.
struct PointValues {
  double size = 0, height = 0, angle = 0;
  int alpha = -1, mask = 1;
  int64_t colour = -1;
};

// The selection frame of a drawn symbol: its rectangle turned with it,
// through GDI+ with a pen of the selection pen's record where the symbol was
// drawn through GDI+, else with the selection pen on the device context.
struct SelectionFrame {
  bool selected = false;
  HPEN pen = nullptr;
  const ArcPen* record = nullptr;
};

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

// Draws one pattern; the half-extent it covered widens `extent`.
// The label renderer keeps later labels off what a symbol covers.
void AddOccupied(OrvPaint& p, const RECT& r) {
  if (p.drawStr != nullptr) p.drawStr->AddObstacleRect(QyDRect(r.left, r.top, r.right, r.bottom));
}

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
    DrawPntPat(graphics, p.dc, &copy, P.x, P.y, scale, p.dpi, white ? 1 : 0, drawZoom, v.colour, angle);
    DrawSelectionFrame(p, graphics, frame, P, limited, angle);
    AddOccupied(p, limited);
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
    AddOccupied(p, r);
  }
}

// The crossed circle of the point mark at P through the polyline buffer.
void AddMark(OrvPaint& p, const POINT& P, int r, int c) {
  p.AddDeviceSegment(P.x - c, P.y - c, P.x + c + 1, P.y + c + 1);
  p.AddDeviceSegment(P.x - c, P.y + c, P.x + c + 1, P.y - c - 1);
  Ellipse(p.dc, P.x - r, P.y - r, P.x + r + 1, P.y + r + 1);
}

// Returns 0 when the walk was aborted.
int PatternSubPass(PointPass& pass) {
  OrvPaint& p = pass.p;
  const int sizeFactor = pass.table != nullptr ? pass.table->GetParamInt(u"@SizeFactor", 0) : 0;
  const int selectionCode = pass.side == 0 ? 101 : 103;
  const HPEN selectionPen = p.SelectArcPen(selectionCode);
  const HPEN systemPen = p.SelectArcPen(102);
  const HPEN framePen = CreatePen101Copy(p, WhiteOutColour(p), nullptr);
  SelectionFrame frame;
  frame.pen = selectionPen;
  frame.record = p.systemPalette != nullptr ? p.systemPalette->FindArcPen(selectionCode, 1, nullptr) : nullptr;
  const int r = pass.MarkRadius(), c = static_cast<int>(r * 0.705);
  const int exMark = pass.layer->GetParamInt(u"@PntExMark", 0);
  pass.sizeLimits.Init(&p.sysEnv.symbolSize, p.dpi, QyGetProfileInt(u"SystemEnvMgr", u"SymSizeCtrl", 0));
  pass.dupGrid.Reset();
  p.ClearPolyline();
  p.ResetCurrentPoint();
  int completed = 1;
  for (int k = 1; k <= pass.count; ++k) {
    if ((k & 1023) == 1 && p.CheckAbort()) {
      completed = 0;
      break;
    }
    const int n = pass.RecordAt(k);
    const OrvPointRecord* point = pass.Visible(n, true);
    if (point == nullptr) continue;
    POINT P{};
    const _FPOINT at(point->P[0], point->P[1], point->P[2]);
    p.MapToDevicePoint(at, P);
    const bool selected = IsSelected(point->Flag, pass.disp->NoMark);
    if (p.selectionMarks & 1 && (point->Flag & (kSelected | kEmphasised)) && QyOutcodePoint(at, p.viewWindow) == 0)
      p.pointLists[6].push_back(P);
    if (pass.dupGrid.IsOn() && pass.dupGrid.TestAndAdd(P)) continue;
    const double baseAngle = p.rotSymbol ? p.rotationDeg : 0;
    PointValues v;
    PntPat* patterns[kMaxPatterns];
    int found = 0;
    if (pass.HasPatterns()) {
      found = p.CollectPntPatsForFeature(pass.table, pass.roles.classField, n, pass.params, patterns, kMaxPatterns);
      if (found > 0) {
        OrvDb* t = pass.table;
        if (pass.roles.sizeField >= 0) v.size = t->GetCellDouble(pass.roles.sizeField, n, 1);
        if (pass.roles.angleField >= 0) v.angle = t->GetCellDouble(pass.roles.angleField, n, 1);
        if (pass.roles.maskField >= 0) v.mask = t->GetCellInt(pass.roles.maskField, n, 1);
        if (pass.roles.colorField >= 0) v.colour = static_cast<uint32_t>(t->GetCellInt(pass.roles.colorField, n, 1));
        if (pass.roles.alphaField >= 0) {
          v.alpha = QyRoundToLong(t->GetCellDouble(pass.roles.alphaField, n, 1) * 255 / 100);
          if (v.alpha < 1) continue;
        }
      }
    }
    if (found == 0) {
      if (selected) {
        SelectObject(p.dc, GetStockObject(NULL_BRUSH));
        SelectObject(p.dc, selectionPen);
        AddMark(p, P, r, c);
        p.FlushPolyline();
      }
      continue;
    }
    if (v.colour >= 0 && (v.colour >> 24) == 0) {
      uint32_t colour = static_cast<uint32_t>(v.colour);
      if (p.FilterColor(colour)) continue;
      v.colour = colour;
    }
    int extent = 5 * c;
    const bool white = (point->Flag & kWhiteOut) != 0;
    frame.selected = selected;
    for (int i = 0; i < found; ++i) {
      // A pattern naming a line symbol is drawn by the line-symbol library when it can.
      const double symbolAngle = v.angle - (p.rotSymbol ? 0 : p.rotationDeg);
      if (pass.disp->LDAttrib[3] && p.DrawPointLineSymbol(*patterns[i], at, symbolAngle, v.colour)) continue;
      DrawOnePattern(pass, *patterns[i], n, P, v, baseAngle, white, sizeFactor, frame, &extent);
    }
    if (exMark == 1 && (point->Flag & kSelected))
      DrawExMarkFrame(p, P, std::max(extent + c, 5 * c), framePen, systemPen, white);
  }
  SelectObject(p.dc, GetStockObject(NULL_PEN));
  for (HPEN pen : {selectionPen, systemPen, framePen})
    if (pen != nullptr) DeleteObject(pen);
  return completed && !p.CheckAbort() ? 1 : 0;
}

void MarkSubPass(PointPass& pass) {
  OrvPaint& p = pass.p;
  SelectObject(p.dc, GetStockObject(NULL_BRUSH));
  const int markCode = pass.side == 0 ? 131 : 132;
  const ArcPen* markRecord = p.systemPalette != nullptr ? p.systemPalette->FindArcPen(markCode, 1, nullptr) : nullptr;
  if (markRecord != nullptr && !p.IsInScaleRange(markRecord->ScaleDispControl)) {
    p.CheckAbort();
    return;
  }
  p.ResyncPreviewDc();
  const HPEN selectionPen = p.SelectArcPen(pass.side == 0 ? 101 : 103);
  const HPEN markPen = p.SelectArcPen(markCode);
  const HPEN systemPen = p.SelectArcPen(102);
  const HPEN framePen = p.SelectArcPen(102);
  // The white-out and contrast pens: system pen 101 with the mark pen's width.
  const HPEN whitePen = CreatePen101Copy(p, WhiteOutColour(p), markRecord);
  const HPEN contrastPen = CreatePen101Copy(p, ContrastColor(markRecord != nullptr ? markRecord->Color : 0), markRecord);
  const int r = pass.MarkRadius(), c = static_cast<int>(r * 0.705);
  const bool bold = (p.sysEnv.pntPattern & 1) != 0;
  const int exMark = pass.layer->GetParamInt(u"@PntExMark", 0);
  pass.dupGrid.Reset();
  p.ClearPolyline();
  p.ResetCurrentPoint();
  HPEN last = nullptr;
  auto use = [&](HPEN pen) {
    if (pen == last) return;
    p.FlushPolyline();
    SelectObject(p.dc, pen != nullptr ? pen : GetStockObject(BLACK_PEN));
    last = pen;
  };
  for (int k = 1; k <= pass.count; ++k) {
    if ((k & 1023) == 1 && p.CheckAbort()) break;
    const int n = pass.RecordAt(k);
    const OrvPointRecord* point = pass.Visible(n, true);
    if (point == nullptr) continue;
    if (pass.HasPatterns()) {
      const PntPat* pattern = p.FindPntPatForFeature(pass.table, pass.roles.classField, n, pass.params);
      if (pattern != nullptr && GetPntPatKind(pattern) != 0 && !p.IsInScaleRange(pattern->ScaleDispControl)) continue;
    }
    POINT P{};
    const _FPOINT at(point->P[0], point->P[1], point->P[2]);
    p.MapToDevicePoint(at, P);
    if (p.selectionMarks & 1 && (point->Flag & (kSelected | kEmphasised)) && QyOutcodePoint(at, p.viewWindow) == 0)
      p.pointLists[6].push_back(P);
    if (pass.dupGrid.IsOn() && pass.dupGrid.TestAndAdd(P)) continue;
    HPEN pen = markPen;
    if (point->Flag & kWhiteOut) pen = whitePen;
    else if (IsSelected(point->Flag, pass.disp->NoMark)) pen = selectionPen;
    else if (pass.side == 0 && (point->Flag & kSystemMark)) pen = systemPen;
    use(pen);
    if (!bold || (point->Flag & kPlainMarkFlags)) {
      AddMark(p, P, r, c);
    } else {
      // Bold mark: four contrast copies shifted by one pixel, then the mark.
      p.FlushPolyline();
      SelectObject(p.dc, contrastPen);
      static const int kShifts[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
      for (const auto& s : kShifts) StrokeMark(p.dc, POINT{P.x + s[0], P.y + s[1]}, r, c);
      SelectObject(p.dc, pen != nullptr ? pen : GetStockObject(BLACK_PEN));
      StrokeMark(p.dc, P, r, c);
    }
    if (exMark == 1 && (point->Flag & kSelected)) {
      p.FlushPolyline();  // the buffered cross belongs to the mark's pen
      DrawExMarkFrame(p, P, 5 * c, whitePen, framePen, (point->Flag & kWhiteOut) != 0);
    }
  }
  p.FlushPolyline();
  SelectObject(p.dc, GetStockObject(BLACK_PEN));
  for (HPEN pen : {selectionPen, markPen, systemPen, framePen, whitePen, contrastPen})
    if (pen != nullptr) DeleteObject(pen);
  p.CheckAbort();
}

// The label offset (half-extents in pixels) of a point's mark or symbol and
// the fine offsets of its pattern's caption.
void LabelOffsets(PointPass& pass, int n, const POINT& P, int markRadius, int offset[2], double fine[4]) {
  OrvPaint& p = pass.p;
  offset[0] = offset[1] = 0;
  if (pass.entries[0] && pass.disp->LDShape[0]) offset[0] = offset[1] = std::max(0, markRadius);
  if (!(pass.entries[0] && pass.disp->LDShape[1]) || !pass.HasPatterns()) return;
  const PntPat* pattern = p.FindPntPatForFeature(pass.table, pass.roles.classField, n, pass.params);
  if (pattern == nullptr || GetPntPatKind(pattern) == 0 || !p.IsInScaleRange(pattern->ScaleDispControl)) return;
  double size = 0, height = 0;
  if (pass.roles.sizeField >= 0) size = pass.table->GetCellDouble(pass.roles.sizeField, n, 1);
  const std::u16string_view caption(pattern->Caption);
  if (caption.find(u'@') != std::u16string_view::npos) {
    const double pxPerMm = p.dpi / 25.4;
    double value = 0;
    if (CaptionNumber(caption, u"@SX=", &value)) fine[0] = value * pxPerMm;
    if (CaptionNumber(caption, u"@SY=", &value)) fine[1] = value * pxPerMm;
    if (CaptionNumber(caption, u"@PITCH=", &value)) fine[2] = value * pxPerMm;
    if (CaptionNumber(caption, u"@FIXEDPITCH=", &value)) fine[3] = value * pxPerMm;
  }
  const bool zoomed = !pass.disp->SizeFix && p.scaleDenominator > 0;
  int w = 0, h = 0;
  const int kind = GetPntPatKind(pattern) & 3;
  if (kind == 2) {
    double sx = 0, sy = 0;
    VectorSymbolScale(*pattern, size, height, p.dpi, zoomed ? pass.Zoom() : 1, &sx, &sy);
    const RECT r = VectorSymbolRect(*pattern, P, sx, sy);
    w = r.right - r.left;
    h = r.bottom - r.top;
  } else if (kind == 1) {
    const int bw = orv_le::GetI32(pattern->PatternData + 4), bh = std::abs(orv_le::GetI32(pattern->PatternData + 8));
    double factor = pattern->Factor, d = p.dpi / 96.0;
    if (size > 0 && bw > 0) {
      factor = 1;
      d = size / (bw / static_cast<double>(p.dpi) * 25.4);
    }
    double W = bw * d, H = bh * d;
    if (zoomed) {
      W *= pass.Zoom();
      H *= pass.Zoom();
    }
    if (factor > 0) {
      W *= factor;
      H *= factor;
    }
    w = static_cast<int>(W / 2) * 2;
    h = static_cast<int>(H / 2) * 2;
  }
  offset[0] = std::max(offset[0], w / 2);
  offset[1] = std::max(offset[1], h / 2);
  const double margin = pass.table->GetParamDouble(u"TextOffsetMargin", 0);
  offset[0] = static_cast<int>(offset[0] * (1 + margin));
  offset[1] = static_cast<int>(offset[1] * (1 + margin));
}

void LabelSubPass(PointPass& pass) {
  OrvPaint& p = pass.p;
  LayerDisp* disp = pass.disp;
  OrvLayer* layer = pass.layer;
  if (p.layerServices == nullptr) return;
  LabelFieldMap map;
  std::vector<int> fields;
  const int fieldCount = p.layerServices->MapLabelFields(kOrvKindPoint, pass.side, &map, &fields);
  std::vector<int> list = fields;
  list.push_back(-1);
  const bool run = disp->LDAttrib[7] || disp->LDAttrib[0] || disp->LDAttrib[1] ||
                   ((fieldCount > 0 || !map.noteFields.empty() || !map.noteDefFields.empty()) &&
                    p.IsLabelSizeVisible(map, disp->SizeFix, disp->Font));
  if (!run) {
    if (p.drawStr != nullptr) p.drawStr->ClearClipRect();
    return;
  }
  if (layer->m_textInScreen && p.clipRectOn && p.drawStr != nullptr) p.drawStr->SetClipRect(p.clipRect);
  const char16_t* separator = disp->Horzontal ? p.attrSeparator.c_str() : nullptr;
  HFONT font = CreateFontIndirectW(&disp->Font);
  HGDIOBJ oldFont = font != nullptr ? SelectObject(p.dc, font) : nullptr;
  SetTextColor(p.dc, disp->FontColor & 0xFFFFFFu);
  SetBkMode(p.dc, TRANSPARENT);
  const bool grouping = disp->LDAttrib[6] && p.unionSwitch && layer->HasAuxRecords(kOrvKindPoint);
  const int noAlign = layer->GetParamInt(u"@NoPntTextAlign", layer->m_noTextAlign);
  const double yOffset = pass.table != nullptr ? pass.table->GetParamDouble(u"@@YOFFSET", 0) : 0;
  const int markRadius = pass.MarkRadius();
  pass.dupGrid.Reset();
  struct Item {
    __UPOS position;
    int offset[2];
  };
  std::map<int, std::vector<Item>> groups;
  bool stop = false;
  for (int k = 1; k <= pass.count && !stop; ++k) {
    if ((k & 127) == 1 && p.CheckAbort()) break;
    const int n = pass.RecordAt(k);
    const OrvPointRecord* point = pass.Visible(n, false);
    if (point == nullptr) continue;
    const _FPOINT at(point->P[0], point->P[1], point->P[2]);
    if (p.GetFastMode() && QyOutcodePoint(at, p.wideViewWindow) != 0) continue;
    const int s = p.GetLabelScaleFlags(pass.table, map, n, fieldCount, 1);
    if (s & 0x33) {
      if ((s & 0x26) == 0) continue;
    } else if (pass.HasPatterns()) {
      const PntPat* pattern = p.FindPntPatForFeature(pass.table, pass.roles.classField, n, pass.params);
      if (pattern != nullptr && GetPntPatKind(pattern) != 0 && !p.IsInScaleRange(pattern->ScaleDispControl)) continue;
    }
    if (!p.IsClassShown(p.layerDisp, pass.table, n)) continue;
    POINT P{};
    p.MapToDevicePoint(at, P);
    if (pass.dupGrid.IsOn() && !grouping && pass.dupGrid.TestAndAdd(P)) continue;
    if (p.settings.textOverPrintMode > 0 &&
        (QyOutcodePoint(at, p.viewWindow) != 0 ||
         (p.viewCorners[0].z > 0 && QyPointInPolygonPts(at, p.viewCorners, 5) < 0)))
      continue;
    int offset[2] = {0, 0};
    double fine[4] = {0, 0, 0, 0};
    if (disp->LDShape[3]) LabelOffsets(pass, n, P, markRadius, offset, fine);
    int primary = 0;
    const int u = grouping ? p.layerServices->FindLinkRecord(kOrvKindPoint, n, &primary) : 0;
    if (u > 0) {
      if (QyOutcodePoint(at, p.viewWindow) != 0) continue;
      Item item{};
      item.position.record = n;
      item.position.flag = static_cast<int32_t>(point->Flag);
      item.position.preferred = primary;
      item.position.x = at.x, item.position.y = at.y, item.position.z = at.z;
      item.offset[0] = offset[0], item.offset[1] = offset[1];
      groups[u].push_back(item);
      continue;
    }
    if (yOffset != 0) fine[1] += p.dpi * yOffset / 25.4;
    const bool withFine = disp->LDShape[3] || yOffset != 0;
    if (p.DrawFeatureLabel(n, at, disp->LDAttrib[7], disp->LDAttrib[0], disp->LDAttrib[1], nullptr, nullptr,
                           pass.table, list.data(), map, disp->NoGdiplus, separator, disp->Font, disp->SizeFix,
                           (point->Flag & kWhiteOut) ? 1 : 0, disp->LDAttrib[5], pass.params, 0, 1, noAlign,
                           disp->LDShape[3] ? offset : nullptr, withFine ? fine : nullptr) < 0)
      stop = true;
  }
  for (auto& [u, items] : groups) {
    const int pilot = p.layerServices->GetUnionPilot(kOrvKindPoint, u);
    if (pilot < 0) continue;
    std::vector<__UPOS> positions;
    for (const Item& item : items) positions.push_back(item.position);
    const int chosen = ChooseRepresentativeLabel(positions.data(), static_cast<int>(positions.size()), pilot);
    for (size_t i = 0; i < items.size(); ++i) {
      const Item& item = items[i];
      const bool representative = static_cast<int>(i) == chosen;
      const _FPOINT at(item.position.x, item.position.y, item.position.z);
      const bool withOffset = item.offset[0] >= 1 && item.offset[1] >= 1;
      p.DrawFeatureLabel(item.position.record, at, disp->LDAttrib[7], disp->LDAttrib[0], disp->LDAttrib[1], nullptr,
                         nullptr, pass.table, representative ? list.data() : nullptr, map, disp->NoGdiplus, separator,
                         disp->Font, disp->SizeFix, (item.position.flag & static_cast<int32_t>(kWhiteOut)) ? 1 : 0,
                         disp->LDAttrib[5], pass.params, 0, representative ? 1 : 0, noAlign,
                         withOffset ? item.offset : nullptr, nullptr);
    }
  }
  if (oldFont != nullptr) SelectObject(p.dc, oldFont);
  if (font != nullptr) DeleteObject(font);
  if (p.drawStr != nullptr) p.drawStr->ClearClipRect();
}

}  // namespace

namespace {

// Attribute circles: for every shown point, the circle of each of its
// circle-display fields, with the point table's circle options applied.
void AttributeCircles(PointPass& pass) {
  OrvPaint& p = pass.p;
  if (p.layerServices == nullptr || pass.table == nullptr) return;
  LabelFieldMap map;
  std::vector<int> fields;
  const int fieldCount = p.layerServices->MapLabelFields(kOrvKindPoint, pass.side, &map, &fields);
  if (map.circleFields.empty()) return;
  // A colour option that is not set keeps the circle's own colour.
  auto colour = [&](const char16_t* key) -> int64_t {
    if (pass.table->GetParam(key).empty()) return -1;
    return static_cast<int64_t>(pass.table->GetParamColor(key, 0));
  };
  PaintCircleOverrides overrides;
  overrides.penColor = colour(u"@CirclePenColor");
  overrides.brushColor = colour(u"@CircleBrushColor");
  overrides.penWidthMm = pass.table->GetParamDouble(u"@CirclePenWidth", 0);
  for (int n = 1; n <= pass.count; ++n) {
    if ((n & 1023) == 1 && p.CheckAbort()) break;
    const OrvPointRecord* point = pass.Visible(n, false);
    if (point == nullptr || !p.PassesValueFilter(p.layerDisp, pass.table, n)) continue;
    // The scale control of the labels holds for the circles too.
    const int s = p.GetLabelScaleFlags(pass.table, map, n, fieldCount, 1);
    if (s & 0x33) {
      if ((s & 0x26) == 0) continue;
    } else if (pass.HasPatterns()) {
      const PntPat* pattern = p.FindPntPatForFeature(pass.table, pass.roles.classField, n, pass.params);
      if (pattern != nullptr && GetPntPatKind(pattern) != 0 && !p.IsInScaleRange(pattern->ScaleDispControl)) continue;
    }
    const _FPOINT at(point->P[0], point->P[1], point->P[2]);
    for (int field : map.circleFields) p.DrawCircleAttribute(n, at, pass.table, field, &overrides);
  }
}

// Union lines: for every union of points with more than one member, a line
// through the members in member order and a dot at each member. The pen and
// brush are those of class code -1 of the point render parameters (a null
// pen draws none), else light blue ones.
void UnionLines(PointPass& pass) {
  OrvPaint& p = pass.p;
  OrvLayer* layer = pass.layer;
  if (layer->GetParamInt(u"@UnionLine", 0) == 0) return;
  const int unions = layer->GetCount(kOrvKindPointUnion, 0);
  if (unions < 1) return;
  constexpr uint32_t kUnionColour = 0xC0C0FFu;  // light red
  constexpr uint32_t kNullPenStyle = 5;
  const ArcPen* penRecord = pass.params != nullptr ? pass.params->FindArcPen(-1, 1, nullptr) : nullptr;
  if (penRecord != nullptr && (penRecord->Style & 0xF) == kNullPenStyle) return;
  HPEN pen = nullptr;
  int dot = 0;
  if (penRecord != nullptr) {
    pen = CreateArcPen(penRecord, p.dpi);
    dot = static_cast<int>(p.dpi * std::max(0.5, penRecord->Width * 1.5) / 25.4 + 0.5);
  } else {
    pen = CreatePen(PS_SOLID, 5, kUnionColour);
    dot = p.dpi * 6 / 96;
  }
  const PolBrush* brushRecord = pass.params != nullptr ? pass.params->FindPolBrush(-1, 1, nullptr) : nullptr;
  HBRUSH brush = brushRecord != nullptr ? CreatePolBrush(brushRecord, 0, 1.0) : CreateSolidBrush(kUnionColour);
  const HGDIOBJ previousPen = SelectObject(p.dc, pen != nullptr ? pen : GetStockObject(BLACK_PEN));
  const HGDIOBJ previousBrush = SelectObject(p.dc, brush != nullptr ? brush : GetStockObject(NULL_BRUSH));
  std::vector<POINT> line;
  // Numbers of removed unions answer no record: walk until every live one was seen.
  for (int n = 1, seen = 0, k = 1; seen < unions; ++n) {
    const OrvUnionRecord* onion = layer->GetAuxRecord(kOrvKindPoint, n, 0);
    if (onion == nullptr) continue;
    ++seen;
    if ((k++ & 1023) == 1 && p.CheckAbort()) break;
    if (onion->Members == nullptr || onion->MemberCount <= 1) continue;
    line.clear();
    for (int i = 0; i < onion->MemberCount; ++i) {
      const OrvPointRecord* point = layer->GetPoint(onion->Members[i], 0);
      if (point == nullptr) continue;
      POINT P{};
      p.MapToDevicePoint(_FPOINT(point->P[0], point->P[1], point->P[2]), P);
      line.push_back(P);
    }
    if (line.empty()) continue;
    SelectObject(p.dc, pen != nullptr ? pen : GetStockObject(BLACK_PEN));
    Polyline(p.dc, line.data(), static_cast<int>(line.size()));
    SelectObject(p.dc, GetStockObject(NULL_PEN));
    for (const POINT& P : line) Ellipse(p.dc, P.x - dot, P.y - dot, P.x + dot + 1, P.y + dot + 1);
  }
  SelectObject(p.dc, previousPen);
  SelectObject(p.dc, previousBrush);
  if (pen != nullptr) DeleteObject(pen);
  if (brush != nullptr) DeleteObject(brush);
}

}  // namespace

void OrvPaint::DrawPoints(const uint8_t* entries, int side, int stage) {
  OrvLayer* layer = currentLayer;
  if (layer == nullptr || entries == nullptr) return;
  const int count = layer->GetCount(kOrvKindPoint, 1);
  if (count < 1) return;
  LayerDisp* disp = layer->GetDispFields(kOrvKindPoint, side);
  if (disp == nullptr || !IsInScaleRange(disp->LDScale)) return;
  layerDisp = layerDispAux != nullptr ? &layerDispAux->point : nullptr;
  PointPass pass{*this, layer, disp, entries, side, count, nullptr, layer->GetKindDb(kOrvKindPoint), {}, {}, false};
  pass.params = layerServices != nullptr ? layerServices->GetKindRenderParams(kOrvKindPoint) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  if (layerServices != nullptr) FindSymbolFieldRoles(pass.table, layerServices->GetFieldRenderFlags(kOrvKindPoint),
                                                     &pass.roles);
  pass.reversed = disp->LDAttrib[4] != 0;
  pass.dupGrid.Init(disp->LDAttrib[4] != 0);
  if (stage == paint_stage::kPoints) {
    if (entries[0] && disp->LDShape[1] && !PatternSubPass(pass)) return;
    if (entries[0] && disp->LDShape[0]) MarkSubPass(pass);
  } else if (stage == paint_stage::kPointSymbols && entries[3]) {
    AttributeCircles(pass);
    UnionLines(pass);
  } else if (stage == paint_stage::kPointTexts && entries[3]) {
    LabelSubPass(pass);
    CheckAbort();
  }
}
