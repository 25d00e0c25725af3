/*
 * Holds a drawing's coordinate system as one packed block, in the layout the file stores, and
 * keeps the values derived from it in step. The setters and Assign change the block and then run
 * Recompute, which normalises the block itself as well as refreshing grid scale, origin, tolerance
 * and the projection converters. ReadBlock is the exception: it replaces the block and leaves the
 * derived values to a later Recompute. The free functions compare blocks and map them to EPSG
 * codes without changing them.
 */
#include "crs/coord_info.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "crs/plane_converter.h"
#include "crs/utm_converter.h"
#include "platform/plat_file.h"

// The block keeps its stored layout in memory, packed to 4 bytes: half of its
// doubles sit where a double may not. Its members are read and written by
// value (copied into a local and back); nothing hands out a pointer or a
// reference to one (`&block.Tolerance`, a `double&` parameter, `std::min`, or
// a test's EXPECT_EQ, which takes references: `double(block.Tolerance)`).
static_assert(std::endian::native == std::endian::little,
              "the coordinate block is stored in the machine's byte order");
// ReadBlock and WriteBlock move the block as raw bytes, so a member that shifts would make stored
// files unreadable. These offsets pin the layout.
static_assert(offsetof(CoordBlock, RectQP) == 8 && offsetof(CoordBlock, RectResolution) == 104 &&
              offsetof(CoordBlock, RectKei) == 120 && offsetof(CoordBlock, DegRotMode) == 136 &&
              offsetof(CoordBlock, DegQP) == 140 && offsetof(CoordBlock, DegResolutionX) == 236 &&
              offsetof(CoordBlock, DegScaleDenomi) == 284 && offsetof(CoordBlock, Centre) == 292 &&
              offsetof(CoordBlock, Corner0Utm) == 316 &&
              offsetof(CoordBlock, MetresPerDegreeX) == 340 &&
              offsetof(CoordBlock, PaperWidth) == 356 && offsetof(CoordBlock, PaperOrigin) == 396 &&
              offsetof(CoordBlock, CoordZOffset) == 420 && offsetof(CoordBlock, Tolerance) == 436 &&
              offsetof(CoordBlock, ToleranceFixed) == 444 && offsetof(CoordBlock, Projection) == 452 &&
              offsetof(CoordBlock, OrgPos) == 456 && offsetof(CoordBlock, iEP) == 480 &&
              offsetof(CoordBlock, MO) == 484 && offsetof(CoordBlock, Wgs84) == 492 &&
              offsetof(CoordBlock, Unused) == 493,
              "coordinate block offsets");

// Clearing the whole block first leaves every member not set below at 0, so blocks built here are
// identical byte for byte.
void GetBuiltinCoordBlock(CoordBlock* b) {
  std::memset(static_cast<void*>(b), 0, sizeof(CoordBlock));
  b->Type = kCoordPaper;
  b->JGD = 0;
  b->RectRotMode = 0;
  // Corners run clockwise from the lower left: 0 lower left, 1 upper left, 2 upper right, 3 lower
  // right. RebuildCorners and RecomputeDegrees count on this order.
  b->RectQP[0] = _FPOINT(0, 0);
  b->RectQP[1] = _FPOINT(0, 1500);
  b->RectQP[2] = _FPOINT(2000, 1500);
  b->RectQP[3] = _FPOINT(2000, 0);
  b->RectResolution = 1000;
  b->RectResolutionY = 1000;
  b->RectKei = 9;
  b->UtmZone = 0;
  b->RectScaleDenomi = 2500;
  b->DegRotMode = 0;
  b->DegQP[0] = _FPOINT(139, 35.333333333333336);
  b->DegQP[1] = _FPOINT(139, 35.416666666666664);
  b->DegQP[2] = _FPOINT(139.125, 35.416666666666664);
  b->DegQP[3] = _FPOINT(139.125, 35.333333333333336);
  // Agrees with what RecomputeDegrees derives: 10000 / 0.125 = 80000, and 10000 / 0.08333 =
  // 120000.
  b->DegResolutionX = 80000;
  b->DegResolutionY = 120000;
  b->HorizontalUnit = 0.125;
  b->VerticalUnit = 0.08333333333333333;
  b->HorizontalPixel = 10000;
  b->VerticalPixel = 10000;
  b->DegScaleDenomi = 25000;
  b->Centre = _FPOINT(139.0625, 35.375, 0);
  b->PaperWidth = 800;
  b->PaperHeight = 600;
  b->PaperResolution = 250;
  b->PaperResolutionY = 250;
  b->PaperScaleDenomi = 2500;
  b->CoordZOffset = 0;
  b->CoordZFactor = 0.001;
  b->Tolerance = 1e-10;
  b->iEP = 1;
  b->MO = 0.9999;
}

// Every member is 0, unlike the built-in block. A later Recompute raises the Z factor to 1 and the
// tolerance to 1e-15.
void GetDefaultCoordBlock(CoordBlock* block) {
  std::memset(static_cast<void*>(block), 0, sizeof(CoordBlock));
}

namespace {
// The tolerance is 1e-10 of the longer side of the bounding box, at most 1e-6. Corners spanning
// 2000 by 1500 give 2e-7; sides above 10000 reach the limit. No points, or points that coincide,
// give 0. A template, because the block's packed points and _FPOINT are separate types.
template <class Point>
double ExtentToleranceOf(const Point* points, int count) {
  if (count <= 0) return 0;
  double x1 = points[0].x, x2 = x1, y1 = points[0].y, y2 = y1;
  for (int i = 1; i < count; ++i) {
    // Copies: the points may be the block's own, whose doubles are not
    // aligned for a reference.
    const double x = points[i].x, y = points[i].y;
    x1 = std::min(x1, x);
    x2 = std::max(x2, x);
    y1 = std::min(y1, y);
    y2 = std::max(y2, y);
  }
  double t = 1e-10 * std::max(x2 - x1, y2 - y1);
  return t > 1e-6 ? 1e-6 : t;
}
}  // namespace

double ExtentTolerance(const _FPOINT* points, int count) { return ExtentToleranceOf(points, count); }
double ExtentTolerance(const CoordPoint* points, int count) { return ExtentToleranceOf(points, count); }

namespace {

bool SameXY(const _FPOINT& a, const _FPOINT& b) { return a.x == b.x && a.y == b.y; }

// Corners 0 and 2 fix an upright rectangle, since RebuildCorners derives 1 and 3 from them. Only a
// turned one needs all four compared.
bool SameCorners(const CoordPoint* a, const CoordPoint* b, bool all_four) {
  if (!SameXY(a[0], b[0]) || !SameXY(a[2], b[2])) return false;
  return !all_four || (SameXY(a[1], b[1]) && SameXY(a[3], b[3]));
}

}  // namespace

// Bit 1 of flags also compares the datum and bit 2 the Z factor and offset. Only members that
// matter for the block's type are compared. Numbers are tested as !(a == b), so a NaN makes the
// blocks differ.
int CoordBlocksEqual(const CoordBlock& a, const CoordBlock& b, unsigned flags) {
  if (a.Type != b.Type) return 0;
  if ((flags & 1) && a.JGD != b.JGD) return 0;
  if ((flags & 2) && !(a.CoordZFactor == b.CoordZFactor && a.CoordZOffset == b.CoordZOffset))
    return 0;
  // The tolerances must be equal, so using a's tolerance in the point comparisons below favours
  // neither block.
  if (a.Rotated != b.Rotated || a.ToleranceFixed != b.ToleranceFixed ||
      !(a.Tolerance == b.Tolerance))
    return 0;
  switch (a.Type) {
    case kCoordPlane: {
      // Projection 1 counts as 0 for a plane block, as Recompute also stores it, so a block not
      // yet recomputed can still match.
      int pa = a.Projection == 1 ? 0 : a.Projection;
      int pb = b.Projection == 1 ? 0 : b.Projection;
      if (pa != pb) return 0;
      if (pa == 2 && !(a.iEP == b.iEP && a.MO == b.MO && QyDPointNear(a.OrgPos, b.OrgPos, a.Tolerance)))
        return 0;
      if (a.RectKei != b.RectKei || a.UtmZone != b.UtmZone || a.RectRotMode != b.RectRotMode ||
          !(a.RectScaleDenomi == b.RectScaleDenomi))
        return 0;
      return SameCorners(a.RectQP, b.RectQP, a.RectRotMode != 0 || a.Rotated != 0) ? 1 : 0;
    }
    case kCoordDegrees:
      if (a.Projection != b.Projection || a.DegRotMode != b.DegRotMode ||
          !(a.DegScaleDenomi == b.DegScaleDenomi))
        return 0;
      return SameCorners(a.DegQP, b.DegQP, a.DegRotMode != 0 || a.Rotated != 0) ? 1 : 0;
    case kCoordPaper:
      if (!(a.PaperWidth == b.PaperWidth && a.PaperHeight == b.PaperHeight &&
            a.PaperScaleDenomi == b.PaperScaleDenomi))
        return 0;
      return QyDPointNear(a.PaperOrigin, b.PaperOrigin, a.Tolerance) ? 1 : 0;
    default:
      return 1;
  }
}

// Writes the codes where the pointers are not null. Any type other than plane or degrees answers 0
// and sets both to 0.
int CoordBlockEpsgCode(const CoordBlock& block, int* epsg, int* ellipsoid) {
  int code = 0, ell = block.JGD == 1 ? 7019 : 7043;
  if (block.Type == kCoordPlane) {
    if (block.RectKei >= 1 && block.RectKei <= 19) {
      // Plane system 9 gives 2442 + 9 = 2451 when JGD is 1, else 30160 + 9 = 30169.
      code = (block.JGD == 1 ? 2442 : 30160) + block.RectKei;
    } else {
      // The sign of the first corner's northing tells the hemisphere. This works because Recompute
      // shifts southern northings below 0. Zone 54 north with JGD 1 gives 32654.
      bool north = block.RectQP[0].y >= 0;
      code = block.UtmZone + (block.JGD == 1 ? (north ? 32600 : 32700) : (north ? 32200 : 32300));
    }
  } else if (block.Type == kCoordDegrees) {
    code = block.JGD == 1 ? 4612 : 4301;
  } else {
    if (epsg) *epsg = 0;
    if (ellipsoid) *ellipsoid = 0;
    return 0;
  }
  if (epsg) *epsg = code;
  if (ellipsoid) *ellipsoid = ell;
  return 1;
}

// The byte has a meaning only for plane and degree blocks with JGD 1 or 2. In other blocks, or
// with a value other than 1 or 2, it reads as 0.
int CoordBlockWgs84(const CoordBlock& block) {
  if (block.Type != kCoordPlane && block.Type != kCoordDegrees) return 0;
  if (block.JGD != 1 && block.JGD != 2) return 0;
  return block.Wgs84 == 1 || block.Wgs84 == 2 ? block.Wgs84 : 0;
}

CoordInfo::CoordInfo() {
  GetBuiltinCoordBlock(&block_);
  Recompute();
}

CoordInfo::CoordInfo(const CoordInfo& other) {
  GetBuiltinCoordBlock(&block_);
  Assign(other);
}

CoordInfo& CoordInfo::operator=(const CoordInfo& other) {
  Assign(other);
  return *this;
}

CoordInfo::~CoordInfo() { ReleaseConverters(); }

void CoordInfo::ReleaseConverters() {
  delete utm_;
  delete to_lonlat_;
  delete to_plane_;
  utm_ = nullptr;
  to_lonlat_ = nullptr;
  to_plane_ = nullptr;
}

// The header must hold its own size at byte 0 and the block size at byte 16. The block is read
// into a local first, so a short or foreign file leaves block_ as it was. Derived values and
// converters still describe the old block until Recompute runs.
int CoordInfo::ReadBlock(CFile* file) {
  uint8_t header[kCoordHeaderSize];
  if (file->Read(header, kCoordHeaderSize) < static_cast<unsigned>(kCoordHeaderSize)) return 0;
  int32_t header_size = 0, block_size = 0;
  std::memcpy(&header_size, header, 4);
  std::memcpy(&block_size, header + 16, 4);
  if (header_size != kCoordHeaderSize || block_size != kCoordBlockSize) return 0;
  CoordBlock block;
  if (file->Read(&block, kCoordBlockSize) < static_cast<unsigned>(kCoordBlockSize)) return 0;
  std::memcpy(static_cast<void*>(&block_), &block, kCoordBlockSize);
  return 1;
}

// Header bytes other than the two sizes are written as zeros.
int CoordInfo::WriteBlock(CFile* file) {
  uint8_t header[kCoordHeaderSize] = {};
  int32_t header_size = kCoordHeaderSize, block_size = kCoordBlockSize;
  std::memcpy(header, &header_size, 4);
  std::memcpy(header + 16, &block_size, 4);
  file->Write(header, kCoordHeaderSize);
  file->Write(&block_, kCoordBlockSize);
  return 1;
}

// The stored block can differ from the one passed in, because Recompute normalises it, for example
// by rebuilding corners 1 and 3.
void CoordInfo::SetBlock(const CoordBlock& block) {
  std::memcpy(static_cast<void*>(&block_), &block, kCoordBlockSize);
  Recompute();
}

void CoordInfo::Assign(const CoordInfo& other) {
  // Without this test a self-assignment would delete utm_ and then copy from the deleted
  // converter.
  if (&other == this) return;
  std::memcpy(static_cast<void*>(&block_), &other.block_, kCoordBlockSize);
  delete utm_;
  utm_ = other.utm_ ? new UtmConverter(*other.utm_) : nullptr;
  unit_metres_x_ = other.unit_metres_x_;
  unit_metres_y_ = other.unit_metres_y_;
  grid_scale_x_ = other.grid_scale_x_;
  grid_scale_y_ = other.grid_scale_y_;
  grid_origin_x_ = other.grid_origin_x_;
  grid_origin_y_ = other.grid_origin_y_;
  // Recompute sets the sine and cosine only in rotation mode 1, so in other cases this copy is
  // what carries them over.
  rot_sin_ = other.rot_sin_;
  rot_cos_ = other.rot_cos_;
  rot_mode_ = other.rot_mode_;
  computed_ = other.computed_;
  // Builds this object's own to_lonlat_ and to_plane_ from the copied block, which is why those
  // two are not copied above.
  Recompute();
}

// The input type is seen only before Recompute, which turns it into a plane block with RectKei 0;
// the zone number then decides.
int CoordInfo::IsUtm() const {
  return block_.Type == kCoordUtmInput ||
         (block_.Type == kCoordPlane && block_.RectKei == 0 && block_.UtmZone != 0);
}

// For a plane block a plane system number takes precedence over a UTM zone, and a zone over
// Projection 2.
int CoordInfo::GetSystemKind() const {
  switch (block_.Type) {
    case kCoordPlane:
      if (block_.RectKei) return 1;
      if (block_.UtmZone) return 4;
      return block_.Projection == 2 ? 1 : 0;
    case kCoordDegrees:
      return 2;
    case kCoordPaper:
      return 3;
    default:
      return 0;
  }
}

int CoordInfo::GetGeoConversionKind(int request) const {
  bool plane = block_.Type == kCoordPlane;
  switch (request) {
    case 0:
      return plane ? 1 : 0;
    case 1:
      if (!plane) return 0;
      if (block_.RectKei) return 1;
      return block_.Projection == 2 ? 2 : 0;
    case 2:
      return plane && block_.Projection == 2 ? 2 : 0;
    default:
      return 0;
  }
}

double CoordInfo::GetScaleDenominator() const {
  switch (block_.Type) {
    case kCoordPlane:
      return block_.RectScaleDenomi;
    case kCoordPaper:
      return block_.PaperScaleDenomi;
    case kCoordDegrees:
      return block_.DegScaleDenomi;
    default:
      return 1.0;
  }
}

// Writes both factors in any case; the answer tells whether Recompute has completed for them.
int CoordInfo::GetCorrectionFactors(double& x, double& y) const {
  x = unit_metres_x_;
  y = unit_metres_y_;
  return computed_;
}

void CoordInfo::SetCoordType(int k) {
  block_.Type = static_cast<uint8_t>(k);
  Recompute();
}

void CoordInfo::SetScaleDenominator(double v) {
  switch (block_.Type) {
    case kCoordPlane:
      block_.RectScaleDenomi = v;
      break;
    case kCoordPaper:
      block_.PaperScaleDenomi = v;
      break;
    case kCoordDegrees:
      block_.DegScaleDenomi = v;
      break;
    default:
      break;
  }
  Recompute();
}

// Created on first use and owned by this object, so callers must not delete it.
UtmConverter* CoordInfo::GetUtmConverter() {
  if (!utm_) utm_ = new UtmConverter();
  return utm_;
}

// The pair exists only while Projection is 2. Without bit 1 of force an existing pair is kept,
// even if the origin, ellipsoid or scale factor has changed since it was built.
void CoordInfo::UpdateProjectionConverters(int force) {
  if (block_.Projection != 2) {
    delete to_lonlat_;
    delete to_plane_;
    to_lonlat_ = nullptr;
    to_plane_ = nullptr;
    return;
  }
  if (!(force & 1) && to_lonlat_) return;
  // Only the two table entries exist; any other index falls back to GRS80.
  int flag = block_.iEP == 0 ? 0 : 1;
  auto* to_lonlat = new PlaneConverter(PlaneConverter::kToLonLat);
  to_lonlat->SetOriginToLonLat(block_.OrgPos, flag, block_.MO);
  auto* to_plane = new PlaneConverter(PlaneConverter::kToPlane);
  to_plane->SetOriginToPlane(block_.OrgPos, flag, block_.MO);
  delete to_lonlat_;
  delete to_plane_;
  to_lonlat_ = to_lonlat;
  to_plane_ = to_plane;
}

// Mode 0 derives corners 1 and 3 from 0 and 2: (0, 0) and (2000, 1500) give (0, 1500) and (2000,
// 0). Mode 1 leaves the corners alone and takes the rotation from the edge between corners 0 and
// 3. A block with Rotated 1 is not touched.
void CoordInfo::RebuildCorners(CoordPoint* c, int mode) {
  if (block_.Rotated == 1) return;
  if (mode == 0) {
    c[1].x = c[0].x;
    c[1].y = c[2].y;
    c[3].x = c[2].x;
    c[3].y = c[0].y;
  } else if (mode == 1) {
    double a = std::atan2(c[3].y - c[0].y, c[3].x - c[0].x);
    rot_cos_ = std::cos(a);
    rot_sin_ = std::sin(a);
  }
}

void CoordInfo::RecomputeDegrees() {
  CoordBlock& b = block_;
  // Pixels per degree, so neither unit may be 0.
  b.DegResolutionX = b.HorizontalPixel / b.HorizontalUnit;
  b.DegResolutionY = b.VerticalPixel / b.VerticalUnit;
  grid_scale_x_ = b.DegResolutionX;
  grid_scale_y_ = b.DegResolutionY;
  grid_origin_x_ = b.DegQP[0].x;
  grid_origin_y_ = b.DegQP[0].y;
  rot_mode_ = b.DegRotMode;
  RebuildCorners(b.DegQP, rot_mode_);
  b.Centre.x = (b.DegQP[0].x + b.DegQP[2].x) / 2;
  b.Centre.y = (b.DegQP[0].y + b.DegQP[2].y) / 2;
  int flag = GetDatumFlag();
  UtmConverter* utm = GetUtmConverter();
  // The zone is chosen from the centre, so the corners are all projected in one zone even when the
  // area crosses a zone border.
  utm->SetZoneFromLongitude(b.Centre.x);
  // The block's doubles sit at its 4-byte alignment: the converter writes
  // into aligned copies.
  double corner_east = b.Corner0Utm.x, corner_north = b.Corner0Utm.y;
  utm->LonLatToUtm(b.DegQP[0].x, b.DegQP[0].y, &corner_east, &corner_north, 0, flag);
  b.Corner0Utm.x = corner_east;
  b.Corner0Utm.y = corner_north;
  double de = 0, dn = 0;
  // Measures a step of one arc second at the centre; times 3600 it gives metres per degree. This
  // stands for areas of 30 degrees or more.
  utm->LonLatToGridRef(b.Centre.x, b.Centre.y, 1.0 / 3600, &de, &dn);
  b.MetresPerDegreeX = de * 3600;
  b.MetresPerDegreeY = dn * 3600;
  double span_x = b.DegQP[2].x - b.DegQP[0].x, span_y = b.DegQP[2].y - b.DegQP[0].y;
  if (std::fabs(span_x) < 30 && std::fabs(span_y) < 30) {
    double e[4], n[4];
    for (int i = 0; i < 4; ++i) {
      e[i] = n[i] = 0;
      utm->LonLatToUtm(b.DegQP[i].x, b.DegQP[i].y, &e[i], &n[i], 0, flag);
    }
    // The slope of the bottom edge in the UTM grid. Turning the corners back by it about corner 0
    // keeps the tilt of the grid out of the width and height. Equal northings mean there is no
    // tilt and skip the division.
    double a = n[0] == n[3] ? 0 : std::atan((n[0] - n[3]) / (e[0] - e[3]));
    double ca = std::cos(-a), sa = std::sin(-a);
    for (int i = 1; i < 4; ++i) {
      double dx = e[i] - e[0], dy = n[i] - n[0];
      e[i] = e[0] + dx * ca - dy * sa;
      n[i] = n[0] + dx * sa + dy * ca;
    }
    // The mean width is that from the two left corners to the two right ones, divided by the span
    // in degrees; the height is formed likewise.
    b.MetresPerDegreeX = std::fabs(((e[2] + e[3]) / 2 - (e[0] + e[1]) / 2) / span_x);
    b.MetresPerDegreeY = std::fabs(((n[1] + n[2]) / 2 - (n[0] + n[3]) / 2) / span_y);
  }
  DegreeSpanToMetres(1, &unit_metres_x_, &unit_metres_y_, nullptr);
  // Degrees get a tighter limit of 1e-9, reached at a span of 10 degrees; 0.125 degrees gives
  // 1.25e-11. A fixed tolerance is kept.
  if (!b.ToleranceFixed) b.Tolerance = std::min(ExtentTolerance(b.DegQP, 4), 1e-9);
}

// Must run after any change to the block. computed_ stays 0 until the end, and running it again on
// its own result does not shift the corners a second time in ordinary use.
void CoordInfo::Recompute() {
  CoordBlock& b = block_;
  computed_ = 0;
  // Forced, because the origin, ellipsoid or scale factor may have changed while Projection stayed
  // 2.
  UpdateProjectionConverters(1);
  // Has to precede the type branches so that converted UTM input goes through the plane branch.
  if (b.Type == kCoordUtmInput) {
    b.Type = kCoordPlane;
    b.RectKei = 0;
  }
  if (b.Type == kCoordPlane) {
    b.RectResolutionY = b.RectResolution;
    grid_scale_x_ = b.RectResolution;
    grid_scale_y_ = b.RectResolutionY;
    grid_origin_x_ = b.RectQP[0].x;
    grid_origin_y_ = b.RectQP[0].y;
    rot_mode_ = b.RectRotMode;
    RebuildCorners(b.RectQP, rot_mode_);
    unit_metres_x_ = unit_metres_y_ = 1;
    if (!b.ToleranceFixed) b.Tolerance = ExtentTolerance(b.RectQP, 4);
    if (b.UtmZone != 0) {
      UtmConverter* utm = GetUtmConverter();
      b.Centre.x = UtmZoneCentralMeridian(b.UtmZone);
      utm->SetZoneFromLongitude(b.Centre.x);
      double top = 0;
      for (const CoordPoint& c : b.RectQP) top = std::max(top, double(c.y));
      // Northings this high are taken as southern ones with the 10,000,000 m offset, which is
      // removed: 9,800,000 becomes -200,000. The new top lies below the limit, so the next call
      // leaves it alone.
      if (top >= 9500000) {
        for (CoordPoint& c : b.RectQP) c.y -= 10000000;
      }
    }
    if (b.Projection != 2) b.Projection = 0;
  } else if (b.Type == kCoordPaper) {
    b.PaperResolutionY = b.PaperResolution;
    grid_scale_x_ = b.PaperResolution;
    grid_scale_y_ = b.PaperResolutionY;
    grid_origin_x_ = grid_origin_y_ = 0;
    rot_mode_ = 0;
    unit_metres_x_ = unit_metres_y_ = 1;
    if (!b.ToleranceFixed) {
      // Paper size is in millimetres: 800 by 600 at 1:2500 covers 2000 by 1500 m, a tolerance of
      // 2e-7.
      _FPOINT ends[2] = {b.PaperOrigin,
                         _FPOINT(b.PaperOrigin.x + b.PaperWidth * b.PaperScaleDenomi / 1000,
                                 b.PaperOrigin.y + b.PaperHeight * b.PaperScaleDenomi / 1000)};
      b.Tolerance = ExtentTolerance(ends, 2);
    }
    b.Projection = 0;
  } else if (b.Type == kCoordDegrees) {
    RecomputeDegrees();
  }
  // A factor of 0 would flatten every height, so it is read as "not set".
  if (b.CoordZFactor == 0) b.CoordZFactor = 1;
  // Written as a negation so that NaN is replaced too. Corners that all coincide give 0 and end
  // here as well.
  if (!(b.Tolerance > 0)) b.Tolerance = 1e-15;
  computed_ = 1;
}
