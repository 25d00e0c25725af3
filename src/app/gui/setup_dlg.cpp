#include "app/gui/setup_dlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QProgressBar>

#include "app/app_install.h"
#include "app/app_message_box.h"
#include "app/velunor_app.h"
#include "foundation/qy_progress.h"
#include "platform/gui/plat_controls.h"
#include "platform/plat_shell_folders.h"
#include "ui/qy_dialog_template.h"

namespace {

constexpr int kWidth = 460, kHeight = 262;

// The copy's progress in the dialog: the file being copied, the bar, and the
// cancel request as the answer of each position.
class _CopyProgress : public QyProgress {
 public:
  explicit _CopyProgress(CSetupDlg& dialog) : dialog_(dialog) {}
  void SetText(const char16_t* text) override { dialog_.ShowCopyStatus(text ? text : u""); }
  int SetProgress(int64_t done, int64_t total) override { return dialog_.ShowCopyPosition(done, total); }
  int IsCancelled() override { return dialog_.CancelRequested() ? 1 : 0; }

 private:
  CSetupDlg& dialog_;
};

class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

void PumpMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

QAbstractButton* ButtonOf(const QyDialogBase& dialog, int id) {
  return qobject_cast<QAbstractButton*>(dialog.GetDlgItem(id));
}

}  // namespace

CSetupDlg::CSetupDlg(QWidget* parent) : QyDialogBase(kTemplateId, parent) {
  setObjectName("CSetupDlg");
  const CVelunorApp& app = GetVelunorApp();
  sourceFolder_ = app.GetProgramFolder();
  programName_ = app.GetFileTitle();
}

void CSetupDlg::SetSource(const std::u16string& folder, const std::u16string& programName) {
  sourceFolder_ = folder;
  programName_ = programName;
}

void CSetupDlg::RegisterTemplate() {
  if (QyFindDialogTemplate(kTemplateId) != nullptr) return;
  using Kind = QyDialogItemKind;
  QyDialogTemplate dialogTemplate;
  dialogTemplate.id = kTemplateId;
  dialogTemplate.caption = u"Velunor2 のインストール";
  dialogTemplate.width = kWidth;
  dialogTemplate.height = kHeight;
  dialogTemplate.items = {
      QyMakeDialogItem(-1, Kind::kStatic, u"インストール先フォルダー(&F):", 14, 12, 430, 20),
      QyMakeDialogItem(kBaseFolder, Kind::kEdit, u"", 14, 34, 432, 24),
      QyMakeDialogItem(kStartMenu, Kind::kCheckBox, u"スタートメニューに登録する", 14, 70, 432, 22),
      QyMakeDialogItem(kDesktop, Kind::kCheckBox, u"デスクトップにショートカットを作成する", 14, 96, 432, 22),
      QyMakeDialogItem(kAllUsers, Kind::kCheckBox, u"全ユーザー共通のメニューに登録する（管理者権限が必要）", 14, 122,
                       432, 22),
      QyMakeDialogItem(kBusyText, Kind::kStatic, u"インストール中です", 14, 156, 432, 20),
      QyMakeDialogItem(kProgress, Kind::kStatic, u"", 14, 178, 432, 18),
      QyMakeDialogItem(kStatus, Kind::kStatic, u"", 14, 200, 432, 20),
      QyMakeDialogItem(plat::IDOK, Kind::kDefPushButton, u"OK", 262, 226, 88, 26),
      QyMakeDialogItem(plat::IDCANCEL, Kind::kPushButton, u"キャンセル", 358, 226, 88, 26),
      QyMakeDialogItem(kStop, Kind::kPushButton, u"キャンセル", 358, 226, 88, 26),
  };
  QyAddDialogTemplate(kQyMainModule, dialogTemplate);
}

bool CSetupDlg::OnInitDialog() {
  QyDialogBase::OnInitDialog();
  AttachPlainButton(plat::IDOK);
  AttachPlainButton(plat::IDCANCEL);
  AttachBrowseDirEdit(kBaseFolder, u"インストール先フォルダー", 0, nullptr, nullptr);
  // The bar takes the place of its item.
  if (QWidget* place = GetDlgItem(kProgress)) {
    progress_ = new QProgressBar(this);
    progress_->setObjectName("CopyProgress");
    progress_->setRange(0, 100);
    progress_->setGeometry(place->geometry());
    place->hide();
    plat::SetControlId(place, 0);
    plat::SetControlId(progress_, kProgress);
  }
  baseFolder_ = plat::GetShellFolderPath(plat::shell_folder::kLocalAppData);
  SetDlgItemText(kBaseFolder, baseFolder_);
  if (QAbstractButton* check = ButtonOf(*this, kStartMenu)) check->setChecked(startMenu_);
  if (QAbstractButton* check = ButtonOf(*this, kDesktop)) check->setChecked(desktop_);
  if (QAbstractButton* check = ButtonOf(*this, kAllUsers)) {
    check->setChecked(allUsers_);
    if (!plat::IsProcessElevated()) {
      check->setChecked(false);
      check->setEnabled(false);
    }
  }
  SetBusy(false);
  return true;
}

void CSetupDlg::SaveData() {
  baseFolder_ = GetDlgItemText(kBaseFolder);
  auto checked = [this](int id) {
    QAbstractButton* check = ButtonOf(*this, id);
    return check && check->isChecked() && check->isEnabled();
  };
  startMenu_ = checked(kStartMenu);
  desktop_ = checked(kDesktop);
  allUsers_ = checked(kAllUsers);
  if (baseFolder_.empty() || (baseFolder_.back() != u'/' && baseFolder_.back() != u'\\')) baseFolder_ += u'/';
  installFolder_ = InstallFolderOf(baseFolder_);
}

void CSetupDlg::SetBusy(bool busy) {
  busy_ = busy;
  for (const int id : {kBaseFolder, kStartMenu, kDesktop})
    if (QWidget* item = GetDlgItem(id)) item->setEnabled(!busy);
  if (QWidget* item = GetDlgItem(kAllUsers)) item->setEnabled(!busy && plat::IsProcessElevated());
  for (const int id : {plat::IDOK, plat::IDCANCEL})
    if (QWidget* item = GetDlgItem(id)) {
      item->setEnabled(!busy);
      item->setVisible(!busy);
    }
  for (const int id : {kBusyText, kStatus, kProgress, kStop})
    if (QWidget* item = GetDlgItem(id)) item->setVisible(busy);
  if (progress_ && busy) progress_->setValue(0);
  if (busy) SetDlgItemText(kStatus, u"");
}

void CSetupDlg::OnOK() {
  if (busy_) return;
  SaveData();
  if (IsInProgramFilesFolder(installFolder_) &&
      VelunorMessageBox(u"Program filesフォルダへのインストールは推奨できません 管理者としての実行が要求されます\r\n"
                        u"　このまま強行しますか？",
                        mb::kYesNo | mb::kIconExclamation) != mb::kIdYes)
    return;
  if (Install() == 1) {
    EndDialog(plat::IDOK);
    return;
  }
  SetBusy(false);
}

void CSetupDlg::OnCancel() {
  // While copying, closing the window asks like the cancel button.
  if (busy_) {
    AskToStop();
    return;
  }
  QyDialogBase::OnCancel();
}

bool CSetupDlg::OnCommand(int commandId) {
  if (commandId == kStop) {
    AskToStop();
    return true;
  }
  return QyDialogBase::OnCommand(commandId);
}

void CSetupDlg::AskToStop() {
  if (cancelRequested_) return;
  if (VelunorMessageBox(u"インストールを中止しますか？", mb::kYesNo | mb::kIconQuestion) == mb::kIdYes)
    cancelRequested_ = true;
}

int CSetupDlg::Install() {
  if (!CheckInstallFolder(installFolder_)) return 0;
  WaitCursor wait;
  cancelRequested_ = false;
  SetBusy(true);
  PumpMessages();
  InstallRequest request;
  request.sourceFolder = sourceFolder_;
  request.installFolder = installFolder_;
  request.programName = programName_;
  request.startMenu = startMenu_;
  request.desktop = desktop_;
  request.allUsers = allUsers_;
  _CopyProgress progress(*this);
  return InstallProgramFolder(request, &progress);
}

void CSetupDlg::ShowCopyStatus(const std::u16string& text) {
  SetDlgItemText(kStatus, text);
  PumpMessages();
}

int CSetupDlg::ShowCopyPosition(int64_t done, int64_t total) {
  if (progress_ && total > 0) progress_->setValue(static_cast<int>(done * 100 / total));
  PumpMessages();
  return cancelRequested_ ? 1 : 0;
}
