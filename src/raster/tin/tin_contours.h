// The plane helpers of the contour refinements.
#pragma once

struct _FPOINT;

// The point of the segment s1-s2 nearest to p in x and y, with the height
// interpolated along the segment (or the nearer end with its own height);
// answers the distance.
double TinNearestOnSegment(const _FPOINT& p, const _FPOINT& s1, const _FPOINT& s2, _FPOINT* out);
// The nearest point over the polyline's segments (the first on ties), its
// segment number and the distance.
double TinNearestOnPolyline(const _FPOINT* vertices, int count, const _FPOINT& p, _FPOINT* out, int* segment);
// Where the line through q1, q2 meets the line of s1-s2 (z along s1-s2); 0
// when they are parallel.
int TinLineIntersection(const _FPOINT& s1, const _FPOINT& s2, const _FPOINT& q1, const _FPOINT& q2, _FPOINT* out);
