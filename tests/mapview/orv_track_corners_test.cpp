// The map tools' corners of a turned rectangle on the view: over a layer in
// degrees the frame keeps its right angles and its sides on the screen,
// over a plane layer the data corners go to the view as they are.
#include <gtest/gtest.h>

#include <cmath>

#include "mapview/orv_track.h"
#include "map_view_test_host.h"

namespace {

class CornerTool : public OrvTrack {
 public:
  CornerTool() : OrvTrack(kOrvTrackKindGeneral) {}
};

double Dot(const _FPOINT& a, const _FPOINT& b, const _FPOINT& c) {
  return (b.x - a.x) * (c.x - a.x) + (b.y - a.y) * (c.y - a.y);
}
double Length(const _FPOINT& a, const _FPOINT& b) { return std::hypot(b.x - a.x, b.y - a.y); }

TEST(OrvTrackCorners, ATurnedFrameOverDegreesKeepsItsRightAnglesAndSidesOnTheView) {
  FakeViewHost host;
  MapCtrlView view(&host);
  host.view = &view;
  view.SetProject(NewDegreeProject(QyDRect(139.75, 35.67, 139.79, 35.69)));
  CornerTool tool;
  const QyRotRect upright{139.77, 35.68, 0.004, 0.002, 0};
  _FPOINT flat[4];
  ASSERT_EQ(tool.RotatedRectViewCorners(&view, upright, flat), 1);
  const double w = Length(flat[0], flat[3]), h = Length(flat[0], flat[1]);
  for (double angle : {0.5, -1.2, 3.0}) {
    QyRotRect turned = upright;
    turned.angle = angle;
    _FPOINT corners[4];
    ASSERT_EQ(tool.RotatedRectViewCorners(&view, turned, corners), 1);
    // A rectangle of the upright one's sides about the same centre.
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(Dot(corners[i], corners[(i + 1) % 4], corners[(i + 3) % 4]), 0, 1e-6 * w * h) << angle << " " << i;
    EXPECT_NEAR(Length(corners[0], corners[3]), w, 1e-9 * w) << angle;
    EXPECT_NEAR(Length(corners[0], corners[1]), h, 1e-9 * h) << angle;
    _FPOINT centre;
    ASSERT_EQ(view.DataToView(_FPOINT(turned.cx, turned.cy, 0), &centre), 1);
    EXPECT_NEAR((corners[0].x + corners[2].x) / 2, centre.x, 1e-9);
    EXPECT_NEAR((corners[0].y + corners[2].y) / 2, centre.y, 1e-9);
    // Turned the way the data corners turn: corner 4 leaves corner 1 at
    // the angle below the screen's x axis (the screen's y runs down).
    EXPECT_NEAR(std::atan2(corners[3].y - corners[0].y, corners[3].x - corners[0].x),
                std::remainder(angle, 2 * 3.14159265358979323846), 1e-9)
        << angle;
    // Degrees of longitude and latitude are not of one length: the data
    // corners of the same frame lose the right angle on the view.
    _FPOINT skewed[4];
    ASSERT_EQ(view.RotRectToView(turned, skewed), 1);
    EXPECT_GT(std::fabs(Dot(skewed[0], skewed[1], skewed[3])), 1e-3 * w * h) << angle;
  }
}

TEST(OrvTrackCorners, OverAPlaneLayerTheDataCornersGoToTheView) {
  AttachedView v;
  CornerTool tool;
  const QyRotRect turned{kRoadCx, kRoadCy, 40, 20, 0.7};
  _FPOINT corners[4], expected[4];
  ASSERT_EQ(tool.RotatedRectViewCorners(&v.view, turned, corners), 1);
  ASSERT_EQ(v.view.RotRectToView(turned, expected), 1);
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(corners[i].x, expected[i].x);
    EXPECT_DOUBLE_EQ(corners[i].y, expected[i].y);
  }
  EXPECT_EQ(tool.RotatedRectViewCorners(nullptr, turned, corners), 0);
}

}  // namespace
