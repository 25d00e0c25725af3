// Stamps: point elements of the project's sketches whose symbol is a class
// code above 9999, a point pattern of the stamp palette.
#pragma once
#include <vector>

#include "foundation/qy_point.h"

class OrvMgr;

// The positions (longitude/latitude) of the stamps of the shown sketches:
// live point elements whose symbol text reads as an integer above 9999, in
// sketch and element order.
std::vector<_FPOINT> ZQCollectStamps(OrvMgr& project);
