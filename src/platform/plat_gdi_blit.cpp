// Raster-operation blits of the device-context stand-in, done pixel by pixel
// on the bitmaps' pixels: BitBlt, StretchBlt, PatBlt, MaskBlt, StretchDIBits
// and the alpha blend. Stretches sample the nearest source pixel. BitBlt,
// StretchBlt, PatBlt, MaskBlt, StretchDIBits and the alpha blend lay their
// destination rectangle on the device through the destination's world
// transform, and BitBlt, StretchBlt and MaskBlt read their source rectangle
// through the source's.
#include <QPainter>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/plat_bitmap_info.h"
#include "platform/plat_dc_pixels.h"
#include "platform/plat_gdi_impl.h"

using namespace plat_gdi;

namespace {

constexpr QRgb kWhite = 0xFFFFFFFFu;
constexpr QRgb kBlack = 0xFF000000u;

// Ternary raster operation `code` (bit index P * 4 + S * 2 + D) on 32-bit words.
inline std::uint32_t Rop3(std::uint8_t code, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
  switch (code) {
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFFFFu;
    case 0xCC: return s;
    case 0xF0: return p;
    case 0xAA: return d;
    case 0x55: return ~d;
    case 0x33: return ~s;
    case 0x66: return s ^ d;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x5A: return p ^ d;
    default: break;
  }
  std::uint32_t r = 0;
  for (int i = 0; i < 8; ++i) {
    if (((code >> i) & 1) == 0) continue;
    r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return r;
}

inline bool UsesSource(std::uint8_t code) { return ((code >> 2) & 0x33) != (code & 0x33); }
inline bool UsesPattern(std::uint8_t code) { return ((code >> 4) & 0x0F) != (code & 0x0F); }

inline QRgb ToMono(QRgb c, COLORREF bk) {
  return (c & 0xFFFFFF) == (ToQRgb(bk) & 0xFFFFFF) ? kWhite : kBlack;
}

// The brush of a context as a pattern colour at device pixel (x, y).
class PatternSource {
 public:
  PatternSource(HDC dc, bool monoTarget) : dc_(dc), mono_(monoTarget) {
    PlatBrush* b = dc->brush;
    if (b == nullptr || b->style == BS_NULL) {
      solid_ = kBlack;  // a null brush paints as black in raster operations
    } else if (b->style == BS_SOLID) {
      solid_ = ToQRgb(b->color);
    } else if (b->style == BS_HATCHED) {
      cell_ = HatchCell(b->hatch, ToQRgb(b->color), ToQRgb(dc->bkColor));
    } else {
      cell_ = b->pattern;
      if (b->monoPattern) {
        // Monochrome patterns paint their 0 bits in the text colour and their 1 bits in the background.
        for (int y = 0; y < cell_.height(); ++y) {
          auto* row = reinterpret_cast<QRgb*>(cell_.scanLine(y));
          for (int x = 0; x < cell_.width(); ++x)
            row[x] = (row[x] & 0xFF) >= 128 ? ToQRgb(dc->bkColor) : ToQRgb(dc->textColor);
        }
      }
    }
    if (mono_) {
      auto luminance = [](QRgb c) { return qGray(c) >= 128 ? kWhite : kBlack; };
      solid_ = luminance(solid_);
      for (int y = 0; y < cell_.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(cell_.scanLine(y));
        for (int x = 0; x < cell_.width(); ++x) row[x] = luminance(row[x]);
      }
    }
  }
  // A solid colour paints the same at every pixel.
  bool Solid() const { return cell_.isNull(); }
  QRgb At(int x, int y) const {
    if (cell_.isNull()) return solid_;
    const int w = cell_.width(), h = cell_.height();
    int u = (x - dc_->brushOrigin.x) % w, v = (y - dc_->brushOrigin.y) % h;
    if (u < 0) u += w;
    if (v < 0) v += h;
    return reinterpret_cast<const QRgb*>(cell_.constScanLine(v))[u];
  }

 private:
  HDC dc_;
  bool mono_;
  QRgb solid_ = kBlack;
  QImage cell_;
};

// Source pixels for the blit loop: a bitmap of a device context, or a DIB.
struct SourceSampler {
  const QImage* image = nullptr;
  bool mono = false;
  COLORREF sourceBk = 0;
  // Mapping of destination offsets to source pixels.
  int sx = 0, sy = 0, sw = 0, sh = 0, w = 0, h = 0;
  bool flipX = false, flipY = false;
  int MapX(int i) const {
    const long long u = static_cast<long long>(i) * sw / w;
    return flipX ? sx + sw - 1 - static_cast<int>(u) : sx + static_cast<int>(u);
  }
  int MapY(int j) const {
    const long long v = static_cast<long long>(j) * sh / h;
    return flipY ? sy + sh - 1 - static_cast<int>(v) : sy + static_cast<int>(v);
  }
};

// Normalises a rectangle with a negative width or height into a mirror flag.
void Normalise(int* x, int* w, bool* flip) {
  if (*w < 0) {
    *x += *w + 1;
    *w = -*w;
    *flip = !*flip;
  }
}

// The world transform under which a blit's destination rectangle is laid
// on the device: none when the rectangle is in device pixels already,
// after moving (x, y) by a whole-pixel translation.
// Whether the transform only moves by whole pixels, within a range where
// the moved coordinates stay integers; then moves (x, y) by it.
bool MovedByWholePixels(const QTransform& world, int* x, int* y) {
  constexpr double kRange = 1 << 24;
  const double dx = world.dx(), dy = world.dy();
  if (world.type() != QTransform::TxTranslate || dx != std::floor(dx) || dy != std::floor(dy) ||
      std::fabs(dx) > kRange || std::fabs(dy) > kRange || std::abs(*x) > (1 << 30) - (1 << 24) ||
      std::abs(*y) > (1 << 30) - (1 << 24))
    return false;
  *x += static_cast<int>(dx);
  *y += static_cast<int>(dy);
  return true;
}

const QTransform* DestinationTurn(HDC dest, int* x, int* y) {
  const QTransform& world = dest->world;
  if (world.isIdentity() || MovedByWholePixels(world, x, y)) return nullptr;
  return &world;
}

// A source rectangle is in the source's logical units: under the source's
// world transform its cells are read where the transform lays them on the
// source's device, into the upright picture `upright` that the blit then
// copies from (cells off the device read as clear black). False when the
// picture would be too large to make.
bool ReadSourceThroughTurn(HDC source, SourceSampler* s, QImage* upright) {
  const QTransform& world = source->world;
  if (world.isIdentity() || MovedByWholePixels(world, &s->sx, &s->sy)) return true;
  if (static_cast<long long>(s->sw) * s->sh > 0x10000000LL) return false;
  const QImage& device = *s->image;
  *upright = QImage(s->sw, s->sh, device.format());
  if (upright->isNull()) return false;
  upright->fill(0);
  for (int j = 0; j < s->sh; ++j) {
    auto* row = reinterpret_cast<QRgb*>(upright->scanLine(j));
    for (int i = 0; i < s->sw; ++i) {
      const QPointF at = world.map(QPointF(s->sx + i + 0.5, s->sy + j + 0.5));
      const int px = static_cast<int>(std::floor(at.x())), py = static_cast<int>(std::floor(at.y()));
      if (px >= 0 && py >= 0 && px < device.width() && py < device.height())
        row[i] = reinterpret_cast<const QRgb*>(device.constScanLine(py))[px];
    }
  }
  s->image = upright;
  s->sx = s->sy = 0;
  return true;
}

// One destination pixel of the blit: the source pixel `s` (raw, as the
// source holds it) combined with the pattern and the target pixel by `code`.
struct PixelRop {
  const SourceSampler* source;
  const std::optional<PatternSource>& pattern;
  bool monoTarget, keepAlpha;
  QRgb textColor, bkColor;
  void operator()(QRgb* pixel, int px, int py, std::uint32_t s, std::uint8_t code) const {
    if (source != nullptr) {
      if (source->mono && !monoTarget) s = (s & 0xFF) >= 128 ? bkColor : textColor;
      else if (!source->mono && monoTarget) s = ToMono(s, source->sourceBk);
    }
    const std::uint32_t p = pattern ? pattern->At(px, py) : 0;
    std::uint32_t result = Rop3(code, p, s, *pixel);
    if (monoTarget) result = (result & 0xFF) >= 128 ? kWhite : kBlack;
    else if (!keepAlpha) result |= 0xFF000000u;
    *pixel = result;
  }
};

// Every drawable device pixel of the logical rectangle (x, y, w, h) laid on
// the device by `turn`, handed to `cell` with the rectangle's cell (i, j)
// under it: the pixels whose centres fall inside the rectangle's
// parallelogram. A centre on an edge counts as lying above and left of it,
// as for the device's polygon fills, so a copy covers the pixels a fill of
// its rectangle under the same transform covers.
template <typename Cell>
void ForTurnedCells(QImage* img, const QRegion& drawable, const QTransform& turn, int x, int y, int w, int h,
                    Cell cell) {
  bool invertible = false;
  const QTransform back = turn.inverted(&invertible);
  if (!invertible) return;
  const QRegion area = drawable.intersected(turn.mapRect(QRectF(x, y, w, h)).toAlignedRect());
  constexpr double kCentre = 0.5 - 1.0 / 256;
  for (const QRect& r : area) {
    for (int py = r.top(); py <= r.bottom(); ++py) {
      auto* row = reinterpret_cast<QRgb*>(img->scanLine(py));
      for (int px = r.left(); px <= r.right(); ++px) {
        const QPointF at = back.map(QPointF(px + kCentre, py + kCentre));
        const int i = static_cast<int>(std::floor(at.x())) - x, j = static_cast<int>(std::floor(at.y())) - y;
        if (i >= 0 && j >= 0 && i < w && j < h) cell(row + px, px, py, i, j);
      }
    }
  }
}

// The blit of the logical rectangle (x, y, w, h) laid on the device by
// `turn`: each pixel takes the rectangle's cell under it (source, mask and
// operation as for an unturned blit).
void RunTurnedBlit(QImage* img, const QRegion& drawable, const QTransform& turn, int x, int y, int w, int h,
                   const SourceSampler* source, std::uint8_t foreRop, std::uint8_t backRop, const QImage* mask,
                   int mx, int my, const PixelRop& apply) {
  ForTurnedCells(img, drawable, turn, x, y, w, h, [&](QRgb* pixel, int px, int py, int i, int j) {
    std::uint32_t s = 0;
    if (source != nullptr) {
      const int srcX = source->MapX(i), srcY = source->MapY(j);
      if (srcX < 0 || srcX >= source->image->width() || srcY < 0 || srcY >= source->image->height()) return;
      s = reinterpret_cast<const QRgb*>(source->image->constScanLine(srcY))[srcX];
    }
    const std::uint8_t code =
        mask == nullptr || (reinterpret_cast<const QRgb*>(mask->constScanLine(my + j))[mx + i] & 0xFF) >= 128
            ? foreRop
            : backRop;
    if (code != 0xAA) apply(pixel, px, py, s, code);
  });
}

// The core loop: for every drawable destination pixel of (x, y, w, h),
// result = rop(P, S, D), S from `source` (null: none), with an optional mask
// choosing between the foreground and background operations. Under a world
// transform `turn` (null: none) the rectangle is the transform's
// parallelogram on the device.
bool RunBlit(HDC dest, int x, int y, int w, int h, const SourceSampler* source,
             std::uint8_t foreRop, std::uint8_t backRop, const QImage* mask, int mx, int my,
             const QTransform* turn = nullptr) {
  PlatBitmap* target = SelectedBitmap(dest);
  if (target == nullptr) return dest != nullptr && dest->kind == PlatDc::Kind::Screen;
  QImage* img = Surface(target);
  const bool monoTarget = target->IsMono();
  const bool keepAlpha = img->format() == QImage::Format_ARGB32;
  const bool needPattern = UsesPattern(foreRop) || UsesPattern(backRop);
  std::optional<PatternSource> pattern;
  if (needPattern) pattern.emplace(dest, monoTarget);
  const QRgb textColor = ToQRgb(dest->textColor), bkColor = ToQRgb(dest->bkColor);
  const PixelRop apply{source, pattern, monoTarget, keepAlpha, textColor, bkColor};
  if (turn != nullptr) {
    RunTurnedBlit(img, DrawableRegion(dest), *turn, x, y, w, h, source, foreRop, backRop, mask, mx, my, apply);
    Commit(target);
    return true;
  }
  const QRegion area = DrawableRegion(dest).intersected(QRect(x, y, w, h));
  if (source == nullptr && mask == nullptr && foreRop == backRop && foreRop != 0xAA && (!pattern || pattern->Solid())) {
    // Without source, mask or pattern cells, an operation that does not read
    // the target gives one colour everywhere: rows are filled with it.
    const bool readsTarget = ((foreRop >> 1) & 0x55) != (foreRop & 0x55);
    if (!readsTarget) {
      std::uint32_t result = Rop3(foreRop, pattern ? pattern->At(0, 0) : 0, 0, 0);
      if (monoTarget) result = (result & 0xFF) >= 128 ? kWhite : kBlack;
      else if (!keepAlpha) result |= 0xFF000000u;
      for (const QRect& r : area)
        for (int py = r.top(); py <= r.bottom(); ++py)
          std::fill_n(reinterpret_cast<QRgb*>(img->scanLine(py)) + r.left(), r.width(), result);
      Commit(target);
      return true;
    }
  }
  if (source != nullptr && mask == nullptr && foreRop == 0xCC && backRop == 0xCC && !source->mono && !monoTarget &&
      source->sw == source->w && source->sh == source->h && !source->flipX && !source->flipY &&
      source->image != img) {
    // A plain copy from another colour bitmap at its own size: each row's
    // part that the source covers is copied as it stands.
    const int srcW = source->image->width(), srcH = source->image->height();
    for (const QRect& r : area) {
      const int left = std::max(r.left(), x - source->sx), right = std::min(r.right(), x - source->sx + srcW - 1);
      if (left > right) continue;
      for (int py = r.top(); py <= r.bottom(); ++py) {
        const int srcY = source->sy + (py - y);
        if (srcY < 0 || srcY >= srcH) continue;
        auto* row = reinterpret_cast<QRgb*>(img->scanLine(py)) + left;
        const auto* from = reinterpret_cast<const QRgb*>(source->image->constScanLine(srcY)) + source->sx + (left - x);
        const int n = right - left + 1;
        if (keepAlpha)
          std::memcpy(row, from, static_cast<size_t>(n) * sizeof(QRgb));
        else
          for (int i = 0; i < n; ++i) row[i] = from[i] | 0xFF000000u;
      }
    }
    Commit(target);
    return true;
  }
  if (source != nullptr && mask == nullptr && foreRop == 0xCC && backRop == 0xCC && !source->mono && !monoTarget &&
      source->image != img) {
    // A stretched copy from another colour bitmap: the source column of each
    // target column is worked out once for all rows.
    // A row that every column covers and that takes the source row of the
    // row above it is that row again.
    std::vector<int> columns;
    for (const QRect& r : area) {
      columns.resize(static_cast<size_t>(r.width()));
      bool covered = true;
      for (int px = r.left(); px <= r.right(); ++px) {
        const int srcX = source->MapX(px - x);
        const bool inside = srcX >= 0 && srcX < source->image->width();
        columns[static_cast<size_t>(px - r.left())] = inside ? srcX : -1;
        covered = covered && inside;
      }
      const QRgb* above = nullptr;
      int aboveY = -1;
      for (int py = r.top(); py <= r.bottom(); ++py) {
        const int srcY = source->MapY(py - y);
        if (srcY < 0 || srcY >= source->image->height()) continue;
        auto* row = reinterpret_cast<QRgb*>(img->scanLine(py)) + r.left();
        if (covered && above != nullptr && srcY == aboveY) {
          std::memcpy(row, above, columns.size() * sizeof(QRgb));
        } else {
          const auto* from = reinterpret_cast<const QRgb*>(source->image->constScanLine(srcY));
          const QRgb opaque = keepAlpha ? 0u : 0xFF000000u;
          for (size_t i = 0; i < columns.size(); ++i)
            if (columns[i] >= 0) row[i] = from[columns[i]] | opaque;
        }
        above = row, aboveY = srcY;
      }
    }
    Commit(target);
    return true;
  }
  for (const QRect& r : area) {
    for (int py = r.top(); py <= r.bottom(); ++py) {
      auto* row = reinterpret_cast<QRgb*>(img->scanLine(py));
      int srcY = 0;
      const QRgb* srcRow = nullptr;
      if (source != nullptr) {
        srcY = source->MapY(py - y);
        if (srcY < 0 || srcY >= source->image->height()) continue;
        srcRow = reinterpret_cast<const QRgb*>(source->image->constScanLine(srcY));
      }
      const QRgb* maskRow = nullptr;
      if (mask != nullptr) maskRow = reinterpret_cast<const QRgb*>(mask->constScanLine(my + py - y));
      for (int px = r.left(); px <= r.right(); ++px) {
        std::uint32_t s = 0;
        if (source != nullptr) {
          const int srcX = source->MapX(px - x);
          if (srcX < 0 || srcX >= source->image->width()) continue;
          s = srcRow[srcX];
        }
        const std::uint8_t code =
            maskRow == nullptr || (maskRow[mx + px - x] & 0xFF) >= 128 ? foreRop : backRop;
        if (code != 0xAA) apply(row + px, px, py, s, code);
      }
    }
  }
  Commit(target);
  return true;
}

}  // namespace

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
  Record(dest, "BitBlt", {x, y, width, height, sx, sy, static_cast<long long>(rop)});
  if (dest == nullptr) return 0;
  const std::uint8_t code = (rop >> 16) & 0xFF;
  const QTransform* turn = DestinationTurn(dest, &x, &y);
  if (!UsesSource(code)) return RunBlit(dest, x, y, width, height, nullptr, code, code, nullptr, 0, 0, turn);
  PlatBitmap* sb = SelectedBitmap(source);
  if (sb == nullptr) return 0;
  SourceSampler s{Surface(sb), sb->IsMono(), source->bkColor, sx, sy, width, height, width, height};
  QImage upright;
  if (!ReadSourceThroughTurn(source, &s, &upright)) return 0;
  return RunBlit(dest, x, y, width, height, &s, code, code, nullptr, 0, 0, turn);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
                int sw, int sh, DWORD rop) {
  Record(dest, "StretchBlt", {x, y, width, height, sx, sy, sw, sh, static_cast<long long>(rop)});
  if (dest == nullptr || width == 0 || height == 0) return 0;
  const std::uint8_t code = (rop >> 16) & 0xFF;
  bool flipX = false, flipY = false;
  Normalise(&x, &width, &flipX);
  Normalise(&y, &height, &flipY);
  const QTransform* turn = DestinationTurn(dest, &x, &y);
  if (!UsesSource(code)) return RunBlit(dest, x, y, width, height, nullptr, code, code, nullptr, 0, 0, turn);
  PlatBitmap* sb = SelectedBitmap(source);
  if (sb == nullptr || sw == 0 || sh == 0) return 0;
  Normalise(&sx, &sw, &flipX);
  Normalise(&sy, &sh, &flipY);
  SourceSampler s{Surface(sb), sb->IsMono(), source->bkColor, sx, sy, sw, sh, width, height, flipX, flipY};
  QImage upright;
  if (!ReadSourceThroughTurn(source, &s, &upright)) return 0;
  return RunBlit(dest, x, y, width, height, &s, code, code, nullptr, 0, 0, turn);
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
  Record(dc, "PatBlt", {x, y, width, height, static_cast<long long>(rop)});
  if (dc == nullptr) return 0;
  const std::uint8_t code = (rop >> 16) & 0xFF;
  if (UsesSource(code)) return 0;
  bool flip = false;
  Normalise(&x, &width, &flip);
  Normalise(&y, &height, &flip);
  const QTransform* turn = DestinationTurn(dc, &x, &y);
  return RunBlit(dc, x, y, width, height, nullptr, code, code, nullptr, 0, 0, turn);
}

BOOL MaskBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
             HBITMAP mask, int mx, int my, DWORD rop4) {
  Record(dest, "MaskBlt", {x, y, width, height, sx, sy, mx, my, static_cast<long long>(rop4)});
  if (dest == nullptr) return 0;
  const std::uint8_t fore = (rop4 >> 16) & 0xFF, back = (rop4 >> 24) & 0xFF;
  const QImage* maskImage = nullptr;
  if (mask != nullptr) {
    if (mask->kind != PlatGdiObject::Kind::Bitmap) return 0;
    auto* mb = static_cast<PlatBitmap*>(mask);
    if (!mb->IsMono()) return 0;
    maskImage = Surface(mb);
    if (mx < 0 || my < 0 || mx + width > maskImage->width() || my + height > maskImage->height()) return 0;
  }
  const bool needSource = UsesSource(fore) || (mask != nullptr && UsesSource(back));
  const QTransform* turn = DestinationTurn(dest, &x, &y);
  if (!needSource)
    return RunBlit(dest, x, y, width, height, nullptr, fore, mask ? back : fore, maskImage, mx, my, turn);
  PlatBitmap* sb = SelectedBitmap(source);
  if (sb == nullptr) return 0;
  SourceSampler s{Surface(sb), sb->IsMono(), source->bkColor, sx, sy, width, height, width, height};
  QImage upright;
  if (!ReadSourceThroughTurn(source, &s, &upright)) return 0;
  return RunBlit(dest, x, y, width, height, &s, fore, mask ? back : fore, maskImage, mx, my, turn);
}

namespace {

// The picture of a DIB's rectangle (sx, sy, sw, sh; sy from the bottom for
// bottom-up DIBs) as a top-down image.
QImage DibRectangle(const void* bits, const BITMAPINFO* info, int sx, int sy, int sw, int sh) {
  const BITMAPINFOHEADER& h = info->bmiHeader;
  const int depth = h.biBitCount;
  const bool bottomUp = h.biHeight > 0;
  const int height = bottomUp ? h.biHeight : -h.biHeight;
  const int stride = static_cast<int>(((std::int64_t(h.biWidth) * depth + 31) >> 5) * 4);
  const auto* table = reinterpret_cast<const std::uint8_t*>(info->bmiColors);
  const std::uint32_t colors = h.biClrUsed != 0 ? h.biClrUsed : (depth <= 8 ? 1u << depth : 0u);
  // Bit-field pictures carry their red, green and blue masks where the
  // colour table would be; plain 16-bit pictures are 5-5-5.
  const bool fields = h.biCompression == 3 && (depth == 16 || depth == 32);
  std::uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
  if (fields) std::memcpy(masks, table, sizeof masks);
  auto channel = [](std::uint32_t value, std::uint32_t mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const std::uint32_t top = mask >> shift;
    return static_cast<int>(((value & mask) >> shift) * 255 / top);
  };
  QImage out(sw, sh, QImage::Format_ARGB32);
  out.fill(0);
  for (int j = 0; j < sh; ++j) {
    // Output row j is the picture row (top first) of the source rectangle.
    const int memoryRow = bottomUp ? sy + sh - 1 - j : sy + j;
    if (memoryRow < 0 || memoryRow >= height) continue;
    const auto* row = static_cast<const std::uint8_t*>(bits) + std::size_t(stride) * memoryRow;
    auto* o = reinterpret_cast<QRgb*>(out.scanLine(j));
    for (int i = 0; i < sw; ++i) {
      const int x = sx + i;
      if (x < 0 || x >= h.biWidth) continue;
      switch (depth) {
        case 32:
          if (fields) {
            std::uint32_t v;
            std::memcpy(&v, row + 4 * x, 4);
            o[i] = qRgb(channel(v, masks[0]), channel(v, masks[1]), channel(v, masks[2]));
          } else {
            o[i] = qRgba(row[4 * x + 2], row[4 * x + 1], row[4 * x], row[4 * x + 3]);
          }
          break;
        case 24: o[i] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]); break;
        case 16: {
          const std::uint32_t v = row[2 * x] | (row[2 * x + 1] << 8);
          o[i] = qRgb(channel(v, masks[0]), channel(v, masks[1]), channel(v, masks[2]));
          break;
        }
        default: {
          const int bit = x * depth;
          const std::uint32_t index = (row[bit >> 3] >> (8 - depth - (bit & 7))) & ((1u << depth) - 1);
          if (index < colors) {
            const std::uint8_t* e = table + 4 * index;
            o[i] = qRgb(e[2], e[1], e[0]);
          } else {
            o[i] = kBlack;
          }
        }
      }
    }
  }
  return out;
}

// A plain copy (SRCCOPY) of a 24- or 32-bit DIB's rectangle that lies
// within the DIB onto a colour bitmap, sampled straight from the DIB's rows
// with the source column of every target column worked out once: the
// picture the general path converts first would cost as much again as the
// copy. False (nothing drawn) when the case is not one of these.
bool CopyDirectBits(HDC dc, int x, int y, int width, int height, int sx, int sy, int sw, int sh, const void* bits,
                    const BITMAPINFO* info, bool flipX, bool flipY) {
  const BITMAPINFOHEADER& h = info->bmiHeader;
  const int depth = h.biBitCount;
  if ((depth != 24 && depth != 32) || h.biCompression != 0) return false;
  const bool bottomUp = h.biHeight > 0;
  const int rows = bottomUp ? h.biHeight : -h.biHeight;
  if (sx < 0 || sy < 0 || sx + sw > h.biWidth || sy + sh > rows) return false;
  PlatBitmap* target = SelectedBitmap(dc);
  if (target == nullptr || target->IsMono()) return false;
  QImage* img = Surface(target);
  const QImage::Format format = img->format();
  if (format != QImage::Format_ARGB32 && format != QImage::Format_RGB32) return false;
  const bool keepAlpha = format == QImage::Format_ARGB32 && depth == 32;
  const std::size_t stride = static_cast<std::size_t>(((std::int64_t(h.biWidth) * depth + 31) >> 5) * 4);
  const int bytes = depth / 8;
  SourceSampler map{nullptr, false, 0, 0, 0, sw, sh, width, height, flipX, flipY};
  const QRegion area = DrawableRegion(dc).intersected(QRect(x, y, width, height));
  std::vector<int> column;
  for (const QRect& r : area) {
    column.resize(static_cast<std::size_t>(r.width()));
    for (int px = r.left(); px <= r.right(); ++px)
      column[static_cast<std::size_t>(px - r.left())] = (sx + map.MapX(px - x)) * bytes;
    // A row that takes the picture row of the row above it is that row again.
    const QRgb* above = nullptr;
    int abovePictureRow = -1;
    for (int py = r.top(); py <= r.bottom(); ++py) {
      // The picture row (top first) of the source rectangle, then its row in memory.
      const int pictureRow = map.MapY(py - y);
      const int memoryRow = bottomUp ? sy + sh - 1 - pictureRow : sy + pictureRow;
      const auto* row = static_cast<const std::uint8_t*>(bits) + stride * static_cast<std::size_t>(memoryRow);
      auto* out = reinterpret_cast<QRgb*>(img->scanLine(py)) + r.left();
      const int n = r.width();
      if (above != nullptr && pictureRow == abovePictureRow) {
        std::memcpy(out, above, static_cast<std::size_t>(n) * sizeof(QRgb));
        above = out;
        continue;
      }
      above = out, abovePictureRow = pictureRow;
      if (depth == 24) {
        for (int i = 0; i < n; ++i) {
          const std::uint8_t* p = row + column[static_cast<std::size_t>(i)];
          out[i] = 0xFF000000u | (QRgb(p[2]) << 16) | (QRgb(p[1]) << 8) | p[0];
        }
      } else {
        for (int i = 0; i < n; ++i) {
          const std::uint8_t* p = row + column[static_cast<std::size_t>(i)];
          const QRgb alpha = keepAlpha ? QRgb(p[3]) << 24 : 0xFF000000u;
          out[i] = alpha | (QRgb(p[2]) << 16) | (QRgb(p[1]) << 8) | p[0];
        }
      }
    }
  }
  Commit(target);
  return true;
}

}  // namespace

int StretchDIBits(HDC dc, int x, int y, int width, int height, int sx, int sy, int sw, int sh,
                  const void* bits, const BITMAPINFO* info, UINT, DWORD rop) {
  Record(dc, "StretchDIBits", {x, y, width, height, sx, sy, sw, sh});
  if (dc == nullptr || bits == nullptr || info == nullptr) return 0;
  const int depth = info->bmiHeader.biBitCount;
  if (info->bmiHeader.biWidth <= 0 || info->bmiHeader.biHeight == 0 ||
      (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32))
    return 0;
  if (width == 0 || height == 0 || sw == 0 || sh == 0) return 0;
  bool flipX = false, flipY = false;
  Normalise(&x, &width, &flipX);
  Normalise(&y, &height, &flipY);
  Normalise(&sx, &sw, &flipX);
  Normalise(&sy, &sh, &flipY);
  if (static_cast<long long>(sw) * sh > 0x10000000LL) return 0;
  const std::uint8_t copyCode = (rop >> 16) & 0xFF;
  const QTransform* turn = DestinationTurn(dc, &x, &y);
  if (copyCode == 0xCC && turn == nullptr &&
      CopyDirectBits(dc, x, y, width, height, sx, sy, sw, sh, bits, info, flipX, flipY))
    return sh;
  const QImage picture = DibRectangle(bits, info, sx, sy, sw, sh);
  if (picture.isNull()) return 0;
  const std::uint8_t code = (rop >> 16) & 0xFF;
  SourceSampler s{&picture, false, dc->bkColor, 0, 0, sw, sh, width, height, flipX, flipY};
  if (!RunBlit(dc, x, y, width, height, &s, code, code, nullptr, 0, 0, turn)) return 0;
  return sh;
}

namespace {
// a * b / 255 (rounded down) for all bytes a and b, made once.
using ProductTable = std::array<std::array<std::uint8_t, 256>, 256>;
const ProductTable& Products255() {
  static const auto table = [] {
    ProductTable t{};
    for (int a = 0; a < 256; ++a)
      for (int b = 0; b < 256; ++b) t[a][b] = static_cast<std::uint8_t>(a * b / 255);
    return t;
  }();
  return table;
}

// One pixel of the alpha blend: source s over target d, s premultiplied when
// `perPixel`, `sca` the constant alpha; `keepAlpha` when the target keeps an
// alpha channel.
inline QRgb BlendPixel(QRgb s, QRgb d, bool perPixel, int sca, bool keepAlpha, const ProductTable& product) {
  if (perPixel && sca == 255) {
    // An opaque source pixel covers the target; a clear one (all channels
    // zero, as premultiplied) leaves it as it is.
    if (qAlpha(s) == 255) return s;
    if (s == 0) return keepAlpha ? d : d | 0xFF000000u;
  }
  int channel[4];
  if (perPixel) {
    // Per-pixel sources are taken as premultiplied, as the system blend does.
    const int sa = product[qAlpha(s)][sca];
    const int sv[4] = {qRed(s), qGreen(s), qBlue(s), qAlpha(s)};
    const int dv[4] = {qRed(d), qGreen(d), qBlue(d), qAlpha(d)};
    for (int c = 0; c < 4; ++c) {
      const int v = product[sv[c]][sca] + product[dv[c]][255 - sa];
      channel[c] = v > 255 ? 255 : v;
    }
    return qRgba(channel[0], channel[1], channel[2], keepAlpha ? channel[3] : 255);
  }
  // One constant alpha for the whole source.
  const int sv[4] = {qRed(s), qGreen(s), qBlue(s), 255};
  const int dv[4] = {qRed(d), qGreen(d), qBlue(d), qAlpha(d)};
  for (int c = 0; c < 4; ++c) {
    const int v = (sv[c] * sca + dv[c] * (255 - sca)) / 255;
    channel[c] = v > 255 ? 255 : v;
  }
  return qRgba(channel[0], channel[1], channel[2], keepAlpha ? channel[3] : 255);
}

// BlendPixel of n premultiplied source pixels over n target pixels, a run at
// a time: with a constant alpha below 255 each channel is two lookups, of the
// source's share and of what the source's coverage leaves of the target.
void BlendSpan(QRgb* target, const QRgb* source, int n, int sca, bool keepAlpha) {
  const ProductTable& product = Products255();
  if (sca == 255) {
    for (int i = 0; i < n; ++i) {
      const QRgb s = source[i];
      if (qAlpha(s) == 255)
        target[i] = s;
      else if (s == 0)
        target[i] = keepAlpha ? target[i] : target[i] | 0xFF000000u;
      else
        target[i] = BlendPixel(s, target[i], true, sca, keepAlpha, product);
    }
    return;
  }
  // a * b / 255 is symmetric: row sca of the table scales by sca.
  const std::uint8_t* scaled = product[static_cast<size_t>(sca)].data();
  int cover = -1;
  const std::uint8_t* kept = nullptr;
  for (int i = 0; i < n; ++i) {
    const QRgb s = source[i], d = target[i];
    const int sa = scaled[qAlpha(s)];
    if (sa != cover) {
      cover = sa;
      kept = product[static_cast<size_t>(255 - sa)].data();
    }
    const auto mix = [&](int sv, int dv) {
      const int v = scaled[sv] + kept[dv];
      return v > 255 ? 255 : v;
    };
    target[i] = qRgba(mix(qRed(s), qRed(d)), mix(qGreen(s), qGreen(d)), mix(qBlue(s), qBlue(d)),
                      keepAlpha ? mix(qAlpha(s), qAlpha(d)) : 255);
  }
}
}  // namespace

BOOL GdiAlphaBlend(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
                   int sw, int sh, BLENDFUNCTION blend) {
  Record(dest, "AlphaBlend", {x, y, width, height, sx, sy, sw, sh, blend.SourceConstantAlpha,
                              blend.AlphaFormat});
  PlatBitmap* tb = SelectedBitmap(dest);
  PlatBitmap* sb = SelectedBitmap(source);
  if (tb == nullptr || sb == nullptr || blend.BlendOp != AC_SRC_OVER) return 0;
  if (width < 0 || height < 0 || sw < 0 || sh < 0) return 0;
  const QImage* src = Surface(sb);
  if (sx < 0 || sy < 0 || sx + sw > src->width() || sy + sh > src->height()) return 0;
  if (width == 0 || height == 0 || sw == 0 || sh == 0) return 1;
  QImage* img = Surface(tb);
  const bool perPixel = (blend.AlphaFormat & AC_SRC_ALPHA) != 0;
  const int sca = blend.SourceConstantAlpha;
  const bool keepAlpha = img->format() == QImage::Format_ARGB32;
  SourceSampler map{src, false, 0, sx, sy, sw, sh, width, height};
  const auto& product = Products255();
  if (const QTransform* turn = DestinationTurn(dest, &x, &y)) {
    ForTurnedCells(img, DrawableRegion(dest), *turn, x, y, width, height, [&](QRgb* pixel, int, int, int i, int j) {
      const QRgb s = reinterpret_cast<const QRgb*>(src->constScanLine(map.MapY(j)))[map.MapX(i)];
      *pixel = BlendPixel(s, *pixel, perPixel, sca, keepAlpha, product);
    });
    Commit(tb);
    return 1;
  }
  const QRegion area = DrawableRegion(dest).intersected(QRect(x, y, width, height));
  // The source column of every target column, worked out once for all rows.
  std::vector<int> columns(static_cast<size_t>(width));
  for (int i = 0; i < width; ++i) columns[static_cast<size_t>(i)] = map.MapX(i);
  // A source at its own size gives each row's part as one run.
  const bool unstretched = perPixel && sw == width;
  for (const QRect& r : area) {
    for (int py = r.top(); py <= r.bottom(); ++py) {
      auto* row = reinterpret_cast<QRgb*>(img->scanLine(py));
      const auto* srow = reinterpret_cast<const QRgb*>(src->constScanLine(map.MapY(py - y)));
      if (unstretched) {
        BlendSpan(row + r.left(), srow + sx + (r.left() - x), r.width(), sca, keepAlpha);
        continue;
      }
      for (int px = r.left(); px <= r.right(); ++px)
        row[px] = BlendPixel(srow[columns[static_cast<size_t>(px - x)]], row[px], perPixel, sca, keepAlpha, product);
    }
  }
  Commit(tb);
  return 1;
}

PlatDcRowBlend::PlatDcRowBlend(HDC dc, int x, int y, int width, int height, int constantAlpha)
    : x_(x), y_(y), width_(width), height_(height), alpha_(constantAlpha) {
  Record(dc, "AlphaBlend", {x, y, width, height, 0, 0, width, height, constantAlpha & 0xFF, AC_SRC_ALPHA});
  PlatBitmap* target = SelectedBitmap(dc);
  if (target == nullptr || width <= 0 || height <= 0) return;
  const QImage* img = Surface(target);
  keepAlpha_ = img->format() == QImage::Format_ARGB32;
  alpha_ = constantAlpha & 0xFF;
  for (const QRect& r : DrawableRegion(dc).intersected(QRect(x, y, width, height)))
    parts_.insert(parts_.end(), {r.left(), r.top(), r.right(), r.bottom()});
  if (!parts_.empty()) target_ = target;
}

PlatDcRowBlend::~PlatDcRowBlend() {
  if (target_ != nullptr) Commit(target_);
}

bool PlatDcRowBlend::RowDrawn(int row) const {
  const int py = y_ + row;
  for (size_t i = 0; i < parts_.size(); i += 4)
    if (parts_[i + 1] <= py && py <= parts_[i + 3]) return true;
  return false;
}

void PlatDcRowBlend::Blend(int row, const std::uint32_t* pixels) {
  if (target_ == nullptr || row < 0 || row >= height_) return;
  const int py = y_ + row;
  auto* line = reinterpret_cast<QRgb*>(target_->image.scanLine(py));
  for (size_t i = 0; i < parts_.size(); i += 4) {
    if (parts_[i + 1] > py || py > parts_[i + 3]) continue;
    const int left = parts_[i];
    BlendSpan(line + left, pixels + (left - x_), parts_[i + 2] - left + 1, alpha_, keepAlpha_);
  }
}

BOOL PlgBlt(HDC dest, const POINT* points, HDC source, int sx, int sy, int width, int height,
            HBITMAP mask, int mx, int my) {
  if (points == nullptr) return 0;
  Record(dest, "PlgBlt", {points[0].x, points[0].y, points[1].x, points[1].y, points[2].x, points[2].y,
                          sx, sy, width, height});
  PlatBitmap* tb = SelectedBitmap(dest);
  PlatBitmap* sb = SelectedBitmap(source);
  if (tb == nullptr || sb == nullptr || width <= 0 || height <= 0) return 0;
  const QImage* maskImage = nullptr;
  if (mask != nullptr) {
    if (mask->kind != PlatGdiObject::Kind::Bitmap || !static_cast<PlatBitmap*>(mask)->IsMono()) return 0;
    maskImage = Surface(static_cast<PlatBitmap*>(mask));
  }
  // Source (u, v) in [0, w) x [0, h) maps to p0 + u / w (p1 - p0) + v / h (p2 - p0).
  const QTransform map(double(points[1].x - points[0].x) / width, double(points[1].y - points[0].y) / width,
                       double(points[2].x - points[0].x) / height, double(points[2].y - points[0].y) / height,
                       points[0].x, points[0].y);
  bool invertible = false;
  const QTransform back = map.inverted(&invertible);
  if (!invertible) return 0;
  const QImage* src = Surface(sb);
  QImage* img = Surface(tb);
  const bool keepAlpha = img->format() == QImage::Format_ARGB32;
  const QRect bounds = map.mapRect(QRectF(0, 0, width, height)).toAlignedRect();
  const QRegion area = DrawableRegion(dest).intersected(bounds);
  for (const QRect& r : area)
    for (int py = r.top(); py <= r.bottom(); ++py) {
      auto* row = reinterpret_cast<QRgb*>(img->scanLine(py));
      for (int px = r.left(); px <= r.right(); ++px) {
        const QPointF uv = back.map(QPointF(px + 0.5, py + 0.5));
        const int u = static_cast<int>(std::floor(uv.x())), v = static_cast<int>(std::floor(uv.y()));
        if (u < 0 || v < 0 || u >= width || v >= height) continue;
        const int su = sx + u, sv = sy + v;
        if (su < 0 || sv < 0 || su >= src->width() || sv >= src->height()) continue;
        if (maskImage != nullptr) {
          const int mu = mx + u, mv = my + v;
          if (mu < 0 || mv < 0 || mu >= maskImage->width() || mv >= maskImage->height()) continue;
          if ((maskImage->pixel(mu, mv) & 0xFF) < 128) continue;
        }
        QRgb c = reinterpret_cast<const QRgb*>(src->constScanLine(sv))[su];
        if (sb->IsMono() && !tb->IsMono()) c = (c & 0xFF) >= 128 ? ToQRgb(dest->bkColor) : ToQRgb(dest->textColor);
        row[px] = keepAlpha ? c : (c | 0xFF000000u);
      }
    }
  Commit(tb);
  return 1;
}

int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT) {
  if (dc == nullptr || bitmap == nullptr || info == nullptr || bitmap->kind != PlatGdiObject::Kind::Bitmap)
    return 0;
  auto* b = static_cast<PlatBitmap*>(bitmap);
  const QImage* img = Surface(b);
  BITMAPINFOHEADER& h = info->bmiHeader;
  const int depth = h.biBitCount;
  if (img == nullptr || (depth != 1 && depth != 24 && depth != 32)) return 0;
  const int width = img->width(), height = img->height();
  if (h.biWidth != width || std::abs(h.biHeight) != height) return 0;
  if (depth == 1) {
    auto* table = reinterpret_cast<std::uint8_t*>(info->bmiColors);
    std::memset(table, 0, 8);
    std::memset(table + 4, 255, 3);
  }
  if (bits == nullptr) return static_cast<int>(lines);
  const int stride = ((width * depth + 31) >> 5) * 4;
  int copied = 0;
  for (UINT r = start; r < start + lines && static_cast<int>(r) < height; ++r, ++copied) {
    const int pictureRow = h.biHeight > 0 ? height - 1 - static_cast<int>(r) : static_cast<int>(r);
    const auto* in = reinterpret_cast<const QRgb*>(img->constScanLine(pictureRow));
    std::uint8_t* out = static_cast<std::uint8_t*>(bits) + std::size_t(stride) * (r - start);
    std::memset(out, 0, stride);
    for (int x = 0; x < width; ++x) {
      if (depth == 1) {
        if (qGray(in[x]) >= 128) out[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
        continue;
      }
      std::uint8_t* p = out + (depth / 8) * x;
      p[0] = static_cast<std::uint8_t>(qBlue(in[x]));
      p[1] = static_cast<std::uint8_t>(qGreen(in[x]));
      p[2] = static_cast<std::uint8_t>(qRed(in[x]));
      if (depth == 32) p[3] = b->bitsPixel == 32 && b->IsSection() ? static_cast<std::uint8_t>(qAlpha(in[x])) : 0;
    }
  }
  return copied;
}
