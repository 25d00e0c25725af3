// The record pane's other views, under a real X server: the groups a
// surveyor closed in the field list stay closed after the program has saved,
// quit and started again, and the saved project holds them.
//
// Run by ctest through xvfb-run; the screenshots go to VELUNOR_E2E_SHOTS.
#include "acceptance_walk.h"

#include <QWheelEvent>

#include "app/velunor_app.h"
#include "survey/db_list_box.h"
#include "survey/field_check_script.h"
#include "survey/field_groups.h"
#include "survey/gui/db_list_box_widget.h"
#include "survey/gui/db_view_wnd.h"
#include "survey/db_list_controls.h"

namespace acceptance_walk {
namespace {

DBListBoxWidget* FieldListOf(CVelunorDlg& dialog) {
  DbListWnd& pane = dialog.GetDbListWnd()->Pane();
  for (DBListBoxWidget* widget : xvfb_program::ChildrenOfType<DBListBoxWidget>(dialog.GetDbListWnd()))
    if (widget->Model() == pane.GetFieldList() && widget->isVisible()) return widget;
  return nullptr;
}

// Scrolls the row into view with the wheel and answers a point inside it.
QPoint PointOfRow(DBListBoxWidget* list, int row) {
  for (int turn = 0; turn < 40; ++turn) {
    int first = -1;
    for (int y = 1; y < list->height() - 1; y += 2) {
      const int at = list->RowAt(y);
      if (at == row) return QPoint(list->width() / 2, y + 4);
      if (at >= 0 && first < 0) first = at;
    }
    const int delta = row < first ? 120 : -120;
    QWheelEvent wheel(QPointF(20, 20), list->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list, &wheel);
    QCoreApplication::processEvents();
  }
  return QPoint(-1, -1);
}

// Runs the hand once the next popup or modal dialog over the main window
// shows.
void WhenPopupShown(std::function<void(QWidget*)> hand) {
  auto* poll = new QTimer;
  poll->setInterval(50);
  QObject::connect(poll, &QTimer::timeout, [poll, hand = std::move(hand)] {
    QWidget* shown = QApplication::activePopupWidget();
    if (!shown) shown = QApplication::activeModalWidget();
    if (!shown || !shown->isVisible() || dynamic_cast<CVelunorDlg*>(shown)) return;
    poll->stop();
    poll->deleteLater();
    QCoreApplication::processEvents();
    hand(shown);
  });
  poll->start();
}

int HeaderRow(DbListWnd& pane, int group) {
  for (int row = 0; row < pane.GetFieldList()->GetCount(); ++row)
    if (pane.GetFieldList()->GetRowCode(row) == FieldRowCode(group, 0)) return row;
  return -1;
}

std::u16string ClosedFlags(const std::vector<FieldGroup>& groups) {
  std::u16string flags;
  for (const FieldGroup& group : groups) flags += group.closed ? u'1' : u'0';
  return flags;
}

}  // namespace

TEST_F(AcceptanceWalk, ClosedFieldGroupsStayClosedAfterARestart) {
  // Every choice and reference group may close.
  QySetProfileFile(scratch.Wide("settings/velunor.ini").c_str());
  QyWriteProfileInt(u"DbListWnd", u"CloseGroup", 1);
  QyResetProfileStore();
  std::u16string closed;
  std::vector<std::u16string> labels;
  RunProgram([&](CVelunorDlg& dialog) {
    DbListWnd& pane = dialog.GetDbListWnd()->Pane();
    ASSERT_TRUE(WaitFor([&] { return pane.GetSurveyLayer() != nullptr && pane.GetCurrentRecord() > 0; }));
    DBListBoxWidget* list = FieldListOf(dialog);
    ASSERT_NE(list, nullptr);
    const std::vector<FieldGroup>& groups = pane.GetFieldGroups();
    // The first two groups that may close, closed by taps on their headers.
    std::vector<int> chosen;
    for (size_t g = 0; g < groups.size() && chosen.size() < 2; ++g)
      if (groups[g].kind != kFieldGroupInput && !groups[g].members.empty()) chosen.push_back(static_cast<int>(g));
    ASSERT_EQ(chosen.size(), 2u);
    for (int g : chosen) {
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
  ASSERT_EQ(labels.size(), 2u);

  // The saved project holds the closed groups.
  {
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
    EXPECT_EQ(MenuStates(edit)[QStringLiteral("調査点の一覧表")], 0);
    EXPECT_TRUE(ChooseFromMenu(edit, QStringLiteral("調査点の一覧表")));
    ASSERT_EQ(pane.IsRecordListViewShown(), 1);
    EXPECT_EQ(MenuStates(edit)[QStringLiteral("調査点の一覧表")], 1) << "the item shows the view on";
    CDbViewWnd* view = window->RecordListView();
    ASSERT_TRUE(view->isVisible());
    for (int id : {kRecordListId, kFieldListId, kAttachmentStripId}) EXPECT_FALSE(window->Child(id)->isVisible()) << id;
    DbViewCug* grid = view->Grid();
    OrvDb* table = pane.GetSurveyLayer()->GetKindDb(kOrvKindPoint);
    EXPECT_EQ(grid->model()->rowCount(), table->GetCount(2));
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("ID"));

    // A tap on the third row makes its record current.
    const QRect cell = grid->visualRect(grid->model()->index(2, 0));
    ASSERT_TRUE(cell.isValid());
    Click(grid->viewport(), cell.center());
    int32_t record = 0;
    ASSERT_TRUE(grid->GetRowRecord(2, &record));
    EXPECT_EQ(pane.GetCurrentRecord(), record);
    EXPECT_EQ(grid->currentIndex().row(), 2);
    // The pane moves on: the grid's row follows.
    int32_t fifth = 0;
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
    auto* mapView = dynamic_cast<CDbViewWnd*>(map->RecordListView());
    ASSERT_NE(mapView, nullptr);
    EXPECT_TRUE(mapView->isVisible());
    EXPECT_FALSE(map->IsMapViewShown());
    EXPECT_EQ(mapView->Grid()->model()->rowCount(), table->GetCount(2));
    EXPECT_EQ(mapView->Grid()->currentIndex().row(), 4) << "the map's grid shows the current record";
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
    std::ofstream opener(scratch.Path("bin/xdg-open"));
    opener << "#!/bin/sh\necho \"$*\" >> '" << log << "'\n";
  }
  fs::permissions(scratch.Path("bin/xdg-open"), fs::perms::owner_all);
  // No program is named for any file type: every document goes to the
  // opener.
  std::ofstream(scratch.Path("bin/xdg-mime")) << "#!/bin/sh\nexit 1\n";
  fs::permissions(scratch.Path("bin/xdg-mime"), fs::perms::owner_all);
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (scratch.Path("bin") + ":" + path).c_str(), 1);
  fs::create_directories(site / "図面");
  std::ofstream(site / "図面" / "街区12.pdf") << "%PDF-1.4\n";
  std::ofstream(site / "DSC0001.JPG") << "jpeg";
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
    table->SetCellParsed(drawing, kEditRowRecord, u"図面/街区12.pdf", 0);
    table->SetCellParsed(photo, kEditRowRecord, u"DSC0001.JPG", 0);
    QAbstractButton* edit = ButtonNamed(&dialog, QStringLiteral("編集"));
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(ChooseFromMenu(edit, QStringLiteral("関連ファイルを開く")));
    const std::string expected = (site / "図面" / "街区12.pdf").string() + "\n";
    EXPECT_TRUE(WaitFor([&] { return opened().find(expected) != std::string::npos; })) << opened();

    // The photo field's menu: "この写真を見る".
    DBListBoxWidget* list = FieldListOf(dialog);
    ASSERT_NE(list, nullptr);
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
    WhenPopupShown([&](QWidget* popup) {
      shown = true;
      Shot("views-5-photo-menu");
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

}  // namespace acceptance_walk
