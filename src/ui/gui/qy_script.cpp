#include "ui/gui/qy_script.h"

#include <QJSEngine>
#include <QJSValueIterator>
#include <QSet>

#include "foundation/qy_profile_values.h"
#include "platform/gui/plat_controls.h"
#include "ui/qy_active_script_host.h"
#include "ui/qy_script_watchdog.h"

namespace {
constexpr int kVbScript = 0;
const char16_t kVbScriptUnavailable[] = u"VBScript はこの環境では実行できません。";
const char16_t kStoppedAtTimeLimit[] = u"スクリプトが時間内に終わりませんでした。";
// The numbers of the failures, as the script errors of the engine report
// them (shown in decimal in the error text).
constexpr int kScriptErrorNumber = static_cast<int>(0x800A03ECu);
constexpr int kTimeOutNumber = static_cast<int>(0x80004004u);
constexpr int kUnknownNameNumber = static_cast<int>(0x80020006u);

int ConfiguredTimeLimit() {
  const int setting = QyGetProfileInt(u"ScriptControl", u"TimeOut", -1);
  return setting > 0 ? setting : kScriptTimeLimitMs;
}

// The 1-based line of the text, without its line break; empty beyond it.
std::u16string LineOf(const std::u16string& text, int line) {
  if (line < 1) return {};
  size_t start = 0;
  for (int i = 1; i < line; ++i) {
    start = text.find(u'\n', start);
    if (start == std::u16string::npos) return {};
    ++start;
  }
  size_t end = text.find(u'\n', start);
  if (end == std::u16string::npos) end = text.size();
  if (end > start && text[end - 1] == u'\r') --end;
  return text.substr(start, end - start);
}

}  // namespace

QyScript::QyScript() : timeLimitMs_(ConfiguredTimeLimit()) {}
QyScript::~QyScript() = default;

void QyScript::SetLanguage(int kind) { language_ = kind == kVbScript ? kVbScript : 1; }

void QyScript::Report(const std::u16string& text) {
  error_ = text;
  plat::MessageBox(nullptr, QString::fromStdU16String(text), QString(), plat::MB_ICONEXCLAMATION);
}

void QyScript::Fail(int number, std::u16string source, std::u16string description, int line, int column) {
  failure_ = Failure{number, std::move(source), std::move(description), line, column};
}

const std::u16string& QyScript::GetErrorText() {
  if (failure_.number != 0) {
    const QString text = QStringLiteral(" %1(%2) Line:%3 Col:%4 %5\r\n    %6")
                             .arg(QString::fromStdU16String(failure_.source))
                             .arg(failure_.number)
                             .arg(failure_.line)
                             .arg(failure_.column)
                             .arg(QString::fromStdU16String(failure_.description),
                                  QString::fromStdU16String(LineOf(code_, failure_.line)));
    error_ = text.toStdU16String();
    failure_ = Failure{};
  }
  return error_;
}

bool QyScript::LoadCode(const char16_t* text) {
  engine_.reset();
  functions_.clear();
  if (!text) {
    code_.clear();
    return false;
  }
  code_ = text;
  if (language_ == kVbScript) {
    Report(kVbScriptUnavailable);
    return false;
  }
  engine_ = std::make_unique<QJSEngine>();
  QSet<QString> before;
  for (QJSValueIterator it(engine_->globalObject()); it.hasNext();) {
    it.next();
    before.insert(it.name());
  }
  QJSValue result;
  bool stopped = false;
  {
    QyScriptWatchdog watchdog(engine_.get(), timeLimitMs_);
    result = engine_->evaluate(QString::fromStdU16String(text));
    stopped = watchdog.Fired();
  }
  if (stopped) {
    Report(kStoppedAtTimeLimit);
    engine_.reset();
    return false;
  }
  if (engine_->hasError() || result.isError()) {
    Report((engine_->hasError() ? engine_->catchError() : result).toString().toStdU16String());
    engine_.reset();
    return false;
  }
  for (QJSValueIterator it(engine_->globalObject()); it.hasNext();) {
    it.next();
    if (!before.contains(it.name()) && it.value().isCallable()) functions_.push_back(it.name().toStdU16String());
  }
  return true;
}

std::u16string QyScript::GetFunctionName(int index) const {
  if (index < 0 || index >= GetFunctionCount()) return std::u16string();
  return functions_[index];
}

int QyScript::RunFunction(const std::u16string& name, const std::vector<std::u16string>& arguments, int /*flags*/) {
  if (name.empty()) return 0;
  result_.clear();
  error_.clear();
  failure_ = Failure{};
  if (!engine_) {
    Fail(kUnknownNameNumber, u"QyScript", u"スクリプトがありません: " + name, 0, 0);
    return 2;
  }
  QJSValue function = engine_->globalObject().property(QString::fromStdU16String(name));
  if (!function.isCallable()) {
    Fail(kUnknownNameNumber, u"QyScript", u"関数が見つかりません: " + name, 0, 0);
    return 2;
  }
  // The call runs inside a try block of the script's own, so that a thrown
  // value of any type is told apart from a result.
  QJSValue guard = engine_->evaluate(QStringLiteral(
      "(function (f, args) { try { return { ok: true, value: f.apply(null, args) }; }"
      " catch (e) { return { ok: false, value: e }; } })"));
  QJSValue list = engine_->newArray(static_cast<uint>(arguments.size()));
  for (size_t i = 0; i < arguments.size(); ++i) {
    list.setProperty(static_cast<quint32>(i), QJSValue(QString::fromStdU16String(arguments[i])));
  }
  QJSValue outcome;
  bool stopped = false;
  {
    QyScriptWatchdog watchdog(engine_.get(), timeLimitMs_);
    outcome = guard.call({function, list});
    stopped = watchdog.Fired();
  }
  if (stopped) {
    Fail(kTimeOutNumber, u"QyScript", kStoppedAtTimeLimit, 0, 0);
    return 2;
  }
  const QJSValue result = outcome.property(QStringLiteral("value"));
  if (outcome.isError() || !outcome.property(QStringLiteral("ok")).toBool()) {
    // A thrown Error carries its kind, message and place; any other thrown
    // value is the description itself.
    const QJSValue thrown = outcome.isError() ? outcome : result;
    if (thrown.isError()) {
      Fail(kScriptErrorNumber, thrown.property(QStringLiteral("name")).toString().toStdU16String(),
           thrown.property(QStringLiteral("message")).toString().toStdU16String(),
           thrown.property(QStringLiteral("lineNumber")).toInt(),
           thrown.property(QStringLiteral("columnNumber")).toInt());
    } else {
      Fail(kScriptErrorNumber, u"JScript", thrown.toString().toStdU16String(), 0, 0);
    }
    return 2;
  }
  result_ = result.toString().toStdU16String();
  return 1;
}
