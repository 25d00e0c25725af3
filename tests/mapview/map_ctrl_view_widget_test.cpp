// The map view window under the offscreen platform: synthetic Qt events
// (wheel, mouse drag, native pinch and rotation) reach the view and change
// its area, scale and rotation as the view's input rules say; the paint
// sequence draws the map, the centre cross and the empty background; a
// wheel step over web tiles zooms the picture shown so far on the window;
// the markers run on their timers.
#include "mapview/gui/map_ctrl_view_widget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QWheelEvent>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "layers/orv_layer.h"
#include "mapview/gui/gps_marker.h"
#include "mapview/map_ctrl_view.h"
#include "mapview/map_markers.h"
#include "mapview/map_view_input.h"
#include "mapview/orv_track_zoom.h"
#include "core/orv_le.h"
#include "project/orv_mgr.h"
#include "render/symbology/render_params.h"
#include "render/symbology/symbol_blocks.h"
#include "render/symbology/symbol_items.h"
#include "road_view_widget.h"
#include "transition_stages.h"
#include "ui/qy_track.h"

namespace {

constexpr int kW = 400, kH = 300;

// Qt events are sent straight to the widget, so their effect can be checked on the next line. Work
// the widget leaves to a timer is run by calling OnTimer by hand, which spares the tests from
// waiting for the clock.
class MapViewWidget : public ::testing::Test {
 protected:
  void SetUp() override {
    ShowRoadProjectInWidget(view, widget, kW, kH);
    ASSERT_TRUE(view.viewSet);
  }
  void TearDown() override { CloseRoadProjectWidget(widget); }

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
  // The turn goes into the angle delta, where 120 is one notch of a common wheel; the pixel delta
  // stays empty.
  void Wheel(int delta, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWheelEvent wheel(QPointF(at), QPointF(widget->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget.get(), &wheel);
  }
  // The argument button is the one that caused the event and buttons are those held after it, so a
  // move passes NoButton with the held button, and a release passes the button with what is still
  // down.
  void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget.get(), &event);
  }
  // The meaning of value depends on the type: a relative change for a zoom, 0.02 for 2 %, and
  // degrees for a rotation.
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

  // Declared before the widget, which works on it, so that the widget is destroyed first.
  MapCtrlView view;
  std::unique_ptr<MapCtrlViewWidget> widget;
};

TEST_F(MapViewWidget, WheelNotchesZoomAroundTheCursor) {
  // Turns collected before the timer runs out add up: three notches give 2 x 3 = 6, not 2 x 2 x 2
  // = 8. A turn of 100 is short of a notch and changes nothing.
  struct Case {
    std::vector<int> deltas;
    double factor;
  } cases[] = {{{120}, 2}, {{120, 120, 120}, 6}, {{-120}, 0.5}, {{100}, 1}};
  for (const Case& c : cases) {
    // The cases run on the same view, so each is measured against the area and scale that the one
    // before left behind.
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
    // The data point that lay under the cursor is projected again with the new area and must be
    // within a pixel of (300, 80).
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
  // The press itself starts the drag tool. The assertion also covers the static_cast on the next
  // line, which would be invalid for another type.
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
  // Three pixels each way do not count as a drag. The centre is compared exactly, since the view
  // must not be set again at all, not even to a value rounded close by.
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
  // The steps of one gesture multiply, including the 2 % held back at first. The product is
  // 1.9992, which is why the scale below is compared with a tolerance of a thousandth.
  Native(Qt::ZoomNativeGesture, at, 0.96);  // 1.02 x 1.96 = 2
  Native(Qt::EndNativeGesture, at, 0);
  EXPECT_NEAR(view.GetScaleDenominator(), scale / 2, scale * 1e-3);
  EXPECT_NEAR(Area().width, before.width / 2, before.width * 1e-3);

  const int indirect = view.DisplaySwitches().IndirectDraw;
  Native(Qt::BeginNativeGesture, at, 0);
  Native(Qt::RotateNativeGesture, at, -2);  // within 3 degrees: not applied yet
  EXPECT_NEAR(view.rotation, 0, 1e-9);
  // The held 2 degrees are not lost: -2 and -28 make -30, and the view turns by +30, with the sign
  // reversed.
  Native(Qt::RotateNativeGesture, at, -28);
  EXPECT_NEAR(view.rotation, 30, 1e-6);
  Native(Qt::EndNativeGesture, at, 0);
  EXPECT_NEAR(view.rotation, 30, 1e-6);
  EXPECT_EQ(indirect, view.DisplaySwitches().IndirectDraw);
}

// Masks out the alpha byte, so a pixel compares directly with 0xRRGGBB.
uint32_t PixelAt(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

TEST_F(MapViewWidget, PaintDrawsTheMapAndTheCentreCross) {
  widget->repaint();
  const QImage& picture = widget->Picture();
  ASSERT_EQ(picture.width(), kW);
  // The class-1 road runs through the middle in red.
  bool red = false;
  // The road may fall a few rows off the middle by rounding, so nine rows are searched. Column 20
  // keeps clear of the cross, which sits at the centre column.
  for (int y = kH / 2 - 4; y <= kH / 2 + 4; ++y) red = red || PixelAt(picture, 20, y) == 0xDC0000;
  EXPECT_TRUE(red);
  // The cross: navy at 3/4 opacity, 19 pixels up the vertical arm (at 96 DPI).
  const int arm = MapCenterMarkerArm(widget->logicalDpiX());
  const QRgb onArm = picture.pixel(kW / 2, kH / 2 - arm + 2);
  // A quarter of the white paper shows through: red is about 255 / 4 = 64, and blue about 0.75 x
  // 128 + 64 = 160.
  EXPECT_LT(qRed(onArm), 80);
  EXPECT_GT(qBlue(onArm), 80);
  EXPECT_EQ(PixelAt(picture, kW / 2, kH / 2 - arm - 3), 0xFFFFFF);

  view.GetProject()->SetParamInt(u"CenterMarker", 0);
  view.Redraw(kRedrawNow);
  EXPECT_EQ(PixelAt(widget->Picture(), kW / 2, kH / 2 - arm + 2), 0xFFFFFF);
}

TEST_F(MapViewWidget, AWheelStepOverWebTilesZoomsTheShownPictureOnTheWindow) {
  view.DisplaySwitches().BackgroundKind = 20;
  widget->repaint();
  // Taken before the wheel turns, since the paint after it draws over the widget's picture.
  const QImage before = widget->Picture().convertToFormat(QImage::Format_RGB32);
  TransitionStages stages(kW, kH);
  std::vector<QImage> shown;
  // The copy gives each frame pixels of its own; the widget goes on drawing into its picture for
  // the next one.
  stages.afterFrame = [&] { shown.push_back(widget->Picture().copy()); };
  Wheel(120, QPoint(kW / 2, kH / 2));
  WheelTimer();
  widget->repaint();
  // The picture handed to the transition is the one the window showed,
  // not the white paper the paint starts on.
  ASSERT_GE(stages.handedWidth, kW - 1);
  // The pixels come as one flat array, row after row, so the height follows from its size, and
  // pixel (x, y) is at y * width + x. The picture handed over may be one pixel short of the window
  // on either axis.
  const int handedHeight = static_cast<int>(stages.handed.size()) / stages.handedWidth;
  ASSERT_GE(handedHeight, kH - 1);
  int differing = 0;
  for (int y = 0; y < handedHeight; ++y)
    for (int x = 0; x < stages.handedWidth; ++x)
      differing += stages.handed[static_cast<size_t>(y) * stages.handedWidth + x] != (before.pixel(x, y) & 0xFFFFFF);
  EXPECT_EQ(0, differing);
  // The window's picture takes each frame as it is drawn.
  ASSERT_EQ(9u, shown.size());
  ASSERT_EQ(9u, stages.frames.size());
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i + 1);
    ASSERT_EQ(kW, shown[i].width());
    int off = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        off += (shown[i].pixel(x, y) & 0xFFFFFF) != stages.frames[i][static_cast<size_t>(y) * kW + x];
    EXPECT_EQ(0, off);
  }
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
  // The marker takes longitude and latitude, so the client centre is converted out of the layer's
  // system and must come back to (200, 150) within a pixel.
  ASSERT_TRUE(layer->ToLonLat(centre, lonLat));
  widget->ShowPositionMarker(&lonLat, 5);
  EXPECT_TRUE(widget->HasTimer(kMapTimerPositionMarker));
  widget->OnTimer(kMapTimerPositionMarker);
  const GpsMarker* marker = widget->PositionMarker();
  ASSERT_TRUE(marker->IsShown());
  EXPECT_NEAR(marker->X(), kW / 2, 1);
  EXPECT_NEAR(marker->Y(), kH / 2, 1);
  // The expression is 0.45 x 128 + 1 = 58.6, and the cast cuts it to 58.
  EXPECT_EQ(marker->Alpha(), static_cast<int>((1 - 11.0 / 20) * 128 + 1));
  // A null position hides the marker and stops its timer; the marker object itself stays, as the
  // pointer taken before is still used below.
  widget->ShowPositionMarker(nullptr, 0);
  EXPECT_FALSE(widget->HasTimer(kMapTimerPositionMarker));
  EXPECT_FALSE(marker->IsShown());
  // The target marker is red and runs on its own timer.
  EXPECT_EQ(widget->TargetMarker()->Color(), kMapTargetMarkerColor);
  widget->ShowTargetMarker(&lonLat);
  EXPECT_TRUE(widget->HasTimer(kMapTimerTargetMarker));
}

}  // namespace

namespace {

// A map tool that records what reaches it.
class RecordingTool : public OrvTrack {
 public:
  RecordingTool() : OrvTrack(kOrvTrackKindGeneral) {}
  void OnLButtonDown(MapCtrlView*, unsigned flags, const _FPOINT&) override { Note("LDown", flags); }
  void OnMButtonDown(MapCtrlView*, unsigned flags, const _FPOINT&) override { Note("MDown", flags); }
  void OnRButtonDown(MapCtrlView*, unsigned flags, const _FPOINT&) override { Note("RDown", flags); }
  void OnRButtonUp(MapCtrlView*, unsigned flags, const _FPOINT&) override { Note("RUp", flags); }
  void OnMButtonDblClk(MapCtrlView*, unsigned flags, const _FPOINT&) override { Note("MDbl", flags); }
  void MouseMoveSnapped(MapCtrlView*, unsigned flags, const _FPOINT&) override { Note("Move", flags); }
  // The timer id goes where the other calls put their flags, so timer 7 is recorded as "Timer 7".
  void OnTimer(MapCtrlView*, int id) override { Note("Timer", static_cast<unsigned>(id)); }
  void AfterViewPaint() override { Note("Painted", 0); }
  void Note(const char* what, unsigned flags) { calls.push_back(std::string(what) + " " + std::to_string(flags)); }
  // Static, so that the record can be read without holding on to a tool that may already be
  // deleted. The tests share it, so it has to be cleared before use.
  static std::vector<std::string> calls;
};
std::vector<std::string> RecordingTool::calls;

// A parent window that keeps the messages posted to it.
class ParentWindow : public QWidget, public plat::Window {
 public:
  ParentWindow() : plat::Window(this) {}
  std::vector<std::array<long long, 3>> messages;

 protected:
  plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override {
    messages.push_back({static_cast<long long>(message), static_cast<long long>(wParam), static_cast<long long>(lParam)});
    return 0;
  }
};

class MapViewWidgetTool : public MapViewWidget {
 protected:
  void StartTool() {
    RecordingTool::calls.clear();
    // 4 is the answer for a started tool. A failed ASSERT in this helper ends the helper, not the
    // test that called it.
    ASSERT_EQ(4, view.StartTrack([] { return static_cast<OrvTrack*>(new RecordingTool); }, {}, 0));
  }
  void Press(QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(at), QPointF(widget->mapToGlobal(at)), button, button,
                      modifiers);
    QApplication::sendEvent(widget.get(), &event);
  }
};

TEST_F(MapViewWidgetTool, QtEventsReachTheToolWithTheViewsKeyFlags) {
  StartTool();
  Press(QPoint(50, 50), Qt::LeftButton, Qt::NoModifier);
  Press(QPoint(50, 50), Qt::LeftButton, Qt::ControlModifier);
  Press(QPoint(50, 50), Qt::RightButton, Qt::ShiftModifier);
  QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(60, 60), QPointF(widget->mapToGlobal(QPoint(60, 60))),
                  Qt::MiddleButton, Qt::MiddleButton, Qt::NoModifier);
  QApplication::sendEvent(widget.get(), &dbl);
  Mouse(QEvent::MouseMove, QPoint(70, 70), Qt::NoButton, Qt::NoButton);
  widget->OnTimer(7);
  // With the control key the left press arrives as a middle press. The number is the sum of the
  // keys and buttons held: 1 + 8 for left with control, 2 + 4 for right with shift, 16 for the
  // middle button alone. The timer id passes through unchanged.
  EXPECT_EQ(RecordingTool::calls, (std::vector<std::string>{"LDown 1", "MDown 9", "RDown 6", "MDbl 16", "Move 0",
                                                            "Timer 7"}));
}

TEST_F(MapViewWidgetTool, PaintTellsTheToolOfThisView) {
  StartTool();
  view.Redraw(kRedrawNow);
  EXPECT_EQ(RecordingTool::calls, (std::vector<std::string>{"Painted 0"}));
}

TEST_F(MapViewWidgetTool, PenRightPressMessageBecomesTheToolsRightPress) {
  StartTool();
  // The low 16 bits of the last argument hold x and the bits above them y, so this is the point
  // (120, 80).
  widget->DeliverMessage(kMapMsgPenRightPress, 2, (80 << 16) | 120);
  // The same message with 1 instead of 2 must add nothing: one entry is expected for the two.
  widget->DeliverMessage(kMapMsgPenRightPress, 1, (80 << 16) | 120);
  EXPECT_EQ(RecordingTool::calls, (std::vector<std::string>{"RDown 2"}));
}

TEST_F(MapViewWidgetTool, PenBarrelPressReachesTheToolAsARightPress) {
  StartTool();
  const QPointF at(90, 40);
  QTabletEvent pen(QEvent::TabletPress, QPointingDevice::primaryPointingDevice(), at, widget->mapToGlobal(at), 0.5,
                   0, 0, 0, 0, 0, Qt::NoModifier, Qt::RightButton, Qt::RightButton);
  QApplication::sendEvent(widget.get(), &pen);
  // Qt makes a mouse event out of a tablet event that nobody accepts, so an unaccepted press could
  // reach the view a second time.
  EXPECT_TRUE(pen.isAccepted());
  QApplication::processEvents();  // the press arrives as a posted message
  EXPECT_EQ(RecordingTool::calls, (std::vector<std::string>{"RDown 2"}));
}

TEST(MapViewWidgetParent, QuickRightClickPostsTheGpsLogMenuToTheParent) {
  QyTrackResetChain();
  // The parent is declared first and so destroyed last. In the reverse order it would delete its
  // child widget, which lives on the stack.
  ParentWindow parent;
  parent.resize(kW, kH);
  MapCtrlView view;
  MapCtrlViewWidget widget(&view, &parent);
  widget.resize(kW, kH);
  parent.show();
  QApplication::processEvents();
  auto* project = new OrvMgr;
  BuildRoadProject(*project);
  view.SetProject(project);
  const QPoint at(120, 80);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(widget.mapToGlobal(at)), Qt::RightButton,
                    Qt::RightButton, Qt::NoModifier);
  // Sent directly after the press at the same point, with no move between, which makes it a click
  // and not a drag.
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(widget.mapToGlobal(at)), Qt::RightButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&widget, &press);
  QApplication::sendEvent(&widget, &release);
  // The message is posted rather than sent, so the event loop has to run before the parent has it.
  QApplication::processEvents();
  ASSERT_EQ(parent.messages.size(), 1u);
  EXPECT_EQ(parent.messages[0], (std::array<long long, 3>{kMapMsgGpsLogMenu, 120, 80}));
}

}  // namespace

namespace {

// A compass symbol for the system palette: a green triangle in a frame of
// 10 x 20 units, pointing up.
PntPat TriangleCompass() {
  const int points = 3;
  const uint64_t size = kVSymbolHeaderSize + kVSymbolPartHead + kVSymbolPointSize * points;
  // The caller owns the block through the returned pattern and must release it with
  // SymbolBlockFree.
  uint8_t* block = SymbolBlockAlloc(size);
  orv_le::PutI32(block, kVSymbolHeaderSize);
  orv_le::PutF64(block + 8, 0), orv_le::PutF64(block + 16, 0), orv_le::PutF64(block + 24, 10),
      orv_le::PutF64(block + 32, 20);
  orv_le::PutI32(block + 44, 1);
  orv_le::PutI32(block + 48, static_cast<int32_t>(size - kVSymbolHeaderSize));
  uint8_t* part = block + kVSymbolHeaderSize;
  orv_le::PutI32(part, 2);  // a polygon
  orv_le::PutI32(part + 4, points);
  PolBrush brush{};
  brush.Color = RGB(0, 255, 0);
  PolBrushToSymbolItem(brush, part + 8);
  const double xy[3][2] = {{0, 0}, {10, 0}, {5, 20}};
  for (int i = 0; i < points; ++i) {
    // A point takes 24 bytes, x at 0 and y at 8: the third starts 48 bytes into the points. Its y
    // of 20 is the top, as y grows upwards in symbol units.
    orv_le::PutF64(part + kVSymbolPartHead + 24 * i, xy[i][0]);
    orv_le::PutF64(part + kVSymbolPartHead + 24 * i + 8, xy[i][1]);
  }
  PntPat pattern{};
  pattern.Range0 = pattern.Range1 = 321;
  pattern.Factor = 1;
  pattern.PatternData = block;
  pattern.PatternSize = static_cast<uint32_t>(size);
  return pattern;
}

TEST_F(MapViewWidget, CompassSitsInTheChosenCornerWhenThePaletteHasIt) {
  widget->repaint();
  const QImage without = widget->Picture();
  OrvMgr* project = view.GetProject();
  project->SetParamInt(u"Compass", 3);
  project->SetParamDouble(u"CompassSize", 10);
  view.Redraw(kRedrawNow);
  // No symbol 321 yet: nothing drawn in the corner.
  EXPECT_EQ(widget->Picture().pixel(377, 259), without.pixel(377, 259));

  const PntPat compass = TriangleCompass();
  project->GetSystemPalette()->AppendPntPats(&compass, 1, 0);  // the palette keeps a copy
  // Freed before the redraw, so the compass drawn below can come from nowhere but the palette's
  // copy.
  SymbolBlockFree(compass.PatternData);
  view.Redraw(kRedrawNow);
  // 10 mm at 96 DPI: 37 x 74 pixels, its centre 4 pixels in from the bottom right corner.
  const MapCompassPlacement place = MapCompassPlace(3, 10, widget->logicalDpiX(), 10, 20, 0, 0, 0, kW, kH);
  // 10 mm is 10 / 25.4 x 96 = 37.8 pixels, cut to 37, and the height is twice that. From the right
  // edge 400 - 4 - 18.5 gives 377, from the bottom 300 - 4 - 37 gives 259.
  EXPECT_EQ(place.cx, 377);
  EXPECT_EQ(place.cy, 259);
  EXPECT_EQ(PixelAt(widget->Picture(), place.cx, place.cy), 0x00FF00u);
  // 50 pixels above the centre is past the symbol's top, which is 37 away.
  EXPECT_NE(PixelAt(widget->Picture(), place.cx, place.cy - 50), 0x00FF00u);
  EXPECT_NE(PixelAt(widget->Picture(), 40, 40), 0x00FF00u);
}

}  // namespace

#include "../support/fake_opener.h"
#include "mapview/gui/map_tip_window.h"
#include "ui/gui/qy_tip_text_view.h"

namespace {

// A msg link of the map's tip goes to the view's message-link handler,
// which does nothing: it opens nothing, where an href link the view leaves
// opens through the desktop.
TEST_F(MapViewWidget, AMessageLinkOfTheTipDoesNothingWhereAnHrefLinkOpens) {
  FakeOpener opener;
  QyToolTip& tip = widget->TipWindow()->ToolTip();
  ASSERT_TRUE(tip.ShowAt(widget->mapToGlobal(QPoint(10, 10)), u"<a msg=mailto:m@example.org>m</a> "
                                                            u"<a href=mailto:h@example.org>h</a>"));
  auto* text = tip.Popup()->findChild<QyTipTextView*>("QyToolTipText");
  ASSERT_NE(text, nullptr);
  ASSERT_EQ(text->Links().size(), 2u);
  EXPECT_EQ(text->Links()[0].kind, kQyLinkMsg);
  // The message link goes first: had it started a program, that one would be the first the opener
  // reports.
  text->ActivateLinkAt(0);
  text->ActivateLinkAt(1);
  // The first program the desktop started is the one for the href link.
  EXPECT_EQ(opener.ReadArguments(), "xdg-open|mailto:h@example.org|");
  tip.HideTip();
}

// A paint that draws the map anew first hides the tip, even one that is not
// hidden by mouse moves; a repaint that only shows the picture keeps it.
TEST_F(MapViewWidget, ANewPaintOfTheMapHidesTheTipFirst) {
  MapTipToolTip* tip = widget->TipWindow();
  tip->SetAutoHide(false);
  ASSERT_TRUE(tip->ShowAt(widget->mapToGlobal(QPoint(10, 10)).x(), widget->mapToGlobal(QPoint(10, 10)).y(),
                          u"\u5730\u756a 12"));
  widget->repaint();
  EXPECT_TRUE(tip->IsShowing());
  view.Redraw(kRedrawNow);
  EXPECT_FALSE(tip->IsShowing());
}

}  // namespace
