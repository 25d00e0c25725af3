// Text block geometry: line splitting, character units, line start points,
// per-character advances and block corners.
#include "render/labels/text_block_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "foundation/qy_kana_width.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// UTF-16 lead surrogate for U+E0000 to U+E03FF, the range that holds the supplementary variation
// selectors. The tests below accept any low surrogate after it.
constexpr char16_t kVariationLead = 0xDB40;

bool IsHighSurrogate(char16_t ch) { return ch >= 0xD800 && ch <= 0xDBFF; }
bool IsLowSurrogate(char16_t ch) { return ch >= 0xDC00 && ch <= 0xDFFF; }

// The pitch term of one unit: full for wide units, half for the others.
double UnitPitch(const CharUnit& unit, double pitch) { return unit.wide ? pitch : pitch / 2; }

}  // namespace

// The scan stops at the literal's terminating zero, so a zero `ch` gives 0.
int IsSmallKana(char16_t ch) {
  static constexpr char16_t kSmall[] = u"ァィゥェォヵヶッャュョぁぃぅぇぉっゃゅょゎゕゖ";
  for (const char16_t* p = kSmall; *p != 0; ++p)
    if (*p == ch) return 1;
  return 0;
}

int IsLongDashChar(char16_t ch) {
  return ch == u'-' || (ch >= 0x2010 && ch <= 0x2015) || ch == 0x2212 || ch == 0x30FC || ch == 0xFF70;
}

int IsVariationLead(char16_t ch) { return ch == kVariationLead; }

// The result holds at least one line, even for empty text, so callers may read lines[0]. Text
// between a carriage return and the next newline is dropped: "ab\rcd\nef" gives "ab" and "ef".
std::vector<std::u16string> SplitLabelLines(const std::u16string& text) {
  const size_t n = std::min<size_t>(text.size(), kMaxLabelUnits);
  std::vector<std::u16string> lines(1);
  bool lineEnded = false;  // a carriage return ended the current line's text
  for (size_t i = 0; i < n; ++i) {
    const char16_t ch = text[i];
    if (ch == u'\n') {
      // Once the line limit is reached, the next newline ends the split and the rest of the text
      // is left out.
      if (lines.size() >= static_cast<size_t>(kMaxLabelLines)) break;
      lines.emplace_back();
      lineEnded = false;
    } else if (ch == u'\r') {
      lineEnded = true;
    } else if (!lineEnded) {
      lines.back().push_back(ch == u'\t' ? u' ' : ch);
    }
  }
  return lines;
}

// Cuts a line into units that are measured and placed whole; together they cover every char16_t,
// in order. A surrogate pair is one wide unit, and a lone surrogate is a unit of length 1.
std::vector<CharUnit> SplitCharUnits(const std::u16string& line) {
  std::vector<CharUnit> units;
  const int n = static_cast<int>(line.size());
  for (int i = 0; i < n;) {
    CharUnit u;
    u.start = i;
    int len = (IsHighSurrogate(line[i]) && i + 1 < n && IsLowSurrogate(line[i + 1])) ? 2 : 1;
    u.wide = len == 2 || QyIsFullWidthChar(line[i]) != 0;
    // A variation selector joins the character before it, so a surrogate pair followed by a
    // selector is one unit of length 4. `len` must already hold the base length here, since the
    // selector is looked for right behind the base.
    if (i + len + 1 < n && IsVariationLead(line[i + len]) && IsLowSurrogate(line[i + len + 1])) {
      len += 2;
      u.wide = true;
      u.variation = true;
    }
    u.length = len;
    units.push_back(u);
    i += len;
  }
  return units;
}

// Needs no base character: a selector pair at the very start of the line counts here, while
// SplitCharUnits does not mark that pair as a variation.
bool HasVariationSequence(const std::u16string& line) {
  const size_t n = line.size();
  for (size_t i = 1; i < n; ++i)
    if (line[i - 1] == kVariationLead && IsLowSurrogate(line[i])) return true;
  return false;
}

// Sums the pitch of all units, then takes the tail off the last one, halved if that unit is
// narrow. Wide, wide, narrow with pitch 10 and tail 4 give 10 + 10 + 5 - 2 = 23.
double RunWidthFixedPitch(const std::u16string& text, double pitch, double tail) {
  const std::vector<CharUnit> units = SplitCharUnits(text);
  if (units.empty()) return 0;
  double width = 0;
  for (const CharUnit& u : units) width += UnitPitch(u, pitch);
  return width - UnitPitch(units.back(), tail);
}

// Pitch lies only between units, so the last unit's share is taken off again: one unit gives 0,
// and wide, wide, narrow with pitch 4 give 8.
double RunPitchExtra(const std::u16string& text, double pitch) {
  const std::vector<CharUnit> units = SplitCharUnits(text);
  if (units.empty()) return 0;
  double extra = 0;
  for (const CharUnit& u : units) extra += UnitPitch(u, pitch);
  return extra - UnitPitch(units.back(), pitch);
}

namespace {

// Whether the text is laid out as its own one line: no longer than the units
// laid out, and nothing in it splits or replaces.
bool IsPlainOneLine(const std::u16string& text) {
  if (text.size() > static_cast<size_t>(kMaxLabelUnits)) return false;
  // The first comparison lets ordinary characters, all above the carriage return, pass with a
  // single test.
  for (const char16_t ch : text)
    if (ch <= u'\r' && (ch == u'\n' || ch == u'\r' || ch == u'\t')) return false;
  return true;
}

}  // namespace

TextBlockLayout LayoutTextBlock(const std::u16string& text, const TextBlockParams& params, TextMeasure& measure) {
  TextBlockLayout out;
  LayoutTextBlock(text, params, measure, out);
  return out;
}

// Fixes H first, then moves the origin back for the vertical alignment, places each line from it,
// and last derives the corners from the widest line. `out` may hold an earlier layout; its fields
// are overwritten.
void LayoutTextBlock(const std::u16string& text, const TextBlockParams& params, TextMeasure& measure,
                     TextBlockLayout& out) {
  // Most labels are one line with nothing to split or replace: the text is
  // that line, and no list of lines is made for it.
  const bool oneLine = IsPlainOneLine(text);
  std::vector<std::u16string> lines;
  if (!oneLine) lines = SplitLabelLines(text);
  const std::u16string& firstLine = oneLine ? text : lines[0];
  const bool attribute = measure.HasAttributeContext();
  // Read from the unmasked value, so the flag does not depend on which bits the mask below keeps.
  const bool italicNoWiden = (params.align & kAlignItalicNoWiden) != 0;
  const int align = params.align & 0xFFF;
  out.align = align;
  out.spacing = params.lineSpacing == 0 ? 1.1 : params.lineSpacing;
  out.blockWidth = 0;
  const double spacing = out.spacing;

  int H = std::abs(params.fontHeight);
  // The device's measure of the first line, taken for the font height, is
  // also that line's extent.
  bool firstMeasured = false;
  int firstCx = 0, firstCy = 0;
  if (params.heightCalc && attribute && !firstLine.empty()) {
    measure.Extent(firstLine.data(), static_cast<int>(firstLine.size()), &firstCx, &firstCy);
    firstMeasured = true;
    // A measured height below 1 leaves the nominal height in force, but the measured extent is
    // still used for the first line.
    if (firstCy >= 1) H = firstCy;
  }
  out.H = H;
  double s = 0, c = 1;
  // Angle 0 keeps s and c at exactly 0 and 1. With y growing downwards, text runs along (c, -s)
  // and lines follow each other along (s, c); at 90 degrees text runs up and lines go to the
  // right.
  if (params.angle != 0) {
    s = std::sin(params.angle * kPi / 180);
    c = std::cos(params.angle * kPi / 180);
  }
  out.s = s, out.c = c;
  const double fx = params.fontOffsetX, fy = params.fontOffsetY;
  out.fontOffset = POINT{0, 0};
  if (fx != 0 || fy != 0) {
    // Each term is rounded on its own, so two halves add up to 2, not 1. A positive fy moves
    // against the line direction, up at angle 0.
    out.fontOffset.x = RoundHalfAway(H * c * fx) + RoundHalfAway(-s * H * fy);
    out.fontOffset.y = RoundHalfAway(-s * H * fx) + RoundHalfAway(-c * H * fy);
  }

  const int n = oneLine ? 1 : static_cast<int>(lines.size());
  double ox = params.anchor.x, oy = params.anchor.y;
  if (n >= 2) {
    // These steps point back towards the first line. With H 20, spacing 1.1, two lines and angle
    // 0, stepY is -22: centring moves the origin by -11, bottom alignment by -22.
    const int stepX = RoundHalfAway(-s * H * spacing), stepY = RoundHalfAway(-c * H * spacing);
    if (align & kAlignCentreY) {
      ox += stepX * (n - 1) / 2;
      oy += stepY * (n - 1) / 2;
    } else if (align & kAlignBottom) {
      ox += stepX * (n - 1);
      oy += stepY * (n - 1);
    }
  }
  ox += out.fontOffset.x;
  oy += out.fontOffset.y;

  // Without an attribute context the device is not asked for line extents; unless the pitch is
  // fixed, the width then stays 0 and only the height is set.
  const bool measuredPerUnit = params.perChar || !attribute;
  // The lines of an earlier layout keep their storage for this one.
  out.lines.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    TextBlockLine& line = out.lines[static_cast<size_t>(i)];
    if (oneLine) {
      line.text.assign(text);
    } else {
      line.text = std::move(lines[static_cast<size_t>(i)]);
    }
    line.width = line.height = 0;
    const std::u16string& lineText = line.text;
    const int len = static_cast<int>(lineText.size());
    const bool measured = i == 0 && firstMeasured;
    if (measuredPerUnit) {
      if (params.fixedPitch) {
        line.width = static_cast<int>(RunWidthFixedPitch(lineText, params.pitch, params.pitchTail));
      } else if (attribute) {
        int cx = firstCx, cy = firstCy;
        if (!measured) measure.Extent(lineText.data(), len, &cx, &cy);
        // Without a pitch the units add nothing.
        double width = cx + (params.pitch != 0 ? RunPitchExtra(lineText, params.pitch) : 0.0);
        // The sum over units replaces the whole-line extent and, unlike RunPitchExtra, counts the
        // last unit's pitch too, as the advances in LayoutLineUnits do.
        if (params.calcWidthPrecise && (align & (kAlignCentreX | kAlignRight))) {
          width = 0;
          for (const CharUnit& u : SplitCharUnits(lineText)) {
            int ux = 0, uy = 0;
            measure.Extent(lineText.data() + u.start, u.length, &ux, &uy);
            width += ux + UnitPitch(u, params.pitch);
          }
          width = RoundHalfAway(width);
        }
        line.width = static_cast<int>(width);
      }
      line.height = H;
    } else if (measured) {
      line.width = firstCx, line.height = firstCy;
    } else {
      measure.Extent(lineText.data(), len, &line.width, &line.height);
    }
    out.blockWidth = std::max(out.blockWidth, line.width);
    const int dx = (align & kAlignCentreX) ? line.width / 2 : (align & kAlignRight) ? line.width : 0;
    const int dy = (align & kAlignCentreY) ? line.height / 2 : (align & kAlignBottom) ? line.height : 0;
    // dx is taken back along the text direction and dy along the line direction. ox and oy
    // themselves stay on the alignment axis, so lines of different widths share it.
    line.x = ox - dx * c - dy * s;
    line.y = oy + dx * s - dy * c;
    ox += s * H * spacing;
    oy += c * H * spacing;
  }

  // Corners of the whole block.
  const double bx = params.anchor.x + out.fontOffset.x, by = params.anchor.y + out.fontOffset.y;
  // Alignment uses the truncated height, the corners the exact one: H 10, spacing 1.25 and two
  // lines give Hb 22 and Hd 22.5.
  const int Hb = n == 1 ? H : static_cast<int>(H + H * spacing * (n - 1));
  const double Hd = H * ((n - 1) * spacing + 1);
  int W = out.blockWidth;
  const int dx = (align & kAlignCentreX) ? W / 2 : (align & kAlignRight) ? W : 0;
  const int dy = (align & kAlignCentreY) ? Hb / 2 : (align & kAlignBottom) ? Hb : 0;
  double shiftX = 0, shiftY = 0;
  if (params.italic && !italicNoWiden) {
    if (params.vertical) {
      shiftX = -s * H / 10;
      shiftY = c * H / 10;
    } else {
      // W grows after dx was taken from it, so the slant's room is added at the far end of the
      // text and the alignment does not move.
      W += H / 4;
    }
  }
  const double tx = bx - dx * c - dy * s - shiftX, ty = by + dx * s - dy * c + shiftY;
  const double trx = tx + W * c, tr_y = ty - W * s;
  auto point = [](double x, double y) { return POINT{static_cast<int32_t>(x), static_cast<int32_t>(y)}; };
  // Order at angle 0: bottom left, top left, top right, bottom right. Coordinates are truncated
  // towards zero.
  out.corners[0] = point(tx + Hd * s, ty + Hd * c);
  out.corners[1] = point(tx, ty);
  out.corners[2] = point(trx, tr_y);
  out.corners[3] = point(trx + Hd * s, tr_y + Hd * c);
}

// `line` must come from `layout`, whose angle and H are used again here. The pen starts at the
// line's aligned origin and moves along the text direction.
std::vector<CharPlacement> LayoutLineUnits(const TextBlockLine& line, const TextBlockLayout& layout,
                                           const TextBlockParams& params, int tateHan, TextMeasure& measure) {
  std::vector<CharPlacement> out;
  const double s = layout.s, c = layout.c;
  const int H = layout.H;
  double penX = line.x, penY = line.y;
  for (const CharUnit& u : SplitCharUnits(line.text)) {
    CharPlacement place;
    place.unit = u;
    int ux = 0, uy = 0;
    if (!params.fixedPitch || (params.vertical && tateHan && !u.wide))
      measure.Extent(line.text.data() + u.start, u.length, &ux, &uy);
    double advance = params.fixedPitch ? UnitPitch(u, params.pitch) : ux + UnitPitch(u, params.pitch);
    double x = penX, y = penY;
    if (params.vertical) {
      if (tateHan && !u.wide) {
        // Here a narrow unit advances by its measured height and takes the full pitch, not the
        // half that UnitPitch gives it. The shifts change only the placement, not the pen.
        advance = params.fixedPitch ? params.pitch : uy + params.pitch;
        x += RoundHalfAway(H * s / 2);
        y += RoundHalfAway(H * c / 2);
      } else {
        x -= RoundHalfAway(H * s / 40 - 1);
        y -= RoundHalfAway(H * c / 40 - 1);
      }
    }
    place.x = x, place.y = y;
    place.advance = advance;
    out.push_back(place);
    double step = advance;
    // A small kana pulls the next unit closer, while place.advance keeps the full value: an
    // advance of 20 moves the pen by 15. The length test keeps out pairs and variation sequences.
    if (params.vertical && u.length == 1 && IsSmallKana(line.text[u.start])) step -= advance / 4;
    penX += step * c;
    penY -= step * s;
  }
  return out;
}
