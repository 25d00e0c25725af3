// What the renderer's drawing state is around a pass that re-binds the view
// (the overlay layers bind the view to longitude and latitude and draw other
// projects within the paint): the view mapping and its saved copy, the
// bound layer and its coordinate system, the view window and thinning, and
// the device clip. SaveDrawState takes it; RestoreDrawState puts it back.
#pragma once
#include <memory>

#include "crs/view_transform.h"
#include "foundation/qy_rect.h"
#include "platform/plat_gdi.h"

class CoordInfo;
class OrvLayer;
class PaintLayerServices;

struct OrvPaintDrawState {
  ViewTransform viewTransform;
  ViewTransform savedViewTransform;
  QyDRect viewWindow, wideViewWindow, savedViewWindow;
  _FPOINT viewCorners[5];
  double mapUnitsPerPixel = 0, thinX = 0, thinY = 0, layerScaleDenominator = 0;
  CoordInfo* viewCrs = nullptr;
  OrvLayer* currentLayer = nullptr;
  PaintLayerServices* layerServices = nullptr;
  RECT clipBox{};
};
