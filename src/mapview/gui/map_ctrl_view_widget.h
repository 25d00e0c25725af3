// MapCtrlViewWidget: the window of one map view. It shows what its
// MapCtrlView paints, draws the centre cross, the compass and the two
// animated position markers over the map, and hands every mouse, wheel,
// touch, gesture and pen event to the view's input logic (MapViewInput,
// MapViewGestures), which turns it into a view change or a call on the
// current map tool. The widget is the view's MapViewHost; it does not own
// the view.
//
// The window keeps its own picture of the client area (what the last paint
// left, plus anything drawn through the client device context); a repaint
// of the map happens only when the view invalidates it.
#pragma once
#include <QImage>
#include <QPoint>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "foundation/qy_point.h"
#include "mapview/map_view_host.h"
#include "platform/gui/plat_window.h"
#include "ui/gui/command_button.h"

class MapCtrlView;
class MapViewInput;
class MapViewGestures;
class GpsMarker;
class SpriteWnd;
class MapMarkerState;
class MapMeasureBalloon;
class MapTipToolTip;
class CIndexMapFrame;
class MapViewTips;
class QGestureEvent;
class QNativeGestureEvent;

class MapCtrlViewWidget : public QWidget, public plat::Window, public MapViewHost {
 public:
  MapCtrlViewWidget(MapCtrlView* view, QWidget* parent);
  ~MapCtrlViewWidget() override;

  MapCtrlView* View() const { return view_; }

  // The GPS position (longitude/latitude) and the range value the GPS
  // reports with it; null hides the marker.
  void ShowPositionMarker(const _FPOINT* lonLat, double range);
  // The nearest survey point (longitude/latitude); null hides the marker.
  void ShowTargetMarker(const _FPOINT* lonLat);
  GpsMarker* PositionMarker() const { return posMarker_.get(); }
  GpsMarker* TargetMarker() const { return targetMarker_.get(); }
  // The attribute tips of the view and their tooltip.
  MapViewTips* Tips() const { return tips_.get(); }
  MapTipToolTip* TipWindow() const { return tipWindow_.get(); }
  // The overview map in the view's corner (made with the window).
  CIndexMapFrame* IndexMap() const { return indexMap_; }

  // One tick of a timer of the view (110, 111 the markers, 102 the wheel).
  void OnTimer(plat::UINT id) override;

  // The window's picture of its client area as last shown.
  const QImage& Picture() const { return picture_; }

  // Who makes the other view follow this one after a redraw (the map
  // window); the argument is the view's slave flag.
  void SetSlaveSync(std::function<void(int)> sync) { slaveSync_ = std::move(sync); }
  // What the map tools reach through the view's window: the map window's
  // button refresh, the pictures of the confirmation panel and the record pane.
  void SetToolLinks(std::function<void()> updateButtons, CommandImageFinder findImage) {
    updateButtons_ = std::move(updateButtons);
    findImage_ = std::move(findImage);
  }
  void SetRecordPane(MapRecordPane* records) { records_ = records; }
  // Who selects the survey points inside a figure the view tool drew (the
  // map window).
  void SetAreaSelector(std::function<void(int, const std::vector<_FPOINT>&, int)> select) {
    selectByArea_ = std::move(select);
  }
  // Who names the jop mode's survey layers and switches the pane to one of
  // them (the map window).
  void SetSurveyLayerLinks(std::function<std::vector<OrvLayer*>()> jopLayers,
                           std::function<void(int, OrvLayer*)> switchTo) {
    jopLayers_ = std::move(jopLayers);
    switchSurveyLayer_ = std::move(switchTo);
  }
  // The current tool's overlay figure, null while none is shown.
  const MapToolOverlay* ToolOverlay() const { return toolOverlay_.get(); }

  // ---- MapViewHost ----
  int WindowExists() override;
  void GetClientSize(int* width, int* height) override;
  int GetScreenDpi() override;
  void Invalidate(int erase) override;
  void UpdateNow() override;
  void Validate() override;
  HDC GetClientDC() override;
  void ReleaseClientDC(HDC dc) override;
  void ShowClientDC(HDC dc) override;
  int GetCursorClientPos(int* x, int* y) override;
  void SetCursorClientPos(int x, int y) override;
  void BeginWaitCursor() override;
  void EndWaitCursor() override;
  void SyncSlaveView(int isSlave) override {
    if (slaveSync_) slaveSync_(isSlave);
  }
  void StartTimer(unsigned id, unsigned ms) override { SetTimer(id, ms); }
  void StopTimer(unsigned id) override { KillTimer(id); }
  void SetMouseCapture(int on) override;
  void TakeFocus() override { setFocus(Qt::OtherFocusReason); }
  void Beep() override;
  void WaitPumping(unsigned ms) override;
  void ShowTrackFixDlg(int show, int kind, const std::u16string& caption) override;
  void UpdateMapButtonStates() override {
    if (updateButtons_) updateButtons_();
  }
  MapRecordPane* GetRecordPane() override { return records_; }
  void SetToolOverlay(const MapToolOverlay* overlay) override;
  void SelectByArea(int kind, const std::vector<_FPOINT>& figure, int flags) override {
    if (selectByArea_) selectByArea_(kind, figure, flags);
  }
  std::vector<OrvLayer*> JopSurveyLayers() override {
    return jopLayers_ ? jopLayers_() : std::vector<OrvLayer*>{};
  }
  void SwitchSurveyLayer(int index, OrvLayer* layer) override {
    if (switchSurveyLayer_) switchSurveyLayer_(index, layer);
  }
  // The measuring balloon, a child over the map.
  void ShowToolBalloon(int x, int y, const std::u16string& text, unsigned colour) override;
  void ClientToScreen(int* x, int* y) override;
  void RepaintIndexMap() override;
  int PlaceIndexMap() override;
  int IsTrackingPopup() override;
  void HideToolBalloon() override;
  void HideAttrTip() override;
  MapMeasureBalloon* ToolBalloon() const { return balloon_; }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

  // ---- plat::Window ----
  int OnCreate() override;
  void OnSize(plat::UINT type, int cx, int cy) override;
  void OnMouseMove(plat::UINT flags, QPoint point) override;
  void OnLButtonDown(plat::UINT flags, QPoint point) override;
  void OnLButtonUp(plat::UINT flags, QPoint point) override;
  void OnLButtonDblClk(plat::UINT flags, QPoint point) override;
  void OnRButtonDown(plat::UINT flags, QPoint point) override;
  void OnRButtonUp(plat::UINT flags, QPoint point) override;
  void OnMButtonDown(plat::UINT flags, QPoint point) override;
  void OnMButtonUp(plat::UINT flags, QPoint point) override;
  bool OnMouseWheel(plat::UINT flags, int delta, QPoint point) override;
  void OnMouseHover(plat::UINT flags, QPoint point) override;
  void OnMouseLeave() override;
  void OnDropFiles(const std::vector<std::u16string>& paths) override;
  void OnDestroy() override;
  plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

 private:
  class Port;
  friend class Port;

  // The paint sequence into the window's surface.
  void PaintSurface();
  void EraseEmptyBackground(HDC dc);
  void DrawCenterMarker(HDC dc);
  void DrawCompass(HDC dc);
  void PictureFromSurface();
  void EnsureSurface();
  void RunMarkerFrame(unsigned timerId);
  void ApplyCursorRule();
  bool OnGesture(QGestureEvent* event);
  bool OnNativeGesture(QNativeGestureEvent* event);
  void Track(QPoint point) { pointer_ = point; }

  MapCtrlView* view_;
  std::unique_ptr<Port> port_;
  std::unique_ptr<MapViewInput> input_;
  std::unique_ptr<MapViewGestures> gestures_;
  std::unique_ptr<GpsMarker> posMarker_, targetMarker_;
  std::unique_ptr<MapMarkerState> posRun_, targetRun_;
  std::unique_ptr<MapTipToolTip> tipWindow_;
  std::unique_ptr<MapViewTips> tips_;
  CIndexMapFrame* indexMap_ = nullptr;  // a child window
  // The markers' sprite windows (children).
  static constexpr int kPositionSpriteId = 9998;
  static constexpr int kTargetSpriteId = 9999;
  SpriteWnd* posSprite_ = nullptr;
  SpriteWnd* targetSprite_ = nullptr;
  HDC surface_ = nullptr;
  int surfaceWidth_ = 0, surfaceHeight_ = 0;
  QImage picture_;
  bool needsPaint_ = true;
  bool inPaint_ = false;
  QPoint pointer_{-1, -1};
  // The native pinch's running totals between its begin and end.
  double nativeScale_ = 1, nativeAngle_ = 0;
  bool nativeActive_ = false;
  QPoint panStart_;
  std::function<void(int)> slaveSync_;
  std::function<void()> updateButtons_;
  CommandImageFinder findImage_;
  MapRecordPane* records_ = nullptr;
  std::function<void(int, const std::vector<_FPOINT>&, int)> selectByArea_;
  std::function<std::vector<OrvLayer*>()> jopLayers_;
  std::function<void(int, OrvLayer*)> switchSurveyLayer_;
  std::unique_ptr<MapToolOverlay> toolOverlay_;
  MapMeasureBalloon* balloon_ = nullptr;  // a child, made on first use
};
