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
#include "render/paint/point_pass.h"
#include "render/paint/point_symbols.h"
#include "graphics/qy_gdi_graphics.h"
#include "render/symbology/gdi_pens.h"
#include "render/symbology/point_patterns.h"
#include "render/symbology/render_params.h"
#include "render/symbology/symbol_gdi_styles.h"
#include "render/symbology/symbol_records.h"

namespace {

using namespace point_pass;

// The crossed circle of the point mark drawn directly (move-to, line-to).
void StrokeMark(HDC dc, const POINT& P, int r, int c) {
  MoveToEx(dc, P.x - c, P.y - c, nullptr);
  LineTo(dc, P.x + c + 1, P.y + c + 1);
  MoveToEx(dc, P.x - c, P.y + c, nullptr);
  LineTo(dc, P.x + c + 1, P.y - c - 1);
  Ellipse(dc, P.x - r, P.y - r, P.x + r + 1, P.y + r + 1);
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
  p.BuildLineSymbolStyles(&pass.highlightStyle, &pass.maskStyle);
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
    Feature point;
    if (!pass.Visible(n, true, &point)) continue;
    POINT P{};
    const _FPOINT& at = point.at;
    p.MapToDevicePoint(at, P);
    const bool selected = IsSelected(point.flag, pass.disp->NoMark);
    if (p.selectionMarks & 1 && (point.flag & (kSelected | kEmphasised)) && QyOutcodePoint(at, p.viewWindow) == 0)
      p.pointLists[6].push_back(P);
    if (pass.dupGrid.IsOn() && pass.dupGrid.TestAndAdd(P)) continue;
    PointValues v;
    PntPat* patterns[kMaxPatterns];
    const int found = CollectFeaturePatterns(pass, n, patterns, &v);
    if (found < 0) continue;
    if (found == 0) {
      if (selected) {
        SelectObject(p.dc, GetStockObject(NULL_BRUSH));
        SelectObject(p.dc, selectionPen);
        AddMark(p, P, r, c);
        p.FlushPolyline();
      }
      continue;
    }
    if (!FilterPointColour(p, &v)) continue;
    int extent = 5 * c;
    const bool white = (point.flag & kWhiteOut) != 0;
    frame.selected = selected;
    // A pattern of neither kind shows the selection mark in its place.
    if (DrawFeaturePatterns(pass, n, at, P, patterns, found, v, white, sizeFactor, frame, &extent) > 0 && selected) {
      SelectObject(p.dc, GetStockObject(NULL_BRUSH));
      SelectObject(p.dc, selectionPen);
      AddMark(p, P, r, c);
      p.FlushPolyline();
    }
    if (exMark == 1 && (point.flag & kSelected))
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
    Feature point;
    if (!pass.Visible(n, true, &point)) continue;
    POINT P{};
    const _FPOINT& at = point.at;
    p.MapToDevicePoint(at, P);
    const bool listed =
        p.selectionMarks & 1 && (point.flag & (kSelected | kEmphasised)) && QyOutcodePoint(at, p.viewWindow) == 0;
    // A mark whose place an earlier mark took is left out below unless the
    // point is listed for the selection marks; the scale test only reads.
    if (!listed && pass.dupGrid.IsOn() && pass.dupGrid.Covers(P)) continue;
    if (pass.PatternOutOfScale(n)) continue;
    if (listed) p.pointLists[6].push_back(P);
    if (pass.dupGrid.IsOn() && pass.dupGrid.TestAndAdd(P)) continue;
    HPEN pen = markPen;
    if (point.flag & kWhiteOut) pen = whitePen;
    else if (IsSelected(point.flag, pass.disp->NoMark)) pen = selectionPen;
    else if (pass.side == 0 && (point.flag & kSystemMark)) pen = systemPen;
    use(pen);
    if (!bold || (point.flag & kPlainMarkFlags)) {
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
    if (exMark == 1 && (point.flag & kSelected)) {
      p.FlushPolyline();  // the buffered cross belongs to the mark's pen
      DrawExMarkFrame(p, P, 5 * c, whitePen, framePen, (point.flag & kWhiteOut) != 0);
    }
  }
  p.FlushPolyline();
  SelectObject(p.dc, GetStockObject(BLACK_PEN));
  for (HPEN pen : {selectionPen, markPen, systemPen, framePen, whitePen, contrastPen})
    if (pen != nullptr) DeleteObject(pen);
  p.CheckAbort();
}

}  // namespace

namespace {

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
  PointPass pass(*this, layer, nullptr, entries, side, 0, kOrvKindPoint);
  if (!BeginPass(pass)) return;
  LayerDisp* disp = pass.disp;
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
