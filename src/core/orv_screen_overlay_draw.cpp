// Drawing a screen overlay: the picture placed in the view at its own size
// times the device scale, turned about the centre of its placed rectangle,
// through the graphics context when image drawing goes through it, else on
// the device context under a world transform.
#include <cmath>
#include <numbers>

#include "core/orv_screen_overlay.h"
#include "foundation/qy_rect.h"
#include "geometry/qy_matrix3.h"
#include "graphics/dib_draw.h"
#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"
#include "platform/plat_gdi.h"
#include "platform/plat_gdiplus.h"
#include "platform/plat_mfc_gdi.h"

namespace {

constexpr uint32_t kKeyOn = 0x80000000u;
constexpr uint32_t kOpaque = 255;

// Rounded half away from zero.
int Round(double value) { return static_cast<int>(std::lround(value)); }

}  // namespace

void OrvScreenOverlay::Draw(CDC* dc, QyGdiGraphics* graphics, const QyDRect& view, double scale) const {
  const PackedDib* image = GetImage();
  if (image == nullptr) return;
  const double w = static_cast<int>(image->biWidth * scale);
  const double h = static_cast<int>(image->biHeight * scale);
  QyDRect out;
  if (!Place(view, w, h, &out)) return;
  const uint32_t alpha = m_opacity <= 0 ? kOpaque : static_cast<uint32_t>(m_opacity);
  const uint32_t key = (m_transparentColor & kKeyOn) != 0 ? m_transparentColor : 0;
  const double cx = (out.x1 + out.x2) / 2, cy = (out.y1 + out.y2) / 2;

  QyGdiLib* library = QyGdiLib::Instance();
  if (graphics != nullptr && library != nullptr && library->ImageDrawEnabled()) {
    if (m_rotation != 0)
      graphics->SetRotation(static_cast<float>(-m_rotation), static_cast<float>(cx), static_cast<float>(cy),
                            MatrixOrderPrepend);
    const int drawn = graphics->DrawDibWhole(image, static_cast<int>(out.x1), static_cast<int>(out.y1),
                                             static_cast<int>(out.x2 - out.x1), static_cast<int>(out.y2 - out.y1),
                                             alpha, key);
    if (m_rotation != 0) graphics->ResetTransform();
    if (drawn) return;
  }
  if (dc == nullptr || dc->GetSafeHdc() == nullptr) return;

  QyMatrix3 toOrigin, turn, back;
  toOrigin.SetTranslation(-cx, -cy);
  turn.SetRotation(-m_rotation * std::numbers::pi / 180);
  back.SetTranslation(cx, cy);
  const QyMatrix3 matrix = m_rotation != 0 ? toOrigin.Multiply(turn).Multiply(back) : QyMatrix3();
  const XFORM transform{static_cast<float>(matrix.m[0][0]), static_cast<float>(matrix.m[0][1]),
                        static_cast<float>(matrix.m[1][0]), static_cast<float>(matrix.m[1][1]),
                        static_cast<float>(matrix.m[2][0]), static_cast<float>(matrix.m[2][1])};

  // The context's mode and transform are what this drawing changes; they are
  // put back afterwards.
  HDC hdc = dc->GetSafeHdc();
  XFORM saved{};
  GetWorldTransform(hdc, &saved);
  const int previousMode = SetGraphicsMode(hdc, GM_ADVANCED);
  SetWorldTransform(hdc, &transform);
  // The drawing takes inclusive corners on both sides: the placed W x H
  // pixels from the whole picture, as the graphics context draws it.
  QyDibDrawScaled(dc, Round(out.x1), Round(out.y1), Round(out.x2) - 1, Round(out.y2) - 1,
                  const_cast<PackedDib*>(image), 0, 0, image->biWidth - 1, image->biHeight - 1, alpha, key, 0, 0);
  SetWorldTransform(hdc, &saved);
  if (previousMode != 0) SetGraphicsMode(hdc, previousMode);
}
