// Access tables through the MDB tools: the tool's output as mdb-tables and
// mdb-export print it (scripts standing in for them first on the PATH),
// system tables left out, quoted values with commas and line breaks kept,
// the paths passed as single words; then a database the test writes, read
// by the real tools, its tables listed without the system tables and loaded
// with the values mdb-export prints, also through the attribute database's
// load dialog.
#include "tools/access_tables.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>

#include "../support/access_fixture.h"
#include "../support/run_command.h"
#include "../support/test_scratch.h"
#include "attrdb/orv_db.h"
#include "platform/gui/plat_controls.h"
#include "platform/plat_utf8.h"
#include "survey/gui/db_load_excel_dlg.h"

namespace {

class AccessTools : public ::testing::Test {
 protected:
  void SetUp() override {
    log = scratch.Path("calls.log");
    Script("mdb-tables", "printf 'MSysObjects\\n地点\\n工事履歴\\n'");
    // Rows end in the separator the reader asks for (after -R).
    Script("mdb-export", "printf '\"番号\",\"名称\",\"備考\"\\0361,\"街灯\",\"東側, 北\"\\0362,\"消火栓\",\"二行\\n目\"\\036'");
    path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (scratch.Path("bin") + ":" + path).c_str(), 1);
  }
  void TearDown() override { ::setenv("PATH", path.c_str(), 1); }
  void Script(const std::string& name, const std::string& body) {
    const std::string file = scratch.Write("bin/" + name, "#!/bin/sh\nfor a in \"$@\"; do echo \"" + name +
                                                            " [$a]\" >> '" + log + "'; done\n" + body + "\n");
    ::chmod(file.c_str(), 0755);
  }
  std::string Logged() {
    std::ifstream in(log);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  TestScratch scratch;
  std::string log, path;
};

TEST_F(AccessTools, UserTablesAreListedAndATableIsReadWithItsHeadings) {
  const std::u16string file = scratch.Wide("台帳 $(x).mdb");
  std::vector<std::u16string> names;
  EXPECT_EQ(ListAccessTables(file, names), 2);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"地点", u"工事履歴"}));
  std::unique_ptr<OrvDb> table(ReadAccessTable(file, u"地点"));
  ASSERT_TRUE(table);
  EXPECT_EQ(table->GetTitle(), u"地点");
  ASSERT_EQ(table->GetFieldCount(), 3);
  EXPECT_EQ(std::u16string(table->GetFieldName(1)), u"名称");
  ASSERT_EQ(table->GetCount(0), 2);
  EXPECT_EQ(table->CellText(0, 1), u"1");
  EXPECT_EQ(table->CellText(2, 1), u"東側, 北");
  EXPECT_EQ(table->CellText(1, 2), u"消火栓");
  EXPECT_EQ(table->CellText(2, 2), u"二行\n目");
  const std::string calls = Logged();
  EXPECT_NE(calls.find("mdb-tables [" + scratch.Path("台帳 $(x).mdb") + "]"), std::string::npos) << calls;
  EXPECT_NE(calls.find("mdb-export [地点]"), std::string::npos) << calls;
}

TEST_F(AccessTools, AFailingToolGivesNothing) {
  Script("mdb-tables", "exit 1");
  Script("mdb-export", "exit 1");
  std::vector<std::u16string> names;
  EXPECT_EQ(ListAccessTables(scratch.Wide("a.mdb"), names), 0);
  EXPECT_EQ(ReadAccessTable(scratch.Wide("a.mdb"), u"地点"), nullptr);
}

bool MdbToolsMissing() { return std::system("command -v mdb-tables > /dev/null && command -v mdb-export > /dev/null") != 0; }

// The values of the loaded table against mdb-export's rows of the table.
void ExpectMdbExportCells(OrvDb& table, const std::string& mdb, const std::string& name) {
  const std::vector<std::vector<std::string>> rows = access_fixture::MdbExportRows(mdb, name, "%Y/%m/%d %H:%M:%S");
  ASSERT_FALSE(rows.empty());
  ASSERT_EQ(table.GetCount(0), static_cast<int32_t>(rows.size()));
  for (size_t r = 0; r < rows.size(); ++r) {
    ASSERT_EQ(table.GetFieldCount(), static_cast<int>(rows[r].size()));
    for (size_t f = 0; f < rows[r].size(); ++f)
      EXPECT_EQ(plat::ToUtf8(table.CellText(static_cast<int>(f), static_cast<int32_t>(r + 1))), rows[r][f])
          << "record " << r + 1 << ", field " << f;
  }
}

class WrittenAccessFile : public ::testing::Test {
 protected:
  void SetUp() override {
    if (MdbToolsMissing()) GTEST_SKIP() << "mdbtools (mdb-tables, mdb-export) is not installed";
    mdb = scratch.Path("調査 台帳.mdb");
    std::string why;
    ASSERT_TRUE(jet4::WriteMdb(mdb, access_fixture::SurveyTables(), &why)) << why;
  }
  TestScratch scratch;
  std::string mdb;
};

// The MDB tools read the written file: its version, its tables' columns
// with their Access types, their (empty) property blocks, their row counts.
TEST_F(WrittenAccessFile, TheMdbToolsReadTheWrittenFile) {
  EXPECT_EQ(RunCommand("mdb-ver '" + mdb + "'"), "JET4\n");
  const std::string schema = RunCommand("mdb-schema -T 地点 '" + mdb + "' access 2>&1");
  for (const char* column : {"[番号]\t\t\tLong Integer", "[名称]\t\t\tText (40)", "[標高]\t\t\tDouble",
                             "[調査日]\t\t\tDateTime", "[済]\t\t\tBoolean", "[費用]\t\t\tCurrency",
                             "[備考]\t\t\tMemo/Hyperlink"})
    EXPECT_NE(schema.find(column), std::string::npos) << column << "\n" << schema;
  EXPECT_EQ(RunCommand("mdb-count '" + mdb + "' 地点"), "4\n");
  EXPECT_EQ(RunCommand("mdb-prop '" + mdb + "' 地点 2>&1"), "") << "a property block without properties";
  EXPECT_EQ(RunCommand("mdb-count '" + mdb + "' 道路"), "3\n");
  EXPECT_EQ(RunCommand("mdb-count '" + mdb + "' MSysObjects"), "7\n") << "the catalog: a container, 4 system and 2 user tables";
}

TEST_F(WrittenAccessFile, OnlyTheUserTablesAreListed) {
  // The system tables are in the file (mdb-tables -S lists them).
  const std::string all = RunCommand("mdb-tables -S -1 '" + mdb + "'");
  EXPECT_NE(all.find("MSysObjects\n"), std::string::npos) << all;
  EXPECT_NE(all.find("MSysRelationships\n"), std::string::npos) << all;
  std::vector<std::u16string> names;
  EXPECT_EQ(ListAccessTables(plat::FromUtf8(mdb), names), 2);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"地点", u"道路"}));
}

TEST_F(WrittenAccessFile, ATableLoadsWithTheValuesMdbExportPrints) {
  for (const char* name : {"地点", "道路"}) {
    SCOPED_TRACE(name);
    std::unique_ptr<OrvDb> table(ReadAccessTable(plat::FromUtf8(mdb), plat::FromUtf8(name)));
    ASSERT_TRUE(table);
    ExpectMdbExportCells(*table, mdb, name);
  }
  // Dates keep their century.
  std::unique_ptr<OrvDb> points(ReadAccessTable(plat::FromUtf8(mdb), u"地点"));
  ASSERT_TRUE(points);
  EXPECT_EQ(points->CellText(3, 3), u"1999/12/31 00:00:00");
  EXPECT_EQ(points->CellText(6, 3), u"二行\n目");
  EXPECT_EQ(ReadAccessTable(plat::FromUtf8(mdb), u"無い表"), nullptr);
}

// The attribute database's load dialog with the program's Access reader:
// the path typed, the list of the file's tables, the chosen table loaded.
int ListAccess(const std::u16string& path, const std::u16string&, std::vector<std::u16string>& names) {
  return ListAccessTables(path, names);
}
OrvDb* ReadAccess(const std::u16string& path, const std::u16string& name, const std::u16string&, QyProgress*) {
  return ReadAccessTable(path, name);
}

TEST_F(WrittenAccessFile, TheLoadDialogListsAndLoadsAnAccessTable) {
  const AttrDbTableReader previous = SetAttrDbTableReader({&ListAccess, &ReadAccess});
  CDbLoadExcelDlg dialog;
  dialog.Create(CDbLoadExcelDlg::kTemplateId, nullptr);
  auto* path = qobject_cast<QLineEdit*>(dialog.GetDlgItem(CDbLoadExcelDlg::kPathEdit));
  auto* list = qobject_cast<QListWidget*>(dialog.GetDlgItem(CDbLoadExcelDlg::kSheetList));
  ASSERT_NE(path, nullptr);
  ASSERT_NE(list, nullptr);
  path->setText(QString::fromStdString(mdb));
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(0)->text(), QStringLiteral("地点"));
  EXPECT_EQ(list->item(1)->text(), QStringLiteral("道路"));
  list->setCurrentRow(1);
  auto* ok = qobject_cast<QAbstractButton*>(dialog.GetDlgItem(plat::IDOK));
  ASSERT_NE(ok, nullptr);
  ok->click();
  EXPECT_EQ(dialog.ChosenSheet(), u"道路");
  std::unique_ptr<OrvDb> loaded = dialog.LoadSelected();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->GetTitle(), u"道路");
  ExpectMdbExportCells(*loaded, mdb, "道路");
  SetAttrDbTableReader(previous);
}

}  // namespace
