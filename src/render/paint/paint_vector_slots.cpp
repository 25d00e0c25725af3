// Stages 801 to 899: the wide-area line set's slots drawn beneath or between
// the project's own layers with the display mode's Background record, side
// 1. Polygon fills at 899, lines, nodes, points and charts at 821, texts at
// 801; with the set's layer-order flag every sub-stage of the draw order per
// entry layer at 821 instead.
#include <algorithm>
#include <utility>
#include <vector>

#include "foundation/qy_rect.h"
#include "layers/layer_disp_mode.h"
#include "layers/orv_layer.h"
#include "raster/waline/orv_waline.h"
#include "raster/waline/orv_wvec_slot.h"
#include "raster/waline/wvec_sql_source.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_project.h"
#include "render/paint/paint_stage_codes.h"
#include "render/paint/paint_vector_slots.h"

using namespace paint_stage;

namespace {

// The entry's display records: nodes, arcs, polygons, points.
enum EntryDisp { kDispNode = 0, kDispArc = 1, kDispPolygon = 2, kDispPoint = 3 };

// Switch i of a display record counts from the record's 4-byte identity in
// the stored object: switches 4 to 11 are its shape bytes, 12 to 19 its
// attribute-text bytes.
uint8_t Switch(const LayerDispValues& d, int index) {
  // Valid indexes run from 4 to 19. Index 15, which the node and point tests below use, gives at =
  // 11 and so reads LDAttrib[3]; index 7 gives 3 and reads LDShape[3].
  const int at = index - 4;
  return at < 8 ? d.LDShape[at] : d.LDAttrib[at - 8];
}

// Edges count as part of a rectangle: with a.x2 and b.x1 both 10 the test 10 < 10 fails and the
// two meet, so an entry whose extent is a single point or a flat line is still found. Both
// rectangles need x1 <= x2 and y1 <= y2.
bool Meet(const QyDRect& a, const QyDRect& b) {
  return !(a.x2 < b.x1 || b.x2 < a.x1 || a.y2 < b.y1 || b.y2 < a.y1);
}

// The content tests of the three stages.
bool TextsWanted(const _OrvLayerInfoSt& e, const uint8_t* b) {
  return (e.arcCapacity > 0 && b[kSwArcAttrib]) || (e.nodeCapacity > 0 && b[kSwNodeAttrib]) ||
         (e.pointCapacity > 0 && b[kSwPntAttrib]) || (e.polygonCapacity > 0 && b[kSwPolAttrib]);
}

bool GeometryWanted(const _OrvLayerInfoSt& e, const uint8_t* b) {
  const LayerDispValues& arc = e.disp[kDispArc];
  const LayerDispValues& node = e.disp[kDispNode];
  const LayerDispValues& point = e.disp[kDispPoint];
  // A record switch and a display switch must both be on. kSwArcLine answers for two display
  // switches, 4 and 7, so either one is enough for the entry to be opened.
  if (e.arcCapacity > 0 && ((b[kSwArcLine] && Switch(arc, 4)) || (b[kSwArcVertex] && Switch(arc, 5)) ||
                            (b[kSwArcArrow] && Switch(arc, 6)) || (b[kSwArcLine] && Switch(arc, 7))))
    return true;
  if (e.nodeCapacity > 0 && ((b[kSwTNode] && (Switch(node, 4) || Switch(node, 6) || Switch(node, 15))) ||
                             (b[kSwJNode] && (Switch(node, 5) || Switch(node, 6) || Switch(node, 15)))))
    return true;
  return e.pointCapacity > 0 && b[kSwPnt] && (Switch(point, 4) || Switch(point, 5) || Switch(point, 15));
}

bool FillsWanted(const _OrvLayerInfoSt& e, const uint8_t* b) { return e.polygonCapacity > 0 && b[kSwPolFill]; }

// Has the signature EntryShown expects of its content test, as AnyStageWanted has, so one walk
// serves both stage functions. A code without a case wants nothing, and no entry without a
// database source is then opened for it.
bool ContentWanted(int code, const _OrvLayerInfoSt& e, const uint8_t* b) {
  switch (code) {
    case kWideVectorTexts: return TextsWanted(e, b);
    case kWideVectorGeometry: return GeometryWanted(e, b);
    case kWideVectorFills: return FillsWanted(e, b);
    default: return false;
  }
}

}  // namespace

int GetCoordBlockExtent(const CoordBlock& block, QyDRect* out) {
  auto corners = [out](const CoordPoint* corner) {
    // Lower left, upper left, upper right, lower right; copied out of the
    // packed block before std::min and std::max take them by reference.
    const _FPOINT q[4] = {corner[0], corner[1], corner[2], corner[3]};
    // Each side comes from the two corners that should lie on it, so a slightly skewed block still
    // gets an upright box: left corners at x 10 and 12 give x1 = 10. The corners must come in the
    // order named above; they are not sorted.
    out->x1 = std::min(q[0].x, q[1].x);
    out->y1 = std::min(q[0].y, q[3].y);
    out->x2 = std::max(q[2].x, q[3].x);
    out->y2 = std::max(q[1].y, q[2].y);
  };
  switch (block.Type) {
    case kCoordPlane: corners(block.RectQP); return 1;
    case kCoordDegrees: corners(block.DegQP); return 1;
    case kCoordPaper:
      out->x1 = block.PaperOrigin.x;
      out->y1 = block.PaperOrigin.y;
      // The size is taken to the ground through the scale: a PaperWidth of 400 at a denominator of
      // 2500 adds 400 * 2500 / 1000 = 1000 to x1.
      out->x2 = out->x1 + block.PaperWidth * block.PaperScaleDenomi / 1000;
      out->y2 = out->y1 + block.PaperHeight * block.PaperScaleDenomi / 1000;
      return 1;
    default: return 0;
  }
}

int GetWvecEntrySqlFlag(OrvWvecSlot* slot, int n) {
  std::u16string path;
  if (slot == nullptr || !slot->GetLayerPath(n, &path)) return 0;
  return OrvSqlSpatialFlagOf(path);
}

int OrvPaint::SortSubStagesByDrawOrder(std::vector<int>& codes) const {
  std::vector<std::pair<int, int>> pairs;
  for (int code : codes) {
    // A code without a position sorts as 0, and the stable sort keeps equal positions in the
    // caller's order. If kArcTexts has 3, kNodeTexts 1 and the other two text codes none, the list
    // becomes points, polygons, nodes, arcs. With no positions at all it stays as given.
    auto found = stagePositions.find(code);
    pairs.emplace_back(found == stagePositions.end() ? 0 : found->second, code);
  }
  std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < pairs.size(); ++i) codes[i] = pairs[i].second;
  return static_cast<int>(codes.size());
}

namespace {

// What the slot walk of both stages shares: the set, the Background record,
// the two windows, and per slot its master and whether it is drawn.
struct SlotWalk {
  OrvPaint& p;
  OrvWaLine* set = nullptr;
  const uint8_t* background = nullptr;
  QyDRect windowA, windowB;
  int semiCoordConv = 0;

  explicit SlotWalk(OrvPaint& paint) : p(paint) {}

  // Must return true before EachLayer runs, because set and background stay null until here and
  // EachLayer and the content tests use them unchecked.
  bool Begin() {
    if (p.project == nullptr || p.dispMode == nullptr) return false;
    const PaintDispModeSwitches switches = p.dispMode->GetSwitches();
    if (!switches.WaLine) return false;
    set = p.project->GetWaLine();
    background = p.dispMode->GetSideRecord(1);
    if (set == nullptr || background == nullptr) return false;
    semiCoordConv = switches.SemiCoordConv;
    p.BindLineSymbols();
    p.scaleControl = background[kSwScaleCtrl];
    // windowA serves extents compared as they are stored, windowB those that EntryMeetsView has
    // converted first under semiCoordConv.
    p.GetOverprintViewWindow(windowA, p.currentLayer, 0);
    p.GetOverprintViewWindow(windowB, p.project->GetCurrentLayer(), 0);
    return true;
  }

  // The slot's master layer when it is drawn under one; false when the slot
  // is not drawn.
  bool SlotShown(int index, OrvWvecSlot* slot, bool titleOnly, OrvLayer** master) {
    *master = nullptr;
    p.wvecSlotTitle = slot->GetTitle();
    // Cleared for each slot, since EntryShown reads bit 2 of these flags and would otherwise
    // follow those of the slot before.
    p.wvecSlaveFlags = 0;
    // The layer-order walk finds the master by title only.
    OrvLayer* own = slot->GetLayerSlave() == 0 ? nullptr
                    : titleOnly             ? p.project->FindLayerInFolders(p.wvecSlotTitle.c_str())
                                            : p.project->FindLayer(p.wvecSlotTitle.c_str());
    if (own != nullptr) {
      auto override = p.layerVisibility.find(own->GetObjectId());
      // The layer-order walk ignores the visibility overrides and goes by the master's status. In
      // the other walk an override takes the place of the status: 0 hides the slot, another value
      // lets it through even when the master's status is 0.
      if (titleOnly || override == p.layerVisibility.end()) {
        if (own->GetStatus() == 0) return false;
      } else if (override->second == 0) {
        return false;
      }
      p.wvecSlaveFlags = slot->GetLayerSlave();
      if (p.scaleControl) {
        // Bit 2 hands the scale range to the master. With flags 1 and the slot's scale control on,
        // the slot's own range holds; with flags 3 the master's range holds and EntryShown leaves
        // out the entries' own scale tests too.
        const bool ownRange = slot->GetScaleCtrl() != 0 && (p.wvecSlaveFlags & 2) == 0;
        if (!p.IsInScaleRange(ownRange ? slot->GetScaleDispControl() : own->GetScaleDispControl())) return false;
      }
      *master = own;
      return true;
    }
    // Without a master the scale test comes first, so an override cannot show a slot that is out
    // of range. After it, 0 hides, a positive value shows, and a negative one or none leaves the
    // choice to the slot's status.
    if (p.scaleControl && !p.IsInScaleRange(slot->GetScaleDispControl())) return false;
    auto override = p.wvecSlotVisibility.find(index);
    if (override != p.wvecSlotVisibility.end() && override->second == 0) return false;
    if (override != p.wvecSlotVisibility.end() && override->second > 0) return true;
    return slot->GetStatus() != 0;
  }

  bool EntryMeetsView(const _OrvLayerInfoSt& entry) {
    if (semiCoordConv) {
      CoordInfo crs;
      crs.SetBlock(entry.coord);
      crs.Recompute();
      QyRotRect extent;
      _FPOINT corners[4];
      if (!p.GetExtentInLayerCrs(&crs, &extent, corners)) return false;
      QyDRect bounds;
      // The converted extent may be turned, so its upright bounds are tested. They are never
      // smaller than the extent itself, so an entry near the edge may be opened needlessly but is
      // not missed by this step.
      QyRotRectBounds(extent, &bounds);
      return Meet(bounds, windowB);
    }
    QyDRect extent;
    GetCoordBlockExtent(entry.coord, &extent);
    return Meet(extent, windowA);
  }

  // Entry n's tests before any layer is opened: status, scale, extent and
  // content (the last two skipped for a spatial-database entry).
  bool EntryShown(OrvWvecSlot* slot, int n, bool (*content)(int, const _OrvLayerInfoSt&, const uint8_t*), int code) {
    const _OrvLayerInfoSt* entry = slot->GetLayerInfo(n);
    if (entry == nullptr || entry->Status == 0) return false;
    if (p.scaleControl && (p.wvecSlaveFlags & 2) == 0 && !slot->IsLayerVisibleAtScale(n, p.scaleDenominator))
      return false;
    if (GetWvecEntrySqlFlag(slot, n) != 0) return true;
    return EntryMeetsView(*entry) && content(code, *entry, background);
  }

  // The entry's layers for the view: the parts of a tiled file, else the
  // entry's one layer.
  std::vector<OrvLayer*> EntryLayers(OrvWvecSlot* slot, int n) {
    std::vector<OrvLayer*> layers;
    const double view[4] = {p.viewWindow.x1, p.viewWindow.y1, p.viewWindow.x2, p.viewWindow.y2};
    if (slot->IsWnavEntry(n)) {
      std::vector<int> parts;
      slot->QueryWnavParts(n, view, &parts);
      for (int part : parts)
        if (OrvLayer* layer = slot->GetWnavPart(n, part)) layers.push_back(layer);
    } else if (OrvLayer* layer = slot->OpenVectorFile(n, view, p.loadErrorSink)) {
      layers.push_back(layer);
    }
    // No null pointer is in the list, which Bind relies on as it dereferences each layer
    // unchecked. A file that did not open gives an empty list and the entry draws nothing.
    return layers;
  }

  void Bind(OrvWvecSlot* slot, OrvLayer* layer, OrvLayer* master) {
    p.BindLayer(layer);
    // Read before the master's denominator may replace the layer's own: for a layer that holds
    // 2500 under a master at 10000, the painter's field takes 2500 while the layer itself is then
    // set to 10000.
    p.layerScaleDenominator = layer->GetScaleDenominator();
    if (master != nullptr) {
      if (master->GetParamInt(u"広域ベクタ縮尺対象", 0) > 0) layer->SetScaleDenominator(master->GetScaleDenominator());
      // The master's text flags.
      LayerDispMode masters;
      if (masters.TakeFromLayer(master)) {
        layer->SetNoTextAlign(masters.NoTextAlign);
        layer->SetTextInScreen(masters.TextInScreen);
      }
    } else {
      if (slot->GetNoTextAlign()) layer->SetNoTextAlign(1);
      if (slot->GetTextInScreen()) layer->SetTextInScreen(1);
    }
    p.BindLineSymbols();
  }

  // Each layer of the shown slots' wanted entries, bound in turn: the slots
  // in draw order, each slot's entries from the last to the first; the
  // bound layer comes back after each entry.
  template <class Draw>
  void EachLayer(bool layerOrder, bool (*content)(int, const _OrvLayerInfoSt&, const uint8_t*), int code,
                 Draw draw) {
    std::vector<int> order;
    set->GetSlotDrawOrder(1, &order);
    for (int index : order) {
      if (p.CheckAbort()) break;
      OrvWvecSlot* slot = set->GetSlot(index);
      if (slot == nullptr || slot->GetLayerCount() == 0) continue;
      OrvLayer* master = nullptr;
      if (!SlotShown(index, slot, layerOrder, &master)) continue;
      // Entry 0 is drawn last and so lies over the slot's other entries.
      for (int n = slot->GetLayerCount() - 1; n >= 0 && !p.CheckAbort(); --n) {
        if (!EntryShown(slot, n, content, code)) continue;
        OrvLayer* bound = p.currentLayer;
        for (OrvLayer* layer : EntryLayers(slot, n)) {
          if (p.CheckAbort()) break;
          Bind(slot, layer, master);
          draw(layer);
        }
        // Reached after an abort in the loop above too, as break leaves only that loop, so the
        // caller gets back the layer that was current before the walk.
        p.currentLayer = bound;
      }
    }
  }
};

bool AnyStageWanted(int, const _OrvLayerInfoSt& entry, const uint8_t* b) {
  return TextsWanted(entry, b) || GeometryWanted(entry, b) || FillsWanted(entry, b);
}

}  // namespace

void OrvPaint::DrawVectorLayerStage() {
  const int code = currentStageCode;
  if (code < kWideVectorFirst || code > kWideVectorLast) return;
  SlotWalk walk(*this);
  if (!walk.Begin()) return;
  // Every stage code of the range passes here, but the layer-order function works only at
  // kWideVectorGeometry, so the set is painted once and not once per stage. It builds its own
  // SlotWalk and calls Begin again.
  if (walk.set->GetLayerOrder() != 0) {
    DrawVectorSlotsInLayerOrder();
    return;
  }
  const uint8_t* b = walk.background;
  std::vector<int> textOrder = {kArcTexts, kNodeTexts, kPointTexts, kPolygonTexts};
  std::vector<int> geometryOrder = {kArcSymbols, kNodeSymbols, kPointSymbols, kArcs,       kNodes,
                                    kPoints,     kArcCharts,   kNodeCharts,   kPointCharts, kPolygonCharts};
  SortSubStagesByDrawOrder(textOrder);
  SortSubStagesByDrawOrder(geometryOrder);
  walk.EachLayer(false, &ContentWanted, code, [&](OrvLayer*) {
    if (code == kWideVectorTexts) {
      for (int sub : textOrder) {
        switch (sub) {
          case kArcTexts: DrawArcs(b + kSwArcLine, 1, sub); break;
          case kNodeTexts: DrawNodes(b + kSwTNode, 1, sub); break;
          case kPointTexts: DrawPoints(b + kSwPnt, 1, sub); break;
          case kPolygonTexts: DrawPolygons(b + kSwPolFill, 1, sub); break;
          default: break;
        }
      }
    } else if (code == kWideVectorGeometry) {
      for (int sub : geometryOrder) {
        switch (sub) {
          case kArcs: case kArcSymbols: DrawArcs(b + kSwArcLine, 1, sub); break;
          case kNodes: case kNodeSymbols: DrawNodes(b + kSwTNode, 1, sub); break;
          case kPoints: case kPointSymbols: DrawPoints(b + kSwPnt, 1, sub); break;
          case kArcCharts: DrawArcCharts(b + kSwArcLine, 1); break;
          case kNodeCharts: DrawNodeCharts(b + kSwTNode, 1); break;
          case kPointCharts: DrawPointCharts(b + kSwPnt, 1); break;
          case kPolygonCharts: DrawPolygonCharts(b + kSwPolFill, 1); break;
          default: break;
        }
      }
    } else if (code == kWideVectorFills) {
      DrawPolygons(b + kSwPolFill, 1, kPolygonsGroup0);
    }
  });
}

void OrvPaint::DrawVectorSlotsInLayerOrder() {
  if (currentStageCode != kWideVectorGeometry) return;
  SlotWalk walk(*this);
  if (!walk.Begin()) return;
  const uint8_t* b = walk.background;
  // Entries are opened if any of the three stages would want them, since the whole draw order runs
  // on each layer here. AnyStageWanted ignores the code, hence the 0.
  walk.EachLayer(true, &AnyStageWanted, 0, [&](OrvLayer* layer) {
    for (const _OrvPaintDrawOrder& element : drawOrder) {
      if (element.Skip) continue;
      const int sub = element.ID;
      currentSubStage = element.ID;
      switch (sub) {
        case kArcs: case kArcSymbols: case kArcTexts: DrawArcs(b + kSwArcLine, 1, sub); break;
        case kArcCharts: DrawArcCharts(b + kSwArcLine, 1); break;
        case kNodes: case kNodeSymbols: case kNodeTexts: DrawNodes(b + kSwTNode, 1, sub); break;
        case kNodeCharts: DrawNodeCharts(b + kSwTNode, 1); break;
        case kPolygonsGroup0: case kPolygonsGroup0 + 1: case kPolygonsGroup0 + 2: case kPolygonsGroup0 + 3:
          // A layer is filled only at the group that matches its level: with m_polFillLevel 2 that
          // is kPolygonsGroup0 + 2, and the other three groups pass it by.
          if (layer->m_polFillLevel == sub - kPolygonsGroup0 && layer->ContainsPolygons())
            DrawPolygons(b + kSwPolFill, 1, sub);
          break;
        case kPolygonCharts: DrawPolygonCharts(b + kSwPolFill, 1); break;
        case kPolygonTexts: DrawPolygons(b + kSwPolFill, 1, sub); break;
        case kPoints: case kPointSymbols: case kPointTexts: DrawPoints(b + kSwPnt, 1, sub); break;
        case kPointCharts: DrawPointCharts(b + kSwPnt, 1); break;
        default: break;
      }
    }
  });
}
