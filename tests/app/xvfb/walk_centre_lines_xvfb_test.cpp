// GSI centre lines beneath the survey: the sample project, its web-tile
// background switched to road and river centre lines as a project file
// holding those switches would, asks the loopback tile server for the
// zoom-16 GeoJSON tiles of the view once the user has zoomed in (拡大) far
// enough, loads them into their vector slots, classified, and draws their
// lines; the railway tiles are never asked for, and loaded tiles are not
// asked for again.
#include <algorithm>
#include <cstdio>

#include "../../webmap/tile_test_server.h"
#include "acceptance_walk.h"
#include "crs/tile_arithmetic.h"
#include "attrdb/orv_db.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "webmap/orv_cjbk.h"
#include "raster/waline/orv_waline.h"
#include "raster/waline/orv_wvec_slot.h"

namespace acceptance_walk {
namespace {

// Road tiles hold eight roads across the tile, river tiles eight rivers down
// it, in the server's attribute keys, so that any view of the tile shows some.
std::string ServeCentreLine(const std::string& path) {
  int x = 0, y = 0;
  const bool road = std::sscanf(path.c_str(), "/xyz/experimental_rdcl/16/%d/%d.geojson", &x, &y) == 2;
  const bool river = !road && std::sscanf(path.c_str(), "/xyz/experimental_rvrcl/16/%d/%d.geojson", &x, &y) == 2;
  if (!road && !river) return {};
  TileLonLatRect r;
  TileToLonLatRect(x, y, 16, &r);
  std::string text = R"({"type":"FeatureCollection","features":[)";
  for (int k = 0; k < 8; ++k) {
    const double f = (k + 0.5) / 8;
    const double ax = road ? r.x1 : r.x1 + f * (r.x2 - r.x1), ay = road ? r.y1 + f * (r.y2 - r.y1) : r.y1;
    const double bx = road ? r.x2 : ax, by = road ? ay : r.y2;
    char feature[400];
    std::snprintf(feature, sizeof feature,
                  R"(%s{"type":"Feature","properties":{%s},"geometry":{"type":"LineString",)"
                  R"("coordinates":[[%.9f,%.9f],[%.9f,%.9f]]}})",
                  k ? "," : "", road ? R"("rdCtg":"国道","type":"通常部")" : R"("type":"一条河川中心線")", ax, ay, bx, by);
    text += feature;
  }
  return text + "]}";
}

int CentreLineRequests(TileTestServer& server, const char* kind) {
  int count = 0;
  for (const std::string& r : server.Requests()) count += r.find(kind) != std::string::npos;
  return count;
}

TEST_F(AcceptanceWalk, GsiCentreLinesOfTheViewAreLoadedAndDrawn) {
  TileTestServer server;
  server.SetFallback(&ServeCentreLine);
  QySetProfileFile(scratch.Wide("settings/velunor.ini").c_str());
  QyWriteProfileString(u"CJBK", u"UrlBase43", (server.Base() + u"xyz/").c_str());
  UseScratchTileCaches(scratch);
  QyResetProfileStore();
  RunProgramOnMap([&](CVelunorDlg& dialog, MapCtrlViewWidget* map, OrvMgr* project) {
    auto* background = dynamic_cast<OrvCJBK*>(project->GetWebTileBackground());
    ASSERT_NE(background, nullptr);
    background->CentreLineLayers = 1 | 4;
    QAbstractButton* zoomIn = ButtonNamed(&dialog, QString::fromUtf16(u"拡大"));
    QAbstractButton* zoomOut = ButtonNamed(&dialog, QString::fromUtf16(u"縮小"));
    ASSERT_NE(zoomIn, nullptr);
    ASSERT_NE(zoomOut, nullptr);
    // Zoomed out, nothing is asked for; each 拡大 comes nearer zoom 16.
    for (int click = 0; click < 12 && CentreLineRequests(server, "experimental_rdcl") == 0; ++click) {
      Click(zoomIn);
      WaitFor([&] { return CentreLineRequests(server, "experimental_rdcl") > 0; }, 3000);
    }
    ASSERT_GT(CentreLineRequests(server, "experimental_rdcl"), 0) << "no road centre-line tile was asked for";
    ASSERT_TRUE(WaitFor([&] { return CentreLineRequests(server, "experimental_rvrcl") > 0; }, 10000));
    EXPECT_EQ(CentreLineRequests(server, "experimental_railcl"), 0);
    for (const std::string& r : server.Requests()) EXPECT_NE(r.find("/16/"), std::string::npos) << r;
    // The slots of the running program hold the classified tiles.
    OrvWaLine* lines = project->GetWaLine();
    OrvWvecSlot* roads = lines->GetSlot(lines->FindSlotByTitle(u"道路中心線"));
    OrvWvecSlot* rivers = lines->GetSlot(lines->FindSlotByTitle(u"河川中心線"));
    ASSERT_NE(roads, nullptr);
    ASSERT_NE(rivers, nullptr);
    EXPECT_EQ(lines->FindSlotByTitle(u"鉄道中心線"), -1);
    ASSERT_TRUE(WaitFor([&] { return roads->GetLayerCount() > 0 && rivers->GetLayerCount() > 0; }, 10000));
    OrvLayer* tile = roads->OpenVectorFile(0, nullptr, nullptr);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->GetCount(kOrvKindArc, 0), 8);
    OrvDb* arcs = tile->GetKindDb(kOrvKindArc);
    EXPECT_EQ(arcs->GetCellInt(arcs->FindField(u"@Render"), 1, 0), 10);
    EXPECT_GE(arcs->FindField(u"道路分類"), 0);
    // One more step in and back out draws the view again from the slots,
    // without asking the server again.
    const size_t asked = server.Requests().size();
    Click(zoomIn);
    Click(zoomOut);
    WaitFor([] { return false; }, 1500);
    Shot("centre-lines-1-roads-and-rivers");
    EXPECT_EQ(server.Requests().size(), asked) << "tiles already loaded were asked for again";
    const QImage with = map->grab().toImage();

    // Switched off and the slots emptied, the same view shows no centre lines.
    background->CentreLineLayers = 0;
    roads->ClearLayerInfos();
    rivers->ClearLayerInfos();
    Click(zoomIn);
    Click(zoomOut);
    WaitFor([] { return false; }, 1500);
    Shot("centre-lines-2-switched-off");
    const QImage without = map->grab().toImage();
    int differing = 0;
    for (int y = 0; y < std::min(with.height(), without.height()); ++y)
      for (int x = 0; x < std::min(with.width(), without.width()); ++x) differing += with.pixel(x, y) != without.pixel(x, y);
    EXPECT_GT(differing, 1000) << "the centre lines did not show on the map";
  });
}

}  // namespace
}  // namespace acceptance_walk
