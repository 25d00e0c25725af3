#include <gtest/gtest.h>

#include "../support/test_scratch.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "platform/plat_utf8.h"

namespace {

TEST(OrvDbCsvImport, ReadsTheHeaderAndQuotedCellsAndTakesTheTypesOfTheCompanionFile) {
  TestScratch scratch;
  const std::string path = scratch.Write("rows.csv", "\xEF\xBB\xBFUID,Note,Count\r\n"
                                                     "a1,\"x, \"\"y\"\"\",12\r\n"
                                                     "\r\n"
                                                     "b2,\"two\nlines\",7\n");
  scratch.Write("rows.csvt", "\"String\",\"String\",\"Integer\"\r\n");
  OrvDb table;
  int code = -1;
  ASSERT_EQ(table.ImportCsvFile(plat::FromUtf8(path).c_str(), 0, &code, nullptr), 1);
  EXPECT_EQ(code, 0);
  ASSERT_EQ(table.GetFieldCount(), 3);
  EXPECT_EQ(std::u16string(table.GetFieldName(0)), u"UID");
  EXPECT_EQ(table.GetField(2)->Type, kOrvFieldInteger);
  ASSERT_EQ(table.GetCount(0), 2);
  EXPECT_EQ(table.CellText(1, 1), u"x, \"y\"");
  EXPECT_EQ(table.CellText(1, 2), u"two\nlines");
  EXPECT_EQ(table.GetCellInt(2, 2, 1), 7);
}

TEST(OrvDbCsvImport, TabsSeparateATextFileAndAMissingFileAnswersCode100) {
  TestScratch scratch;
  OrvDb table;
  int code = 0;
  const std::string path = scratch.Write("rows.txt", "A\tB\n1\t2\n");
  ASSERT_EQ(table.ImportCsvFile(plat::FromUtf8(path).c_str(), 0, &code, nullptr), 1);
  EXPECT_EQ(table.GetFieldCount(), 2);
  EXPECT_EQ(table.CellText(1, 1), u"2");
  EXPECT_EQ(table.GetField(1)->Type, kOrvFieldString);
  EXPECT_EQ(table.ImportCsvFile(plat::FromUtf8(scratch.Path("none.csv")).c_str(), 0, &code, nullptr), 0);
  EXPECT_EQ(code, 100);
}

}  // namespace
