// Test layers in a plane zone or in degrees, their extent given by two
// corners and their tolerance fixed.
#pragma once
#include <cstdint>

#include "crs/coord_info.h"
#include "layers/orv_layer.h"

inline void SetPlane(OrvLayer& layer, int zone, int datum, double x1, double y1, double x2, double y2) {
  CoordBlock b = layer.GetBlock();
  b.Type = kCoordPlane;
  b.JGD = static_cast<uint8_t>(datum);
  b.RectKei = zone;
  b.UtmZone = 0;
  b.RectQP[0] = _FPOINT(x1, y1);
  b.RectQP[1] = _FPOINT(x1, y2);
  b.RectQP[2] = _FPOINT(x2, y2);
  b.RectQP[3] = _FPOINT(x2, y1);
  b.Tolerance = 1e-9;
  b.ToleranceFixed = 1;
  layer.SetBlock(b);
}

inline void SetDegrees(OrvLayer& layer, int datum, double lon1, double lat1, double lon2, double lat2) {
  CoordBlock b = layer.GetBlock();
  b.Type = kCoordDegrees;
  b.JGD = static_cast<uint8_t>(datum);
  b.DegQP[0] = _FPOINT(lon1, lat1);
  b.DegQP[1] = _FPOINT(lon1, lat2);
  b.DegQP[2] = _FPOINT(lon2, lat2);
  b.DegQP[3] = _FPOINT(lon2, lat1);
  b.Tolerance = 1e-12;
  b.ToleranceFixed = 1;
  layer.SetBlock(b);
}
