// Reducing a PackedDib by taking every f-th pixel of every f-th row.
#pragma once
#include "graphics/packed_dib_fwd.h"

// A new block of (width / f) x (height / f) pixels (integer division) of the
// same depth and colour table: output row y is source memory row y x f and
// output pixel x source pixel x x f. Null for f <= 1, a result without
// pixels, an unsupported depth or when memory runs out.
PackedDib* OrvDibSubsample(const PackedDib* block, int factor);
