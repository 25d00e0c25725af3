/*
 * Converts grid points from a zone's plane metres into the layer's system, and from that system to
 * paper millimetres; both functions answer 0 on failure.
 */
#include "render/paint/grid_frames.h"

#include <cmath>

#include "crs/coord_info.h"

int GridFromPlaneZone(CoordInfo& crs, const _FPOINT& in, _FPOINT& out, int zone) {
  if (crs.IsCoordType(kCoordPlane) && (zone == crs.GetRectKei() || zone <= 0)) {
    out = in;
    return 1;
  }
  _FPOINT lonLat;
  if (!CoordInfo::PlaneZoneToLonLatStatic(zone, in, lonLat, crs.GetDatumFlag())) return 0;
  if (crs.IsDegrees()) {
    out = lonLat;
    return 1;
  }
  int ownZone = 0;
  return crs.FromLonLat(lonLat, out, ownZone);
}

int GridCoordToPaperMm(const CoordInfo& crs, const _FPOINT& in, _FPOINT& out) {
  _FPOINT origin, unit;
  if (!crs.PaperMmToCoord(_FPOINT(0, 0), origin) || !crs.PaperMmToCoord(_FPOINT(1, 1), unit)) return 0;
  // Measures the layer units per millimetre: with origin.x 100 and unit.x 600, kx is 500, so in.x
  // 350 becomes 0.5 mm.
  const double kx = unit.x - origin.x, ky = unit.y - origin.y;
  if (kx == 0 || ky == 0) return 0;
  out = _FPOINT((in.x - origin.x) / kx, (in.y - origin.y) / ky, in.z);
  return 1;
}
