// The records that the layer queries, picks and snap searches hand back:
// object references (_ITEMID, _ITEMIDEx), scan entries of the nearby
// searches, the pick list and the exclusion contexts of the nearest-arc
// search.
#pragma once
#include <cstdint>
#include <vector>

#include "geometry/qy_geom_base.h"

// One object of a layer: its kind (1 arc, 2 node, 3 polygon, 4 point, 5 grid
// cell), a byte (the background flag of the map's lists, the derived-point
// byte of a snap target), a 16-bit word, the layer's object id, the object
// number and an extra value (a vertex, segment or point index).
struct _ITEMID {
  uint8_t kind = 0;
  uint8_t background = 0;
  int16_t slot = 0;
  uint32_t layer = 0;
  uint32_t number = 0;
  uint32_t fourth = 0;
};

// One hit of the nearest-arc search: kind 1, a zero byte, the hit type (0
// vertex, 1 segment), the layer's object id, a word the search leaves alone,
// the arc, the vertex or segment index, the hit point, its distance and a
// spare value.
struct _ITEMIDEx {
  uint8_t kind = 0;
  uint8_t zero = 0;
  uint16_t type = 0;
  uint32_t layer = 0;
  uint32_t word = 0;
  int32_t number = 0;
  int32_t index = 0;
  _FPOINT point;
  double distance = 0;
  double spare = 0;
};

// One entry of a nearby scan.
struct _MSCAN_LIST_ {
  int32_t number = 0;
  double distance = 0;
  _FPOINT position;
};

// Keeps a moving arc end from snapping to itself: mode 0 off, -1 the whole
// own arc, 1 the near-node rules. Passed to each search by its caller.
struct OrvSnapExclusion {
  int32_t Mode = 0;
  int32_t Arc = 0;
  int32_t Vertex = 0;
  int32_t Node = 0;
};

// Leaves out one vertex of an arc (Vertex -1: the whole arc) and the node
// at it.
struct OrvVertexExclusion {
  int32_t Arc = 0;
  int32_t Vertex = 0;
  int32_t Node = 0;
};

// The tag in the object-id field of a snap information that names the
// object being moved.
constexpr uint32_t kOrvSnapMovingTag = 0x35234640;

// Snap target codes and the selection bits of the snap flags.
constexpr uint32_t kSnapNode = 0x1;
constexpr uint32_t kSnapVertex = 0x2;
constexpr uint32_t kSnapMidpoint = 0x4;
constexpr uint32_t kSnapSegment = 0x8;
constexpr uint32_t kSnapCrossing = 0x10;
constexpr uint32_t kSnapPoint = 0x40;
constexpr uint32_t kSnapExtentEdge = 0x80;
constexpr uint32_t kSnapCurvePoint = 0x400;
constexpr uint32_t kSnapLabelAnchor = 0x2000000;
constexpr uint32_t kSnapPolygonLabel = 0x4000000;
constexpr uint32_t kSnapKeepZ = 0x40000000;

// Nearest-arc search flags.
constexpr uint32_t kNearArcVertices = 0x1;
constexpr uint32_t kNearArcSegments = 0x2;
constexpr uint32_t kNearArcNearerWins = 0x8000;

// Options of the crossing and overlap split.
constexpr uint32_t kSplitOverlaps = 0x1;
constexpr uint32_t kSplitCrossings = 0x2;
constexpr uint32_t kSplitMarkOnly = 0x4;
constexpr uint32_t kSplitNoMarks = 0x10;
constexpr uint32_t kSplitFlagNewNodes = 0x20;

// sqrt(a + b x c x c).
double OrvScaledDistance(double a, double b, double c);
// The point of the segment nearest to the rectangle's centre with y
// differences multiplied by k: its unscaled absolute offsets from the centre
// (and the point itself, z interpolated, when asked).
_FPOINT OrvNearestOnSegmentScaled(const _FPOINT& start, const _FPOINT& end, const struct QyDRect& rect, double k,
                                  _FPOINT* nearest);
// -1, 0 or 1: by distance, then by number.
int OrvCompareScanEntries(const _MSCAN_LIST_& a, const _MSCAN_LIST_& b);
// Sorts the entries (OrvCompareScanEntries) and writes each object once,
// into outputs emptied first; answers how many were written.
int OrvSortScanList(std::vector<_MSCAN_LIST_>& entries, std::vector<int>& numbers, std::vector<double>& distances,
                    std::vector<_FPOINT>& positions);
