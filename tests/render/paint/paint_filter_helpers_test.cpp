// The colour filter lookups and the feature symbology helpers.
#include <gtest/gtest.h>

#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "paint_fixture.h"
#include "platform/plat_logfont.h"

using PaintHelpersTest = PaintFixture;

// Checks the renderer's small lookups one at a time: the user-filled filter tables, text effect
// comparison, class codes, point patterns, pens, class colours and label choice. The tests that
// fill filter tables write them directly on a bare OrvPaint, while the PaintHelpersTest cases use
// the fixture's painter and its surface. For colours, widths, line styles and bytes, a return of 1
// means hidden and the value is edited in place. The text size and font lookups differ: there 1
// means a match, and the answer goes to a separate output.
TEST(PaintColorFilterTest, ColoursAreReplacedOrHiddenByMode) {
  OrvPaint paint;
  uint32_t c = 0x123456;
  EXPECT_EQ(0, paint.FilterColor(c));  // empty table: unchanged
  EXPECT_EQ(0x123456u, c);
  // The top byte of an entry is its action and the low 24 bits the new colour. Actions 1 and 3
  // both replace here; action 2 hides and leaves the caller's colour as it was.
  paint.colorFilterColor[0x0000FF] = (1u << 24) | 0x00FF00;
  paint.colorFilterColor[0x00FF00] = (3u << 24) | 0xFF0000;
  paint.colorFilterColor[0xFF0000] = (2u << 24);
  struct Case {
    uint32_t in;
    int mode;
    int hidden;
    // Replacement is a single step: 0x0000FF becomes 0x00FF00 and stops there, although 0x00FF00
    // is itself a key that leads to 0xFF0000. Mode 1 changes only the colours without an entry:
    // 0x111111 passes in mode 0 and is hidden in mode 1.
    uint32_t out;
  } cases[] = {{0x0000FF, 0, 0, 0x00FF00}, {0x00FF00, 0, 0, 0xFF0000}, {0xFF0000, 0, 1, 0xFF0000},
               {0x111111, 0, 0, 0x111111}, {0x111111, 1, 1, 0x111111}, {0x0000FF, 1, 0, 0x00FF00}};
  for (const Case& k : cases) {
    paint.colorFilterMode = k.mode;
    uint32_t v = k.in;
    EXPECT_EQ(k.hidden, paint.FilterColor(v)) << std::hex << k.in;
    EXPECT_EQ(k.out, v) << std::hex << k.in;
  }
}

TEST(PaintColorFilterTest, WidthsStylesAndBytes) {
  OrvPaint paint;
  paint.colorFilterPenWidth[0.5f] = 1.25f;
  // A negative entry hides the pen rather than giving it a width; -1 does the same in the byte
  // table below.
  paint.colorFilterPenWidth[0.7f] = -1;
  paint.colorFilterLineStyle[1] = 0x13;
  paint.colorFilterByte[2] = 7;
  paint.colorFilterByte[3] = -1;
  float w = 0.5f;
  EXPECT_EQ(0, paint.FilterPenWidth(w));
  EXPECT_FLOAT_EQ(1.25f, w);
  w = 0.7f;
  EXPECT_EQ(1, paint.FilterPenWidth(w));
  // Only the low digit takes part: 0x2001 is looked up as 1, and the entry 0x13 supplies just its
  // 3. The 0x2000 part of the style survives, giving 0x2003.
  uint32_t style = 0x2001;
  EXPECT_EQ(0, paint.FilterLineStyle(style));
  EXPECT_EQ(0x2003u, style);
  uint8_t b = 2;
  EXPECT_EQ(0, paint.FilterByteValue(b));
  EXPECT_EQ(7, b);
  b = 3;
  EXPECT_EQ(1, paint.FilterByteValue(b));
  b = 9;
  EXPECT_EQ(0, paint.FilterByteValue(b));
  EXPECT_EQ(9, b);
}

TEST(PaintColorFilterTest, TextSizeMatchesOnEveryMeasureAndFontIgnoresHeight) {
  OrvPaint paint;
  TextSizeAttr from;
  from.height = 2.5, from.width = 2, from.pitch = 0;
  TextSizeAttr to = from;
  to.height = 4;
  paint.colorFilterSizeFrom.push_back(from);
  paint.colorFilterSizeTo.push_back(to);
  // The index key is the height in thousandths, 2.5 * 1000 = 2500, and the value is the position
  // in the parallel From and To lists. All three must be filled together for an entry to be found.
  paint.colorFilterSizeIndex.emplace(2500, 0);
  TextSizeAttr label = from, out;
  EXPECT_EQ(1, paint.FilterTextSizeAttr(&label, &out));
  EXPECT_DOUBLE_EQ(4, out.height);
  label.pitch = 0.1;
  // The height still finds the entry, but the pitch differs, so there is no match and the output
  // becomes a copy of the label, pitch 0.1 included.
  EXPECT_EQ(0, paint.FilterTextSizeAttr(&label, &out));
  EXPECT_DOUBLE_EQ(2.5, out.height);
  EXPECT_DOUBLE_EQ(0.1, out.pitch);
  label = from;
  label.flags = 1;
  EXPECT_EQ(0, paint.FilterTextSizeAttr(&label, &out));

  FontAttr fromFont;
  std::u16string face = u"MS Gothic";
  std::copy(face.begin(), face.end(), fromFont.font->lfFaceName);
  fromFont.font->lfHeight = 12;
  fromFont.font->lfWeight = 700;
  FontAttr toFont = fromFont;
  toFont.font->lfWeight = 400;
  paint.colorFilterFontFrom.push_back(fromFont);
  paint.colorFilterFontTo.push_back(toFont);
  // Fonts are indexed by face name, so entries for one face are told apart by the remaining
  // attributes, height excepted.
  paint.colorFilterFontIndex.emplace(face, 0);
  FontAttr mine = fromFont, result;
  mine.font->lfHeight = 30;  // another height matches
  EXPECT_EQ(1, paint.FilterFontAttr(&mine, &result));
  EXPECT_EQ(400, result.font->lfWeight);
  mine.font->lfItalic = 1;
  // Reset first because the previous match left weight 400 here. Unlike the size lookup, a font
  // miss does not copy its input, so the weight stays 0 instead of becoming 700.
  result = FontAttr();
  EXPECT_EQ(0, paint.FilterFontAttr(&mine, &result));
  EXPECT_EQ(0, result.font->lfWeight);  // left untouched
}

TEST(PaintColorFilterTest, TextEffectsCompareShadowEdgeAndEdgeColour) {
  EXPECT_EQ(1, SameTextEffect(0x00123456, 0x00654321));  // edge off: colours not compared
  EXPECT_EQ(0, SameTextEffect(0x01000000, 0x02000000));  // shadow differs
  // Bit 0x80000000 turns the edge on and 0x10000000 makes its colour automatic, which takes the
  // low colour bits out of the comparison. An automatic edge still differs from one with its own
  // colour, even when those bits are equal, as the last case shows.
  EXPECT_EQ(0, SameTextEffect(0x80000001, 0x80000002));  // edge on, own colours differ
  EXPECT_EQ(1, SameTextEffect(0x90000001, 0x90000002));  // automatic colour
  EXPECT_EQ(0, SameTextEffect(0x90000001, 0x80000001));
}

TEST_F(PaintHelpersTest, ClassCodesFromNumericTextAndRealFields) {
  OrvDb table;
  table.AddFieldNamed(kOrvFieldNumeric, u"n", 0, 10);
  table.AddFieldNamed(kOrvFieldString, u"t", 0, 10);
  table.AddFieldNamed(kOrvFieldReal, u"r", 0, 0);
  const int numericText = 0, text = 1, real = 2;
  table.SetRecordCount(3);
  table.SetCellParsed(numericText, 1, u"12.6", 0);
  table.SetCellParsed(text, 1, u"12.6", 0);
  table.SetCellDouble(real, 1, -2.5);
  int code = 0;
  // The same 12.6 gives 13 from the numeric field, which rounds, but 12 from the string field,
  // which drops the fraction. The real field rounds halves away from zero, so -2.5 gives -3.
  ASSERT_EQ(1, paint.GetFeatureClassCode(&table, numericText, 1, &code));
  EXPECT_EQ(13, code);
  ASSERT_EQ(1, paint.GetFeatureClassCode(&table, text, 1, &code));
  EXPECT_EQ(12, code);
  ASSERT_EQ(1, paint.GetFeatureClassCode(&table, real, 1, &code));
  EXPECT_EQ(-3, code);
  // This table parameter switches the numeric field from rounding to rounding down, so the same
  // cell now gives 12.
  table.SetParamInt(u"RenderKeyFloor", 1);
  ASSERT_EQ(1, paint.GetFeatureClassCode(&table, numericText, 1, &code));
  EXPECT_EQ(12, code);
  // The table has fields 0 to 2, so field 7 is reported as a failure by the return value.
  EXPECT_EQ(0, paint.GetFeatureClassCode(&table, 7, 1, &code));
}

TEST_F(PaintHelpersTest, ClassCodesFromIntegerBoolAndLinkedFields) {
  // The stored value of the located cell: integers as they are, a BOOL's
  // byte, and a field linked to another table its stored integer (a real
  // one rounded half away from zero) whatever its type says.
  OrvDb table;
  table.AddFieldNamed(kOrvFieldInteger, u"i", 0, 0);
  table.AddFieldNamed(kOrvFieldBool, u"b", 0, 0);
  table.AddFieldNamed(kOrvFieldInteger, u"li", 0, 0);
  table.AddFieldNamed(kOrvFieldReal, u"lr", 0, 0);
  const int integer = 0, boolean = 1, linkedInteger = 2, linkedReal = 3;
  table.GetField(linkedInteger)->DbLinkStatus = 1;
  table.GetField(linkedReal)->DbLinkStatus = 1;
  table.SetRecordCount(3);
  table.SetCellInt(integer, 1, -7);
  table.SetCellInt(integer, 2, 120);
  table.SetCellInt(boolean, 1, 1);
  table.SetCellInt(linkedInteger, 1, 42);
  table.SetCellDouble(linkedReal, 1, -2.5);
  table.SetCellDouble(linkedReal, 2, 3.4);
  struct Case {
    int field, record, code;
  } cases[] = {{integer, 1, -7},       {integer, 2, 120},    {boolean, 1, 1},   {boolean, 2, 0},
               {linkedInteger, 1, 42}, {linkedReal, 1, -3}, {linkedReal, 2, 3}};
  for (const Case& k : cases) {
    // Set again for every case to a value no case expects, so a call that returns 1 without
    // writing the code cannot pass on an earlier result.
    int code = 99;
    ASSERT_EQ(1, paint.GetFeatureClassCode(&table, k.field, k.record, &code)) << k.field << " " << k.record;
    EXPECT_EQ(k.code, code) << k.field << " " << k.record;
  }
}

TEST_F(PaintHelpersTest, PointPatternInScaleWinsElseTheNewest) {
  OrvDb table;
  table.AddFieldNamed(kOrvFieldInteger, u"code", 0, 0);
  const int f = 0;
  table.SetRecordCount(2);
  table.SetCellInt(f, 1, 5);
  RenderParams params;
  PntPat a{}, b{};
  // Both patterns cover exactly code 5, the code of record 1, so only the scale limits and the
  // order of appending can decide between them.
  a.Range0 = a.Range1 = b.Range0 = b.Range1 = 5;
  a.ScaleDispControl = ScaleDispControl{1, 5000, 0};  // up to 1:5000
  b.ScaleDispControl = ScaleDispControl{1, 0, 20000};  // from 1:20000
  a.Factor = 1;
  b.Factor = 2;
  params.AppendPntPats(&a, 1, 0);
  params.AppendPntPats(&b, 1, 0);
  paint.scaleControl = 1;
  paint.SetScaleBounds(1000);
  EXPECT_FLOAT_EQ(1, paint.FindPntPatForFeature(&table, f, 1, &params)->Factor);
  paint.SetScaleBounds(50000);
  EXPECT_FLOAT_EQ(2, paint.FindPntPatForFeature(&table, f, 1, &params)->Factor);
  paint.SetScaleBounds(10000);  // outside both: the newest
  EXPECT_FLOAT_EQ(2, paint.FindPntPatForFeature(&table, f, 1, &params)->Factor);
  EXPECT_EQ(nullptr, paint.FindPntPatForFeature(&table, f, 1, nullptr));
}

TEST_F(PaintHelpersTest, SelectArcPenWithoutPaletteLeavesTheBlackPen) {
  PlatDcStartRecording(dc);
  // The fixture binds no arc palette, so there is nothing to look class 100 up in, and the call
  // must return null and leave a usable pen selected.
  EXPECT_EQ(nullptr, paint.SelectArcPen(100));
  EXPECT_EQ(GetStockObject(BLACK_PEN), GetCurrentObject(dc, OBJ_PEN));
}

TEST_F(PaintHelpersTest, ClassColourOverrides) {
  paint.settings.symColor = RGB(255, 0, 0);
  paint.settings.symColor2500 = RGB(0, 255, 0);
  const int group3 = 3 << 20;
  EXPECT_EQ(RGB(18, 52, 86), paint.GetClassColor(group3, RGB(18, 52, 86)));
  // 0xFFFFFFFF stands for no colour of its own. For this class the fallback is symColor2500, not
  // symColor.
  EXPECT_EQ(RGB(0, 255, 0), paint.GetClassColor(group3, 0xFFFFFFFFu));
  // With 0x80 in its top byte symColor becomes an override: it beats even a colour passed in, and
  // the top byte is stripped from the result.
  paint.settings.symColor = (0x80u << 24) | RGB(1, 2, 3);
  EXPECT_EQ(RGB(1, 2, 3), paint.GetClassColor(0, RGB(9, 9, 9)));
  // The OR fills the three colour bytes, so this line checks that the top byte of the result is
  // zero.
  EXPECT_EQ(0x00FFFFFFu, ContrastColor(RGB(129, 129, 129)) | 0xFFFFFF);
  // The expected channels are the inputs plus 126, modulo 256: 0 gives 126, 1 gives 127, and 255
  // gives 381 - 256 = 125.
  EXPECT_EQ(RGB(126, 127, 125), ContrastColor(RGB(0, 1, 255)));
}

TEST(PaintLabelChoiceTest, RepresentativeLabel) {
  __UPOS r[3];
  r[0].x = 0, r[1].x = 10, r[2].x = 4;
  EXPECT_EQ(2, ChooseRepresentativeLabel(r, 3, 0));  // nearest the mean 4.67
  // Mode 2 accepts only a preferred label and answers -1 when there is none, instead of falling
  // back to the nearest.
  EXPECT_EQ(-1, ChooseRepresentativeLabel(r, 3, 2));
  r[1].preferred = 1;
  EXPECT_EQ(1, ChooseRepresentativeLabel(r, 3, 2));
  __UPOS tie[2];
  tie[0].x = 0, tie[1].x = 2;
  // The mean is 1 and both labels lie 1 away from it; on a tie the lower index wins.
  EXPECT_EQ(0, ChooseRepresentativeLabel(tie, 2, 0));
}
