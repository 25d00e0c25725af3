// Layer binding: the bound layer's view window and thinning thresholds, the
// view mapping re-fitted for the project's current layer, another project
// painted inside the view, and the device clip that the picture and image
// stages set and reset.
#include <algorithm>
#include <cmath>

#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"
#include "layers/orv_layer.h"
#include "platform/plat_clip_region.h"
#include "render/paint/orv_paint.h"

// Keeps the painter's layer, view mapping and clip in step with what is drawn next. Binding a
// layer sets the pointers tied to it and then derives the view window, while a null layer leaves
// the earlier binding in place. Rebinding fits the mapping for the project's current layer and
// takes the corners and windows afterwards. DrawProjectWithin lends the same painter to another
// project, so it must put the members back and derive the view state again. The clip methods keep
// the device context, the graphics object and clipBox on one rectangle.
void OrvPaint::BindLayer(OrvLayer* layer) {
  if (layer == nullptr) return;
  currentLayer = layer;
  layerDisp = nullptr;
  layerDispAux = nullptr;
  const std::u16string title = layer->GetTitle();
  // The loop runs on after a match, so a later entry of the same title wins. layerDispAux points
  // into elemDispFlags itself and holds only while that entry stays in place.
  for (const auto& entry : elemDispFlags)
    if (entry.first == title) layerDispAux = &entry.second;
  if (project != nullptr) layerServices = project->GetLayerServices(layer);
  ViewCornersToLayerCrs(layer, 0, nullptr, 0);
  BindViewWindow();
}

void OrvPaint::RebindCurrentLayer() {
  if (project == nullptr) return;
  OrvLayer* layer = project->GetCurrentLayer();
  if (layer == nullptr) return;
  currentLayer = layer;
  viewCrs = layer;
  layerScaleDenominator = layer->GetScaleDenominator();
  const double angle = viewArea.angle + rotation;
  if (layer->IsCoordType(2))
    viewTransform->SetMapping(viewArea, clientRect, angle, 1, layer, static_cast<unsigned>(LayerWebMercatorMode(layer)));
  else
    viewTransform->SetMappingRotated(viewArea, clientRect, angle, 1);
  savedViewTransform->CopyFrom(*viewTransform);
  ComputeViewCorners(drawRect, viewWindow, viewCorners);
  // A copy is widened, so viewWindow keeps the exact window.
  wideViewWindow = viewWindow;
  ScaleRectAboutCenter(wideViewWindow, 2);
}

void OrvPaint::DrawProjectWithin(PaintProject* document) {
  // Paint() runs on these same members, so whatever is swapped for the inner project has to be
  // saved here and restored below.
  PaintProject* savedProject = project;
  OrvLayer* savedLayer = currentLayer;
  PaintDisplayMode* savedMode = dispMode;
  const int savedExplicit = dispModeIsExplicit, savedScaleControl = scaleControl;
  const int savedTransition = transitionDrawn, savedNoCredits = noCredits;
  scaleControl = 1;
  project = document;
  // A null, empty, status 0 or out-of-scale document paints nothing, but the restoring below still
  // runs.
  if (document != nullptr && document->GetLayerCount() > 0 && document->GetStatus() != 0 &&
      IsInScaleRange(document->GetScaleDispControl())) {
    dispMode = document->GetDispMode();
    dispModeIsExplicit = 0;
    transitionDrawn = 1;
    noCredits = 1;
    Paint();
  }
  project = savedProject;
  currentLayer = savedLayer;
  dispMode = savedMode;
  dispModeIsExplicit = savedExplicit;
  scaleControl = savedScaleControl;
  transitionDrawn = savedTransition;
  noCredits = savedNoCredits;
  // The project's own current layer takes precedence over the saved pointer, which stands only
  // when there is no project.
  if (project != nullptr) currentLayer = project->GetCurrentLayer();
  RebindCurrentLayer();
  BindLayer(currentLayer);
  RebindCurrentLayer();
  // Taken after the last rebind, so that it holds the restored project's window, which
  // GetOverprintViewWindow hands out for the current layer.
  savedViewWindow = viewWindow;
}

// On a print-preview device the drawing context is made again for the
// device, so that it follows the preview's scaling (the stand-in's devices
// keep one mapping mode, so there is none to set again).
int OrvPaint::ResyncPreviewDc() {
  if (dc == nullptr || PlatIsPreviewDc(dc) == 0) return 0;
  if (graphics != nullptr && QyGdiLib::Instance() != nullptr) {
    QyGdiGraphics* fresh = QyGdiLib::Instance()->CreateGraphics(dc);
    if (fresh != nullptr) {
      // A graphics object lent by the caller is not deleted here. The new one belongs to the
      // painter, hence ownsGraphics below.
      if (graphics != callerGraphics) delete graphics;
      graphics = fresh;
      ownsGraphics = 1;
    }
  }
  return 1;
}

int OrvPaint::GetOverprintViewWindow(QyDRect& out, OrvLayer* layer, int) {
  out = viewWindow;
  if (layer != nullptr && project != nullptr &&
      static_cast<uint32_t>(layer->GetObjectId()) == project->ValidateCurrentLayer())
    out = savedViewWindow;
  return 0;
}

void OrvPaint::SetDeviceClip(const RECT& rect) {
  if (dc != nullptr) {
    HRGN region = CreateRectRgn(rect.left, rect.top, rect.right, rect.bottom);
    SelectClipRgn(dc, region);
    // SelectClipRgn works on a copy of the region, so the handle can be deleted at once.
    DeleteObject(region);
  }
  if (graphics != nullptr)
    graphics->SetClipRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, 0);
  clipBox = rect;
}

void OrvPaint::ClipToDrawRect(int force) {
  if (force == 0) return;
  // Rounded outwards so that partly covered pixels stay inside: 10.4 to 20.2 becomes 10 to 21.
  SetDeviceClip(RECT{static_cast<int32_t>(std::floor(drawRect.x1)), static_cast<int32_t>(std::floor(drawRect.y1)),
                     static_cast<int32_t>(std::ceil(drawRect.x2)), static_cast<int32_t>(std::ceil(drawRect.y2))});
}

int OrvPaint::ComputeClipRegion(const _FPOINT* points, int force) {
  if (force == 0) return 1;
  _FPOINT d[4];
  for (int i = 0; i < 4; ++i) viewTransform->DataToView(points[i], d[i]);
  double x1 = d[0].x, y1 = d[0].y, x2 = d[0].x, y2 = d[0].y;
  for (int i = 1; i < 4; ++i) {
    x1 = std::min(x1, d[i].x);
    y1 = std::min(y1, d[i].y);
    x2 = std::max(x2, d[i].x);
    y2 = std::max(y2, d[i].y);
  }
  x1 = std::max(x1, drawRect.x1);
  y1 = std::max(y1, drawRect.y1);
  x2 = std::min(x2, drawRect.x2);
  y2 = std::min(y2, drawRect.y2);
  // Nothing of the quadrilateral's bounding box lies in the drawing area: the caller gets 0 and
  // the clip stays as it was. A box of no width passes, and the added pixel below gives it one: x
  // from 5 to 5 becomes 5 to 6.
  if (x1 > x2 || y1 > y2) return 0;
  SetDeviceClip(RECT{static_cast<int32_t>(std::floor(x1)), static_cast<int32_t>(std::floor(y1)),
                     static_cast<int32_t>(std::ceil(x2) + 1), static_cast<int32_t>(std::ceil(y2) + 1)});
  return 1;
}

void OrvPaint::ResetClip() {
  // A null region removes the clip from the device context.
  if (dc != nullptr) SelectClipRgn(dc, nullptr);
  if (graphics != nullptr) graphics->ResetClip();
  clipBox = RECT{};
}
