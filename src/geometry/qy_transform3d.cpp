/*
 * The projection reads matrix columns 0, 1 and 3; column 2 plays no part.
 */
#include "geometry/qy_transform3d.h"

#include "foundation/qy_point.h"

QyTransform3D::QyTransform3D() {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m[r][c] = r == c ? 1.0 : 0.0;
}

void QyTransform3D::ProjectPoint(const _FPOINT& in, _FPOINT& out) const {
  // All inputs are read before out is written, so in and out may be the same point.
  const double x = in.x, y = in.y, z = in.z;
  const double X = m[0][0] * x + m[1][0] * y + m[2][0] * z + m[3][0];
  const double Y = m[0][1] * x + m[1][1] * y + m[2][1] * z + m[3][1];
  const double W = m[0][3] * x + m[1][3] * y + m[2][3] * z + m[3][3];
  out.z = z;
  if (W == 0 || (W < 0 && offsetX != 0 && offsetY != 0)) {
    out.x = -9999;
    out.y = -9999;
    return;
  }
  out.x = X / W + offsetX;
  out.y = Y / W + offsetY;
}
