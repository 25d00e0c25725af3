// The draw order: the built-in default order of 91 stage codes, the
// completion of a stored order, and the binding of a display mode (the
// project's current one at setup, or an explicit one afterwards).
#include <algorithm>
#include <iterator>

#include "foundation/qy_profile_values.h"
#include "layers/orv_layer.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_stage_codes.h"

namespace {

using namespace paint_stage;

// The built-in order; a CurrentLayer(code) is the code drawn for the
// project's current layer alone.
constexpr uint16_t kDefaultOrder[] = {
    kWmsLayer, kWebTiles, kWmtsLayer, kEmpty44, kAuxImages, kMesh, kTin35, kWideImages,
    kMapServiceImages, CurrentLayer(kMapServiceImages), kMapService61, kTin33, kBackProjects, kPicturesLevel0,
    kWideVectorFills, kPolygonsGroup0, CurrentLayer(kPolygonsGroup0), kWideImagesSecond, kMapServiceImagesSecond,
    CurrentLayer(kMapServiceImagesSecond), kPicturesLevel1, kPolygonSymbols, kArcSymbols, kNodeSymbols,
    kPointSymbols, CurrentLayer(kPolygonSymbols), CurrentLayer(kArcSymbols), CurrentLayer(kNodeSymbols),
    CurrentLayer(kPointSymbols), kGrids, kLayerMarks, CurrentLayer(kLayerMarks), kWideVectorGeometry, kArcs,
    CurrentLayer(kArcs), kNodes, kPoints, CurrentLayer(kNodes), CurrentLayer(kPoints), kTin32, kPolygonsGroup1,
    CurrentLayer(kPolygonsGroup1), kPicturesLevel2, kPolygonCharts, kArcCharts, kNodeCharts, kPointCharts,
    CurrentLayer(kPolygonCharts), CurrentLayer(kArcCharts), CurrentLayer(kNodeCharts), CurrentLayer(kPointCharts),
    kOverlay601, kViewPolygons, kTin34, kWideVectorTexts, kGridCellLabels, kPolygonTexts, kArcTexts, kNodeTexts,
    kPointTexts, CurrentLayer(kGridCellLabels), CurrentLayer(kPolygonTexts), CurrentLayer(kArcTexts),
    CurrentLayer(kNodeTexts), CurrentLayer(kPointTexts), kPolygonsGroup2, CurrentLayer(kPolygonsGroup2),
    kLayerComplete, kPlaceLabels, kPolygonsGroup3, CurrentLayer(kPolygonsGroup3), kPolygonCentreMarks,
    CurrentLayer(kPolygonCentreMarks), kPicturesLevel3, kSketchLayers, kDrawingElements, kMarkLists01, kMarkLists23,
    kMarkLists45, kMarkLists67, CurrentLayer(kMarkLists01), CurrentLayer(kMarkLists23), CurrentLayer(kMarkLists45),
    CurrentLayer(kMarkLists67), kGcpMarks, kGcpMarksSecond, kRangeScanVertices, kFlagMarks, kScaleBar, kQrMap,
    kScreenMarkProject};
constexpr int kDefaultCount = static_cast<int>(std::size(kDefaultOrder));
// Adding or removing a default code stops the build until this number is changed too.
static_assert(kDefaultCount == 91, "the default draw order holds 91 codes");

bool HasCode(const std::vector<_OrvPaintDrawOrder>& order, uint16_t code) {
  return std::any_of(order.begin(), order.end(), [code](const _OrvPaintDrawOrder& e) { return e.ID == code; });
}

}  // namespace

// Earlier content is dropped; each entry starts value-initialised and gets only its ID here.
void OrvPaint::FillDefaultDrawOrder(std::vector<_OrvPaintDrawOrder>& order) {
  order.assign(kDefaultCount, _OrvPaintDrawOrder{});
  for (int i = 0; i < kDefaultCount; ++i) order[static_cast<size_t>(i)].ID = kDefaultOrder[i];
}

// Codes already stored keep their relative order, and each missing default code goes in at its
// default index. With only kWmtsLayer stored, kWmsLayer goes in at 0 and kWebTiles at 1, which
// moves kWmtsLayer to its default index 2. With kWebTiles, kWmsLayer stored, that swapped pair
// stays in front and the other codes follow.
void OrvPaint::CompleteDrawOrder(std::vector<_OrvPaintDrawOrder>& order) {
  if (order.empty()) {
    FillDefaultDrawOrder(order);
    return;
  }
  // Only the length is tested: an order of 91 or more entries is kept as it stands, whichever
  // codes it holds.
  if (static_cast<int>(order.size()) >= kDefaultCount) return;
  for (int i = 0; i < kDefaultCount; ++i) {
    const uint16_t code = kDefaultOrder[i];
    if (HasCode(order, code)) continue;
    _OrvPaintDrawOrder e;
    e.ID = code;
    // Keeps begin() + i within the vector; past its end the code is appended.
    if (static_cast<size_t>(i) < order.size())
      order.insert(order.begin() + i, e);
    else
      order.push_back(e);
  }
}

namespace {

void TakeModeSwitches(OrvPaint& paint, PaintDisplayMode* mode) {
  const PaintDispModeSwitches s = mode->GetSwitches();
  paint.semiCoordConv = s.SemiCoordConv;
  paint.bkColor = s.BkColor;
  paint.unionSwitch = s.Union;
  paint.selectionMarks = s.SelectionMarks;
}

}  // namespace

// A null document changes nothing. A document without a mode leaves dispMode null and the explicit
// flag cleared, while the earlier draw order and switches stay.
void OrvPaint::LoadDrawOrder(PaintProject* document) {
  if (document == nullptr) return;
  dispMode = document->GetDispMode();
  dispModeIsExplicit = 0;
  if (dispMode == nullptr) return;
  // Runs for up to 99 layers; from 100 on the mode is used as it is.
  if (document->GetLayerCount() < 100) dispMode->TakeLayersFrom(document, 1);
  // Cleared first, so that a mode which copies no codes leaves an empty order, which
  // CompleteDrawOrder replaces with the full default.
  drawOrder.clear();
  dispMode->CopyDrawOrder(drawOrder);
  CompleteDrawOrder(drawOrder);
  TakeModeSwitches(*this, dispMode);
}

void OrvPaint::SetDisplayMode(PaintDisplayMode* mode) {
  if (mode == nullptr) return;
  dispMode = mode;
  dispModeIsExplicit = 1;
  drawOrder.clear();
  mode->CopyDrawOrder(drawOrder);
  CompleteDrawOrder(drawOrder);
  TakeModeSwitches(*this, mode);
  // Titles can only be resolved through a project; without one the earlier layerVisibility entries
  // stay, although the order and switches are already those of the new mode.
  if (project == nullptr) return;
  layerVisibility.clear();
  // A nonzero setting leaves the map empty, so no layer gets an entry from the mode.
  if (QyGetProfileInt(u"SystemEnvMgr", u"NoLayerDispMode", 0) != 0) return;
  // Walks from the last entry to the first. As emplace does not overwrite, when two entries lead
  // to the same layer the one with the higher index is stored and the lower one does not replace
  // it.
  for (int i = mode->GetLayerDispModeCount() - 1; i >= 0; --i) {
    std::u16string title;
    int status = 0;
    if (!mode->GetLayerDispMode(i, &title, &status)) continue;
    OrvLayer* layer = project->FindLayer(title.c_str());
    if (layer == nullptr) continue;
    // Only status 1 is stored as 1; any other value, 2 for instance, becomes 0.
    layerVisibility.emplace(layer->GetObjectId(), status == 1 ? 1 : 0);
  }
}
