#include "app/gui/keyboard_entry_dlg.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>

#include "app/app_images.h"
#include "app/gui/app_bitmap.h"
#include "app/gui/on_screen_keyboard.h"
#include "foundation/qy_profile_values.h"
#include "platform/gui/plat_controls.h"
#include "platform/plat_logfont.h"
#include "ui/gui/qy_log_font.h"
#include "ui/qy_dialog_placement.h"

namespace {

QFont AppFont(double scale) {
  LOGFONTW font{};
  GetVelunorUiFont(&font, scale);
  return QyFontFromLogFont(font);
}

void SetButtonImage(QWidget* control, const char16_t* name, const QFont& font) {
  auto* button = qobject_cast<QAbstractButton*>(control);
  if (button == nullptr) return;
  button->setFont(font);
  const QPixmap image = LoadAppButtonImage(name);
  if (image.isNull()) return;
  button->setIcon(QIcon(image));
  button->setIconSize(QSize(24, 24));
}

}  // namespace

CKeyboardEntryDlg::CKeyboardEntryDlg(unsigned templateId, const char16_t* section, QWidget* parent)
    : QyDialogBase(templateId, parent), section_(section) {
  SetPlacementMode(kQyPlacePosition, section);
  keyboardCheck_ = QyGetProfileInt(section, u"OSKCheck", 0) != 0;
  keyboardShownBefore_ = QyGetProfileInt(section, u"OSK", 0) != 0;
}

bool CKeyboardEntryDlg::KeyboardChecked() const {
  auto* check = qobject_cast<QAbstractButton*>(GetDlgItem(kKeyboardCheck));
  return check != nullptr && check->isChecked();
}

bool CKeyboardEntryDlg::OnInitDialog() {
  QyDialogBase::OnInitDialog();
  buttonFont_ = AppFont(1.5);
  editFont_ = AppFont(2);
  SetButtonImage(GetDlgItem(plat::IDOK), u"ok.png", buttonFont_);
  SetButtonImage(GetDlgItem(plat::IDCANCEL), u"cancel.png", buttonFont_);
  SetButtonImage(GetDlgItem(kKeyboardCheck), u"03.png", buttonFont_);
  if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(kKeyEdit))) {
    edit->setEchoMode(QLineEdit::Password);
    edit->setFont(editFont_);
  }
  keyboardShown_ = false;
  // The keyboard check is a push-like check box.
  if (auto* check = qobject_cast<QAbstractButton*>(GetDlgItem(kKeyboardCheck))) {
    check->setCheckable(true);
    check->setChecked(keyboardCheck_);
  }
  HandleKeyboard();
  return true;
}

void CKeyboardEntryDlg::HandleKeyboard() {
  keyboardCheck_ = KeyboardChecked();
  QyWriteProfileInt(section_.c_str(), u"OSKCheck", keyboardCheck_ ? 1 : 0);
  if (keyboardCheck_ && ShowOnScreenKeyboard(1)) {
    if (!keyboardShown_ && !keyboardShownBefore_) {
      // The keyboard comes up at the bottom: the dialog goes to the top of
      // the work area of its monitor.
      QScreen* screen = QGuiApplication::screenAt(frameGeometry().center());
      if (screen == nullptr) screen = QGuiApplication::primaryScreen();
      if (screen != nullptr) move(x(), screen->availableGeometry().top());
    }
    keyboardShown_ = keyboardShownBefore_ = true;
    QyWriteProfileInt(section_.c_str(), u"OSK", 1);
  }
  if (QWidget* edit = GetDlgItem(kKeyEdit)) edit->setFocus();
}

bool CKeyboardEntryDlg::OnCommand(int commandId) {
  if (commandId == kKeyboardCheck) {
    HandleKeyboard();
    return true;
  }
  return QyDialogBase::OnCommand(commandId);
}

void CKeyboardEntryDlg::OnOK() {
  enteredText_ = GetDlgItemText(kKeyEdit);
  QyWriteProfileInt(section_.c_str(), u"OSK", keyboardShown_ ? 1 : 0);
  QyWriteProfileInt(section_.c_str(), u"OSKCheck", KeyboardChecked() ? 1 : 0);
  QyDialogBase::OnOK();
}

void CKeyboardEntryDlg::OnDestroy() {
  if (keyboardShown_) ShowOnScreenKeyboard(0);
  QyDialogBase::OnDestroy();
}
