// Images placed by a centre, a size and an angle: where an object lies in
// the bound layer's system, which part of a turned image is visible, the
// turned image drawn, and a system-palette brush selected for a fill.
#include <algorithm>
#include <cmath>

#include "crs/coord_info.h"
#include "crs/view_transform.h"
#include "geometry/qy_matrix3.h"
#include "graphics/packed_dib.h"
#include "layers/orv_layer.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_project.h"
#include "render/paint/raster_geometry.h"
#include "render/paint/raster_look.h"
#include "render/symbology/gdi_pens.h"
#include "render/symbology/render_params.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kAngleZero = 1e-10;

double Distance(const _FPOINT& a, const _FPOINT& b) { return std::hypot(b.x - a.x, b.y - a.y); }
double Direction(const _FPOINT& from, const _FPOINT& to) { return std::atan2(to.y - from.y, to.x - from.x); }

// Brings an atan2 result into 0 to 2 pi. Tiny angles become 0 first, or -1e-12 would turn into
// almost a full circle.
double Tidied(double angle) {
  if (std::fabs(angle) < kAngleZero) return 0;
  return angle < 0 ? angle + 2 * kPi : angle;
}

}  // namespace

// Expects the corners as lower left, upper left, upper right, lower right. A quadrilateral that is
// not a true rectangle gets the longer of each pair of opposite sides.
void ExtentFromCorners(const _FPOINT corners[4], QyRotRect* out) {
  const _FPOINT &p0 = corners[0], &p1 = corners[1], &p2 = corners[2], &p3 = corners[3];
  out->cx = (p0.x + p1.x + p2.x + p3.x) / 4;
  out->cy = (p0.y + p1.y + p2.y + p3.y) / 4;
  out->width = std::max(Distance(p0, p3), Distance(p1, p2));
  out->height = std::max(Distance(p0, p1), Distance(p3, p2));
  const double f = Tidied((Direction(p0, p3) + Direction(p1, p2)) / 2);
  // The sides stand a quarter turn from the base, so taking off pi / 2 makes h comparable with f.
  const double h = Tidied((Direction(p0, p1) + Direction(p3, p2)) / 2 - kPi / 2);
  // The two estimates can fall on either side of the wrap: with f = 0 and h = 6.28 the mean would
  // point the opposite way, so the smaller one is taken.
  out->angle = std::fabs(f - h) < kPi / 2 ? (f + h) / 2 : (std::fabs(f) < std::fabs(h) ? f : h);
}

// Returns 0 only when there is no crs or it has no extent. Whenever no conversion applies, the
// result is 1 with the object's own extent and corners.
int OrvPaint::GetExtentInLayerCrs(CoordInfo* crs, QyRotRect* extent, _FPOINT corners[4]) {
  if (crs == nullptr || !crs->GetExtent(extent)) return 0;
  crs->GetCornerPoints(corners);
  // Either switch is enough to allow the conversion; paper objects are never converted.
  if ((semiCoordConv == 0 && settings.semiCoordConv == 0) || crs->IsPaper()) return 1;
  OrvLayer* target = project != nullptr ? project->GetCurrentLayer() : nullptr;
  if (target == nullptr) return 1;
  _FPOINT converted[4];
  int done = 0;
  if (target->IsDegrees()) {
    if (crs->IsDegrees()) return 1;
    done = crs->GetCornersLonLat(converted);
  } else if (target->IsUtm()) {
    done = crs->GetCornersInUtmZone(target->GetUtmZone(), converted);
  } else if (target->GetGeoConversionKind(0) != 0) {
    done = crs->GetCornersInPlane(target->GetRectKei(), converted);
  } else {
    return 1;
  }
  // A conversion that cannot be made leaves the object's own corners.
  if (!done) return 1;
  for (int i = 0; i < 4; ++i) corners[i] = converted[i];
  // The extent is rebuilt from the converted corners so that both describe the same place in the
  // same system.
  ExtentFromCorners(corners, extent);
  return 1;
}

// Builds the map from image pixels to the device; the factors apply from left to right. Pixels are
// scaled to map size, moved to the placement, taken to the view and then turned about the centre.
QyMatrix3 OrvPaint::PlacementTransform(const QyRotRect& placement, double imageWidth, double imageHeight,
                                       int relative, double angle, int affineCentre) {
  QyAffine2D& affine = viewTransform->Affine();
  // A relative image turns with the view, less its own angle; otherwise the view's turn is
  // ignored.
  const double base = viewArea.angle + rotation;
  const double theta = relative ? base - angle : -angle;
  _FPOINT centre;
  const _FPOINT mapCentre(placement.cx, placement.cy, 0);
  if (affineCentre) affine.Forward(mapCentre, centre);
  else viewTransform->DataToView(mapCentre, centre);
  QyMatrix3 scale;
  // The height factor is negative because image rows run down while map y runs up. Pixel (0, 0)
  // lands on the upper left corner (cx - width / 2, cy + height / 2) and the last one on the lower
  // right.
  scale.SetScale(placement.width / imageWidth, -placement.height / imageHeight);
  QyMatrix3 turn;
  turn.SetRotation(theta);
  // The turn sits between inverse_scale and scale so that different scales in x and y do not skew
  // the image.
  return scale.Multiply(TranslationMatrix(placement.cx - placement.width / 2, placement.cy + placement.height / 2))
      .Multiply(affine.forward)
      .Multiply(TranslationMatrix(-centre.x, -centre.y))
      .Multiply(affine.inverse_scale)
      .Multiply(turn)
      .Multiply(affine.scale)
      .Multiply(TranslationMatrix(centre.x, centre.y));
}

int OrvPaint::GetVisibleSourceRectRotated(const QyRotRect* placement, int relative, double angle,
                                          const QyDRect* imageRect, QyDRect* visible, double* scale, int flags) {
  // The image sizes are divisors in PlacementTransform, so zero or negative ones are refused
  // first.
  if (placement == nullptr || imageRect == nullptr || imageRect->x2 <= 0 || imageRect->y2 <= 0) return 0;
  const QyMatrix3 m = PlacementTransform(*placement, imageRect->x2, imageRect->y2, relative, angle, flags & 1);
  QyMatrix3 inverse = m;
  if (!QyMatrix3Invert(inverse)) return 0;
  // Measured along the image's top edge only: 100 pixels covering 250 device units give 2.5.
  if (scale != nullptr) {
    double ax, ay, bx, by;
    m.Apply(imageRect->x1, imageRect->y1, &ax, &ay);
    m.Apply(imageRect->x2, imageRect->y1, &bx, &by);
    *scale = std::hypot(bx - ax, by - ay) / std::fabs(imageRect->x2 - imageRect->x1);
  }
  QyDRect area = drawRect;
  if (flags & 2) ScaleRectAboutCenter(area, 1.2);
  return CutVisiblePixels(
      area, [&](double x, double y, double* px, double* py) { inverse.Apply(x, y, px, py); }, *imageRect,
      (flags & 4) != 0, visible);
}

int OrvPaint::DrawRotatedRasterImage(const PackedDib* image, const QyRotRect* placement, uint32_t keyColour,
                                     int transparent, int opacityMode, int alpha, int relative, double angle) {
  const RasterLook look = RasterLookOf(keyColour, transparent, opacityMode, alpha);
  return DrawRotatedRasterImage(image, placement, look.fgColor, nullptr, look.keyMode, look.keyColor, look.type,
                                look.alpha, relative, angle, 0);
}

int OrvPaint::DrawRotatedRasterImage(const PackedDib* image, const QyRotRect* placement, uint32_t fgColor,
                                     const PlaneColorRecord* planes, int keyMode, uint32_t keyColor, int type,
                                     int alpha, int relative, double angle, int flags) {
  // Written as !(x > 0) so that a NaN size is refused along with zero and negative ones.
  if (image == nullptr || placement == nullptr || !(placement->width > 0) || !(placement->height > 0)) return 0;
  // A negative height marks an image stored from the top row down; only its size matters for the
  // placement.
  const double w = image->biWidth, h = std::abs(image->biHeight);
  if (w < 1 || h < 1) return 0;
  RasterLook look;
  if (!RasterLookFiltered(*this, fgColor, planes, keyMode, keyColor, type, alpha, &look)) return 0;
  const QyMatrix3 m = PlacementTransform(*placement, w, h, relative, angle, 0);
  // The image's corners on the device: lower left, upper left, upper right,
  // lower right (pixel space (0, h), (0, 0), (w, 0), (w, h)).
  const double px[4] = {0, 0, w, w}, py[4] = {h, 0, 0, h};
  _FPOINT device[4];
  // The device corners come out in the order DrawImageOnDevice expects, which takes its origin
  // from the second one.
  for (int i = 0; i < 4; ++i) m.Apply(px[i], py[i], &device[i].x, &device[i].y);
  // The source may own a converted copy, so it has to stay in scope until DrawImageOnDevice has
  // returned.
  const RasterDrawSource source(image, look, (flags & kRasterCmyk) != 0);
  return source.Image() != nullptr ? DrawImageOnDevice(source.Image(), device, source.Look()) : 0;
}

// Leaves a brush selected into dc in every case. A returned brush belongs to the caller, who must
// select another before deleting it; null means the stock hollow brush is selected and there is
// nothing to delete.
HBRUSH OrvPaint::SelectPolBrush(int code, int allowHollow) {
  const PolBrush* brush = systemPalette != nullptr ? systemPalette->FindPolBrush(code, 1, nullptr) : nullptr;
  if (brush == nullptr) {
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    return nullptr;
  }
  const int flags = (allowHollow ? 1 : 0) | (settings.hatchMag ? 2 : 0);
  HBRUSH made = CreatePolBrush(brush, flags, printDpiRate);
  // If the brush cannot be made, the hollow one is selected, so a fill does not use whatever brush
  // was there before.
  SelectObject(dc, made != nullptr ? static_cast<HGDIOBJ>(made) : GetStockObject(NULL_BRUSH));
  return made;
}
