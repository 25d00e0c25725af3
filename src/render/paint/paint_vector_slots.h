// Helpers of the wide-area line set's stages (paint_vector_slots.cpp).
#pragma once
#include "crs/coord_info.h"
#include "foundation/qy_rect.h"

class OrvWvecSlot;

// The rectangle of a plane, degree or paper block; 0 (out unchanged) for
// another coordinate type.
int GetCoordBlockExtent(const CoordBlock& block, QyDRect* out);
// The spatial flag of entry n's database source, 0 for a file entry.
int GetWvecEntrySqlFlag(OrvWvecSlot* slot, int n);
