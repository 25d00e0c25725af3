#include "crs/tile_arithmetic.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kZoomLimitN = 67108864.0;  // 2^26
constexpr int kDefaultTop = 18;

double RowLatitude(double row, double n) {
  const double r = std::clamp(row, 0.0, n);
  return (2 * std::atan(std::exp(kPi * (1 - 2 * r / n))) - kPi / 2) * 180 / kPi;
}

// The tile count across that the view asks for, or a negative value when it
// is beyond the grid.
double TilesWanted(double span, double pixels) {
  if (span == 0) return -1;
  const double n = 180 / std::fabs(span) * (std::fabs(pixels) / 256) * 1.5 + 0.5;
  return n > kZoomLimitN || std::isnan(n) ? -1 : n;
}

// The smallest z from 0 with 2^z >= m, searching up to top + 1; top + 2 when
// none qualifies.
int SmallestZoom(double n, int top) {
  const double m = std::round(n);
  for (int z = 0; z <= top + 1; ++z)
    if (std::ldexp(1.0, z) >= m) return z;
  return top + 2;
}

}  // namespace

int TileToLonLatRect(int x, int y, int z, TileLonLatRect* rect) {
  if (z < 0 || z > kTileMaxZoom) return 0;
  const double n = std::ldexp(1.0, z);
  rect->x1 = x / n * 360 - 180;
  rect->x2 = (x + 1.0) / n * 360 - 180;
  rect->y1 = RowLatitude(y + 1.0, n);
  rect->y2 = RowLatitude(y, n);
  return 1;
}

int LonLatToTileXY(double lon, double lat, int z, double* column, double* row) {
  if (z < 0 || z > kTileMaxZoom) return 0;
  const double n = std::ldexp(1.0, z);
  // Longitudes beyond the antimeridian wrap round the world; the east edge
  // itself stays on the last column, for a grid has no column n.
  double east = lon;
  if (std::isfinite(east) && (east > 180 || east < -180)) east -= 360 * std::floor((east + 180) / 360);
  if (east == -180 && lon > 0) east = 180;
  *column = std::min(n * (east + 180) / 360, std::nextafter(n, 0.0));
  const double clamped = std::clamp(lat, -kWebMercatorLatLimit, kWebMercatorLatLimit);
  const double s = std::sin(clamped * kPi / 180);
  *row = (1 - std::log((1 + s) / (1 - s)) * 0.5 / kPi) / 2 * n;
  return 1;
}

int RectToTileRange(const TileLonLatRect& rect, int z, double* minX, double* minY, double* maxX, double* maxY) {
  double ax = 0, ay = 0, bx = 0, by = 0;
  LonLatToTileXY(rect.x1, rect.y1, z, &ax, &ay);
  const int result = LonLatToTileXY(rect.x2, rect.y2, z, &bx, &by);
  *minX = std::min(ax, bx);
  *maxX = std::max(ax, bx);
  *minY = std::min(ay, by);
  *maxY = std::max(ay, by);
  return result;
}

int ChooseTileZoom(double span, double pixels, int flags) {
  const double n = TilesWanted(span, pixels);
  if (n < 0) return -1;
  const int top = (flags & kZoomOwnMax) ? (flags >> 8) & 0xFF : kDefaultTop;
  int z = SmallestZoom(n, top);
  if (!(flags & kZoomNoFloor5))
    z = std::max(z, 5);
  else if (!(flags & kZoomNoFloor3))
    z = std::max(z, 3);
  const bool oneAbove = (flags & kZoomOneAbove) && !(flags & kZoomOwnMax);
  return std::min(z, oneAbove ? top + 1 : top);
}

int TileZoomForScale(double span, double pixels, int lowest, int highest) {
  const double n = TilesWanted(span, pixels);
  if (n < 0) return -1;
  int z = std::min(SmallestZoom(n, highest), highest);
  return std::max(z, lowest);
}

int FitsPrintSheet(double dpi, double w, double h) {
  if (dpi <= 0) return 0;
  const double wmm = w * 25.4 / dpi, hmm = h * 25.4 / dpi;
  return wmm <= 420 && hmm <= 420 && wmm * hmm <= 124740 ? 1 : 0;
}
