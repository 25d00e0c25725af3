// The record list view: its columns from the point table's fields, the
// background of its cells, the rows column widths are fitted to, and in the
// pane's window the DbView2 switch with the grid following the record both
// ways, and a dictionary field that shows its key in front of its text.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QHeaderView>
#include <QMouseEvent>
#include <QApplication>

#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_utf8.h"
#include "../support/test_scratch.h"
#include "mapview/map_command_codes.h"
#include "survey/db_list_controls.h"
#include "survey/db_view_columns.h"
#include "survey/gui/db_list_wnd_widget.h"
#include "survey/gui/db_view_wnd.h"
#include "attrdb/orv_db_field.h"
#include "support/records_fixture.h"

namespace {

// Field 0 "No" and the group headings 3 and 9 get no column of their own. A heading lends its
// title to the "@" fields directly after it, so field 4 becomes "現況\r\n良好". The plain field 7 ends
// that group, which is why "@孤立" stands alone with only its mark removed.
TEST(DbViewColumns, GroupsLendTheirTitleAndTheFirstFieldsHaveTheirOwn) {
  OrvDb table;
  for (const char16_t* name : {u"No", u"EndFlg", u"StaffID", u"@@@現況", u"@良好", u"@要補修", u"UID", u"メモ",
                               u"@孤立", u"@@種別", u"@街灯"})
    table.AddFieldNamed(kOrvFieldString, name, 0, 16);
  const std::vector<DbViewColumn> columns = BuildDbViewColumns(table);
  const std::vector<std::pair<int, std::u16string>> expected = {
      {6, u"ID"},        {1, u"ステータス"}, {2, u"担当者ID"}, {4, u"現況\r\n良好"}, {5, u"現況\r\n要補修"},
      {7, u"メモ"},      {8, u"孤立"},       {10, u"種別\r\n街灯"}};
  ASSERT_EQ(columns.size(), expected.size());
  // The size is asserted first because both vectors are indexed with the same i.
  for (size_t i = 0; i < columns.size(); ++i) {
    EXPECT_EQ(columns[i].field, expected[i].first) << i;
    EXPECT_EQ(columns[i].title, expected[i].second) << i;
  }
  // The survey layer's own layout: the status is "EndFlg" and the staff
  // "StaffID" wherever they stand; a table without them takes fields 1 and 2.
  const struct {
    // In the first layout "EndFlg" is field 4 and "StaffID" field 3, yet the status still comes
    // before the staff. Field 1, "UIDSub", then follows as an ordinary column under its own name.
    // In the second layout fields 1 and 2 take the fixed titles in place of their names.
    std::vector<const char16_t*> fields;
    std::vector<std::pair<int, std::u16string>> columns;
  } layouts[] = {
      {{u"UIDNo", u"UIDSub", u"UID", u"StaffID", u"EndFlg", u"FriendlyName", u"@@現況", u"@良好"},
       {{2, u"ID"}, {4, u"ステータス"}, {3, u"担当者ID"}, {1, u"UIDSub"}, {5, u"FriendlyName"}, {7, u"現況\r\n良好"}}},
      {{u"No", u"状態", u"調査員", u"メモ"}, {{0, u"ID"}, {1, u"ステータス"}, {2, u"担当者ID"}, {3, u"メモ"}}},
  };
  for (const auto& layout : layouts) {
    OrvDb survey;
    for (const char16_t* name : layout.fields) survey.AddFieldNamed(kOrvFieldString, name, 0, 16);
    const std::vector<DbViewColumn> built = BuildDbViewColumns(survey);
    ASSERT_EQ(built.size(), layout.columns.size()) << plat::ToUtf8(layout.fields[1]);
    for (size_t i = 0; i < built.size(); ++i) {
      EXPECT_EQ(built[i].field, layout.columns[i].first) << i;
      EXPECT_EQ(built[i].title, layout.columns[i].second) << i;
    }
    // The status column is always second in these layouts, so its field must be the one
    // DbViewStatusField finds: 4 in the first layout and 1 in the second.
    EXPECT_EQ(DbViewStatusField(survey), layout.columns[1].first);
  }
  // Without a field "UID" the first column shows field 0.
  OrvDb plain;
  plain.AddFieldNamed(kOrvFieldString, u"No", 0, 16);
  // With a single field there is nothing for the status and staff columns to show, so they are
  // left out.
  ASSERT_EQ(BuildDbViewColumns(plain).size(), 1u);
  EXPECT_EQ(BuildDbViewColumns(plain)[0].field, 0);
}

// The cases overlap on purpose to fix the precedence: status, current row, current column when its
// colour is set, selection, field colour, then stripe. "status 0", for instance, is also in the
// current row, selected and an even record, and still comes out white.
TEST(DbViewColumns, CellBackgroundsFollowStatusCurrentRowSelectionAndStripes) {
  const DbViewColors colors;  // the defaults
  DbViewColors noStripes;
  // A stripe of -1 means no stripes, so even record 4 gets the same white as an odd one.
  noStripes.stripe = -1;
  DbViewColors withColumn;
  withColumn.currentColumnCell = 0x123456;
  struct Case {
    const char* what;
    const DbViewColors& colors;
    // The values in order are: status column, status value, current row, current column, selected,
    // has a field colour, that colour, record number. The record number decides the stripe: 3 is
    // plain and 4 is striped.
    DbViewCellState cell;
    uint32_t background;
  } cases[] = {
      {"status 0", colors, {true, 0, true, false, true, false, 0, 4}, 0xFFFFFF},
      {"status 1", colors, {true, 1, false, false, false, false, 0, 3}, 0xDCFCFC},
      {"status 2", colors, {true, 2, false, false, false, false, 0, 3}, 0xC8DEDE},
      {"current row", colors, {false, 0, true, true, true, true, 0xFF, 3}, 0xDCFFFF},
      {"current column, not used", colors, {false, 0, false, true, false, false, 0, 3}, 0xFFFFFF},
      {"current column, used", withColumn, {false, 0, false, true, true, false, 0, 3}, 0x123456},
      {"selected", colors, {false, 0, false, false, true, true, 0xFF, 3}, 0xFFFF80},
      {"field colour", colors, {false, 0, false, false, false, true, 0xFF, 4}, 0xFF},
      {"odd record", colors, {false, 0, false, false, false, false, 0, 3}, 0xFFFFFF},
      {"even record", colors, {false, 0, false, false, false, false, 0, 4}, 0xE6FFE6},
      {"even record without stripes", noStripes, {false, 0, false, false, false, false, 0, 4}, 0xFFFFFF},
  };
  for (const Case& c : cases) EXPECT_EQ(DbViewCellBackground(c.colors, c.cell), c.background) << c.what;
}

// The store is reset before the scratch file is set and again at the end, so that the -1 written
// here does not reach other tests.
TEST(DbViewColumns, StripeSettingMinusOneSwitchesStripesOff) {
  TestScratch scratch;
  QyResetProfileStore();
  QySetProfileFile(scratch.Wide("velunor.ini").c_str());
  QyWriteProfileInt(u"DbListView", u"StripeColor", -1);
  const DbViewColors colors = ReadDbViewColors({{1, 0x00FF00}, {4, 0x0000FF}, {12, 0xFF}});
  EXPECT_EQ(colors.stripe, -1);
  EXPECT_EQ(colors.slots[1], 0x00FF00u);
  EXPECT_EQ(colors.slots[4], 0x0000FFu);
  // No setting was written for the current row, so it keeps the default that the background cases
  // above also expect.
  EXPECT_EQ(colors.currentRowCell, 0xDCFFFF);
  QyResetProfileStore();
}

// Up to 50 columns the widths are fitted over 256 rows; beyond that the count is 2560 divided by
// the columns, rounded down. So 51 columns drop at once to 50 rows, and 100 columns give 25.
TEST(DbViewColumns, WideTablesFitTheirColumnsOverFewerRows) {
  EXPECT_EQ(DbViewFitRowCount(20), 256);
  EXPECT_EQ(DbViewFitRowCount(50), 256);
  EXPECT_EQ(DbViewFitRowCount(100), 25);
  EXPECT_EQ(DbViewFitRowCount(51), 2560 / 51);
}

class RecordListView : public ::testing::Test {
 protected:
  void SetUp() override {
    rig.LoadDefs("301,一覧,DbView2,,1\n");
    // The shell must know the project and its layer before the window is built on it.
    rig.shell.surveyProject = &survey.project;
    rig.shell.surveyLayer = survey.layer;
    survey.AddField(kOrvFieldString, u"@@@現況");
    survey.AddField(kOrvFieldBool, u"@良好");
    survey.AddField(kOrvFieldBool, u"@要補修");
    // The leading zero keeps every ID at three characters, P01 to P30. The second argument runs
    // through 1, 2, 0 again and again.
    for (int i = 1; i <= 30; ++i) survey.AddRecord(u"P" + std::u16string(i < 10 ? u"0" : u"") + plat::FromUtf8(std::to_string(i)), i % 3);
    window = std::make_unique<DbListWndWidget>(rig.defs, rig.shell, 96, nullptr);
    window->resize(700, 500);
    window->show();
    window->Pane().SetProject(&survey.project);
    // Handles the events left pending by showing the window, so that the tests find its children
    // in their final state.
    QCoreApplication::processEvents();
  }
  // Gives null when the child with this id is not a button; the tests use the result directly.
  QAbstractButton* Button(int id) { return qobject_cast<QAbstractButton*>(window->Child(id)); }
  pane_fixture::PaneRig rig;
  records_fixture::SurveyProject survey;
  // Declared last so that it is destroyed first, while the rig and the survey it was built on
  // still exist.
  std::unique_ptr<DbListWndWidget> window;
};

TEST_F(RecordListView, DbView2SwapsTheFieldListForTheGridAndBack) {
  DbListWnd& pane = window->Pane();
  ASSERT_GT(pane.GetCurrentRecord(), 0);
  // Remembers how each child stood before the switch. Going back must restore exactly this state,
  // so a child that was hidden before has to stay hidden.
  std::map<int, bool> before;
  for (int id : {kRecordListId, kFieldListId, kAttachmentStripId}) before[id] = window->Child(id)->isVisible();
  for (int j = 0; j < 6; ++j) before[kFirstNavigationButton + j] = window->Child(kFirstNavigationButton + j)->isVisible();
  // Both lists must be visible at the start, or the check that the grid hides them would prove
  // nothing.
  EXPECT_TRUE(before[kRecordListId] && before[kFieldListId]);

  Button(301)->click();
  EXPECT_EQ(pane.IsRecordListViewShown(), 1);
  EXPECT_TRUE(window->RecordListView()->isVisible());
  for (const auto& [id, shown] : before) EXPECT_FALSE(window->Child(id)->isVisible()) << id;
  EXPECT_TRUE(Button(301)->isChecked()) << "the button shows the view on";
  DbViewCug* grid = window->RecordListView()->Grid();
  ASSERT_EQ(grid->model()->rowCount(), 30);
  // A group's member heading: one line, or two under the table's heading
  // lines.
  EXPECT_EQ(grid->model()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("現況 良好"));
  // The column title holds a "\r\n" between group and member. With heading lines on it is shown as
  // a line break and the heading may wrap; with them off it becomes a space and the wrap flag is
  // gone.
  grid->Table()->SetHeadingLines(1);
  EXPECT_EQ(grid->model()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("現況\n良好"));
  EXPECT_NE(grid->model()->headerData(2, Qt::Horizontal, Qt::TextAlignmentRole).toInt() & Qt::TextWordWrap, 0);
  grid->Table()->SetHeadingLines(0);
  EXPECT_EQ(grid->model()->headerData(2, Qt::Horizontal, Qt::TextAlignmentRole).toInt() & Qt::TextWordWrap, 0);

  // As a command string it goes back.
  EXPECT_EQ(pane.RunCommandString(0, u"DbView2"), 1);
  // The same command switches both ways: the button turned the view on, and the string now turns
  // it off.
  EXPECT_EQ(pane.IsRecordListViewShown(), 0);
  for (const auto& [id, shown] : before) EXPECT_EQ(window->Child(id)->isVisible(), shown) << id;
  EXPECT_FALSE(Button(301)->isChecked());
}

TEST_F(RecordListView, ATapMakesTheRecordCurrentAndThePaneMovesTheGrid) {
  DbListWnd& pane = window->Pane();
  pane.RunCommandString(0, u"DbView2");
  DbViewCug* grid = window->RecordListView()->Grid();
  // A press on the fifth row.
  const QRect cell = grid->visualRect(grid->model()->index(4, 1));
  ASSERT_TRUE(cell.isValid());
  // The event goes to the viewport, where an item view receives its mouse input, so the position
  // is in viewport coordinates. The press alone must make the record current; no release is sent.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(cell.center()), QPointF(grid->viewport()->mapToGlobal(cell.center())),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(grid->viewport(), &press);
  int32_t record = 0;
  // Asks the grid which record the row holds instead of assuming that row 4 is record 5.
  ASSERT_TRUE(grid->GetRowRecord(4, &record));
  EXPECT_EQ(pane.GetCurrentRecord(), record);
  // The pane moves on: the grid's row follows.
  pane.GoToRecord(record + 3);
  EXPECT_EQ(pane.GetCurrentRecord(), record + 3);
  // The rows stand in record order, so three records further is three rows further: 4 + 3 = 7.
  EXPECT_EQ(grid->currentIndex().row(), 7);
}

TEST_F(RecordListView, ADictionaryFieldThatShowsItsKeyPutsTheKeyInFront) {
  OrvDb kinds;
  kinds.SetTitle(u"RecordListKinds");
  kinds.AddFieldNamed(kOrvFieldString, u"Code", 0, 16);
  kinds.AddFieldNamed(kOrvFieldString, u"Value", 0, 16);
  kinds.AppendRecords(1, -99);
  // Fields count from 0 and records from 1: this fills "Code" and the next line "Value" of the
  // first record.
  kinds.SetCellParsed(0, 1, u"K1", 0);
  kinds.SetCellParsed(1, 1, u"桜", 0);
  auto* kind = new OrvDbField(kOrvFieldString);
  std::char_traits<char16_t>::copy(kind->Name, u"@樹種", 3);
  kind->DbLinkStatus = 1;
  // The link finds its table and fields by name, so these texts must equal the title and field
  // names given above. The count 16 is the fifteen letters and the terminator.
  std::char_traits<char16_t>::copy(kind->DbName, u"RecordListKinds", 16);
  std::char_traits<char16_t>::copy(kind->KeyField, u"Code", 5);
  std::char_traits<char16_t>::copy(kind->MapField, u"Value", 6);
  survey.table->AttachField(kind);
  const int field = survey.table->GetFieldCount() - 1;
  // The record stores only the key; the grid has to look up the text "桜" through the link.
  survey.table->SetCellParsed(field, 1, u"K1", 0);
  window->Pane().RunCommandString(0, u"DbView2");
  DbViewCug* grid = window->RecordListView()->Grid();
  // A field's index is not its column, since the ID comes first and headings have none, so the
  // column is searched by field and the row below by record.
  int column = -1;
  for (int c = 0; c < grid->model()->columnCount(); ++c)
    if (grid->Columns()[static_cast<size_t>(c)].field == field) column = c;
  ASSERT_GE(column, 0);
  int row = -1;
  for (int r = 0; r < grid->model()->rowCount(); ++r) {
    int32_t record = 0;
    if (grid->GetRowRecord(r, &record) && record == 1) row = r;
  }
  ASSERT_GE(row, 0);
  auto shown = [&] { return grid->model()->index(row, column).data(Qt::DisplayRole).toString(); };
  EXPECT_EQ(shown(), QStringLiteral("桜"));
  // The option is read when the cell is drawn: the same index gives the new text without the view
  // being built again.
  survey.table->GetField(field)->GridOpt1 = 1;
  EXPECT_EQ(shown(), QStringLiteral("[K1] 桜"));
}

}  // namespace
