// The view's painting: the project rendered straight into the paint device
// context, or into a cached bitmap of the client size that is then copied;
// the snapshot image; the hand-over of the pending zoom step, whose
// transition zooms the view as last shown and shows each frame on the window
// while it plays.
#include <cmath>
#include <memory>

#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"
#include "graphics/qy_gdi_styles.h"
#include "mapview/map_ctrl_view.h"
#include "mapview/paint_orv_mgr_project.h"
#include "raster/orv_image.h"
#include "render/paint/orv_paint.h"

namespace {

// A GDI+ graphics over the device context when the GDI+ layer is enabled.
std::unique_ptr<QyGdiGraphics> GraphicsFor(HDC dc) {
  QyGdiLib* lib = QyGdiLib::Instance();
  if (lib == nullptr || !lib->IsEnabled()) return nullptr;
  return std::unique_ptr<QyGdiGraphics>(lib->CreateGraphics(dc));
}

// A bitmap of the size compatible with the device context, filled with the
// paper colour.
HBITMAP NewPaperBitmap(HDC compatible, HDC memory, int width, int height) {
  HBITMAP bitmap = CreateCompatibleBitmap(compatible, width, height);
  if (bitmap == nullptr) return nullptr;
  HGDIOBJ old = SelectObject(memory, bitmap);
  PatBlt(memory, 0, 0, width, height, WHITENESS);
  SelectObject(memory, old);
  return bitmap;
}

}  // namespace

void MapCtrlView::ReleaseCache() {
  if (cache != nullptr) DeleteObject(cache);
  cache = nullptr;
  cacheWidth = cacheHeight = 0;
  cacheStale = false;
}

bool MapCtrlView::ZoomStepPlays(PaintDisplayMode* mode) const {
  return displaySwitches.BackgroundKind != 0 || (mode != nullptr && mode->GetSwitches().WebTileKind != 0);
}

void MapCtrlView::ApplyPendingZoomStep(OrvPaint* paint) {
  // The transition is for the web-tile background: the view's own switch or
  // the web-tile selection of the display mode the renderer draws.
  if (paint != nullptr && transition.kind != 0 && ZoomStepPlays(paint->dispMode)) {
    if (transition.prevDc != nullptr && transition.prevBitmap != nullptr) {
      // A picture with a surface of its own: the renderer takes both.
      paint->SetZoomTransition(transition.prevDc, transition.prevBitmap, transition.kind, transition.newRect,
                               transition.oldRect);
      transition.prevDc = nullptr;
      transition.prevBitmap = nullptr;
    } else if (transition.prevBitmap != nullptr && paint->dc != nullptr) {
      // The view as last shown, kept before the cache or the window was
      // made white paper; it plays on the renderer's own target.
      paint->SetZoomTransition(paint->dc, transition.prevBitmap, transition.kind | OrvPaint::kTransitionBorrowed,
                               transition.newRect, transition.oldRect);
      transition.prevBitmap = nullptr;
    } else {
      // Without a picture of its own the renderer copies the previous one
      // from its target before drawing over it.
      paint->SetZoomTransition(nullptr, nullptr, transition.kind, transition.newRect, transition.oldRect);
    }
  }
  // Whether it was handed over or not, the step is used by this paint only;
  // a picture not handed over is released here.
  if (transition.prevBitmap != nullptr) DeleteObject(transition.prevBitmap);
  if (transition.prevDc != nullptr) DeleteDC(transition.prevDc);
  transition.prevDc = nullptr;
  transition.prevBitmap = nullptr;
  transition.kind = 0;
}

namespace {

// Shows each zoom-transition frame on the window while the transition plays
// inside the paint: the renderer's picture (the view's cache, or the window's
// own device context when drawn directly) goes to the window's device context
// and the window puts it on the screen.
class WindowTransitionScreen : public PaintTransitionScreen {
 public:
  WindowTransitionScreen(MapViewHost* host, HDC window, HDC picture) : host_(host), window_(window), picture_(picture) {}
  void ShowTransitionFrame() override {
    if (picture_ != window_) {
      int width = 0, height = 0;
      host_->GetClientSize(&width, &height);
      BitBlt(window_, 0, 0, width, height, picture_, 0, 0, SRCCOPY);
    }
    host_->ShowClientDC(window_);
  }

 private:
  MapViewHost* host_;
  HDC window_;
  HDC picture_;
};

// A copy of the device context's picture of the size, or null.
HBITMAP CopyOfPicture(HDC dc, int width, int height) {
  HBITMAP copy = CreateCompatibleBitmap(dc, width, height);
  HDC memory = copy != nullptr ? CreateCompatibleDC(dc) : nullptr;
  if (memory == nullptr) {
    if (copy != nullptr) DeleteObject(copy);
    return nullptr;
  }
  HGDIOBJ old = SelectObject(memory, copy);
  BitBlt(memory, 0, 0, width, height, dc, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
  return copy;
}

}  // namespace

void MapCtrlView::KeepPictureForZoomStep(HDC dc, int width, int height) {
  if (transition.kind == 0 || transition.prevBitmap != nullptr || dc == nullptr || width <= 0 || height <= 0) return;
  PaintOrvMgrProject* adapter = PaintProjectAdapter();
  if (adapter == nullptr || !ZoomStepPlays(adapter->GetDispMode())) return;
  transition.prevBitmap = CopyOfPicture(dc, width, height);
}

void MapCtrlView::RenderInto(HDC dc, const QyDRect& source, int /*redraw*/, int inScreenText,
                             int withCancelButton) {
  PaintOrvMgrProject* adapter = PaintProjectAdapter();
  if (adapter == nullptr || dc == nullptr) return;
  auto paint = std::make_unique<OrvPaint>();
  std::unique_ptr<QyGdiGraphics> graphics = GraphicsFor(dc);
  PaintMapSettings map;
  map.project = adapter;
  paint->Setup(graphics.get(), dc, map, viewArea, displayRect, source, rotation / 180.0 * M_PI, GetDpi(),
               scaleDenominator);
  ApplyPendingZoomStep(paint.get());
  std::unique_ptr<WindowTransitionScreen> screen;
  if (paintWindowDc != nullptr && host != nullptr && paint->transitionDc != nullptr) {
    screen = std::make_unique<WindowTransitionScreen>(host, paintWindowDc, paint->transitionDc);
    paint->transitionScreen = screen.get();
  }
  if (inScreenText) {
    // Labels stay inside the client area: the renderer's label clip is the
    // client rectangle.
    paint->SetClipRect(RECT{static_cast<int>(displayRect.x1), static_cast<int>(displayRect.y1),
                            static_cast<int>(displayRect.x2) + 1, static_cast<int>(displayRect.y2) + 1});
  }
  runningPaint = paint.get();
  MapPaintCancelHook* button = withCancelButton && cancelButton ? GetMapPaintCancelHook() : nullptr;
  if (button != nullptr) button->StartCancelButton(this);
  paint->Paint();
  if (button != nullptr) button->StopCancelButton(this);
  runningPaint = nullptr;
  paint->transitionScreen = nullptr;
  graphics.reset();
  paint.reset();
}

void MapCtrlView::RenderToDC(HDC dc, int width, int height, int redraw) {
  RenderInto(dc, QyDRect(0, 0, width, height), redraw, 0, 1);
}

void MapCtrlView::PaintMap(HDC dc, const RECT* update, int redraw) {
  if (!viewSet || !WindowExists()) return;
  if (update != nullptr && !(update->left < update->right) && !(update->top < update->bottom)) return;
  scaleDenominator = ComputeScale(viewArea, displayRect, 0);
  host->BeginWaitCursor();
  HDC target = dc != nullptr ? dc : host->GetClientDC();
  paintWindowDc = target;
  int width = 0, height = 0;
  host->GetClientSize(&width, &height);
  if (target != nullptr && displaySwitches.IndirectDraw) {
    HDC memory = CreateCompatibleDC(target);
    if (cache != nullptr && (cacheWidth != width || cacheHeight != height)) ReleaseCache();
    // A new cache is a white paper; a stale one is made white again. Either
    // is drawn whole; a kept one only when a redraw is asked for.
    const bool made = cache == nullptr;
    if (made && (cache = NewPaperBitmap(target, memory, width, height)) != nullptr) {
      cacheWidth = width;
      cacheHeight = height;
    }
    if (cache != nullptr) {
      HGDIOBJ old = SelectObject(memory, cache);
      const bool stale = !made && cacheStale;
      if (stale) {
        cacheStale = false;
        // The previous view image goes to the zoom transition before the
        // paper is made white.
        KeepPictureForZoomStep(memory, width, height);
        PatBlt(memory, 0, 0, width, height, WHITENESS);
      }
      if (made || stale || redraw) RenderToDC(memory, width, height, made || stale ? 0 : redraw);
      BitBlt(target, 0, 0, width, height, memory, 0, 0, SRCCOPY);
      SelectObject(memory, old);
    }
    DeleteDC(memory);
  } else if (target != nullptr) {
    const QyDRect source = update != nullptr ? QyDRect(update->left, update->top, update->right, update->bottom)
                                             : QyDRect(0, 0, width, height);
    RenderInto(target, source, redraw, displaySwitches.InScreenText, 1);
  }
  paintWindowDc = nullptr;
  if (dc == nullptr && target != nullptr) host->ReleaseClientDC(target);
  host->EndWaitCursor();
}

OrvImage* MapCtrlView::SnapshotImage() {
  if (project == nullptr) return nullptr;
  int width = static_cast<int>(displayRect.Width()) + 1, height = static_cast<int>(displayRect.Height()) + 1;
  if (host != nullptr) host->GetClientSize(&width, &height);
  if (width <= 0 || height <= 0) return nullptr;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = NewPaperBitmap(screen, memory, width, height);
  OrvImage* image = nullptr;
  if (bitmap != nullptr) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    RenderInto(memory, QyDRect(0, 0, width, height), 0, 0, 0);
    SelectObject(memory, old);
    if (PackedDib* dib = QyGdiBitmapToDib(bitmap)) {
      image = new OrvImage;
      image->SetDib(dib);
    }
    DeleteObject(bitmap);
  }
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return image;
}
