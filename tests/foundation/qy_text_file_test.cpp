#include "foundation/qy_text_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/qy_file.h"
#include "foundation/qy_mem_file.h"

namespace {

// A memory-backed QyFile holding the bytes, at position 0.
QyFile* MemoryFile(const std::string& bytes) {
  auto* file = new QyFile(QyFile::kMemory);
  file->Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  file->Seek(0, CFile::begin);
  return file;
}

std::vector<std::u16string> ReadAllLines(const std::string& bytes, int capacity = 1 << 20) {
  QyTextFile text(MemoryFile(bytes));
  std::vector<std::u16string> lines;
  std::u16string buffer(static_cast<size_t>(capacity), u'\0');
  while (text.ReadLine(buffer.data(), capacity)) lines.emplace_back(buffer.c_str());
  return lines;
}

std::string Utf16(const std::u16string& text, bool bigEndian) {
  std::string out;
  for (char16_t u : text) {
    const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  }
  return out;
}

using Lines = std::vector<std::u16string>;

TEST(QyTextFileRead, SplitsLinesByTheRules) {
  struct Case {
    const char* what;
    std::string bytes;
    Lines lines;
  };
  const Case cases[] = {
      {"CR LF, LF and a last line without an end", "a\r\nb\nc", {u"a", u"b", u"c"}},
      {"empty lines count, an empty file has none", "\n\r\n", {u"", u""}},
      {"nothing", "", {}},
      {"a line break inside quotes stays in the line", "A\"B\r\nC\"\r\nD", {u"A\"B\r\nC\"", u"D"}},
      {"an escaped quote opens nothing", "x\\\"y\nz\n", {u"x\\\"y", u"z"}},
      {"a byte after a backslash ends the escape", "\\a\"b\nc\"\nd", {u"\\a\"b\nc\"", u"d"}},
      {"a doubled backslash escapes nothing", "x\\\\\"y\nz\"\n", {u"x\\\\\"y\nz\""}},
      {"the backslash trail byte of 0x95 0x5C escapes nothing", "\x95\x5C\"a\nb\"\nc",
       {u"表\"a\nb\"", u"c"}},
      {"kana and kanji", "\x82\xA0\x93\x8C\x8B\x9E,\xB1\xB2\r\n", {u"あ東京,ｱｲ"}},
      {"a last line of Ctrl-Z is the end", "a\n\x1A", {u"a"}},
      {"Ctrl-Z with more is a line", "a\n\x1A\x1A\n\x1A\nb", {u"a", u"\x1A\x1A", u"\x1A", u"b"}},
      {"UTF-8 mark", "\xEF\xBB\xBF\xE6\x9D\xB1\xE4\xBA\xAC\r\nx\\\"\ny\"", {u"東京", u"x\\\"", u"y\""}},
      {"invalid Shift_JIS that is UTF-8 reads as UTF-8", "\xEB\x83\x90\n\x82\xA0", {u"냐", u"あ"}},
      {"UTF-16LE mark", "\xFF\xFE" + Utf16(u"東\"京\r\n\"x\n\x1A", false), {u"東\"京", u"\"x"}},
      {"UTF-16BE mark", "\xFE\xFF" + Utf16(u"東京\r\nx", true), {u"東京", u"x"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAllLines(c.bytes), c.lines) << c.what;
}

TEST(QyTextFileRead, LinesAcrossTheRefillBoundary) {
  const size_t boundary = QyTextFile::kBufferSize;
  struct Case {
    const char* what;
    std::string around;  // placed so that its middle falls on the boundary
    size_t middle;
    Lines tail;  // the lines after the filler line
  };
  const Case cases[] = {
      {"CR and LF on either side", "x\r\ny", 2, {u"x", u"y"}},
      {"a double-byte character cut by the refill", "\x95\x5C\"\n\"", 1, {u"表\"\n\""}},
      {"a quoted stretch across the refill", "\"a\nb\"\nc", 3, {u"\"a\nb\"", u"c"}},
      {"an escape before the refill", "\\\"\nq", 1, {u"\\\"", u"q"}},
  };
  for (const Case& c : cases) {
    const std::string bytes = std::string(boundary - c.middle - 1, 'f') + "\n" + c.around;
    ASSERT_EQ(bytes.size() - c.around.size() + c.middle, boundary);
    Lines expected = {std::u16string(boundary - c.middle - 1, u'f')};
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(ReadAllLines(bytes), expected) << c.what;
  }
}

TEST(QyTextFileRead, SpecialBytesAtEveryOffset) {
  for (size_t k = 0; k < 70; ++k) {
    const std::string lead(k, 'a');
    const std::u16string wide(k, u'a');
    EXPECT_EQ(ReadAllLines(lead + "\"x\ny\"\nz"), (Lines{wide + u"\"x\ny\"", u"z"})) << k;
    EXPECT_EQ(ReadAllLines(lead + "\x95\x5C\"\n\"\n"), (Lines{wide + u"表\"\n\""})) << k;
    EXPECT_EQ(ReadAllLines(lead + "\\\"\n"), (Lines{wide + u"\\\""})) << k;
  }
}

TEST(QyTextFileRead, RunsOfLeadBytesPairUpBeforeABackslash) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      // 95 95 is one character: the backslash after it escapes the quote.
      {"\x95\x95\\\"\nz", {"\x95\x95\\\"", "z"}},
      // 95 95 and 95 5C: the backslash is a trail byte, the quote opens.
      {"\x95\x95\x95\x5C\"\n\"\nz", {"\x95\x95\x95\x5C\"\n\"", "z"}},
      // After a half-width kana (not a lead byte) the count starts again.
      {"\xB1\x95\x5C\"\n\"\n", {"\xB1\x95\x5C\"\n\""}},
  };
  for (const Case& c : cases) {
    QyTextFile text(MemoryFile(c.bytes));
    std::vector<std::string> lines;
    char line[64];
    while (text.ReadLineBytes(line, sizeof line)) lines.emplace_back(line);
    EXPECT_EQ(lines, c.lines);
  }
}

TEST(QyTextFileRead, LongLinesComeInPieces) {
  const std::string line(1000, 'a');
  const Lines lines = ReadAllLines(line + "\nend", 100);
  ASSERT_EQ(lines.size(), 12u);  // 10 pieces of 98 bytes, one of 20, then "end"
  for (size_t i = 0; i < 10; ++i) EXPECT_EQ(lines[i].size(), 98u);
  EXPECT_EQ(lines[10].size(), 20u);
  EXPECT_EQ(lines[11], u"end");
  // A double-byte character is never cut: the piece takes both bytes.
  const Lines kanji = ReadAllLines(std::string(97, 'a') + "\x93\x8C" + "b\n", 100);
  ASSERT_EQ(kanji.size(), 2u);
  EXPECT_EQ(kanji[0], std::u16string(97, u'a') + u"東");
  EXPECT_EQ(kanji[1], u"b");
  // UTF-16: at most capacity - 1 units per call.
  const Lines wide = ReadAllLines("\xFF\xFE" + Utf16(u"abcdefg", false), 4);
  EXPECT_EQ(wide, (Lines{u"abc", u"def", u"g"}));
}

TEST(QyTextFileRead, EncodingComesFromTheMarkOrTheSniff) {
  struct Case {
    std::string bytes;
    int check;
    int encoding;
    uint64_t position;
  };
  const Case cases[] = {
      {"\xFF\xFE" "a\0", 0, QyTextFile::kUtf16Le, 2},
      {"\xFE\xFF\0a", 0, QyTextFile::kUtf16Be, 2},
      {"\xEF\xBB\xBF" "abc", 0, QyTextFile::kUtf8, 3},
      {"\xEF\xBB" "abc", 0, QyTextFile::kUnknown, 0},
      {"\xE6\x9D\xB1\xE4\xBA\xAC\xE9\x83\xBD\xE5\x8D\x83\xE4\xBB\xA3", 1, QyTextFile::kUtf8, 0},
      {"\xE6\x9D\xB1\xE4\xBA\xAC\xE9\x83\xBD\xE5\x8D\x83\xE4\xBB\xA3", 0, QyTextFile::kUnknown, 0},
  };
  for (const Case& c : cases) {
    QyFile::Utf8CodeCheck check(c.check);
    QyTextFile text(MemoryFile(c.bytes));
    EXPECT_EQ(text.GetEncoding(), c.encoding) << c.bytes;
    EXPECT_EQ(text.GetFile()->GetPosition(), c.position) << c.bytes;
  }
  // A file not at its start is taken as it is.
  QyFile* file = MemoryFile("\xFF\xFE" "a\0");
  file->Seek(1, CFile::begin);
  QyTextFile text(file);
  EXPECT_EQ(text.GetEncoding(), QyTextFile::kUnknown);
}

TEST(QyTextFileRead, BytesAndPositions) {
  QyTextFile text(MemoryFile("head\nABCDEFGH"));
  char line[16];
  ASSERT_EQ(text.ReadLineBytes(line, sizeof line), 1);
  EXPECT_STREQ(line, "head");
  EXPECT_EQ(text.GetPosition(), 5u);
  char bytes[4];
  EXPECT_EQ(text.ReadBytes(bytes, 4), 1);
  EXPECT_EQ(std::string(bytes, 4), "ABCD");
  EXPECT_EQ(text.GetPosition(), 9u);
  EXPECT_EQ(text.ReadBytes(bytes, 5), 0);  // only four left
  EXPECT_EQ(text.Seek(1, CFile::begin), 1u);
  ASSERT_EQ(text.ReadLineBytes(line, sizeof line), 1);
  EXPECT_STREQ(line, "ead");
  EXPECT_EQ(text.ReadLineBytes(line, 1), 0);
  // A stray lead byte does not swallow the line end after it.
  QyTextFile stray(MemoryFile("a\x82\nb"));
  ASSERT_EQ(stray.ReadLineBytes(line, sizeof line), 1);
  EXPECT_STREQ(line, "a\x82");
  ASSERT_EQ(stray.ReadLineBytes(line, sizeof line), 1);
  EXPECT_STREQ(line, "b");
  char16_t wide[4];
  EXPECT_EQ(text.ReadLine(wide, 0), 1);  // no room: nothing read
}

TEST(QyTextFileWrite, ShiftJisWithoutVariationSelectorsOrUtf8WithThem) {
  {
    QyTextFile text(new QyFile(QyFile::kMemory));
    EXPECT_EQ(text.WriteString(u"葛\U000E0100飾\r\n"), 1);
    EXPECT_EQ(text.Printf(u"%d-%s", 5, u"東"), 1);
    EXPECT_EQ(text.WriteString(nullptr), 0);
    EXPECT_EQ(text.WriteString(u""), 1);
    EXPECT_EQ(text.GetPosition(), 10u);
    auto* file = static_cast<QyFile*>(text.Detach());
    EXPECT_EQ(file->GetLength(), 10u);
    file->Seek(0, CFile::begin);
    char bytes[16] = {};
    file->Read(bytes, sizeof bytes);
    EXPECT_EQ(std::string(bytes), "\x8A\x8B\x8F\xFC\r\n5-\x93\x8C");
    delete file;
  }
  // A file that starts with the UTF-8 mark is written on in UTF-8.
  QyTextFile text(MemoryFile("\xEF\xBB\xBF"));
  text.Seek(0, CFile::end);
  text.WriteString(u"葛\U000E0100");
  text.Flush();
  auto* file = static_cast<QyFile*>(text.GetFile());
  file->Seek(3, CFile::begin);
  char bytes[16] = {};
  EXPECT_EQ(file->Read(bytes, sizeof bytes), 7u);
  EXPECT_EQ(std::string(bytes), "\xE8\x91\x9B\xF3\xA0\x84\x80");
}

TEST(QyTextFileWrite, WritesInQuarterMegabytePiecesAndOnFlush) {
  auto* file = new QyFile(QyFile::kMemory);
  QyTextFile text(file);
  const std::u16string piece(1000, u'x');
  for (int i = 0; i < 300; ++i) text.WriteString(piece.c_str());
  EXPECT_EQ(file->GetLength(), QyTextFile::kBufferSize);  // one full buffer so far
  EXPECT_EQ(text.GetPosition(), 300000u);
  text.Flush();
  EXPECT_EQ(file->GetLength(), 300000u);
}

// Counts its own destruction, so that ownership can be seen.
class TrackedFile : public QyFile {
 public:
  explicit TrackedFile(bool* gone) : QyFile(kMemory), gone_(gone) {}
  ~TrackedFile() override { *gone_ = true; }

 private:
  bool* gone_;
};

TEST(QyTextFile, OwnsTheAttachedFileUntilDetached) {
  bool firstGone = false, secondGone = false;
  auto* first = new TrackedFile(&firstGone);
  {
    QyTextFile text(first);
    text.WriteString(u"abc");
    CFile* previous = text.Attach(new TrackedFile(&secondGone));
    EXPECT_EQ(previous, first);
    EXPECT_FALSE(firstGone);
    EXPECT_EQ(first->GetLength(), 3u);  // written out before the switch
  }
  EXPECT_TRUE(secondGone);
  EXPECT_FALSE(firstGone);
  delete first;
}

TEST(QyTextFileWrite, FailedWritesThrowFromTheFile) {
  auto* file = new QyFile(QyFile::kPlain);
  ASSERT_TRUE(file->Open(u"/dev/full", CFile::modeWrite | CFile::shareOthersReadWrite));
  QyTextFile text(file);
  text.WriteString(u"abc");
  EXPECT_THROW(text.Flush(), CFileException);
}

}  // namespace
