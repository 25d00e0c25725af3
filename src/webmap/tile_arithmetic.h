// Web Mercator tile arithmetic: longitude and latitude to and from the tile
// grid of the public tile servers (2^z columns eastwards from -180 degrees,
// 2^z rows southwards from the northern limit), and the zoom at which a view
// is drawn.
#pragma once

inline constexpr double kWebMercatorLatLimit = 85.05112877980658;
inline constexpr int kTileMaxZoom = 26;

// Rectangle in degrees: x longitude, y latitude, (x1, y1) south-west.
struct TileLonLatRect {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// 1, or 0 for a zoom outside 0 to 26 (the rectangle is not written).
int TileToLonLatRect(int x, int y, int z, TileLonLatRect* rect);
// Fractional column and row; 1, or 0 for a zoom outside 0 to 26.
int LonLatToTileXY(double lon, double lat, int z, double* column, double* row);
// The fractional tile range of the rectangle's corners, minimum first;
// answers the second corner's conversion.
int RectToTileRange(const TileLonLatRect& rect, int z, double* minX, double* minY, double* maxX, double* maxY);
// Option flags of ChooseTileZoom.
inline constexpr int kZoomNoFloor5 = 0x1;     // floor 3 instead of 5
inline constexpr int kZoomNoFloor3 = 0x2;     // with 0x1: no floor
inline constexpr int kZoomOneAbove = 0x1000;  // ceiling M + 1
inline constexpr int kZoomOwnMax = 0x10000;   // M from bits 8 to 15
// The zoom for a view of the longitude span and pixel width, or -1.
int ChooseTileZoom(double span, double pixels, int flags);
int TileZoomForScale(double span, double pixels, int lowest, int highest);
// 1 when a sheet of w x h dots at the resolution fits an A3 sheet.
int FitsPrintSheet(double dpi, double w, double h);
