// Crossing and overlap splitting of arcs: the places where two arcs (or one
// arc with itself) cross, touch or overlap, reported in marking mode or
// given a node in repair mode.
#include <cmath>
#include <cstdlib>
#include <utility>

#include "layers/orv_layer.h"

namespace {

constexpr uint32_t kArcMetFlag = 0x4;
constexpr uint32_t kSplitNodeFlag = 0x20000;
constexpr uint32_t kSplitWithPolygons = 1;

// Kind codes of a meeting point (kept in z in marking mode).
constexpr double kCrossing = 2, kSelfVertex = 3, kSharedVertex = 4, kOverlapEnd = 1, kCoinciding = -1;

bool Equal(double ax, double ay, double bx, double by) { return ax == bx && ay == by; }

// The overlap points of collinear segments p1-p2 (the one measured along)
// and q1-q2: the ends of q strictly inside p.
int OverlapPoints(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4, double h,
                  _FPOINT out[2]) {
  const bool alongX = std::fabs(x2 - x1) > std::fabs(y2 - y1);
  const double d = alongX ? x2 - x1 : y2 - y1;
  if (d == 0) return 0;
  double w1 = alongX ? (x3 - x1) / d : (y3 - y1) / d;
  double w2 = alongX ? (x4 - x1) / d : (y4 - y1) / d;
  if (w1 > w2) std::swap(w1, w2);
  if (w1 >= 1 || w2 <= 0) return 0;
  if (w1 - h <= 0) w1 = 0;
  if (w2 + h >= 1) w2 = 1;
  int count = 0;
  for (double w : {w1, w2})
    if (std::fabs(w) >= h && std::fabs(1 - w) >= h)
      out[count++] = _FPOINT(x1 + w * (x2 - x1), y1 + w * (y2 - y1), kOverlapEnd);
  return count;
}

}  // namespace

int OrvLayer::SplitArcsAtCrossings(int a, int b, uint32_t options, const void* /*area*/,
                                   std::vector<_FPOINT>* points) {
  const int arcCount = GetCount(kOrvKindArc, 1);
  if (a < 1 || b < 1 || a > arcCount || b > arcCount) return 0;
  const OrvArcRecord* A = GetArc(a, 0);
  const OrvArcRecord* B = GetArc(b, 0);
  if (A == nullptr || B == nullptr || A->Valid != 1 || B->Valid != 1 || A->AP == nullptr || B->AP == nullptr) return 0;
  const bool self = a == b;
  const bool marking = (options & kSplitMarkOnly) != 0;
  const int nA = A->PointCount, nB = B->PointCount;
  int pairs = 0;

  for (int i = 0; i + 1 < nA; ++i) {
    const double h = GetTolerance();
    const double* p = A->AP + 3 * i;
    const double x1 = p[0], y1 = p[1], x2 = p[3], y2 = p[4];
    if (x1 == x2 && y1 == y2) continue;
    const double minX = std::fmin(x1, x2), maxX = std::fmax(x1, x2);
    const double minY = std::fmin(y1, y2), maxY = std::fmax(y1, y2);
    for (int j = self ? i + 1 : 0; j + 1 < nB; ++j) {
      const double* q = B->AP + 3 * j;
      const double x3 = q[0], y3 = q[1], x4 = q[3], y4 = q[4];
      if (x3 == x4 && y3 == y4) continue;
      if ((x3 < minX && x4 < minX) || (x3 > maxX && x4 > maxX) || (y3 < minY && y4 < minY) ||
          (y3 > maxY && y4 > maxY))
        continue;
      double S = (y4 - y3) * (x4 - x1) - (x4 - x3) * (y4 - y1);
      double U = (x2 - x1) * (y4 - y1) - (y2 - y1) * (x4 - x1);
      double V = (x2 - x1) * (y4 - y3) - (y2 - y1) * (x4 - x3);
      if (std::fabs(S) < h) S = 0;
      if (std::fabs(U) < h) U = 0;
      if (std::fabs(V) < h) V = 0;
      _FPOINT met[2];
      int count = 0;
      const bool adjacent = self && std::abs(i - j) == 1;
      if (V != 0) {
        if (!(options & kSplitCrossings) || (S == 0 && U == 0)) continue;
        const double shared = self ? kSelfVertex : kSharedVertex;
        const bool lastA = i == nA - 2, lastB = j == nB - 2, firstA = i == 0, firstB = j == 0;
        if (Equal(x2, y2, x3, y3)) {
          if (self ? adjacent : (lastA && firstB)) continue;
          met[count++] = _FPOINT(x2, y2, shared);
        } else if (Equal(x1, y1, x4, y4)) {
          continue;
        } else if (Equal(x2, y2, x4, y4)) {
          if (self ? adjacent : (lastA && lastB)) continue;
          met[count++] = _FPOINT(x2, y2, shared);
        } else if (Equal(x1, y1, x3, y3)) {
          if (self ? adjacent : (firstA && firstB)) continue;
          met[count++] = _FPOINT(x1, y1, shared);
        } else {
          const double W = S / V, X = U / V;
          if (adjacent && ((W == 1 && X == 0) || (W == 0 && X == 1) || (W == 0 && X == 0) || (W == 1 && X == 1)))
            continue;
          if (S != 0 && (W < h || W > 1 - h)) continue;
          if (U != 0 && (X < h || X > 1 - h)) continue;
          met[count++] = _FPOINT(x1 + W * (x2 - x1), y1 + W * (y2 - y1), kCrossing);
        }
      } else {
        if (!(options & kSplitOverlaps) || S != 0 || U != 0) continue;
        if ((std::fabs(x1 - x3) < h && std::fabs(x2 - x4) < h && std::fabs(y1 - y3) < h && std::fabs(y2 - y4) < h) ||
            (std::fabs(x1 - x4) < h && std::fabs(x2 - x3) < h && std::fabs(y1 - y4) < h && std::fabs(y2 - y3) < h)) {
          met[count++] = _FPOINT(x1, y1, kCoinciding);
          met[count++] = _FPOINT(x2, y2, kCoinciding);
        } else {
          if (Equal(x2, y2, x3, y3) || Equal(x1, y1, x4, y4)) continue;
          // Measured along the longer of the two segments on A's dominant
          // axis: the ends of the shorter one inside it are the points.
          const bool alongX = std::fabs(x2 - x1) > std::fabs(y2 - y1);
          const bool bLonger = alongX ? std::fabs(x4 - x3) > std::fabs(x2 - x1) : std::fabs(y4 - y3) > std::fabs(y2 - y1);
          count = bLonger ? OverlapPoints(x3, y3, x4, y4, x1, y1, x2, y2, h, met)
                          : OverlapPoints(x1, y1, x2, y2, x3, y3, x4, y4, h, met);
          if (count == 0) continue;
        }
      }

      if (marking) {
        ++pairs;
        if (points != nullptr)
          for (int k = 0; k < count; ++k) points->push_back(met[k]);
        if (!(options & kSplitNoMarks)) {
          SetRecordFlags(kOrvKindArc, a, 0, kArcMetFlag);
          SetRecordFlags(kOrvKindArc, b, 0, kArcMetFlag);
        }
        // The records may have been touched: read them again.
        A = GetArc(a, 0);
        B = GetArc(b, 0);
        continue;
      }

      // Repair: split A, then B, and merge the nodes at the meeting point.
      int made = 0, NA = 0, NB = 0;
      int bArc = b, bSegment = j;
      // The points in order against segment `segment` of the arc: one at an
      // end of the arc names the end's node, else the arc is split there
      // (at a vertex of the segment or inside it). Answers the node made.
      auto splitOne = [&](int arcNumber, int segment, int* endNode, int* splitIndex) {
        const OrvArcRecord* arc = GetArc(arcNumber, 0);
        if (arc == nullptr || arc->AP == nullptr || segment < 0 || segment + 1 >= arc->PointCount) return 0;
        const int last = arc->PointCount - 2;
        const _FPOINT S1(arc->AP[3 * segment], arc->AP[3 * segment + 1]);
        const _FPOINT S2(arc->AP[3 * segment + 3], arc->AP[3 * segment + 4]);
        for (int k = 0; k < count; ++k) {
          const _FPOINT R(met[k].x, met[k].y);
          if ((segment == 0 && IsSamePoint(R, S1)) || (segment == last && IsSamePoint(R, S2))) {
            *endNode = segment == 0 && IsSamePoint(R, S1) ? arc->N1 : arc->N2;
            return 0;
          }
          const int at = IsSamePoint(R, S1) ? segment : (IsSamePoint(R, S2) ? segment + 1 : -1);
          const int node = at >= 0 ? SplitArcAt(arcNumber, at, nullptr, nullptr, kSplitWithPolygons)
                                   : SplitArcAt(arcNumber, segment, &R, nullptr, kSplitWithPolygons);
          if (node == 0) continue;
          ++made;
          if (options & kSplitFlagNewNodes) SetRecordFlags(kOrvKindNode, node, 0, kSplitNodeFlag);
          if (splitIndex != nullptr) *splitIndex = at >= 0 ? at : segment;
          return node;
        }
        return 0;
      };
      int splitIndex = i;
      if (const int node = splitOne(a, i, &NA, &splitIndex); node != 0) {
        NA = node;
        if (self) {
          bArc = GetCount(kOrvKindArc, 1);
          bSegment = j - splitIndex;
        }
      }
      if (const int node = splitOne(bArc, bSegment, &NB, nullptr); node != 0) {
        if (NA != 0) MergeNodes(NA, node, 0, 0);
        else NB = node;
      }
      if (NA != 0 && NB != 0 && NA != NB && MergeNodes(NA, NB, 0, 0) >= 0) ++made;
      if (made > 0) return -1;
      A = GetArc(a, 0);
      B = GetArc(b, 0);
    }
  }
  return marking ? pairs : 0;
}
