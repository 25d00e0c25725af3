/*
 * Feeds map addresses, coordinate texts, a folder name and rectangles to the initial area helpers
 * and compares the answers with known values. The parsers return a scale or a success flag and
 * write the coordinates through a pointer, so the tests check both.
 */
#include "tools/initial_area.h"

#include <gtest/gtest.h>

#include "platform/plat_utf8.h"

namespace {

TEST(InitialArea, MapUrlsGiveCentreAndScale) {
  struct Case {
    const char16_t* url;
    int scale;
    double lon, lat;
  } cases[] = {
      {u"https://example.org/map?ll=35.68,139.76&z=15", 18000, 139.76, 35.68},
      {u"https://www.google.co.jp/maps/@35.68,139.76,17z", 4500, 139.76, 35.68},
      {u"https://map.yahoo.co.jp/@35.68,139.76,17z", 9000, 139.76, 35.68},
      {u"https://example.org/#16/35.68/139.76/", 9000, 139.76, 35.68},
      {u"https://map.yahoo.co.jp/map?lat=35.5&lon=139.5&sc=10", 300000, 139.5, 35.5},
      {u"https://www.mapion.co.jp/m/35.68_139.76_9/", 4500, 139.76, 35.68},
      {u"https://example.org/map?lat=35:30:00&lon=139:45:00&z=18", 2500, 139.75, 35.5},
      {u"https://example.org/map?lat=35.5&lon=139.5", 0, 139.5, 35.5},
  };
  // A scale of 0 has two meanings: the last case fills the centre without giving a scale, while
  // the two addresses after the loop are refused. So 0 alone does not tell whether a place was
  // found.
  for (const Case& c : cases) {
    _FPOINT centre{};
    EXPECT_EQ(ParseMapUrl(c.url, &centre), c.scale) << plat::ToUtf8(c.url);
    EXPECT_NEAR(centre.x, c.lon, 1e-9) << plat::ToUtf8(c.url);
    EXPECT_NEAR(centre.y, c.lat, 1e-9) << plat::ToUtf8(c.url);
  }
  _FPOINT centre{};
  EXPECT_EQ(ParseMapUrl(u"https://example.org/map?ll=51.5,-0.12&z=15", &centre), 0) << "outside Japan";
  EXPECT_EQ(ParseMapUrl(u"https://example.org/map?lat=35&z=15", &centre), 0) << "no longitude";
}

TEST(InitialArea, PartsOfAddresses) {
  _FPOINT point{};
  // A plain pair is read as x, then y, unlike the map addresses, where the latitude comes first.
  EXPECT_EQ(ParseCoordinatePair(u"139.7　35.6", &point), 1);
  EXPECT_EQ(point.x, 139.7);
  EXPECT_EQ(point.y, 35.6);
  EXPECT_EQ(ParseCoordinatePair(u"139.7", &point), 0);
  int zoom = 0;
  EXPECT_EQ(ParseUnderscoreTriple(u"35.6_139.7_12x", &point, &zoom), 1);
  EXPECT_EQ(zoom, 12);
  EXPECT_EQ(ParseUnderscoreTriple(u"35.6_139.7", &point, &zoom), 0);
  EXPECT_EQ(MakeFolderNameSafe(u"my.site/\\a\tb"), u"mysiteab");
}

TEST(InitialArea, TileRangesCoverTheRectangle) {
  // One zoom-18 tile near Tokyo Station: the same tile at every zoom below.
  const LonLatRect rect{139.7670, 35.6810, 139.7672, 35.6811};
  for (int zoom = 9; zoom <= 18; ++zoom) EXPECT_EQ(TileRangeOf(rect, zoom).Count(), 1) << zoom;
  // x1 and y1 lie one past the last tile: 3638.62 falls in column 3638, so x1 is 3639. Rows count
  // from the north, so the upper latitude gives y0.
  const TileRange range = TileRangeOf({139.70, 35.60, 139.80, 35.70}, 12);
  EXPECT_EQ(range.x0, 3637);  // (lon + 180) / 360 x 4096 = 3637.48 and 3638.62
  EXPECT_EQ(range.x1, 3639);
  EXPECT_EQ(range.y0, 1612);  // rows 1612.65 (35.7 N) and 1614.05 (35.6 N)
  EXPECT_EQ(range.y1, 1615);
}

}  // namespace
