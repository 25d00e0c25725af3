// FeatureSpoolEntry: where one feature of the basic-map import's spool lies
// in its temporary file. The spool writes the feature's points (one _FPOINT
// each) and then its attribute texts, and keeps per feature the bounding
// rectangle of the points, the file position where the points begin, the
// numbers of points and texts, and the caller's tag. A new entry is all zero.
#pragma once
#include <cstdint>

#include "foundation/qy_rect.h"

struct FeatureSpoolEntry {
  QyDRect bounds;
  int64_t position = 0;  // of the first point in the spool file
  int32_t pointCount = 0;
  int32_t textCount = 0;  // attribute texts written after the points
  int32_t tag = 0;
};
