// CSV tables against GDAL: files that ogr2ogr writes with a column-type file
// read back with the schema and values ogrinfo shows (also when turned into
// Shift_JIS), and files written here read by ogrinfo the same.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "../support/test_scratch.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_csv.h"
#include "attrdb/orv_field_types.h"
#include "ogrinfo_features.h"
#include "platform/plat_utf8.h"

namespace {

// A source table in UTF-8 with its column types; ogr2ogr writes it again.
constexpr const char* kSource =
    "id,name,count,height,day\r\n"
    "1,\"a \"\"quoted\"\", comma\",3,1.5,2024/01/31\r\n"
    "2,\"two\nlines 日本語の文字\",-7,0.00042,\r\n"
    "3,,3000000000,,1999/12/01\r\n"
    "4,back\\nslash ＡＢＣ,0,-12.25,2000/02/29\r\n";
constexpr const char* kSourceTypes = "\"Integer\",\"String\",\"Integer64\",\"Real\",\"Date\"\r\n";

class CsvGdalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!GdalThere()) GTEST_SKIP() << "GDAL's programs are not installed";
    scratch.Write("src.csv", kSource);
    scratch.Write("src.csvt", kSourceTypes);
    RunCommand("ogr2ogr -f CSV -lco CREATE_CSVT=YES '" + scratch.Path("gdal.csv") + "' '" + scratch.Path("src.csv") +
               "' 2>&1");
    ogr = OgrInfo(scratch.Path("gdal.csv"));
  }
  TestScratch scratch;
  OgrInfoTable ogr;
};

TEST_F(CsvGdalTest, AFileWrittenByOgr2ogrReadsAsOgrinfoShowsIt) {
  ASSERT_EQ(ogr.features.size(), 4u);
  EXPECT_EQ(ogr.features[1].at("name"), "two\nlines 日本語の文字");
  OrvDb table;
  int code = -1;
  ASSERT_EQ(table.ImportCsv(scratch.Wide("gdal.csv").c_str(), kCsvReadHeader, &code, nullptr), 1);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(table.GetTitle(), u"gdal");
  ExpectSameAsOgrInfo(table, ogr);
}

TEST_F(CsvGdalTest, TheSameFileInShiftJisReadsTheSame) {
  RunCommand("iconv -f UTF-8 -t CP932 '" + scratch.Path("gdal.csv") + "' > '" + scratch.Path("sjis.csv") + "'");
  RunCommand("cp '" + scratch.Path("gdal.csvt") + "' '" + scratch.Path("sjis.csvt") + "'");
  OrvDb table;
  int code = -1;
  ASSERT_EQ(table.ImportCsv(scratch.Wide("sjis.csv").c_str(), kCsvReadHeader, &code, nullptr), 1);
  ExpectSameAsOgrInfo(table, ogr);
}

TEST_F(CsvGdalTest, AFileWrittenHereReadsInOgrinfoAsTheTable) {
  OrvDb table;
  ASSERT_EQ(table.ImportCsv(scratch.Wide("gdal.csv").c_str(), kCsvReadHeader, nullptr, nullptr), 1);
  // A cell with a TAB and a CR LF pair besides what GDAL wrote.
  table.SetCellParsed(1, 3, u"tab\there\r\nand 二行目", 0);
  const std::u16string path = scratch.Wide("here.csv");
  int code = 0;
  ASSERT_EQ(OrvDbExportCsvFile(table, path, 1, 0, kCsvUtf8 | kCsvCompanion, nullptr, &code, nullptr), 1);
  OrvDb again;
  ASSERT_EQ(again.ImportCsv(path.c_str(), kCsvReadHeader, nullptr, nullptr), 1);
  EXPECT_EQ(again.CellText(1, 3), u"tab\there\r\nand 二行目") << "the cell reads back equal here";
  // GDAL reads the CR LF inside the cell as LF.
  again.SetCellParsed(1, 3, u"tab\there\nand 二行目", 0);
  ExpectSameAsOgrInfo(again, OgrInfo(plat::ToUtf8(path)));
}

TEST_F(CsvGdalTest, TabSeparatedOutputQuotesCellsWithTabsAndReadsBackEqual) {
  OrvDb table;
  ASSERT_EQ(table.ImportCsv(scratch.Wide("gdal.csv").c_str(), kCsvReadHeader, nullptr, nullptr), 1);
  table.SetCellParsed(1, 3, u"tab\there", 0);
  const std::u16string path = scratch.Wide("here.txt");
  ASSERT_EQ(OrvDbExportCsvFile(table, path, 1, 0, kCsvUtf8 | kCsvCompanion | kCsvTab, nullptr, nullptr, nullptr), 1);
  OrvDb again;
  ASSERT_EQ(again.ImportCsv(path.c_str(), kCsvReadHeader, nullptr, nullptr), 1);
  ASSERT_EQ(again.GetFieldCount(), table.GetFieldCount());
  ASSERT_EQ(again.GetCount(0), table.GetCount(0));
  for (int32_t r = 1; r <= table.GetCount(0); ++r)
    for (int f = 0; f < table.GetFieldCount(); ++f) EXPECT_EQ(again.CellText(f, r), table.CellText(f, r)) << f << " " << r;
}

}  // namespace
