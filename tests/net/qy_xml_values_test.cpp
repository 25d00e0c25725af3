/*
 * Checks the helpers that turn XML text into strings, numbers, points, colours and rectangles, and
 * format some of them back. Most cases pass a literal straight to a parse or format function; the
 * others run a small document through QyXmlParser and give its elements and attributes to the
 * readers. Those elements are reached by raw pointer from the parser's root, so the parser stays
 * in scope while they are read. Several list readers append to the list they are given, so the
 * expected counts depend on earlier calls in the same test.
 */
#include "net/qy_xml_values.h"

#include <gtest/gtest.h>

#include "net/qy_xml_parser.h"

namespace {

// A reference that cannot be resolved stays as typed: an empty number, zero, a value above
// U+10FFFF, a name XML does not predefine such as nbsp, or one without its semicolon.
TEST(QyXmlUnescape, Cases) {
  struct Case {
    const char16_t* in;
    const char16_t* out;
  } cases[] = {
      {u"", u""},
      {u"&#65;&#x42;", u"AB"},
      {u"&lt;b&gt;", u"<b>"},
      {u"a&amp;b&apos;&quot;", u"a&b'\""},
      {u"&#x1F600;", u"\U0001F600"},
      {u"&#128512;", u"\U0001F600"},
      {u"&#;&#x;&#0;&#x110000;", u"&#;&#x;&#0;&#x110000;"},
      {u"&nbsp; & &#65", u"&nbsp; & &#65"},
      {u"\U00020B9F&amp;", u"\U00020B9F&"},
      {u"&#45;&#45;", u"--"},
  };
  for (const Case& c : cases) EXPECT_EQ(QyXmlUnescape(c.in), c.out);
  EXPECT_EQ(QyXmlUnescape(nullptr), u"");
}

TEST(QyXmlValues, ColourTexts) {
  EXPECT_EQ(QyColorToText(64 | 128 << 8 | 255 << 16), u"64,128,255");
  // The fourth number appears because the top byte is not zero; the line above has a zero top byte
  // and gets three numbers.
  EXPECT_EQ(QyColorToText(64 | 128 << 8 | 255 << 16 | 128u << 24), u"64,128,255,128");
  // Same value as above, but here the top byte comes first.
  EXPECT_EQ(QyArgbToText(64 | 128 << 8 | 255 << 16 | 128u << 24), u"128,64,128,255");
}

TEST(QyXmlValues, StringListAndInt3) {
  std::vector<std::u16string> list = {u"keep"};
  // The result is the length of the list after the call: one kept entry plus four new ones makes
  // 5. Empty items between commas are skipped, and a text without items gives 0 although the list
  // is not empty.
  EXPECT_EQ(QyParseStringList(u" a,b\r\n\tc,,  d ", list), 5);
  EXPECT_EQ(list, (std::vector<std::u16string>{u"keep", u"a", u"b", u"c", u"d"}));
  EXPECT_EQ(QyParseStringList(u" ,, ", list), 0);
  int a = 9, b = 9, c = 9;
  // Two numbers are enough for success, and the missing third is set to 0, so c goes from 9 to 0
  // and the sum is 120. One number alone fails.
  EXPECT_EQ(QyParseInt3(u"1,2", a, b, c), 1);
  EXPECT_EQ(a * 100 + b * 10 + c, 120);
  EXPECT_EQ(QyParseInt3(u"7", a, b, c), 0);
  // A word that is not a number still takes its place, as 0: 4, 0, 6 gives 406.
  EXPECT_EQ(QyParseInt3(u"4 x 6", a, b, c), 1);
  EXPECT_EQ(a * 100 + b * 10 + c, 406);
}

class ParsedValues : public testing::Test {
 protected:
  void SetUp() override {
    // The missing quotes around 12 matter: they make n an integer attribute, which some readers
    // treat differently from quoted text.
    ASSERT_EQ(parser.ParseText(
                  u"<r a=\"a&amp;b\" n=12 d=\"2.5e3\" big=\"9000000000\" l=\"x, y\">"
                  u"<i> 42 </i><f>-1.25</f><m><!--c-->line1\nline2\r\nline3</m>"
                  u"<c><![CDATA[\nx\\]\\]y\n\U0001F600]]></c><e/><t>1 2 3</t></r>"),
              1);
    root = static_cast<COXParserElement*>(parser.GetRoot()->GetObject(0));
  }
  // Counts the objects under r from 0: i, f, m, c, e, t. A new child in the document must go last,
  // or the indexes in the tests shift.
  COXParserElement* Child(int i) { return static_cast<COXParserElement*>(root->GetObject(i)); }
  QyXmlParser parser;
  COXParserElement* root = nullptr;
};

TEST_F(ParsedValues, Attributes) {
  const COXAttribute* a = root->FindAttribute(u"a");
  EXPECT_EQ(QyXmlAttrText(a), u"a&b");
  // The pointer form gives the stored text with its references still in place; the form above
  // resolves them.
  EXPECT_EQ(std::u16string(QyXmlAttrTextPtr(a)), u"a&amp;b");
  const COXAttribute* n = root->FindAttribute(u"n");
  EXPECT_EQ(QyXmlAttrText(n), u"12");
  EXPECT_EQ(std::u16string(QyXmlAttrTextPtr(n)), u"12");
  EXPECT_EQ(QyXmlAttrInt(n), 12);
  EXPECT_DOUBLE_EQ(QyXmlAttrDouble(n), 12);
  EXPECT_DOUBLE_EQ(QyXmlAttrDouble(root->FindAttribute(u"d")), 2500);
  // The integer reader stops at the decimal point, so 2.5e3 gives 2 where the double reader gives
  // 2500.
  EXPECT_EQ(QyXmlAttrInt(root->FindAttribute(u"d")), 2);
  EXPECT_EQ(QyXmlAttrInt64(root->FindAttribute(u"big")), 9000000000LL);
  std::vector<std::u16string> list;
  EXPECT_EQ(QyXmlAttrStringList(root->FindAttribute(u"l"), list), 2);
  EXPECT_EQ(QyXmlAttrStringList(n, list), 0);  // integer attributes hold no list
  EXPECT_EQ(root->FindAttributeNoCase(u"BIG"), root->FindAttribute(u"big"));
  EXPECT_EQ(QyXmlAttrText(nullptr), u"");
}

TEST_F(ParsedValues, ElementTexts) {
  EXPECT_EQ(QyXmlElementInt(Child(0)), 42);
  EXPECT_DOUBLE_EQ(QyXmlElementDouble(Child(1)), -1.25);
  // The comment is skipped: the first text node is the text.
  EXPECT_EQ(QyXmlElementText(Child(2)), u"line1\nline2\nline3");
  EXPECT_EQ(QyXmlElementTextCrlf(Child(2)), u"line1\r\nline2\r\nline3");
  std::u16string cdata;
  EXPECT_EQ(QyXmlReadCDataText(Child(3), cdata), 1);
  // The line break right after the opening marker is dropped, each escaped bracket loses its
  // backslash, and the inner line feed comes back as CR LF.
  EXPECT_EQ(cdata, u"x]]y\r\n\U0001F600");
  EXPECT_EQ(QyXmlReadCDataText(Child(4), cdata), 0);
  EXPECT_EQ(QyXmlElementText(Child(4)), u"");
  int a, b, c;
  EXPECT_EQ(QyXmlTextInt3(Child(5), a, b, c), 1);
  EXPECT_EQ(a * 100 + b * 10 + c, 123);
}

}  // namespace

namespace {

TEST(QyXmlValues, CompactNumbers) {
  EXPECT_EQ(QyFormatDoubleCompact(0), u"0");
  EXPECT_EQ(QyFormatDoubleCompact(1.5), u"1.5");
  EXPECT_EQ(QyFormatDoubleCompact(-123456.789), u"-123456.789");
  // Small and large values switch to exponent form: 0.05 does, while 0.1 below still prints
  // plainly.
  EXPECT_EQ(QyFormatDoubleCompact(0.05), u"5.00000000000000e-02");
  EXPECT_EQ(QyFormatDoubleCompact(1e13), u"1.00000000000000e+13");
  EXPECT_EQ(QyFormatDoubleCompact(0.1), u"0.1");
  EXPECT_EQ(QyFormatFloatCompact(1.25f), u"1.25");
  EXPECT_EQ(QyFormatFloatCompact(1e7f), u"1.0000000e+07");
}

TEST(QyXmlValues, NumberAndPointLists) {
  QyArray<_FPOINT> points;
  // Numbers are taken in pairs, whether commas or spaces part them; the fifth has no partner and
  // is dropped.
  EXPECT_EQ(QyParseDPointList(u"1,2 3,4, 5", points), 2);
  ASSERT_EQ(points.GetSize(), 2);
  EXPECT_DOUBLE_EQ(points[1].x, 3);
  EXPECT_DOUBLE_EQ(points[1].y, 4);
  // One triple is appended to the two points already there, hence 3; the leftover 4 and 5 are
  // dropped.
  EXPECT_EQ(QyParseDPoint3List(u"1 2 3 4 5", points), 3);
  EXPECT_DOUBLE_EQ(points[2].z, 3);
  QyArray<_LPOINT> lpoints;
  EXPECT_EQ(QyParseLPointList(u"7,8", lpoints), 1);
  EXPECT_EQ(QyParseLPoint3List(u"1,2,3,4,5,6", lpoints), 3);
  EXPECT_EQ(lpoints[2].z, 6);
  QyArray<double> doubles;
  EXPECT_EQ(QyParseDoubleList(u"1.5\t-2e3", doubles), 2);
  EXPECT_DOUBLE_EQ(doubles[1], -2000);
  EXPECT_EQ(QyParseDoubleList(u"", doubles), 0);
  QyArray<int> ints;
  EXPECT_EQ(QyParseIntList(u"1, x, 3", ints), 3);
  EXPECT_EQ(ints[1], 0);
  double x = 0, y = 0, z = 9;
  EXPECT_EQ(QyParseDPoint(u"1.5", x, y), 0);
  // z starts at 9 and is set to 0 when the text has two numbers, so the sum is 1.5 + 2.5 + 0 = 4.
  EXPECT_EQ(QyParseDPoint3(u"1.5 2.5", x, y, z), 1);
  EXPECT_DOUBLE_EQ(x + y + z, 4);
}

TEST(QyXmlValues, Colours) {
  // Red sits in the low byte of the value, the reverse of its place in the hex text.
  EXPECT_EQ(QyParseColor(u"#FF0000"), 0x0000FFu);
  EXPECT_EQ(QyParseColor(u"10, 20, 30"), 10u | 20u << 8 | 30u << 16);
  EXPECT_EQ(QyParseColor(u"10,20,30,128"), 10u | 20u << 8 | 30u << 16 | 128u << 24);
  // A part above 255 is cut to its low eight bits, not clamped: 300 becomes 44.
  EXPECT_EQ(QyParseColor(u"300,0,0"), 300u & 0xFF);
  EXPECT_EQ(QyParseArgb(u"128,64,128,255"), 64u | 128u << 8 | 255u << 16 | 128u << 24);
  // With three numbers the first is still the top byte, so 64 and 32 fill the two low bytes and
  // the third byte stays 0.
  EXPECT_EQ(QyParseArgb(u"128,64,32"), 64u | 32u << 8 | 128u << 24);
  // The colour texts read back.
  uint32_t c = 64 | 128 << 8 | 255 << 16 | 128u << 24;
  EXPECT_EQ(QyParseColor(QyColorToText(c).c_str()), c);
  EXPECT_EQ(QyParseArgb(QyArgbToText(c).c_str()), c);
}

TEST(QyXmlValues, AttributeListsAndHex) {
  QyXmlParser parser;
  ASSERT_EQ(parser.ParseText(u"<r p=\"1,2 3,4\" h=\"ff\" n=17 c=\"1,2,3\" a=\"#80FF0000\"/>"), 1);
  auto* r = static_cast<COXParserElement*>(parser.GetRoot()->GetObject(0));
  QyArray<_FPOINT> points;
  EXPECT_EQ(QyXmlAttrDPointList(r->FindAttribute(u"p"), points), 2);
  EXPECT_EQ(QyXmlAttrDPointList(r->FindAttribute(u"n"), points), 0);
  EXPECT_EQ(QyXmlAttrHex(r->FindAttribute(u"h")), 255);
  // The digits of an integer attribute are read again as hex, so 17 gives 23.
  EXPECT_EQ(QyXmlAttrHex(r->FindAttribute(u"n")), 0x17);
  EXPECT_EQ(QyXmlAttrHex64(r->FindAttribute(u"h")), 255);
  QyArray<int> ints;
  // Unlike the string and point lists, an integer attribute counts here as a list of one. The next
  // call appends three more, giving 4.
  EXPECT_EQ(QyXmlAttrIntList(r->FindAttribute(u"n"), ints), 1);
  EXPECT_EQ(QyXmlAttrIntList(r->FindAttribute(u"c"), ints), 4);
  EXPECT_EQ(QyXmlAttrColor(r->FindAttribute(u"c")), 1u | 2u << 8 | 3u << 16);
  EXPECT_EQ(QyXmlAttrArgb(r->FindAttribute(u"a")), 0x80u << 24 | 0xFFu);
}

}  // namespace

namespace {

TEST(QyXmlValues, Rectangles) {
  EXPECT_EQ(QyFormatRect(QyDRect(0, 0.5, 100, 200)), u"0,0.5,100,200");
  QyRotRect r;
  r.cx = 1, r.cy = 2, r.width = 3, r.height = 4.25, r.angle = 0.5;
  EXPECT_EQ(QyFormatRotRect(r), u"1,2,3,4.25,0.5");
  QyRotRect back = QyParseRotRect(QyFormatRotRect(r).c_str());
  EXPECT_DOUBLE_EQ(back.height, 4.25);
  EXPECT_DOUBLE_EQ(back.angle, 0.5);
  // Numbers the text does not supply are left at 0.
  QyDRect partial = QyParseDRect(u"1, 2");
  EXPECT_DOUBLE_EQ(partial.x2, 0);
  EXPECT_DOUBLE_EQ(partial.y1, 2);
  QyXmlParser parser;
  ASSERT_EQ(parser.ParseText(u"<r b=\"1 2 3 4\" n=5><e>-1,-2,3,4</e></r>"), 1);
  auto* e = static_cast<COXParserElement*>(parser.GetRoot()->GetObject(0));
  EXPECT_DOUBLE_EQ(QyXmlAttrDRect(e->FindAttribute(u"b")).y2, 4);
  // An integer attribute holds no rectangle, so the 5 does not reach x1.
  EXPECT_DOUBLE_EQ(QyXmlAttrDRect(e->FindAttribute(u"n")).x1, 0);
  EXPECT_DOUBLE_EQ(QyXmlTextDRect(static_cast<COXParserElement*>(e->GetObject(0))).x1, -1);
}

}  // namespace

// A value of many references is read reference by reference (linear in its
// length); a unit beside a lone surrogate is still unescaped.
TEST(QyXmlUnescapeCases, ManyReferencesAndLoneSurrogates) {
  std::u16string many;
  for (int i = 0; i < 100000; ++i) many += u"&amp;";
  EXPECT_EQ(QyXmlUnescape(many.c_str()), std::u16string(100000, u'&'));
  struct Case {
    std::u16string text, plain;
  };
  // A lone surrogate passes through unchanged and must not swallow the reference after it.
  // Incomplete references at the end of the text also stay as they are.
  const Case cases[] = {
      {u"\xD83D&amp;", u"\xD83D&"},
      {u"\xDC00&lt;b&gt;", u"\xDC00<b>"},
      {u"\U0001F600&quot;", u"\U0001F600\""},
      {u"&am", u"&am"},
      {u"&#x1F600;&#65;", u"\U0001F600A"},
      {u"&", u"&"},
  };
  for (const Case& c : cases) EXPECT_EQ(QyXmlUnescape(c.text.c_str()), c.plain);
}
