// DBF tables: the import, the code-page detection, one cell as DBF field
// text, and the decimals of real fields fitted to their values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "../support/test_scratch.h"
#include "attrdb/day_serial.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_average_char_width.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_dbf_value.h"
#include "attrdb/orv_field_types.h"
#include "dbf_fixture.h"
#include "ogrinfo_features.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_logfont.h"
#include "platform/plat_utf8.h"

namespace {

class DbfImportTest : public ::testing::Test {
 protected:
  // Writes the fixture (and the code-page file when given) and imports it.
  int Import(const DbfFixture& dbf, OrvDb& table, int* code, const char* cpg = nullptr) {
    scratch.Write("t.dbf", dbf.Bytes());
    if (cpg) scratch.Write("t.cpg", cpg);
    return table.ImportDbf(scratch.Wide("t.dbf").c_str(), code);
  }
  TestScratch scratch;
};

DbfFixture TextTable(const std::vector<std::string>& values) {
  DbfFixture d;
  d.fields = {{"NAME", 'C', 8}};
  for (const std::string& v : values) d.records.push_back(d.Record(' ', {v}));
  return d;
}

TEST_F(DbfImportTest, TheHeaderDecidesWhatIsATable) {
  struct Case {
    const char* what;
    std::string bytes;
    int result, code;
  };
  DbfFixture noFields;
  DbfFixture version8B = TextTable({"a"});
  version8B.version = 0x8B;
  DbfFixture version30 = TextTable({"a"});
  version30.version = 0x30;
  std::string cutDescriptor = TextTable({"a"}).Bytes().substr(0, 50);
  const Case cases[] = {
      {"short header", std::string(20, '\3'), 0, 0},
      {"version 0x8B", version8B.Bytes(), 1, 0},
      {"version 0x30", version30.Bytes(), 0, 102},
      {"descriptor cut short", cutDescriptor, 0, 102},
      {"no descriptor", noFields.Bytes(), 0, 1010},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scratch.Write("h.dbf", c.bytes);
    OrvDb table;
    int code = -1;
    EXPECT_EQ(table.ImportDbf(scratch.Wide("h.dbf").c_str(), &code), c.result);
    EXPECT_EQ(code, c.code);
  }
  OrvDb table;
  int code = 0;
  EXPECT_EQ(table.ImportDbf(scratch.Wide("none.dbf").c_str(), &code), 0);
  EXPECT_EQ(code, 100);
}

TEST_F(DbfImportTest, RecordsEndAtTheEndMarkAndDeletedOnesAreSkippedWithoutShifting) {
  DbfFixture d = TextTable({"first", "second", "third"});
  d.records.insert(d.records.begin() + 1, d.Record('*', {"gone"}));
  d.claimedCount = 100;
  d.records.push_back(d.Record(' ', {"after"}));
  d.records.back()[0] = 0x1A;  // the end mark where a record would begin
  OrvDb table;
  int code = -1;
  ASSERT_EQ(Import(d, table, &code), 1);
  EXPECT_EQ(code, 0);
  ASSERT_EQ(table.GetCount(0), 3);
  EXPECT_EQ(table.CellText(0, 1), u"first");
  EXPECT_EQ(table.CellText(0, 2), u"second");
  EXPECT_EQ(table.CellText(0, 3), u"third");
  EXPECT_EQ(table.GetTitle(), u"t");
  EXPECT_EQ(table.GetField(0)->CharSize, 8);
  EXPECT_EQ(table.GetField(0)->Disp1, 8);
}

TEST_F(DbfImportTest, AFieldIsAsWideAsItsCharactersInTheTableFontOnTheScreen) {
  DbfFixture d = TextTable({"first"});
  d.fields.push_back({"CODE", 'N', 5});
  d.records = {d.Record(' ', {"first", "   12"})};
  int previous = 0;
  for (int32_t height : {-13, -40}) {
    SCOPED_TRACE(height);
    OrvDb table;
    table.font->lfHeight = height;
    table.font->lfWidth = 0;
    const int measured = OrvDbAverageCharWidth(&table);
    ASSERT_EQ(Import(d, table, nullptr), 1);
    EXPECT_EQ(table.GetField(0)->FieldSize, 8 * measured);
    EXPECT_EQ(table.GetField(1)->FieldSize, 5 * measured);
    EXPECT_GT(measured, previous) << "a taller font is wider";
    previous = measured;
  }
}

TEST_F(DbfImportTest, ANulAfterTheTerminatorStillLeavesTheDeletionMarkInEveryRecord) {
  // Records of exactly the field lengths carry no mark: their first byte is data.
  struct Case {
    std::string after;
    int recordLength;
    std::vector<std::string> records;
    std::vector<std::u16string> expected;
  } cases[] = {
      {std::string(1, '\0'), -1, {" alpha   ", "*deleted ", " beta    "}, {u"alpha", u"beta"}},
      {std::string(1, '\x1A'), -1, {" alpha   "}, {u"alpha"}},
      {std::string(1, '\0'), 8, {"alpha   ", "*beta   "}, {u"alpha", u"*beta"}},
  };
  for (const Case& c : cases) {
    DbfFixture d = TextTable({});
    d.afterTerminator = c.after;
    d.recordLength = c.recordLength;
    d.records = c.records;
    OrvDb table;
    ASSERT_EQ(Import(d, table, nullptr), 1);
    ASSERT_EQ(table.GetCount(0), static_cast<int32_t>(c.expected.size()));
    for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(table.CellText(0, static_cast<int32_t>(i + 1)), c.expected[i]);
  }
}

TEST_F(DbfImportTest, NumbersWidenTheirFieldAndGiveItTheirDecimals) {
  struct Case {
    const char* what;
    char letter;
    uint8_t length, decimals;
    std::vector<std::string> values;
    int type, disp2;
    bool exponent, zeroNul;
  } cases[] = {
      {"beyond 32 bits", 'N', 12, 0, {"           7", "  3000000000"}, kOrvFieldInteger64, 0, false, false},
      {"a fraction", 'N', 12, 0, {"           7", "         1.5"}, kOrvFieldReal, 1, false, false},
      {"a whole number with a point", 'N', 12, 0, {"         1.0"}, kOrvFieldInteger, 1, false, false},
      {"an exponent", 'F', 12, 0, {"    1.25e+03"}, kOrvFieldReal, 2, true, false},
      {"blanks", 'N', 16, 0, {"                "}, kOrvFieldInteger, 0, false, true},
      {"a fraction after a large number", 'N', 12, 0, {"  3000000000", "        2.25"}, kOrvFieldReal, 2, false, false},
      {"signs, a trailing point, an exponent", 'N', 12, 0, {"          +7", "          -0", "         12.", "         1e3"},
       kOrvFieldInteger, 0, false, false},
      {"a leading point", 'N', 12, 0, {"           7", "          .5"}, kOrvFieldReal, 1, false, false},
      {"stars and blanks", 'N', 8, 0, {"********", "  ** *  "}, kOrvFieldInteger, 0, false, true},
      {"NULs after the digits", 'N', 8, 0, {std::string("  42\0\0\0\0", 8), std::string(" -7 \0 \0 ", 8)},
       kOrvFieldInteger, 0, false, false},
      {"a capital exponent", 'F', 12, 0, {"    2.5E-01", "     1.0E+2"}, kOrvFieldReal, 1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DbfFixture d;
    d.fields = {{"V", c.letter, c.length, c.decimals}};
    for (const std::string& v : c.values) d.records.push_back(d.Record(' ', {v}));
    OrvDb table;
    ASSERT_EQ(Import(d, table, nullptr), 1);
    const OrvDbField* f = table.GetField(0);
    EXPECT_EQ(f->Type, c.type);
    EXPECT_EQ(f->Disp2, c.disp2);
    EXPECT_EQ((f->DispFlags & kOrvDispExponent) != 0, c.exponent);
    EXPECT_EQ(f->ZeroNul != 0, c.zeroNul);
    for (size_t i = 0; i < c.values.size(); ++i) {
      if (c.values[i].find_first_not_of(' ') == std::string::npos) continue;
      EXPECT_DOUBLE_EQ(table.GetCellDouble(0, static_cast<int32_t>(i + 1), 1), std::strtod(c.values[i].c_str(), nullptr));
    }
  }
}

TEST_F(DbfImportTest, DatesAndLogicals) {
  DbfFixture d;
  d.fields = {{"DAY", 'D', 8}, {"OK", 'L', 1}};
  const char* logicals[] = {"T", "y", "1", "?", "N", " "};
  const char* days[] = {"20240131", "        ", "19991201", "20000229", "00000000", "20240131"};
  for (int i = 0; i < 6; ++i) d.records.push_back(d.Record(' ', {days[i], logicals[i]}));
  OrvDb table;
  ASSERT_EQ(Import(d, table, nullptr), 1);
  ASSERT_EQ(table.GetCount(0), 6);
  EXPECT_EQ(table.GetField(0)->Type, kOrvFieldDateTime);
  EXPECT_EQ(table.GetField(0)->DateTimeType, 16);
  EXPECT_DOUBLE_EQ(table.GetCellDouble(0, 1, 1), OrvDateFromParts(2024, 1, 31, 0, 0, 0));
  EXPECT_EQ(table.CellText(0, 2), u"");
  EXPECT_DOUBLE_EQ(table.GetCellDouble(0, 4, 1), OrvDateFromParts(2000, 2, 29, 0, 0, 0));
  EXPECT_EQ(table.CellText(0, 5), u"") << "a null date as GDAL writes it";
  const int expected[] = {1, 1, 1, 0, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(table.GetCellInt(1, i + 1, 1), expected[i]) << logicals[i];
}

TEST_F(DbfImportTest, TextsKeepLeadingSpacesAndLoseTrailingOnesAndLeadingNuls) {
  DbfFixture d = TextTable({"  lead", std::string("\0\0ab", 4), std::string(8, '\0')});
  OrvDb table;
  ASSERT_EQ(Import(d, table, nullptr), 1);
  EXPECT_EQ(table.CellText(0, 1), u"  lead");
  EXPECT_EQ(table.CellText(0, 2), u"ab");
  EXPECT_EQ(table.CellText(0, 3), u"");
}

TEST_F(DbfImportTest, ACodePageFileChoosesUtf8OnlyWhenItSaysSoExactly) {
  struct Case {
    const char* cpg;
    std::u16string expected;
  } cases[] = {
      {"utf8", u"日本"},
      {"UTF-8", u"日本"},
      {"UTF-8\r\n", u"譌･譛ｬ"},  // the bytes read as Shift_JIS
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cpg);
    OrvDb table;
    ASSERT_EQ(Import(TextTable({"日本"}), table, nullptr, c.cpg), 1);
    EXPECT_EQ(table.CellText(0, 1), c.expected);
  }
  // No code-page file: Shift_JIS bytes.
  std::remove(scratch.Path("t.cpg").c_str());
  OrvDb table;
  ASSERT_EQ(Import(TextTable({"\x93\xfa\x96\x7b"}), table, nullptr), 1);
  EXPECT_EQ(table.CellText(0, 1), u"日本");
}

TEST_F(DbfImportTest, WideTextsTakeTheUnclaimedBytesWhenAsked) {
  DbfFixture d;
  d.fields = {{"A", 'C', 254}, {"B", 'C', 254}, {"N", 'N', 8}};
  d.recordLength = 521;  // the mark, 516 declared and 4 more
  std::string a(256, 'a'), b(256, 'b');
  d.records.push_back(" " + a + b + "       5");
  const int saved = QyGetProfileInt(u"DbfImport", u"C254", 0);
  for (int on : {0, 1}) {
    SCOPED_TRACE(on);
    QyWriteProfileInt(u"DbfImport", u"C254", on);
    OrvDb table;
    int code = -1;
    ASSERT_EQ(Import(d, table, &code), 1);
    EXPECT_EQ(table.CellText(0, 1).size(), on ? 256u : 254u);
    EXPECT_EQ(table.CellText(1, 1), on ? std::u16string(256, u'b') : u"aa" + std::u16string(252, u'b'));
  }
  QyWriteProfileInt(u"DbfImport", u"C254", saved);
}

TEST_F(DbfImportTest, AValueCutShortByTheEndOfTheFileReports102AndKeepsTheRest) {
  DbfFixture d;
  d.fields = {{"A", 'C', 4}, {"B", 'C', 20}};
  d.records.push_back(d.Record(' ', {"one", "two"}));
  d.records.push_back(" abcd" + std::string("xy"));
  d.endMark = false;
  OrvDb table;
  int code = 0;
  ASSERT_EQ(Import(d, table, &code), 1);
  EXPECT_EQ(code, 102);
  ASSERT_EQ(table.GetCount(0), 2);
  EXPECT_EQ(table.CellText(0, 2), u"abcd");
  EXPECT_EQ(table.CellText(1, 2), u"");
}

TEST_F(DbfImportTest, DetectsTheCodePageByTheCpgFileTheNamesOrTheTexts) {
  struct Case {
    const char* what;
    const char* cpg;
    std::string name, text;
    bool damaged;
    int expected;
  } cases[] = {
      {"cpg says utf8, the table is not read", "utf8", "N", "x", true, 2},
      {"cpg says CP932", "cp932", "N", "x", false, 1},
      {"a UTF-8 name", nullptr, "名前", "x", false, 2},
      {"UTF-8 texts", nullptr, "N", "日本語です", false, 2},
      {"Shift_JIS texts", nullptr, "N", "\x93\xfa\x96\x7b\x8c\xea\x82\xc5\x82\xb7", false, 1},
      {"nothing but ASCII", nullptr, "N", "plain", false, 0},
      {"damaged", nullptr, "N", "x", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(scratch.Path("d.cpg").c_str());
    DbfFixture d;
    d.fields = {{c.name, 'C', 12}, {"NUM", 'N', 4}};
    d.records.push_back(d.Record(' ', {c.text, "\xE6\x97\xA5\xE6"}));  // a number field is never tested
    if (c.damaged) d.version = 0x30;
    scratch.Write("d.dbf", d.Bytes());
    if (c.cpg) scratch.Write("d.cpg", c.cpg);
    EXPECT_EQ(OrvDb::DetectDbfCodePage(scratch.Wide("d.dbf").c_str()), c.expected);
  }
  EXPECT_EQ(OrvDb::DetectDbfCodePage(scratch.Wide("none.dbf").c_str()), 0);
}

// Tables that ogr2ogr writes as Shapefile attribute files, in UTF-8 and in
// Shift_JIS, one record deleted in place: read as ogrinfo shows them.
TEST_F(DbfImportTest, FilesWrittenByOgr2ogrReadAsOgrinfoShowsThem) {
  if (!GdalThere()) GTEST_SKIP() << "GDAL's programs are not installed";
  scratch.Write("src.csv",
                "id,name,count,height,day\r\n"
                "1,\"a \"\"quoted\"\", comma\",3,1.5,2024/01/31\r\n"
                "2,deleted,-7,0.5,\r\n"
                "3,,3000000000,,1999/12/01\r\n"
                "4,日本語の文字 ＡＢＣ,0,-0.00042,2000/02/29\r\n"
                "5,no day,1,2.5,\r\n");
  scratch.Write("src.csvt", "\"Integer\",\"String\",\"Integer64\",\"Real\",\"Date\"\r\n");
  for (const char* encoding : {"UTF-8", "CP932"}) {
    SCOPED_TRACE(encoding);
    const std::string folder = scratch.Path(encoding);
    RunCommand("ogr2ogr -f 'ESRI Shapefile' -lco ENCODING=" + std::string(encoding) + " '" + folder + "' '" +
               scratch.Path("src.csv") + "' 2>&1");
    const std::string dbf = folder + "/src.dbf";
    RunCommand("ogrinfo -oo AUTO_REPACK=NO '" + dbf + "' -dialect SQLite -sql 'DELETE FROM src WHERE id = 2' 2>&1");
    const OgrInfoTable ogr = OgrInfo(dbf);
    ASSERT_EQ(ogr.features.size(), 4u);
    EXPECT_EQ(ogr.features[2].at("name"), "日本語の文字 ＡＢＣ");
    OrvDb table;
    int code = -1;
    ASSERT_EQ(table.ImportDbf(plat::FromUtf8(dbf).c_str(), &code), 1);
    EXPECT_EQ(code, 0);
    ExpectSameAsOgrInfo(table, ogr);
    EXPECT_EQ(OrvDb::DetectDbfCodePage(plat::FromUtf8(dbf).c_str()), std::string(encoding) == "UTF-8" ? 2 : 1);
    std::remove((folder + "/src.cpg").c_str());
    EXPECT_EQ(OrvDb::DetectDbfCodePage(plat::FromUtf8(dbf).c_str()), std::string(encoding) == "UTF-8" ? 2 : 1)
        << "by the texts";
  }
}

TEST(DbfValue, CellsAsFieldText) {
  OrvDb table;
  // Fields that keep null flags.
  auto addField = [&](int type, const char16_t* name) {
    auto* f = new OrvDbField(type);
    f->fieldFlags = 1;
    table.AttachField(f);
    table.SetFieldName(table.GetFieldCount() - 1, name);
  };
  addField(kOrvFieldReal, u"R");
  table.GetField(0)->Disp1 = 10;
  table.GetField(0)->Disp2 = 0;
  addField(kOrvFieldDateTime, u"D");
  table.GetField(1)->DateTimeType = 16;
  addField(kOrvFieldInteger64, u"L");
  addField(kOrvFieldString, u"T");
  addField(kOrvFieldInteger, u"I");
  table.GetField(4)->ZeroNul = 1;
  table.SetRecordCount(2);
  table.SetCellDouble(0, 1, 2.5);
  table.SetCellDouble(1, 1, OrvDateFromParts(2024, 1, 31, 0, 0, 0));
  table.SetCellInt64(2, 1, 3000000000LL);
  table.SetCellParsed(3, 1, u"日本語", 0);
  table.SetCellInt(4, 1, 0);
  table.SetCellParsed(0, 2, u"", 0);
  table.SetCellParsed(2, 2, u"", 0);
  char out[64];
  auto format = [&](int field, int32_t record, int options, int size = sizeof out) {
    table.FormatDbfValue(field, record, out, size, options);
    return std::string(out);
  };
  EXPECT_EQ(format(0, 1, 0), "       3.0") << "rounded to no decimals, printed with one";
  EXPECT_EQ(format(1, 1, 0), "20240131");
  EXPECT_EQ(format(2, 1, 0), "3000000000");
  EXPECT_EQ(format(3, 1, kDbfValueUtf8), "日本語");
  EXPECT_EQ(format(3, 1, 0), "\x93\xfa\x96\x7b\x8c\xea");
  EXPECT_EQ(format(3, 1, kDbfValueUtf8, 8), "日本") << "cut at a character";
  EXPECT_EQ(format(3, 1, 0, 4), "\x93\xfa") << "cut at a character";
  EXPECT_EQ(format(4, 1, 0), "0");
  EXPECT_EQ(format(4, 1, kDbfValueZeroEmpty), "");
  ASSERT_TRUE(table.GetField(0)->IsNull(2));
  EXPECT_EQ(format(0, 2, 0), "") << "a null real";
  EXPECT_EQ(format(2, 2, 0), "0") << "a 64-bit integer gives its number";
  table.GetField(1)->DateTimeType = 17;
  EXPECT_EQ(format(1, 1, 0), plat::ToUtf8(table.GetField(1)->ValueTextStr(table.GetField(1)->CellPtr(1))));
}

TEST(FitRealDecimals, RaisesTheDecimalsToTheSmallestValue) {
  struct Case {
    std::vector<double> values;
    int disp2, type;
    int expected;
    bool exponent;
  } cases[] = {
      {{12.5, 0.00031}, 1, kOrvFieldReal, 4, false},
      {{2e-12, 7}, 1, kOrvFieldReal, 12, true},
      {{0, 0.5}, 0, kOrvFieldReal, 0, false},
      {{0.001}, 6, kOrvFieldReal, 6, false},
      {{0.001}, 0, kOrvFieldDegree, 0, false},
  };
  for (const Case& c : cases) {
    OrvDb table;
    table.AddFieldNamed(c.type, u"V", 0, 1);
    table.GetField(0)->Disp2 = c.disp2;
    table.SetRecordCount(static_cast<int32_t>(c.values.size()));
    for (size_t i = 0; i < c.values.size(); ++i) table.SetCellDouble(0, static_cast<int32_t>(i + 1), c.values[i]);
    EXPECT_EQ(table.FitRealDecimals(-1), c.expected != c.disp2 ? 1 : 0);
    EXPECT_EQ(table.GetField(0)->Disp2, c.expected);
    EXPECT_EQ((table.GetField(0)->DispFlags & kOrvDispExponent) != 0, c.exponent);
  }
}

TEST(FitRealDecimals, ByTheLargestValueShowsItsLeadingDigit) {
  struct Case {
    std::vector<double> values;
    int disp2;
    int expected;
    bool exponent;
  } cases[] = {
      {{0.00031, 0.0123}, 0, 2, false},   // the largest, 0.0123, needs two
      {{-0.004, 0.0001}, 1, 3, false},    // by absolute value
      {{0, 3e-11}, 0, 11, true},          // a zero does not stop it
      {{3e-20}, 0, 15, true},             // at most 15
      {{12.5, 0.00031}, 1, 1, false},     // a value of 1 or more needs none
  };
  for (const Case& c : cases) {
    OrvDb table;
    table.AddFieldNamed(kOrvFieldReal, u"V", 0, 1);
    table.GetField(0)->Disp2 = c.disp2;
    table.SetRecordCount(static_cast<int32_t>(c.values.size()));
    for (size_t i = 0; i < c.values.size(); ++i) table.SetCellDouble(0, static_cast<int32_t>(i + 1), c.values[i]);
    EXPECT_EQ(table.FitRealDecimals(-1, true), c.expected != c.disp2 ? 1 : 0) << c.values[0];
    EXPECT_EQ(table.GetField(0)->Disp2, c.expected) << c.values[0];
    EXPECT_EQ((table.GetField(0)->DispFlags & kOrvDispExponent) != 0, c.exponent) << c.values[0];
  }
}

}  // namespace
