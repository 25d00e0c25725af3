// The glyph effects of a label's text runs: the effect word (halo colour,
// shadow depth, halo mode), the halo radius and disc, the shadow copies and
// their colours, and the GDI drawing of a run with them.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/plat_gdi.h"
#include "platform/plat_logfont_fwd.h"

// The halo colour of a text colour: red, green and blue each plus 127, modulo 256.
COLORREF ShadowColorFromText(COLORREF colour);

// Halo modes of the effect word (bits 30 and 31).
inline constexpr int kHaloNone = 0, kHaloRunOnly = 1, kHaloDisc = 2, kHaloAlongLine = 3;

struct LabelEffect {
  int haloMode = 0;
  int shadowDepth = 0;      // 0..7
  bool haloFromText = false;
  COLORREF haloColour = 0;  // bits 0..23
};
LabelEffect DecodeLabelEffect(uint32_t effect);

// The halo radius of a block: the renderer's radius when 1 or more, else
// int(|edge factor| x H / 50 + 1).
int LabelHaloRadius(int rendererRadius, double edgeFactor, int H);
// int(H x depth x step + 1.5) copies.
int LabelShadowCount(int H, int depth, double shadowStep);
// r + 1 entries: entry i = floor(r sqrt(1 - i^2 / r^2)).
std::vector<int> BuildHaloDisc(int r);
// The step between halo copies on the GDI path: r / 5 limited to 1..2.
int LabelHaloStep(int r);

struct ShadowColours {
  uint8_t dark[3] = {64, 64, 64};
  uint8_t light[3] = {192, 192, 192};
  // dark + (light - dark) x k / n per channel, integer division.
  COLORREF At(int k, int n) const;
};

// What the GDI run renderer draws around a run.
struct TextRunEffects {
  int haloRadius = 0;
  int shadowCount = 0;
  COLORREF haloColour = 0;
  const std::vector<int>* disc = nullptr;  // built for haloRadius
  ShadowColours shadow;
};

// The GDI run: shadow copies from n down to 1 at (x + k, y + k), the disc
// halo, then the text in the device's text colour, which is restored.
void DrawTextRunGdiCopies(HDC dc, const char16_t* text, int length, COLORREF textColour, int x, int y,
                          const TextRunEffects& effects);
// The halo mode 3 copies: along x (horizontal) or y (vertical) for k from
// -r to r in the halo step.
void DrawTextRunAlongLine(HDC dc, const char16_t* text, int length, COLORREF textColour, int x, int y,
                          bool vertical, const TextRunEffects& effects);

// A character unit of a halo mode 3 label: the shadow copies, then, when
// `haloed` (the unit lies between a full-width "（" and its "）"), copies at
// (x + k c, y - k s) for k from -r to r in steps of 1, r doubled for "一"
// and "―"; then the unit in the text colour.
void DrawTextUnitAlongWriting(HDC dc, const char16_t* text, int length, COLORREF textColour, int x, int y,
                              double s, double c, bool haloed, const TextRunEffects& effects);
// One to three lines across a run (count AND 3): the run's box from `start`
// along (c, -s) for its width and along (s, c) for its height (width and
// height exchanged, and the start moved back by 0.2 of the height, for a
// vertical font); line k joins the box's side edges at k / (count + 1) from
// the top. Drawn first white, two pixels wider with flat ends, then in the
// colour with square ends, int(h / 32 + 1) pixels wide.
void DrawStrikeLines(HDC dc, const char16_t* text, int length, POINT start, double s, double c,
                     const plat::LOGFONTW& font, COLORREF colour, int count);
// The end points of those lines, two per line, in the order drawn.
std::vector<POINT> StrikeLinePoints(POINT start, double s, double c, int w, int h, bool vertical, int count);
