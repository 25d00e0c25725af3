// Drawing a region of the image on a device context: the region is drawn
// into a bitmap of the destination's size first, which then goes onto the
// device with one colour transparent or through the transparency mask.
#include "graphics/dib_blit.h"
#include "platform/plat_gdi.h"
#include "raster/orv_image.h"

namespace {

// The drawing helpers' key: a plain colour reference is transparent (bit 31
// set); any other word keeps its low 24 bits, so nothing is transparent.
uint32_t KeyOf(int32_t colourWord) {
  if (colourWord >= 0 && colourWord < (1 << 24)) return static_cast<uint32_t>(colourWord) | 0x80000000u;
  return static_cast<uint32_t>(colourWord) & 0xFFFFFFu;
}

}  // namespace

int OrvImage::DrawRegion(HDC dc, int x1, int y1, int x2, int y2, int sx1, int sy1, int sx2, int sy2,
                         int32_t colourWord) {
  if (m_dib == nullptr || dc == nullptr) return 0;
  const int w = x2 - x1 + 1, h = y2 - y1 + 1;
  const int sw = sx2 - sx1 + 1, sh = sy2 - sy1 + 1;
  if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return 0;
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP colour = memory ? CreateCompatibleBitmap(dc, w, h) : nullptr;
  if (colour == nullptr) {
    if (memory) DeleteDC(memory);
    return 0;
  }
  HGDIOBJ previous = SelectObject(memory, colour);
  QyDibDrawRegion(memory, 0, 0, w, h, sx1, sy1, sw, sh, GetBits(), m_dib, DIB_RGB_COLORS, SRCCOPY);
  SelectObject(memory, previous);
  int drawn = 0;
  if (colourWord == -2 && !m_mask.empty()) {
    // The mask rows run from the top, the source rows from the bottom: the
    // region's top row is mask row height - 1 - sy2.
    const int width = GetWidth(), height = GetHeight();
    HBITMAP whole = ::CreateBitmap(width, height, 1, 1, m_mask.data());
    HBITMAP sized = ::CreateBitmap(w, h, 1, 1, nullptr);
    HDC from = CreateCompatibleDC(dc);
    HDC to = CreateCompatibleDC(dc);
    if (whole && sized && from && to) {
      HGDIOBJ oldFrom = SelectObject(from, whole);
      HGDIOBJ oldTo = SelectObject(to, sized);
      StretchBlt(to, 0, 0, w, h, from, sx1, height - 1 - sy2, sw, sh, SRCCOPY);
      SelectObject(from, oldFrom);
      SelectObject(to, oldTo);
      drawn = QyDrawBitmapMaskedTiled(dc, colour, x1, y1, w, h, sized);
    }
    if (from) DeleteDC(from);
    if (to) DeleteDC(to);
    if (whole) DeleteObject(whole);
    if (sized) DeleteObject(sized);
  } else {
    drawn = QyDrawBitmapKeyedTiled(dc, colour, x1, y1, w, h, KeyOf(colourWord));
  }
  DeleteDC(memory);
  DeleteObject(colour);
  return drawn ? 1 : 0;
}
