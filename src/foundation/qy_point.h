// The point records of the program: _FPOINT (three doubles; for degree systems
// x is the longitude and y the latitude) and _LPOINT (three 32-bit integers),
// with their conversions and comparisons.
#pragma once
#include <cstdint>

struct _LPOINT;

struct _FPOINT {
  double x = 0;
  double y = 0;
  double z = 0;
  _FPOINT() = default;
  _FPOINT(double px, double py) : x(px), y(py), z(0) {}
  _FPOINT(double px, double py, double pz) : x(px), y(py), z(pz) {}
  explicit _FPOINT(const _LPOINT& p);
};

struct _LPOINT {
  int32_t x = 0;
  int32_t y = 0;
  int32_t z = 0;
  _LPOINT() = default;
  _LPOINT(int32_t px, int32_t py, int32_t pz) : x(px), y(py), z(pz) {}
  // Each value rounded half away from zero.
  _LPOINT(double px, double py, double pz);
};

static_assert(sizeof(_FPOINT) == 24, "_FPOINT is three doubles");
static_assert(sizeof(_LPOINT) == 12, "_LPOINT is three 32-bit integers");

// Rounds each coordinate half away from zero to 32 bits (QyRoundToLong).
_LPOINT QyLPoint3FromDPoint3(const _FPOINT& p);
_FPOINT QyDPoint3FromLPoint3(const _LPOINT& p);
// x and y exactly equal (z not compared).
bool QyDPointEqual(const _FPOINT& a, const _FPOINT& b);
// |dx| <= tolerance and |dy| <= tolerance.
bool QyDPointNear(const _FPOINT& a, const _FPOINT& b, double tolerance);
