// What the writer writes reads back equal, by the program's DOM parser and
// by xmllint and by the pull reader: element texts and CDATA sections
// holding "]]>", brackets, carriage returns and non-ASCII text; single-byte documents decode by
// their declaration; crafted input cannot make the message log large.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "../support/test_scratch.h"
#include "foundation/qy_mem_file.h"
#include "net/qy_xml_parser.h"
#include "net/qy_xml_reader.h"
#include "net/qy_xml_values.h"
#include "net/qy_xml_write.h"
#include "net/xml_node.h"
#include "platform/plat_utf8.h"
#include "xml_mem_file.h"

namespace {

bool HaveXmllint() { return std::system("command -v xmllint >/dev/null 2>&1") == 0; }

// xmllint's string value of the XPath expression.
std::string Xmllint(const std::string& path, const std::string& xpath) {
  const std::string command = "xmllint --xpath 'string(" + xpath + ")' '" + path + "' 2>/dev/null";
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
    ::pclose(pipe);
  }
  if (!out.empty() && out.back() == '\n') out.pop_back();  // the line end xmllint adds
  return out;
}

const COXParserElement* Child(const COXParserElement* element, int wanted) {
  int seen = 0;
  for (int i = 0; i < element->NumObjects(); ++i) {
    const COXParserObject* object = element->GetObject(i);
    if (object->IsElement() && seen++ == wanted) return static_cast<const COXParserElement*>(object);
  }
  return nullptr;
}

int Parse(QyXmlParser& parser, std::string bytes) {
  const size_t size = bytes.size();
  bytes.resize(size + 2, '\0');
  return parser.ParseBuffer(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<uint32_t>(size));
}

TEST(XmlRoundTrip, WrittenTextsReadBackEqual) {
  const std::u16string texts[] = {
      u"plain", u"a<b&c>'\"d", u"x]]>y", u"]]]>", u"]]>]]>", u"a]]b", u"]", u"a\rb", u"a\r\nb\nc",
      u"a\r", u"\r", u"\ra", u"\r\r\n", u"]]>\r]]>", u"\r\n",
      u"café 東京 \U0001F600", u"&amp; is not an entity here",
  };
  QyMemFile file;
  QyXmlWrite writer;
  writer.SetFile(&file);
  writer.WriteDeclaration();
  writer.BeginElement(u"r");
  for (const std::u16string& text : texts) {
    writer.BeginElement(u"t");
    writer.SetText(u"%s", text.c_str());
    writer.EndElement();
    writer.BeginElement(u"c");
    writer.WriteCDataElement(text);
    writer.EndElement();
  }
  writer.EndElement();
  const std::string bytes = XmlMemContents(file);
  QyXmlParser parser;
  ASSERT_EQ(Parse(parser, bytes), 1) << bytes;
  const COXParserElement* root = Child(parser.GetRoot(), 0);
  ASSERT_NE(root, nullptr);
  TestScratch scratch;
  const std::string path = scratch.Write("doc.xml", bytes);
  const bool xmllint = HaveXmllint();
  for (size_t i = 0; i < std::size(texts); ++i) {
    const std::u16string& text = texts[i];
    SCOPED_TRACE(plat::ToUtf8(text));
    const COXParserElement* t = Child(root, static_cast<int>(2 * i));
    const COXParserElement* c = Child(root, static_cast<int>(2 * i + 1));
    ASSERT_TRUE(t && c);
    EXPECT_EQ(QyXmlElementText(t), text);
    EXPECT_EQ(QyXmlElementText(c), text);
    if (xmllint) {
      const std::string n = std::to_string(i + 1);
      EXPECT_EQ(Xmllint(path, "/r/t[" + n + "]"), plat::ToUtf8(text));
      EXPECT_EQ(Xmllint(path, "/r/c[" + n + "]"), plat::ToUtf8(text));
    }
  }
  // The pull reader gives each element's sections as one node.
  QyXmlReader reader;
  reader.Init();
  ASSERT_EQ(reader.Open(plat::FromUtf8(path)), 1);
  for (const std::u16string& text : texts) {
    SCOPED_TRACE(plat::ToUtf8(text));
    ASSERT_EQ(reader.SkipToStartNamed(u"c", 0), 1);
    std::u16string value;
    EXPECT_EQ(reader.ReadTextOrCData(value), 1);
    EXPECT_EQ(value, text);
  }
}

TEST(XmlRoundTrip, SingleByteDocumentsDecodeByTheirDeclaration) {
  struct Case {
    const char* declaration;
    std::string body;
    std::u16string text;
  };
  const Case cases[] = {
      {"ISO-8859-1", "caf\xE9", u"café"},
      {"iso-8859-1", "\xC0 la\xA0\xFF", u"À la\u00A0ÿ"},
      {"windows-1252", "\x80 caf\xE9", u"€ café"},
      {"ISO-8859-15", "\xA4", u"€"},
  };
  TestScratch scratch;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.declaration);
    const std::string bytes =
        std::string("<?xml version=\"1.0\" encoding=\"") + c.declaration + "\"?>\n<r>" + c.body + "</r>\n";
    QyXmlParser parser;
    ASSERT_EQ(Parse(parser, bytes), 1);
    EXPECT_EQ(QyXmlElementText(Child(parser.GetRoot(), 0)), c.text);
    QyXmlParserEx streamed;
    ASSERT_EQ(streamed.ParseFile(plat::FromUtf8(scratch.Write("doc.xml", bytes))), 1);
    EXPECT_EQ(QyXmlElementText(Child(streamed.GetRoot(), 0)), c.text);
  }
}

TEST(XmlRoundTrip, MessagesOfACraftedInputAreBounded) {
  std::string bytes = "<r>";
  for (int i = 0; i < 15000; ++i) bytes += "&undefined" + std::to_string(i) + ";";
  bytes += "&" + std::string(100000, 'n') + ";</r>";
  QyMemFile log;
  QyXmlParser parser;
  parser.SetMessageSink(&log);
  Parse(parser, bytes);
  const std::string messages = XmlMemContents(log);
  EXPECT_GT(messages.size(), 0u);
  EXPECT_LT(messages.size(), 64u * 1024);
}

}  // namespace
