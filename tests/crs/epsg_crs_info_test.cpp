// EPSG codes to coordinate blocks and back, and codes found in CRS texts.
#include <gtest/gtest.h>

#include "crs/coord_info.h"
#include "crs/epsg_crs_info.h"

namespace {

TEST(EpsgCrsInfo, CodesGiveZonesDatumsAndKinds) {
  struct Case {
    int code, plane, utm, datum, wgs84, otherUtm, webMercator, valid;
  };
  const Case cases[] = {
      {30169, 9, 0, 0, 0, 0, 0, 1},  {2451, 9, 0, 1, 0, 0, 0, 1},   {6677, 9, 0, 2, 0, 0, 0, 1},
      {32654, 0, 54, 1, 1, 0, 0, 1}, {32754, 0, 54, 1, 1, 0, 0, 1}, {32660, 0, 60, 1, 1, 0, 0, 1},
      {32661, 0, 0, 1, 1, 0, 0, 1},  {32699, 0, 38, 1, 1, 0, 0, 1}, {32010, 0, 10, 1, 0, 1, 0, 1},
      {3099, 0, 53, 1, 0, 0, 0, 1},  {3094, 0, 53, 0, 0, 0, 0, 1},  {6690, 0, 53, 2, 0, 0, 0, 1},
      {31466, 0, 5, 0, 0, 0, 0, 2},  {4301, 0, 0, 0, 0, 0, 0, 1},   {6612, 0, 0, 1, 0, 0, 0, 1},
      {1128, 0, 0, 2, 0, 0, 0, 1},   {4326, 0, 0, 2, 1, 0, 0, 1},   {900913, 0, 0, 1, 0, 0, 1, 1},
      {32600, 0, 0, 0, 0, 0, 0, 0},  {0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const EpsgCrsInfo info(c.code);
    EXPECT_EQ(c.code, info.Code);
    EXPECT_EQ(c.plane, info.PlaneZone) << c.code;
    EXPECT_EQ(c.utm, info.UtmZone) << c.code;
    EXPECT_EQ(c.datum, info.Datum) << c.code;
    EXPECT_EQ(c.wgs84, info.IsWgs84) << c.code;
    EXPECT_EQ(c.otherUtm, info.IsOtherUtm) << c.code;
    EXPECT_EQ(c.webMercator, info.IsWebMercator) << c.code;
    EXPECT_EQ(c.valid, info.Valid) << c.code;
  }
}

TEST(EpsgCrsInfo, TextsCarryTheirCodes) {
  struct Case {
    const char16_t* text;
    int code;
  };
  const Case cases[] = {
      {u"EPSG:6677", 6677},
      {u"urn:ogc:def:crs:EPSG::6677", 6677},
      {u"http://www.opengis.net/def/crs/EPSG/0/6677", 6677},
      {u"urn:ogc:def:crs:OGC:1.3:CRS84", 4326},
      {u"crs84", 4326},
      {u"EPSG:", 0},
      {u"x:-6677", 6677},
  };
  for (const Case& c : cases) {
    EpsgCrsInfo info;
    info.ParseText(c.text);
    EXPECT_EQ(c.code, info.Code) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
  }
  EpsgCrsInfo narrow;
  EXPECT_EQ(0, narrow.ParseTextA("crs84"));
  EXPECT_EQ(84, narrow.Code);
  EXPECT_EQ(1, narrow.ParseTextA("EPSG:2451"));
  EXPECT_EQ(9, narrow.PlaneZone);
  // An empty text leaves the record as it was.
  EXPECT_EQ(0, narrow.ParseText(u""));
  EXPECT_EQ(2451, narrow.Code);
}

TEST(EpsgCrsInfo, BlocksTakeTheCodeAndGiveItBack) {
  CoordBlock block;
  GetBuiltinCoordBlock(&block);
  const double scale = block.RectScaleDenomi;
  EXPECT_EQ(1, EpsgCrsInfo(6677).ToCoordBlock(block));
  EXPECT_EQ(kCoordPlane, block.Type);
  EXPECT_EQ(9, block.RectKei);
  EXPECT_EQ(2, block.JGD);
  EXPECT_EQ(scale, double(block.RectScaleDenomi));
  EXPECT_EQ(6677, CoordBlockToEpsg(block));

  EXPECT_EQ(1, EpsgCrsInfo(3857).ToCoordBlock(block));
  EXPECT_EQ(kCoordDegrees, block.Type);
  EXPECT_EQ(1, block.Projection);
  EXPECT_EQ(3857, CoordBlockToEpsg(block));
  // An unknown code leaves the block untouched.
  EXPECT_EQ(0, EpsgCrsInfo(32600).ToCoordBlock(block));
  EXPECT_EQ(kCoordDegrees, block.Type);

  // The round trip for every plane and Japanese UTM zone of the three datums,
  // and the other UTM zones of JGD2000.
  for (int datum : {0, 1, 2}) {
    for (int zone = 1; zone <= 19; ++zone) {
      CoordBlock plane{};
      plane.Type = kCoordPlane;
      plane.JGD = static_cast<uint8_t>(datum);
      plane.RectKei = zone;
      const EpsgCrsInfo back(CoordBlockToEpsg(plane));
      EXPECT_EQ(zone, back.PlaneZone) << datum;
      EXPECT_EQ(datum, back.Datum) << zone;
    }
    for (int zone = 51; zone <= 55; ++zone) {
      CoordBlock utm{};
      utm.Type = kCoordPlane;
      utm.JGD = static_cast<uint8_t>(datum);
      utm.UtmZone = zone;
      utm.Centre.x = 135;
      const EpsgCrsInfo back(CoordBlockToEpsg(utm));
      EXPECT_EQ(zone, back.UtmZone) << datum;
      EXPECT_EQ(datum, back.Datum) << zone;
    }
  }
  CoordBlock other{};
  other.Type = kCoordPlane;
  other.JGD = 1;
  other.UtmZone = 10;
  other.Centre.x = -123;
  EXPECT_EQ(32010, CoordBlockToEpsg(other));
  EXPECT_EQ(1, EpsgCrsInfo(32010).IsOtherUtm);
  other.JGD = 3;  // JGD2024 answers the JGD2000 codes
  other.UtmZone = 0;
  other.RectKei = 9;
  EXPECT_EQ(2451, CoordBlockToEpsg(other));
}

}  // namespace
