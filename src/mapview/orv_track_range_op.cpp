/*
 * Measures a clicked polyline: each press adds a point to points_ and to the measurer, and
 * DrawRubberBand draws the path to the cursor, measures it and fills the balloon. The band is
 * drawn with XOR, so drawing the same band twice removes it; handlers therefore erase before they
 * change the points and draw again afterwards. state is 0 while the first point is awaited and 1
 * while a polyline is open. The settings are one copy for the whole file, read again by each
 * constructor.
 */
#include "mapview/orv_track_range_op.h"

#include <cmath>

#include "layers/orv_layer.h"
#include "mapview/map_ctrl_view.h"
#include "mapview/map_terrain_height.h"
#include "project/orv_mgr.h"

namespace {

RangeSettings g_settings;

constexpr COLORREF kBandGrey = RGB(128, 128, 128);
constexpr int kBalloonRight = 8, kBalloonUp = 4;
constexpr int kLongTickHalf = 12, kShortTickHalf = 8;
constexpr unsigned kMeasureFormatFlags = 3;  // with the unit, grouped

}  // namespace

const RangeSettings& OrvTrackRangeOp::Settings() { return g_settings; }

OrvTrackRangeOp::OrvTrackRangeOp() : OrvTrack(kOrvTrackKindGeneral) { g_settings = ReadRangeSettings(); }

// The balloon is the host's, so it is hidden here as well, in case the tool is destroyed without
// End().
OrvTrackRangeOp::~OrvTrackRangeOp() {
  if (view != nullptr && view->GetHost() != nullptr) view->GetHost()->HideToolBalloon();
}

int RangeOpToolState() {
  OrvTrack* tool = OrvTrackGetCurrent();
  return tool != nullptr && tool->GetToolId() == kOrvTrackRangeOpToolId && tool->IsUsable() ? 1 : 0;
}

void OrvTrackRangeOp::Activate() {
  points_.clear();
  // SetSystem is called only here, so the measuring system follows the layer that is current at
  // activation, before any point is appended.
  measurer_.SetSystem(GetCurrentLayer());
  SetPrompt(kRangeOpStartPrompt);
  if (view != nullptr && view->GetHost() != nullptr) {
    view->GetHost()->ShowTrackFixDlg(1, 1, kRangeOpCaption);
    view->GetHost()->UpdateMapButtonStates();
  }
  Resume();
  OrvTrack::Activate();
}

void OrvTrackRangeOp::End() {
  OrvTrack::End();
  if (view != nullptr && view->GetHost() != nullptr) {
    view->GetHost()->ShowTrackFixDlg(0, 0, std::u16string());
    view->GetHost()->HideToolBalloon();
    view->GetHost()->UpdateMapButtonStates();
  }
}

void OrvTrackRangeOp::Resume() { SetPrompt(prompt); }

void OrvTrackRangeOp::OnFixPanel(int /*button*/) { Quit(); }

// Without Shift the point passes unchanged. When the snap fails, the band the caller has just
// erased is drawn again at the old cursor, and false tells the caller to add no point.
bool OrvTrackRangeOp::SnapWithShift(MapCtrlView* v, unsigned keyFlags, _FPOINT* q) {
  if (!(keyFlags & kMapKeyShift)) return true;
  if (!SnapPoint(v, q, kRangeOpSnapFlags, kSnapBeepNotice, nullptr)) {
    DrawRubber(cursorPoint, 0);
    return false;
  }
  DrawRubber(*q, 0);
  DrawRubber(*q, 1);
  cursorPoint = *q;
  return true;
}

void OrvTrackRangeOp::OnLButtonDown(MapCtrlView* v, unsigned keyFlags, const _FPOINT& point) {
  if (v == nullptr) v = view;
  _FPOINT q = point;
  // The erase must come before points_ grows: XOR removes the band only if exactly the same line
  // is drawn again.
  DrawRubber(cursorPoint, 1);
  if (!SnapWithShift(v, keyFlags, &q)) return;
  // points_ and measurer_ must receive the same points in the same order, since the band is drawn
  // from one and the lengths come from the other.
  points_.push_back(q);
  measurer_.Append(q);
  SetPrompt(kRangeOpNextPrompt);
  state = 1;
  cursorPoint = q;
  DrawRubber(q, 0);
}

void OrvTrackRangeOp::OnMButtonDown(MapCtrlView* v, unsigned keyFlags, const _FPOINT& point) {
  OnLButtonDown(v, keyFlags, point);
}

void OrvTrackRangeOp::OnRButtonDown(MapCtrlView* v, unsigned keyFlags, const _FPOINT& point) {
  if (v == nullptr) v = view;
  DrawRubber(cursorPoint, 1);
  _FPOINT q = point;
  // A failed snap, or a press without Shift, keeps the old cursorPoint. No point is added here;
  // ending the polyline waits for the release.
  if ((keyFlags & kMapKeyShift) && SnapPoint(v, &q, kRangeOpSnapFlags, kSnapBeepNotice, nullptr)) cursorPoint = q;
  DrawRubber(cursorPoint, 0);
}

void OrvTrackRangeOp::OnRButtonUp(MapCtrlView* /*view*/, unsigned /*flags*/, const _FPOINT& /*point*/) {
  if (state == 1) {
    EndPolyline();
  } else {
    Quit();
  }
}

void OrvTrackRangeOp::EndPolyline() {
  SetPrompt(kRangeOpFirstPrompt);
  if (view != nullptr) view->Redraw(kRedrawLater);
  // The repaint wiped the band.
  bandShown = 0;
  state = 0;
  points_.clear();
  measurer_.Clear();
}

void OrvTrackRangeOp::ShowBalloon(int x, int y, const std::u16string& text) {
  balloonText_ = text;
  if (view != nullptr && view->GetHost() != nullptr)
    view->GetHost()->ShowToolBalloon(x + kBalloonRight, y - kBalloonUp, text, g_settings.color);
}

// Reads last_, so it must run after the Measure call for the same cursor point, as DrawRubberBand
// does.
std::u16string OrvTrackRangeOp::BuildBalloonText(const _FPOINT& c) {
  OrvMgr* project = GetProject();
  const int count = static_cast<int>(points_.size());
  RangeBalloonTexts texts;
  if (project != nullptr) {
    texts.lastLeg = project->FormatLength(last_.lastLeg, kMeasureFormatFlags);
    texts.total = project->FormatLength(last_.total, kMeasureFormatFlags);
    texts.area = project->FormatArea(last_.area, kMeasureFormatFlags);
  }
  if (g_settings.check5 && count >= 1) {
    const _FPOINT ends[2] = {points_.back(), c};
    double heights[2] = {0, 0};
    // With the cursor still on the last point the leg has no length, so the slope text stays
    // empty; it also stays empty when a height is missing.
    if ((ends[0].x != c.x || ends[0].y != c.y) && TerrainHeightAt(ends, 2, heights))
      texts.slope = RangeSlopeLine(heights[0], heights[1], last_.lastLeg);
  }
  return RangeBalloonText(g_settings, count, last_, texts);
}

// Drawing and erasing run the same code; erase only leaves out the balloon.
void OrvTrackRangeOp::DrawRubberBand(MapCtrlView* v, const _FPOINT& c, int erase) {
  if (v == nullptr || v->GetHost() == nullptr) return;
  MapViewHost* host = v->GetHost();
  POINT at{};
  if (state == 0) {
    if (GetProject() != nullptr && GetProject()->SysEnv().CrossHair1) {
      if (HDC dc = host->GetClientDC()) {
        DrawCrossHair(dc, c);
        host->ReleaseClientDC(dc);
      }
    }
    return;
  }
  if (points_.empty() || !v->DataToClient(c, &at)) return;
  if (HDC dc = host->GetClientDC()) {
    // With a transparent background the gaps of the dotted pen leave the map as it is.
    const int oldBk = SetBkMode(dc, TRANSPARENT);
    // Example for one colour channel: 200 XOR 128 gives 72, and the second pass gives 72 XOR 128 =
    // 200 again.
    const int oldRop = SetROP2(dc, R2_XORPEN);
    HPEN pen = nullptr;
    // CreatePen dots a line only at width 1, so wider bands take a solid geometric pen.
    if (g_settings.rubber > 1) {
      const LOGBRUSH brush{BS_SOLID, kBandGrey, 0};
      pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID, static_cast<DWORD>(g_settings.rubber), &brush, 0, nullptr);
    } else {
      pen = CreatePen(PS_DOT, 1, kBandGrey);
    }
    HGDIOBJ oldPen = SelectObject(dc, pen);
    std::vector<POINT> line;
    line.reserve(points_.size() + 2);
    // The line runs from the cursor back through the points: for A, B, C it is cursor, C, B, A.
    // The ticks rely on this, as line[1] is the last picked point.
    line.push_back(at);
    for (auto it = points_.rbegin(); it != points_.rend(); ++it) {
      POINT p{};
      v->DataToClient(*it, &p);
      line.push_back(p);
    }
    if (g_settings.check3 && points_.size() > 1) line.push_back(at);
    Polyline(dc, line.data(), static_cast<int>(line.size()));
    last_ = measurer_.Measure(c);
    if (g_settings.tick) {
      HPEN tickPen = CreatePen(PS_SOLID, 1, kBandGrey);
      // DrawScaleTicks uses the selected pen, still in XOR mode, so an erase pass removes the
      // ticks too. The pen must be deselected before it is deleted.
      SelectObject(dc, tickPen);
      DrawScaleTicks(dc, line[1], at, last_.lastLeg);
      SelectObject(dc, pen);
      DeleteObject(tickPen);
    }
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    SetROP2(dc, oldRop);
    SetBkMode(dc, oldBk);
    host->ReleaseClientDC(dc);
  } else {
    last_ = measurer_.Measure(c);
  }
  if (erase) return;
  const std::u16string text = BuildBalloonText(c);
  if (!text.empty()) ShowBalloon(at.x, at.y, text);
}

int OrvTrackRangeOp::TerrainHeightAt(const _FPOINT* at, int count, double* heights) {
  OrvLayer* layer = GetCurrentLayer();
  return layer != nullptr ? TerrainHeightsAt(GetProject(), *layer, at, count, heights) : 0;
}

void DrawScaleTicks(HDC dc, const POINT& a, const POINT& b, double x) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length = std::hypot(dx, dy);
  const RangeTickStep t = RangeScaleTicks(x, length);
  // A step of 0 would keep h at 0 and the loop below would never end.
  if (t.step <= 0 || length <= 0) return;
  const double nx = dy / length, ny = -dx / length;
  for (int k = 0;; ++k) {
    // h is the share of the leg measured from a. For a leg of 250 and a step of 100 the ticks lie
    // at 0, 0.4 and 0.8; the next would be 1.2 and ends the loop.
    const double h = k * t.step / x;
    if (h > 1) break;
    const int px = static_cast<int>((1 - h) * a.x + h * b.x);
    const int py = static_cast<int>((1 - h) * a.y + h * b.y);
    const double half = k % t.longEvery == 0 ? kLongTickHalf : kShortTickHalf;
    MoveToEx(dc, static_cast<int>(px + half * nx), static_cast<int>(py + half * ny), nullptr);
    LineTo(dc, static_cast<int>(px - half * nx), static_cast<int>(py - half * ny));
  }
}
