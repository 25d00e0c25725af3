/*
 * Shows a small overview map in a box over the map view, with a frame that places and folds the
 * box and an inner window that paints it and takes the mouse. Painting the unfolded box computes
 * the geometry and keeps it in area, client and viewRect_; the drag outline and the position
 * marker reuse these, so they depend on an earlier paint. Dragging the view's rectangle pans the
 * main view on release. The marker runs on a timer that ShowPositionMarker starts and stops, and
 * its frames are drawn at the end of the window's own paint event.
 */
#include "mapview/gui/index_map_wnd.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include <vector>

#include "foundation/qy_profile_values.h"
#include "layers/orv_layer.h"
#include "mapview/gui/gps_marker.h"
#include "mapview/map_ctrl_view.h"
#include "mapview/map_markers.h"
#include "mapview/map_status_panes.h"
#include "platform/gui/plat_dc_image.h"
#include "platform/plat_gdi.h"
#include "project/orv_mgr.h"

namespace {

constexpr int kFrameId = 19999;
constexpr int kMarkerMs = 200;
// ShowPositionMarker starts from here, and the first tick adds one, so with the default count of
// 20 the first frame is number 11, already half faded.
constexpr int kMarkerFirstCount = 10;
constexpr uint32_t kSurveyFlags = 0x1 | 0x20000;
const QColor kPaper(0xC0, 0xC0, 0xC0);

// A 15 x 15 corner button: a frame with an arrow pointing where the box goes.
void DrawButton(QPainter& p, int x, int y, bool expand) {
  p.save();
  p.setPen(QColor(0x60, 0x60, 0x60));
  p.setBrush(QColor(0xF0, 0xF0, 0xF0));
  p.drawRect(x, y, kIndexMapButtonSize - 1, kIndexMapButtonSize - 1);
  p.setBrush(QColor(0x30, 0x30, 0x30));
  const QPointF grow[3] = {{x + 3.0, y + 11.0}, {x + 11.0, y + 3.0}, {x + 11.0, y + 11.0}};
  const QPointF shrink[3] = {{x + 3.0, y + 3.0}, {x + 11.0, y + 11.0}, {x + 3.0, y + 11.0}};
  p.drawPolygon(expand ? grow : shrink, 3);
  p.restore();
}

}  // namespace

CIndexMapWnd::CIndexMapWnd(CIndexMapFrame* frame, MapCtrlView* view)
    : QWidget(frame), frame_(frame), view_(view) {
  setObjectName(QStringLiteral("IndexMapWnd"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  // This window is not a SpriteWnd, so the marker merely asks it for repaints, and paintEvent must
  // call Paint itself.
  marker = std::make_unique<GpsMarker>(this);
  QObject::connect(&markerTimer, &QTimer::timeout, this, [this] { MarkerTick(); });
}

CIndexMapWnd::~CIndexMapWnd() = default;

// Fails when there is no view or the view cannot give its scale or one of its rectangles; callers
// then must not use the output.
bool CIndexMapWnd::Geometry(IndexMapFrameGeometry* out) const {
  IndexMapView v;
  if (view_ == nullptr || !view_->GetScale(&v.scale) || !view_->GetViewRect(&v.area) ||
      !view_->GetDisplayRect(&v.display))
    return false;
  return ComputeIndexMapGeometry(v, frame_->Settings().factor, width(), height(), out) != 0;
}

void CIndexMapWnd::DrawOverview(QImage* image) {
  IndexMapFrameGeometry g;
  // Returning here leaves the image in the paper colour it was filled with.
  if (view_->GetProject() == nullptr || !Geometry(&g)) return;
  // Kept for MarkerTick, which has to place its point with the same area and client size as the
  // map on show.
  area = g.area;
  client = RECT{0, 0, width(), height()};
  viewRect_ = g.viewRect;
  HDC dc = PlatCreateSurfaceDC(width(), height(), 96);
  if (dc == nullptr) return;
  PatBlt(dc, 0, 0, width(), height(), WHITENESS);
  view_->RenderOverview(dc, g.area, QyDRect(0, 0, width() - 1, height() - 1), g.scale);
  // The rendering is taken over only at the expected size; otherwise the paper stays and the
  // points and rectangle are still drawn on it.
  if (const QImage drawn = PlatDcImage(dc); drawn.size() == image->size())
    *image = drawn.convertToFormat(image->format());
  DeleteDC(dc);
  QPainter p(image);
  p.setRenderHint(QPainter::Antialiasing);
  // The flagged survey points.
  OrvMgr* project = view_->GetProject();
  MapStatusPanes* panes = GetMapStatusPanes();
  // The survey layer is looked up by its title at each paint, so a change of the current layer
  // shows at the next one. No panes or no such layer means no points.
  OrvLayer* survey = panes != nullptr ? project->FindLayer(panes->GetCurrentSurveyLayerTitle().c_str()) : nullptr;
  if (survey != nullptr) {
    std::vector<int> points;
    survey->CollectByFlag(kOrvKindPoint, kSurveyFlags, points);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 0, 0, 192));
    for (int n : points) {
      const OrvPointRecord* point = survey->GetPoint(n, 0);
      if (point == nullptr) continue;
      const _FPOINT at = IndexMapPixel(g.area, client, _FPOINT(point->P[0], point->P[1]));
      // The radius is in pixels, so the dots stay 16 wide at any scale.
      p.drawEllipse(QPointF(at.x, at.y), 8, 8);
    }
  }
  // The view's area.
  const QRect rect(QPoint(viewRect_.left, viewRect_.top), QPoint(viewRect_.right, viewRect_.bottom));
  // Low alpha lets the map show through the rectangle.
  p.setBrush(QColor(220, 220, 210, 64));
  p.setPen(QPen(QColor(0, 0, 220, 192), 3));
  p.drawRect(rect);
}

void CIndexMapWnd::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (width() <= 1 || height() <= 1 || view_ == nullptr) {
    if (width() > 0 && height() > 0) painter.fillRect(rect(), QBrush(kPaper, Qt::DiagCrossPattern));
    return;
  }
  // The picture is composed off screen and copied in one step; the drag outline and marker then go
  // on top.
  QImage image(width(), height(), QImage::Format_RGB32);
  image.fill(kPaper);
  const int corner = frame_->Settings().corner;
  if (expanded) {
    DrawOverview(&image);
    // The button comes after the overview, which would otherwise cover it.
    QPainter p(&image);
    DrawButton(p, 0, corner != 0 ? 0 : height() - kIndexMapButtonSize, false);
  } else {
    image.fill(Qt::white);
    QPainter p(&image);
    DrawButton(p, width() - 24, corner != 0 ? height() - 24 : 9, true);
  }
  painter.drawImage(0, 0, image);
  if (dragging && dragCurrent != dragStart) {
    // The rectangle follows the drag.
    painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 3));
    painter.setBrush(Qt::NoBrush);
    // Only the outline moves during a drag; the filled rectangle in the image stays at the view's
    // present area until the release pans it.
    const QPoint offset = dragCurrent - dragStart;
    painter.drawRect(QRect(QPoint(viewRect_.left, viewRect_.top), QPoint(viewRect_.right, viewRect_.bottom))
                         .translated(offset));
  }
  marker->Paint(painter);
}

void CIndexMapWnd::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dragging = 0;
  const QPoint at = event->position().toPoint();
  // Buttons are tested before the drag, as the folding button can lie over the view's rectangle.
  // The result 2 unfolds the box, any other non-zero value folds it.
  const int button = IndexMapButtonAt(frame_->Settings().corner, expanded != 0, at.x(), at.y(), height());
  if (button != 0) {
    frame_->SetExpanded(button == 2 ? 1 : 0);
    return;
  }
  IndexMapFrameGeometry g;
  // A rectangle that touches or crosses the left or top edge cannot be dragged.
  if (!expanded || !Geometry(&g) || g.viewRect.left <= 0 || g.viewRect.top <= 0) return;
  const QRect rect(QPoint(g.viewRect.left, g.viewRect.top), QPoint(g.viewRect.right, g.viewRect.bottom));
  if (!rect.contains(at)) return;
  dragging = 1;
  dragStart = dragCurrent = at;
  setCursor(Qt::ClosedHandCursor);
}

void CIndexMapWnd::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging) return;
  dragCurrent = event->position().toPoint();
  update();
}

void CIndexMapWnd::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  update();
  const bool wasDragging = dragging != 0;
  dragging = 0;
  unsetCursor();
  // A click without movement does not pan.
  if (!wasDragging || dragCurrent == dragStart) return;
  IndexMapFrameGeometry g;
  QyDRect display;
  if (!Geometry(&g) || !view_->GetDisplayRect(&display)) return;
  const QPoint d = dragCurrent - dragStart;
  // The offset goes through three spaces: overview pixels to a point of the view, that point to
  // data coordinates, and those to the view's new centre.
  const POINT target = IndexMapPanTarget(display, g.g, d.x(), d.y());
  _FPOINT data;
  if (!view_->ViewToData(target.x, target.y, &data)) return;
  view_->PanTo(data, 0);
  view_->Redraw(kRedrawLater);
}

void CIndexMapWnd::MarkerTick() {
  MapMarkerSettings s;
  // Read again at each tick, so changed settings take effect without a restart of the marker.
  s.coreSize = QyGetProfileDouble(u"GPSMarker", u"CoreSize", 2.5);
  s.maxSize = QyGetProfileDouble(u"GPSMarker", u"MaxSize", 15.0);
  s.maxCount = QyGetProfileInt(u"GPSMarker", u"MaxCount", 20);
  OrvLayer* layer = view_ != nullptr ? view_->GetCurrentLayer() : nullptr;
  _FPOINT data;
  int zone = 0;
  // The area is empty until the overview has been painted once. The timer runs on while the marker
  // is hidden, so it appears at the first tick that can place it.
  if (layer == nullptr || area.width <= 0 || area.height <= 0 || !layer->FromWorldLonLat(markerPoint, data, zone)) {
    marker->Hide();
    return;
  }
  const _FPOINT at = IndexMapPixel(area, client, data);
  // Runs from 1 to maxCount and then back to 1. It must not return to 0, which ShowPositionMarker
  // takes to mean that the timer is stopped.
  markerCount = markerCount > 0 && markerCount < s.maxCount ? markerCount + 1 : 1;
  const double f = static_cast<double>(markerCount) / s.maxCount;
  // Millimetres to pixels at 96 dpi: 2.5 / 25.4 * 96 = 9.4, cut to 9.
  const int core = static_cast<int>(s.coreSize / 25.4 * 96);
  // The overview's ring never grows beyond the core.
  const int ring = core;
  // Fades over the cycle: with 20 frames, frame 1 gives 122, frame 10 gives 65 and frame 20 gives
  // 1.
  const int alpha = static_cast<int>((1 - f) * 128 + 1);
  // A centre just outside the window still shows part of the marker; a core of 9 allows 14 pixels.
  const int margin = ring + 5;
  if (at.x >= -margin && at.y >= -margin && at.x <= width() + margin && at.y <= height() + margin)
    marker->DrawFrame(static_cast<int>(at.x), static_cast<int>(at.y), core, ring, 0, alpha);
  else
    marker->Hide();
}

CIndexMapFrame::CIndexMapFrame(QWidget* viewWindow, MapCtrlView* view)
    : QWidget(viewWindow), viewWindow_(viewWindow), view_(view), settings_(ReadIndexMapSettings()) {
  setObjectName(QStringLiteral("IndexMapFrame"));
  setProperty("controlId", kFrameId);
  setGeometry(0, 0, 192, 192);
  wnd_ = new CIndexMapWnd(this, view);
  // Leaves the frame's one pixel border free on each side: 192 - 2 = 190. resizeEvent keeps the
  // same rule.
  wnd_->setGeometry(1, 1, 190, 190);
  setStyleSheet(QStringLiteral("#IndexMapFrame { border: 1px solid #404040; background: #404040; }"));
  setAttribute(Qt::WA_StyledBackground);
  Place();
  show();
}

void CIndexMapFrame::resizeEvent(QResizeEvent* event) {
  wnd_->setGeometry(1, 1, std::max(event->size().width() - 2, 0), std::max(event->size().height() - 2, 0));
}

// Applies the stored state, unfolded when none is stored. A view without a size is skipped, as
// there is nothing to place the box in.
void CIndexMapFrame::Place() {
  if (viewWindow_->width() <= 0 || viewWindow_->height() <= 0) return;
  SetExpanded(QyGetProfileInt(u"IndexMap", u"Show", 1) > 0 ? 1 : 0);
}

// Places the box even when the state does not change, which is how Place fits it to the view's
// current size. The old state is read first, because only real folding uncovers part of the view.
void CIndexMapFrame::SetExpanded(int expanded) {
  const int was = wnd_->expanded;
  wnd_->expanded = expanded;
  const RECT c{0, 0, viewWindow_->width(), viewWindow_->height()};
  const RECT r = IndexMapPlacement(settings_, logicalDpiX(), c, expanded != 0);
  setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
  raise();
  wnd_->update();
  // The part of the view it no longer covers shows at once.
  if (!expanded && was && view_ != nullptr && view_->GetProject() != nullptr) view_->Redraw(kRedrawNow | kRedrawFromCache);
  // Stored for the next Place, which reads the same value.
  QyWriteProfileInt(u"IndexMap", u"Show", expanded);
}

void CIndexMapFrame::Refresh() {
  if (isVisible() && viewWindow_->width() > 4 && viewWindow_->height() > 4) wnd_->update();
}

void CIndexMapFrame::ShowPositionMarker(const _FPOINT* lonLat) {
  if (lonLat == nullptr) {
    wnd_->markerTimer.stop();
    wnd_->marker->Hide();
    wnd_->markerCount = 0;
    return;
  }
  wnd_->markerPoint = *lonLat;
  // While the marker runs, a new position just replaces the point, and the next tick draws there
  // without restarting the cycle.
  if (wnd_->markerCount == 0) {
    wnd_->markerCount = kMarkerFirstCount;
    wnd_->markerTimer.start(kMarkerMs);
  }
}
