// The WMTS client's coordinate system and tile geometry: the extent of the
// current layer and set, the tile matrix of a view's resolution, tile
// numbers of points and the rectangles of tiles. Matrices with a zero tile
// or matrix size, and extents of zero size, are refused before any division.
#include <algorithm>
#include <cmath>

#include "crs/coord_info.h"
#include "crs/epsg_crs_info.h"
#include "crs/tile_arithmetic.h"
#include "geometry/qy_plane_geom.h"
#include "webmap/wmts_client.h"

namespace {

constexpr double kPixelMetres = 0.28e-3;
constexpr double kWorldEdgeTolerance = 1.0;
constexpr double kInitialBestError = 1e10;
// The datum of the WGS 84 rectangle's degrees (JGD2011, one with WGS 84 here).
constexpr int kWorldDatum = 2;

bool Positive(const QyDRect& r) { return r.x2 - r.x1 > 0 && r.y2 - r.y1 > 0; }

// Both corners of a rectangle in metres as longitude and latitude.
QyDRect RectToDegrees(const MercatorConverter& sphere, const QyDRect& r) {
  _FPOINT a, b;
  sphere.Inverse(_FPOINT(r.x1, r.y1, 0), a);
  sphere.Inverse(_FPOINT(r.x2, r.y2, 0), b);
  return QyDRect{a.x, a.y, b.x, b.y};
}

bool ValidMatrix(const WmtsTileMatrix& m) { return m.wx > 0 && m.wy > 0 && m.nx > 0 && m.ny > 0; }

// Web Mercator metres (on the sphere) as longitude and latitude; the whole
// world square becomes the world in degrees.
QyDRect MetresToDegrees(const MercatorConverter& sphere, const QyDRect& r) {
  const double h = kWebMercatorHalfWorld - kWorldEdgeTolerance;
  if (r.x1 <= -h && r.y1 <= -h && r.x2 >= h && r.y2 >= h)
    return QyDRect{-180, -kWebMercatorMaxLatitude, 180, kWebMercatorMaxLatitude};
  return RectToDegrees(sphere, r);
}

// The size of a tile outside the own projected systems: the box's share,
// the Web Mercator world's share, or the world in degrees for a matrix
// from -180; false for a size that is not positive.
bool TileSize(const WmtsTileMatrix& m, const QyDRect& b, bool mercator, double* w, double* h) {
  *w = (b.x2 - b.x1) / m.nx, *h = (b.y2 - b.y1) / m.ny;
  if (mercator) {
    *w = 2 * kWebMercatorHalfWorld / m.nx;
    *h = 2 * kWebMercatorHalfWorld / m.ny;
  } else if (m.topLeftCorner.x <= -180) {
    *w = 360.0 / m.nx;
    *h = 180.0 / m.ny;
  }
  return *w > 0 && *h > 0;
}

// The size of a tile of an own projected system: from the matrix's scale
// (0.28 mm pixels), else the extent's share.
bool ProjectedTileSize(const WmtsTileMatrix& m, const QyDRect& extent, double* w, double* h) {
  *w = (extent.x2 - extent.x1) / m.nx, *h = (extent.y2 - extent.y1) / m.ny;
  if (m.ScaleDenominator > 0) {
    *w = m.wx * kPixelMetres * m.ScaleDenominator;
    *h = m.wy * kPixelMetres * m.ScaleDenominator;
  }
  return *w > 0 && *h > 0;
}

}  // namespace

bool OrvWMTSclient::IsOwnProjected() const { return crs->GetGeoConversionKind(0) != 0; }

bool OrvWMTSclient::IsDegreeSystem() const { return crs->IsDegrees() != 0; }

int OrvWMTSclient::SetupCoordinateSystem() {
  if (GetCurLayer() == nullptr || GetCurTileSet() == nullptr) return 0;
  WmtsLayer& layer = layers[static_cast<size_t>(GetCurLayer() - layers.data())];
  WmtsTileMatrixSet& set = tileSets[static_cast<size_t>(GetCurTileSet() - tileSets.data())];
  *crs = CoordInfo();
  crs->SetCoordType(kCoordDegrees);
  crs->Block().Projection = 0;
  EpsgCrsInfo info(set.crs);
  if (info.GetValid()) info.ApplyTo(*crs);
  enum Source { kNone, kGeographic, kProjected } source = kNone;
  extent = layer.Rect;
  webMercator = crs->GetProjectionKind() == 1 ? 1 : 0;
  if (crs->IsDegrees()) {
    if (Positive(layer.RectWgs84)) {
      crsBounds = layer.RectWgs84;
      source = kGeographic;
      // A Web Mercator layer's own rectangle is in metres: its extent is
      // kept in degrees like every rectangle the drawing compares with it.
      if (webMercator) extent = layer.RectWgs84;
    } else if (Positive(layer.Rect)) {
      crsBounds = layer.Rect;
      source = webMercator ? kProjected : kGeographic;
    }
  } else if (Positive(layer.RectWgs84)) {
    // The rectangle's four corners from world-datum degrees into the
    // system (through the datum shift for a Tokyo-datum system).
    CoordInfo degrees;
    degrees.SetCoordType(kCoordDegrees);
    degrees.SetDatum(kWorldDatum);
    QyDRect box;
    if (degrees.TransformRect(layer.RectWgs84, *crs, box) && Positive(box)) {
      crsBounds = extent = box;
      source = kProjected;
    }
  }
  if (source == kNone && Positive(layer.Rect)) {
    crsBounds = layer.Rect;
    source = kProjected;
  }
  if (source == kNone && Positive(set.Rect)) {
    crsBounds = extent = set.Rect;
    source = kProjected;
  }
  if ((source == kNone || !(extent.x2 - extent.x1 > 0)) && crs->GetProjectionKind() == 1) {
    const QyDRect world{-kWebMercatorHalfWorld, -kWebMercatorHalfWorld, kWebMercatorHalfWorld, kWebMercatorHalfWorld};
    extent = layer.Rect = set.Rect = crsBounds = world;
    webMercator = 1;
    source = kProjected;
  }
  if ((source == kNone || !(extent.x2 - extent.x1 > 0)) && Positive(layer.RectWgs84)) {
    // The four corners gave no box (one of them has no place in the system
    // once the datum is shifted): the rectangle's two corners, taken into
    // the system as they are, span the extent.
    _FPOINT a, b;
    int zoneA = 0, zoneB = 0;
    if (crs->FromLonLat(_FPOINT(layer.RectWgs84.x1, layer.RectWgs84.y1, 0), a, zoneA) &&
        crs->FromLonLat(_FPOINT(layer.RectWgs84.x2, layer.RectWgs84.y2, 0), b, zoneB)) {
      crsBounds = QyDRect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
      source = kProjected;
    }
  }
  if (source == kNone) return 0;
  if (source == kProjected && webMercator) extent = crsBounds = MetresToDegrees(sphericalMercator, extent);
  if (!(extent.x2 - extent.x1 > 0)) extent = crsBounds;
  return 1;
}

int OrvWMTSclient::IsOutside(const QyDRect& view) const {
  if (GetCurLayer() == nullptr) return -1;
  return QyRectOutside(view, crsBounds);
}

int OrvWMTSclient::ChooseTileMatrix(double viewWidth, int pixelWidth) const {
  const WmtsTileMatrixSet* set = GetCurTileSet();
  if (set == nullptr || set->matrices.empty() || pixelWidth <= 0) return -1;
  const double res = viewWidth / pixelWidth;
  if (!(res > 0)) return -1;
  const double width = webMercator ? 360.0 : crsBounds.x2 - crsBounds.x1;
  double best = kInitialBestError;
  int answer = -1;
  for (size_t i = 0; i < set->matrices.size(); ++i) {
    const WmtsTileMatrix& m = set->matrices[i];
    if (!ValidMatrix(m)) continue;
    double r = width / (static_cast<double>(m.nx) * m.wx);
    if (IsOwnProjected() && m.ScaleDenominator > 0) r = kPixelMetres * m.ScaleDenominator;
    if (crs->IsDegrees() && m.topLeftCorner.x <= -180) r = 360.0 / (static_cast<double>(m.nx) * m.wx);
    const double e = std::fabs(1 - r / res);
    if (e < best) {
      best = e;
      answer = static_cast<int>(i);
    }
  }
  return answer;
}

int OrvWMTSclient::PointToTile(double x, double y, int matrix, double* column, double* row) const {
  const WmtsTileMatrixSet* set = GetCurTileSet();
  if (set == nullptr || matrix < 0 || matrix >= static_cast<int>(set->matrices.size())) return 0;
  const WmtsTileMatrix& m = set->matrices[static_cast<size_t>(matrix)];
  if (!ValidMatrix(m)) return 0;
  if (IsOwnProjected()) {
    // The tiles as GetTileRect places them, from the matrix's corner.
    double w = 0, h = 0;
    if (!ProjectedTileSize(m, extent, &w, &h)) return 0;
    *column = (x - m.topLeftCorner.y) / w;
    *row = (m.topLeftCorner.x - y) / h;
    return 1;
  }
  x = std::clamp(x, -180.0, 180.0);
  y = std::clamp(y, -kWebMercatorMaxLatitude, kWebMercatorMaxLatitude);
  double w = 0, h = 0;
  if (!TileSize(m, set->Rect.x2 - set->Rect.x1 > 0 ? set->Rect : extent, webMercator != 0, &w, &h)) return 0;
  // The point is clamped into the converter's range, so Forward cannot fail.
  _FPOINT p(x, y, 0);
  if (webMercator) sphericalMercator.Forward(_FPOINT(x, y, 0), p);
  *column = (p.x - m.topLeftCorner.x) / w;
  *row = (m.topLeftCorner.y - p.y) / h;
  if (!webMercator && m.topLeftCorner.x == 0 && m.topLeftCorner.y == 0) LonLatToTileXY(x, y, matrix, column, row);
  return 1;
}

int OrvWMTSclient::GetTileRect(int column, int row, int matrix, QyDRect* rect, int flags) const {
  const WmtsTileMatrixSet* set = GetCurTileSet();
  if (set == nullptr || matrix < 0 || matrix >= static_cast<int>(set->matrices.size())) return 0;
  const WmtsTileMatrix& m = set->matrices[static_cast<size_t>(matrix)];
  if (!ValidMatrix(m)) return 0;
  if (IsOwnProjected()) {
    double w = 0, h = 0;
    if (!ProjectedTileSize(m, extent, &w, &h)) return 0;
    const double east = m.topLeftCorner.y, north = m.topLeftCorner.x;
    *rect = QyDRect{east + column * w, north - row * h - h, east + column * w + w, north - row * h};
    return 1;
  }
  double w = 0, h = 0;
  if (!TileSize(m, extent, webMercator != 0, &w, &h)) return 0;
  const double x1 = m.topLeftCorner.x + column * w, y2 = m.topLeftCorner.y - row * h;
  *rect = QyDRect{x1, y2 - h, x1 + w, y2};
  if (!webMercator && m.topLeftCorner.x == 0 && m.topLeftCorner.y == 0) {
    TileLonLatRect t;
    if (TileToLonLatRect(column, row, matrix, &t)) *rect = QyDRect{t.x1, t.y1, t.x2, t.y2};
  }
  if ((flags & 1) && webMercator) {
    *rect = RectToDegrees(sphericalMercator, *rect);
    if (rect->x1 > 0 && rect->x2 < 0) rect->x2 += 360;
  }
  return 1;
}
