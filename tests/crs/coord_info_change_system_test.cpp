// Another coordinate system for the same extent: plane zones, UTM, degrees,
// paper sheets and the Tokyo datum, with corners checked against cs2cs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "crs/coord_info.h"
#include "cs2cs_runner.h"

namespace {

CoordBlock ZoneExtentBlock(int zone, int datum, double x0, double y0, double x2, double y2) {
  CoordBlock b;
  GetBuiltinCoordBlock(&b);
  b.Type = kCoordPlane;
  b.JGD = static_cast<uint8_t>(datum);
  b.RectKei = zone;
  b.UtmZone = 0;
  b.Rotated = 0;
  b.RectRotMode = 0;
  b.RectQP[0] = _FPOINT(x0, y0);
  b.RectQP[1] = _FPOINT(x0, y2);
  b.RectQP[2] = _FPOINT(x2, y2);
  b.RectQP[3] = _FPOINT(x2, y0);
  b.RectResolution = b.RectResolutionY = 1;
  b.RectScaleDenomi = 2500;
  return b;
}

CoordInfo InfoOf(const CoordBlock& block) {
  CoordInfo ci;
  ci.SetBlock(block);
  ci.Recompute();
  return ci;
}

// The system only: a block of the type, zone and datum with an extent of its own.
CoordBlock TargetSystem(int type, int zone, int utmZone, int datum) {
  CoordBlock b = ZoneExtentBlock(zone, datum, 0, 0, 10, 10);
  b.Type = static_cast<uint8_t>(type);
  b.UtmZone = utmZone;
  return b;
}

TEST(ChangeSystem, TheExtentGoesIntoTheOtherSystemAsCs2csPutsIt) {
  // Zone 9 plane corners (x easting, y northing) near Tokyo.
  const std::vector<CoordPair> northingFirst = {{-36000, -8000}, {-34500, -8000}, {-34500, -6000}, {-36000, -6000}};
  struct Case {
    const char* name;
    int datum;  // of the source: 0 Tokyo, 1 JGD2000
    CoordBlock system;
    const char *from, *to;
    bool latitudeFirst;  // the target's axis order in cs2cs: latitude or northing first
    double tolerance;
  } cases[] = {
      {"degrees", 1, TargetSystem(kCoordDegrees, 9, 0, 1), "EPSG:2451", "EPSG:4612", true, 1e-8},
      {"zone 8", 1, TargetSystem(kCoordPlane, 8, 0, 1), "EPSG:2451", "EPSG:2450", true, 1e-3},
      {"UTM 54", 1, TargetSystem(kCoordPlane, 0, 54, 1), "EPSG:2451", "EPSG:3100", false, 1e-3},
      // The datum shift: the program's grid or formula against PROJ's
      // Helmert shift, some metres apart at most.
      {"Tokyo to JGD2000 degrees", 0, TargetSystem(kCoordDegrees, 9, 0, 1), "EPSG:30169", "EPSG:4612", true, 1e-4},
  };
  if (!Cs2csAvailable()) GTEST_SKIP() << "cs2cs is not installed";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CoordInfo info = InfoOf(ZoneExtentBlock(9, c.datum, -8000, -36000, -6000, -34500));
    ASSERT_EQ(info.ChangeSystem(c.system), 1);
    EXPECT_EQ(info.GetBlock().Type, c.system.Type);
    EXPECT_EQ(info.GetBlock().JGD, c.system.JGD);
    if (c.system.Type == kCoordPlane) {
      EXPECT_EQ(info.GetBlock().RectKei, c.system.RectKei);
      EXPECT_EQ(info.GetBlock().UtmZone, c.system.UtmZone);
    }
    const auto expected = RunCs2cs(c.from, c.to, northingFirst);
    ASSERT_EQ(expected.size(), 4u);
    _FPOINT corners[4];
    ASSERT_EQ(info.GetCornerPoints(corners), 1);
    for (int i = 0; i < 4; ++i) {
      const double x = c.latitudeFirst ? expected[i].second : expected[i].first;
      const double y = c.latitudeFirst ? expected[i].first : expected[i].second;
      EXPECT_NEAR(corners[i].x, x, c.tolerance) << i;
      EXPECT_NEAR(corners[i].y, y, c.tolerance) << i;
    }
  }
}

// A UTM extent asked into a plane zone goes there through its degrees.
TEST(ConvertDegreesToPlane, AUtmExtentGoesIntoTheZoneAsCs2csPutsIt) {
  if (!Cs2csAvailable()) GTEST_SKIP() << "cs2cs is not installed";
  CoordBlock utm = ZoneExtentBlock(0, 1, 380000, 3940000, 382000, 3941500);
  utm.UtmZone = 54;
  CoordInfo info = InfoOf(utm);
  ASSERT_TRUE(info.IsUtm());
  const std::vector<CoordPair> eastingFirst = {{380000, 3940000}, {380000, 3941500}, {382000, 3941500}, {382000, 3940000}};
  ASSERT_EQ(info.ConvertDegreesToPlane(9), 1);
  EXPECT_EQ(info.GetBlock().Type, kCoordPlane);
  EXPECT_EQ(info.GetBlock().RectKei, 9);
  EXPECT_FALSE(info.IsUtm());
  const auto expected = RunCs2cs("EPSG:3100", "EPSG:2451", eastingFirst);  // zone 9 answers northing first
  ASSERT_EQ(expected.size(), 4u);
  _FPOINT corners[4];
  ASSERT_EQ(info.GetCornerPoints(corners), 1);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(corners[i].x, expected[i].second, 1e-3) << i;
    EXPECT_NEAR(corners[i].y, expected[i].first, 1e-3) << i;
  }
  // A plane without a zone, UTM or projection of its own has no degrees to go through.
  CoordBlock bare = ZoneExtentBlock(0, 1, 0, 0, 10, 10);
  CoordInfo none = InfoOf(bare);
  EXPECT_EQ(none.ConvertDegreesToPlane(9), 0);
  EXPECT_EQ(none.GetBlock().RectKei, 0);
}

TEST(ChangeSystem, PaperSheetsAndPlanesTurnIntoEachOther) {
  CoordInfo sheet = InfoOf(ZoneExtentBlock(9, 1, -8000, -36000, -6000, -34500));
  ASSERT_EQ(sheet.ChangeSystem(TargetSystem(kCoordPaper, 0, 0, 1)), 1);
  ASSERT_TRUE(sheet.IsPaper());
  EXPECT_DOUBLE_EQ(double(sheet.GetBlock().PaperWidth), 800);  // 2000 m at 1:2500
  EXPECT_DOUBLE_EQ(double(sheet.GetBlock().PaperHeight), 600);
  ASSERT_EQ(sheet.ChangeSystem(TargetSystem(kCoordPlane, 9, 0, 1)), 1);
  ASSERT_TRUE(sheet.IsCoordType(kCoordPlane));
  _FPOINT corners[4];
  ASSERT_EQ(sheet.GetCornerPoints(corners), 1);
  EXPECT_DOUBLE_EQ(corners[0].x, -8000);
  EXPECT_DOUBLE_EQ(corners[0].y, -36000);
  EXPECT_DOUBLE_EQ(corners[2].x, -6000);
  EXPECT_DOUBLE_EQ(corners[2].y, -34500);
  // The same system keeps the extent as it is.
  const CoordBlock before = sheet.GetBlock();
  ASSERT_EQ(sheet.ChangeSystem(TargetSystem(kCoordPlane, 9, 0, 1)), 1);
  EXPECT_EQ(std::memcmp(&before.RectQP, &sheet.GetBlock().RectQP, sizeof before.RectQP), 0);
}

TEST(ChangeSystem, AnExtentWithoutAPlaceThereStaysAsItWas) {
  struct Case {
    const char* name;
    CoordBlock source, system;
  } cases[] = {
      {"a plane without a zone to degrees", ZoneExtentBlock(0, 1, 0, 0, 100, 100), TargetSystem(kCoordDegrees, 0, 0, 1)},
      {"to a type without an extent", ZoneExtentBlock(9, 1, 0, 0, 100, 100), TargetSystem(0, 9, 0, 1)},
      {"to a projection of its own", ZoneExtentBlock(9, 1, 0, 0, 100, 100),
       [] {
         CoordBlock own = TargetSystem(kCoordPlane, 0, 0, 1);
         own.Projection = 2;
         return own;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CoordInfo info = InfoOf(c.source);
    const CoordBlock before = info.GetBlock();
    EXPECT_EQ(info.ChangeSystem(c.system), 0);
    EXPECT_EQ(std::memcmp(&before, &info.GetBlock(), sizeof before), 0);
  }
}

}  // namespace
