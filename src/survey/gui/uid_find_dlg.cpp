/*
 * Takes a UID from typing, from the history list or from an on-screen keypad, with the form as the
 * state shared with the caller. The data exchange fills the combo from the form and, on saving,
 * writes the combo's text back. A keypad click makes a full round trip in between: combo text into
 * the form, the form's own edit, the result back into the combo. The layout is a template built in
 * code and registered before the base class is constructed.
 */
#include "survey/gui/uid_find_dlg.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include "survey/db_list_shell.h"
#include "survey/gui/button_image.h"
#include "survey/gui/field_dialog_kit.h"
#include "survey/uid_find.h"
#include "ui/qy_dialog_placement.h"
#include "ui/qy_dialog_template.h"

namespace {

constexpr char16_t kSection[] = u"UidFindDlg";
constexpr int kKey = 64, kGap = 6, kLeft = 10, kTop = 54;

void RegisterTemplate() {
  if (QyFindDialogTemplate(CUidFindDlg::kTemplateId) != nullptr) return;
  QyDialogTemplate t;
  t.id = CUidFindDlg::kTemplateId;
  t.caption = u"UID 検索";
  // Four key columns with three gaps give 20 + 256 + 18 = 294. The height below counts four keypad
  // rows and one button row: 54 + 5 * 70 + 10 = 414.
  t.width = kLeft * 2 + 4 * kKey + 3 * kGap;
  t.height = kTop + 5 * (kKey + kGap) + kLeft;
  using Kind = QyDialogItemKind;
  t.items.push_back(QyMakeDialogItem(CUidFindDlg::kUidCombo, Kind::kComboEdit, u"", kLeft, 10, t.width - 2 * kLeft, 34));
  // 7 8 9 / 4 5 6 / 1 2 3 / 0 and the point; BS and CLR in the fourth column.
  auto at = [&](int id, int column, int row) {
    // Keys lie on a grid of 70 (key plus gap): column 3, row 1 starts at x = 10 + 210 = 220 and y
    // = 54 + 70 = 124.
    t.items.push_back(QyMakeDialogItem(id, Kind::kPushButton, UidKeypadCaption(id), kLeft + column * (kKey + kGap),
                                       kTop + row * (kKey + kGap), kKey, kKey));
  };
  // The ids run in reading order, so i = 4 is the middle key at column 1, row 1.
  for (int i = 0; i < 9; ++i) at(kUidKeypadFirst + i, i % 3, i / 3);
  at(kUidKeypadZero, 0, 3);
  at(kUidKeypadPoint, 1, 3);
  at(kUidKeypadBackspace, 3, 0);
  at(kUidKeypadClear, 3, 1);
  const int buttonsTop = kTop + 4 * (kKey + kGap);
  t.items.push_back(QyMakeDialogItem(1, Kind::kDefPushButton, u"検索", kLeft, buttonsTop, 2 * kKey + kGap, kKey));
  // Each button spans two keys and their gap, 134 wide: the first ends at 144, and this one starts
  // at 10 + 140 = 150.
  t.items.push_back(QyMakeDialogItem(2, Kind::kPushButton, u"閉じる", kLeft + 2 * (kKey + kGap), buttonsTop,
                                     2 * kKey + kGap, kKey));
  QyAddDialogTemplate(kQyMainModule, t);
}

}  // namespace

// The comma expression registers the template first and then yields its id, so the base class is
// given an id that already has a template.
CUidFindDlg::CUidFindDlg(QWidget* parent, UidFindForm& form, DbListShell& shell)
    : QyDialogBase((RegisterTemplate(), kTemplateId), parent), form_(form), shell_(shell) {
  setObjectName("CUidFindDlg");
  SetPlacementMode(kQyPlacePosition, kSection);
}

QComboBox* CUidFindDlg::Combo() const { return qobject_cast<QComboBox*>(GetDlgItem(kUidCombo)); }

void CUidFindDlg::DoDataExchange(QyDataExchange* pDX) {
  QComboBox* combo = Combo();
  if (pDX->m_bSaveAndValidate) {
    form_.text = combo->currentText().toStdU16String();
    return;
  }
  combo->clear();
  for (const std::u16string& entry : form_.history) combo->addItem(QString::fromStdU16String(entry));
  // The text is set after the items, because Qt selects the first item added to an empty combo and
  // would show it in the edit.
  combo->setEditText(QString::fromStdU16String(form_.text));
}

bool CUidFindDlg::OnInitDialog() {
  QyDialogBase::OnInitDialog();
  const QFont font = field_dialog_kit::UiFont(shell_, 1.0, this->font());
  // Ids 1 and 2 are the search and close buttons of the template.
  for (int id = 1; id <= 2; ++id) {
    auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id));
    if (button == nullptr) continue;
    button->setFont(font);
    button->setIcon(ButtonImage(shell_, id == 1 ? u"find.png" : u"cancel.png"));
    button->setIconSize(QSize(24, 24));
  }
  for (int id = kUidKeypadFirst; id <= kUidKeypadClear; ++id)
    if (QWidget* key = GetDlgItem(id)) key->setFont(font);
  Combo()->setFocus();
  return true;
}

bool CUidFindDlg::OnCommand(int commandId) {
  if (commandId >= kUidKeypadFirst && commandId <= kUidKeypadClear) {
    OnKeypad(commandId);
    return true;
  }
  // A click on the point key is consumed here: it changes no text and does not reach the base
  // class.
  if (commandId == kUidKeypadPoint) return true;
  return QyDialogBase::OnCommand(commandId);
}

void CUidFindDlg::OnKeypad(int buttonId) {
  // The combo may hold typed text the form has not seen yet; without this copy the keypad would
  // edit the older text and the typing would be lost.
  form_.text = Combo()->currentText().toStdU16String();
  form_.OnKeypad(buttonId);
  Combo()->setEditText(QString::fromStdU16String(form_.text));
  if (QLineEdit* edit = Combo()->lineEdit()) edit->setCursorPosition(edit->text().size());
}
