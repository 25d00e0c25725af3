// CIndexMapFrame and CIndexMapWnd: the overview map in the corner of a map
// view. Expanded, it shows the background of the surroundings at a smaller
// scale, the flagged survey points as red dots, the view's area as a
// translucent rectangle that can be dragged to pan the view, and the GPS
// position's marker; collapsed, it is a 33 x 33 box with an expand button.
#pragma once
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <memory>

#include "foundation/qy_point.h"
#include "mapview/index_map_geometry.h"

class MapCtrlView;
class GpsMarker;
class CIndexMapFrame;

class CIndexMapWnd : public QWidget {
 public:
  CIndexMapWnd(CIndexMapFrame* frame, MapCtrlView* view);
  ~CIndexMapWnd() override;

  int expanded = 1;
  int dragging = 0;
  QPoint dragStart, dragCurrent;
  QyRotRect area;  // the data area of the last paint
  RECT client{};
  std::unique_ptr<GpsMarker> marker;
  int markerCount = 0;
  _FPOINT markerPoint;
  QTimer markerTimer;  // timer 110

  // The view's rectangle in the last paint's pixels.
  const RECT& ViewRect() const { return viewRect_; }
  void MarkerTick();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool Geometry(IndexMapFrameGeometry* out) const;
  void DrawOverview(QImage* image);

  CIndexMapFrame* frame_;
  MapCtrlView* view_;
  RECT viewRect_{};
};

class CIndexMapFrame : public QWidget {
 public:
  // Made as a child of the view's window and placed at once.
  CIndexMapFrame(QWidget* viewWindow, MapCtrlView* view);

  // Takes the state from the setting "Show" (when the view has a size).
  void Place();
  void SetExpanded(int expanded);
  // Repaints the inner window when it shows and the view is larger than 4 x 4.
  void Refresh();
  // The GPS position (longitude/latitude), or null to hide the marker.
  void ShowPositionMarker(const _FPOINT* lonLat);

  CIndexMapWnd* Wnd() const { return wnd_; }
  const IndexMapSettings& Settings() const { return settings_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* viewWindow_;
  MapCtrlView* view_;
  CIndexMapWnd* wnd_;
  IndexMapSettings settings_;
};
