#include "app/gui/close_key_dlg.h"

#include "platform/gui/plat_controls.h"
#include "platform/plat_wformat.h"
#include "ui/qy_dialog_template.h"

namespace {

using Kind = QyDialogItemKind;
constexpr int kWidth = 440, kHeight = 170;
constexpr plat::UINT kCountdownTimer = 1;
int tickMs = 1000;

}  // namespace

CCloseKeyDlg::CCloseKeyDlg(QWidget* parent) : CKeyboardEntryDlg(kTemplateId, kSection, parent) {
  setObjectName("CCloseKeyDlg");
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

bool CCloseKeyDlg::OnInitDialog() {
  CKeyboardEntryDlg::OnInitDialog();
  cancelCaption_ = GetDlgItemText(plat::IDCANCEL);
  SetTimer(kCountdownTimer, static_cast<plat::UINT>(tickMs));
  return true;
}

void CCloseKeyDlg::OnTimer(plat::UINT id) {
  if (id != kCountdownTimer) return CKeyboardEntryDlg::OnTimer(id);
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
  CKeyboardEntryDlg::OnDestroy();
}

bool ConfirmExitKey(QWidget* parent, const std::u16string& exitCode) {
  CCloseKeyDlg::RegisterTemplate();
  CCloseKeyDlg dialog(parent);
  return dialog.DoModal() == plat::IDOK && dialog.EnteredKey() == exitCode;
}
