// Coordinate records for the tests: an axis-aligned plane or UTM extent
// of grid resolution 1 at 1:2500.
#pragma once
#include "crs/coord_info.h"

inline CoordBlock PlaneExtentBlock(int zone, int utmZone, int datum, double x0, double y0, double x2, double y2) {
  CoordBlock b;
  GetBuiltinCoordBlock(&b);
  b.Type = kCoordPlane;
  b.JGD = static_cast<uint8_t>(datum);
  b.RectKei = zone;
  b.UtmZone = utmZone;
  b.Rotated = 0;
  b.RectRotMode = 0;
  b.RectQP[0] = _FPOINT(x0, y0);
  b.RectQP[1] = _FPOINT(x0, y2);
  b.RectQP[2] = _FPOINT(x2, y2);
  b.RectQP[3] = _FPOINT(x2, y0);
  b.RectResolution = b.RectResolutionY = 1;
  b.RectScaleDenomi = 2500;
  return b;
}

inline CoordInfo CoordInfoOfBlock(const CoordBlock& b) {
  CoordInfo ci;
  ci.SetBlock(b);
  ci.Recompute();
  return ci;
}
