// A picture block whose every byte is zero, for pictures that are filled
// after they are made: the fresh pages of a large block are not written a
// second time, and a large block's whole huge pages are asked for as such.
#pragma once

#include <cstddef>

#include "graphics/packed_dib.h"

// Null when it cannot be had; freed by QyDibFree.
PackedDib* QyDibAllocZeroed(std::size_t bytes);
