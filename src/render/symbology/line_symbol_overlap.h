// Crossing and overlap tests over the laid-out elements of line symbols:
// segment crossings with tolerances of their own, points in polygons,
// distances to lines, the element-pair tests of the collision check and the
// self-crossings of an offset strand.
#pragma once
#include <vector>

#include "render/symbology/line_symbol_elements.h"

void SegmentBox(const _FPOINT& a, const _FPOINT& b, double* box);
// The box of the centres widened by the pen width times the unit.
void CircleElemsBox(const SymCircleElem& e, double unit, double* box);
double DirectionBetweenPositions(const LinePosition& a, const LinePosition& b);

// The meeting point of the lines (a, b)-(c, d) and (e, f)-(g, h); 0 when
// they are parallel.
int LineIntersection(double a, double b, double c, double d, double e, double f, double g, double h,
                     _FPOINT* out = nullptr);
// The outcode of the point against the box, all coordinates rounded first.
int OutcodeRounded(const _FPOINT& p, const double* box);
int SegmentsCross(const _FPOINT& p1, const _FPOINT& p2, const _FPOINT& p3, const _FPOINT& p4,
                  const LinePosition* pos = nullptr);
// SegmentsCross of the segments lengthened at both ends by b and c, except
// at an end lying on the position.
int WideSegmentsCross(const _FPOINT& p1, const _FPOINT& p2, const _FPOINT& p3, const _FPOINT& p4,
                      const LinePosition* pos, double b, double c);
int IsAwayFrom(const _FPOINT& p, const LinePosition* pos);
double DistanceToLine(double a, double b, double c, double d, double e, double f, _FPOINT* foot, int segment);
double DistanceToSegment(const _FPOINT& p, const _FPOINT& a, const _FPOINT& b, _FPOINT* foot, int segment);

int LineLineOverlap(const SymLineElem& a, const SymLineElem& b, double unit, const LinePosition* pos = nullptr);
int LineCircleOverlap(const SymLineElem& line, const SymCircleElem& circle, double unit);
int LinePolygonOverlap(const SymLineElem& line, const SymPolygonElem& polygon, double unit,
                       const LinePosition* pos = nullptr);
int CircleLineOverlap(const SymCircleElem& circle, const SymLineElem& line, double unit);
int CircleCircleOverlap(const SymCircleElem& a, const SymCircleElem& b, double unit);
int CirclePolygonOverlap(const SymCircleElem& circle, const SymPolygonElem& polygon);
int PolygonLineOverlap(const SymPolygonElem& polygon, const SymLineElem& line, double unit);
int PolygonCircleOverlap(const SymPolygonElem& polygon, const SymCircleElem& circle);
int PolygonPolygonOverlap(const SymPolygonElem& a, const SymPolygonElem& b, double unit,
                          const LinePosition* pos = nullptr);

// The sorted indices of the segments that cross a segment not next to
// them, and 0 and n - 2 for a closed line; answers their number.
int FindCrossingSegments(const SymLineElem& line, std::vector<int>& out);
