// The whole-pixel enlargement of zoomed-in images ("ImageUltraFine"): when
// the view shows more than two device pixels per image pixel, the visible
// pixels are cut out and enlarged by a whole factor, nearest neighbour, so
// that every image pixel is drawn as a square of one colour instead of being
// smeared by the device's stretching. Also the share of an image's corners
// that a part of its pixels covers, blended in the image's coordinates or,
// on a Web Mercator view, in Web Mercator metres.
#pragma once
#include "foundation/qy_point.h"
#include "foundation/qy_rect.h"
#include "graphics/packed_dib.h"

class CoordInfo;

// The cut-out (owned by the caller, QyDibFree) and the fractions of the
// image it covers: s across from the left, t up from the bottom.
struct EnlargedCutOut {
  PackedDib* image = nullptr;
  double s1 = 0, s2 = 1, t1 = 0, t2 = 1;
};

// The visible part's pixels (visible: columns and rows from the top, as
// doubles) enlarged by the scale (device pixels per image pixel) rounded to
// the nearest whole number, or rounded down with roundDown, at most 256; an
// empty cut-out when the scale is 2 or less or the cut fails.
EnlargedCutOut EnlargeVisiblePixels(const PackedDib* image, const QyDRect& visible, double scale, bool roundDown);

// The corners of the part from s1 to s2 across and t1 to t2 up of an
// image's corners (lower left, upper left, upper right, lower right), by
// bilinear blending; in the same order.
void ShareOfCorners(const _FPOINT corners[4], double s1, double s2, double t1, double t2, _FPOINT out[4]);

// ShareOfCorners blended in Web Mercator metres, for a view shown in Web
// Mercator: each corner goes from the system to longitude and latitude and
// on to metres, the blend is made there, and each result goes back the same
// way. Blended in the system's own coordinates when a corner cannot be
// converted.
void ShareOfCornersInMetres(const _FPOINT corners[4], CoordInfo& system, double s1, double s2, double t1, double t2,
                            _FPOINT out[4]);
