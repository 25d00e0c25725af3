// Feature label text: sizes, size rules, rotation, the font cache, colour
// filter, alignment and the fields that style a label, as the label
// renderer receives them.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "attrdb/orv_note_def.h"
#include "foundation/qy_tidy_round.h"
#include "paint_fixture.h"
#include "platform/plat_logfont.h"
#include "render/paint/paint_label_bundle.h"

// Drives the label drawing of the paint object and checks what arrives at a recording sink instead
// of looking at pixels. A test prepares either a LabelBundle for DrawLabelText or a table record
// with a field map for DrawFeatureLabel, then reads sink.labels, where a drawn label adds one
// entry in drawing order and a dropped one adds none. The answers 0 and 1 tell dropped from drawn.
// Settings on paint and entries in the sink carry over from step to step within a test, so the
// order of the steps and the indices into sink.labels belong together.
class PaintLabelsTest : public PaintFixture {
 protected:
  // The starting label of most bundle tests: a negative lfHeight asks for a character height of 16
  // pixels, and map (50, 50) is device (50, 150) in the fixture's view, where y runs downwards.
  // The expected heights and anchors below are worked out from these values.
  OrvPaint::LabelBundle Bundle(const char16_t* text = u"abc") {
    OrvPaint::LabelBundle b;
    b.text = text;
    b.font.lfHeight = -16;
    b.anchor = P(50, 50);
    return b;
  }
};

TEST_F(PaintLabelsTest, HeightFollowsDpiAndTheLayerToViewScale) {
  OrvPaint::LabelBundle b = Bundle();
  // Twice the usual 96 dpi doubles the height, -16 x 192 / 96 = -32, while the anchor stays where
  // the map point puts it.
  paint.dpi = 192;
  ASSERT_EQ(1, paint.DrawLabelText(b));
  ASSERT_EQ(1u, sink.labels.size());
  EXPECT_EQ(-32, sink.labels[0].font->lfHeight);
  EXPECT_EQ(50, sink.labels[0].anchor.x);
  EXPECT_EQ(150, sink.labels[0].anchor.y);
  // The dpi goes back to 96 first, so that the second -32 can come from the scales alone: 2000 /
  // 1000 = 2.
  paint.dpi = 96;
  paint.layerScaleDenominator = 2000;  // layer drawn at half the view's scale
  ASSERT_EQ(1, paint.DrawLabelText(b));
  EXPECT_EQ(-32, sink.labels[1].font->lfHeight);
  // A label of fixed size leaves the layer-to-view factor out, so the height is -16 again although
  // the layer scale still stands at 2000.
  b.fixedSize = 1;
  ASSERT_EQ(1, paint.DrawLabelText(b));
  EXPECT_EQ(-16, sink.labels[2].font->lfHeight);
}

TEST_F(PaintLabelsTest, TheBoxFactorHoldsUnlessTheBoxIsOfFixedSizeAndTheHeightKeepsItsSign) {
  paint.layerScaleDenominator = 2000;  // the view at 1:1000
  // The box is a raw block whose first byte equals its length, 104. The other bytes are zero, so
  // the switch at byte 76 starts off.
  uint8_t box[104] = {104};
  OrvPaint::LabelBundle b = Bundle();
  b.textBox = box;
  ASSERT_EQ(1, paint.DrawLabelText(b));
  EXPECT_EQ(2.0, sink.labels.at(0).scale);
  EXPECT_EQ(2.0, sink.labels.at(0).lineScale);
  EXPECT_LT(sink.labels.at(0).exactHeight, 0) << "the signed height of the font";
  box[76] = 1;  // the box's own fixed-size switch
  ASSERT_EQ(1, paint.DrawLabelText(b));
  // The box's switch resets the scale to 1 but not lineScale, which keeps the 2000 / 1000 = 2 of
  // the layer. The two values must therefore stay separate.
  EXPECT_EQ(1.0, sink.labels.at(1).scale);
  EXPECT_EQ(2.0, sink.labels.at(1).lineScale);
}

TEST_F(PaintLabelsTest, TextSizeAttributesInMillimetres) {
  OrvPaint::LabelBundle b = Bundle();
  TextSizeAttr size;
  size.height = 5.08;  // 0.2 inch: 19.2 pixels
  size.width = 2.54;
  size.pitch = 1.27;
  size.flags = 1;
  b.textSize = &size;
  ASSERT_EQ(1, paint.DrawLabelText(b));
  const RecordedLabel& l = sink.labels.at(0);
  EXPECT_EQ(-19, l.font->lfHeight);  // truncated with "lfHeightFloor"
  EXPECT_EQ(3, l.font->lfWidth);     // 4.8 x 0.8 in gap mode, truncated
  EXPECT_EQ(1, l.fixedPitch);
  EXPECT_EQ(1, l.perChar);
  // The pitch handed over is the gap plus the character width, 1.27 + 2.54 = 3.81 mm or 14.4
  // pixels, not the 4.8 pixels of size.pitch alone.
  EXPECT_NEAR((1.27 + 2.54) / 25.4 * 96, l.pitch, 1e-9);
}

TEST_F(PaintLabelsTest, SizeRulesDropOrClampSmallTexts) {
  OrvPaint::LabelBundle b = Bundle();
  b.font.lfHeight = -2;
  EXPECT_EQ(0, paint.DrawLabelText(b));  // 2 pixels or less
  // With the fix switch on, a text under the minimum is enlarged instead of dropped. Here the
  // factor is 8 / 4 = 2, which also takes the width from 2 to 4.
  paint.minTextPx = 8;
  paint.minTextFix = 1;
  b.font.lfHeight = -4;
  b.font.lfWidth = 2;
  ASSERT_EQ(1, paint.DrawLabelText(b));
  EXPECT_EQ(-8, sink.labels.at(0).font->lfHeight);
  EXPECT_EQ(4, sink.labels.at(0).font->lfWidth);  // scaled by the same factor
  // The same 4 pixel label is now dropped, as the switch alone decides between enlarging and
  // dropping.
  paint.minTextFix = 0;
  EXPECT_EQ(0, paint.DrawLabelText(b));  // below the minimum
  // The upper limit works the same way: 30 pixels exceed 20, so the label is dropped while
  // maxTextFix is off and reduced to 20 once it is on.
  paint.maxTextPx = 20;
  b.font.lfHeight = -30;
  EXPECT_EQ(0, paint.DrawLabelText(b));
  paint.maxTextFix = 1;
  ASSERT_EQ(1, paint.DrawLabelText(b));
  EXPECT_EQ(-20, sink.labels.back().font->lfHeight);
}

// The kept label font is made again whenever any byte of the next label's
// logical font differs, the last ones of the face name too, and kept while
// every byte is the same.
TEST_F(PaintLabelsTest, AnyByteOfTheLogicalFontMakesTheLabelFontAgain) {
  // One row of the table below. The lambdas capture nothing, so they convert to the plain function
  // pointer, and the text names the row in a failure message.
  struct Change {
    const char* what;
    void (*apply)(plat::LOGFONTW&);
  };
  // Each row alters one member. The last two write behind the terminating null of the short face
  // name, where a comparison of the names as strings would see no difference but a comparison of
  // all bytes does.
  const Change changes[] = {
      {"weight", [](plat::LOGFONTW& f) { f.lfWeight = 700; }},
      {"italic", [](plat::LOGFONTW& f) { f.lfItalic = 1; }},
      {"underline", [](plat::LOGFONTW& f) { f.lfUnderline = 1; }},
      {"strike-out", [](plat::LOGFONTW& f) { f.lfStrikeOut = 1; }},
      {"output precision", [](plat::LOGFONTW& f) { f.lfOutPrecision = 3; }},
      {"clip precision", [](plat::LOGFONTW& f) { f.lfClipPrecision = 2; }},
      {"first face character", [](plat::LOGFONTW& f) { f.lfFaceName[0] = u'M'; }},
      {"face character in the last word", [](plat::LOGFONTW& f) { f.lfFaceName[plat::kLfFaceSize - 2] = u'x'; }},
      {"last face character", [](plat::LOGFONTW& f) { f.lfFaceName[plat::kLfFaceSize - 1] = u'y'; }},
  };
  OrvPaint::LabelBundle b = Bundle();
  const char16_t face[] = u"IPAGothic";
  // The size of the array includes the terminating null, so the copied name is complete.
  std::memcpy(b.font.lfFaceName, face, sizeof face);
  ASSERT_EQ(1, paint.DrawLabelText(b));
  for (const Change& c : changes) {
    // A fresh copy for each row keeps the changes from adding up, so a failure points to one
    // member.
    OrvPaint::LabelBundle changed = b;
    c.apply(changed.font);
    ASSERT_EQ(1, paint.DrawLabelText(changed)) << c.what;
    // Taken by value, because the next drawings append to the sink and back() then means another
    // label.
    const plat::LOGFONTW drawn = sink.labels.back().font;
    // labelFontKey is the logical font that the kept font was made from. Comparing it with the
    // drawn one shows the remake, which the handle could not prove, since a new font may get the
    // value of a freed handle.
    EXPECT_EQ(0, std::memcmp(&drawn, &paint.labelFontKey, sizeof drawn)) << c.what << ": made again";
    const HFONT kept = paint.labelFont;
    ASSERT_EQ(1, paint.DrawLabelText(changed)) << c.what;
    EXPECT_EQ(kept, paint.labelFont) << c.what << ": the same font kept";
    // Drawing the first font again tests the change in the other direction and leaves its key in
    // place for the next row.
    ASSERT_EQ(1, paint.DrawLabelText(b)) << c.what;
    const plat::LOGFONTW back = sink.labels.back().font;
    EXPECT_EQ(0, std::memcmp(&back, &paint.labelFontKey, sizeof back)) << c.what << ": made again for the first";
    // Makes sure that the change really reached the renderer. If it were lost on the way, the
    // comparisons with the key would still succeed.
    EXPECT_NE(0, std::memcmp(&back, &drawn, sizeof back)) << c.what;
  }
}

// Long and short texts, one label after another, each reach the label
// renderer whole and as they are.
TEST_F(PaintLabelsTest, EveryLabelHandsOverItsOwnText) {
  // Short texts follow long ones on purpose: anything left over from a longer text would show at
  // the end of the shorter one after it.
  const std::u16string texts[] = {
      u"",
      u"a",
      u"道1234",
      u"道123456",                                      // as long as the arguments hold in place
      u"道1234567",                                     // one longer
      u"Nordbahnhofstra\u00dfe between the two bridges",  // much longer
      u"b",
      u"Nordbahnhofstrasse",
      u"Nordbahnhofstra\u00dfe between the two bridges and on",
      u"x",
  };
  // The second round starts from the state the first one left, so the empty text now follows "x"
  // instead of being the first label.
  for (int round = 0; round < 2; ++round)
    for (const std::u16string& text : texts) {
      OrvPaint::LabelBundle b = Bundle();
      b.text = text;
      ASSERT_EQ(1, paint.DrawLabelText(b));
      EXPECT_EQ(text, sink.labels.back().text);
    }
  // Ten texts in two rounds give 20 labels, so the empty text is also handed over and counted.
  EXPECT_EQ(2 * std::size(texts), sink.labels.size());
}

TEST_F(PaintLabelsTest, RotationColourFilterAlignmentAndTheFontCache) {
  OrvPaint::LabelBundle b = Bundle();
  b.angle = 10;
  paint.rotText = 1;
  // The view's rotation is added to the label's angle: 10 + 20.04 = 30.04 degrees, which is 300 in
  // the tenths of a degree that lfEscapement holds.
  paint.rotationDeg = 20.04;
  ASSERT_EQ(1, paint.DrawLabelText(b));
  EXPECT_EQ(300, sink.labels[0].font->lfEscapement);
  HFONT cached = paint.labelFont;
  ASSERT_NE(nullptr, cached);
  // Leaves the view's rotation out, so the label's own 10 degrees remain as 100.
  b.noRotation = 1;
  paint.DrawLabelText(b);
  EXPECT_EQ(100, sink.labels[1].font->lfEscapement);
  EXPECT_EQ(100, paint.labelFontKey->lfEscapement);  // another LOGFONT: made again
  cached = paint.labelFont;
  paint.DrawLabelText(b);
  EXPECT_EQ(cached, paint.labelFont);  // the same: kept
  // Alignment 15 means a hidden label; the 6 set next is an ordinary position again, so the
  // following 0 must come from the colour filter.
  b.alignment = 15;
  EXPECT_EQ(0, paint.DrawLabelText(b));
  b.alignment = 6;
  b.color = RGB(1, 2, 3);
  // The filter is looked up by the label's own colour. A 2 in the top byte drops the label,
  // whereas a plain colour replaces the label's colour.
  paint.colorFilterColor[RGB(1, 2, 3)] = 2u << 24;
  EXPECT_EQ(0, paint.DrawLabelText(b));
  paint.colorFilterColor[RGB(1, 2, 3)] = RGB(9, 9, 9);
  ASSERT_EQ(1, paint.DrawLabelText(b));
  EXPECT_EQ(RGB(9, 9, 9), sink.labels.back().color);
  EXPECT_EQ(6, sink.labels.back().align);
  // A symbol text is never drawn as text but counts as drawn.
  const size_t before = sink.labels.size();
  // "@@x" has the symbol prefix but no second pair, so there is no symbol to draw either. An
  // answer of 1 is thus no proof that something was drawn.
  EXPECT_EQ(1, paint.DrawLabelText(Bundle(u"@@x")));
  EXPECT_EQ(before, sink.labels.size());
}

TEST_F(PaintLabelsTest, PixelAndFineOffsetsFollowTheAlignment) {
  OrvPaint::LabelBundle b = Bundle();
  const int offset[2] = {4, 6};
  // The bundle holds a pointer, so the array must live as long as the bundle is drawn with it.
  // Alignment 0 gives (50 + 4, 150 + 6) = (54, 156) and alignment 10 gives (50 - 4, 150 - 6) =
  // (46, 144).
  b.pixelOffset = offset;
  b.alignment = 0;  // top-left: right and down
  paint.DrawLabelText(b);
  b.alignment = 10;  // bottom-right: left and up
  paint.DrawLabelText(b);
  b.alignment = 5;  // centred: unmoved
  paint.DrawLabelText(b);
  const double fine[4] = {3, 2, 0, 0};
  // The alignment is still 5, which ignored the pixel offset, yet the fine offset moves the label:
  // 50 + 3 = 53 and 150 - 2 = 148.
  b.pixelOffset = nullptr;
  b.fineOffsets = fine;
  paint.DrawLabelText(b);
  ASSERT_EQ(4u, sink.labels.size());
  EXPECT_EQ(54, sink.labels[0].anchor.x);
  EXPECT_EQ(156, sink.labels[0].anchor.y);
  EXPECT_EQ(46, sink.labels[1].anchor.x);
  EXPECT_EQ(144, sink.labels[1].anchor.y);
  EXPECT_EQ(50, sink.labels[2].anchor.x);
  EXPECT_EQ(53, sink.labels[3].anchor.x);
  EXPECT_EQ(148, sink.labels[3].anchor.y);  // fine dy is up
}

TEST_F(PaintLabelsTest, FeatureLabelsTakeFieldsClassEntriesAndTableOptions) {
  OrvDb table;
  table.AddFieldNamed(kOrvFieldInteger, u"class", 0, 0);
  table.AddFieldNamed(kOrvFieldTextAlign, u"align", 0, 0);
  table.AddFieldNamed(kOrvFieldColor, u"colour", 0, 0);
  table.SetRecordCount(4);
  // The arguments are field, record and value. Record 1 gets class 7, record 2 class 8 and a green
  // colour, record 3 alignment 15.
  table.SetCellInt(0, 1, 7);
  table.SetCellInt(0, 2, 8);
  table.SetCellInt(1, 3, 15);
  table.SetCellInt(2, 2, RGB(0, 128, 0));
  LayerElmDispEntry entry;
  entry.classField = 0;
  ClassLabelEntry shown;
  shown.low = 7, shown.high = 7, shown.color = RGB(200, 0, 0);
  ClassLabelEntry hidden;
  hidden.low = 9, hidden.high = 9, hidden.shown = 0;
  ClassLabelEntry plain;
  plain.low = 0, plain.high = 8;
  // Class 7 lies in the ranges of both the first and the last entry. Record 1 gets the red of the
  // first, so the order of this list matters where ranges overlap.
  entry.classes = {shown, hidden, plain};
  paint.layerDisp = &entry;
  LabelFieldMap map;
  map.alignField = 1;
  map.colorField = 2;
  plat::LOGFONTW font{};
  font.lfHeight = -16;
  table.SetParamInt(u"@TextEdge", 1);
  auto draw = [&](int record, const LabelFieldMap& m) {
    return paint.DrawFeatureLabel(record, P(50, 50), 0, 0, 0, nullptr, nullptr, &table, nullptr, m, 0, nullptr,
                                  font, 0, 0, 0, nullptr, 0, 1, 0, nullptr, nullptr);
  };
  // A field number of -1 unbinds the colour field, which lets the class entry's colour through.
  // With the field bound, record 2 takes its colour from the cell.
  LabelFieldMap noColour = map;
  noColour.colorField = -1;
  ASSERT_EQ(1, draw(1, noColour));
  EXPECT_EQ(RGB(200, 0, 0), sink.labels.back().color);  // the class entry's colour
  EXPECT_EQ(0x90000000u, sink.labels.back().effects);   // halo with an automatic colour
  ASSERT_EQ(1, draw(2, map));
  EXPECT_EQ(RGB(0, 128, 0), sink.labels.back().color);  // the colour field
  // Class 7 is a shown class, so alignment 15 alone accounts for the 0. The next step swaps the
  // two: an ordinary alignment and the hidden class 9.
  table.SetCellInt(0, 3, 7);
  EXPECT_EQ(0, draw(3, map));  // alignment 15 hides the label
  table.SetCellInt(0, 3, 9);
  table.SetCellInt(1, 3, 0);
  EXPECT_EQ(0, draw(3, map));  // class not shown
  EXPECT_EQ(2u, sink.labels.size());
}

TEST_F(PaintLabelsTest, LabelSizeVisibilityAndScaleFlags) {
  LabelFieldMap map;
  plat::LOGFONTW font{};
  font.lfHeight = -2;
  EXPECT_EQ(0, paint.IsLabelSizeVisible(map, 0, font));
  font.lfHeight = -12;
  EXPECT_EQ(1, paint.IsLabelSizeVisible(map, 0, font));
  paint.maxTextPx = 10;
  EXPECT_EQ(0, paint.IsLabelSizeVisible(map, 0, font));
  // With a size field bound, the size may differ by record, so the base font's 12 pixels no longer
  // rule the label out, although the maximum is still 10.
  map.sizeField = 3;
  EXPECT_EQ(1, paint.IsLabelSizeVisible(map, 0, font));
  OrvDb table;
  table.AddFieldNamed(kOrvFieldInteger, u"n", 0, 0);
  table.SetRecordCount(2);
  LabelFieldMap none;
  // The two calls differ in their fourth argument alone, which turns the flag value 4 on or off
  // for a table without parameters.
  EXPECT_EQ(4, paint.GetLabelScaleFlags(&table, none, 1, 1, 0));
  EXPECT_EQ(0, paint.GetLabelScaleFlags(&table, none, 1, 0, 0));
}

TEST_F(PaintLabelsTest, NoteAttributeAndNoteDefinitionLabels) {
  OrvDb table;
  table.AddFieldNamed(kOrvFieldString, u"name", 0, 20);
  table.AddFieldNamed(kOrvFieldTextAttrib, u"note", 0, 0);
  table.AddFieldNamed(kOrvFieldTextAttribB, u"def", 0, 0);
  table.SetRecordCount(3);
  // The doubled backslash puts a backslash and an n into the cell as two characters; the line feed
  // arises when the note is drawn.
  table.SetCellParsed(0, 1, u"a\\nb", 0);
  // A note attribute: its text from field 0, colour, angle and alignment of its own.
  uint8_t note[316] = {};
  // The raw value starts with its length, 316, and has its parts at fixed byte offsets: text field
  // number at 8, font at 16, colour at 124, angle at 284, alignment at 292. A change of this
  // layout must be followed here and in NoteValue.
  const int32_t size = 316, textField = 0, align = 9;
  const uint32_t colour = RGB(10, 20, 30);
  const double angle = 45;
  std::memcpy(note, &size, 4);
  std::memcpy(note + 8, &textField, 4);
  FontAttr fa;
  fa.font->lfHeight = -20;
  fa.edgeWidth = 20;  // 1 mm
  std::memcpy(note + 16, &fa, sizeof fa);
  std::memcpy(note + 124, &colour, 4);
  std::memcpy(note + 284, &angle, 8);
  std::memcpy(note + 292, &align, 4);
  ASSERT_EQ(1, table.SetCellRaw(1, 1, note, 0));
  // A note definition with a fixed colour and rotation.
  OrvDbField* def = table.GetField(2);
  def->noteDef = std::make_unique<OrvNoteDef>();
  // An index entry is a field number to read from, kOrvNoteUnbound, or kOrvNoteOwnValue for the
  // value kept in the definition itself. All are unbound first, so just the text, colour and
  // rotation set below take part.
  for (int& i : def->noteDef->Index) i = kOrvNoteUnbound;
  def->noteDef->Index[kOrvNoteText] = 0;
  def->noteDef->Index[kOrvNoteColor] = kOrvNoteOwnValue;
  def->noteDef->NoteTextColor = RGB(0, 0, 200);
  def->noteDef->Index[kOrvNoteRotation] = kOrvNoteOwnValue;
  def->noteDef->NoteRot = 30;
  LabelFieldMap map;
  map.noteFields = {1};
  map.noteDefFields = {2};
  plat::LOGFONTW font{};
  font.lfHeight = -16;
  const int r = paint.DrawFeatureLabel(1, P(50, 50), 0, 0, 0, nullptr, nullptr, &table, nullptr, map, 0, nullptr,
                                       font, 0, 0, 0, nullptr, 0, 1, 0, nullptr, nullptr);
  EXPECT_EQ(1, r);
  // The order is fixed: the base label, then the note attribute, then the note definition. The
  // indices 1 and 2 below rely on it.
  ASSERT_EQ(3u, sink.labels.size());
  EXPECT_EQ(u"a\nb", sink.labels[1].text);  // backslash-n becomes a line feed
  EXPECT_EQ(RGB(10, 20, 30), sink.labels[1].color);
  EXPECT_EQ(450, sink.labels[1].font->lfEscapement);
  EXPECT_EQ(9, sink.labels[1].align);
  EXPECT_EQ(-20, sink.labels[1].font->lfHeight);
  EXPECT_EQ(3, sink.labels[1].haloWidth);  // trunc(20 x 0.05 x 96 / 25.4)
  EXPECT_EQ(RGB(0, 0, 200), sink.labels[2].color);
  EXPECT_EQ(300, sink.labels[2].font->lfEscapement);
  // Notes off: the base label alone.
  sink.labels.clear();
  // The sixth argument after the font switches the notes; with 0 there, the same record and map
  // give one label instead of three.
  paint.DrawFeatureLabel(1, P(50, 50), 0, 0, 0, nullptr, nullptr, &table, nullptr, map, 0, nullptr, font, 0, 0, 0,
                         nullptr, 0, 0, 0, nullptr, nullptr);
  EXPECT_EQ(1u, sink.labels.size());
}

namespace {

// A note attribute whose text is in field textField, at the given angle.
std::vector<uint8_t> NoteValue(int32_t textField, double angle) {
  // Same layout as in the test above. What is not written stays zero, the colour and the alignment
  // included.
  std::vector<uint8_t> note(316, 0);
  const int32_t size = 316;
  std::memcpy(note.data(), &size, 4);
  std::memcpy(note.data() + 8, &textField, 4);
  FontAttr fa;
  fa.font->lfHeight = -20;
  std::memcpy(note.data() + 16, &fa, sizeof fa);
  std::memcpy(note.data() + 284, &angle, 8);
  return note;
}

// Expects a buffer of 256 units and a text of at most 255, so that the zero fill leaves a
// terminating null behind it.
void SetName(char16_t* to, const std::u16string& text) {
  std::fill(to, to + 256, u'\0');
  std::copy(text.begin(), text.end(), to);
}

}  // namespace

TEST_F(PaintLabelsTest, ANoteOfSeveralLinkedValuesJoinsThemWithTheSeparator) {
  OrvDb linked;
  linked.SetTitle(u"PaintNoteLinked");
  linked.AddFieldNamed(1, u"code", 0, 16);
  linked.AddFieldNamed(0, u"label", 0, 16);
  linked.AppendRecords(2, -99);
  // Both records carry the key 1, so the single record of the other table, whose cell is also 1,
  // links to "A" and "B" together.
  for (int r : {1, 2}) {
    linked.SetCellInt(0, r, 1);
    linked.SetCellParsed(1, r, r == 1 ? u"A" : u"B", 0);
  }
  OrvDb table;
  auto* many = new OrvDbField(1);
  SetName(many->Name, u"many");
  many->DbLinkStatus = 1;
  many->DbLinkMode = 2;  // every linked record
  SetName(many->DbName, u"PaintNoteLinked");
  SetName(many->KeyField, u"code");
  SetName(many->MapField, u"label");
  table.AttachField(many);
  // Attaching the field finds the table titled "PaintNoteLinked" and raises the status from 1 to
  // 2. The linked table must therefore exist with its title and fields before this point.
  ASSERT_EQ(2, table.GetField(0)->DbLinkStatus);
  table.AddFieldNamed(kOrvFieldTextAttrib, u"note", 0, 0);
  table.AppendRecords(1, -99);
  table.SetCellInt(0, 1, 1);
  const std::vector<uint8_t> note = NoteValue(0, 0);
  ASSERT_EQ(1, table.SetCellRaw(1, 1, note.data(), 0));
  LabelFieldMap map;
  map.noteFields = {1};
  plat::LOGFONTW font{};
  font.lfHeight = -16;
  // The separator is read as one comma-separated field: "/" joins with a
  // slash, ", " leaves an empty field, which becomes a blank.
  const struct {
    const char16_t* separator;
    const char16_t* text;
  } rows[] = {{u"/", u"A/B"}, {u" - ", u"A- B"}, {u", ", u"A B"}};  // blanks before the field are skipped
  for (const auto& row : rows) {
    sink.labels.clear();
    paint.DrawFeatureLabel(1, P(50, 50), 0, 0, 0, nullptr, nullptr, &table, nullptr, map, 0, row.separator, font, 0,
                           0, 0, nullptr, 0, 1, 0, nullptr, nullptr);
    ASSERT_FALSE(sink.labels.empty());
    // The note comes after the base label, so back() is the joined text.
    EXPECT_EQ(std::u16string(row.text), sink.labels.back().text);
  }
}

TEST_F(PaintLabelsTest, ArcNotesAtTheThreeSpecialAnglesFollowTheArc) {
  // An arc from (10, 10) north-east to (110, 110): its label direction is 45 degrees.
  const int arc = AddArc({P(10, 10), P(110, 110)});
  OrvDb* table = new OrvDb;
  table->AddFieldNamed(kOrvFieldString, u"name", 0, 20);
  table->AddFieldNamed(kOrvFieldTextAttrib, u"note", 0, 0);
  layer.SetKindDb(kOrvKindArc, table, 1);
  // The arc's number is used as the record number, so the count has to be one more than it.
  table->SetRecordCount(arc + 1);
  table->SetCellParsed(0, arc, u"x", 0);
  LabelFieldMap map;
  map.noteFields = {1};
  plat::LOGFONTW font{};
  font.lfHeight = -16;
  paint.currentLayer = &layer;
  for (int mode = 0; mode < 3; ++mode) {
    SCOPED_TRACE(mode);
    // The expected direction is asked of the layer in the same mode, so the loop checks that the
    // note passes the right mode on. The 45 degrees checked after the loop tie mode 0 to a known
    // value.
    double direction = 0;
    ASSERT_TRUE(layer.GetArcLabelDirection(arc, &direction, mode));
    // The special angles are -9997, -9998 and -9999 for the modes 0, 1 and 2.
    const std::vector<uint8_t> note = NoteValue(0, -9997 - mode);
    ASSERT_EQ(1, table->SetCellRaw(1, arc, note.data(), 0));
    sink.labels.clear();
    paint.DrawFeatureLabel(arc, P(50, 50), 0, 0, 0, nullptr, nullptr, table, nullptr, map, 0, nullptr, font, 0, 0, 0,
                           nullptr, 0, 1, 0, nullptr, nullptr);
    ASSERT_FALSE(sink.labels.empty());
    EXPECT_EQ(QyRoundToLong(direction * 180 / M_PI * 10), sink.labels.back().font->lfEscapement);
  }
  double direction = 0;
  layer.GetArcLabelDirection(arc, &direction, 0);
  EXPECT_NEAR(45, direction * 180 / M_PI, 1e-9);
  // The same angle on a table of another kind is an angle.
  OrvDb other;
  other.AddFieldNamed(kOrvFieldString, u"name", 0, 20);
  other.AddFieldNamed(kOrvFieldTextAttrib, u"note", 0, 0);
  other.SetRecordCount(2);
  other.SetCellParsed(0, 1, u"x", 0);
  const std::vector<uint8_t> note = NoteValue(0, -9998);
  ASSERT_EQ(1, other.SetCellRaw(1, 1, note.data(), 0));
  sink.labels.clear();
  paint.DrawFeatureLabel(1, P(50, 50), 0, 0, 0, nullptr, nullptr, &other, nullptr, map, 0, nullptr, font, 0, 0, 0,
                         nullptr, 0, 1, 0, nullptr, nullptr);
  ASSERT_FALSE(sink.labels.empty());
  // Without an arc table behind it, -9998 is taken literally and becomes -99980 tenths of a
  // degree, even though currentLayer still holds the arc.
  EXPECT_EQ(QyRoundToLong(-9998.0 * 10), sink.labels.back().font->lfEscapement);
}
