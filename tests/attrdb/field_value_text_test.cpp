/*
 * Checks the two texts a field makes from a raw value: ValueTextStr, a plain form that the parsers
 * of structured types can read back, and FormatForDisplayStr, which adds width, head, tail and
 * rules for empty values. A field is built from a type number, its public settings are changed
 * step by step, and the same field is asked again, so later checks in a test depend on the
 * settings left by earlier ones. Structured values are byte records filled by the OrvParse
 * functions before a field formats them. The display precision mode lies outside the fields and
 * has to be put back after use.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "attrdb/day_serial.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_value_text.h"
#include "foundation/qy_number_format.h"

namespace {

// The field receives only an address, so T must be exactly the type that its type number stores:
// int32_t for 1, int64_t for 3, double for 4.
template <class T>
std::u16string ValueOf(const OrvDbField& f, T value) {
  return f.ValueTextStr(&value);
}

}  // namespace

TEST(FieldValueText, NumbersAndSimpleTypes) {
  OrvDbField zero(2);
  zero.Disp1 = 5;
  EXPECT_EQ(ValueOf(zero, int32_t(42)), u"00042");
  EXPECT_EQ(ValueOf(OrvDbField(1), int32_t(-7)), u"-7");
  EXPECT_EQ(ValueOf(OrvDbField(3), int64_t(-9000000000LL)), u"-9000000000");
  EXPECT_EQ(ValueOf(OrvDbField(5), uint8_t(1)), u"1");
  EXPECT_EQ(ValueOf(OrvDbField(15), uint8_t(9)), u"9");
  EXPECT_EQ(ValueOf(OrvDbField(32), int32_t(3)), u"3");
  // The ends of both integer ranges, and zero.
  EXPECT_EQ(ValueOf(OrvDbField(1), int32_t(0)), u"0");
  EXPECT_EQ(ValueOf(OrvDbField(1), int32_t(-2147483647 - 1)), u"-2147483648");
  EXPECT_EQ(ValueOf(OrvDbField(1), int32_t(2147483647)), u"2147483647");
  EXPECT_EQ(ValueOf(OrvDbField(3), int64_t(-9223372036854775807LL - 1)), u"-9223372036854775808");
  EXPECT_EQ(ValueOf(OrvDbField(3), int64_t(9223372036854775807LL)), u"9223372036854775807");
  OrvFraction fr{7, 2};
  EXPECT_EQ(ValueOf(OrvDbField(7), fr), u"7/2");
  // The fraction is turned into minutes and seconds: 0.5 * 60 gives 30 minutes.
  EXPECT_EQ(ValueOf(OrvDbField(6), 35.5), u"35:30:00.000");
  EXPECT_EQ(OrvDbField(0).ValueTextStr(u"テキスト"), u"テキスト");
  EXPECT_EQ(OrvDbField(27).ValueTextStr(u"x"), u"");
  EXPECT_EQ(OrvDbField(1).ValueTextStr(nullptr), u"");
}

TEST(FieldValueText, RealRules) {
  OrvDbField real(4);
  // Without a display flag the decimals set here have no effect and the text has up to 15 digits;
  // the currency form below does use them.
  real.Disp2 = 2;
  EXPECT_EQ(ValueOf(real, 1.5), QyFormatDouble(1.5, 15));
  EXPECT_EQ(ValueOf(real, 0.1 + 0.2), QyFormatDouble(0.1 + 0.2, 15));
  EXPECT_EQ(ValueOf(real, std::nan("")), u"");
  real.DispFlags = kOrvDispCurrency;
  EXPECT_EQ(ValueOf(real, 1234567.891), u"1,234,567.89");
  real.DispFlags = kOrvDispExponent;
  EXPECT_EQ(ValueOf(real, 1.5e21), u"1.500000000000000E+021");
  // On a real field this flag gives degrees, minutes and seconds, with Disp2 as the decimals of
  // the seconds.
  real.DispFlags = kOrvDispHex;
  EXPECT_EQ(ValueOf(real, 35.5), u"35:30:00.00");

  // This mode is not part of the field: it makes plain reals follow Disp1 as width and Disp2 as
  // decimals, and it would carry over into later tests.
  OrvSetDisplayPrecisionMode(true);
  real.DispFlags = 0;
  real.Disp1 = 8;
  EXPECT_EQ(ValueOf(real, 1.5), u"    1.50");
  real.ZeroNul = 1;
  EXPECT_EQ(ValueOf(real, 0.0), u"");
  real.DispFlags = kOrvDispHex;
  real.ZeroNul = 0;
  EXPECT_EQ(ValueOf(real, 35.5), u"35:30:00.00");
  // The text has 11 characters, so a width of 14 puts three spaces before it; the width of 8 above
  // did not cut it.
  real.Disp1 = 14;
  EXPECT_EQ(ValueOf(real, 35.5), u"   35:30:00.00");
  // EXPECT failures do not leave the test, so this line is reached; a failing ASSERT placed above
  // it would skip the reset.
  OrvSetDisplayPrecisionMode(false);
}

TEST(FieldValueText, Colours) {
  OrvDbField colour(12);
  EXPECT_EQ(ValueOf(colour, uint32_t(0x0000FF)), u"255:   0:   0");
  colour.CmykColor = 1;
  // The bytes from high to low are C, M, Y and K: 0x0A, 0x14, 0x1E and 0x28 are 10, 20, 30 and 40.
  EXPECT_EQ(ValueOf(colour, uint32_t(0x0A141E28)), u" 10:  20:  30:  40");
  uint32_t c = 0;
  // A part above 255 is not refused but keeps its low byte: 300 - 256 = 44.
  EXPECT_EQ(OrvParseColorText(u"300 1 2", &c, 0), 1);
  EXPECT_EQ(c & 0xFF, 44u);
  EXPECT_EQ(OrvRgbToCmyk(0xFFFFFF), 0u);
  // Black goes wholly into K, the low byte, and leaves C, M and Y at 0.
  EXPECT_EQ(OrvRgbToCmyk(0x000000), 100u);
  EXPECT_EQ(OrvCmykToRgb(100), 0u);
  EXPECT_EQ(OrvCmykToRgb(0), 0xFFFFFFu);
  EXPECT_EQ(OrvRgbToCmyk(0x0000FF), (100u << 16) | (100u << 8));  // red: M 100, Y 100
  EXPECT_EQ(OrvCmykToRgb((100u << 16) | (100u << 8)), 0x0000FFu);
}

TEST(FieldValueText, StructuredTextsRoundTrip) {
  uint8_t size[40] = {};
  ASSERT_EQ(OrvParseTextSizeText(u"H:3.123456 W:2.5 P:0.25 F:2", size), 1);
  OrvDbField sizeField(13);
  std::u16string sizeText = sizeField.ValueTextStr(size);
  EXPECT_EQ(sizeText, u"3.12346:2.50000:0.25000:2");
  uint8_t back[40];
  // The first text is already rounded to five decimals, so reading it and writing it again must
  // change nothing.
  ASSERT_EQ(OrvParseTextSizeText(sizeText.c_str(), back), 1);
  EXPECT_EQ(sizeField.ValueTextStr(back), sizeText);
  // The record no longer begins with the expected byte, and the value text is empty instead of
  // showing doubtful numbers.
  size[0] = 41;
  EXPECT_EQ(sizeField.ValueTextStr(size), u"");

  uint8_t font[108] = {};
  ASSERT_EQ(OrvParseFontText(u"-16:0:0:0:400:0:0:0:128:0:0:0:0:ＭＳ ゴシック:ff0000:1:2:3", font), 1);
  OrvDbField fontField(11);
  EXPECT_EQ(fontField.ValueTextStr(font), u"-16:0:0:0:400:0:0:0:128:0:0:0:0:ＭＳ ゴシック:00ff0000:1:2:3");
  EXPECT_EQ(OrvParseFontText(u"1:2:3", font), 0);

  uint8_t box[104] = {};
  const char16_t* boxText =
      u"1,2,3,4.50,0,2147483653,6.00,7.00,8.00,9,10,11.00,12,13,14.00,15.00,16.00,17.00,18.00,19.00,20.00,21,22,23,24.00,25";
  ASSERT_EQ(OrvParseTextBoxText(boxText, box), 1);
  EXPECT_EQ(OrvDbField(22).ValueTextStr(box), boxText);
  EXPECT_EQ(OrvParseTextBoxText(u"1,2,3", box), 0);

  uint8_t note[316] = {};
  std::u16string noteText = u"7;FontFace();5;1.000:2.000:3.000:4;TextBox();1,0.00,0.00;2.50;1;3";
  ASSERT_EQ(OrvParseNoteAttribText(noteText.c_str(), note), 1);
  int32_t fontSize;
  std::memcpy(&fontSize, note + 16, 4);
  EXPECT_EQ(fontSize, 108);  // a cleared font record with its size word
  // The empty FontFace() was read as a cleared record, which is written out in full, so only the
  // parts around it can be compared.
  std::u16string written = OrvDbField(25).ValueTextStr(note);
  EXPECT_EQ(written.substr(0, 2), u"7;");
  EXPECT_NE(written.find(u";5;1.000:2.000:3.000:4;"), std::u16string::npos);
  EXPECT_NE(written.find(u";1,0.00,0.00;2.50;1;3"), std::u16string::npos);
  // With its size word at 0 the font counts as absent and is written as FontFace() again.
  std::memset(note + 16, 0, 4);
  EXPECT_NE(OrvDbField(25).ValueTextStr(note).find(u"FontFace()"), std::u16string::npos);
}

TEST(FieldValueText, DatesInTheFieldsDateFormat) {
  OrvDbField date(23);
  EXPECT_EQ(ValueOf(date, OrvDateFromParts(2024, 5, 6, 7, 8, 9)), u"2024/5/6  7:08:09");
  date.DateTimeType = 0x10;  // date only
  date.DateTimeTypeEx = 0x10;  // '-' between the date's numbers
  // 45418 is 6 May 2024 and .5 is noon, which a date-only format drops.
  EXPECT_EQ(ValueOf(date, 45418.5), u"2024-5-6");
  date.DateTimeType = 0x00;  // neither a date nor a time part
  EXPECT_EQ(ValueOf(date, 45418.5), u"");
}

TEST(FieldDisplayText, IntegersHeadsTailsAndEmptyRules) {
  OrvDbField f(1);
  // Copies three UTF-16 units without a terminator; the text ends correctly only because the rest
  // of Head is zero.
  std::memcpy(f.Head, u"No.", 6);
  f.HeadHide = 0;
  std::memcpy(f.Tail, u"件", 2);
  f.TailHide = 1;
  f.Disp1 = 6;
  int32_t v = 42;
  EXPECT_EQ(f.FormatForDisplayStr(&v), u"No.    42");
  // ZeroNul 2 takes the smallest integer as the empty marker and shows 0, while 1 makes 0 itself
  // empty. An empty value also loses its head.
  f.ZeroNul = 2;
  v = 0;
  EXPECT_EQ(f.FormatForDisplayStr(&v), u"No.     0");
  v = INT32_MIN;
  EXPECT_EQ(f.FormatForDisplayStr(&v), u"");
  f.ZeroNul = 1;
  v = 0;
  EXPECT_EQ(f.FormatForDisplayStr(&v), u"");
  f.ZeroNul = 0;
  f.DispFlags = kOrvDispCurrency;
  f.Disp1 = 10;
  v = 1234567;
  EXPECT_EQ(f.FormatForDisplayStr(&v), u"No. 1,234,567");
  OrvDbField z(2);
  z.Disp1 = 5;
  v = 42;
  EXPECT_EQ(z.FormatForDisplayStr(&v), u"00042");
  OrvDbField big(3);
  big.ZeroNul = 2;
  int64_t marker = INT64_MIN;
  EXPECT_EQ(big.FormatForDisplayStr(&marker), u"");
  int64_t n = 5;
  EXPECT_EQ(big.FormatForDisplayStr(&n), u"       5");
}

TEST(FieldDisplayText, Reals) {
  OrvDbField f(4);
  f.Disp2 = 1;
  double v = 1.25;
  // 1.25 is exact in binary, so 1.3 shows that halves round up in size and not to the even digit.
  EXPECT_EQ(f.FormatForDisplayStr(&v), u"     1.3");
  f.ModeEx = 1;  // floor
  EXPECT_EQ(f.FormatForDisplayStr(&v), u"     1.2");
  f.ModeEx = 0;
  v = 1.5e21;
  EXPECT_EQ(f.FormatForDisplayStr(&v), u" 1.5E+21");
  v = -2.5e-5;
  f.DispFlags = kOrvDispExponent;
  EXPECT_EQ(f.FormatForDisplayStr(&v), u"-2.5E-05");
  f.DispFlags = 0;
  f.ZeroNul = 1;
  v = 0;
  EXPECT_EQ(f.FormatForDisplayStr(&v), u"");
  v = std::nan("");
  f.ZeroNul = 0;
  EXPECT_EQ(f.FormatForDisplayStr(&v), u"");
  OrvDbField rot(16);
  rot.Disp2 = 2;
  // The product lies just below 100.5, yet two decimals still give 100.50.
  v = 1.005 * 100;
  EXPECT_EQ(rot.FormatForDisplayStr(&v), u"  100.50");
  v = 1.5e21;
  std::u16string fixed = rot.FormatForDisplayStr(&v);
  EXPECT_EQ(fixed.find(u'E'), std::u16string::npos);  // no 1e20 rule for rotation angles
}

TEST(FieldDisplayText, TextsAndCutting) {
  OrvDbField t(0);
  std::memcpy(t.Head, u"[", 2);
  std::memcpy(t.Tail, u"]", 2);
  t.HeadHide = t.TailHide = 0;
  EXPECT_EQ(t.FormatForDisplayStr(u"a b"), u"[a b]");
  EXPECT_EQ(t.FormatForDisplayStr(u""), u"");
  t.DecorateEmpty = 1;
  EXPECT_EQ(t.FormatForDisplayStr(u""), u"[]");
  // Both the plain space and the wide space U+3000 are replaced.
  t.SpaceReplace = 1;
  t.SpaceChar = u'_';
  EXPECT_EQ(t.FormatForDisplayStr(u"a b\u3000c"), u"[a_b_c]");
  // Room for five characters and the terminator: [abc] just fits, while the six of abcdef are cut
  // to five.
  char16_t out[6];
  t.FormatForDisplay(&t, u"abcdef", out, 6);  // at least out size characters: cut, no decorations
  EXPECT_EQ(std::u16string(out), u"abcde");
  t.FormatForDisplay(&t, u"abc", out, 6);
  EXPECT_EQ(std::u16string(out), u"[abc]");
  OrvDbField numeric(9);
  numeric.Disp1 = 5;
  EXPECT_EQ(numeric.FormatForDisplayStr(u"12"), u"   12");
}

TEST(FieldDisplayText, OtherTypes) {
  OrvDbField b(5);
  uint8_t one = 1, zero = 0, other = 3;
  EXPECT_EQ(b.FormatForDisplayStr(&one), u"On");
  EXPECT_EQ(b.FormatForDisplayStr(&zero), u"Off");
  EXPECT_EQ(b.FormatForDisplayStr(&other), u"***");
  EXPECT_EQ(OrvDbField(14).FormatForDisplayStr(&one), u"Mask On");
  // A value outside the known alignments falls back to the text for top left.
  uint8_t align = 200;
  EXPECT_EQ(OrvDbField(15).FormatForDisplayStr(&align), u"左上");
  align = 9;
  EXPECT_EQ(OrvDbField(15).FormatForDisplayStr(&align), u"中下");
  OrvFraction fr{3, 0};
  EXPECT_EQ(OrvDbField(7).FormatForDisplayStr(&fr), u"");
  fr.denominator = 4;
  EXPECT_EQ(OrvDbField(7).FormatForDisplayStr(&fr), u"3/4");

  uint8_t font[108] = {};
  ASSERT_EQ(OrvParseFontText(u"-16:0:0:0:400:0:0:0:128:0:0:0:0:Gothic:81000000:1:2:3", font), 1);
  // The height of -16 becomes 16 * 72 / 96 = 12.0 points.
  EXPECT_EQ(OrvDbField(11).FormatForDisplayStr(font), u"Gothic 12.0 pt  F S N 2 3");
  // A spoiled size word gives a visible placeholder here, where the value text would be empty.
  font[0] = 0;
  EXPECT_EQ(OrvDbField(11).FormatForDisplayStr(font), u"フォント型:??");
  uint8_t size[40] = {};
  EXPECT_EQ(OrvDbField(13).FormatForDisplayStr(size), u"文字サイズ型:??");
  OrvParseTextSizeText(u"1.5 2 3 4", size);
  EXPECT_EQ(OrvDbField(13).FormatForDisplayStr(size), u"H: 1.50 W: 2.00 P: 3.00 F:4");
  uint8_t arrow[140] = {};
  EXPECT_EQ(OrvDbField(18).FormatForDisplayStr(arrow), u"アーク矢印型??");
  uint8_t scale[12] = {};
  EXPECT_EQ(OrvDbField(24).FormatForDisplayStr(scale), u"縮尺表示制御:??");
  OrvParseScaleCtrlText(u"1 25000 500", scale);
  EXPECT_EQ(OrvDbField(24).FormatForDisplayStr(scale), u"縮尺表示制御:25000.0 500.0");
  uint32_t red = 0xFF;
  EXPECT_EQ(OrvDbField(12).FormatForDisplayStr(&red), u"255:   0:   0");
  EXPECT_EQ(OrvDbField(27).FormatForDisplayStr(&red), u"注記属性B??");

  OrvDbField e(32);
  e.enumList = std::make_unique<OrvEnumList>();
  e.enumList->entries.resize(2);
  e.enumList->entries[0].value = 1;
  std::memcpy(e.enumList->entries[0].text, u"良", 2);
  e.enumList->entries[1].value = 2;
  std::memcpy(e.enumList->entries[1].text, u"不良", 4);
  // Entries are looked up by value and not by position: 2 finds the second entry, and 5 finds none
  // and gives an empty text.
  int32_t two = 2, five = 5;
  EXPECT_EQ(e.FormatForDisplayStr(&two), u"不良");
  EXPECT_EQ(e.FormatForDisplayStr(&five), u"");

  OrvDbField blob(30);
  EXPECT_EQ(blob.FormatForDisplayStr(nullptr), u"blob--");
  // Only the first 12 bytes exist, so these texts must be chosen from the type word without
  // reading an item count at 12.
  uint32_t vpat[3] = {0x017E2FA7, 3, 0};
  EXPECT_EQ(blob.FormatForDisplayStr(vpat), u"VPAT");
  uint32_t files[3] = {0x017E2FA7, 9, 0};
  EXPECT_EQ(blob.FormatForDisplayStr(files), u"blob??");
  EXPECT_EQ(OrvDbField(31).FormatForDisplayStr(nullptr), u"db--");
  EXPECT_EQ(OrvDbField(31).FormatForDisplayStr(files), u"db??");
}

TEST(FieldDisplayText, Dates) {
  OrvDbField d(23);
  d.DateTimeType = 0x10;  // date only
  // Day 25569 is 1 January 1970; it counts as no date, just as 0 does.
  double noon1970 = 25569.5, none = 0, day = 45418.25;
  EXPECT_EQ(d.FormatForDisplayStr(&noon1970), u"");
  EXPECT_EQ(d.FormatForDisplayStr(&none), u"");
  std::memcpy(d.Head, u"@", 2);
  d.HeadHide = 0;
  EXPECT_EQ(d.FormatForDisplayStr(&day), u"@2024/5/6");
  d.DateTimeType = 0x00;  // a format without text
  EXPECT_EQ(d.FormatForDisplayStr(&day), u"");
  // The head now appears although the format yields no text.
  d.DecorateEmpty = 1;
  EXPECT_EQ(d.FormatForDisplayStr(&day), u"@");
}
