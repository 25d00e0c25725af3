// The view's geometry on tables of cases: the area fitted to the window, the
// scale of an area and the area for a scale (plane and degree layers), the
// zoom limits and steps, conversions between data and client pixels, the
// minimum area, the scale limits of the view update and the record list
// that follows the view.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "../support/test_scratch.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "map_view_test_host.h"

namespace {

// Turns pixels at a resolution into metres on the screen: 800 pixels at 96 dpi are 800 / 96 *
// 0.0254, about 0.2117 m.
constexpr double kMetresPerInch = 0.0254;

// A degree project around Tokyo Station.
OrvMgr* NewDegreeProject() { return NewDegreeProject(QyDRect(139.75, 35.67, 139.79, 35.69)); }

// The geodesic distance in metres between two longitude/latitude points, by
// PROJ's geod on GRS80; negative when geod cannot be run.
double GeodDistance(double lon1, double lat1, double lon2, double lat2) {
  char command[256];
  // Latitude goes before longitude, the order geod reads. The -f format makes the azimuths plain
  // decimals, which the scan below can read; the doubled percent sign leaves a single one for
  // geod.
  std::snprintf(command, sizeof command, "echo '%.9f %.9f %.9f %.9f' | geod +ellps=GRS80 -I -f %%.4f 2>/dev/null",
                lat1, lon1, lat2, lon2);
  FILE* pipe = popen(command, "r");
  if (pipe == nullptr) return -1;
  double az1 = 0, az2 = 0, distance = -1;
  // popen starts a shell and succeeds even when geod is missing, so too few numbers in the output
  // are the sign that it did not run. The azimuths are read only to reach the distance behind
  // them.
  if (std::fscanf(pipe, "%lf %lf %lf", &az1, &az2, &distance) != 3) distance = -1;
  pclose(pipe);
  return distance;
}

// One side grows until the area has the proportions of the display rectangle, and neither side
// shrinks. A client of 801 x 401 displays 800 x 400, a ratio of 2, so 100 x 100 becomes 200 x 100
// and 400 x 100 becomes 400 x 200.
TEST(MapViewGeometry, AnAreaGrowsToTheClientsAspect) {
  struct Case {
    int clientWidth, clientHeight;
    double width, height, expectWidth, expectHeight;
  };
  // The display rectangle is (0, 0, width - 1, height - 1).
  const Case cases[] = {{801, 401, 100, 100, 200, 100}, {401, 801, 100, 100, 100, 200},
                        {801, 401, 400, 100, 400, 200}, {801, 401, 50, 100, 200, 100}};
  for (const Case& c : cases) {
    AttachedView v(c.clientWidth, c.clientHeight);
    ASSERT_EQ(1, v.view.SetViewRect(QyRotRect{kRoadCx, kRoadCy, c.width, c.height, 0}, 0));
    EXPECT_NEAR(c.expectWidth, v.view.viewArea.width, 1e-9) << c.clientWidth << " " << c.width;
    EXPECT_NEAR(c.expectHeight, v.view.viewArea.height, 1e-9) << c.clientWidth << " " << c.width;
  }
}

TEST(MapViewGeometry, ScaleOfAnAreaOnAPlaneLayerAndAtOtherResolutions) {
  AttachedView v;
  const QyDRect client(0, 0, 800, 600);
  struct Case {
    double width;
    int dpi;
    double expected;
  };
  // The scale is the area's width over the client's width in metres. The first case runs this
  // backwards: 211.67 units over 0.21167 m give 1000. A width of 1000 gives about 4724 at 96 dpi
  // and twice that at 192, where the pixels are half as wide. A resolution of 0 counts as 96.
  const Case cases[] = {{800 * kMetresPerInch / 96 * 1000, 96, 1000}, {1000, 96, 1000 / (800 / 96.0 * kMetresPerInch)},
                        {1000, 192, 1000 / (800 / 192.0 * kMetresPerInch)}, {1000, 0, 1000 / (800 / 96.0 * kMetresPerInch)}};
  for (const Case& c : cases)
    EXPECT_NEAR(c.expected, v.view.ComputeScale(QyRotRect{0, 0, c.width, 10, 0}, client, c.dpi), 1e-6) << c.dpi;
  // A client without width has no scale, and the answer is 0.
  EXPECT_EQ(0, v.view.ComputeScale(QyRotRect{0, 0, 1000, 10, 0}, QyDRect(0, 0, 0, 600), 96));
}

TEST(MapViewGeometry, ScaleOfADegreeAreaMeasuresItsWidthOnTheGround) {
  // The host is declared before the view, so it is destroyed after it and the view's pointer to it
  // stays good to the end. The host learns of the view only once the view exists.
  FakeViewHost host;
  MapCtrlView view(&host);
  host.view = &view;
  view.SetProject(NewDegreeProject());
  // The two ends of the area's middle line, 0.005 degrees to either side of 139.77. The distance
  // is about 905 m, so the expected scale is near 4280.
  const double ground = GeodDistance(139.765, 35.68, 139.775, 35.68);
  if (ground < 0) GTEST_SKIP() << "geod is not installed";
  const QyDRect client(0, 0, 800, 600);
  const double scale = view.ComputeScale(QyRotRect{139.77, 35.68, 0.01, 0.01, 0}, client, 96);
  // The ground width through the transverse Mercator of the area's zone
  // lies within its scale factor (a few parts in ten thousand) of the geodesic.
  EXPECT_NEAR(ground / (800 / 96.0 * kMetresPerInch), scale, scale * 5e-4);
}

// ViewSizeForScale and ComputeScale must be inverse to each other on both kinds of layer. An error
// in the ground width of a degree layer made the same way in both would pass here; the comparison
// with geod above is what catches that.
TEST(MapViewGeometry, TheAreaForAScaleGivesThatScaleBack) {
  for (int degrees : {0, 1}) {
    FakeViewHost host;
    MapCtrlView view(&host);
    host.view = &view;
    if (degrees) view.SetProject(NewDegreeProject());
    else {
      auto* project = new OrvMgr(1);
      BuildRoadProject(*project);
      view.SetProject(project);
    }
    const QyDRect client(0, 0, 799, 599);
    for (double scale : {150.0, 2500.0, 50000.0, 1e6}) {
      double w = 0, h = 0;
      ASSERT_EQ(1, view.ViewSizeForScale(view.viewArea, client, scale, 0, 0, &w, &h));
      // The copy keeps the centre, which matters on a degree layer: the ground length of a degree
      // of longitude depends on the latitude.
      QyRotRect area = view.viewArea;
      area.width = w;
      area.height = h;
      EXPECT_NEAR(scale, view.ComputeScale(area, client, 0), 0.01) << degrees << " " << scale;
      // Plane units are equally long in both directions, so the size has the client's proportions.
      // A degree of longitude is shorter than one of latitude, so the ratio does not hold there.
      if (!degrees) {
        EXPECT_NEAR(599.0 / 799.0, h / w, 1e-12);
      }
    }
    double w = 0, h = 0;
    // A scale of 0 and a default client rectangle have no size to give; both calls answer 0.
    EXPECT_EQ(0, view.ViewSizeForScale(view.viewArea, client, 0, 0, 0, &w, &h));
    EXPECT_EQ(0, view.ViewSizeForScale(view.viewArea, QyDRect(), 1000, 0, 0, &w, &h));
  }
}

TEST(MapViewGeometry, ZoomLimitsOfTheEnvironment) {
  struct Case {
    double minView, maxView, scale;
    int canOut, canIn;
  };
  // The values are denominators, so MinViewScaleDenomi is the largest one zooming out may reach
  // and MaxViewScaleDenomi the smallest one for zooming in; 0 sets no limit. Standing on a limit
  // already stops the step, and 49999.9995 counts as standing on 50000. Without any limit, zooming
  // in still ends between 0.05 and 0.03.
  const Case cases[] = {{0, 0, 5000, 1, 1},         {50000, 0, 50000, 0, 1}, {50000, 0, 49000, 1, 1},
                        {50000, 0, 49999.9995, 0, 1}, {0, 1000, 1000, 1, 0},   {0, 1000, 1001, 1, 1},
                        {0, 0, 0.03, 1, 0},          {0, 0, 0.05, 1, 1}};
  for (const Case& c : cases) {
    AttachedView v;
    // Done before the limits are set, as the update would otherwise hold the scale between them.
    ASSERT_EQ(1, v.view.SetScaleDenominator(c.scale, 0, 0));
    v.view.SysEnv().MinViewScaleDenomi = c.minView;
    v.view.SysEnv().MaxViewScaleDenomi = c.maxView;
    // Written directly so that the checks see exactly the case's value. A scale derived from the
    // area is only close to the one asked for, too coarse for the 49999.9995 case.
    v.view.scaleDenominator = c.scale;
    EXPECT_EQ(c.canOut, v.view.CanZoomOut()) << c.minView << " " << c.maxView << " " << c.scale;
    EXPECT_EQ(c.canIn, v.view.CanZoomIn()) << c.minView << " " << c.maxView << " " << c.scale;
  }
}

TEST(MapViewGeometry, AZoomOutStepPastTheSmallestScaleComesBackToIt) {
  AttachedView v;
  // Already on the limit, so the step has nowhere to go and answers 0.
  v.view.SetScaleDenominator(50000, 0, 0);
  v.view.SysEnv().MinViewScaleDenomi = 50000;
  EXPECT_EQ(0, v.view.ZoomOutStep(1, 2));
  EXPECT_NEAR(50000, v.view.GetScaleDenominator(), 0.01);

  v.view.SysEnv().MinViewScaleDenomi = 0;
  v.view.SetScaleDenominator(49000, 0, 0);
  v.view.SysEnv().MinViewScaleDenomi = 50000;
  // Twice 49000 is 98000, past the limit. The step still counts as done, but it ends on 50000.
  ASSERT_EQ(1, v.view.ZoomOutStep(1, 2));
  EXPECT_NEAR(50000, v.view.GetScaleDenominator(), 0.01);
}

TEST(MapViewGeometry, ZoomStepsCentreOnTheCursorAndRecordTheTransition) {
  AttachedView v;
  v.host.Paint();
  v.host.cursorX = 100;
  v.host.cursorY = 100;
  _FPOINT under;
  // Taken before the step, because the zoom moves this data point from (100, 100) to the centre of
  // the view.
  ASSERT_EQ(1, v.view.ClientToData(100, 100, &under));
  const double width = v.view.viewArea.width;
  // A first argument of 0 centres on the cursor, and 1, used below, keeps the centre. The factor 2
  // halves the width shown.
  ASSERT_EQ(1, v.view.ZoomInStep(0, 2));
  EXPECT_NEAR(width / 2, v.view.viewArea.width, 1e-9);
  EXPECT_DOUBLE_EQ(under.x, v.view.viewArea.cx);
  EXPECT_DOUBLE_EQ(under.y, v.view.viewArea.cy);
  // The cursor follows its data point to the middle of the display rectangle, 799 / 2 and 599 / 2
  // without the fraction.
  EXPECT_EQ(399, v.host.cursorX);
  EXPECT_EQ(299, v.host.cursorY);
  EXPECT_EQ(1, v.view.transition.kind);
  // The new area in the old pixels: half the client about (100, 100).
  EXPECT_NEAR(-100, v.view.transition.newRect.left, 1);
  // The new area is about 400 x 300 old pixels, so it runs from 100 - 200 to 100 + 200 across and
  // from 100 - 150 to 100 + 150 down. The rounding of pixels explains the tolerance of 1.
  EXPECT_NEAR(-50, v.view.transition.newRect.top, 1);
  EXPECT_NEAR(300, v.view.transition.newRect.right, 1);
  EXPECT_NEAR(250, v.view.transition.newRect.bottom, 1);
  EXPECT_EQ(799, v.view.transition.oldRect.right);
  v.host.Paint();

  // Zooming out with the centre kept: the old area is the middle quarter.
  const _FPOINT centre(v.view.viewArea.cx, v.view.viewArea.cy);
  ASSERT_EQ(1, v.view.ZoomOutStep(1, 2));
  EXPECT_DOUBLE_EQ(centre.x, v.view.viewArea.cx);
  EXPECT_EQ(2, v.view.transition.kind);
  EXPECT_EQ(799, v.view.transition.newRect.right);
  // The old area shrinks to half the client in each direction, which leaves a quarter as margin on
  // each side: 200 of 800 pixels across and 150 of 600 down.
  EXPECT_NEAR(200, v.view.transition.oldRect.left, 1);
  EXPECT_NEAR(599, v.view.transition.oldRect.right, 1);
  EXPECT_NEAR(150, v.view.transition.oldRect.top, 1);
  EXPECT_NEAR(449, v.view.transition.oldRect.bottom, 1);
}

TEST(MapViewGeometry, DataAndClientPointsConvertBothWaysAtAnyRotation) {
  for (double degrees : {0.0, 30.0, 90.0, -135.0}) {
    AttachedView v;
    v.view.SetRotation(degrees);
    const _FPOINT centre(v.view.viewArea.cx, v.view.viewArea.cy);
    POINT pixel;
    ASSERT_EQ(1, v.view.DataToClient(centre, &pixel));
    // The middle of the display rectangle is (399.5, 299.5) and a POINT holds whole pixels, hence
    // the tolerance of 1.
    EXPECT_NEAR(400, pixel.x, 1);
    EXPECT_NEAR(300, pixel.y, 1);
    for (const POINT& client : {POINT{0, 0}, POINT{799, 599}, POINT{123, 456}}) {
      _FPOINT data, back;
      ASSERT_EQ(1, v.view.ClientToData(client.x, client.y, &data));
      // DataToView keeps the fraction of a pixel, so the way back can be held to a millionth.
      ASSERT_EQ(1, v.view.DataToView(data, &back));
      EXPECT_NEAR(client.x, back.x, 1e-6) << degrees;
      EXPECT_NEAR(client.y, back.y, 1e-6) << degrees;
    }
    // Lengths do not depend on the rotation.
    const double perPixel = v.view.viewArea.width / 799;
    // Both values of the second argument must give the same length, since the area has the
    // client's proportions.
    EXPECT_NEAR(100 * perPixel, v.view.PixelsToDataLength(100, 1), 1e-6);
    EXPECT_NEAR(100 * perPixel, v.view.PixelsToDataLength(100, 0), 1e-6);
    EXPECT_NEAR(100, v.view.DataLengthToView(100 * perPixel, 1), 1e-6);
    EXPECT_NEAR(100, v.view.DataLengthToView(100 * perPixel, 0), 1e-6);
  }
}

TEST(MapViewGeometry, TheYAxisRunsUpOnTheMapAndDownOnTheScreen) {
  AttachedView v;
  _FPOINT corners[4];
  ASSERT_EQ(1, v.view.RotRectToView(v.view.viewArea, corners));
  // (x1, y1) is the bottom left of the client area, (x2, y2) the top right.
  EXPECT_NEAR(0, corners[0].x, 1e-6);
  // The bottom left corner has the smallest data y and the largest client y, 599.
  EXPECT_NEAR(599, corners[0].y, 1e-6);
  EXPECT_NEAR(799, corners[2].x, 1e-6);
  EXPECT_NEAR(0, corners[2].y, 1e-6);
}

TEST(MapViewGeometry, ConversionsAnswerNothingBeforeTheViewIsSet) {
  FakeViewHost host;
  // No project and no area are set, so every conversion below must refuse with 0 instead of
  // working with an empty area.
  MapCtrlView view(&host);
  POINT pixel;
  _FPOINT p, corners[4];
  double x = 0, y = 0;
  EXPECT_EQ(0, view.DataToClient(_FPOINT(1, 1), &pixel));
  EXPECT_EQ(0, view.DataToView(_FPOINT(1, 1), &p));
  EXPECT_EQ(0, view.ClientToData(1, 1, &p));
  EXPECT_EQ(0, view.PixelsToDataSize(100, &x, &y));
  EXPECT_EQ(0, view.PixelsToDataLength(100, 1));
  EXPECT_EQ(0, view.RotRectToView(QyRotRect{0, 0, 1, 1, 0}, corners));
}

TEST(MapViewGeometry, NarrowRectanglesAreWidenedToTheMinimumScalesSize) {
  AttachedView v;
  // 1:100 over 799 pixels at 96 dpi.
  const double minWidth = 799 / 96.0 * kMetresPerInch * 100, minHeight = 599 / 96.0 * kMetresPerInch * 100;
  struct Case {
    QyDRect in, out;
  };
  // Each side is widened by itself and about its own middle. The point (10, 20) becomes -0.57 to
  // 20.57 across, while 500 x 1 keeps its width and only its height grows, from -7.42 to 8.42. A
  // rectangle that is large enough comes back unchanged.
  const Case cases[] = {
      {QyDRect(10, 20, 10, 20), QyDRect(10 - minWidth / 2, 20 - minHeight / 2, 10 + minWidth / 2, 20 + minHeight / 2)},
      {QyDRect(0, 0, 500, 1), QyDRect(0, 0.5 - minHeight / 2, 500, 0.5 + minHeight / 2)},
      {QyDRect(0, 0, 500, 400), QyDRect(0, 0, 500, 400)},
  };
  for (const Case& c : cases) {
    const QyDRect out = v.view.EnsureMinimumArea(c.in);
    EXPECT_NEAR(c.out.x1, out.x1, 1e-9);
    EXPECT_NEAR(c.out.y1, out.y1, 1e-9);
    EXPECT_NEAR(c.out.x2, out.x2, 1e-9);
    EXPECT_NEAR(c.out.y2, out.y2, 1e-9);
  }
}

// The texts a tool reads a point back from: the layer's own notation
// (plane northing first, degrees as E/N degree-minute-second texts) with
// eight decimals, a paper layer's point as sheet millimetres.
TEST(MapViewGeometry, PointTextsOfTheZoomTool) {
  AttachedView v;
  // A reference to the layer's own block, so the settings made below take effect in the view at
  // once.
  CoordBlock& block = v.view.GetCurrentLayer()->Block();
  const struct {
    int type;
    _FPOINT point;
    const char16_t *x, *y;
  } cases[] = {
      {kCoordPlane, _FPOINT(-5900.125, 12.5), u"       12.50000000", u"    -5900.12500000"},
      {kCoordDegrees, _FPOINT(139.7671, -35.6812), u"E139:46:01.56000000", u"S35:40:52.32000000"},
      {kCoordPaper, _FPOINT(110, 205), u"    20.000", u"    10.000"},
  };
  // With this origin and scale the point (110, 205) is (110 - 100) / 500 * 1000 = 20 mm across the
  // sheet and 5 / 500 * 1000 = 10 mm up. Unlike the plane case, x stays first here, and the texts
  // have three decimals.
  block.PaperOrigin = _FPOINT(100, 200);
  block.PaperScaleDenomi = 500;
  for (const auto& c : cases) {
    block.Type = c.type;
    std::u16string x, y;
    ASSERT_EQ(1, v.view.FormatPointText(c.point, &x, &y)) << c.type;
    EXPECT_EQ(std::u16string(c.x), x) << c.type;
    EXPECT_EQ(std::u16string(c.y), y) << c.type;
  }
}

TEST(MapViewGeometry, TheUpdateHoldsTheScaleBetweenTheLimits) {
  struct Case {
    double minView, maxView, requested, expected;
  };
  // In denominators again: 40000 is held at the limit of 20000, 1000 is raised to 5000, and 8000
  // lies between the limits and passes unchanged.
  const Case cases[] = {{20000, 0, 40000, 20000}, {0, 5000, 1000, 5000}, {20000, 5000, 8000, 8000}};
  for (const Case& c : cases) {
    AttachedView v;
    v.view.SysEnv().MinViewScaleDenomi = c.minView;
    v.view.SysEnv().MaxViewScaleDenomi = c.maxView;
    v.view.SetScaleDenominator(c.requested, 0, 0);
    EXPECT_NEAR(c.expected, v.view.GetScaleDenominator(), 0.01) << c.requested;
  }
}

TEST(MapViewGeometry, TheRecordListFollowsEachUpdateWhenListViewModeIsOn) {
  TestScratch scratch;
  // The store is shared by the whole process, so it is reset before the scratch file is set and
  // again at the end. Otherwise the mode written here could reach other tests.
  QyResetProfileStore();
  QySetProfileFile(scratch.Wide("velunor.ini").c_str());
  for (int mode : {0, 1, 2}) {
    ASSERT_NE(0, QyWriteProfileInt(u"App", u"ListViewMode", mode));
    AttachedView v;
    // Building the attached view may already have refreshed the list; only the two updates below
    // are to count.
    v.host.listRefreshes.clear();
    // The area does not change, yet each update must refresh the list once. The recorded 2 is not
    // the mode, as modes 1 and 2 both give it.
    v.view.SetViewRect(v.view.viewArea, 0);
    v.view.SetViewRect(v.view.viewArea, 0);
    if (mode == 0) EXPECT_TRUE(v.host.listRefreshes.empty());
    else EXPECT_EQ((std::vector<int>{2, 2}), v.host.listRefreshes) << mode;
  }
  QyResetProfileStore();
}

}  // namespace

namespace {

TEST(MapViewGeometry, AWebMercatorLayerFitsItsAreaThroughTheConverter) {
  FakeViewHost host;
  MapCtrlView view(&host);
  host.view = &view;
  OrvMgr* project = NewDegreeProject(QyDRect(139.75, 35.67, 139.79, 35.69));
  // Set before the view gets the project, so the first area is already fitted in the projected
  // coordinates.
  project->GetCurrentLayer()->Block().Projection = 1;  // shown in Web Mercator
  view.SetProject(project);
  ASSERT_EQ(1, view.SetViewRect(QyRotRect{139.77, 35.68, 0.02, 0.01, 0}, 0));
  EXPECT_NEAR(139.77, view.viewArea.cx, 1e-6);
  // Mercator stretches latitude unevenly, so the middle of the fitted area may lie a little off
  // the latitude asked for. Longitude is linear and is held to a millionth.
  EXPECT_NEAR(35.68, view.viewArea.cy, 1e-3);
  EXPECT_GT(view.viewArea.width, 0);
  _FPOINT centre;
  ASSERT_EQ(1, view.ClientToData(400, 300, &centre));
  EXPECT_NEAR(139.77, centre.x, 1e-4);
  EXPECT_GT(view.GetScaleDenominator(), 0);
  // The area covers the asked box at the client's aspect.
  _FPOINT corner;
  ASSERT_EQ(1, view.ClientToData(0, 0, &corner));
  EXPECT_LE(corner.x, 139.76 + 1e-9);
  EXPECT_GE(corner.y, 35.675 - 1e-9);
}

}  // namespace
