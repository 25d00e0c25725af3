// The extent of a coordinate record: its corners and rotated rectangle,
// setting, cropping, merging and quarter turns, the changes of type that
// keep it (plane to degrees, to paper, to UTM), and extents named by a
// grid-square code or a map-sheet number.
#include <algorithm>
#include <cmath>

#include "crs/coord_info.h"
#include "crs/grid_square_codes.h"
#include "crs/map_sheet_codes.h"
#include "crs/web_mercator_converter.h"
#include "platform/plat_rect.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

// The axis-aligned box from (x1, y1) to (x2, y2) as corners 0..3, each
// keeping its z.
void SetBoxCorners(CoordPoint* c, double x1, double y1, double x2, double y2) {
  // The order runs from the lower left upwards: edge 0-1 is the height and edge 0-3 the width. The
  // size, paper and interpolation code below relies on it.
  c[0] = _FPOINT(x1, y1, c[0].z);
  c[1] = _FPOINT(x1, y2, c[1].z);
  c[2] = _FPOINT(x2, y2, c[2].z);
  c[3] = _FPOINT(x2, y1, c[3].z);
}

double CornerDistance(const CoordPoint& a, const CoordPoint& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Pairwise merge of two corner sets (corner 0 the lower left of both, and
// so on round), then the axis-aligned box around the four merged corners.
void MergeCorners(CoordPoint* mine, const CoordPoint* other) {
  const double x0 = std::min(double(mine[0].x), double(other[0].x)), y0 = std::min(double(mine[0].y), double(other[0].y));
  const double x1 = std::min(double(mine[1].x), double(other[1].x)), y1 = std::max(double(mine[1].y), double(other[1].y));
  const double x2 = std::max(double(mine[2].x), double(other[2].x)), y2 = std::max(double(mine[2].y), double(other[2].y));
  const double x3 = std::max(double(mine[3].x), double(other[3].x)), y3 = std::min(double(mine[3].y), double(other[3].y));
  // The result encloses both extents and any gap between them: (0,0)-(10,10) merged with
  // (15,5)-(20,8) becomes (0,0)-(20,10).
  const double left = std::min({x0, x1, x2, x3}), right = std::max({x0, x1, x2, x3});
  const double bottom = std::min({y0, y1, y2, y3}), top = std::max({y0, y1, y2, y3});
  SetBoxCorners(mine, left, bottom, right, top);
}

}  // namespace

// Blends the four corners, with u running from corner 0 to corner 3 and v from corner 0 to corner
// 1. On a box (0,0)-(10,20), u = 0.25 and v = 0.5 give (2.5, 10). Fractions outside 0..1 are not
// clamped and extrapolate beyond the corners.
_FPOINT CoordInfo::BilinearPoint(const _FPOINT* c, double u, double v) {
  return _FPOINT((1 - v) * ((1 - u) * c[0].x + u * c[3].x) + v * ((1 - u) * c[1].x + u * c[2].x),
                 (1 - u) * ((1 - v) * c[0].y + v * c[1].y) + u * ((1 - v) * c[3].y + v * c[2].y),
                 (1 - v) * ((1 - u) * c[0].z + u * c[3].z) + v * ((1 - u) * c[1].z + u * c[2].z));
}

int CoordInfo::GetCornerPoints(_FPOINT* out) const {
  const CoordBlock& b = block_;
  if (b.Type == kCoordPlane || b.Type == kCoordDegrees) {
    const CoordPoint* corners = b.Type == kCoordDegrees ? b.DegQP : b.RectQP;
    for (int i = 0; i < 4; ++i) out[i] = corners[i];
    return 1;
  }
  if (b.Type != kCoordPaper) return 0;
  // Paper sizes are thousandths of a ground unit at the record's scale: a width of 400 at a
  // denominator of 2500 covers 400 * 2500 / 1000 = 1000 units.
  const double w = b.PaperWidth * b.PaperScaleDenomi / 1000, h = b.PaperHeight * b.PaperScaleDenomi / 1000;
  const double ox = b.PaperOrigin.x, oy = b.PaperOrigin.y;
  out[0] = _FPOINT(ox, oy);
  out[1] = _FPOINT(ox, oy + h);
  out[2] = _FPOINT(ox + w, oy + h);
  out[3] = _FPOINT(ox + w, oy);
  return 1;
}

int CoordInfo::GetExtent(QyRotRect* out) const {
  const CoordBlock& b = block_;
  if (b.Type == kCoordPaper) {
    _FPOINT c[4];
    GetCornerPoints(c);
    *out = QyRotRect{(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2, c[2].x - c[0].x, c[2].y - c[0].y, 0};
    return 1;
  }
  if (b.Type != kCoordPlane && b.Type != kCoordDegrees) return 0;
  _FPOINT c[4];
  GetCornerPoints(c);
  // Either flag is enough to have a rectangle fitted to the corners. Only when both are 0 can
  // corners 0 and 2 alone describe the box, with angle 0.
  const int cornerMode = b.Type == kCoordDegrees ? b.DegRotMode : b.RectRotMode;
  if (cornerMode != 0 || b.Rotated != 0) {
    QyRotRectFromCorners(c, out);
    return 1;
  }
  *out = QyRotRect{(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2, c[2].x - c[0].x, c[2].y - c[0].y, 0};
  return 1;
}

// Gives the size in pixels, with its origin at 0,0, as length times resolution. Plane and degree
// records measure the edges 0-3 and 0-1 rather than coordinate differences, so a rotated extent
// keeps its true side lengths: an edge of 1000 units at resolution 2 gives 2000.
int CoordInfo::GetExtentRect(QyDRect* out) const {
  const CoordBlock& b = block_;
  double width = 0, height = 0;
  if (b.Type == kCoordPlane || b.Type == kCoordDegrees) {
    const CoordPoint* c = b.Type == kCoordDegrees ? b.DegQP : b.RectQP;
    const double sx = b.Type == kCoordDegrees ? b.DegResolutionX : b.RectResolution;
    const double sy = b.Type == kCoordDegrees ? b.DegResolutionY : b.RectResolutionY;
    width = CornerDistance(c[0], c[3]) * sx;
    height = CornerDistance(c[0], c[1]) * sy;
  } else if (b.Type == kCoordPaper) {
    width = b.PaperWidth * b.PaperResolution;
    height = b.PaperHeight * b.PaperResolutionY;
  } else {
    return 0;
  }
  *out = QyDRect(0, 0, width, height);
  return 1;
}

int CoordInfo::GetExtentRectInt(tagRECT* out) const {
  QyDRect r;
  if (!GetExtentRect(&r)) return 0;
  const double limit = 2147483647.0;
  // Written as a negated conjunction so that NaN fails too. The range must be checked before the
  // casts, since converting a double that does not fit an int32_t is undefined. The casts drop the
  // fraction, so 2000.9 becomes 2000. A null out only asks whether a usable size exists.
  if (!(r.x2 >= 1 && r.y2 >= 1 && r.x2 <= limit && r.y2 <= limit)) return 0;
  if (out != nullptr) *out = tagRECT{0, 0, static_cast<int32_t>(r.x2), static_cast<int32_t>(r.y2)};
  return 1;
}

int CoordInfo::SetExtent(const QyRotRect& r) {
  CoordBlock& b = block_;
  if (b.Type == kCoordPlane || b.Type == kCoordDegrees) {
    CoordPoint* corners = b.Type == kCoordDegrees ? b.DegQP : b.RectQP;
    int32_t& cornerMode = b.Type == kCoordDegrees ? b.DegRotMode : b.RectRotMode;
    if (r.angle != 0) {
      QyRotRect turned = r;
      // QyRotRectCorners gets the opposite sign of the caller's angle, so r.angle turns the other
      // way from the angle that function takes.
      turned.angle = -r.angle;
      _FPOINT c[4];
      QyRotRectCorners(turned, c);
      for (int i = 0; i < 4; ++i) corners[i] = _FPOINT(c[i].x, c[i].y, corners[i].z);
      b.Rotated = 1;
    } else {
      const double x0 = r.cx - r.width / 2, y0 = r.cy - r.height / 2;
      SetBoxCorners(corners, x0, y0, x0 + r.width, y0 + r.height);
      cornerMode = 0;
      b.Rotated = 0;
    }
  } else if (b.Type == kCoordPaper) {
    // The scale divides below, so a zero denominator is refused before anything changes. This is
    // the inverse of GetCornerPoints: 1000 units at 2500 give a paper width of 400. Paper holds no
    // turn, so r.angle is ignored here.
    if (b.PaperScaleDenomi == 0) return 0;
    b.PaperOrigin = _FPOINT(r.cx - r.width / 2, r.cy - r.height / 2, b.PaperOrigin.z);
    b.PaperWidth = r.width / b.PaperScaleDenomi * 1000;
    b.PaperHeight = r.height / b.PaperScaleDenomi * 1000;
    b.Rotated = 0;
  } else {
    return 0;
  }
  Recompute();
  return 1;
}

int CoordInfo::SetExtentCorners(const _FPOINT* points) {
  QyRotRect r;
  QyRotRectFromCorners(points, &r);
  // The fitted rectangle serves only for its angle; the corners are stored as given. An angle
  // within 1e-10 of zero or of a full circle counts as unrotated, which absorbs rounding on either
  // side of zero.
  block_.Rotated = std::fabs(r.angle) <= 1e-10 || std::fabs(r.angle - kTwoPi) <= 1e-10 ? 0 : 1;
  CoordBlock& b = block_;
  if (b.Type == kCoordPlane || b.Type == kCoordDegrees) {
    CoordPoint* corners = b.Type == kCoordDegrees ? b.DegQP : b.RectQP;
    for (int i = 0; i < 4; ++i) corners[i] = points[i];
    return 1;
  }
  if (b.Type != kCoordPaper || b.PaperScaleDenomi == 0) return 0;
  b.PaperOrigin = _FPOINT(points[0].x, points[0].y, b.PaperOrigin.z);
  b.PaperWidth = (points[2].x - points[0].x) / b.PaperScaleDenomi * 1000;
  b.PaperHeight = (points[2].y - points[0].y) / b.PaperScaleDenomi * 1000;
  return 1;
}

// Cuts the extent down to the part between the fractions (ua, va) and (ub, vb), measured as in
// BilinearPoint. On a box (0,0)-(100,100), the call (0.25, 0, 0.75, 0.5) leaves (25,0)-(75,50).
int CoordInfo::CropExtent(double ua, double va, double ub, double vb) {
  Recompute();
  CoordBlock& b = block_;
  // Listed in corner order 0..3, so entry i yields the new corner i.
  const double pairs[4][2] = {{ua, va}, {ua, vb}, {ub, vb}, {ub, va}};
  if (b.Projection == 1 && b.Type == kCoordDegrees) {
    // Latitude is not linear in Web Mercator, so the blend happens in the projected plane. Halfway
    // up between 0 and 60 degrees lies about 35.3 degrees, not 30.
    WebMercatorConverter mercator;
    _FPOINT projected[4];
    for (int i = 0; i < 4; ++i) mercator.Forward(b.DegQP[i], projected[i]);
    for (int i = 0; i < 4; ++i) {
      _FPOINT back;
      mercator.Inverse(BilinearPoint(projected, pairs[i][0], pairs[i][1]), back);
      b.DegQP[i] = back;
    }
  } else {
    // Each new corner blends all four old ones, so the old sets are copied first; working in place
    // would feed already moved corners into the later ones.
    _FPOINT plane[4], degrees[4];
    for (int i = 0; i < 4; ++i) {
      plane[i] = b.RectQP[i];
      degrees[i] = b.DegQP[i];
    }
    for (int i = 0; i < 4; ++i) {
      b.RectQP[i] = BilinearPoint(plane, pairs[i][0], pairs[i][1]);
      b.DegQP[i] = BilinearPoint(degrees, pairs[i][0], pairs[i][1]);
    }
    // The origin has to move before the width and height shrink, as the shift is a fraction of the
    // old size. With width 400, scale 2500, ua = 0.25 and ub = 0.75, the origin moves by 250 units
    // and the width becomes 200.
    b.PaperOrigin.x += b.PaperWidth * ua * b.PaperScaleDenomi / 1000;
    b.PaperOrigin.y += b.PaperHeight * va * b.PaperScaleDenomi / 1000;
    b.PaperWidth *= ub - ua;
    b.PaperHeight *= vb - va;
  }
  Recompute();
  return 1;
}

// Grows this extent to an axis-aligned box that also covers the other one. A plane record accepts
// plane or paper, a degree record only degrees, and a paper record plane or paper. Conversions run
// on copies and are checked before this block is written, so a return of 0 leaves it unchanged.
int CoordInfo::UnionExtent(const CoordBlock& other) {
  CoordInfo b;
  b.SetBlock(other);
  const int type = block_.Type;
  if (type == kCoordPlane) {
    if (b.IsDegrees()) return 0;
    if (b.IsPaper() && !b.ConvertDegreesToPlane(0)) return 0;
    if (!b.IsCoordType(kCoordPlane)) return 0;
    // The other extent goes into this system's zone first: corners of two
    // zones do not share one plane.
    _FPOINT corners[4];
    CoordPoint converted[4];
    if (b.GetBlock().RectKei != block_.RectKei || b.GetBlock().UtmZone != block_.UtmZone) {
      b.GetCornerPoints(corners);
      // Converts in place: the same array is source and result. A corner that comes out non-finite
      // ends the merge, since it would spoil the minimum and maximum.
      CoordInfo::ConvertPoints(b, corners, *this, corners, 4);
      for (const _FPOINT& p : corners)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return 0;
    } else {
      b.GetCornerPoints(corners);
    }
    for (int i = 0; i < 4; ++i) converted[i] = corners[i];
    MergeCorners(block_.RectQP, converted);
    block_.Rotated = 0;
    block_.RectRotMode = 0;
  } else if (type == kCoordDegrees) {
    if (!b.IsDegrees()) return 0;
    MergeCorners(block_.DegQP, b.GetBlock().DegQP);
    block_.Rotated = 0;
    block_.DegRotMode = 0;
  } else if (type == kCoordPaper) {
    if (b.IsDegrees()) return 0;
    // Paper is merged by way of the plane: the copy becomes a plane record, takes the plane branch
    // above through the recursive call, and turns back into paper. Only a fully successful copy
    // replaces this block.
    CoordInfo copy(*this);
    if (!copy.ConvertDegreesToPlane(0) || !copy.UnionExtent(b.GetBlock()) || !copy.ConvertToPaper()) return 0;
    SetBlock(copy.GetBlock());
    return 1;
  } else {
    return 0;
  }
  Recompute();
  return 1;
}

// Turns the extent by 90 degrees. For paper and for unrotated boxes this just swaps width and
// height, so direction matters only for a rotated extent.
int CoordInfo::RotateQuarter(int direction) {
  CoordBlock& b = block_;
  if (b.Type == kCoordPaper) {
    // Copied through a local: the packed block's doubles are never bound to
    // a reference.
    const double width = b.PaperWidth;
    b.PaperWidth = b.PaperHeight;
    b.PaperHeight = width;
  } else if (b.Type != kCoordPlane && b.Type != kCoordDegrees) {
    return 0;
  } else if (b.Rotated != 0) {
    _FPOINT c[4];
    GetCornerPoints(c);
    const double cx = (c[0].x + c[1].x + c[2].x + c[3].x) / 4, cy = (c[0].y + c[1].y + c[2].y + c[3].y) / 4;
    const double s = direction != 0 ? 1 : -1;
    CoordPoint* corners = b.Type == kCoordDegrees ? b.DegQP : b.RectQP;
    // A quarter turn about the mean of the corners. With s = 1 an offset of (3, 1) from the centre
    // becomes (-1, 3), which is counter-clockwise with y upwards; s = -1 turns the other way. The
    // local copy c keeps the original x available while corners are overwritten.
    for (int i = 0; i < 4; ++i) corners[i] = _FPOINT(cx - (c[i].y - cy) * s, cy + (c[i].x - cx) * s, c[i].z);
  } else {
    const bool degrees = b.Type == kCoordDegrees;
    if ((degrees ? b.DegRotMode : b.RectRotMode) == 0) {
      CoordPoint* c = degrees ? b.DegQP : b.RectQP;
      const double w = c[2].x - c[0].x, h = c[2].y - c[0].y;
      // Corner 0 stays put, not the centre: (0,0)-(30,20) becomes (0,0)-(20,30).
      SetBoxCorners(c, c[0].x, c[0].y, c[0].x + h, c[0].y + w);
    }
  }
  Recompute();
  return 1;
}

// Turns a plane, UTM or paper record into a degree record. All work is done on copies and stored
// by SetBlock at the end, so a failure leaves this record as it was. A record already in degrees
// returns 0, which here means that nothing was converted.
int CoordInfo::ConvertPlaneToDegrees() {
  if (block_.Type == kCoordDegrees) return 0;
  CoordInfo work(*this);
  if (work.IsPaper() && !work.ConvertDegreesToPlane(0)) return 0;
  if (!work.IsCoordType(kCoordPlane) && !work.IsUtm()) return 0;
  CoordBlock b = work.GetBlock();
  // Corners go through the zone, the UTM zone or the own projection; a
  // system with none of these has no longitude/latitude to give.
  if (b.RectKei <= 0 && b.UtmZone == 0 && b.Projection != 2) return 0;
  _FPOINT lonLat[4];
  for (int i = 0; i < 4; ++i) {
    if (!work.ToLonLat(b.RectQP[i], lonLat[i]) || !std::isfinite(lonLat[i].x) || !std::isfinite(lonLat[i].y))
      return 0;
    lonLat[i].z = b.RectQP[i].z;
  }
  tagRECT size{};
  // Measured on the plane record, so the degree record takes over the pixel size that the plane
  // extent had. Without a usable size the previous pixel counts stay.
  const int haveSize = work.GetExtentRectInt(&size);
  for (int i = 0; i < 4; ++i) b.DegQP[i] = lonLat[i];
  // A plane box generally becomes a slightly skewed quadrilateral in longitude/latitude. The flag
  // makes GetExtent fit a rectangle to all four corners instead of trusting corners 0 and 2.
  b.Rotated = 1;
  b.DegRotMode = 0;
  if (haveSize) {
    b.HorizontalPixel = size.right;
    b.VerticalPixel = size.bottom;
  }
  // The lower bounds keep the ground sizes and the scale positive even when the corners coincide
  // or the scale is unset.
  b.HorizontalUnit = std::max(b.RectQP[2].x - b.RectQP[0].x, 0.001);
  b.VerticalUnit = std::max(b.RectQP[2].y - b.RectQP[0].y, 0.001);
  b.DegScaleDenomi = std::max(b.RectScaleDenomi, 1.0);
  b.Type = kCoordDegrees;
  SetBlock(b);
  Recompute();
  return 1;
}

int CoordInfo::ConvertToPaper() {
  if (block_.Type == kCoordPaper) return 0;
  CoordInfo work(*this);
  if (work.IsDegrees() && !work.ConvertDegreesToPlane(0)) return 0;
  CoordBlock b = work.GetBlock();
  const double s = b.RectScaleDenomi;
  // The comparison refuses NaN as well as zero and negative scales, because the paper sizes divide
  // by s.
  if (b.Type != kCoordPlane || !(s > 0)) return 0;
  b.Type = kCoordPaper;
  b.Rotated = 0;
  b.PaperScaleDenomi = s;
  // Edge lengths keep the sides of a rotated extent, but its turn is dropped: the sheet starts at
  // corner 0 with Rotated cleared.
  b.PaperWidth = CornerDistance(b.RectQP[0], b.RectQP[3]) / s * 1000;
  b.PaperHeight = CornerDistance(b.RectQP[0], b.RectQP[1]) / s * 1000;
  b.PaperOrigin = b.RectQP[0];
  b.PaperResolution = b.RectResolutionY * s / 1000;
  b.PaperResolutionY = b.RectResolution * s / 1000;
  SetBlock(b);
  Recompute();
  return 1;
}

// Sets the extent from the first code found in a text, starting at its first digit. A run of
// digits that fits a grid square is tried first and gives a degree record; otherwise the letters
// and digits from the same place are read as a sheet code, giving a plane record. The block is
// written only after a lookup succeeds.
int CoordInfo::SetFromMapSheetCode(const char16_t* text, int sheetLevel) {
  if (text == nullptr || *text == 0) return 0;
  const char16_t* p = text;
  while (*p != 0 && !(*p >= u'0' && *p <= u'9')) ++p;
  const char16_t* digits = p;
  while (*p >= u'0' && *p <= u'9') ++p;
  const size_t length = static_cast<size_t>(p - digits);
  // Grid squares: 4, 6, 8 or 9 digits, the lengths the square rectangles
  // read, each with the scale of its level.
  if ((length == 4 || length == 6 || length == 8 || length == 9) && *digits >= u'3' &&
      *digits <= u'6') {
    // Nine digits starting with at most 6 stay below 700,000,000, so the sum fits an int32_t.
    int32_t code = 0;
    for (const char16_t* d = digits; d < p; ++d) code = code * 10 + (*d - u'0');
    QyDRect rect;
    if (QyMeshCodeRect(code, &rect)) {
      const double scale = length == 4 ? 200000 : length == 6 ? 25000 : length == 8 ? 500 : 250;
      CoordBlock& b = block_;
      b.Type = kCoordDegrees;
      b.DegRotMode = 0;
      b.Rotated = 0;
      SetBoxCorners(b.DegQP, rect.x1, rect.y1, rect.x2, rect.y2);
      b.DegScaleDenomi = scale;
      Recompute();
      return 1;
    }
  }
  std::u16string sheet;
  // Reading restarts at the first digit and now takes letters too, stopping at any other
  // character: "map 09LD354.tif" yields "09LD354". The loop may collect 256 characters so that an
  // overlong run is recognised and refused below rather than cut short.
  for (p = digits; *p != 0 && sheet.size() < 256; ++p) {
    const bool alnum = (*p >= u'0' && *p <= u'9') || (*p >= u'a' && *p <= u'z') || (*p >= u'A' && *p <= u'Z');
    if (!alnum) break;
    sheet += *p;
  }
  if (sheet.empty() || sheet.size() > 255) return 0;
  QyDRect rect;
  // The level goes in as the caller's value and is passed by address; what it holds after the
  // lookup becomes the scale denominator.
  int zone = 0, level = sheetLevel;
  if (!QySheetCodeRect(sheet, &rect, &zone, &level)) return 0;
  CoordBlock& b = block_;
  b.Type = kCoordPlane;
  b.RectRotMode = 0;
  b.Rotated = 0;
  SetBoxCorners(b.RectQP, rect.x1, rect.y1, rect.x2, rect.y2);
  b.RectKei = zone;
  b.RectScaleDenomi = level;
  Recompute();
  return 1;
}
