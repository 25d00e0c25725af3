/*
 * Moves the map view, either centring it on a point or dragging it as a snapshot or with live
 * repaints. flags holds the mode, start_ the data point that was grabbed, and state is 1 while a
 * drag runs. OrvTrackZoomStart passes the press point as texts, Activate turns them into start_,
 * mouse moves go to DrawRubberBand, and the release goes through ApplyAction, which ends the tool.
 * Every move adds start point minus pointer to the view centre, which brings the grabbed point
 * under the pointer. dragPainting_ blocks DrawRubberBand during repaints the tool itself asks for.
 */
#include "mapview/orv_track_zoom.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>

#include "mapview/map_ctrl_view.h"
#include "mapview/map_view_host.h"

namespace {

// Only a is lowered, so b must already be lower-case ASCII. The last test rejects a mere prefix:
// "rep" does not equal "repeat".
bool EqualsNoCase(const std::u16string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    char16_t c = a[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != static_cast<char16_t>(b[i])) return false;
  }
  return i == a.size() && b[i] == 0;
}

}  // namespace

OrvTrackZoom::OrvTrackZoom() : OrvTrack(kOrvTrackKindZoom) { idleMark_ = clock(); }

OrvTrackZoom::~OrvTrackZoom() { FreeSnapshot(); }

void OrvTrackZoom::Activate() {
  const int mode = flags;
  if (mode == kOrvTrackZoomSearchWindow) {
    if (MapSearchWindowOpener open = GetMapSearchWindowOpener()) open(view);
    Quit();
    return;
  }
  if (mode == kOrvTrackZoomCentre) {
    if (!arguments.empty() && EqualsNoCase(arguments[0], "repeat")) repeat_ = 1;
    if (view != nullptr && view->GetHost() != nullptr)
      view->GetHost()->ShowTrackFixDlg(1, kOrvTrackZoomPanelKind, kOrvTrackZoomPanelCaption);
  }
  if (arguments.size() >= 2) {
    _FPOINT p;
    // With a readable point a drag is running from here on and continues to the preparation below,
    // while centring is finished at once. Without one, state is not set to 1 and there is nothing
    // to drag yet.
    if (GetArgPoint(0, &p)) {
      start_ = cursorPoint_ = p;
      state = 1;
      if (mode == kOrvTrackZoomCentre) {
        ApplyAction(p, p);
        if (!repeat_) Quit();
        return;
      }
    }
  }
  if (mode == kOrvTrackZoomDragSnapshot || mode == kOrvTrackZoomDragLive) SetPrompt(u"ドラッグによる表示領域移動処理中");
  // The copy is taken from the screen, so this has to happen before anything has been shifted.
  if (mode == kOrvTrackZoomDragSnapshot) TakeSnapshot();
  if (mode == kOrvTrackZoomDragLive && view != nullptr && view->GetProject() != nullptr) {
    savedIndirectDraw_ = view->DisplaySwitches().IndirectDraw;
    // Tells End() that there is a value to put back; without it End() would write a switch that
    // was never saved.
    indirectSaved_ = 1;
    view->DisplaySwitches().IndirectDraw = 1;
  }
  idleMark_ = clock();
}

void OrvTrackZoom::End() {
  SetPrompt(u"");
  // Only the panel this tool showed: a drag over another tool leaves that
  // tool's panel standing.
  if (flags == kOrvTrackZoomCentre && view != nullptr && view->GetHost() != nullptr)
    view->GetHost()->ShowTrackFixDlg(0, 0, std::u16string());
  if (indirectSaved_ && view != nullptr && view->GetProject() != nullptr)
    view->DisplaySwitches().IndirectDraw = savedIndirectDraw_;
  indirectSaved_ = 0;
  OrvTrack::End();
}

int OrvTrackZoom::IsIdle() { return clock() - idleMark_ > kOrvTrackIdleMs ? 1 : 0; }

// Frees the previous copy first, because OnMouseHover calls this repeatedly during one drag. If no
// client DC is available, snapshotDc_ stays null and DrawRubberBand draws nothing.
void OrvTrackZoom::TakeSnapshot() {
  FreeSnapshot();
  if (view == nullptr || view->GetHost() == nullptr) return;
  MapViewHost* host = view->GetHost();
  host->GetClientSize(&snapshotWidth_, &snapshotHeight_);
  HDC client = host->GetClientDC();
  if (client == nullptr) return;
  snapshotDc_ = CreateCompatibleDC(client);
  // Made from the client DC: a new memory DC holds a monochrome bitmap, and a bitmap compatible
  // with it would be monochrome too.
  snapshotBitmap_ = CreateCompatibleBitmap(client, snapshotWidth_, snapshotHeight_);
  snapshotOld_ = SelectObject(snapshotDc_, snapshotBitmap_);
  BitBlt(snapshotDc_, 0, 0, snapshotWidth_, snapshotHeight_, client, 0, 0, SRCCOPY);
  host->ReleaseClientDC(client);
}

void OrvTrackZoom::FreeSnapshot() {
  if (snapshotDc_ != nullptr) {
    // The old bitmap goes back in first, since a bitmap still selected into a DC must not be
    // deleted.
    SelectObject(snapshotDc_, snapshotOld_);
    DeleteDC(snapshotDc_);
  }
  if (snapshotBitmap_ != nullptr) DeleteObject(snapshotBitmap_);
  snapshotDc_ = nullptr;
  snapshotBitmap_ = nullptr;
  snapshotOld_ = nullptr;
}

void OrvTrackZoom::ApplyAction(const _FPOINT& p, const _FPOINT& q) {
  if (view == nullptr) return;
  const int mode = flags;
  if (mode == kOrvTrackZoomCentre) {
    QyRotRect area;
    if (view->GetViewRect(&area)) {
      area.cx = p.x, area.cy = p.y;
      view->SetViewRect(area, 0);
      view->Redraw(painting_ ? kRedrawNow : kRedrawLater);
    }
    painting_ = 0;
    cursorPoint_ = p;
    state = 0;
    return;
  }
  if (mode == kOrvTrackZoomDragSnapshot || mode == kOrvTrackZoomDragLive) {
    _FPOINT vp, vq;
    const bool mapped = view->DataToView(p, &vp) && view->DataToView(q, &vq);
    // The distance is tested in the view plane, so the limit does not depend on the map scale. One
    // axis is enough: 4 by 0 moves the view, 3 by 3 does not.
    if (mapped && (std::fabs(vp.x - vq.x) >= kOrvTrackZoomMinDrag || std::fabs(vp.y - vq.y) >= kOrvTrackZoomMinDrag)) {
      QyRotRect area;
      if (view->GetViewRect(&area)) {
        // The centre moves against the pointer: a drag from x 100 to x 130 lowers cx by 30.
        area.cx += p.x - q.x;
        area.cy += p.y - q.y;
        view->SetViewRect(area, 0);
        view->Redraw(kRedrawLater);
      }
    }
    // The drag ends here even if it was too short to move anything.
    state = 0;
    Quit();
  }
}

void OrvTrackZoom::DrawRubberBand(const _FPOINT& c, int erase) {
  const int mode = flags;
  if (state != 1 || dragPainting_) return;
  if (view == nullptr || view->GetHost() == nullptr) {
    Quit();
    return;
  }
  if (mode == kOrvTrackZoomDragSnapshot) {
    if (snapshotDc_ == nullptr) return;
    POINT from{}, to{};
    if (!view->DataToClient(start_, &from) || !view->DataToClient(c, &to)) return;
    const int dx = to.x - from.x, dy = to.y - from.y;
    const int w = snapshotWidth_, h = snapshotHeight_;
    MapViewHost* host = view->GetHost();
    HDC client = host->GetClientDC();
    if (client == nullptr) return;
    // The strips the shifted copy does not cover turn white. With w = 800 and dx = -20 the copy
    // ends at 780, so the strip starts there and is 20 wide.
    if (dx < 0) PatBlt(client, w + dx, 0, -dx, h, WHITENESS);
    if (dx > 0) PatBlt(client, 0, 0, dx, h, WHITENESS);
    if (dy < 0) PatBlt(client, 0, h + dy, w, -dy, WHITENESS);
    if (dy > 0) PatBlt(client, 0, 0, w, dy, WHITENESS);
    BitBlt(client, dx, dy, w, h, snapshotDc_, 0, 0, SRCCOPY);
    host->ReleaseClientDC(client);
  } else if (mode == kOrvTrackZoomDragLive && erase == 0) {
    QyRotRect area;
    if (!view->GetViewRect(&area)) return;
    // start_ can stay unchanged through the drag: once the centre has moved by this difference,
    // start_ lies under the pointer, and the next move adds only the new distance.
    area.cx += start_.x - c.x;
    area.cy += start_.y - c.y;
    view->SetViewRect(area, 0);
    // AfterViewPaint calls DrawRubberBand, so without this flag a repaint that reaches it could
    // start another repaint from within.
    dragPainting_ = 1;
    view->Redraw(kRedrawNow);
    dragPainting_ = 0;
  }
}

void OrvTrackZoom::AfterViewPaint() {
  if (view == nullptr || view->GetHost() == nullptr) return;
  idleMark_ = clock();
  int x = 0, y = 0;
  _FPOINT under;
  // The pointer's data point is worked out afresh, because the paint may have followed a change of
  // the view.
  if (view->GetHost()->GetCursorClientPos(&x, &y) && view->ClientToData(x, y, &under)) {
    cursorPoint_ = under;
    DrawRubberBand(cursorPoint_, 0);
  }
}

void OrvTrackZoom::MouseMoveSnapped(MapCtrlView* /*view*/, unsigned keyFlags, const _FPOINT& point) {
  // A live drag that ended outside the view has no button held any more.
  if (flags == kOrvTrackZoomDragLive && !(keyFlags & (kMapKeyLeft | kMapKeyMiddle))) state = 0;
  cursorPoint_ = point;
  const uint32_t before = clock();
  DrawRubberBand(cursorPoint_, 0);
  // Drawing never counts as idle time.
  idleMark_ += clock() - before;
}

void OrvTrackZoom::OnLButtonDown(MapCtrlView* /*view*/, unsigned /*keyFlags*/, const _FPOINT& point) {
  idleMark_ = clock();
  const int mode = flags;
  if (mode == kOrvTrackZoomDragSnapshot || mode == kOrvTrackZoomDragLive) {
    // A press ends the drag, moving the view when one was running.
    if (state == 1) {
      ApplyAction(start_, point);
    } else {
      Quit();
    }
  } else if (mode == kOrvTrackZoomCentre) {
    ApplyAction(point, point);
    if (!repeat_) Quit();
  }
}

void OrvTrackZoom::OnLButtonUp(MapCtrlView* /*view*/, unsigned /*keyFlags*/, const _FPOINT& point) {
  const int mode = flags;
  // Centring has already acted on the press, so only a running drag cares about the release.
  if ((mode == kOrvTrackZoomDragSnapshot || mode == kOrvTrackZoomDragLive) && state == 1) ApplyAction(start_, point);
}

void OrvTrackZoom::OnMButtonDown(MapCtrlView* v, unsigned keyFlags, const _FPOINT& point) {
  OnLButtonDown(v, keyFlags, point);
}

void OrvTrackZoom::OnMButtonUp(MapCtrlView* v, unsigned keyFlags, const _FPOINT& point) {
  OnLButtonUp(v, keyFlags, point);
}

void OrvTrackZoom::OnRButtonUp(MapCtrlView* /*view*/, unsigned /*keyFlags*/, const _FPOINT& /*point*/) { StepBack(); }

// Puts no earlier view back: a position already reached by a live drag or a hover is kept.
void OrvTrackZoom::StepBack() {
  const int mode = flags;
  if ((mode == kOrvTrackZoomDragSnapshot || mode == kOrvTrackZoomDragLive) && view != nullptr) {
    // The real map wipes the moved snapshot off the screen.
    dragPainting_ = 1;
    view->Redraw(kRedrawNow);
    dragPainting_ = 0;
  }
  Quit();
}

void OrvTrackZoom::OnMouseHover(MapCtrlView* /*view*/, unsigned /*keyFlags*/, const _FPOINT& point) {
  if (flags != kOrvTrackZoomDragSnapshot || state != 1 || view == nullptr) return;
  QyRotRect area;
  if (!view->GetViewRect(&area)) return;
  // The order matters: the view is moved and repainted first, and only then is the screen copied.
  // The flag keeps the old shifted snapshot from being drawn over the new map before the copy.
  // Afterwards start_ lies under the pointer, so the drag goes on with no offset.
  dragPainting_ = 1;
  area.cx += start_.x - point.x;
  area.cy += start_.y - point.y;
  view->SetViewRect(area, 0);
  view->Redraw(kRedrawNow);
  TakeSnapshot();
  dragPainting_ = 0;
}

int OrvTrackZoomStart(MapCtrlView* view, const _FPOINT& point, int mode) {
  if (view == nullptr) return 0;
  std::vector<std::u16string> arguments;
  // Without a current layer the point has no coordinates to hand over.
  std::u16string x, y;
  // If the texts cannot be made, arguments stays empty and the tool starts without a start point.
  if (view->GetCurrentLayer() != nullptr && view->FormatPointText(point, &x, &y)) arguments = {x, y};
  return view->StartTrack([] { return static_cast<OrvTrack*>(new OrvTrackZoom); }, arguments, mode);
}
