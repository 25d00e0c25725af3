// The styles a circle-display value (field type 17, 1528 bytes) holds: its
// outline pen record at byte 4, its fill brush record at 788, then the
// radius (a double) and the marker kind (1: the radius is on paper).
#pragma once
#include <cstdint>

#include "render/symbology/symbol_records.h"

struct CircleValueStyles {
  ArcPen pen{};
  PolBrush brush{};
  double radius = 0;
  int32_t marker = 0;
};

// False unless the value begins with its size word 1528.
bool ReadCircleValueStyles(const uint8_t* value, CircleValueStyles* styles);
