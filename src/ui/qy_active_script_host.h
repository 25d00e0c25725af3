// QyActiveScriptHost: one script engine for one script, whose functions are
// called by name with text arguments. The last failure's text is one text
// shared by every host (QyScriptLastError), as the callers read it after a
// failed load or call. JScript runs on Qt's JavaScript engine
// in a sandbox: the script sees the language's own objects and nothing else
// (no files, processes, network, console or Qt objects), and every load and
// call is stopped after a time limit. The engine itself bounds neither the
// memory a script takes nor the lengths of its strings: a script that comes
// with a project runs in the script runner's process (qy_script_runner.h).
#pragma once
#include <memory>
#include <string>
#include <vector>

class QJSEngine;

// The text of the last failure of any script host.
const std::u16string& QyScriptLastError();

// The time limit of one load or call of a script, in milliseconds, for the
// project's scripts and the calculator's alike.
inline constexpr int kScriptTimeLimitMs = 5000;

// Answers of CallFunction.
namespace qy_script_call {
constexpr int kOk = 0;
constexpr int kNotLoaded = -1;
constexpr int kCallFailed = -2;
}  // namespace qy_script_call

class QyActiveScriptHost {
 public:
  QyActiveScriptHost();
  QyActiveScriptHost(const QyActiveScriptHost&) = delete;
  QyActiveScriptHost& operator=(const QyActiveScriptHost&) = delete;

  virtual ~QyActiveScriptHost();
  // Starts the engine for the language ("JScript" or "JavaScript", any case;
  // an empty name means VBScript, which has no engine here): false when none
  // starts. A host whose engine runs answers true and keeps its language.
  bool Start(const std::u16string& language);
  // Runs the script's top level (a later text is added to the same engine);
  // false, with the last error "[%08X] " and the engine's description, when it
  // does not compile, throws or runs past the time limit.
  bool LoadScript(const std::u16string& text);
  // Calls a function the script defines. Arguments reach it in list order as
  // strings, except "true" and "false", which reach it as booleans. An error
  // in the function leaves "<description>\nSrc: <source>\nLine:<line>" as the
  // last error; an unknown name "関数名が不明です。".
  int CallFunction(const std::u16string& name, const std::vector<std::u16string>& arguments);
  // The last call's return value as text (empty after a failed call).
  const std::u16string& GetResult() const { return result_; }
  // The shared last-error text (QyScriptLastError).
  const std::u16string& GetLastError() const;
  // Replaces the shared last-error text.
  virtual void SetLastError(const std::u16string& text);

  // The time limit of a load and of a call, in milliseconds.
  void SetTimeLimit(int milliseconds) { timeLimitMs_ = milliseconds; }

 private:
  void SetError(unsigned code, const std::u16string& message);
  std::unique_ptr<QJSEngine> engine_;
  int state_ = 0;  // 0 no engine, 1 engine started, 2 script loaded
  std::u16string result_;
  int timeLimitMs_ = kScriptTimeLimitMs;
};
