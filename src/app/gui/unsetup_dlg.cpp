#include "app/gui/unsetup_dlg.h"

#include <QApplication>
#include <QLineEdit>

#include <vector>

#include "app/app_install.h"
#include "app/app_message_box.h"
#include "app/velunor_app.h"
#include "foundation/qy_file_times.h"
#include "platform/gui/plat_controls.h"
#include "platform/plat_shell_open.h"
#include "platform/plat_wformat.h"
#include "ui/qy_dialog_template.h"

namespace {

constexpr int kWidth = 460, kHeight = 170;

}  // namespace

CUnsetupDlg::CUnsetupDlg(QWidget* parent) : QyDialogBase(kTemplateId, parent) {
  setObjectName("CUnsetupDlg");
  folder_ = GetVelunorApp().GetProgramFolder();
}

void CUnsetupDlg::RegisterTemplate() {
  if (QyFindDialogTemplate(kTemplateId) != nullptr) return;
  using Kind = QyDialogItemKind;
  QyDialogTemplate dialogTemplate;
  dialogTemplate.id = kTemplateId;
  dialogTemplate.caption = u"Velunor2 のアンインストール";
  dialogTemplate.width = kWidth;
  dialogTemplate.height = kHeight;
  dialogTemplate.items = {
      QyMakeDialogItem(kWarning, Kind::kStatic,
                       u"次のフォルダーとその中のすべてのファイル、ショートカット、登録情報を削除します。", 14, 12,
                       432, 40),
      QyMakeDialogItem(kFolder, Kind::kEdit, u"", 14, 56, 432, 24),
      QyMakeDialogItem(kListFolder, Kind::kPushButton, u"削除されるフォルダを一覧する >>", 14, 92, 240, 26),
      QyMakeDialogItem(plat::IDOK, Kind::kDefPushButton, u"OK", 262, 132, 88, 26),
      QyMakeDialogItem(plat::IDCANCEL, Kind::kPushButton, u"キャンセル", 358, 132, 88, 26),
  };
  QyAddDialogTemplate(kQyMainModule, dialogTemplate);
}

bool CUnsetupDlg::OnInitDialog() {
  QyDialogBase::OnInitDialog();
  AttachPlainButton(plat::IDOK);
  AttachPlainButton(plat::IDCANCEL);
  AttachPlainButton(kListFolder);
  SetDlgItemText(kFolder, folder_);
  if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(kFolder))) edit->setReadOnly(true);
  return true;
}

bool CUnsetupDlg::OnCommand(int commandId) {
  if (commandId == kListFolder) {
    // The file manager shows the folder.
    plat::ShellOpen(GetDlgItemText(kFolder));
    return true;
  }
  return QyDialogBase::OnCommand(commandId);
}

void CUnsetupDlg::OnOK() {
  Uninstall();
  EndDialog(plat::IDOK);
}

void CUnsetupDlg::Uninstall() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  std::vector<std::u16string> remaining;
  const bool removed = UninstallProgramFolder(folder_, remaining);
  QApplication::restoreOverrideCursor();
  VelunorMessageBox(plat::Format(u"OKボタンで、アンインストールが完了します\r\n"
                                 u" （%s のフォルダを閲覧している場合は、そのエクスプローラを先に閉じてください",
                                 folder_.c_str()),
                    mb::kOk | mb::kIconInformation);
  // The folder itself goes once this program has ended; never a root or a
  // special folder, whose files were left alone.
  if (removed) {
    RunSelfDeletingBatch(folder_, remaining);
    // And the folder is handed to the removal at a restart, which here
    // removes it at once when it is already empty.
    std::u16string folder = folder_;
    while (folder.size() > 1 && (folder.back() == u'/' || folder.back() == u'\\')) folder.pop_back();
    QyMoveFileAtReboot(folder, u"");
  }
}
