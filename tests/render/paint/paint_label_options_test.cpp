// Symbol texts ("@@<title>@@<code>@<letter>") and the label renderer's
// per-label settings: the layer's font offset and vertical-text mode and the
// table's HTML text mode, set for one label and restored after it.
#include <gtest/gtest.h>

#include "../../support/dc_pixels.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "paint_fixture.h"
#include "platform/plat_logfont.h"
#include "render/paint/paint_label_bundle.h"
#include "paint_project_fixture.h"
#include "render/paint/paint_symbol_text.h"
#include "../symbology/symbol_golden.h"

namespace {

struct ParseCase {
  const char16_t* text;
  int ok;
  const char16_t* title;
  int code;
  char16_t letter;
};

}  // namespace

TEST(ParseSymbolText, TitleCodeAndLetter) {
  const ParseCase cases[] = {
      {u"@@Sym@@12@S", 1, u"Sym", 12, u'S'},
      {u"@@Sym@@-3@R", 1, u"Sym", -3, u'R'},
      {u"@@ab@@7@T", 1, u"ab", 7, u'T'},
      {u"@@Sym@@12", 1, u"Sym", 12, 0},     // no letter: the label's angle
      {u"@@Sym@@12@", 1, u"Sym", 12, 0},
      {u"@@Sym@@0012@N", 1, u"Sym", 12, u'N'},
      {u"@@Sym", 0, u"", 0, 0},             // no second pair
      {u"@@Sym@@@S", 0, u"", 0, 0},         // no code
      {u"@@Sym@@-@S", 0, u"", 0, 0},
      {u"@@Sym@@x1@S", 0, u"", 0, 0},
      {u"@@a@@1@N", 0, u"", 0, 0},          // the second pair is searched from the fifth character
      {u"Sym@@1@N", 0, u"", 0, 0},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
    PaintSymbolText spec;
    ASSERT_EQ(c.ok, ParseSymbolText(c.text, &spec));
    if (!c.ok) continue;
    EXPECT_EQ(std::u16string(c.title), spec.title);
    EXPECT_EQ(c.code, spec.code);
    EXPECT_EQ(c.letter, spec.letter);
  }
  EXPECT_TRUE(IsSymbolText(u"@@"));
  EXPECT_FALSE(IsSymbolText(u"@x"));
}

TEST_F(PaintFixture, SymbolTextAngleByLetter) {
  paint.rotationDeg = 30;
  paint.rotText = 1;
  paint.rotSymbol = 0;
  struct {
    char16_t letter;
    int noRotation;
    double angle;
  } cases[] = {
      {u'R', 0, 40}, {u'T', 0, 40}, {u'S', 0, 10}, {u'N', 0, 10}, {u'X', 0, 45}, {0, 0, 45},
      {u'R', 1, 40}, {u'T', 1, 10}, {u'S', 1, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.letter));
    EXPECT_DOUBLE_EQ(c.angle, paint.SymbolTextAngle(c.letter, 10, c.noRotation, 45));
  }
  paint.rotSymbol = 1;
  EXPECT_DOUBLE_EQ(40, paint.SymbolTextAngle(u'S', 10, 0, 45));
  paint.rotText = 0;
  EXPECT_DOUBLE_EQ(10, paint.SymbolTextAngle(u'T', 10, 0, 45));
}

namespace {

// A project whose render params "Sym" holds point pattern 12 (a vector symbol
// of extent 2 x 1 mm with its origin at its lower-left corner) and -5.
class SymbolProject : public FakeProject {
 public:
  SymbolProject() {
    golden::OwnedPattern pattern(golden::VSymbolBlock(2, 1, 3, RGB(0, 0, 255), RGB(0, 255, 0)));
    pattern.p.Range0 = pattern.p.Range1 = 12;
    symbols.AppendPntPats(&pattern.p, 1, 0);
    pattern.p.Range0 = pattern.p.Range1 = -5;
    symbols.AppendPntPats(&pattern.p, 1, 0);
    // Pattern 20: a red 4 x 4 bitmap with its origin in its middle.
    golden::Bytes dib = golden::DibBlock(4, 4, 24, 0);
    for (size_t i = 40; i + 2 < dib.size(); i += 3) dib[i] = 0, dib[i + 1] = 0, dib[i + 2] = 255;
    golden::OwnedPattern bitmap(dib);
    bitmap.p.Range0 = bitmap.p.Range1 = 20;
    bitmap.p.Spot = {2, 2};
    symbols.AppendPntPats(&bitmap.p, 1, 0);
  }
  RenderParams* FindRenderParamsInFolders(const char16_t* title) override {
    return std::u16string(title) == u"Sym" ? &symbols : nullptr;
  }
  RenderParams symbols;
};

class PaintSymbolTextTest : public PaintFixture {
 protected:
  void SetUp() override {
    PaintFixture::SetUp();
    paint.project = &project;
  }
  // Draws the text as a label at map (50, 50), device (50, 150), 16 pixels
  // high; answers the recorded polylines.
  std::vector<std::string> Draw(const char16_t* text, int expected = 1) {
    OrvPaint::LabelBundle b;
    b.text = text;
    b.font.lfHeight = -16;
    b.anchor = P(50, 50);
    PlatDcStartRecording(dc);
    EXPECT_EQ(expected, paint.DrawLabelText(b));
    return Calls("Polyline");
  }
  SymbolProject project;
};

}  // namespace

TEST_F(PaintSymbolTextTest, DrawsThePointPatternSizedByTheTextHeight) {
  // 16 pixels per symbol millimetre: the polyline runs from the origin 32 to the right.
  EXPECT_EQ(Draw(u"@@Sym@@12@N"), (std::vector<std::string>{"Polyline 3 50 150 82 150"}));
  EXPECT_EQ(Draw(u"@@Sym@@-5@N"), (std::vector<std::string>{"Polyline 3 50 150 82 150"}));
  EXPECT_TRUE(sink.labels.empty());  // never drawn as text
}

TEST_F(PaintSymbolTextTest, BitmapSymbolsAreScaledByTheTextHeight) {
  // 16 / (4 / 96 x 25.4) = 15.1 times: about 60 pixels wide, centred on (50, 150).
  Draw(u"@@Sym@@20@N");
  EXPECT_EQ(0xFF0000u, test_support::PixelAt(dc, 50, 150));
  EXPECT_EQ(0xFF0000u, test_support::PixelAt(dc, 22, 122));
  EXPECT_EQ(0xFF0000u, test_support::PixelAt(dc, 78, 178));
  EXPECT_EQ(0xFFFFFFu, test_support::PixelAt(dc, 15, 150));
  EXPECT_EQ(0xFFFFFFu, test_support::PixelAt(dc, 85, 150));
  EXPECT_TRUE(sink.labels.empty());
}

TEST_F(PaintSymbolTextTest, TurnsWithTheViewAsItsLetterSays) {
  const std::vector<std::string> upright{"Polyline 3 50 150 82 150"};
  const std::vector<std::string> turned{"Polyline 3 50 150 50 118"};  // 90 degrees counter-clockwise
  paint.rotationDeg = 90;
  paint.rotText = 1;
  EXPECT_EQ(Draw(u"@@Sym@@12@S"), upright);  // "RotSymbol" off
  EXPECT_EQ(Draw(u"@@Sym@@12@T"), turned);
  EXPECT_EQ(Draw(u"@@Sym@@12@N"), upright);
  EXPECT_EQ(Draw(u"@@Sym@@12@R"), turned);
  EXPECT_EQ(Draw(u"@@Sym@@12"), turned);  // the label's angle, which took the view rotation
  paint.rotSymbol = 1;
  EXPECT_EQ(Draw(u"@@Sym@@12@S"), turned);
}

TEST_F(PaintSymbolTextTest, NothingDrawnButCountedWhenNoSymbolApplies) {
  EXPECT_TRUE(Draw(u"@@Sym").empty());          // no second pair
  EXPECT_TRUE(Draw(u"@@Sym@@@N").empty());      // no code
  EXPECT_TRUE(Draw(u"@@Sym@@13@N").empty());    // no such pattern
  EXPECT_TRUE(Draw(u"@@Other@@12@N").empty());  // no such render params
  paint.project = nullptr;
  EXPECT_TRUE(Draw(u"@@Sym@@12@N").empty());
  paint.project = &project;
  paint.drawRect = QyDRect(100, 0, 200, 200);  // the symbol lies wholly left of it
  EXPECT_TRUE(Draw(u"@@Sym@@12@N").empty());
  EXPECT_TRUE(sink.labels.empty());
}

TEST_F(PaintFixture, LayerFontOffsetAndVerticalModeHoldForOneLabel) {
  paint.currentLayer = &layer;
  layer.SetParamDouble(u"@FontOffsetX", 1.5);
  layer.SetParamDouble(u"@FontOffsetY", -2);
  layer.SetParamInt(u"@TateFontMode", 3);
  sink.offsetX = 7;
  sink.verticalMode = 1;
  OrvPaint::LabelBundle b;
  b.text = u"abc";
  b.font.lfHeight = -16;
  b.anchor = P(50, 50);
  ASSERT_EQ(1, paint.DrawLabelText(b));
  ASSERT_EQ(1u, sink.states.size());
  EXPECT_DOUBLE_EQ(1.5, sink.states[0].offsetX);
  EXPECT_DOUBLE_EQ(-2, sink.states[0].offsetY);
  EXPECT_EQ(3, sink.states[0].verticalMode);
  // Restored after the label.
  EXPECT_DOUBLE_EQ(7, sink.offsetX);
  EXPECT_DOUBLE_EQ(0, sink.offsetY);
  EXPECT_EQ(1, sink.verticalMode);
  EXPECT_TRUE(sink.offsetStack.empty());
  // -999 (the default) leaves the vertical mode alone; without a layer the
  // offset is not set.
  layer.SetParamInt(u"@TateFontMode", -999);
  paint.DrawLabelText(b);
  EXPECT_EQ(1, sink.states[1].verticalMode);
  paint.currentLayer = nullptr;
  paint.DrawLabelText(b);
  EXPECT_DOUBLE_EQ(7, sink.states[2].offsetX);
}

TEST_F(PaintFixture, HtmlSizeAdjustIsTheTextModeOfTheBaseLabel) {
  OrvDb table;
  table.AddFieldNamed(kOrvFieldInteger, u"n", 0, 0);
  table.SetRecordCount(2);
  LabelFieldMap map;
  plat::LOGFONTW font{};
  font.lfHeight = -16;
  auto draw = [&]() {
    return paint.DrawFeatureLabel(1, P(50, 50), 0, 0, 0, nullptr, nullptr, &table, nullptr, map, 0, nullptr, font,
                                  0, 0, 0, nullptr, 0, 0, 0, nullptr, nullptr);
  };
  sink.textMode = 4;
  ASSERT_EQ(1, draw());
  EXPECT_EQ(4, sink.states.back().textMode);  // -1 by default: not set
  table.SetParamInt(u"@HtmlSizeAdjust", 0);
  ASSERT_EQ(1, draw());
  EXPECT_EQ(0, sink.states.back().textMode);
  EXPECT_EQ(4, sink.textMode);  // restored
  table.SetParamInt(u"@HtmlSizeAdjust", 2);
  ASSERT_EQ(1, draw());
  EXPECT_EQ(2, sink.states.back().textMode);
  EXPECT_EQ(4, sink.textMode);
}
