// Tables linked to an Access database: a database written by the test (the
// MDB tools read it), its table fetched through the MDBTools ODBC driver when
// the table's block is read, by the DAO link itself, with a password that
// cannot go to the driver (read once more without it), and through the
// Access link made when the DAO link's own source fails; through the import
// program; and as one CSV export of the table when asked for. The records
// equal what mdb-export prints.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_error_info.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_db_import_program.h"
#include "attrdb/orv_db_links.h"
#include "attrdb/orv_db_odbc_link.h"
#include "attrdb/orv_field_types.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_utf8.h"
#include "../support/access_fixture.h"
#include "../support/fake_db_link_asker.h"
#include "../support/test_scratch.h"

namespace {

bool AccessToolsMissing() {
  return std::system("odbcinst -q -d -n MDBTools > /dev/null 2>&1") != 0 ||
         std::system("command -v mdb-export > /dev/null 2>&1") != 0;
}
constexpr char kMissing[] = "the MDBTools ODBC driver (odbc-mdbtools) or mdb-export (mdbtools) is not installed";

// The table's block written and read back: the read fetches the records.
int ReloadWithRecords(OrvDb& table, OrvDb* loaded) {
  QyMemFile file;
  int code = 0;
  EXPECT_EQ(table.SaveBinary(&file, &code, nullptr), 1);
  file.SeekToBegin();
  loaded->LoadBinary(&file, &code, nullptr, 0xFFFFFFFF);
  return code;
}

// The numbers of a text in order ("2024-3-5 13-04": 2024 3 5 13 4).
std::vector<long> NumbersIn(const std::string& text) {
  std::vector<long> numbers;
  std::string digits;
  for (char c : text + " ") {
    if (c >= '0' && c <= '9') {
      digits += c;
    } else if (!digits.empty()) {
      numbers.push_back(std::stol(digits));
      digits.clear();
    }
  }
  return numbers;
}

// A loaded cell against mdb-export's text of it: texts as they stand,
// booleans as 1 and 0, dates by the parts the field shows (year to minute),
// numbers by value; a NULL is an empty cell, or 0 in a field that keeps no
// null flags (DAO's fields).
void ExpectAccessCell(OrvDb& table, int field, int record, const std::string& exported) {
  SCOPED_TRACE("field " + plat::ToUtf8(table.GetFieldName(field)) + ", record " + std::to_string(record));
  const std::string shown = plat::ToUtf8(table.CellText(field, record));
  const OrvDbField* def = table.GetField(field);
  if (def->Type == kOrvFieldString) {
    EXPECT_EQ(shown, exported);
  } else if (def->Type == kOrvFieldBool) {
    EXPECT_EQ(table.GetCellInt(field, record, 0) != 0 ? "1" : "0", exported) << shown;
  } else if (exported.empty()) {
    if (def->HasNullFlags()) EXPECT_EQ(shown, "") << "a NULL";
    else EXPECT_EQ(table.GetCellInt(field, record, 0), 0) << shown;
  } else if (exported.size() == 19 && exported[4] == '-' && exported[13] == ':') {
    const std::vector<long> parts = NumbersIn(shown);
    std::vector<long> wanted = NumbersIn(exported);
    ASSERT_GE(parts.size(), 5u) << shown;
    wanted.resize(parts.size());
    EXPECT_EQ(parts, wanted) << shown << " against " << exported;
  } else {
    std::string plain;
    for (char c : shown)
      if (c != ',') plain += c;
    EXPECT_NEAR(std::stod(plain), std::stod(exported), 1e-9) << shown;
  }
}

void ExpectMdbExportRecords(OrvDb& table, const std::string& mdb, const std::string& name) {
  const std::vector<std::vector<std::string>> rows = access_fixture::MdbExportRows(mdb, name);
  ASSERT_FALSE(rows.empty());
  ASSERT_EQ(table.GetCount(0), static_cast<int32_t>(rows.size()));
  ASSERT_EQ(table.GetFieldCount(), static_cast<int>(rows[0].size()));
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t f = 0; f < rows[r].size(); ++f)
      ExpectAccessCell(table, static_cast<int>(f), static_cast<int32_t>(r + 1), rows[r][f]);
}

OrvDaoLink DaoAccessLink(const std::u16string& path, const std::u16string& table, const std::u16string& connect) {
  OrvDaoLink link;
  link.Mode = 1;
  link.Path = path;
  link.TableName = table;
  link.Connect = connect;
  return link;
}

class AccessLinkedTable : public ::testing::Test {
 protected:
  void SetUp() override {
    if (AccessToolsMissing()) GTEST_SKIP() << kMissing;
    mdb = scratch.Path("台帳 2024.mdb");
    std::string why;
    ASSERT_TRUE(jet4::WriteMdb(mdb, access_fixture::SurveyTables(), &why)) << why;
    ASSERT_EQ(access_fixture::MdbExportRows(mdb, "地点").size(), 4u) << "mdb-export does not read the written file";
  }
  FakeDbLinkAsker asker{true};
  TestScratch scratch;
  std::string mdb;
};

TEST_F(AccessLinkedTable, ADaoLinkToAnAccessTableLoadsItsRecordsAsMdbExportPrintsThem) {
  struct Case {
    const char* what;
    OrvDaoLink link;
    std::string table;
    bool daoAfter;  // still linked by DAO (else by the Access link made from it)
    size_t notices;  // connection texts refused (and told) on the way
  };
  const std::u16string path = plat::FromUtf8(mdb);
  const Case cases[] = {
      {"the file where the link says", DaoAccessLink(path, u"地点", u""), "地点", true, 0},
      {"the file named bare, found beside the table", DaoAccessLink(u"台帳 2024.mdb", u"道路", u""), "道路", true, 0},
      {"a password, which the driver takes", DaoAccessLink(path, u"道路", u";PWD=secret"), "道路", true, 0},
      {"a password the connection text cannot hold: read once more without it",
       DaoAccessLink(path, u"地点", u"MS Access;PWD={kagi"), "地点", true, 1},
      {"the DAO link's own source gone: read through the Access link made from it",
       DaoAccessLink(path, u"道路", u"ODBC;DSN=velunor-no-such-source;"), "道路", false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    asker.notices.clear();
    OrvDb table;
    table.SetPathName(plat::FromUtf8(scratch.Path("points.ndv")).c_str());
    table.SetDaoLink(c.link, 1, 1);
    OrvDb loaded;
    loaded.SetPathName(plat::FromUtf8(scratch.Path("points.ndv")).c_str());
    EXPECT_EQ(ReloadWithRecords(table, &loaded), 0);
    ExpectMdbExportRecords(loaded, mdb, c.table);
    EXPECT_EQ(static_cast<bool>(loaded.IsDaoLinked()), c.daoAfter);
    EXPECT_EQ(static_cast<bool>(loaded.IsAdoLinked()), !c.daoAfter);
    EXPECT_EQ(asker.notices.size(), c.notices);
    // The link names the file that was read.
    if (c.daoAfter) EXPECT_EQ(loaded.GetDaoLink().Path, path);
  }
}

TEST_F(AccessLinkedTable, TheFieldsGetTheTypesOfTheAccessColumns) {
  OrvDb table;
  OrvDbErrorInfo error;
  ASSERT_EQ(OrvDbOdbcRefreshDao(&table, DaoAccessLink(plat::FromUtf8(mdb), u"地点", u""), &error), 1)
      << plat::ToUtf8(error.message);
  ASSERT_EQ(table.GetFieldCount(), 7);
  EXPECT_EQ(std::u16string(table.GetFieldName(0)), u"番号");
  EXPECT_EQ(std::u16string(table.GetFieldName(6)), u"備考");
  EXPECT_EQ(table.GetField(1)->Type, kOrvFieldString);
  EXPECT_EQ(table.GetField(4)->Type, kOrvFieldBool);
  EXPECT_EQ(table.GetField(6)->Type, kOrvFieldString);
  EXPECT_EQ(table.CellText(6, 3), u"二行\n目");
  // The link now names the file that was read.
  EXPECT_EQ(table.GetDaoLink().Path, plat::FromUtf8(mdb));
}

TEST_F(AccessLinkedTable, ATableTheFileDoesNotHaveLeavesTheLinkAsItWas) {
  OrvDaoLink link = DaoAccessLink(plat::FromUtf8(mdb), u"MSysNothing", u"");
  OrvDb table;
  table.SetDaoLink(link, 1, 1);
  OrvDb loaded;
  EXPECT_EQ(ReloadWithRecords(table, &loaded), 1012);
  EXPECT_EQ(loaded.GetCount(0), 0);
  EXPECT_TRUE(loaded.IsDaoLinked());
  EXPECT_EQ(loaded.GetDaoLink().TableName, u"MSysNothing");
}

TEST_F(AccessLinkedTable, TheImportProgramReadsAnAccessTable) {
  OrvImportProgram program;
  program.path = plat::FromUtf8(VELUNOR_IMPORT_PROGRAM);
  program.exists = std::filesystem::exists(VELUNOR_IMPORT_PROGRAM);
  ASSERT_TRUE(program.exists) << VELUNOR_IMPORT_PROGRAM;
  OrvDb table;
  std::u16string message;
  ASSERT_NE(ImportThroughDao(program, DaoAccessLink(plat::FromUtf8(mdb), u"地点", u""), &table, &message), 0)
      << plat::ToUtf8(message);
  ExpectMdbExportRecords(table, mdb, "地点");
  EXPECT_TRUE(table.IsDaoLinked());
  // A table the file does not have: the program's error, the rows kept.
  message.clear();
  EXPECT_EQ(ImportThroughDao(program, DaoAccessLink(plat::FromUtf8(mdb), u"無い表", u""), &table, &message), 0);
  EXPECT_FALSE(message.empty());
  EXPECT_EQ(table.GetCount(0), 4);
}

// "ADOBulkCsv" (or the table's "@BULKCSV") makes an ADO-linked Access
// table come as one export of mdb-export, read back with the CSV reader:
// the same cells as the row by row read; without the tool the rows are
// fetched one by one after all.
TEST_F(AccessLinkedTable, ABulkCsvLoadGivesTheCellsOfTheRowByRowLoad) {
  OrvAdoLink link;
  link.Mode = 1;
  link.Connect = plat::FromUtf8("Driver={MDBTools};DBQ=" + mdb + ";");
  link.TableName = u"地点";
  auto load = [&](OrvDb& table) {
    OrvDbErrorInfo error;
    EXPECT_EQ(OrvDbSelectPaged(&table, link, nullptr, &error), 1) << plat::ToUtf8(error.message);
  };
  QyWriteProfileInt(u"SystemEnvMgr", u"ADOBulkCsv", 0);
  OrvDb rows;
  load(rows);
  EXPECT_EQ(rows.GetParamInt(u"@BULKCSV", 0), 0) << "read row by row";
  ExpectMdbExportRecords(rows, mdb, "地点");
  auto same = [&rows](OrvDb& table) {
    ASSERT_EQ(table.GetCount(0), rows.GetCount(0));
    ASSERT_EQ(table.GetFieldCount(), rows.GetFieldCount());
    for (int f = 0; f < rows.GetFieldCount(); ++f) {
      EXPECT_EQ(table.GetField(f)->Type, rows.GetField(f)->Type) << f;
      for (int r = 1; r <= rows.GetCount(0); ++r)
        EXPECT_EQ(plat::ToUtf8(table.CellText(f, r)), plat::ToUtf8(rows.CellText(f, r))) << "field " << f << ", record " << r;
    }
  };
  struct Case {
    const char* what;
    int setting, option, stored;
  };
  const Case cases[] = {{"the setting", 1, -1, 1}, {"the table's option", 0, 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QyWriteProfileInt(u"SystemEnvMgr", u"ADOBulkCsv", c.setting);
    OrvDb bulk;
    if (c.option >= 0) bulk.SetParamInt(u"@BULKCSV", c.option);
    load(bulk);
    EXPECT_EQ(bulk.GetParamInt(u"@BULKCSV", 0), c.stored) << "read as one export";
    same(bulk);
  }
  // No mdb-export to run: row by row after all.
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", scratch.Path().c_str(), 1);
  QyWriteProfileInt(u"SystemEnvMgr", u"ADOBulkCsv", 1);
  OrvDb without;
  load(without);
  ::setenv("PATH", path.c_str(), 1);
  QyWriteProfileInt(u"SystemEnvMgr", u"ADOBulkCsv", 0);
  EXPECT_EQ(without.GetParamInt(u"@BULKCSV", 0), 0);
  same(without);
}

}  // namespace
