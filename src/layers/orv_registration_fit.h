// The Helmert fit of a georeferencing from its registration points: each
// point's source position (x, y) with its weight and its target position.
#pragma once
#include "foundation/qy_point.h"
#include "layers/orv_layer_records.h"
#include "foundation/qy_array.h"

struct QyLsqTransform;

// A registration point has the layout of a layer's normal-point record: P the
// source position, R the target position, W the weight.
using _BPOS = OrvNormalPointRecord;

// Fits a Helmert transformation from the points' sources to their targets
// (flags as QyLsqFitHelmert: 1 uses the weights, 2 keeps the scale, 4 the
// rotation). The result, when given, receives the fit; residuals, when given,
// one (dx, dy) per point. 1 when the fit succeeded (at least two points).
int OrvFitHelmertToRegistration(const CArray<_BPOS>& points, QyLsqTransform* result,
                                QyArray<_FPOINT>* residuals, int flags);
