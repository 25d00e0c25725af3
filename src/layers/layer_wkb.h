// Well-known binary (OGC simple features, with the ISO dimension codes
// 1000, 2000 and 3000 and the extended flags 0x80000000 for z and
// 0x40000000 for m) decoded into a layer's objects. Every read is bounded by
// the value's byte count and collections nest at most kWkbNestingLimit deep;
// a value that breaks either rule adds nothing more and says why in the log.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/qy_point.h"

class OrvLayer;

constexpr int kWkbNestingLimit = 32;
// The largest point, ring or part count a value may give.
constexpr uint32_t kWkbCountLimit = 10000000;

// The 32-bit integer or the 8-byte float at the offset in the byte order
// (big-endian when big); false when it does not lie inside the value.
bool WkbReadInt32(const uint8_t* bytes, size_t size, size_t at, bool big, uint32_t* out);
bool WkbReadDouble(const uint8_t* bytes, size_t size, size_t at, bool big, double* out);

// The kind code of the value's head: 4 point, 1 line, 3 polygon, 0x104,
// 0x101 and 0x103 for their multi forms, 0x1FF a collection; types 1 to 6
// add 0x1000 for z, 0x2000 for m, 0x3000 for both. 0 for anything else or a
// head shorter than five bytes.
int WkbKindCode(const uint8_t* bytes, size_t size);

// Adds the geometry at *offset to the layer (every object from the default
// row of its table, record 0) and moves *offset past it. Answers the point,
// arc or polygon number added, the number of parts for a multi geometry or
// collection (grouped into one union of points, arcs or polygons when more
// than one was added), or 0 with a line in the log.
int DecodeWkb(OrvLayer* layer, const uint8_t* bytes, size_t size, size_t* offset, std::u16string* log);

// A polygon of the rings: the first as the outer ring (made positive), each
// later ring of more than one point a hole inside it. The polygon table's
// default row goes into the arc table's default row first. 0 without a ring
// or when the first has two points or fewer; else the outer polygon.
int AddPolygonRings(OrvLayer* layer, const std::vector<std::vector<_FPOINT>>& rings);
