// Elementary plane geometry on points, rectangles and point lists: outcodes,
// measures, nearest points, bounding rectangles, signed areas, centroids,
// convexity and the convex hull. Nothing here keeps state or throws.
//
// Signed area: A = 1/2 * sum(x[i+1]*y[i] - x[i]*y[i+1]) over the closed ring;
// positive for a ring that runs clockwise with y upward.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/qy_rect.h"
#include "geometry/qy_geom_base.h"

// Outcode bits: 1 x < xmin, 2 x > xmax, 4 y < ymin, 8 y > ymax (3-D also
// 16 z < zmin, 32 z > zmax). Comparisons are strict; NaN sets no bit.
// Inline: the renderer tests every vertex it draws.
inline int QyOutcodeXY(double x, double y, const QyDRect& r) {
  return (x < r.x1 ? 1 : 0) | (x > r.x2 ? 2 : 0) | (y < r.y1 ? 4 : 0) | (y > r.y2 ? 8 : 0);
}
inline int QyOutcodePoint(const _FPOINT& p, const QyDRect& r) { return QyOutcodeXY(p.x, p.y, r); }
// Against left/right (x) and top/bottom (y) of an integer rectangle.
int QyOutcodePointInt(const tagPOINT& p, const tagRECT& r);
int QyOutcodeIntPoint(const tagPOINT& p, const QyDRect& r);
int QyOutcodePoint3(const _FPOINT& p, const QyBox3& box);
// Non-zero exactly when q lies wholly on one side of r.
int QyRectOutside(const QyDRect& q, const QyDRect& r);
int QyRectOutsideExpanded(const QyDRect& q, const QyDRect& r, double margin);
// Non-zero when the segment p-q lies wholly beyond one side of r.
int QySegmentOutside(const _FPOINT& p, const _FPOINT& q, const QyDRect& r);

// Cosine of the angle between p - q and r - s; 0 when either length is not positive.
double QyVectorCosine(const _FPOINT& p, const _FPOINT& q, const _FPOINT& r, const _FPOINT& s);
// The absolute offsets (|nx - cx|, |ny - cy|, 0) of the segment's point n nearest
// to the centre c of the rectangle; *nearest (optional) receives n with its
// interpolated third coordinate.
_FPOINT QyNearestPointOnSegment(const _FPOINT& p1, const _FPOINT& p2, const QyDRect& c,
                                _FPOINT* nearest = nullptr);
// Foot of the perpendicular from q onto the line a-p (not clamped), with p's z;
// p itself when a and p coincide.
_FPOINT QyPerpendicularFoot(const _FPOINT& a, const _FPOINT& p, const _FPOINT& q);
// q + r - QyPerpendicularFoot(a, p, q), with z 0.
_FPOINT QyPerpendicularShift(const _FPOINT& a, const _FPOINT& p, const _FPOINT& q, const _FPOINT& r);

// Bounds of the points; 1 when they span an area, 0 otherwise ((0,0,0,0) for none).
int QyPointsBoundingRect(const QyArray<_FPOINT, const _FPOINT&>& points, QyDRect* out);
// Bounds of the points; the output stays unchanged for an empty vector.
void QyPointVectorBounds(const std::vector<_FPOINT>& points, QyDRect* out);
// b grows to cover a.
void QyDRectUnion(const QyDRect& a, QyDRect* b);
// r grows to contain p.
void QyDRectExtend(const _FPOINT& p, QyDRect* r);

// Accumulating bounding box of points added one by one.
struct QyDBounds {
  int32_t count = 0;
  QyDRect rect;
  double zmin = 0, zmax = 0;

  void Reset();
  void Add(const _FPOINT& p);
  void AddPoints(const _FPOINT* points, int n);
  // Copies the x/y rectangle and returns the count.
  int GetRect(QyDRect* out) const;
};

double QyPolygonSignedAreaPts(const _FPOINT* points, int n);
double QyPolygonSignedArea(const std::vector<_FPOINT>& ring);
double QyRingSignedArea(const std::vector<_FPOINT>& ring);
double QyPolygonAreaOfArray(const QyArray<_FPOINT, const _FPOINT&>& points);
// Negative when a, b, c turn counter-clockwise with y upward.
double QyTriangleSignedArea(const _FPOINT& a, const _FPOINT& b, const _FPOINT& c);
// 1 and (cx, cy, area) where the area is positive for counter-clockwise rings
// (the opposite sign to QyPolygonSignedArea); 0 and (0, 0, 0) for a zero area.
int QyPolygonCentroid(const std::vector<_FPOINT>& ring, _FPOINT* out = nullptr);
int QyPolygonCentroidPts(const _FPOINT* points, int n, _FPOINT* out = nullptr);
// 1 convex (or 3 points or fewer), 0 not convex; collinear vertices are ignored.
int QyIsConvex(const _FPOINT* points, int n);
int QyIsConvexArray(const QyArray<_FPOINT, const _FPOINT&>& points);
// Convex hull, counter-clockwise with y upward. Without sortByAngle the input
// must be a counter-clockwise ring. Returns the number of hull points.
int QyConvexHull(const QyArray<_FPOINT, const _FPOINT&>& input, QyArray<_FPOINT, const _FPOINT&>& output,
                 int sortByAngle);
