// The GSI tile catalogue: built-in sets, the user's "CJBKDef.txt", zoom
// lookups and tile URLs.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "../support/test_scratch.h"
#include "foundation/qy_profile_store.h"
#include "platform/plat_utf8.h"
#include "webmap/gsi_tile_catalogue.h"
#include "webmap/orv_cjbk.h"

namespace {

std::vector<std::u16string> Ids(const std::vector<GsiTileSet>& sets) {
  std::vector<std::u16string> ids;
  for (const auto& s : sets) ids.push_back(s.id);
  return ids;
}

class Catalogue : public ::testing::Test {
 protected:
  void SetUp() override {
    GsiTileCatalogueClear();
    QySetProfileFile(plat::FromUtf8(scratch.Path("velunor.ini")).c_str());
  }
  void TearDown() override {
    GsiTileCatalogueClear();
    QyResetProfileStore();
  }
  TestScratch scratch;
};

}  // namespace

TEST_F(Catalogue, BuiltInSetsInTableOrderWithDistinctKeys) {
  GsiTileCatalogue();
  const auto& sets = GsiTileCatalogueSets();
  ASSERT_EQ(37u, sets.size());
  EXPECT_EQ(u"std-1", sets.front().id);
  EXPECT_EQ(u"slopezone1map", sets.back().id);
  std::set<std::u16string> keys;
  for (const auto& s : sets) keys.insert(s.id);
  EXPECT_EQ(37u, keys.size());
  EXPECT_EQ(u"小縮尺地図（100万分1） ", sets[9].title);  // pale-4 keeps its trailing space
  EXPECT_EQ(u"写真", sets[16].group);
  // A set of zoom levels 5 to 8 has exactly those flags.
  const GsiTileSet& std5 = sets[4];
  for (int z = 0; z < kGsiZoomLevels; ++z) EXPECT_EQ(z >= 5 && z <= 8 ? 1 : 0, std5.zoomLevels[z]) << z;
  // Building again does nothing.
  GsiTileCatalogue();
  EXPECT_EQ(37u, GsiTileCatalogueSets().size());
}

TEST_F(Catalogue, ZoomLookupAndTileUrl) {
  GsiTileCatalogue();
  std::vector<GsiTileSet> list;
  EXPECT_EQ(9, GsiTileMapsAtZoom(18, &list));
  EXPECT_EQ((std::vector<std::u16string>{u"std-1", u"pale-1", u"ort-1", u"ort-4", u"airphoto", u"toho2-1",
                                         u"toho3-1", u"toho4-1", u"fukkokizu"}),
            Ids(list));
  EXPECT_EQ(0, GsiTileMapsAtZoom(20, &list));
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(0, GsiTileMapsAtZoom(-1, &list));
  GsiTileMapsAtZoom(16, &list);
  const GsiTileSet* ort1 = nullptr;
  for (const auto& s : list)
    if (s.id == u"ort-1") ort1 = &s;
  ASSERT_NE(nullptr, ort1);
  EXPECT_EQ(OrvCJBK::GsiUrlBase(3) + u"seamlessphoto/16/58211/25806.jpg", ort1->TileUrl(16, 58211, 25806));
  EXPECT_EQ(u"https://cyberjapandata.gsi.go.jp/xyz/", OrvCJBK::GsiUrlBase(3));
}

TEST_F(Catalogue, UserFileReplacesAndAddsSets) {
  std::ofstream(scratch.Path("CJBKDef.txt"))
      << "id,title,min,max,group,url,ext,x,blend,level\n"
      << "std-1,\"Mine, quoted\",16,19,My group,http://127.0.0.1/mine/,png,,3,128\n"
      << "short,line,1\n"
      << "extra,Extra,7,5,G,http://127.0.0.1/extra/,jpg\n";
  GsiTileCatalogue();
  const auto& sets = GsiTileCatalogueSets();
  ASSERT_EQ(38u, sets.size());
  const GsiTileSet& mine = sets[36];
  EXPECT_EQ(u"std-1", mine.id);
  EXPECT_EQ(u"Mine, quoted", mine.title);
  EXPECT_EQ(u"http://127.0.0.1/mine/", mine.baseUrl);
  EXPECT_EQ(3, mine.blendMode);
  EXPECT_EQ(128, mine.blendLevel);
  EXPECT_EQ(1, mine.zoomLevels[19]);
  EXPECT_EQ(0, mine.zoomLevels[15]);
  EXPECT_EQ(u"std-2", sets.front().id);
  const GsiTileSet& extra = sets[37];
  for (int z = 0; z < kGsiZoomLevels; ++z) EXPECT_EQ(0, extra.zoomLevels[z]);  // min above max
  EXPECT_EQ(0, extra.blendMode);
}

// "@up" and "@low" ids lead to the first id of the next zoom up or down,
// bounded by zooms 18 and 3 and by 20 rounds.
TEST(GsiTileLayerRedirects, FollowUpAndLowWithinTheZoomBounds) {
  GsiTileLayer layer;
  for (int z = 0; z < kGsiZoomLevels; ++z) layer.ids[z] = {u"std-" + std::u16string(1, u'a' + z)};
  layer.ids[10] = {u"@up"};
  layer.ids[11] = {u"@up"};
  layer.ids[5] = {u"@low"};
  layer.ids[17] = {u"@up"};
  layer.ids[18] = {u"@up"};  // at the top: read again until the rounds end
  layer.ids[4] = {u"@low"};
  layer.ids[3] = {u"@low"};  // at the bottom: the same
  layer.ids[14] = {u"@low"};
  layer.ids[13] = {u"@up"};  // a loop between 13 and 14
  layer.ids[7] = {u"@up"};
  layer.ids[8] = {};         // the redirect reaches an empty list
  struct Case {
    int zoom;
    std::u16string id;
    int wantZoom;
    std::u16string wantId;
  } const cases[] = {
      {9, u"std-j", 9, u"std-j"},  // no redirect
      {10, u"@up", 12, u"std-m"},  // two steps up
      {5, u"@low", 3, u"@low"},    // down to 4, 3, then stuck at the bottom
      {17, u"@up", 18, u"@up"},    // stuck at the top
      {14, u"@low", 14, u"@low"},  // 20 rounds between 14 and 13 end where they began
      {7, u"@up", 8, u""},
  };
  for (const Case& c : cases) {
    std::u16string id = c.id;
    int zoom = c.zoom;
    layer.FollowZoomRedirects(&id, &zoom);
    EXPECT_EQ(c.wantZoom, zoom) << c.zoom;
    EXPECT_EQ(c.wantId, id) << c.zoom;
  }
}
