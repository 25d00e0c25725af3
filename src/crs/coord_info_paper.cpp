#include "crs/coord_info.h"

int CoordInfo::PaperMmToCoord(const _FPOINT& in, _FPOINT& out) const {
  const CoordBlock& b = block_;
  switch (b.Type) {
    case kCoordPaper:
      out = _FPOINT(b.PaperOrigin.x + in.x * b.PaperScaleDenomi / 1000,
                    b.PaperOrigin.y + in.y * b.PaperScaleDenomi / 1000, in.z);
      return 1;
    case kCoordPlane:
      out = _FPOINT(b.RectQP[0].x + in.x * b.RectScaleDenomi / 1000,
                    b.RectQP[0].y + in.y * b.RectScaleDenomi / 1000, in.z);
      return 1;
    case kCoordDegrees:
      if (b.MetresPerDegreeX == 0 || b.MetresPerDegreeY == 0) return 0;
      out = _FPOINT(b.DegQP[0].x + in.x * b.DegScaleDenomi / 1000 / b.MetresPerDegreeX,
                    b.DegQP[0].y + in.y * b.DegScaleDenomi / 1000 / b.MetresPerDegreeY, in.z);
      return 1;
    default:
      return 0;
  }
}

int CoordInfo::PaperMmToLength(double mm, double* out, int axis) const {
  const CoordBlock& b = block_;
  double length = 0;
  switch (b.Type) {
    case kCoordPaper:
      length = mm * b.PaperScaleDenomi / 1000;
      break;
    case kCoordPlane:
      length = mm * b.RectScaleDenomi / 1000;
      break;
    case kCoordDegrees: {
      const double perDegree = axis ? b.MetresPerDegreeX : b.MetresPerDegreeY;
      if (perDegree == 0) return 0;
      length = mm * b.DegScaleDenomi / 1000 / perDegree;
      break;
    }
    default:
      return 0;
  }
  if (out) *out = length;
  return 1;
}
