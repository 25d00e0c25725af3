/*
 * Checks the confirmation panel of the map tools, which exists at most once and is reached through
 * TrackFixDlg(). ShowTrackFixDlg creates, keeps, replaces or removes it depending on its show flag
 * and kind. A button press goes to the current tool on the track stack, so the fixture pushes a
 * tool that records each report before a test shows the panel.
 */
#include "mapview/gui/track_fix_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

#include "mapview/orv_track.h"

namespace {

// A current map tool that records what the panel reports.
class PanelTool : public OrvTrack {
 public:
  PanelTool() : OrvTrack(kOrvTrackKindGeneral) {}
  void OnFixPanel(int button) override { reports.push_back(button); }
  std::vector<int> reports;
};

// Each test starts with one recording tool on an otherwise empty stack, and the destructor leaves
// neither panel nor tools to the next test.
class TrackFixDlgTest : public ::testing::Test {
 protected:
  TrackFixDlgTest() {
    QyTrackResetChain();
    QyTrackPush(tool);
  }
  ~TrackFixDlgTest() override {
    // Runs while parent still exists, since members are destroyed only after this body.
    ShowTrackFixDlg(0, 0, nullptr, u"");
    QApplication::processEvents();
    QyTrackKillAll();
    QyTrackDeleteFinished();
    QyTrackResetChain();
  }
  // Needs a shown panel, because it searches the children of TrackFixDlg().
  QPushButton* Button(const char* name) { return TrackFixDlg()->findChild<QPushButton*>(name); }

  QWidget parent;
  PanelTool* tool = new PanelTool;
};

TEST_F(TrackFixDlgTest, KindTwoHasOneLargeConfirmButtonThatReportsConfirm) {
  ShowTrackFixDlg(1, 2, &parent, u"ポイント移動");
  ASSERT_NE(TrackFixDlg(), nullptr);
  QPushButton* confirm = Button("FixConfirm");
  QPushButton* single = Button("FixCancel");
  ASSERT_NE(single, nullptr);
  EXPECT_FALSE(confirm->isEnabled());
  EXPECT_EQ(single->text().toStdU16String(), u"確\r\n定");
  // Top 0 and the panel's full height together mean that this button covers the whole column.
  EXPECT_EQ(single->geometry().top(), 0);
  EXPECT_EQ(single->height(), TrackFixDlg()->height());
  single->click();
  EXPECT_EQ(tool->reports, std::vector<int>{kFixPanelConfirm});
}

TEST_F(TrackFixDlgTest, ButtonsReportByKind) {
  struct Case {
    int kind;
    const char16_t* text;
    int report;
  } cases[] = {{1, u"取\r\n消", kFixPanelCancel}, {3, u"", kFixPanelCancel}, {2, u"確\r\n定", kFixPanelConfirm}};
  for (const Case& c : cases) {
    ShowTrackFixDlg(1, c.kind, &parent, u"caption");
    // Looked up again on each pass: neighbouring rows differ in kind, and a change of kind
    // replaces the panel with its buttons.
    QPushButton* single = Button("FixCancel");
    EXPECT_EQ(single->text().toStdU16String(), c.text) << c.kind;
    tool->reports.clear();
    single->click();
    EXPECT_EQ(tool->reports, std::vector<int>{c.report}) << c.kind;
  }
  // Kind 0 keeps both buttons: confirm reports 1, cancel 2.
  ShowTrackFixDlg(1, 0, &parent, u"caption");
  tool->reports.clear();
  Button("FixConfirm")->click();
  Button("FixCancel")->click();
  EXPECT_EQ(tool->reports, (std::vector<int>{kFixPanelConfirm, kFixPanelCancel}));
}

TEST_F(TrackFixDlgTest, SameKindTwiceKeepsTheFirstCaptionAnotherKindReplacesIt) {
  ShowTrackFixDlg(1, 1, &parent, u"新規ポイント");
  CZQShapeFixDlg* first = TrackFixDlg();
  ShowTrackFixDlg(1, 1, &parent, u"ポイント選択");
  EXPECT_EQ(TrackFixDlg(), first);
  // The second call had the same kind, so its caption was ignored.
  EXPECT_EQ(first->windowTitle().toStdU16String(), u"新規ポイント");
  ShowTrackFixDlg(1, 2, &parent, u"ポイント移動");
  ASSERT_NE(TrackFixDlg(), nullptr);
  EXPECT_EQ(TrackFixDlg()->Kind(), 2);
  EXPECT_EQ(TrackFixDlg()->windowTitle().toStdU16String(), u"ポイント移動");
  ShowTrackFixDlg(0, 0, &parent, u"");
  EXPECT_EQ(TrackFixDlg(), nullptr);
}

TEST_F(TrackFixDlgTest, EscapeDoesNotCloseThePanelAndNoToolMeansNoReport) {
  ShowTrackFixDlg(1, 0, &parent, u"caption");
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(TrackFixDlg(), &escape);
  // Delivers queued events too, so a close that Escape had only posted would show up here.
  QApplication::processEvents();
  ASSERT_NE(TrackFixDlg(), nullptr);
  EXPECT_TRUE(TrackFixDlg()->isVisible());
  // Empties the stack but must leave the tool object alive, as its reports are read below;
  // QyTrackDeleteFinished in the destructor comes later.
  QyTrackKillAll();
  TrackFixDlg()->Press(CZQShapeFixDlg::kConfirmId);
  EXPECT_TRUE(tool->reports.empty());
}

}  // namespace
