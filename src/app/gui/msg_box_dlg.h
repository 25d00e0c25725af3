// CMsgBoxDlg: the resizable message box for long texts: the text in a
// scrolling read-only edit on white, OK, "コピー" (the text to the
// clipboard) and an optional close by itself after some seconds. Options:
// a button that saves the text into a log file (its path kept as
// MsgBoxDlg/LogPath), a check box that suppresses the box from then on (the
// setting DONTASK of the section the caller names), a blocked Escape, a
// fixed width, and a modeless mode in which the box deletes itself once its
// window is gone.
#pragma once
#include <string>

#include "ui/gui/qy_dialog_base.h"

class CMsgBoxDlg : public QyDialogBase {
 public:
  static constexpr unsigned kTemplateId = 1040;
  static constexpr int kText = 3101, kCopy = 3301, kSave = 3302, kDontAsk = 3601;
  static constexpr plat::UINT kCloseTimer = 1;

  explicit CMsgBoxDlg(QWidget* parent = nullptr);
  static void RegisterTemplate();

  bool copyButton = false;
  bool saveButton = false;
  bool blockEscape = false;
  int width = 0;  // above 100: the window's width
  std::u16string text;
  std::u16string caption;  // empty: the application's name
  int autoCloseSeconds = 0;
  // Settings section of the check box 3601; empty hides it. With DONTASK
  // non-zero there the box ends at once with 0 and shows nothing.
  std::u16string dontAskSection;
  // Created with Create(): the box deletes itself when its window is gone.
  bool modeless = false;

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int commandId) override;
  void DoDataExchange(QyDataExchange* pDX) override;
  // In the modeless mode OK and Cancel destroy the window.
  void OnOK() override;
  void OnCancel() override;
  void OnTimer(plat::UINT id) override;
  // The kept placement first, then a width above 100 over it.
  void OnShowWindow(bool show) override;
  void OnDestroy() override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  // 3302: the text into a log file the user names, in the OEM code page.
  void SaveToLog();
};

// Shows the long-text box modally with its copy button; without a main
// window a plain box with the text and OK.
void ShowMsgBoxDlg(const std::u16string& text, int autoCloseSeconds, const std::u16string& caption);
