// The load dialog of the attribute database: the titles of loaded tables,
// the sheet list following the path with its selection kept, and the
// dialog's load button replacing the table only when a table came.
#include "survey/gui/db_load_excel_dlg.h"

#include "foundation/qy_progress.h"
#include "platform/plat_utf8.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>

#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "platform/gui/plat_controls.h"

namespace {

TEST(LoadedTableTitle, SheetNamesWithAndWithoutAnUnderscore) {
  struct Case {
    const char16_t* path;
    const char16_t* name;
    const char16_t* title;
  } cases[] = {
      {u"/d/台帳.xlsx", u"点検", u"台帳_点検"},
      {u"/d/台帳.xlsx", u"点検_2024", u"点検_2024"},
      {u"/d/台帳.xlsx", u"_控え", u"台帳__控え"},
      {u"/d/台帳.MDB", u"地点", u"地点"},
      {u"/d/台帳.accdb", u"地点_旧", u"地点_旧"},
  };
  for (const Case& c : cases) EXPECT_EQ(LoadedTableTitle(c.path, c.name), c.title);
  EXPECT_TRUE(IsAccessFile(u"/d/A.MDB"));
  EXPECT_FALSE(IsAccessFile(u"/d/a.mdb.xlsx"));
}

// Two files of a fake reader: "long.xlsx" with three sheets, "short.xlsx"
// with one, whose sheet holds no record.
int FakeList(const std::u16string& path, const std::u16string&, std::vector<std::u16string>& names) {
  if (path.ends_with(u"long.xlsx")) names = {u"A", u"B", u"C"};
  if (path.ends_with(u"short.xlsx")) names = {u"Only"};
  return static_cast<int>(names.size());
}
// The progresses begun and what the reads were handed.
struct ProgressLog {
  std::vector<std::pair<int, std::u16string>> begun;
  std::vector<QyProgress*> handed;
  std::vector<QyProgress*> made;
  int ended = 0;
};
ProgressLog g_progress;

class FakeProgress : public QyProgress {
 public:
  void End() override { ++g_progress.ended; }
};

std::unique_ptr<QyProgress> FakeBegin(int flags, const std::u16string& text) {
  g_progress.begun.push_back({flags, text});
  auto progress = std::make_unique<FakeProgress>();
  g_progress.made.push_back(progress.get());
  return progress;
}

OrvDb* FakeRead(const std::u16string& path, const std::u16string& name, const std::u16string&, QyProgress* progress) {
  g_progress.handed.push_back(progress);
  auto* table = new OrvDb;
  table->AddFieldNamed(kOrvFieldString, name.c_str(), 0, 16);
  table->SetRecordCount(path.ends_with(u"short.xlsx") ? 0 : 2);
  return table;
}

class LoadDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = SetAttrDbTableReader({&FakeList, &FakeRead, &FakeBegin});
    g_progress = {};
  }
  void TearDown() override { SetAttrDbTableReader(previous); }
  AttrDbTableReader previous;
};

// Each read runs under a status-bar progress begun with flags 17 (Escape
// asks) and "<file name>:<sheet>", handed to the reader and ended after it;
// without a progress service the read goes on without one.
TEST_F(LoadDialog, EveryReadRunsUnderAStatusBarProgress) {
  CDbLoadExcelDlg dialog;
  struct Case {
    std::u16string path, name, text;
  } const cases[] = {{u"/d/long.xlsx", u"B", u"long.xlsx:B"},
                     {u"/d/short.xlsx", u"Only", u"short.xlsx:Only"},
                     {u"/d/survey.MDB", u"Points", u"survey.MDB:Points"}};
  for (const Case& c : cases) {
    g_progress = {};
    dialog.LoadTable(c.path, c.name);
    ASSERT_EQ(g_progress.begun.size(), 1u) << plat::ToUtf8(c.path);
    EXPECT_EQ(g_progress.begun[0].first, kLoadTableProgressFlags);
    EXPECT_EQ(g_progress.begun[0].first, 17);
    EXPECT_EQ(g_progress.begun[0].second, c.text);
    ASSERT_EQ(g_progress.handed.size(), 1u);
    EXPECT_EQ(g_progress.handed[0], g_progress.made[0]);
    EXPECT_EQ(g_progress.ended, 1);
  }
  SetAttrDbTableReader({&FakeList, &FakeRead, nullptr});
  g_progress = {};
  EXPECT_NE(dialog.LoadTable(u"/d/long.xlsx", u"A"), nullptr);
  ASSERT_EQ(g_progress.handed.size(), 1u);
  EXPECT_EQ(g_progress.handed[0], nullptr);
}

TEST_F(LoadDialog, TheListFollowsThePathKeepingItsPlace) {
  CDbLoadExcelDlg dialog;
  dialog.Create(CDbLoadExcelDlg::kTemplateId, nullptr);
  auto* path = qobject_cast<QLineEdit*>(dialog.GetDlgItem(CDbLoadExcelDlg::kPathEdit));
  auto* list = qobject_cast<QListWidget*>(dialog.GetDlgItem(CDbLoadExcelDlg::kSheetList));
  QWidget* label = dialog.GetDlgItem(CDbLoadExcelDlg::kSheetLabel);
  ASSERT_NE(path, nullptr);
  ASSERT_NE(list, nullptr);
  path->setText(QStringLiteral("/d/long.xlsx"));
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(list->currentRow(), 0);
  EXPECT_FALSE(label->isHidden());
  list->setCurrentRow(2);
  path->setText(QStringLiteral("/d/short.xlsx"));
  EXPECT_EQ(list->count(), 1);
  EXPECT_EQ(list->currentRow(), 0) << "the last entry of the shorter list";
  path->setText(QStringLiteral("/d/none.xlsx"));
  EXPECT_EQ(list->count(), 0);
  EXPECT_EQ(list->currentRow(), -1);
  EXPECT_TRUE(label->isHidden());
}

TEST_F(LoadDialog, ATableWithoutRecordsOrNoChoiceLoadsNothing) {
  CDbLoadExcelDlg dialog;
  EXPECT_EQ(dialog.LoadSelected(), nullptr) << "nothing chosen";
  EXPECT_EQ(dialog.LoadTable(u"/d/short.xlsx", u"Only"), nullptr) << "a heading row and no record";
  std::unique_ptr<OrvDb> loaded = dialog.LoadTable(u"/d/long.xlsx", u"B");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->GetTitle(), u"long_B");
}

}  // namespace
