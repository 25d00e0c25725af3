// The main dialog's update check: the download of a newer version and, when
// the user wants it, the restart into it.
#include "app/app_message_box.h"
#include "app/gui/velunor_dlg.h"
#include "app/gui/zq_status_bar.h"
#include "app/module_update.h"
#include "app/program_update.h"
#include "app/velunor_app.h"
#include "foundation/qy_trace.h"
#include "survey/db_list_wnd.h"
#include "survey/delayed_save.h"

void CVelunorDlg::CheckForUpdate() {
  CVelunorApp& app = GetVelunorApp();
  const std::u16string program = app.GetProgramPath();
  const std::u16string own = ProgramVersionText(program);
  if (own.empty()) return;
  ProgramUpdateHooks hooks;
  hooks.ask = [](const std::u16string& question) {
    return VelunorMessageBox(question, mb::kYesNo | mb::kIconQuestion) == mb::kIdYes;
  };
  hooks.status = [this](const std::u16string& text) {
    if (statusBar_ != nullptr) statusBar_->SetPaneText(0, text, 0);
  };
  std::u16string message;
  const int result = DownloadUpdate(program, own, 1, message, hooks);
  if (result != 1) {
    if (!message.empty()) VelunorMessageBox(message, mb::kIconInformation);
    return;
  }
  if (VelunorMessageBox(message + u"\r\n　再起動しますか？", mb::kYesNo | mb::kIconQuestion) != mb::kIdYes) {
    VelunorMessageBox(u"更新されたモジュールは次回の起動から反映されます", mb::kIconInformation);
    return;
  }
  // The program ends only with the project saved; a save that fails keeps
  // it running, and the staged file waits for the next start.
  if (records_ != nullptr) records_->Pane().SaveChangedDataAndWait(delayed_save::kCloseWaitMs);
  if (GetProject() != nullptr && !SaveProject(nullptr, 0, 0)) {
    QyTrace(u"update: the project could not be saved before the restart");
    VelunorMessageBox(u"プロジェクトを保存できませんでした\r\n" + session_.LastSaveError() + u"\r\n\r\n" +
                          u"更新されたモジュールは次回の起動から反映されます",
                      mb::kIconExclamation);
    return;
  }
  std::u16string refusal;
  if (!UpdateStagedModules(program, app.GetCommandLine(), false, &refusal)) {
    // The staged file was refused (or the updater could not start): the
    // program keeps running as it is.
    if (!refusal.empty()) VelunorMessageBox(refusal, mb::kOk | mb::kIconExclamation);
    return;
  }
  QyTrace(u"update: ended for the module update");
  StorePlacement();
  done(0);
}
