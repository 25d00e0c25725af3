/*
 * Runs the window of a map view: it feeds mouse, wheel, pen, touch and timer events to the input
 * logic and serves the view as its host for drawing, cursor and tips. Input goes from the event
 * handlers to MapViewInput and MapViewGestures, which act on the view and the current tool through
 * Port. Drawing has two stages: PaintSurface lets the view draw into a kept device context and
 * copies it into picture_, and paintEvent shows that picture. needsPaint_ marks the picture as out
 * of date, and inPaint_ keeps a running paint from being entered again. The overview map and the
 * markers exist from OnCreate on.
 */
#include "mapview/gui/map_ctrl_view_widget.h"

#include <utility>

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QTimer>
#include <QKeyEvent>
#include <QGestureEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPanGesture>
#include <QPinchGesture>
#include <QTabletEvent>
#include <QTapAndHoldGesture>

#include <chrono>
#include <cstring>
#include <vector>

#include "core/orv_le.h"
#include "foundation/qy_profile_values.h"
#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_styles.h"
#include "layers/orv_layer.h"
#include "mapview/gui/gps_marker.h"
#include "mapview/gui/index_map_wnd.h"
#include "mapview/gui/map_tip_window.h"
#include "mapview/map_view_tips.h"
#include "platform/gui/plat_qt_icon.h"
#include "platform/gui/plat_show_now.h"
#include "mapview/gui/tool_overlay_painter.h"
#include "mapview/gui/map_measure_balloon.h"
#include "mapview/gui/track_fix_dlg.h"
#include "mapview/map_ctrl_view.h"
#include "mapview/map_survey_pick.h"
#include "mapview/map_markers.h"
#include "mapview/map_view_gestures.h"
#include "mapview/map_view_input.h"
#include "mapview/orv_track_zoom.h"
#include "platform/plat_dc_pixels.h"
#include "platform/plat_gdiplus.h"
#include "project/orv_mgr.h"
#include "render/symbology/point_patterns.h"
#include "render/symbology/render_params.h"
#include "render/symbology/symbol_blocks.h"
#include "ui/qy_track.h"

namespace {

// The empty view's background (a Windows colour value) and the application
// name's offsets from the top right corner.
constexpr COLORREF kEmptyBackground = 0xFFFFC0;
// The class code of the compass symbol in the project's system palette.
constexpr int kMapCompassClassCode = 321;

// Windows mouse flags carry Shift and Ctrl but not Alt, so Alt is asked from the keyboard at the
// moment the event is handled.
unsigned WithAlt(unsigned flags) {
  if (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier) flags |= kMapKeyAlt;
  return flags;
}

// A steady clock never jumps back when the system time is set, so differences between two readings
// stay valid as durations.
int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The rotate gesture's argument for a turn in degrees (the inverse of the
// view's own conversion of the argument).
double RotateArgument(double degrees) {
  // The range -360 to 360 degrees maps onto 0 to 65535: 0 degrees gives 32767.5, and 90 degrees
  // gives (1.5708 + 6.2832) / 12.5664 * 65535, about 40959.
  return (degrees / 57.29577951308232 + 6.2831853) / (4 * 3.14159265) * 65535;
}

// Finished and cancelled gestures both count as the end, so a begun gesture is closed even when Qt
// cancels it.
MapGesturePhase PhaseOf(Qt::GestureState state) {
  if (state == Qt::GestureStarted) return MapGesturePhase::kBegin;
  if (state == Qt::GestureUpdated) return MapGesturePhase::kMove;
  return MapGesturePhase::kEnd;
}

// Both markers share one profile section and the same defaults; the target marker's keys differ by
// the suffix 2.
MapMarkerSettings ReadMarkerSettings(bool target) {
  MapMarkerSettings s;
  s.coreSize = QyGetProfileDouble(u"GPSMarker", target ? u"CoreSize2" : u"CoreSize", 2.5);
  s.maxSize = QyGetProfileDouble(u"GPSMarker", target ? u"MaxSize2" : u"MaxSize", 15.0);
  s.maxCount = QyGetProfileInt(u"GPSMarker", target ? u"MaxCount2" : u"MaxCount", 20);
  return s;
}

}  // namespace

// What the input logic asks of the view, its tool and the window.
class MapCtrlViewWidget::Port : public MapViewInputPort {
 public:
  // Takes the view from the widget, so the widget's view_ must be set before the port is made.
  explicit Port(MapCtrlViewWidget* w) : w_(w), view_(w->view_) {}

  bool ClientToData(int x, int y, _FPOINT* out) override { return view_->ClientToData(x, y, out) != 0; }
  bool HasProject() override { return view_->GetProject() != nullptr; }
  // Takes screen coordinates, unlike the other position tests here, which take client coordinates.
  bool ScreenPointInWindow(int x, int y) override {
    return QRect(w_->mapToGlobal(QPoint(0, 0)), w_->size()).contains(QPoint(x, y));
  }
  bool IsPainting() override { return view_->runningPaint != nullptr; }
  void AbortPaint() override { view_->AbortPaint(); }
  bool AccumulateWheel(int delta, unsigned flags) override { return view_->AccumulateWheel(delta, flags) != 0; }
  unsigned WheelFlags() override { return view_->wheelFlags; }
  // Zooms about the cursor's position at the time of the call, which may differ from where the
  // wheel was turned.
  void ApplyWheelZoom(unsigned flags) override {
    int x = 0, y = 0;
    CursorPosition(&x, &y);
    view_->ApplyWheelZoom(flags, x, y);
  }
  void GestureZoomBegin(int x, int y, double argument) override { view_->GestureZoomBegin(x, y, argument); }
  void GestureZoomMove(double argument) override { view_->GestureZoomMove(argument); }
  void GestureZoomEnd() override { view_->GestureZoomEnd(); }
  void GesturePanBegin(int x, int y) override { view_->GesturePanBegin(x, y); }
  bool GesturePanMove(int x, int y) override { return view_->GesturePanMove(x, y) != 0; }
  void GesturePanEnd() override { view_->GesturePanEnd(); }
  // The input side works in degrees, while the view expects the packed gesture argument, so the
  // three rotate calls convert on the way.
  void GestureRotateBegin(double degrees) override { view_->GestureRotateBegin(RotateArgument(degrees)); }
  void GestureRotateMove(double degrees) override { view_->GestureRotateMove(RotateArgument(degrees)); }
  void GestureRotateEnd(double degrees) override { view_->GestureRotateEnd(RotateArgument(degrees)); }

  bool HasTool() override { return OrvTrackGetCurrent() != nullptr; }
  // The current tool is looked up anew for each call and no pointer to it is kept, since a tool
  // can end or be replaced between two events.
  void ToolButton(MapToolButton which, unsigned flags, const _FPOINT& p) override {
    OrvTrack* tool = OrvTrackGetCurrent();
    if (tool == nullptr) return;
    switch (which) {
      case MapToolButton::kLButtonDown: tool->OnLButtonDown(view_, flags, p); break;
      case MapToolButton::kLButtonUp: tool->OnLButtonUp(view_, flags, p); break;
      case MapToolButton::kLButtonDblClk: tool->OnLButtonDblClk(view_, flags, p); break;
      case MapToolButton::kMButtonDown: tool->OnMButtonDown(view_, flags, p); break;
      case MapToolButton::kMButtonUp: tool->OnMButtonUp(view_, flags, p); break;
      case MapToolButton::kMButtonDblClk: tool->OnMButtonDblClk(view_, flags, p); break;
      case MapToolButton::kRButtonDown: tool->OnRButtonDown(view_, flags, p); break;
      case MapToolButton::kRButtonUp: tool->OnRButtonUp(view_, flags, p); break;
      case MapToolButton::kRButtonDblClk: tool->OnRButtonDblClk(view_, flags, p); break;
    }
  }
  void ToolMove(unsigned flags, const _FPOINT& p) override {
    if (OrvTrack* tool = OrvTrackGetCurrent()) tool->MouseMoveSnapped(view_, flags, p);
  }
  void ToolHover(unsigned flags, const _FPOINT& p) override {
    if (OrvTrack* tool = OrvTrackGetCurrent()) tool->OnMouseHover(view_, flags, p);
  }
  void ToolLeave() override {
    if (OrvTrack* tool = OrvTrackGetCurrent()) tool->OnMouseLeave(view_);
  }
  void ToolTimer(unsigned id) override {
    if (OrvTrack* tool = OrvTrackGetCurrent()) tool->OnTimer(view_, static_cast<int>(id));
  }
  // Without a tool, tips are allowed; ToolIsIdle below answers false in the same case, so the two
  // must not be read as opposites.
  bool ToolAllowsTip() override {
    OrvTrack* tool = OrvTrackGetCurrent();
    return tool == nullptr || tool->AllowsHoverTips() != 0;
  }
  bool ToolIsIdle() override {
    OrvTrack* tool = OrvTrackGetCurrent();
    return tool != nullptr && tool->IsIdle() != 0;
  }
  void StartZoomTool(const _FPOINT& data, int mode) override { OrvTrackZoomStart(view_, data, mode); }

  // Reads and clears the flag in one step, so a press that was given back is reported once.
  bool TakePressGivenBack() override { return std::exchange(view_->pressGivenBack, false); }
  // The leading :: is needed: the method hides the free function of the same name and would
  // otherwise be looked up in its place.
  bool PickSurveyPoint(unsigned flags, int x, int y) override { return ::PickSurveyPoint(*view_, flags, x, y) != 0; }
  void UpdateReadout(const _FPOINT& data, int) override { view_->UpdateStatusPanes(&data); }
  // The attribute tip window, asked where the pointer is.
  bool TipVisible() override { return w_->tipWindow_->IsShowing(); }
  // The tip window is tested in screen coordinates, so the client point is converted first.
  bool TipContains(int x, int y) override {
    const QPoint at = w_->mapToGlobal(QPoint(x, y));
    return w_->tipWindow_->Contains(at.x(), at.y());
  }
  void HideTip() override {
    const bool was = w_->tipWindow_->IsShowing();
    w_->tips_->HideAttributeTip(0);
    // What the tip covered shows again at once, where the window system
    // sends no expose for it.
    if (was && !w_->tipWindow_->IsShowing()) w_->update();
  }
  void OfferTip(int x, int y) override { w_->tips_->OnHoverTip(x, y); }
  // The overview frame is a child of this widget, so its geometry is already in the client
  // coordinates that x and y use.
  bool OverviewContains(int x, int y) override {
    return w_->indexMap_ != nullptr && w_->indexMap_->isVisible() && w_->indexMap_->geometry().contains(x, y);
  }
  void RunMarkerFrame(unsigned timerId) override { w_->RunMarkerFrame(timerId); }

  int64_t NowMs() override { return SteadyMs(); }
  void StartTimer(unsigned id, unsigned ms) override { w_->SetTimer(id, ms); }
  void StopTimer(unsigned id) override { w_->KillTimer(id); }
  void SetCursorShape(MapCursorShape shape) override {
    w_->setCursor(shape == MapCursorShape::kCross ? Qt::CrossCursor : Qt::ArrowCursor);
  }
  void MoveCursor(int x, int y) override { w_->SetCursorClientPos(x, y); }
  void CursorPosition(int* x, int* y) override { w_->GetCursorClientPos(x, y); }
  void TakeFocus() override { w_->setFocus(Qt::MouseFocusReason); }
  // Posted rather than sent, so the parent handles it after the current event; the event queue
  // owns the new object and deletes it. Without a parent the message is dropped.
  void PostToParent(unsigned message, int wParam, int lParam) override {
    if (QWidget* parent = w_->parentWidget())
      QCoreApplication::postEvent(parent, new plat::MessageEvent(message, static_cast<plat::WPARAM>(wParam),
                                                                 static_cast<plat::LPARAM>(lParam)));
  }
  void PostToSelf(unsigned message, int wParam, int lParam) override {
    w_->PostMessage(message, static_cast<plat::WPARAM>(wParam), static_cast<plat::LPARAM>(lParam));
  }

 private:
  MapCtrlViewWidget* w_;
  MapCtrlView* view_;
};

MapCtrlViewWidget::MapCtrlViewWidget(MapCtrlView* view, QWidget* parent)
    : QWidget(parent), plat::Window(this), view_(view) {
  // Read once from the view: the gestures grabbed further down follow these values, so a later
  // change of view_->gesture does not alter which gestures the widget receives.
  const MapViewInputSettings settings{view_->zoomMode, view_->lButtonFlag, view_->gesture};
  // The order matters: the input and gesture objects are given the port's pointer, and the tips
  // further down are given the tip window's, so each must exist before its user.
  port_ = std::make_unique<Port>(this);
  input_ = std::make_unique<MapViewInput>(port_.get(), settings);
  gestures_ = std::make_unique<MapViewGestures>(port_.get(), settings);
  posRun_ = std::make_unique<MapMarkerState>();
  targetRun_ = std::make_unique<MapMarkerState>();
  tipWindow_ = std::make_unique<MapTipToolTip>();
  tips_ = std::make_unique<MapViewTips>(*view_, tipWindow_.get());
  tips_->convertBR = QyGetProfileInt(u"MapCtrlView", u"ConvertBR", 3);
  tips_->useHtmlFont = QyGetProfileInt(u"MapCtrlView", u"UseHtmlFont", 1);
  tips_->hdpiScale = QyGetProfileInt(u"MapCtrlView", u"HDPIScale", 1);
  // The handlers capture this and reach through tips_, so they may run only while the widget and
  // its tips live.
  tipWindow_->ToolTip().SetLinkHandler(
      [this](const std::u16string& link) { return tips_->OnTipLinkClicked(link) != 0; });
  tipWindow_->ToolTip().SetMsgLinkHandler([this](const std::u16string& link) { tips_->OnTipMessageLink(link); });
  tipWindow_->ToolTip().SetLinkFolder([this] { return tips_->TipLinkFolder(); });
  // The window paints every pixel itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Qt delivers touch events to a widget only with this attribute set.
  setAttribute(Qt::WA_AcceptTouchEvents);
  setFocusPolicy(Qt::StrongFocus);
  // While a long paint pumps input, a double-click still reaches the view
  // and aborts the paint.
  setProperty("velunorBusyDoubleClick", true);
  // The touch gestures the `Gesture` setting asks for.
  if (settings.gesture & (kMapGestureZoom | kMapGestureRotate)) grabGesture(Qt::PinchGesture);
  // Panning by touch and panning that stands in for the mouse both arrive as Qt's pan gesture, so
  // either setting bit asks for it.
  if (settings.gesture & (kMapGesturePan | kMapGesturePanAsMouse)) grabGesture(Qt::PanGesture);
  if (settings.gesture & kMapGestureTap) grabGesture(Qt::TapAndHoldGesture);
  // Comes last, so the view gets its host only when the objects made above are in place.
  view_->SetHost(this);
}

MapCtrlViewWidget::~MapCtrlViewWidget() {
  // Destroying the window ends every tool.
  DestroyWindow();
  // The view may have been given another host in the meantime; only this widget's own registration
  // is withdrawn.
  if (view_->GetHost() == this) view_->SetHost(nullptr);
  if (surface_) DeleteDC(surface_);
}

int MapCtrlViewWidget::OnCreate() {
  // Photos dropped on the map centre it where they were taken.
  DragAcceptFiles(true);
  // Qt deletes this child with its parent, so the plain pointer needs no delete. OnSize raises it
  // again, because the sprite windows made next cover the whole client area.
  indexMap_ = new CIndexMapFrame(this, view_);
  // The two markers draw on the window's overlay above the map; the target
  // marker is red.
  // Each marker draws in a sprite window of its own over the map.
  posSprite_ = CreateSpriteWnd(this, kPositionSpriteId);
  targetSprite_ = CreateSpriteWnd(this, kTargetSpriteId);
  posMarker_ = std::make_unique<GpsMarker>(posSprite_);
  targetMarker_ = std::make_unique<GpsMarker>(targetSprite_);
  targetMarker_->SetColor(kMapTargetMarkerColor);
  return 0;
}

void MapCtrlViewWidget::OnDestroy() { QyTrackKillAll(); }

// ---- MapViewHost ----

int MapCtrlViewWidget::WindowExists() { return IsDestroyed() ? 0 : 1; }

void MapCtrlViewWidget::GetClientSize(int* width, int* height) {
  *width = this->width();
  *height = this->height();
}

int MapCtrlViewWidget::GetScreenDpi() { return logicalDpiX(); }

void MapCtrlViewWidget::ClientToScreen(int* x, int* y) {
  const QPoint at = mapToGlobal(QPoint(*x, *y));
  *x = at.x();
  *y = at.y();
}

// The attribute tip is itself a popup and does not count; otherwise a tip on show would look like
// an open menu.
int MapCtrlViewWidget::IsTrackingPopup() {
  QWidget* popup = QApplication::activePopupWidget();
  return popup != nullptr && popup != tipWindow_->ToolTip().Popup() ? 1 : 0;
}

void MapCtrlViewWidget::OnDropFiles(const std::vector<std::u16string>& paths) { tips_->OnDropFiles(paths); }

// needsPaint_ tells a changed map from a mere expose: update() alone would show the old picture
// again. The erase argument has no effect, since a paint redraws the whole surface.
void MapCtrlViewWidget::Invalidate(int /*erase*/) {
  needsPaint_ = true;
  update();
}

// Does nothing when the picture is current or a paint is running, so calls made from within a
// paint cannot start a second one.
void MapCtrlViewWidget::UpdateNow() {
  if (!needsPaint_ || inPaint_) return;
  if (isVisible()) {
    // repaint() runs paintEvent before it returns, whereas update() would only queue it.
    repaint();
  } else {
    // A hidden window still keeps its picture up to date.
    PaintSurface();
  }
}

// Drops the request for a redraw; a paint event already queued then shows the existing picture,
// unless the size has changed.
void MapCtrlViewWidget::Validate() { needsPaint_ = false; }

// Hands out the kept surface itself, not a new context. A later change of size deletes it in
// EnsureSurface, so callers must not hold it across a resize. ReleaseClientDC brings what was
// drawn to the screen.
HDC MapCtrlViewWidget::GetClientDC() {
  EnsureSurface();
  return surface_;
}

void MapCtrlViewWidget::ReleaseClientDC(HDC dc) {
  // During a paint the copy is left out, because PaintSurface copies the finished surface at its
  // end.
  if (dc != surface_ || inPaint_) return;
  PictureFromSurface();
  update();
}

void MapCtrlViewWidget::ShowClientDC(HDC dc) {
  if (dc != surface_) return;
  // The picture takes what the client device context holds and goes on the
  // screen now, also in the middle of this window's paint.
  PictureFromSurface();
  plat::ShowPictureNow(this, picture_);
}

int MapCtrlViewWidget::GetCursorClientPos(int* x, int* y) {
  // Only when both coordinates are negative is the system asked. A drag past the left edge at (-5,
  // 10) still returns the tracked point, while (-5, -3) returns the real cursor position.
  if (pointer_.x() < 0 && pointer_.y() < 0) {
    const QPoint p = mapFromGlobal(QCursor::pos());
    *x = p.x(), *y = p.y();
    return 1;
  }
  *x = pointer_.x(), *y = pointer_.y();
  return 1;
}

void MapCtrlViewWidget::SetCursorClientPos(int x, int y) {
  // Stored before the cursor moves, so a query made before the resulting move event arrives
  // already gets the new position.
  pointer_ = QPoint(x, y);
  QCursor::setPos(mapToGlobal(pointer_));
}

// The grab is released only if this widget holds it, so a call without a matching capture leaves
// another widget's grab alone.
void MapCtrlViewWidget::SetMouseCapture(int on) {
  if (on) {
    grabMouse();
  } else if (QWidget::mouseGrabber() == this) {
    releaseMouse();
  }
}

void MapCtrlViewWidget::Beep() { QApplication::beep(); }

// The balloon is made on first use, as a child of this widget, and is reused afterwards.
void MapCtrlViewWidget::ShowToolBalloon(int x, int y, const std::u16string& text, unsigned colour) {
  if (balloon_ == nullptr) balloon_ = new MapMeasureBalloon(this);
  balloon_->ShowAt(x, y, text, colour);
}

void MapCtrlViewWidget::HideToolBalloon() {
  if (balloon_ != nullptr) balloon_->hide();
}

void MapCtrlViewWidget::HideAttrTip() {
  if (tips_ != nullptr) tips_->HideAttributeTip(1);
}

// Waits in an event loop of its own, so paints, timers and input are handled meanwhile. Callers
// must expect the view, the tool or the project to have changed when it returns.
void MapCtrlViewWidget::WaitPumping(unsigned ms) {
  QEventLoop loop;
  // The loop is also the timer's context object, so a shot still pending when the loop is
  // destroyed is dropped.
  QTimer::singleShot(static_cast<int>(ms), &loop, &QEventLoop::quit);
  loop.exec();
}

void MapCtrlViewWidget::ShowTrackFixDlg(int show, int kind, const std::u16string& caption) {
  ::ShowTrackFixDlg(show, kind, this, caption, findImage_);
}

// Qt keeps override cursors on a stack, so each call needs its own EndWaitCursor.
void MapCtrlViewWidget::BeginWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }

void MapCtrlViewWidget::EndWaitCursor() { QGuiApplication::restoreOverrideCursor(); }

// ---- painting ----

void MapCtrlViewWidget::EnsureSurface() {
  // At least 1 x 1, so a window without a size still gets a valid surface.
  const int w = std::max(1, width()), h = std::max(1, height());
  // The surface is kept while the size stays the same, so its pixels survive from paint to paint.
  if (surface_ && surfaceWidth_ == w && surfaceHeight_ == h) return;
  if (surface_) DeleteDC(surface_);
  surface_ = PlatCreateSurfaceDC(w, h, logicalDpiX());
  surfaceWidth_ = w, surfaceHeight_ = h;
}

void MapCtrlViewWidget::PictureFromSurface() {
  int w = 0, h = 0;
  if (!PlatDcPixelSize(surface_, &w, &h) || w <= 0 || h <= 0) return;
  // A pixel of RGB32 takes four bytes, so bytesPerLine() / 4 below is the row step in pixels: 800
  // pixels wide gives 3200 bytes and a step of 800.
  if (picture_.width() != w || picture_.height() != h) picture_ = QImage(w, h, QImage::Format_RGB32);
  // The surface's rows go straight into the picture's.
  PlatDcCopyPixels(surface_, reinterpret_cast<std::uint32_t*>(picture_.bits()),
                   static_cast<size_t>(picture_.bytesPerLine()) / 4, w, h);
}

void MapCtrlViewWidget::EraseEmptyBackground(HDC dc) {
  const RECT all{0, 0, surfaceWidth_, surfaceHeight_};
  HBRUSH brush = CreateSolidBrush(kEmptyBackground);
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  const std::u16string name = QCoreApplication::applicationName().toStdU16String();
  const int count = static_cast<int>(name.size());
  // Alignment, background mode and text colour are saved here and put back at the end, because the
  // device context outlives this paint and the next drawing would inherit them.
  const UINT align = SetTextAlign(dc, TA_RIGHT | TA_TOP);
  const int mode = SetBkMode(dc, TRANSPARENT);
  const COLORREF colour = SetTextColor(dc, RGB(255, 255, 255));
  // White copies one pixel to the upper right and to the lower left of the black text, which is
  // drawn last, give it a light edge.
  TextOutW(dc, all.right - 8, all.top, name.c_str(), count);
  TextOutW(dc, all.right - 10, all.top + 2, name.c_str(), count);
  SetTextColor(dc, RGB(0, 0, 0));
  TextOutW(dc, all.right - 9, all.top + 1, name.c_str(), count);
  SetTextColor(dc, colour);
  SetBkMode(dc, mode);
  SetTextAlign(dc, align);
}

void MapCtrlViewWidget::DrawCenterMarker(HDC dc) {
  const int dpi = logicalDpiX();
  // Whole-number halves: a surface 801 pixels wide puts the centre at 400.
  const int cx = surfaceWidth_ / 2, cy = surfaceHeight_ / 2;
  const int arm = MapCenterMarkerArm(dpi);
  GpGraphics* graphics = nullptr;
  if (GdipCreateFromHDC(dc, &graphics) != Ok) return;
  QyGdiGraphics context;
  context.Init(graphics);
  GpPen* pen = QyGdiCreatePen(kMapCenterMarkerColor, static_cast<float>(MapCenterMarkerPenWidth(dpi)),
                              kMapCenterMarkerPenStyle);
  context.DrawLine(pen, cx - arm, cy, cx + arm, cy);
  context.DrawLine(pen, cx, cy - arm, cx, cy + arm);
  QyGdiDeletePen(pen);
}

// Needs a project, which PaintSurface checks before the call. Draws nothing if the palette, the
// symbol or its frame is unusable.
void MapCtrlViewWidget::DrawCompass(HDC dc) {
  OrvMgr* project = view_->GetProject();
  RenderParams* palette = project->GetSystemPalette();
  const PntPat* symbol = palette != nullptr ? palette->FindPntPat(kMapCompassClassCode, 1, nullptr) : nullptr;
  // The size test must come before the header is read: the four frame values are taken at fixed
  // offsets from PatternData.
  if (symbol == nullptr || (GetPntPatKind(symbol) & 3) != 2 || symbol->PatternData == nullptr ||
      symbol->PatternSize < static_cast<uint32_t>(kVSymbolHeaderSize))
    return;
  // The symbol's frame: x1, y1, x2, y2 after the header's first eight bytes.
  const uint8_t* header = symbol->PatternData;
  const double x1 = orv_le::GetF64(header + 8), y1 = orv_le::GetF64(header + 16);
  const double x2 = orv_le::GetF64(header + 24), y2 = orv_le::GetF64(header + 32);
  // A frame without width or height has no usable proportions for the placement below.
  if (x2 - x1 <= 0 || y2 - y1 <= 0) return;
  // The project's own value goes first, then the profile's, then 20 mm.
  const double sizeMm =
      project->GetParamDouble(u"CompassSize", QyGetProfileDouble(u"MapCtrlView", u"CompassSize", 20.0));
  const int dpi = logicalDpiX();
  const MapCompassPlacement place = MapCompassPlace(project->GetParamInt(u"Compass", 0), sizeMm, dpi, x2 - x1, y2 - y1,
                                                    view_->rotation, 0, 0, surfaceWidth_, surfaceHeight_);
  // Drawn about the frame's centre rather than the symbol's own anchor.
  PntPat centred = *symbol;
  // Only the local copy's Spot moves, so the palette's symbol stays as it was for other users. A
  // frame from 0 to 10 gets its Spot at 5.
  centred.Spot.x = (x1 + x2) / 2;
  centred.Spot.y = (y1 + y2) / 2;
  GpGraphics* graphics = nullptr;
  if (GdipCreateFromHDC(dc, &graphics) != Ok) return;
  QyGdiGraphics context;
  context.Init(graphics);
  // The view's rotation is in degrees and the symbol takes radians: 90 / 180 * pi is about 1.5708.
  // The compass so turns with the map.
  DrawVectorSymbol(&context, dc, &centred, place.cx, place.cy, sizeMm, view_->rotation / 180 * 3.14159265358979323846,
                   nullptr, nullptr, dpi, 0, 0, 1.0);
}

// Draws in a fixed order: background, map, centre marker and compass, then the tool's own work,
// and last the copy into picture_. Later steps lie on top of earlier ones.
void MapCtrlViewWidget::PaintSurface() {
  EnsureSurface();
  // The map's paint can pump input. While this is set, a nested paintEvent shows the picture only,
  // and UpdateNow and ReleaseClientDC return at once.
  inPaint_ = true;
  // Cleared before drawing, not after: an Invalidate that arrives during the paint sets it again
  // and so leads to another paint instead of being lost.
  needsPaint_ = false;
  HDC dc = surface_;
  if (view_->GetProject() == nullptr) {
    EraseEmptyBackground(dc);
  } else {
    // The window keeps its pixels between paints; the map starts on white
    // paper, so nothing of an earlier picture shows through where the
    // renderer draws no background of its own. A zoom step's transition
    // keeps the picture shown so far first.
    view_->KeepPictureForZoomStep(dc, surfaceWidth_, surfaceHeight_);
    PatBlt(dc, 0, 0, surfaceWidth_, surfaceHeight_, WHITENESS);
  }
  if (view_->viewSet && WindowExists()) {
    view_->paintPending = 1;
    // Saved because the value may be switched off for this one paint; it is put back after the map
    // is drawn.
    const int cancelButton = view_->cancelButton;
    // A paint that starts while the left button is held (a drag) shows no cancel button.
    if (cancelButton && (QGuiApplication::mouseButtons() & Qt::LeftButton)) view_->cancelButton = 0;
    const RECT update{0, 0, surfaceWidth_, surfaceHeight_};
    // A tip shown over the earlier picture would point at what may have
    // moved: it goes before the map is drawn anew.
    if (tips_ != nullptr) tips_->HideAttributeTip(1);
    view_->PaintMap(dc, &update, 0);
    // Asked again rather than kept from the test above, since the paint in between can handle
    // input.
    if (OrvMgr* project = view_->GetProject()) {
      if (project->GetParamInt(u"CenterMarker", 1) != 0) DrawCenterMarker(dc);
      if (project->GetParamInt(u"Compass", 0) != 0) DrawCompass(dc);
    }
    OrvTrack* tool = OrvTrackGetCurrent();
    // The current tool is shared by all views, so it is told only if it belongs to this one.
    if (tool != nullptr && tool->GetView() == view_) tool->AfterViewPaint();
    if (posMarker_) posMarker_->Reset();
    if (targetMarker_) targetMarker_->Reset();
    view_->cancelButton = cancelButton;
  }
  // Redraw requests are taken again once the paint handler has run.
  view_->paintPending = 0;
  // Copied while inPaint_ is still set, so nothing can start a new paint on the surface before the
  // picture is complete.
  PictureFromSurface();
  inPaint_ = false;
}

// The size test covers a first show or a resize that came without an Invalidate; in the other
// cases the stored picture is enough.
void MapCtrlViewWidget::paintEvent(QPaintEvent* /*event*/) {
  // A repaint that shows a step of a running paint shows the picture only.
  if (!inPaint_ && (needsPaint_ || picture_.size() != size())) PaintSurface();
  QPainter painter(this);
  painter.drawImage(0, 0, picture_);
  // The overlay goes onto the screen and not into picture_, so it can change or vanish without the
  // map being drawn again.
  if (toolOverlay_) PaintToolOverlay(painter, *toolOverlay_);
}

// Keeps a copy, so the caller's overlay need not outlive the call; null removes the overlay.
// needsPaint_ stays untouched, as the map itself has not changed.
void MapCtrlViewWidget::SetToolOverlay(const MapToolOverlay* overlay) {
  if (overlay == nullptr && toolOverlay_ == nullptr) return;
  toolOverlay_ = overlay != nullptr ? std::make_unique<MapToolOverlay>(*overlay) : nullptr;
  update();
}

void MapCtrlViewWidget::OnSize(plat::UINT /*type*/, int cx, int cy) {
  if (!WindowExists()) return;
  // A window shrunk to 4 pixels or less keeps the view's last layout instead of forcing it into a
  // useless size.
  if (cx > 4 && cy > 4) view_->LayoutClient(cx, cy);
  // The sprite windows cover the client area; the markers take them anew.
  for (SpriteWnd* sprite : {posSprite_, targetSprite_})
    if (sprite != nullptr) sprite->setGeometry(0, 0, cx, cy);
  if (posMarker_) posMarker_->Rebind(posSprite_);
  if (targetMarker_) targetMarker_->Rebind(targetSprite_);
  if (indexMap_ != nullptr) {
    // Placed anew because it sits in a corner, then raised above the sprite windows, which have
    // just been stretched over the whole client area.
    indexMap_->Place();
    indexMap_->raise();
  }
  Invalidate(0);
}

void MapCtrlViewWidget::RepaintIndexMap() {
  if (indexMap_ != nullptr) indexMap_->Refresh();
}

int MapCtrlViewWidget::PlaceIndexMap() {
  // Returns 0 while there is no overview map, 1 once it has been placed.
  if (indexMap_ == nullptr) return 0;
  indexMap_->Place();
  return 1;
}

// ---- markers ----

void MapCtrlViewWidget::ShowPositionMarker(const _FPOINT* lonLat, double range) {
  if (indexMap_ != nullptr) indexMap_->ShowPositionMarker(lonLat);
  // The marker state decides what becomes of the timer; the drawing itself happens in
  // RunMarkerFrame.
  switch (posRun_->Show(lonLat, range)) {
    case MapMarkerTimerAction::kStart:
      SetTimer(kMapTimerPositionMarker, kMapPositionMarkerMs);
      break;
    case MapMarkerTimerAction::kStop:
      // The timer stops before the marker is hidden, so no further tick can bring it back.
      KillTimer(kMapTimerPositionMarker);
      if (posMarker_) posMarker_->Hide();
      break;
    // A timer already running goes on, and its next frame takes the point from the marker state.
    case MapMarkerTimerAction::kNone:
      break;
  }
}

void MapCtrlViewWidget::ShowTargetMarker(const _FPOINT* lonLat) {
  if (!targetMarker_) return;
  // The range is 0 because the target's ring always has the configured size; only the position
  // marker's ring depends on the range.
  switch (targetRun_->Show(lonLat, 0)) {
    case MapMarkerTimerAction::kStart:
      SetTimer(kMapTimerTargetMarker, kMapTargetMarkerMs);
      break;
    case MapMarkerTimerAction::kStop:
      KillTimer(kMapTimerTargetMarker);
      targetMarker_->Hide();
      break;
    case MapMarkerTimerAction::kNone:
      break;
  }
}

void MapCtrlViewWidget::RunMarkerFrame(unsigned timerId) {
  // Any id other than the target's stands for the position marker, so a new marker timer would
  // need a case of its own here.
  const bool target = timerId == kMapTimerTargetMarker;
  GpsMarker* marker = target ? targetMarker_.get() : posMarker_.get();
  MapMarkerState& run = target ? *targetRun_ : *posRun_;
  if (marker == nullptr) return;
  const MapMarkerSettings settings = ReadMarkerSettings(target);
  OrvLayer* layer = view_->GetCurrentLayer();
  _FPOINT data;
  int zone = 0;
  POINT client{};
  // The point goes from longitude/latitude to the layer's coordinates and then to client pixels.
  // If a step fails, the marker is hidden but its timer runs on, so it comes back by itself once
  // the point can be placed. The animation count stands still meanwhile.
  if (layer == nullptr || !layer->FromWorldLonLat(run.Point(), data, zone) || !view_->DataToClient(data, &client)) {
    marker->Hide();
    return;
  }
  const int count = run.Advance(settings.maxCount);
  // The target's ring has a fixed size in millimetres; the position marker's follows from its
  // range and the current map scale.
  const double ringMm =
      target ? settings.maxSize : MapPositionMarkerRingMm(settings, run.Range(), view_->GetScaleDenominator());
  const MapMarkerFrame frame =
      MapMarkerComputeFrame(settings, count, ringMm, logicalDpiX(), client.x, client.y, width(), height());
  if (frame.visible)
    marker->DrawFrame(frame.x, frame.y, frame.coreRadius, frame.ringRadius, 0, frame.alpha);
  else
    marker->Hide();
}

// ---- input ----

void MapCtrlViewWidget::ApplyCursorRule() {
  // The read-out shows the point the current tool makes of the cursor.
  OrvTrack* tool = OrvTrackGetCurrent();
  // The tool adjusts copies, so pointer_ keeps the true cursor position.
  int x = pointer_.x(), y = pointer_.y();
  if (tool != nullptr) tool->AdjustCursorPoint(&x, &y);
  _FPOINT data;
  if (view_->ClientToData(x, y, &data)) view_->UpdateStatusPanes(&data);
  // A tool without a cursor of its own leaves the current shape alone.
  if (tool != nullptr && tool->GetToolCursor() != nullptr)
    setCursor(plat::QtCursor(static_cast<HCURSOR>(tool->GetToolCursor())));
}

// Every timer of the window goes to the input logic first; the marker timers come back through
// Port::RunMarkerFrame.
void MapCtrlViewWidget::OnTimer(plat::UINT id) { input_->OnTimer(id); }

void MapCtrlViewWidget::OnMouseMove(plat::UINT flags, QPoint point) {
  Track(point);
  // Runs before the input logic, so a cursor shape that logic sets for this move wins over the
  // tool's cursor.
  ApplyCursorRule();
  input_->OnMouseMove(WithAlt(flags), point.x(), point.y());
}

void MapCtrlViewWidget::keyPressEvent(QKeyEvent* event) {
  // Escape closes the chooser of overlapping points.
  OrvTrack* current = OrvTrackGetCurrent();
  // Escape is taken only for this one tool; with any other, the key goes to the base class, which
  // lets it pass on to the parent.
  if (event->key() == Qt::Key_Escape && current != nullptr && current->GetToolId() == kOrvTrackMAttrToolId) {
    current->StepBack();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void MapCtrlViewWidget::OnLButtonDown(plat::UINT flags, QPoint point) {
  // Tracked first, here and in the other button handlers, so that a cursor query made while the
  // press is handled refers to this event's point.
  Track(point);
  input_->OnLButtonDown(WithAlt(flags), point.x(), point.y());
}

void MapCtrlViewWidget::OnLButtonUp(plat::UINT flags, QPoint point) {
  Track(point);
  input_->OnLButtonUp(WithAlt(flags), point.x(), point.y());
}

void MapCtrlViewWidget::OnLButtonDblClk(plat::UINT flags, QPoint point) {
  Track(point);
  input_->OnLButtonDblClk(WithAlt(flags), point.x(), point.y());
}

void MapCtrlViewWidget::OnRButtonDown(plat::UINT flags, QPoint point) {
  Track(point);
  input_->OnRButtonDown(WithAlt(flags), point.x(), point.y());
}

void MapCtrlViewWidget::OnRButtonUp(plat::UINT flags, QPoint point) {
  Track(point);
  input_->OnRButtonUp(WithAlt(flags), point.x(), point.y());
}

void MapCtrlViewWidget::OnMButtonDown(plat::UINT flags, QPoint point) {
  Track(point);
  input_->OnMButton(MapToolButton::kMButtonDown, WithAlt(flags), point.x(), point.y());
}

void MapCtrlViewWidget::OnMButtonUp(plat::UINT flags, QPoint point) {
  Track(point);
  input_->OnMButton(MapToolButton::kMButtonUp, WithAlt(flags), point.x(), point.y());
}

void MapCtrlViewWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  // The window base reports the left double-click; the other two come here.
  const QPoint point = event->position().toPoint();
  Track(point);
  // This event does not come through the window base, so the flags are put together here. A right
  // double-click with Shift held gives kMapKeyShift and kMapKeyRight.
  unsigned flags = 0;
  if (event->modifiers() & Qt::ShiftModifier) flags |= kMapKeyShift;
  if (event->modifiers() & Qt::ControlModifier) flags |= kMapKeyCtrl;
  if (event->buttons() & Qt::LeftButton) flags |= kMapKeyLeft;
  if (event->buttons() & Qt::RightButton) flags |= kMapKeyRight;
  if (event->buttons() & Qt::MiddleButton) flags |= kMapKeyMiddle;
  flags = WithAlt(flags);
  // The left button is left out on purpose: handling it here too would report its double-click
  // twice.
  if (event->button() == Qt::RightButton) input_->OnRButtonDblClk(flags, point.x(), point.y());
  if (event->button() == Qt::MiddleButton)
    input_->OnMButton(MapToolButton::kMButtonDblClk, flags, point.x(), point.y());
}

bool MapCtrlViewWidget::OnMouseWheel(plat::UINT flags, int delta, QPoint point) {
  // The wheel's point is in screen coordinates: it is converted for tracking, but the input logic
  // gets it unconverted.
  Track(mapFromGlobal(point));
  return input_->OnMouseWheel(WithAlt(flags), delta, point.x(), point.y());
}

void MapCtrlViewWidget::OnMouseHover(plat::UINT flags, QPoint point) {
  input_->OnMouseHover(WithAlt(flags), point.x(), point.y());
}

void MapCtrlViewWidget::OnMouseLeave() { input_->OnMouseLeave(); }

plat::LRESULT MapCtrlViewWidget::WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
  // x is in the low 16 bits and y in the high ones; the signed casts keep points left of or above
  // the window negative. 0x0014FFFB gives x = -5 and y = 20.
  const int x = static_cast<int16_t>(lParam & 0xFFFF), y = static_cast<int16_t>((lParam >> 16) & 0xFFFF);
  switch (message) {
    // Only wParam, the flags, is used; the zoom point is not part of the message.
    case kMapMsgWheelZoom:
      input_->OnWheelZoom(static_cast<unsigned>(wParam));
      return 1;
    case kMapMsgPenRightPress:
      input_->OnPenRightPress(static_cast<unsigned>(wParam), x, y);
      return 1;
    default:
      // Tip links reach the tips through the tip window's own link handler
      // and dropped files through OnDropFiles: no message of the map stands
      // for them.
      return 0;
  }
}

// One event can carry several gestures, so each kind is looked up and accepted by itself; the
// result is true if at least one was taken.
bool MapCtrlViewWidget::OnGesture(QGestureEvent* event) {
  bool taken = false;
  if (auto* pinch = static_cast<QPinchGesture*>(event->gesture(Qt::PinchGesture))) {
    const MapGesturePhase phase = PhaseOf(pinch->state());
    const QPoint centre = mapFromGlobal(pinch->centerPoint().toPoint());
    // Qt measures the turn clockwise on the screen; the view turns counter-clockwise for positive angles.
    taken = gestures_->Pinch(phase, centre.x(), centre.y(), pinch->totalScaleFactor(), -pinch->totalRotationAngle());
    if (taken) event->accept(pinch);
  }
  if (auto* pan = static_cast<QPanGesture*>(event->gesture(Qt::PanGesture))) {
    const MapGesturePhase phase = PhaseOf(pan->state());
    // The start is kept because Qt reports the offset from the beginning of the pan, not from the
    // last step: a start at (100, 50) with an offset of (30, -10) gives (130, 40).
    if (phase == MapGesturePhase::kBegin) panStart_ = mapFromGlobal(pan->hotSpot().toPoint());
    const QPoint at = panStart_ + pan->offset().toPoint();
    if (gestures_->Pan(phase, at.x(), at.y())) {
      event->accept(pan);
      taken = true;
    }
  }
  if (auto* hold = static_cast<QTapAndHoldGesture*>(event->gesture(Qt::TapAndHoldGesture))) {
    const QPoint at = mapFromGlobal(hold->position().toPoint());
    if (gestures_->Tap(PhaseOf(hold->state()), at.x(), at.y())) {
      event->accept(hold);
      taken = true;
    }
  }
  return taken;
}

// Builds running totals from the steps, so that Pinch receives the same kind of values as from
// OnGesture, which gets totals from Qt.
bool MapCtrlViewWidget::OnNativeGesture(QNativeGestureEvent* event) {
  // The platform reports the pinch in steps: the scale grows by the value
  // (a fraction), the turn by the value in degrees.
  const QPoint at = event->position().toPoint();
  switch (event->gestureType()) {
    case Qt::BeginNativeGesture:
      // Zoom, rotate and end events count only between a begin and its end; a stray one returns
      // false and goes on to the base class.
      nativeActive_ = true;
      nativeScale_ = 1;
      nativeAngle_ = 0;
      return gestures_->Pinch(MapGesturePhase::kBegin, at.x(), at.y(), nativeScale_, nativeAngle_);
    case Qt::ZoomNativeGesture:
      if (!nativeActive_) return false;
      // Steps multiply: two steps of 0.1 give 1.1 * 1.1 = 1.21.
      nativeScale_ *= 1 + event->value();
      return gestures_->Pinch(MapGesturePhase::kMove, at.x(), at.y(), nativeScale_, nativeAngle_);
    case Qt::RotateNativeGesture:
      if (!nativeActive_) return false;
      // Subtracted for the same reason as the sign change in OnGesture: two steps of 5 degrees
      // give -10.
      nativeAngle_ -= event->value();
      return gestures_->Pinch(MapGesturePhase::kMove, at.x(), at.y(), nativeScale_, nativeAngle_);
    case Qt::EndNativeGesture:
      if (!nativeActive_) return false;
      // Cleared before the last call, which passes the final totals on once more.
      nativeActive_ = false;
      return gestures_->Pinch(MapGesturePhase::kEnd, at.x(), at.y(), nativeScale_, nativeAngle_);
    default:
      return false;
  }
}

// An event that no handler takes falls through to QWidget::event, so the default handling still
// applies.
bool MapCtrlViewWidget::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Gesture:
      if (OnGesture(static_cast<QGestureEvent*>(event))) return true;
      break;
    case QEvent::NativeGesture:
      if (OnNativeGesture(static_cast<QNativeGestureEvent*>(event))) return true;
      break;
    case QEvent::TabletPress: {
      // The pen's barrel button is the pen's right press.
      auto* tablet = static_cast<QTabletEvent*>(event);
      if (tablet->button() == Qt::RightButton) {
        const QPoint at = tablet->position().toPoint();
        // Packed the way WindowProc unpacks it: the mask keeps a negative x from overwriting y.
        // The point (5, 20) becomes 0x00140005.
        PostMessage(kMapMsgPenRightPress, 2, static_cast<plat::LPARAM>((at.y() << 16) | (at.x() & 0xFFFF)));
        // Qt turns an ignored tablet press into a mouse press, so accepting it keeps the same
        // press from arriving a second time.
        tablet->accept();
        return true;
      }
      break;
    }
    default:
      break;
  }
  return QWidget::event(event);
}
