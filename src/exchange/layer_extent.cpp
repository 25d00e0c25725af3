/*
 * Widens a rectangle that is too thin, stores its corners in the layer's coordinate block and then
 * has the coordinates recomputed.
 */
#include "exchange/layer_extent.h"

#include "crs/coord_info.h"

void SetLayerExtentAround(CoordInfo& coords, QyDRect rect) {
  const double minimum = coords.IsDegrees() ? 1.0 / 3600 : 10.0;
  // A single point at longitude 135 gets a box from 135 - 1/7200 to 135 + 1/7200 degrees.
  if (rect.Width() < minimum) {
    const double grow = minimum / 2;
    rect.x1 -= grow;
    rect.x2 += grow;
  }
  if (rect.Height() < minimum) {
    const double grow = minimum / 2;
    rect.y1 -= grow;
    rect.y2 += grow;
  }
  CoordBlock& block = coords.Block();
  CoordPoint* corners = coords.IsDegrees() ? block.DegQP : block.RectQP;
  corners[0] = _FPOINT(rect.x1, rect.y1);
  corners[1] = _FPOINT(rect.x1, rect.y2);
  corners[2] = _FPOINT(rect.x2, rect.y2);
  corners[3] = _FPOINT(rect.x2, rect.y1);
  if (coords.IsDegrees()) block.DegRotMode = 0;
  else block.RectRotMode = 0;
  coords.Recompute();
}
