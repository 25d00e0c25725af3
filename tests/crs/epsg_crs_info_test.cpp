// EPSG codes to coordinate blocks and back, and codes found in CRS texts.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <string>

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
      {3099, 0, 53, 1, 0, 0, 0, 1},  {3094, 0, 53, 0, 0, 0, 0, 1},  {6690, 0, 53, 2, 0, 0, 0, 1},
      {32210, 0, 10, 1, 0, 1, 0, 1}, {32560, 0, 60, 1, 0, 1, 0, 1}, {25832, 0, 32, 1, 0, 0, 0, 2},
      {26915, 0, 15, 1, 0, 0, 0, 2}, {4301, 0, 0, 0, 0, 0, 0, 1},   {4612, 0, 0, 1, 0, 0, 0, 1},
      {1128, 0, 0, 2, 0, 0, 0, 1},   {4326, 0, 0, 2, 1, 0, 0, 1},   {900913, 0, 0, 1, 0, 0, 1, 1},
      // What the blocks cannot hold is not taken as another system: UPS
      // North and South, a Gauss-Kruger zone, state planes, UTM of the
      // Clarke and international ellipsoids, NAD83(2011) / Wyoming East.
      {32661, 0, 0, 0, 0, 0, 0, 0},  {32761, 0, 0, 0, 0, 0, 0, 0},  {32699, 0, 0, 0, 0, 0, 0, 0},
      {31466, 0, 0, 0, 0, 0, 0, 0},  {32010, 0, 0, 0, 0, 0, 0, 0},  {32100, 0, 0, 0, 0, 0, 0, 0},
      {26710, 0, 0, 0, 0, 0, 0, 0},  {23030, 0, 0, 0, 0, 0, 0, 0},  {6612, 0, 0, 0, 0, 0, 0, 0},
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
  // WGS 84's codes keep their mark and come back as themselves, in Japan
  // too; a code of another system drops the mark.
  const struct {
    int code, mark, back;
  } wgs84[] = {{4326, 1, 4326}, {32654, 1, 32654}, {32651, 1, 32651}, {3100, 0, 3100}, {6668, 0, 6668}};
  for (const auto& w : wgs84) {
    ASSERT_EQ(1, EpsgCrsInfo(w.code).ToCoordBlock(block)) << w.code;
    block.Centre = _FPOINT(141, 35, 0);
    EXPECT_EQ(w.mark, CoordBlockWgs84(block)) << w.code;
    EXPECT_EQ(w.back, CoordBlockToEpsg(block)) << w.code;
  }
  // The Tokyo datum holds no WGS 84 mark.
  block.JGD = 0;
  EXPECT_EQ(0, CoordBlockWgs84(block));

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
  // UTM zones outside Japan: WGS 84's code of the hemisphere for the
  // datums on the GRS 1980 ellipsoid, none for the Tokyo datum's Bessel.
  CoordBlock other{};
  other.Type = kCoordPlane;
  other.JGD = 1;
  other.UtmZone = 10;
  other.Centre.x = -123;
  other.Centre.y = 45;
  EXPECT_EQ(32610, CoordBlockToEpsg(other));
  EXPECT_EQ(1, EpsgCrsInfo(32610).IsWgs84);
  EXPECT_EQ(10, EpsgCrsInfo(32610).UtmZone);
  other.JGD = 2;
  other.Centre.y = -33;
  EXPECT_EQ(32710, CoordBlockToEpsg(other));
  other.JGD = 0;
  EXPECT_EQ(0, CoordBlockToEpsg(other));
  // Zones 51 to 55 keep the Japanese datums' codes wherever the data lie.
  other.JGD = 2;
  other.UtmZone = 54;
  other.Centre.x = 150.5;
  other.Centre.y = 35;
  EXPECT_EQ(6691, CoordBlockToEpsg(other));
  other.JGD = 3;  // JGD2024 answers the JGD2000 codes
  other.UtmZone = 0;
  other.RectKei = 9;
  EXPECT_EQ(2451, CoordBlockToEpsg(other));
}

// Every code as the EPSG registry names it (pyproj over PROJ's database,
// tests/data/crs/make_epsg_registry.py): a code taken in names the zone and
// datum the registry's name gives, and the code of the block it makes is a
// code of the same system; a code not taken in names a system the blocks
// cannot hold.
TEST(EpsgCrsInfo, CodesMeanWhatTheRegistrySays) {
  std::ifstream in(VELUNOR_TEST_DATA_DIR "/epsg_registry.txt");
  ASSERT_TRUE(in.good());
  const std::regex plane(R"((Tokyo|JGD2000|JGD2011) / Japan Plane Rectangular CS ([IVX]+))");
  const std::regex utm(R"((Tokyo|JGD2000|JGD2011|WGS 84|WGS 72|WGS 72BE|ETRS89|NAD83) / UTM zone (\d+)([NS]))");
  const std::map<std::string, int> numerals = {
      {"I", 1},    {"II", 2},   {"III", 3}, {"IV", 4},   {"V", 5},     {"VI", 6},    {"VII", 7},
      {"VIII", 8}, {"IX", 9},   {"X", 10},  {"XI", 11},  {"XII", 12},  {"XIII", 13}, {"XIV", 14},
      {"XV", 15},  {"XVI", 16}, {"XVII", 17}, {"XVIII", 18}, {"XIX", 19}};
  const std::map<std::string, int> datums = {{"Tokyo", 0}, {"JGD2000", 1}, {"JGD2011", 2}};
  std::map<int, std::string> names;
  int rows = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const size_t bar = line.find('|'), second = line.find('|', bar + 1);
    const int code = std::stoi(line.substr(0, bar));
    const std::string kind = line.substr(bar + 1, second - bar - 1), name = line.substr(second + 1);
    names[code] = name;
    ++rows;
  }
  ASSERT_GT(rows, 200);
  for (const auto& [code, name] : names) {
    SCOPED_TRACE(std::to_string(code) + " " + name);
    const EpsgCrsInfo info(code);
    std::smatch m;
    if (std::regex_match(name, m, plane)) {
      EXPECT_EQ(info.Valid, 1);
      EXPECT_EQ(info.PlaneZone, numerals.at(m[2]));
      EXPECT_EQ(info.Datum, datums.at(m[1]));
    } else if (std::regex_match(name, m, utm)) {
      EXPECT_GE(info.Valid, 1);
      EXPECT_EQ(info.UtmZone, std::stoi(m[2]));
      EXPECT_EQ(info.Datum, datums.count(m[1]) ? datums.at(m[1]) : 1) << "the GRS 1980 and WGS ellipsoids";
    } else if (name == "JGD2000" || name == "Tokyo" || name.rfind("JGD2011", 0) == 0 || name == "WGS 84" ||
               name == "WGS 84 / Pseudo-Mercator" || name.find("GRS 1980") != std::string::npos) {
      EXPECT_EQ(info.Valid, 1);
      EXPECT_EQ(info.PlaneZone, 0);
      EXPECT_EQ(info.UtmZone, 0);
    } else {
      EXPECT_EQ(info.Valid, 0) << "a system the blocks cannot hold";
      continue;
    }
    // The block the code makes gives back a code of the same system.
    CoordBlock block{};
    GetBuiltinCoordBlock(&block);
    ASSERT_GE(info.ToCoordBlock(block), 1);
    block.Centre.y = m.size() > 3 && m[3] == "S" ? -30 : 35;
    const int back = CoordBlockToEpsg(block);
    ASSERT_NE(names.count(back), 0u) << back;
    const std::string& backName = names.at(back);
    if (std::regex_match(name, m, plane)) {
      EXPECT_EQ(backName, name);
    } else if (std::regex_match(name, m, utm)) {
      std::smatch n;
      ASSERT_TRUE(std::regex_match(backName, n, utm)) << backName;
      EXPECT_EQ(n[2], m[2]);
      EXPECT_EQ(n[3], m[3]);
    }
  }
}

}  // namespace
