/*
 * Turns a visible box in degrees into the area size at which a background appears at its own
 * resolution. Both snap functions take the same path: widen the box to whole cells or tiles,
 * divide the degrees covered by the pixels they take, and multiply by the client size. The tile
 * path runs through the two Web Mercator conversions at the end, which are inverses of each other.
 */
#include "mapview/map_view_snapping.h"

#include <cmath>

#include "mapview/map_view_env.h"

namespace {
constexpr double kMeshCellPixels = 300;
constexpr double kMeshTooWide = 1.75;
constexpr double kTilePixels = 256;
constexpr double kDegreesToRadians = M_PI / 180.0;
}  // namespace

int MeshSnapSize(const QyDRect& box, int clientWidth, int clientHeight, int level, MapSnapSize* out) {
  if (level < 0) return 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    const double cell = level == 0 ? 3.0 : level * 7.5;  // arc-seconds
    const double west = std::floor(box.x1 * 3600 / cell), east = std::ceil(box.x2 * 3600 / cell);
    const double south = std::floor(box.y1 * 3600 / cell), north = std::ceil(box.y2 * 3600 / cell);
    const double columnPixels = (east - west) * kMeshCellPixels;
    double rowPixels = 0;
    for (double row = south; row < north; ++row) {
      const double southern = row * cell / 3600 * kDegreesToRadians;
      // A column is 300 pixels wide, so a row grows by 1 / cos of its southern latitude to keep
      // its shape: 346 pixels at 30 degrees.
      rowPixels += static_cast<int>(kMeshCellPixels / std::cos(southern));
    }
    // A box without extent that lies on a cell border covers zero cells; returning here avoids a
    // division by zero.
    if (!(columnPixels > 0) || !(rowPixels > 0)) return 0;
    out->width = (east - west) * cell / 3600 / columnPixels * clientWidth;
    out->height = (north - south) * cell / 3600 / rowPixels * clientHeight;
    if (columnPixels < kMeshTooWide * clientWidth && rowPixels < kMeshTooWide * clientHeight) break;
    level *= 2;
  }
  return 1;
}

int TileSnapSize(const QyDRect& box, int clientWidth, int clientHeight, int zoom, MapSnapSize* out) {
  if (zoom <= 1) return 0;
  double tx1 = 0, ty1 = 0, tx2 = 0, ty2 = 0;
  LonLatToTileXY(box.x1, box.y2, zoom, &tx1, &ty1);  // north-west
  LonLatToTileXY(box.x2, box.y1, zoom, &tx2, &ty2);  // south-east
  // The end indices are exclusive, so a box inside one tile still covers one tile and the pixel
  // count stays above zero.
  const int x1 = static_cast<int>(std::floor(std::fmin(tx1, tx2))), x2 = static_cast<int>(std::floor(std::fmax(tx1, tx2))) + 1;
  const int y1 = static_cast<int>(std::floor(std::fmin(ty1, ty2))), y2 = static_cast<int>(std::floor(std::fmax(ty1, ty2))) + 1;
  double west = 0, south = 0, east = 0, north = 0, w2 = 0, s2 = 0, e2 = 0, n2 = 0;
  TileToLonLatRect(x1, y1, zoom, &west, &s2, &e2, &north);
  TileToLonLatRect(x2 - 1, y2 - 1, zoom, &w2, &south, &east, &n2);
  // At zoom 2 a tile spans 90 degrees, so a client 512 pixels wide gets a width of 180.
  out->width = (east - west) / ((x2 - x1) * kTilePixels) * clientWidth;
  out->height = (north - south) / ((y2 - y1) * kTilePixels) * clientHeight;
  return 1;
}

void LonLatToTileXY(double lon, double lat, int z, double* tx, double* ty) {
  const double n = std::ldexp(1.0, z);
  const double phi = lat * kDegreesToRadians;
  *tx = (lon + 180.0) / 360.0 * n;
  *ty = (1.0 - std::asinh(std::tan(phi)) / M_PI) / 2.0 * n;
}

void TileToLonLatRect(int x, int y, int z, double* west, double* south, double* east, double* north) {
  const double n = std::ldexp(1.0, z);
  auto latitude = [n](double ty) { return std::atan(std::sinh(M_PI * (1 - 2 * ty / n))) / kDegreesToRadians; };
  *west = x / n * 360.0 - 180.0;
  *east = (x + 1) / n * 360.0 - 180.0;
  *north = latitude(y);
  *south = latitude(y + 1);
}
