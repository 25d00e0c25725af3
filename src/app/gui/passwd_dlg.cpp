/*
 * Asks for a password through the keyboard entry dialog it derives from, which supplies the
 * entered text. This class adds its own template and the label that shows name, which the caller
 * sets before the run because OnInitDialog reads it.
 */
#include "app/gui/passwd_dlg.h"

#include "platform/gui/plat_controls.h"
#include "ui/gui/qy_static_controls.h"
#include "ui/qy_dialog_template.h"

namespace {

using Kind = QyDialogItemKind;

}  // namespace

// The comma expression registers the template before the base constructor receives its id, so
// callers need not register it themselves.
CPasswdDlg::CPasswdDlg(QWidget* parent) : CKeyboardEntryDlg((RegisterTemplate(), kTemplateId), kSection, parent) {
  setObjectName("CPasswdDlg");
}

void CPasswdDlg::RegisterTemplate() {
  if (QyFindDialogTemplate(kTemplateId) != nullptr) return;
  QyDialogTemplate t;
  t.id = kTemplateId;
  t.caption = u"パスワードの入力";
  t.width = 520;
  t.height = 206;
  t.items = {
      QyMakeDialogItem(kNameStatic, Kind::kStatic, u"", 14, 10, 492, 30),
      QyMakeDialogItem(-1, Kind::kStatic, u"を開くにはパスワードが必要です。", 14, 44, 492, 24),
      QyMakeDialogItem(kKeyEdit, Kind::kEdit, u"", 14, 74, 492, 48),
      QyMakeDialogItem(kKeyboardCheck, Kind::kPushButton, u"キーボード", 14, 144, 150, 48),
      QyMakeDialogItem(plat::IDOK, Kind::kDefPushButton, u"決定", 176, 144, 150, 48),
      QyMakeDialogItem(plat::IDCANCEL, Kind::kPushButton, u"キャンセル", 338, 144, 168, 48),
  };
  QyAddDialogTemplate(kQyMainModule, std::move(t));
}

bool CPasswdDlg::OnInitDialog() {
  CKeyboardEntryDlg::OnInitDialog();
  if (QyStaticText* label = AttachStaticText(kNameStatic, 1.5, kDtSingleLine | kDtVCenter | kDtPathEllipsis)) {
    label->SetText(QString::fromStdU16String(name));
    // The label may cut a long path, so the tool tip holds it in full.
    label->setToolTip(QString::fromStdU16String(name));
  }
  return true;
}
