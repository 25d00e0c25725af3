// The drawing surfaces of the map tools' rubber bands. TrackXorDC is an XOR
// drawing context on the view's window with a dotted pen; TrackOverlay keeps
// a snapshot of the freshly painted view, composes each band on a working
// copy of it and shows the copy, so the map itself is never repainted while
// the mouse moves.
#pragma once
#include <vector>

#include "platform/plat_gdi.h"
#include "platform/plat_gdiplus.h"

class MapCtrlView;

class TrackXorDC {
 public:
  // On the view's client area; no context without a window.
  TrackXorDC(MapCtrlView* view, int penWidth, COLORREF color);
  virtual ~TrackXorDC();
  TrackXorDC(const TrackXorDC&) = delete;
  TrackXorDC& operator=(const TrackXorDC&) = delete;

  HDC Dc() const { return dc_; }
  // A closed or open outline with the context's pen.
  void DrawPolyline(const std::vector<POINT>& points);

 protected:
  MapCtrlView* view_;
  HDC dc_ = nullptr;
  HPEN pen_ = nullptr;
  HGDIOBJ oldPen_ = nullptr;
  HGDIOBJ oldBrush_ = nullptr;
  int oldRop_ = 0;
  int oldBkMode_ = 0;
};

// The overlay keeps its own bitmaps and takes the view's device context only
// for each copy, so that it outlives a new window surface (after a resize)
// and the window itself.
class TrackOverlay {
 public:
  explicit TrackOverlay(MapCtrlView* view);
  ~TrackOverlay();
  TrackOverlay(const TrackOverlay&) = delete;
  TrackOverlay& operator=(const TrackOverlay&) = delete;

  // False when the bitmaps could not be made (then the tool draws by XOR).
  bool IsValid() const { return work_ != nullptr && background_ != nullptr; }
  // View -> background.
  void SaveBackground();
  // Background -> view.
  void Restore();
  // Background -> working bitmap.
  void Begin();
  // Working bitmap -> view.
  void Present();
  // What draws on the working bitmap between Begin and Present.
  GpGraphics* Graphics() const { return graphics_; }
  // The working bitmap's context, for GDI drawings between Begin and Present.
  HDC WorkDc() const { return work_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  // Copies between the view and a bitmap; toView picks the direction.
  void CopyWithView(HDC bitmap, bool toView);

  MapCtrlView* view_;
  GpGraphics* graphics_ = nullptr;
  HDC work_ = nullptr;
  HBITMAP workBitmap_ = nullptr;
  HGDIOBJ workOld_ = nullptr;
  HDC background_ = nullptr;
  HBITMAP backgroundBitmap_ = nullptr;
  HGDIOBJ backgroundOld_ = nullptr;
  int width_ = 0, height_ = 0;
};

// A GDI+ colour from alpha, red, green and blue.
constexpr ARGB TrackArgb(unsigned a, unsigned r, unsigned g, unsigned b) {
  return static_cast<ARGB>((a << 24) | (r << 16) | (g << 8) | b);
}
// A sketch element colour (red in the low byte, alpha on top, 0 opaque) as
// a GDI+ colour.
ARGB TrackElementArgb(uint32_t colorRef);

// GDI+ drawing helpers on a graphics: pens solid with square ends and round
// joins.
void TrackFillCircle(GpGraphics* g, ARGB brush, int x, int y, int radius);
void TrackOutlineCircle(GpGraphics* g, ARGB pen, float width, int x, int y, int radius);
void TrackPolyline(GpGraphics* g, ARGB pen, float width, const std::vector<POINT>& points);
void TrackFillPolygon(GpGraphics* g, ARGB brush, const std::vector<POINT>& points);
