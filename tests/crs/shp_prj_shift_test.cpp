// The datum shift of a .prj's TOWGS84 values on its own transverse Mercator
// points, checked against cs2cs; the key-word readers of the texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crs/coord_info.h"
#include "crs/shp_prj.h"
#include "cs2cs_runner.h"

namespace {

std::u16string BesselWkt(const std::u16string& towgs84) {
  return u"PROJCS[\"Local Tokyo\",GEOGCS[\"Tokyo\",DATUM[\"Tokyo\",SPHEROID[\"Bessel 1841\",6377397.155,"
         u"299.1528128]," + towgs84 +
         u"],PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]],PROJECTION[\"Transverse_Mercator\"],"
         u"PARAMETER[\"latitude_of_origin\",36],PARAMETER[\"central_meridian\",139.8333333333333],"
         u"PARAMETER[\"scale_factor\",0.9999],PARAMETER[\"false_easting\",50000],"
         u"PARAMETER[\"false_northing\",0],UNIT[\"metre\",1]]";
}

const char* kTmerc =
    "+proj=tmerc +lat_0=36 +lon_0=139.8333333333333 +k=0.9999 +x_0=50000 +y_0=0 +ellps=bessel +towgs84=";

TEST(ShpPrjShift, TowgsValuesMoveOwnProjectionPointsOntoGrs80) {
  const struct {
    const char16_t* wkt;
    const char* proj;
  } cases[] = {
      {u"TOWGS84[-146.414,507.337,680.507]", "-146.414,507.337,680.507"},
      {u"TOWGS84[-146.336, 506.832, 680.254, -1.9, 2.3, -3.1, 2.5]", "-146.336,506.832,680.254,-1.9,2.3,-3.1,2.5"},
  };
  const std::vector<CoordPair> points = {{62000, -30000}, {38000, 41000}};
  for (const auto& c : cases) {
    ShpPrj prj;
    CoordInfo ci;
    ASSERT_GE(prj.ParseWkt(BesselWkt(c.wkt), &ci), 1) << c.proj;
    ASSERT_EQ(prj.GetConverterKind(), 2);
    if (!Cs2csAvailable()) GTEST_SKIP() << "cs2cs is not installed";
    const auto expected = RunCs2cs(std::string(kTmerc) + c.proj, "+proj=longlat +ellps=GRS80 +towgs84=0,0,0", points);
    ASSERT_EQ(expected.size(), points.size());
    for (size_t i = 0; i < points.size(); ++i) {
      _FPOINT p;
      ASSERT_EQ(prj.ToLonLat(points[i].first, points[i].second, &p, 1), 1);
      EXPECT_NEAR(p.x, expected[i].first, 1e-8) << c.proj << " point " << i;  // about a millimetre
      EXPECT_NEAR(p.y, expected[i].second, 1e-8) << c.proj << " point " << i;
    }
  }
}

TEST(ShpPrjShift, WithoutTheFlagOrWithAnIncompleteSetNoShiftIsMade) {
  ShpPrj plain;
  CoordInfo ci;
  ASSERT_GE(plain.ParseWkt(BesselWkt(u"TOWGS84[-146.414,507.337,680.507]"), &ci), 1);
  _FPOINT unshifted, shifted;
  ASSERT_EQ(plain.ToLonLat(62000, -30000, &unshifted, 0), 1);
  ASSERT_EQ(plain.ToLonLat(62000, -30000, &shifted, 1), 1);
  EXPECT_GT(std::abs(shifted.y - unshifted.y), 1e-3);  // hundreds of metres
  // Five values fill the list but give no shift: the point changes only by
  // the change of ellipsoid, the same as a zero three-value shift.
  ShpPrj five, zero;
  ASSERT_GE(five.ParseWkt(BesselWkt(u"TOWGS84[-146.414,507.337,680.507,1,2]"), &ci), 1);
  ASSERT_GE(zero.ParseWkt(BesselWkt(u"TOWGS84[0,0,0]"), &ci), 1);
  EXPECT_EQ(five.ToWgs84.size(), 5u);
  EXPECT_EQ(five.ShiftParams[0], 0);
  _FPOINT a, b;
  ASSERT_EQ(five.ToLonLat(62000, -30000, &a, 1), 1);
  ASSERT_EQ(zero.ToLonLat(62000, -30000, &b, 1), 1);
  EXPECT_DOUBLE_EQ(a.x, b.x);
  EXPECT_DOUBLE_EQ(a.y, b.y);
  // Seven values: arc-seconds in radians, parts per million as a factor.
  ShpPrj seven;
  ASSERT_GE(seven.ParseWkt(BesselWkt(u"TOWGS84[1,2,3,3600,0,0,10]"), &ci), 1);
  EXPECT_DOUBLE_EQ(seven.ShiftParams[3], 3.14159265358979323846 / 180);
  EXPECT_DOUBLE_EQ(seven.ShiftParams[6], 1.00001);
  ShpPrj none;
  EXPECT_EQ(none.ToLonLat(0, 0, &a, 1), 0);
}

TEST(ShpPrjShift, KeyWordReaders) {
  std::vector<std::string> list{"kept"};
  EXPECT_EQ(PrjFindValue("DATUM[\"x\",TOWGS84[1, 2,3]]", "TOWGS84", &list), 4);
  EXPECT_EQ(list, (std::vector<std::string>{"kept", "1", "2", "3"}));
  std::vector<std::string> empty;
  EXPECT_EQ(PrjFindValue("towgs84[4,5]", "TOWGS84", &empty), 2);  // key words in any case
  EXPECT_EQ(PrjFindValue("TOWGS84[]", "TOWGS84", &empty), 0);
  EXPECT_EQ(PrjFindValue("TOWGS84[1,2", "TOWGS84", &empty), 0);
  EXPECT_EQ(PrjFindValue("TOWGS84", "TOWGS84", &empty), 0);
  EXPECT_EQ(PrjFindValue("SPHEROID[1]", "TOWGS84", &empty), 0);
  EXPECT_EQ(empty.size(), 2u);
  EXPECT_EQ(PrjFindText("PARAMETER[\"False_Easting\",500000.0]", "\"FALSE_EASTING\""), "500000.0]");
  EXPECT_EQ(PrjFindText("PARAMETER[\"Scale\"]", "\"FALSE_EASTING\""), "");
  EXPECT_EQ(PrjFindText("ends \"FALSE_EASTING\"", "\"FALSE_EASTING\""), "");
}

}  // namespace
