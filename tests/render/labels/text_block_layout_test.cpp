// The geometry of text blocks with fixed metrics: line splitting, character
// units, fixed-pitch widths, the corners of blocks by alignment, angle, line
// count, italic and font offset, the line start points, and the vertical-font
// rules of character-by-character layout.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "render/labels/text_block_layout.h"

namespace {

// Half-width units are 10 px wide, full-width ones 20 px, every cell 20 px high.
class FixedMeasure : public TextMeasure {
 public:
  bool HasAttributeContext() const override { return attribute; }
  void Extent(const char16_t* text, int length, int* cx, int* cy) override {
    int w = 0;
    for (const CharUnit& u : SplitCharUnits(std::u16string(text, static_cast<size_t>(length))))
      w += u.wide ? 20 : 10;
    *cx = w;
    *cy = 20;
  }
  bool attribute = true;
};

TextBlockParams Params(int align = 0, double angle = 0) {
  TextBlockParams p;
  p.anchor = POINT{100, 100};
  p.fontHeight = -20;
  p.align = align;
  p.angle = angle;
  return p;
}

struct Corners {
  int v[8];
};
Corners CornersOf(const TextBlockLayout& l) {
  return {{l.corners[0].x, l.corners[0].y, l.corners[1].x, l.corners[1].y, l.corners[2].x, l.corners[2].y,
           l.corners[3].x, l.corners[3].y}};
}
std::string Text(const Corners& c) {
  std::string s;
  for (int v : c.v) s += std::to_string(v) + " ";
  return s;
}

TEST(TextBlockLines, TabsCarriageReturnsAndLineFeeds) {
  EXPECT_EQ((std::vector<std::u16string>{u"A B"}), SplitLabelLines(u"A\tB"));
  EXPECT_EQ((std::vector<std::u16string>{u"A", u"B"}), SplitLabelLines(u"A\r\nB"));
  EXPECT_EQ((std::vector<std::u16string>{u"A", u"B"}), SplitLabelLines(u"A\rhidden\nB"));
  EXPECT_EQ((std::vector<std::u16string>{u""}), SplitLabelLines(u""));
  std::u16string many;
  for (int i = 0; i < 1200; ++i) many += u"x\n";
  EXPECT_EQ(1000u, SplitLabelLines(many).size());
  EXPECT_EQ(4095u, SplitLabelLines(std::u16string(5000, u'a'))[0].size());
}

TEST(TextBlockUnits, SurrogatePairsAndVariationSequencesAreOneUnit) {
  // 𠮷 (a pair), 葛 with a variation selector, A.
  const std::u16string line = u"\xD842\xDFB7\x845B\xDB40\xDD00" u"A";
  const std::vector<CharUnit> units = SplitCharUnits(line);
  ASSERT_EQ(3u, units.size());
  EXPECT_EQ(2, units[0].length);
  EXPECT_TRUE(units[0].wide);
  EXPECT_EQ(3, units[1].length);
  EXPECT_TRUE(units[1].variation);
  EXPECT_FALSE(units[2].wide);
  EXPECT_TRUE(HasVariationSequence(line));
  EXPECT_FALSE(HasVariationSequence(u"葛A"));
}

TEST(TextBlockUnits, FixedPitchWidths) {
  struct Case {
    const char16_t* text;
    double pitch, tail, width, extra;
  };
  for (const Case& c : {Case{u"日本A", 10, 0, 25, 20}, Case{u"日本A", 10, 4, 23, 20}, Case{u"日本", 10, 4, 16, 10},
                        Case{u"A", 8, 2, 3, 0}, Case{u"", 10, 4, 0, 0}}) {
    EXPECT_DOUBLE_EQ(c.width, RunWidthFixedPitch(c.text, c.pitch, c.tail)) << c.pitch << " " << c.tail;
    EXPECT_DOUBLE_EQ(c.extra, RunPitchExtra(c.text, c.pitch));
  }
}

TEST(TextBlockCorners, ByAlignmentAngleLinesItalicAndOffset) {
  struct Case {
    const char* name;
    const char16_t* text;
    TextBlockParams params;
    Corners expected;  // bottom-left, top-left, top-right, bottom-right
  };
  TextBlockParams italic = Params();
  italic.italic = true;
  TextBlockParams italicNoWiden = italic;
  italicNoWiden.align = kAlignItalicNoWiden;
  TextBlockParams verticalItalic = italic;
  verticalItalic.vertical = true;
  TextBlockParams offset = Params();
  offset.fontOffsetX = 0.5;
  offset.fontOffsetY = 1.0;
  TextBlockParams spaced = Params();
  spaced.lineSpacing = 1.5;
  const Case cases[] = {
      {"top-left", u"AB", Params(), {{100, 120, 100, 100, 120, 100, 120, 120}}},
      {"centre", u"AB", Params(kAlignCentreX | kAlignCentreY), {{90, 110, 90, 90, 110, 90, 110, 110}}},
      {"bottom-right", u"AB", Params(kAlignRight | kAlignBottom), {{80, 100, 80, 80, 100, 80, 100, 100}}},
      {"right, middle", u"日本", Params(kAlignRight | kAlignCentreY), {{60, 110, 60, 90, 100, 90, 100, 110}}},
      {"90 degrees", u"AB", Params(0, 90), {{120, 100, 100, 100, 100, 80, 120, 80}}},
      {"30 degrees", u"AB", Params(0, 30), {{110, 117, 100, 100, 117, 90, 127, 107}}},
      {"two lines", u"AB\nABCD", Params(), {{100, 142, 100, 100, 140, 100, 140, 142}}},
      {"two equal lines", u"AB\nAB", Params(), {{100, 142, 100, 100, 120, 100, 120, 142}}},
      {"spacing 1.5", u"AB\nAB", spaced, {{100, 150, 100, 100, 120, 100, 120, 150}}},
      {"three lines centred", u"A\nB\nC", Params(kAlignCentreY), {{100, 132, 100, 68, 110, 68, 110, 132}}},
      {"italic widens", u"AB", italic, {{100, 120, 100, 100, 125, 100, 125, 120}}},
      {"italic, bit 12", u"AB", italicNoWiden, {{100, 120, 100, 100, 120, 100, 120, 120}}},
      {"vertical italic shifts", u"AB", verticalItalic, {{100, 122, 100, 102, 120, 102, 120, 122}}},
      {"font offset", u"AB", offset, {{110, 100, 110, 80, 130, 80, 130, 100}}},
  };
  FixedMeasure measure;
  for (const Case& c : cases) {
    const TextBlockLayout layout = LayoutTextBlock(c.text, c.params, measure);
    EXPECT_EQ(Text(c.expected), Text(CornersOf(layout))) << c.name;
  }
}

// Counts the measures taken, by text.
class CountingMeasure : public FixedMeasure {
 public:
  void Extent(const char16_t* text, int length, int* cx, int* cy) override {
    texts.emplace_back(text, static_cast<size_t>(length));
    FixedMeasure::Extent(text, length, cx, cy);
  }
  std::vector<std::u16string> texts;
};

void ExpectSameLayout(const TextBlockLayout& expected, const TextBlockLayout& actual, const std::string& name) {
  EXPECT_EQ(expected.H, actual.H) << name;
  EXPECT_EQ(expected.s, actual.s) << name;
  EXPECT_EQ(expected.c, actual.c) << name;
  EXPECT_EQ(expected.spacing, actual.spacing) << name;
  EXPECT_EQ(expected.fontOffset.x, actual.fontOffset.x) << name;
  EXPECT_EQ(expected.fontOffset.y, actual.fontOffset.y) << name;
  EXPECT_EQ(expected.align, actual.align) << name;
  EXPECT_EQ(expected.blockWidth, actual.blockWidth) << name;
  EXPECT_EQ(Text(CornersOf(expected)), Text(CornersOf(actual))) << name;
  ASSERT_EQ(expected.lines.size(), actual.lines.size()) << name;
  for (size_t i = 0; i < expected.lines.size(); ++i) {
    EXPECT_TRUE(expected.lines[i].text == actual.lines[i].text) << name << " line " << i;
    EXPECT_EQ(expected.lines[i].x, actual.lines[i].x) << name << " line " << i;
    EXPECT_EQ(expected.lines[i].y, actual.lines[i].y) << name << " line " << i;
    EXPECT_EQ(expected.lines[i].width, actual.lines[i].width) << name << " line " << i;
    EXPECT_EQ(expected.lines[i].height, actual.lines[i].height) << name << " line " << i;
  }
}

TEST(TextBlockLayout, AReusedLayoutMatchesAFreshOne) {
  // One layout taken through blocks of more, fewer and longer lines, offsets
  // and angles: nothing of an earlier block may stay in it.
  TextBlockParams offset = Params(kAlignCentreX);
  offset.fontOffsetX = -0.25;
  offset.fontOffsetY = 0.75;
  TextBlockParams perChar = Params(kAlignRight, 30);
  perChar.perChar = 1;
  perChar.pitch = 4;
  TextBlockParams noHeight = Params(kAlignCentreY);
  noHeight.heightCalc = 0;
  const struct {
    const char* name;
    std::u16string text;
    TextBlockParams params;
  } blocks[] = {
      {"three lines", u"ABC\n日本\nA", Params(kAlignCentreY)},
      {"one long line", u"ABCDEFGHIJKLMNOPQRSTUVWXYZ", Params(kAlignRight | kAlignBottom, 45)},
      {"one short line", u"A", Params()},
      {"offset", u"AB", offset},
      {"tab and return", u"A\tB\rC\nD", Params()},
      {"per character", u"日A本", perChar},
      {"empty", u"", Params(kAlignCentreX)},
      {"no height measure", u"AB\nCDE", noHeight},
      {"after all", u"AB", Params()},
  };
  FixedMeasure measure;
  TextBlockLayout reused;
  for (const auto& b : blocks) {
    LayoutTextBlock(b.text, b.params, measure, reused);
    ExpectSameLayout(LayoutTextBlock(b.text, b.params, measure), reused, b.name);
  }
}

TEST(TextBlockLayout, TheFirstLineIsMeasuredOnce) {
  // Its measure gives the font height and its own extent.
  const struct {
    std::u16string text;
    std::vector<std::u16string> measured;
  } cases[] = {
      {u"AB", {u"AB"}},
      {u"AB\nCD\nE", {u"AB", u"CD", u"E"}},
  };
  for (const auto& c : cases) {
    CountingMeasure measure;
    const TextBlockLayout layout = LayoutTextBlock(c.text, Params(kAlignCentreX), measure);
    EXPECT_TRUE(c.measured == measure.texts) << measure.texts.size();
    EXPECT_EQ(20, layout.lines[0].width);
    EXPECT_EQ(20, layout.lines[0].height);
  }
}

TEST(RoundHalfAway, MatchesLroundAcrossTheIntRange) {
  const double values[] = {0.0, -0.0, 0.5, -0.5, 1.5, -1.5, 2.5, -2.5, 0.49999999999999994, -0.49999999999999994,
                           1.4999999999999998, 2.5000000000000004, -2.5000000000000004, 123456.5, -123456.5,
                           1e-300, 2147483646.5, -2147483646.5, 2147483646.4, 1073741823.75, -1073741823.25,
                           4503599627370495.5, -4503599627370495.5};
  for (const double v : values) EXPECT_EQ(static_cast<int>(std::lround(v)), RoundHalfAway(v)) << v;
}

TEST(TextBlockLines, StartPointsOfEveryLine) {
  struct Case {
    const char* name;
    const char16_t* text;
    TextBlockParams params;
    std::vector<std::pair<double, double>> starts;
  };
  const Case cases[] = {
      {"left", u"AB\nABCD", Params(), {{100, 100}, {100, 122}}},
      {"centred", u"AB\nABCD", Params(kAlignCentreX), {{90, 100}, {80, 122}}},
      {"right", u"AB\nABCD", Params(kAlignRight), {{80, 100}, {60, 122}}},
      // Bottom alignment moves the origin up by one line step per extra line.
      {"bottom", u"AB\nABCD", Params(kAlignBottom), {{100, 58}, {100, 80}}},
      // Three lines centred: the first line one step above the anchor.
      {"middle", u"A\nB\nC", Params(kAlignCentreY), {{100, 68}, {100, 90}, {100, 112}}},
      // At 90 degrees lines run upward and follow each other to the right.
      {"90 degrees", u"AB\nAB", Params(0, 90), {{100, 100}, {122, 100}}},
  };
  FixedMeasure measure;
  for (const Case& c : cases) {
    const TextBlockLayout layout = LayoutTextBlock(c.text, c.params, measure);
    ASSERT_EQ(c.starts.size(), layout.lines.size()) << c.name;
    for (size_t i = 0; i < c.starts.size(); ++i) {
      EXPECT_NEAR(c.starts[i].first, layout.lines[i].x, 1e-9) << c.name << " line " << i;
      EXPECT_NEAR(c.starts[i].second, layout.lines[i].y, 1e-9) << c.name << " line " << i;
    }
  }
  // At 90 degrees the writing direction is upward on the device.
  const TextBlockLayout up = LayoutTextBlock(u"AB", Params(0, 90), measure);
  EXPECT_NEAR(1, up.s, 1e-12);
  EXPECT_NEAR(0, up.c, 1e-12);
}

TEST(TextBlockLines, WidthsByPerCharacterFixedPitchPreciseAndNoDevice) {
  FixedMeasure measure;
  TextBlockParams p = Params();
  p.perChar = 1;
  p.pitch = 4;
  // Measured extent plus the pitch after every unit but the last: 50 + 4 + 2.
  EXPECT_EQ(56, LayoutTextBlock(u"日A本", p, measure).lines[0].width);
  p.fixedPitch = 1;
  p.pitch = 10;
  EXPECT_EQ(25, LayoutTextBlock(u"日本A", p, measure).lines[0].width);
  // Without an attribute context proportional lines measure 0.
  measure.attribute = false;
  p.fixedPitch = 0;
  EXPECT_EQ(0, LayoutTextBlock(u"日本A", p, measure).lines[0].width);
  EXPECT_EQ(20, LayoutTextBlock(u"日本A", p, measure).lines[0].height);
}

TEST(VerticalText, SmallKanaAndLongDashCharacters) {
  for (char16_t ch : std::u16string(u"ァィゥェォヵヶッャュョぁぃぅぇぉっゃゅょゎゕゖ")) EXPECT_EQ(1, IsSmallKana(ch)) << int(ch);
  for (char16_t ch : std::u16string(u"アきやヤーつ一A")) EXPECT_EQ(0, IsSmallKana(ch)) << int(ch);
  for (char16_t ch : {char16_t(u'-'), char16_t(0x2010), char16_t(0x2013), char16_t(0x2015), char16_t(0x2212),
                      char16_t(0x30FC), char16_t(0xFF70)})
    EXPECT_EQ(1, IsLongDashChar(ch)) << int(ch);
  for (char16_t ch : {char16_t(0x2016), char16_t(u'一'), char16_t(u'_'), char16_t(0x2011 - 2)})
    EXPECT_EQ(0, IsLongDashChar(ch)) << int(ch);
}

TEST(VerticalText, CharacterAdvancesOfVerticalFonts) {
  struct Case {
    const char* name;
    const char16_t* text;
    bool vertical;
    int tateHan;
    int fixedPitch;
    double pitch;
    std::vector<double> along;  // positions along the writing direction, from the start
  };
  const Case cases[] = {
      // A small kana takes three quarters of a full advance in a vertical font.
      {"small kana", u"きゃく", true, 0, 0, 0, {0, 20, 35}},
      {"full kana", u"きやく", true, 0, 0, 0, {0, 20, 40}},
      {"horizontal font", u"きゃく", false, 0, 0, 0, {0, 20, 40}},
      // Half-width units upright advance by their height (20) plus the pitch.
      {"upright half-width", u"AB日", true, 1, 0, 2, {0, 22, 45}},
      {"lying half-width", u"AB日", true, 0, 0, 2, {0, 11, 22}},
      {"fixed pitch", u"日A日", true, 0, 1, 16, {0, 16, 24}},
  };
  FixedMeasure measure;
  for (const Case& c : cases) {
    TextBlockParams p = Params();
    p.vertical = c.vertical;
    p.perChar = 1;
    p.fixedPitch = c.fixedPitch;
    p.pitch = c.pitch;
    const TextBlockLayout layout = LayoutTextBlock(c.text, p, measure);
    const std::vector<CharPlacement> units = LayoutLineUnits(layout.lines[0], layout, p, c.tateHan, measure);
    ASSERT_EQ(c.along.size(), units.size()) << c.name;
    // At angle 0 the writing direction is x; the vertical moves shift every
    // full-width unit one pixel forward and upright half-width units down.
    for (size_t i = 0; i < units.size(); ++i)
      EXPECT_NEAR(c.along[i], units[i].x - units[0].x, 1e-9) << c.name << " unit " << i;
  }
  // The vertical moves: an upright half-width unit moves by [H s / 2], [H c / 2];
  // any other unit back by [H s / 40 - 1], [H c / 40 - 1].
  TextBlockParams p = Params();
  p.vertical = true;
  p.perChar = 1;
  const TextBlockLayout layout = LayoutTextBlock(u"A日", p, measure);
  const std::vector<CharPlacement> upright = LayoutLineUnits(layout.lines[0], layout, p, 1, measure);
  EXPECT_DOUBLE_EQ(110, upright[0].y);
  EXPECT_DOUBLE_EQ(101, upright[1].y);
  EXPECT_DOUBLE_EQ(100 + 20 + 1, upright[1].x);  // after the upright A's advance of 20
}

}  // namespace
