// The layer objects that the attribute tips find under the cursor: the
// points within the search box, the nearest arc within it and the polygon
// that holds the cursor, gathered over the probed layers and sorted nearest
// first; and the display-mode switches that decide which layers are probed.
#pragma once
#include <vector>

#include "foundation/qy_point.h"
#include "mapview/tip_template.h"

class OrvLayer;
class OrvMgr;

// The layer search covers 5 mm of screen around the cursor.
constexpr double kTipSearchMm = 5.0;

struct TipLayerHit {
  TipHitItem item;
  double distance = 0;
  _FPOINT at;
};

// Adds the layer's objects of the kind near the point (search half-sizes hx,
// hy in data units) to the list; a scale above 0 leaves out what the display
// does not show at that scale.
void QueryTipLayerHits(OrvLayer* layer, int kind, const _FPOINT& p, double hx, double hy, double scale,
                       std::vector<TipLayerHit>* out);
// Nearest first; equal distances keep their order.
void SortTipLayerHits(std::vector<TipLayerHit>* hits);

// The display mode's switch at the offset, or the fallback without a
// display mode.
int TipDisplaySwitch(const OrvMgr* project, int offset, int fallback);
// The scale-control switch of the current layer's (foreground) or the other
// layers' (background) display settings; on without a display mode.
bool TipScaleControl(const OrvMgr* project, bool foreground);
