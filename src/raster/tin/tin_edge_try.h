// A try of an edge's candidates, worked out once for the edge and carried
// from one part of its candidates to the next: what the edge's own
// triangles tell (their third points and the shadow they cast), the points
// asked first by the circle test, and the count of triangles found so far.
#pragma once
#include <cstdint>

#include "raster/tin/tin_edge_shadow.h"

struct TinEdgeTry {
  int32_t a = 0;
  int32_t b = 0;
  // The third points of the edge's live triangles; known is their count,
  // or -1 when the edge's record cannot tell them (each try then asks the
  // triangle table).
  int32_t thirdOf[4] = {0, 0, 0, 0};
  int known = -1;
  // The points the circle test asks first: the known third points, then
  // the point that kept the last try's triangle out (blocker, 0 for none)
  // and the point that try was made with (lastTried).
  int32_t hints[6] = {0, 0, 0, 0, 0, 0};
  int32_t blocker = 0;
  int32_t lastTried = 0;
  TinEdgeShadow shadow;
  // The triangles on the edge found so far: those known and those added.
  int found = 0;
};
