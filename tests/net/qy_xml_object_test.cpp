/*
 * Checks that trees of QyXmlObject nodes survive saving, loading, copying and deleting, in a
 * dialect of KEY and ATTR elements and in a plain one where names become tags. Trees are saved
 * into a memory file and compared as bytes, or turned into text by Describe so that two trees
 * compare as strings. Nodes handed to AddChild are not deleted by the tests; deleting or clearing
 * the parent takes care of them.
 */
#include "net/qy_xml_object.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "platform/plat_utf8.h"
#include "xml_mem_file.h"
#include "../support/test_scratch.h"

namespace {

// Each saved document ends with a comment holding the time, so whole outputs are matched against a
// pattern and not compared for equality.
const char kGenerated[] = "<!-- Generated on [0-9]{1,2}/[0-9]{2}/[0-9]{4} [0-9]{1,2}:[0-9]{2} -->\r\n";

// An outside check of the markup. Where xmllint is not installed it returns quietly, so the tests
// also check the result by other means.
void ExpectWellFormed(const std::string& bytes) {
  if (std::system("command -v xmllint >/dev/null 2>&1") != 0) return;
  TestScratch dir;
  std::string command = "xmllint --noout '" + dir.Write("t.xml", bytes) + "' 2>/dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << bytes;
}

std::string SaveKey(QyXmlObject& node, int encoding = 0) {
  QyMemFile file;
  EXPECT_EQ(node.SaveKeyXml(&file, encoding), 1);
  return XmlMemContents(file);
}

std::string SavePlain(QyXmlObject& node) {
  QyMemFile file;
  EXPECT_EQ(node.SaveXml(&file, 0), 1);
  return XmlMemContents(file);
}

// One line per node: depth, name, data, comment and attributes.
void Describe(const QyXmlObject& node, int depth, std::string& out) {
  out += std::string(depth, '.') + plat::ToUtf8(node.GetName()) + "=" + plat::ToUtf8(node.GetData());
  if (!node.GetComment().empty()) out += " #" + plat::ToUtf8(node.GetComment());
  for (int i = 0; i < node.GetAttrCount(); ++i)
    out += " @" + plat::ToUtf8(node.GetAttrName(i)) + "=" + plat::ToUtf8(node.GetAttrValue(i));
  out += "\n";
  for (int i = 0; i < node.GetChildCount(); ++i) {
    EXPECT_EQ(node.GetChild(i)->GetParent(), &node);
    Describe(*node.GetChild(i), depth + 1, out);
  }
}

std::string Describe(const QyXmlObject& node) {
  std::string out;
  Describe(node, 0, out);
  return out;
}

// Pins the exact form: one space of indent per level, no DATA for a node without data, and a start
// and an end tag even when a KEY is empty.
TEST(QyXmlObject, KeyDialectGolden) {
  QyXmlObject a(u"a", 1);
  a.AddAttr(QyXmlAttr(u"b", u"2"));
  a.AddChild(new QyXmlObject(u"c"));
  std::string out = SaveKey(a);
  EXPECT_TRUE(std::regex_match(out, std::regex(std::string(
      "<\\?xml version=\"1.0\" encoding=\"utf-8\"\\?>\r\n"
      "<KEY NAME=\"a\" DATA=\"1\">\r\n"
      " <ATTR NAME=\"b\" DATA=\"2\"/>\r\n"
      " <KEY NAME=\"c\">\r\n"
      " </KEY>\r\n"
      "</KEY>\r\n") + kGenerated)))
      << out;
}

TEST(QyXmlObject, KeyDialectRoundTrip) {
  QyXmlObject root(u"設定", u"値 & <x>");
  root.AddAttr(QyXmlAttr(u"a&b", u"\"q\""));
  auto* child = new QyXmlObject(u"child", 42);
  child->AddChild(new QyXmlObject(u"grand", u"g"));
  root.AddChild(child);
  auto* note = new QyXmlObject();
  // The "-->" inside the text would end the comment early if it were written as it is.
  note->SetComment(u"a note --> with dashes-");
  root.AddChild(note);
  std::string before = Describe(root);
  for (int encoding : {1, 2, 3}) {
    std::string bytes = SaveKey(root, encoding);
    ExpectWellFormed(bytes);
    // Starts with a name and data of its own, which a successful load has to replace.
    QyXmlObject loaded(u"old", u"x");
    std::u16string log;
    ASSERT_EQ(loaded.LoadKeyXml(reinterpret_cast<unsigned char*>(bytes.data()),
                                static_cast<uint32_t>(bytes.size()), &log),
              1)
        << encoding;
    EXPECT_EQ(Describe(loaded), before) << encoding;
    // The note is still child 1 and nothing follows it: this loader does not keep the generated-on
    // comment, unlike LoadXmlFile below.
    EXPECT_TRUE(loaded.GetChild(1)->IsComment());
    EXPECT_TRUE(log.empty());
  }
}

// A document element that is not KEY leaves the node without a name and its KEY elements become
// children. An ATTR with an empty name and an unknown element are passed over. A failed load
// leaves the old tree as it was.
TEST(QyXmlObject, KeyLoadOfOtherDocumentElementAndFailure) {
  std::string text =
      "<Settings><KEY NAME=\"k\" DATA=\"a&amp;b\"><ATTR NAME=\"\" DATA=\"skip\"/>"
      "<ATTR NAME=\"n\" DATA=\"v\"/><Other/></KEY></Settings>";
  QyXmlObject node;
  ASSERT_EQ(node.LoadKeyXml(reinterpret_cast<unsigned char*>(text.data()),
                            static_cast<uint32_t>(text.size())),
            1);
  EXPECT_EQ(Describe(node), "=\n.k=a&b @n=v\n");
  std::string broken = "<KEY NAME=\"x\">";
  QyXmlObject kept(u"kept", u"1");
  std::u16string log;
  EXPECT_EQ(kept.LoadKeyXml(reinterpret_cast<unsigned char*>(broken.data()),
                            static_cast<uint32_t>(broken.size()), &log),
            0);
  EXPECT_EQ(Describe(kept), "kept=1\n");
  EXPECT_NE(log.find(u"Missing end tag 'KEY'."), std::u16string::npos);
}

TEST(QyXmlObject, PlainDialectForms) {
  QyXmlObject a(u"a");
  EXPECT_TRUE(std::regex_match(SavePlain(a),
                               std::regex(std::string("<\\?xml[^\n]*\n<a/>\r\n") + kGenerated)));
  a.SetData(u"x<y");
  EXPECT_NE(SavePlain(a).find("<a>x&lt;y</a>\r\n"), std::string::npos);
  a.AddAttr(QyXmlAttr(u"k", u"1&2"));
  a.AddChild(new QyXmlObject(u"c", u"t"));
  auto* note = new QyXmlObject();
  // XML allows neither "--" in a comment nor a dash right before its end. The first dash stays,
  // while the second and the last become &#45;.
  note->SetComment(u"-- a & b -");
  a.AddChild(note);
  std::string out = SavePlain(a);
  ExpectWellFormed(out);
  EXPECT_NE(out.find("<a k=\"1&amp;2\">\r\n <c>t</c>\r\n <!---&#45; a &amp; b &#45;-->\r\n</a>\r\n"),
            std::string::npos)
      << out;
}

TEST(QyXmlObject, PlainDialectAttributeNameAddsNoMarkup) {
  QyXmlObject a(u"a");
  // Written raw, this name would close the tag and open an element x. Its quote and angle brackets
  // have to come out as entities.
  a.AddAttr(QyXmlAttr(u"k\"><x", u"1"));
  const std::string out = SavePlain(a);
  EXPECT_EQ(out.find("<x"), std::string::npos) << out;
  EXPECT_NE(out.find("<a k&quot;&gt;&lt;x=\"1\"></a>"), std::string::npos) << out;
}

TEST(QyXmlObject, PlainDialectFileRoundTrip) {
  TestScratch dir;
  QyXmlObject meta(u"metadata");
  meta.AddAttr(QyXmlAttr(u"xml:lang", u"ja"));
  auto* id = new QyXmlObject(u"idinfo");
  id->AddChild(new QyXmlObject(u"title", u"道路 & 橋"));
  auto* note = new QyXmlObject();
  note->SetComment(u"<made> by hand -- ok");
  id->AddChild(note);
  meta.AddChild(id);
  std::u16string path = plat::FromUtf8(dir.Path("layer.shp.xml"));
  ASSERT_EQ(meta.SaveXmlFile(path, 0), 1);
  QyXmlObject loaded;
  ASSERT_EQ(loaded.LoadXmlFile(path), 1);
  // The generated-on comment after the document element becomes a comment child.
  std::string text = Describe(loaded);
  // Cuts the text before its last line, which holds the time of saving. The search runs from the
  // end because the handmade comment's line contains ".=" as well.
  EXPECT_EQ(text.substr(0, text.rfind(".=")),
            "metadata= @xml:lang=ja\n.idinfo=\n..title=道路 & 橋\n..= #<made> by hand -- ok\n");
  EXPECT_NE(text.find(".= # Generated on "), std::string::npos) << text;
  EXPECT_EQ(loaded.LoadXmlFile(u""), 0);
  EXPECT_EQ(loaded.LoadXmlFile(plat::FromUtf8(dir.Path("missing.xml"))), 0);
  EXPECT_EQ(meta.SaveXmlFile(plat::FromUtf8(dir.Path("no/such/folder/x.xml")), 0), 0);
}

// Names are found without regard to case, and an index out of range gives null or an empty text. A
// clone has nodes of its own and belongs to the caller. Setting a comment empties name and data,
// and Clear removes the children but keeps the comment.
TEST(QyXmlObject, TreeOperations) {
  QyXmlObject root(u"r");
  int first_id = root.GetId();
  auto* c = new QyXmlObject(u"Child", u"1");
  EXPECT_GT(c->GetId(), first_id);
  EXPECT_EQ(root.AddChild(c), 1);
  EXPECT_EQ(root.FindChild(u"child"), c);
  EXPECT_EQ(root.FindChild(u"none"), nullptr);
  EXPECT_EQ(root.GetChild(5), nullptr);
  EXPECT_EQ(root.GetAttrName(0), u"");
  c->AddAttr(QyXmlAttr(u"a", u"b"));
  QyXmlObject* copy = root.Clone();
  EXPECT_EQ(Describe(*copy), Describe(root));
  EXPECT_NE(copy->GetChild(0), c);
  delete copy;
  root.SetComment(u"c");
  EXPECT_TRUE(root.IsComment());  // name and data emptied
  root.Clear();
  EXPECT_EQ(root.GetChildCount(), 0);
  EXPECT_EQ(root.GetComment(), u"c");
  EXPECT_TRUE(root.IsComment());
  EXPECT_EQ(root.SaveKeyXml(nullptr, 2), 0);
}

}  // namespace

namespace {

// Deep trees load, save, copy and delete without running out of stack.
TEST(QyXmlObject, DeepTrees) {
  // At 100,000 levels a function calling itself for each level would likely run out of stack, so
  // each operation here has to manage without that.
  const int depth = 100000;
  std::string text;
  for (int i = 0; i < depth; ++i) text += "<KEY NAME=\"k\">";
  for (int i = 0; i < depth; ++i) text += "</KEY>";
  QyXmlObject key_tree;
  ASSERT_EQ(key_tree.LoadKeyXml(reinterpret_cast<unsigned char*>(text.data()),
                                static_cast<uint32_t>(text.size())),
            1);
  QyMemFile file;
  ASSERT_EQ(key_tree.SaveKeyXml(&file, 2), 1);
  EXPECT_GT(file.GetLength(), text.size());
  // Covers copying and deleting in one line; the loaded trees are deleted when the test ends.
  delete key_tree.Clone();
  std::string plain;
  for (int i = 0; i < depth; ++i) plain += "<e>";
  for (int i = 0; i < depth; ++i) plain += "</e>";
  QyMemFile in;
  in.Write(plain.data(), static_cast<unsigned>(plain.size()));
  in.SeekToBegin();
  QyXmlObject plain_tree;
  ASSERT_EQ(plain_tree.LoadXml(&in, 0), 1);
  QyMemFile out;
  EXPECT_EQ(plain_tree.SaveXml(&out, 2), 1);
}

}  // namespace
