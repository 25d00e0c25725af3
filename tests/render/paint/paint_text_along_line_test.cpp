// Curved annotations and line text of the arc label pass through the
// recording device context: where each character stands and how it is
// turned, the spacing, offset and position values, squeezing, reversed and
// bent lines, failures, and the skip of arcs outside the view.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "../../support/test_scratch.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "foundation/qy_angles.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_scoped_hook.h"
#include "graphics/qy_offset_polyline_hook.h"
#include "paint_fixture.h"
#include "platform/plat_logfont.h"

namespace {

// The leading values of one TextOutW record. Escapement is in tenths of a degree,
// counter-clockwise, so -900 is a quarter turn clockwise.
struct Out {
  long long x, y, count, escapement;
};

// A parallel of a straight line: every point moved by (a uy, -b ux) of the
// first segment's unit direction.
int StraightOffset(const tagPOINT* points, int count, double a, double b, QyArray<tagPOINT>* out, int) {
  // Emptied first, so a line of fewer than two points answers 0 with nothing left over from an
  // earlier call.
  out->RemoveAll();
  if (count < 2) return 0;
  // One direction serves all points, so the result is a true parallel only for a straight line.
  // For a line running right, (dx, dy) is (l, 0) and each point moves by (0, -b): a positive b
  // goes up the device.
  const double dx = points[1].x - points[0].x, dy = points[1].y - points[0].y, l = std::hypot(dx, dy);
  for (int i = 0; i < count; ++i)
    out->Add(tagPOINT{static_cast<int32_t>(std::lround(points[i].x + a * dy / l)),
                      static_cast<int32_t>(std::lround(points[i].y - b * dx / l))});
  return count;
}

class TextAlongLineTest : public PaintFixture {
 protected:
  // The font set here is the one that both Extent measures and Draw passes on, so expected
  // positions follow the real metrics of whatever face is found.
  void SetUp() override {
    PaintFixture::SetUp();
    font.lfHeight = -16;
    font.lfWeight = 400;
    SetBkMode(dc, TRANSPARENT);
  }
  // The extent of a text in the label font (height -16 at 96 dpi, view and layer scale equal).
  SIZE Extent(const std::u16string& text) {
    HFONT f = CreateFontIndirectW(&font);
    HGDIOBJ old = SelectObject(dc, f);
    SIZE s{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &s);
    // The former font goes back in before the delete, because GDI does not delete a font that is
    // still selected.
    SelectObject(dc, old);
    DeleteObject(f);
    return s;
  }
  std::vector<Out> Outs() {
    std::vector<Out> out;
    for (const PlatDcRecord& r : PlatDcRecords(dc))
      if (r.name == "TextOutW") out.push_back({r.args[0], r.args[1], r.args[2], r.args[3]});
    return out;
  }
  // Restarts the recording, so Outs afterwards reports this call alone. The answer is 1 when the
  // text was drawn and 0 when not.
  int Draw(const std::vector<_FPOINT>& line, const std::u16string& text, double spacing = 0, double offset = 0,
           const std::u16string& options = u"") {
    PlatDcStartRecording(dc);
    return paint.DrawTextAlongLine(line.data(), static_cast<int>(line.size()), text, map, spacing, offset, options,
                                   nullptr, 1, font);
  }

  plat::LOGFONTW font{};
  LabelFieldMap map;
  // Replaces the offset routine with StraightOffset, so that the expected height beside a line
  // follows from one plain shift.
  QyScopedHook<QyOffsetPolylineFn> offset{&QySetOffsetPolylineHook, StraightOffset};
};

// Map (x, y) is device (x, 200 - y).
const std::vector<_FPOINT> kStraight = {P(20, 100), P(180, 100)};

TEST_F(TextAlongLineTest, SpacingSetsThePitchAroundTheCentreOfTheLine) {
  const std::u16string text = u"ABCD";
  const SIZE e = Extent(text);
  // The mean width of the four letters: the pitch is even whatever the width of each letter. Only
  // nine tenths of the height count when the text is centred across the line.
  const double w = e.cx / 4, h = e.cy;
  for (double spacing : {0.0, 0.5, 1.0}) {
    ASSERT_EQ(1, Draw(kStraight, text, spacing)) << spacing;
    const std::vector<Out> got = Outs();
    ASSERT_EQ(4u, got.size());
    // The whole text stays centred on 100 while the pitch grows. With w = 10 and spacing 1 the
    // pitch is 20, and the left edges stand at 65, 85, 105 and 125.
    const double pitch = (1 + spacing) * w;
    for (int m = 0; m < 4; ++m) {
      EXPECT_NEAR(100 + (m - 1.5) * pitch - w / 2, got[m].x, 1) << spacing << " " << m;
      EXPECT_NEAR(100 - 0.9 * h / 2, got[m].y, 1);
      EXPECT_EQ(1, got[m].count);
      EXPECT_EQ(0, got[m].escapement);
    }
  }
}

// The letters count in either case and among others, and S wins when E is there too. Without
// either the text is centred. With w = 10 the text needs 40 pixels: it starts at 20 for S, at 140
// for E and at 80 for neither.
TEST_F(TextAlongLineTest, PositionLettersStartAtTheStartOrEndAtTheEnd) {
  const std::u16string text = u"ABCD";
  const double w = Extent(text).cx / 4;
  struct Case {
    std::u16string options;
    double firstX;
  };
  const double needed = 4 * w;
  for (const Case& c : std::vector<Case>{{u"S", 20},
                                         {u"xs", 20},
                                         {u"SE", 20},
                                         {u"E", 180 - needed},
                                         {u"e", 180 - needed},
                                         {u"", 100 - needed / 2}}) {
    ASSERT_EQ(1, Draw(kStraight, text, 0, 0, c.options));
    const std::vector<Out> got = Outs();
    ASSERT_EQ(4u, got.size());
    EXPECT_NEAR(c.firstX, got[0].x, 1) << std::string(c.options.begin(), c.options.end());
    EXPECT_NEAR(c.firstX + 3 * w, got[3].x, 1);
  }
}

// The offset is the gap in millimetres between the line and the near edge of the text, so its
// centre lies half a text height further out. R is below a line drawn to the right, L above it,
// and L wins over R. Without a side letter the offset has no effect.
TEST_F(TextAlongLineTest, OffsetPutsTheTextBesideTheLine) {
  const std::u16string text = u"AB";
  const SIZE e = Extent(text);
  const double hMm = e.cy * 25.4 / 96;
  ASSERT_EQ(1, Draw(kStraight, text));
  const long long onLine = Outs()[0].y;
  struct Case {
    std::u16string options;
    double offset;
    double sideMm;  // positive: up the device for a line drawn to the right
  };
  for (const Case& c : std::vector<Case>{{u"R", 1, -(1 + hMm / 2)},
                                         {u"L", 1, 1 + hMm / 2},
                                         {u"RL", 2, 2 + hMm / 2},
                                         {u"", 3, 0}}) {
    ASSERT_EQ(1, Draw(kStraight, text, 0, c.offset, c.options));
    const std::vector<Out> got = Outs();
    ASSERT_EQ(2u, got.size());
    // For a text 24 pixels (6.35 mm) high, R with offset 1 gives -4.175 mm, which rounds to -16
    // pixels; the subtraction below then puts the text 16 pixels lower.
    const double pixels = std::round(c.sideMm / 25.4 * 96);
    EXPECT_EQ(onLine - static_cast<long long>(pixels), got[0].y) << std::string(c.options.begin(), c.options.end());
  }
  // Without an offset line nothing is drawn.
  QySetOffsetPolylineHook(nullptr);
  EXPECT_EQ(0, Draw(kStraight, text, 0, 1, u"R"));
  EXPECT_TRUE(Outs().empty());
}

TEST_F(TextAlongLineTest, OneCharacterStandsBetweenIdeographicSpaces) {
  // The width is averaged over the padded text, as it is what gets drawn: three characters, with
  // the letter itself in the middle at got[1].
  const double w = Extent(u"\u3000A\u3000").cx / 3;
  ASSERT_EQ(1, Draw(kStraight, u"A"));
  const std::vector<Out> got = Outs();
  ASSERT_EQ(3u, got.size());
  EXPECT_NEAR(100 - w / 2, got[1].x, 1);
  EXPECT_NEAR(100 - w / 2 - w, got[0].x, 1);
}

// Twenty letters do not fit into 60 pixels, so the pitch shrinks but the letters keep their size.
// The first starts at the line's start and the last ends at its end; with w = 10 that leaves 50 /
// 19, or about 2.6 pixels, between neighbours.
TEST_F(TextAlongLineTest, TextLongerThanTheLineIsSqueezedBetweenItsEnds) {
  const std::u16string text = u"ABCDEFGHIJKLMNOPQRST";
  const double w = Extent(text).cx / 20;
  const std::vector<_FPOINT> shortLine = {P(40, 100), P(100, 100)};
  ASSERT_EQ(1, Draw(shortLine, text));
  const std::vector<Out> got = Outs();
  ASSERT_EQ(20u, got.size());
  EXPECT_NEAR(40, got[0].x, 1);
  EXPECT_NEAR(100 - w, got[19].x, 1);
  // Strictly rising, so no two letters fall on the same spot even when squeezed.
  for (size_t i = 1; i < got.size(); ++i) EXPECT_LT(got[i - 1].x, got[i].x);
}

TEST_F(TextAlongLineTest, CharactersFollowThePointOrderOfBentAndReversedLines) {
  // Drawn right to left: upside down, the first character at the right.
  ASSERT_EQ(1, Draw({P(180, 100), P(20, 100)}, u"ABC"));
  // The text is not turned upright for the reader: it follows the order of the points, even if
  // that leaves it upside down.
  std::vector<Out> got = Outs();
  ASSERT_EQ(3u, got.size());
  for (const Out& o : got) EXPECT_EQ(-1800, o.escapement);
  EXPECT_GT(got[0].x, got[1].x);
  EXPECT_GT(got[1].x, got[2].x);
  // Right along the top, then down: the last characters turn a quarter clockwise.
  ASSERT_EQ(1, Draw({P(20, 150), P(100, 150), P(100, 20)}, u"ABCDEFGHIJ", 1.0));
  // The line is 80 pixels to the corner and 130 beyond. Doubling the pitch spreads the ten letters
  // so that the first stands before the corner and the last after it.
  got = Outs();
  ASSERT_EQ(10u, got.size());
  EXPECT_EQ(0, got[0].escapement);
  EXPECT_EQ(-900, got[9].escapement);
  EXPECT_GT(got[9].y, got[8].y);
}

// Text sizes are tied to the layer's scale, so 2000 doubles the pitch of the fixture's normal
// case. A scale of 0 means none is set and must act as factor 1, not shrink the text to nothing.
TEST_F(TextAlongLineTest, SizesFollowTheLayerScaleAndALayerWithoutOneKeepsThem) {
  const double w = Extent(u"AB").cx / 2;
  for (const auto& [layerScale, factor] : std::vector<std::pair<double, double>>{{2000, 2}, {0, 1}}) {
    paint.layerScaleDenominator = layerScale;
    ASSERT_EQ(1, Draw(kStraight, u"AB", 0, 0, u"S")) << layerScale;
    const std::vector<Out> got = Outs();
    ASSERT_EQ(2u, got.size());
    EXPECT_NEAR(factor * w, got[1].x - got[0].x, 2) << layerScale;
  }
}

TEST_F(TextAlongLineTest, FailuresDrawNothing) {
  EXPECT_EQ(0, Draw(kStraight, u""));
  EXPECT_EQ(0, Draw({P(20, 100)}, u"AB"));
  // 2 pixels at 96 dpi are 0.53 mm.
  EXPECT_EQ(0, Draw({P(20, 100), P(22, 100)}, u"AB"));  // under 1 mm
  // Kept for the end because the font belongs to the fixture and would spoil the cases above.
  font.lfHeight = -2;
  EXPECT_EQ(0, Draw(kStraight, u"AB"));
  EXPECT_TRUE(Outs().empty());
}

// A face name that begins with @ asks for the vertical form of a font, whose characters lie on
// their side along the line. They therefore advance by the text height instead of their width.
TEST_F(TextAlongLineTest, VerticalFontsAdvanceByTheCharacterHeight) {
  std::u16string face = u"@sans-serif";
  // Copies no terminator; the name ends properly because the font was zeroed and the 11 characters
  // leave room in the array.
  std::copy(face.begin(), face.end(), font.lfFaceName);
  const double h = Extent(u"ABC").cy;
  ASSERT_EQ(1, Draw(kStraight, u"ABC", 0, 0, u"S"));
  const std::vector<Out> got = Outs();
  ASSERT_EQ(3u, got.size());
  EXPECT_NEAR(h, got[1].x - got[0].x, 1);
  EXPECT_NEAR(h, got[2].x - got[1].x, 1);
}

TEST_F(TextAlongLineTest, DebugSettingMarksTheCentreAndEveryCharacter) {
  TestScratch scratch;
  QyResetProfileStore();
  // Points the settings at a scratch file, so the debug value reaches no other profile.
  QySetProfileFile(scratch.Wide("velunor.ini").c_str());
  QyWriteProfileInt(u"NTXWCmd", u"LADEBUG", 1);
  const int drawn = Draw(kStraight, u"AB");
  const std::vector<std::string> ellipses = PlatDcRecordLines(dc, "Ellipse");
  const std::vector<std::string> squares = PlatDcRecordLines(dc, "Rectangle");
  // Reset before the first assertion, since a failed ASSERT leaves the test at once and would
  // carry the debug setting into the tests that follow.
  QyResetProfileStore();
  ASSERT_EQ(1, drawn);
  // 4 pixels to each side of the centre (100, 100), with the right and bottom edges one further.
  EXPECT_EQ(std::vector<std::string>{"Ellipse 96 96 105 105"}, ellipses);
  EXPECT_EQ(2u, squares.size());
  // The debug marks are drawn with the null pen and a green brush, both put back.
  EXPECT_EQ(GetStockObject(BLACK_PEN), GetCurrentObject(dc, OBJ_PEN));
}

// A walk that runs off either end answers 0 and stops on the end point. From vertex 2, going back
// 12 uses up the 10 of the last segment and 2 of the first, ending at (8, 0). The direction is
// that of the segment, not of the walk, so going back up the last one still gives a quarter turn.
TEST(PointAtDistanceTest, WalksForwardsAndBackwardsAndStopsAtTheEnds) {
  // Lengths in "mm" as given: 10 along +x, then 10 along +y.
  const _FPOINT line[] = {_FPOINT(0, 0), _FPOINT(10, 0), _FPOINT(10, 10)};
  const double lengths[] = {10, 10};
  struct Case {
    int start;
    double distance;
    int result;
    double x, y, direction;
  };
  for (const Case& c : std::vector<Case>{{0, 4, 1, 4, 0, 0},
                                         {1, 4, 1, 10, 4, kQyHalfPi},
                                         {0, 15, 1, 10, 5, kQyHalfPi},
                                         {2, -3, 1, 10, 7, kQyHalfPi},
                                         {2, -12, 1, 8, 0, 0},
                                         {0, 25, 0, 10, 10, kQyHalfPi},
                                         {1, -11, 0, 0, 0, 0}}) {
    _FPOINT at;
    // A value no case expects, so a direction that was never written would show.
    double direction = 99;
    EXPECT_EQ(c.result, PointAtDistance(line, 3, lengths, c.start, c.distance, &at, &direction))
        << c.start << " " << c.distance;
    EXPECT_NEAR(c.x, at.x, 1e-9);
    EXPECT_NEAR(c.y, at.y, 1e-9);
    EXPECT_NEAR(c.direction, direction, 1e-9);
  }
  // Past the end of a line running left and up, the direction is folded upright.
  const _FPOINT back[] = {_FPOINT(10, 10), _FPOINT(0, 0)};
  // The length is taken as given and not worked out from the points, about 14.14 apart. The line's
  // direction is -135 degrees, and half a turn more makes the expected 45.
  const double one[] = {14};
  _FPOINT at;
  double direction = 0;
  EXPECT_EQ(0, PointAtDistance(back, 2, one, 0, 20, &at, &direction));
  EXPECT_NEAR(kQyPi / 4, direction, 1e-9);
}

// The arc label pass: curved annotations when the arc table has the three
// fields, line text with the layer's line-text switch.
class ArcTextAlongTest : public TextAlongLineTest {
 protected:
  // The table starts with the code field alone, so the layer gets plain labels until
  // AddCurvedFields is called. The layer's font is the fixture's, which keeps Extent valid for
  // what the stage draws.
  void SetUp() override {
    TextAlongLineTest::SetUp();
    paint.currentLayer = &layer;
    table = new OrvDb;
    table->AddFieldNamed(kOrvFieldInteger, u"code", 0, 0);
    layer.SetKindDb(kOrvKindArc, table, 1);
    services.labelFields = {0};
    LayerDisp* d = layer.GetDispFields(kOrvKindArc, 0);
    d->Font = font;
  }
  void AddCurvedFields() {
    table->AddFieldNamed(kOrvFieldReal, u"字隔", 0, 0);
    table->AddFieldNamed(kOrvFieldReal, u"オフセット", 0, 0);
    table->AddFieldNamed(kOrvFieldString, u"表示位置", 0, 32);
    // Looked up by name once all three are in, so the tests do not depend on the field order.
    spacingField = table->FindField(u"字隔");
    offsetField = table->FindField(u"オフセット");
    positionField = table->FindField(u"表示位置");
  }
  int Arc(const std::vector<_FPOINT>& v) {
    const int n = AddArc(v);
    // The arc number is also the table row, so the table must reach row n before its cell can be
    // set.
    table->SetRecordCount(n + 1);
    table->SetCellInt(0, n, 1);
    services.labelPoints[n] = v[0];
    return n;
  }
  // The answer lists directly drawn characters only. Labels handed to the label renderer are found
  // in sink.labels, so an empty result there need not mean that nothing was labelled.
  std::vector<Out> Stage(const uint8_t* switches) {
    PlatDcStartRecording(dc);
    paint.DrawArcs(switches, 0, 121);
    return Outs();
  }
  OrvDb* table = nullptr;
  int spacingField = -1, offsetField = -1, positionField = -1;
  // The first entry switches the lines on and the last the attributes. Line text needs both,
  // curved annotations the attributes alone.
  const uint8_t attributes[4] = {0, 0, 0, 1};
  const uint8_t linesAndAttributes[4] = {1, 0, 0, 1};
};

TEST_F(ArcTextAlongTest, CurvedAnnotationsTakeTheArcsValuesAndSkipArcsOutsideTheView) {
  AddCurvedFields();
  const int inside = Arc({P(20, 100), P(180, 100)});
  Arc({P(300, 100), P(400, 100)});  // outside the view
  table->SetCellDouble(spacingField, inside, 1.0);
  table->SetCellDouble(offsetField, inside, 0);
  table->SetCellParsed(positionField, inside, u"S", 0);
  // Checks the table itself first, so that a cell that did not take its value is not mistaken for
  // a drawing error.
  ASSERT_EQ(1.0, table->GetCellDouble(spacingField, inside, 1));
  ASSERT_EQ(u"S", table->CellText(positionField, inside));
  const std::vector<Out> got = Stage(attributes);
  // The builder's text "R1" of arc 1 only, from the start with a doubled pitch.
  ASSERT_EQ(2u, got.size());
  const double w = Extent(u"R1").cx / 2;
  EXPECT_NEAR(20, got[0].x, 1);
  EXPECT_NEAR(20 + 2 * w, got[1].x, 1);
  EXPECT_TRUE(sink.labels.empty());
  // Switched off by the table option: the labels go to the label renderer.
  table->SetParamInt(u"曲線注記", 0);
  EXPECT_TRUE(Stage(attributes).empty());
  // One label and not two: the arc outside the view is skipped on this path as well.
  EXPECT_EQ(1u, sink.labels.size());
}

TEST_F(ArcTextAlongTest, LineTextSpreadsTheLabelAlongTheArc) {
  // The layer's line-text switch.
  layer.GetDispFields(kOrvKindArc, 0)->LDShape[4] = 1;
  Arc({P(20, 100), P(180, 100)});
  Arc({P(300, 100), P(400, 100)});  // outside the view
  std::vector<Out> got = Stage(linesAndAttributes);
  ASSERT_EQ(2u, got.size());
  // "R1" over 160 pixels: centres at 40 and 120 pixels from the start, bottom-centre aligned.
  EXPECT_EQ(60, got[0].x);
  // Two characters share 160 pixels, 80 each, so their centres are 40 and 120 from the start at
  // 20. The recorded x is the centre itself because of the alignment checked below.
  EXPECT_EQ(140, got[1].x);
  EXPECT_EQ(100, got[0].y);
  EXPECT_TRUE(sink.labels.empty());
  const std::vector<std::string> aligns = PlatDcRecordLines(dc, "SetTextAlign");
  EXPECT_NE(aligns.end(), std::find(aligns.begin(), aligns.end(), "SetTextAlign 14"));  // bottom-centre
  // "LineTextAlign" 3 centres each character on its point.
  table->SetParamInt(u"LineTextAlign", 3);
  got = Stage(linesAndAttributes);
  ASSERT_EQ(2u, got.size());
  // With the same centre point, the recorded position is now the character's upper left corner,
  // and so lies left of and above the point.
  EXPECT_LT(got[0].x, 60);
  EXPECT_LT(got[0].y, 100);
  // Without the lines switch of the stage the labels go to the label renderer.
  EXPECT_TRUE(Stage(attributes).empty());
  EXPECT_EQ(1u, sink.labels.size());
}

TEST_F(ArcTextAlongTest, LineTextOfAUnionIsDrawnOnceAlongItsFirstArc) {
  LayerDisp* d = layer.GetDispFields(kOrvKindArc, 0);
  d->LDShape[4] = 1;
  d->LDAttrib[6] = 1;
  paint.unionSwitch = 1;
  for (int i = 0; i < 3; ++i) Arc({P(20, 40.0 + 40 * i), P(180, 40.0 + 40 * i)});
  // Union 1 gets its room, its count and its valid mark, and then arcs 1 to 3 are named as its
  // members.
  ASSERT_EQ(1, layer.ReserveUnions(1, 1));
  layer.SetCount(21, 1);
  layer.GetAuxRecord(1, 1, 1)->Valid = 1;
  for (int m : {1, 2, 3}) services.unions[m] = 1;
  const std::vector<Out> got = Stage(linesAndAttributes);
  // Two characters stand for one text; a text for each arc would give six.
  ASSERT_EQ(2u, got.size());
  EXPECT_EQ(160, got[0].y);  // along arc 1 (map y 40)
  EXPECT_TRUE(sink.labels.empty());
}

TEST_F(ArcTextAlongTest, LineTextTakesTheColourFieldAndAHiddenFontSkipsTheArc) {
  LayerDisp* d = layer.GetDispFields(kOrvKindArc, 0);
  d->LDShape[4] = 1;
  table->AddFieldNamed(kOrvFieldInteger, u"colour", 0, 0);
  table->AddFieldNamed(kOrvFieldFontFace, u"font", 0, 0);
  services.labelMap.colorField = table->FindField(u"colour");
  services.labelMap.fontField = table->FindField(u"font");
  const int shown = Arc({P(20, 100), P(180, 100)});
  const int hidden = Arc({P(20, 60), P(180, 60)});
  table->SetCellInt(services.labelMap.colorField, shown, RGB(0, 128, 0));
  FontAttr fa;
  fa.font = font;
  fa.hidden = 1;
  // Only the second arc has a font cell. Its hidden mark must drop the text altogether, though the
  // font in it is a usable one.
  table->SetCellRaw(services.labelMap.fontField, hidden, &fa, 0);
  const std::vector<Out> got = Stage(linesAndAttributes);
  ASSERT_EQ(2u, got.size());
  // Device y 100 is the first arc; the hidden one would have stood at 140.
  EXPECT_EQ(100, got[0].y);
  std::vector<long long> colours;
  // The fifth value of a TextOutW record is the text colour in force at the call, one entry for
  // each character drawn.
  for (const PlatDcRecord& r : PlatDcRecords(dc))
    if (r.name == "TextOutW") colours.push_back(r.args[4]);
  EXPECT_EQ((std::vector<long long>{RGB(0, 128, 0), RGB(0, 128, 0)}), colours);
  EXPECT_EQ(0u, GetTextColor(dc));  // put back
}

}  // namespace
