// Script text files: every encoding and the scrambled form read back as
// written, and a write goes through the temporary name beside the target.
#include "ui/qy_script_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "foundation/qy_mem_file.h"
#include "../support/test_scratch.h"

namespace {

const std::u16string kScript = u"function 面積(a, b) { return a * b; }\r\n// 測点\r\n";

std::string Bytes(const TestScratch& scratch, const char* name) {
  return TestScratch::ReadFile(scratch.Path(name));
}

}  // namespace

TEST(QyScriptFile, EveryEncodingAndTheScrambledFormReadBackAsWritten) {
  TestScratch scratch;
  const struct {
    int flags;
    const char* head;  // the first bytes the file must start with
    int scrambled;
  } cases[] = {
      {kQyScriptUtf8, "\xEF\xBB\xBF", 0},
      {kQyScriptUtf16, "\xFF\xFE", 0},
      {0, "function ", 0},  // the OEM code page: Shift_JIS here
      {kQyScriptScramble | kQyScriptUtf8, kQyScriptMarker, 1},
      {kQyScriptScramble | kQyScriptUtf16, kQyScriptMarker, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    const std::u16string path = scratch.Wide("calc.vbs");
    ASSERT_TRUE(QyWriteScriptFile(path, kScript, c.flags));
    const std::string bytes = Bytes(scratch, "calc.vbs");
    EXPECT_EQ(0u, bytes.rfind(c.head, 0));
    if (c.scrambled) {
      EXPECT_EQ(std::string::npos, bytes.find("function"));
    }
    // The temporary file was moved over the target, not left beside it.
    EXPECT_FALSE(std::filesystem::exists(scratch.Path("calc-.vbs")));
    std::u16string text;
    int scrambled = -1;
    ASSERT_TRUE(QyReadScriptFile(path, &text, &scrambled));
    EXPECT_EQ(kScript, text);
    EXPECT_EQ(c.scrambled, scrambled);
  }
}

TEST(QyScriptFile, UnmarkedTextsAreUtf8WhenValidElseShiftJis) {
  TestScratch scratch;
  const struct {
    std::string bytes;
    std::u16string text;
  } cases[] = {
      {"x = \"\xE6\xB8\xAC\xE7\x82\xB9\"", u"x = \"測点\""},  // UTF-8 without mark
      {"x = \"\x91\xAA\x93\x5F\"", u"x = \"測点\""},          // Shift_JIS
      {"plain", u"plain"},
  };
  for (const auto& c : cases) {
    const std::string path = scratch.Write("s.js", c.bytes);
    std::u16string text;
    ASSERT_TRUE(QyReadScriptFile(scratch.Wide("s.js"), &text, nullptr));
    EXPECT_EQ(c.text, text);
  }
}

TEST(QyScriptFile, EmptyMissingAndMarkerOnlyFiles) {
  TestScratch scratch;
  std::u16string text = u"unchanged";
  scratch.Write("empty.js", "");
  EXPECT_FALSE(QyReadScriptFile(scratch.Wide("empty.js"), &text, nullptr));
  EXPECT_FALSE(QyReadScriptFile(scratch.Wide("missing.js"), &text, nullptr));
  EXPECT_EQ(u"unchanged", text);
  // A file that is the marker alone is a plain text, not a scrambled one.
  scratch.Write("marker.js", kQyScriptMarker);
  int scrambled = -1;
  ASSERT_TRUE(QyReadScriptFile(scratch.Wide("marker.js"), &text, &scrambled));
  EXPECT_EQ(0, scrambled);
  EXPECT_EQ(u"Orvista/Vbsript", text);
  // A folder that does not exist cannot take the temporary file.
  EXPECT_FALSE(QyWriteScriptFile(scratch.Wide("no/such/calc.js"), kScript, kQyScriptUtf8));
}

TEST(QyScriptFile, ReadsATextFromItsMemoryFilesPosition) {
  const std::string bytes = std::string("HEAD") + "\xEF\xBB\xBF" + "ok";
  QyMemFile file;
  file.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  file.Seek(4, CFile::begin);
  std::u16string text;
  ASSERT_TRUE(QyReadScriptText(&file, &text, nullptr));
  EXPECT_EQ(u"ok", text);
}
