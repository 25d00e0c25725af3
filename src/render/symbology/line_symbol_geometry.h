// Geometry over the polylines and elements of the line-symbol layout:
// lengths, directions, walking along a line, cutting its ends, placing local
// shapes and the element boxes.
#pragma once
#include <cstdint>
#include <vector>

#include "render/symbology/line_symbol_elements.h"

// Storage for n points of an element (n <= 0: the storage it has).
_FPOINT* LineElemPoints(SymLineElem& e, int n);
_FPOINT* PolygonElemPoints(SymPolygonElem& e, int n);
_FPOINT* CircleElemPoints(SymCircleElem& e, int n);

void UpdateLineElemBox(SymLineElem& e, double unit);
void UpdateCircleElemBox(SymCircleElem& e, double unit);
void UpdatePolygonElemBox(SymPolygonElem& e);
// Non-zero when box a lies wholly on one side of box b (touching is not).
int BoxesDisjoint(const double* a, const double* b);

// Copies the record and its points; the box is recomputed with unit 1.
SymLineElem& CopyLineElement(SymLineElem& destination, const SymLineElem& source);
// The source's polyline offset sideways by the distance (negated on side 3,
// the left); the destination's count is the result's.
SymLineElem& OffsetLineElement(SymLineElem& destination, const SymLineElem& source, int side, double distance);

double DistancePoints(const _FPOINT& a, const _FPOINT& b);
double DistanceXY(double ax, double ay, double bx, double by);
double LineElemLength(const SymLineElem& e);
double PointListLength(int count, const _FPOINT* points);
// The direction from b to a, in [0, 2 pi).
double DirectionBetweenXY(double ax, double ay, double bx, double by);
// The line's direction at the position, averaged at a vertex.
double DirectionAtPosition(const SymLineElem& line, const LinePosition& pos);
// The outward bisector at the vertex of the position.
double VertexBisector(const SymLineElem& line, const LinePosition& pos);
// b moved towards a by the distance.
_FPOINT PointTowards(const _FPOINT& a, const _FPOINT& b, double distance);
_FPOINT& RotateScaleTranslate(_FPOINT& out, const _FPOINT& p, const _FPOINT& origin, double angle, double sx,
                              double sy);
void SegmentAlongAngle(_FPOINT& start, _FPOINT& end, const LinePosition& pos, double angle, double length,
                       double offset, double sx, double sy);
// 0 within 1e-9, else 1 when a > b, else -1.
int CompareWithTolerance(double a, double b);

// Moves the position along the line by the distance (-1: to the next
// vertex), collecting the start, the vertices passed and the end into the
// buffer while it has room. 1 when the whole distance was walked.
int AdvanceAlongLine(const SymLineElem& line, LinePosition& pos, double distance, _FPOINT* buffer = nullptr,
                     int capacity = 0, int* outCount = nullptr);
// The point at the distance from the start (mode 1) or the end (mode 2) and
// the index of the vertex beyond it.
int CutPointFromEnd(_FPOINT& out, const _FPOINT* points, int count, double distance, int mode);
