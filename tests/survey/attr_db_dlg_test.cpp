// The attribute database dialog: the data state of its table, the table it
// makes from the survey records, its grid of records and shown fields, and
// the coordinate setup reached from its menu button, whose latitudes and
// longitudes appear as columns of the grid, and the save offered on
// closing; the dialog opening empty, the cells its grid edits in place,
// sorting by a heading's double clicks and a column refitted when dragged
// narrow, all by mouse and key events on the grid.
#include "survey/gui/attr_db_dlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QKeyEvent>
#include <QMenu>
#include <QTableView>
#include <QTimer>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "../support/run_command.h"
#include "../support/test_scratch.h"
#include "attrdb/orv_db_export_dao.h"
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

// The position of a name in the list is the field's index in the table. All fields hold strings
// and there are no records yet, so a caller must make records before it writes cells.
std::unique_ptr<OrvDb> TextTable(std::initializer_list<const char16_t*> names) {
  auto table = std::make_unique<OrvDb>();
  for (const char16_t* name : names) table->AddFieldNamed(kOrvFieldString, name, 0, 16);
  return table;
}

// Records count from 1 here while grid rows count from 0, so SetRow(table, 2, ...) fills what the
// grid shows in row 1.
void SetRow(OrvDb& table, int record, std::initializer_list<const char16_t*> texts) {
  // The table only grows: filling record 1 of a table with two records keeps the second one.
  if (table.GetCount(0) < record) table.SetRecordCount(record);
  int field = 0;
  // Texts go to fields 0, 1, 2 and so on; fields beyond the end of the list keep what they held.
  for (const char16_t* text : texts) table.SetCellParsed(field++, record, text, 0);
}

// Reads through the grid's model and not from the table, so the tests see the text after hidden
// fields, sorting and link texts have had their effect.
QString CellShown(QTableView* grid, int row, int column) {
  return grid->model()->index(row, column).data(Qt::DisplayRole).toString();
}

// A hidden field has no column, so a position in this list is a grid column and may differ from
// the field's index in the table.
QStringList Headings(QTableView* grid) {
  QStringList headings;
  for (int c = 0; c < grid->model()->columnCount(); ++c) headings << grid->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
  return headings;
}

TEST(AttrDbDataState, FollowsTheRecordsTheirCoordinatesAndTheLastCheckedOne) {
  // Each row gives the three cells of one record. Coordinates of "0", "0" count as not placed, so
  // the second case stays at kHasRecords although it has both coordinate fields.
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
      // The record has to exist before its cells are parsed into it; the increment comes first
      // because record numbers start at 1.
      table->SetRecordCount(++record);
      for (int f = 0; f < 3; ++f) table->SetCellParsed(f, record, row[static_cast<size_t>(f)], 0);
    }
    // In the fourth case record 1 is checked and record 2 is not; both are placed, so record 2
    // decides and the state is kHasCoordinates. In the fifth, record 2 is checked but has no
    // longitude, so the unchecked record 1 decides.
    EXPECT_EQ(attr_db::DataState(table.get()), c.state) << c.what;
  }
  // A null table is valid input and gives the same state as a table without records.
  EXPECT_EQ(attr_db::DataState(nullptr), attr_db::kNoRecords);
  // A table that lacks the coordinate and check fields altogether still reports its records.
  auto plain = TextTable({u"名前"});
  SetRow(*plain, 1, {u"a"});
  EXPECT_EQ(attr_db::DataState(plain.get()), attr_db::kHasRecords);
}

TEST(AttrDbTable, TakesTheLiveRecordsShownTextsAndTheFieldsAsTheyAreShown) {
  records_fixture::SurveyProject survey(u"", u"field", u"pts");
  const int height = survey.AddField(kOrvFieldReal, u"#高さ");
  const int secret = survey.AddField(kOrvFieldString, u"#内部");
  // The hidden field must come over together with its flag: the new table has the same number of
  // fields, so field indexes stay equal in both tables and the checks below can use one index for
  // both.
  survey.table->GetField(secret)->Hide[0] = 1;
  // A calculated field: the table holds the value computed now.
  auto* sum = new OrvDbField(0);
  sum->CalcMode = 3;
  sum->SetFieldCalc(u"1 + 2");
  survey.table->AttachField(sum);
  // Attached last, so its index is the field count less one. It is taken before the records are
  // added, which does not change the fields.
  const int calculated = survey.table->GetFieldCount() - 1;
  for (const char16_t* uid : {u"11", u"12", u"13"}) survey.AddRecord(uid);
  survey.table->SetCellDouble(height, 1, 2.5);
  survey.table->SetCellDouble(height, 3, 7.25);
  // Removes the middle one of records 1, 2 and 3. The table made from them closes the gap, so
  // survey record 3 becomes table record 2, and the checks below pair those two numbers.
  survey.layer->DeletePoint(2);
  const std::unique_ptr<OrvDb> table = attr_db::TableFromRecords(*survey.table);
  ASSERT_EQ(table->GetFieldCount(), survey.table->GetFieldCount());
  ASSERT_EQ(table->GetCount(0), 2);
  EXPECT_EQ(std::u16string(table->GetFieldName(height)), u"#高さ");
  EXPECT_EQ(table->CellText(survey.uidField, 1), u"11");
  EXPECT_EQ(table->CellText(survey.uidField, 2), u"13");
  // Compared with the display text and not with 2.5 itself, because the new table takes over the
  // text as the survey table shows it.
  EXPECT_EQ(table->CellText(height, 1), survey.table->CellDisplayText(height, 1));
  EXPECT_EQ(table->CellText(height, 2), survey.table->CellDisplayText(height, 3));
  EXPECT_EQ(table->GetField(secret)->Hide[0], 1);
  // Makes sure that the next comparison is not between two empty texts.
  EXPECT_FALSE(survey.table->CellDisplayText(calculated, 3).empty());
  EXPECT_EQ(table->CellText(calculated, 2), survey.table->CellDisplayText(calculated, 3));
  // The formula 1 + 2 was worked out when the table was made; parsing the text back to a number
  // leaves its formatting out of the check.
  EXPECT_EQ(QyParseNumber(table->CellText(calculated, 2).c_str()), 3);
}

// Points the profile store at a file of the test's own, so that dialog settings neither come from
// an earlier test nor reach the next one. The scratch member is built before the constructor's
// body and destroyed after the destructor's, so it is there for as long as the store may use the
// file.
struct AttrDbDialog : ::testing::Test {
  TestScratch scratch;
  AttrDbDialog() {
    QyResetProfileStore();
    QySetProfileFile(scratch.Wide("velunor.ini").c_str());
  }
  ~AttrDbDialog() override { QyResetProfileStore(); }
};

TEST_F(AttrDbDialog, TheGridShowsTheShownFieldsEnterKeepsItOpenAndEscapeClosesIt) {
  auto table = TextTable({u"名前", u"隠し", u"座標"});
  table->GetField(1)->Hide[0] = 1;
  SetRow(*table, 1, {u"北門", u"x", u"-35000, 12000"});
  SetRow(*table, 2, {u"南門", u"y", u""});
  CAttrDbDlg dialog;
  dialog.SetTable(std::move(table));
  // Set only inside the timer's function and checked after DoModal, so the test also fails if that
  // function never ran.
  bool stillOpen = false;
  // DoModal blocks until the dialog closes, so the steps are queued beforehand and run from the
  // modal loop. Capturing locals by reference holds because the loop ends before they go out of
  // scope.
  QTimer::singleShot(0, &dialog, [&] {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Excelデータ を Velunor2 へ マッピング"));
    QTableView* grid = dialog.Grid();
    ASSERT_NE(grid, nullptr);
    // Field 1 is hidden, so grid column 1 is field 2 of the table.
    EXPECT_EQ(Headings(grid), (QStringList{QStringLiteral("名前"), QStringLiteral("座標")}));
    ASSERT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(CellShown(grid, 1, 0), QStringLiteral("南門"));
    // The text in 座標 looks like coordinates, but the state goes by the latitude and longitude
    // fields, which this table does not have yet.
    EXPECT_EQ(dialog.DataState(), attr_db::kHasRecords);
    EXPECT_TRUE(dialog.GetDlgItem(CAttrDbDlg::kCoordinateSources)->isEnabled());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &enter);
    stillOpen = dialog.isVisible();
    // Without a window frame Escape is the way out.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &escape);
    // If Escape did not work, DoModal would not return and the test would hang; closing here turns
    // that into a reported failure.
    if (dialog.isVisible()) {
      ADD_FAILURE() << "Escape left the dialog open";
      dialog.close();
    }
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
  // These values have to match the controls set in the setup dialog below: the radio button at
  // kFirstRadio + 4, field 1 in the first combo and entry 8 in the third. If one side changes, the
  // other must too.
  choice.mode = coord_setup::kPlaneXYText;
  choice.first = 1;
  choice.third = 8;  // zone IX
  // Two records go in and one is converted, since a single number such as "12" makes no pair.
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
    // Queued before the menu action is triggered, because the action runs the setup dialog and
    // comes back only after it has closed. This inner function is what fills it in and accepts it.
    QTimer::singleShot(0, [&] {
      for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* setup = dynamic_cast<CCoordSetupDlg*>(top);
        // The loop visits each top-level widget, the attribute dialog among them; the cast and the
        // visibility test leave only the setup dialog that is open now.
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
  // Without this check, a setup dialog that did not appear would show up only as missing columns
  // further down.
  ASSERT_TRUE(setupSeen);
  QTableView* grid = dialog.Grid();
  const QStringList headings = Headings(grid);
  // The columns are found by their headings because the conversion added the fields; their place
  // in the grid need not be their index in the table.
  const int latitude = static_cast<int>(headings.indexOf(QStringLiteral("@緯度")));
  const int longitude = static_cast<int>(headings.indexOf(QStringLiteral("@経度")));
  ASSERT_GE(latitude, 0);
  ASSERT_GE(longitude, 0);
  const int expectedLatitude = expected->FindField(coord_setup::kLatitudeField);
  const int expectedLongitude = expected->FindField(coord_setup::kLongitudeField);
  // Grid row 0 is record 1. The grid is compared with the same conversion done directly on the
  // second table, so menu, setup dialog and grid are tested without repeating the formula.
  EXPECT_EQ(CellShown(grid, 0, latitude).toStdU16String(), expected->CellDisplayText(expectedLatitude, 1));
  EXPECT_EQ(CellShown(grid, 0, longitude).toStdU16String(), expected->CellDisplayText(expectedLongitude, 1));
  // A fixed value beside the comparison, in case both conversions go wrong in the same way. Zone
  // IX has its origin at 36 degrees north; 35000 m south of it is about 0.315 degrees, which gives
  // 35.684.
  EXPECT_TRUE(CellShown(grid, 0, latitude).startsWith(QStringLiteral("35.684")));
  EXPECT_TRUE(CellShown(grid, 1, latitude).isEmpty());
  // Coordinates without a set check field give this state and not kChecked.
  EXPECT_EQ(dialog.DataState(), attr_db::kHasCoordinates);
}

// What the table writer was given, and what it answers.
struct WriterCall {
  std::u16string path;
  std::u16string firstCell;
};
// Kept at namespace scope because RecordingWriter is a plain function and cannot capture a test's
// locals. A test that reads the list clears it before each case.
std::vector<WriterCall> g_writes;
// The dialog takes 1 as saved and 0 as failed; the closing test sets it for each case.
int g_writeAnswer = 1;

// Stands in for the real table writer: it creates no file and only notes the path and the text of
// field 0 in record 1, which is enough to tell that the dialog passed its own table.
int RecordingWriter(const std::u16string& path, OrvDb& table) {
  g_writes.push_back({path, table.CellText(0, 1)});
  return g_writeAnswer;
}

// A shell that keeps the flags of the boxes too.
class QuestionShell : public pane_fixture::FakeShell {
 public:
  int MessageBox(const std::u16string& text, unsigned boxFlags, const std::u16string& caption) override {
    // Noted before the call goes on to FakeShell, which keeps the text, so flags[i] and
    // messages[i] belong to the same box.
    flags.push_back(boxFlags);
    return FakeShell::MessageBox(text, boxFlags, caption);
  }
  std::vector<unsigned> flags;
};

TEST_F(AttrDbDialog, ClosingAsksToSaveTheTableAndStaysOpenUnlessItWasSavedOrRefused) {
  // The button numbers of the Win32 message box, which is what the shell's answer is compared
  // with.
  constexpr int kYes = 6, kNo = 7, kCancel = 2;
  constexpr char16_t kQuestion[] = u"現在のデータをExcelファイルとして保存しますか？";
  const std::u16string target = scratch.Wide("out.xlsx");
  const struct Case {
    const char* name;
    int records;
    int answer;           // to the question
    const char16_t* pick;  // the file chosen; empty: the save box cancelled
    int written;           // the writer's answer
    // "closes" tells whether the first close() was enough; "failure" whether the message about the
    // failed save appeared.
    bool asked, wrote, closes, failure;
  } cases[] = {
      {"no", 2, kNo, u"", 1, true, false, true, false},
      {"cancel", 2, kCancel, u"", 1, true, false, false, false},
      {"yes, save box cancelled", 2, kYes, u"", 1, true, false, false, false},
      {"yes, saved", 2, kYes, u"x", 1, true, true, true, false},
      {"yes, the save fails", 2, kYes, u"x", 0, true, true, false, true},
      {"no records: nothing asked", 0, kYes, u"x", 1, false, false, true, false},
  };
  // Writer and picker are process-wide hooks, so the previous ones are kept and put back at the
  // end for the other tests.
  const AttrDbTableWriter previousWriter = SetAttrDbTableWriter(&RecordingWriter);
  std::vector<QyPickRequest> picks;
  std::u16string pick;
  // The hook records each request and returns whatever pick holds at that time, so one hook serves
  // all cases. An empty path stands for a cancelled save box.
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
    // The "x" in the cases is only a mark for "a file was chosen"; the real path is put in here
    // because it depends on the scratch location.
    pick = std::u16string(c.pick).empty() ? u"" : target;
    auto table = TextTable({u"名前", u"座標"});
    for (int r = 1; r <= c.records; ++r) SetRow(*table, r, {r == 1 ? u"北門" : u"南門", u"1, 2"});
    CAttrDbDlg dialog(nullptr, &shell);
    dialog.SetTable(std::move(table));
    bool open = false;
    QTimer::singleShot(0, &dialog, [&] {
      dialog.close();
      // Read right after the first close(), before the second one below, so it tells how the
      // dialog took the answer of this case.
      open = dialog.isVisible();
      if (open) {
        // Closed at last without saving.
        shell.messageAnswer = kNo;
        // With the answer changed to No, the dialog lets go and DoModal can return. This second
        // attempt asks again, so a case that stayed open has a further question in shell.messages.
        dialog.close();
      }
    });
    // Saving does not change the result: each way of closing ends with IDCANCEL.
    EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL);
    EXPECT_EQ(open, !c.closes);
    // An assertion and not an expectation, because messages[0] is read next and must exist.
    ASSERT_EQ(shell.messages.empty(), !c.asked);
    if (c.asked) {
      EXPECT_EQ(shell.messages[0], kQuestion);
      EXPECT_EQ(shell.flags[0], 0x3u | 0x20u | 0x200u);  // Yes, No, Cancel; question icon; Cancel the default
    }
    // The save box may open only after Yes; after No or Cancel no request reaches the hook.
    const bool picked = c.asked && c.answer == kYes;
    ASSERT_EQ(picks.size(), picked ? 1u : 0u);
    if (picked) {
      EXPECT_EQ(picks[0].kind, QyPickKind::kSaveFile);
      EXPECT_EQ(picks[0].filter, u"Excel2007-2013ブック(*.xlsx)|*.xlsx|CSVカンマ区切り(*.csv)|*.csv||");
      EXPECT_EQ(picks[0].defaultExtension, u"xlsx");
    }
    // The writer runs only when a path came back. In the failing case it is called as well, and
    // its answer of 0 keeps the dialog open.
    ASSERT_EQ(g_writes.size(), c.wrote ? 1u : 0u);
    if (c.wrote) {
      EXPECT_EQ(g_writes[0].path, target);
      EXPECT_EQ(g_writes[0].firstCell, u"北門");
    }
    // The whole list is searched because the failure stands between two questions: the one of the
    // first close() and the one of the second.
    const bool failureSaid =
        std::find(shell.messages.begin(), shell.messages.end(), target + u" への保存に失敗しました") != shell.messages.end();
    EXPECT_EQ(failureSaid, c.failure);
  }
  // The picker hook refers to locals of this test and must not stay set after they are gone.
  QySetPickerHook(previousPicker);
  SetAttrDbTableWriter(previousWriter);
}

// An Access file chosen in the save box: the table goes to the database
// export, which writes the file with the table under its title (listed by
// mdb-tables of the MDB tools), the dialog closes; an existing file is
// refused with the warning icon and stays as it was, the dialog open.
TEST_F(AttrDbDialog, SavingToAnAccessFileWritesItOrWarns) {
  constexpr int kYes = 6, kNo = 7;
  // The recording writer has to be set although these saves must not reach it: without a writer,
  // closing asks nothing and no save box would open.
  const AttrDbTableWriter previousWriter = SetAttrDbTableWriter(&RecordingWriter);
  for (const bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "existing file" : "new file");
    // The extension is in capitals, so the choice of the database export must not depend on upper
    // or lower case.
    const std::u16string target = scratch.Wide(existing ? "old.MDB" : "out.MDB");
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the dialog looks at the file.
    if (existing) std::ofstream(plat::ToUtf8(target)) << "kept";
    const QyPickerHook previousPicker =
        QySetPickerHook([&](QWidget*, const QyPickRequest&) { return target; });
    QuestionShell shell;
    shell.messageAnswer = kYes;
    g_writes.clear();
    auto table = TextTable({u"名前", u"座標"});
    SetRow(*table, 1, {u"北門", u"1, 2"});
    // The title becomes the table's name in the database file; the listing at the end of the test
    // looks for it.
    table->SetTitle(u"台帳");
    CAttrDbDlg dialog(nullptr, &shell);
    dialog.SetTable(std::move(table));
    bool open = false;
    QTimer::singleShot(0, &dialog, [&] {
      dialog.close();
      open = dialog.isVisible();
      // Changed whether or not the dialog is still open; it matters only for the existing file,
      // where the second close() must get through.
      shell.messageAnswer = kNo;
      if (open) dialog.close();
    });
    EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL);
    // The export to the database goes past the table writer altogether.
    EXPECT_TRUE(g_writes.empty());
    EXPECT_EQ(open, existing);
    if (existing) {
      // The first message is the question, the second the refusal; a third comes from the second
      // close(), hence "at least two".
      ASSERT_GE(shell.messages.size(), 2u);
      EXPECT_EQ(shell.messages[1], OrvDaoExistingFileText(target));
      // The warning icon with an OK button alone.
      EXPECT_EQ(shell.flags[1], 0x30u);
      std::ifstream in(plat::ToUtf8(target));
      std::string kept;
      in >> kept;
      EXPECT_EQ(kept, "kept");
    } else {
      EXPECT_EQ(shell.messages.size(), 1u);
      // The option -1 prints one table name per line, so exactly one line means exactly one table.
      // The test needs mdb-tables on the machine it runs on.
      EXPECT_EQ(RunCommand("mdb-tables -1 '" + plat::ToUtf8(target) + "'"), "台帳\n");
    }
    QySetPickerHook(previousPicker);
  }
  SetAttrDbTableWriter(previousWriter);
}

TEST_F(AttrDbDialog, WithoutATableWriterClosingAsksNothing) {
  // The table below has a record, which would normally bring up the question, so the missing
  // writer alone accounts for the silence.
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

// The position is in the coordinates of the receiving widget. For a release the callers pass
// Qt::NoButton as held, because Qt leaves the released button out of the buttons still down.
void Mouse(QWidget* to, QEvent::Type type, QPoint at, Qt::KeyboardModifiers keys = Qt::NoModifier,
           Qt::MouseButtons held = Qt::LeftButton) {
  // A move is caused by no button, so its button is NoButton while the held ones still tell that a
  // drag is going on.
  QMouseEvent event(type, QPointF(at), QPointF(to->mapToGlobal(at)), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                    held, keys);
  QApplication::sendEvent(to, &event);
  // Runs what the event left queued, so that a caller can check the result on its next line.
  QCoreApplication::processEvents();
}

// Sends the press alone, without a release. A line edit inserts the text and not the key, so key 0
// with a text enters a whole string at once.
void Press(QWidget* to, int key, Qt::KeyboardModifiers keys = Qt::NoModifier, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, keys, text);
  QApplication::sendEvent(to, &press);
  QCoreApplication::processEvents();
}

// An edit in place is recognised by the keyboard focus: null means that no line edit has it. The
// pointer must be fetched again after an edit has ended.
QLineEdit* Editor() { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }

// Runs the steps on the dialog once it shows, then closes it.
void WhileShown(CAttrDbDlg& dialog, const std::function<void()>& steps) {
  // An ASSERT that fails inside the steps returns only from the steps, so close() below still runs
  // and DoModal comes back. Steps that have already closed the dialog do no harm.
  QTimer::singleShot(0, &dialog, [&] {
    steps();
    dialog.close();
  });
  dialog.DoModal();
}

TEST_F(AttrDbDialog, ItOpensEmptyWithOnlyTheLoadButtonEnabled) {
  pane_fixture::FakeShell shell;
  CAttrDbDlg dialog(nullptr, &shell);
  bool seen = false;
  WhileShown(dialog, [&] {
    // Shows after the modal loop that the steps really ran; otherwise the test could pass without
    // checking anything.
    seen = true;
    EXPECT_EQ(dialog.Table(), nullptr);
    EXPECT_EQ(dialog.DataState(), attr_db::kNoRecords);
    ASSERT_NE(dialog.Grid(), nullptr);
    EXPECT_EQ(dialog.Grid()->model()->rowCount(), 0);
    EXPECT_EQ(dialog.Grid()->model()->columnCount(), 0);
    EXPECT_TRUE(dialog.GetDlgItem(CAttrDbDlg::kLoadButton)->isEnabled());
    EXPECT_FALSE(dialog.GetDlgItem(CAttrDbDlg::kCoordinateSources)->isEnabled());
    EXPECT_FALSE(dialog.GetDlgItem(CAttrDbDlg::kExpandButton)->isEnabled());
    EXPECT_FALSE(dialog.GetDlgItem(CAttrDbDlg::kSaveButton)->isEnabled());
    // The save button is hidden as well as disabled, whereas the others are only checked for being
    // disabled.
    EXPECT_FALSE(dialog.GetDlgItem(CAttrDbDlg::kSaveButton)->isVisible());
  });
  EXPECT_TRUE(seen);
  EXPECT_TRUE(shell.messages.empty()) << "closing without a table asks nothing";
}

TEST_F(AttrDbDialog, AFieldWithALinkBlockShowsItsCodeInFront) {
  OrvDb names;
  // The linked field finds this table by its title, so the title and DbName below must be the same
  // text. The table is declared before the dialog and so outlives it.
  names.SetTitle(u"AttrDbGateNames");
  names.AddFieldNamed(kOrvFieldString, u"code", 0, 16);
  names.AddFieldNamed(kOrvFieldString, u"label", 0, 16);
  SetRow(names, 1, {u"G1", u"北門"});
  auto table = std::make_unique<OrvDb>();
  auto* linked = new OrvDbField(kOrvFieldString);
  // The counts in these copies include the terminating zero: 門 is one character and takes 2,
  // "AttrDbGateNames" has 15 and takes 16.
  std::char_traits<char16_t>::copy(linked->Name, u"門", 2);
  linked->DbLinkStatus = 1;
  std::char_traits<char16_t>::copy(linked->DbName, u"AttrDbGateNames", 16);
  std::char_traits<char16_t>::copy(linked->KeyField, u"code", 5);
  std::char_traits<char16_t>::copy(linked->MapField, u"label", 6);
  table->AttachField(linked);
  table->AddFieldNamed(kOrvFieldString, u"備考", 0, 16);
  // The first cell holds the key G1, which leads to 北門 in the other table. The second has brackets
  // of its own in a field without a link and must be shown unchanged.
  SetRow(*table, 1, {u"G1", u"[x]"});
  CAttrDbDlg dialog;
  dialog.SetTable(std::move(table));
  WhileShown(dialog, [&] {
    EXPECT_EQ(CellShown(dialog.Grid(), 0, 0), QStringLiteral("[G1] 北門"));
    EXPECT_EQ(CellShown(dialog.Grid(), 0, 1), QStringLiteral("[x]"));
  });
}

TEST(AttrDbInPlace, TheRuleFollowsTypeLinkStatusAndCtrl) {
  struct Case {
    const char* what;
    // The order of the numbers in each row below is type, align, flags, link status, calculation
    // mode.
    int type, align, flags, linkStatus, calcMode;
    bool plain, ctrl;  // in place without and with Ctrl
  } cases[] = {
      {"text", kOrvFieldString, 0, 0, 0, 0, true, false},
      {"multi-line text", kOrvFieldString, 16, 0, 0, 0, false, false},
      {"integer", kOrvFieldInteger, 0, 0, 0, 0, true, true},
      {"zero-forward integer", kOrvFieldIntegerZeroForward, 0, 0, 0, 0, true, true},
      {"64-bit integer", kOrvFieldInteger64, 0, 0, 0, 0, true, true},
      {"fraction", kOrvFieldFraction, 0, 0, 0, 0, true, true},
      {"decimal", kOrvFieldDecimal, 0, 0, 0, 0, true, true},
      {"date", kOrvFieldDateTime, 0, 0, 0, 0, true, true},
      {"real", kOrvFieldReal, 0, 0, 0, 0, true, false},
      {"real shown in hexadecimal", kOrvFieldReal, 0, kOrvDispHex, 0, 0, false, false},
      {"rotation", kOrvFieldRotation, 0, 0, 0, 0, true, false},
      {"bool", kOrvFieldBool, 0, 0, 0, 0, false, false},
      {"colour", kOrvFieldColor, 0, 0, 0, 0, false, false},
      {"integer linked, status 1", kOrvFieldInteger, 0, 0, 1, 0, true, true},
      {"integer linked, status 2", kOrvFieldInteger, 0, 0, 2, 0, false, false},
      {"stored calculated integer", kOrvFieldInteger, 0, 0, 0, 3, false, false},
  };
  // Each case gets a table with a single field, so index 0 is the field under test. It is asked
  // twice, because Ctrl shuts out text and real numbers but not integers, fractions, decimals and
  // dates.
  for (const Case& c : cases) {
    OrvDb table;
    auto* f = new OrvDbField(c.type);
    f->Align = c.align;
    f->DispFlags = c.flags;
    f->CalcMode = c.calcMode;
    // A calculated field is marked as stored too, so that the last case tests that even a stored
    // result is not edited by hand.
    f->Stored = c.calcMode != 0 ? 1 : 0;
    table.AttachField(f);
    // As the link came out when the table was read.
    table.GetField(0)->DbLinkStatus = c.linkStatus;
    EXPECT_EQ(attr_db::EditsInPlace(table, 0, false), c.plain) << c.what;
    EXPECT_EQ(attr_db::EditsInPlace(table, 0, true), c.ctrl) << c.what << ", Ctrl";
  }
  OrvDb none;
  // An index beyond the fields is answered with false, here in a table without fields.
  EXPECT_FALSE(attr_db::EditsInPlace(none, 0, false));
}

// One record, a field for every kind of cell the rule tells apart.
struct InPlaceCase {
  const char* what;
  int type, align, flags, linkStatus;
  Qt::KeyboardModifiers keys;
  bool edits;
};

TEST_F(AttrDbDialog, ADoubleClickEditsInPlaceOnlyWhereTheRuleAllows) {
  const InPlaceCase cases[] = {
      {"text", kOrvFieldString, 0, 0, 0, Qt::NoModifier, true},
      {"text with Ctrl", kOrvFieldString, 0, 0, 0, Qt::ControlModifier, false},
      {"multi-line text", kOrvFieldString, 16, 0, 0, Qt::NoModifier, false},
      {"integer with Ctrl", kOrvFieldInteger, 0, 0, 0, Qt::ControlModifier, true},
      {"date", kOrvFieldDateTime, 0, 0, 0, Qt::NoModifier, true},
      {"real", kOrvFieldReal, 0, 0, 0, Qt::NoModifier, true},
      {"real with Ctrl", kOrvFieldReal, 0, 0, 0, Qt::ControlModifier, false},
      {"real in hexadecimal", kOrvFieldReal, 0, kOrvDispHex, 0, Qt::NoModifier, false},
      {"bool", kOrvFieldBool, 0, 0, 0, Qt::NoModifier, false},
      {"integer linked, status 2", kOrvFieldInteger, 0, 0, 2, Qt::NoModifier, false},
  };
  // All cases share one table with a field for each, so a case's position in the list is both its
  // field index and its grid column.
  auto table = std::make_unique<OrvDb>();
  for (const InPlaceCase& c : cases) {
    auto* f = new OrvDbField(c.type);
    std::char_traits<char16_t>::copy(f->Name, u"f", 1);
    f->Align = c.align;
    f->DispFlags = c.flags;
    f->DbLinkStatus = c.linkStatus;
    table->AttachField(f);
  }
  table->AppendRecords(1, -99);
  for (int i = 0; i < table->GetFieldCount(); ++i) table->SetCellParsed(i, 1, u"1", 0);
  // Filling the cells marked the table as modified; without this reset the check after each edit
  // could not show that Enter left the table alone.
  table->ClearModified();
  // The dialog takes the table over, so this pointer is good only while the dialog keeps that
  // table.
  OrvDb* shown = table.get();
  CAttrDbDlg dialog;
  dialog.SetTable(std::move(table));
  WhileShown(dialog, [&] {
    DbCug* grid = dialog.Grid();
    // Set again on the last case, the linked integer, once the dialog has the table, so that the
    // double click meets exactly the status under test.
    shown->GetField(static_cast<int>(std::size(cases)) - 1)->DbLinkStatus = 2;
    for (int column = 0; column < static_cast<int>(std::size(cases)); ++column) {
      const InPlaceCase& c = cases[column];
      SCOPED_TRACE(c.what);
      // The columns may run past the dialog's edge; a click on a column outside the viewport would
      // miss its cell, so it is scrolled into view before its position is taken.
      grid->scrollTo(grid->model()->index(0, column));
      const QPoint at = grid->visualRect(grid->model()->index(0, column)).center();
      // Press, release, double click, release is the order in which Qt delivers a real double
      // click; the grid has to cope with the first click before the second.
      Mouse(grid->viewport(), QEvent::MouseButtonPress, at, c.keys);
      Mouse(grid->viewport(), QEvent::MouseButtonRelease, at, c.keys, Qt::NoButton);
      Mouse(grid->viewport(), QEvent::MouseButtonDblClick, at, c.keys);
      Mouse(grid->viewport(), QEvent::MouseButtonRelease, at, c.keys, Qt::NoButton);
      QLineEdit* editor = Editor();
      EXPECT_EQ(editor != nullptr, c.edits);
      if (editor == nullptr) continue;
      // Enter on the text as it came writes nothing.
      const uint32_t changes = shown->GetChangeCount();
      Press(editor, Qt::Key_Return);
      EXPECT_EQ(Editor(), nullptr);
      // Both the change count and the modified flag must stand still: the count shows that nothing
      // was written, not even the same text.
      EXPECT_EQ(shown->GetChangeCount(), changes);
      EXPECT_EQ(shown->IsModified(), 0);
    }
  });
}

TEST_F(AttrDbDialog, EnterAndEscapeEndAnEditButNotTheDialogAndEscapeOnTheGridClosesIt) {
  auto table = TextTable({u"名前"});
  SetRow(*table, 1, {u"北門"});
  OrvDb* shown = table.get();
  CAttrDbDlg dialog;
  dialog.SetTable(std::move(table));
  WhileShown(dialog, [&] {
    DbCug* grid = dialog.Grid();
    // F2 edits the current cell, so the grid needs one, and the focus as well, before the first
    // key.
    grid->setCurrentIndex(grid->model()->index(0, 0));
    grid->setFocus();
    for (Qt::Key end : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
      SCOPED_TRACE(end);
      Press(grid, Qt::Key_F2);
      ASSERT_NE(Editor(), nullptr);
      Editor()->setText(QStringLiteral("南門"));
      // The key goes to the editor and must end there. Were it passed on to the dialog, Escape
      // would close the dialog as it does at the end of this test.
      Press(Editor(), end);
      EXPECT_EQ(Editor(), nullptr) << "the edit ended";
      EXPECT_TRUE(dialog.isVisible());
      // Escape drops the typed text and both Enter keys write it.
      EXPECT_EQ(shown->CellText(0, 1), end == Qt::Key_Escape ? u"北門" : u"南門");
      // Puts the first text back, so that each round starts alike and a text left from the round
      // before cannot pass for a new one.
      shown->SetCellParsed(0, 1, u"北門", 0);
      // And Enter on the grid itself.
      if (end == Qt::Key_Escape) continue;
      Press(grid, end);
      EXPECT_TRUE(dialog.isVisible());
    }
    // Escape on the grid, with no edit open, closes the dialog.
    Press(grid, Qt::Key_Escape);
    // The dialog is closed already when WhileShown closes it once more.
    EXPECT_FALSE(dialog.isVisible());
  });
}

// Goes down the rows as shown, so the list gives the present sort order.
QStringList Column(QTableView* grid, int column) {
  QStringList texts;
  for (int r = 0; r < grid->model()->rowCount(); ++r) texts << CellShown(grid, r, column);
  return texts;
}

// Takes any table view, so the same steps serve the grid and the view of its frozen columns.
void DoubleClickHeading(QTableView* grid, int column) {
  QHeaderView* top = grid->horizontalHeader();
  // The middle of the heading, well away from its edges, where a press would start a change of
  // width. The position is the one in the viewport and so allows for sideways scrolling.
  const QPoint at(top->sectionViewportPosition(column) + top->sectionSize(column) / 2, top->height() / 2);
  Mouse(top->viewport(), QEvent::MouseButtonPress, at);
  Mouse(top->viewport(), QEvent::MouseButtonRelease, at, Qt::NoModifier, Qt::NoButton);
  Mouse(top->viewport(), QEvent::MouseButtonDblClick, at);
  Mouse(top->viewport(), QEvent::MouseButtonRelease, at, Qt::NoModifier, Qt::NoButton);
}

TEST_F(AttrDbDialog, DoubleClicksOnAHeadingSortAscendingDescendingAscending) {
  auto table = std::make_unique<OrvDb>();
  table->AddFieldNamed(kOrvFieldString, u"名前", 0, 16);
  table->AddFieldNamed(kOrvFieldInteger, u"番号", 0, 16);
  const char16_t* names[] = {u"a", u"b", u"c", u"d"};
  // The records are a2, b1, c2, d1. Ascending gives b, d, a, c and descending a, c, b, d, which is
  // not the ascending list reversed: b stays before d and a before c.
  const int numbers[] = {2, 1, 2, 1};
  table->AppendRecords(4, -99);
  for (int r = 1; r <= 4; ++r) {
    table->SetCellParsed(0, r, names[r - 1], 0);
    table->SetCellInt(1, r, numbers[r - 1]);
  }
  CAttrDbDlg dialog;
  dialog.SetTable(std::move(table));
  WhileShown(dialog, [&] {
    QTableView* grid = dialog.Grid();
    // Equal numbers keep their order (the lower record first), both ways.
    const QStringList orders[] = {{"b", "d", "a", "c"}, {"a", "c", "b", "d"}, {"b", "d", "a", "c"}};
    for (const QStringList& order : orders) {
      // The three double clicks follow each other on the same heading, so each result depends on
      // the direction the one before left behind.
      DoubleClickHeading(grid, 1);
      EXPECT_EQ(Column(grid, 0), order);
    }
    // Another field starts ascending; the corner button sorts nothing.
    DoubleClickHeading(grid, 0);
    EXPECT_EQ(Column(grid, 0), (QStringList{"a", "b", "c", "d"}));
    // The corner button is the button Qt itself puts between the two headings of a table view.
    QAbstractButton* corner = grid->findChild<QAbstractButton*>();
    ASSERT_NE(corner, nullptr);
    Mouse(corner, QEvent::MouseButtonDblClick, corner->rect().center());
    EXPECT_EQ(Column(grid, 0), (QStringList{"a", "b", "c", "d"}));
    QStringList numbers = Column(grid, 1);
    // Numbers may be shown with padding; only their order matters here.
    for (QString& n : numbers) n = n.trimmed();
    // The numbers moved along with their names, so whole records were sorted and not a single
    // column.
    EXPECT_EQ(numbers, (QStringList{"2", "1", "2", "1"}));
  });
}

// Drags the right edge of the column's heading to the width and lets go.
void DragColumnWidth(QTableView* grid, int column, int width, Qt::KeyboardModifiers keys) {
  QHeaderView* top = grid->horizontalHeader();
  const int y = top->height() / 2;
  const int size = top->sectionSize(column);
  // The last pixel of the heading, where the header takes a press as the start of a change of
  // width.
  const int edge = top->sectionViewportPosition(column) + size - 1;
  Mouse(top->viewport(), QEvent::MouseButtonPress, QPoint(edge, y), keys);
  // Four moves, as a hand would make them. From 100 to 20 pixels the pointer goes 20, 40, 60 and
  // then 80 to the left of the edge, and the release follows at that last point.
  for (int step = 1; step <= 4; ++step) Mouse(top->viewport(), QEvent::MouseMove, QPoint(edge - step * (size - width) / 4, y), keys);
  Mouse(top->viewport(), QEvent::MouseButtonRelease, QPoint(edge - (size - width), y), keys, Qt::NoButton);
}

TEST_F(AttrDbDialog, AColumnDraggedToThreePixelsIsFittedAgain) {
  auto table = TextTable({u"とても長い見出しの欄", u"備考"});
  SetRow(*table, 1, {u"12", u"北門から南門までの長い説明文"});
  SetRow(*table, 2, {u"7", u"短い"});
  table->ClearModified();
  OrvDb* shown = table.get();
  CAttrDbDlg dialog;
  dialog.SetTable(std::move(table));
  WhileShown(dialog, [&] {
    QTableView* grid = dialog.Grid();
    const QFontMetrics font = grid->fontMetrics();
    // The widths of the first fit, kept because a later fit without Ctrl has to arrive at the same
    // numbers.
    const int fitted[] = {grid->columnWidth(0), grid->columnWidth(1)};
    // The first fit took the heading of column 0 and the long text of column 1.
    EXPECT_GE(fitted[0], font.horizontalAdvance(QStringLiteral("とても長い見出しの欄")) + 16);
    EXPECT_GT(fitted[1], font.horizontalAdvance(QStringLiteral("北門から南門までの長い説明文")));
    struct Case {
      const char* what;
      int column, width;
      Qt::KeyboardModifiers keys;
      int expected;  // -1: narrower than the heading, wide enough for "12"
    } cases[] = {
        {"3 pixels: fitted with its heading", 0, 3, Qt::NoModifier, fitted[0]},
        {"40 pixels: kept", 0, 40, Qt::NoModifier, 40},
        {"2 pixels with Ctrl: fitted to the texts alone", 0, 2, Qt::ControlModifier, -1},
        {"1 pixel: the long text again", 1, 1, Qt::NoModifier, fitted[1]},
    };
    // The cases build on each other: the third starts from the 40 pixels the second left in column
    // 0. A drag to 3 pixels or fewer fits the column again, one to 40 is taken as it is.
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      DragColumnWidth(grid, c.column, c.width, c.keys);
      QCoreApplication::processEvents();
      const int now = grid->columnWidth(c.column);
      if (c.expected >= 0) {
        EXPECT_EQ(now, c.expected);
      } else {
        // With Ctrl the heading is left out of the fit, so the column gets narrower than its
        // heading but must still hold "12", the widest of its texts.
        EXPECT_LT(now, font.horizontalAdvance(QStringLiteral("とても長い見出しの欄")));
        EXPECT_GE(now, font.horizontalAdvance(QStringLiteral("12")) + 2);
      }
      // For a refitted column the field must hold the final width and not the few pixels it was
      // dragged to.
      EXPECT_EQ(shown->GetField(c.column)->FieldSize, now) << "the width is kept with the field";
      EXPECT_EQ(shown->IsModified(), 0) << "a width is no change of the table";
    }
  });
}

TEST_F(AttrDbDialog, APressOnARowHeadingMakesItsRecordCurrentAndScrollsOnAtTheBottom) {
  auto table = TextTable({u"名前"});
  for (int r = 1; r <= 60; ++r) SetRow(*table, r, {u"x"});
  CAttrDbDlg dialog;
  dialog.SetTable(std::move(table));
  WhileShown(dialog, [&] {
    DbCug* grid = dialog.Grid();
    // The row at the last pixel of the viewport, which may be cut off there. The 60 records make
    // sure that there are more below it.
    const int bottom = grid->rowAt(grid->viewport()->height() - 1);
    ASSERT_GT(bottom, 2);
    struct Case {
      int row;
      int scrolled;
    } cases[] = {{1, 0}, {bottom - 1, 1}, {2, 0}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.row);
      const int before = grid->verticalScrollBar()->value();
      // The notification is called directly with -1 for the column, as a row heading belongs to
      // none.
      EXPECT_EQ(dialog.OnGridNotify(DbCugNotify::kRowHeadingLeftDown, -1, c.row), 0) << "the grid goes on to its drag";
      EXPECT_EQ(grid->currentIndex().row(), c.row);
      EXPECT_EQ(grid->verticalScrollBar()->value(), before + c.scrolled);
    }
  });
}

// A table wider than the dialog: 14 fields, the first two holding long
// names, 30 records.
std::unique_ptr<OrvDb> WideTable(int lockField) {
  // Each cell has a text of its own made from record and field number, so no two records compare
  // equal when sorted and scrolled pixels differ from unscrolled ones.
  auto table = std::make_unique<OrvDb>();
  for (int f = 0; f < 14; ++f) table->AddFieldNamed(kOrvFieldString, (u"欄" + plat::FromUtf8(std::to_string(f))).c_str(), 0, 16);
  table->SetRecordCount(30);
  for (int r = 1; r <= 30; ++r)
    for (int f = 0; f < 14; ++f)
      table->SetCellParsed(f, r, plat::FromUtf8("値" + std::to_string(r) + "-" + std::to_string(f) + "の長めの文字列").c_str(), 0);
  // The number of leading columns that stay in place; 0 freezes none.
  table->SetLockField(lockField);
  table->ClearModified();
  return table;
}

// Scrolls the grid sideways as the mouse wheel does.
void WheelSideways(QTableView* grid, int notches) {
  const QPoint at = grid->viewport()->rect().center();
  // Qt counts 120 for a notch of the wheel; a negative horizontal value moves the view to the
  // right.
  QWheelEvent wheel(QPointF(at), QPointF(grid->viewport()->mapToGlobal(at)), QPoint(), QPoint(-120 * notches, 0),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(grid->viewport(), &wheel);
  QCoreApplication::processEvents();
}

TEST_F(AttrDbDialog, TheLockedLeadingColumnsStayInPlaceWhileTheGridScrollsSideways) {
  struct Case {
    const char* what;
    int lockField, frozen;
  } cases[] = {
      {"no column frozen", 0, 0},
      {"the first two", 2, 2},
      {"more than there are fields: all of them", 99, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CAttrDbDlg dialog;
    dialog.SetTable(WideTable(c.lockField));
    WhileShown(dialog, [&] {
      DbCug* grid = dialog.Grid();
      // The frozen columns are drawn by a second table view inside the grid. It exists even when
      // nothing is frozen and is then hidden.
      auto* frozen = grid->findChild<QTableView*>(QStringLiteral("DbCugFrozen"));
      ASSERT_NE(frozen, nullptr);
      EXPECT_EQ(grid->FrozenColumns(), c.frozen);
      EXPECT_EQ(frozen->isVisible(), c.frozen > 0);
      // The frozen columns' area of the grid, headings included.
      const QRect cells = grid->viewport()->geometry();
      const QRect top = grid->horizontalHeader()->geometry();
      int width = 0;
      // With nothing frozen the first column is measured instead, so that the same comparison can
      // show that it does move.
      for (int column = 0; column < std::max(c.frozen, 1); ++column) width += grid->columnWidth(column);
      // Clipped to the viewport, since 14 frozen columns are wider than the dialog. It reaches
      // from the top of the headings to the bottom of the cells.
      const QRect area(cells.left(), top.top(), std::min(width, cells.width()), cells.bottom() + 1 - top.top());
      if (c.frozen > 0) EXPECT_EQ(frozen->geometry(), area);
      // Whole pictures are compared, so that a frozen column drawn in the wrong place or painted
      // over would be noticed too.
      const QImage before = grid->grab().toImage();
      QScrollBar* across = grid->horizontalScrollBar();
      ASSERT_GT(across->maximum(), 2) << "the table fits the dialog";
      WheelSideways(grid, 1);
      ASSERT_GT(across->value(), 0);
      const QImage after = grid->grab().toImage();
      EXPECT_EQ(before.copy(area) == after.copy(area), c.frozen > 0)
          << "the first columns' pixels " << (c.frozen > 0 ? "moved" : "stayed");
      // With all 14 columns frozen there is nothing to their right to compare.
      if (c.frozen > 0 && c.frozen < 14) {
        // The columns to their right scrolled.
        const QRect rest(area.right() + 1, top.top(), cells.right() - area.right(), area.height());
        EXPECT_NE(before.copy(rest), after.copy(rest));
      }
      if (c.frozen == 0) return;
      // A click on a frozen cell makes it current without scrolling back.
      const int scrolled = across->value();
      // The last frozen column in row 3, which is record 4 of the table; the checks of the cell's
      // text below use 4.
      const QModelIndex cell = grid->model()->index(3, c.frozen - 1);
      const QPoint at = frozen->visualRect(cell).center();
      Mouse(frozen->viewport(), QEvent::MouseButtonPress, at);
      Mouse(frozen->viewport(), QEvent::MouseButtonRelease, at, Qt::NoModifier, Qt::NoButton);
      EXPECT_EQ(grid->currentIndex(), cell);
      // Making a cell current normally scrolls it into view in the main grid, where the frozen
      // column lies out of sight to the left; the click must not do that.
      EXPECT_EQ(across->value(), scrolled);
      EXPECT_EQ(grid->verticalHeader()->model()->headerData(3, Qt::Vertical, Qt::BackgroundRole).isValid(), true)
          << "the current row's heading is coloured";
      // A double click edits it in place over the frozen column.
      Mouse(frozen->viewport(), QEvent::MouseButtonDblClick, at);
      Mouse(frozen->viewport(), QEvent::MouseButtonRelease, at, Qt::NoModifier, Qt::NoButton);
      QLineEdit* editor = Editor();
      ASSERT_NE(editor, nullptr);
      // The editor has to belong to the frozen view: one opened in the main grid would lie
      // scrolled away or beneath the frozen columns.
      EXPECT_TRUE(frozen->viewport()->isAncestorOf(editor));
      EXPECT_TRUE(editor->isVisible());
      editor->selectAll();
      // The whole old text is selected first, so the typed one replaces it.
      Press(editor, 0, Qt::NoModifier, QStringLiteral("固定欄"));
      Press(editor, Qt::Key_Return);
      EXPECT_EQ(Editor(), nullptr);
      EXPECT_EQ(dialog.Table()->CellText(c.frozen - 1, 4), u"固定欄");
      EXPECT_EQ(across->value(), scrolled);
      // A digit typed on the grid edits the frozen current cell where it shows.
      Press(grid, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
      editor = Editor();
      ASSERT_NE(editor, nullptr);
      EXPECT_TRUE(frozen->viewport()->isAncestorOf(editor));
      Press(editor, Qt::Key_Return);
      // The digit that opened the editor took the place of the old text and is not added to it.
      EXPECT_EQ(dialog.Table()->CellText(c.frozen - 1, 4), u"7");
      // The grid scrolls up and down with the frozen columns.
      grid->verticalScrollBar()->setValue(5);
      // The two views have scroll bars of their own, so their rows stay level only if the position
      // is passed on.
      EXPECT_EQ(frozen->verticalScrollBar()->value(), 5);
      EXPECT_EQ(frozen->visualRect(grid->model()->index(5, 0)).top(), grid->visualRect(grid->model()->index(5, 0)).top());
    });
  }
}

TEST_F(AttrDbDialog, AColumnMovedBehindTheFrozenOnesComesOutToTheirRight) {
  CAttrDbDlg dialog;
  dialog.SetTable(WideTable(2));
  WhileShown(dialog, [&] {
    DbCug* grid = dialog.Grid();
    auto* frozen = grid->findChild<QTableView*>(QStringLiteral("DbCugFrozen"));
    ASSERT_NE(frozen, nullptr);
    grid->setFocus();
    // Column 8 lies to the right, so making it current scrolls the grid and leaves column 2 hidden
    // at the left.
    grid->setCurrentIndex(grid->model()->index(0, 8));
    // Left arrow to column 2: it shows beside the frozen columns, not under them.
    for (int i = 0; i < 6; ++i) Press(grid, Qt::Key_Left);
    // Six steps left from 8 give 2, the first column that is not frozen.
    ASSERT_EQ(grid->currentIndex().column(), 2);
    // The frozen view covers the left part of the grid, so being inside the viewport is not enough
    // for a cell; it must begin where that view ends.
    EXPECT_GE(grid->visualRect(grid->currentIndex()).left(), frozen->width());
  });
}

TEST_F(AttrDbDialog, TheFrozenHeadingsSortAndSizeTheirColumns) {
  CAttrDbDlg dialog;
  dialog.SetTable(WideTable(2));
  WhileShown(dialog, [&] {
    DbCug* grid = dialog.Grid();
    auto* frozen = grid->findChild<QTableView*>(QStringLiteral("DbCugFrozen"));
    ASSERT_NE(frozen, nullptr);
    // Scrolled first, so that the grid has other columns beneath the frozen headings and a click
    // passed on by position alone would sort or size the wrong one.
    WheelSideways(grid, 1);
    const QStringList first = Column(grid, 0);
    DoubleClickHeading(frozen, 0);
    const QStringList ascending = Column(grid, 0);
    EXPECT_NE(ascending, first) << "値10 comes before 値2";
    DoubleClickHeading(frozen, 0);
    QStringList descending = Column(grid, 0);
    // An exact reversal is right here because all 30 texts differ; with equal values the records
    // would keep their order both ways.
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(descending, ascending);
    // A width dragged on a frozen heading is the column's and its field's.
    DragColumnWidth(frozen, 1, 60, Qt::NoModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->columnWidth(1), 60);
    EXPECT_EQ(dialog.Table()->GetField(1)->FieldSize, 60);
    // The frozen view becomes narrower along with its column, otherwise it would cover part of the
    // next one.
    EXPECT_EQ(frozen->width(), grid->columnWidth(0) + 60);
  });
}

TEST_F(AttrDbDialog, TheTablesHeadingAndRowLinesSetTheHeightsOfHeadingAndRows) {
  CAttrDbDlg dialog;
  WhileShown(dialog, [&] {
    const QFontMetrics font = dialog.Grid()->fontMetrics();
    // The height of a single line: for a font height of 16 it is min(24, 22) = 22, for one of 8
    // min(12, 14) = 12.
    const int h = font.height(), unit = std::min(3 * h / 2, h + 6);
    struct Case {
      // A heading is unit * (lines + 2) / 2 high, so with a unit of 22 two lines give 44 and three
      // give 55. Rows with lines are (lines + 1) * (h + 4) + 4 high: for h = 16 and 3 lines that
      // is 84. Zero lines give one unit in both.
      int headingLines, rowLines, headingHeight, rowHeight;
    } cases[] = {{0, 0, unit, unit},
                 {2, 0, unit * 4 / 2, unit},
                 {1, 0, unit * 3 / 2, unit},
                 {0, 3, unit, 4 * (h + 4) + 4},
                 {3, 1, unit * 5 / 2, 2 * (h + 4) + 4}};
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.headingLines << " " << c.rowLines);
      auto table = TextTable({u"名前", u"住所"});
      table->SetRecordCount(3);
      table->SetHeadingLines(c.headingLines);
      table->SetRowLines(c.rowLines);
      // The dialog is open already and gets a new table each time, so the heights must be set
      // again with each table and not carried over from the last.
      dialog.SetTable(std::move(table));
      EXPECT_EQ(dialog.Grid()->horizontalHeader()->height(), c.headingHeight);
      for (int row = 0; row < 3; ++row) EXPECT_EQ(dialog.Grid()->rowHeight(row), c.rowHeight);
    }
  });
}

TEST_F(AttrDbDialog, TheRowHeadingHoldsItsWidestRecordNumber) {
  CAttrDbDlg dialog;
  WhileShown(dialog, [&] {
    for (int records : {1, 9, 100, 12345}) {
      SCOPED_TRACE(records);
      auto table = TextTable({u"名前"});
      table->SetRecordCount(records);
      dialog.SetTable(std::move(table));
      QHeaderView* heading = dialog.Grid()->verticalHeader();
      const QFontMetrics font = heading->fontMetrics();
      int digit = 0;
      // In a proportional font the digits may differ in width; the widest one stands for each
      // place of the number.
      for (char c = '0'; c <= '9'; ++c) digit = std::max(digit, font.horizontalAdvance(QChar(c)));
      // Room for the digits of the highest record number and a star beside it: for 12345 five
      // digits and the star.
      const int widest = digit * static_cast<int>(std::to_string(records).size()) + font.horizontalAdvance(QChar('*'));
      const int margins = 2 * heading->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, heading);
      EXPECT_GE(heading->width(), widest + margins);
      // Wholly inside the dialog, the grid's border alone left out.
      EXPECT_EQ(heading->mapTo(&dialog, QPoint(0, 0)).x(), 0);
      // The grid is moved left by the width of its frame, which puts the frame outside the dialog
      // and the heading exactly at its edge.
      EXPECT_EQ(dialog.Grid()->x(), -dialog.Grid()->frameWidth());
      // Never narrower than the width by characters.
      const int average = dialog.Grid()->fontMetrics().averageCharWidth();
      // Counts at least three places: 1 and 9 give 3, 100 gives 2 + 2 = 4, and 12345 gives 6.09,
      // cut to 6.
      const int digits = std::max(3, static_cast<int>(std::log10(static_cast<double>(records)) + 2));
      // With an average character width of 8 a place takes min(12, 18) = 12 pixels, so 12345
      // records need at least 72.
      EXPECT_GE(heading->width(), std::min(3 * average / 2, average + 10) * digits);
    }
  });
}

}  // namespace
