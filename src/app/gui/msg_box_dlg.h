// CMsgBoxDlg: the resizable message box for long texts: the text in a
// scrolling read-only edit on white, OK, "コピー" (the text to the
// clipboard) and an optional close by itself after some seconds.
#pragma once
#include <string>

#include "ui/gui/qy_dialog_base.h"

class CMsgBoxDlg : public QyDialogBase {
 public:
  static constexpr unsigned kTemplateId = 1040;
  static constexpr int kText = 3101, kCopy = 3301;
  static constexpr plat::UINT kCloseTimer = 1;

  explicit CMsgBoxDlg(QWidget* parent = nullptr);
  static void RegisterTemplate();

  bool copyButton = false;
  bool blockEscape = false;
  int width = 0;  // above 100: the window's width
  std::u16string text;
  std::u16string caption;  // empty: the application's name
  int autoCloseSeconds = 0;

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int commandId) override;
  void OnTimer(plat::UINT id) override;
  void reject() override;
};

// Shows the long-text box modally with its copy button; without a main
// window a plain box with the text and OK.
void ShowMsgBoxDlg(const std::u16string& text, int autoCloseSeconds, const std::u16string& caption);
