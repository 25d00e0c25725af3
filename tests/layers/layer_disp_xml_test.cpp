/*
 * Takes the eight LayerDisp records of a layer through their XML form. A small OrvBase object
 * writes them to a file with WriteLayerDisps and gets them back through ReadLayerDisp, which is
 * handed one element at a time. The other tests parse short snippets and call ReadLayerDisp
 * directly, to show which record an element selects and how incomplete or oversized values are
 * treated.
 */
#include "layers/layer_disp_xml.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/orv_base.h"
#include "core/orv_base_parser.h"
#include "core/orv_xml_write.h"
#include "layers/layer_disp.h"
#include "net/qy_xml_parser.h"
#include "net/xml_node.h"
#include "platform/plat_logfont.h"
#include "platform/plat_utf8.h"
#include "../support/test_scratch.h"

namespace {

// An object whose element holds the eight records.
struct DispHolder : OrvBase {
  // The slot follows from kind and BK: the cases below put NODE with BK 0 in slot 0, ARC with BK 0
  // in slot 2, POL with BK set in 5 and PNT with BK set in 7. The file lists ARC before NODE, so
  // file order is not array order.
  LayerDisp records[kLayerDispCount];
  int WriteXml(OrvXmlWrite* writer, int level, int) override {
    writer->WriteLine(level, u"<Holder>");
    WriteLayerDisps(writer, level + 1, records);
    writer->WriteLine(level, u"</Holder>");
    return 1;
  }
  // Children of <LayerDisp> are kept (0) until their element completes.
  int ReadXml(COXParserElement* element, OrvBaseParser*) override { return ReadLayerDisp(element, records); }
};

// Gives each record its own bytes: shapes run from 0 to 119 and attributes from 255 down to 192,
// so the two lists never share a value and none is cut by the cast. Record 2 gets the shapes 32 to
// 39 that the text check looks for.
void Fill(DispHolder& holder) {
  for (int r = 0; r < kLayerDispCount; ++r) {
    LayerDisp& d = holder.records[r];
    for (int i = 0; i < 8; ++i) {
      d.LDShape[i] = static_cast<uint8_t>(r * 16 + i);
      d.LDAttrib[i] = static_cast<uint8_t>(255 - r * 8 - i);
    }
    d.Horzontal = static_cast<uint8_t>(r);
    d.SizeFix = static_cast<uint8_t>(r + 1);
    d.NoGdiplus = static_cast<uint8_t>(r & 1);
    d.NoMark = static_cast<uint8_t>(200 + r);
    d.Font->lfHeight = -(10 + r);
    d.Font->lfWeight = r % 2 ? 700 : 400;
    d.Font->lfItalic = static_cast<uint8_t>(r & 1);
    const char16_t face[] = u"IPAゴシック";
    // The whole array is cleared first, since a longer default name would otherwise leave
    // characters behind the new terminator.
    for (char16_t& c : d.Font->lfFaceName) c = 0;
    for (int i = 0; face[i]; ++i) d.Font->lfFaceName[i] = face[i];
    d.FontColor = 0x010203u * static_cast<uint32_t>(r + 1);
  }
}

// The first element child of a parsed snippet.
const COXParserElement* Parse(QyXmlParser& parser, const char16_t* text) {
  // The element returned belongs to the parser's tree, so callers keep the parser alive while they
  // use it. Nodes of other types before the first element are passed over.
  EXPECT_EQ(parser.ParseText(text), 1);
  const COXParserElement* root = parser.GetRoot();
  for (int i = 0; i < root->NumObjects(); ++i) {
    if (root->GetObject(i)->GetType() == QyXmlNodeElement) return static_cast<const COXParserElement*>(root->GetObject(i));
  }
  return nullptr;
}

}  // namespace

TEST(LayerDispXml, EightRecordsWriteWellFormedAndReadBackEqual) {
  TestScratch dir;
  DispHolder original;
  Fill(original);
  const std::u16string path = dir.Wide("disp.xml");
  ASSERT_EQ(original.SaveXmlFile(path, nullptr, 0, 0), 1);
  // The outside check for well-formed XML runs only where the shell finds xmllint; elsewhere the
  // test goes on without it.
  if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
    EXPECT_EQ(std::system(("xmllint --noout '" + dir.Path("disp.xml") + "'").c_str()), 0);
  }
  const std::string text = TestScratch::ReadFile(dir.Path("disp.xml"));
  // Kinds in the order ARC, NODE, POL, PNT, BK 0 before 1.
  const char* starts[] = {"Type=\"ARC\" BK=\"0\"", "Type=\"ARC\" BK=\"1\"", "Type=\"NODE\" BK=\"0\"",
                          "Type=\"NODE\" BK=\"1\"", "Type=\"POL\" BK=\"0\"", "Type=\"POL\" BK=\"1\"",
                          "Type=\"PNT\" BK=\"0\"", "Type=\"PNT\" BK=\"1\""};
  // Each search starts where the last one matched, so the test fails if the elements are all
  // present but in another order.
  size_t at = 0;
  for (const char* start : starts) {
    const size_t found = text.find(start, at);
    ASSERT_NE(found, std::string::npos) << start;
    at = found;
  }
  EXPECT_NE(text.find("<LDShape>32,33,34,35,36,37,38,39</LDShape>\r\n"), std::string::npos);
  EXPECT_NE(text.find("<LDOptions Horzontal=\"2\" SizeFix=\"3\" NoGdiplus=\"0\" NoMark=\"202\"/>"),
            std::string::npos);

  DispHolder back;
  // Record 0 has height -10 and weight 400, which is wrong for the others: record 3, for one, must
  // come back with -13, 700 and italic.
  for (LayerDisp& d : back.records) d.Font = original.records[0].Font;  // overwritten by the reader
  ASSERT_EQ(back.ReadXmlPath(path, 0, 0, nullptr), 1);
  for (int r = 0; r < kLayerDispCount; ++r) {
    EXPECT_TRUE(back.records[r].Equals(original.records[r])) << r;
  }
}

// The type matches in any letter case, and a BK other than 0 counts as 1, so "pol" with 7 selects
// slot 5. An unknown type, a missing attribute or another element name gives 0.
TEST(LayerDispXml, ChoosesTheRecordByTypeAndBk) {
  struct Case {
    const char16_t* text;
    int answer;
    int index;  // the record changed, -1 none
  } cases[] = {
      {u"<LayerDisp Type=\"pol\" BK=\"7\"><LDShape>9</LDShape></LayerDisp>", 1, 5},
      {u"<LayerDisp Type=\"NODE\" BK=\"0\"><LDShape>9</LDShape></LayerDisp>", 1, 0},
      {u"<LayerDisp Type=\"Pnt\" BK=\"1\"><LDShape>9</LDShape></LayerDisp>", 1, 7},
      {u"<LayerDisp Type=\"TXT\" BK=\"0\"><LDShape>9</LDShape></LayerDisp>", 0, -1},
      {u"<LayerDisp Type=\"ARC\"><LDShape>9</LDShape></LayerDisp>", 0, -1},
      {u"<LayerDisp BK=\"0\"><LDShape>9</LDShape></LayerDisp>", 0, -1},
      {u"<Other Type=\"ARC\" BK=\"0\"><LDShape>9</LDShape></Other>", 0, -1},
  };
  for (const Case& c : cases) {
    LayerDisp records[kLayerDispCount];
    QyXmlParser parser;
    EXPECT_EQ(ReadLayerDisp(Parse(parser, c.text), records), c.answer) << plat::ToUtf8(c.text);
    // All eight records are looked at, so a value that lands in the wrong slot is caught as well.
    for (int r = 0; r < kLayerDispCount; ++r) {
      EXPECT_EQ(records[r].LDShape[0], r == c.index ? 9 : 0) << plat::ToUtf8(c.text) << " record " << r;
    }
  }
}

TEST(LayerDispXml, ByteListsKeepUnlistedBytesAndCutToTheLowByte) {
  LayerDisp records[kLayerDispCount];
  // The filler 0x77 marks the bytes that a short list does not reach.
  for (int i = 0; i < 8; ++i) records[2].LDShape[i] = records[2].LDAttrib[i] = 0x77;
  records[2].NoMark = 5;
  QyXmlParser parser;
  const COXParserElement* e = Parse(parser,
                                    u"<LayerDisp Type=\"ARC\" BK=\"0\"><LDShape>300,1,2</LDShape>"
                                    u"<LDAttrib>1,2,3,4,5,6,7,8,9,10</LDAttrib><LDOptions SizeFix=\"258\"/>"
                                    u"</LayerDisp>");
  ASSERT_EQ(ReadLayerDisp(e, records), 1);
  // 300 is cut to 44, and the five bytes after the third value keep their filler. In the longer
  // list the ninth and tenth values are ignored, and SizeFix 258 becomes 2.
  const uint8_t shape[8] = {44, 1, 2, 0x77, 0x77, 0x77, 0x77, 0x77};
  const uint8_t attrib[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(records[2].LDShape[i], shape[i]) << i;
    EXPECT_EQ(records[2].LDAttrib[i], attrib[i]) << i;
  }
  EXPECT_EQ(records[2].SizeFix, 2);
  EXPECT_EQ(records[2].NoMark, 5);  // absent attribute: unchanged
}
