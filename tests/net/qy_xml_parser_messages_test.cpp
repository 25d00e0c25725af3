// Message lines of the DOM parser, and reading of files and code pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/qy_codepage.h"
#include "net/qy_xml_parser.h"
#include "platform/plat_utf8.h"
#include "xml_mem_file.h"
#include "../support/test_scratch.h"
#include "xml_tree_dump.h"

namespace {

// The parser writes its messages as UTF-16, low byte first. Pairs of bytes are joined into units
// and turned into UTF-8 for comparison, and a single byte left at the end is ignored.
std::string LogText(CFile& log) {
  std::string bytes = XmlMemContents(log);
  std::u16string text;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                         static_cast<unsigned char>(bytes[i + 1]) << 8));
  return plat::ToUtf8(text);
}

// The result is what ParseText returns and the log is the complete expected output, so an extra
// message fails the case too.
struct MessageCase {
  const char16_t* text;
  int result;
  const char* log;
};

TEST(QyXmlParserMessages, LinesWithLineAndColumn) {
  // Lines and columns count from 1. After "<a>" the input ends at column 4, a tab takes one
  // column, and CR LF is one line end. When several elements are open, the innermost is named. The
  // result does not follow from the word Error: a bad character entity (108) is logged as an error
  // and the parse still returns 1.
  const MessageCase cases[] = {
      {u"<a>", 0, "XMLParser: Error (107) at line 1, col 4: Missing end tag 'a'.\r\n"},
      {u"<a>\n  <b>\n", 0, "XMLParser: Error (107) at line 3, col 1: Missing end tag 'b'.\r\n"},
      {u"<a/>\r\n</b>", 1, "XMLParser: Warning (201) at line 2, col 1: Unexpected end tag 'b'.\r\n"},
      {u"<a>\n\t<b></c>", 0,
       "XMLParser: Error (107) at line 2, col 5: Expecting end tag 'b'. Found end tag 'c' "
       "instead.\r\n"},
      {u"<a>x &foo; y</a>", 1,
       "XMLParser: Error (108) at line 1, col 11: Bad character entity '&foo;' encountered.\r\n"},
      {u"<a>AT&T</a>", 1,
       "XMLParser: Error (108) at line 1, col 8: Missing ';' on character entity '&T'.\r\n"},
      {u"<a>\n > </a>", 0, "XMLParser: Error (106) at line 2, col 2: Unexpected token.\r\n"},
      {u"<a v=\"1", 0,
       "XMLParser: Error (102) at line 1, col 8: Unexpected end of buffer while parsing "
       "string.\r\n"},
      {u"<a v", 0, "XMLParser: Error (102) at line 1, col 5: Unexpected end of buffer.\r\n"},
      {u"<a v/>", 0,
       "XMLParser: Error (104) at line 1, col 5: Error while parsing attribute (element a, name "
       "v).\r\n"},
      {u"<a v=x/>", 0,
       "XMLParser: Error (106) at line 1, col 6: Unexpected token while parsing attribute "
       "(element a, name v).\r\n"},
      {u"<a v=12", 0,
       "XMLParser: Error (102) at line 1, col 8: Unexpected end of buffer while parsing "
       "integer.\r\n"},
      {u"<!-- x", 0,
       "XMLParser: Error (102) at line 1, col 7: Unexpected end of buffer while parsing "
       "markup.\r\n"},
      {u"<a><![CDATA[", 0,
       "XMLParser: Error (102) at line 1, col 13: Unexpected end of buffer while CDATA.\r\n"},
      {u"<!DOCTYPE x [\n", 0,
       "XMLParser: Error (102) at line 2, col 1: Unexpected end of buffer while parsing DOCTYPE "
       "entry.\r\n"},
  };
  QyMemFile log;
  // One parser and one log serve all the cases, so a failed parse must leave nothing behind that
  // disturbs the next.
  QyXmlParser parser;
  parser.SetMessageSink(&log);
  for (const MessageCase& c : cases) {
    EXPECT_EQ(parser.ParseText(c.text), c.result) << plat::ToUtf8(c.text);
    EXPECT_EQ(LogText(log), c.log) << plat::ToUtf8(c.text);
  }
  // Each parse empties the log first.
  EXPECT_EQ(parser.ParseText(u"<ok/>"), 1);
  EXPECT_EQ(LogText(log), "");
}

// Long documents whose lines end in CR LF, CR or LF, with lines of every
// length from 1 to 71 (the line ends fall at every offset of the scanner's
// blocks and of its 65,536-unit buffer): a stray end tag after them is
// placed at the line and column the document was built with, and the text
// keeps one LF for each line end.
TEST(QyXmlParserMessages, LineAndColumnAfterLongLinesOfEachEnd) {
  // A CR LF pair has to count as one line even when a block ends between its two characters.
  for (const char16_t* end : {u"\r\n", u"\r", u"\n"}) {
    std::u16string text = u"<a>";
    int lines = 1;
    std::u16string expected_text;
    for (int k = 0; k < 2500; ++k) {
      // Lengths run from 1 to 71 and letters through 26. The two cycles share no factor, so a pair
      // of length and letter returns only after 1846 lines. The 2500 lines hold 89,580 letters,
      // more than one buffer of 65,536.
      const std::u16string line(static_cast<size_t>(k % 71 + 1), static_cast<char16_t>(u'a' + k % 26));
      text += line + end;
      expected_text += line + u"\n";
      ++lines;
    }
    // On the last line z is column 1, the end tag takes columns 2 to 5 and two spaces follow, so
    // the stray tag begins at column 8. Its line number is 2501.
    text += u"z</a>  </b>";
    expected_text += u"z";
    QyMemFile log;
    QyXmlParser parser;
    parser.SetMessageSink(&log);
    EXPECT_EQ(parser.ParseText(text.c_str()), 1);
    EXPECT_EQ(LogText(log), "XMLParser: Warning (201) at line " + std::to_string(lines) +
                                ", col 8: Unexpected end tag 'b'.\r\n")
        << plat::ToUtf8(end);
    const auto* a = parser.GetRoot()->GetObject(0);
    ASSERT_NE(a, nullptr);
    // The failure message gives the length of the line end, as CR and LF cannot be seen in print.
    EXPECT_EQ(XmlDump(a), "a(T'" + XmlDumpText(expected_text.c_str()) + "')") << plat::ToUtf8(end).size();
  }
}

// A length of 0 reads the file to its end. An empty file fails, and so does a length of 10 bytes
// more than the file holds.
TEST(QyXmlParserMessages, ParseFileReadsOpenFile) {
  QyMemFile file;
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>東</a>";
  file.Write(xml.data(), static_cast<unsigned>(xml.size()));
  // Writing leaves the position at the end, and the parser reads from the current position.
  file.SeekToBegin();
  QyXmlParser parser;
  EXPECT_EQ(parser.ParseFile(&file, 0), 1);
  EXPECT_EQ(XmlDump(parser.GetRoot()),
            "[Root](P'xml version=\"1.0\" encoding=\"UTF-8\"' a(T'東'))");
  QyMemFile empty;
  EXPECT_EQ(parser.ParseFile(&empty, 0), 0);
  file.SeekToBegin();
  EXPECT_EQ(parser.ParseFile(&file, static_cast<uint32_t>(xml.size()) + 10), 0);  // short read
}

// Code page 932 is Shift_JIS and 20932 is EUC-JP. The tests build their input with these
// converters, so the parser has to agree with them.
std::string ShiftJis(const std::u16string& text) { return QyWideToMultiByteStr(text.c_str(), 932); }
std::string EucJp(const std::u16string& text) { return QyWideToMultiByteStr(text.c_str(), 20932); }

struct EncodedCase {
  const char* name;
  std::string bytes;
};

// One document in seven byte forms, which have to give the same tree. Half-width katakana take one
// byte in Shift_JIS and two in EUC-JP. One UTF-16 form has no byte order mark, so its order has to
// be told from the bytes themselves.
std::vector<EncodedCase> JapaneseDocuments() {
  const std::u16string body = u"<地点 名前=\"調査\">東京都千代田区ｱｲｳ</地点>";
  std::string utf16le;
  std::string utf16be;
  std::u16string declared16 = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + body;
  for (char16_t u : declared16) {
    // The same unit is added to both strings with its bytes in opposite order: '<' becomes 3C 00
    // in one and 00 3C in the other.
    utf16le += static_cast<char>(u & 0xFF), utf16le += static_cast<char>(u >> 8);
    utf16be += static_cast<char>(u >> 8), utf16be += static_cast<char>(u & 0xFF);
  }
  return {
      {"ShiftJis", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>" + ShiftJis(body)},
      {"EucJp", "<?xml version=\"1.0\" encoding=\"EUC-JP\"?>" + EucJp(body)},
      {"Utf8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + plat::ToUtf8(body)},
      {"Utf8NoDeclaration", plat::ToUtf8(body)},
      {"Utf16Le", utf16le},
      {"Utf16LeBom", "\xFF\xFE" + utf16le},
      {"Utf16BeBom", "\xFE\xFF" + utf16be},
  };
}

// The declaration is an object of the root too, so the element's index differs between documents.
// Without an element the result is empty and the comparison with kBody fails.
std::string BodyOf(const COXParserElement* root) {
  // The document element, whatever the declaration says.
  for (int i = 0; i < root->NumObjects(); ++i)
    if (root->GetObject(i)->IsElement()) return XmlDump(root->GetObject(i));
  return "";
}

const char kBody[] = "地点{名前=\"調査\"}(T'東京都千代田区ｱｲｳ')";

TEST(QyXmlParserEncodings, BufferedDocuments) {
  for (const EncodedCase& c : JapaneseDocuments()) {
    // Adds two zero bytes behind the document, which the length passed to ParseBuffer does not
    // count. The copy also gives the call a buffer that it may write to.
    std::string bytes = c.bytes + std::string(2, '\0');
    QyXmlParser parser;
    EXPECT_EQ(parser.ParseBuffer(reinterpret_cast<unsigned char*>(bytes.data()),
                                 static_cast<uint32_t>(c.bytes.size())),
              1)
        << c.name;
    EXPECT_EQ(BodyOf(parser.GetRoot()), kBody) << c.name;
  }
}

// The same documents read from disk by QyXmlParserEx, without the two zero bytes; the trees must
// match the buffered ones.
TEST(QyXmlParserEncodings, StreamedFiles) {
  TestScratch dir;
  for (const EncodedCase& c : JapaneseDocuments()) {
    std::string path = dir.Write(std::string(c.name) + ".xml", c.bytes);
    QyXmlParserEx parser;
    EXPECT_EQ(parser.ParseFile(plat::FromUtf8(path)), 1) << c.name;
    EXPECT_EQ(BodyOf(parser.GetRoot()), kBody) << c.name;
    EXPECT_TRUE(parser.IsStreamMode());
  }
  QyXmlParserEx parser;
  EXPECT_EQ(parser.ParseFile(plat::FromUtf8(dir.Path("missing.xml"))), 0);
}

// Long EUC-JP and Shift_JIS input crosses the 64 KB refills in the middle of
// characters; every character must survive.
TEST(QyXmlParserEncodings, LongDoubleByteFilesAcrossRefills) {
  std::u16string text;
  for (int i = 0; i < 30000; ++i) text += u"東京ｱ";
  for (const char* encoding : {"Shift_JIS", "EUC-JP"}) {
    // The x moves the text by one byte. In EUC-JP the declaration, the tag and the x take 43 bytes
    // and each character two, so byte 65,536 falls inside a character; without the x it would fall
    // between two.
    std::u16string doc = u"<a>x" + text + u"</a>";
    std::string bytes = std::string("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?>" +
                        (std::string(encoding) == "EUC-JP" ? EucJp(doc) : ShiftJis(doc));
    TestScratch dir;
    std::string path = dir.Write("long.xml", bytes);
    QyXmlParserEx parser;
    ASSERT_EQ(parser.ParseFile(plat::FromUtf8(path)), 1) << encoding;
    // Object 0 is the declaration, so the element is object 1.
    auto* a = static_cast<COXParserElement*>(parser.GetRoot()->GetObject(1));
    ASSERT_NE(a, nullptr);
    // Compared inside EXPECT_TRUE, so a failure does not print both texts of 90,001 units.
    EXPECT_TRUE(std::u16string(a->GetObject(0)->GetText()) == u"x" + text) << encoding;
  }
}

// The character U+20B9F needs two UTF-16 units, D842 DF9F. It is given raw, as a hexadecimal and
// as a decimal reference (0x20B9F = 134047), and the three must read the same.
TEST(QyXmlParserEncodings, StreamedSupplementaryCharacters) {
  TestScratch dir;
  std::string path = dir.Write("sup.xml", "<a v=\"\xF0\xA0\xAE\x9F\">\xF0\xA0\xAE\x9F&#x20B9F;&#134047;</a>");
  QyXmlParserEx parser;
  ASSERT_EQ(parser.ParseFile(plat::FromUtf8(path)), 1);
  EXPECT_EQ(XmlDump(parser.GetRoot()),
            "[Root](a{v=\"\xF0\xA0\xAE\x9F\"}(T'\xF0\xA0\xAE\x9F\xF0\xA0\xAE\x9F\xF0\xA0\xAE\x9F'))");
}

TEST(QyXmlParserEncodings, WholeEucJpBufferIsDecoded) {
  std::string head = "<?xml version=\"1.0\" encoding=\"EUC-JP\"?><a>";
  std::string tail = "</a>";
  std::string filler = EucJp(u"漢");
  std::string bytes = head;
  size_t characters = 0;
  // Fills the document to exactly 10,000 bytes. The head takes 42, the tail 4 and each character
  // 2, which makes 4977 characters and leaves the x loop below nothing to add.
  for (; bytes.size() + tail.size() + filler.size() <= 10000; ++characters) bytes += filler;
  for (; bytes.size() + tail.size() < 10000; ++characters) bytes += 'x';
  bytes += tail;
  ASSERT_EQ(bytes.size(), 10000u);
  std::string buffer = bytes + std::string(2, '\0');
  QyXmlParser parser;
  ASSERT_EQ(parser.ParseBuffer(reinterpret_cast<unsigned char*>(buffer.data()), 10000), 1);
  std::u16string text = static_cast<COXParserElement*>(parser.GetRoot()->GetObject(1))
                            ->GetObject(0)
                            ->GetText();
  // Each character is one UTF-16 unit, so a tail lost in decoding would show as a smaller count.
  EXPECT_EQ(text.size(), characters);
  // Stops one short of the end, so the check would also hold if a single x had been needed as
  // filler.
  EXPECT_EQ(text.substr(text.size() - 3, 2), u"漢漢");
}

// Truncated and broken inputs end with a failure, never a crash.
TEST(QyXmlParserEncodings, TruncatedDocumentsFail) {
  std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r><p a=\"1\">東京</p><q/></r>";
  // Cuts the document after each byte in turn, also inside the three-byte characters and inside
  // tags.
  for (size_t cut = 1; cut < doc.size(); ++cut) {
    std::string bytes = doc.substr(0, cut) + std::string(2, '\0');
    QyXmlParser parser;
    int result = parser.ParseBuffer(reinterpret_cast<unsigned char*>(bytes.data()),
                                    static_cast<uint32_t>(cut));
    // The root element begins at offset 38. Up to that cut the parser only has to return, with no
    // result demanded; from 39 on a part of the root is there and the parse has to give 0.
    bool before_root = cut <= doc.find("<r>");
    if (!before_root) {
      EXPECT_EQ(result, 0) << cut;
    }
  }
}

}  // namespace

#include "foundation/qy_progress.h"

namespace {

// Counts the parser's calls by kind and keeps the last numbers reported. Only IsCancelled can stop
// a parse: the other two return 0 whatever cancel says.
class CancellingProgress : public QyProgress {
 public:
  int reports = 0, asks = 0, refills = 0;
  int64_t last_done = 0, last_total = 0;
  bool cancel = false;
  int SetProgress(int64_t done, int64_t total) override {
    ++reports, last_done = done, last_total = total;
    return 0;
  }
  // The comma operator counts the call first; the value returned depends on cancel alone.
  int IsCancelled() override { return ++asks, cancel ? 1 : 0; }
  int OnProgress(double) override { return ++refills, 0; }
};

TEST(QyXmlParserProgress, ReportsAndCancels) {
  std::u16string text = u"<list>";
  for (int i = 0; i < 10000; ++i) text += u"<p/>";
  text += u"</list>";
  // Declared before the parser, so it still exists when the parser is destroyed.
  CancellingProgress progress;
  QyXmlParser parser;
  parser.SetProgress(&progress);
  ASSERT_EQ(parser.ParseText(text.c_str()), 1);
  EXPECT_EQ(progress.reports, 1);  // at most once a second
  // The 10,000 elements and the two list tags make 10,002 tags, and 10,002 / 4096 gives two full
  // rounds.
  EXPECT_EQ(progress.asks, 2);     // every 4096 tokens
  // The total is in UTF-16 units, not bytes: 6 + 40,000 + 7 = 40,013.
  EXPECT_EQ(progress.last_total, static_cast<int64_t>(text.size()));
  EXPECT_GT(progress.last_done, 0);

  // The parser still holds the same progress object, so changing the flag is enough. A cancelled
  // parse returns 0 and logs the element it left open, as if the input had ended there.
  progress.cancel = true;
  QyMemFile log;
  parser.SetMessageSink(&log);
  EXPECT_EQ(parser.ParseText(text.c_str()), 0);
  EXPECT_NE(LogText(log).find("Missing end tag 'list'."), std::string::npos);
}

TEST(QyXmlParserProgress, StreamReportsRefills) {
  TestScratch dir;
  std::string doc = "<list>";
  for (int i = 0; i < 40000; ++i) doc += "<p/>";
  doc += "</list>";
  std::string path = dir.Write("big.xml", doc);
  CancellingProgress progress;
  QyXmlParserEx parser;
  parser.SetProgress(&progress);
  ASSERT_EQ(parser.ParseFile(plat::FromUtf8(path)), 1);
  // The file has 160,013 bytes: two pieces of 65,536 and a rest of 28,941.
  EXPECT_EQ(progress.refills, 3);  // 160 KB in 64 KB pieces
  // Reading a file reports through OnProgress alone; SetProgress with its done and total is not
  // called.
  EXPECT_EQ(progress.reports, 0);
}

}  // namespace

namespace {

// Bytes that do not belong to the declared encoding read as replacement
// characters; the document still parses.
TEST(QyXmlParserEncodings, BadBytesInDeclaredEncodings) {
  // The cases are a UTF-8 lead byte followed by '(' and a sequence cut short, a Shift_JIS lead
  // byte followed by a space, an EUC-JP lead byte as the last byte, and UTF-16 with half a unit at
  // the end. The UTF-16 literal contains zero bytes, so its length of 11 is given.
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"Utf8Invalid", "<a>\xC3\x28\xF0\x9F\x98</a>"},
      {"ShiftJisBadTrail", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a>\x81\x20x</a>"},
      {"EucJpTruncated", "<?xml version=\"1.0\" encoding=\"EUC-JP\"?><a>x</a>\xA4"},
      {"Utf16OddLength", std::string("\xFF\xFE<\0a\0/\0>\0x", 11)},
  };
  TestScratch dir;
  for (const Case& c : cases) {
    std::string bytes = c.bytes + std::string(2, '\0');
    QyXmlParser parser;
    EXPECT_EQ(parser.ParseBuffer(reinterpret_cast<unsigned char*>(bytes.data()),
                                 static_cast<uint32_t>(c.bytes.size())),
              1)
        << c.name;
    // The buffered result is the measure for the streamed one: the test asks that both readers
    // treat bad bytes alike and does not fix the text they give.
    std::string buffered = XmlDump(parser.GetRoot());
    QyXmlParserEx streamed;
    EXPECT_EQ(streamed.ParseFile(plat::FromUtf8(dir.Write(std::string(c.name) + ".xml", c.bytes))), 1)
        << c.name;
    EXPECT_EQ(XmlDump(streamed.GetRoot()), buffered) << c.name;
  }
}

}  // namespace

namespace {

// A long run of bytes that convert to nothing does not end the input.
TEST(QyXmlParserEncodings, UnconvertibleRunKeepsTheRest) {
  std::string bytes = "<?xml version=\"1.0\" encoding=\"EUC-JP\"?><a>";
  // The 30,000 pairs are 60,000 bytes that hold no valid character.
  for (int i = 0; i < 30000; ++i) bytes += "\xA1\xFF";
  bytes += "x</a>";
  std::string buffer = bytes + std::string(2, '\0');
  QyXmlParser parser;
  ASSERT_EQ(parser.ParseBuffer(reinterpret_cast<unsigned char*>(buffer.data()),
                               static_cast<uint32_t>(bytes.size())),
            1);
  // Each undecodable byte reads as the replacement mark; the rest is kept.
  const std::string body = BodyOf(parser.GetRoot());
  const std::string mark = "\xE3\x83\xBB";  // U+30FB
  size_t marks = 0;
  for (size_t at = body.find(mark); at != std::string::npos; at = body.find(mark, at + mark.size())) ++marks;
  // Only a lower bound of one mark per pair; the exact number is left open.
  EXPECT_GE(marks, 30000u);
  EXPECT_EQ(body.substr(0, 4), "a(T'");
  EXPECT_EQ(body.substr(body.size() - 3), "x')");
  // Four bytes of opening, three per mark and three of closing make up the whole dump, so nothing
  // but marks stands before the x.
  EXPECT_EQ(body.size(), 4 + marks * mark.size() + 3);
}

}  // namespace
