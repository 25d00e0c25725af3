// OrvPaint::DrawNodes: the nodes of the bound layer, the end points and
// junctions of its arcs. A node where exactly one arc ends is a terminal
// node, drawn as a square; every other node is a junction node, drawn as a
// circle. Stage 201 draws the point patterns of the node table's symbology
// (QR codes and line symbols included) and then the node marks; stage 211
// the attribute circles; stage 221 the labels. Terminal and junction nodes
// are switched by the display mode's TNode and JNode bytes.
#include <algorithm>

#include "attrdb/orv_db.h"
#include "foundation/qy_profile_values.h"
#include "geometry/qy_plane_geom.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_stage_codes.h"
#include "render/paint/point_pass.h"
#include "render/symbology/gdi_pens.h"
#include "render/symbology/point_patterns.h"
#include "render/symbology/render_params.h"

namespace {

using namespace point_pass;

bool IsTerminal(const Feature& node) { return node.arcCount == 1; }

// The node-mark sizes in pixels: the junction circle's radius and the
// terminal square's half-size.
struct NodeMarkSize {
  int r = 0, s = 0;
  explicit NodeMarkSize(const PointPass& pass) : r(pass.MarkRadius()), s(static_cast<int>(r * 2.5 / 3 + 0.5)) {}
};

// The node's mark outline at P with the selected pen and brush.
void DrawNodeMark(HDC dc, const POINT& P, bool terminal, const NodeMarkSize& size) {
  if (terminal) Rectangle(dc, P.x - size.s, P.y - size.s, P.x + size.s + 1, P.y + size.s + 1);
  else Ellipse(dc, P.x - size.r, P.y - size.r, P.x + size.r + 1, P.y + size.r + 1);
}

// Which node types a sub-pass draws.
struct NodeSwitches {
  bool terminal = false, junction = false;
  bool Any() const { return terminal || junction; }
  bool For(const Feature& node) const { return IsTerminal(node) ? terminal : junction; }
};

// Selected nodes inside the view go to point list 0 for the selection-mark stage.
void GatherSelected(OrvPaint& p, const Feature& node, const POINT& P) {
  if ((p.selectionMarks & 1) && (node.flag & (kSelected | kEmphasised)) && QyOutcodePoint(node.at, p.viewWindow) == 0)
    p.pointLists[0].push_back(P);
}

// Point patterns on the nodes whose type is switched on; a selected node
// without a drawable pattern gets its mark in the selection pen. Returns 0
// when the walk was aborted.
int PatternSubPass(PointPass& pass, NodeSwitches on) {
  OrvPaint& p = pass.p;
  SelectObject(p.dc, GetStockObject(NULL_BRUSH));
  const int sizeFactor = pass.table != nullptr ? pass.table->GetParamInt(u"@SizeFactor", 0) : 0;
  const int selectionCode = pass.side == 0 ? 101 : 103;
  const HPEN selectionPen = p.SelectArcPen(selectionCode);
  SelectionFrame frame;
  frame.pen = selectionPen;
  frame.record = p.systemPalette != nullptr ? p.systemPalette->FindArcPen(selectionCode, 1, nullptr) : nullptr;
  const NodeMarkSize size(pass);
  pass.sizeLimits.Init(&p.sysEnv.symbolSize, p.dpi, QyGetProfileInt(u"SystemEnvMgr", u"SymSizeCtrl", 0));
  p.BuildLineSymbolStyles(&pass.highlightStyle, nullptr);
  p.ClearPolyline();
  p.ResetCurrentPoint();
  auto selectionMark = [&](const Feature& node, const POINT& P) {
    SelectObject(p.dc, GetStockObject(NULL_BRUSH));
    SelectObject(p.dc, selectionPen != nullptr ? selectionPen : GetStockObject(BLACK_PEN));
    DrawNodeMark(p.dc, P, IsTerminal(node), size);
    p.FlushPolyline();
  };
  int completed = 1;
  for (int n = 1; n <= pass.count; ++n) {
    if ((n & 1023) == 1 && p.CheckAbort()) {
      completed = 0;
      break;
    }
    Feature node;
    if (!pass.Visible(n, true, &node) || !on.For(node)) continue;
    POINT P{};
    p.MapToDevicePoint(node.at, P);
    GatherSelected(p, node, P);
    const bool selected = IsSelected(node.flag, pass.disp->NoMark);
    PointValues v;
    PntPat* patterns[kMaxPatterns];
    const int found = CollectFeaturePatterns(pass, n, patterns, &v);
    if (found < 0) continue;
    if (found == 0) {
      if (selected) selectionMark(node, P);
      continue;
    }
    if (!FilterPointColour(p, &v)) continue;
    const bool white = (node.flag & kWhiteOut) != 0;
    frame.selected = selected;
    int extent = 0;
    // A pattern of neither kind leaves only the selection to show.
    if (DrawFeaturePatterns(pass, n, node.at, P, patterns, found, v, white, sizeFactor, frame, &extent) > 0 &&
        selected)
      selectionMark(node, P);
  }
  SelectObject(p.dc, GetStockObject(NULL_PEN));
  if (selectionPen != nullptr) DeleteObject(selectionPen);
  return completed && !p.CheckAbort() ? 1 : 0;
}

// Squares on terminal nodes and circles on junction nodes, each type in its
// own system pen and only at scales inside that pen's range.
void MarkSubPass(PointPass& pass, NodeSwitches on) {
  OrvPaint& p = pass.p;
  RenderParams* palette = p.systemPalette;
  const int terminalCode = pass.side == 0 ? 122 : 124, junctionCode = pass.side == 0 ? 121 : 123;
  const ArcPen* terminalRecord = palette != nullptr ? palette->FindArcPen(terminalCode, 1, nullptr) : nullptr;
  const ArcPen* junctionRecord = palette != nullptr ? palette->FindArcPen(junctionCode, 1, nullptr) : nullptr;
  if (terminalRecord != nullptr && !p.IsInScaleRange(terminalRecord->ScaleDispControl)) on.terminal = false;
  if (junctionRecord != nullptr && !p.IsInScaleRange(junctionRecord->ScaleDispControl)) on.junction = false;
  if (!on.Any()) {
    p.CheckAbort();
    return;
  }
  p.ResyncPreviewDc();
  SelectObject(p.dc, GetStockObject(NULL_BRUSH));
  const HPEN selectionPen = p.SelectArcPen(pass.side == 0 ? 101 : 103);
  const HPEN systemPen = p.SelectArcPen(102);
  const HPEN junctionPen = p.SelectArcPen(junctionCode);
  const HPEN terminalPen = p.SelectArcPen(terminalCode);
  // System pen 101 with the junction pen's width: in the white-out colour,
  // and in the contrast colours of the two mark pens.
  const HPEN whitePen = CreatePen101Copy(p, WhiteOutColour(p), junctionRecord);
  const HPEN terminalContrast =
      CreatePen101Copy(p, ContrastColor(terminalRecord != nullptr ? terminalRecord->Color : 0), junctionRecord);
  const HPEN junctionContrast =
      CreatePen101Copy(p, ContrastColor(junctionRecord != nullptr ? junctionRecord->Color : 0), junctionRecord);
  const NodeMarkSize size(pass);
  const bool bold = (p.sysEnv.tNodePattern & 1) != 0;
  p.ClearPolyline();
  p.ResetCurrentPoint();
  HPEN last = nullptr;
  bool anySelected = false;
  auto use = [&](HPEN pen) {
    if (anySelected && pen == last) return;
    p.FlushPolyline();
    SelectObject(p.dc, pen != nullptr ? pen : GetStockObject(BLACK_PEN));
    last = pen;
    anySelected = true;
  };
  for (int n = 1; n <= pass.count; ++n) {
    if ((n & 1023) == 1 && p.CheckAbort()) break;
    Feature node;
    if (!pass.Visible(n, false, &node) || !on.For(node)) continue;
    if (QyOutcodePoint(node.at, p.viewWindow) != 0) continue;
    if (pass.PatternOutOfScale(n) || !p.PassesValueFilter(p.layerDisp, pass.table, n)) continue;
    POINT P{};
    p.MapToDevicePoint(node.at, P);
    GatherSelected(p, node, P);
    const bool terminal = IsTerminal(node);
    const HPEN typePen = terminal ? terminalPen : junctionPen;
    HPEN pen = typePen;
    if (node.flag & kWhiteOut) pen = whitePen;
    else if (IsSelected(node.flag, pass.disp->NoMark)) pen = selectionPen;
    else if (pass.side == 0 && (node.flag & kSystemMark)) pen = systemPen;
    use(pen);
    if (!bold || (node.flag & kPlainMarkFlags)) {
      DrawNodeMark(p.dc, P, terminal, size);
      continue;
    }
    // Bold mark: contrast copies shifted by one pixel each way, then the mark
    // in its type's pen.
    SelectObject(p.dc, terminal ? terminalContrast : junctionContrast);
    static const int kShifts[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& d : kShifts) DrawNodeMark(p.dc, POINT{P.x + d[0], P.y + d[1]}, terminal, size);
    SelectObject(p.dc, typePen != nullptr ? typePen : GetStockObject(BLACK_PEN));
    DrawNodeMark(p.dc, P, terminal, size);
    last = typePen;
  }
  p.FlushPolyline();
  SelectObject(p.dc, GetStockObject(BLACK_PEN));
  for (HPEN pen : {selectionPen, systemPen, junctionPen, terminalPen, whitePen, terminalContrast, junctionContrast})
    if (pen != nullptr) DeleteObject(pen);
  p.CheckAbort();
}

}  // namespace

void OrvPaint::DrawNodes(const uint8_t* entries, int side, int stage) {
  OrvLayer* layer = currentLayer;
  if (layer == nullptr || entries == nullptr) return;
  PointPass pass(*this, layer, nullptr, entries, side, 0, kOrvKindNode);
  if (!BeginPass(pass)) return;
  const LayerDisp* disp = pass.disp;
  if (stage == paint_stage::kNodes) {
    const NodeSwitches patterns{entries[0] && disp->LDShape[2], entries[1] && disp->LDShape[2]};
    if (patterns.Any() && !PatternSubPass(pass, patterns)) return;
    const NodeSwitches marks{entries[0] && disp->LDShape[0], entries[1] && disp->LDShape[1]};
    if (marks.Any()) MarkSubPass(pass, marks);
  } else if (stage == paint_stage::kNodeSymbols && entries[3]) {
    AttributeCircles(pass);
  } else if (stage == paint_stage::kNodeTexts && entries[3]) {
    LabelSubPass(pass);
    CheckAbort();
  }
}
