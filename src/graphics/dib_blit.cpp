#include "graphics/dib_blit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/qy_array.h"
#include "graphics/packed_dib_scale.h"
#include "graphics/qy_offset_polyline_hook.h"

namespace {

constexpr std::int64_t kStripBits = 64000;
constexpr DWORD kMaskCopy = 0xAACC0020;  // source where the mask is 1, target where it is 0

const BITMAPINFO* InfoOf(const PackedDib* image) { return reinterpret_cast<const BITMAPINFO*>(image); }

int RoundHalfAway(double v) { return static_cast<int>(std::lround(v)); }

// Stretches a sub-image whole onto the target and releases it.
int StretchWhole(HDC dc, int x, int y, int w, int h, PackedDib* sub, UINT usage, DWORD rop) {
  const int r = QyStretchDibStrips(dc, x, y, w, h, 0, 0, sub->biWidth, sub->biHeight, QyDibBits(sub),
                                   InfoOf(sub), usage, rop);
  QyDibFree(sub);
  return r;
}

struct BitmapSize {
  int width = 0, height = 0;
};

BitmapSize SizeOf(HBITMAP bitmap) {
  BITMAP info{};
  if (GetObjectW(bitmap, sizeof info, &info) == 0) return {};
  return {info.bmWidth, info.bmHeight};
}

// Copies a w x h area at (sx, sy) of `bitmap` into a new bitmap compatible
// with `like` (or a monochrome one).
HBITMAP CopyTile(HDC like, HBITMAP bitmap, int sx, int sy, int w, int h, bool mono) {
  HBITMAP tile = mono ? CreateBitmap(w, h, 1, 1, nullptr) : CreateCompatibleBitmap(like, w, h);
  if (tile == nullptr) return nullptr;
  HDC src = CreateCompatibleDC(like);
  HDC dst = CreateCompatibleDC(like);
  HGDIOBJ oldSrc = SelectObject(src, bitmap);
  HGDIOBJ oldDst = SelectObject(dst, tile);
  BitBlt(dst, 0, 0, w, h, src, sx, sy, SRCCOPY);
  SelectObject(src, oldSrc);
  SelectObject(dst, oldDst);
  DeleteDC(src);
  DeleteDC(dst);
  return tile;
}

// Column and row cuts of a tiled drawing: count tiles of size / count, the
// last taking the rest.
struct Cut {
  int count, step, total;
  int Start(int i) const { return i * step; }
  int Size(int i) const { return i == count - 1 ? total - (count - 1) * step : step; }
};

Cut CutOf(int count, int total) { return Cut{count, total / count, total}; }

int TileCount(int size) { return (size - 1) / kQyBlitTileSize + 1; }

}  // namespace

int QyIsHighResDevice(HDC dc) { return GetDeviceCaps(dc, LOGPIXELSX) >= 200; }

int QyDibStripCount(HDC dc, int x, int y, int w, int h, int sw, int bitsPerPixel) {
  std::int64_t n = 1;
  if (std::int64_t{sw} * bitsPerPixel >= kStripBits || std::int64_t{w} * bitsPerPixel >= kStripBits)
    n = std::max<std::int64_t>(1, std::int64_t{w} * bitsPerPixel / kStripBits + 1);
  if (!QyIsHighResDevice(dc)) {
    const int limit = (x < 0 && y < 0) ? 1000 : 1200;
    if (w >= limit || h >= limit) n = std::max({n, std::int64_t{w / limit + 1}, std::int64_t{h / limit + 1}});
  }
  return static_cast<int>(n);
}

int QyStretchDibStrips(HDC dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                       const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  (void)rop;  // always a source copy
  if (info == nullptr) return 0;
  const int n = QyDibStripCount(dc, x, y, w, h, sw, info->bmiHeader.biBitCount);
  if (n <= 1) return StretchDIBits(dc, x, y, w, h, sx, sy, sw, sh, bits, info, usage, SRCCOPY);
  const int step = w / n, sourceStep = sw / n;
  int sum = 0;
  for (int i = 0; i < n; ++i) {
    const bool last = i == n - 1;
    const int stripW = last ? w - i * step : step;
    const int stripSw = last ? sw - i * sourceStep : sourceStep;
    sum += StretchDIBits(dc, x + i * step, y, stripW, h, sx + i * sourceStep, sy, stripSw, sh, bits,
                         info, usage, SRCCOPY);
  }
  return sum;
}

int QyDibDrawRegion(HDC dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                    const void* bits, const PackedDib* image, UINT usage, DWORD rop) {
  if (image == nullptr || w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return 0;
  if ((!QyIsHighResDevice(dc) || sx == 0) && sw < w && sh < h) {
    const int r = QyStretchDibStrips(dc, x, y, w, h, sx, sy, sw, sh, bits, InfoOf(image), usage, rop);
    if (r > 0) return r;
  }
  return QyDibDrawRegionPrescaled(dc, x, y, w, h, sx, sy, sw, sh, bits, image, usage, rop);
}

int QyDibDrawRegionPrescaled(HDC dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                             const void* bits, const PackedDib* image, UINT usage, DWORD rop) {
  if (image == nullptr || w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return 0;
  if ((QyIsHighResDevice(dc) && sx != 0) || w < sw || h < sh) {
    PackedDib* sub = QyDibCappedSubImage(w, h, sx, sy, sw, sh, image,
                                         static_cast<const std::uint8_t*>(bits));
    if (sub != nullptr) return StretchWhole(dc, x, y, w, h, sub, usage, rop);
  }
  return QyStretchDibStrips(dc, x, y, w, h, sx, sy, sw, sh, bits, InfoOf(image), usage, rop);
}

int QyDibDrawRegionF(HDC dc, int x, int y, int w, int h, double sx, double sy, double sw,
                     double sh, const void* bits, const PackedDib* image, UINT usage, DWORD rop) {
  if (image == nullptr || w <= 0 || h <= 0 || !(sw > 0) || !(sh > 0)) return 0;
  const auto* rows = static_cast<const std::uint8_t*>(bits);
  PackedDib* sub = nullptr;
  if (sw * 2 > w && sh * 2 > h) {
    if ((!QyIsHighResDevice(dc) || sx == 0) && sw < 2.0 * w && sh < 2.0 * h) {
      const int r = QyStretchDibStrips(dc, x, y, w, h, RoundHalfAway(sx), RoundHalfAway(sy),
                                       RoundHalfAway(sw), RoundHalfAway(sh), bits, InfoOf(image),
                                       usage, rop);
      if (r > 0) return r;
    }
    sub = QyDibCappedSubImage(w, h, RoundHalfAway(sx), RoundHalfAway(sy), RoundHalfAway(sw),
                              RoundHalfAway(sh), image, rows);
  } else {
    sub = QyDibCappedSubImageF(w, h, sx, sy, sw, sh, image, rows);
  }
  if (sub != nullptr) return StretchWhole(dc, x, y, w, h, sub, usage, rop);
  return QyStretchDibStrips(dc, x, y, w, h, RoundHalfAway(sx), RoundHalfAway(sy), RoundHalfAway(sw),
                            RoundHalfAway(sh), bits, InfoOf(image), usage, rop);
}

int QyDrawBitmapKeyed(HDC target, HBITMAP bitmap, int x, int y, int w, int h, std::uint32_t key) {
  if (target == nullptr || bitmap == nullptr) return 0;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(mem, bitmap);
  int result = 0;
  const BitmapSize size = SizeOf(bitmap);
  if (w == 0 && h == 0) {
    w = size.width;
    h = size.height;
  }
  if (QyColorWordGiven(key)) {
    HDC keyDc = CreateCompatibleDC(screen);
    HDC maskDc = CreateCompatibleDC(screen);
    HBITMAP keyBits = CreateBitmap(size.width, size.height, 1, 1, nullptr);
    HBITMAP mask = CreateBitmap(size.width, size.height, 1, 1, nullptr);
    HGDIOBJ oldKey = SelectObject(keyDc, keyBits);
    HGDIOBJ oldMask = SelectObject(maskDc, mask);
    SetBkColor(mem, key & 0xFFFFFF);
    BitBlt(keyDc, 0, 0, size.width, size.height, mem, 0, 0, SRCCOPY);         // key pixels 1
    BitBlt(maskDc, 0, 0, size.width, size.height, keyDc, 0, 0, NOTSRCCOPY);   // key pixels 0
    SelectObject(keyDc, oldKey);
    SelectObject(maskDc, oldMask);
    DeleteObject(keyBits);
    DeleteDC(keyDc);
    DeleteDC(maskDc);
    MaskBlt(target, x, y, w, h, mem, 0, 0, mask, 0, 0, kMaskCopy);
    DeleteObject(mask);
    result = 1;
  } else {
    result = BitBlt(target, x, y, w, h, mem, 0, 0, SRCCOPY);
  }
  SelectObject(mem, old);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return result;
}

int QyDrawBitmapKeyedTiled(HDC target, HBITMAP bitmap, int x, int y, int w, int h,
                           std::uint32_t key) {
  const int nx = TileCount(w), ny = TileCount(h);
  if (nx == 1 && ny == 1) return QyDrawBitmapKeyed(target, bitmap, x, y, w, h, key);
  const BitmapSize size = SizeOf(bitmap);
  const Cut cols = CutOf(nx, size.width), rows = CutOf(ny, size.height);
  int result = 0;
  for (int c = 0; c < nx; ++c)
    for (int r = 0; r < ny; ++r) {
      const int tw = cols.Size(c), th = rows.Size(r);
      HBITMAP tile = CopyTile(target, bitmap, cols.Start(c), rows.Start(r), tw, th, false);
      if (tile == nullptr) continue;
      result |= QyDrawBitmapKeyed(target, tile, x + cols.Start(c), y + rows.Start(r), tw, th, key);
      DeleteObject(tile);
    }
  return result;
}

int QyStretchBitmapKeyedTiled(HDC target, int x, int y, int w, int h, HDC source, int sx, int sy,
                              int sw, int sh, std::uint32_t key) {
  if (target == nullptr || source == nullptr || w <= 0 || h <= 0) return 0;
  const int nx = TileCount(w), ny = TileCount(h);
  const Cut cols = CutOf(nx, w), rows = CutOf(ny, h);
  const Cut srcCols = CutOf(nx, sw), srcRows = CutOf(ny, sh);
  int result = 0;
  for (int c = 0; c < nx; ++c)
    for (int r = 0; r < ny; ++r) {
      const int tw = cols.Size(c), th = rows.Size(r);
      HBITMAP tile = CreateCompatibleBitmap(target, tw, th);
      if (tile == nullptr) continue;
      HDC mem = CreateCompatibleDC(target);
      HGDIOBJ old = SelectObject(mem, tile);
      StretchBlt(mem, 0, 0, tw, th, source, sx + srcCols.Start(c), sy + srcRows.Start(r),
                 srcCols.Size(c), srcRows.Size(r), SRCCOPY);
      SelectObject(mem, old);
      DeleteDC(mem);
      result |= QyDrawBitmapKeyed(target, tile, x + cols.Start(c), y + rows.Start(r), tw, th, key);
      DeleteObject(tile);
    }
  return result;
}

int QyDrawBitmapMasked(HDC target, HBITMAP bitmap, int x, int y, int w, int h, HBITMAP mask) {
  if (target == nullptr || bitmap == nullptr) return 0;
  HDC mem = CreateCompatibleDC(target);
  HGDIOBJ old = SelectObject(mem, bitmap);
  int result = 0;
  if (mask != nullptr) {
    MaskBlt(target, x, y, w, h, mem, 0, 0, mask, 0, 0, kMaskCopy);
    result = 1;
  } else {
    result = BitBlt(target, x, y, w, h, mem, 0, 0, SRCCOPY);
  }
  SelectObject(mem, old);
  DeleteDC(mem);
  return result;
}

int QyDrawBitmapMaskedTiled(HDC target, HBITMAP bitmap, int x, int y, int w, int h, HBITMAP mask) {
  const int nx = TileCount(w), ny = TileCount(h);
  if (nx == 1 && ny == 1) return QyDrawBitmapMasked(target, bitmap, x, y, w, h, mask);
  const BitmapSize size = SizeOf(bitmap);
  const Cut cols = CutOf(nx, size.width), rows = CutOf(ny, size.height);
  int result = 0;
  for (int c = 0; c < nx; ++c)
    for (int r = 0; r < ny; ++r) {
      const int tw = cols.Size(c), th = rows.Size(r);
      HBITMAP tile = CopyTile(target, bitmap, cols.Start(c), rows.Start(r), tw, th, false);
      if (tile == nullptr) continue;
      HBITMAP maskTile =
          mask != nullptr ? CopyTile(target, mask, cols.Start(c), rows.Start(r), tw, th, true) : nullptr;
      result |= QyDrawBitmapMasked(target, tile, x + cols.Start(c), y + rows.Start(r), tw, th, maskTile);
      DeleteObject(tile);
      if (maskTile != nullptr) DeleteObject(maskTile);
    }
  return result;
}

int QyDibDrawKeyed(HDC dc, int x1, int y1, int x2, int y2, const void* bits,
                   const PackedDib* image, int sx1, int sy1, int sx2, int sy2, std::uint32_t key) {
  if (image == nullptr || dc == nullptr) return 0;
  const int w = x2 - x1 + 1, h = y2 - y1 + 1;
  HBITMAP work = CreateCompatibleBitmap(dc, w, h);
  if (work == nullptr) return 0;
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, work);
  QyDibDrawRegion(mem, 0, 0, w, h, sx1, sy1, sx2 - sx1 + 1, sy2 - sy1 + 1, bits, image);
  SelectObject(mem, old);
  DeleteDC(mem);
  QyDrawBitmapKeyedTiled(dc, work, x1, y1, w, h, key);
  DeleteObject(work);
  return 1;
}

int QyDibDrawWhole(HDC dc, int x1, int y1, int x2, int y2, const PackedDib* image,
                   std::uint32_t key) {
  if (image == nullptr) return 0;
  return QyDibDrawKeyed(dc, x1, y1, x2, y2, QyDibBits(image), image, 0, 0, image->biWidth - 1,
                        image->biHeight - 1, key);
}

int QyDibDrawPart(HDC dc, int x, int y, int w, int h, const PackedDib* image, int sx, int sy,
                  int sw, int sh, std::uint32_t key) {
  if (image == nullptr || dc == nullptr) return 0;
  if (!QyColorWordGiven(key) &&
      QyDibDrawRegion(dc, x, y, w, h, sx, sy, sw, sh, QyDibBits(image), image) > 0)
    return 1;
  return QyDibDrawKeyed(dc, x, y, x + w - 1, y + h - 1, QyDibBits(image), image, sx, sy,
                        sx + sw - 1, sy + sh - 1, key);
}

int QyDibStretchDraw(HDC dc, const RECT& rect, const PackedDib* image) {
  if (image == nullptr || rect.left >= rect.right || rect.top >= rect.bottom) return 0;
  const int previous = SetStretchBltMode(dc, COLORONCOLOR);
  StretchDIBits(dc, rect.left, rect.top, rect.right - rect.left + 1, rect.bottom - rect.top + 1, 0, 0,
                image->biWidth, image->biHeight, QyDibBits(image), InfoOf(image), DIB_RGB_COLORS,
                SRCCOPY);
  if (previous != 0) SetStretchBltMode(dc, previous);
  return 1;
}

int QyDibDrawCentered(HDC dc, const RECT& rect, const PackedDib* image) {
  if (image == nullptr || rect.left >= rect.right || rect.top >= rect.bottom) return 0;
  const int w = image->biWidth, h = image->biHeight;
  StretchDIBits(dc, (rect.right - w) / 2, (rect.bottom - h) / 2, w, h, 0, 0, w, h, QyDibBits(image),
                InfoOf(image), DIB_RGB_COLORS, SRCCOPY);
  return 1;
}

void QyFillLightGreyRect(HDC dc, int x, int y, int w, int h) {
  HBRUSH grey = CreateSolidBrush(RGB(240, 240, 240));
  HGDIOBJ old = SelectObject(dc, grey);
  PatBlt(dc, x, y, w, h, PATCOPY);
  SelectObject(dc, old);
  DeleteObject(grey);
}

namespace {

bool IsClosed(const tagPOINT* points, int count) {
  return count > 1 && points[0].x == points[count - 1].x && points[0].y == points[count - 1].y;
}

}  // namespace

void QyDrawOffsetPolylines(HDC dc, const tagPOINT* points, int count, double distance, int flags) {
  if (dc == nullptr || points == nullptr || count < 1) return;
  const double d = std::fabs(distance);
  if (d == 0) {
    Polyline(dc, points, count);
    return;
  }
  const bool closed = IsClosed(points, count);
  for (int side = 0; side < 2; ++side) {
    if ((flags & (1 << side)) == 0) continue;
    const double offset = side == 0 ? d : -d;
    QyArray<tagPOINT> line;
    const int n = QyOffsetPolyline(points, count, offset, offset, &line, (flags >> 8) | 2);
    const auto got = line.GetSize();
    if (n <= 0 || got < 2 || (closed && got <= 3)) {
      Polyline(dc, points, count);
      return;
    }
    Polyline(dc, line.GetData(), static_cast<int>(got));
  }
}

void QyDrawOffsetPolyline(HDC dc, const tagPOINT* points, int count, double distance) {
  if (dc == nullptr || points == nullptr || count < 1) return;
  if (std::fabs(distance) == 0) {
    Polyline(dc, points, count);
    return;
  }
  QyArray<tagPOINT> line;
  const int n = QyOffsetPolyline(points, count, -distance, -distance, &line, 2);
  const auto got = line.GetSize();
  if (n <= 0 || got < 2) {
    Polyline(dc, points, count);
    return;
  }
  if (IsClosed(points, count) &&
      (got <= 3 || QyRingAreaOfPoints(points, count) *
                           QyRingAreaOfPoints(line.GetData(), static_cast<int>(got)) <= 0)) {
    Polyline(dc, points, count);
    return;
  }
  Polyline(dc, line.GetData(), static_cast<int>(got));
}
