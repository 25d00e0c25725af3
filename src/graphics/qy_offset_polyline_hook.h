// The offset polyline of the object-model layer, reached through a hook that
// the layer installs at start-up (the graphics code sits below it).
#pragma once
#include "foundation/qy_array.h"
#include "platform/plat_point.h"

// OrvOffsetPolyline's shape: the polyline parallel to `points` at the offsets
// a and b, written rounded into `out` (cleared first); answers the number of
// points written, 0 when a step fails.
using QyOffsetPolylineFn = int (*)(const tagPOINT* points, int count, double a, double b,
                                   QyArray<tagPOINT>* out, int flags);

// Installs the offset function (null removes it) and answers the previous one.
QyOffsetPolylineFn QySetOffsetPolylineHook(QyOffsetPolylineFn fn);

// Calls the installed offset function; without one the answer is 0 (a failed
// step) and `out` is cleared.
int QyOffsetPolyline(const tagPOINT* points, int count, double a, double b, QyArray<tagPOINT>* out,
                     int flags);

// The signed area of a ring of integer points: one half of
// the sum of x[i+1] y[i] - x[i] y[i+1]; 0 for fewer than 3 points. The offset
// drawings use only its sign.
double QyRingAreaOfPoints(const tagPOINT* points, int count);
