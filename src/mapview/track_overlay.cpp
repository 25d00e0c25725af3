#include "mapview/track_overlay.h"

#include "foundation/qy_color.h"
#include "mapview/map_ctrl_view.h"

namespace {

HDC ClientDcOf(MapCtrlView* view) {
  MapViewHost* host = view != nullptr ? view->GetHost() : nullptr;
  return host != nullptr ? host->GetClientDC() : nullptr;
}

std::vector<GpPointI> ToGp(const std::vector<POINT>& points) {
  std::vector<GpPointI> out;
  out.reserve(points.size());
  for (const POINT& p : points) out.push_back({p.x, p.y});
  return out;
}

GpPen* MakePen(ARGB color, float width) {
  GpPen* pen = nullptr;
  GdipCreatePen1(color, width, UnitPixel, &pen);
  if (pen != nullptr) {
    GdipSetPenStartCap(pen, LineCapSquare);
    GdipSetPenEndCap(pen, LineCapSquare);
    GdipSetPenLineJoin(pen, LineJoinRound);
  }
  return pen;
}

}  // namespace

ARGB TrackElementArgb(uint32_t colorRef) { return QyColorRefToArgb(colorRef); }

TrackXorDC::TrackXorDC(MapCtrlView* view, int penWidth, COLORREF color) : view_(view) {
  dc_ = ClientDcOf(view);
  if (dc_ == nullptr) return;
  pen_ = CreatePen(PS_DOT, penWidth, color);
  oldPen_ = SelectObject(dc_, pen_);
  oldRop_ = SetROP2(dc_, R2_XORPEN);
  oldBrush_ = SelectObject(dc_, GetStockObject(NULL_BRUSH));
  oldBkMode_ = SetBkMode(dc_, TRANSPARENT);
}

TrackXorDC::~TrackXorDC() {
  if (dc_ == nullptr) return;
  SelectObject(dc_, oldPen_ != nullptr ? oldPen_ : GetStockObject(NULL_PEN));
  if (oldBrush_ != nullptr) SelectObject(dc_, oldBrush_);
  SetROP2(dc_, oldRop_);
  SetBkMode(dc_, oldBkMode_);
  DeleteObject(pen_);
  if (MapViewHost* host = view_->GetHost()) host->ReleaseClientDC(dc_);
}

void TrackXorDC::DrawPolyline(const std::vector<POINT>& points) {
  if (dc_ != nullptr && points.size() >= 2) Polyline(dc_, points.data(), static_cast<int>(points.size()));
}

TrackOverlay::TrackOverlay(MapCtrlView* view) : TrackXorDC(view, 5, 0xFFBF23) {
  if (dc_ == nullptr || view->GetHost() == nullptr) return;
  view->GetHost()->GetClientSize(&width_, &height_);
  if (width_ <= 0 || height_ <= 0) return;
  work_ = CreateCompatibleDC(dc_);
  workBitmap_ = CreateCompatibleBitmap(dc_, width_, height_);
  background_ = CreateCompatibleDC(dc_);
  backgroundBitmap_ = CreateCompatibleBitmap(dc_, width_, height_);
  if (work_ == nullptr || workBitmap_ == nullptr || background_ == nullptr || backgroundBitmap_ == nullptr) return;
  workOld_ = SelectObject(work_, workBitmap_);
  backgroundOld_ = SelectObject(background_, backgroundBitmap_);
  GdipCreateFromHDC(work_, &graphics_);
  SaveBackground();
}

TrackOverlay::~TrackOverlay() {
  if (graphics_ != nullptr) GdipDeleteGraphics(graphics_);
  if (work_ != nullptr) {
    if (workOld_ != nullptr) SelectObject(work_, workOld_);
    DeleteDC(work_);
  }
  if (background_ != nullptr) {
    if (backgroundOld_ != nullptr) SelectObject(background_, backgroundOld_);
    DeleteDC(background_);
  }
  if (workBitmap_ != nullptr) DeleteObject(workBitmap_);
  if (backgroundBitmap_ != nullptr) DeleteObject(backgroundBitmap_);
}

void TrackOverlay::Blit(HDC to, HDC from) {
  if (to != nullptr && from != nullptr) BitBlt(to, 0, 0, width_, height_, from, 0, 0, SRCCOPY);
}

void TrackOverlay::SaveBackground() {
  if (IsValid()) Blit(background_, dc_);
}

void TrackOverlay::Restore() {
  if (!IsValid()) return;
  Blit(dc_, background_);
  if (MapViewHost* host = view_->GetHost()) host->ReleaseClientDC(dc_);
}

void TrackOverlay::Begin() { Blit(work_, background_); }

void TrackOverlay::Present() {
  if (!IsValid()) return;
  if (graphics_ != nullptr) GdipFlush(graphics_, 0);
  Blit(dc_, work_);
  // The window shows what its context now holds.
  if (MapViewHost* host = view_->GetHost()) host->ReleaseClientDC(dc_);
}

void TrackFillCircle(GpGraphics* g, ARGB brush, int x, int y, int radius) {
  if (g == nullptr) return;
  GpSolidFill* fill = nullptr;
  GdipCreateSolidFill(brush, &fill);
  GdipFillEllipseI(g, fill, x - radius, y - radius, 2 * radius, 2 * radius);
  GdipDeleteBrush(fill);
}

void TrackOutlineCircle(GpGraphics* g, ARGB pen, float width, int x, int y, int radius) {
  if (g == nullptr) return;
  GpPen* p = MakePen(pen, width);
  GdipDrawEllipseI(g, p, x - radius, y - radius, 2 * radius, 2 * radius);
  GdipDeletePen(p);
}

void TrackPolyline(GpGraphics* g, ARGB pen, float width, const std::vector<POINT>& points) {
  if (g == nullptr || points.size() < 2) return;
  GpPen* p = MakePen(pen, width);
  const std::vector<GpPointI> gp = ToGp(points);
  GdipDrawLinesI(g, p, gp.data(), static_cast<int>(gp.size()));
  GdipDeletePen(p);
}

void TrackFillPolygon(GpGraphics* g, ARGB brush, const std::vector<POINT>& points) {
  if (g == nullptr || points.size() < 3) return;
  GpSolidFill* fill = nullptr;
  GdipCreateSolidFill(brush, &fill);
  const std::vector<GpPointI> gp = ToGp(points);
  GdipFillPolygonI(g, fill, gp.data(), static_cast<int>(gp.size()), FillModeAlternate);
  GdipDeleteBrush(fill);
}
