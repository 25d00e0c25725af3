#include "net/qy_xml_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <string>
#include <vector>

#include "platform/plat_utf8.h"
#include "../support/test_scratch.h"

namespace {

const std::u16string kKml = plat::FromUtf8(VELUNOR_TEST_DATA_DIR "/survey_points.kml");

class RecordingReader : public QyXmlReader {
 public:
  std::vector<std::string> events;
  int stop_at_element = 0;

  int OnDeclaration() override { return Add("decl"); }
  int OnElement() override {
    Add("elem " + plat::ToUtf8(GetQualifiedName()) + (IsEmptyElement() ? "/" : ""));
    return stop_at_element ? -1 : 0;
  }
  int OnText() override { return Add("text " + plat::ToUtf8(GetValue())); }
  int OnCData() override { return Add("cdata " + plat::ToUtf8(GetValue())); }
  int OnProcessingInstruction() override { return Add("pi " + plat::ToUtf8(GetQualifiedName())); }
  int OnComment() override { return Add("comment" + plat::ToUtf8(GetValue())); }

 private:
  int Add(const std::string& event) {
    events.push_back(event);
    return 0;
  }
};

TEST(QyXmlReader, ParseCallsCallbacksInDocumentOrder) {
  RecordingReader reader;
  ASSERT_EQ(reader.Init(), 1);
  ASSERT_EQ(reader.Open(kKml, -1), 1);
  EXPECT_EQ(reader.Parse(), 1);
  std::vector<std::string> expected = {
      "decl", "elem kml", "elem Document", "elem name", "text 調査地点", "comment points ",
      "elem Placemark", "elem name", "text 地点 A & B", "elem description", "cdata <b>bold</b>",
      "elem Point", "elem coordinates", "text 139.7,35.6,0", "elem Placemark", "elem name",
      "text 地点 C", "elem gx:Track/", "elem Point", "elem coordinates", "text 139.8,35.7,0",
      "elem Folder"};
  EXPECT_EQ(reader.events, expected);
  EXPECT_GT(reader.GetNodeCount(), static_cast<int>(expected.size()));
  EXPECT_EQ(reader.GetStreamSize(), reader.GetPosition());
}

TEST(QyXmlReader, CallbackStopsParse) {
  RecordingReader reader;
  reader.stop_at_element = 1;
  reader.Init();
  ASSERT_EQ(reader.Open(kKml), 1);
  EXPECT_EQ(reader.Parse(), -1);
  EXPECT_EQ(reader.events, (std::vector<std::string>{"decl", "elem kml"}));
}

struct ChildWalk {
  QyXmlReader* reader;
  std::vector<std::string> seen;
};

int CollectChild(const char16_t* name, void* object, void*) {
  auto* walk = static_cast<ChildWalk*>(object);
  std::string entry = plat::ToUtf8(name);
  if (entry == "name") {
    std::u16string text;
    if (walk->reader->ReadText(text)) entry += "=" + plat::ToUtf8(text);
  }
  walk->seen.push_back(entry);
  return 0;
}

TEST(QyXmlReader, NavigatesPlacemarks) {
  QyXmlReader reader;
  reader.Init();
  ASSERT_EQ(reader.Open(kKml, 65001), 1);
  ASSERT_EQ(reader.SkipToStartNamed(u"placemark", 1), 1);
  std::u16string id;
  ASSERT_EQ(reader.GetAttribute(u"id", id), 1);
  EXPECT_EQ(id, u"p1");
  EXPECT_EQ(reader.GetAttribute(nullptr, id), 0);
  ChildWalk walk{&reader, {}};
  EXPECT_EQ(reader.ForEachChild(CollectChild, &walk, nullptr), 1);
  EXPECT_EQ(walk.seen, (std::vector<std::string>{"name=地点 A & B", "description", "Point",
                                                 "coordinates"}));
  EXPECT_EQ(reader.GetQualifiedName(), u"Placemark");
  EXPECT_EQ(reader.GetNodeType(), QyXmlReaderEndElement);

  ASSERT_EQ(reader.SkipToStartNamed(u"Placemark", 0), 1);
  EXPECT_EQ(reader.GetAttribute(u"", id), 1);  // no name: "idref"
  EXPECT_EQ(id, u"x9");
  ASSERT_EQ(reader.SkipToStartNamed(u"Track", 1), 1);
  EXPECT_EQ(reader.GetQualifiedName(), u"gx:Track");
  EXPECT_EQ(reader.GetNamespaceUri(), u"http://www.google.com/kml/ext/2.2");
  EXPECT_TRUE(reader.IsEmptyElement());
  ASSERT_EQ(reader.SkipToStartNamed(u"coordinates", 0), 1);
  double x = 0;
  EXPECT_EQ(reader.ReadDouble(x), 1);
  EXPECT_DOUBLE_EQ(x, 139.8);
  EXPECT_EQ(reader.SkipToEndNamed(u"PLACEMARK", 0), 1);
  // An element without content has no children.
  ASSERT_EQ(reader.SkipToStartNamed(u"Folder", 0), 1);
  walk.seen.clear();
  EXPECT_EQ(reader.ForEachChild(CollectChild, &walk, nullptr), 1);
  EXPECT_TRUE(walk.seen.empty());
  EXPECT_EQ(reader.SkipToEnd(), 2);
  EXPECT_EQ(reader.GetQualifiedName(), u"Document");
  EXPECT_EQ(reader.NextElement(), 2);
  EXPECT_EQ(reader.NextElement(), -1);
  EXPECT_EQ(reader.GetLastResult(), QyXmlResultEnd);
}

TEST(QyXmlReader, ReadValueNeedsTextNode) {
  TestScratch dir;
  std::string path = dir.Write("v.xml", "<r><i>42</i><e></e><c><![CDATA[7]]></c></r>");
  QyXmlReader reader;
  reader.Init();
  ASSERT_EQ(reader.Open(plat::FromUtf8(path)), 1);
  ASSERT_EQ(reader.SkipToStartNamed(u"i", 0), 1);
  int value = 0;
  EXPECT_EQ(reader.ReadInt(value), 1);
  EXPECT_EQ(value, 42);
  ASSERT_EQ(reader.SkipToStartNamed(u"e", 0), 1);
  EXPECT_EQ(reader.ReadInt(value), 0);  // the end element follows
  ASSERT_EQ(reader.SkipToStartNamed(u"c", 0), 1);
  std::u16string text;
  EXPECT_EQ(reader.ReadTextOrCData(text), 1);
  EXPECT_EQ(text, u"7");
}

struct FailCase {
  const char* name;
  std::string xml;
  uint32_t result;
};

TEST(QyXmlReader, MalformedDocumentsFail) {
  std::vector<FailCase> cases = {
      {"undeclared", "<a><p:b/></a>", QyXmlResultUndeclaredPrefix},
      {"undeclaredAttr", "<a q:x=\"1\"/>", QyXmlResultUndeclaredPrefix},
      {"doctype", "<!DOCTYPE a><a/>", QyXmlResultDtdProhibited},
      {"unclosed", "<a><b></b>", QyXmlResultUnexpectedEnd},
      {"mismatch", "<a></b>", QyXmlResultEndTagMismatch},
      {"caseMatters", "<a></A>", QyXmlResultEndTagMismatch},
      {"entity", "<a>&nbsp;</a>", QyXmlResultUndefinedEntity},
      {"unquoted", "<a v=1/>", QyXmlResultSyntax},
      {"truncatedTag", "<a v=\"1\"", QyXmlResultUnexpectedEnd},
      {"truncatedComment", "<a><!-- x", QyXmlResultUnexpectedEnd},
  };
  TestScratch dir;
  for (const FailCase& c : cases) {
    std::string path = dir.Write(std::string(c.name) + ".xml", c.xml);
    QyXmlReader reader;
    reader.Init();
    ASSERT_EQ(reader.Open(plat::FromUtf8(path)), 1) << c.name;
    EXPECT_EQ(reader.Parse(), 0) << c.name;
    EXPECT_EQ(reader.GetLastResult(), c.result) << c.name;
    EXPECT_FALSE(reader.GetErrorText().empty()) << c.name;
    if (c.result == QyXmlResultUndeclaredPrefix) {
      EXPECT_EQ(reader.GetErrorText(), u"未宣言のプレフィックス　エラー");
    }
  }
}

// A reader that lets an outside DTD's document type line pass reads it as
// a node of its own; an internal subset (where entities are defined), a
// second one after the root element and, for every other reader, any
// document type declaration at all are refused.
TEST(QyXmlReader, OnlyAnExternalDocumentTypeLinePassesWhereAllowed) {
  struct Case {
    const char* name;
    std::string xml;
    bool allow;
    int parsed;
    uint32_t result;
  };
  const Case cases[] = {
      {"external", "<?xml version=\"1.0\"?>\r\n<!DOCTYPE SxfAttributeXML SYSTEM \"SXFV31.DTD\">\r\n<a>x</a>", true, 1,
       QyXmlResultEnd},
      {"public", "<!DOCTYPE a PUBLIC \"-//x//y\" \"http://example.invalid/a.dtd\"><a/>", true, 1, QyXmlResultEnd},
      {"not allowed", "<!DOCTYPE a SYSTEM \"a.dtd\"><a/>", false, 0, QyXmlResultDtdProhibited},
      {"internal subset", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", true, 0, QyXmlResultDtdProhibited},
      {"after the root", "<a><!DOCTYPE a SYSTEM \"a.dtd\"></a>", true, 0, QyXmlResultDtdProhibited},
      {"unended", "<!DOCTYPE a SYSTEM \"a.dtd\"", true, 0, QyXmlResultUnexpectedEnd},
  };
  TestScratch dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Write("doctype.xml", c.xml);
    QyXmlReader reader;
    reader.Init();
    reader.AllowExternalDocumentType(c.allow);
    ASSERT_EQ(reader.Open(plat::FromUtf8(path)), 1);
    bool typeNode = false;
    if (c.parsed) {
      while (reader.Read() > 0) typeNode = typeNode || reader.GetNodeType() == QyXmlReaderDocumentType;
      EXPECT_TRUE(typeNode);
    } else {
      EXPECT_EQ(reader.Parse(), 0);
    }
    EXPECT_EQ(reader.GetLastResult(), c.result);
  }
}

TEST(QyXmlReader, EncodingsOfInput) {
  auto utf16 = [](const std::u16string& text, bool big, bool bom) {
    std::string out;
    auto put = [&](char16_t u) {
      if (big) out += char(u >> 8), out += char(u & 0xFF);
      else out += char(u & 0xFF), out += char(u >> 8);
    };
    if (bom) put(0xFEFF);
    for (char16_t u : text) put(u);
    return out;
  };
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"utf8-plain", "<a>東京</a>"},
      {"utf8-bom", "\xEF\xBB\xBF<a>東京</a>"},
      {"utf16le-bom", utf16(u"<a>東京</a>", false, true)},
      {"utf16le-declared", utf16(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>東京</a>", false, false)},
      {"utf16be-bom", utf16(u"<a>東京</a>", true, true)},
      {"utf16be-plain", utf16(u"<a>東京</a>", true, false)},
  };
  TestScratch dir;
  for (const Case& c : cases) {
    std::string path = dir.Write(std::string(c.name) + ".xml", c.bytes);
    QyXmlReader reader;
    reader.Init();
    ASSERT_EQ(reader.Open(plat::FromUtf8(path)), 1) << c.name;
    ASSERT_EQ(reader.SkipToStartNamed(u"a", 0), 1) << c.name;
    std::u16string text;
    EXPECT_EQ(reader.ReadText(text), 1) << c.name;
    EXPECT_EQ(text, u"東京") << c.name;
  }
}

// A declared encoding the reader has no decoder for is refused by its name,
// as xmllint refuses it, rather than read as another encoding.
TEST(QyXmlReader, UnknownDeclaredEncodingIsRefusedByName) {
  TestScratch dir;
  const std::string path = dir.Write("odd.xml", "<?xml version=\"1.0\" encoding=\"x-nonesuch\"?><a>b</a>");
  if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
    EXPECT_NE(std::system(("xmllint --noout '" + path + "' 2>/dev/null").c_str()), 0);
  }
  QyXmlReader reader;
  reader.Init();
  EXPECT_EQ(reader.Open(plat::FromUtf8(path)), 0);
  EXPECT_EQ(reader.GetErrorText(), u"宣言された文字コード「x-nonesuch」は読めません");
}

TEST(QyXmlDetectCodePage, Codes) {
  struct Case {
    std::string bytes;
    int code_page;
  } cases[] = {
      {"", 0},
      {"\xFF\xFE<\0", 1200},
      {"\xFE\xFF\0<", 1201},
      {"\xEF\xBB\xBF<a/>", 65001},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 65001},
      {"<?xml version=\"1.0\" encoding=\"EUC-JP\"?>", 20932},
      {"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>", 932},
      {"<?xml version=\"1.0\" encoding=\"UTF-16\"?>", 0},
      {"<?xml version=\"1.0\"?>", 0},
      {"<a/>", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(QyXmlDetectCodePage(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                  static_cast<uint32_t>(c.bytes.size())),
              c.code_page)
        << c.bytes;
  std::string le = std::string("<\0?\0x\0m\0l\0 \0", 12);
  EXPECT_EQ(QyXmlDetectCodePage(reinterpret_cast<const unsigned char*>(le.data()), 12), 1200);
}

// A value's end is found eight units at a time: the stop (a reference, the
// end of a text, the quote, a tab or line end in a value) at every place of
// such a block, after characters whose low byte is the stop's.
TEST(QyXmlReader, ValuesEndAtTheirStopsAtEveryPlaceOfABlock) {
  class ValueReader : public QyXmlReader {
   public:
    std::u16string text, value;
    int OnElement() override { return GetAttribute(u"a", value), 0; }
    int OnText() override { return text = GetValue(), 0; }
  };
  // 丼 U+4E3C, 〦 U+3026, 〢 U+3022, 〉 U+3009, 《 U+300A: low bytes '<', '&', '"', tab, line feed.
  const std::string lookalikes[] = {"\xE4\xB8\xBC", "\xE3\x80\xA6", "\xE3\x80\xA2", "\xE3\x80\x89",
                                    "\xE3\x80\x8A"};
  TestScratch dir;
  for (int before = 0; before < 20; ++before) {
    std::string head;
    for (int i = 0; i < before; ++i) head += lookalikes[i % 5];
    const std::string tail = lookalikes[before % 5] + "z";
    for (const auto& [in_value, read_value] : std::vector<std::pair<std::string, std::string>>{
             {"&amp;", "&"}, {"\t", " "}, {"\n", " "}, {"&#9;", "\t"}}) {
      const std::string doc = "<r a=\"" + head + in_value + tail + "\">" + head + "&lt;" + tail + "</r>";
      const std::string path = dir.Write("v.xml", doc);
      ValueReader reader;
      ASSERT_EQ(reader.Init(), 1);
      ASSERT_EQ(reader.Open(plat::FromUtf8(path)), 1);
      ASSERT_EQ(reader.Parse(), 1) << doc;
      EXPECT_EQ(plat::ToUtf8(reader.value), head + read_value + tail) << doc;
      EXPECT_EQ(plat::ToUtf8(reader.text), head + "<" + tail) << doc;
    }
  }
}

TEST(QyXmlReader, LifecycleWithoutInput) {
  EXPECT_EQ(QyXmlReaderAvailable(), 1);
  QyXmlReader never_opened;
  never_opened.Close();
  QyXmlReader reader;
  EXPECT_EQ(reader.Open(kKml), 0);  // needs Init
  EXPECT_EQ(reader.Init(), 1);
  EXPECT_EQ(reader.Init(), 1);
  EXPECT_EQ(reader.Open(u"/nonexistent/file.xml"), 0);
  EXPECT_EQ(reader.Parse(), 0);
  EXPECT_EQ(reader.GetStreamSize(), 0u);
}

TEST(QyXmlReader, CloseDeletesTemporaryFile) {
  TestScratch dir;
  std::string path = dir.Write("t.xml", "<a/>");
  QyXmlReader reader;
  reader.Init();
  ASSERT_EQ(reader.Open(plat::FromUtf8(path)), 1);
  reader.SetTempFilePath(plat::FromUtf8(path));
  reader.Close();
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(reader.Init(), 1);  // usable again
}

}  // namespace

#include "net/qy_xml_parser.h"
#include "xml_tree_dump.h"

namespace {

// The events of the pull reader over a file, "|"-joined, and its result.
std::string PullEvents(const std::string& path, int* result) {
  RecordingReader reader;
  reader.Init();
  *result = reader.Open(plat::FromUtf8(path)) ? reader.Parse() : -1;
  std::string joined;
  for (const std::string& event : reader.events) joined += (joined.empty() ? "" : "|") + event;
  return joined;
}

// The tree of the streamed DOM parser over a file, and its result.
std::string DomTree(const std::string& path, int* result) {
  QyXmlParserEx parser;
  *result = parser.ParseFile(plat::FromUtf8(path));
  return XmlDump(parser.GetRoot());
}

}  // namespace

// The same damaged or foreign inputs through both readers: processing
// instructions end their name at '?', a file without an element fails, a
// declaration of UTF-16 over 8-bit bytes reads the bytes as UTF-8, and
// ISO-8859-1 and EUC-JP (both of its squares) are decoded by their tables.
TEST(XmlReaders, DamagedAndForeignInputsAlike) {
  struct Case {
    const char* name;
    std::string bytes;
    int ok;
    const char* tree;    // the DOM parser's, when ok
    const char* events;  // the pull reader's, when ok
  };
  const Case cases[] = {
      {"pi-before-element", "<r><?a?><b/><?c d?></r>", 1, "[Root](r(P'a' b P'c d'))",
       "elem r|pi a|elem b/|pi c"},
      {"pi-alone", "<r><?a?></r>", 1, "[Root](r(P'a'))", "elem r|pi a"},
      {"empty-file", "", 0, "", ""},
      {"only-space", " \n\t", 0, "", ""},
      {"only-comment", "<!-- x -->", 0, "", ""},
      {"utf16-declared-utf8-bytes", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>\xC3\xA9</a>", 1,
       "[Root](P'xml version=\"1.0\" encoding=\"UTF-16\"' a(T'\xC3\xA9'))", "decl|elem a|text \xC3\xA9"},
      {"latin1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>caf\xE9</a>", 1,
       "[Root](P'xml version=\"1.0\" encoding=\"ISO-8859-1\"' a(T'caf\xC3\xA9'))", "decl|elem a|text caf\xC3\xA9"},
      {"euc-jp-both-squares", "<?xml version=\"1.0\" encoding=\"EUC-JP\"?><a>\xC5\xEC\x8F\xB0\xA1</a>", 1,
       "[Root](P'xml version=\"1.0\" encoding=\"EUC-JP\"' a(T'\xE6\x9D\xB1\xE4\xB8\x82'))",
       "decl|elem a|text \xE6\x9D\xB1\xE4\xB8\x82"},
  };
  TestScratch dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Write(std::string(c.name) + ".xml", c.bytes);
    int dom = -1, pull = -1;
    const std::string tree = DomTree(path, &dom);
    const std::string events = PullEvents(path, &pull);
    EXPECT_EQ(dom, c.ok);
    EXPECT_EQ(pull, c.ok);
    if (c.ok) {
      EXPECT_EQ(tree, c.tree);
      EXPECT_EQ(events, c.events);
    }
  }
}

#include "../support/replay_cases.h"

#include "xml_readers_target.h"

// Inputs the XML fuzzer keeps are read by every reader without a fault (the
// sanitizer build shows any).
TEST(XmlFuzzCases, ReplaysTheFuzzerCases) {
  const std::filesystem::path folder = std::filesystem::path(VELUNOR_TEST_DATA_DIR) / "xml_cases";
  const int files = ReplayCases(folder, [](const uint8_t* data, size_t size) { net_test::RunXmlReaders(data, size); });
  EXPECT_GE(files, 2);
}
