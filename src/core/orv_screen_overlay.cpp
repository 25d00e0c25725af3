#include "core/orv_screen_overlay.h"

#include "foundation/qy_rect.h"
#include "graphics/packed_dib.h"

namespace {

constexpr int32_t kPixels = 1;
constexpr int32_t kInsetPixels = 2;

// The process-wide numbering of overlays (the user-interface thread makes
// them all).
int32_t g_nextNumber = 1;

}  // namespace

OrvScreenOverlay::OrvScreenOverlay() : m_number(g_nextNumber++) {}

OrvScreenOverlay::~OrvScreenOverlay() { QyDibFree(m_image); }

void OrvScreenOverlay::SetImage(PackedDib* image, uint32_t transparentColor, int32_t opacity) {
  if (image != m_image) QyDibFree(m_image);
  m_image = image;
  m_transparentColor = transparentColor;
  m_opacity = opacity;
}

void OrvScreenOverlay::SetSize(double x, double y, int32_t xUnits, int32_t yUnits) {
  m_sizeX = x > 0 ? x : 1.0;
  m_sizeXUnits = x > 0 ? xUnits : 0;
  m_sizeY = y > 0 ? y : 1.0;
  m_sizeYUnits = y > 0 ? yUnits : 0;
}

bool OrvScreenOverlay::IsValid() const { return m_shown != 0 && m_image != nullptr && m_image->biSize == kDibHeaderSize; }

const PackedDib* OrvScreenOverlay::GetImage() const {
  return m_image != nullptr && m_image->biSize == kDibHeaderSize ? m_image : nullptr;
}

bool OrvScreenOverlay::Place(const QyDRect& view, double w, double h, QyDRect* out) const {
  if (!IsValid() || out == nullptr) return false;
  auto along = [](double value, int32_t units, double low, double high) {
    if (units == kPixels) return value;
    if (units == kInsetPixels) return high - value;
    return (1 - value) * low + value * high;
  };
  const double sx = along(m_screenX, m_screenXUnits, view.x1, view.x2);
  const double sy = along(m_screenY, m_screenYUnits, view.y1, view.y2);
  const double width = m_sizeXUnits == kPixels ? static_cast<int>(m_sizeX) : static_cast<int>(w * m_sizeX);
  const double height = m_sizeYUnits == kPixels ? static_cast<int>(m_sizeY) : static_cast<int>(h * m_sizeY);
  auto offset = [](double value, int32_t units, double size) {
    if (units == kPixels) return value;
    if (units == kInsetPixels) return size - value;
    return size * value;
  };
  const double ox = offset(m_imageX, m_imageXUnits, width);
  const double oy = offset(m_imageY, m_imageYUnits, height);
  out->x1 = sx - ox;
  out->x2 = out->x1 + width;
  out->y2 = view.y2 - (sy - oy);
  out->y1 = out->y2 - height;
  return true;
}
