// Coordinate blocks of plain rectangles for the tests: plane zone IX on
// JGD2011 and longitude/latitude, corners 0 to 3 from the south-west
// clockwise.
#pragma once
#include "crs/coord_info.h"

inline CoordBlock TestPlaneBlock(double x0, double y0, double x1, double y1) {
  CoordBlock block = CoordInfo().GetBlock();
  block.Type = kCoordPlane;
  block.JGD = 2;
  block.RectKei = 9;
  block.RectQP[0] = _FPOINT(x0, y0, 0);
  block.RectQP[1] = _FPOINT(x0, y1, 0);
  block.RectQP[2] = _FPOINT(x1, y1, 0);
  block.RectQP[3] = _FPOINT(x1, y0, 0);
  return block;
}

inline CoordBlock TestDegreeBlock(double lon0, double lat0, double lon1, double lat1) {
  CoordBlock block = CoordInfo().GetBlock();
  block.Type = kCoordDegrees;
  block.DegQP[0] = _FPOINT(lon0, lat0, 0);
  block.DegQP[1] = _FPOINT(lon0, lat1, 0);
  block.DegQP[2] = _FPOINT(lon1, lat1, 0);
  block.DegQP[3] = _FPOINT(lon1, lat0, 0);
  return block;
}
