// CCommandPadDlg: a small modeless window in which the user types a command
// string and runs it through the map window; it keeps a history of 100.
#pragma once
#include <functional>
#include <string>

#include "app/command_pad_history.h"
#include <QDialog>

class QComboBox;

class CCommandPadDlg : public QDialog {
 public:
  using Run = std::function<void(const std::u16string& text)>;
  CCommandPadDlg(QWidget* owner, Run run);
  // "実行": the text goes first into the history and runs; the pad stays.
  void OnOK();
  QComboBox* Combo() const { return combo_; }

 protected:
  void accept() override { OnOK(); }

 private:
  void FillCombo();
  CommandPadHistory history_;
  QComboBox* combo_;
  Run run_;
};

// Opens the command pad of the main dialog, or shows it again.
void ShowCommandPad();
