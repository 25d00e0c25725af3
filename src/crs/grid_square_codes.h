// The standard grid squares of Japan (mesh codes): first-level squares of
// 1 degree by 40 minutes, second-level ones of 7.5 by 5 minutes, third-level
// ones of 45 by 30 seconds and half squares of 22.5 by 15 seconds, as 4, 6, 8
// and 9 digit codes over longitude and latitude in degrees.
#pragma once
#include <cstdint>

struct QyDRect;

// The code of the square holding the point; 0 outside longitude 100 to 180
// and latitude 0 to 70.
int32_t QyMeshCode2FromLonLat(double lon, double lat);
int32_t QyMeshCode3FromLonLat(double lon, double lat);
int32_t QyMeshCodeHalfFromLonLat(double lon, double lat);

// The south-west corner of the square; 0 for a code it cannot read.
int QyMeshCodeOrigin(int32_t code, double* lon, double* lat);
// The square's rectangle (west, south, east, north); 0 for a code that is
// not 4, 6, 8 or 9 digits.
int QyMeshCodeRect(int32_t code, QyDRect* rect);
