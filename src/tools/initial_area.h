// The public web maps of a new project: the initial area taken from the
// address of a web-map page, the map tiles of that area downloaded into a
// folder beside the project, and the road network joined from the GSI
// road-centre-line vector tiles of the area.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/qy_point.h"

class OrvLayer;

// Drops every character below 32 and every ".", "\" and "/", keeping at
// most 4094 characters.
std::u16string MakeFolderNameSafe(std::u16string_view name);

// Two numbers separated by blanks, "、", ",", tabs or ideographic spaces: the
// greater becomes the longitude (x), the smaller the latitude (y). 0 when
// fewer than two numbers were found.
int ParseCoordinatePair(std::u16string_view text, _FPOINT* point);
// a_b_c: a and b ordered as above, c the zoom (its leading integer). 0 when
// fewer than three parts.
int ParseUnderscoreTriple(std::u16string_view text, _FPOINT* point, int* zoom);
// Degrees:minutes:seconds when the text holds ":", else a decimal number.
double ParseAngleText(std::u16string_view text);

// The centre of the map page's address in longitude (x) and latitude (y) and
// its scale denominator; 0 when no usable position (20 to 50 N, 120 to 150 E)
// or no zoom was found.
int ParseMapUrl(std::u16string_view url, _FPOINT* centre);

// The whole tiles that cover a longitude/latitude rectangle at a zoom:
// columns x0 up to x1 and rows y0 up to y1, both ends exclusive.
struct TileRange {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int64_t Count() const { return static_cast<int64_t>(x1 - x0) * (y1 - y0); }
};
struct LonLatRect {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
TileRange TileRangeOf(const LonLatRect& rect, int zoom);
