// The small geometric helpers of the TIN that need no TIN object: triangle
// centres and normals, interpolation along an edge, and table growth.
#pragma once
#include <cstddef>
#include <cstdint>

struct _FPOINT;
class CoordInfo;

// The centroid of a, b, c, each coordinate rounded half away from zero to a
// whole unit.
void TinTriangleCentre(const _FPOINT& a, const _FPOINT& b, const _FPOINT& c, _FPOINT* out);
// The unit normal (P1 - P2) x (P0 - P1); degree systems are converted into
// UTM of the extent's centre first. A null system converts nothing.
void TinUnitNormal(CoordInfo* system, const _FPOINT& p0, const _FPOINT& p1, const _FPOINT& p2,
                   double* normal);
// True only where TinUnitNormal's z of these corners is surely below zero,
// told from their cross product alone (no square root, no division); false
// where it is not, and where that cannot be told so (a degree system, a
// product near the ends of the number range).
bool TinNormalPointsDown(const CoordInfo* system, const _FPOINT& p0, const _FPOINT& p1, const _FPOINT& p2);
// Interpolates between A and B at value of kind 1 (x), 2 (y) or 3 (z);
// answers the parameter (0 at A, 1 at B).
double TinInterpolateOnEdge(const _FPOINT& a, const _FPOINT& b, _FPOINT* out, double value, int kind);
// The grown capacity: c + max(n + 256, min(c, 100000)).
int32_t TinGrowCapacity(int32_t capacity, int32_t request);
// Reallocates a table to the grown capacity (or c + n + 256 when that fails);
// added records are cleared and the capacity updated. Null when memory is
// exhausted (the old table then stays). Tables of millions of records are
// big blocks (platform/plat_big_memory.h): faulted in 2 MB at a time and
// grown by moving their pages, without a copy or a second clearing.
void* TinGrowTable(void* table, int32_t* capacity, int32_t request, size_t recordSize);
// A new table of `capacity` records, all zero; null when memory is exhausted.
void* TinNewTable(int32_t capacity, size_t recordSize);
// Frees a table of TinGrowTable or TinNewTable, given its capacity.
void TinFreeTable(void* table, int32_t capacity, size_t recordSize);
