// The attribute database dialog: the data state of its table, the table it
// makes from the survey records, its grid of records and shown fields, and
// the coordinate setup reached from its menu button, whose latitudes and
// longitudes appear as columns of the grid, and the save offered on
// closing.
#include "survey/gui/attr_db_dlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <filesystem>

#include "../support/test_scratch.h"
#include "attrdb/orv_db_export_odbc.h"
#include "attrdb/orv_db_field.h"
#include "foundation/qy_number_parse.h"
#include "foundation/qy_profile_store.h"
#include "platform/gui/plat_controls.h"
#include "platform/plat_utf8.h"
#include "survey/attr_db_table.h"
#include "survey/coordinate_fields.h"
#include "survey/gui/coord_setup_dlg.h"
#include "support/pane_fixture.h"
#include "support/records_fixture.h"
#include "ui/gui/qy_file_dialogs.h"

namespace {

std::unique_ptr<OrvDb> TextTable(std::initializer_list<const char16_t*> names) {
  auto table = std::make_unique<OrvDb>();
  for (const char16_t* name : names) table->AddFieldNamed(kOrvFieldString, name, 0, 16);
  return table;
}

void SetRow(OrvDb& table, int record, std::initializer_list<const char16_t*> texts) {
  if (table.GetCount(0) < record) table.SetRecordCount(record);
  int field = 0;
  for (const char16_t* text : texts) table.SetCellParsed(field++, record, text, 0);
}

QString CellShown(QTableView* grid, int row, int column) {
  return grid->model()->index(row, column).data(Qt::DisplayRole).toString();
}

QStringList Headings(QTableView* grid) {
  QStringList headings;
  for (int c = 0; c < grid->model()->columnCount(); ++c) headings << grid->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
  return headings;
}

TEST(AttrDbDataState, FollowsTheRecordsTheirCoordinatesAndTheLastCheckedOne) {
  struct Case {
    const char* what;
    std::vector<std::vector<const char16_t*>> rows;  // @緯度, @経度, @Check
    int state;
  } cases[] = {
      {"no record", {}, attr_db::kNoRecords},
      {"no coordinates", {{u"0", u"0", u"0"}}, attr_db::kHasRecords},
      {"one placed record checked", {{u"35.1", u"139.2", u"1"}}, attr_db::kChecked},
      {"the last placed record decides", {{u"35.1", u"139.2", u"1"}, {u"35.3", u"139.4", u"0"}}, attr_db::kHasCoordinates},
      {"a record without longitude is not placed", {{u"35.1", u"139.2", u"0"}, {u"35.3", u"", u"1"}},
       attr_db::kHasCoordinates},
  };
  for (const Case& c : cases) {
    auto table = TextTable({coord_setup::kLatitudeField, coord_setup::kLongitudeField, attr_db::kCheckField});
    int record = 0;
    for (const auto& row : c.rows) {
      table->SetRecordCount(++record);
      for (int f = 0; f < 3; ++f) table->SetCellParsed(f, record, row[static_cast<size_t>(f)], 0);
    }
    EXPECT_EQ(attr_db::DataState(table.get()), c.state) << c.what;
  }
  EXPECT_EQ(attr_db::DataState(nullptr), attr_db::kNoRecords);
  auto plain = TextTable({u"名前"});
  SetRow(*plain, 1, {u"a"});
  EXPECT_EQ(attr_db::DataState(plain.get()), attr_db::kHasRecords);
}

TEST(AttrDbTable, TakesTheLiveRecordsShownTextsAndTheFieldsAsTheyAreShown) {
  records_fixture::SurveyProject survey(u"", u"field", u"pts");
  const int height = survey.AddField(kOrvFieldReal, u"#高さ");
  const int secret = survey.AddField(kOrvFieldString, u"#内部");
  survey.table->GetField(secret)->Hide[0] = 1;
  // A calculated field: the table holds the value computed now.
  auto* sum = new OrvDbField(0);
  sum->CalcMode = 3;
  sum->SetFieldCalc(u"1 + 2");
  survey.table->AttachField(sum);
  const int calculated = survey.table->GetFieldCount() - 1;
  for (const char16_t* uid : {u"11", u"12", u"13"}) survey.AddRecord(uid);
  survey.table->SetCellDouble(height, 1, 2.5);
  survey.table->SetCellDouble(height, 3, 7.25);
  survey.layer->DeletePoint(2);
  const std::unique_ptr<OrvDb> table = attr_db::TableFromRecords(*survey.table);
  ASSERT_EQ(table->GetFieldCount(), survey.table->GetFieldCount());
  ASSERT_EQ(table->GetCount(0), 2);
  EXPECT_EQ(std::u16string(table->GetFieldName(height)), u"#高さ");
  EXPECT_EQ(table->CellText(survey.uidField, 1), u"11");
  EXPECT_EQ(table->CellText(survey.uidField, 2), u"13");
  EXPECT_EQ(table->CellText(height, 1), survey.table->CellDisplayText(height, 1));
  EXPECT_EQ(table->CellText(height, 2), survey.table->CellDisplayText(height, 3));
  EXPECT_EQ(table->GetField(secret)->Hide[0], 1);
  EXPECT_FALSE(survey.table->CellDisplayText(calculated, 3).empty());
  EXPECT_EQ(table->CellText(calculated, 2), survey.table->CellDisplayText(calculated, 3));
  EXPECT_EQ(QyParseNumber(table->CellText(calculated, 2).c_str()), 3);
}

struct AttrDbDialog : ::testing::Test {
  TestScratch scratch;
  AttrDbDialog() {
    QyResetProfileStore();
    QySetProfileFile(scratch.Wide("velunor.ini").c_str());
  }
  ~AttrDbDialog() override { QyResetProfileStore(); }
};

TEST_F(AttrDbDialog, TheGridShowsTheShownFieldsAndEnterDoesNotClose) {
  auto table = TextTable({u"名前", u"隠し", u"座標"});
  table->GetField(1)->Hide[0] = 1;
  SetRow(*table, 1, {u"北門", u"x", u"-35000, 12000"});
  SetRow(*table, 2, {u"南門", u"y", u""});
  CAttrDbDlg dialog;
  dialog.SetTable(std::move(table));
  bool stillOpen = false;
  QTimer::singleShot(0, &dialog, [&] {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Excelデータ を Velunor2 へ マッピング"));
    QTableView* grid = dialog.Grid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(Headings(grid), (QStringList{QStringLiteral("名前"), QStringLiteral("座標")}));
    ASSERT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(CellShown(grid, 1, 0), QStringLiteral("南門"));
    EXPECT_EQ(dialog.DataState(), attr_db::kHasRecords);
    EXPECT_TRUE(dialog.GetDlgItem(CAttrDbDlg::kCoordinateSources)->isEnabled());
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
      QApplication::sendEvent(&dialog, &press);
    }
    stillOpen = dialog.isVisible();
    dialog.close();
  });
  EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL);
  EXPECT_TRUE(stillOpen);
}

TEST_F(AttrDbDialog, TheCoordinateMenuNamesTheFieldsAndTheGridShowsTheLatitudesAndLongitudes) {
  auto table = TextTable({u"名前", u"座標"});
  SetRow(*table, 1, {u"北門", u"-35000, 12000"});
  SetRow(*table, 2, {u"南門", u"12"});  // a single number: no coordinates
  // The same conversion straight on a second table, to compare with.
  auto expected = TextTable({u"名前", u"座標"});
  SetRow(*expected, 1, {u"北門", u"-35000, 12000"});
  coord_setup::Choice choice;
  choice.mode = coord_setup::kPlaneXYText;
  choice.first = 1;
  choice.third = 8;  // zone IX
  ASSERT_EQ(coord_setup::ApplyToTable(*expected, choice), 1);

  CAttrDbDlg dialog;
  dialog.SetTable(std::move(table));
  bool setupSeen = false;
  QTimer::singleShot(0, &dialog, [&] {
    QMenu* menu = dialog.CoordinateMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("住所データがあります"));
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("座標データがあります"));
    QTimer::singleShot(0, [&] {
      for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* setup = dynamic_cast<CCoordSetupDlg*>(top);
        if (setup == nullptr || !setup->isVisible()) continue;
        setupSeen = true;
        qobject_cast<QAbstractButton*>(setup->GetDlgItem(CCoordSetupDlg::kFirstRadio + 4))->click();
        qobject_cast<QComboBox*>(setup->GetDlgItem(CCoordSetupDlg::kFirstCombo))->setCurrentIndex(1);
        qobject_cast<QComboBox*>(setup->GetDlgItem(CCoordSetupDlg::kFirstCombo + 2))->setCurrentIndex(8);
        qobject_cast<QAbstractButton*>(setup->GetDlgItem(plat::IDOK))->click();
      }
    });
    menu->actions()[1]->trigger();
    dialog.close();
  });
  dialog.DoModal();
  ASSERT_TRUE(setupSeen);
  QTableView* grid = dialog.Grid();
  const QStringList headings = Headings(grid);
  const int latitude = static_cast<int>(headings.indexOf(QStringLiteral("@緯度")));
  const int longitude = static_cast<int>(headings.indexOf(QStringLiteral("@経度")));
  ASSERT_GE(latitude, 0);
  ASSERT_GE(longitude, 0);
  const int expectedLatitude = expected->FindField(coord_setup::kLatitudeField);
  const int expectedLongitude = expected->FindField(coord_setup::kLongitudeField);
  EXPECT_EQ(CellShown(grid, 0, latitude).toStdU16String(), expected->CellDisplayText(expectedLatitude, 1));
  EXPECT_EQ(CellShown(grid, 0, longitude).toStdU16String(), expected->CellDisplayText(expectedLongitude, 1));
  EXPECT_TRUE(CellShown(grid, 0, latitude).startsWith(QStringLiteral("35.684")));
  EXPECT_TRUE(CellShown(grid, 1, latitude).isEmpty());
  EXPECT_EQ(dialog.DataState(), attr_db::kHasCoordinates);
}

// What the table writer was given, and what it answers.
struct WriterCall {
  std::u16string path;
  std::u16string firstCell;
};
std::vector<WriterCall> g_writes;
int g_writeAnswer = 1;

int RecordingWriter(const std::u16string& path, OrvDb& table) {
  g_writes.push_back({path, table.CellText(0, 1)});
  return g_writeAnswer;
}

// A shell that keeps the flags of the boxes too.
class QuestionShell : public pane_fixture::FakeShell {
 public:
  int MessageBox(const std::u16string& text, unsigned boxFlags, const std::u16string& caption) override {
    flags.push_back(boxFlags);
    return FakeShell::MessageBox(text, boxFlags, caption);
  }
  std::vector<unsigned> flags;
};

TEST_F(AttrDbDialog, ClosingAsksToSaveTheTableAndStaysOpenUnlessItWasSavedOrRefused) {
  constexpr int kYes = 6, kNo = 7, kCancel = 2;
  constexpr char16_t kQuestion[] = u"現在のデータをExcelファイルとして保存しますか？";
  const std::u16string target = scratch.Wide("out.xlsx");
  const struct Case {
    const char* name;
    int records;
    int answer;           // to the question
    const char16_t* pick;  // the file chosen; empty: the save box cancelled
    int written;           // the writer's answer
    bool asked, wrote, closes, failure;
  } cases[] = {
      {"no", 2, kNo, u"", 1, true, false, true, false},
      {"cancel", 2, kCancel, u"", 1, true, false, false, false},
      {"yes, save box cancelled", 2, kYes, u"", 1, true, false, false, false},
      {"yes, saved", 2, kYes, u"x", 1, true, true, true, false},
      {"yes, the save fails", 2, kYes, u"x", 0, true, true, false, true},
      {"no records: nothing asked", 0, kYes, u"x", 1, false, false, true, false},
  };
  const AttrDbTableWriter previousWriter = SetAttrDbTableWriter(&RecordingWriter);
  std::vector<QyPickRequest> picks;
  std::u16string pick;
  const QyPickerHook previousPicker = QySetPickerHook([&](QWidget*, const QyPickRequest& request) {
    picks.push_back(request);
    return pick;
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuestionShell shell;
    shell.messageAnswer = c.answer;
    g_writes.clear();
    g_writeAnswer = c.written;
    picks.clear();
    pick = std::u16string(c.pick).empty() ? u"" : target;
    auto table = TextTable({u"名前", u"座標"});
    for (int r = 1; r <= c.records; ++r) SetRow(*table, r, {r == 1 ? u"北門" : u"南門", u"1, 2"});
    CAttrDbDlg dialog(nullptr, &shell);
    dialog.SetTable(std::move(table));
    bool open = false;
    QTimer::singleShot(0, &dialog, [&] {
      dialog.close();
      open = dialog.isVisible();
      if (open) {
        // Closed at last without saving.
        shell.messageAnswer = kNo;
        dialog.close();
      }
    });
    EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL);
    EXPECT_EQ(open, !c.closes);
    ASSERT_EQ(shell.messages.empty(), !c.asked);
    if (c.asked) {
      EXPECT_EQ(shell.messages[0], kQuestion);
      EXPECT_EQ(shell.flags[0], 0x3u | 0x20u | 0x200u);  // Yes, No, Cancel; question icon; Cancel the default
    }
    const bool picked = c.asked && c.answer == kYes;
    ASSERT_EQ(picks.size(), picked ? 1u : 0u);
    if (picked) {
      EXPECT_EQ(picks[0].kind, QyPickKind::kSaveFile);
      EXPECT_EQ(picks[0].filter, u"Excel2007-2013ブック(*.xlsx)|*.xlsx|CSVカンマ区切り(*.csv)|*.csv||");
      EXPECT_EQ(picks[0].defaultExtension, u"xlsx");
    }
    ASSERT_EQ(g_writes.size(), c.wrote ? 1u : 0u);
    if (c.wrote) {
      EXPECT_EQ(g_writes[0].path, target);
      EXPECT_EQ(g_writes[0].firstCell, u"北門");
    }
    const bool failureSaid =
        std::find(shell.messages.begin(), shell.messages.end(), target + u" への保存に失敗しました") != shell.messages.end();
    EXPECT_EQ(failureSaid, c.failure);
  }
  QySetPickerHook(previousPicker);
  SetAttrDbTableWriter(previousWriter);
}

// An Access file chosen in the save box: nothing writes Access files here,
// the box says so with the warning icon, the file is not made, the dialog
// stays open.
TEST_F(AttrDbDialog, SavingToAnAccessFileIsRefusedWithAWarning) {
  constexpr int kYes = 6, kNo = 7;
  const AttrDbTableWriter previousWriter = SetAttrDbTableWriter(&RecordingWriter);
  const std::u16string target = scratch.Wide("out.MDB");
  const QyPickerHook previousPicker =
      QySetPickerHook([&](QWidget*, const QyPickRequest&) { return target; });
  QuestionShell shell;
  shell.messageAnswer = kYes;
  g_writes.clear();
  auto table = TextTable({u"名前", u"座標"});
  SetRow(*table, 1, {u"北門", u"1, 2"});
  CAttrDbDlg dialog(nullptr, &shell);
  dialog.SetTable(std::move(table));
  bool open = false;
  QTimer::singleShot(0, &dialog, [&] {
    dialog.close();
    open = dialog.isVisible();
    shell.messageAnswer = kNo;
    if (open) dialog.close();
  });
  EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL);
  EXPECT_TRUE(open);
  EXPECT_TRUE(g_writes.empty());
  ASSERT_GE(shell.messages.size(), 2u);
  EXPECT_EQ(shell.messages[1], kOrvNoAccessWriteText);
  EXPECT_EQ(shell.flags[1], 0x30u);
  EXPECT_FALSE(std::filesystem::exists(plat::ToUtf8(target)));
  QySetPickerHook(previousPicker);
  SetAttrDbTableWriter(previousWriter);
}

TEST_F(AttrDbDialog, WithoutATableWriterClosingAsksNothing) {
  const AttrDbTableWriter previousWriter = SetAttrDbTableWriter(nullptr);
  pane_fixture::FakeShell shell;
  auto table = TextTable({u"名前"});
  SetRow(*table, 1, {u"北門"});
  CAttrDbDlg dialog(nullptr, &shell);
  dialog.SetTable(std::move(table));
  QTimer::singleShot(0, &dialog, [&] { dialog.close(); });
  EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL);
  EXPECT_TRUE(shell.messages.empty());
  SetAttrDbTableWriter(previousWriter);
}

}  // namespace
