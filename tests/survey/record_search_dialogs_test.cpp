/*
 * Drives the attribute search and UID search dialogs through their real controls and checks what
 * reaches the form behind each. A test fills a fake shell with settings, builds a form over it and
 * opens the dialog on that form. The work inside the open dialog is a lambda started from the
 * modal loop, and it has to end by clicking OK or Cancel, since nothing else here closes the
 * dialog. Results are read from the form or the shell once the modal call has returned.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

#include "platform/gui/plat_controls.h"
#include "support/pane_fixture.h"
#include "survey/attribute_search.h"
#include "survey/gui/find_by_attr_dlg.h"
#include "survey/gui/uid_find_dlg.h"
#include "survey/uid_find.h"

namespace {

// Runs the dialog modally and the hand's work inside it.
template <class Dialog, class Work>
int RunWith(Dialog& dialog, Work work) {
  // DoModal blocks, so the work is queued first and runs as soon as the modal loop handles events.
  // Capturing by reference holds because this frame stays alive until DoModal returns.
  QTimer::singleShot(0, &dialog, [&] { work(); });
  return dialog.DoModal();
}

QAbstractButton* Button(QWidget* dialog, int id) {
  // The widget must really be a QyDialogBase, as static_cast does not check it. An id that belongs
  // to a control other than a button gives null.
  return qobject_cast<QAbstractButton*>(static_cast<QyDialogBase*>(dialog)->GetDlgItem(id));
}

TEST(FindByAttrDialog, ShowsTheRowsAskedForAndOkWritesTheChosenConditions) {
  pane_fixture::FakeShell shell;
  OrvDb table;
  table.AddFieldNamed(kOrvFieldString, u"#Name", 0, 16);
  table.AddFieldNamed(kOrvFieldReal, u"#Height", 0, 0);
  table.SetRecordCount(2);
  // The values go in as west, east; the value list later shows east first, so it does not follow
  // record order.
  table.SetCellParsed(0, 1, u"west", 0), table.SetCellParsed(0, 2, u"east", 0);
  // Two condition rows are asked for, so row 1 is visible and row 2 is hidden in the checks below.
  AttributeSearchForm form(shell, &table, 2, 0, 0, 0);
  form.Load();
  CFindByAttrMDlg dialog(nullptr, form, shell);
  const int result = RunWith(dialog, [&] {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("属性検索"));
    EXPECT_TRUE(dialog.Combo(CFindByAttrMDlg::kFieldCombo + 1)->isVisible());
    EXPECT_FALSE(dialog.Combo(CFindByAttrMDlg::kFieldCombo + 2)->isVisible());
    EXPECT_FALSE(dialog.GetDlgItem(CFindByAttrMDlg::kNarrow)->isEnabled());  // no marks yet
    QComboBox* fields = dialog.Combo(CFindByAttrMDlg::kFieldCombo);
    EXPECT_EQ(fields->itemText(0), QStringLiteral("(使用しない)"));
    EXPECT_FALSE(dialog.Combo(CFindByAttrMDlg::kValueCombo)->isEnabled());
    fields->setCurrentIndex(1);
    dialog.OnRowFieldChanged(0);
    QComboBox* values = dialog.Combo(CFindByAttrMDlg::kValueCombo);
    ASSERT_TRUE(values->isEnabled());
    EXPECT_EQ(values->count(), 2);
    EXPECT_EQ(values->itemText(0), QStringLiteral("east"));
    values->setEditText(QStringLiteral("we"));
    dialog.Combo(CFindByAttrMDlg::kModeCombo)->setCurrentIndex(kMatchBeginsWith);
    Button(&dialog, CFindByAttrMDlg::kAnyRow)->setChecked(true);
    Button(&dialog, plat::IDOK)->click();
  });
  EXPECT_EQ(result, plat::IDOK);
  // The form keeps the position in the field list, where 0 is the unused entry: choosing entry 1
  // means #Name, which is field 0 of the table.
  EXPECT_EQ(form.row[0].field, 1);
  EXPECT_EQ(form.row[0].mode, kMatchBeginsWith);
  EXPECT_EQ(form.row[0].text, u"we");
  EXPECT_EQ(form.mode, 1);
}

TEST(FindByAttrDialog, TheKeyboardCheckShowsTheKeyboardWhichClosesWithTheDialog) {
  struct Case {
    int checkedBefore;
    bool clickCheck;
    std::vector<int> calls;
  } cases[] = {
      {1, false, {1, 0}},   // checked before: shown at opening, closed at the end
      {0, true, {1, 0}},    // checked in the dialog
      {0, false, {}},       // never asked for: nothing shown, nothing closed
  };
  for (const Case& c : cases) {
    pane_fixture::FakeShell shell;
    shell.ints[u"FindByAttrMDlg/OSKCheck"] = c.checkedBefore;
    OrvDb table;
    table.AddFieldNamed(kOrvFieldString, u"#Name", 0, 16);
    AttributeSearchForm form(shell, &table, 1, 0, 0, 0);
    form.Load();
    {
      // The inner scope destroys the dialog before the checks, so a keyboard call made as late as
      // its destructor is still counted.
      CFindByAttrMDlg dialog(nullptr, form, shell);
      RunWith(dialog, [&] {
        if (c.clickCheck) Button(&dialog, CFindByAttrMDlg::kKeyboard)->click();
        Button(&dialog, plat::IDCANCEL)->click();
      });
    }
    EXPECT_EQ(shell.keyboardCalls, c.calls) << c.checkedBefore << c.clickCheck;
    // The setting stays 1 once the keyboard was shown, even though it was closed again and the
    // dialog cancelled.
    EXPECT_EQ(shell.ints[u"FindByAttrMDlg/OSK"], c.calls.empty() ? 0 : 1);
  }
}

TEST(UidFindDialog, TheKeypadTypesIntoTheComboAndOkKeepsTheText) {
  pane_fixture::FakeShell shell;
  shell.texts[u"UidFindDlg/Key0"] = u"77";
  UidFindForm form(shell);
  form.Load();
  CUidFindDlg dialog(nullptr, form, shell);
  const int result = RunWith(dialog, [&] {
    EXPECT_EQ(dialog.Combo()->currentText(), QStringLiteral("77"));
    // Starting from 77 the text goes empty, 1, 12, 1, 13.
    for (int id : {kUidKeypadClear, 3307, 3308, kUidKeypadBackspace, 3309})  // CLR 1 2 BS 3
      Button(&dialog, id)->click();
    EXPECT_EQ(dialog.Combo()->currentText(), QStringLiteral("13"));
    EXPECT_EQ(Button(&dialog, kUidKeypadPoint)->text(), QStringLiteral("．"));
    Button(&dialog, plat::IDOK)->click();
  });
  EXPECT_EQ(result, plat::IDOK);
  EXPECT_EQ(form.text, u"13");
}

// Both search dialogs dress their buttons in the interface font: the UID
// dialog at its size, the attribute search at 1.5 times it.
TEST(SearchDialogFonts, TheButtonsTakeTheInterfaceFont) {
  pane_fixture::FakeShell shell;
  shell.uiFontFace = u"Noto Sans";
  shell.uiFontHeight = 14;
  UidFindForm uidForm(shell);
  CUidFindDlg uid(nullptr, uidForm, shell);
  RunWith(uid, [&] {
    for (int id : {plat::IDOK, plat::IDCANCEL, 3301, kUidKeypadClear}) {
      EXPECT_EQ(Button(&uid, id)->font().family(), QStringLiteral("Noto Sans")) << id;
      EXPECT_EQ(Button(&uid, id)->font().pixelSize(), 14) << id;
    }
    Button(&uid, plat::IDCANCEL)->click();
  });
  OrvDb table;
  table.AddFieldNamed(kOrvFieldString, u"#Name", 0, 16);
  table.SetRecordCount(1);
  AttributeSearchForm form(shell, &table, 1, 0, 0, 0);
  form.Load();
  CFindByAttrMDlg search(nullptr, form, shell);
  RunWith(search, [&] {
    for (int id : {plat::IDOK, plat::IDCANCEL, static_cast<int>(CFindByAttrMDlg::kKeyboard)}) {
      EXPECT_EQ(Button(&search, id)->font().family(), QStringLiteral("Noto Sans")) << id;
      // 14 at the scale of 1.5 gives 21 pixels.
      EXPECT_EQ(Button(&search, id)->font().pixelSize(), 21) << id;
    }
    Button(&search, plat::IDCANCEL)->click();
  });
}

}  // namespace
