/*
 * Gives the four corners of a coordinate record as longitude/latitude, in a given UTM zone or in a
 * given plane zone. Longitude/latitude is the common middle step: the two zone queries return the
 * stored corners when the record already lies in that zone, and otherwise go through
 * GetCornersLonLat and project again. Results are built in local arrays and copied out only once
 * four corners have succeeded, so a return of 0 leaves the caller's array untouched.
 */
#include <cmath>

#include "crs/coord_info.h"

namespace {

bool Finite(const _FPOINT& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// UTM zones are 6 degrees wide: zone 54 gives 6 * 54 - 183 = 141 degrees east.
double UtmCentralMeridianOfZone(int zone) { return 6.0 * zone - 183; }

}  // namespace

int CoordInfo::GetCornersLonLat(_FPOINT* out) {
  if (!out) return 0;
  const CoordBlock& b = block_;
  if (IsDegrees()) {
    for (int i = 0; i < 4; ++i) out[i] = b.DegQP[i];
    return 1;
  }
  if (IsPaper()) {
    // Converted on a copy, so asking for corners does not change this record's type.
    CoordInfo plane(*this);
    if (!plane.ConvertDegreesToPlane(0)) return 0;
    return plane.GetCornersLonLat(out);
  }
  if (!IsCoordType(kCoordPlane) && !IsUtm()) return 0;
  // UTM through its zone, plane zones through the zone table, systems of
  // their own projection through that projection. A system with none of
  // these has no longitude/latitude: the answer is 0, never stale corners.
  _FPOINT lonLat[4];
  for (int i = 0; i < 4; ++i) {
    const int ok = IsUtm() ? ToLonLat(b.RectQP[i], lonLat[i]) : ProjectedToLonLat(b.RectQP[i], lonLat[i]);
    if (!ok || !Finite(lonLat[i])) return 0;
    lonLat[i].z = b.RectQP[i].z;
  }
  for (int i = 0; i < 4; ++i) out[i] = lonLat[i];
  return 1;
}

int CoordInfo::GetCornersInUtmZone(int zone, _FPOINT* out) {
  if (!out || IsPaper()) return 0;
  const CoordBlock& b = block_;
  if (IsUtm() && b.UtmZone == zone) {
    for (int i = 0; i < 4; ++i) out[i] = b.RectQP[i];
    return 1;
  }
  _FPOINT lonLat[4];
  if (!GetCornersLonLat(lonLat)) return 0;
  const int datum = GetDatumFlag();
  _FPOINT utm[4];
  for (int i = 0; i < 4; ++i) {
    if (!LonLatToLocalTmStatic(lonLat[i], utm[i], UtmCentralMeridianOfZone(zone), datum) || !Finite(utm[i]))
      return 0;
    utm[i].z = lonLat[i].z;
  }
  for (int i = 0; i < 4; ++i) out[i] = utm[i];
  return 1;
}

int CoordInfo::GetCornersInPlane(int zone, _FPOINT* out) {
  if (!out) return 0;
  const CoordBlock& b = block_;
  if (IsPaper()) {
    CoordInfo plane(*this);
    if (!plane.ConvertDegreesToPlane(0)) return 0;
    return plane.GetCornersInPlane(zone, out);
  }
  if (IsCoordType(kCoordPlane) && !IsUtm() && (zone == 0 || zone == b.RectKei)) {
    for (int i = 0; i < 4; ++i) out[i] = b.RectQP[i];
    return 1;
  }
  _FPOINT lonLat[4];
  if (!GetCornersLonLat(lonLat)) return 0;
  const int datum = GetDatumFlag();
  if (zone <= 0) {
    // With no zone named, the midpoint of opposite corners 0 and 2 picks one zone for all four, so
    // the result lies in a single plane.
    const _FPOINT middle((lonLat[0].x + lonLat[2].x) / 2, (lonLat[0].y + lonLat[2].y) / 2);
    _FPOINT ignored;
    int chosen = 0;
    if (!LonLatToPlaneZone(middle, chosen, ignored, datum)) return 0;
    zone = chosen;
  }
  _FPOINT plane[4];
  for (int i = 0; i < 4; ++i) {
    // The zone is passed by reference, so each corner gets a fresh copy.
    int target = zone;
    if (!LonLatToPlaneZone(lonLat[i], target, plane[i], datum) || !Finite(plane[i])) return 0;
    plane[i].z = lonLat[i].z;
  }
  for (int i = 0; i < 4; ++i) out[i] = plane[i];
  return 1;
}
