// Circles of sketches as rings of points: around a centre through a rim
// point, on the ellipsoid (longitude/latitude degrees, radius the geodesic
// distance in metres) or in the plane.
#pragma once
#include <vector>

#include "foundation/qy_point.h"
#include "shapes/zq_shape.h"

// Flag of ZQShapeCirclePointsFromRim: the radius is the plane distance.
constexpr int kZQCirclePlane = 0x1;

// count + 1 points, the last equal to the first, at azimuth steps of
// 360 / count degrees; answers the number of points (0 for count < 3).
int ZQShapeCirclePointsFromRim(const _FPOINT& centre, const _FPOINT& rim, std::vector<_FPOINT>* out, int count,
                               int flags);
// The point at a geodesic distance (metres) and azimuth (degrees clockwise
// from north) from a longitude/latitude point on GRS80 (Vincenty's direct
// method).
_FPOINT ZQGeodesicDestination(const _FPOINT& lonLat, double azimuthDegrees, double metres);

// count + 1 points of a circle, the last a copy of the first; the list keeps
// the third coordinate of the points it had. Flags bit 0 (kZQCirclePlane): a
// plane circle in the coordinates' units, from the positive x axis
// anticlockwise; clear: a geodesic circle on GRS80 about a longitude/latitude
// centre with the radius in metres, from due north clockwise. Answers the
// number of points (0 for a count below 1).
int ZQMakeCirclePoints(const _FPOINT& centre, double radius, std::vector<_FPOINT>* points, int count, int flags);
// The same with the radius the distance from the centre to a point on the
// circle (plane, or geodesic metres by Vincenty on GRS80).
int ZQMakeCirclePointsThrough(const _FPOINT& centre, const _FPOINT& onCircle, std::vector<_FPOINT>* points,
                              int count, int flags);
// Steps of the geodesic ring that stands for a circle as a polygon.
constexpr int kZQCirclePolygonSteps = 180;
// A new polygon (owned by the caller) of the circle's common fields, widths
// and colours, its ring the circle's geodesic ring, FromCircle 1.
std::unique_ptr<ZQShape::ZQPolygon> ZQCircleToPolygon(const ZQShape::ZQCircle& circle);
