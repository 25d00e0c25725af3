#include "graphics/dib_draw.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "graphics/dib_blit.h"
#include "graphics/packed_dib_gdi.h"
#include "graphics/packed_dib_scale.h"
#include "platform/plat_mfc_gdi.h"

namespace {

struct DibFree {
  void operator()(PackedDib* d) const { QyDibFree(d); }
};
using DibHolder = std::unique_ptr<PackedDib, DibFree>;

inline int Low(std::uint32_t alpha) { return static_cast<int>(alpha & 0xFF); }

// Restores a two-colour image's colour table when the drawing ends.
class InkSwap {
 public:
  InkSwap(PackedDib* image, std::uint32_t foreground) : image_(image) {
    const int darker = QyDibDarkerEntry(image);
    if (darker < 0) return;
    std::uint8_t* entry = QyDibColorTable(image) + 4 * darker;
    const std::uint8_t ink[3] = {QyColorBlue(foreground), QyColorGreen(foreground), QyColorRed(foreground)};
    if (std::memcmp(entry, ink, 3) == 0) return;
    std::memcpy(saved_, QyDibColorTable(image), 8);
    std::memcpy(entry, ink, 3);
    changed_ = true;
  }
  ~InkSwap() {
    if (changed_) std::memcpy(QyDibColorTable(image_), saved_, 8);
  }
  bool Changed() const { return changed_; }

 private:
  PackedDib* image_;
  std::uint8_t saved_[8] = {};
  bool changed_ = false;
};

// Draws the image as the direct path does: its palette selected, colour on
// colour, through QyDibDrawRegionF.
void DrawDirect(HDC dc, int x, int y, int w, int h, const PackedDib* image, double sx1, double sy1,
                double sx2, double sy2) {
  CPalette* palette = QyDibCreatePalette(image);
  HPALETTE previous = nullptr;
  if (palette != nullptr) {
    previous = SelectPalette(dc, palette->GetSafeHandle(), 0);
    RealizePalette(dc);
  }
  SetStretchBltMode(dc, COLORONCOLOR);
  QyDibDrawRegionF(dc, x, y, w, h, sx1, sy1, sx2 - sx1 + 1, sy2 - sy1 + 1, QyDibBits(image), image);
  if (palette != nullptr) {
    if (previous != nullptr) SelectPalette(dc, previous, 1);
    delete palette;
  }
}

void FillSolid(HDC dc, int w, int h, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  HGDIOBJ old = SelectObject(dc, brush);
  PatBlt(dc, 0, 0, w, h, PATCOPY);
  SelectObject(dc, old);
  DeleteObject(brush);
}

int ComposingPath(HDC hdc, int x1, int y1, int w, int h, const PackedDib* image, double sx1,
                  double sy1, double sx2, double sy2, std::uint32_t alpha, std::uint32_t key,
                  std::uint32_t flags) {
  HDC screen = GetDC(nullptr);
  BITMAPINFO info{};
  void* bits = nullptr;
  HBITMAP section = QyCreateDibSection(screen, w, h, GetDeviceCaps(hdc, BITSPIXEL), &info, &bits);
  if (section == nullptr) return 0;
  HDC mem = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(mem, section);
  int result = 0;
  if (BitBlt(mem, 0, 0, w, h, hdc, x1, y1, SRCCOPY)) {
    const bool exclusive = (flags & kQyDrawExclusiveEdges) != 0;
    const double sw = exclusive ? sx2 - sx1 : sx2 - sx1 + 1;
    const double sh = exclusive ? sy2 - sy1 : sy2 - sy1 + 1;
    DibHolder sample(QyDibScaledSubImageF(w, h, sx1, sy1, sw, sh, image));
    QyDibBlendOnto(&info.bmiHeader, static_cast<std::uint8_t*>(bits), 0, 0, w, h, sample.get(),
                   nullptr, 0, 0, key, static_cast<std::uint32_t>(Low(alpha)), flags);
    BitBlt(hdc, x1, y1, w, h, mem, 0, 0, SRCCOPY);
    result = 1;
  }
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(section);
  return result;
}

int KeyedPath(HDC hdc, int x1, int y1, int w, int h, const PackedDib* image, bool inkChanged,
              double sx1, double sy1, double sx2, double sy2, std::uint32_t alpha,
              std::uint32_t key) {
  HDC screen = GetDC(nullptr);
  const int bits = image->biBitCount;
  const int depth = GetDeviceCaps(hdc, BITSPIXEL);
  HBITMAP work = (bits == 1 && !inkChanged) ? CreateBitmap(w, h, 1, 1, nullptr)
                                            : QyCreateDibSection(screen, w, h, depth, nullptr, nullptr);
  if (work == nullptr) return 0;
  HDC mem = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(mem, work);
  FillSolid(mem, w, h, QyColorWordGiven(key) ? (key & 0xFFFFFF) : RGB(255, 255, 255));
  {
    DibHolder converted(bits == 32 ? QyDibTo24Bit(image, 0) : nullptr);
    DrawDirect(mem, 0, 0, w, h, converted ? converted.get() : image, sx1, sy1, sx2, sy2);
  }
  const int a = Low(alpha);
  const int perPixel = bits == 32;
  int result = 0;
  if (bits == 1 || a == 255) {
    SelectObject(mem, old);
    DeleteDC(mem);
    result = QyDrawBitmapKeyedTiled(hdc, work, x1, y1, w, h, key);
  } else if (QyColorWordGiven(key)) {
    HBITMAP under = QyCreateDibSection(screen, w, h, depth, nullptr, nullptr);
    if (under != nullptr) {
      SelectObject(mem, under);
      if (!BitBlt(mem, 0, 0, w, h, hdc, x1, y1, SRCCOPY)) FillSolid(mem, w, h, RGB(255, 255, 255));
      if (QyDrawBitmapKeyedTiled(mem, work, 0, 0, w, h, key | kColorWordGiven))
        QyAlphaBlend(hdc, x1, y1, w, h, mem, 0, 0, static_cast<std::uint32_t>(a), perPixel);
    }
    SelectObject(mem, old);
    DeleteDC(mem);
    if (under != nullptr) DeleteObject(under);
    result = 1;
  } else {
    result = QyAlphaBlend(hdc, x1, y1, w, h, mem, 0, 0, static_cast<std::uint32_t>(a), perPixel);
    SelectObject(mem, old);
    DeleteDC(mem);
  }
  DeleteObject(work);
  return result;
}

}  // namespace

bool QyDibKeyTransparent(const std::uint8_t* pixel, std::uint32_t key) {
  if (!QyColorWordGiven(key)) return false;
  const int kb = QyColorBlue(key), kg = QyColorGreen(key), kr = QyColorRed(key);
  const int tol = QyColorWordTolerance(key);
  if (tol > 0 && QyKeyMatch(pixel, kb, kg, kr, tol)) return true;
  return pixel[0] == kb && pixel[1] == kg && pixel[2] == kr;
}

int QyDibDrawScaled(CDC* dc, int x1, int y1, int x2, int y2, PackedDib* image, double sx1,
                    double sy1, double sx2, double sy2, std::uint32_t alpha, std::uint32_t key,
                    std::uint32_t foreground, std::uint32_t flags) {
  if (image == nullptr || dc == nullptr || dc->GetSafeHdc() == nullptr) return 0;
  HDC hdc = dc->GetSafeHdc();
  const int w = x2 - x1 + 1, h = y2 - y1 + 1;
  const int tol = QyColorWordTolerance(key);
  const InkSwap ink(image, foreground);
  const int a = Low(alpha);
  if ((flags & kQyDrawMultiply) != 0 || tol > 0)
    return ComposingPath(hdc, x1, y1, w, h, image, sx1, sy1, sx2, sy2, alpha, key, flags);
  if (image->biBitCount < 32 && !QyColorWordGiven(key) && (a == 0 || a == 255)) {
    DrawDirect(hdc, x1, y1, w, h, image, sx1, sy1, sx2, sy2);
    return 1;
  }
  return KeyedPath(hdc, x1, y1, w, h, image, ink.Changed(), sx1, sy1, sx2, sy2, alpha, key);
}

int QyDibDrawBlend(CDC* dc, int x1, int y1, int x2, int y2, PackedDib* image, double sx1,
                   double sy1, double sx2, double sy2, std::uint32_t alpha, std::uint32_t key,
                   std::uint32_t foreground, std::uint32_t flags) {
  if (image == nullptr || dc == nullptr || dc->GetSafeHdc() == nullptr) return 0;
  HDC hdc = dc->GetSafeHdc();
  const int a = Low(alpha);
  const int bits = image->biBitCount;
  const bool partial = a >= 1 && a <= 254;
  auto handOver = [&] {
    return QyDibDrawScaled(dc, x1, y1, x2, y2, image, sx1, sy1, sx2, sy2, static_cast<std::uint32_t>(a),
                           key, foreground, flags);
  };
  if ((flags & kQyDrawMultiply) != 0 || bits == 1 || (bits < 32 && !QyColorWordGiven(key) && !partial) ||
      (bits != 24 && bits != 32))
    return handOver();
  const int w = x2 - x1 + 1, h = y2 - y1 + 1;
  HDC screen = GetDC(nullptr);
  BITMAPINFO info{};
  void* sectionBits = nullptr;
  HBITMAP section = QyCreateDibSection(screen, w, h, GetDeviceCaps(hdc, BITSPIXEL), &info, &sectionBits);
  if (section == nullptr) return 0;
  HDC mem = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(mem, section);
  FillSolid(mem, w, h, RGB(255, 255, 255));
  if (!BitBlt(mem, 0, 0, w, h, hdc, x1, y1, SRCCOPY)) {
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(section);
    return handOver();
  }
  const int targetBytes = info.bmiHeader.biBitCount / 8;
  const std::uint32_t targetStride = QyDibHeaderStride(info.bmiHeader);
  const std::uint32_t imageStride = QyDibHeaderStride(*image);
  const int bytes = bits / 8;
  const std::uint8_t* rows = QyDibBits(image);
  auto* out = static_cast<std::uint8_t*>(sectionBits);
  if (targetBytes == 3 || targetBytes == 4) {
    for (int i = 0; i < h; ++i) {
      const long long r = static_cast<long long>(sy1 + (sy2 - sy1) / h * i);
      if (r < 0) continue;
      if (r >= image->biHeight) break;
      const std::uint8_t* srcRow = rows + std::size_t{imageStride} * r;
      std::uint8_t* t = out + std::size_t{targetStride} * i;
      for (int j = 0; j < w; ++j, t += targetBytes) {
        const long long c = static_cast<long long>(sx1 + (sx2 - sx1) / w * j);
        if (c < 0 || c >= image->biWidth) continue;
        const std::uint8_t* p = srcRow + bytes * c;
        if (QyDibKeyTransparent(p, key)) continue;
        int weight = 255;
        if (bits == 32) {
          weight = p[3];
          if (partial) weight = (weight * a) >> 8;
          if (weight == 0) continue;
        } else {
          weight = a == 255 ? 255 : a;
        }
        if (weight == 255) {
          std::memcpy(t, p, 3);
        } else {
          for (int k = 0; k < 3; ++k) t[k] = static_cast<std::uint8_t>(QyBlendChannel(t[k], p[k], weight));
        }
      }
    }
  }
  BitBlt(hdc, x1, y1, w, h, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(section);
  return 1;
}

PackedDib* QyDibPaletteTo24Bit(const PackedDib* image) {
  if (image == nullptr || image->biBitCount > 8) return nullptr;
  return QyDibTo24Bit(image, 0);
}

int QyDibBlendOnto(BITMAPINFOHEADER* target, std::uint8_t* targetBits, int tx, int ty, int w,
                   int h, const PackedDib* image, const std::uint8_t* imageBits, int sx, int sy,
                   std::uint32_t key, std::uint32_t alpha, std::uint32_t flags) {
  if (target == nullptr || image == nullptr || w <= 0 || h <= 0) return 0;
  DibHolder expanded;
  if (image->biBitCount <= 8) {
    expanded.reset(QyDibPaletteTo24Bit(image));
    if (!expanded) return 0;
    image = expanded.get();
    imageBits = nullptr;
  }
  const int ib = image->biBitCount, tb = target->biBitCount;
  if ((ib != 24 && ib != 32) || (tb != 24 && tb != 32)) return 0;
  const std::uint32_t tStride = QyDibHeaderStride(*target), iStride = QyDibHeaderStride(*image);
  const std::uint8_t* in = imageBits != nullptr ? imageBits : QyDibBits(image);
  std::uint8_t* out = targetBits != nullptr ? targetBits : QyDibBits(target);
  const int a = static_cast<int>(alpha);
  const bool multiply = (flags & kQyDrawMultiply) != 0;
  const int tBytes = tb / 8, iBytes = ib / 8;
  for (int i = 0; i < h; ++i) {
    const long long tr = static_cast<long long>(ty) + i, ir = static_cast<long long>(sy) + i;
    if (tr < 0 || ir < 0) continue;
    if (tr >= target->biHeight || ir >= image->biHeight) break;
    std::uint8_t* trow = out + std::size_t{tStride} * (target->biHeight - 1 - tr);
    const std::uint8_t* irow = in + std::size_t{iStride} * (image->biHeight - 1 - ir);
    for (int j = 0; j < w; ++j) {
      const long long tc = static_cast<long long>(tx) + j, ic = static_cast<long long>(sx) + j;
      if (tc < 0 || ic < 0) continue;
      if (tc >= target->biWidth || ic >= image->biWidth) break;
      std::uint8_t* t = trow + tBytes * tc;
      const std::uint8_t* p = irow + iBytes * ic;
      if (QyDibKeyTransparent(p, key)) continue;
      if (ib == 32 && p[3] == 0) continue;
      const int wgt = (ib == 24 ? 255 : p[3]) * a / 255;
      if (wgt == 0) continue;
      if (tb == 24 || ib == 24) {
        for (int k = 0; k < 3; ++k) {
          if (multiply) t[k] = static_cast<std::uint8_t>(QyMultiplyChannel(t[k], p[k], wgt));
          else if (wgt == 255) t[k] = p[k];
          else t[k] = static_cast<std::uint8_t>(QyBlendChannel(t[k], p[k], wgt));
        }
      } else {
        const int I = t[3];
        const int J = p[3] * a / 255;
        const int K = J + (255 - J) * I / 255;
        for (int k = 0; k < 3; ++k) {
          if (multiply) t[k] = static_cast<std::uint8_t>(QyMultiplyChannel(t[k], p[k], J));
          else if (K > 0) t[k] = static_cast<std::uint8_t>(QyClampDiv255(p[k] * J + t[k] * (255 - J) * I / K));
        }
        t[3] = static_cast<std::uint8_t>(K);
      }
    }
  }
  return 1;
}

void QyCmykToRgb(int c, int m, int y, int k, int* red, int* green, int* blue) {
  if (c == 0 && m == 0 && y == 0 && k == 0) {
    *red = *green = *blue = 255;
    return;
  }
  if (k == 255) {
    *red = *green = *blue = 0;
    return;
  }
  const double K = k / 255.0;
  auto channel = [K](int v) {
    const double r = std::floor(255.0 * (1.0 - K) * (1.0 - v / 255.0) + 0.5);
    return r < 0 ? 0 : static_cast<int>(r);
  };
  *red = channel(c);
  *green = channel(m);
  *blue = channel(y);
}

int QyDibDrawCmyk(CDC* dc, int x1, int y1, int x2, int y2, PackedDib* image, double sx1,
                  double sy1, double sx2, double sy2, std::uint32_t flags) {
  if (image == nullptr || dc == nullptr || dc->GetSafeHdc() == nullptr) return 0;
  if (image->biBitCount != 32)
    return QyDibDrawScaled(dc, x1, y1, x2, y2, image, sx1, sy1, sx2, sy2, 0, 0, 0, flags);
  HDC hdc = dc->GetSafeHdc();
  const int w = x2 - x1 + 1, h = y2 - y1 + 1;
  BITMAPINFO info{};
  void* bits = nullptr;
  HBITMAP section = QyCreateDibSection(hdc, w, h, 24, &info, &bits);
  if (section == nullptr) return 0;
  HDC mem = CreateCompatibleDC(hdc);
  HGDIOBJ old = SelectObject(mem, section);
  FillSolid(mem, w, h, RGB(255, 255, 255));
  const std::uint32_t stride = QyDibHeaderStride(info.bmiHeader), iStride = QyDibHeaderStride(*image);
  const std::uint8_t* rows = QyDibBits(image);
  auto* out = static_cast<std::uint8_t*>(bits);
  for (int i = 0; i < h; ++i) {
    const long long r = static_cast<long long>(sy1 + (sy2 - sy1) / h * i);
    if (r < 0) continue;
    if (r >= image->biHeight) break;
    for (int j = 0; j < w; ++j) {
      const long long c = static_cast<long long>(sx1 + (sx2 - sx1) / w * j);
      if (c < 0 || c >= image->biWidth) continue;
      const std::uint8_t* p = rows + std::size_t{iStride} * r + 4 * c;
      int red = 0, green = 0, blue = 0;
      QyCmykToRgb(p[2], p[1], p[0], p[3], &red, &green, &blue);
      std::uint8_t* t = out + std::size_t{stride} * i + 3 * j;
      t[0] = static_cast<std::uint8_t>(blue);
      t[1] = static_cast<std::uint8_t>(green);
      t[2] = static_cast<std::uint8_t>(red);
    }
  }
  BitBlt(hdc, x1, y1, w, h, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(section);
  return 1;
}

int QyAlphaBlendPerPixel(BITMAP* target, int tx, int ty, int w, int h, const BITMAP* source,
                         int sx, int sy, std::uint32_t alpha) {
  if (target == nullptr || source == nullptr || target->bmBits == nullptr || source->bmBits == nullptr)
    return 0;
  if (source->bmBitsPixel != 32 || (target->bmBitsPixel != 24 && target->bmBitsPixel != 32)) return 0;
  auto clip = [](int* t, int* s, int* n, int targetSize, int sourceSize) {
    if (*t < 0) { *n += *t; *s -= *t; *t = 0; }
    if (*n > targetSize - *t) *n = targetSize - *t;
    if (*s < 0) { *n += *s; *t -= *s; *s = 0; }
    if (*n > sourceSize - *s) *n = sourceSize - *s;
  };
  clip(&tx, &sx, &w, target->bmWidth, source->bmWidth);
  clip(&ty, &sy, &h, target->bmHeight, source->bmHeight);
  if (w <= 0 || h <= 0) return 0;
  const int tBytes = target->bmBitsPixel / 8;
  const int a8 = static_cast<int>(alpha);
  for (int i = 0; i < h; ++i) {
    auto* trow = static_cast<std::uint8_t*>(target->bmBits) +
                 std::size_t(target->bmWidthBytes) * (target->bmHeight - 1 - (ty + i));
    const auto* srow = static_cast<const std::uint8_t*>(source->bmBits) +
                       std::size_t(source->bmWidthBytes) * (source->bmHeight - 1 - (sy + i));
    for (int j = 0; j < w; ++j) {
      std::uint8_t* t = trow + tBytes * (tx + j);
      const std::uint8_t* s = srow + 4 * (sx + j);
      int a = s[3];
      if (a8 > 0 && a8 < 255) a = (a * a8) >> 8;
      for (int k = 0; k < 3; ++k) t[k] = static_cast<std::uint8_t>(t[k] + (((s[k] - t[k]) * a) >> 8));
      if (tBytes == 4) t[3] = static_cast<std::uint8_t>(a + (((255 - a) * t[3]) >> 8));
    }
  }
  return 1;
}

int QyAlphaBlend(HDC target, int tx, int ty, int w, int h, HDC source, int sx, int sy,
                 std::uint32_t alpha, int perPixel) {
  if (target == nullptr || source == nullptr) return 0;
  if (perPixel) {
    BITMAP sourceBitmap{};
    if (GetObjectW(GetCurrentObject(source, OBJ_BITMAP), sizeof sourceBitmap, &sourceBitmap) != 0 &&
        sourceBitmap.bmBitsPixel == 32) {
      HBITMAP section = QyCreateDibSection(target, w, h, 32, nullptr, nullptr);
      int ok = 0;
      if (section != nullptr) {
        HDC mem = CreateCompatibleDC(target);
        HGDIOBJ old = SelectObject(mem, section);
        BitBlt(mem, 0, 0, w, h, target, tx, ty, SRCCOPY);
        BITMAP sectionBitmap{};
        GetObjectW(section, sizeof sectionBitmap, &sectionBitmap);
        ok = QyAlphaBlendPerPixel(&sectionBitmap, 0, 0, w, h, &sourceBitmap, sx, sy, alpha);
        BitBlt(target, tx, ty, w, h, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
        DeleteDC(mem);
        DeleteObject(section);
      }
      if (ok) return 1;
    }
  }
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(alpha & 0xFF), 0};
  int result = GdiAlphaBlend(target, tx, ty, w, h, source, sx, sy, w, h, blend);
  if (result || w <= 1000 || h <= 1000) return result;
  // Retry in tiles of about 1000 x 1000.
  const int nx = w / 1000 + 1, ny = h / 1000 + 1;
  const double right = sx + w - 1.0, bottom = sy + h - 1.0;
  const double stepX = (w - 1.0) / nx, stepY = (h - 1.0) / ny;
  for (int c = 0; c < nx; ++c)
    for (int r = 0; r < ny; ++r) {
      const double x0 = sx + c * stepX, x1 = std::min(right, sx + (c + 1) * stepX);
      const double y0 = sy + r * stepY, y1 = std::min(bottom, sy + (r + 1) * stepY);
      const double f0 = (x0 - sx) / (w - 1.0), f1 = (x1 - sx) / (w - 1.0);
      const double g0 = (y0 - sy) / (h - 1.0), g1 = (y1 - sy) / (h - 1.0);
      const int left = static_cast<int>(tx + f0 * (w - 1)), rightT = static_cast<int>(std::ceil(tx + f1 * (w - 1)));
      const int top = static_cast<int>(ty + g0 * (h - 1)), bottomT = static_cast<int>(std::ceil(ty + g1 * (h - 1)));
      result = GdiAlphaBlend(target, left, top, rightT - left + 1, bottomT - top + 1, source,
                             static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y0)),
                             static_cast<int>(std::lround(x1 - x0)), static_cast<int>(std::lround(y1 - y0)),
                             blend);
      if (!result) return result;
    }
  return result;
}
