// CCloseKeyDlg: "終了します", the dialog that asks for the exit code before
// the main dialog closes ("終了キーを入力してください"). It closes by itself
// after about eleven seconds, counting down on its Cancel button, and can
// bring up the on-screen keyboard for tablets ("キーボード").
#pragma once
#include <string>

#include "app/gui/keyboard_entry_dlg.h"

class CCloseKeyDlg : public CKeyboardEntryDlg {
 public:
  static constexpr unsigned kTemplateId = 1032;
  static constexpr int kLastTick = 10;
  static constexpr char16_t kSection[] = u"CloseKeyDlg";

  explicit CCloseKeyDlg(QWidget* parent = nullptr);
  ~CCloseKeyDlg() override;
  static void RegisterTemplate();

  // The key typed, after a run that ended with OK.
  const std::u16string& EnteredKey() const { return EnteredText(); }
  int TickCount() const { return ticks_; }
  // The period of the countdown's ticks (1000 ms; tests shorten it).
  static void SetTickMilliseconds(int ms);

 protected:
  bool OnInitDialog() override;
  void OnTimer(plat::UINT id) override;
  void OnDestroy() override;

 private:
  int ticks_ = 0;
  std::u16string cancelCaption_;
};

// Asks for the exit code; true when the key typed equals it exactly.
bool ConfirmExitKey(QWidget* parent, const std::u16string& exitCode);
