// The main dialog headless: panes and status bar in landscape and portrait,
// the pane share kept across starts, keys that must not close it, the exit
// question and a missing Command.prm.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QMenu>
#include <QPointer>
#include <QPropertyAnimation>
#include <QToolButton>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>

#include "app/app_message_box.h"
#include "app/command_string.h"
#include "survey/db_list_wnd.h"
#include "app/cancel_button.h"
#include "app/gui/app_panes.h"
#include "app/gui/one_button_dlg.h"
#include <QProgressBar>
#include <QPushButton>
#include "app/gui/command_pad_dlg.h"
#include <QComboBox>
#include "app/gui/velunor_dlg.h"
#include "app/gui/app_excel_report.h"
#include "foundation/qy_progress.h"
#include "survey/gui/db_load_excel_dlg.h"
#include "app/gui/qt_message_box.h"
#include <QLabel>
#include <QStyle>
#include "app/gui/zq_status_bar.h"
#include "app/status_panes.h"
#include "app/split_node.h"
#include "foundation/qy_path.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_trace.h"
#include "layers/orv_layer.h"
#include "mapview/map_command_codes.h"
#include "project/orv_mgr.h"
#include "ui/gui/qy_file_dialogs.h"
#include "../support/run_command.h"
#include "../support/test_scratch.h"
#include "survey_project_fixture.h"

namespace {

// Delivers one left-button event straight to the widget. sendEvent returns after the handler has
// run, so the stack event is enough and the caller can check results at once. On a release the set
// of held buttons is empty, as Qt reports it, while the button that caused the event is still the
// left one.
void Mouse(QWidget* widget, QEvent::Type type, QPoint at) {
  QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

// Press and release go to the given widget whatever holds the focus, and both are delivered before
// this returns. The widget has to survive the press, because the release is sent to the same
// pointer.
void Key(QWidget* widget, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(widget, &release);
}

// The profile store, home folder, message box presenter and splitter width these tests use are
// process-wide, so SetUp points them at this test's scratch folder and TearDown puts them back. A
// test that changes a setting has to write it before it calls Open, since the dialog reads its
// start project while it is being built.
class MainDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    QyResetProfileStore();
    QySetProfileFile(scratch.Wide("velunor.ini").c_str());
    QySetHomeFolder(scratch.Wide("velunor").c_str());
    QyWriteProfileInt(u"VelunorDlg", u"XPos", 0);  // not the first start: no maximising
    QyWriteProfileInt(u"VelunorDlg", u"Zoom", 0);
    // The literal is split after the byte order mark because a hex escape takes in every hex digit
    // that follows: written in one piece, \xBF101 would be read as a single escape that is too
    // large for a char.
    scratch.Write("Command.prm", "\xEF\xBB\xBF" "101,Zoom,ZoomFit\n301,Next,NextItem\n");
    // Every dialog here opens a usable start project.
    ASSERT_EQ(survey_fixture::SaveSurveyProject(scratch.Wide("start.orv"), u"Start"), 1);
    QyWriteProfileString(u"App", u"Project", scratch.Wide("start.orv").c_str());
    // Boxes are answered here without a window. The answer member is read when a box comes up, so
    // a test can change it between two questions, and messages keeps the texts in the order they
    // were shown.
    previous_ = SetMessageBoxPresenter([this](const MessageBoxRequest& r) {
      messages.push_back(r.text);
      return answer;
    });
  }
  void TearDown() override {
    // The presenter captures this fixture, so it has to be replaced before the fixture is
    // destroyed; a later box would otherwise write into a dead object.
    SetMessageBoxPresenter(previous_);
    SetSplitterWidth(5);
    QySetHomeFolder(nullptr);
    QyResetProfileStore();
  }
  // Builds a dialog of that client size and lets its posted steps run.
  std::unique_ptr<CVelunorDlg> Open(int width, int height) {
    auto dialog = std::make_unique<CVelunorDlg>();
    EXPECT_TRUE(dialog->OnInitDialog());
    dialog->setGeometry(0, 0, width, height);
    dialog->show();
    QApplication::processEvents();
    // The second pass gives a turn to work that was queued during the first. ArrangePanes comes
    // after both, so the geometry a test reads belongs to the final client size.
    QApplication::processEvents();
    dialog->ArrangePanes();
    return dialog;
  }

  TestScratch scratch;
  std::vector<std::u16string> messages;
  // No is the default, so an exit question declines to close unless the test sets Yes first.
  int answer = mb::kIdNo;
  MessageBoxPresenter previous_;
};

TEST_F(MainDialog, LandscapeAndPortraitLayout) {
  struct Case {
    int width, height;
    bool recordLeft;
  };
  // Both cases start from the default share of 0.4, as nothing is stored yet. At 1200 wide the
  // record pane is 480 pixels wide on the left; at 800 x 1200 it takes the full width and 0.4 of
  // the height left above the status bar.
  for (const Case c : {Case{1200, 800, true}, Case{800, 1200, false}}) {
    auto dialog = Open(c.width, c.height);
    ASSERT_EQ(dialog->size(), QSize(c.width, c.height));
    const QRect records = dialog->GetDbListWnd()->geometry();
    const QRect map = dialog->GetMapCtrlWnd()->geometry();
    const QRect status = dialog->GetStatusBar()->geometry();
    EXPECT_EQ(status.bottom(), c.height - 1);
    EXPECT_EQ(status.width(), c.width);
    const int split = c.height - status.height();
    // The bar runs along the whole edge between the panes, so its shorter side is its thickness in
    // either orientation.
    const int bar = dialog->Root()->Bar().Width() < dialog->Root()->Bar().Height() ? dialog->Root()->Bar().Width()
                                                                                   : dialog->Root()->Bar().Height();
    // 5 / 25.4 * 96 is 18.9, which the cast cuts to 18. The 96 is fixed here, so the test needs a
    // screen that reports 96 DPI.
    EXPECT_EQ(bar, static_cast<int>(5.0 / 25.4 * 96));  // 5 mm at the screen's DPI
    if (c.recordLeft) {
      EXPECT_EQ(records.width(), static_cast<int>(c.width * 0.4));
      EXPECT_EQ(records.height(), split);
      // QRect::right() is the last column inside the rectangle, hence the + 1: a record pane over
      // columns 0 to 479 and an 18 pixel bar put the map's left edge at 498.
      EXPECT_EQ(map.left(), records.right() + 1 + bar);
      EXPECT_EQ(map.right(), c.width - 1);
    } else {
      EXPECT_EQ(records.height(), static_cast<int>(split * 0.4));
      EXPECT_EQ(records.width(), c.width);
      EXPECT_EQ(map.top(), records.bottom() + 1 + bar);
      EXPECT_EQ(map.bottom(), split - 1);
    }
    // Five panes; pane 0 stretches.
    const auto widths = dialog->GetStatusBar()->PaneWidths();
    EXPECT_EQ(widths[0] + widths[1] + widths[2] + widths[3] + widths[4], c.width);
    EXPECT_GT(widths[0], widths[1]);
  }
}

TEST_F(MainDialog, PaneAreaKeepsItsMarginsFromTheClientEdges) {
  // Before the pane tree exists nothing is stored.
  CVelunorDlg bare;
  bare.resize(800, 600);
  // OnInitDialog has not run on this dialog, so there is no pane tree. Had the area been stored,
  // the right margin would be 800 - 10 - 300 = 490 instead of 0.
  bare.SetPaneArea(10, 20, 300, 200);
  EXPECT_EQ(bare.Root(), nullptr);
  EXPECT_EQ(bare.Layout().MarginRight(), 0);

  auto dialog = Open(800, 600);
  ASSERT_EQ(dialog->size(), QSize(800, 600));
  // The area is given as left, top, width and height but kept as distances from the client edges:
  // right 800 - 10 - 300 = 490, bottom 600 - 20 - 200 = 380.
  dialog->SetPaneArea(10, 20, 300, 200);
  EXPECT_EQ(dialog->Layout().MarginLeft(), 10);
  EXPECT_EQ(dialog->Layout().MarginTop(), 20);
  EXPECT_EQ(dialog->Layout().MarginRight(), 490);
  EXPECT_EQ(dialog->Layout().MarginBottom(), 380);
  SplitNode* root = dialog->Root();
  EXPECT_EQ(root->X(), 10);
  EXPECT_EQ(root->Y(), 20);
  EXPECT_EQ(root->Width(), 300);
  EXPECT_EQ(root->Height(), 200);
  const QRect records = dialog->GetDbListWnd()->geometry();
  EXPECT_EQ(records.left(), 10);
  EXPECT_EQ(records.top(), 20);
  // The main window's own layout puts the panes above the status bar.
  dialog->ArrangePanes();
  EXPECT_EQ(dialog->Layout().MarginLeft(), 0);
  EXPECT_EQ(dialog->Layout().MarginBottom(), dialog->GetStatusBar()->height());
  EXPECT_EQ(dialog->Root()->Width(), 800);
}

// Each block builds and destroys its own dialog, so what the second one knows of the first can
// come from the profile store alone.
TEST_F(MainDialog, DraggedShareSurvivesARestartAndHideRestoreSteps) {
  {
    auto dialog = Open(1200, 800);
    // One pixel inside the bar's left edge, so that the press takes hold of the bar and not of the
    // record pane beside it.
    const int barX = dialog->Root()->Bar().left + 1;
    Mouse(dialog.get(), QEvent::MouseButtonPress, QPoint(barX, 300));
    Mouse(dialog.get(), QEvent::MouseMove, QPoint(350, 300));
    // The release point differs from the last move on purpose: the stored share has to follow the
    // release, 400 / 1200, and not the move at 350.
    Mouse(dialog.get(), QEvent::MouseButtonRelease, QPoint(400, 300));
    QApplication::processEvents();
    EXPECT_NEAR(QyGetProfileDouble(u"VelunorDlg", u"PanePerV", 0.4), 400.0 / 1200.0, 1e-9);
    // Hiding stores a share of 0, which replaces the dragged third. That zero is what the next
    // dialog starts from.
    dialog->CalcDbPaneSize(-999);
    EXPECT_EQ(dialog->GetDbListWnd()->width(), 0);
    EXPECT_DOUBLE_EQ(QyGetProfileDouble(u"VelunorDlg", u"PanePerV", 0.4), 0.0);
  }
  {
    auto dialog = Open(1200, 800);
    EXPECT_EQ(dialog->GetDbListWnd()->width(), 0);  // still hidden after the restart
    dialog->CalcDbPaneSize(999);
    // The pane was hidden from this dialog's start, so there is no earlier share to go back to and
    // DbPanePer decides: 30 % of 1200 is 360. Going back to the dragged share would give 400.
    EXPECT_EQ(dialog->GetDbListWnd()->width(), 360);  // DbPanePer 30 %
  }
}

TEST_F(MainDialog, EscapeAndEnterDoNotCloseAndTheExitQuestionDecides) {
  auto dialog = Open(1000, 700);
  Key(dialog.get(), Qt::Key_Escape);
  Key(dialog.get(), Qt::Key_Return);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(messages.empty());
  answer = mb::kIdNo;
  // close() has to pass through the same question as OnCancel: with No the dialog stays visible,
  // and exactly one box has been shown, in the form used when no record is being edited.
  dialog->close();
  EXPECT_TRUE(dialog->isVisible());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], u"終了します、よろしいですか？");
  answer = mb::kIdYes;
  dialog->OnCancel();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), 0);
}

TEST_F(MainDialog, ButtonsRunThroughBothExecutors) {
  auto dialog = Open(1000, 700);
  EXPECT_EQ(GetVelunorDlg(), dialog.get());
  // The order of the commands matters to the result: with NextItem last the map window answers
  // kNoSuchCommand, while the same two commands with ZoomFit last give kDone below. An empty
  // string also counts as no such command.
  EXPECT_EQ(dialog->GetMapCtrlWnd()->RunCommandString(u"ZoomFit;NextItem", 101), command_result::kNoSuchCommand);
  EXPECT_EQ(dialog->GetMapCtrlWnd()->RunCommandString(u"", 101), command_result::kNoSuchCommand);
  // With the start project open the view commands run.
  EXPECT_EQ(dialog->GetMapCtrlWnd()->RunCommandString(u"NextItem;ZoomFit", 101), command_result::kDone);
  dialog.reset();
  EXPECT_EQ(GetVelunorDlg(), nullptr);
}

TEST_F(MainDialog, OpensTheStartProjectOfTheSettings) {
  ASSERT_EQ(survey_fixture::SaveSurveyProject(scratch.Wide("field.orv")), 1);
  QyWriteProfileString(u"App", u"Project", scratch.Wide("field.orv").c_str());
  // The trace is opened before the dialog so that it covers the loading of the project, and closed
  // before the check so that the file can be read back into the failure message.
  QyTraceOpen(scratch.Wide("trace.log").c_str(), 0);
  auto dialog = Open(1000, 700);
  QApplication::processEvents();
  QyTraceClose();
  ASSERT_NE(dialog->GetProject(), nullptr) << TestScratch::ReadFile(scratch.Path("trace.log"));
  EXPECT_EQ(dialog->GetProject()->GetTitle(), u"Field 7");
  // The map works on the very object the dialog holds, not on a second copy of the project, so the
  // pointers themselves are compared.
  EXPECT_EQ(dialog->MapProject(), dialog->GetProject());
  EXPECT_NE(dialog->windowTitle().indexOf(" - Field 7"), -1);
  // The project is saved at exit.
  dialog->SetProjectModified(true);
  // With the file gone, finding it again after the exit proves that the exit wrote it. The
  // modified mark is set first so that there is something to save.
  std::filesystem::remove(scratch.Path("field.orv"));
  answer = mb::kIdYes;
  dialog->OnCancel();
  EXPECT_TRUE(std::filesystem::exists(scratch.Path("field.orv")));
}

TEST_F(MainDialog, TheRecordPaneWalksTheStartProjectAndSharesTheExecutors) {
  auto dialog = Open(1000, 700);
  DbListWnd& pane = dialog->GetDbListWnd()->Pane();
  ASSERT_NE(pane.GetSurveyLayer(), nullptr);
  EXPECT_EQ(pane.GetSurveyLayer()->GetTitle(), u"Survey");
  EXPECT_EQ(pane.GetProject(), dialog->GetProject());
  EXPECT_EQ(dialog->GetDbListWnd()->parentWidget(), dialog.get());
  EXPECT_LT(dialog->GetDbListWnd()->geometry().right(), dialog->GetMapCtrlWnd()->geometry().left());
  // A pane button's map command reaches the map; a map button's record
  // command reaches the pane.
  EXPECT_EQ(pane.RunCommandString(301, u"ZoomFit"), command_result::kDone);
  EXPECT_EQ(dialog->GetMapCtrlWnd()->RunCommandString(u"nop", 101), command_result::kDone);
  EXPECT_EQ(pane.RunCommandString(301, u"NoSuchName"), command_result::kNoSuchCommand);
  EXPECT_EQ(ExpandCommandToken(u"%CurItemUid%"), pane.GetCurrentUid());
}

// The slots the window start-up fills answer for the main dialog that
// stands: its status bar and its ownership of the boxes once it is built,
// its tokens, and nothing once it is gone.
TEST_F(MainDialog, TheStartUpSlotsAnswerForTheDialogThatStands) {
  auto absent = [] {
    EXPECT_EQ(GetStatusPaneSink(), nullptr);
    EXPECT_FALSE(HasMessageBoxMainWindow());
    EXPECT_EQ(ExpandCommandToken(u"%CurItemUid%"), u"");
  };
  {
    // Constructing the dialog is not enough to fill the slots; they are still empty here because
    // OnInitDialog has not run.
    CVelunorDlg unbuilt;
    EXPECT_EQ(GetStatusPaneSink(), nullptr);
    EXPECT_FALSE(HasMessageBoxMainWindow());
  }
  auto dialog = Open(1000, 700);
  ASSERT_NE(GetStatusPaneSink(), nullptr);
  EXPECT_TRUE(HasMessageBoxMainWindow());
  // A text for pane 0 lands in the dialog's status bar.
  SetStatusPaneText(0, u"from the slot", 0);
  EXPECT_EQ(dialog->GetStatusBar()->PaneText(0), QString("from the slot"));
  DbListWnd& pane = dialog->GetDbListWnd()->Pane();
  EXPECT_EQ(ExpandCommandToken(u"%CurItemUid%"), pane.GetCurrentUid());
  dialog.reset();
  absent();
}

// A popup notice over the main dialog shows the icon its flags select
// (none without icon bits, information for any other value), as its small
// window icon too, left of its text.
TEST_F(MainDialog, PopupNoticesShowTheIconOfTheirFlags) {
  auto dialog = Open(1000, 700);
  PopupNoticePresenter previous = SetPopupNoticePresenter(QtPopupNoticePresenter());
  struct Case {
    unsigned flags;
    int icon;  // a QStyle::StandardPixmap, or -1 for none
  } cases[] = {{0, -1},
               {mb::kOk, -1},
               {mb::kIconHand, QStyle::SP_MessageBoxCritical},
               {mb::kIconQuestion, QStyle::SP_MessageBoxQuestion},
               {mb::kIconExclamation, QStyle::SP_MessageBoxWarning},
               {mb::kIconInformation, QStyle::SP_MessageBoxInformation},
               {0x50, QStyle::SP_MessageBoxInformation},
               {mb::kYesNo | mb::kIconQuestion, QStyle::SP_MessageBoxQuestion}};
  for (const Case& c : cases) {
    ASSERT_EQ(ShowPopupNotice(u"杭番号を保存しました", c.flags, 7), 1);
    QLabel* notice = nullptr;
    // ShowPopupNotice returns a number and not the window, so the notice is looked up by object
    // name. Hidden windows are skipped, so that a notice closed in an earlier round is not taken
    // for the new one.
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->objectName() == "PopupNotice" && top->isVisible()) notice = qobject_cast<QLabel*>(top);
    ASSERT_NE(notice, nullptr) << c.flags;
    EXPECT_EQ(notice->text(), QString::fromUtf16(u"杭番号を保存しました"));
    auto* icon = notice->findChild<QLabel*>("PopupNoticeIcon");
    if (c.icon < 0) {
      EXPECT_EQ(icon, nullptr) << c.flags;
      // A window without an icon of its own reports the application's icon, so having no icon
      // shows either as the same cache key or as a null icon.
      EXPECT_TRUE(notice->windowIcon().cacheKey() == QApplication::windowIcon().cacheKey() ||
                  notice->windowIcon().isNull());
    } else {
      ASSERT_NE(icon, nullptr) << c.flags;
      // Both icons are rendered at 32 x 32 and compared as images, pixel by pixel, because two
      // equal pixmaps can have different cache keys.
      const QImage expected = QApplication::style()
                                  ->standardIcon(static_cast<QStyle::StandardPixmap>(c.icon))
                                  .pixmap(32, 32)
                                  .toImage();
      EXPECT_EQ(icon->pixmap().toImage(), expected) << c.flags;
      EXPECT_EQ(notice->windowIcon().pixmap(32, 32).toImage(), expected) << c.flags;
      // The icon stands inside the box, left of the text.
      EXPECT_TRUE(notice->rect().contains(icon->geometry())) << c.flags;
      EXPECT_GE(notice->contentsRect().left() + notice->margin(), icon->geometry().right()) << c.flags;
    }
    notice->close();
    QApplication::processEvents();
  }
  // The notice's menu entry copies its text through the dialog's 3199.
  ASSERT_EQ(ShowPopupNotice(u"写真を保存しました", 0, 7), 1);
  QLabel* notice = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->objectName() == "PopupNotice" && top->isVisible()) notice = qobject_cast<QLabel*>(top);
  ASSERT_NE(notice, nullptr);
  // Emptied first, so that the text found afterwards must have come from the menu entry.
  QGuiApplication::clipboard()->clear();
  QString entry;
  // The menu is expected to run its own event loop inside the signal raised below, so the timer is
  // queued beforehand and fires while the menu is open. Return then triggers the active entry,
  // which closes the menu and lets the signal return. A failed ASSERT leaves just this lambda;
  // entry then stays empty and the check after the signal fails too.
  QTimer::singleShot(0, [&entry] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    entry = menu->actions()[0]->text();
    menu->setActiveAction(menu->actions()[0]);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(menu, &enter);
  });
  notice->customContextMenuRequested(QPoint(4, 4));
  EXPECT_EQ(entry, QString::fromUtf16(u"クリップボードへコピー"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf16(u"写真を保存しました"));
  notice->close();
  SetPopupNoticePresenter(previous);
}

// A notice slides up into its place over the main dialog and has a small
// caption whose button closes it.
TEST_F(MainDialog, PopupNoticesSlideInAndCloseFromTheirCaption) {
  auto dialog = Open(1000, 700);
  PopupNoticePresenter previous = SetPopupNoticePresenter(QtPopupNoticePresenter());
  ASSERT_EQ(ShowPopupNotice(u"杭番号を保存しました", mb::kIconInformation, 7), 1);
  QLabel* notice = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->objectName() == "PopupNotice" && top->isVisible()) notice = qobject_cast<QLabel*>(top);
  ASSERT_NE(notice, nullptr);
  auto* slide = notice->findChild<QPropertyAnimation*>("PopupNoticeSlide");
  ASSERT_NE(slide, nullptr);
  EXPECT_EQ(slide->propertyName(), QByteArray("pos"));
  const QPoint place = slide->endValue().toPoint();
  const QRect frame = dialog->frameGeometry();
  // The frame's height less the client height gives the height of the title bar and borders, or 0
  // on a platform that draws no frame.
  const int caption = frame.height() - dialog->geometry().height();
  EXPECT_EQ(place.x(), frame.center().x() - notice->width() / 2);
  // The left side is the notice's last pixel row, since a rectangle's bottom is top + height - 1.
  // It has to lie one caption height and one more pixel above the bottom of the dialog's frame.
  EXPECT_EQ(place.y() + notice->height() - 1, frame.bottom() - caption - 1);
  // Screen y grows downwards, so a start at or below the final place means an upward slide; the
  // equal x rules out any sideways motion.
  EXPECT_GE(slide->startValue().toPoint().y(), place.y());
  EXPECT_EQ(slide->startValue().toPoint().x(), place.x());
  // Jumping to the end of the animation makes the final position testable without waiting for the
  // clock.
  slide->setCurrentTime(slide->duration());
  EXPECT_EQ(notice->pos(), place);
  // The text stands below the caption, whole.
  EXPECT_LE(notice->heightForWidth(notice->width()), notice->height());
  auto* close = notice->findChild<QToolButton*>("PopupNoticeClose");
  ASSERT_NE(close, nullptr);
  EXPECT_LT(close->geometry().bottom(), notice->contentsRect().top() + notice->margin() + 1);
  // Closing may delete the notice or just hide it. The QPointer turns null on deletion, so the
  // check below can tell the two apart without touching a dead widget.
  QPointer<QLabel> shown(notice);
  close->click();
  QApplication::processEvents();
  EXPECT_TRUE(shown.isNull() || !shown->isVisible());
  SetPopupNoticePresenter(previous);
}

// WM_COMMAND 101-300 shows a box "Button <id>" with the information icon;
// ids around the range show nothing, and 3199 copies the last notice.
TEST_F(MainDialog, CommandsOfTheButtonRangeNameThemselves) {
  auto dialog = Open(1000, 700);
  std::vector<unsigned> flags;
  // The call returns the presenter it replaces, so recording holds the fixture's own presenter,
  // which goes back in after the loop.
  const MessageBoxPresenter recording = SetMessageBoxPresenter([&](const MessageBoxRequest& r) {
    messages.push_back(r.text);
    flags.push_back(r.flags);
    return mb::kIdOk;
  });
  struct Case {
    int id;
    const char16_t* box;  // null: none
  } const cases[] = {{100, nullptr}, {101, u"Button 101"}, {222, u"Button 222"}, {300, u"Button 300"}, {301, nullptr}};
  for (const Case& c : cases) {
    messages.clear();
    flags.clear();
    dialog->SendMessage(plat::WM_COMMAND, static_cast<plat::WPARAM>(c.id), 0);
    if (c.box == nullptr) {
      EXPECT_TRUE(messages.empty()) << c.id;
      continue;
    }
    ASSERT_EQ(messages.size(), 1u) << c.id;
    EXPECT_EQ(messages[0], c.box);
    EXPECT_EQ(flags[0] & mb::kIconMask, mb::kIconInformation);
    EXPECT_EQ(flags[0] & mb::kButtonMask, mb::kOk);
  }
  SetMessageBoxPresenter(recording);
  // Even with no presenter to draw the notice the call returns 1 and its text is kept, which is
  // what command 3199 then copies to the clipboard.
  const PopupNoticePresenter previous = SetPopupNoticePresenter(nullptr);
  ASSERT_EQ(ShowPopupNotice(u"杭 No.12 を保存しました", 0, 7), 1);
  QGuiApplication::clipboard()->clear();
  dialog->SendMessage(plat::WM_COMMAND, 3199, 0);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf16(u"杭 No.12 を保存しました"));
  SetPopupNoticePresenter(previous);
}

// The progress of an outside table's read: the bar in pane 1 and the text
// in pane 0 while it runs, the bar gone once it ended; Escape asks first.
TEST_F(MainDialog, AnOutsideTablesReadShowsItsProgressInTheStatusBar) {
  auto dialog = Open(1000, 700);
  std::unique_ptr<QyProgress> progress = BeginOutsideTableProgress(kLoadTableProgressFlags, u"調査.xlsx:地点");
  ASSERT_NE(progress, nullptr);
  ASSERT_NE(dialog->GetStatusBar()->PaneProgressBar(1), nullptr);
  EXPECT_EQ(dialog->GetStatusBar()->PaneText(0), QString::fromUtf16(u"調査.xlsx:地点"));
  // Progress is given as a fraction and drawn in percent, 0.5 as 50; a result of 0 tells the
  // caller to go on.
  EXPECT_EQ(progress->OnProgress(0.5), 0);
  EXPECT_EQ(dialog->GetStatusBar()->PaneProgressBar(1)->value(), 50);
  progress->End();
  EXPECT_EQ(dialog->GetStatusBar()->PaneProgressBar(1), nullptr);
  EXPECT_EQ(dialog->GetStatusBar()->PaneText(0), QString());
}

TEST_F(MainDialog, MissingCommandDefinitionsEndTheDialogWithTheMessage) {
  std::filesystem::remove(scratch.Path("Command.prm"));
  // Nothing under the program's folder either.
  QySetHomeFolder(scratch.Wide("velunor").c_str());
  // Built directly and not through Open, which expects OnInitDialog to succeed.
  CVelunorDlg dialog;
  EXPECT_FALSE(dialog.OnInitDialog());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].find(u"コマンド定義ファイル("), 0u);
  EXPECT_NE(messages[0].find(u"を開くことができませんでした"), std::u16string::npos);
}

}  // namespace

namespace {

TEST_F(MainDialog, CommandPadRunsThroughTheMapWindowAndKeepsItsHistory) {
  auto dialog = Open(1000, 700);
  std::vector<std::u16string> ran;
  // The pad is a stack object with the dialog as its parent. It is declared after the dialog and
  // so destroyed first, which detaches it; in the other order the parent would delete an object it
  // did not allocate.
  CCommandPadDlg pad(dialog.get(), [&](const std::u16string& text) { ran.push_back(text); });
  pad.Combo()->setEditText("ZoomFit");
  pad.OnOK();
  pad.Combo()->setEditText("GpsPos");
  pad.OnOK();
  pad.Combo()->setEditText("ZoomFit");
  pad.OnOK();
  pad.Combo()->setEditText("");
  pad.OnOK();  // an empty text does nothing
  EXPECT_EQ(ran, (std::vector<std::u16string>{u"ZoomFit", u"GpsPos", u"ZoomFit"}));
  // Three commands ran but the history holds two: running ZoomFit again moves it to the top
  // instead of adding a second entry, giving ZoomFit, GpsPos.
  ASSERT_EQ(pad.Combo()->count(), 2);
  EXPECT_EQ(pad.Combo()->itemText(0), "ZoomFit");
  EXPECT_EQ(pad.Combo()->itemText(1), "GpsPos");
  // The pad opened from the main dialog is one window, shown again.
  ShowCommandPad();
  ShowCommandPad();
  EXPECT_EQ(dialog->findChildren<CCommandPadDlg*>().size(), 2u);  // this test's pad and the dialog's
}

}  // namespace

namespace {

// Finds the visible cancel window by its type among the top-level windows, or returns null when
// none is shown. The result is good until events next run after the button has been stopped.
COneButtonDlg* ShownCancelButton() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* dialog = dynamic_cast<COneButtonDlg*>(w); dialog && dialog->isVisible()) return dialog;
  return nullptr;
}

}  // namespace

TEST_F(MainDialog, TheGlobalProgressDrawsInPaneOneAndItsCancelButtonStopsIt) {
  // The factory is process-wide and is also needed by the StartCancelButton call further down, so
  // it is taken out again at the very end of the test.
  SetCancelButtonFactory(&MakeCancelButtonWindow);
  auto dialog = Open(1000, 700);
  ASSERT_EQ(ShownCancelButton(), nullptr);
  {
    CVelunorDlg::Progress progress;
    ASSERT_EQ(progress.Begin(CVelunorDlg::Progress::kGlobal), 1);
    ASSERT_NE(dialog->GetStatusBar()->PaneProgressBar(1), nullptr);
    EXPECT_EQ(progress.OnProgress(0.25), 0);
    EXPECT_EQ(dialog->GetStatusBar()->PaneProgressBar(1)->value(), 25);
    COneButtonDlg* window = ShownCancelButton();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QString::fromUtf16(u"キャンセル"));
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    auto* button = window->findChild<QPushButton*>("CancelButton");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->geometry(), window->rect());
    EXPECT_FALSE(button->icon().isNull());
    // Enter and Escape neither close the window nor press the button.
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    Key(window, Qt::Key_Return);
    Key(window, Qt::Key_Escape);
    Key(button, Qt::Key_Return);
    Key(button, Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(clicks, 0);
    // (Escape itself is the key that stops long work wherever it is pressed.)
    DrainEscapeKey();
    EXPECT_EQ(progress.OnProgress(0.5), 0);
    // A position chosen by the test, so that the check on the next button's place cannot pass by
    // way of the default one.
    window->move(40, 50);
    button->click();
    EXPECT_NE(progress.OnProgress(0.6), 0);
    EXPECT_TRUE(messages.empty());  // the button's cancel asks nothing
  }
  // The progress object has gone out of scope here; the pass lets the window's closing finish
  // before the test looks for it.
  QApplication::processEvents();
  EXPECT_EQ(ShownCancelButton(), nullptr);
  EXPECT_EQ(dialog->GetStatusBar()->PaneProgressBar(1), nullptr);
  // The next button comes back where the last one was.
  ASSERT_EQ(StartCancelButton(), 1);
  ASSERT_NE(ShownCancelButton(), nullptr);
  EXPECT_EQ(ShownCancelButton()->pos(), QPoint(40, 50));
  EXPECT_EQ(StopCancelButton(), 1);
  QApplication::processEvents();
  EXPECT_EQ(ShownCancelButton(), nullptr);
  SetCancelButtonFactory(nullptr);
}

TEST_F(MainDialog, TheSystemMenusNo11ToolsRunOnTheOpenProject) {
  const std::string form = scratch.Path("form.xlsx");
  // Writes a small form with 40 headings in row 4 and one item in row 5. The values A, B, C and D
  // there give the layer name A_B_C_D expected at the end. The command's output is dropped, so a
  // missing Python or openpyxl shows up as the missing file checked next.
  RunCommand("/usr/bin/python3 -c \"import openpyxl,sys\nwb=openpyxl.Workbook()\nws=wb.active\nws['A1']='No.11'\n"
             "[ws.cell(row=4,column=c,value='t'+str(c)) for c in range(1,41)]\n"
             "[ws.cell(row=5,column=c,value=v) for c,v in ((1,1),(4,'A'),(5,'B'),(7,'C'),(8,'D'),(9,'item'))]\n"
             "wb.save(sys.argv[1])\" '" + form + "' 2>&1");
  ASSERT_TRUE(TestScratch::Exists(form));
  // Stands in for the file dialog and answers every request with the form. It refers to the local
  // path, so the earlier hook is put back before the test returns.
  const QyPickerHook previousPicker = QySetPickerHook([&](QWidget*, const QyPickRequest&) { return plat::FromUtf8(form); });
  auto dialog = Open(1000, 700);
  ASSERT_TRUE(dialog->GetProject());
  messages.clear();
  // Commands 128 and 144 are the two entries the system menu adds in No11 mode: making a
  // definition file from a No11 workbook, and writing such a workbook from the open project. The
  // definition file lands beside the form, with .txt in place of .xlsx.
  dialog->RunSystemCommand(128);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], scratch.Wide("form.txt") + u" に定義ファイルを保存しました");
  messages.clear();
  dialog->RunSystemCommand(144);
  // The missing sub-program does not end the command: it is reported first, and the form's row is
  // still checked against the project, which gives the second message.
  ASSERT_EQ(messages.size(), 2u) << (messages.empty() ? "" : plat::ToUtf8(messages[0]));
  EXPECT_EQ(messages[0], u"サブプログラム:jop11.js が見つかりません");
  EXPECT_NE(messages[1].find(u" 1 :  A_B_C_D レイヤーが見つかりません"), std::u16string::npos)
      << "the open project has no such layer";
  QySetPickerHook(previousPicker);
}
