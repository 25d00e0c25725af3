// Histogram operations on 8-bit and 24-bit PackedDibs, in place.
#pragma once
#include "graphics/packed_dib.h"

// Each level becomes its cumulative pixel count (levels up to and including
// it) divided by (width x height / 256 + 1), at most 255; 24-bit pictures per
// channel. 1 when done, 0 for other depths.
int QyDibEqualize(PackedDib* dib);
// Each channel stretched from its darkest to its brightest level onto 0 to
// 255; a channel of one level is left as it is. 1 when done, 0 for other
// depths.
int QyDibAutoLevel(PackedDib* dib);
