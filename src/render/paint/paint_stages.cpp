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

namespace {

const uint8_t kNoSwitches[kSideRecordSize] = {};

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
  const std::u16string text = layer->GetParam(u"@DrawOrder", u"");
  if (text.empty()) return whole;
  std::vector<_OrvPaintDrawOrder> order;
  auto add = [&order](std::initializer_list<uint16_t> codes) {
    for (uint16_t c : codes) {
      _OrvPaintDrawOrder e;
      e.ID = c;
      order.push_back(e);
    }
  };
  add({511, 512});
  std::u16string token;
  auto flush = [&]() {
    if (token.empty()) return;
    if (SameTokenIgnoringCase(token, "Arc")) add({101, 111, 113, 121});
    else if (SameTokenIgnoringCase(token, "Node")) add({201, 211, 213, 221});
    else if (SameTokenIgnoringCase(token, "Pol")) add({301, 302, 303, 304, 311, 312, 313, 321});
    else if (SameTokenIgnoringCase(token, "Pnt")) add({401, 411, 413, 421});
    token.clear();
  };
  for (char16_t c : text) {
    if (c == u' ' || c == u',' || c == u':' || c == u';')
      flush();
    else
      token.push_back(c);
  }
  flush();
  return order;
}

}  // namespace

namespace {

// Runs the background and overlay stage of the code once; true when the code
// is one of them.
bool RunOnceStage(OrvPaint& p, int code, const PaintDispModeSwitches& s) {
  PaintBackgroundStages* bg = p.backgroundStages;
  switch (code) {
    case 2:
      if (s.Grid || s.Grid2) p.DrawGrids(p.dispMode);
      return true;
    case 21:
    case 22:
      if (s.Wai && bg != nullptr) bg->DrawWaiLayerStage(p, code - 21);
      return true;
    case 31:
      p.DrawHMesh();
      return true;
    case 32: case 33: case 34: case 35:
      p.DrawTin();
      return true;
    case 41:
      if (bg != nullptr) bg->DrawWmsLayer(p);
      return true;
    case 42:
      if (bg != nullptr) {
        bg->DrawWebTileStage(p);
        bg->DrawWebTileOverlays(p);
      }
      return true;
    case 43:
      if (bg != nullptr) bg->DrawWmtsLayer(p);
      return true;
    case 44: case 61:
      return true;
    case 45:
      if (bg != nullptr) bg->DrawAuxImages(p);
      return true;
    case 601:
      p.DrawOverlay601();
      return true;
    case 602:
      p.DrawFlagMarks();
      p.DrawNumberedVertices();
      return true;
    case 603:
      p.DrawRangeScanVertices();
      return true;
    case 604:
      p.DrawViewPolygons();
      return true;
    case 901: case 902: case 903: case 904:
      if (s.BkPicture) p.DrawPicturesOfLevel(code - 901);
      return true;
    case 8001:
      p.DrawSketchLayers();
      return true;
    case 8101:
      p.DrawScaleBar(p.settings.scaleBarMode, 0);
      return true;
    case 8102:
      p.DrawScreenMarkProject(0);
      return true;
    case 8103:
      p.DrawQrMap(0);
      return true;
    case 8201:
      if (bg != nullptr) bg->DrawProjectTins(p);
      return true;
    default:
      return false;
  }
}

void PlaceLabels(OrvPaint& p) {
  p.ResyncPreviewDc();
  if (p.drawStr == nullptr) return;
  p.drawStr->SetGraphics(p.graphics);
  p.drawStr->PlaceAndDrawLabels(p.dc, 1);
}

// The layers of a walk: the list from last to first without the current
// layer, then the current layer (index -1).
template <typename Visit>
void WalkLayers(const PaintLayerList& layers, OrvLayer* current, Visit visit) {
  for (int d = static_cast<int>(layers.size()) - 1; d >= -1; --d) {
    OrvLayer* layer = d < 0 ? current : layers[static_cast<size_t>(d)].first;
    if (layer == nullptr) continue;
    if (d >= 0 && (layer == current || layers[static_cast<size_t>(d)].second == 0)) continue;
    if (!visit(layer, d < 0 ? 0 : 1)) break;
  }
}

// Steps common to both layer walks once a layer is chosen: the abort test,
// the side record, the scale test and the binding. Null when the layer is
// passed over (or the walk is to end: *stop is set).
const uint8_t* PrepareLayer(OrvPaint& p, OrvLayer* layer, int side, bool* stop) {
  *stop = false;
  if (p.CheckAbort()) {
    *stop = true;
    return nullptr;
  }
  const uint8_t* record = p.dispMode != nullptr ? p.dispMode->GetSideRecord(side) : nullptr;
  if (record == nullptr) record = kNoSwitches;
  p.scaleControl = record[kSwScaleCtrl];
  p.layerScaleDenominator = layer->GetScaleDenominator();
  if (p.scaleControl != 0) {
    const bool test = side == 1 || (layer->GetScaleDispControl().Ctrl & 3) == 3;
    if (test && !layer->IsShownAtScale(p.scaleDenominator)) return nullptr;
  }
  p.BindLayer(layer);
  return record;
}

void RunMarkLists(OrvPaint& p, int code) {
  static const int kLists[4][2] = {{2, 3}, {0, 1}, {4, 5}, {6, 7}};
  const int* pair = kLists[code - 701];
  p.DrawMarkList(p.pointLists[pair[0]], 0, 0);
  p.DrawMarkList(p.pointLists[pair[1]], 1, 0);
}

void RunGcpStage(OrvPaint& p, int code, const PaintDispModeSwitches& s) {
  if (!s.HideBpos) p.DrawGcpMarks(code);
  if (s.MeshText && p.backgroundStages != nullptr) p.backgroundStages->DrawHMeshValues(p);
}

bool PolygonGroupMatches(OrvLayer* layer, int sub) {
  return layer->m_polFillLevel == sub - 301 && layer->ContainsPolygons();
}

}  // namespace

void OrvPaint::DispatchStage(const PaintLayerList& layers) {
  if (project == nullptr) return;
  BindLayer(project->GetCurrentLayer());
  ResyncPreviewDc();
  const PaintDispModeSwitches s = dispMode != nullptr ? dispMode->GetSwitches() : PaintDispModeSwitches{};
  const int code = currentStageCode;
  RunOnceStage(*this, code, s);
  BindLayer(project->GetCurrentLayer());
  if (code >= 801 && code <= 899) {
    if (!s.WaLine) return;
    if (backgroundStages != nullptr && (backgroundStages->GetCentreLineBits(*this) & 7))
      backgroundStages->DrawGsiCentreLines(*this);
    if (vectorTilesDrawn == 0) {
      if (backgroundStages != nullptr) backgroundStages->DrawVectorTiles(*this);
      vectorTilesDrawn = 1;
    }
    DrawVectorLayerStage();
    return;
  }
  if (code == 9999) {
    if (CheckAbort() || collectLabels == 0) return;
    PlaceLabels(*this);
    return;
  }
  OrvLayer* current = project->GetCurrentLayer();
  WalkLayers(layers, current, [&](OrvLayer* layer, int side) {
    const bool currentOnly = code >= 1000 && code <= 1999;
    if ((side == 0) != currentOnly) return true;
    const int sub = currentOnly ? code - 1000 : code;
    drawingLayerId = layer->GetObjectId();
    bool stop = false;
    const uint8_t* r = PrepareLayer(*this, layer, side, &stop);
    if (stop) return false;
    if (r == nullptr) return true;
    const uint8_t* arc = r + kSwArcLine;
    const uint8_t* node = r + kSwTNode;
    const uint8_t* pnt = r + kSwPnt;
    const uint8_t* pol = r + kSwPolFill;
    const uint8_t* image = r + kSwFrame;
    switch (sub) {
      case 1: DrawLayerMarks(image, side); break;
      case 101: if (arc[0] || arc[1] || arc[2]) DrawArcs(arc, side, sub); break;
      case 111: case 121: if (arc[3]) DrawArcs(arc, side, sub); break;
      case 113: DrawArcCharts(arc, side); break;
      case 201: if (node[0] || node[1]) DrawNodes(node, side, sub); break;
      case 211: case 221: if (node[3]) DrawNodes(node, side, sub); break;
      case 213: DrawNodeCharts(node, side); break;
      case 301: case 302: case 303: case 304:
        if (PolygonGroupMatches(layer, sub)) DrawPolygons(pol, side, sub);
        break;
      case 312: DrawPolygonCentreMarks(side); break;
      case 313: DrawPolygonCharts(pol, side); break;
      case 321: DrawPolygons(pol, side, sub); break;
      case 401: if (pnt[0]) DrawPoints(pnt, side, sub); break;
      case 411: case 421: if (pnt[3]) DrawPoints(pnt, side, sub); break;
      case 413: DrawPointCharts(pnt, side); break;
      case 511: case 512: DrawMapServiceImage(image, side, sub); break;
      case 523: DrawLayerImageStage(image, side, sub); break;
      case 701: case 702: case 703: case 704: RunMarkLists(*this, sub); break;
      case 991: case 992: if (side == 0) RunGcpStage(*this, code, s); break;
      default: break;
    }
    return true;
  });
}

void OrvPaint::DispatchStageAll(const PaintLayerList& layers) {
  if (project == nullptr) return;
  ResyncPreviewDc();
  const PaintDispModeSwitches s = dispMode != nullptr ? dispMode->GetSwitches() : PaintDispModeSwitches{};
  const int code = currentStageCode;
  RunOnceStage(*this, code, s);
  if (code >= 801 && code <= 899) {
    if (!s.WaLine) return;
    if (backgroundStages != nullptr && s.WebTileKind >= 40) backgroundStages->DrawGsiCentreLines(*this);
    if (vectorTilesDrawn == 0) {
      if (backgroundStages != nullptr) backgroundStages->DrawVectorTiles(*this);
      vectorTilesDrawn = 1;
    }
    DrawVectorLayerStage();
    if (collectLabels) PlaceLabels(*this);
    return;
  }
  if (code != 9001) return;
  OrvLayer* current = project->GetCurrentLayer();
  WalkLayers(layers, current, [&](OrvLayer* layer, int side) {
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
      currentSubStage = e.ID;
      switch (sub) {
        case 1: DrawLayerMarks(image, side); break;
        case 101: case 111: case 121: DrawArcs(arc, side, sub); break;
        case 113: DrawArcCharts(arc, side); break;
        case 213: DrawNodeCharts(node, side); break;
        case 313: DrawPolygonCharts(pol, side); break;
        case 413: DrawPointCharts(pnt, side); break;
        case 201: case 211: case 221: DrawNodes(node, side, sub); break;
        case 301: case 302: case 303: case 304:
          if (PolygonGroupMatches(layer, sub)) DrawPolygons(pol, side, sub);
          break;
        case 312: DrawPolygonCentreMarks(side); break;
        case 321: DrawPolygons(pol, side, 321); break;
        case 401: case 411: case 421: DrawPoints(pnt, side, sub); break;
        case 511: case 512: DrawMapServiceImage(image, side, sub); break;
        case 523: case 1523: DrawLayerImageStage(image, side, sub); break;
        case 701: case 702: case 703: case 704: RunMarkLists(*this, sub); break;
        case 1991: if (side == 0) RunGcpStage(*this, 1991, s); break;
        default: break;
      }
    }
    if (collectLabels) {
      PlaceLabels(*this);
      if (drawStr != nullptr) drawStr->ClearLabels();
    }
    return true;
  });
}
