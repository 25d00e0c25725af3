/*
 * Converts between millimetres on the paper and positions or lengths in the record's coordinates.
 * Each method picks the scale denominator that belongs to the record's type; millimetres times
 * denominator over 1000 gives a ground length, and the way back divides by the denominator and
 * multiplies by 1000. Degree records need a further step between metres and degrees, taken either
 * from the metres per degree held in the block or from the span methods, which accept a reference
 * point. A return of 0 means the type or a zero divisor allowed no result.
 */
#include "crs/coord_info.h"

int CoordInfo::PaperMmToCoord(const _FPOINT& in, _FPOINT& out) const {
  const CoordBlock& b = block_;
  switch (b.Type) {
    case kCoordPaper:
      // 20 mm at a denominator of 2500 is 20 * 2500 / 1000 = 50 units from the origin; z passes
      // through unscaled.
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
  return PaperMmToLengthAxis(mm, out, axis);
}

int CoordInfo::PaperMmToLengthAxis(double mm, double* out, int axis) const {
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
      // A nonzero axis selects x, zero selects y. The two differ because a degree of longitude
      // shortens away from the equator.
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

int CoordInfo::PaperMmToLengthAt(double mm, double* out_x, double* out_y, const _FPOINT* point) {
  const CoordBlock& b = block_;
  const double scale = IsDegrees() ? b.DegScaleDenomi : IsCoordType(kCoordPlane) ? b.RectScaleDenomi : b.PaperScaleDenomi;
  return MetresToDegreeSpan(mm * scale / 1000, out_x, out_y, point);
}

int CoordInfo::LengthToPaperMm(double length, double* out_x, double* out_y, const _FPOINT* point) {
  const CoordBlock& b = block_;
  // Plane and paper lengths are the same along both axes, so x and y start equal; just the degree
  // case replaces them with two different values.
  double x = length, y = length, scale = 0;
  switch (b.Type) {
    case kCoordDegrees:
      scale = b.DegScaleDenomi;
      if (scale == 0 || !DegreeSpanToMetres(length, &x, &y, point)) return 0;
      break;
    case kCoordPlane:
      scale = b.RectScaleDenomi;
      break;
    case kCoordPaper:
      scale = b.PaperScaleDenomi;
      break;
    default:
      return 0;
  }
  // Plane and paper scales are first tested here, ahead of the divisions; the outputs stay
  // untouched on failure.
  if (scale == 0) return 0;
  if (out_x) *out_x = x / scale * 1000;
  if (out_y) *out_y = y / scale * 1000;
  return 1;
}

int CoordInfo::LengthToPaperMmAxis(double length, double* out, int axis) {
  double x = 0, y = 0;
  if (!LengthToPaperMm(length, &x, &y)) return 0;
  if (out) *out = axis ? x : y;
  return 1;
}
