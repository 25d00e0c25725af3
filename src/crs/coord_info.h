// CoordInfo: the coordinate reference of every spatial object. It holds the
// 692-byte coordinate block (the persistent state, kept byte for byte in
// files), the values Recompute derives from it, and the projection
// converters it owns; it converts points between the systems a block can
// describe (degrees, the Japan plane rectangular zones, UTM, the own
// transverse Mercator projection, paper), always within one datum.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

#include "foundation/qy_point.h"
#include "foundation/qy_rect.h"

class CFile;
struct tagRECT;
class QyXmlWrite;
class COXParserElement;
class UtmConverter;
class PlaneConverter;
template <class TYPE, class ARG_TYPE>
class QyArray;

// Coordinate types of the block.
enum CoordType : uint8_t {
  kCoordPlane = 1,
  kCoordDegrees = 2,
  kCoordPaper = 3,
  kCoordUtmInput = 4,
};

#pragma pack(push, 4)
// A point of the coordinate block as the block stores it: x, y and z at the
// block's 4-byte alignment (an _FPOINT there would sit where its type may not).
// It reads and writes as an _FPOINT.
struct CoordPoint {
  double x;
  double y;
  double z;
  CoordPoint() = default;
  CoordPoint(const _FPOINT& p) : x(p.x), y(p.y), z(p.z) {}  // NOLINT: converts like the point it stands for
  operator _FPOINT() const { return _FPOINT(x, y, z); }     // NOLINT
};

// The coordinate block, little-endian, exactly as files store it.
struct CoordBlock {
  uint8_t Type;
  uint8_t JGD;
  uint8_t Padding[2];
  int32_t RectRotMode;
  CoordPoint RectQP[4];
  double RectResolution;
  double RectResolutionY;
  int32_t RectKei;
  int32_t UtmZone;
  double RectScaleDenomi;
  int32_t DegRotMode;
  CoordPoint DegQP[4];
  double DegResolutionX;
  double DegResolutionY;
  double HorizontalUnit;
  double VerticalUnit;
  double HorizontalPixel;
  double VerticalPixel;
  double DegScaleDenomi;
  CoordPoint Centre;
  CoordPoint Corner0Utm;
  double MetresPerDegreeX;
  double MetresPerDegreeY;
  double PaperWidth;
  double PaperHeight;
  double PaperResolution;
  double PaperResolutionY;
  double PaperScaleDenomi;
  CoordPoint PaperOrigin;
  double CoordZOffset;
  double CoordZFactor;
  double Tolerance;
  int32_t ToleranceFixed;
  int32_t Rotated;
  int32_t Projection;
  CoordPoint OrgPos;
  int32_t iEP;
  double MO;
  // A system read as WGS 84 (1) or ITRF 1994 (2) and held as the JGD datum
  // that stands for it: the codes and texts written for it name WGS 84
  // again. Stored in the block's first spare byte; 0 in every other block.
  uint8_t Wgs84;
  uint8_t Unused[199];
};
#pragma pack(pop)
static_assert(sizeof(CoordBlock) == 692, "the coordinate block is 692 bytes");

constexpr int kCoordBlockSize = 692;
constexpr int kCoordHeaderSize = 96;

// The built-in default block (a paper sheet, zone 9, the 7.5' x 5' sheet).
void GetBuiltinCoordBlock(CoordBlock* block);
// The program-wide default block: all zero bytes (type 0, no system).
void GetDefaultCoordBlock(CoordBlock* block);
// 1e-10 x the larger side of the points' bounding box, at most 1e-6.
double ExtentTolerance(const _FPOINT* points, int count);
double ExtentTolerance(const CoordPoint* points, int count);
// Block comparison; flag bit 0 also compares the datum, bit 1 the z terms.
int CoordBlocksEqual(const CoordBlock& a, const CoordBlock& b, unsigned flags);
// EPSG and ellipsoid codes of a block; 1 for types 1 and 2, else 0.
int CoordBlockEpsgCode(const CoordBlock& block, int* epsg, int* ellipsoid);
// The block's WGS 84 mark where it still holds: 1 WGS 84, 2 ITRF 1994, on
// a plane or degree system of the JGD2000 or JGD2011 datum; else 0.
int CoordBlockWgs84(const CoordBlock& block);

class CoordInfo {
 public:
  CoordInfo();
  CoordInfo(const CoordInfo& other);
  CoordInfo& operator=(const CoordInfo& other);
  virtual ~CoordInfo();

  // Binary form: the 96-byte header and the block. ReadBlock answers 0 on a
  // short or foreign header or a short block; it does not recompute.
  virtual int ReadBlock(CFile* file);
  virtual int WriteBlock(CFile* file);
  // XML form: the <CoordInfo> element at the writer's level.
  int WriteXml(QyXmlWrite* writer, int level) const;
  int ReadXml(const COXParserElement* element);

  void SetBlock(const CoordBlock& block);
  const CoordBlock& GetBlock() const { return block_; }
  // Copies the 692-byte block, byte for byte, into `out` (at least 692 bytes).
  void GetParams(void* out) const { std::memcpy(out, &block_, kCoordBlockSize); }
  // Direct access for owners that fill the block; call Recompute afterwards.
  CoordBlock& Block() { return block_; }
  void Assign(const CoordInfo& other);
  void AssignWrap(const CoordInfo& other) { Assign(other); }
  // The coordinate tolerance and the point comparisons that use it: x and y
  // each within the tolerance (and z strictly within it for 3-D).
  double GetTolerance() const { return block_.Tolerance; }
  int IsSamePoint(const _FPOINT& a, const _FPOINT& b) const;
  int IsSamePoint3D(const _FPOINT& a, const _FPOINT& b) const;
  // The axis-aligned rectangle around the four extent corners (degrees for
  // degree systems); 0 when the system keeps no corners.
  int GetBoundingRect(QyDRect* rect) const;
  int IsSameBlock(const CoordBlock& block, unsigned flags) const {
    return CoordBlocksEqual(block, block_, flags);
  }
  void Recompute();

  // Paper millimetres into a point of the block's type, z copied: paper
  // systems PaperOrigin + mm x PaperScaleDenomi / 1000; plane systems corner 0
  // + mm x RectScaleDenomi / 1000; degree systems corner 0 + the ground metres
  // mm x DegScaleDenomi / 1000 over the metres per degree. 0 for other types.
  int PaperMmToCoord(const _FPOINT& in, _FPOINT& out) const;
  // A length in paper millimetres as a ground length of the block's units:
  // plane and paper systems mm x the scale denominator / 1000; degree systems
  // those metres over the metres per degree of x (axis set) or y (axis
  // clear). 0 for other types.
  int PaperMmToLength(double mm, double* out, int axis) const;
  int PaperMmToLengthAxis(double mm, double* out, int axis) const;
  // Paper millimetres as ground lengths at the point (the extent's centre
  // without one): degree spans east-west and north-south for degree
  // systems, metres for the others.
  int PaperMmToLengthAt(double mm, double* out_x, double* out_y, const _FPOINT* point = nullptr);
  // A length of the system as paper millimetres along x and y (degree spans
  // measured at the point); 0 for other types and a zero scale.
  int LengthToPaperMm(double length, double* out_x, double* out_y, const _FPOINT* point = nullptr);
  int LengthToPaperMmAxis(double length, double* out, int axis);
  // A point of the block's type as paper millimetres from the sheet's lower
  // left, z copied; 0 for other types and a zero scale.
  int CoordToPaperMm(const _FPOINT& in, _FPOINT& out) const;

  // Coordinates and grid units: (coordinate - grid origin) x grid scale (on
  // paper systems of the sheet millimetres), z (z - offset) / factor.
  int CoordToView(const _FPOINT& in, _FPOINT& out) const;
  int ViewToCoord(const _FPOINT& in, _FPOINT& out) const;
  int ViewToCoordInt(const int32_t* in, _FPOINT& out) const;
  int ViewRectToCoord(const tagRECT& in, QyDRect& out) const;
  // A point as two texts: plane northing then easting, paper x then y (both
  // "%10.3f" or the format, which must hold one conversion of a double),
  // degrees "E"/"W" and "N"/"S" with degree-minute-second texts whose
  // seconds have the decimals after a full stop of the format (else 2).
  int FormatPoint(const _FPOINT& point, std::u16string* first, std::u16string* second,
                  const char16_t* format = nullptr) const;
  int FormatPaperPoint(const _FPOINT& point, std::u16string* text, const char16_t* format = nullptr) const;
  // The inverse of FormatPoint's texts; z is left as it was.
  int ParsePoint(const char16_t* first, const char16_t* second, _FPOINT& out) const;

  // Turns the system into a plane rectangular one, keeping its extent. A
  // plane system moves to zone Z (above 0 and not its own) corner by corner
  // through longitude/latitude; degree corners go into zone Z (below 1: the
  // zone at the extent's centre) with the grid resolution carried over as a
  // power of ten; a paper sheet becomes the plane rectangle of its origin,
  // size and scale, taking zone Z when Z is above 0. Then Recompute. 1, or 0
  // when a corner cannot be converted (the block is then unchanged).
  int ConvertDegreesToPlane(int zone);
  // The other changes of type that keep the extent: plane, UTM and paper
  // systems to degrees (0 for degrees and for a system with no zone, UTM
  // zone or own projection to go through), to a paper sheet of the plane
  // scale, and to UTM zone Z (below 1: the zone of the extent's centre).
  int ConvertPlaneToDegrees();
  int ConvertToPaper();
  int ConvertDegreesToUtm(int zone);
  // The coordinate system of another block (type, datum, plane zone, UTM
  // zone, a projection of its own) for this extent: the corners go through
  // the changes of type above, and between the Tokyo and a JGD datum
  // through the datum shift; a paper sheet keeps no datum shift. 1, or 0
  // when the extent has no place in that system (the block is unchanged).
  int ChangeSystem(const CoordBlock& system);

  // The four extent corners in other systems: longitude/latitude, UTM zone
  // Z (0 for paper sheets) and plane zone Z (0 or less: the zone at the
  // middle of corners 0 and 2). 0 when a corner has no place there.
  int GetCornersLonLat(_FPOINT* out);
  int GetCornersInUtmZone(int zone, _FPOINT* out);
  int GetCornersInPlane(int zone, _FPOINT* out);

  // The extent: the four corners (paper sheets in ground metres), the
  // rotated rectangle, the size in grid units (and as whole units, 0 for
  // less than one or more than 2^31 - 1). 0 for types without an extent.
  int GetCornerPoints(_FPOINT* out) const;
  int GetExtent(QyRotRect* out) const;
  int GetExtentRect(QyDRect* out) const;
  int GetExtentRectInt(tagRECT* out) const;
  int SetExtent(const QyRotRect& rect);
  // Stores the corners and the rotated flag; the caller runs Recompute.
  int SetExtentCorners(const _FPOINT* points);
  // Keeps the part from (ua, va) to (ub, vb), fractions along the edges
  // corner 0 to 3 and corner 0 to 1.
  int CropExtent(double ua, double va, double ub, double vb);
  // Grows the extent over another block's; a plane block of another zone
  // is converted into this one's zone first. 0 for mixed plane and degrees.
  int UnionExtent(const CoordBlock& other);
  // A quarter turn, counter-clockwise when direction is non-zero.
  int RotateQuarter(int direction);
  // The extent of a grid-square code (4, 6, 8 or 9 digits: degrees) or a
  // map-sheet number (plane). An eight-character sheet ending in two digits
  // is a 500 sheet, or the 1250 sheet when sheetLevel asks for 1250.
  int SetFromMapSheetCode(const char16_t* text, int sheetLevel = 0);
  // The point of corners 0..3 at (u, v), u from corner 0 towards corner 3.
  static _FPOINT BilinearPoint(const _FPOINT* corners, double u, double v);

  // Type and datum tests.
  int IsCoordType(int k) const { return block_.Type == k; }
  int IsDegrees() const { return block_.Type == kCoordDegrees; }
  int IsPaper() const { return block_.Type == kCoordPaper; }
  int IsUtm() const;
  int IsJgd() const { return block_.JGD != 0; }
  int IsJgd2011OrLater() const { return block_.JGD > 1; }
  int IsJgd2024() const { return block_.JGD > 2; }
  int IsTokyoDatum() const { return block_.JGD == 0; }
  int GetProjectionKind() const { return block_.Projection; }
  int GetSystemKind() const;
  int GetGeoConversionKind(int request) const;
  double GetScaleDenominator() const;
  int GetCorrectionFactors(double& x, double& y) const;
  int GetRectKei() const { return block_.RectKei; }
  int GetUtmZone() const { return block_.UtmZone; }
  int GetDatumFlag() const { return IsJgd() ? 1 : 0; }

  void SetCoordType(int k);
  // Another datum than the WGS 84 mark's drops the mark.
  void SetDatum(int d) {
    block_.JGD = static_cast<uint8_t>(d);
    if (d != 1 && d != 2) block_.Wgs84 = 0;
  }
  void SetScaleDenominator(double v);

  // Derived values.
  double UnitMetresX() const { return unit_metres_x_; }
  double UnitMetresY() const { return unit_metres_y_; }
  double GridScaleX() const { return grid_scale_x_; }
  double GridScaleY() const { return grid_scale_y_; }
  double GridOriginX() const { return grid_origin_x_; }
  double GridOriginY() const { return grid_origin_y_; }
  double RotSin() const { return rot_sin_; }
  double RotCos() const { return rot_cos_; }
  int RotMode() const { return rot_mode_; }
  int Computed() const { return computed_; }

  // Owned engines.
  UtmConverter* GetUtmConverter();
  bool HasUtmConverter() const { return utm_ != nullptr; }
  void UpdateProjectionConverters(int force);
  bool HasProjectionConverters() const { return to_lonlat_ != nullptr; }

  // System to longitude/latitude.
  int ToLonLat(const _FPOINT& in, _FPOINT& out);
  // ToLonLat, then on a Tokyo-datum system (plane, UTM or degrees) moved to
  // the world datum as FromWorldLonLat takes it: where a GPS position would be.
  int ToWorldLonLat(const _FPOINT& in, _FPOINT& out);
  int ProjectedToLonLat(const _FPOINT& in, _FPOINT& out, double* convergence = nullptr);
  double GetConvergenceAt(const _FPOINT& point);
  int LocalTmToLonLat(const _FPOINT& in, _FPOINT& out);
  static int PlaneZoneToLonLatStatic(int zone, const _FPOINT& in, _FPOINT& out, int datum_flag,
                                     double* convergence = nullptr);
  // Longitude/latitude to a system.
  int FromLonLat(const _FPOINT& in, _FPOINT& out, int& zone);
  // A position in longitude and latitude of the world datum, as a GPS
  // receiver or a photo's EXIF gives it (WGS 84, which the JGD datums follow
  // to within centimetres), to this system: on a Tokyo-datum system (plane,
  // UTM or degrees) it is moved to the Tokyo datum first (the TKY2JGD grid
  // when one is found, else the geocentric shift), then FromLonLat.
  int FromWorldLonLat(const _FPOINT& in, _FPOINT& out, int& zone);
  int LonLatToSystem(const _FPOINT& in, _FPOINT& out);
  static int LonLatToPlaneZone(const _FPOINT& in, int& zone, _FPOINT& out, int datum_flag);
  int LonLatToLocalTm(const _FPOINT& in, _FPOINT& out, double* convergence = nullptr);
  // Between zones of one system.
  int ToPlaneZone(const _FPOINT& in, int zone, _FPOINT& out);
  int ToZonePoint(const _FPOINT& in, _FPOINT& out, int& zone);
  int LonLatToPlaneIfDegrees(const _FPOINT& in, _FPOINT& out);
  int FromPlaneZoneIfDegrees(const _FPOINT& in, _FPOINT& out, int zone);
  int ToUtmZone(const _FPOINT& in, _FPOINT& out, int central_meridian);
  int ToUtmIfDegrees(const _FPOINT& in, _FPOINT& out, const double* longitude = nullptr);
  int FromUtm(const _FPOINT& in, _FPOINT& out, int zone);
  int FromUtmIfDegrees(const _FPOINT& in, _FPOINT& out, const double* longitude = nullptr);
  // Static local transverse Mercator about the UTM zone of longitude L.
  static int LonLatToLocalTmStatic(const _FPOINT& in, _FPOINT& out, double lon, int datum_flag,
                                   double* convergence = nullptr);
  static int LocalTmToLonLatStatic(const _FPOINT& in, _FPOINT& out, double lon, int datum_flag);

  // Between two systems.
  static int ConvertPoints(CoordInfo& source, const _FPOINT* in, CoordInfo& target, _FPOINT* out,
                           int count);
  int TransformPoints(const _FPOINT* in, CoordInfo& target, _FPOINT* out, int count) {
    return ConvertPoints(*this, in, target, out, count);
  }
  int TransformRect(const QyDRect& in, CoordInfo& target, QyDRect& out,
                    _FPOINT* corners = nullptr);
  int TransformRectCorners(const QyDRect& in, CoordInfo& target, QyDRect& out,
                           _FPOINT* corners);
  static int ConvertPointBetween(_FPOINT& point, CoordInfo& target, CoordInfo& source);
  static int ConvertRectBetween(QyRotRect& rect, CoordInfo& target, CoordInfo& source,
                                unsigned flags);

  // The distance between two points (into `out`): degree systems in the
  // UTM zone of their mean longitude, or with flags bit 0 by Vincenty on the
  // ellipsoid of the low four bits; flags 0x10 adds the z difference. Other
  // systems measure in the plane. Answers 1.
  int Distance(const _FPOINT& a, const _FPOINT& b, double* out, int flags);
  int DistancePlain(const _FPOINT& a, const _FPOINT& b, double* out) { return Distance(a, b, out, 0); }
  // Degree systems in the UTM zone of the extent's centre, plane and paper
  // systems in the plane; 0 for other types.
  int DistanceDefault(const _FPOINT& a, const _FPOINT& b, double* out);

  // Length of a polyline in the system: the total (set to 0 first) and,
  // when asked, each segment's length (count - 1 of them). Degree systems
  // measure in the UTM zone of the middle point, or with flags bit 0 by
  // Vincenty on the ellipsoid of the low four bits; flags 0x10 adds the z
  // differences. Fewer than two points answer 0.
  int PolylineLength(const _FPOINT* points, int count, double* total, QyArray<double, const double&>* segments,
                     int flags);
  int PolylineLengthOfArray(const QyArray<_FPOINT, const _FPOINT&>& points, double* total,
                            QyArray<double, const double&>* segments, int flags);

  // Ground metres of a degree span east-west and north-south at the point
  // (the extent's centre without one); other systems give the span itself.
  int DegreeSpanToMetres(double span, double* east_west, double* north_south,
                         const _FPOINT* point = nullptr);
  // The inverse: ground metres as degree spans east-west and north-south at
  // the point, iterated from the span of one arc-second.
  int MetresToDegreeSpan(double metres, double* east_west, double* north_south,
                         const _FPOINT* point = nullptr);
  // Degree spans and lengths at the extent's centre (`eastWest` non-zero:
  // along the parallel or easting, else along the meridian or northing).
  // The ground length of a span in the Japan plane rectangular zone of its
  // first point; other systems give the span.
  int DegreeSpanToLength(double span, double* out, int eastWest);
  // The same in the UTM zone of the centre's longitude; 1 only when both
  // points projected.
  int DegreeSpanToUtmLength(double span, double* out, int eastWest);
  // The degrees (distance of the two longitude/latitude points) that a UTM
  // length spans at the centre; UTM, plane and paper systems give the
  // length, other types answer 0.
  int LengthToDegreeSpan(double length, double* out, int eastWest);
  // The degrees that a length of a plane, UTM or paper system spans at its
  // extent's centre; degree systems give the length, other types answer 0.
  int PlaneLengthToDegreeSpan(double length, double* out, int eastWest);

 private:
  void ReleaseConverters();
  void RebuildCorners(CoordPoint* corners, int mode);
  void RecomputeDegrees();

  CoordBlock block_;
  UtmConverter* utm_ = nullptr;
  PlaneConverter* to_lonlat_ = nullptr;
  PlaneConverter* to_plane_ = nullptr;
  double unit_metres_x_ = 1;
  double unit_metres_y_ = 1;
  double grid_scale_x_ = 1;
  double grid_scale_y_ = 1;
  double grid_origin_x_ = 0;
  double grid_origin_y_ = 0;
  double rot_sin_ = 0;
  double rot_cos_ = 0;
  int rot_mode_ = 0;
  int computed_ = 0;
};
