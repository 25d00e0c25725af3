#include "ui/qy_active_script_host.h"

#include <QJSEngine>
#include <QJSValue>

#include <cstdio>

#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"
#include "ui/qy_script_watchdog.h"

namespace {

// The engine's error codes as the script host reports them.
constexpr unsigned kScriptError = 0x800A03ECu;      // compile or run-time error
constexpr unsigned kScriptAborted = 0x80004004u;    // stopped at the time limit
constexpr unsigned kNoLanguage = 0x80040154u;       // the language has no engine

bool IsJScript(const std::u16string& language) {
  return plat::EqualIgnoreCase(language, u"JScript") || plat::EqualIgnoreCase(language, u"JavaScript");
}

std::u16string& SharedLastError() {
  static std::u16string text;
  return text;
}

// The engine's own report of an error: its description, its source (the
// kind of error) and its line, counted from 1.
std::u16string EngineErrorText(const QJSValue& error) {
  const QString description = error.property(QStringLiteral("message")).toString();
  const QString source = error.property(QStringLiteral("name")).toString();
  const int line = error.property(QStringLiteral("lineNumber")).toInt();
  return QStringLiteral("%1\nSrc: %2\nLine:%3")
      .arg(description.isEmpty() ? error.toString() : description, source)
      .arg(line)
      .toStdU16String();
}

}  // namespace

const std::u16string& QyScriptLastError() { return SharedLastError(); }

QyActiveScriptHost::QyActiveScriptHost() = default;
QyActiveScriptHost::~QyActiveScriptHost() = default;

const std::u16string& QyActiveScriptHost::GetLastError() const { return SharedLastError(); }

void QyActiveScriptHost::SetLastError(const std::u16string& text) { SharedLastError() = text; }

void QyActiveScriptHost::SetError(unsigned code, const std::u16string& message) {
  char head[16];
  std::snprintf(head, sizeof head, "[%08X] ", code);
  SetLastError(plat::FromUtf8(head) + message);
}

bool QyActiveScriptHost::Start(const std::u16string& language) {
  if (state_ > 0) return true;
  const std::u16string name = language.empty() ? u"VBScript" : language.substr(0, 255);
  if (!IsJScript(name)) {
    SetError(kNoLanguage, u"スクリプト言語 " + name + u" は使えません。");
    return false;
  }
  // No extensions are installed: the global object holds only the
  // language's own objects.
  engine_ = std::make_unique<QJSEngine>();
  state_ = 1;
  return true;
}

bool QyActiveScriptHost::LoadScript(const std::u16string& text) {
  if (!engine_ || state_ <= 0 || text.empty()) return false;
  QJSValue value;
  bool stopped = false;
  {
    QyScriptWatchdog watchdog(engine_.get(), timeLimitMs_);
    value = engine_->evaluate(QString::fromStdU16String(text));
    stopped = watchdog.Fired();
  }
  if (stopped) {
    // An engine stopped in the middle of its top level is given up.
    SetError(kScriptAborted, u"スクリプトが時間内に終わりませんでした。");
    engine_.reset();
    state_ = 0;
    return false;
  }
  if (engine_->hasError() || value.isError()) {
    const QJSValue error = engine_->hasError() ? engine_->catchError() : value;
    SetError(kScriptError, error.toString().toStdU16String());
    return false;
  }
  state_ = 2;
  return true;
}

int QyActiveScriptHost::CallFunction(const std::u16string& name, const std::vector<std::u16string>& arguments) {
  result_.clear();
  if (!engine_ || state_ < 2) return qy_script_call::kNotLoaded;
  SetLastError(u"");
  QJSValue function = engine_->globalObject().property(QString::fromStdU16String(name));
  if (!function.isCallable()) {
    SetLastError(u"関数名が不明です。");
    return qy_script_call::kCallFailed;
  }
  QJSValueList list;
  for (const std::u16string& argument : arguments) {
    if (argument == u"true")
      list.append(QJSValue(true));
    else if (argument == u"false")
      list.append(QJSValue(false));
    else
      list.append(QJSValue(QString::fromStdU16String(argument)));
  }
  QJSValue value;
  bool stopped = false;
  {
    QyScriptWatchdog watchdog(engine_.get(), timeLimitMs_);
    value = function.call(list);
    stopped = watchdog.Fired();
  }
  if (stopped) {
    SetError(kScriptAborted, u"スクリプトが時間内に終わりませんでした。");
    return qy_script_call::kCallFailed;
  }
  if (engine_->hasError() || value.isError()) {
    const QJSValue error = engine_->hasError() ? engine_->catchError() : value;
    SetLastError(EngineErrorText(error));
    return qy_script_call::kCallFailed;
  }
  if (!value.isUndefined() && !value.isNull()) result_ = value.toString().toStdU16String();
  return qy_script_call::kOk;
}
