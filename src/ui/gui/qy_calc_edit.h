// QyCalcEdit: a number field with a calculator popup. The calculator gets one
// extra button for every function of the user's calculator script; pressing
// one replaces the calculator's value by that function's result. In integer
// mode a text set through the window text is cut at its first ".". The input
// method is switched off while the field has the focus.
#pragma once
#include <QFrame>
#include <QLineEdit>

#include <functional>
#include <string>
#include <vector>

#include "platform/gui/plat_controls.h"

class QLabel;
class QyScript;

// The calculator popup of the field. Extra buttons are numbered from 100 in
// list order.
class QyCalculator : public QFrame {
 public:
  QyCalculator(QWidget* parent, const std::vector<std::u16string>& extraCommands);
  double Value() const { return value_; }
  void SetValue(double value);
  void SetError();
  bool IsError() const { return error_; }
  QString DisplayText() const;
  // One key of the calculator: "0".."9", ".", "+", "-", "*", "/", "=", "C".
  void PressKey(const QString& key);
  // The handler of the extra buttons; the field sets it.
  std::function<void(QyCalculator*, int)> onUserCommand;
  // Called with the value when "=" completes a calculation.
  std::function<void(double)> onResult;

 private:
  void ShowValue();
  QLabel* display_;
  double value_ = 0.0;
  double accumulator_ = 0.0;
  QString entry_;
  QChar pending_;
  bool error_ = false;
};

class QyCalcEdit : public QLineEdit, public plat::SetTextFilter {
 public:
  explicit QyCalcEdit(QWidget* parent = nullptr);
  ~QyCalcEdit() override;

  // Takes the place of the dialog item and switches the calculator on; the
  // third argument is not read. 1 on success, 0 without such an item.
  int Attach(int controlId, QWidget* parent, int ignored, int integerMode);
  bool IntegerMode() const { return integerMode_ != 0; }

  // The extra calculator buttons' handler: command 100 + n runs function n.
  virtual void OnCalculatorUserCommand(QyCalculator* calculator, int command);
  // Opens the calculator popup below the field and answers it.
  QyCalculator* ShowCalculator();
  const std::vector<std::u16string>& ExtraCommands() const { return extraCommands_; }

  QString FilterWindowText(const QString& text) override;

  // Runs the script function of that index with the value as its argument;
  // false without a script or when the run does not answer 1.
  static bool EvaluateScriptFunction(int index, double value, double* result);

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  int integerMode_ = 0;
  bool savedInputMethod_ = true;
  std::vector<std::u16string> extraCommands_;
  QyCalculator* calculator_ = nullptr;
};

// The script shared by every calculator field: looked for once per run at the
// first Attach; deleted at shutdown.
QyScript* QyCalcEditScript();
void QyCalcEditFreeScript();
// Forgets the lookup so that the next Attach looks again (tests).
void QyCalcEditResetScriptLookup();
