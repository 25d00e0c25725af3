// The quick shapes' XML document: its lines as written, the reading of
// legacy and extra attributes, round trips of every kind, and xmllint's
// acceptance of the stored form.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "qshape_support.h"
#include "shapes/orv_qshape.h"
#include "sketch_fixture.h"

namespace {

// The fixed uID and uTm let the expected lines spell out their hexadecimal forms, ABC and 5F00.
// The z of 9 is there to show that it gets lost in the document. Because -i is negated as an
// integer, point 0 has y = 0 and not -0, and prints as "0,0".
std::unique_ptr<QShapeV> Line(int type, int count) {
  auto e = std::make_unique<QShapeV>();
  e->Type = type;
  e->uID = 0xABC, e->uTm = 0x5F00;
  for (int i = 0; i < count; ++i) e->Points.push_back({i * 1.5, -i * 0.25, 9});
  return e;
}

// Leaves out the closing "Generated on" comment, so that two stored forms can be compared as whole
// strings.
std::string Body(OrvQShape& shape) { return WithoutComment(StoredText(shape)); }

}  // namespace

TEST(QShapeXml, EmptyObjectWritesItsTitleOnly) {
  OrvQShape shape;
  shape.SetTitle(u"注記<1>");
  const std::vector<std::string> lines = LinesOf(StoredText(shape));
  // Exactly five lines also means that no Coord line appears for an object whose Std, Type and Kei
  // were left alone.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "<?xml version=\"1.0\" encoding=\"utf-8\"?>");
  EXPECT_EQ(lines[1], "<OrvQShape>");
  EXPECT_EQ(lines[2], "\t<Title>注記&lt;1&gt;</Title>");
  EXPECT_EQ(lines[3], "</OrvQShape>");
  // rfind with position 0 tests for a prefix; the rest of the comment is left unchecked.
  EXPECT_EQ(lines[4].rfind("<!-- Generated on ", 0), 0u);
  EXPECT_EQ(shape.IsModified(), 0);
}

// Expected lines are picked by index, so a line more or less in one element shifts all later
// checks. The line takes 4 to 10, the area 11 to 16, the symbol 17, the text 18 to 20 and the
// pattern 21 to 23.
TEST(QShapeXml, LinesOfEveryKind) {
  OrvQShape shape;
  shape.SetTitle(u"Q");
  shape.Std = 1, shape.Type = 1, shape.Kei = 9;
  auto line = Line(1, 23);
  line->Color = 0x0080ff;  // red 255, green 128, blue 0
  shape.InsertElement(1, std::move(line));
  auto area = Line(4, 3);
  area->FillType = 2, area->FillColor = 0x00ff00, area->Arrow = 2.5f, area->ArrowFlag = 1;
  area->Memo = {1, u"a\r\nb"};
  shape.InsertElement(2, std::move(area));
  auto symbol = std::make_unique<QShapeS>();
  symbol->Type = 12, symbol->uID = 1, symbol->uTm = 2, symbol->Position = {1.25, 2, 0};
  shape.InsertElement(3, std::move(symbol));
  auto text = std::make_unique<QShapeT>();
  text->Type = 91, text->uID = 3, text->uTm = 4, text->Text = u"文字&";
  // Red is the low byte: 0x30, 0x20, 0x10 is written as "48,32,16".
  text->ColorBk = 0x00102030;
  shape.InsertElement(4, std::move(text));
  auto pattern = std::make_unique<QShapePat>();
  // Sizes are written with two decimals, so 3.456 becomes 3.46. The round trip below therefore
  // compares documents and not this field.
  pattern->Type = 81, pattern->uID = 5, pattern->uTm = 6, pattern->Size = 3.456, pattern->Hide = 1;
  pattern->Memo = {0, u"x"};
  shape.InsertElement(5, std::move(pattern));

  const std::vector<std::string> l = LinesOf(Body(shape));
  ASSERT_GE(l.size(), 25u);
  EXPECT_EQ(l[3], "\t<Coord Std=\"1\" Type=\"1\" Kei=\"9\" Zone=\"0\"/>");
  // Without an arrow size or a fill the four attributes from Arrow to FillType are left out, and
  // two blanks remain before the bracket.
  EXPECT_EQ(l[4],
            "\t<QShapeV Type=\"1\" uID=\"ABC\" uTm=\"5F00\" LineType=\"0\" Width=\"1.00\" Color=\"255,128,0\" Fix=\"1\" "
            "Hide=\"0\" Alpha=\"1.00\" Mark=\"0\"  >");
  EXPECT_EQ(l[5], "\t\t<POS>");
  // 23 points: lines of 10, 10 and 3; full lines end in ", ".
  EXPECT_EQ(l[6].rfind("\t\t\t0,0, 1.5,-0.25, ", 0), 0u);
  EXPECT_EQ(l[6].substr(l[6].size() - 2), ", ");
  EXPECT_EQ(l[7].substr(l[7].size() - 2), ", ");
  // Points 20 to 22: 20 * 1.5 = 30 and -20 * 0.25 = -5, up to 33,-5.5. The last line has no
  // trailing separator.
  EXPECT_EQ(l[8], "\t\t\t30,-5, 31.5,-5.25, 33,-5.5");
  EXPECT_EQ(l[9], "\t\t</POS>");
  EXPECT_EQ(l[10], "\t</QShapeV>");
  EXPECT_EQ(l[11],
            "\t<QShapeV Type=\"4\" uID=\"ABC\" uTm=\"5F00\" LineType=\"0\" Width=\"1.00\" Color=\"0,0,255\" Fix=\"1\" "
            "Hide=\"0\" Alpha=\"1.00\" Mark=\"0\" Arrow=\"2.50\" ArrowFlag=\"1\" FillColor=\"0,255,0\" FillType=\"2\">");
  // The memo's CR as a character reference (a raw one reads back as LF),
  // its LF as it is.
  EXPECT_EQ(l[15], "\t\t<QShapeMemo Type=\"1\">a&#13;\nb</QShapeMemo>");
  // An element with neither memo nor text closes itself; a memo gives the pattern below an opening
  // and a closing line.
  EXPECT_EQ(l[17],
            "\t<QShapeS Type=\"12\" uID=\"1\" uTm=\"2\" Pos=\"1.25 2\" Color=\"255,0,0\" Fix=\"1\" Hide=\"0\" "
            "Mark=\"0\" Open=\"0\" Size=\"5.00\" />");
  EXPECT_EQ(l[18],
            "\t<QShapeT Type=\"91\" uID=\"3\" uTm=\"4\" Pos=\"0 0\" Color=\"255,0,0\" ColorBk=\"48,32,16\" Fix=\"1\" "
            "Hide=\"0\" Height=\"5.00\" BkMode=\"0\" Align=\"0\" Mark=\"0\" >");
  EXPECT_EQ(l[19], "\t\t<QShapeText>文字&amp;</QShapeText>");
  EXPECT_EQ(l[20], "\t</QShapeT>");
  EXPECT_EQ(l[21],
            "\t<QShapePat Type=\"81\" uID=\"5\" uTm=\"6\" Pos=\"0 0\" Fix=\"1\" Hide=\"1\" Mark=\"0\" RenderID=\"0\" "
            "Size=\"3.46\">");
  EXPECT_EQ(l[22], "\t\t<QShapeMemo Type=\"0\">x</QShapeMemo>");
  EXPECT_EQ(l[23], "\t</QShapePat>");
  EXPECT_EQ(l[24], "</OrvQShape>");

  // Read back and written again: the same document.
  OrvQShape again;
  EXPECT_EQ(LoadText(again, StoredText(shape)), 1);
  // InsertElement marks a shape as modified, but loading must leave the flag at 0.
  EXPECT_EQ(again.IsModified(), 0);
  EXPECT_EQ(Body(again), Body(shape));
  ASSERT_EQ(again.GetCount(), 5);
  const auto& a = static_cast<const QShapeV&>(*again.GetValidElement(2));
  EXPECT_EQ(a.Memo.Text, u"a\r\nb");
  EXPECT_EQ(a.FillColor, 0x00ff00u);
  const auto& t = static_cast<const QShapeT&>(*again.GetValidElement(4));
  EXPECT_EQ(t.ColorBk, 0x00102030u);  // written background: top byte 0
  EXPECT_EQ(static_cast<const QShapePat&>(*again.GetValidElement(5)).Hide, 1);
  EXPECT_EQ(static_cast<const QShapeV&>(*again.GetValidElement(1)).Color, 0x0080ffu);
}

TEST(QShapeXml, DefaultsThatAreNotWrittenSurviveOrDropAsSaid) {
  OrvQShape shape;
  auto area = Line(4, 3);
  area->ArrowFlag = 1;  // without an arrow size: not written
  shape.InsertElement(1, std::move(area));
  auto text = std::make_unique<QShapeT>();
  text->Type = 91;
  shape.InsertElement(2, std::move(text));
  OrvQShape again;
  LoadText(again, StoredText(shape));
  const auto& a = static_cast<const QShapeV&>(*again.GetValidElement(1));
  // The flag set above comes back as 0 because it is written only along with an arrow size. The
  // absent fill attributes leave FillType at -1.
  EXPECT_EQ(a.FillType, -1); EXPECT_EQ(a.FillColor, 0x0000ffu); EXPECT_EQ(a.ArrowFlag, 0u);
  EXPECT_EQ(a.Points.size(), 3u);
  EXPECT_EQ(a.Points[2].z, 0);  // z is not written
  // An unset background reads as 0xffffffff, which stays distinct from a written colour, whose top
  // byte is 0.
  EXPECT_EQ(static_cast<const QShapeT&>(*again.GetValidElement(2)).ColorBk, 0xffffffffu);
}

TEST(QShapeXml, ReadsLegacyAttributesAndIgnoresExtras) {
  // Element and attribute names vary in case here (QSHAPES, type, POS) and must still be
  // recognised. Points may come from the attribute, from a Pos child or from both, with blanks or
  // commas between numbers.
  const std::string doc =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<OrvQShape>\r\n<Title>t</Title>\r\n"
      "<QShapeV Type=\"2\" color=\"ff00\" fillcolor=\"12\" FillType=\"0\" Points=\"1 2, 3 4 5\" Extra=\"1\">"
      "<Pos>6,7</Pos><Unknown/><QShapeMemo Type=\"2\">m\nn</QShapeMemo></QShapeV>\r\n"
      "<QSHAPES type=\"14\" POS=\"1,2,3\" Color=\"#0a0b0c\"/>\r\n"
      "<QShapeT Text=\"x\ny\" Pos=\"1 1\"/>\r\n"
      "<QShapePat Pos=\"2 2\"/>\r\n"
      "<QShapeV Type=\"1\" Points=\"1 1\"/>\r\n"
      "<Other/>\r\n</OrvQShape>\r\n";
  OrvQShape shape;
  EXPECT_EQ(LoadText(shape, doc), 1);
  EXPECT_EQ(shape.GetTitle(), u"t");
  // Other and Unknown create no element, while the line with one point still counts.
  ASSERT_EQ(shape.GetCount(), 5);
  const auto& v = static_cast<const QShapeV&>(*shape.GetValidElement(1));
  // Bare hexadecimal digits are the stored value itself: "ff00" is 0xff00. With a leading # the
  // order is red, green, blue, so "#0a0b0c" below turns into 0x0c0b0a.
  EXPECT_EQ(v.Color, 0xff00u); EXPECT_EQ(v.FillColor, 0x12u);
  ASSERT_EQ(v.Points.size(), 3u);  // "1 2, 3 4" and the <Pos> child; a lone 5 dropped
  // An x of 6 shows that the leftover 5 is not paired with the first number of the Pos child.
  EXPECT_EQ(v.Points[2].x, 6);
  // A lone LF in a memo is read as CR LF, whereas the CR LF pair in the round trip above is not
  // doubled.
  EXPECT_EQ(v.Memo.Type, 2); EXPECT_EQ(v.Memo.Text, u"m\r\nn");
  const auto& s = static_cast<const QShapeS&>(*shape.GetValidElement(2));
  // A third coordinate is read here although the writer puts out only x and y.
  EXPECT_EQ(s.Type, 14); EXPECT_EQ(s.Position.z, 3); EXPECT_EQ(s.Color, 0x0c0b0au);
  const auto& t = static_cast<const QShapeT&>(*shape.GetValidElement(3));
  // Without a Type attribute a text becomes 91 and, below, a pattern becomes 81.
  EXPECT_EQ(t.Type, 91);
  EXPECT_EQ(shape.GetValidElement(4)->Type, 81);
  EXPECT_EQ(shape.GetValidElement(5), nullptr);  // one point: kept but not valid
}

TEST(QShapeXml, StoredFormPassesXmllint) {
  if (std::system("command -v xmllint >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint is not installed";
  TestScratch dir;
  OrvQShape shape;
  auto line = Line(5, 12);
  // XML 1.0 forbids the character 0x01 even as a reference, so escaping alone would not pass. The
  // blank after \x01 ends the escape; without it the e of "end" would be taken as another
  // hexadecimal digit.
  line->Memo = {0, u"<&>\"'\x01 end"};
  shape.InsertElement(1, std::move(line));
  auto text = std::make_unique<QShapeT>();
  // The sequence "]]>" may not stand literally in character data, so its > has to be escaped.
  text->Type = 92, text->Text = u"a]]>b";
  shape.InsertElement(2, std::move(text));
  {
    // The enclosing block closes the stream, and so flushes the file, before xmllint opens it.
    std::ofstream out(dir.Path("q.xml"), std::ios::binary);
    out << StoredText(shape);
  }
  int status = 0;
  const std::string lint = ShellOutput("xmllint --noout '" + dir.Path("q.xml") + "' 2>&1", &status);
  // xmllint exits with a nonzero status when the document is not well-formed; its messages are
  // shown on failure.
  EXPECT_EQ(status, 0) << lint;
}
