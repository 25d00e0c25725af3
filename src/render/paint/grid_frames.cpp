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
  const double kx = unit.x - origin.x, ky = unit.y - origin.y;
  if (kx == 0 || ky == 0) return 0;
  out = _FPOINT((in.x - origin.x) / kx, (in.y - origin.y) / ky, in.z);
  return 1;
}

double GridLengthToDegreeSpan(CoordInfo& crs, const _FPOINT& at, double length, int alongX) {
  if (crs.IsDegrees()) return length;
  _FPOINT a, b;
  const _FPOINT far = alongX ? _FPOINT(at.x + length, at.y) : _FPOINT(at.x, at.y + length);
  if (!crs.ToLonLat(at, a) || !crs.ToLonLat(far, b)) return 0;
  return std::fabs(alongX ? b.x - a.x : b.y - a.y);
}

double GridLengthToMetres(CoordInfo& crs, const _FPOINT& at, double length) {
  if (!crs.IsDegrees()) return length;
  double eastWest = length;
  crs.DegreeSpanToMetres(length, &eastWest, nullptr, &at);
  return eastWest;
}
