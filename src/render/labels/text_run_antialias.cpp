// The anti-aliased run renderer: the run is drawn into an off-screen bitmap,
// optionally at a larger size, with its shadow and halo copies, and
// composited through the renderer's GDI+ context with an opacity.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/qy_kana_width.h"
#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"
#include "platform/plat_gdiplus.h"
#include "render/labels/orv_draw_str.h"
#include "render/labels/text_block_layout.h"

namespace {

constexpr uint8_t kDefaultCharset = 1;
constexpr uint8_t kNonAntialiasedQuality = 3;
// Two near-white keys, so that one is always left when the text itself has the other's colour.
// Both are non-zero, because the composite takes a key of 0 as no key.
constexpr COLORREF kKeyColour = 0xFEFEFE, kKeyColourAlt = 0xFDFEFD;

// A COLORREF holds red in its lowest byte and an ARGB holds blue there, so the channels change
// places: 0x0000FF with alpha 255 becomes 0xFFFF0000.
ARGB ArgbOf(COLORREF colour, int alpha) {
  return (static_cast<ARGB>(alpha & 0xFF) << 24) | (static_cast<ARGB>(GetRValue(colour)) << 16) |
         (static_cast<ARGB>(GetGValue(colour)) << 8) | GetBValue(colour);
}

// The halo colour's top byte is its alpha; 0 is opaque.
ARGB HaloArgb(COLORREF colour) {
  const int alpha = static_cast<int>(colour >> 24);
  return ArgbOf(colour & 0xFFFFFF, alpha == 0 ? 255 : alpha);
}

bool IsParenthesis(char16_t c) { return c == u'（' || c == u'）' || c == u'(' || c == u')'; }

}  // namespace

// The share of the cell height by which a turned italic run is moved back along x. Only a run of
// exactly one of these three characters gets its own value: at a height of 40, 一 moves by 14 and
// other runs by 31.
double VerticalItalicShift(const char16_t* text, int length) {
  if (length == 1) {
    if (text[0] == u'一') return 0.35;
    if (text[0] == u'二') return 0.6;
    if (text[0] == u'三') return 0.65;
  }
  return 0.775;
}

// Draws a run in the horizontal face into the memory bitmap. A run without parentheses goes out in
// one call; one with them is set character by character, because the parentheses need a font and
// an offset of their own. The font that was selected in the memory device is selected again at the
// end.
void OrvDrawStr::DrawTurnedVerticalRun(HDC memory, const char16_t* text, int length, const plat::LOGFONTW& working,
                                       COLORREF textColour, const VerticalRunPlacement& place, int haloRadius,
                                       int shadowCount, COLORREF haloColour) {
  plat::LOGFONTW turned = working;
  DropVerticalMark(&turned);
  turned.lfEscapement = 0;
  turned.lfOrientation = 900;
  HFONT turnedFont = CreateFontIndirectW(&turned);
  HGDIOBJ previous = SelectObject(memory, turnedFont);
  SIZE run{};
  GetTextExtentPoint32W(memory, text, length, &run);
  const double h = run.cy;
  // The height is that of the enlarged font and m2 is enlarged too, so both shifts scale with the
  // bitmap. With m2 4, height 40 and both factors 0.775, the start is (-27, 35).
  const double x0 = place.m2 - h * place.kx, y0 = place.m2 + h * place.ky;
  const std::u16string whole(text, static_cast<size_t>(length));
  if (whole.find_first_of(u"（）()") == std::u16string::npos) {
    // Long dashes are replaced in a copy, as the caller's text is constant. The replacement is one
    // unit for one unit, so the length holds.
    std::u16string drawn = whole;
    for (char16_t& ch : drawn)
      if (IsLongDashChar(ch)) ch = u'ｌ';
    DrawTextRunGdi(memory, drawn.c_str(), static_cast<int>(drawn.size()), textColour, static_cast<int>(x0),
                   static_cast<int>(y0), haloRadius, shadowCount, haloColour);
  } else {
    // Character by character, each 1.1 times the previous one's width on,
    // every character as it stands.
    plat::LOGFONTW paren = turned;
    paren.lfItalic = place.italicParentheses ? 1 : 0;
    // Orientations are in tenths of a degree: 19 degrees for italic parentheses, -5 for the
    // others.
    paren.lfOrientation = place.italicParentheses ? 190 : -50;
    HFONT parenFont = CreateFontIndirectW(&paren);
    double x = x0;
    for (int i = 0; i < length; ++i) {
      const char16_t ch = text[i];
      const bool isParen = IsParenthesis(ch);
      // The font is chosen before measuring, so that each character advances by its width in the
      // font it is drawn with.
      SelectObject(memory, isParen ? parenFont : turnedFont);
      SIZE one{};
      GetTextExtentPoint32W(memory, &ch, 1, &one);
      double dx = 0, dy = 0;
      if (isParen) {
        const bool wide = ch == u'（' || ch == u'）';
        // For a 30 by 30 cell, an italic full-width opening parenthesis moves 10 left and 7.5
        // down, while a half-width or upright one moves 10 right and 3 down. The offsets shift
        // only the drawing and never enter the advance.
        if (place.italicParentheses && wide) {
          dx = ch == u'（' ? -one.cx / 3.0 : -one.cx / 200.0;
          dy = one.cy / 4.0;
        } else {
          dx = one.cx / 3.0;
          dy = one.cy / 10.0;
        }
      }
      DrawTextRunGdi(memory, &ch, 1, textColour, static_cast<int>(x + dx), static_cast<int>(y0 + dy), haloRadius,
                     shadowCount, haloColour);
      // x stays a double and is truncated only when drawing, so the lost fractions do not add up
      // along the run.
      x += 1.1 * one.cx;
    }
    // A font must not be deleted while it is selected, so the turned font takes the place of
    // parenFont first.
    SelectObject(memory, turnedFont);
    DeleteObject(parenFont);
  }
  SelectObject(memory, previous);
  DeleteObject(turnedFont);
}

// Keeps up to kRunBitmaps bitmaps, the most recently used first, and reuses one only when both
// sizes match exactly. The cache owns the result: the caller must not delete it, and a later call
// may evict it. A reused bitmap still holds the last run's pixels. Null means that the bitmap or
// its context could not be made.
QyGdiGraphics* OrvDrawStr::RunBitmap(int width, int height) {
  auto same = std::find_if(runBitmaps_.begin(), runBitmaps_.end(),
                           [&](const RunBitmapEntry& e) { return e.width == width && e.height == height; });
  if (same != runBitmaps_.end()) {
    // Moves the match to the front and keeps the order of the rest: a hit on C in A, B, C gives C,
    // A, B.
    std::rotate(runBitmaps_.begin(), same, same + 1);
    return runBitmaps_.front().image;
  }
  GpBitmap* bitmap = nullptr;
  if (GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr, &bitmap) != Ok) return nullptr;
  QyGdiGraphics* image = QyGdiLib::Instance()->CreateImageGraphics(bitmap);
  if (image == nullptr) {
    GdipDisposeImage(bitmap);
    return nullptr;
  }
  image->image = bitmap;  // deleted with the context
  // The last entry is the one unused for longest; dropping it before the insertion keeps the cache
  // within its limit.
  if (runBitmaps_.size() >= kRunBitmaps) {
    delete runBitmaps_.back().image;
    runBitmaps_.pop_back();
  }
  runBitmaps_.insert(runBitmaps_.begin(), RunBitmapEntry{width, height, image});
  return image;
}

// Both fonts go together, so a copy font never outlives the key it was made from.
void OrvDrawStr::ReleaseRunFonts() {
  if (runFont_ != nullptr) GdipDeleteFont(runFont_);
  if (runCopyFont_ != nullptr) GdipDeleteFont(runCopyFont_);
  runFont_ = runCopyFont_ = nullptr;
}

// Keeps the fonts of the last run for as long as the whole LOGFONTW stays the same byte for byte.
// The copy font is made only once a run with a shadow or halo asks for it, and is then kept under
// the same key.
void OrvDrawStr::PrepareRunFonts(const plat::LOGFONTW& upright, bool withCopies) {
  const bool same = runFont_ != nullptr && std::memcmp(&runFontKey_, &upright, sizeof upright) == 0;
  if (!same) {
    ReleaseRunFonts();
    runFontKey_ = upright;
    GdipCreateFontFromLogfontW(nullptr, &upright, &runFont_);
  }
  if (withCopies && runCopyFont_ == nullptr) {
    plat::LOGFONTW plain = upright;
    plain.lfQuality = kNonAntialiasedQuality;
    GdipCreateFontFromLogfontW(nullptr, &plain, &runCopyFont_);
  }
}

// The factor by which the run's bitmap is enlarged before it is scaled back onto the device. A
// param45 above 0 sets a lower bound of 1.5, 2 or 4; a result of 0 or less becomes 1.
double LabelSupersampleFactor(double antiAliasFactor, int antiAliasFont, int param45, int antiAliasV7, int param42,
                              double dpi, int H) {
  double f = antiAliasFactor;
  if (antiAliasFont && param45 > 0) f = std::max(f, param45 == 1 ? 1.5 : param45 == 2 ? 2.0 : 4.0);
  if (antiAliasV7 == 1 && f <= 1) {
    // Small text is raised to a threshold height. With param42 10 and 96 dpi the threshold is 32 *
    // 96 / 72, cut to 42, so an H of 12 gives a factor of 3.5. Text above the threshold keeps its
    // factor.
    int threshold = std::max(param42, 32);
    if (dpi > 72) threshold = static_cast<int>(threshold * dpi / 72);
    if (H > 0 && H <= threshold) f = static_cast<double>(threshold) / H;
  }
  return f > 0 ? f : 1.0;
}

// Draws one run at (x, y) by one of three ways: straight through GDI, through a cached GDI+ bitmap
// for horizontal fonts, or through a GDI memory bitmap for vertical ones. The last two draw
// enlarged and unturned, and share the composite at the end, which scales back, turns and applies
// the opacity.
void OrvDrawStr::DrawTextRun(HDC dc, int x, int y, const char16_t* text, int length, const plat::LOGFONTW& font,
                             COLORREF textColour, int radius, int shadowCount, COLORREF haloColour, int opacity,
                             bool hasVariationSelector) {
  QyGdiLib* lib = QyGdiLib::Instance();
  const bool vertical = font.lfFaceName[0] == u'@';
  const int H = std::abs(font.lfHeight);
  // Only vertical fonts set their first character by its width (a look-up
  // through the code page).
  const bool firstHalf = vertical && length > 0 && QyIsHalfWidthChar(text[0]) != 0;
  // An empty run is neither half nor full, so none of the rules for the first character applies to
  // it.
  const bool firstFull = vertical && length > 0 && !firstHalf;

  // 1. The GDI shortcut.
  const bool shortcut = (lib->GetParam(41) != 0 && verticalMode == 0 && lib->GetParam(42) < H && H < lib->GetParam(43)) ||
                        (vertical && !font.lfItalic && lib->GetParam(44) == 0);
  // These vertical runs need another face, another turn or the variation selector handled, so they
  // go through the bitmap even where the shortcut would apply.
  const bool plainVertical = !vertical || (!hasVariationSelector && !(settings_.tateHan && firstHalf) &&
                                           !(settings_.tateItalic && font.lfItalic && firstFull));
  if ((shortcut && plainVertical) || graphics_ == nullptr) {
    DrawTextRunGdi(dc, text, length, textColour, x, y, radius, shadowCount, haloColour);
    return;
  }

  // 2. The supersampling factor.
  const int param45 = lib->GetParam(45);
  plat::LOGFONTW working = font;
  if (!lib->AntiAliasFontEnabled()) working.lfQuality = kNonAntialiasedQuality;
  const double f = LabelSupersampleFactor(settings_.antiAliasFactor, lib->AntiAliasFontEnabled(), param45,
                                          settings_.antiAliasV7, lib->GetParam(42), dpi_, H);

  // 3. Measure and make the working font.
  SIZE extent{0, 0};
  // No font has been made yet, so the run is measured in whatever font dc holds; the caller must
  // have selected the run's font. The extent is in unscaled units and is multiplied by f below.
  GetTextExtentPoint32W(dc, text, length, &extent);
  const int cx = extent.cx, cy = extent.cy;
  // The height keeps its sign, which tells GDI whether cell or character height is meant; the
  // fraction is cut, so -13 at 1.5 becomes -19.
  working.lfHeight = static_cast<int32_t>(font.lfHeight * f);
  working.lfWidth = static_cast<int32_t>(std::abs(font.lfWidth) * f);
  working.lfCharSet = kDefaultCharset;

  // 4. The bitmap size.
  const int n = shadowCount, r = radius;
  int width, height;
  // With cx 100, cy 20, shadow 2, radius 3 and f 2, both ways give 298 by 96. They differ in where
  // fractions are cut and in italics: the first widens to 372 only, the second also raises the
  // height to 120.
  if (settings_.antiAliasV7 == 1) {
    height = static_cast<int>((cy + n + 2 * r + 4) * f + 32);
    width = static_cast<int>((cx + cx / 4 + n + 2 * r) * f + 32);
    if (font.lfItalic) width += width / 4;
  } else {
    const int e = static_cast<int>((n + 2 * r) * f);
    height = static_cast<int>((cy + 4) * f) + e + 32;
    width = static_cast<int>((cx + cx / 4) * f) + e + 32;
    if (font.lfItalic) width += width / 4, height += height / 4;
  }
  double aspect = 1;
  if (working.lfWidth != 0 && working.lfHeight != 0) {
    // A width of half the height counts as 1. A font 10 wide and 40 high gives 0.5, so a bitmap
    // width of 298 becomes 596, and the composite multiplies by 0.5 again to bring the proportions
    // back.
    aspect = 2.0 * working.lfWidth / std::abs(working.lfHeight);
    if (aspect > 0) width = static_cast<int>(width / aspect);
    else aspect = 1;
  }
  width = std::max(width, 1), height = std::max(height, 1);
  const int haloScaled = static_cast<int>(r * f + 0.5);
  GpBitmap* bitmap = nullptr;
  COLORREF key = 0;
  int orientation = font.lfOrientation;

  // An opacity of 0 or less means opaque, not invisible.
  const int alpha = opacity <= 0 ? 255 : std::min(opacity, 255);
  if (!vertical) {
    // 5. Horizontal fonts: copies and text drawn with GDI+ on a clear bitmap.
    QyGdiGraphics* image = RunBitmap(width, height);
    if (image == nullptr) return;
    bitmap = image->image;
    plat::LOGFONTW upright = working;
    // The composite does the turning. Clearing the angles here also lets runs that differ only in
    // their angle share the cached fonts.
    upright.lfEscapement = upright.lfOrientation = 0;
    PrepareRunFonts(upright, r > 0 || n > 0);
    // A plain text drawn at its own size without turn: its glyphs go
    // straight onto the device, as the bitmap would carry them there.
    int units = 0;  // the text is drawn up to a zero
    while (units < length && text[units] != 0) ++units;
    // Each condition rules out something only the bitmap can give: copies, scaling, turn, opacity
    // or smoother interpolation. Any status but Ok falls through to the bitmap.
    if (r == 0 && n == 0 && f == 1 && aspect == 1 && orientation == 0 && alpha == 255 && param45 <= 0 &&
        GdipDrawStringThrough(image->graphics, text, units, runFont_, haloScaled, haloScaled, ArgbOf(textColour, 255),
                              graphics_->graphics, x - r, y - r) == Ok)
      return;
    // The cached bitmap may still show an earlier run.
    image->Clear(0);
    const std::u16string run(text, static_cast<size_t>(length));
    // The shadow copies, then the halo's grid of copies, all in the
    // non-antialiased face: one text shaped once and drawn at each point.
    std::vector<GpStringCopy> copies;
    if (n > 0) {
      // The count grows with the bitmap, so the shadow keeps its length after scaling back: 3 at f
      // 1.5 gives 5 copies, each one pixel further right and down.
      const int count = static_cast<int>(n * f + 0.5);
      for (int l = 1; l <= count; ++l)
        copies.push_back(GpStringCopy{static_cast<REAL>(haloScaled + l), static_cast<REAL>(haloScaled + l),
                                      ArgbOf(settings_.shadow.At(l, count), settings_.shadowAlpha)});
    }
    if (r > 0) {
      // The copies run from 0 to twice haloScaled, centred on the text at haloScaled. Radius 4 at
      // f 3 gives haloScaled 12 and step 2, so 7 by 7 copies lie 4 pixels apart. The lower bound
      // of 1 keeps the loops moving when haloScaled is below 5.
      const int step = std::max(1, static_cast<int>(std::min<double>(haloScaled / 5, 2 * f)));
      const ARGB halo = HaloArgb(haloColour);
      for (int i = 0; i <= haloScaled; i += step)
        for (int j = 0; j <= haloScaled; j += step)
          copies.push_back(GpStringCopy{static_cast<REAL>(2 * i), static_cast<REAL>(2 * j), halo});
    }
    if (!copies.empty()) image->DrawStringCopies(runCopyFont_, copies.data(), static_cast<int>(copies.size()),
                                                 run.c_str());
    // The text goes on last, over its copies, and fully opaque, as the composite applies the run's
    // opacity to the whole picture at once.
    GpBrush* textBrush = nullptr;
    GdipCreateSolidFill(ArgbOf(textColour, 255), &textBrush);
    image->DrawString(runFont_, textBrush, haloScaled, haloScaled, run.c_str());
    GdipDeleteBrush(textBrush);
    // Pending drawing must reach the bitmap before the composite reads it.
    image->Flush();
  } else {
    // 6. Vertical fonts: drawn with GDI into a memory bitmap filled with the
    // key colour, unturned; the composite turns it.
    key = textColour == kKeyColour ? kKeyColourAlt : kKeyColour;
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP surface = CreateCompatibleBitmap(dc, width, height);
    HGDIOBJ oldBitmap = SelectObject(memory, surface);
    HBRUSH fill = CreateSolidBrush(key);
    const RECT all{0, 0, width, height};
    FillRect(memory, &all, fill);
    DeleteObject(fill);
    // Vertical runs stand twice the scaled radius in from the edge, which the composite takes off
    // again as 2 * r.
    const int m2 = 2 * haloScaled;
    const int copies = static_cast<int>(n * f + 0.5);
    SetBkMode(memory, TRANSPARENT);
    SetTextAlign(memory, TA_LEFT | TA_TOP);
    SetTextColor(memory, textColour);
    // The italic rule applies only to runs that begin with a full-width character, and its shifts
    // take precedence over the fwx and fwy settings.
    const bool italicRule = settings_.tateItalic && font.lfItalic && firstFull;
    if (italicRule || verticalMode >= 1) {
      // Turned vertical text: the horizontal face drawn along x and turned
      // a quarter by the composite, parentheses set on their own.
      VerticalRunPlacement place;
      place.m2 = m2;
      place.kx = italicRule ? VerticalItalicShift(text, length) : settings_.fwx;
      place.ky = italicRule ? 0.775 : settings_.fwy;
      place.italicParentheses = italicRule && settings_.tatItalicMode1 == 1;
      DrawTurnedVerticalRun(memory, text, length, working, textColour, place, haloScaled, copies, haloColour);
    } else {
      plat::LOGFONTW memoryFont = working;
      memoryFont.lfEscapement = 0;
      // A run beginning with a half-width character, with half-width
      // characters upright: the horizontal face, a quarter turn further.
      if (settings_.tateHan && firstHalf) {
        DropVerticalMark(&memoryFont);
        // The modulo keeps the angle within one turn: 2700 becomes 0.
        memoryFont.lfOrientation = (memoryFont.lfOrientation + 900) % 3600;
      }
      // The angle is kept for the composite before it is cleared; otherwise GDI would turn the
      // text inside the bitmap as well.
      orientation = memoryFont.lfOrientation;
      memoryFont.lfOrientation = 0;
      HFONT gdiFont = CreateFontIndirectW(&memoryFont);
      HGDIOBJ oldFont = SelectObject(memory, gdiFont);
      DrawTextRunGdi(memory, text, length, textColour, m2, m2, haloScaled, copies, haloColour);
      SelectObject(memory, oldFont);
      DeleteObject(gdiFont);
    }
    // The surface must be out of the device before GDI+ takes it and before it is deleted.
    SelectObject(memory, oldBitmap);
    GdipCreateBitmapFromHBITMAP(surface, nullptr, &bitmap);
    DeleteObject(surface);
    DeleteDC(memory);
    if (bitmap == nullptr) return;
  }

  // 7. Composite, turned by the font's orientation about the run's point.
  // The run lands on its point: the bitmap's copy margin is taken off.
  QyGdiGraphics* target = graphics_;
  // The font's orientation counts tenths of a degree counter-clockwise and GDI+ turns clockwise in
  // degrees, so 900 becomes -90.
  if (orientation != 0) target->SetRotation(static_cast<float>(-orientation / 10.0), static_cast<float>(x),
                                            static_cast<float>(y), MatrixOrderPrepend);
  // The context is shared with the renderer's other drawing, so its mode is put back after the
  // composite.
  const int previousMode = target->GetInterpolationMode();
  if (vertical) {
    target->SetInterpolationMode(lib->AntiAliasFontEnabled() ? InterpolationModeHighQualityBicubic
                                                             : InterpolationModeNearestNeighbor);
  } else if (param45 > 0) {
    target->SetInterpolationMode(InterpolationModeHighQualityBicubic);
  }
  // With radius 3 and f 2, horizontal text starts 6 pixels into the bitmap, which is 3 on the
  // device; taking off 3 puts it back on x.
  const int margin = vertical ? 2 * r : r;
  // The size is divided by f to undo the enlargement. The top bit marks that a key is given;
  // horizontal runs pass 0 and rely on the bitmap's own alpha.
  target->DrawImageAlphaKeyed(bitmap, x - margin, y - margin, static_cast<int>(width * aspect / f),
                              static_cast<int>(height / f), 0, 0, width, height, static_cast<uint32_t>(alpha),
                              key != 0 ? 0x80000000u | key : 0u);
  target->SetInterpolationMode(previousMode);
  if (orientation != 0) target->ResetTransform();
  if (vertical) GdipDisposeImage(bitmap);  // the horizontal run's bitmap is kept for the next run
}
