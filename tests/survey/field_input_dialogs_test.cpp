// The field input dialogs under the offscreen platform, driven through their
// buttons while they run modally: the keypad, the text dialog, the colour
// bar, the date dialogs, the dictionary list and the field list's popup.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <cmath>
#include <functional>

#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "foundation/qy_clipboard.h"
#include "platform/gui/plat_controls.h"
#include "project/orv_mgr.h"
#include "support/pane_fixture.h"
#include "survey/gui/color_sel_dlg.h"
#include "survey/gui/db_date_dlg.h"
#include "survey/gui/db_text_dlg.h"
#include "survey/gui/dic_key_dlg.h"
#include "survey/gui/field_input_dialogs.h"
#include "survey/gui/ten_key_dlg.h"
#include "ui/gui/qy_file_dialogs.h"
#include "ui/gui/qy_list_controls.h"

namespace {

using pane_fixture::FakeShell;

// Runs the dialog modally; the hand acts on it once it shows.
int RunWith(QyDialogBase& dialog, const std::function<void()>& hand) {
  // The timer is queued before DoModal blocks and fires in the dialog's own event loop. The hand
  // has to press a button that closes the dialog, or DoModal does not return.
  QTimer::singleShot(0, &dialog, hand);
  return dialog.DoModal();
}

void Press(QWidget* dialog, int id) {
  // click() runs the connected handlers before it returns, so a test can check the effect on its
  // next line. An id that is absent or belongs to something other than a button fails with that id
  // in the message.
  auto* button = qobject_cast<QAbstractButton*>(plat::FindDlgItem(dialog, id));
  ASSERT_NE(button, nullptr) << id;
  button->click();
}

TEST(TenKeyDialog, KeysEditTheTextAtItsEnd) {
  FakeShell shell;
  CTenKeyDlg dialog(shell, nullptr);
  dialog.title = u"幅員m";
  dialog.text = u"1";
  // Has to be cleared for the point key to work; the integer test below leaves the default and
  // finds the key disabled.
  dialog.integerOnly = 0;
  const int answer = RunWith(dialog, [&] {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("幅員m"));
    EXPECT_TRUE(dialog.GetDlgItem(CTenKeyDlg::kPointKey)->isEnabled());
    for (int key : {3309, 3313, 3310, 3304}) Press(&dialog, key);  // "3", ".", "0", "4"
    // Takes back the 4 just typed, so the 5 lands in its place behind the point.
    Press(&dialog, CTenKeyDlg::kBackSpaceKey);
    Press(&dialog, 3305);  // "5"
    Press(&dialog, plat::IDOK);
  });
  EXPECT_EQ(answer, plat::IDOK);
  EXPECT_EQ(dialog.text, u"13.05");
}

// The keys take the interface font at 1.5 times its height, the edit at
// twice that again.
TEST(TenKeyDialog, TheKeysAndTheEditTakeTheInterfaceFont) {
  FakeShell shell;
  shell.uiFontFace = u"Noto Sans";
  shell.uiFontHeight = 10;
  CTenKeyDlg dialog(shell, nullptr);
  RunWith(dialog, [&] {
    for (int id : {3301, CTenKeyDlg::kClearKey, CTenKeyDlg::kPointKey, static_cast<int>(plat::IDOK)}) {
      EXPECT_EQ(dialog.GetDlgItem(id)->font().family(), QStringLiteral("Noto Sans")) << id;
      // 10 * 1.5 = 15 for the keys, and 15 * 2 = 30 for the edit below.
      EXPECT_EQ(dialog.GetDlgItem(id)->font().pixelSize(), 15) << id;
    }
    EXPECT_EQ(dialog.GetDlgItem(CTenKeyDlg::kEditId)->font().family(), QStringLiteral("Noto Sans"));
    EXPECT_EQ(dialog.GetDlgItem(CTenKeyDlg::kEditId)->font().pixelSize(), 30);
    Press(&dialog, plat::IDCANCEL);
  });
}

TEST(TenKeyDialog, IntegersHaveNoPointAndClearEmpties) {
  FakeShell shell;
  CTenKeyDlg dialog(shell, nullptr);
  dialog.text = u"";
  const int answer = RunWith(dialog, [&] {
    EXPECT_FALSE(dialog.GetDlgItem(CTenKeyDlg::kPointKey)->isEnabled());
    Press(&dialog, CTenKeyDlg::kBackSpaceKey);  // nothing to take
    EXPECT_EQ(dialog.GetDlgItemText(CTenKeyDlg::kEditId), u"");
    Press(&dialog, 3301);
    Press(&dialog, 3302);
    Press(&dialog, CTenKeyDlg::kClearKey);
    EXPECT_EQ(dialog.GetDlgItemText(CTenKeyDlg::kEditId), u"");
    Press(&dialog, 3303);
    Press(&dialog, plat::IDCANCEL);
  });
  EXPECT_EQ(answer, plat::IDCANCEL);
  // The edit held a 3 when Cancel was pressed; the member keeps the text it had before, because
  // only OK carries the edit over.
  EXPECT_EQ(dialog.text, u"");
}

TEST(TextDialog, TakesTheTextWithItsLineEndsAndPastes) {
  FakeShell shell;
  CDbTextDlg dialog(shell, nullptr);
  dialog.title = u"所見";
  dialog.text = u"一行目\r\n二行目";
  QySetClipboardText(u"貼付文");
  const int answer = RunWith(dialog, [&] {
    QWidget* file = dialog.GetDlgItem(CDbTextDlg::kFileButtonId);
    EXPECT_TRUE(file->isHidden());
    EXPECT_FALSE(dialog.GetDlgItem(CDbTextDlg::kVoiceButtonId)->isEnabled()) << "no recorder program";
    EXPECT_TRUE(dialog.GetDlgItem(CDbTextDlg::kVoiceButtonId)->isHidden()) << "a blank button stands there";
    auto* edit = qobject_cast<QPlainTextEdit*>(dialog.GetDlgItem(CDbTextDlg::kEditId));
    ASSERT_NE(edit, nullptr);
    // The edit works with bare line feeds. OK turns them back into CR LF, so the stored text keeps
    // the line ends it came with.
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("一行目\n二行目"));
    // Paste inserts at the cursor, so it has to stand at the end for the pasted text to follow the
    // second line.
    edit->moveCursor(QTextCursor::End);
    Press(&dialog, CDbTextDlg::kPasteButtonId);
    Press(&dialog, plat::IDOK);
  });
  EXPECT_EQ(answer, plat::IDOK);
  EXPECT_EQ(dialog.text, u"一行目\r\n二行目貼付文");
}

TEST(TextDialog, TheKeyboardMovesTheDialogUpOnlyTheFirstTime) {
  FakeShell shell;
  // Both rounds share one shell, so the second dialog finds the settings the first one left. That
  // is how it knows that the move has already happened.
  for (int round = 0; round < 2; ++round) {
    CDbTextDlg dialog(shell, nullptr);
    dialog.fileChoiceAllowed = 1;
    RunWith(dialog, [&] {
      EXPECT_TRUE(dialog.GetDlgItem(CDbTextDlg::kFileButtonId)->isVisible());
      // Puts the dialog well below the top, so that a move upwards shows as a smaller y.
      dialog.move(dialog.x(), 300);
      auto* box = qobject_cast<QCheckBox*>(dialog.GetDlgItem(CDbTextDlg::kKeyboardCheckId));
      ASSERT_NE(box, nullptr);
      // A click toggles, so a box that opens already ticked must not be clicked here.
      if (!box->isChecked()) box->click();
      if (round == 0) {
        EXPECT_LT(dialog.y(), 300) << "not moved to the top of the work area";
      } else {
        EXPECT_EQ(dialog.y(), 300) << "moved again";
      }
      box->click();  // unticked: the keyboard stays
      Press(&dialog, plat::IDOK);
    });
    // OSK stays 1 once the keyboard has been shown, while OSKCheck follows the last state of the
    // box, which was unticked before OK.
    EXPECT_EQ(shell.ints[u"DbTextDlg/OSK"], 1);
    EXPECT_EQ(shell.ints[u"DbTextDlg/OSKCheck"], 0);
  }
  // Shown when ticked, closed only when the dialog went.
  EXPECT_EQ(shell.keyboardCalls, (std::vector<int>{1, 0, 1, 0}));
}

TEST(TextDialog, TheFileChoiceStartsInTheRecordFolder) {
  FakeShell shell;
  std::vector<QyPickRequest> asked;
  std::u16string answer = u"/site/p/U1/plan.pdf";
  // The hook stands in for the file picker. It captures answer by reference, so changing the
  // string between two presses changes what the next pick returns.
  const QyPickerHook previous = QySetPickerHook([&](QWidget*, const QyPickRequest& request) {
    asked.push_back(request);
    return answer;
  });
  CDbTextDlg dialog(shell, nullptr);
  dialog.title = u"図面";
  dialog.recordFolder = u"/site/p/U1/";
  dialog.fileChoiceAllowed = 1;
  RunWith(dialog, [&] {
    Press(&dialog, CDbTextDlg::kFileButtonId);
    answer.clear();  // cancelled: the edit keeps the choice
    Press(&dialog, CDbTextDlg::kFileButtonId);
    Press(&dialog, plat::IDOK);
  });
  // The hook is global and refers to locals of this test, so the previous one has to be back
  // before they go out of scope.
  QySetPickerHook(previous);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].startFolder, u"/site/p/U1/");
  EXPECT_EQ(asked[0].filter, u"すべてのファイル|*.*||");
  EXPECT_EQ(dialog.text, u"/site/p/U1/plan.pdf");
  // The chosen path is also remembered in the settings, besides being returned as the text.
  EXPECT_EQ(shell.texts[u"DbTextDlg/Relation"], u"/site/p/U1/plan.pdf");
}

TEST(ColourDialog, TheProjectsColourTableFillsTheCustomColours) {
  FakeShell shell;
  OrvMgr project(1);  // owns the colour table handed to it
  auto* colours = new OrvDb;
  colours->SetTitle(u"Color");
  colours->AddFieldNamed(kOrvFieldInteger, u"Value", 0, 0);
  for (int c : {0x112233, 0x445566, 0x778899}) {
    colours->AppendRecords(1, 0);
    // GetCount(0) right after the append is the number of the new last record, so each colour goes
    // into its own row.
    colours->SetCellInt(0, colours->GetCount(0), c);
  }
  project.AddDb(colours);
  // A leftover from an earlier colour table. The project has only three colours, so this fourth
  // entry must be emptied, as checked at the end.
  shell.texts[u"ColorCustom/Color4"] = u"5";
  CColorSelDlg dialog(shell, &project, nullptr);
  dialog.title = u"塗装色";
  dialog.color = 0x0000FF;
  const int answer = RunWith(dialog, [&] {
    auto* swatch = qobject_cast<QLabel*>(dialog.GetDlgItem(CColorSelDlg::kSwatchId));
    ASSERT_NE(swatch, nullptr);
    // Red sits in the low byte: 0x0000FF reads 255,0,0, and 0x445566 further down reads 102,85,68.
    EXPECT_EQ(swatch->text(), QStringLiteral("255,0,0"));
    QyColorBar* bar = dialog.Bar();
    ASSERT_NE(bar, nullptr);
    ASSERT_GE(bar->Colors().size(), 3u);
    EXPECT_EQ(bar->Colors().back(), 0x778899u);
    // The table's colours stand at the end of the bar in record order, so the last cell but one is
    // 0x445566. sendEvent delivers the press at once, and the swatch can be read right after it.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(bar->CellRect(static_cast<int>(bar->Colors().size()) - 2).center()),
                      QPointF(), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &press);
    EXPECT_EQ(swatch->text(), QStringLiteral("102,85,68"));
    Press(&dialog, plat::IDOK);
  });
  EXPECT_EQ(answer, plat::IDOK);
  EXPECT_EQ(dialog.color, 0x445566u);
  // Settings hold colours as decimal text under keys counted from 1, so the third record is
  // Color3.
  EXPECT_EQ(shell.texts[u"ColorCustom/Color3"], u"7833753");  // 0x778899
  EXPECT_EQ(shell.texts[u"ColorCustom/Color4"], u"");
  EXPECT_EQ(shell.texts[u"ColorCustom/Color100"], u"");
  EXPECT_EQ(shell.texts[u"ColorCustom/Title"], u"カスタム色");
}

// The other-colour button speaks the language of the program's interface,
// whatever the locale of the system it runs on.
TEST(ColourDialog, TheOtherColourButtonFollowsTheProgramsLanguage) {
  // Keeps the current default locale. setDefault acts on the whole process, so it is put back
  // after the loop for the tests that follow.
  const QLocale before;
  const struct {
    QLocale::Language language;
    const char16_t* caption;
  } cases[] = {{QLocale::Japanese, u"その他..."}, {QLocale::English, u"Other..."}};
  for (const auto& c : cases) {
    QLocale::setDefault(QLocale(c.language));
    FakeShell shell;
    CColorSelDlg dialog(shell, nullptr, nullptr);
    dialog.title = u"色";
    RunWith(dialog, [&] {
      ASSERT_NE(dialog.Bar(), nullptr);
      ASSERT_NE(dialog.Bar()->OtherButton(), nullptr);
      EXPECT_EQ(dialog.Bar()->OtherButton()->text().toStdU16String(), c.caption);
      Press(&dialog, plat::IDCANCEL);
    });
  }
  QLocale::setDefault(before);
}

double Now() { return DateTimeToSerial(QDateTime::currentDateTime()); }

TEST(DateDialog, AnEmptyCellOpensAtNowAndClearStoresZero) {
  FakeShell shell;
  CDbDateDlg dialog(kDateDialogTemplate, shell, nullptr);
  dialog.value = 0.0;
  const int answer = RunWith(dialog, [&] {
    EXPECT_EQ(dialog.windowTitle(), QString());
    ASSERT_NE(dialog.Control(), nullptr);
    // Serials count days, so 2.0 / 86400 allows two seconds between opening the dialog and this
    // check.
    EXPECT_NEAR(dialog.Control()->GetValue(), Now(), 2.0 / 86400);
    EXPECT_FALSE(dialog.Control()->Edit()->displayFormat().contains('H')) << "a date-only field shows a time";
    // Clear closes the dialog by itself and answers IDOK, so a caller stores the 0 just as it
    // would a chosen date.
    Press(&dialog, CDbDateDlg::kClearId);
  });
  EXPECT_EQ(answer, plat::IDOK);
  EXPECT_EQ(dialog.value, 0.0);
}

TEST(DateDialog, TodayStaysOpenAndOkStoresIt) {
  FakeShell shell;
  CDbDateDlg dialog(kDateTimeDialogTemplate, shell, nullptr);
  dialog.withTime = 1;
  dialog.value = 40000.25;  // 2009-07-06 06:00
  const int answer = RunWith(dialog, [&] {
    EXPECT_DOUBLE_EQ(dialog.Control()->GetValue(), 40000.25);
    EXPECT_EQ(dialog.GetDlgItemText(CDbDateDlg::kTodayId), u"現在の日時");
    // Only the control changes here; the value member takes the new time when OK is pressed.
    Press(&dialog, CDbDateDlg::kTodayId);
    EXPECT_TRUE(dialog.isVisible());
    Press(&dialog, plat::IDOK);
  });
  EXPECT_EQ(answer, plat::IDOK);
  EXPECT_NEAR(dialog.value, Now(), 2.0 / 86400);
}

TEST(DateDialog, TheCalendarPopupOffersOkCancelAndToday) {
  FakeShell shell;
  CDbDateDlg dialog(kDateDialogTemplate, shell, nullptr);
  dialog.value = 40000.0;
  QStringList captions;
  RunWith(dialog, [&] {
    // ShowCalendar blocks until the popup closes, so the clicks inside it have to be queued
    // beforehand.
    QTimer::singleShot(0, [&] {
      // The calendar may be open as a popup or as a modal window, so both are tried.
      QWidget* popup = QApplication::activePopupWidget();
      if (!popup) popup = QApplication::activeModalWidget();
      ASSERT_NE(popup, nullptr);
      for (QPushButton* b : popup->findChildren<QPushButton*>()) captions << b->text();
      // Today has to be clicked before OK, since OK closes the popup with the date selected at
      // that moment.
      for (QPushButton* b : popup->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("今日")) b->click();
      for (QPushButton* b : popup->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("OK")) b->click();
    });
    dialog.Control()->ShowCalendar();
    Press(&dialog, plat::IDOK);
  });
  EXPECT_EQ(captions, (QStringList{QStringLiteral("OK"), QStringLiteral("Cancel"), QStringLiteral("今日")}));
  // Whole days are compared, because only the date matters here and not the time of day.
  EXPECT_EQ(std::floor(dialog.value), std::floor(Now()));
}

TEST(DateSerial, DaysCountFromTheEndOf1899) {
  EXPECT_EQ(SerialToDateTime(0.0), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
  // The fraction is the part of the day: 0.75 * 24 = 18 hours.
  EXPECT_EQ(SerialToDateTime(45000.75), QDateTime(QDate(2023, 3, 15), QTime(18, 0)));
  EXPECT_DOUBLE_EQ(DateTimeToSerial(QDateTime(QDate(2023, 3, 15), QTime(18, 0))), 45000.75);
}

TEST(DictionaryDialog, PreselectsAndAnswersTheChosenEntry) {
  FakeShell shell;
  CDicKeyDlg dialog(shell, nullptr);
  const std::u16string longEntry = u"[4] ヒマラヤスギ（公園北口の並木、樹高二十メートル超、要剪定）";
  dialog.entries = {u"[1] サクラ", u"[2] イチョウ", u"[3] ケヤキ", longEntry};
  // A row index from 0, not the number in brackets: 1 is the entry marked [2], and the 2 answered
  // at the end is [3].
  dialog.selection = 1;
  const int answer = RunWith(dialog, [&] {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("辞書データ選択"));
    auto* list = dynamic_cast<QyListBox*>(dialog.GetDlgItem(CDicKeyDlg::kListId));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 4);
    EXPECT_EQ(list->currentRow(), 1);
    // An entry too wide for the list in its large font shows whole as the
    // item's tooltip; one that fits has none.
    EXPECT_TRUE(list->GetItemToolTip(0).isNull());
    EXPECT_EQ(list->GetItemToolTip(3).toStdU16String(), longEntry);
    list->setCurrentRow(2);
    Press(&dialog, plat::IDOK);
  });
  EXPECT_EQ(answer, plat::IDOK);
  EXPECT_EQ(dialog.selection, 2);
}

TEST(FieldPopupMenu, ColumnBreaksStartNewColumnsAndAClickAnswersTheId) {
  FakeShell shell;
  QWidget owner;
  FieldInputDialogs dialogs(shell, &owner, [] { return nullptr; });
  std::vector<std::u16string> texts;
  for (int i = 0; i < 13; ++i) texts.push_back(u"e" + std::u16string(1, static_cast<char16_t>(u'a' + i)));
  std::vector<bool> checked(13, false);
  // Index 8 is the ninth text, 'a' + 8 = 'i', hence the button "ei" looked for below.
  checked[8] = true;
  int chosen = 0;
  // The menu is only built, not run, so the buttons are clicked directly. A click writes through
  // the pointer, so chosen has to outlive the menu.
  std::unique_ptr<QMenu> menu(dialogs.BuildPopupMenu(DictionaryMenuItems(texts, checked, true), &chosen));
  auto* grid = menu->findChild<QGridLayout*>();
  ASSERT_NE(grid, nullptr);
  // The 13 texts and the manual entry make 14 items, laid out as two columns of seven.
  EXPECT_EQ(grid->columnCount(), 2);
  EXPECT_EQ(grid->rowCount(), 7);
  QPushButton* other = nullptr;
  for (QPushButton* b : menu->findChildren<QPushButton*>()) {
    if (b->text() == QStringLiteral("その他手入力...")) other = b;
    if (b->text() == QStringLiteral("ei")) EXPECT_TRUE(b->isChecked());
  }
  ASSERT_NE(other, nullptr);
  other->click();
  // Ids are the base plus the index from 0. The texts take 0 to 12, which leaves 13 for the manual
  // entry behind them.
  EXPECT_EQ(chosen, kDictionaryMenuBase + 13);
}

}  // namespace
