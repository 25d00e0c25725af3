// Clipping of polygon rings against axis-aligned rectangles: the
// Sutherland-Hodgman ring clip (which keeps bridges along the rectangle's
// sides) and the rebuilding of proper separate rings from its output.
//
// Sides: 1 left (x = x1), 2 top (y = y2), 3 right (x = x2), 4 bottom (y = y1).
// Corners: 1 (x1, y1), 2 (x1, y2), 3 (x2, y2), 4 (x2, y1).
#pragma once

#include <vector>

#include "foundation/qy_rect.h"
#include "geometry/qy_geom_base.h"

// A link along the rectangle's border: start and end, with the corners it
// turns in between (one for a run round a corner; more when a run that ends
// at the lower-left corner is joined to the run that starts there).
struct QyBoundaryRun {
  int side = 0;
  std::vector<_FPOINT> points;
};

// The parts of the ring inside the rectangle as separate closed rings. The
// number of output rings; 0 when nothing is inside, and 0 also when every
// clipped edge lies on the border (the output then holds that one ring).
int QyClipPointsToRect(const _FPOINT* points, int n, const QyDRect& rect, std::vector<std::vector<_FPOINT>>* out);
int QyClipRingsToRect(const std::vector<std::vector<_FPOINT>>& rings, const QyDRect& rect,
                      std::vector<std::vector<_FPOINT>>* out);

// Sutherland-Hodgman clip of a ring (a point on a side counts as inside),
// closed after each side. The number of points, 0 when it vanishes.
int QyClipRingToRect(const _FPOINT* points, int n, const QyDRect& rect, QyArray<_FPOINT, const _FPOINT&>& out);
// The same for integer points, crossings rounded half away from zero.
int QyClipLRingToRect(const _LPOINT* points, int n, const QyDRect& rect, QyArray<_LPOINT, const _LPOINT&>& out);
// The same against an integer rectangle (borders inside) for a closed ring;
// not closed again after the last side. 0 when at most one point is left.
int QyClipRingToRect(const _FPOINT* ring, int n, const tagRECT& rect, std::vector<_FPOINT>* out);

// The side (1..4, tested left, top, right, bottom) on which both points lie
// within the tolerance (inclusive); 0 when none.
int QyEdgeRectSide(const _FPOINT& a, const _FPOINT& b, const QyDRect& rect, double tolerance);
// The corner (1..4) whose x and y equal the point's exactly; 0 when none.
int QyRectCornerIndex(const _FPOINT& p, const QyDRect& rect);
// Attaches the run at one end of the piece: the number of points added (1 for
// a two-point run, 2 for a run round one corner), 0 when it fits neither end.
int QyAttachBoundaryRun(std::vector<_FPOINT>* piece, const QyBoundaryRun& run);
