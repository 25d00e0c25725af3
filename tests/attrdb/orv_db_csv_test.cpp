// The table written as CSV: escaping and quoting, encodings and marks, the
// companion type line as GDAL reads it, rows and flags, and the "~" file
// that only a complete write renames over the target.
#include "attrdb/orv_db_csv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_db_protection_mask.h"
#include "attrdb/orv_field_types.h"
#include "foundation/qy_progress.h"
#include "../support/run_command.h"
#include "../support/test_scratch.h"

namespace {

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// Fields ID (text), Name (text), Count (integer), Height (real 12,3), Day
// (date only); three records.
struct CsvTable {
  OrvDb db;
  CsvTable() {
    db.AddFieldNamed(kOrvFieldString, u"ID", 0, 16);
    db.AddFieldNamed(kOrvFieldString, u"Name", 0, 16);
    db.AddFieldNamed(kOrvFieldInteger, u"Count", 0, 16);
    db.AddFieldNamed(kOrvFieldReal, u"Height", 0, 16);
    db.GetField(3)->Disp1 = 12;
    db.GetField(3)->Disp2 = 3;
    db.AddFieldNamed(kOrvFieldDateTime, u"Day", 0, 16);
    db.GetField(4)->DateTimeType = 0x10;
    db.GetField(4)->DateTimeTypeEx = 0x10;
    db.SetRecordCount(3);
    const char16_t* ids[] = {u"id", u"B2", u"C3"};
    const char16_t* names[] = {u"a\"b,c", u"line\r\nbreak", u"二番 😀"};
    for (int r = 1; r <= 3; ++r) {
      db.SetCellParsed(0, r, ids[r - 1], 0);
      db.SetCellParsed(1, r, names[r - 1], 0);
      db.SetCellInt(2, r, r * 10);
      db.SetCellDouble(3, r, r + 0.25);
    }
  }
};

class CancelAtOnce : public QyProgress {
 public:
  unsigned GetUpdateMask(uint64_t, unsigned) override { return 1; }
  int SetProgress(int64_t, int64_t) override { return 1; }
};

}  // namespace

TEST(CsvEscapeField, QuotesOnlyWhatNeedsQuotes) {
  struct Case {
    std::u16string text;
    char16_t separator;
    int quoted;
    std::u16string escaped;
  };
  // Line breaks stay in the quoted cell, so that they read back as they
  // were; a backslash and n is plain text.
  const Case cases[] = {
      {u"plain", u',', 0, u"plain"},
      {u"", u',', 0, u""},
      {u"a\"b,c", u',', 1, u"a\"\"b,c"},
      {u"one\r\ntwo", u',', 1, u"one\r\ntwo"},
      {u"one\ntwo\r", u',', 1, u"one\ntwo\r"},
      {u"back\\nslash", u',', 0, u"back\\nslash"},
      {u"tab\there", u',', 0, u"tab\there"},
      {u"tab\there", u'\t', 1, u"tab\there"},
      {u"😀,", u',', 1, u"😀,"},
  };
  for (const Case& c : cases) {
    std::u16string out = u"stale";
    EXPECT_EQ(CsvEscapeField(c.text, out, c.separator), c.quoted);
    EXPECT_EQ(out, c.escaped);
  }
}

TEST(OrvDbCsv, Utf8FileWithCompanionAsWritten) {
  TestScratch scratch;
  CsvTable table;
  const std::string path = scratch.Path("t.csv");
  int code = 0;
  ASSERT_EQ(OrvDbExportCsvFile(table.db, scratch.Wide("t.csv"), 1, 0, kCsvUtf8 | kCsvCompanion, nullptr, &code,
                               nullptr),
            1);
  EXPECT_EQ(ReadBytes(path),
            "\xEF\xBB\xBF\"ID\",Name,Count,Height,Day\r\n"
            "\"id\",\"a\"\"b,c\",10,1.25,\r\n"
            "B2,\"line\r\nbreak\",20,2.25,\r\n"
            "C3,二番 😀,30,3.25,\r\n");
  EXPECT_EQ(ReadBytes(path + "t"), "\"String\",\"String\",\"Integer\",\"Real(12.3)\",\"Date\"\r\n");
  EXPECT_FALSE(std::filesystem::exists(path + "~"));
}

TEST(OrvDbCsv, GdalReadsTheTypesAndValues) {
  if (std::system("ogrinfo --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "GDAL tools are not installed";
  TestScratch scratch;
  CsvTable table;
  const std::string path = scratch.Path("typed.csv");
  int code = 0;
  ASSERT_EQ(OrvDbExportCsvFile(table.db, scratch.Wide("typed.csv"), 1, 0, kCsvUtf8 | kCsvCompanion, nullptr, &code,
                               nullptr),
            1);
  const std::string info = RunCommand("ogrinfo -ro -al '" + path + "' 2>&1");
  EXPECT_NE(info.find("Feature Count: 3"), std::string::npos) << info;
  EXPECT_NE(info.find("Count: Integer"), std::string::npos) << info;
  EXPECT_NE(info.find("Height: Real (12.3)"), std::string::npos) << info;
  EXPECT_NE(info.find("Day: Date"), std::string::npos) << info;
  EXPECT_NE(info.find("Name (String) = a\"b,c"), std::string::npos) << info;
  EXPECT_NE(info.find("Name (String) = 二番 😀"), std::string::npos) << info;
  EXPECT_NE(info.find("Height (Real) = 2.250"), std::string::npos) << info;
}

TEST(OrvDbCsv, EncodingsAndMarks) {
  struct Case {
    uint32_t flags;
    std::string head;  // the first bytes of the file
  };
  const Case cases[] = {
      {kCsvUtf8, "\xEF\xBB\xBF\"ID\""},
      {kCsvUtf8 | kCsvNoByteOrderMark, "\"ID\""},
      {kCsvUtf8 | kCsvUtf16, "\xEF\xBB\xBF\"ID\""},
      {kCsvUtf16, std::string("\xFF\xFE\"\0I\0D\0\"\0", 10)},
      {0, "\"ID\""},
  };
  TestScratch scratch;
  for (const Case& c : cases) {
    CsvTable table;
    int code = 0;
    ASSERT_EQ(OrvDbExportCsvFile(table.db, scratch.Wide("e.csv"), 1, 0, c.flags, nullptr, &code, nullptr), 1);
    EXPECT_EQ(ReadBytes(scratch.Path("e.csv")).substr(0, c.head.size()), c.head) << c.flags;
  }
  // Without a Unicode flag the texts are Shift_JIS: 二番 is 93 F1 94 D4, and
  // the emoji it cannot hold becomes '?'.
  CsvTable table;
  int code = 0;
  ASSERT_EQ(OrvDbExportCsvFile(table.db, scratch.Wide("sjis.csv"), 1, 0, 0, nullptr, &code, nullptr), 1);
  EXPECT_NE(ReadBytes(scratch.Path("sjis.csv")).find("C3,\x93\xF1\x94\xD4 ?,30"), std::string::npos);
}

TEST(OrvDbCsv, FlagsChooseRowsColumnsAndQuotes) {
  struct Case {
    uint32_t flags;
    std::vector<int> fields;
    std::string expected;  // the file after its header line
  };
  const Case cases[] = {
      {kCsvNoByteOrderMark | kCsvUtf8 | kCsvSelectedRows, {1, 0}, "\"line\r\nbreak\",B2\r\n"},
      {kCsvNoByteOrderMark | kCsvUtf8 | kCsvSelectedRows | kCsvTab, {0, 2}, "B2\t20\r\n"},
      {kCsvNoByteOrderMark | kCsvUtf8 | kCsvSelectedRows | kCsvLinkedQuoted, {0, 2}, "\"B2\",\"20\"\r\n"},
      {kCsvNoByteOrderMark | kCsvUtf8 | kCsvSelectedRows | kCsvQuoteText, {0, 2}, "\"B2\",20\r\n"},
      {kCsvNoByteOrderMark | kCsvUtf8 | kCsvSelectedRows | kCsvEqualsText, {1, 2}, "=\"line\r\nbreak\",20\r\n"},
  };
  TestScratch scratch;
  for (const Case& c : cases) {
    CsvTable table;
    table.db.SetSelection({2});
    int code = 0;
    ASSERT_EQ(OrvDbExportCsvFile(table.db, scratch.Wide("f.csv"), 1, 0, c.flags, &c.fields, &code, nullptr), 1);
    const std::string text = ReadBytes(scratch.Path("f.csv"));
    EXPECT_EQ(text.substr(text.find("\r\n") + 2), c.expected) << c.flags;
  }
  // Hidden fields are left out with flag 2; no header without the header flag.
  CsvTable table;
  table.db.GetField(1)->Hide[0] = 1;
  table.db.SetSelection({3});
  int code = 0;
  ASSERT_EQ(OrvDbExportCsvFile(table.db, scratch.Wide("h.csv"), 0, 0,
                               kCsvUtf8 | kCsvNoByteOrderMark | kCsvSkipHiddenFields | kCsvSelectedRows, nullptr,
                               &code, nullptr),
            1);
  EXPECT_EQ(ReadBytes(scratch.Path("h.csv")), "C3,30,3.25,\r\n");
  // A protected field (ExOpt1) is left out while bit 1 of the program-wide
  // protection mask is set, whatever the flags; bit 0 alone keeps it.
  struct Mask {
    uint32_t mask;
    const char* expected;
  } masks[] = {{2, "C3,3.25,\r\n"}, {3, "C3,3.25,\r\n"}, {1, "C3,30,3.25,\r\n"}};
  table.db.GetField(2)->ExOpt1 = 1;
  for (const Mask& m : masks) {
    const uint32_t saved = OrvDbProtectionMask;
    OrvDbProtectionMask = m.mask;
    ASSERT_EQ(OrvDbExportCsvFile(table.db, scratch.Wide("p.csv"), 0, 0,
                                 kCsvUtf8 | kCsvNoByteOrderMark | kCsvSkipHiddenFields | kCsvSelectedRows, nullptr,
                                 &code, nullptr),
              1);
    OrvDbProtectionMask = saved;
    EXPECT_EQ(ReadBytes(scratch.Path("p.csv")), m.expected) << m.mask;
  }
}

TEST(OrvDbCsv, AFailedWriteLeavesTheTargetAsItWas) {
  TestScratch scratch;
  CsvTable table;
  int code = 0;
  EXPECT_EQ(OrvDbExportCsvFile(table.db, scratch.Wide("missing/t.csv"), 1, 0, 0, nullptr, &code, nullptr), 0);
  EXPECT_EQ(code, kCsvNotCreatable);

  // A cancel keeps the "~" file and the old target.
  scratch.Write("old.csv", "old");
  CancelAtOnce cancel;
  code = 0;
  EXPECT_EQ(OrvDbExportCsvFile(table.db, scratch.Wide("old.csv"), 1, 0, 0, nullptr, &code, &cancel), 0);
  EXPECT_EQ(code, kCsvCancelled);
  EXPECT_EQ(ReadBytes(scratch.Path("old.csv")), "old");
  EXPECT_TRUE(std::filesystem::exists(scratch.Path("old.csv~")));

  // A target that cannot be replaced gives the rename failure.
  std::filesystem::create_directories(scratch.Path("dir.csv/inside"));
  code = 0;
  EXPECT_EQ(OrvDbExportCsvFile(table.db, scratch.Wide("dir.csv"), 1, 0, 0, nullptr, &code, nullptr), 0);
  EXPECT_EQ(code, kCsvRenameFailed);
  EXPECT_TRUE(std::filesystem::is_directory(scratch.Path("dir.csv/inside")));
}
