/*
 * Checks the XML writer, mostly by the exact bytes it puts into an in-memory file, and in many
 * cases also by running them through xmllint or reading them back with QyXmlParser. The writer
 * keeps a stack of open elements: BeginElement adds a level, attributes and text belong to the
 * innermost one, and EndElement closes it, so the order of calls decides both content and layout.
 * SetFile comes before any call whose output is compared. Encodings are chosen by number: 1 is
 * Shift_JIS, 2 is UTF-8 and 3 is UTF-16.
 */
#include "net/qy_xml_write.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

#include "foundation/qy_point.h"
#include "net/qy_xml_parser.h"
#include "net/qy_xml_values.h"
#include "platform/plat_logfont.h"
#include "platform/plat_utf8.h"
#include "xml_mem_file.h"
#include "../support/test_scratch.h"
#include "xml_tree_dump.h"

namespace {

// The shell returns 0 if it finds the tool. Without it the well-formedness check returns early and
// the test can still pass, so such a run proves less.
bool HaveXmllint() { return std::system("command -v xmllint >/dev/null 2>&1") == 0; }

// Every document the writer makes must be well-formed.
void ExpectWellFormed(const std::string& bytes, const char* what) {
  if (!HaveXmllint()) return;
  TestScratch dir;
  std::string path = dir.Write("doc.xml", bytes);
  // The single quotes keep a path with spaces as one argument.
  std::string command = "xmllint --noout '" + path + "' 2>/dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << what << "\n" << bytes;
}

// The file is declared before the writer, which holds a pointer to it; members are destroyed in
// reverse order, so the file outlives the writer.
class WriterTest : public testing::Test {
 protected:
  QyMemFile file;
  QyXmlWrite writer;
  void SetUp() override { writer.SetFile(&file); }
  std::string Out() { return XmlMemContents(file); }
};

TEST_F(WriterTest, ElementStackExample) {
  // BeginElement returns the new depth and EndElement the depth that is left, so the calls here
  // give 1, 2, 1 and 0. AddElement writes a whole child and leaves the depth alone.
  EXPECT_EQ(writer.BeginElement(u"A"), 1);
  EXPECT_EQ(writer.AddAttribute(u"n", u"%d", 1), 1);
  EXPECT_EQ(writer.AddElement(u"B", u"%s", u"x<y"), 1);
  EXPECT_EQ(writer.BeginElement(u"C"), 2);
  EXPECT_EQ(writer.EndElement(), 1);
  EXPECT_EQ(writer.EndElement(), 0);
  EXPECT_EQ(Out(), "<A n=\"1\">\r\n\t<B>x&lt;y</B>\r\n\t<C/>\r\n</A>\r\n");
  ExpectWellFormed(Out(), "example");
}

TEST_F(WriterTest, OneLineForms) {
  writer.BeginElement(u"r");
  writer.AddElement(u"empty", u"");
  writer.BeginElement(u"attrs");
  writer.AddAttribute(u"a", u"%d", 1);
  writer.EndElement();
  writer.BeginElement(u"full");
  // The argument 1 asks for a separate end tag; without it an element with no content collapses to
  // the short form, as attrs does.
  writer.EndElement(1);
  // Text before the first child goes on the start line; later text is lost.
  writer.BeginElement(u"mixed");
  writer.SetText(u"head");
  writer.AddElement(u"c", u"");
  writer.SetText(u"lost");
  // An attribute is lost as well once a child has been written, because the start tag is already
  // complete.
  writer.AddAttribute(u"lost", u"1");
  writer.EndElement();
  writer.EndElement();
  EXPECT_EQ(Out(),
            "<r>\r\n\t<empty/>\r\n\t<attrs a=\"1\"/>\r\n\t<full></full>\r\n"
            "\t<mixed>head\r\n\t\t<c/>\r\n\t</mixed>\r\n</r>\r\n");
  ExpectWellFormed(Out(), "one-line forms");
}

TEST_F(WriterTest, EscapingOfTextsAndAttributes) {
  writer.BeginElement(u"r");
  // The tab is written as a reference because XML readers turn a raw tab in an attribute into a
  // space. The control character 1 has no legal form and is dropped.
  EXPECT_EQ(writer.AddAttribute(u"v", u"%s", u"q\"<&\t\x01"), 1);
  // A name that is not a name is refused, so no attribute breaks the document.
  EXPECT_EQ(writer.AddAttribute(u"x\"y", u"1"), 0);
  // In element text the tab and line feed stay raw, but the carriage return becomes a reference,
  // since a reader would otherwise fold CR LF into one line feed.
  writer.AddElement(u"t", u"%s", u"a<b&'c\"\r\n\t\x01\xFFFF\U0001F600");
  writer.EndElement();
  EXPECT_EQ(Out(),
            "<r v=\"q&quot;&lt;&amp;&#9;\">\r\n"
            "\t<t>a&lt;b&amp;&apos;c&quot;&#13;\n\t\xF0\x9F\x98\x80</t>\r\n</r>\r\n");
  ExpectWellFormed(Out(), "escaping");
}

// Texts no XML document may hold as they stand, written in UTF-8 and UTF-16:
// every unit is escaped, units a document may not hold are dropped, and
// xmllint and both of our readers take the document back with the text.
TEST(WriterEscapes, EveryUnitIsEscapedAndForbiddenUnitsDropped) {
  struct Case {
    const char* what;
    std::u16string text;
    std::u16string kept;  // what a reader gives back
  };
  // Literals are split where a hex digit follows an escape: \x takes in all hex digits after it,
  // so \xDC00 and b must not touch.
  const Case cases[] = {
      {"lone high surrogate before markup", u"\xD83D<b>&", u"<b>&"},
      {"lone low surrogate", u"a\xDC00" u"b", u"ab"},
      {"surrogate pair", u"\U0001F600<", u"\U0001F600<"},
      {"U+FFFE and U+FFFF", u"a\xFFFE" u"b\xFFFF" u"c", u"abc"},
      {"controls", u"a\x01\x1F" u"b", u"ab"},
      {"tab, line feed and return", u"a\tb\nc\rd", u"a\tb\nc\rd"},
      {"high surrogate at the end", u"x\xD800", u"x"},
  };
  for (int encoding : {2, 3}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (encoding == 2 ? " (UTF-8)" : " (UTF-16)"));
      QyMemFile file;
      QyXmlWrite writer;
      writer.SetFile(&file);
      writer.SetEncoding(encoding);
      writer.WriteDeclaration();
      writer.BeginElement(u"r");
      ASSERT_EQ(writer.AddAttribute(u"v", u"%s", c.text.c_str()), 1);
      writer.BeginElement(u"t");
      writer.SetText(u"%s", c.text.c_str());
      writer.EndElement();
      writer.BeginElement(u"d");
      // The added end marker would close the CDATA section early if the writer did not split it.
      writer.WriteCDataElement(c.text + u"]]>x");
      writer.EndElement();
      writer.EndElement();
      const std::string bytes = XmlMemContents(file);
      ExpectWellFormed(bytes, c.what);
      // ParseBuffer takes a writable buffer, so it gets a copy and the written bytes stay
      // unchanged.
      std::string copy = bytes;
      QyXmlParser parser;
      ASSERT_EQ(parser.ParseBuffer(reinterpret_cast<unsigned char*>(copy.data()), static_cast<uint32_t>(copy.size())),
                1);
      const COXParserElement* root = nullptr;
      // The document starts with a declaration, so the root element need not be object 0; the loop
      // takes the first object that is an element.
      for (int i = 0; i < parser.GetRoot()->NumObjects() && !root; ++i)
        if (parser.GetRoot()->GetObject(i)->IsElement())
          root = static_cast<const COXParserElement*>(parser.GetRoot()->GetObject(i));
      ASSERT_NE(root, nullptr);
      EXPECT_EQ(QyXmlAttrText(root->FindAttribute(u"v")), c.kept);
    }
  }
}

TEST(WriterEscapes, AttributeNamesMustBeNames) {
  struct Case {
    const char16_t* name;
    int taken;
  };
  // A name may start with a letter, an underscore or a character beyond ASCII, including one
  // stored as a surrogate pair. Digits and hyphens may follow but not lead, and an empty name, a
  // space, markup or a lone surrogate is refused.
  const Case cases[] = {{u"a", 1},     {u"_x-1.2", 1}, {u"xml:lang", 1}, {u"名前", 1}, {u"\U00010000" u"a", 1},
                        {u"", 0},      {u"1a", 0},     {u"-a", 0},       {u"a b", 0},  {u"x\"y", 0},
                        {u"a=b", 0},   {u"a<", 0},     {u"\xD800" u"a", 0}};
  for (const Case& c : cases) {
    QyMemFile file;
    QyXmlWrite writer;
    writer.SetFile(&file);
    writer.BeginElement(u"r");
    EXPECT_EQ(writer.AddAttribute(c.name, u"1"), c.taken) << plat::ToUtf8(c.name);
    writer.EndElement();
    // A refused name leaves a plain empty element, so the document must be well-formed in both
    // cases.
    ExpectWellFormed(XmlMemContents(file), "attribute name");
  }
}

TEST_F(WriterTest, CDataAndListsAndComments) {
  writer.WriteDeclaration();
  // XML forbids two hyphens in a row inside a comment, so the second of each pair is written as a
  // reference, and the greater-than sign is escaped too.
  writer.WriteGeneratorComment(u"Velunor -->x--", 0);
  writer.BeginElement(u"r");
  // The section is closed after the two brackets and a new one opened before the greater-than
  // sign, so the end marker never appears inside the data.
  writer.WriteCDataElement(u"a]]>b");
  writer.EndElement();
  // A reference is not recognised inside CDATA, so the section closes, the carriage return is
  // written as a reference between sections, and the line feed starts the next one.
  writer.WriteCData(0, u"x]]>y\r\nz");
  std::string out = Out();
  std::smatch m;
  // The version, date and time change from run to run, so a pattern checks their shape instead of
  // fixed text.
  ASSERT_TRUE(std::regex_search(
      out, m,
      std::regex("<!-- Generated by Velunor -&#45;&gt;x-&#45; Version [0-9.]+ on "
                 "[0-9]{1,2}/[0-9]{2}/[0-9]{4} [0-9]{1,2}:[0-9]{2} -->\r\n")));
  EXPECT_NE(out.find("<r><![CDATA[a]]]]><![CDATA[>b]]></r>\r\n"), std::string::npos);
  EXPECT_NE(out.find("\t <![CDATA[\r\nx]]]]><![CDATA[>y]]>&#13;<![CDATA[\nz\r\n\t ]]>\r\n"), std::string::npos);
}

TEST_F(WriterTest, ListsTenToALine) {
  int values[12];
  for (int i = 0; i < 12; ++i) values[i] = i + 1;
  // Each number is padded to five places. The tenth still gets its comma and space before the line
  // breaks; the last one of the list gets neither.
  writer.WriteIntList(1, values, 12);
  writer.WriteStringList(0, {u"a<b", u"c"});
  EXPECT_EQ(Out(),
            "\t    1,     2,     3,     4,     5,     6,     7,     8,     9,    10, \r\n"
            "\t   11,    12\r\n"
            "a&lt;b, c\r\n");
}

TEST_F(WriterTest, IndentationCapAndVersionOnce) {
  // The indent is capped at 255 characters, so level 300 gives 255 tabs.
  writer.WriteLine(300, u"x");
  writer.WriteOrvVersion(0);
  // The second call must add nothing: the version line is written once per writer.
  writer.WriteOrvVersion(0);
  EXPECT_EQ(Out(), std::string(255, '\t') + "x\r\n<OrvEx Version=\"1.01\" />\r\n");
}

// The version numbers of the line (the minor in two digits) and the indent
// character in its wide and narrow forms, the narrow one widened with its
// sign.
TEST_F(WriterTest, VersionNumbersAndIndentCharacters) {
  writer.SetOrvVersion(2, 5);
  writer.SetIndentWidth(1);
  writer.SetIndentChar(' ');
  writer.WriteLine(2, u"a");
  // U+3000 takes three bytes in UTF-8, E3 80 80, and still counts as one indent character.
  writer.SetIndentChar(u'\u3000');
  writer.WriteLine(1, u"b");
  // As a signed char, 0xE9 is -23, which widens to U+FFE9 and is written as EF BF A9.
  writer.SetIndentChar(static_cast<char>(0xE9));
  writer.WriteLine(1, u"c");
  writer.WriteOrvVersion(0);
  EXPECT_EQ(Out(), "  a\r\n\xE3\x80\x80" "b\r\n\xEF\xBF\xA9" "c\r\n<OrvEx Version=\"2.05\" />\r\n");
}

TEST_F(WriterTest, FontLines) {
  LOGFONTW font{};
  // The height is written in points at 96 dots per inch: 16 pixels * 72 / 96 = 12.00. The negative
  // sign is not written.
  font.lfHeight = -16;
  font.lfWidth = 0;
  font.lfWeight = 700;
  font.lfItalic = 1;
  std::u16string face = u"ＭＳ ゴシック";
  // The copy adds no terminator; the name ends properly because font{} zeroed the whole array.
  std::copy(face.begin(), face.end(), font.lfFaceName);
  // This colour value produces no Color attribute. The next call does: 0x00FF8040 holds 0x40, 0x80
  // and 0xFF from the low byte up, giving 64,128,255.
  writer.WriteFont(0, font, 0x80000000u);
  writer.WriteFont(1, font, 0x00FF8040u);
  EXPECT_EQ(Out(),
            "<Font Name=\"ＭＳ ゴシック\" Height=\"12.00\" Width=\"0.00\" Escapement=\"0\" "
            "Orientation=\"0\" Weight=\"700\" Italic=\"1\" Underline=\"0\" />\r\n"
            "\t<Font Name=\"ＭＳ ゴシック\" Height=\"12.00\" Width=\"0.00\" Escapement=\"0\" "
            "Orientation=\"0\" Weight=\"700\" Italic=\"1\" Underline=\"0\" "
            "Color=\"64,128,255\"/>\r\n");
}

TEST_F(WriterTest, SettingsThatTheSystemKeepsAtDefaults) {
  writer.SetLineEndMode(1);
  writer.SetBaseLevel(1);
  writer.SetFullEndTags(1);
  // With a line break as separator each attribute gets its own line, one level deeper than the
  // element. The break is written as given, so it stays CR LF although line end mode 1 ends the
  // lines with a bare line feed.
  writer.SetAttributeSeparator(u"\r\n");
  writer.BeginElement(u"a");
  writer.AddAttribute(u"x", u"1");
  writer.AddAttribute(u"y", u"2");
  writer.EndElement();
  EXPECT_EQ(Out(), "\t<a\r\n\t\tx=\"1\"\r\n\t\ty=\"2\"></a>\n");
}

// Without a file the depth is still counted and the writing calls do no harm. With no element
// open, attributes, text and CDATA are refused with 0, and closing returns 0 instead of going
// below zero.
TEST(QyXmlWrite, NoFileAndEmptyStack) {
  QyXmlWrite writer;
  EXPECT_EQ(writer.AddAttribute(u"a", u"1"), 0);
  EXPECT_EQ(writer.SetText(u"x"), 0);
  EXPECT_EQ(writer.WriteCDataElement(u"x"), 0);
  EXPECT_EQ(writer.EndElement(), 0);
  EXPECT_EQ(writer.BeginElement(u"a"), 1);
  EXPECT_EQ(writer.BeginElement(u"b"), 2);
  EXPECT_EQ(writer.EndElement(), 1);
  writer.WriteLine(0, u"nothing");
  EXPECT_EQ(writer.GetPath(), u"");
  writer.SetOption(u"Opt", 3);
  EXPECT_EQ(writer.GetOption(u"Opt"), 3);
  // Option names are case-sensitive, and a name that was not set reads as 0.
  EXPECT_EQ(writer.GetOption(u"opt"), 0);
}

// The same document in the three encodings, byte for byte, without a mark.
TEST(QyXmlWrite, EncodingsGolden) {
  auto write = [](int encoding) {
    QyMemFile file;
    QyXmlWrite writer;
    writer.SetFile(&file);
    writer.SetEncoding(encoding);
    writer.WriteDeclaration();
    writer.BeginElement(u"地点");
    writer.AddAttribute(u"名前", u"%s", u"東京&");
    writer.EndElement();
    return XmlMemContents(file);
  };
  std::string utf8 = write(2);
  EXPECT_EQ(utf8,
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
            "<\xE5\x9C\xB0\xE7\x82\xB9 \xE5\x90\x8D\xE5\x89\x8D=\"\xE6\x9D\xB1\xE4\xBA\xAC&amp;\"/>\r\n");
  std::string sjis = write(1);
  EXPECT_EQ(sjis,
            "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n"
            "<\x92\x6E\x93\x5F \x96\xBC\x91\x4F=\"\x93\x8C\x8B\x9E&amp;\"/>\r\n");
  std::string utf16 = write(3);
  std::u16string expected =
      u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<地点 名前=\"東京&amp;\"/>\r\n";
  // Must stop the test on a mismatch, since the loop indexes two bytes for each expected unit.
  ASSERT_EQ(utf16.size(), expected.size() * 2);
  for (size_t i = 0; i < expected.size(); ++i) {
    // Low byte first: the output is little-endian. The cast is needed because a plain char may be
    // signed, and bytes from 0x80 up would then compare as negative numbers.
    EXPECT_EQ(static_cast<unsigned char>(utf16[2 * i]), expected[i] & 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(utf16[2 * i + 1]), expected[i] >> 8);
  }
  // An encoding number the writer does not know yields no output at all, not a fallback to another
  // encoding.
  EXPECT_TRUE(write(7).empty());
  for (const std::string* doc : {&utf8, &sjis, &utf16}) ExpectWellFormed(*doc, "encoding");
}

// Hostile values still give a well-formed document that reads back.
TEST(QyXmlWrite, HostileValuesStayWellFormed) {
  // Joins quotes, markup, the CDATA end marker, double hyphens and characters XML forbids, so that
  // one string strains attributes, text, comments, lists and CDATA alike.
  const std::u16string hostile = u"\"'<>&]]>--\x01\x1F\xFFFF-";
  QyMemFile file;
  QyXmlWrite writer;
  writer.SetFile(&file);
  writer.WriteDeclaration();
  writer.WriteGeneratorComment(hostile, 1);
  writer.BeginElement(u"r");
  writer.AddAttribute(u"n", u"%s", hostile.c_str());
  writer.AddElement(u"t", u"%s", hostile.c_str());
  writer.BeginElement(u"c");
  writer.WriteCDataElement(hostile);
  writer.EndElement();
  writer.WriteStringList(1, {hostile, hostile});
  writer.WriteCData(1, hostile);
  writer.EndElement();
  std::string out = XmlMemContents(file);
  ExpectWellFormed(out, "hostile");
  QyXmlParser parser;
  EXPECT_EQ(parser.ParseBuffer(reinterpret_cast<unsigned char*>(out.data()),
                               static_cast<uint32_t>(out.size())),
            1);
  // XML 1.0 allows this character neither raw nor as a reference, so it has to be dropped.
  EXPECT_EQ(out.find('\x01'), std::string::npos);
}

TEST(QyFormatVersionText, FromProgramVersion) {
  std::u16string text = QyFormatVersionText(0);
  // regex_match must cover the whole string, so this also proves that argument 0 adds no build
  // number.
  EXPECT_TRUE(std::regex_match(plat::ToUtf8(text), std::regex("Version [0-9]+\\.[0-9]+")));
  std::u16string build = QyFormatVersionText(1);
  EXPECT_TRUE(std::regex_match(plat::ToUtf8(build), std::regex("Version [0-9]+\\.[0-9]+ Build [0-9]+")));
}

}  // namespace

namespace {

TEST(QyXmlWrite, PointListTenToALine) {
  QyMemFile file;
  QyXmlWrite writer;
  writer.SetFile(&file);
  std::vector<_FPOINT> points;
  // Negating the integer i gives 0 for the first point, where a double would give -0. The third
  // coordinate, 99, must not show up in the output.
  for (int i = 0; i < 12; ++i) points.emplace_back(i + 0.5, -i, 99.0);
  writer.WritePointList(2, points.data(), 12);
  EXPECT_EQ(XmlMemContents(file),
            "\t\t0.5,0, 1.5,-1, 2.5,-2, 3.5,-3, 4.5,-4, 5.5,-5, 6.5,-6, 7.5,-7, 8.5,-8, 9.5,-9, \r\n"
            "\t\t10.5,-10, 11.5,-11\r\n");
}

TEST(QyXmlWrite, ImagesFolderBesideDocument) {
  TestScratch dir;
  QyXmlWrite writer;
  EXPECT_EQ(writer.GetImagesFolder(), u"");
  writer.SetPath(plat::FromUtf8(dir.Path("sub/layer.navex")));
  std::u16string folder = writer.GetImagesFolder();
  EXPECT_EQ(folder, plat::FromUtf8(dir.Path("sub/layer.Images/")));
  // Nothing in the test makes this folder, so asking for its name is what creates it on disk.
  EXPECT_TRUE(std::filesystem::is_directory(plat::ToUtf8(folder)));
}

}  // namespace

#include "net/qy_xml_values.h"

namespace {

// Data blocks written as letter text come back through the value readers.
TEST(QyXmlWrite, BlobRoundTrip) {
  std::u16string secret = u"調査メモ: 秘密 & <data>";
  // The blob is raw bytes, two for each UTF-16 unit, hence the doubled size.
  std::string raw(reinterpret_cast<const char*>(secret.data()), secret.size() * 2);
  for (int encoding : {2, 3}) {
    for (int compress : {0, 1}) {
      QyMemFile file;
      QyXmlWrite writer;
      writer.SetFile(&file);
      writer.SetEncoding(encoding);
      writer.WriteText(u"<b>");
      writer.WriteBlob(raw.data(), static_cast<int>(raw.size()), compress, u"key", 16);
      writer.WriteText(u"</b>");
      std::string out = XmlMemContents(file);
      QyXmlParser parser;
      // Two zero bytes follow the document, enough to end it in either encoding. They are left out
      // of the size passed to the parser.
      std::string buffer = out + std::string(2, '\0');
      // This document has no declaration, so the mark FF FE is put in front to show that it is
      // little-endian UTF-16.
      if (encoding == 3) buffer = "\xFF\xFE" + buffer;
      ASSERT_EQ(parser.ParseBuffer(reinterpret_cast<unsigned char*>(buffer.data()),
                                   static_cast<uint32_t>(buffer.size() - 2)),
                1);
      auto* b = static_cast<COXParserElement*>(parser.GetRoot()->GetObject(0));
      std::u16string text;
      // The compress flag and key must match those given to WriteBlob. This reader takes the
      // element, while QyXmlReadBlob below takes the text node inside it.
      ASSERT_EQ(QyXmlReadBlobText(b, compress, u"key", text), 1) << encoding << compress;
      EXPECT_EQ(text, secret);
      int count = 0;
      uint8_t* bytes = QyXmlReadBlob(b->GetObject(0), compress, u"key", &count);
      ASSERT_NE(bytes, nullptr);
      EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), count), raw);
      // The caller owns the returned block and must release it with free, not delete.
      std::free(bytes);
    }
  }
  // count starts at 5 to show that a null node resets it to 0 as well as returning null.
  int count = 5;
  EXPECT_EQ(QyXmlReadBlob(nullptr, 0, nullptr, &count), nullptr);
  EXPECT_EQ(count, 0);
}

}  // namespace

namespace {

// A font written by the writer reads back through the font reader.
TEST(QyXmlWrite, FontRoundTrip) {
  LOGFONTW font{};
  // Sizes pass through points with two decimals and must come back exact: 21 pixels is 15.75
  // points, and 15.75 * 96 / 72 is 21 again.
  font.lfHeight = -21;
  font.lfWidth = 8;
  font.lfEscapement = 900;
  font.lfWeight = 700;
  font.lfUnderline = 1;
  std::u16string face = u"游ゴシック & <x>";
  std::copy(face.begin(), face.end(), font.lfFaceName);
  QyMemFile file;
  QyXmlWrite writer;
  writer.SetFile(&file);
  writer.WriteFont(0, font, 0x00102030u);
  std::string out = XmlMemContents(file) + std::string(2, '\0');
  QyXmlParser parser;
  ASSERT_EQ(parser.ParseBuffer(reinterpret_cast<unsigned char*>(out.data()),
                               static_cast<uint32_t>(out.size() - 2)),
            1);
  auto* element = static_cast<COXParserElement*>(parser.GetRoot()->GetObject(0));
  LOGFONTW back{};
  // Starts with a value different from the expected one, so a colour the reader failed to set
  // would be noticed.
  uint32_t color = 0xFFFFFFFFu;
  EXPECT_EQ(QyXmlReadFont(element, &back, &color), 1);
  EXPECT_EQ(std::u16string(back.lfFaceName), face);
  EXPECT_EQ(back.lfHeight, -21);
  EXPECT_EQ(back.lfWidth, 8);  // 8 px -> 6.00 pt -> 8 px
  EXPECT_EQ(back.lfEscapement, 900);
  EXPECT_EQ(back.lfWeight, 700);
  EXPECT_EQ(back.lfUnderline, 1);
  EXPECT_EQ(back.lfCharSet, 128);  // from the default GUI font
  EXPECT_EQ(color, 0x00102030u);
}

}  // namespace
