/*
 * Clips by moving the outside end p onto one edge line per round and recomputing its outcode,
 * swapping the ends whenever p is inside and q is not.
 */
#include "render/paint/segment_clip.h"

#include <utility>

#include "geometry/qy_plane_geom.h"

bool ClipSegment(double x0, double y0, double x1, double y1, const QyDRect& r, double* sx, double* sy,
                 double* ex, double* ey) {
  int cS = QyOutcodeXY(x0, y0, r), cE = QyOutcodeXY(x1, y1, r);
  if (cS == 0 && cE == 0) {
    *sx = x0, *sy = y0, *ex = x1, *ey = y1;
    return true;
  }
  if ((cS & cE) != 0) return false;
  double px, py, qx, qy;
  int cp, cq, swaps;
  if (cS == 0) {
    px = x1, py = y1, cp = cE, qx = x0, qy = y0, cq = cS, swaps = 1;
  } else {
    px = x0, py = y0, cp = cS, qx = x1, qy = y1, cq = cE, swaps = 0;
  }
  bool done = false;
  for (int round = 0; round < 4; ++round) {
    // p and q share no outcode bit here, so they differ in x and the divisor is not zero. From
    // (-10, 0) to (10, 10) with x1 = 0, py becomes 10 * 10 / 20 = 5.
    if (cp & 1) {
      py = py + (qy - py) * (r.x1 - px) / (qx - px);
      px = r.x1;
    } else if (cp & 2) {
      py = py + (qy - py) * (r.x2 - px) / (qx - px);
      px = r.x2;
    } else if (cp & 4) {
      px = px + (qx - px) * (r.y1 - py) / (qy - py);
      py = r.y1;
    } else if (cp & 8) {
      px = px + (qx - px) * (r.y2 - py) / (qy - py);
      py = r.y2;
    }
    cp = QyOutcodeXY(px, py, r);
    if (cp == 0 && cq == 0) {
      done = true;
      break;
    }
    if ((cp & cq) != 0) return false;
    if (cp == 0) {
      std::swap(px, qx);
      std::swap(py, qy);
      std::swap(cp, cq);
      ++swaps;
    }
  }
  if (!done) return false;
  if (px == qx && py == qy) return false;
  // An odd count means p now holds the original end, so the pair is turned back.
  if (swaps & 1) {
    *sx = qx, *sy = qy, *ex = px, *ey = py;
  } else {
    *sx = px, *sy = py, *ex = qx, *ey = qy;
  }
  return true;
}

