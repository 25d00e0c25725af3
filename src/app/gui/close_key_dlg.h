// CCloseKeyDlg: "終了します", the dialog that asks for the exit code before
// the main dialog closes ("終了キーを入力してください"). It closes by itself
// after about eleven seconds, counting down on its Cancel button, and can
// bring up the on-screen keyboard for tablets ("キーボード").
#pragma once
#include <QFont>

#include <string>

#include "ui/gui/qy_dialog_base.h"

class CCloseKeyDlg : public QyDialogBase {
 public:
  static constexpr unsigned kTemplateId = 1032;
  static constexpr int kKeyEdit = 3101, kKeyboardCheck = 3301;
  static constexpr int kLastTick = 10;
  static constexpr char16_t kSection[] = u"CloseKeyDlg";

  explicit CCloseKeyDlg(QWidget* parent = nullptr);
  ~CCloseKeyDlg() override;
  static void RegisterTemplate();

  // The key typed, after a run that ended with OK.
  const std::u16string& EnteredKey() const { return enteredKey_; }
  int TickCount() const { return ticks_; }
  bool KeyboardShown() const { return keyboardShown_; }
  // The period of the countdown's ticks (1000 ms; tests shorten it).
  static void SetTickMilliseconds(int ms);

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int commandId) override;
  void OnOK() override;
  void OnTimer(plat::UINT id) override;
  void OnDestroy() override;

 private:
  void HandleKeyboard();
  bool KeyboardChecked() const;

  std::u16string enteredKey_;
  bool keyboardCheck_ = false;
  bool keyboardShown_ = false;
  bool keyboardShownBefore_ = false;
  int ticks_ = 0;
  std::u16string cancelCaption_;
  QFont buttonFont_, editFont_;
};

// Asks for the exit code; true when the key typed equals it exactly.
bool ConfirmExitKey(QWidget* parent, const std::u16string& exitCode);
