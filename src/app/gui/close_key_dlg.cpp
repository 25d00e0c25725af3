#include "app/gui/close_key_dlg.h"

#include <QAbstractButton>
#include <QBitmap>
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
#include "platform/plat_wformat.h"
#include "ui/gui/qy_log_font.h"
#include "ui/qy_dialog_placement.h"
#include "ui/qy_dialog_template.h"

namespace {

using Kind = QyDialogItemKind;
constexpr int kWidth = 440, kHeight = 170;
constexpr plat::UINT kCountdownTimer = 1;
int tickMs = 1000;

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

CCloseKeyDlg::CCloseKeyDlg(QWidget* parent) : QyDialogBase(kTemplateId, parent) {
  setObjectName("CCloseKeyDlg");
  SetPlacementMode(kQyPlacePosition, kSection);
  keyboardCheck_ = QyGetProfileInt(kSection, u"OSKCheck", 0) != 0;
  keyboardShownBefore_ = QyGetProfileInt(kSection, u"OSK", 0) != 0;
}

CCloseKeyDlg::~CCloseKeyDlg() = default;

void CCloseKeyDlg::SetTickMilliseconds(int ms) { tickMs = ms > 0 ? ms : 1000; }

void CCloseKeyDlg::RegisterTemplate() {
  if (QyFindDialogTemplate(kTemplateId) != nullptr) return;
  QyDialogTemplate t;
  t.id = kTemplateId;
  t.caption = u"終了します";
  t.width = kWidth;
  t.height = kHeight;
  t.items = {
      QyMakeDialogItem(-1, Kind::kStatic, u"終了キーを入力してください", 14, 12, 412, 24),
      QyMakeDialogItem(kKeyEdit, Kind::kEdit, u"", 14, 40, 412, 44),
      QyMakeDialogItem(kKeyboardCheck, Kind::kPushButton, u"キーボード", 14, 110, 120, 44),
      QyMakeDialogItem(plat::IDOK, Kind::kDefPushButton, u"決定", 142, 110, 104, 44),
      QyMakeDialogItem(plat::IDCANCEL, Kind::kPushButton, u"キャンセル", 254, 110, 172, 44),
  };
  QyAddDialogTemplate(kQyMainModule, std::move(t));
}

bool CCloseKeyDlg::KeyboardChecked() const {
  auto* check = qobject_cast<QAbstractButton*>(GetDlgItem(kKeyboardCheck));
  return check != nullptr && check->isChecked();
}

bool CCloseKeyDlg::OnInitDialog() {
  QyDialogBase::OnInitDialog();
  buttonFont_ = AppFont(1.5);
  editFont_ = AppFont(2);
  SetButtonImage(GetDlgItem(plat::IDOK), u"ok.png", buttonFont_);
  SetButtonImage(GetDlgItem(plat::IDCANCEL), u"cancel.png", buttonFont_);
  SetButtonImage(GetDlgItem(kKeyboardCheck), u"03.png", buttonFont_);
  cancelCaption_ = GetDlgItemText(plat::IDCANCEL);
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
  SetTimer(kCountdownTimer, static_cast<plat::UINT>(tickMs));
  return true;
}

void CCloseKeyDlg::HandleKeyboard() {
  keyboardCheck_ = KeyboardChecked();
  QyWriteProfileInt(kSection, u"OSKCheck", keyboardCheck_ ? 1 : 0);
  if (keyboardCheck_ && ShowOnScreenKeyboard(1)) {
    if (!keyboardShown_ && !keyboardShownBefore_) {
      // The keyboard comes up at the bottom: the dialog goes to the top of
      // the work area of its monitor.
      QScreen* screen = QGuiApplication::screenAt(frameGeometry().center());
      if (screen == nullptr) screen = QGuiApplication::primaryScreen();
      if (screen != nullptr) move(x(), screen->availableGeometry().top());
    }
    keyboardShown_ = keyboardShownBefore_ = true;
    QyWriteProfileInt(kSection, u"OSK", 1);
  }
  if (QWidget* edit = GetDlgItem(kKeyEdit)) edit->setFocus();
}

bool CCloseKeyDlg::OnCommand(int commandId) {
  if (commandId == kKeyboardCheck) {
    HandleKeyboard();
    return true;
  }
  return QyDialogBase::OnCommand(commandId);
}

void CCloseKeyDlg::OnOK() {
  enteredKey_ = GetDlgItemText(kKeyEdit);
  QyWriteProfileInt(kSection, u"OSK", keyboardShown_ ? 1 : 0);
  QyWriteProfileInt(kSection, u"OSKCheck", KeyboardChecked() ? 1 : 0);
  QyDialogBase::OnOK();
}

void CCloseKeyDlg::OnTimer(plat::UINT id) {
  if (id != kCountdownTimer) return QyDialogBase::OnTimer(id);
  ++ticks_;
  if (ticks_ > kLastTick) {
    KillTimer(kCountdownTimer);
    EndDialog(0);
    return;
  }
  SetDlgItemText(plat::IDCANCEL, plat::Format(u"%s = %d", cancelCaption_.c_str(), kLastTick - ticks_));
}

void CCloseKeyDlg::OnDestroy() {
  KillTimer(kCountdownTimer);
  if (keyboardShown_) ShowOnScreenKeyboard(0);
  QyDialogBase::OnDestroy();
}

bool ConfirmExitKey(QWidget* parent, const std::u16string& exitCode) {
  CCloseKeyDlg::RegisterTemplate();
  CCloseKeyDlg dialog(parent);
  return dialog.DoModal() == plat::IDOK && dialog.EnteredKey() == exitCode;
}
