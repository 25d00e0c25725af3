// Angles of vectors and the folding of angles, latitudes and longitudes into
// fixed ranges. All angles are radians except the latitude and longitude
// helpers, which work in degrees.
#pragma once

constexpr double kQyPi = 3.141592653589793;
constexpr double kQyHalfPi = 1.5707963267948966;
constexpr double kQyThreeHalfPi = 4.71238898038469;
constexpr double kQyTwoPi = 6.283185307179586;

// atan2(dy, dx); for dx == 0: pi/2 when dy >= 0, else -pi/2.
double QyAtan2(double dx, double dy);
// QyAtan2 folded by pi into [-pi, pi].
double QyHalfTurnAngle(double dx, double dy);
// The direction of an undirected line in [-pi/2, pi/2].
double QyLineAngle(double dx, double dy);
// QyAtan2 in [0, 2pi).
double QyAngle0To2Pi(double dx, double dy);
// The direction of the vector in [0, 2pi]; pi/2 or 3pi/2 when dx is 0 (the
// zero vector gives 3pi/2).
double QyDirectionAngle(double dx, double dy);

// a folded by the floating-point remainder into (-b, b); a itself when b is 0.
double QyWrapValue(double a, double b);
// Degrees folded into -180 to 180.
double QyNormalizeLongitude(double a);
// Degrees folded over the poles into -90 to 90.
double QyNormalizeLatitude(double a);
