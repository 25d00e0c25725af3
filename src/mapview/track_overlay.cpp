/*
 * Draws temporary tracking graphics over the map window in two ways. TrackXorDC draws straight
 * into the window's context in XOR mode. TrackOverlay keeps two memory bitmaps of the window's
 * size, a saved background and a work picture: Begin copies the first into the second, the Track
 * functions draw on it through GDI+, and Present shows it in one copy. Restore puts the saved
 * background back into the window.
 */
#include "mapview/track_overlay.h"

#include "foundation/qy_color.h"
#include "mapview/map_ctrl_view.h"

namespace {

// Null when the view, its host or the context is missing, so callers need a single test. The
// context is borrowed from the host.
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

// The caller deletes the pen. Null when GDI+ could not create it.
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
  // XOR drawing undoes itself: a pixel of 0x0F under a pen of 0xF0 becomes 0xFF, and the same line
  // drawn again gives 0x0F back.
  oldRop_ = SetROP2(dc_, R2_XORPEN);
  oldBrush_ = SelectObject(dc_, GetStockObject(NULL_BRUSH));
  // Keeps the gaps of the dotted line from being filled with the background colour.
  oldBkMode_ = SetBkMode(dc_, TRANSPARENT);
}

TrackXorDC::~TrackXorDC() {
  if (dc_ == nullptr) return;
  // GDI does not delete a pen that is still selected, so another one must replace it before
  // DeleteObject, if need be the stock null pen.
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

TrackOverlay::TrackOverlay(MapCtrlView* view) : view_(view) {
  MapViewHost* host = view != nullptr ? view->GetHost() : nullptr;
  HDC dc = ClientDcOf(view);
  if (dc == nullptr) return;
  host->GetClientSize(&width_, &height_);
  if (width_ > 0 && height_ > 0) {
    work_ = CreateCompatibleDC(dc);
    // Made from the window's context, because a new memory context holds a monochrome bitmap and
    // would give a monochrome one.
    workBitmap_ = CreateCompatibleBitmap(dc, width_, height_);
    background_ = CreateCompatibleDC(dc);
    backgroundBitmap_ = CreateCompatibleBitmap(dc, width_, height_);
  }
  host->ReleaseClientDC(dc);
  // After a partial failure the handles that were made stay in the members, and the destructor
  // frees them.
  if (work_ == nullptr || workBitmap_ == nullptr || background_ == nullptr || backgroundBitmap_ == nullptr) return;
  workOld_ = SelectObject(work_, workBitmap_);
  backgroundOld_ = SelectObject(background_, backgroundBitmap_);
  GdipCreateFromHDC(work_, &graphics_);
  SaveBackground();
}

TrackOverlay::~TrackOverlay() {
  // The graphics object draws into the work context, so it goes first. The old bitmaps are
  // selected back before the contexts are deleted, which leaves the overlay's own bitmaps free to
  // be deleted last.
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

void TrackOverlay::CopyWithView(HDC bitmap, bool toView) {
  MapViewHost* host = view_ != nullptr ? view_->GetHost() : nullptr;
  HDC dc = ClientDcOf(view_);
  if (!IsValid() || dc == nullptr) return;
  if (toView)
    BitBlt(dc, 0, 0, width_, height_, bitmap, 0, 0, SRCCOPY);
  else
    BitBlt(bitmap, 0, 0, width_, height_, dc, 0, 0, SRCCOPY);
  // The window shows what its context now holds.
  host->ReleaseClientDC(dc);
}

void TrackOverlay::SaveBackground() { CopyWithView(background_, false); }

void TrackOverlay::Restore() { CopyWithView(background_, true); }

void TrackOverlay::Begin() {
  // Starting from the saved background removes what the previous frame drew.
  if (IsValid()) BitBlt(work_, 0, 0, width_, height_, background_, 0, 0, SRCCOPY);
}

void TrackOverlay::Present() {
  // GDI+ may hold drawing back; without the flush, the copy could miss the last shapes.
  if (graphics_ != nullptr) GdipFlush(graphics_, 0);
  CopyWithView(work_, true);
}

void TrackFillCircle(GpGraphics* g, ARGB brush, int x, int y, int radius) {
  if (g == nullptr) return;
  GpSolidFill* fill = nullptr;
  GdipCreateSolidFill(brush, &fill);
  // The ellipse is given by its box: centre 10 and radius 4 give a start of 6 and a size of 8.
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
  // In alternate mode, parts that a self-crossing outline covers twice stay unfilled. GDI+ closes
  // the outline itself, so the first point need not be repeated.
  GdipFillPolygonI(g, fill, gp.data(), static_cast<int>(gp.size()), FillModeAlternate);
  GdipDeleteBrush(fill);
}
