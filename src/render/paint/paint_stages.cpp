// The stage dispatcher: what one stage code of the draw order draws. The
// background and overlay stages run once; the per-layer stages walk the
// layers from last to first with the project's current layer last (a code c
// for the other layers, c + 1000 for the current one); the wide-area vector
// stages 801-899 go to their own operations; stage 9999 places the collected
// labels. With the display mode's DrawLayerMode on, stage 9001 draws each
// layer complete, sub-stage by sub-stage, and the other per-layer codes draw
// nothing.
#include <cwctype>

#include "layers/orv_layer.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_stage_codes.h"

using namespace paint_stage;

namespace {

// Stands in for the side record when there is no display mode, or the mode has none for the side.
// PrepareLayer can then keep null for "pass this layer over", and the walks may read at any switch
// offset without a test of their own. All its switches read as off, so scaleControl becomes 0 and
// the scale test is left out.
const uint8_t kNoSwitches[kSideRecordSize] = {};

// Folds only A to Z on both sides, so the result does not depend on a locale. A token shorter than
// the word fails inside the loop before it is read past its end; a longer one fails at the final
// length test: "ARC" equals "Arc", while "Arcs" stops at i = 3 with a size of 4.
bool SameTokenIgnoringCase(const std::u16string& token, const char* word) {
  size_t i = 0;
  for (; word[i] != 0; ++i) {
    if (i >= token.size()) return false;
    char16_t c = token[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    char w = word[i];
    if (w >= 'A' && w <= 'Z') w = static_cast<char>(w - 'A' + 'a');
    if (c != static_cast<char16_t>(w)) return false;
  }
  return i == token.size();
}

// The layer's own order of sub-stages from its "@DrawOrder" option.
std::vector<_OrvPaintDrawOrder> LayerOrder(OrvLayer* layer, const std::vector<_OrvPaintDrawOrder>& whole) {
  // Without the option the layer follows the renderer's whole order. With it, only the codes added
  // below are drawn for the layer, so layer marks, grid cell labels, mark lists and control-point
  // marks drop out. "Pol,Arc" gives 511, 512, then 301 to 304, 311, 312, 313, 321, then 101, 111,
  // 113, 121.
  const std::u16string text = layer->GetParam(u"@DrawOrder", u"");
  if (text.empty()) return whole;
  std::vector<_OrvPaintDrawOrder> order;
  auto add = [&order](std::initializer_list<int> codes) {
    for (int c : codes) {
      _OrvPaintDrawOrder e;
      e.ID = static_cast<uint16_t>(c);
      order.push_back(e);
    }
  };
  // The map-service images come first whatever the option names, so the layer's features are drawn
  // over them.
  add({kMapServiceImages, kMapServiceImagesSecond});
  std::u16string token;
  auto flush = [&]() {
    // Neighbouring separators, as in "Arc, Pol", leave an empty token between them, which adds
    // nothing.
    if (token.empty()) return;
    if (SameTokenIgnoringCase(token, "Arc")) add({kArcs, kArcSymbols, kArcCharts, kArcTexts});
    else if (SameTokenIgnoringCase(token, "Node")) add({kNodes, kNodeSymbols, kNodeCharts, kNodeTexts});
    else if (SameTokenIgnoringCase(token, "Pol"))
      add({kPolygonsGroup0, kPolygonsGroup1, kPolygonsGroup2, kPolygonsGroup3, kPolygonSymbols, kPolygonCentreMarks,
           kPolygonCharts, kPolygonTexts});
    else if (SameTokenIgnoringCase(token, "Pnt")) add({kPoints, kPointSymbols, kPointCharts, kPointTexts});
    // Cleared for an unknown word too; it is dropped and does not run into the next one.
    token.clear();
  };
  for (char16_t c : text) {
    if (c == u' ' || c == u',' || c == u':' || c == u';')
      flush();
    else
      token.push_back(c);
  }
  // The last word has no separator after it, so the loop alone would lose it.
  flush();
  return order;
}

}  // namespace

namespace {

// Runs the background and overlay stage of the code once; true when the code
// is one of them.
bool RunOnceStage(OrvPaint& p, int code, const PaintDispModeSwitches& s) {
  PaintBackgroundStages* bg = p.backgroundStages;
  // Over a saved background the background stages draw nothing.
  const bool background = code == kWideImages || code == kWideImagesSecond || code == kMesh || code == kTin32 ||
                          code == kTin33 || code == kTin34 || code == kTin35 || code == kWmsLayer ||
                          code == kWebTiles || code == kWmtsLayer || code == kEmpty44 || code == kAuxImages;
  // Grids, pictures and the overlay codes from 601 on are not in the list, so a partial repaint
  // still draws them.
  if (background && p.partialRepaint != 0) return true;
  switch (code) {
    case kGrids:
      if (s.Grid || s.Grid2) p.DrawGrids(p.dispMode);
      return true;
    case kWideImages:
    case kWideImagesSecond:
      // The pass index is 0 for code 21 and 1 for code 22.
      if (s.Wai && bg != nullptr) bg->DrawWaiLayerStage(p, code - kWideImages);
      return true;
    case kMesh:
      p.DrawHMesh();
      return true;
    case kTin32: case kTin33: case kTin34: case kTin35:
      // DrawTin is given no code; currentStageCode, from which both dispatchers take theirs, still
      // holds 32 to 35 during the call.
      p.DrawTin();
      return true;
    case kWmsLayer:
      if (bg != nullptr) bg->DrawWmsLayer(p);
      return true;
    case kWebTiles:
      if (bg != nullptr) {
        // Tiles go first so that their overlays end up on top.
        bg->DrawWebTileStage(p);
        bg->DrawWebTileOverlays(p);
      }
      return true;
    case kWmtsLayer:
      if (bg != nullptr) bg->DrawWmtsLayer(p);
      return true;
    case kEmpty44: case kMapService61:
      return true;
    case kAuxImages:
      if (bg != nullptr) bg->DrawAuxImages(p);
      return true;
    case kOverlay601:
      p.DrawOverlay601();
      return true;
    case kFlagMarks:
      p.DrawFlagMarks();
      p.DrawNumberedVertices();
      return true;
    case kRangeScanVertices:
      p.DrawRangeScanVertices();
      return true;
    case kViewPolygons:
      p.DrawViewPolygons();
      return true;
    case kPicturesLevel0: case kPicturesLevel1: case kPicturesLevel2: case kPicturesLevel3:
      if (s.BkPicture) p.DrawPicturesOfLevel(code - kPicturesLevel0);
      return true;
    case kSketchLayers:
      p.DrawSketchLayers();
      return true;
    case kScaleBar:
      p.DrawScaleBar(p.settings.scaleBarMode, 0);
      return true;
    case kScreenMarkProject:
      p.DrawScreenMarkProject(0);
      return true;
    case kQrMap:
      p.DrawQrMap();
      return true;
    case kDrawingElements:
      p.DrawEShapeElements();
      return true;
    // Per-layer codes, 801 to 899, 9001 and 9999 end here and are left to the dispatchers.
    default:
      return false;
  }
}

// The resync comes before p.graphics and p.dc are read, so the label renderer gets the surface and
// device context as they stand after it. Without a label renderer nothing is placed.
void PlaceLabels(OrvPaint& p) {
  p.ResyncPreviewDc();
  if (p.drawStr == nullptr) return;
  p.drawStr->SetGraphics(p.graphics);
  p.drawStr->PlaceAndDrawLabels(p.dc, 1);
}

// The layers of a walk: the list from last to first without the current
// layer, then the current layer (index -1).
// A partial repaint of mode 2 leaves the other layers out; a print leaves
// out the layers whose parameter "NoPrint" is above 0. `drawingLayerId`,
// when given, names each layer the walk comes to.
template <typename Visit>
void WalkLayers(const OrvPaint& p, const PaintLayerList& layers, OrvLayer* current, Visit visit,
                int* drawingLayerId = nullptr) {
  // The index is signed because the walk ends at -1, the current layer's turn. Layers A, B, C with
  // B current are visited as C, A, B; an empty list still visits the current layer.
  for (int d = static_cast<int>(layers.size()) - 1; d >= -1; --d) {
    OrvLayer* layer = d < 0 ? current : layers[static_cast<size_t>(d)].first;
    if (layer == nullptr) continue;
    // Set ahead of the tests below, so it also names layers that are then passed over, and it
    // keeps the last one after the walk.
    if (drawingLayerId != nullptr) *drawingLayerId = layer->GetObjectId();
    // The current layer's own place in the list is skipped, or it would be drawn twice. Its list
    // flag is therefore not consulted: it is visited at -1 even when that flag is 0.
    if (d >= 0 && (layer == current || layers[static_cast<size_t>(d)].second == 0 || p.partialRepaint == 2)) continue;
    // Unlike the test above, this one holds for the current layer too.
    if (p.printer && layer->GetParamInt(u"NoPrint", 0) > 0) continue;
    // The visitor receives side 0 for the current layer and 1 for the others, the same number that
    // selects the side record. Its answer false ends the whole walk; to pass over a single layer
    // it must answer true.
    if (!visit(layer, d < 0 ? 0 : 1)) break;
  }
}

// Steps common to both layer walks once a layer is chosen: the abort test,
// the side record, the scale test and the binding. Null when the layer is
// passed over (or the walk is to end: *stop is set).
const uint8_t* PrepareLayer(OrvPaint& p, OrvLayer* layer, int side, bool* stop) {
  *stop = false;
  // Tested before any renderer state is changed for the layer.
  if (p.CheckAbort()) {
    *stop = true;
    // Null with *stop set ends the walk; null with *stop false, as from the scale test, only moves
    // on to the next layer.
    return nullptr;
  }
  const uint8_t* record = p.dispMode != nullptr ? p.dispMode->GetSideRecord(side) : nullptr;
  if (record == nullptr) record = kNoSwitches;
  p.scaleControl = record[kSwScaleCtrl];
  p.layerScaleDenominator = layer->GetScaleDenominator();
  if (p.scaleControl != 0) {
    // Other layers are tested whenever the switch is on. The current layer is tested only when
    // both low bits of its Ctrl are set: 3 is tested, 1 or 2 is not, and the layer then shows at
    // any scale.
    const bool test = side == 1 || (layer->GetScaleDispControl().Ctrl & 3) == 3;
    if (test && !layer->IsShownAtScale(p.scaleDenominator)) return nullptr;
  }
  // The drawing methods take no layer argument, so this must precede them. A layer refused by the
  // scale test leaves the earlier binding in place, although scaleControl and
  // layerScaleDenominator are already its own.
  p.BindLayer(layer);
  return record;
}

// The code must lie within 701 to 704, since it indexes the table unchecked; the case labels of
// both callers ensure it. 703 gives row 2, lists 4 and 5. The second argument of DrawMarkList
// tells the first list of the pair (0) from the second (1).
void RunMarkLists(OrvPaint& p, int code) {
  static const int kLists[4][2] = {{2, 3}, {0, 1}, {4, 5}, {6, 7}};
  const int* pair = kLists[code - kMarkLists23];
  p.DrawMarkList(p.pointLists[pair[0]], 0, 0);
  p.DrawMarkList(p.pointLists[pair[1]], 1, 0);
}

// Takes the full code, 1991 or 1992, not the sub-stage code. The two switches are independent:
// hiding the marks does not hide the mesh labels.
void RunGcpStage(OrvPaint& p, int code, const PaintDispModeSwitches& s) {
  if (!s.HideBpos) p.DrawGcpMarks(code);
  if (s.MeshText) p.DrawHMeshLabels();
}

// Ties a layer's polygons to one of the four fill group stages: level 2 matches code 303 only, and
// a level outside 0 to 3 matches none.
bool PolygonGroupMatches(OrvLayer* layer, int sub) {
  return layer->m_polFillLevel == sub - kPolygonsGroup0 && layer->ContainsPolygons();
}

}  // namespace

// Draws the single code held in currentStageCode. The once-only stage is tried first, then the
// wide-area vector range and label placement, which both return, and last the layer walk. A
// once-only code also reaches the walk, where no case takes it.
void OrvPaint::DispatchStage(const PaintLayerList& layers) {
  if (project == nullptr) return;
  BindLayer(project->GetCurrentLayer());
  ResyncPreviewDc();
  const PaintDispModeSwitches s = dispMode != nullptr ? dispMode->GetSwitches() : PaintDispModeSwitches{};
  const int code = currentStageCode;
  RunOnceStage(*this, code, s);
  // Bound again so that what follows starts from the current layer, whatever the stage above left
  // bound.
  BindLayer(project->GetCurrentLayer());
  if (code >= kWideVectorFirst && code <= kWideVectorLast) {
    if (!s.WaLine || partialRepaint != 0) return;
    if (backgroundStages != nullptr && (backgroundStages->GetCentreLineBits(*this) & 7))
      backgroundStages->DrawGsiCentreLines(*this);
    // Several codes fall within 801 to 899, and the flag lets only the first of them draw the
    // vector tiles; DrawVectorLayerStage runs for each.
    if (vectorTilesDrawn == 0) {
      if (backgroundStages != nullptr) backgroundStages->DrawVectorTiles(*this);
      vectorTilesDrawn = 1;
    }
    DrawVectorLayerStage();
    return;
  }
  if (code == kPlaceLabels) {
    if (CheckAbort() || collectLabels == 0) return;
    PlaceLabels(*this);
    return;
  }
  OrvLayer* current = project->GetCurrentLayer();
  WalkLayers(*this, layers, current, [&](OrvLayer* layer, int side) {
    const bool currentOnly = code >= kCurrentLayerFirst && code <= kCurrentLayerLast;
    // Each code serves one side: 1101 is drawn for the current layer alone as sub-stage 101, and
    // plain 101 for the others alone. True here means "next layer".
    if ((side == 0) != currentOnly) return true;
    const int sub = currentOnly ? code - kStageCurrentLayer : code;
    bool stop = false;
    const uint8_t* r = PrepareLayer(*this, layer, side, &stop);
    if (stop) return false;
    if (r == nullptr) return true;
    // Each pointer starts at its group's first switch within the side record, so arc[3] is the
    // fourth arc switch. The record belongs to this layer's side and must be fetched anew for each
    // layer.
    const uint8_t* arc = r + kSwArcLine;
    const uint8_t* node = r + kSwTNode;
    const uint8_t* pnt = r + kSwPnt;
    const uint8_t* pol = r + kSwPolFill;
    const uint8_t* image = r + kSwFrame;
    switch (sub) {
      case kLayerMarks: DrawLayerMarks(image, side); break;
      case kArcs: if (arc[0] || arc[1] || arc[2]) DrawArcs(arc, side, sub); break;
      case kArcSymbols: case kArcTexts: if (arc[3]) DrawArcs(arc, side, sub); break;
      case kArcCharts: DrawArcCharts(arc, side); break;
      case kNodes: if (node[0] || node[1]) DrawNodes(node, side, sub); break;
      case kNodeSymbols: case kNodeTexts: if (node[3]) DrawNodes(node, side, sub); break;
      case kNodeCharts: DrawNodeCharts(node, side); break;
      case kPolygonsGroup0: case kPolygonsGroup1: case kPolygonsGroup2: case kPolygonsGroup3:
        if (PolygonGroupMatches(layer, sub)) DrawPolygons(pol, side, sub);
        break;
      case kPolygonCentreMarks: DrawPolygonCentreMarks(side); break;
      case kPolygonCharts: DrawPolygonCharts(pol, side); break;
      case kPolygonTexts: DrawPolygons(pol, side, sub); break;
      case kPoints: if (pnt[0]) DrawPoints(pnt, side, sub); break;
      case kPointSymbols: case kPointTexts: if (pnt[3]) DrawPoints(pnt, side, sub); break;
      case kPointCharts: DrawPointCharts(pnt, side); break;
      case kMapServiceImages: case kMapServiceImagesSecond:
        if (partialRepaint == 0) DrawMapServiceImage(image, side, sub);
        break;
      case kGridCellLabels:
        if (partialRepaint == 0) DrawGridCellLabels(r, side, sub);
        break;
      case kMarkLists23: case kMarkLists01: case kMarkLists45: case kMarkLists67: RunMarkLists(*this, sub); break;
      // The marks' codes are already in the current layer's range, so the offset is taken off to
      // match sub. The side test keeps out a plain 991 or 992, which would come here for the other
      // layers.
      case kGcpMarks - kStageCurrentLayer:
      case kGcpMarksSecond - kStageCurrentLayer:
        if (side == 0) RunGcpStage(*this, code, s);
        break;
      default: break;
    }
    return true;
  }, &drawingLayerId);
}

// The counterpart for drawing layer by layer: one call with code 9001 draws every sub-stage of a
// layer before the next layer starts. Switches such as arc[0] are not tested here but handed on to
// the drawing methods.
void OrvPaint::DispatchStageAll(const PaintLayerList& layers) {
  if (project == nullptr) return;
  ResyncPreviewDc();
  const PaintDispModeSwitches s = dispMode != nullptr ? dispMode->GetSwitches() : PaintDispModeSwitches{};
  const int code = currentStageCode;
  // Layer by layer, stage 35 draws no TIN surface.
  if (code != kTin35) RunOnceStage(*this, code, s);
  if (code >= kWideVectorFirst && code <= kWideVectorLast) {
    if (!s.WaLine) return;
    if (backgroundStages != nullptr && s.WebTileKind >= 40) backgroundStages->DrawGsiCentreLines(*this);
    if (vectorTilesDrawn == 0) {
      if (backgroundStages != nullptr) backgroundStages->DrawVectorTiles(*this);
      vectorTilesDrawn = 1;
    }
    DrawVectorLayerStage();
    // Stage 9999 places nothing on this path, as it returns at the test below, so the labels
    // collected here are placed at once.
    if (collectLabels) PlaceLabels(*this);
    return;
  }
  if (code != kLayerComplete) return;
  OrvLayer* current = project->GetCurrentLayer();
  WalkLayers(*this, layers, current, [&](OrvLayer* layer, int side) {
    bool stop = false;
    const uint8_t* r = PrepareLayer(*this, layer, side, &stop);
    if (stop) return false;
    if (r == nullptr) return true;
    const uint8_t* arc = r + kSwArcLine;
    const uint8_t* node = r + kSwTNode;
    const uint8_t* pnt = r + kSwPnt;
    const uint8_t* pol = r + kSwPolFill;
    const uint8_t* image = r + kSwFrame;
    const std::vector<_OrvPaintDrawOrder> order = LayerOrder(layer, drawOrder);
    for (const _OrvPaintDrawOrder& e : order) {
      if (e.Skip) continue;
      const int sub = e.ID;
      // Records the sub-stage on the renderer, because currentStageCode stays at 9001 throughout
      // the walk.
      currentSubStage = e.ID;
      switch (sub) {
        case kLayerMarks: DrawLayerMarks(image, side); break;
        case kArcs: case kArcSymbols: case kArcTexts: DrawArcs(arc, side, sub); break;
        case kArcCharts: DrawArcCharts(arc, side); break;
        case kNodeCharts: DrawNodeCharts(node, side); break;
        case kPolygonCharts: DrawPolygonCharts(pol, side); break;
        case kPointCharts: DrawPointCharts(pnt, side); break;
        case kNodes: case kNodeSymbols: case kNodeTexts: DrawNodes(node, side, sub); break;
        case kPolygonsGroup0: case kPolygonsGroup1: case kPolygonsGroup2: case kPolygonsGroup3:
          if (PolygonGroupMatches(layer, sub)) DrawPolygons(pol, side, sub);
          break;
        case kPolygonCentreMarks: DrawPolygonCentreMarks(side); break;
        case kPolygonTexts: DrawPolygons(pol, side, kPolygonTexts); break;
        case kPoints: case kPointSymbols: case kPointTexts: DrawPoints(pnt, side, sub); break;
        case kMapServiceImages: case kMapServiceImagesSecond: DrawMapServiceImage(image, side, sub); break;
        // Accepts 523 and 1523 alike; the remainder by 1000 turns both into 523.
        case kGridCellLabels: case CurrentLayer(kGridCellLabels): DrawGridCellLabels(r, side, sub % kStageCurrentLayer); break;
        case kMarkLists23: case kMarkLists01: case kMarkLists45: case kMarkLists67: RunMarkLists(*this, sub); break;
        // The code is not reduced here, so the full 1991 is matched. Current-layer codes such as
        // 1101 fall to the default: the current layer is drawn from the plain codes like the rest.
        case kGcpMarks: if (side == 0) RunGcpStage(*this, kGcpMarks, s); break;
        default: break;
      }
    }
    // Labels are placed after each layer, so a later layer's features can cover them. Clearing the
    // list keeps the next layer from placing them again.
    if (collectLabels) {
      PlaceLabels(*this);
      if (drawStr != nullptr) drawStr->ClearLabels();
    }
    return true;
  });
}
