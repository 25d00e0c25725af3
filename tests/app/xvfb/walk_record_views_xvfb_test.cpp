// The record pane's other views, under a real X server: the groups a
// surveyor closed in the field list stay closed after the program has saved,
// quit and started again, and the saved project holds them.
//
// Run by ctest through xvfb-run; the screenshots go to VELUNOR_E2E_SHOTS.
#include <set>

#include "acceptance_walk.h"

#include <QWheelEvent>

#include "app/velunor_app.h"
#include "attrdb/orv_db_field.h"
#include "survey/db_list_box.h"
#include "survey/field_check_script.h"
#include "layers/orv_layer_records.h"
#include "survey/field_groups.h"
#include "survey/gui/db_list_box_widget.h"
#include "survey/gui/db_view_wnd.h"
#include "survey/db_list_controls.h"
#include "survey/gui/attr_db_dlg.h"
#include "survey/gui/db_cug.h"
#include "survey/gui/db_load_excel_dlg.h"
#include "walk_attr_db_close.h"
#include "walk_attr_db_load.h"

#include <QLineEdit>
#include <QListWidget>

namespace acceptance_walk {
namespace {

// The pane is matched by model, not by title or position: the widget must show the same field list
// object the pane holds and be visible. Callers check for null before using the result.
DBListBoxWidget* FieldListOf(CVelunorDlg& dialog) {
  DbListWnd& pane = dialog.GetDbListWnd()->Pane();
  for (DBListBoxWidget* widget : xvfb_program::ChildrenOfType<DBListBoxWidget>(dialog.GetDbListWnd()))
    if (widget->Model() == pane.GetFieldList() && widget->isVisible()) return widget;
  return nullptr;
}

// Scrolls the row into view with the wheel and answers a point inside it.
QPoint PointOfRow(DBListBoxWidget* list, int row) {
  // Each turn first probes the rows in view and only then scrolls by one wheel step, so a row
  // already visible is found without moving the list. Forty turns bound the search; a row not met
  // by then gives (-1, -1), which callers catch by checking that y is not negative.
  for (int turn = 0; turn < 40; ++turn) {
    int first = -1;
    // Probing every second pixel is enough to meet any row two or more pixels high. The answer
    // lies 4 pixels below the first hit, so the click lands inside the row instead of on its upper
    // edge. A row of zero height cannot be hit.
    for (int y = 1; y < list->height() - 1; y += 2) {
      const int at = list->RowAt(y);
      if (at == row) return QPoint(list->width() / 2, y + 4);
      if (at >= 0 && first < 0) first = at;
    }
    // The topmost row in view decides the direction: with first at 5, row 2 gives 120 and the
    // wheel turns up, while row 9 gives -120 and it turns down. If no row was hit, first stays -1
    // and the wheel turns down.
    const int delta = row < first ? 120 : -120;
    QWheelEvent wheel(QPointF(20, 20), list->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list, &wheel);
    // Work the wheel event has queued must run before the next turn asks RowAt again.
    QCoreApplication::processEvents();
  }
  return QPoint(-1, -1);
}

// Runs the hand once the next popup or modal dialog over the main window
// shows.
void WhenPopupShown(std::function<void(QWidget*)> hand) {
  // The timer lives on the heap because this function returns before the popup opens. It must be
  // armed before the click that opens the popup, since that click may not return until the popup
  // has closed. Whatever the hand captures by reference has to live until then.
  auto* poll = new QTimer;
  poll->setInterval(50);
  QObject::connect(poll, &QTimer::timeout, [poll, hand = std::move(hand)] {
    QWidget* shown = QApplication::activePopupWidget();
    if (!shown) shown = QApplication::activeModalWidget();
    // A popup takes precedence over a modal dialog. The main window is a dialog too and can be
    // reported as the active modal widget, so it is passed over and the poll goes on.
    if (!shown || !shown->isVisible() || dynamic_cast<CVelunorDlg*>(shown)) return;
    // The poll stops before the hand runs, because the hand's own clicks process events and a
    // further tick would call it a second time. deleteLater, unlike a direct delete, keeps the
    // timer and the lambda that owns the hand alive until control is back in the event loop.
    poll->stop();
    poll->deleteLater();
    QCoreApplication::processEvents();
    hand(shown);
  });
  poll->start();
}

// Member 0 in a row code stands for the group's header; members count from 1. A group without a
// header row gives -1.
int HeaderRow(DbListWnd& pane, int group) {
  for (int row = 0; row < pane.GetFieldList()->GetCount(); ++row)
    if (pane.GetFieldList()->GetRowCode(row) == FieldRowCode(group, 0)) return row;
  return -1;
}

// One character for each group, in the order of the list: of four groups with the second and third
// closed, the result is 0110. The project's @FDCloseList parameter is compared with this same
// form.
std::u16string ClosedFlags(const std::vector<FieldGroup>& groups) {
  std::u16string flags;
  for (const FieldGroup& group : groups) flags += group.closed ? u'1' : u'0';
  return flags;
}

}  // namespace

TEST_F(AcceptanceWalk, ClosedFieldGroupsStayClosedAfterARestart) {
  // Every choice and reference group may close.
  QySetProfileFile(scratch.Wide("settings/velunor.ini").c_str());
  // The setting is written before RunProgram, so it is in place when the first run starts.
  QyWriteProfileInt(u"DbListWnd", u"CloseGroup", 1);
  QyResetProfileStore();
  // Both outlive the first run, whose dialog and groups are gone by the time the project is read
  // and the second run starts. Groups are recognised there by label.
  std::u16string closed;
  std::vector<std::u16string> labels;
  RunProgram([&](CVelunorDlg& dialog) {
    DbListWnd& pane = dialog.GetDbListWnd()->Pane();
    // A survey layer alone is not enough here; the wait goes on until a record is current too.
    ASSERT_TRUE(WaitFor([&] { return pane.GetSurveyLayer() != nullptr && pane.GetCurrentRecord() > 0; }));
    DBListBoxWidget* list = FieldListOf(dialog);
    ASSERT_NE(list, nullptr);
    // Bound once and read again after each click below, so it has to refer to the pane's own
    // groups for the new closed value to be seen.
    const std::vector<FieldGroup>& groups = pane.GetFieldGroups();
    // The first two groups that may close, closed by taps on their headers.
    std::vector<int> chosen;
    // Input groups are passed over, and so are groups without members, which have no rows to
    // collapse. The search ends at two.
    for (size_t g = 0; g < groups.size() && chosen.size() < 2; ++g)
      if (groups[g].kind != kFieldGroupInput && !groups[g].members.empty()) chosen.push_back(static_cast<int>(g));
    ASSERT_EQ(chosen.size(), 2u);
    for (int g : chosen) {
      // The header is looked up afresh for each group, because closing the first one shifts the
      // rows below it.
      const QPoint at = PointOfRow(list, HeaderRow(pane, g));
      ASSERT_GE(at.y(), 0);
      Click(list, at);
      EXPECT_EQ(groups[static_cast<size_t>(g)].closed, 1) << plat::ToUtf8(groups[static_cast<size_t>(g)].label);
      labels.push_back(groups[static_cast<size_t>(g)].label);
    }
    closed = ClosedFlags(groups);
    Shot("views-1-groups-closed");
    QAbstractButton* tools = ButtonNamed(&dialog, QStringLiteral("ツール"));
    ASSERT_NE(tools, nullptr);
    EXPECT_TRUE(ChooseFromMenu(tools, QStringLiteral("終了")));
  });
  // A failed ASSERT inside the lambda leaves only the lambda, not the test. Two labels here show
  // that both groups were reached and clicked before the test goes on to the saved file.
  ASSERT_EQ(labels.size(), 2u);

  // The saved project holds the closed groups.
  {
    // The block ends the life of this manager before the second run opens the same project.
    OrvMgr saved(1);
    int code = 0;
    ASSERT_TRUE(saved.OpenFile(plat::FromUtf8(project.string()), &code, nullptr)) << code;
    OrvLayer* survey = GetVelunorApp().GetSurveyLayer(&saved);
    ASSERT_NE(survey, nullptr);
    EXPECT_EQ(survey->GetParam(u"@FDCloseList", u""), closed);
  }

  // Started again, the pane shows them closed: their member rows are zero
  // high.
  RunProgram([&](CVelunorDlg& dialog) {
    DbListWnd& pane = dialog.GetDbListWnd()->Pane();
    ASSERT_TRUE(WaitFor([&] { return pane.GetSurveyLayer() != nullptr && pane.GetCurrentRecord() > 0; }));
    const std::vector<FieldGroup>& groups = pane.GetFieldGroups();
    EXPECT_EQ(ClosedFlags(groups), closed);
    for (size_t g = 0; g < groups.size(); ++g) {
      if (std::find(labels.begin(), labels.end(), groups[g].label) == labels.end()) continue;
      EXPECT_EQ(groups[g].closed, 1);
      // Only the row of the group's first member, code 1, is looked at; if the list holds it, its
      // height must be 0.
      for (int row = 0; row < pane.GetFieldList()->GetCount(); ++row)
        if (pane.GetFieldList()->GetRowCode(row) == FieldRowCode(static_cast<int>(g), 1))
          EXPECT_EQ(pane.GetFieldList()->GetRowHeight(row), 0);
    }
    Shot("views-2-groups-closed-after-restart");
  });
}

TEST_F(AcceptanceWalk, TheRecordListViewInThePaneAndInTheMap) {
  RunProgram([&](CVelunorDlg& dialog) {
    DbListWndWidget* window = dialog.GetDbListWnd();
    DbListWnd& pane = window->Pane();
    ASSERT_TRUE(WaitFor([&] { return pane.GetSurveyLayer() != nullptr && pane.GetCurrentRecord() > 0; }));
    QAbstractButton* edit = ButtonNamed(&dialog, QStringLiteral("編集"));
    ASSERT_NE(edit, nullptr);
    // Read before the first choice, so that the 1 expected afterwards proves a change of the
    // item's state.
    EXPECT_EQ(MenuStates(edit)[QStringLiteral("調査点の一覧表")], 0);
    EXPECT_TRUE(ChooseFromMenu(edit, QStringLiteral("調査点の一覧表")));
    ASSERT_EQ(pane.IsRecordListViewShown(), 1);
    EXPECT_EQ(MenuStates(edit)[QStringLiteral("調査点の一覧表")], 1) << "the item shows the view on";
    CDbViewWnd* view = window->RecordListView();
    ASSERT_TRUE(view->isVisible());
    // The view takes the place of these three children: they are hidden while it shows and must
    // all be visible again once it is switched off.
    for (int id : {kRecordListId, kFieldListId, kAttachmentStripId}) EXPECT_FALSE(window->Child(id)->isVisible()) << id;
    DbViewCug* grid = view->Grid();
    OrvDb* table = pane.GetSurveyLayer()->GetKindDb(kOrvKindPoint);
    EXPECT_EQ(grid->model()->rowCount(), table->GetCount(2));
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("ID"));
    // The state column reads each record's survey state, coloured by it:
    // surveyed, surveyed with items missing, and not surveyed apart.
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("ステータス"));
    const int endFlg = table->FindField(u"EndFlg");
    ASSERT_GE(endFlg, 0);
    // Gathers the distinct states met, so that the check after the loop can tell whether more than
    // one colour was really put to the test.
    std::set<int> states;
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
      int32_t shown = 0;
      // The record is asked of the grid for each row, so the table is read at the right record
      // even where row and record numbers differ.
      ASSERT_TRUE(grid->GetRowRecord(row, &shown));
      const int state = table->GetCellInt(endFlg, shown, 0);
      states.insert(state);
      const QModelIndex stateCell = grid->model()->index(row, 1);
      EXPECT_EQ(stateCell.data(Qt::DisplayRole).toString().trimmed(), QString::number(state)) << row;
      // State 1 expects the light yellow, state 2 the darker one, and every other value, 0
      // included, white.
      const QColor expected = state == 1 ? QColor(252, 252, 220) : state == 2 ? QColor(222, 222, 200) : Qt::white;
      EXPECT_EQ(stateCell.data(Qt::BackgroundRole).value<QColor>(), expected) << "row " << row << " state " << state;
    }
    EXPECT_GE(states.size(), 2u) << "the sample's records are all in one state";

    // A tap on the third row makes its record current.
    const QRect cell = grid->visualRect(grid->model()->index(2, 0));
    // Qt gives an invalid rectangle for a cell that does not exist or is hidden, and the click
    // would then land on nothing.
    ASSERT_TRUE(cell.isValid());
    // visualRect answers in the viewport's coordinates, so the click goes to the viewport and not
    // to the grid itself.
    Click(grid->viewport(), cell.center());
    int32_t record = 0;
    ASSERT_TRUE(grid->GetRowRecord(2, &record));
    EXPECT_EQ(pane.GetCurrentRecord(), record);
    EXPECT_EQ(grid->currentIndex().row(), 2);
    // The pane moves on: the grid's row follows.
    int32_t fifth = 0;
    // This is the opposite direction: the pane is moved and the grid has to follow. Row 4 differs
    // from row 2, which the tap made current, so a grid that stood still would be noticed.
    ASSERT_TRUE(grid->GetRowRecord(4, &fifth));
    pane.GoToRecord(fifth);
    EXPECT_EQ(grid->currentIndex().row(), 4);
    Shot("views-3-record-list-in-pane");

    // Back: the lists and the strip again.
    EXPECT_TRUE(ChooseFromMenu(edit, QStringLiteral("調査点の一覧表")));
    EXPECT_EQ(pane.IsRecordListViewShown(), 0);
    for (int id : {kRecordListId, kFieldListId, kAttachmentStripId}) EXPECT_TRUE(window->Child(id)->isVisible()) << id;
    EXPECT_FALSE(view->isVisible());

    // The map command DbView: the same grid in place of the map.
    MapCtrlWnd* map = dialog.GetMapCtrlWnd();
    QAbstractButton* quick = ButtonNamed(&dialog, QStringLiteral("ツール"));
    ASSERT_NE(quick, nullptr);
    EXPECT_TRUE(ChooseFromMenu(quick, QStringLiteral("調査点の一覧表")));
    // The cast comes after the menu choice, and a null result ends the scene before the grid is
    // touched.
    auto* mapView = dynamic_cast<CDbViewWnd*>(map->RecordListView());
    ASSERT_NE(mapView, nullptr);
    EXPECT_TRUE(mapView->isVisible());
    EXPECT_FALSE(map->IsMapViewShown());
    EXPECT_EQ(mapView->Grid()->model()->rowCount(), table->GetCount(2));
    EXPECT_EQ(mapView->Grid()->currentIndex().row(), 4) << "the map's grid shows the current record";
    // The tap is on column 1 this time, the state column, and on row 0 while row 4 is current, so
    // the pane's record has to change.
    const QRect first = mapView->Grid()->visualRect(mapView->Grid()->model()->index(0, 1));
    Click(mapView->Grid()->viewport(), first.center());
    int32_t top = 0;
    ASSERT_TRUE(mapView->Grid()->GetRowRecord(0, &top));
    EXPECT_EQ(pane.GetCurrentRecord(), top);
    Shot("views-4-record-list-in-map");
    EXPECT_TRUE(ChooseFromMenu(quick, QStringLiteral("調査点の一覧表")));
    EXPECT_TRUE(map->IsMapViewShown());
  });
}

TEST_F(AcceptanceWalk, RelationFieldsOpenWhatTheyName) {
  // The desktop's opener records what it is asked to open.
  const std::string log = scratch.Path("opened.log");
  fs::create_directories(scratch.Path("bin"));
  {
    // The block closes the stream before the script is used: its text is then fully written, and
    // Linux refuses to execute a file that is still open for writing.
    std::ofstream opener(scratch.Path("bin/xdg-open"));
    // Each call appends its arguments as one line. The paths looked for later end in a newline as
    // well, so they match only at the end of a logged line.
    opener << "#!/bin/sh\necho \"$*\" >> '" << log << "'\n";
  }
  fs::permissions(scratch.Path("bin/xdg-open"), fs::perms::owner_all);
  // No program is named for any file type: every document goes to the
  // opener.
  std::ofstream(scratch.Path("bin/xdg-mime")) << "#!/bin/sh\nexit 1\n";
  fs::permissions(scratch.Path("bin/xdg-mime"), fs::perms::owner_all);
  // Kept so that it can be put back after the run. The scratch bin directory goes in front of it,
  // so the two scripts are found first and all other programs as before. An unset PATH counts as
  // empty.
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (scratch.Path("bin") + ":" + path).c_str(), 1);
  fs::create_directories(site / "図面");
  std::ofstream(site / "図面" / "街区12.pdf") << "%PDF-1.4\n";
  std::ofstream(site / "DSC0001.JPG") << "jpeg";
  // Reads the whole log afresh on each call. Before the opener has run there is no file, and the
  // result is an empty string.
  auto opened = [&] {
    std::ifstream in(log);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  RunProgram([&](CVelunorDlg& dialog) {
    DbListWnd& pane = dialog.GetDbListWnd()->Pane();
    ASSERT_TRUE(WaitFor([&] { return pane.GetSurveyLayer() != nullptr && pane.GetCurrentRecord() > 0; }));
    OrvDb* table = pane.GetSurveyLayer()->GetKindDb(kOrvKindPoint);
    const int drawing = table->FindField(u"@図面");
    const int photo = table->FindField(u"@状況写真1");
    ASSERT_GE(drawing, 0);
    ASSERT_GE(photo, 0);
    // Both values go into the record kEditRowRecord, not into the number GetCurrentRecord gives,
    // and they are relative to the site directory. The opener is expected to receive the full
    // path.
    table->SetCellParsed(drawing, kEditRowRecord, u"図面/街区12.pdf", 0);
    table->SetCellParsed(photo, kEditRowRecord, u"DSC0001.JPG", 0);
    QAbstractButton* edit = ButtonNamed(&dialog, QStringLiteral("編集"));
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(ChooseFromMenu(edit, QStringLiteral("関連ファイルを開く")));
    const std::string expected = (site / "図面" / "街区12.pdf").string() + "\n";
    // The opener runs as a separate process, so its line may appear some time after the menu
    // choice has returned.
    EXPECT_TRUE(WaitFor([&] { return opened().find(expected) != std::string::npos; })) << opened();

    // The photo field's menu: "この写真を見る".
    DBListBoxWidget* list = FieldListOf(dialog);
    ASSERT_NE(list, nullptr);
    // The field leads to a group and a member, and these to a row code: a field at members[2] of
    // group 1 has the code FieldRowCode(1, 3), since 0 is the header. The row stays -1 if the
    // field is in no group.
    int row = -1;
    const std::vector<FieldGroup>& groups = pane.GetFieldGroups();
    for (size_t g = 0; g < groups.size(); ++g)
      for (size_t m = 0; m < groups[g].members.size(); ++m)
        if (groups[g].members[m] == photo)
          for (int r = 0; r < pane.GetFieldList()->GetCount(); ++r)
            if (pane.GetFieldList()->GetRowCode(r) == FieldRowCode(static_cast<int>(g), static_cast<int>(m + 1))) row = r;
    ASSERT_GE(row, 0);
    const QPoint at = PointOfRow(list, row);
    ASSERT_GE(at.y(), 0);
    const int editFlag = pane.GetEditFlag();
    bool shown = false;
    // Armed before the click on the row. The flag is set inside the hand, so it remains false if
    // no popup came up during that click.
    WhenPopupShown([&](QWidget* popup) {
      shown = true;
      Shot("views-5-photo-menu");
      // This popup is made of buttons, not of menu actions, so the item is found by ButtonNamed
      // instead of ChooseFromMenu.
      QAbstractButton* view = ButtonNamed(popup, QStringLiteral("この写真を見る"));
      ASSERT_NE(view, nullptr);
      Click(view);
    });
    Click(list, at);
    EXPECT_TRUE(shown) << "no photo menu";
    const std::string photoPath = (site / "DSC0001.JPG").string() + "\n";
    EXPECT_TRUE(WaitFor([&] { return opened().find(photoPath) != std::string::npos; })) << opened();
    EXPECT_EQ(pane.GetEditFlag(), editFlag) << "opening a photo changed the record";
  });
  ::setenv("PATH", path.c_str(), 1);
}

TEST_F(AcceptanceWalk, TheAttributeDatabaseLoadsASheetAndEditsACell) {
  const std::string book = (site / "点検台帳.xlsx").string();
  // The loop gives five records; for i = 2 the row is 2, 地点2, 5.5, 139.692, 35.682. The second
  // sheet is there so that the load dialog has a choice to offer. A nonzero exit of Python ends
  // the test here.
  ASSERT_EQ(std::system(("/usr/bin/python3 -c \"import sys, openpyxl\n"
                         "wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'Sheet1'\n"
                         "ws.append(['番号', '名称', '幅員', '@経度', '@緯度'])\n"
                         "for i in range(1, 6): ws.append([i, '地点' + str(i), 3.5 + i, 139.69 + i / 1000, 35.68 + i / 1000])\n"
                         "other = wb.create_sheet('控え_旧'); other.append(['x'])\n"
                         "wb.save(sys.argv[1])\" '" + book + "'").c_str()),
            0);
  // Six lines: the heading and the five records. Grid row r therefore corresponds to line r + 1.
  const std::vector<std::string> expected = OgrCsvLines(book, "Sheet1", scratch.Path("sheet1.csv"));
  ASSERT_EQ(expected.size(), 6u);
  RunProgram([&](CVelunorDlg& dialog) {
    DbListWnd& pane = dialog.GetDbListWnd()->Pane();
    ASSERT_TRUE(WaitFor([&] { return pane.GetSurveyLayer() != nullptr; }));
    QAbstractButton* edit = ButtonNamed(&dialog, QStringLiteral("編集"));
    ASSERT_NE(edit, nullptr);
    // Set only at the end of the dialog's scene. A failed ASSERT in there returns from the lambda
    // alone, and this flag then tells that the scene was cut short.
    bool loaded = false;
    WhenModalShows<CAttrDbDlg>([&](CAttrDbDlg& database) {
      EXPECT_EQ(database.Table(), nullptr) << "the dialog opens empty";
      ASSERT_TRUE(LoadSheet(database, book, QStringLiteral("Sheet1"), "views-6-load-dialog", [](QListWidget& sheets) {
        ASSERT_EQ(sheets.count(), 2);
        EXPECT_EQ(sheets.item(1)->text(), QStringLiteral("控え_旧"));
      }));
      OrvDb* table = database.Table();
      ASSERT_NE(table, nullptr);
      EXPECT_EQ(table->GetTitle(), u"点検台帳_Sheet1");
      DbCug* grid = database.Grid();
      ASSERT_EQ(grid->model()->rowCount(), 5);
      ASSERT_EQ(grid->model()->columnCount(), 5);
      // The values GDAL's XLSX driver reads from the same sheet.
      for (int r = 0; r < 5; ++r) {
        // The cells are joined by bare commas without quoting, which matches the CSV because no
        // value in the sheet contains a comma.
        std::string line;
        for (int c = 0; c < 5; ++c) line += (c ? "," : "") + CellShown(grid, r, c).toStdString();
        EXPECT_EQ(line, expected[static_cast<size_t>(r + 1)]) << r;
      }
      // A double click on a name edits it in place.
      const QPoint at = grid->visualRect(grid->model()->index(1, 1)).center();
      QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(at), QPointF(grid->viewport()->mapToGlobal(at)),
                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(grid->viewport(), &twice);
      // The editor is found through the focus, so it must have been opened and focused by the time
      // sendEvent returns.
      auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
      ASSERT_NE(editor, nullptr);
      // Selecting the old text makes the typed name replace 地点2 instead of being added to it. Both
      // characters arrive in a single key press.
      editor->selectAll();
      QKeyEvent name(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("北口"));
      QApplication::sendEvent(editor, &name);
      ShotOfDialog(database, "views-7-attrdb-cell-editing");
      Key(editor, Qt::Key_Return);
      // Grid rows count from 0 and table records from 1, while columns and fields share their
      // numbers: cell (1, 1) of the grid is field 1 of record 2.
      EXPECT_EQ(table->CellText(1, 2), u"北口");
      EXPECT_TRUE(database.isVisible()) << "Enter ended the edit, not the dialog";
      // Ctrl+Z takes the edit back, Ctrl+Y makes it again.
      KeyAtWindow(database, Qt::Key_Z, Qt::ControlModifier);
      EXPECT_EQ(table->CellText(1, 2), u"地点2");
      EXPECT_EQ(CellShown(grid, 1, 1), QStringLiteral("地点2"));
      KeyAtWindow(database, Qt::Key_Y, Qt::ControlModifier);
      EXPECT_EQ(table->CellText(1, 2), u"北口");
      // Double clicks on the heading of 幅員 sort the records by it:
      // ascending, descending, ascending. The widths GDAL read, in order.
      std::vector<double> widths;
      for (int r = 1; r <= 5; ++r) {
        const std::string& line = expected[static_cast<size_t>(r)];
        // Finds the start of the third value, just behind the second comma. In a line beginning
        // 2,地点2,5.5, the commas are at bytes 1 and 9, so from is 10 and the text up to the next
        // comma is 5.5.
        const size_t from = line.find(',', line.find(',') + 1) + 1;
        widths.push_back(std::stod(line.substr(from, line.find(',', from) - from)));
      }
      std::sort(widths.begin(), widths.end());
      auto shownWidths = [&] {
        std::vector<double> shown;
        for (int r = 0; r < 5; ++r) shown.push_back(CellShown(grid, r, 2).toDouble());
        return shown;
      };
      DoubleClickHeading(grid, 2);
      EXPECT_EQ(shownWidths(), widths);
      DoubleClickHeading(grid, 2);
      EXPECT_EQ(shownWidths(), std::vector<double>(widths.rbegin(), widths.rend()));
      // Descending, the widths run 8.5, 7.5, 6.5, 5.5, 4.5, and the edited record has 5.5. The
      // table itself is read here, so the sort has to move its records and not just the rows
      // shown.
      EXPECT_EQ(table->CellText(1, 4), u"北口") << "the edited record is fourth by its width";
      ScrollToCell(grid, 0, 0);
      ShotOfDialog(database, "views-8-attrdb-sorted-descending");
      DoubleClickHeading(grid, 2);
      EXPECT_EQ(shownWidths(), widths);
      // The name column dragged down to 3 pixels is fitted to its texts again.
      const int fitted = grid->columnWidth(1);
      // The width before the drag is the measure: the column has to come back to it, and the
      // field's FieldSize has to hold the same number.
      DragColumnEdge(grid, 1, 3);
      EXPECT_TRUE(WaitFor([&] { return grid->columnWidth(1) == fitted; })) << grid->columnWidth(1) << " " << fitted;
      EXPECT_EQ(table->GetField(1)->FieldSize, fitted);
      // The records go onto the map as new survey points.
      QAbstractButton* expand = ButtonNamed(&database, QStringLiteral("地図上へ展開"));
      ASSERT_NE(expand, nullptr);
      EXPECT_TRUE(expand->isEnabled());
      // The count is taken just before the click, so the five records are told apart from the
      // points the project already had.
      const int before = pane.GetSurveyLayer()->GetCount(kOrvKindPoint, 0);
      Click(expand);
      EXPECT_EQ(pane.GetSurveyLayer()->GetCount(kOrvKindPoint, 0), before + 5);
      loaded = true;
      CloseWithoutSaving(database);
    });
    // The choice returns only after the modal dialog has closed, so the flag can be checked
    // straight after it.
    EXPECT_TRUE(ChooseFromMenu(edit, QStringLiteral("属性データベース...")));
    EXPECT_TRUE(loaded);
    QAbstractButton* tools = ButtonNamed(&dialog, QStringLiteral("ツール"));
    ASSERT_NE(tools, nullptr);
    // The program is ended through its own menu before the project file is opened again below.
    EXPECT_TRUE(ChooseFromMenu(tools, QStringLiteral("終了")));
  });
  // The saved survey layer holds the new points where cs2cs puts their
  // longitudes and latitudes in plane zone IX.
  OrvMgr saved(1);
  int code = 0;
  ASSERT_TRUE(saved.OpenFile(plat::FromUtf8(project.string()), &code, nullptr)) << code;
  OrvLayer* survey = GetVelunorApp().GetSurveyLayer(&saved);
  ASSERT_NE(survey, nullptr);
  OrvDb* points = survey->GetKindDb(kOrvKindPoint);
  const int name = points->FindField(u"#名称");
  // Collected only for the failure message, to show which fields the layer has if #名称 is missing.
  std::string fieldNames;
  for (int f = 0; f < points->GetFieldCount(); ++f) fieldNames += " " + plat::ToUtf8(points->GetFieldName(f));
  ASSERT_GE(name, 1) << "the sheet's names went to a new field #名称; points " << survey->GetCount(kOrvKindPoint, 1)
                     << ", fields" << fieldNames;
  int found = 0;
  for (int record = 1; record <= survey->GetCount(kOrvKindPoint, 1); ++record) {
    const std::u16string text = points->CellText(name, record);
    // Points that did not come from the sheet are skipped; those that did are known by the prefix
    // 地点 or by the edited name.
    if (text.rfind(u"地点", 0) != 0 && text != u"北口") continue;
    // Recovers the sheet's loop number from the name: 地点4 without its first two characters gives
    // 4. 北口 has no digit, but it replaced 地点2, so it stands for 2.
    const int i = text == u"北口" ? 2 : std::stoi(plat::ToUtf8(text.substr(2)));
    // EPSG:6668 takes latitude before longitude, so for i = 2 the line is 35.682000 139.692000.
    // EPSG:6677 likewise answers north before east.
    const std::string input = scratch.Write("cs2cs-" + std::to_string(i) + ".txt",
                                            std::to_string(35.68 + i / 1000.0) + " " + std::to_string(139.69 + i / 1000.0) + "\n");
    const std::string out = Output("cs2cs -f %.6f EPSG:6668 EPSG:6677 < '" + input + "'");
    double north = 0, east = 0;
    ASSERT_EQ(std::sscanf(out.c_str(), "%lf %lf", &north, &east), 2) << out;
    const OrvPointRecord* at = survey->GetPoint(record, 1);
    ASSERT_NE(at, nullptr);
    // The point stores east in P[0] and north in P[1], the reverse of the order cs2cs prints. The
    // tolerance is one millimetre.
    EXPECT_NEAR(at->P[0], east, 0.001) << i;
    EXPECT_NEAR(at->P[1], north, 0.001) << i;
    ++found;
  }
  // Without this count the loop would also pass if no point from the sheet had been saved.
  EXPECT_EQ(found, 5);
}

}  // namespace acceptance_walk
