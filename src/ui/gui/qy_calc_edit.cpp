#include "ui/gui/qy_calc_edit.h"

#include <QAction>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include <memory>

#include "foundation/qy_file.h"
#include "foundation/qy_number_format.h"
#include "foundation/qy_path.h"
#include "foundation/qy_profile_store.h"
#include "ui/gui/qy_dialog_base_impl.h"
#include "ui/gui/qy_script.h"
#include "ui/qy_script_file.h"
#include "ui/qy_ddx_numbers.h"

namespace {

constexpr int kFirstUserCommand = 100;
constexpr int kVbScript = 0;
constexpr int kJScript = 1;

struct SharedScript {
  std::unique_ptr<QyScript> script;
  bool looked = false;
};

SharedScript& Shared() {
  static SharedScript shared;
  return shared;
}

// The calculator script: in the settings file's folder, else in the
// program's folder. JScript ("OrvCalc.js") runs; a VBScript ("OrvCalc.vbs")
// is reported as not available when it is set as code.
void LoadScript() {
  SharedScript& shared = Shared();
  if (shared.looked) return;
  shared.looked = true;
  const QString settingsFolder = QFileInfo(QString::fromStdU16String(QyGetProfileFileName())).absolutePath();
  const QString programFolder =
      QFileInfo(QString::fromStdU16String(QyGetModulePath(u"OrvCalc.vbs", nullptr, 0))).absolutePath();
  for (const QString& folder : {settingsFolder, programFolder}) {
    for (const auto& [name, language] : {std::pair{QStringLiteral("OrvCalc.js"), kJScript},
                                         std::pair{QStringLiteral("OrvCalc.vbs"), kVbScript}}) {
      const std::u16string path = (folder + QLatin1Char('/') + name).toStdU16String();
      if (!QyFileExists(path)) continue;
      shared.script = std::make_unique<QyScript>();
      shared.script->SetLanguage(language);
      std::u16string code;
      if (QyReadScriptFile(path, &code, nullptr)) shared.script->LoadCode(code.c_str());
      return;
    }
  }
}

}  // namespace

QyScript* QyCalcEditScript() { return Shared().script.get(); }

void QyCalcEditFreeScript() { Shared().script.reset(); }

void QyCalcEditResetScriptLookup() {
  Shared().script.reset();
  Shared().looked = false;
}

QyCalculator::QyCalculator(QWidget* parent, const std::vector<std::u16string>& extraCommands)
    : QFrame(parent, Qt::Popup) {
  setFrameShape(QFrame::StyledPanel);
  auto* grid = new QGridLayout(this);
  display_ = new QLabel(this);
  display_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  display_->setFrameShape(QFrame::Panel);
  display_->setFrameShadow(QFrame::Sunken);
  grid->addWidget(display_, 0, 0, 1, 4);
  static const char* const kKeys[] = {"7", "8", "9", "/", "4", "5", "6", "*",
                                      "1", "2", "3", "-", "0", ".", "=", "+"};
  for (int i = 0; i < 16; ++i) {
    auto* button = new QPushButton(QString::fromLatin1(kKeys[i]), this);
    const QString key = button->text();
    connect(button, &QPushButton::clicked, this, [this, key] { PressKey(key); });
    grid->addWidget(button, 1 + i / 4, i % 4);
  }
  auto* clear = new QPushButton(QStringLiteral("C"), this);
  connect(clear, &QPushButton::clicked, this, [this] { PressKey(QStringLiteral("C")); });
  grid->addWidget(clear, 5, 0, 1, 4);
  for (int i = 0; i < static_cast<int>(extraCommands.size()); ++i) {
    auto* button = new QPushButton(QString::fromStdU16String(extraCommands[i]), this);
    const int command = kFirstUserCommand + i;
    connect(button, &QPushButton::clicked, this, [this, command] {
      if (onUserCommand) onUserCommand(this, command);
    });
    grid->addWidget(button, 6 + i, 0, 1, 4);
  }
  ShowValue();
}

void QyCalculator::SetValue(double value) {
  value_ = value;
  error_ = false;
  entry_.clear();
  ShowValue();
}

void QyCalculator::SetError() {
  error_ = true;
  entry_.clear();
  ShowValue();
}

QString QyCalculator::DisplayText() const { return display_->text(); }

void QyCalculator::ShowValue() {
  if (error_) {
    display_->setText(QStringLiteral("E"));
  } else if (!entry_.isEmpty()) {
    display_->setText(entry_);
  } else {
    display_->setText(QString::fromStdU16String(QyFormatDouble(value_, 15)));
  }
}

void QyCalculator::PressKey(const QString& key) {
  const QChar c = key.isEmpty() ? QChar() : key.at(0);
  if (key == QLatin1String("C")) {
    accumulator_ = 0.0;
    pending_ = QChar();
    SetValue(0.0);
    return;
  }
  if (error_) return;
  if (c.isDigit() || c == QLatin1Char('.')) {
    if (c == QLatin1Char('.') && entry_.contains(c)) return;
    entry_ += c;
    value_ = QyDdxTextToDouble(entry_.toStdU16String());
    ShowValue();
    return;
  }
  // An operator or "=": finish the pending operation on the value shown.
  double result = value_;
  if (!pending_.isNull()) {
    switch (pending_.toLatin1()) {
      case '+': result = accumulator_ + value_; break;
      case '-': result = accumulator_ - value_; break;
      case '*': result = accumulator_ * value_; break;
      case '/':
        if (value_ == 0.0) {
          SetError();
          return;
        }
        result = accumulator_ / value_;
        break;
      default: break;
    }
  }
  accumulator_ = result;
  pending_ = c == QLatin1Char('=') ? QChar() : c;
  SetValue(result);
  if (c == QLatin1Char('=') && onResult) onResult(result);
}

QyCalcEdit::QyCalcEdit(QWidget* parent) : QLineEdit(parent) {}

QyCalcEdit::~QyCalcEdit() = default;

int QyCalcEdit::Attach(int controlId, QWidget* parent, int /*ignored*/, int integerMode) {
  if (integerMode) integerMode_ = 1;
  if (!QyDialogBaseImpl::ReplaceItem(parent, controlId, this)) return 0;
  LoadScript();
  extraCommands_.clear();
  if (QyScript* script = QyCalcEditScript()) {
    for (int i = 0; i < script->GetFunctionCount(); ++i) extraCommands_.push_back(script->GetFunctionName(i));
  }
  QAction* open = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
  connect(open, &QAction::triggered, this, [this] { ShowCalculator(); });
  return 1;
}

QyCalculator* QyCalcEdit::ShowCalculator() {
  delete calculator_;
  calculator_ = new QyCalculator(this, extraCommands_);
  calculator_->setAttribute(Qt::WA_DeleteOnClose, false);
  calculator_->SetValue(QyDdxTextToDouble(text().toStdU16String()));
  calculator_->onUserCommand = [this](QyCalculator* calculator, int command) {
    OnCalculatorUserCommand(calculator, command);
  };
  calculator_->onResult = [this](double value) {
    plat::SetWindowText(this, QString::fromStdU16String(QyFormatDouble(value, 15)));
  };
  calculator_->move(mapToGlobal(QPoint(0, height())));
  calculator_->show();
  return calculator_;
}

bool QyCalcEdit::EvaluateScriptFunction(int index, double value, double* result) {
  QyScript* script = QyCalcEditScript();
  if (!script) return false;
  const std::u16string name = script->GetFunctionName(index);
  if (script->RunFunction(name, {QyFormatDouble(value, 15)}, 0) != 1) return false;
  *result = QyDdxTextToDouble(script->ResultText());
  return true;
}

void QyCalcEdit::OnCalculatorUserCommand(QyCalculator* calculator, int command) {
  double result = 0.0;
  if (EvaluateScriptFunction(command - kFirstUserCommand, calculator->Value(), &result)) {
    calculator->SetValue(result);
  } else {
    calculator->SetError();
  }
}

QString QyCalcEdit::FilterWindowText(const QString& text) {
  if (!integerMode_) return text;
  const qsizetype point = text.indexOf(QLatin1Char('.'));
  return point < 0 ? text : text.left(point);
}

void QyCalcEdit::focusInEvent(QFocusEvent* event) {
  savedInputMethod_ = testAttribute(Qt::WA_InputMethodEnabled);
  setAttribute(Qt::WA_InputMethodEnabled, false);
  QLineEdit::focusInEvent(event);
}

void QyCalcEdit::focusOutEvent(QFocusEvent* event) {
  setAttribute(Qt::WA_InputMethodEnabled, savedInputMethod_);
  QLineEdit::focusOutEvent(event);
}
