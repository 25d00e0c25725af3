// What a start shows: the project's initial view, whatever the last run
// left. The surveyor zooms in twice with 拡大, the last run had the map
// follow the GPS every two seconds (自動更新, kept in the settings as the
// update interval), and quits. The program started again shows the scale
// and the centre of its first start, and follows no GPS until asked.
#include "acceptance_walk.h"
#include "mapview/map_gps_follow.h"

namespace acceptance_walk {
namespace {

struct View {
  double scale = 0;
  _FPOINT centre;
};

View ViewOf(MapCtrlViewWidget& map) {
  View view;
  view.scale = map.View()->GetScaleDenominator();
  map.View()->ClientToData(map.width() / 2, map.height() / 2, &view.centre);
  return view;
}

TEST_F(AcceptanceWalk, TheNextStartShowsTheInitialViewAndFollowsNoGps) {
  View first, zoomed, again;
  double pixel = 0;
  RunProgramOnMap([&](CVelunorDlg& dialog, MapCtrlViewWidget* map, OrvMgr*) {
    first = ViewOf(*map);
    pixel = map->View()->PixelsToDataLength(1, 1);
    QAbstractButton* zoomIn = ButtonNamed(&dialog, QStringLiteral("拡大"));
    ASSERT_NE(zoomIn, nullptr);
    Click(zoomIn);
    Click(zoomIn);
    zoomed = ViewOf(*map);
    Shot("start-view-1-zoomed");
  });
  std::printf("first start 1/%.0f, zoomed 1/%.0f\n", first.scale, zoomed.scale);
  EXPECT_LT(zoomed.scale, first.scale) << "拡大 did not zoom in";
  // The last run's automatic updating, as the GPS menu keeps it.
  QySetProfileFile(scratch.Wide("settings/velunor.ini").c_str());
  QyWriteProfileInt(u"GPS", u"Interval", 2000);
  QyResetProfileStore();

  int interval = -1;
  RunProgramOnMap([&](CVelunorDlg& dialog, MapCtrlViewWidget* map, OrvMgr*) {
    again = ViewOf(*map);
    interval = dialog.GetMapCtrlWnd()->GpsFollow().Interval();
    Shot("start-view-2-next-start");
  });
  std::printf("next start 1/%.0f, centre %.3f %.3f (first %.3f %.3f)\n", again.scale, again.centre.x, again.centre.y,
              first.centre.x, first.centre.y);
  EXPECT_DOUBLE_EQ(again.scale, first.scale);
  EXPECT_LT(std::hypot(again.centre.x - first.centre.x, again.centre.y - first.centre.y), pixel);
  EXPECT_EQ(interval, 0) << "the map follows the GPS without being asked";
}

}  // namespace
}  // namespace acceptance_walk
