// GSI centre lines beneath the survey: the sample project, its web-tile
// background switched to road and river centre lines as a project file
// holding those switches would, asks the loopback tile server for the
// zoom-16 GeoJSON tiles of the view once the user has zoomed in (拡大) far
// enough, and draws their lines; the railway tiles are never asked for.
#include <cstdio>

#include "../../webmap/tile_test_server.h"
#include "acceptance_walk.h"
#include "crs/tile_arithmetic.h"
#include "webmap/orv_cjbk.h"

namespace acceptance_walk {
namespace {

// A road across the middle of each road tile, a river down the middle of
// each river tile, in the server's attribute keys.
std::string ServeCentreLine(const std::string& path) {
  int x = 0, y = 0;
  const bool road = std::sscanf(path.c_str(), "/xyz/experimental_rdcl/16/%d/%d.geojson", &x, &y) == 2;
  const bool river = !road && std::sscanf(path.c_str(), "/xyz/experimental_rvrcl/16/%d/%d.geojson", &x, &y) == 2;
  if (!road && !river) return {};
  TileLonLatRect r;
  TileToLonLatRect(x, y, 16, &r);
  const double cx = (r.x1 + r.x2) / 2, cy = (r.y1 + r.y2) / 2;
  char text[600];
  std::snprintf(text, sizeof text,
                R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{%s},)"
                R"("geometry":{"type":"LineString","coordinates":[[%.9f,%.9f],[%.9f,%.9f],[%.9f,%.9f]]}}]})",
                road ? R"("rdCtg":"国道","type":"通常部","rnkWidth":"13m以上")" : R"("type":"一条河川中心線")",
                road ? r.x1 : cx, road ? cy : r.y1, cx, cy, road ? r.x2 : cx, road ? cy : r.y2);
  return text;
}

int Differing(const QImage& a, const QImage& b) {
  int count = 0;
  for (int y = 0; y < std::min(a.height(), b.height()); ++y)
    for (int x = 0; x < std::min(a.width(), b.width()); ++x) count += a.pixel(x, y) != b.pixel(x, y);
  return count;
}

int CentreLineRequests(TileTestServer& server, const char* kind) {
  int count = 0;
  for (const std::string& r : server.Requests()) count += r.find(kind) != std::string::npos;
  return count;
}

TEST_F(AcceptanceWalk, GsiCentreLinesAreDrawnFromTheirVectorTiles) {
  TileTestServer server;
  server.SetFallback(&ServeCentreLine);
  QySetProfileFile(scratch.Wide("settings/velunor.ini").c_str());
  QyWriteProfileString(u"CJBK", u"UrlBase43", (server.Base() + u"xyz/").c_str());
  QyWriteProfileString(u"CJBK", u"CacheFolder", scratch.Wide("cache").c_str());
  QyWriteProfileInt(u"SystemEnvMgr", u"CJMulti", 8);
  QyResetProfileStore();
  RunProgram([&](CVelunorDlg& dialog) {
    MapCtrlViewWidget* map = MainViewWidget(dialog);
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(WaitFor([&] { return map->isVisible() && map->View()->viewSet; }));
    OrvMgr* project = map->View()->GetProject();
    ASSERT_NE(project, nullptr);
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
    // One more step in and back out draws the view again from the slots.
    Click(zoomIn);
    Click(zoomOut);
    QImage with;
    WaitFor([&] {
      with = map->grab().toImage();
      return false;
    }, 1500);
    Shot("centre-lines-1-roads-and-rivers");
    const size_t asked = server.Requests().size();

    // Switched off, the same view shows no centre lines.
    background->CentreLineLayers = 0;
    Click(zoomIn);
    Click(zoomOut);
    QImage without;
    WaitFor([&] {
      without = map->grab().toImage();
      return false;
    }, 1500);
    Shot("centre-lines-2-switched-off");
    EXPECT_GT(Differing(with, without), 300) << "the centre lines did not show on the map";
    EXPECT_EQ(server.Requests().size(), asked) << "tiles already loaded were asked for again";
  });
}

}  // namespace
}  // namespace acceptance_walk
