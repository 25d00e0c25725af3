// Saving and restoring the renderer's drawing state around a pass that
// re-binds the view.
#include "render/paint/paint_draw_state.h"

#include <algorithm>
#include <iterator>

#include "render/paint/orv_paint.h"

// The two transforms are copied by content, because the renderer holds them through pointers.
// viewCrs, currentLayer and layerServices are saved as bare pointers, so what they point to must
// outlive the state.
std::unique_ptr<OrvPaintDrawState> OrvPaint::SaveDrawState() {
  auto state = std::make_unique<OrvPaintDrawState>();
  state->viewTransform.CopyFrom(*viewTransform);
  state->savedViewTransform.CopyFrom(*savedViewTransform);
  state->viewWindow = viewWindow, state->wideViewWindow = wideViewWindow, state->savedViewWindow = savedViewWindow;
  std::copy(std::begin(viewCorners), std::end(viewCorners), std::begin(state->viewCorners));
  state->mapUnitsPerPixel = mapUnitsPerPixel, state->thinX = thinX, state->thinY = thinY;
  state->layerScaleDenominator = layerScaleDenominator;
  state->viewCrs = viewCrs;
  state->currentLayer = currentLayer;
  state->layerServices = layerServices;
  state->clipBox = clipBox;
  return state;
}

// The state is only read, so it can be restored more than once. The transforms are written into
// the renderer's existing objects, which keeps pointers to them valid. The clip goes through
// SetDeviceClip or ResetClip instead of a plain assignment; a saved box without area, such as 0,
// 0, 0, 0, leads to ResetClip.
void OrvPaint::RestoreDrawState(const OrvPaintDrawState& state) {
  viewTransform->CopyFrom(state.viewTransform);
  savedViewTransform->CopyFrom(state.savedViewTransform);
  viewWindow = state.viewWindow, wideViewWindow = state.wideViewWindow, savedViewWindow = state.savedViewWindow;
  std::copy(std::begin(state.viewCorners), std::end(state.viewCorners), std::begin(viewCorners));
  mapUnitsPerPixel = state.mapUnitsPerPixel, thinX = state.thinX, thinY = state.thinY;
  layerScaleDenominator = state.layerScaleDenominator;
  viewCrs = state.viewCrs;
  currentLayer = state.currentLayer;
  layerServices = state.layerServices;
  // A nested paint may have changed the device clip: the one in force
  // before comes back.
  if (state.clipBox.right > state.clipBox.left && state.clipBox.bottom > state.clipBox.top)
    SetDeviceClip(state.clipBox);
  else
    ResetClip();
}
