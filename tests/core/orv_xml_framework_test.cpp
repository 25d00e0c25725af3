#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/orv_base.h"
#include "core/orv_base_parser.h"
#include "core/orv_key_pair.h"
#include "core/orv_scale_disp_control.h"
#include "core/orv_xml_write.h"
#include "core_test_util.h"
#include "foundation/qy_file.h"
#include "net/qy_xml_values.h"
#include "net/xml_node.h"
#include "platform/plat_logfont.h"

namespace {

std::vector<std::string>* g_events = nullptr;

void Note(const std::string& text) {
  if (g_events) g_events->push_back(text);
}

std::string Name(const COXParserElement* element) { return plat::ToUtf8(element->GetName()); }

// A child read from its own element inside the sample's element.
struct ChildObject : OrvBase {
  int value = 0;
  int ReadXml(COXParserElement* element, OrvBaseParser*) override {
    Note("child read " + Name(element));
    if (Name(element) == "Value") value = QyXmlElementInt(element);
    return 1;
  }
  void OnXmlReadEnd(OrvBaseParser*) override { Note("child end"); }
};

// An object with an element of its own: attributes, a scale control, a font,
// a memo, its parameters and one child object.
struct XmlObject : OrvBase {
  int number = 0;
  ScaleDispControl scale;
  plat::LOGFONTW font = OrvDefaultGuiFont();
  int32_t color = -1;
  FontExParams fontEx;
  std::unique_ptr<ChildObject> child;

  int WriteXml(OrvXmlWrite* writer, int level, int) override {
    writer->WriteLine(level, u"<XmlObject Title=\"%s\" Number=\"%d\">", QyXmlEscape(GetTitle(), 1).c_str(),
                      number);
    writer->WriteScaleDispControl(level + 1, scale);
    writer->WriteFontEx(level + 1, font, color, fontEx);
    writer->WriteMemo(level + 1, GetMemo());
    WriteKeyListXml(writer, level + 1);
    if (child) {
      writer->WriteLine(level + 1, u"<Child>");
      writer->WriteLine(level + 2, u"<Value>%d</Value>", child->value);
      writer->WriteLine(level + 1, u"</Child>");
    }
    writer->WriteLine(level, u"</XmlObject>");
    return 1;
  }
  void OnXmlChildElement(COXParserElement* element, OrvBaseParser* parser) override {
    Note("begin " + Name(element) + " " + std::to_string(parser->GetCurrentDepth()));
    if (Name(element) == "Child") {
      child = std::make_unique<ChildObject>();
      parser->PushTarget(child.get());
    }
  }
  int ReadXml(COXParserElement* element, OrvBaseParser*) override {
    const std::string name = Name(element);
    Note("read " + name);
    if (name == "XmlObject") {
      if (auto* a = element->FindAttributeNoCase(u"Title")) SetTitle(QyXmlAttrText(a).c_str());
      if (auto* a = element->FindAttributeNoCase(u"Number")) number = QyXmlAttrInt(a);
    } else if (name == "ScaleDispControl") {
      ScaleDispControl::ReadXml(element, &scale);
    } else if (name == "FontEx") {
      OrvXmlReadFontEx(element, &font, &color, &fontEx);
    } else if (name == "Memo") {
      std::u16string memo;
      OrvXmlReadMemo(element, &memo);
      SetMemo(memo);
    } else if (name == "OrvKeyListKey") {
      ReadKeyListXml(element);
    }
    return 1;
  }
  void OnXmlChildBegin(COXParserElement* element, OrvBaseParser*) override {
    Note("after " + Name(element));
  }
  void OnXmlReadEnd(OrvBaseParser*) override { Note("end"); }
};

void FillSample(XmlObject& object) {
  object.SetTitle(u"調査 <A&B> \"q\"");
  object.number = -12;
  object.scale = {1, 5000.f, 1000.f};
  object.font.lfHeight = -16;
  object.font.lfWeight = 700;
  object.color = 0x203040;
  object.fontEx.size = 40;
  object.fontEx.FontFlag = 3;
  object.fontEx.FontHeight = 2.5;
  object.SetMemo(u"line one\r\nline ]] two\r\n");
  object.SetParam(u"@DrawOrder", u"1,2,3");
  object.SetParam(u"Note", u"first\r\nsecond");
  object.child = std::make_unique<ChildObject>();
  object.child->value = 77;
}

void ExpectSame(const XmlObject& a, const XmlObject& b) {
  EXPECT_EQ(a.GetTitle(), b.GetTitle());
  EXPECT_EQ(a.number, b.number);
  EXPECT_EQ(a.scale.Ctrl, b.scale.Ctrl);
  EXPECT_EQ(a.scale.MinDenomi, b.scale.MinDenomi);
  EXPECT_EQ(a.scale.MaxDenomi, b.scale.MaxDenomi);
  EXPECT_EQ(a.font.lfHeight, b.font.lfHeight);
  EXPECT_EQ(a.font.lfWeight, b.font.lfWeight);
  EXPECT_EQ(std::u16string(a.font.lfFaceName), std::u16string(b.font.lfFaceName));
  EXPECT_EQ(a.color, b.color);
  EXPECT_EQ(a.fontEx.size, b.fontEx.size);
  EXPECT_EQ(a.fontEx.FontFlag, b.fontEx.FontFlag);
  EXPECT_EQ(a.fontEx.FontHeight, b.fontEx.FontHeight);
  EXPECT_EQ(a.GetMemo(), b.GetMemo());
  ASSERT_EQ(a.GetKeyPairs().size(), b.GetKeyPairs().size());
  for (size_t i = 0; i < a.GetKeyPairs().size(); ++i) {
    EXPECT_EQ(a.GetKeyPairs()[i].key, b.GetKeyPairs()[i].key);
    EXPECT_EQ(a.GetKeyPairs()[i].value, b.GetKeyPairs()[i].value);
  }
  ASSERT_TRUE(b.child);
  EXPECT_EQ(a.child->value, b.child->value);
}

bool XmllintAccepts(const std::u16string& path) {
  const std::string command = "xmllint --noout '" + plat::ToUtf8(path) + "' 2>/dev/null";
  return std::system(command.c_str()) == 0;
}

}  // namespace

TEST(OrvXmlFile, WritesWellFormedFilesThatReadBack) {
  if (std::system("command -v xmllint >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint is not installed";
  TestScratch dir;
  // Carriage returns alone, doubled and last come back as they were.
  const char16_t kReturns[] = u"a\rb\r\n\r\nc\r";
  XmlObject original;
  FillSample(original);
  original.SetParam(u"Returns", kReturns);
  struct Case {
    int flags;
    const char* name;
  } cases[] = {{0, "utf8.xml"}, {1, "utf16.xml"}, {2, "sjis.xml"}, {3, "both.xml"}};
  for (const Case& c : cases) {
    const std::u16string path = dir.Wide(c.name);
    XmlObject writer;
    FillSample(writer);
    writer.SetParam(u"Returns", kReturns);
    int code = -1;
    ASSERT_EQ(writer.SaveXmlFile(path, &code, 0, c.flags), 1) << c.name;
    EXPECT_TRUE(XmllintAccepts(path)) << c.name;
    const std::vector<uint8_t> bytes = core_test::ReadAllBytes(path);
    const bool utf16 = c.flags == 1;
    EXPECT_EQ(bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE, utf16) << c.name;
    XmlObject back;
    ASSERT_EQ(back.ReadXmlPath(path, 0, 0, nullptr), 1) << c.name;
    ExpectSame(original, back);
  }
  // The text of a UTF-8 file: declaration, the element, the generator comment.
  const std::vector<uint8_t> bytes = core_test::ReadAllBytes(dir.Wide("utf8.xml"));
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<XmlObject ", 0), 0u);
  EXPECT_NE(text.find("\r\n <ScaleDispControl Ctrl=\"1\" MinDenomi=\"5000\" MaxDenomi=\"1000\"/>"),
            std::string::npos);
  EXPECT_NE(text.find("\r\n<!--  Memo Data -->\r\n"), std::string::npos);
  EXPECT_NE(text.find("<!-- Generated by ORV"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/utf8-.xml"));
}

TEST(OrvXmlFile, ReadsFromAnOpenFileAndRoutesElements) {
  TestScratch dir;
  const std::u16string path = dir.Wide("object.xml");
  XmlObject writer;
  FillSample(writer);
  ASSERT_EQ(writer.SaveXmlFile(path, nullptr, 0, 0), 1);
  std::vector<std::string> events;
  g_events = &events;
  XmlObject back;
  std::unique_ptr<QyFile> file(QyOpenFile(path, 0));
  ASSERT_EQ(back.ReadXmlFile(file.get(), 0, 0, nullptr), 1);
  g_events = nullptr;
  ExpectSame(writer, back);
  const std::vector<std::string> expected = {
      "begin [Root] 0",      "begin XmlObject 1",   "read ScaleDispControl", "read FontEx",
      "begin Memo 2",        "after Memo",          "read Memo",             "begin OrvKeyList 2",
      "begin OrvKeyListKey 3", "after OrvKeyListKey", "read OrvKeyListKey",
      "begin OrvKeyListKey 3", "after OrvKeyListKey", "read OrvKeyListKey",
      "after OrvKeyList",    "read OrvKeyList",     "begin Child 2",         "child read Value",
      "child end",           "after Child",         "read Child",            "after XmlObject",
      "read XmlObject",      "end"};
  EXPECT_EQ(events, expected);
}

TEST(OrvXmlFile, FailedWriteLeavesNothing) {
  TestScratch dir;
  OrvBase plain;  // writes no element
  int code = 5;
  EXPECT_EQ(plain.SaveXmlFile(dir.Wide("none.xml"), &code, 0, 0), 0);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
  XmlObject object;
  FillSample(object);
  EXPECT_EQ(object.SaveXmlFile(dir.Wide("no/such/folder.xml"), &code, 0, 0), 0);
  EXPECT_EQ(code, 101);
}

TEST(ScaleDispControl, RangeTests) {
  const ScaleDispControl control{1, 5000.f, 1000.f};
  struct Case {
    double denominator;
    int shown;
  } cases[] = {{999.4, 0}, {999.5, 1}, {5000.4, 1}, {5000.6, 0}, {3000, 1}, {0, 1}, {-4, 1}};
  for (const Case& c : cases) EXPECT_EQ(ScaleDispControl::IsShownAt(control, c.denominator), c.shown) << c.denominator;
  const ScaleDispControl upper{1, 2500.f, 0.f};
  EXPECT_EQ(ScaleDispControl::IsShownAt(upper, 1), 1);
  EXPECT_EQ(ScaleDispControl::IsShownAt(upper, 2500), 1);
  EXPECT_EQ(ScaleDispControl::IsShownAt(upper, 2501), 0);
  const ScaleDispControl small{1, 2.3f, 2.3f};
  EXPECT_EQ(ScaleDispControl::IsShownAt(small, 2.345), 1);  // tested as 2.3
  const ScaleDispControl off{0, 10.f, 5.f};
  EXPECT_EQ(ScaleDispControl::IsShownAt(off, 1e9), 1);
  uint8_t bytes[12];
  control.StoreTo(bytes);
  ScaleDispControl back;
  back.LoadFrom(bytes);
  EXPECT_EQ(back.MinDenomi, 5000.f);
  EXPECT_EQ(bytes[0], 1);
}

TEST(OrvXmlWrite, FontExUnitsAndFileNameParts) {
  plat::LOGFONTW font{};
  int32_t color = -5;
  FontExParams params;
  params.size = 40;
  QyXmlParser parser;
  ASSERT_EQ(parser.ParseText(u"<FontEx Name=\"Gothic\" Height=\"9\" Width=\"6\" Weight=\"700\"/>"), 1);
  const auto* element = static_cast<const COXParserElement*>(parser.GetRoot()->GetObject(0));
  EXPECT_EQ(OrvXmlReadFontEx(element, &font, &color, &params), 1);
  EXPECT_EQ(font.lfHeight, -12);
  EXPECT_EQ(font.lfWidth, 8);
  EXPECT_EQ(font.lfWeight, 700);
  EXPECT_EQ(std::u16string(font.lfFaceName), u"Gothic");
  EXPECT_EQ(color, -5);  // no Color attribute
  EXPECT_EQ(params.size, 0);

  std::u16string part;
  EXPECT_EQ(OrvMakeFileNamePart(u"Site: B.2", &part), 1);
  EXPECT_EQ(part, u"Site_ B_2");
  EXPECT_EQ(OrvMakeFileNamePart(u"plain", &part), 0);
  OrvXmlWrite writer;
  EXPECT_EQ(writer.NextNameNumber(u"PntPat"), 1);
  EXPECT_EQ(writer.NextNameNumber(u"PntPat"), 2);
  OrvXmlWrite next;
  EXPECT_EQ(next.NextNameNumber(u"PntPat"), 1);
  EXPECT_EQ(next.NumberedFileName(u"Site: B.2", false), u"Site_ B_2");
  EXPECT_EQ(next.NumberedFileName(u"Site: B.2", false), u"Site_ B_2-2");
  EXPECT_EQ(next.NumberedFileName(u"ArcPenPat", true), u"ArcPenPat-1");
  EXPECT_FALSE(next.CanWriteBesideFiles());
}

#include "core/orv_image_disp_params.h"
#include "foundation/qy_mem_file.h"

TEST(OrvImageDispParams, StoredForm) {
  OrvImageDispParams params;
  params.Init(0x0F);
  params.BitMaskC = 0xA0;
  params.colors[7] = 0x00112233;
  QyMemFile file;
  params.Write(&file);
  ASSERT_EQ(file.GetLength(), 180u);
  std::vector<uint8_t> bytes(180);
  file.SeekToBegin();
  file.Read(bytes.data(), 180);
  EXPECT_EQ(bytes[0], 180);
  EXPECT_EQ(bytes[16], 0x0F);
  EXPECT_EQ(bytes[17], 0xA0);
  EXPECT_EQ(bytes[48], 0x33);
  EXPECT_EQ(bytes[51], 0x00);
  OrvImageDispParams back;
  file.SeekToBegin();
  EXPECT_EQ(back.Read(&file, 179), 0);
  EXPECT_EQ(back.Read(&file, 180), 1);
  EXPECT_EQ(back.colors[7], 0x00112233u);
  EXPECT_EQ(back.BitMaskC, 0xA0);
  bytes[0] = 181;
  QyMemFile wrong(bytes.data(), bytes.size(), 0, false);
  OrvImageDispParams untouched;
  untouched.BitMask = 5;
  EXPECT_EQ(untouched.Read(&wrong, 180), 0);
  EXPECT_EQ(untouched.BitMask, 5);
}
