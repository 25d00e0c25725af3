// Images held by the shapes: a packed image freed with QyDibFree when its
// holder goes.
#pragma once
#include <memory>

#include "graphics/packed_dib.h"

struct ShapeDibFree {
  void operator()(PackedDib* dib) const { QyDibFree(dib); }
};
using ShapeDibPtr = std::unique_ptr<PackedDib, ShapeDibFree>;
