// The helpers of a layer's registration by control points
// (layer_register.cpp): the rotation-angle fields that turn with the map,
// and the bilinear mapping.
#pragma once
#include <vector>

#include "foundation/qy_point.h"

class OrvDb;

// The rotation-angle fields of the table (type 16) that a display or render
// key uses (RenderSubKey 1, DispKeyF set or DispKeyB clear), in field order;
// answers how many.
int CollectRotationFields(OrvDb* table, std::vector<int>& fields);
// Takes the azimuth of the moved north (the probe one step north of the
// record's position, moved, against the moved position), clockwise from
// north in -90 to 90 degrees, from each listed field of the record, last
// field first. 0 when the list is empty.
int AdjustRotationFields(OrvDb* table, const std::vector<int>& fields, const _FPOINT& moved, const _FPOINT& probe,
                         int record);
// x' = k0 xy + k1 x + k2 y + k3, y' = k4 xy + k5 x + k6 y + k7; z kept.
void BilinearApply(const _FPOINT& in, _FPOINT& out, const double k[8]);

// The registration methods of OrvRegisterPoints.
constexpr int kOrvRegisterHelmert = 1;
constexpr int kOrvRegisterAffine = 2;
constexpr int kOrvRegisterBilinear = 3;

// Registers a small plane layer holding the points as point objects with
// control pairs from the sources to the targets by the method, and reads
// the moved points back (x and y; z kept). 1, or 0 with the points
// unchanged for an unknown method, too few pairs or a failed fit.
int OrvRegisterPoints(int method, const std::vector<_FPOINT>& sources, const std::vector<_FPOINT>& targets,
                      std::vector<_FPOINT>& points);
