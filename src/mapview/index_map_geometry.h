// The overview map's arithmetic: its size from the settings of section
// "IndexMap" and the screen DPI, where it sits in the view, the area it
// shows around the view's area (at least FACTOR times as large, capped by
// the scale), the view's rectangle in its pixels, its corner buttons, and
// the pan that a drag of that rectangle asks for.
#pragma once
#include "foundation/qy_point.h"
#include "foundation/qy_rect.h"
#include "platform/plat_point.h"
#include "platform/plat_rect.h"

constexpr int kIndexMapCollapsedSize = 33;
constexpr int kIndexMapButtonSize = 15;
constexpr double kIndexMapMaxScale = 30000000.0;

struct IndexMapSettings {
  double factor = 16;  // FACTOR
  int corner = 0;      // POS: 0 top right, other bottom right
  int size = 0;        // Size: 0 small, other large
  int ws = 150, hs = 150, wl = 350, hl = 250;
  int show = 1;
};
// Reads section "IndexMap".
IndexMapSettings ReadIndexMapSettings();

// The expanded size in pixels at the DPI (integer arithmetic).
void IndexMapSize(const IndexMapSettings& s, int dpi, int* width, int* height);
// The frame's rectangle in the view's client rectangle.
RECT IndexMapPlacement(const IndexMapSettings& s, int dpi, const RECT& client, bool expanded);

// What the geometry needs of the view.
struct IndexMapView {
  double scale = 0;       // the view's scale denominator
  QyRotRect area;         // the view's visible area
  QyDRect display;        // the view's display rectangle (pixels)
};

struct IndexMapFrameGeometry {
  double g = 0;           // the overview's scale over the view's
  QyRotRect area;         // the overview's area
  double scale = 0;       // the overview's scale denominator
  RECT viewRect{};        // the view's area in overview pixels
};

// 0 without a scale or a display; else the overview's area for a client of
// width W and height H (its right and bottom).
int ComputeIndexMapGeometry(const IndexMapView& view, double factor, int width, int height,
                            IndexMapFrameGeometry* out);

// The corner button that a press hits: 1 collapse, 2 expand, 0 none.
int IndexMapButtonAt(int corner, bool expanded, int x, int y, int height);

// The client point of the view to pan to after a drag by (dx, dy) overview
// pixels: the view's centre plus the drag times g.
POINT IndexMapPanTarget(const QyDRect& display, double g, int dx, int dy);

// Where a longitude/latitude point already in the view's data system lies
// in the overview's pixels.
_FPOINT IndexMapPixel(const QyRotRect& area, const RECT& client, const _FPOINT& data);
