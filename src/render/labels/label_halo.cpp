// Halo and shadow of text runs drawn with GDI text output.
#include "render/labels/label_halo.h"

#include "platform/plat_logfont.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

// Each channel wraps by itself: 0 gives 127, 200 gives 71 and 255 gives 126.
COLORREF ShadowColorFromText(COLORREF colour) {
  return RGB((GetRValue(colour) + 127) & 0xFF, (GetGValue(colour) + 127) & 0xFF, (GetBValue(colour) + 127) & 0xFF);
}

// Example: 0x92336699 gives halo mode 2, shadow depth 2, the halo-from-text flag set and colour
// 0x336699, which as a COLORREF has red 0x99. Bits 27 and 29 are ignored.
LabelEffect DecodeLabelEffect(uint32_t effect) {
  LabelEffect e;
  e.haloMode = static_cast<int>(effect >> 30);
  e.shadowDepth = static_cast<int>((effect >> 24) & 7);
  e.haloFromText = (effect & 0x10000000u) != 0;
  e.haloColour = effect & 0xFFFFFFu;
  return e;
}

// With an edge factor of 2 and H = 40 the result is int(2.6) = 2. The added 1 keeps the radius at
// 1 or more even for a factor of 0.
int LabelHaloRadius(int rendererRadius, double edgeFactor, int H) {
  if (rendererRadius >= 1) return rendererRadius;
  return static_cast<int>(std::fabs(edgeFactor) * H / 50 + 1);
}

// H = 20, depth 2 and step 0.05 give int(3.5) = 3. Depth 0 still gives 1, so a count of 1 does not
// by itself mean a shadow was asked for.
int LabelShadowCount(int H, int depth, double shadowStep) { return static_cast<int>(H * depth * shadowStep + 1.5); }

// Entry i is how far the disc reaches on one axis at offset i on the other: r = 3 gives 3, 2, 2,
// 0. A negative radius gives an empty list, which the run renderer treats as no halo.
std::vector<int> BuildHaloDisc(int r) {
  std::vector<int> disc;
  if (r < 0) return disc;
  disc.resize(static_cast<size_t>(r) + 1);
  for (int i = 0; i <= r; ++i) {
    // Radius 0 is handled apart to avoid dividing zero by zero; its single entry is 0.
    const double q = r == 0 ? 0 : 1.0 - static_cast<double>(i) * i / (static_cast<double>(r) * r);
    disc[static_cast<size_t>(i)] = static_cast<int>(std::floor(r * std::sqrt(std::max(0.0, q))));
  }
  return disc;
}

// Radii below 10 step by 1 and from 10 on by 2, which limits the number of text calls for wide
// halos.
int LabelHaloStep(int r) { return std::clamp(r / 5, 1, 2); }

// Copy n gets the full light colour and lower ones move towards dark: with the default colours and
// n = 4, k = 1 gives 96 and k = 4 gives 192.
COLORREF ShadowColours::At(int k, int n) const {
  if (n <= 0) return RGB(dark[0], dark[1], dark[2]);
  auto channel = [&](int i) { return dark[i] + (light[i] - dark[i]) * k / n; };
  return RGB(channel(0), channel(1), channel(2));
}

namespace {

// Runs from the farthest copy to the nearest, so darker copies cover lighter ones. It leaves the
// device's text colour changed, and the callers set it again afterwards.
void DrawShadow(HDC dc, const char16_t* text, int length, int x, int y, const TextRunEffects& effects) {
  for (int k = effects.shadowCount; k >= 1; --k) {
    SetTextColor(dc, effects.shadow.At(k, effects.shadowCount));
    TextOutW(dc, x + k, y + k, text, length);
  }
}

}  // namespace

// The order is shadow, halo, text, each covering the one before. The background mode is not set
// here: under OPAQUE each copy would also paint its background box over the earlier ones.
void DrawTextRunGdiCopies(HDC dc, const char16_t* text, int length, COLORREF textColour, int x, int y,
                          const TextRunEffects& effects) {
  DrawShadow(dc, text, length, x, y, effects);
  const int r = effects.haloRadius;
  // The disc is indexed up to r, so one built for a smaller radius is skipped, halo and all, and
  // never read past its end.
  if (r > 0 && effects.disc != nullptr && effects.disc->size() > static_cast<size_t>(r)) {
    const int step = LabelHaloStep(r);
    SetTextColor(dc, effects.haloColour);
    for (int g = -r; g <= r; g += step) {
      const int h = (*effects.disc)[static_cast<size_t>(std::abs(g))];
      for (int l = -h; l <= h; l += step) TextOutW(dc, x - g, y - l, text, length);
    }
  }
  SetTextColor(dc, textColour);
  TextOutW(dc, x, y, text, length);
}

// Spreads the halo along one axis only, so it needs no disc; the disc field is ignored.
void DrawTextRunAlongLine(HDC dc, const char16_t* text, int length, COLORREF textColour, int x, int y,
                          bool vertical, const TextRunEffects& effects) {
  DrawShadow(dc, text, length, x, y, effects);
  const int r = effects.haloRadius;
  if (r > 0) {
    const int step = LabelHaloStep(r);
    SetTextColor(dc, effects.haloColour);
    for (int k = -r; k <= r; k += step) {
      if (vertical) TextOutW(dc, x, y - k, text, length);
      else TextOutW(dc, x - k, y, text, length);
    }
  }
  SetTextColor(dc, textColour);
  TextOutW(dc, x, y, text, length);
}

void DrawTextUnitAlongWriting(HDC dc, const char16_t* text, int length, COLORREF textColour, int x, int y,
                              double s, double c, bool haloed, const TextRunEffects& effects) {
  DrawShadow(dc, text, length, x, y, effects);
  int r = effects.haloRadius;
  if (haloed && r > 0) {
    // These characters are a single stroke along horizontal writing, so copies shifted that way
    // mostly cover each other and show at the ends only. The doubled radius makes that part
    // longer.
    if (length == 1 && (text[0] == u'一' || text[0] == u'―')) r *= 2;
    SetTextColor(dc, effects.haloColour);
    for (int k = -r; k <= r; ++k)
      TextOutW(dc, x + static_cast<int>(k * c), y - static_cast<int>(k * s), text, length);
  }
  SetTextColor(dc, textColour);
  TextOutW(dc, x, y, text, length);
}

// For an upright run from (0, 0) with w = 100, h = 30 and count 2, the lines run from x = 0 to 100
// at y = 10 and y = 20. A count whose low two bits are 0 gives no points.
std::vector<POINT> StrikeLinePoints(POINT start, double s, double c, int w, int h, bool vertical, int count) {
  std::vector<POINT> points;
  const int lines = count & 3;
  double sx = start.x, sy = start.y;
  if (vertical) {
    // The swap comes first, so the 0.2 shift uses the exchanged height. It moves the start
    // backwards along the writing direction (c, -s).
    std::swap(w, h);
    sx -= 0.2 * h * c;
    sy -= 0.2 * h * -s;
  }
  for (int k = 1; k <= lines; ++k) {
    const double t = static_cast<double>(k) / (lines + 1);
    const double ax = sx + t * h * s, ay = sy + t * h * c;
    const double bx = ax + w * c, by = ay - w * s;
    points.push_back(POINT{static_cast<int32_t>(std::lround(ax)), static_cast<int32_t>(std::lround(ay))});
    points.push_back(POINT{static_cast<int32_t>(std::lround(bx)), static_cast<int32_t>(std::lround(by))});
  }
  return points;
}

void DrawStrikeLines(HDC dc, const char16_t* text, int length, POINT start, double s, double c,
                     const plat::LOGFONTW& font, COLORREF colour, int count) {
  if ((count & 3) == 0 || length <= 0) return;
  SIZE extent{};
  GetTextExtentPoint32W(dc, text, length, &extent);
  // A face name starting with "@" is the Windows mark of a font for vertical writing.
  const bool vertical = font.lfFaceName[0] == u'@';
  const std::vector<POINT> points = StrikeLinePoints(start, s, c, extent.cx, extent.cy, vertical, count);
  const int across = vertical ? extent.cx : extent.cy;
  const int width = static_cast<int>(across / 32.0 + 1);
  const struct {
    DWORD caps;
    int width;
    COLORREF colour;
  } passes[2] = {{PS_ENDCAP_FLAT, width + 2, RGB(255, 255, 255)}, {PS_ENDCAP_SQUARE, width, colour & 0xFFFFFF}};
  // The white pass finishes all lines before the colour starts, so the white edge of one line
  // cannot cover a neighbour already drawn in colour.
  for (const auto& pass : passes) {
    const LOGBRUSH brush{BS_SOLID, pass.colour, 0};
    // End caps and widths above one pixel need a geometric pen; cosmetic pens have neither.
    HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | pass.caps, static_cast<DWORD>(pass.width), &brush, 0, nullptr);
    HGDIOBJ previous = SelectObject(dc, pen);
    for (size_t i = 0; i + 1 < points.size(); i += 2) Polyline(dc, &points[i], 2);
    SelectObject(dc, previous);
    DeleteObject(pen);
  }
}
