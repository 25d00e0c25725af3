// The HTML path of the label renderer: a label whose HTML flags are set is
// laid out by the HTML drawer under the default style sheet, aligned,
// turned, optionally scaled to its size at a reference resolution, and a
// table label gets a balloon whose pointer points at its anchor.
#include "render/labels/html_label.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cctype>

#include "foundation/qy_profile_values.h"
#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_styles.h"
#include "platform/plat_gdiplus.h"
#include "platform/plat_html_drawer.h"
#include "render/labels/orv_draw_str.h"

namespace {

// Widens byte by byte without decoding, so it suits the ASCII rule text. Format and its search for
// the face name depend on both strings being widened in this same way.
std::u16string Ascii(const char* s) { return std::u16string(s, s + std::char_traits<char>::length(s)); }

std::u16string Format(const char* format, double size, COLORREF colour, const std::u16string& face) {
  char text[512];
  const std::string narrowFace(face.begin(), face.end());
  std::snprintf(text, sizeof text, format, size, GetRValue(colour), GetGValue(colour), GetBValue(colour),
                narrowFace.c_str());
  // The face keeps its own characters.
  std::u16string out = Ascii(text);
  // Both sides went through the same narrowing and widening, so the cut name matches even where
  // its characters mean nothing. An empty face matches at 0 and changes nothing.
  const size_t at = out.find(std::u16string(narrowFace.begin(), narrowFace.end()));
  if (at != std::u16string::npos) out.replace(at, narrowFace.size(), face);
  return out;
}

// Stops at the first NUL or at the end of the array, so a name that fills the whole field needs no
// terminator.
std::u16string FaceOf(const plat::LOGFONTW& font) {
  std::u16string face;
  for (char16_t c : font.lfFaceName) {
    if (c == 0) break;
    face.push_back(c);
  }
  return face;
}

// Needs bit 2 of the HTML flags as well as the tag. The search is case-sensitive, so "<TABLE" does
// not count.
bool IsTableLabel(const LabelArgs& label) {
  return (label.htmlFlags & 2) != 0 && label.text.find(u"<table") != std::u16string::npos;
}

}  // namespace

void BuildDefaultCss(std::u16string* css, double P, const std::u16string& F, COLORREF colour) {
  struct Line {
    const char* tag;
    double factor;
    const char* weight;
  } lines[] = {{"body", 1, nullptr},   {"p", 1, "bold"},       {"h1", 1.4, "bold"},    {"h2", 1.3, "bold"},
               {"h3", 1.2, "bold"},    {"h4", 1.0, "normal"},  {"h5", 0.9, "normal"},  {"h6", 0.65, "normal"}};
  for (const Line& l : lines) {
    // Only the tag and the weight are joined in here. The % fields stay in the string for Format
    // to fill with size, red, green, blue and face.
    std::string format = std::string(l.tag) + " {font-size: %.2fpt; color:#%02x%02x%02x; font-family:\"%s\"";
    format += l.weight != nullptr ? std::string("; font-weight:") + l.weight + "}\r\n" : std::string("}\r\n");
    *css += Format(format.c_str(), P * l.factor, colour, F);
  }
  char text[64];
  std::snprintf(text, sizeof text, "pre {font-size: %.2fpt; font-family:\"", P * 9 / 10);
  *css += Ascii(text) + F + u"\";}\r\n";
  *css += u"code {color:#990000; font-family:\"" + F + u"\"}\r\n";
  *css += u"sub {font-size:65%; vertical-align:bottom}\r\n";
  *css += u"sup {font-size:65%; vertical-align:top}\r\n";
  *css += u"big {font-size:125%}\r\n";
  *css += u"small {font-size:75%}\r\n";
  *css += u".cpp-comment {color:green; font-style:italic}\r\n";
}

// Looks at the first bgcolor only. "#FFFFCC" gives 0x80FFFFCC, while "#C0FFFFCC" keeps its own
// alpha and comes back unchanged. A key with no hex digit after it falls through to the default.
uint32_t HtmlBalloonBackground(const std::u16string& text) {
  const std::u16string key = u"bgcolor=\"#";
  const size_t at = text.find(key);
  if (at != std::u16string::npos) {
    std::string digits;
    // Eight digits are the most that fit the 32-bit ARGB value; further ones are ignored.
    for (size_t i = at + key.size(); i < text.size() && std::isxdigit(static_cast<int>(text[i])) && digits.size() < 8; ++i)
      digits.push_back(static_cast<char>(text[i]));
    if (!digits.empty()) {
      uint32_t value = static_cast<uint32_t>(std::strtoul(digits.c_str(), nullptr, 16));
      // A top byte of zero is taken as "no alpha given", so eight digits starting with 00 also
      // become half transparent.
      if (value < 0x1000000) value |= 0x80000000u;
      return value;
    }
  }
  return 0x80FFFFFFu;
}

// The casts cut fractions off: 96 dpi gives 24, 16 and 2, and 120 dpi gives 30, 20 and 2 (from
// 2.5).
HtmlBalloonSizes HtmlBalloonSizesAt(double dpi) {
  return HtmlBalloonSizes{static_cast<int>(dpi * 24 / 96), static_cast<int>(dpi * 16 / 96),
                          static_cast<int>(dpi * 2 / 96)};
}

// The alignment bits are 1 centre, 2 right, 4 middle and 8 bottom, so the text already lies on one
// side of the tip and is pushed further that way. With alignment 0 at 96 dpi, a rectangle at (100,
// 100) moves to (116, 116) and the pointer's base runs from there to (140, 116). The caller must
// draw the text in the moved rectangle.
int HtmlBalloonPointer(int alignment, const HtmlBalloonSizes& z, POINT tip, RECT* rect, POINT pointer[4]) {
  int mx = 0, my = 0;
  switch (alignment & 0xF) {
    case 0: mx = z.offset, my = z.offset; break;
    case 2: mx = -z.offset, my = z.offset; break;
    case 10: mx = -z.offset, my = -z.offset; break;
    case 8: mx = z.offset, my = -z.offset; break;
    case 4: mx = z.offset; break;
    case 6: mx = -z.offset; break;
    case 1: my = z.offset; break;
    case 9: my = -z.offset; break;
    // Reached by 5, where the text is centred on the tip and there is no side to move to, and by
    // values with both bits 1 and 2 or both 4 and 8. The rectangle is left as it was.
    default: return 0;
  }
  rect->left += mx, rect->right += mx, rect->top += my, rect->bottom += my;
  // Right and bottom are exclusive in a RECT, so one is taken off to put the base on the last
  // pixel inside. All of this uses the rectangle after its move.
  const int32_t L = rect->left, T = rect->top, R = rect->right - 1, B = rect->bottom - 1;
  const int32_t cx = (rect->left + rect->right) / 2, cy = (rect->top + rect->bottom) / 2, half = z.pointer / 2;
  POINT a{}, b{};
  // Corner alignments start the base at the corner nearest the tip and run along the top or bottom
  // edge; the others centre it on the facing side.
  switch (alignment & 0xF) {
    case 0: a = {L, T}, b = {L + z.pointer, T}; break;
    case 2: a = {R, T}, b = {R - z.pointer, T}; break;
    case 10: a = {R, B}, b = {R - z.pointer, B}; break;
    case 8: a = {L, B}, b = {L + z.pointer, B}; break;
    case 4: a = {L, cy - half}, b = {L, cy + half}; break;
    case 6: a = {R, cy - half}, b = {R, cy + half}; break;
    case 1: a = {cx - half, T}, b = {cx + half, T}; break;
    case 9: a = {cx - half, B}, b = {cx + half, B}; break;
  }
  // The tip is repeated because DrawLines does not close a figure by itself.
  pointer[0] = tip, pointer[1] = a, pointer[2] = b, pointer[3] = tip;
  return 1;
}

// Mode 0 only measures: it fills corners if given and works without a device context. Other modes
// draw and return 0 without one. A result of -1 means the clip test failed, and then corners is
// not written. The corners describe the text block before any balloon shift.
int OrvDrawStr::DrawHtmlBlock(HDC dc, const LabelArgs& label, int mode, POINT corners[4], bool clipTest) {
  const double dpi = dpi_ > 0 ? dpi_ : 96;
  plat::LOGFONTW font = label.font;
  font.lfWidth = 0;
  // Pixels to points at the device resolution: a height of 16 at 96 dpi is 12 points.
  double P = std::abs(font.lfHeight) * 72.0 / dpi;
  if (label.exactHeight != 0) {
    // The font height is put in 96-dpi pixels and the size in points. An exact height of 30 at 144
    // dpi gives -20 and 15 points. In a LOGFONT a negative height means character height without
    // internal leading.
    font.lfHeight = static_cast<int32_t>(std::fabs(label.exactHeight) * -96 / dpi);
    P = std::fabs(label.exactHeight) * 72 / dpi;
  }
  const COLORREF textColour = dc != nullptr ? GetTextColor(dc) : 0;
  const std::u16string face = FaceOf(label.font);
  std::u16string css;
  BuildDefaultCss(&css, P, face, textColour);
  // Added after the defaults because in CSS the later of two equally specific rules wins, so the
  // settings can override them.
  css += settings_.htmlCss;
  const double lineFactor = QyGetProfileDouble(u"SystemEnvMgr", u"HtmlHeightLineFactor", 1.0);
  PlatHtmlDrawer drawer;
  drawer.SetResolution(static_cast<int>(dpi));
  drawer.SetDefaultFont(font);
  drawer.SetDefaultFontSize(P * 96 / 72);
  drawer.SetStyleSheet(css);
  drawer.SetLineHeightFactor(lineFactor);
  if (dc != nullptr) drawer.SetDefaultBackground(GetBkMode(dc), GetBkColor(dc));
  const SIZE own = drawer.Measure(label.text);
  int width = own.cx, height = own.cy;
  // Mode 0 never adjusts, so a measuring call reports the drawer's own size even when the setting
  // is on.
  const bool sizeAdjust = mode == 1 && settings_.htmlSizeAdjust != 0;
  if (sizeAdjust) {
    PlatHtmlDrawer reference;
    std::u16string referenceCss;
    BuildDefaultCss(&referenceCss, 10.0, face, textColour);
    reference.SetResolution(144);
    reference.SetDefaultFont(font);
    reference.SetDefaultFontSize(10.0 * 96 / 72);
    reference.SetStyleSheet(referenceCss + settings_.htmlCss);
    reference.SetLineHeightFactor(lineFactor);
    const SIZE ten = reference.Measure(label.text);
    // The reference size at 144 dpi and 10 points is scaled in proportion to the resolution and
    // point size. A reference width of 300 at 96 dpi and 12 points becomes 300 * 96 / 144 * 12 /
    // 10 = 240.
    width = static_cast<int>(ten.cx * dpi / 144 * P / 10.0);
    height = static_cast<int>(ten.cy * dpi / 144 * P / 10.0);
  }
  // A turned block gets some spare width: 100 becomes 107. This must come before dx and the
  // corners are worked out, since both use the widened value.
  if (label.angle != 0 && !sizeAdjust) width = static_cast<int>(width * 1.05) + 2;
  const int dx = (label.align & 1) ? width / 2 : (label.align & 2) ? width : 0;
  const int dy = (label.align & 4) ? height / 2 : (label.align & 8) ? height : 0;
  // Device y grows downwards, so a positive angle turns the text anticlockwise: u runs along (c,
  // -s) and v along (s, c).
  const double a = label.angle * M_PI / 180, s = std::sin(a), c = std::cos(a);
  // Block coordinates (u, v) to the device, turned about the anchor.
  auto toDevice = [&](double u, double v) {
    const double bu = u - dx, bv = v - dy;
    return POINT{static_cast<int32_t>(std::lround(label.anchor.x + bu * c + bv * s)),
                 static_cast<int32_t>(std::lround(label.anchor.y - bu * s + bv * c))};
  };
  // Bottom left, top left, top right, bottom right, as seen in the unturned block.
  POINT box[4] = {toDevice(0, height), toDevice(0, 0), toDevice(width, 0), toDevice(width, height)};
  if (clipTest && !CornersInsideClip(box)) return -1;
  if (mode == 0) {
    if (corners != nullptr) std::copy(box, box + 4, corners);
    return 1;
  }
  if (dc == nullptr) return 0;
  // The text at its own size, or its picture stretched to the adjusted size:
  // upright through the GDI+ context when there is one, which smooths the
  // scaled text, else by a stretching copy (which also follows the device's
  // world transform of a turned label).
  auto drawInto = [&](const RECT& target, bool upright) {
    if (!sizeAdjust) {
      drawer.Draw(dc, label.text, target);
      return;
    }
    const int targetWidth = target.right - target.left, targetHeight = target.bottom - target.top;
    HDC memory = CreateCompatibleDC(dc);
    // At least one pixel each way, because a zero size would yield GDI's 1 by 1 monochrome bitmap
    // instead of one in the device's format.
    HBITMAP picture = CreateCompatibleBitmap(dc, std::max<int>(own.cx, 1), std::max<int>(own.cy, 1));
    HGDIOBJ old = SelectObject(memory, picture);
    // A new bitmap has undefined contents, so it is filled before the text is drawn on it.
    PatBlt(memory, 0, 0, own.cx, own.cy, WHITENESS);
    drawer.Draw(memory, label.text, RECT{0, 0, own.cx, own.cy});
    GpBitmap* image = nullptr;
    if (upright && graphics_ != nullptr) {
      // The picture is read out of its device context.
      SelectObject(memory, old);
      image = QyGdiBitmapFromHBitmap(picture, nullptr);
      // Selected again so that the stretching copy still has its source if no image was made, and
      // so that one cleanup serves both ways.
      old = SelectObject(memory, picture);
    }
    if (image != nullptr) {
      graphics_->DrawImageRect(image, static_cast<float>(target.left), static_cast<float>(target.top),
                               static_cast<float>(targetWidth), static_cast<float>(targetHeight));
      QyGdiDeleteBitmap(image);
    } else {
      StretchBlt(dc, target.left, target.top, targetWidth, targetHeight, memory, 0, 0, own.cx, own.cy, SRCCOPY);
    }
    SelectObject(memory, old);
    DeleteObject(picture);
    DeleteDC(memory);
  };
  if (label.angle == 0) {
    RECT rect{label.anchor.x - dx, label.anchor.y - dy, label.anchor.x - dx + width, label.anchor.y - dy + height};
    if (IsTableLabel(label)) {
      const POINT tip = pointerMode_ < 1 ? label.anchor : pointerTarget_;
      const HtmlBalloonSizes sizes = HtmlBalloonSizesAt(dpi);
      POINT pointer[4];
      // The call also moves rect, so the text drawn below lands beside the pointer, and on top of
      // it where they touch.
      if (HtmlBalloonPointer(label.align, sizes, tip, &rect, pointer)) {
        const uint32_t background = HtmlBalloonBackground(label.text);
        if (graphics_ != nullptr) {
          GpBrush* brush = nullptr;
          GdipCreateSolidFill(background, &brush);
          graphics_->FillPolygon(brush, pointer, 4);
          GpPen* pen = nullptr;
          GdipCreatePen1(0xC0000000u, static_cast<float>(sizes.outline), UnitPixel, &pen);
          graphics_->DrawLines(pen, pointer, 4);
          GdipDeletePen(pen);
          GdipDeleteBrush(brush);
        } else {
          // The ARGB value has red in the high byte and COLORREF has it in the low one, so the
          // channels are taken apart. The alpha is dropped, as a GDI brush has none.
          HBRUSH brush = CreateSolidBrush(RGB((background >> 16) & 0xFF, (background >> 8) & 0xFF, background & 0xFF));
          const LOGBRUSH black{BS_SOLID, 0, 0};
          HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID, static_cast<DWORD>(sizes.outline), &black, 0, nullptr);
          HGDIOBJ oldBrush = SelectObject(dc, brush), oldPen = SelectObject(dc, pen);
          Polygon(dc, pointer, 4);
          SelectObject(dc, oldBrush);
          SelectObject(dc, oldPen);
          DeleteObject(brush);
          DeleteObject(pen);
        }
      }
    }
    drawInto(rect, true);
    return 1;
  }
  // Turned: drawn at (0, 0) under a world transform about the anchor.
  const int savedMode = SetGraphicsMode(dc, GM_ADVANCED);
  XFORM previous{};
  GetWorldTransform(dc, &previous);
  const POINT origin = toDevice(0, 0);
  // The same mapping as toDevice: x' = c x + s y + dx and y' = -s x + c y + dy. Block point (0, 0)
  // therefore lands on origin, and the block can be drawn as if upright.
  const XFORM turn{static_cast<float>(c), static_cast<float>(-s), static_cast<float>(s), static_cast<float>(c),
                   static_cast<float>(origin.x), static_cast<float>(origin.y)};
  SetWorldTransform(dc, &turn);
  drawInto(RECT{0, 0, width, height}, false);
  // The transform goes back before the mode, because GDI refuses to leave GM_ADVANCED while a
  // transform other than the identity is set.
  SetWorldTransform(dc, &previous);
  SetGraphicsMode(dc, savedMode);
  return 1;
}
