// Exact orientation and in-circle tests on points given as doubles: a fast
// floating-point answer where its error bound allows, exact integer
// arithmetic otherwise.
#pragma once
#include <cstdint>

struct _FPOINT;

// Sign of (a.x - c.x)(b.y - c.y) - (a.y - c.y)(b.x - c.x): 1 when a, b, c
// turn counter-clockwise, -1 clockwise, 0 collinear.
int TinOrient(const _FPOINT& a, const _FPOINT& b, const _FPOINT& c);
// Exact sign of the in-circle determinant: for a counter-clockwise a, b, c,
// 1 when d lies inside their circle, -1 outside, 0 on it.
int TinInCircleExact(const _FPOINT& a, const _FPOINT& b, const _FPOINT& c, const _FPOINT& d);
