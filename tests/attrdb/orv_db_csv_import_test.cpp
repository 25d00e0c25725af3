/*
 * Small CSV texts are written to a scratch folder and imported through three entries: by path,
 * from two open memory files (rows and column types), and from one memory file into the fields a
 * table already has. Each import answers 1 or 0 and sets a code, 0 on success, that tells the
 * failures apart. The tests then look at the fields, the record count and the cells. The by-path
 * import finds the column types in a file named like the CSV with a "t" added, so that file has to
 * be written before the import. The last test takes its expected numbers from Python.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "../support/test_scratch.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_csv.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "foundation/qy_open_mem_file.h"
#include "platform/plat_file.h"
#include "platform/plat_utf8.h"

namespace {

TEST(OrvDbCsvImport, ReadsTheHeaderAndQuotedCellsAndTakesTheTypesOfTheCompanionFile) {
  TestScratch scratch;
  // The text starts with a UTF-8 byte order mark, which must not end up in the first field's name.
  const std::string path = scratch.Write("rows.csv", "\xEF\xBB\xBFUID,Note,Count\r\n"
                                                     "a1,\"x, \"\"y\"\"\",12\r\n"
                                                     "\r\n"
                                                     "b2,\"two\nlines\",7\n");
  scratch.Write("rows.csvt", "\"String\",\"String\",\"Integer\"\r\n");
  OrvDb table;
  // Starts at -1 so that the 0 checked below must have been written by the import.
  int code = -1;
  ASSERT_EQ(table.ImportCsvFile(plat::FromUtf8(path).c_str(), 0, &code, nullptr), 1);
  EXPECT_EQ(code, 0);
  ASSERT_EQ(table.GetFieldCount(), 3);
  EXPECT_EQ(std::u16string(table.GetFieldName(0)), u"UID");
  EXPECT_EQ(table.GetField(2)->Type, kOrvFieldInteger);
  // The blank line makes no record, and the line break inside the quotes does not end one.
  ASSERT_EQ(table.GetCount(0), 2);
  EXPECT_EQ(table.CellText(1, 1), u"x, \"y\"");
  EXPECT_EQ(table.CellText(1, 2), u"two\nlines");
  EXPECT_EQ(table.GetCellInt(2, 2, 1), 7);
}

TEST(OrvDbCsvImport, TabsSeparateATextFileAndAMissingFileAnswersCode100) {
  TestScratch scratch;
  OrvDb table;
  int code = 0;
  // With flags 0 the by-path import still takes the first line as field names: record 1 holds the
  // 2, not the B. There is no type file here, so the columns become text.
  const std::string path = scratch.Write("rows.txt", "A\tB\n1\t2\n");
  ASSERT_EQ(table.ImportCsvFile(plat::FromUtf8(path).c_str(), 0, &code, nullptr), 1);
  EXPECT_EQ(table.GetFieldCount(), 2);
  EXPECT_EQ(table.CellText(1, 1), u"2");
  EXPECT_EQ(table.GetField(1)->Type, kOrvFieldString);
  EXPECT_EQ(table.ImportCsvFile(plat::FromUtf8(scratch.Path("none.csv")).c_str(), 0, &code, nullptr), 0);
  EXPECT_EQ(code, 100);
}

}  // namespace

namespace {

TEST(OrvDbCsvImport, TheCompanionWordsDefineTheFieldsAndAFileFillsTheFieldsATableHas) {
  TestScratch scratch;
  // Unquoted, the first cell of the second line is ="7", a spreadsheet's way to write a value as a
  // formula.
  const std::string path = scratch.Write("t.csv", "1,2.50,2024/01/31,x\r\n\"=\"\"7\"\"\",,,\"y\"\r\n");
  // The type words are matched whatever their case. The numbers in Real(12.3) become Disp1 = 12
  // and Disp2 = 3, and the list type becomes a text field.
  scratch.Write("t.csvt", "\"integer(10)\",\"Real(12.3)\",\"DateTime\",\"JSonStringList\"\r\n");
  // The memory files stay owned here; the import only borrows the pointers.
  std::unique_ptr<CFile> csv(QyOpenMemFile(plat::FromUtf8(path)));
  std::unique_ptr<CFile> types(QyOpenMemFile(plat::FromUtf8(path + "t")));
  OrvDb table;
  int code = -1;
  ASSERT_EQ(table.ImportCsvWithTypes(csv.get(), types.get(), 0, &code, nullptr), 1);
  ASSERT_EQ(table.GetFieldCount(), 4);
  EXPECT_EQ(std::u16string(table.GetFieldName(0)), u"Field01") << "without a header the fields are numbered";
  EXPECT_EQ(table.GetField(0)->Type, kOrvFieldInteger);
  EXPECT_EQ(table.GetField(1)->Type, kOrvFieldReal);
  EXPECT_EQ(table.GetField(1)->Disp1, 12);
  EXPECT_EQ(table.GetField(1)->Disp2, 3);
  EXPECT_EQ(table.GetField(2)->DateTimeTypeEx, 0x12);
  EXPECT_EQ(table.GetField(3)->Type, kOrvFieldString);
  ASSERT_EQ(table.GetCount(0), 2) << "the first line is a record";
  EXPECT_EQ(table.GetCellInt(0, 2, 1), 7) << "the equals-sign form reads as its value";
  // An empty cell in a number column becomes null, not 0.
  EXPECT_TRUE(table.GetField(1)->IsNull(2));

  // The same lines into the fields the table has, every cell parsed.
  std::unique_ptr<CFile> again(QyOpenMemFile(plat::FromUtf8(path)));
  ASSERT_EQ(table.ImportCsvMemFile(again.get(), 0, &code, nullptr), 1);
  // The import appends: two records were there and two come in, so record 4 is the file's second
  // line again.
  EXPECT_EQ(table.GetCount(0), 4);
  EXPECT_EQ(table.CellText(3, 4), u"y");
  // This entry makes no fields of its own, so a table without fields fails with 1010 even when a
  // header is asked for.
  OrvDb empty;
  std::unique_ptr<CFile> third(QyOpenMemFile(plat::FromUtf8(path)));
  EXPECT_EQ(empty.ImportCsvMemFile(third.get(), kCsvReadHeader, &code, nullptr), 0);
  EXPECT_EQ(code, 1010);
  EXPECT_EQ(empty.ImportCsvWithTypes(nullptr, nullptr, 0, &code, nullptr), 0);
  EXPECT_EQ(code, 102);
}

}  // namespace

namespace {

// Number cells in full-width forms, as Japanese spreadsheets write them:
// each reads as the number Python's csv module and Unicode's NFKC give
// (float(unicodedata.normalize('NFKC', cell))), in UTF-8 and Shift_JIS.
TEST(OrvDbCsvImport, FullWidthNumberCellsReadAsTheNumbersNfkcMakesOfThem) {
  if (std::system("/usr/bin/python3 -c 'import csv, unicodedata' 2>/dev/null") != 0) GTEST_SKIP() << "no python3";
  TestScratch scratch;
  // The cells mix full-width digits, signs, points and exponent, with ideographic spaces around
  // the 89. The last column has a 12-digit number that does not fit 32 bits, hence its Integer64
  // type.
  const std::string rows =
      "I,R,L\n"
      "１２３,１．２５,－７\n"
      "－４５,－０．５,０\n"
      "　８９　,＋２．５Ｅ３,１２３４５６７８９０１２\n"
      "7,3.5,12\n";
  const std::string types = "\"Integer\",\"Real\",\"Integer64\"\n";
  // The script skips the header and prints three decimals for each cell, so the first row comes
  // out as 123.000 1.250 -7.000. The strip removes the spaces that NFKC makes of the ideographic
  // ones.
  std::string script =
      "import csv, sys, unicodedata\n"
      "for row in list(csv.reader(open(sys.argv[1], encoding='utf-8')))[1:]:\n"
      "    print(' '.join('%.3f' % float(unicodedata.normalize('NFKC', cell).strip()) for cell in row))\n";
  scratch.Write("read.py", script);
  const std::string utf8 = scratch.Write("wide.csv", rows);
  std::string expected;
  {
    FILE* pipe = popen(("/usr/bin/python3 '" + scratch.Path("read.py") + "' '" + utf8 + "'").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) expected.append(buffer, n);
    pclose(pipe);
  }
  scratch.Write("wide.csvt", types);
  ASSERT_EQ(std::system(("iconv -f UTF-8 -t CP932 '" + utf8 + "' > '" + scratch.Path("sjis.csv") + "'").c_str()), 0);
  // The Shift_JIS copy needs a type file under its own name, since the import looks for it beside
  // the CSV.
  scratch.Write("sjis.csvt", types);
  for (const char* name : {"wide.csv", "sjis.csv"}) {
    SCOPED_TRACE(name);
    OrvDb table;
    int code = -1;
    ASSERT_EQ(table.ImportCsvFile(plat::FromUtf8(scratch.Path(name)).c_str(), 0, &code, nullptr), 1);
    ASSERT_EQ(table.GetCount(0), 4);
    // Our lines take the script's exact form, so one string comparison covers all cells, and both
    // encodings are held to the same expected text.
    std::string ours;
    for (int r = 1; r <= 4; ++r) {
      char line[256];
      std::snprintf(line, sizeof line, "%.3f %.3f %.3f\n", static_cast<double>(table.GetCellInt(0, r, 1)),
                    table.GetCellDouble(1, r, 1), static_cast<double>(table.GetCellInt64(2, r, 1)));
      ours += line;
    }
    EXPECT_EQ(ours, expected);
  }
}

}  // namespace
