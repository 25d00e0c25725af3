// The coordinate reference record: its block layout and binary form, the
// values Recompute derives for each type, block comparison and EPSG codes.
#include "crs/coord_info.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/qy_array.h"
#include "foundation/qy_mem_file.h"

namespace {

// Rewinds first, so the whole file comes back wherever the writer left the position. The position
// then stands at the end, so a caller that reads on must seek again.
std::vector<uint8_t> Bytes(CFile& file) {
  std::vector<uint8_t> bytes(file.GetLength());
  file.Seek(0, CFile::begin);
  file.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  return bytes;
}

// Copies the bytes instead of casting the pointer, because some fields lie off an 8-byte boundary:
// the point at block offset 140 starts at byte 236 of the file. The offset is not checked, so
// assert the size first.
double ReadDouble(const std::vector<uint8_t>& b, size_t offset) {
  double v;
  std::memcpy(&v, b.data() + offset, 8);
  return v;
}

int32_t ReadInt(const std::vector<uint8_t>& b, size_t offset) {
  int32_t v;
  std::memcpy(&v, b.data() + offset, 4);
  return v;
}

// Pins the absolute position of the fields, since a round trip alone would still pass if reader
// and writer moved a field together. Block offsets count from byte 96, where the header ends.
TEST(CoordInfoBlock, DefaultBlockAtItsOffsets) {
  CoordInfo ci;
  QyMemFile file;
  ASSERT_EQ(ci.WriteBlock(&file), 1);
  std::vector<uint8_t> b = Bytes(file);
  ASSERT_EQ(b.size(), 96u + 692u);
  EXPECT_EQ(ReadInt(b, 0), 96);
  EXPECT_EQ(ReadInt(b, 16), 692);
  // Apart from the two sizes at 0 and 16, the header is written as zeros.
  for (size_t i = 4; i < 96; ++i)
    if (i < 16 || i >= 20) {
      EXPECT_EQ(b[i], 0) << i;
    }
  const size_t o = 96;
  EXPECT_EQ(b[o + 0], 3);  // paper
  EXPECT_EQ(b[o + 1], 0);  // Tokyo datum
  // Corners are 24 bytes apart because a point holds three doubles, x, y and z. Corner 2 therefore
  // starts at 8 + 48 = 56 in the block, byte 152 of the file.
  EXPECT_EQ(ReadDouble(b, o + 8 + 24 * 2), 2000);     // corner 2 x
  EXPECT_EQ(ReadDouble(b, o + 8 + 24 * 2 + 8), 1500);
  EXPECT_EQ(ReadDouble(b, o + 104), 1000);
  EXPECT_EQ(ReadInt(b, o + 120), 9);
  EXPECT_EQ(ReadDouble(b, o + 128), 2500);
  EXPECT_EQ(ReadDouble(b, o + 140 + 8), 35.333333333333336);
  EXPECT_EQ(ReadDouble(b, o + 236), 80000);
  EXPECT_EQ(ReadDouble(b, o + 260), 0.08333333333333333);
  EXPECT_EQ(ReadDouble(b, o + 284), 25000);
  EXPECT_EQ(ReadDouble(b, o + 292), 139.0625);
  EXPECT_EQ(ReadDouble(b, o + 300), 35.375);
  EXPECT_EQ(ReadDouble(b, o + 356), 800);
  EXPECT_EQ(ReadDouble(b, o + 388), 2500);
  EXPECT_EQ(ReadDouble(b, o + 428), 0.001);
  EXPECT_EQ(ReadInt(b, o + 480), 1);
  EXPECT_EQ(ReadDouble(b, o + 484), 0.9999);
  for (size_t i = 492; i < 692; ++i) EXPECT_EQ(b[o + i], 0);
}

TEST(CoordInfoBlock, BinaryRoundTripIsByteForByte) {
  // Every byte set, the unused tail and padding included: the block is
  // read and written back unchanged.
  std::vector<uint8_t> image(96 + 692);
  // The factor 37 is odd, so any 256 consecutive bytes all differ (11, 48, 85, ...) and a shifted
  // or swapped byte shows. The doubles this makes are meaningless, so reading and writing must not
  // normalise or recompute anything.
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 37 + 11);
  // Both sizes go in over the pattern, because ReadBlock refuses an image whose sizes are not 96
  // and 692.
  int32_t h = 96, s = 692;
  std::memcpy(image.data(), &h, 4);
  std::memcpy(image.data() + 16, &s, 4);
  QyMemFile in;
  in.Write(image.data(), static_cast<unsigned>(image.size()));
  in.Seek(0, CFile::begin);
  CoordInfo ci;
  ASSERT_EQ(ci.ReadBlock(&in), 1);
  QyMemFile out;
  ci.WriteBlock(&out);
  std::vector<uint8_t> written = Bytes(out);
  ASSERT_EQ(written.size(), image.size());
  // The block is compared whole, but of the header just its own size. The other header bytes are
  // not expected to survive.
  EXPECT_EQ(0, std::memcmp(written.data() + 96, image.data() + 96, 692));
  EXPECT_EQ(0, std::memcmp(written.data(), image.data(), 4));
}

TEST(CoordInfoBlock, ReadBlockRefusesForeignOrShortData) {
  // Cuts the image to length after both sizes are written, so a short image can still announce the
  // right sizes.
  auto make = [](int32_t header, int32_t block, size_t length) {
    std::vector<uint8_t> image(96 + 692, 0);
    std::memcpy(image.data(), &header, 4);
    std::memcpy(image.data() + 16, &block, 4);
    image.resize(length);
    return image;
  };
  // Each case breaks one condition: a header cut at 50 bytes, a wrong header size, a wrong block
  // size, and a block with 700 - 96 = 604 of its 692 bytes.
  struct Case { int32_t header, block; size_t length; } cases[] = {
      {96, 692, 50}, {95, 692, 788}, {96, 420, 788}, {96, 692, 700}};
  for (const auto& c : cases) {
    std::vector<uint8_t> image = make(c.header, c.block, c.length);
    QyMemFile f;
    f.Write(image.data(), static_cast<unsigned>(image.size()));
    f.Seek(0, CFile::begin);
    CoordInfo ci;
    EXPECT_EQ(ci.ReadBlock(&f), 0) << c.header << " " << c.block << " " << c.length;
    // A refused read leaves the type of the default paper block in place.
    EXPECT_EQ(ci.GetBlock().Type, 3);
  }
}

// Sets just the opposite corners 0 and 2. Corners 1 and 3 keep their builtin values until SetBlock
// rebuilds them, and the UTM zone is left to the caller.
CoordBlock PlaneBlock(int datum, int zone, double x0, double y0, double x2, double y2) {
  CoordBlock b;
  GetBuiltinCoordBlock(&b);
  b.Type = kCoordPlane;
  b.JGD = static_cast<uint8_t>(datum);
  b.RectKei = zone;
  b.RectQP[0] = _FPOINT(x0, y0);
  b.RectQP[2] = _FPOINT(x2, y2);
  return b;
}

TEST(CoordInfoRecompute, UtmInputBecomesPlaneWithZoneCentre) {
  CoordBlock b = PlaneBlock(1, 9, 380000, 3900000, 400000, 3920000);
  b.Type = kCoordUtmInput;
  b.UtmZone = 54;
  CoordInfo ci;
  EXPECT_EQ(ci.GetSystemKind(), 3);
  // Block() gives raw access and derives nothing, so the input type stays as it is; SetBlock is
  // what normalises it.
  ci.Block() = b;
  EXPECT_EQ(ci.GetSystemKind(), 0);  // not yet normalised
  ci.SetBlock(b);
  EXPECT_EQ(ci.GetBlock().Type, kCoordPlane);
  EXPECT_EQ(ci.GetRectKei(), 0);
  EXPECT_EQ(ci.GetUtmZone(), 54);
  // The central meridian of a UTM zone is 6 * zone - 183, here 6 * 54 - 183 = 141. The plane zone
  // 9 from the input has been cleared, as a block is either in a plane zone or in a UTM zone.
  EXPECT_EQ(double(ci.GetBlock().Centre.x), 141);
  EXPECT_TRUE(ci.IsUtm());
  EXPECT_EQ(ci.GetSystemKind(), 4);
  // Rebuilt corners 1 and 3.
  EXPECT_EQ(double(ci.GetBlock().RectQP[1].x), 380000);
  EXPECT_EQ(double(ci.GetBlock().RectQP[1].y), 3920000);
  EXPECT_EQ(double(ci.GetBlock().RectQP[3].x), 400000);
  EXPECT_EQ(double(ci.GetBlock().RectQP[3].y), 3900000);
}

// Southern UTM northings carry 10,000,000 m. A top of exactly 9,500,000 has it taken off and gives
// -500,000; 0.1 m less and the value stays as it is.
TEST(CoordInfoRecompute, SouthernFalseNorthingIsRemoved) {
  struct Case { double top; double want_top; } cases[] = {{9500000, -500000},
                                                          {9499999.9, 9499999.9}};
  for (const auto& c : cases) {
    CoordBlock b = PlaneBlock(1, 0, 300000, 9000000, 310000, c.top);
    b.UtmZone = 55;
    CoordInfo ci;
    ci.SetBlock(b);
    EXPECT_DOUBLE_EQ(ci.GetBlock().RectQP[2].y, c.want_top);
  }
}

// The tolerance is the longer side times 1e-10, under a ceiling: 2000 gives 2e-7, while 1,000,000
// gives 1e-6 and not 1e-4. In degrees the ceiling is 1e-9. A single point has no extent and gives
// 0.
TEST(CoordInfoRecompute, TolerancesOfExtents) {
  _FPOINT plane[2] = {_FPOINT(0, 0), _FPOINT(2000, 1500)};
  EXPECT_DOUBLE_EQ(ExtentTolerance(plane, 2), 2e-7);
  _FPOINT wide[2] = {_FPOINT(0, 0), _FPOINT(1000000, 5)};
  EXPECT_DOUBLE_EQ(ExtentTolerance(wide, 2), 1e-6);
  EXPECT_EQ(ExtentTolerance(plane, 1), 0);

  CoordInfo ci;
  CoordBlock b = ci.GetBlock();
  b.Type = kCoordDegrees;
  ci.SetBlock(b);
  EXPECT_DOUBLE_EQ(ci.GetBlock().Tolerance, 1.25e-11);
  b.DegQP[2] = _FPOINT(159, 55);
  ci.SetBlock(b);
  EXPECT_DOUBLE_EQ(ci.GetBlock().Tolerance, 1e-9);

  b = PlaneBlock(1, 9, 0, 0, 2000, 1500);
  b.CoordZFactor = 0;
  b.Tolerance = -1;
  // A fixed tolerance is kept but must be positive, so -1 is raised to 1e-15. Once the flag is
  // cleared, the same -1 is replaced by the value derived from the extent.
  b.ToleranceFixed = 1;
  ci.SetBlock(b);
  EXPECT_EQ(double(ci.GetBlock().CoordZFactor), 1);
  EXPECT_EQ(double(ci.GetBlock().Tolerance), 1e-15);
  b.ToleranceFixed = 0;
  ci.SetBlock(b);
  EXPECT_DOUBLE_EQ(ci.GetBlock().Tolerance, 2e-7);
}

TEST(CoordInfoRecompute, DegreeSystemDerivesResolutionsAndGroundLengths) {
  CoordInfo ci;
  CoordBlock b = ci.GetBlock();
  b.Type = kCoordDegrees;
  b.JGD = 2;
  ci.SetBlock(b);
  const CoordBlock& r = ci.GetBlock();
  EXPECT_EQ(double(r.DegResolutionX), 80000);
  EXPECT_EQ(double(r.DegResolutionY), 120000);
  EXPECT_EQ(ci.GridScaleX(), 80000);
  EXPECT_EQ(ci.GridOriginY(), 35.333333333333336);
  EXPECT_EQ(double(r.Centre.x), 139.0625);
  // One degree at 35.375 N is about 90.9 km east-west and 110.9 km
  // north-south on the ground (UTM scale about 1).
  EXPECT_NEAR(ci.UnitMetresX(), 90900, 300);
  EXPECT_NEAR(ci.UnitMetresY(), 110900, 300);
  // The block's metres per degree and the unit lengths are separate figures for the same ground,
  // so they need to agree only roughly.
  EXPECT_NEAR(r.MetresPerDegreeX, ci.UnitMetresX(), 300);
  EXPECT_NEAR(r.MetresPerDegreeY, ci.UnitMetresY(), 300);
  EXPECT_GT(double(r.Corner0Utm.x), 300000);
  EXPECT_NEAR(r.Corner0Utm.y, 3910000, 10000);
  double x = 0, y = 0;
  EXPECT_EQ(ci.GetCorrectionFactors(x, y), 1);
  EXPECT_EQ(x, ci.UnitMetresX());
}

// The angle comes from the edge between corners 0 and 3: (86.6025, 50) is 30 degrees. Corner 1 is
// rounded to 86.6, too coarse for the 1e-12 limit, so an angle taken from it would fail.
TEST(CoordInfoRecompute, RotatedCornerModeDerivesTheAngle) {
  CoordBlock b = PlaneBlock(1, 9, 0, 0, 100, 100);
  b.RectRotMode = 1;
  b.RectQP[1] = _FPOINT(-50, 86.6);
  b.RectQP[3] = _FPOINT(86.60254037844386, 50);
  CoordInfo ci;
  ci.SetBlock(b);
  EXPECT_NEAR(ci.RotSin(), 0.5, 1e-12);
  EXPECT_NEAR(ci.RotCos(), std::sqrt(3) / 2, 1e-12);
  // In this mode the corners carry the rotation, so corner 1 is not rebuilt from corners 0 and 2.
  EXPECT_EQ(double(ci.GetBlock().RectQP[1].x), -50);
}

TEST(CoordInfoTests, TypeAndDatumTable) {
  // The datum answers are cumulative: 2 counts as JGD and JGD2011, 3 as JGD2024 too. Degree and
  // paper types decide the system kind even when a zone is set.
  struct Case {
    int type, datum, zone, utm, projection;
    int system_kind, geo0, geo1, geo2, jgd, jgd2011, jgd2024, tokyo;
  } cases[] = {
      {1, 0, 9, 0, 0, 1, 1, 1, 0, 0, 0, 0, 1},  {1, 1, 0, 54, 0, 4, 1, 0, 0, 1, 0, 0, 0},
      {1, 2, 0, 0, 2, 1, 1, 2, 2, 1, 1, 0, 0},  {1, 3, 0, 0, 0, 0, 1, 0, 0, 1, 1, 1, 0},
      {2, 2, 9, 0, 1, 2, 0, 0, 0, 1, 1, 0, 0},  {3, 1, 9, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    CoordBlock b = PlaneBlock(c.datum, c.zone, 0, 0, 1000, 1000);
    b.Type = static_cast<uint8_t>(c.type);
    b.UtmZone = c.utm;
    b.Projection = c.projection;
    b.OrgPos = _FPOINT(140, 36);
    CoordInfo ci;
    ci.SetBlock(b);
    EXPECT_EQ(ci.GetSystemKind(), c.system_kind) << c.type << "/" << c.zone;
    EXPECT_EQ(ci.GetGeoConversionKind(0), c.geo0);
    EXPECT_EQ(ci.GetGeoConversionKind(1), c.geo1);
    EXPECT_EQ(ci.GetGeoConversionKind(2), c.geo2);
    EXPECT_EQ(ci.IsJgd(), c.jgd);
    EXPECT_EQ(ci.IsJgd2011OrLater(), c.jgd2011);
    EXPECT_EQ(ci.IsJgd2024(), c.jgd2024);
    EXPECT_EQ(ci.IsTokyoDatum(), c.tokyo);
    EXPECT_EQ(ci.HasProjectionConverters(), c.projection == 2 && c.type == 1);
  }
}

TEST(CoordInfoTests, ScaleDenominatorFollowsTheType) {
  CoordInfo ci;
  EXPECT_EQ(ci.GetScaleDenominator(), 2500);
  // Writes the denominator of the current type alone; the degree system further down still has its
  // own 25000.
  ci.SetScaleDenominator(5000);
  EXPECT_EQ(double(ci.GetBlock().PaperScaleDenomi), 5000);
  ci.SetCoordType(kCoordDegrees);
  EXPECT_EQ(ci.GetScaleDenominator(), 25000);
  // A type without a scale answers 1.0, which a caller can divide by.
  ci.SetCoordType(7);
  EXPECT_EQ(ci.GetScaleDenominator(), 1.0);
}

// The last argument adds checks: 1 brings in the datum and 2 the Z factor. With 0, blocks that
// differ just in these are equal.
TEST(CoordInfoCompare, BlocksEqualRules) {
  CoordInfo a, b;
  a.SetBlock(PlaneBlock(1, 9, 0, 0, 2000, 1500));
  CoordBlock other = PlaneBlock(2, 9, 0, 0, 2000, 1500);
  b.SetBlock(other);
  EXPECT_EQ(CoordBlocksEqual(a.GetBlock(), b.GetBlock(), 0), 1);
  EXPECT_EQ(CoordBlocksEqual(a.GetBlock(), b.GetBlock(), 1), 0);
  // Only corner 1 differs in an axis-aligned extent: equal.
  CoordBlock c = a.GetBlock();
  c.RectQP[1].x = 12345;
  EXPECT_EQ(a.IsSameBlock(c, 3), 1);
  c = a.GetBlock();
  // Comparisons with NaN are false, so a test of the form "difference above tolerance" would take
  // this corner for equal.
  c.RectQP[2].y = NAN;
  EXPECT_EQ(a.IsSameBlock(c, 0), 0);
  c = a.GetBlock();
  c.CoordZFactor = 2;
  EXPECT_EQ(a.IsSameBlock(c, 0), 1);
  EXPECT_EQ(a.IsSameBlock(c, 2), 0);
  c = a.GetBlock();
  c.Projection = 1;  // 1 counts as 0 on a plane system
  EXPECT_EQ(a.IsSameBlock(c, 0), 1);
  c = a.GetBlock();
  c.Type = kCoordDegrees;
  EXPECT_EQ(a.IsSameBlock(c, 0), 0);
}

TEST(CoordInfoCodes, EpsgCodesOfBlocks) {
  // Codes are a base plus the zone: 2442 + 9 = 2451, 32600 + 54 = 32654. A southern extent takes
  // 32700 instead; the row from -100 to 900 shows that a negative lower edge is enough.
  struct Case { int type, datum, zone, utm; double y0; int epsg, ellipsoid, answer; } cases[] = {
      {1, 1, 9, 0, 0, 2451, 7019, 1},        {1, 0, 9, 0, 0, 30169, 7043, 1},
      {1, 1, 0, 54, 3900000, 32654, 7019, 1}, {1, 1, 0, 54, -100, 32754, 7019, 1},
      {1, 0, 0, 53, 10, 32253, 7043, 1},     {2, 1, 9, 0, 0, 4612, 7019, 1},
      {2, 0, 9, 0, 0, 4301, 7043, 1},        {3, 1, 9, 0, 0, 0, 0, 0},
      {1, 2, 9, 0, 0, 30169, 7043, 1},
  };
  for (const auto& c : cases) {
    CoordBlock b = PlaneBlock(c.datum, c.zone, 0, c.y0, 1000, c.y0 + 1000);
    b.Type = static_cast<uint8_t>(c.type);
    b.UtmZone = c.utm;
    // Starting at -1 shows that both outputs are set to 0 when a block has no code, not left
    // alone.
    int epsg = -1, ellipsoid = -1;
    EXPECT_EQ(CoordBlockEpsgCode(b, &epsg, &ellipsoid), c.answer);
    EXPECT_EQ(epsg, c.epsg);
    EXPECT_EQ(ellipsoid, c.ellipsoid);
  }
}

TEST(CoordInfoCopy, AssignCopiesBlockAndConverterOwnership) {
  CoordInfo utm;
  CoordBlock b = PlaneBlock(1, 0, 380000, 3900000, 400000, 3920000);
  b.UtmZone = 54;
  utm.SetBlock(b);
  ASSERT_TRUE(utm.HasUtmConverter());
  CoordInfo target;
  target.Assign(utm);
  EXPECT_TRUE(target.HasUtmConverter());
  EXPECT_EQ(std::memcmp(&target.GetBlock(), &utm.GetBlock(), 692), 0);
  CoordInfo paper;
  ASSERT_FALSE(paper.HasUtmConverter());
  // Assigning from a system without a converter must also drop the one the target already holds.
  target.Assign(paper);
  EXPECT_FALSE(target.HasUtmConverter());
  CoordInfo copy(utm);
  EXPECT_TRUE(copy.IsUtm());
  CoordBlock zero;
  GetDefaultCoordBlock(&zero);
  EXPECT_EQ(zero.Type, 0);
  EXPECT_EQ(double(zero.MO), 0);
}

}  // namespace

TEST(CoordInfoCompare, PointsAtTheToleranceAndTheBoundingRect) {
  CoordInfo ci;
  CoordBlock b = PlaneBlock(1, 9, 100, 200, 2000, 1500);
  b.Tolerance = 0.25;  // exact in binary, so the edges are exact
  // Without this flag SetBlock would replace 0.25 with the derived 1900 * 1e-10.
  b.ToleranceFixed = 1;
  ci.SetBlock(b);
  ASSERT_EQ(ci.GetTolerance(), 0.25);
  const _FPOINT a(10, 10, 5);
  // Each axis is compared by itself and the edge counts as inside for x and y: offsets of 0.25 on
  // both pass, though the distance is about 0.35.
  struct Case {
    _FPOINT other;
    int same, same3d;
  } cases[] = {
      {_FPOINT(10.25, 9.75, 5), 1, 1},
      {_FPOINT(10.5, 10, 5), 0, 0},
      {_FPOINT(10, 10, 5.25), 1, 0},  // z must lie strictly within
      {_FPOINT(10, 10, 5.125), 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ci.IsSamePoint(a, c.other), c.same) << c.other.x << " " << c.other.z;
    EXPECT_EQ(ci.IsSamePoint3D(a, c.other), c.same3d) << c.other.x << " " << c.other.z;
  }
  QyDRect r;
  ASSERT_EQ(ci.GetBoundingRect(&r), 1);
  EXPECT_EQ(r.x1, 100);
  EXPECT_EQ(r.y1, 200);
  EXPECT_EQ(r.x2, 2000);
  EXPECT_EQ(r.y2, 1500);
}

// Polyline lengths: the plain and 3-D forms of plane systems and the
// degenerate lists.
TEST(CoordInfoPolylineLength, PlaneSegmentsThreeDimensionsAndShortLists) {
  CoordInfo plane;
  plane.SetCoordType(kCoordPlane);
  // Steps of 3, 4 and 12 give 5 in the plane and 13 in space. The repeated last point must still
  // yield a segment, of length 0, so there is always one segment fewer than points.
  const _FPOINT points[] = {{0, 0, 0}, {3, 4, 12}, {3, 4, 12}};
  double total = -1;
  QyArray<double, const double&> segments;
  ASSERT_EQ(1, plane.PolylineLength(points, 3, &total, &segments, 0));
  EXPECT_DOUBLE_EQ(5, total);
  ASSERT_EQ(2, segments.GetSize());
  EXPECT_DOUBLE_EQ(0, segments[1]);
  // Flag 0x10 brings z into the length.
  ASSERT_EQ(1, plane.PolylineLength(points, 2, &total, nullptr, 0x10));
  EXPECT_DOUBLE_EQ(13, total);
  // A single point has no length: the answer is 0 and the total is reset, not left at the 13 from
  // before.
  EXPECT_EQ(0, plane.PolylineLength(points, 1, &total, &segments, 0));
  EXPECT_EQ(0, total);
  QyArray<_FPOINT, const _FPOINT&> list;
  list.Add(points[0]);
  list.Add(points[1]);
  ASSERT_EQ(1, plane.PolylineLengthOfArray(list, &total, nullptr, 0));
  EXPECT_DOUBLE_EQ(5, total);
}

TEST(CoordInfoPaper, PaperMillimetresBecomeGroundLengths) {
  struct Case {
    int type;
    double denominator;
    double metresPerDegreeX, metresPerDegreeY;
    int axis;
    int answer;
    double expected;
  };
  const Case cases[] = {
      {kCoordPlane, 2500, 0, 0, 1, 1, 2.5},          // 1 mm at 1:2500 is 2.5 m
      {kCoordPaper, 1000, 0, 0, 0, 1, 1.0},
      {kCoordDegrees, 25000, 91000, 111000, 1, 1, 25.0 / 91000},
      {kCoordDegrees, 25000, 91000, 111000, 0, 1, 25.0 / 111000},
      {kCoordDegrees, 25000, 0, 0, 1, 0, -1},        // no degree resolution
      {7, 1000, 0, 0, 1, 0, -1},                     // no ground for this type
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    CoordInfo ci;
    // Writes through Block() so that nothing is recomputed and the metres per degree stay as the
    // table gives them.
    CoordBlock& b = ci.Block();
    b.Type = c.type;
    // All three denominators get the same value, so a row need not know which one its type reads.
    b.RectScaleDenomi = b.PaperScaleDenomi = b.DegScaleDenomi = c.denominator;
    b.MetresPerDegreeX = c.metresPerDegreeX;
    b.MetresPerDegreeY = c.metresPerDegreeY;
    // The -1 must survive a refused conversion. For degrees, 1 mm at 1:25000 is 25 m, divided by
    // 91000 along x (axis 1) or 111000 along y (axis 0).
    double length = -1;
    EXPECT_EQ(c.answer, ci.PaperMmToLength(1.0, &length, c.axis));
    EXPECT_DOUBLE_EQ(c.expected, length);
  }
}
