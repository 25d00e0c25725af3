#include "mapview/orv_track.h"

#include <chrono>
#include <cstdlib>

#include "foundation/qy_rect.h"
#include "foundation/qy_resources.h"
#include "geometry/qy_matrix3.h"
#include "layers/orv_layer.h"
#include "mapview/map_ctrl_view.h"
#include "mapview/map_status_panes.h"
#include "project/orv_mgr.h"
#include "render/symbology/render_params.h"

namespace {

constexpr unsigned kNoHandleCursorId = 9303, kSizeHandleCursorId = 9305;

// The program's cursor of that number; the system's cursor of the nearest
// shape when the resources lack it, so that the tools still tell the cases apart.
void* ProgramCursor(unsigned id, unsigned fallback) {
  if (HCURSOR own = QyResources::LoadCursorById(id)) return own;
  return QyResources::LoadCursorById(fallback);
}

uint32_t SteadyTicks() {
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

// The first pane of the status bar is the tools' guidance line.
constexpr int kPromptPane = 0;

void ShowStatusText(const std::u16string& text) {
  if (MapStatusPanes* panes = GetMapStatusPanes()) panes->SetPaneText(kPromptPane, text, kPaneBlack);
}

// The arc pen colour of a class code in the project's system palette with
// its 24 colour bits inverted; black inverted (white) without one.
COLORREF InvertedPaletteColor(OrvMgr* project, int classCode) {
  COLORREF color = 0;
  if (project != nullptr)
    if (RenderParams* palette = project->GetSystemPalette())
      if (ArcPen* pen = palette->FindArcPen(classCode, 1, nullptr)) color = pen->Color;
  return (~color) & 0xFFFFFF;
}

}  // namespace

uint32_t (*OrvTrack::clock)() = SteadyTicks;

void* OrvTrackCrossCursor() { return QyResources::LoadCursorById(IDC_CROSS); }
void* OrvTrackNoHandleCursor() { return ProgramCursor(kNoHandleCursorId, IDC_HAND); }
void* OrvTrackSizeHandleCursor() { return ProgramCursor(kSizeHandleCursorId, IDC_SIZENWSE); }
void* OrvTrackMoveCursor() { return QyResources::LoadCursorById(IDC_SIZEALL); }

OrvTrack::OrvTrack() = default;

OrvTrack::OrvTrack(int kind) : QyTrack(kind) {
  cursor = OrvTrackCrossCursor();
  idleMark = clock();
}

OrvTrack::~OrvTrack() = default;

bool OrvTrack::IsUsable() { return GetProject() != nullptr && !ended; }

void OrvTrack::Activate() { FocusView(); }

void OrvTrack::FocusView() {
  if (view != nullptr && view->GetHost() != nullptr && view->WindowExists()) view->GetHost()->TakeFocus();
}

void OrvTrack::End() {
  if (ended) return;
  if (captured) SetMouseCapture(0);
  if (bandShown) DrawRubber(cursorPoint, 1);
  SetPrompt(std::u16string());
  ended = 1;
}

void OrvTrack::Quit() { QyTrackPop(); }

void OrvTrack::AttachView(MapCtrlView* v) {
  view = v;
  OrvMgr* project = v != nullptr ? v->GetProject() : nullptr;
  projectId = project != nullptr ? project->GetObjectId() : 0;
}

OrvMgr* OrvTrack::GetProject() const { return view != nullptr ? view->GetProject() : nullptr; }

OrvLayer* OrvTrack::GetCurrentLayer() const {
  OrvMgr* project = GetProject();
  return project != nullptr ? project->GetCurrentLayer() : nullptr;
}

int OrvTrack::SetMouseCapture(int on) {
  MapViewHost* host = view != nullptr ? view->GetHost() : nullptr;
  if (on) {
    if (host == nullptr) return 0;
    host->SetMouseCapture(1);
    captured = 1;
    return 1;
  }
  if (host != nullptr) host->SetMouseCapture(0);
  captured = 0;
  return 1;
}

// ---- prompt and notice ----

void OrvTrack::SetPrompt(const std::u16string& text, const std::u16string* second) {
  ShowStatusText(text);
  prompt = second != nullptr ? *second : text;
  if (second != nullptr && view != nullptr && view->GetHost() != nullptr)
    view->GetHost()->StartTimer(kOrvTrackPromptTimer, kOrvTrackNoticeMs);
}

void OrvTrack::ShowToolMessage(const std::u16string& text) {
  ShowStatusText(text);
  if (view == nullptr || view->GetHost() == nullptr) return;
  view->GetHost()->Beep();
  view->GetHost()->StartTimer(kOrvTrackPromptTimer, kOrvTrackNoticeMs);
}

void OrvTrack::OnTimer(MapCtrlView* v, int timerId) {
  if (timerId != kOrvTrackPromptTimer) return;
  if (v != nullptr && v->GetHost() != nullptr) v->GetHost()->StopTimer(kOrvTrackPromptTimer);
  ShowStatusText(prompt);
}

// ---- mouse moves and the rubber band ----

void OrvTrack::MouseMoveSnapped(MapCtrlView* v, unsigned keyFlags, const _FPOINT& point) {
  if (confineMode == 1 && v != nullptr && v->GetHost() != nullptr) {
    POINT pixel{};
    if (v->DataToClient(point, &pixel)) {
      int width = 0, height = 0;
      v->GetHost()->GetClientSize(&width, &height);
      POINT kept = pixel;
      if (kept.x < 0) kept.x = 0;
      if (kept.x >= width) kept.x = width - 1;
      if (kept.y < 0) kept.y = 0;
      if (kept.y >= height) kept.y = height - 1;
      // The cursor jumps back inside; its own move brings the next notice.
      if (kept.x != pixel.x || kept.y != pixel.y) {
        v->GetHost()->SetCursorClientPos(kept.x, kept.y);
        return;
      }
    }
  }
  OnMouseMove(v, keyFlags, point);
}

void OrvTrack::OnMouseMove(MapCtrlView* /*view*/, unsigned /*flags*/, const _FPOINT& point) {
  if (bandShown) DrawRubber(cursorPoint, 1);
  cursorPoint = point;
  DrawRubber(cursorPoint, 0);
}

void OrvTrack::DrawRubber(const _FPOINT& point, int erase) {
  const uint32_t before = clock();
  DrawRubberBand(view, point, erase);
  bandShown = erase ? 0 : 1;
  idleMark += clock() - before;
}

void OrvTrack::AfterViewPaint() {
  if (view == nullptr || view->GetHost() == nullptr) return;
  idleMark = clock();
  int x = 0, y = 0;
  _FPOINT under;
  if (!view->GetHost()->GetCursorClientPos(&x, &y) || !view->ClientToData(x, y, &under)) return;
  cursorPoint = under;
  // The band-shown flag stays as it was: a repaint wiped the old band.
  DrawRubberBand(view, cursorPoint, 0);
}

int OrvTrack::IsIdle() { return clock() > idleMark + kOrvTrackIdleMs ? 1 : 0; }

// ---- arguments ----

std::u16string OrvTrack::GetArg(int n) const {
  return n >= 0 && n < GetArgCount() ? arguments[static_cast<size_t>(n)] : std::u16string();
}

int OrvTrack::ParsePointText(const std::u16string& x, const std::u16string& y, _FPOINT* out) const {
  // The texts in the current layer's own notation; a paper layer's are
  // millimetres on the sheet.
  const OrvLayer* layer = GetCurrentLayer();
  _FPOINT p;
  if (layer == nullptr || !layer->ParsePoint(x.c_str(), y.c_str(), p)) return 0;
  if (layer->IsPaper() && !layer->PaperMmToCoord(_FPOINT(p), p)) return 0;
  *out = p;
  return 1;
}

int OrvTrack::GetSnapTolerance(MapCtrlView* v, double* alongX, double* alongY) const {
  if (v == nullptr) return 0;
  const double pixels = v->GetDpi() * kOrvTrackSnapToleranceMm / 25.4;
  return v->PixelsToDataSize(pixels, alongX, alongY);
}

// ---- drawing helpers ----

void OrvTrack::DrawCursorMark(HDC dc, int x, int y) {
  if (dc == nullptr) return;
  const double markMm = view != nullptr ? view->SysEnv().CursorMarkMetric : 2.5;
  const int dpi = view != nullptr ? view->GetDpi() : 96;
  const int c = static_cast<int>(markMm / 25.4 * dpi * 2.5 / 3 + 0.5);
  HPEN pen = CreatePen(PS_SOLID, 2, InvertedPaletteColor(GetProject(), 102));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  const int oldRop = SetROP2(dc, R2_XORPEN);
  const POINT diamond[5] = {{x - c, y}, {x, y - c}, {x + c, y}, {x, y + c}, {x - c, y}};
  Polyline(dc, diamond, 5);
  SetROP2(dc, oldRop);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

void OrvTrack::DrawCrossHair(HDC dc, const _FPOINT& point) {
  if (dc == nullptr || view == nullptr || view->GetHost() == nullptr) return;
  POINT at{};
  if (!view->DataToClient(point, &at)) return;
  int width = 0, height = 0;
  view->GetHost()->GetClientSize(&width, &height);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  const int oldRop = SetROP2(dc, R2_XORPEN);
  MoveToEx(dc, 0, at.y, nullptr);
  LineTo(dc, width, at.y);
  MoveToEx(dc, at.x, 0, nullptr);
  LineTo(dc, at.x, height);
  SetROP2(dc, oldRop);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

void OrvTrack::DrawDragFrame(HDC dc, const _FPOINT& a, const _FPOINT& b) {
  if (dc == nullptr || view == nullptr) return;
  POINT p{}, q{};
  if (!view->DataToClient(a, &p) || !view->DataToClient(b, &q)) return;
  const int left = p.x < q.x ? p.x : q.x, right = p.x < q.x ? q.x : p.x;
  const int top = p.y < q.y ? p.y : q.y, bottom = p.y < q.y ? q.y : p.y;
  // The system's sizing-frame width.
  constexpr int kFrame = 4;
  const int w = right - left, h = bottom - top;
  // The halftone brush: every other pixel, a 2-pixel period both ways.
  static const uint16_t kHalftoneRows[8] = {0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA};
  HBITMAP pattern = CreateBitmap(8, 8, 1, 1, kHalftoneRows);
  HBRUSH brush = CreatePatternBrush(pattern);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  if (w <= 2 * kFrame || h <= 2 * kFrame) {
    PatBlt(dc, left, top, w, h, PATINVERT);
  } else {
    PatBlt(dc, left, top, w, kFrame, PATINVERT);
    PatBlt(dc, left, bottom - kFrame, w, kFrame, PATINVERT);
    PatBlt(dc, left, top + kFrame, kFrame, h - 2 * kFrame, PATINVERT);
    PatBlt(dc, right - kFrame, top + kFrame, kFrame, h - 2 * kFrame, PATINVERT);
  }
  SelectObject(dc, oldBrush);
  DeleteObject(brush);
  DeleteObject(pattern);
}

int OrvTrack::RotatedRectViewCorners(MapCtrlView* v, const QyRotRect& rect, _FPOINT out[4]) const {
  if (v == nullptr) return 0;
  OrvLayer* layer = v->GetCurrentLayer();
  if (rect.angle == 0 || layer == nullptr || !layer->IsDegrees()) return v->RotRectToView(rect, out);
  QyRotRect upright = rect;
  upright.angle = 0;
  _FPOINT corners[4], centre;
  QyRotRectCorners(upright, corners);
  if (!v->DataToView(_FPOINT(rect.cx, rect.cy, 0), &centre)) return 0;
  // To the centre, turned, and back.
  QyMatrix3 toOrigin, turn, back;
  toOrigin.SetTranslation(-centre.x, -centre.y);
  turn.SetRotation(rect.angle);
  back.SetTranslation(centre.x, centre.y);
  const QyMatrix3 about = toOrigin.Multiply(turn).Multiply(back);
  for (int i = 0; i < 4; ++i) {
    _FPOINT onView;
    if (!v->DataToView(corners[i], &onView)) return 0;
    about.Apply(onView.x, onView.y, &out[i].x, &out[i].y);
    out[i].z = 0;
  }
  return 1;
}

OrvTrack* OrvTrackGetCurrent() { return dynamic_cast<OrvTrack*>(QyTrackGetCurrentChecked()); }
