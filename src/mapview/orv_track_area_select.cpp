/*
 * Collects the points of a rectangle, circle or polygon and passes the finished figure to the map
 * view's host for selection. Presses add points to one shared list, which the band drawing reads
 * to build the overlay from those points plus the cursor. A rectangle or circle finishes itself at
 * its second point, while a polygon keeps growing until a step back finishes it. The mode is held
 * in the inherited flags field and decides the prompts, the band's shape and the number of points
 * needed.
 */
#include "mapview/orv_track_area_select.h"

#include <cmath>
#include <utility>

#include "layers/orv_layer.h"
#include "mapview/map_ctrl_view.h"
#include "mapview/map_view_host.h"
#include "platform/plat_fs.h"
#include "project/orv_mgr.h"

namespace {

// The band: a dotted grey pen 5 pixels wide.
constexpr uint32_t kBandArgb = 0xFF808080;
constexpr int kBandWidth = 5;
// The radius balloon's offset from the cursor.
constexpr int kBalloonDx = 4, kBalloonDy = -4;

MapViewHost* HostOf(MapCtrlView* view) { return view != nullptr ? view->GetHost() : nullptr; }

}  // namespace

// Both pointers refer to string literals, so they stay valid for the whole run. An unknown mode
// gives empty strings, not null.
AreaSelectPrompts AreaSelectPromptsOf(int mode) {
  switch (mode) {
    case kAreaSelectRect:
      return {u"矩形領域を指定してポイント選択　（始点位置）", u"矩形領域を指定してポイント選択　（対角位置）"};
    case kAreaSelectCircle:
      return {u"円形領域を指定してポイント選択　（中心位置）", u"円形領域を指定してポイント選択　（円周位置）"};
    case kAreaSelectPolygon:
      return {u"多角形領域を指定してポイント選択　（始点位置）", u"多角形領域を指定してポイント選択　（次の位置）"};
    default:
      return {u"", u""};
  }
}

void OrvTrackAreaSelect::Activate() {
  OrvTrack::Activate();
  // The arrow rather than the cross.
  cursor = nullptr;
  SetPrompt(AreaSelectPromptsOf(flags).first);
  if (!arguments.empty() && plat::EqualIgnoreCase(arguments[0], u"-NoHide")) keepShown_ = 1;
  if (flags == kAreaSelectPolygon)
    if (MapViewHost* host = HostOf(view)) host->ShowTrackFixDlg(1, kAreaSelectPanelKind, u"領域選択");
}

void OrvTrackAreaSelect::End() {
  if (flags == kAreaSelectPolygon)
    if (MapViewHost* host = HostOf(view)) host->ShowTrackFixDlg(0, kAreaSelectPanelKind, std::u16string());
  OrvTrackZoom::End();
  // A repaint may have drawn the band again after it was erased.
  if (MapViewHost* host = HostOf(view)) host->SetToolOverlay(nullptr);
}

// The polygon is handed over here because it has no fixed last point; the panel's button arrives
// here too. A rectangle or circle skips that step, so stepping back drops its first point without
// selecting.
void OrvTrackAreaSelect::StepBack() {
  if (bandShown) DrawRubber(cursorPoint, 1);
  if (flags == kAreaSelectPolygon) FinishAreaSelection();
  Quit();
}

void OrvTrackAreaSelect::OnLButtonDown(MapCtrlView* /*view*/, unsigned /*keyFlags*/, const _FPOINT& point) {
  if (bandShown) DrawRubber(point, 1);
  picked_.push_back(point);
  cursorPoint = point;
  // A polygon never takes this branch, whatever its number of points.
  if ((flags == kAreaSelectRect || flags == kAreaSelectCircle) && picked_.size() >= 2) {
    FinishAreaSelection();
    Quit();
    return;
  }
  state = 1;
  SetPrompt(AreaSelectPromptsOf(flags).next);
  DrawRubber(point, 0);
}

void OrvTrackAreaSelect::OnLButtonUp(MapCtrlView* v, unsigned keyFlags, const _FPOINT& point) {
  // A rectangle or a circle is dragged: the release gives the second point.
  if ((flags == kAreaSelectRect || flags == kAreaSelectCircle) && picked_.size() == 1)
    OnLButtonDown(v, keyFlags, point);
}

// Needs a non-null view and at least one picked point, since it reads the front of the list;
// DrawRubberBand checks for the empty list first.
MapToolOverlay OrvTrackAreaSelect::BandOverlay(const _FPOINT& c) {
  MapToolOverlay overlay;
  balloon_.clear();
  POINT at{}, first{};
  if (!view->DataToClient(c, &at) || !view->DataToClient(picked_.front(), &first)) return overlay;
  MapOverlayLine line;
  line.argb = kBandArgb, line.width = kBandWidth, line.dotted = true;
  if (flags == kAreaSelectRect) {
    // With the first corner at (10,20) and the cursor at (50,60), the corners run (10,20),
    // (10,60), (50,60), (50,20).
    line.points = {first, {first.x, at.y}, at, {at.x, first.y}};
    line.closed = true;
    overlay.lines.push_back(line);
  } else if (flags == kAreaSelectCircle) {
    MapOverlayCircle circle;
    circle.cx = first.x, circle.cy = first.y;
    circle.radius = static_cast<int>(std::lround(std::hypot(at.x - first.x, at.y - first.y)));
    circle.penArgb = kBandArgb, circle.width = kBandWidth, circle.dotted = true;
    overlay.circles.push_back(circle);
    // Measured again in map coordinates, because the pixel radius above changes with the zoom and
    // only suits drawing.
    double radius = std::hypot(c.x - picked_.front().x, c.y - picked_.front().y);
    OrvLayer* layer = GetCurrentLayer();
    if (layer != nullptr && layer->IsDegrees()) {
      double eastWest = 0, northSouth = 0;
      if (layer->DegreeSpanToMetres(radius, &eastWest, &northSouth, &c)) radius = eastWest;
    }
    if (OrvMgr* project = GetProject()) balloon_ = project->FormatLength(radius, 0);
    if (!balloon_.empty()) overlay.texts.push_back({at.x + kBalloonDx, at.y + kBalloonDy, balloon_, false, true});
  } else {
    line.points.push_back(at);
    // Runs from newest to oldest so that the line leaves the cursor through the latest vertex.
    // With A then B picked it is cursor, B, A, and closing it joins A to the cursor; a single
    // vertex gives just an open segment.
    for (auto p = picked_.rbegin(); p != picked_.rend(); ++p) {
      POINT vertex{};
      if (view->DataToClient(*p, &vertex)) line.points.push_back(vertex);
    }
    line.closed = picked_.size() > 1;
    overlay.lines.push_back(line);
  }
  return overlay;
}

void OrvTrackAreaSelect::DrawRubberBand(MapCtrlView* v, const _FPOINT& point, int erase) {
  MapViewHost* host = HostOf(v);
  if (host == nullptr) return;
  if (erase || picked_.empty()) {
    host->SetToolOverlay(nullptr);
    balloon_.clear();
    return;
  }
  const MapToolOverlay overlay = BandOverlay(point);
  host->SetToolOverlay(&overlay);
}

void OrvTrackAreaSelect::FinishAreaSelection() {
  if (bandShown) DrawRubber(cursorPoint, 1);
  if (MapViewHost* host = HostOf(view)) host->SetToolOverlay(nullptr);
  balloon_.clear();
  // The list is emptied before the host is called, so a band redraw during the selection finds no
  // points and clears the overlay.
  const std::vector<_FPOINT> figure = std::move(picked_);
  picked_.clear();
  // Stays -1 when there are too few points, for example a polygon with two vertices, and then
  // nothing is selected.
  int kind = -1;
  if (flags == kAreaSelectRect && figure.size() >= 2) kind = 0;
  if (flags == kAreaSelectCircle && figure.size() >= 2) kind = 1;
  if (flags == kAreaSelectPolygon && figure.size() >= 3) kind = 2;
  if (kind < 0) return;
  if (MapViewHost* host = HostOf(view)) host->SelectByArea(kind, figure, keepShown_);
}
