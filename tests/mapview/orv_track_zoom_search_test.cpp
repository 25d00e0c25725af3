// The view tool's search mode opens the search window over its view through
// the installed opener and leaves no tool running.
#include <gtest/gtest.h>

#include "mapview/map_view_host.h"
#include "mapview/orv_track_zoom.h"
#include "track_fixture.h"

namespace {

MapCtrlView* g_openedOver = nullptr;
int g_openings = 0;
void RecordOpening(MapCtrlView* view) {
  g_openedOver = view;
  ++g_openings;
}

class ZoomToolSearchMode : public TrackFixture {};

TEST_F(ZoomToolSearchMode, OpensTheSearchWindowOverTheViewAndEnds) {
  g_openedOver = nullptr;
  g_openings = 0;
  const MapSearchWindowOpener previous = SetMapSearchWindowOpener(&RecordOpening);
  OrvTrackZoomStart(&view, kPoints[0], kOrvTrackZoomSearchWindow);
  QyTrackDeleteFinished();
  EXPECT_EQ(g_openings, 1);
  EXPECT_EQ(g_openedOver, &view);
  EXPECT_EQ(dynamic_cast<OrvTrackZoom*>(OrvTrackGetCurrent()), nullptr);
  // Without an opener the mode opens nothing and still ends.
  SetMapSearchWindowOpener(nullptr);
  OrvTrackZoomStart(&view, kPoints[0], kOrvTrackZoomSearchWindow);
  QyTrackDeleteFinished();
  EXPECT_EQ(g_openings, 1);
  EXPECT_EQ(dynamic_cast<OrvTrackZoom*>(OrvTrackGetCurrent()), nullptr);
  SetMapSearchWindowOpener(previous);
}

}  // namespace
