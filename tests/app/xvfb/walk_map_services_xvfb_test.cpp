// Map services beneath the survey: the sample project, given a WMS layer and
// a WMTS layer of services on 127.0.0.1 as a project file holding them
// would, draws both beneath its features once the user zooms in (拡大) and
// again after zooming out (縮小), each request answered by the loopback
// servers or their caches.
#include "../../webmap/tile_test_server.h"
#include "acceptance_walk.h"
#include "map_service_pictures.h"

namespace acceptance_walk {
namespace {

using namespace map_service_pictures;

TEST_F(AcceptanceWalk, WmsAndWmtsLayersDrawBeneathTheSurvey) {
  TileTestServer server;
  server.SetFallback(&Serve);
  RunProgramOnMap([&](CVelunorDlg& dialog, MapCtrlViewWidget* map, OrvMgr* project) {
    const QImage before = map->grab().toImage();
    const int blueBefore = Pixels(before, kWmsBlue), orangeBefore = Pixels(before, kWmtsOrange);
    AddItems(*project, kOrvSectionWms, {WmsXml(server.BaseUtf8())});
    AddItems(*project, kOrvSectionWmts, {WmtsXml(server.Base(), "orange", 1)});
    QAbstractButton* zoomIn = ButtonNamed(&dialog, QString::fromUtf16(u"拡大"));
    ASSERT_NE(zoomIn, nullptr);
    Click(zoomIn);
    auto both = [&] {
      const QImage shown = map->grab().toImage();
      return Pixels(shown, kWmsBlue) > blueBefore + 2000 && Pixels(shown, kWmtsOrange) > orangeBefore + 2000;
    };
    ASSERT_TRUE(WaitFor(both, 30000)) << "the WMS and WMTS layers were not drawn";
    Shot("map-services-1-zoomed-in");
    int wms = 0, wmts = 0;
    for (const std::string& r : server.Requests()) {
      wms += r.rfind("/wms?", 0) == 0 && r.find("LAYERS=%93%B9%98%48") != std::string::npos;
      wmts += r.rfind("/wmts?", 0) == 0 && r.find("Layer=orange") != std::string::npos;
    }
    EXPECT_GT(wms, 0) << "no GetMap for the layer 道路";
    EXPECT_GT(wmts, 0);
    QAbstractButton* zoomOut = ButtonNamed(&dialog, QString::fromUtf16(u"縮小"));
    ASSERT_NE(zoomOut, nullptr);
    Click(zoomOut);
    ASSERT_TRUE(WaitFor(both, 30000));
    Shot("map-services-2-zoomed-out");
    project->DropCarriedSection(kOrvSectionWms);
    project->DropCarriedSection(kOrvSectionWmts);
  });
}

}  // namespace
}  // namespace acceptance_walk
