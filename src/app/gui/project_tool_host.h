// The application's host of the project tools: its message boxes, popup
// notices, file choices and password dialogs, and the message loop between
// steps.
#pragma once
#include <memory>

#include "tools/project_def_host.h"

class CProgressWnd;
class ToolProgressWindow;
class VelunorDlgProgress;

class AppProjectToolHost : public ProjectToolHost {
 public:
  AppProjectToolHost();
  ~AppProjectToolHost() override;
  void Inform(const std::u16string& text) override;
  bool AskYesNo(const std::u16string& text) override;
  void Notice(const std::u16string& text, int seconds) override;
  bool AskPassword(const std::u16string& path, std::u16string* password) override;
  bool ConfirmPassword(std::u16string* confirmation) override;
  std::u16string ChooseOpenFile(const std::u16string& defaultExtension, const std::u16string& filter,
                                const std::u16string& title, const std::u16string& section,
                                const std::u16string& key) override;
  void PumpMessages() override;
  // The main dialog's progress in its status pane, with the cancel button
  // and a question before a cancel takes effect; without a main dialog, a
  // window of the tool's own shows the text, the bar and a cancel button.
  void BeginProgress() override;
  void EndProgress() override;
  void SetProgressText(const std::u16string& text) override;
  bool Progress(long long done, long long total) override;
  // The program's progress window over the main window.
  void ShowWaitWindow(const std::u16string& caption, const std::u16string& text) override;
  void CloseWaitWindow() override;
  // The tool's own progress window while one is shown, else null.
  ToolProgressWindow* ProgressWindow() const;

 private:
  std::unique_ptr<VelunorDlgProgress> progress_;
  std::unique_ptr<ToolProgressWindow> window_;
  std::unique_ptr<CProgressWnd> wait_;
};
