// Circles of sketches as rings of points: around a centre through a rim
// point, on the ellipsoid (longitude/latitude degrees, radius the geodesic
// distance in metres) or in the plane.
#pragma once
#include <vector>

#include "foundation/qy_point.h"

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
