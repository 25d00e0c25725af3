// The skew grid a layer's control points define: points of kind 4 are the
// two ends of a line of constant skew-grid X (their reference y), points of
// kind 5 the two ends of a line of constant skew-grid Y (their reference x),
// collected by the object model's grid-point collection (orv_grid_points.h:
// a value's first two end records make its line, a third is left).
#pragma once
#include <vector>

#include "foundation/qy_point.h"
#include "layers/orv_layer_records.h"

class OrvLayer;

inline constexpr int kGcpKindPlane = 1, kGcpKindDegrees = 2, kGcpKindSkewX = 4, kGcpKindSkewY = 5;

// The line segments (two map points each: the X lines' segments, then the Y
// lines') into `segments`, and into `points` the valid control points of
// the other kinds followed by one new valid plane record (kind 1) at every
// crossing of an X segment with a Y segment, its reference x from the Y line
// and its reference y from the X line. Answers the number of points.
int CollectSkewGridLines(const OrvLayer& layer, std::vector<OrvNormalPointRecord>& points,
                         std::vector<_FPOINT>& segments);
