// The Cohen-Sutherland clip of a map segment against a rectangle, shared by
// the polyline builders of the renderer and of the auxiliary device.
#pragma once
#include "foundation/qy_rect.h"

// The clipped start and end of (x0, y0)-(x1, y1) in their order; false when
// nothing (or a single point) is left.
bool ClipSegment(double x0, double y0, double x1, double y1, const QyDRect& r, double* sx, double* sy,
                 double* ex, double* ey);
