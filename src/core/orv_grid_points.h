// The points a layer's control-point display draws: its ordinary point
// records as they are, plus one crossing record for every crossing of a line
// of the first grid family with a line of the second. The records are the
// layer's 76-byte point records (in-use byte at 0, kind byte at 1, x y z at
// 12, the second family's value at 36, the first family's at 44); a grid
// line is the pair of kind-4 (first family) or kind-5 (second family) records
// with the same value.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "foundation/qy_point.h"

using OrvGridPointImage = std::array<uint8_t, 76>;

// records holds count stored records, record 1 first. out is emptied and
// receives the ordinary in-use records and the crossing records (kind 1);
// points, when given, the end points of the first family's segments, then
// the second's (x, y and the record number as z). Answers out's size.
int OrvCollectGridPoints(const uint8_t* records, int count, std::vector<OrvGridPointImage>* out,
                         std::vector<_FPOINT>* points);

// 1 when segment a1-a2 crosses b1-b2 (an end of A on b1 does not count, one
// on b2 does), with the crossing point; 0 for parallel or degenerate ones.
int OrvSegmentIntersection(const _FPOINT& a1, const _FPOINT& a2, const _FPOINT& b1, const _FPOINT& b2,
                           _FPOINT* crossing);
