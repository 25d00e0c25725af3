// The geometry of one label's text block: lines split from the text, the
// character units of a line, the start point of every line, the advances of
// character-by-character layout (with the vertical-font rules for small kana
// and half-width characters) and the four corners of the block. Everything is
// computed against a small measuring interface, so that the same code serves
// the label renderer (which measures on the device) and tests with fixed
// metrics.
#pragma once
#include <cmath>
#include <string>
#include <vector>

#include "platform/plat_point.h"

// Measures texts in the font the block is drawn with.
class TextMeasure {
 public:
  virtual ~TextMeasure() = default;
  // False for a device without an attribute context (proportional lines
  // cannot be measured there).
  virtual bool HasAttributeContext() const = 0;
  // Advance (cx) and cell height (cy) of a run, unturned.
  virtual void Extent(const char16_t* text, int length, int* cx, int* cy) = 0;
};

// Alignment bits of a label.
inline constexpr int kAlignCentreX = 1, kAlignRight = 2, kAlignCentreY = 4, kAlignBottom = 8;
inline constexpr int kAlignItalicNoWiden = 0x1000;

// At most this many UTF-16 units and lines are laid out.
inline constexpr int kMaxLabelUnits = 4095;
inline constexpr int kMaxLabelLines = 1000;

// [x]: rounded to the nearest integer, halves away from zero. Inline, as the
// label drawers round a few coordinates of every label: within the range of
// an int the fraction x - trunc(x) is exact, so the halves are found exactly;
// anything else goes to lround.
inline int RoundHalfAway(double x) {
  if (!(x > -2147483647.0 && x < 2147483647.0)) return static_cast<int>(std::lround(x));
  const int whole = static_cast<int>(x);
  const double fraction = x - whole;
  return fraction >= 0.5 ? whole + 1 : fraction <= -0.5 ? whole - 1 : whole;
}

// The lines of a label text: cut to kMaxLabelUnits units, tabs become spaces,
// a carriage return ends its line's text, line feeds separate lines; lines
// after the 1,000th are ignored.
std::vector<std::u16string> SplitLabelLines(const std::u16string& text);

// One character unit of a line: a surrogate pair counts as one, and a unit
// followed by an ideographic variation selector forms one unit with it.
struct CharUnit {
  int start = 0, length = 0;
  bool wide = false;           // full-width, a surrogate pair or a variation sequence
  bool variation = false;      // holds a variation selector
};
std::vector<CharUnit> SplitCharUnits(const std::u16string& line);

int IsSmallKana(char16_t ch);
int IsLongDashChar(char16_t ch);
int IsVariationLead(char16_t ch);
bool HasVariationSequence(const std::u16string& line);

// Width of a run when wide units advance by pitch and others by pitch / 2,
// less the trailing share of the last unit (tail, or tail / 2 when half-width).
double RunWidthFixedPitch(const std::u16string& text, double pitch, double tail);
// Sum over the units of pitch (wide) or pitch / 2, less the last unit's term.
double RunPitchExtra(const std::u16string& text, double pitch);

// What the layout needs of a label besides its text.
struct TextBlockParams {
  POINT anchor{};
  int fontHeight = 0;       // |lfHeight|
  bool vertical = false;    // face name beginning with "@"
  bool italic = false;
  double pitch = 0, pitchTail = 0;
  int perChar = 0, fixedPitch = 0;
  double angle = 0;         // degrees counter-clockwise
  int align = 0;
  double lineSpacing = 0;   // 0: 1.1
  double fontOffsetX = 0, fontOffsetY = 0;  // in font heights
  int heightCalc = 1;       // take H from the device's measure of the first line
  int calcWidthPrecise = 0;
};

struct TextBlockLine {
  std::u16string text;
  double x = 0, y = 0;  // start point P
  int width = 0, height = 0;
};

struct TextBlockLayout {
  int H = 0;
  double s = 0, c = 1;
  double spacing = 1.1;
  POINT fontOffset{};  // the font offset in pixels
  int align = 0;       // bits 0..11
  std::vector<TextBlockLine> lines;
  int blockWidth = 0;
  POINT corners[4]{};  // bottom-left, top-left, top-right, bottom-right
};

TextBlockLayout LayoutTextBlock(const std::u16string& text, const TextBlockParams& params, TextMeasure& measure);
// The same into `out`, whose lines keep their storage between layouts (the
// label renderer lays out one block after another).
void LayoutTextBlock(const std::u16string& text, const TextBlockParams& params, TextMeasure& measure,
                     TextBlockLayout& out);

// The pen positions of character-by-character layout of one line.
struct CharPlacement {
  CharUnit unit;
  double x = 0, y = 0;   // where the unit is drawn
  double advance = 0;    // along the writing direction
};
// Walks the units of a line from its start point: the advance of every unit
// (fixed pitch, or measured width plus pitch), the vertical-font moves
// (half-width units upright with `tateHan`, every other unit moved back a
// little) and small kana of vertical fonts taking three quarters of a full
// advance.
std::vector<CharPlacement> LayoutLineUnits(const TextBlockLine& line, const TextBlockLayout& layout,
                                           const TextBlockParams& params, int tateHan, TextMeasure& measure);
