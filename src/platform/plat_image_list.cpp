#include "platform/plat_image_list.h"

#include "platform/plat_gdi_impl.h"

// The colour flags and the growth step are accepted for the callers' sake:
// images are kept as 32-bit copies in a vector that grows as needed.
BOOL CImageList::Create(int cx, int cy, UINT, int initial, int) {
  if (cx <= 0 || cy <= 0) return 0;
  cx_ = cx;
  cy_ = cy;
  images_.clear();
  if (initial > 0) images_.reserve(static_cast<std::size_t>(initial));
  return 1;
}

int CImageList::Add(HBITMAP bitmap, COLORREF mask) {
  if (cx_ <= 0 || bitmap == nullptr || bitmap->kind != PlatGdiObject::Kind::Bitmap) return -1;
  const QImage* source = plat_gdi::Surface(static_cast<PlatBitmap*>(bitmap));
  if (source == nullptr) return -1;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(cx_) * cy_, 0);
  const QRgb key = plat_gdi::ToQRgb(mask);
  for (int y = 0; y < cy_ && y < source->height(); ++y)
    for (int x = 0; x < cx_ && x < source->width(); ++x) {
      const QRgb c = source->pixel(x, y) | 0xFF000000u;
      pixels[static_cast<std::size_t>(y) * cx_ + x] = mask != CLR_NONE && c == key ? 0 : c;
    }
  images_.push_back(std::move(pixels));
  return static_cast<int>(images_.size()) - 1;
}

COLORREF CImageList::SetBkColor(COLORREF color) {
  const COLORREF old = background_;
  background_ = color;
  return old;
}

BOOL CImageList::GetImagePixels(int index, std::vector<std::uint32_t>* out) const {
  if (index < 0 || index >= GetImageCount() || out == nullptr) return 0;
  *out = images_[static_cast<std::size_t>(index)];
  return 1;
}

BOOL CImageList::Draw(HDC dc, int index, POINT at, UINT) const {
  if (dc == nullptr || index < 0 || index >= GetImageCount()) return 0;
  const auto& pixels = images_[static_cast<std::size_t>(index)];
  for (int y = 0; y < cy_; ++y)
    for (int x = 0; x < cx_; ++x) {
      const std::uint32_t c = pixels[static_cast<std::size_t>(y) * cx_ + x];
      if ((c >> 24) == 0) {
        if (background_ == CLR_NONE) continue;
        SetPixel(dc, at.x + x, at.y + y, background_);
        continue;
      }
      SetPixel(dc, at.x + x, at.y + y, plat_gdi::ToColorRef(c));
    }
  return 1;
}
