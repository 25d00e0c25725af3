// The road network of the basic map on the map: the user runs the
// management tool's "実行 >>" over a road centre-line GML file of the area the
// map shows and saves the network beside the project as "@RNet.nav"; at the
// next start the project opens with the network on the map, the expressway
// left out, its lines drawn where the GML put them.
//
// Run by ctest through xvfb-run; the screenshot goes to VELUNOR_E2E_SHOTS.
#include "../../support/basemap_road_files.h"
#include "ui/gui/qy_file_dialogs.h"
#include "walk_road_job.h"

namespace acceptance_walk {
namespace {

constexpr char16_t kNetworkLayer[] = u"@ネットワーク";

// A point of the map in longitude and latitude, from its client pixel.
bool ClientLonLat(MapCtrlView& view, OrvLayer& survey, QPoint at, GmlPosition* out) {
  _FPOINT data, lonLat;
  if (!view.ClientToData(at.x(), at.y(), &data) || !survey.ToLonLat(data, lonLat)) return false;
  *out = {lonLat.y, lonLat.x};
  return true;
}

TEST_F(AcceptanceWalk, RoadNetworkOfTheBasicMapIsOnTheMapAtTheNextStart) {
  const std::string gml = scratch.Path("FG-GML-RdCL-area.xml");
  const std::u16string target = plat::FromUtf8((site / "@RNet.nav").string());
  QyPickerHook previous = QySetPickerHook([&](QWidget*, const QyPickRequest& request) {
    if (request.kind == QyPickKind::kSaveFile) return target;
    return plat::FromUtf8(gml) + u"\n";
  });
  // The client points, at the first start, that the roads run through.
  std::vector<QPoint> kept, expressway;

  RunProgram([&](CVelunorDlg& dialog) {
    MapCtrlViewWidget* map = MainViewWidget(dialog);
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(WaitFor([&] { return map->isVisible() && map->View()->viewSet; }));
    OrvLayer* survey = dialog.GetProject()->GetCurrentLayer();
    ASSERT_NE(survey, nullptr);
    // A cross of roads over the middle of the map; its southern arm is an
    // expressway.
    const int w = map->width(), h = map->height();
    const QPoint centre(w / 2, h / 2), west(w / 5, h / 2), east(4 * w / 5, h / 2), north(w / 2, h / 5),
        south(w / 2, 4 * h / 5);
    GmlPosition c, we, ea, no, so;
    ASSERT_TRUE(ClientLonLat(*map->View(), *survey, centre, &c) && ClientLonLat(*map->View(), *survey, west, &we) &&
                ClientLonLat(*map->View(), *survey, east, &ea) && ClientLonLat(*map->View(), *survey, north, &no) &&
                ClientLonLat(*map->View(), *survey, south, &so));
    ASSERT_TRUE(GmlWrite(gml, RoadDocument("RdCL",
                                           {{"国道", we, c}, {"都道府県道", c, ea}, {"市区町村道", c, no},
                                            {"高速自動車国道等", c, so}},
                                           "M")));
    for (QPoint end : {west, east, north}) kept.push_back((centre + end) / 2);
    expressway.push_back((centre + south) / 2);

    OnRoadNetworkPage(dialog, [](CKanriSheet&, QWidget* run) { Click(run); });
  });
  QySetPickerHook(previous);
  ASSERT_TRUE(fs::exists(site / "@RNet.nav")) << "the network was not saved beside the project";

  RunProgram([&](CVelunorDlg& dialog) {
    MapCtrlViewWidget* map = MainViewWidget(dialog);
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(WaitFor([&] { return map->isVisible() && map->View()->viewSet; }));
    OrvLayer* network = dialog.GetProject()->FindLayerInFolders(kNetworkLayer);
    ASSERT_NE(network, nullptr) << "the project opened without its road network";
    EXPECT_EQ(network->IsDegrees(), dialog.GetProject()->GetCurrentLayer()->IsDegrees())
        << "the network follows the survey layer's coordinates";
    const RoadNetworkSummary summary = SummariseRoadNetwork(*network);
    EXPECT_EQ(summary.classes, (std::multiset<int>{1, 2, 3}));
    EXPECT_TRUE(summary.endsShareNodes);
    EXPECT_EQ(DrawnAt(*map, *network, kept), 3) << "a kept road is not drawn where the GML put it";
    EXPECT_EQ(DrawnAt(*map, *network, expressway), 0) << "the expressway is drawn";
    Shot("road-network-4-on-the-map");
  });
}

}  // namespace
}  // namespace acceptance_walk
