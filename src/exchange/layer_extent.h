// The extent that the readers give a layer they built: the bounding
// rectangle of its objects; a side narrower than the minimum (one arc
// second for degree layers, 10 units for others) grows by half the minimum
// at each end.
#pragma once

#include "foundation/qy_rect.h"

class CoordInfo;

void SetLayerExtentAround(CoordInfo& coords, QyDRect rect);
