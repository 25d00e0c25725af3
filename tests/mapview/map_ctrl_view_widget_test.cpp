// The map view window under the offscreen platform: synthetic Qt events
// (wheel, mouse drag, native pinch and rotation) reach the view and change
// its area, scale and rotation as the view's input rules say; the paint
// sequence draws the map, the centre cross and the empty background; the
// markers run on their timers.
#include "mapview/gui/map_ctrl_view_widget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QWheelEvent>

#include <cmath>

#include "layers/orv_layer.h"
#include "mapview/gui/gps_marker.h"
#include "mapview/map_ctrl_view.h"
#include "mapview/map_markers.h"
#include "mapview/map_view_input.h"
#include "mapview/orv_track_zoom.h"
#include "project/orv_mgr.h"
#include "road_project_fixture.h"
#include "ui/qy_track.h"

namespace {

constexpr int kW = 400, kH = 300;

class MapViewWidget : public ::testing::Test {
 protected:
  void SetUp() override {
    QyTrackResetChain();
    widget = std::make_unique<MapCtrlViewWidget>(&view, nullptr);
    widget->resize(kW, kH);
    widget->show();
    QApplication::processEvents();
    auto* project = new OrvMgr;
    BuildRoadProject(*project);
    view.SetProject(project);
    QApplication::processEvents();
    ASSERT_TRUE(view.viewSet);
  }
  void TearDown() override {
    QyTrackKillAll();
    QyTrackDeleteFinished();
    widget.reset();
  }

  QyRotRect Area() const {
    QyRotRect area;
    view.GetViewRect(&area);
    return area;
  }
  _FPOINT DataAt(int x, int y) const {
    _FPOINT p;
    EXPECT_TRUE(view.ClientToData(x, y, &p));
    return p;
  }
  void Wheel(int delta, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWheelEvent wheel(QPointF(at), QPointF(widget->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget.get(), &wheel);
  }
  void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget.get(), &event);
  }
  void Native(Qt::NativeGestureType type, QPoint at, double value) {
    QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, QPointF(at), QPointF(at),
                              QPointF(widget->mapToGlobal(at)), value, QPointF());
    QApplication::sendEvent(widget.get(), &event);
  }
  // The collected wheel turns are applied when timer 102 runs out.
  void WheelTimer() {
    EXPECT_TRUE(widget->HasTimer(kMapTimerWheel));
    widget->OnTimer(kMapTimerWheel);
    EXPECT_FALSE(widget->HasTimer(kMapTimerWheel));
  }

  MapCtrlView view;
  std::unique_ptr<MapCtrlViewWidget> widget;
};

TEST_F(MapViewWidget, WheelNotchesZoomAroundTheCursor) {
  struct Case {
    std::vector<int> deltas;
    double factor;
  } cases[] = {{{120}, 2}, {{120, 120, 120}, 6}, {{-120}, 0.5}, {{100}, 1}};
  for (const Case& c : cases) {
    const QyRotRect before = Area();
    const double scale = view.GetScaleDenominator();
    const QPoint at(300, 80);
    const _FPOINT under = DataAt(at.x(), at.y());
    for (int delta : c.deltas) Wheel(delta, at);
    if (c.factor == 1) {
      EXPECT_FALSE(widget->HasTimer(kMapTimerWheel));
      EXPECT_EQ(Area().width, before.width);
      Wheel(-100, at);  // takes the held turn back
      continue;
    }
    WheelTimer();
    EXPECT_NEAR(Area().width, before.width / c.factor, before.width * 1e-6) << c.factor;
    EXPECT_NEAR(view.GetScaleDenominator(), scale / c.factor, scale * 1e-3) << c.factor;
    POINT now{};
    ASSERT_TRUE(view.DataToClient(under, &now));
    EXPECT_NEAR(now.x, at.x(), 1) << c.factor;
    EXPECT_NEAR(now.y, at.y(), 1) << c.factor;
  }
}

TEST_F(MapViewWidget, ShiftWheelKeepsTheCentre) {
  const QyRotRect before = Area();
  Wheel(120, QPoint(300, 80), Qt::ShiftModifier);
  WheelTimer();
  EXPECT_NEAR(Area().cx, before.cx, 1e-6);
  EXPECT_NEAR(Area().cy, before.cy, 1e-6);
  EXPECT_NEAR(Area().width, before.width / 2, 1e-6);
}

TEST_F(MapViewWidget, LeftDragMovesTheViewAtTheRelease) {
  const QPoint from(100, 100), to(220, 160);
  const _FPOINT grabbed = DataAt(from.x(), from.y());
  Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  ASSERT_NE(nullptr, dynamic_cast<OrvTrackZoom*>(OrvTrackGetCurrent()));
  EXPECT_EQ(kOrvTrackZoomDragSnapshot, static_cast<OrvTrackZoom*>(OrvTrackGetCurrent())->Mode());
  Mouse(QEvent::MouseMove, QPoint(160, 130), Qt::NoButton, Qt::LeftButton);
  // The snapshot moves with the pointer; the view itself waits for the release.
  POINT still{};
  view.DataToClient(grabbed, &still);
  EXPECT_EQ(still.x, from.x());
  Mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(nullptr, OrvTrackGetCurrent());
  POINT now{};
  ASSERT_TRUE(view.DataToClient(grabbed, &now));
  EXPECT_NEAR(now.x, to.x(), 1);
  EXPECT_NEAR(now.y, to.y(), 1);
}

TEST_F(MapViewWidget, ClickWithoutDragLeavesTheView) {
  const QyRotRect before = Area();
  Mouse(QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton, Qt::LeftButton);
  Mouse(QEvent::MouseMove, QPoint(103, 97), Qt::NoButton, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, QPoint(103, 97), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(nullptr, OrvTrackGetCurrent());
  EXPECT_EQ(Area().cx, before.cx);
  EXPECT_EQ(Area().cy, before.cy);
}

TEST_F(MapViewWidget, LiveDragFollowsThePointerAndRestoresIndirectDraw) {
  view.zoomMode = 2;
  widget = std::make_unique<MapCtrlViewWidget>(&view, nullptr);
  widget->resize(kW, kH);
  widget->show();
  QApplication::processEvents();
  view.DisplaySwitches().IndirectDraw = 0;
  const _FPOINT grabbed = DataAt(100, 100);
  Mouse(QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(1, view.DisplaySwitches().IndirectDraw);
  Mouse(QEvent::MouseMove, QPoint(150, 120), Qt::NoButton, Qt::LeftButton);
  POINT now{};
  ASSERT_TRUE(view.DataToClient(grabbed, &now));
  EXPECT_NEAR(now.x, 150, 1);
  EXPECT_NEAR(now.y, 120, 1);
  // The right button ends the drag; the switch gets its old value.
  Mouse(QEvent::MouseButtonPress, QPoint(150, 120), Qt::RightButton, Qt::LeftButton | Qt::RightButton);
  Mouse(QEvent::MouseButtonRelease, QPoint(150, 120), Qt::RightButton, Qt::LeftButton);
  EXPECT_EQ(nullptr, OrvTrackGetCurrent());
  EXPECT_EQ(0, view.DisplaySwitches().IndirectDraw);
}

TEST_F(MapViewWidget, PinchZoomsAndRotationTurnsTheView) {
  const double scale = view.GetScaleDenominator();
  const QyRotRect before = Area();
  const QPoint at(200, 150);
  Native(Qt::BeginNativeGesture, at, 0);
  Native(Qt::ZoomNativeGesture, at, 0.02);  // 2 %: below the threshold
  EXPECT_NEAR(view.GetScaleDenominator(), scale, scale * 1e-9);
  Native(Qt::ZoomNativeGesture, at, 0.96);  // 1.02 x 1.96 = 2
  Native(Qt::EndNativeGesture, at, 0);
  EXPECT_NEAR(view.GetScaleDenominator(), scale / 2, scale * 1e-3);
  EXPECT_NEAR(Area().width, before.width / 2, before.width * 1e-3);

  const int indirect = view.DisplaySwitches().IndirectDraw;
  Native(Qt::BeginNativeGesture, at, 0);
  Native(Qt::RotateNativeGesture, at, -2);  // within 3 degrees: not applied yet
  EXPECT_NEAR(view.rotation, 0, 1e-9);
  Native(Qt::RotateNativeGesture, at, -28);
  EXPECT_NEAR(view.rotation, 30, 1e-6);
  Native(Qt::EndNativeGesture, at, 0);
  EXPECT_NEAR(view.rotation, 30, 1e-6);
  EXPECT_EQ(indirect, view.DisplaySwitches().IndirectDraw);
}

uint32_t PixelAt(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

TEST_F(MapViewWidget, PaintDrawsTheMapAndTheCentreCross) {
  widget->repaint();
  const QImage& picture = widget->Picture();
  ASSERT_EQ(picture.width(), kW);
  // The class-1 road runs through the middle in red.
  bool red = false;
  for (int y = kH / 2 - 4; y <= kH / 2 + 4; ++y) red = red || PixelAt(picture, 20, y) == 0xDC0000;
  EXPECT_TRUE(red);
  // The cross: navy at 3/4 opacity, 19 pixels up the vertical arm (at 96 DPI).
  const int arm = MapCenterMarkerArm(widget->logicalDpiX());
  const QRgb onArm = picture.pixel(kW / 2, kH / 2 - arm + 2);
  EXPECT_LT(qRed(onArm), 80);
  EXPECT_GT(qBlue(onArm), 80);
  EXPECT_EQ(PixelAt(picture, kW / 2, kH / 2 - arm - 3), 0xFFFFFF);

  view.GetProject()->SetParamInt(u"CenterMarker", 0);
  view.Redraw(kRedrawNow);
  EXPECT_EQ(PixelAt(widget->Picture(), kW / 2, kH / 2 - arm + 2), 0xFFFFFF);
}

TEST(MapViewWidgetEmpty, WithoutProjectTheBackgroundIsLightCyan) {
  MapCtrlView view;
  MapCtrlViewWidget widget(&view, nullptr);
  widget.resize(kW, kH);
  widget.show();
  QApplication::processEvents();
  widget.repaint();
  EXPECT_EQ(PixelAt(widget.Picture(), kW / 2, kH / 2), 0xC0FFFFu);
}

TEST_F(MapViewWidget, PositionMarkerAnimatesOnItsTimerUntilHidden) {
  OrvLayer* layer = view.GetCurrentLayer();
  ASSERT_NE(nullptr, layer);
  const _FPOINT centre = DataAt(kW / 2, kH / 2);
  _FPOINT lonLat;
  ASSERT_TRUE(layer->ToLonLat(centre, lonLat));
  widget->ShowPositionMarker(&lonLat, 5);
  EXPECT_TRUE(widget->HasTimer(kMapTimerPositionMarker));
  widget->OnTimer(kMapTimerPositionMarker);
  const GpsMarker* marker = widget->PositionMarker();
  ASSERT_TRUE(marker->IsShown());
  EXPECT_NEAR(marker->X(), kW / 2, 1);
  EXPECT_NEAR(marker->Y(), kH / 2, 1);
  EXPECT_EQ(marker->Alpha(), static_cast<int>((1 - 11.0 / 20) * 128 + 1));
  widget->ShowPositionMarker(nullptr, 0);
  EXPECT_FALSE(widget->HasTimer(kMapTimerPositionMarker));
  EXPECT_FALSE(marker->IsShown());
  // The target marker is red and runs on its own timer.
  EXPECT_EQ(widget->TargetMarker()->Color(), kMapTargetMarkerColor);
  widget->ShowTargetMarker(&lonLat);
  EXPECT_TRUE(widget->HasTimer(kMapTimerTargetMarker));
}

}  // namespace
