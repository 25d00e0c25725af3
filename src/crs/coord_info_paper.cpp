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
