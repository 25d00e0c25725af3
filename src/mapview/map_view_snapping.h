// The sizes of a visible area snapped to a background's resolutions: the
// cells of a geographic mesh shown at 300 pixels, or web-map tiles at 256
// pixels. Boxes are in degrees (x longitude, y latitude).
#pragma once
#include "foundation/qy_rect.h"

struct MapSnapSize {
  double width = 0, height = 0;
};

// Mesh cells of `level` (0: 3 arc-seconds, else level x 7.5): the area size
// that shows each cell at 300 pixels; when the covering cells would need 1.75
// clients or more, the level doubles once. 0 for a negative level.
int MeshSnapSize(const QyDRect& box, int clientWidth, int clientHeight, int level, MapSnapSize* out);

// Tiles of zoom z covering the box, 256 pixels each: the area size that shows
// them so. 0 (nothing changes) at z of 1 or less.
int TileSnapSize(const QyDRect& box, int clientWidth, int clientHeight, int zoom, MapSnapSize* out);
