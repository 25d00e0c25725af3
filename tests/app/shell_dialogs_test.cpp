// The shell's small dialogs under the offscreen platform, driven by clicks
// and keys: the exit-key dialog with its countdown, the flat and grouped
// list choices, the long-text message box, the progress and wait windows.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QPointer>
#include <QEventLoop>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>

#include "app/gui/close_key_dlg.h"
#include "app/gui/menu_dlg.h"
#include "app/gui/msg_box_dlg.h"
#include "app/gui/on_screen_keyboard.h"
#include "app/gui/progress_wnd.h"
#include "app/menu_tree_groups.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "ui/gui/qy_file_dialogs.h"
#include "../support/test_scratch.h"
#include <QCheckBox>
#include "platform/gui/plat_controls.h"
#include "support/recorded_messages.h"

namespace {

QAbstractButton* Button(QyDialogBase& dialog, int id) { return qobject_cast<QAbstractButton*>(dialog.GetDlgItem(id)); }

void Type(QWidget* widget, const QString& text) {
  widget->setFocus();
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &release);
  }
}

class ShellDialogs : public ScratchHome {
 protected:
  void SetUp() override {
    ScratchHome::SetUp();
    QySetProfileFile(scratch.Wide("velunor.ini").c_str());
    CCloseKeyDlg::SetTickMilliseconds(20);
  }
  ~ShellDialogs() override { CCloseKeyDlg::SetTickMilliseconds(1000); }
};

TEST_F(ShellDialogs, ExitKeyCountsDownOnCancelAndClosesAfterTheEleventhTick) {
  // Ticks long enough that the watch below sees every caption on a busy
  // machine, where a 20 ms tick could pass between two of its looks.
  CCloseKeyDlg::SetTickMilliseconds(100);
  CCloseKeyDlg::RegisterTemplate();
  CCloseKeyDlg dialog;
  std::vector<QString> captions;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (QAbstractButton* cancel = Button(dialog, plat::IDCANCEL)) {
      if (captions.empty() || captions.back() != cancel->text()) captions.push_back(cancel->text());
    }
  });
  watch.start(2);
  QTimer::singleShot(0, &dialog, [&] {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("終了します"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(dialog.GetDlgItem(CCloseKeyDlg::kKeyEdit))->echoMode(), QLineEdit::Password);
  });
  EXPECT_EQ(dialog.DoModal(), 0) << "neither OK nor Cancel";
  EXPECT_EQ(dialog.TickCount(), 11);
  ASSERT_FALSE(captions.empty());
  EXPECT_EQ(captions.front(), QStringLiteral("キャンセル"));
  EXPECT_EQ(captions.back(), QStringLiteral("キャンセル = 0"));
  EXPECT_TRUE(std::find(captions.begin(), captions.end(), QStringLiteral("キャンセル = 9")) != captions.end());
}

TEST_F(ShellDialogs, OnlyTheExactKeyClosesTheProgram) {
  struct Case {
    QString typed;
    bool closes;
  } const cases[] = {{"Kanri77", true}, {"kanri77", false}, {"Kanri7", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    CCloseKeyDlg::SetTickMilliseconds(60000);
    bool closes = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = dynamic_cast<CCloseKeyDlg*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      Type(dialog->GetDlgItem(CCloseKeyDlg::kKeyEdit), c.typed);
      Button(*dialog, plat::IDOK)->click();
    });
    closes = ConfirmExitKey(nullptr, u"Kanri77");
    EXPECT_EQ(closes, c.closes);
  }
  // Cancel never closes it.
  QTimer::singleShot(0, [&] {
    auto* dialog = dynamic_cast<CCloseKeyDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    Type(dialog->GetDlgItem(CCloseKeyDlg::kKeyEdit), "Kanri77");
    Button(*dialog, plat::IDCANCEL)->click();
  });
  EXPECT_FALSE(ConfirmExitKey(nullptr, u"Kanri77"));
}

TEST_F(ShellDialogs, TheKeyboardButtonStartsTheKeyboardAndMovesTheDialogUpOnce) {
  // The keyboard program of the settings: a stand-in that waits.
  QyWriteProfileString(u"App", u"OSK", u"/bin/sleep 30");
  CCloseKeyDlg::SetTickMilliseconds(60000);
  CCloseKeyDlg::RegisterTemplate();
  const int top = QGuiApplication::primaryScreen()->availableGeometry().top();
  {
    CCloseKeyDlg dialog;
    QTimer::singleShot(0, &dialog, [&] {
      dialog.move(dialog.x(), top + 300);
      QAbstractButton* keyboard = Button(dialog, CCloseKeyDlg::kKeyboardCheck);
      ASSERT_TRUE(keyboard->isCheckable());
      keyboard->click();
      EXPECT_EQ(QyGetProfileInt(CCloseKeyDlg::kSection, u"OSKCheck", 0), 1) << "stored at once";
      EXPECT_TRUE(dialog.KeyboardShown());
      EXPECT_EQ(dialog.y(), top);
      // Unchecking stores 0 at once and leaves the keyboard up.
      keyboard->click();
      EXPECT_EQ(QyGetProfileInt(CCloseKeyDlg::kSection, u"OSKCheck", 1), 0);
      EXPECT_TRUE(ApplicationKeyboard().IsRunning());
      keyboard->click();
      Button(dialog, plat::IDOK)->click();
    });
    EXPECT_EQ(dialog.DoModal(), plat::IDOK);
    EXPECT_FALSE(ApplicationKeyboard().IsRunning()) << "the keyboard ends with the dialog";
  }
  EXPECT_EQ(QyGetProfileInt(CCloseKeyDlg::kSection, u"OSK", 0), 1);
  // With the keyboard shown at the previous use the dialog stays where it is;
  // the stored check brings the keyboard up at once.
  CCloseKeyDlg again;
  QTimer::singleShot(0, &again, [&] {
    EXPECT_TRUE(again.KeyboardShown());
    again.move(again.x(), top + 300);
    Button(again, CCloseKeyDlg::kKeyboardCheck)->click();
    Button(again, CCloseKeyDlg::kKeyboardCheck)->click();
    EXPECT_EQ(again.y(), top + 300);
    Button(again, plat::IDCANCEL)->click();
  });
  EXPECT_EQ(again.DoModal(), plat::IDCANCEL);
}

TEST_F(ShellDialogs, GroupsSplitAtTheSecondUnderscore) {
  const std::vector<std::u16string> items = {u"A_1_x", u"A_1_y", u"B_2_z", u"_a_b", u"plain", u"A_1_w", u"C_3_"};
  const auto groups = GroupMenuItems(items);
  ASSERT_EQ(groups.size(), 4u);
  EXPECT_EQ(groups[0].text, u"A_1");
  ASSERT_EQ(groups[0].entries.size(), 2u);
  EXPECT_EQ(groups[0].entries[0].text, u"x");
  EXPECT_EQ(groups[0].entries[1].index, 1);
  EXPECT_EQ(groups[1].text, u"B_2");
  EXPECT_EQ(groups[1].entries[0].index, 2);
  EXPECT_EQ(groups[2].text, u"A_1") << "a group that comes back gets a second node";
  EXPECT_EQ(groups[2].entries[0].index, 5);
  EXPECT_EQ(groups[3].text, u"C_3");
  EXPECT_EQ(groups[3].entries[0].text, u"");
}

TEST_F(ShellDialogs, TheTreeChoiceShowsGroupsAndAnswersTheChosenEntry) {
  const std::vector<std::u16string> items = {u"A_1_x", u"A_1_y", u"B_2_z", u"_a_b"};
  struct Case {
    const char* name;
    std::function<void(QTreeWidget*)> pick;
    bool ok;
    int index;
  } const cases[] = {
      {"an entry", [](QTreeWidget* t) { t->setCurrentItem(t->topLevelItem(1)->child(0)); }, true, 2},
      {"a group node gives 0", [](QTreeWidget* t) { t->setCurrentItem(t->topLevelItem(1)); }, true, 0},
      {"the preselected entry", [](QTreeWidget*) {}, true, 1},
      {"cancel keeps the caller's index", [](QTreeWidget* t) { t->setCurrentItem(t->topLevelItem(1)->child(0)); },
       false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMenuTDlg::RegisterTemplate();
    CMenuTDlg dialog;
    dialog.title = u"調査対象レイヤー選択";
    dialog.items = items;
    dialog.selectedIndex = 1;
    QTimer::singleShot(0, &dialog, [&] {
      QTreeWidget* tree = dialog.Tree();
      ASSERT_NE(tree, nullptr);
      EXPECT_EQ(dialog.windowTitle(), QStringLiteral("調査対象レイヤー選択"));
      ASSERT_EQ(tree->topLevelItemCount(), 2) << "_a_b is not shown";
      EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("A_1"));
      EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
      EXPECT_EQ(tree->topLevelItem(0)->child(1)->text(0), QStringLiteral("y"));
      EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0)->child(1));
      c.pick(tree);
      Button(dialog, c.ok ? plat::IDOK : plat::IDCANCEL)->click();
    });
    EXPECT_EQ(dialog.DoModal(), c.ok ? plat::IDOK : plat::IDCANCEL);
    EXPECT_EQ(dialog.selectedIndex, c.index);
  }
}

TEST_F(ShellDialogs, TheFlatChoiceAnswersTheClickedRow) {
  QTimer::singleShot(0, [&] {
    auto* dialog = dynamic_cast<CMenuDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto* list = qobject_cast<QListWidget*>(dialog->GetDlgItem(CMenuDlg::kList));
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->currentRow(), 0);
    list->setCurrentRow(2);
    Button(*dialog, plat::IDOK)->click();
  });
  EXPECT_EQ(ChooseFromList(nullptr, {u"佐藤", u"鈴木", u"高橋"}, 0, u"調査員選択", false), 2);
  QTimer::singleShot(0, [&] { Button(*dynamic_cast<CMenuDlg*>(QApplication::activeModalWidget()), plat::IDCANCEL)->click(); });
  EXPECT_EQ(ChooseFromList(nullptr, {u"佐藤"}, 0, u"調査員選択", false), -1);
}

TEST_F(ShellDialogs, TheLongTextBoxCopiesItsTextAndClosesByItself) {
  CMsgBoxDlg::RegisterTemplate();
  CMsgBoxDlg dialog;
  dialog.copyButton = true;
  dialog.text = u"一行目\n二行目";
  dialog.caption = u"Velunor2 Version 2";
  dialog.autoCloseSeconds = 1;
  QTimer::singleShot(0, &dialog, [&] {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Velunor2 Version 2"));
    auto* text = qobject_cast<QPlainTextEdit*>(dialog.GetDlgItem(CMsgBoxDlg::kText));
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_EQ(text->toPlainText(), QStringLiteral("一行目\n二行目"));
    Button(dialog, CMsgBoxDlg::kCopy)->click();
  });
  EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL) << "closed by its timer";
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("一行目\n二行目"));
}

// With DONTASK set in the section the caller names the box ends at once
// with 0 and shows nothing; otherwise its check box 3601 is shown and OK
// stores its state there. Without a section the check box stays hidden.
TEST_F(ShellDialogs, TheLongTextBoxsDontAskBoxSkipsItFromThenOn) {
  CMsgBoxDlg::RegisterTemplate();
  QyWriteProfileInt(u"StakeNotice", u"DONTASK", 1);
  {
    CMsgBoxDlg dialog;
    dialog.text = u"杭番号";
    dialog.dontAskSection = u"StakeNotice";
    bool shown = false;
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [&] {
      if (QApplication::activeModalWidget() == &dialog) {
        shown = true;
        dialog.EndDialog(plat::IDCANCEL);
      }
    });
    guard.start(10);
    EXPECT_EQ(dialog.DoModal(), 0);
    EXPECT_FALSE(shown);
    EXPECT_FALSE(dialog.isVisible());
  }
  struct Case {
    std::u16string section;
    bool check;
    int stored;  // DONTASK afterwards, -1 unset
  } cases[] = {{u"", false, -1}, {u"RoadNotice", false, 0}, {u"RoadNotice", true, 1}};
  for (const Case& c : cases) {
    CMsgBoxDlg dialog;
    dialog.text = u"道路";
    dialog.dontAskSection = c.section;
    bool visible = true;
    QTimer::singleShot(0, &dialog, [&] {
      auto* check = qobject_cast<QCheckBox*>(dialog.GetDlgItem(CMsgBoxDlg::kDontAsk));
      ASSERT_NE(check, nullptr);
      visible = check->isVisible();
      check->setChecked(c.check);
      Button(dialog, plat::IDOK)->click();
    });
    EXPECT_EQ(dialog.DoModal(), plat::IDOK);
    EXPECT_EQ(visible, !c.section.empty());
    EXPECT_EQ(QyGetProfileInt(u"RoadNotice", u"DONTASK", -1), c.stored);
  }
}

// Button 3302 (shown only with the save flag) asks for a log file, proposing
// the path kept as MsgBoxDlg/LogPath, keeps the chosen one there and writes
// the text into it in the OEM code page; a file that cannot be made gets
// nothing and no message.
TEST_F(ShellDialogs, TheLongTextBoxSavesItsTextIntoALogFile) {
  CMsgBoxDlg::RegisterTemplate();
  {
    CMsgBoxDlg dialog;
    bool visible = true;
    QTimer::singleShot(0, &dialog, [&] {
      visible = Button(dialog, CMsgBoxDlg::kSave)->isVisible();
      dialog.EndDialog(plat::IDOK);
    });
    dialog.DoModal();
    EXPECT_FALSE(visible) << "no save button without the flag";
  }
  const std::string kept = scratch.Path("old.log");
  QyWriteProfileString(u"MsgBoxDlg", u"LogPath", plat::FromUtf8(kept).c_str());
  struct Case {
    std::string chosen;
    bool written;
  } cases[] = {{scratch.Path("saved.log"), true}, {scratch.Path("no such folder/saved.log"), false}, {"", false}};
  for (const Case& c : cases) {
    std::filesystem::remove(scratch.Path("saved.log"));
    QyPickRequest asked;
    const QyPickerHook previous = QySetPickerHook([&](QWidget*, const QyPickRequest& request) {
      asked = request;
      return plat::FromUtf8(c.chosen);
    });
    CMsgBoxDlg dialog;
    dialog.saveButton = true;
    dialog.text = u"一行目\n二行目";
    QTimer::singleShot(0, &dialog, [&] {
      EXPECT_TRUE(Button(dialog, CMsgBoxDlg::kSave)->isVisible());
      Button(dialog, CMsgBoxDlg::kSave)->click();
      dialog.EndDialog(plat::IDOK);
    });
    dialog.DoModal();
    QySetPickerHook(previous);
    EXPECT_EQ(asked.kind, QyPickKind::kSaveFile);
    EXPECT_EQ(asked.filter, u"ログファイル(*.log)|*.log||");
    EXPECT_EQ(asked.defaultExtension, u"log");
    // The kept path: the box starts in its folder with its name.
    EXPECT_EQ(asked.proposedName, u"old.log");
    EXPECT_EQ(asked.startFolder + asked.proposedName, plat::FromUtf8(kept));
    EXPECT_TRUE(asked.title.empty());
    if (c.written)
      EXPECT_EQ(TestScratch::ReadFile(scratch.Path("saved.log")), "\x88\xea\x8d\x73\x96\xda\n\x93\xf1\x8d\x73\x96\xda");
    else
      EXPECT_FALSE(std::filesystem::exists(scratch.Path("saved.log")));
    if (!c.chosen.empty()) {
      EXPECT_EQ(QyGetProfileString(u"MsgBoxDlg", u"LogPath", u""), plat::FromUtf8(c.chosen));
      QyWriteProfileString(u"MsgBoxDlg", u"LogPath", plat::FromUtf8(kept).c_str());
    } else {
      EXPECT_EQ(QyGetProfileString(u"MsgBoxDlg", u"LogPath", u""), plat::FromUtf8(kept));
    }
    EXPECT_TRUE(messages.empty());
  }
}

// Width above 100 sets the window's width; 100 or less keeps the template's.
// In the modeless mode the box deletes itself once its window is gone, by
// its close box or by its own timer.
TEST_F(ShellDialogs, TheLongTextBoxsWidthAndModelessMode) {
  CMsgBoxDlg::RegisterTemplate();
  int templateWidth = 0;
  for (int width : {0, 100, 101, 700, 900}) {
    CMsgBoxDlg dialog;
    dialog.width = width;
    int shownWidth = 0;
    QTimer::singleShot(0, &dialog, [&] {
      shownWidth = static_cast<QWidget&>(dialog).width();
      dialog.EndDialog(plat::IDOK);
    });
    dialog.DoModal();
    if (width == 0) templateWidth = shownWidth;
    // Never below the template's size, the resizable box's minimum.
    EXPECT_EQ(shownWidth, width > 100 ? std::max(width, templateWidth) : templateWidth) << width;
  }
  for (int autoClose : {0, 1}) {
    QPointer<CMsgBoxDlg> box = new CMsgBoxDlg;
    box->modeless = true;
    box->text = u"測点";
    box->autoCloseSeconds = autoClose;
    ASSERT_TRUE(box->Create(CMsgBoxDlg::kTemplateId));
    EXPECT_TRUE(box->isVisible());
    if (autoClose == 0) box->close();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (!box) loop.quit();
    });
    poll.start(10);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(box.isNull()) << "modeless box still there, auto-close " << autoClose;
  }
}

TEST_F(ShellDialogs, ProgressPercentagesAndTheWaitWindow) {
  struct Case {
    int position, lower, upper, percent;
  } const cases[] = {{5, 0, 10, 50}, {1, 0, 3, 33}, {2, 0, 3, 67}, {7, 10, 10, 0}, {3, 10, 5, 0}, {15, 10, 20, 50}};
  for (const Case& c : cases) EXPECT_EQ(CProgressWnd::Percent(c.position, c.lower, c.upper), c.percent);
  CProgressWnd window;
  ASSERT_TRUE(window.Create(nullptr, u"道路網の取り込み"));
  window.SetRange(10, 10);
  window.SetPos(99);
  EXPECT_EQ(window.PercentText(), QStringLiteral("0%"));
  window.SetRange(0, 200, 20);
  window.StepIt();
  EXPECT_EQ(window.PercentText(), QStringLiteral("60%"));
  EXPECT_FALSE(window.Cancelled());
  window.CancelButton()->click();
  EXPECT_TRUE(window.Cancelled());
  window.Destroy();
  // A remembered position off the screen centres the window.
  QyWriteProfileInt(u"Settings", u"X", 5000);
  QyWriteProfileInt(u"Settings", u"Y", 10);
  CProgressWnd remembered;
  remembered.rememberPosition = true;
  remembered.Create(nullptr, u"Excel 出力");
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_NEAR(remembered.frameGeometry().center().x(), screen.center().x(), 2);
  remembered.move(40, 50);
  remembered.Destroy();
  EXPECT_EQ(QyGetProfileInt(u"Settings", u"X", -1), 40);
  // Owned by a control inside a window (a sheet's page), the window is
  // centred over that control where it lies on the screen.
  QWidget outer;
  outer.setGeometry(100, 80, 800, 600);
  auto* page = new QWidget(&outer);
  page->setGeometry(420, 300, 300, 200);
  outer.show();
  CProgressWnd overPage;
  overPage.Create(page, u"道路網の取り込み");
  const QPoint pageCentre = page->mapToGlobal(QPoint(150, 100));
  EXPECT_NEAR(overPage.frameGeometry().center().x(), pageCentre.x(), 2);
  EXPECT_NEAR(overPage.frameGeometry().center().y(), pageCentre.y(), 2);
  EXPECT_GT(pageCentre.x(), 520);
  overPage.Destroy();
  // The wait window lives as long as the object.
  QPointer<CProgressWnd> shown;
  {
    WaitEx wait(u"属性検索", u"検索中...");
    shown = wait.Window();
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->windowTitle(), QStringLiteral("属性検索"));
    EXPECT_EQ(shown->Message()->text(), QStringLiteral("検索中..."));
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(shown.isNull());
}

}  // namespace

// ---- Screenshots for a person to look at -------------------------------------
// Run on purpose under a real X server:
//   VELUNOR_APP_DISPLAY=1 VELUNOR_APP_SHOTS=/tmp/shots xvfb-run -a -s '-screen 0 1280x800x24' test_app
//     --gtest_also_run_disabled_tests --gtest_filter='*ShellWindowsInAnXServer*'

#include "../support/run_command.h"
#include "app/app_message_box.h"
#include "app/gui/qt_message_box.h"
#include "ui/gui/owner_draw_menu.h"
#include "ui/gui/qy_tool_tip.h"

namespace {

void Settle(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

void ShotOfScreen(const std::string& name) {
  const char* folder = std::getenv("VELUNOR_APP_SHOTS");
  if (folder == nullptr) return;
  Settle(400);
  RunCommand("import -window root '" + std::string(folder) + "/" + name + ".png'");
}

// Over the main window the box keeps its text column at least as wide as
// the size factor asks, and never narrower than the longest line: a two-line
// question is shown whole, not cut off at the right.
TEST_F(ShellDialogs, TheMessageBoxShowsEveryLineWhole) {
  SetMessageBoxPresenter(QtMessageBoxPresenter());
  SetPopupNoticePresenter(QtPopupNoticePresenter());
  SetMessageBoxMainWindow(+[] { return true; });
  struct Case {
    std::u16string text;
  } cases[] = {{u"はい"},
               {u"プロジェクトファイル(VelunorPrj.orv)を開けませんでした。\n管理ツールを開いて起動プロジェクトを変更しますか？"}};
  for (const Case& c : cases) {
    int shown = -1, needed = 0;
    QTimer::singleShot(300, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      auto* label = box->findChild<QLabel*>("qt_msgbox_label");
      ASSERT_NE(label, nullptr);
      shown = label->width();
      needed = label->fontMetrics().boundingRect(QRect(0, 0, 4000, 400), 0, label->text()).width();
      box->close();
    });
    VelunorMessageBox(c.text, mb::kYesNo);
    EXPECT_GE(shown, needed);
  }
  SetMessageBoxMainWindow(nullptr);
}

TEST_F(ShellDialogs, DISABLED_ShellWindowsInAnXServer) {
  CCloseKeyDlg::SetTickMilliseconds(1000);
  QWidget desk;
  desk.setGeometry(0, 0, 1280, 800);
  desk.setStyleSheet("background: #406080;");
  desk.show();
  // The message box and the long-text box.
  SetMessageBoxPresenter(QtMessageBoxPresenter());
  SetPopupNoticePresenter(QtPopupNoticePresenter());
  QTimer::singleShot(300, [] {
    ShotOfScreen("shell-1-message-box");
    QApplication::activeModalWidget()->close();
  });
  VelunorMessageBox(u"測点データを保存しました。\n続けて次の測点を入力しますか？", mb::kYesNo);
  std::u16string longText;
  for (int i = 1; i <= 20; ++i) longText += u"行 " + std::u16string(1, u'0' + i % 10) + u": 杭番号の重複を確認してください\n";
  CMsgBoxDlg::RegisterTemplate();
  CMsgBoxDlg box;
  box.copyButton = true;
  box.text = longText;
  box.caption = u"Velunor2 Version 2";
  QTimer::singleShot(300, [&] {
    ShotOfScreen("shell-2-long-text-box");
    box.EndDialog(plat::IDOK);
  });
  box.DoModal();
  // The wait window and a progress window.
  {
    WaitEx wait(u"属性検索", u"検索中...");
    CProgressWnd progress;
    progress.Create(nullptr, u"道路網の取り込み");
    progress.move(progress.x(), progress.y() + 180);
    progress.SetText(u"道路中心線を読み込んでいます");
    progress.SetRange(0, 200);
    progress.SetPos(130);
    ShotOfScreen("shell-3-wait-and-progress");
    progress.Destroy();
  }
  // The exit-key dialog with a wrong key typed, counting down.
  QTimer::singleShot(300, [&] {
    auto* dialog = dynamic_cast<CCloseKeyDlg*>(QApplication::activeModalWidget());
    Type(dialog->GetDlgItem(CCloseKeyDlg::kKeyEdit), "kanri");
    Settle(2200);
    ShotOfScreen("shell-4-exit-key");
    Button(*dialog, plat::IDCANCEL)->click();
  });
  ConfirmExitKey(nullptr, u"Kanri77");
  // The list choices.
  QTimer::singleShot(300, [] {
    ShotOfScreen("shell-5-list-choice");
    QApplication::activeModalWidget()->close();
  });
  ChooseFromList(nullptr, {u"佐藤 一郎", u"鈴木 花子", u"高橋 健"}, 1, u"調査員選択", false);
  QTimer::singleShot(300, [] {
    ShotOfScreen("shell-6-tree-choice");
    QApplication::activeModalWidget()->close();
  });
  ChooseFromList(nullptr, {u"道路_A_区画線", u"道路_A_縁石", u"水路_B_開渠", u"水路_B_暗渠"}, 2, u"調査対象レイヤー選択", true);
  // The touch menu.
  COwnerDrawMenu menu;
  std::map<int, std::u16string> texts = {{10000, u"調査員1"}, {10001, u"調査員2"}, {10002, u"調査員3"}};
  for (const auto& [id, text] : texts) menu.AppendItem(id, id == 10001);
  QFont font = QApplication::font();
  font.setPixelSize(22);
  menu.MeasureItems(font, texts);
  QTimer::singleShot(300, [&] {
    ShotOfScreen("shell-7-touch-menu");
    menu.close();
  });
  menu.ChooseAtBottomRight(QPoint(700, 500));
  // An HTML tip with a QR code.
  QyToolTip tip;
  tip.ShowAt(QPoint(300, 200), u"<table border=1 cellpadding=3><tr><td><b>杭</b></td><td>No.12</td></tr>"
                               u"<tr><td>面積</td><td>125.4 m<sup>2</sup></td></tr>"
                               u"<tr><td>旧番</td><td><strikeout>No.7</strikeout></td></tr></table>"
                               u"<vcenter><qrcode src=\"https://example.jp/p/12\" width=96 height=96> 写真");
  ShotOfScreen("shell-8-html-tip");
  tip.HideTip();
}

}  // namespace
