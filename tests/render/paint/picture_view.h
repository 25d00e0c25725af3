// A renderer over a white kPictureView x kPictureView surface showing the
// map square (0, 0)-(240, 240) one to one, the view turned by `degrees`.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

#include "../../support/dc_pixels.h"
#include "crs/view_transform.h"
#include "platform/plat_gdi.h"
#include "render/paint/orv_paint.h"

// Side of the surface in pixels and of the map square in metres alike, which makes the view one to
// one; the centre 120, 120 in the constructor is half of it and must change with it.
inline constexpr int kPictureView = 240;

struct PictureView {
  explicit PictureView(double degrees = 0) {
    dc = PlatCreateSurfaceDC(kPictureView, kPictureView, 96);
    PatBlt(dc, 0, 0, kPictureView, kPictureView, WHITENESS);
    paint.dc = dc;
    paint.dpi = 96;
    paint.scaleDenominator = 1000;
    paint.viewArea = QyRotRect{120, 120, kPictureView, kPictureView, degrees * M_PI / 180};
    paint.clientRect = QyDRect(0, 0, kPictureView, kPictureView);
    paint.drawRect = paint.clientRect;
    // Reads viewArea and clientRect, so both must be set before this call; the angle is already in
    // radians here, 90 degrees being about 1.571.
    paint.viewTransform->SetMappingRotated(paint.viewArea, paint.clientRect, paint.viewArea.angle, 1);
  }
  ~PictureView() { DeleteDC(dc); }
  // The destructor deletes dc, so a copy would delete the same handle twice.
  PictureView(const PictureView&) = delete;
  PictureView& operator=(const PictureView&) = delete;
  // The surface's pixels as 0xRRGGBB, rows from the top.
  std::vector<uint32_t> Pixels() const { return test_support::PixelsOf(dc); }
  // Rounds to the nearest pixel, so (3.4, 2) reads index 2 * 240 + 3 = 483. Outside the surface,
  // as at x = 239.6, which rounds to 240, it gives 0, the same value as black.
  uint32_t At(const std::vector<uint32_t>& px, double x, double y) const {
    const long ix = std::lround(x), iy = std::lround(y);
    if (ix < 0 || iy < 0 || ix >= kPictureView || iy >= kPictureView) return 0;
    return px[static_cast<size_t>(iy) * kPictureView + static_cast<size_t>(ix)];
  }
  // Maps through the renderer's own transform, so the result follows the view's turn and can be
  // handed to At.
  _FPOINT Device(double x, double y) const {
    _FPOINT out;
    paint.viewTransform->DataToView(_FPOINT(x, y, 0), out);
    return out;
  }
  HDC dc = nullptr;
  OrvPaint paint;
};
