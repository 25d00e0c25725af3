#include "app/gui/project_tool_host.h"

#include <algorithm>

#include <QCoreApplication>
#include <QInputDialog>
#include <QLineEdit>

#include "app/app_message_box.h"
#include "app/gui/progress_wnd.h"
#include "app/gui/tool_progress_window.h"
#include "app/status_panes.h"
#include "app/velunor_dlg_progress.h"
#include "platform/gui/plat_controls.h"
#include "ui/gui/qy_file_dialogs.h"

namespace {

bool AskHidden(const QString& title, const QString& label, std::u16string* out) {
  bool ok = false;
  const QString text = QInputDialog::getText(nullptr, title, label, QLineEdit::Password, QString(), &ok);
  if (ok) *out = text.toStdU16String();
  return ok;
}

}  // namespace

AppProjectToolHost::AppProjectToolHost() = default;
AppProjectToolHost::~AppProjectToolHost() = default;

void AppProjectToolHost::Inform(const std::u16string& text) { VelunorMessageBox(text, mb::kOk | mb::kIconInformation); }

bool AppProjectToolHost::AskYesNo(const std::u16string& text) {
  return VelunorMessageBox(text, mb::kYesNo | mb::kDefButton2 | mb::kIconInformation) == mb::kIdYes;
}

void AppProjectToolHost::Notice(const std::u16string& text, int seconds) {
  ShowPopupNotice(text, mb::kIconInformation, seconds);
}

bool AppProjectToolHost::AskPassword(const std::u16string& path, std::u16string* password) {
  return AskHidden(QStringLiteral("パスワードの入力"), QString::fromStdU16String(path), password);
}

bool AppProjectToolHost::ConfirmPassword(std::u16string* confirmation) {
  return AskHidden(QStringLiteral("パスワードの確認"),
                   QStringLiteral("パスワードをもう一度入力してください\n（注意）忘れてしまったパスワードを回復することはできません。"),
                   confirmation);
}

std::u16string AppProjectToolHost::ChooseOpenFile(const std::u16string& defaultExtension,
                                                  const std::u16string& filter, const std::u16string& title,
                                                  const std::u16string& section, const std::u16string& key) {
  return QyFileDialogRemembered(1, defaultExtension, u"", filter, title, u"", section, key, 0, nullptr);
}

void AppProjectToolHost::PumpMessages() { QCoreApplication::processEvents(); }

void AppProjectToolHost::BeginProgress() {
  progress_ = std::make_unique<VelunorDlgProgress>();
  const StatusPaneSink* panes = GetStatusPaneSink();
  if (panes != nullptr && panes->HasPanes()) {
    progress_->Begin(VelunorDlgProgress::kConfirmCancel | VelunorDlgProgress::kGlobal);
    return;
  }
  // No main dialog shows the text and the bar: the tool's own window does,
  // with its cancel button in place of the bare one.
  progress_->Begin(VelunorDlgProgress::kConfirmCancel);
  window_ = std::make_unique<ToolProgressWindow>(*progress_);
}

void AppProjectToolHost::EndProgress() {
  window_.reset();
  progress_.reset();
}

void AppProjectToolHost::SetProgressText(const std::u16string& text) {
  if (window_) window_->SetText(QString::fromStdU16String(text));
  if (progress_) progress_->SetText(text.c_str());
}

bool AppProjectToolHost::Progress(long long done, long long total) {
  if (!progress_) return false;
  if (window_ && total > 0) window_->SetPercent(static_cast<int>(std::min(100LL, done * 100 / total)));
  return progress_->SetPosRatio(static_cast<double>(done), static_cast<double>(total)) != 0;
}

void AppProjectToolHost::ShowWaitWindow(const std::u16string& caption, const std::u16string& text) {
  wait_ = std::make_unique<CProgressWnd>();
  wait_->Create(plat::MainWindow(), caption);
  wait_->SetText(text);
  QCoreApplication::processEvents();
}

void AppProjectToolHost::CloseWaitWindow() {
  if (wait_) wait_->Destroy();
  wait_.reset();
}

ToolProgressWindow* AppProjectToolHost::ProgressWindow() const { return window_.get(); }
