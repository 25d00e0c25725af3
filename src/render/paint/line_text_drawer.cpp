// LineTextDrawer: evenly spread text along a device polyline.
#include "render/paint/line_text_drawer.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "foundation/qy_angles.h"
#include "foundation/qy_kana_width.h"
#include "foundation/qy_tidy_round.h"
#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"
#include "graphics/qy_gdi_styles.h"
#include "render/labels/label_halo.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kHighQualityBicubic = 7;
constexpr uint8_t kNonAntialiasedQuality = 3;

}  // namespace

LineTextDrawer::LineTextDrawer() = default;

LineTextDrawer::~LineTextDrawer() { Release(); }

// The old objects go back into the memory DC first, because GDI objects should not be deleted
// while selected. Clearing the handles lets Setup and the destructor call this repeatedly.
void LineTextDrawer::Release() {
  if (memoryDc_ != nullptr) {
    if (memoryOldFont_ != nullptr) SelectObject(memoryDc_, memoryOldFont_);
    if (memoryOldBrush_ != nullptr) SelectObject(memoryDc_, memoryOldBrush_);
    if (memoryOldBitmap_ != nullptr) SelectObject(memoryDc_, memoryOldBitmap_);
    DeleteDC(memoryDc_);
  }
  if (largeFont_ != nullptr) DeleteObject(largeFont_);
  if (bitmap_ != nullptr) DeleteObject(bitmap_);
  if (keyBrush_ != nullptr) DeleteObject(keyBrush_);
  memoryDc_ = nullptr;
  memoryOldBitmap_ = memoryOldBrush_ = memoryOldFont_ = nullptr;
  largeFont_ = nullptr;
  bitmap_ = nullptr;
  keyBrush_ = nullptr;
}

// Widths are counted in half-width units: one full-width and one half-width character make 3. A
// null string counts 0.
int LineTextDrawer::CountWidthUnits(const char16_t* s) {
  int units = 0;
  for (; s != nullptr && *s != 0; ++s) units += QyIsFullWidthChar(*s) ? 2 : 1;
  return units;
}

double LineTextDrawer::Distance(int dx, int dy) {
  // Widening before the multiplication keeps long device distances from overflowing int.
  return std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
}

// Must run before Draw, with the text colour already set on the device, since the key colour and a
// derived halo colour are taken from it here. The device and graphics pointers are kept for Draw,
// and the device's text alignment stays changed.
void LineTextDrawer::Setup(HDC device, QyGdiGraphics* graphics, const plat::LOGFONTW& font, uint32_t effect,
                           double baseAngle, int mode) {
  Release();
  device_ = device;
  graphics_ = graphics;
  if (mode == 2) {
    SetTextAlign(device, TA_TOP | TA_CENTER);
    mode_ = 2;
  } else if (mode == 3) {
    SetTextAlign(device, TA_TOP | TA_LEFT);
    mode_ = 3;
  } else {
    SetTextAlign(device, TA_BOTTOM | TA_CENTER);
    mode_ = 1;
  }
  font_ = font;
  workFont_ = font;
  baseAngle_ = baseAngle;
  // The effect word packs a halo bit, three bits of shadow levels and a colour: 0x83FFFFFF means
  // halo, three levels, white. At font height 100 that gives a halo of 3 pixels and a shadow of 7.
  haloOn_ = (effect & 0x80000000u) ? 1 : 0;
  shadowLevels_ = static_cast<int>((effect >> 24) & 7);
  shadowOn_ = shadowLevels_ > 0 ? 1 : 0;
  haloWidth_ = shadowDepth_ = 0;
  if (haloOn_ || shadowOn_) {
    haloColor_ = (effect & 0x10000000u) ? ShadowColorFromText(GetTextColor(device)) : (effect & 0xFFFFFFu);
    const double height = std::abs(font.lfHeight);
    if (haloOn_) haloWidth_ = static_cast<int>(height / 50 + 1);
    if (shadowOn_) shadowDepth_ = static_cast<int>(height * shadowLevels_ * 0.02 + 1.5);
  }
  // Metrics of the base font, then the size of one ideograph in the large font.
  HFONT base = CreateFontIndirectW(&font_);
  HGDIOBJ previous = base != nullptr ? SelectObject(device, base) : nullptr;
  GetTextMetricsW(device, &metrics_);
  // Characters are rendered at four times their size and reduced to a quarter in DrawChar. The
  // escapement is cleared because the graphics object does the turning there.
  plat::LOGFONTW large = font_;
  large.lfHeight *= 4;
  large.lfWidth *= 4;
  large.lfEscapement = large.lfOrientation = 0;
  // Drawn without smoothing so that every pixel is either ink or key; the
  // reduction through GDI+ gives the smooth edges.
  large.lfQuality = kNonAntialiasedQuality;
  largeFont_ = CreateFontIndirectW(&large);
  if (largeFont_ != nullptr) SelectObject(device, largeFont_);
  const char16_t ideograph = u'\u6A2A';
  SIZE extent{};
  GetTextExtentPoint32W(device, &ideograph, 1, &extent);
  // Half as much again as one ideograph leaves room for wider characters.
  bitmapWidth_ = extent.cx * 3 / 2;
  bitmapHeight_ = extent.cy * 3 / 2;
  if (bitmapWidth_ > 0 && bitmapHeight_ > 0) bitmap_ = CreateCompatibleBitmap(device, bitmapWidth_, bitmapHeight_);
  // The original font goes back before the base font is deleted; the large font lives on in the
  // memory DC.
  if (previous != nullptr) SelectObject(device, previous);
  if (base != nullptr) DeleteObject(base);
  // Pixels of the key colour become transparent, so a key equal to the text colour would erase the
  // character itself.
  keyColor_ = GetTextColor(device) == 0xFEFEFEu ? 0xFDFDFDu : 0xFEFEFEu;
  keyBrush_ = CreateSolidBrush(keyColor_);
  memoryDc_ = CreateCompatibleDC(device);
  if (memoryDc_ != nullptr) {
    if (bitmap_ != nullptr) memoryOldBitmap_ = SelectObject(memoryDc_, bitmap_);
    if (keyBrush_ != nullptr) memoryOldBrush_ = SelectObject(memoryDc_, keyBrush_);
    if (largeFont_ != nullptr) memoryOldFont_ = SelectObject(memoryDc_, largeFont_);
  }
}

void LineTextDrawer::Draw(const POINT* points, int count) {
  if (text == nullptr || *text == 0 || points == nullptr || count < 2 || device_ == nullptr) return;
  double total = 0;
  for (int j = 0; j + 1 < count; ++j)
    total += Distance(points[j + 1].x - points[j].x, points[j + 1].y - points[j].y);
  if (total <= 0) return;
  // The text is not empty here, so the divisor is at least 1.
  const double unit = total / CountWidthUnits(text);
  auto halfAdvance = [&](char16_t c) { return QyIsFullWidthChar(c) ? unit : unit / 2; };
  struct Placed {
    POINT at;
    int angle;
  };
  std::vector<Placed> placed;
  int k = 0;
  double remaining = 0;
  for (int j = 0; j + 1 < count && text[k] != 0; ++j) {
    const POINT& a = points[j];
    const POINT& b = points[j + 1];
    const double length = Distance(b.x - a.x, b.y - a.y);
    // Carries the length left over from earlier segments, so spacing runs on smoothly across the
    // vertices.
    remaining += length;
    if (length <= 0) continue;
    while (text[k] != 0) {
      const double need = k == 0 ? halfAdvance(text[0]) : halfAdvance(text[k - 1]) + halfAdvance(text[k]);
      if (remaining < need) break;
      // The fraction is measured back from b. The carried length was too short for this character,
      // so f stays within 0 to 1.
      const double f = (remaining - need) / length;
      POINT at;
      at.x = static_cast<int32_t>(a.x * f + (1 - f) * b.x);
      at.y = static_cast<int32_t>(a.y * f + (1 - f) * b.y);
      // The direction is taken from b back to a; the 1800 tenths of a degree added to the
      // escapement below make up for that half turn.
      const double theta = QyHalfTurnAngle(a.x - b.x, a.y - b.y);
      placed.push_back({at, QyRoundToLong(theta * 180 / kPi * 10)});
      remaining -= need;
      ++k;
    }
  }
  // Places were pushed in text order, one for each character, so index i serves both lists.
  for (size_t i = 0; i < placed.size(); ++i) {
    workFont_ = font_;
    workFont_.lfEscapement = font_.lfEscapement + QyRoundToLong(baseAngle_ * 10) - placed[i].angle + 1800;
    workFont_.lfOrientation = workFont_.lfEscapement;
    HFONT work = CreateFontIndirectW(&workFont_);
    HGDIOBJ previous = work != nullptr ? SelectObject(device_, work) : nullptr;
    DrawChar(placed[i].at.x, placed[i].at.y, text[i]);
    if (previous != nullptr) SelectObject(device_, previous);
    if (work != nullptr) DeleteObject(work);
  }
}

void LineTextDrawer::DrawChar(int x, int y, char16_t c) {
  const int e = workFont_.lfEscapement;
  const double s = e != 0 ? std::sin(e * kPi / 1800) : 0.0;
  const double co = e != 0 ? std::cos(e * kPi / 1800) : 1.0;
  QyGdiLib* gdi = QyGdiLib::Instance();
  if (graphics_ != nullptr && gdi != nullptr && gdi->AntiAliasFontEnabled() && memoryDc_ != nullptr &&
      bitmap_ != nullptr) {
    const RECT whole{0, 0, bitmapWidth_, bitmapHeight_};
    // Wipes the previous character; without it the glyphs would pile up in the shared bitmap.
    FillRect(memoryDc_, &whole, keyBrush_);
    // The character takes the device's text colour on the keyed background.
    SetTextColor(memoryDc_, GetTextColor(device_));
    SetBkMode(memoryDc_, TRANSPARENT);
    TextOutW(memoryDc_, 0, 0, &c, 1);
    GpBitmap* image = QyGdiBitmapFromHBitmap(bitmap_, nullptr);
    // Measured on the device, where Draw has selected the normal-size font, not on the memory DC
    // with its large one.
    SIZE extent{};
    GetTextExtentPoint32W(device_, &c, 1, &extent);
    const double h = extent.cx / 2.0;
    // v is how far the top of the character lies above the point: half its height in mode 3,
    // slightly negative in mode 2 so it hangs just below the line, and a little over its height in
    // mode 1.
    const double v = mode_ == 3 ? extent.cy / 2.0 : mode_ == 2 ? -extent.cy * 0.05 : extent.cy * 1.05;
    const int left = static_cast<int>(x - (co * h + s * v));
    const int top = static_cast<int>(y - (co * v - s * h));
    // GDI escapement turns counterclockwise and GDI+ angles clockwise, hence the minus sign.
    if (e != 0) graphics_->SetRotation(static_cast<float>(-e / 10.0), static_cast<float>(left),
                                       static_cast<float>(top), MatrixOrderPrepend);
    const int interpolation = graphics_->GetInterpolationMode();
    graphics_->SetInterpolationMode(kHighQualityBicubic);
    graphics_->DrawImageAlphaKeyed(image, left, top, bitmapWidth_ / 4,
                                   bitmapHeight_ / 4, 0, 0, bitmapWidth_, bitmapHeight_, 255,
                                   0xFF000000u | keyColor_);
    // The graphics object is shared with the caller, so its interpolation mode is put back, and
    // the rotation is reset if one was set.
    graphics_->SetInterpolationMode(interpolation);
    if (e != 0) graphics_->ResetTransform();
    QyGdiDeleteBitmap(image);
    return;
  }
  // Modes 1 and 2 leave centring to the text alignment chosen in Setup; mode 3 aligns top left, so
  // the turned half extents are subtracted here.
  if (mode_ == 3) {
    SIZE extent{};
    GetTextExtentPoint32W(device_, &c, 1, &extent);
    x = static_cast<int>(x - (co * extent.cx / 2 + s * extent.cy / 2));
    y = static_cast<int>(y - (co * extent.cy / 2 - s * extent.cx / 2));
  }
  if (haloOn_ || shadowOn_) {
    const COLORREF kept = GetTextColor(device_);
    if (shadowOn_) {
      // Drawn from the farthest copy inward, so the darker near copies cover the lighter ones: at
      // depth 7 the grey runs from 192 down to 82.
      for (int r = shadowDepth_; r >= 1; --r) {
        const int g = (128 * r) / shadowDepth_ + 64;
        SetTextColor(device_, RGB(g, g, g));
        TextOutW(device_, x + r, y + r, &c, 1);
      }
    }
    if (haloOn_) {
      SetTextColor(device_, haloColor_);
      // A halo of width 1 takes nine copies. It follows the shadow and precedes the character, so
      // each layer covers the one before.
      for (int i = -haloWidth_; i <= haloWidth_; ++i)
        for (int j = -haloWidth_; j <= haloWidth_; ++j) TextOutW(device_, x - i, y - j, &c, 1);
    }
    // The character below and the next DrawChar both read the device's text colour, so it must be
    // restored here.
    SetTextColor(device_, kept);
  }
  TextOutW(device_, x, y, &c, 1);
}
