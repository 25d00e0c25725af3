/*
 * Rewrites a record as a plane system, either a numbered zone or UTM, by projecting its four
 * corners and carrying scale and resolution over. A record already in another plane system passes
 * through longitude and latitude on the way, while a paper record is simply laid out by its scale.
 * Both conversions work on copies of the block and store the result once every corner has
 * succeeded, so a return of 0 leaves the record's block as it was. Recompute comes after the block
 * is stored, because it works on the new fields.
 */
#include <algorithm>
#include <cmath>

#include "crs/coord_info.h"
#include "crs/utm_converter.h"

namespace {

// Grid units per metre of a degree grid carried over to plane corners, as a
// power of ten.
double CarriedResolution(const CoordBlock& degrees, const _FPOINT* plane) {
  const double rx = std::fabs((degrees.DegQP[2].x - degrees.DegQP[0].x) * degrees.DegResolutionX /
                              (plane[2].x - plane[0].x));
  const double ry = std::fabs((degrees.DegQP[2].y - degrees.DegQP[0].y) * degrees.DegResolutionY /
                              (plane[2].y - plane[0].y));
  // The finer axis decides, and adding 0.5 before the cut rounds the exponent: 4 gives 0.60 + 0.5
  // = 1.10 and so 10, while 3 gives 0.98 and so 1. Ratios below 1, zero or not finite also end at
  // 1, so the result is never smaller than that.
  const double c = std::max(rx, ry);
  const double sum = std::isfinite(c) && c > 0 ? std::log10(c) + 0.5 : -1;
  const int n = sum >= 0 ? static_cast<int>(sum) : 0;
  return std::pow(10.0, n);
}

}  // namespace

int CoordInfo::ConvertDegreesToPlane(int zone) {
  CoordBlock b = block_;
  const int datum = GetDatumFlag();
  if (b.Type == kCoordPlane) {
    // Without a requested zone, or with the one already in use, a plane record is left alone.
    if (zone <= 0 || zone == b.RectKei) return 1;
    if (b.RectKei < 1 || b.RectKei > 19) {
      // UTM and the own projection reach the zone through their degrees.
      CoordInfo work(*this);
      // The working copy is in degrees by the time of the second call, which therefore takes the
      // degree branch and does not come back here.
      if (!work.ConvertPlaneToDegrees() || !work.ConvertDegreesToPlane(zone)) return 0;
      SetBlock(work.GetBlock());
      return 1;
    }
    for (CoordPoint& corner : b.RectQP) {
      _FPOINT lonLat, plane;
      if (!PlaneZoneToLonLatStatic(b.RectKei, corner, lonLat, datum)) return 0;
      // The call takes the zone by reference, so it gets a fresh copy for each corner and the
      // requested zone stays fixed.
      int target = zone;
      if (!LonLatToPlaneZone(lonLat, target, plane, datum)) return 0;
      corner = _FPOINT(plane.x, plane.y, corner.z);
    }
    // The corners of the other zone are turned against its grid: kept as
    // they are, not squared to corners 0 and 2.
    b.Rotated = 1;
    b.RectRotMode = 0;
    b.RectKei = zone;
  } else if (b.Type == kCoordDegrees) {
    // No zone was asked for: the centre of the extent chooses one, and all four corners then use
    // it, even those that lie nearer to another zone.
    if (zone < 1) {
      const _FPOINT centre((b.DegQP[0].x + b.DegQP[2].x) / 2, (b.DegQP[0].y + b.DegQP[2].y) / 2);
      _FPOINT ignored;
      int chosen = zone;
      if (!LonLatToPlaneZone(centre, chosen, ignored, datum)) return 0;
      zone = chosen;
    }
    _FPOINT plane[4];
    for (int i = 0; i < 4; ++i) {
      int target = zone;
      if (!LonLatToPlaneZone(b.DegQP[i], target, plane[i], datum)) return 0;
      plane[i].z = b.DegQP[i].z;
    }
    for (int i = 0; i < 4; ++i) b.RectQP[i] = plane[i];
    b.Rotated = 1;
    b.RectRotMode = 0;
    b.RectScaleDenomi = b.DegScaleDenomi;
    b.RectResolution = b.RectResolutionY = CarriedResolution(block_, plane);
    b.RectKei = zone;
    b.Type = kCoordPlane;
  } else {
    // Paper needs no projection. A width of 800 mm at 2500 spans 800 * 2500 / 1000 = 2000 units
    // from the paper origin; corners 1 and 3 are completed from 0 and 2.
    const double scale = b.PaperScaleDenomi;
    b.Rotated = 0;
    b.RectRotMode = 0;
    b.RectScaleDenomi = scale;
    b.RectQP[0] = _FPOINT(b.PaperOrigin.x, b.PaperOrigin.y);
    b.RectQP[2] = _FPOINT(b.PaperOrigin.x + b.PaperWidth * scale / 1000, b.PaperOrigin.y + b.PaperHeight * scale / 1000);
    b.RectQP[1] = _FPOINT(b.RectQP[0].x, b.RectQP[2].y);
    b.RectQP[3] = _FPOINT(b.RectQP[2].x, b.RectQP[0].y);
    if (scale != 0) {
      b.RectResolution = b.PaperResolutionY / scale * 1000;
      b.RectResolutionY = b.PaperResolution / scale * 1000;
    }
    // A paper record converted without a zone keeps the zone number its block already held.
    if (zone > 0) b.RectKei = zone;
    b.Type = kCoordPlane;
  }
  block_ = b;
  Recompute();
  return 1;
}

int CoordInfo::ConvertDegreesToUtm(int zone) {
  CoordInfo work(*this);
  if (!work.IsDegrees() && !work.ConvertPlaneToDegrees()) return 0;
  CoordBlock b = work.GetBlock();
  // Zones follow the middle of the extent unless the caller names one; numbers outside 1 to 60 are
  // refused.
  if (zone <= 0) zone = UtmZoneOfLongitude((b.DegQP[0].x + b.DegQP[2].x) / 2);
  if (zone < 1 || zone > 60) return 0;
  const int datum = work.GetDatumFlag();
  _FPOINT plane[4];
  for (int i = 0; i < 4; ++i) {
    _FPOINT out;
    // The third argument is the central meridian of the zone: zone 54 gives 6 * 54 - 183 = 141
    // degrees. Results that are not finite count as failure, as they would spoil the corners and
    // the resolution.
    if (!LonLatToLocalTmStatic(b.DegQP[i], out, 6.0 * zone - 183, datum) || !std::isfinite(out.x) ||
        !std::isfinite(out.y))
      return 0;
    plane[i] = _FPOINT(out.x, out.y, b.DegQP[i].z);
  }
  const double resolution = CarriedResolution(b, plane);
  for (int i = 0; i < 4; ++i) b.RectQP[i] = plane[i];
  b.Type = kCoordPlane;
  // A zone number of 0 is what marks the system as not being a numbered zone; WriteXml writes
  // UtmZone only in that case.
  b.RectKei = 0;
  b.UtmZone = zone;
  b.RectRotMode = 0;
  b.Rotated = 1;
  b.RectScaleDenomi = b.DegScaleDenomi;
  b.RectResolution = b.RectResolutionY = resolution;
  SetBlock(b);
  Recompute();
  return 1;
}
