/*
 * Checks the exact text of the web map links that ExternalMapLink builds from a kind number, a
 * position and a zoom. One test compares a table of kinds at a single position; the other changes
 * a host through the profile store and then restores the default.
 */
#include "webmap/external_map_link.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/qy_profile_values.h"

namespace {
// Cuts each UTF-16 unit to one char, which keeps the text intact only while the links are pure
// ASCII.
std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }
}  // namespace

TEST(ExternalMapLink, PathsAndQueriesOfEveryKind) {
  const double lon = 139.7671248, lat = 35.6812362;
  struct Case {
    int kind;
    const char* link;
  };
  const Case cases[] = {
      {2, "https://www.google.com/maps/@35.6812362000,139.7671248000,16z"},
      {3, "https://map.yahoo.co.jp/?lat=35.6812362000&lon=139.7671248000&zoom=16&maptype=basic"},
      {4, "https://mapfan.com/map/spots/search?c=35.6812362000,139.7671248000,16&s=std,pc,ja"},
      {10, "https://maps.gsi.go.jp/#16/35.6812362/139.7671248/&base=std&ls=std"},
      {12, "https://maps.gsi.go.jp/#16/35.6812362/139.7671248/&base=blank&ls=blank"},
      {14, "https://maps.gsi.go.jp/#16/35.6812362/139.7671248/&base=ort&ls=ort"},
      {21, "https://www.google.com/maps?q=35.6812362000,139.7671248000&z=16&t=h"},
      {24, "https://www.google.com/maps?q=&cbll=35.6812362000,139.7671248000&layer=c&cbp=1,0,0,0,0"},
      {33, "https://www.google.com/maps?ll=35.6812362000,139.7671248000&z=16&t=p"},
      {131, "https://www.google.com/maps/@?api=1&map_action=map&center=35.6812362000,139.7671248000&zoom=16"
            "&basemap=satellite"},
      {1, "https://maps.gsi.go.jp/#16/35.6812362/139.7671248/"},
      {9, "https://maps.gsi.go.jp/#16/35.6812362/139.7671248/"},
      {15, "https://maps.gsi.go.jp/#16/35.6812362/139.7671248/"},
  };
  // Longitude is passed before latitude, though the links put latitude first. Kinds 1, 9 and 15
  // expect the same link, so the printed kind tells which one failed.
  for (const Case& c : cases) EXPECT_EQ(Narrow(ExternalMapLink(c.kind, lon, lat, 16)), c.link) << c.kind;
}

TEST(ExternalMapLink, TheSiteIsASetting) {
  QyWriteProfileString(u"ExternalMapLink", u"GsiMaps", u"gsi.example.org");
  EXPECT_EQ(Narrow(ExternalMapLink(1, 140, 36, 5)), "https://gsi.example.org/#5/36.0000000/140.0000000/");
  // A null value drops the entry, so the default host returns and later tests don't see the
  // override.
  QyWriteProfileString(u"ExternalMapLink", u"GsiMaps", nullptr);
  EXPECT_EQ(Narrow(ExternalMapLink(1, 140, 36, 5)), "https://maps.gsi.go.jp/#5/36.0000000/140.0000000/");
}
