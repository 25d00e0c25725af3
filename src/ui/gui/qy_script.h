// QyScript: runs functions of a script by name with text arguments, for the
// calculator edits. JScript runs on Qt's JavaScript engine; VBScript has no
// engine here, and code in it is reported as not available.
#pragma once
#include <memory>
#include <string>
#include <vector>

class QJSEngine;

class QyScript {
 public:
  // The time limit comes from the setting "TimeOut" of section
  // "ScriptControl" (milliseconds; -1, the default, and any other value
  // below 1 keep the field scripts' limit, so that a runaway calculator
  // script cannot hold the window for good).
  QyScript();
  virtual ~QyScript();

  // 0 = "VBScript", otherwise "JScript".
  void SetLanguage(int kind);
  int Language() const { return language_; }
  // Keeps the text as the code and starts a new engine with it: true when it
  // was added. A null text clears the code and gives false; code that does
  // not compile or runs past the time limit, and VBScript, give false with a
  // message to the user.
  bool LoadCode(const char16_t* text);
  const std::u16string& Code() const { return code_; }

  // The functions the code defines, in the order of the code.
  int GetFunctionCount() const { return static_cast<int>(functions_.size()); }
  std::u16string GetFunctionName(int index) const;

  // 0 for an empty name (result and error untouched); 1 with the result kept
  // as ResultText(); 2 after a failure, with its text in GetErrorText().
  int RunFunction(const std::u16string& name, const std::vector<std::u16string>& arguments, int flags);
  const std::u16string& ResultText() const { return result_; }
  // The error text, built from the last failure when one is waiting:
  // " <source>(<number>) Line:<line> Col:<column> <description>\r\n    <line's text>".
  const std::u16string& GetErrorText();

  // The time limit of loading the code and of one call, in milliseconds; a
  // run past it is stopped and reported as a failure.
  void SetTimeLimit(int milliseconds) { timeLimitMs_ = milliseconds; }
  int TimeLimit() const { return timeLimitMs_; }

 private:
  struct Failure {
    int number = 0;  // 0: none waiting
    std::u16string source, description;
    int line = 0, column = 0;
  };
  void Report(const std::u16string& text);
  void Fail(int number, std::u16string source, std::u16string description, int line, int column);
  int language_ = 0;
  std::unique_ptr<QJSEngine> engine_;
  std::vector<std::u16string> functions_;
  std::u16string code_;
  std::u16string result_;
  std::u16string error_;
  Failure failure_;
  int timeLimitMs_;
};
