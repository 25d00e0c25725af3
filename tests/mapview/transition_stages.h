// The web-tile drawing of the map view tests, as far as the zoom transition
// goes, and the pixel reads its checks use.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/plat_dc_pixels.h"
#include "platform/plat_gdi.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_project.h"
#include "../support/dc_pixels.h"
#include "../support/null_background_stages.h"

// The pixels of a bitmap of the device context's kind, and its width.
inline std::vector<uint32_t> BitmapPixels(HDC compatible, HBITMAP bitmap, int* width) {
  HDC memory = CreateCompatibleDC(compatible);
  HGDIOBJ old = SelectObject(memory, bitmap);
  std::vector<uint32_t> px = test_support::PixelsOf(memory);
  int height = 0;
  PlatDcPixelSize(memory, width, &height);
  SelectObject(memory, old);
  DeleteDC(memory);
  return px;
}

// The web-tile drawing as far as the zoom transition goes: it keeps the
// picture handed to the transition and the frames the picture makes, then
// plays the nine frames (without the pacing, which the tile tests cover).
class TransitionStages : public NullBackgroundStages {
 public:
  TransitionStages(int width, int height) : width_(width), height_(height) {
    previous_ = SetDefaultBackgroundStages(this);
  }
  ~TransitionStages() override { SetDefaultBackgroundStages(previous_); }
  void DrawWebTileStage(OrvPaint& p) override {
    if (p.transitionDc == nullptr || p.transitionBitmap == nullptr) return;
    handed = BitmapPixels(p.transitionDc, p.transitionBitmap, &handedWidth);
    for (int i = 1; i <= 9; ++i) frames.push_back(Frame(p, i / 10.0));
    for (int i = 1; i <= 9; ++i) {
      p.DrawZoomTransitionFrame(i / 10.0);
      if (afterFrame) afterFrame();
    }
    p.ReleaseZoomTransition();
  }

  // Runs after each of the nine frames.
  std::function<void()> afterFrame;
  std::vector<uint32_t> handed;
  int handedWidth = 0;
  std::vector<std::vector<uint32_t>> frames;

 private:
  // The zoom frame at t: the held picture stretched from the old rectangle
  // towards the new one, on a white window.
  std::vector<uint32_t> Frame(OrvPaint& p, double t) const {
    const RECT& a = p.transitionFrom;
    const RECT& b = p.transitionTo;
    const int aw = a.right - a.left, ah = a.bottom - a.top;
    const int x = static_cast<int>(a.left * (1 - t) + b.left * t);
    const int y = static_cast<int>(a.top * (1 - t) + b.top * t);
    const int w = static_cast<int>((1 - t) * aw + t * (b.right - b.left));
    const int h = static_cast<int>((1 - t) * ah + t * (b.bottom - b.top));
    HDC window = PlatCreateSurfaceDC(width_, height_, 96);
    HDC memory = CreateCompatibleDC(p.transitionDc);
    HGDIOBJ old = SelectObject(memory, p.transitionBitmap);
    StretchBlt(window, x, y, w, h, memory, 0, 0, aw, ah, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    std::vector<uint32_t> px = test_support::PixelsOf(window);
    DeleteDC(window);
    return px;
  }
  int width_, height_;
  PaintBackgroundStages* previous_ = nullptr;
};
