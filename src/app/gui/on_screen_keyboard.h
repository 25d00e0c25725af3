// The on-screen keyboard program of the application: the program the
// settings name, started by its full path with its argument list (no shell),
// one process at a time. A show while the keyboard still runs starts no
// second one; a hide ends the one started.
#pragma once
#include <memory>
#include <string>

class QProcess;

class OnScreenKeyboard {
 public:
  OnScreenKeyboard();
  ~OnScreenKeyboard();
  OnScreenKeyboard(const OnScreenKeyboard&) = delete;
  OnScreenKeyboard& operator=(const OnScreenKeyboard&) = delete;

  // Shows the keyboard of the command (a program path or a name found on
  // the search path, then its arguments; double quotes group words). True when
  // the keyboard runs: the one started before, or this one.
  bool Show(const std::u16string& command);
  // Ends the keyboard started; nothing when none runs.
  void Hide();
  bool IsRunning() const;
  // The process id of the running keyboard, 0 for none.
  long long ProcessId() const;

 private:
  std::unique_ptr<QProcess> process_;
};

// The application's one keyboard.
OnScreenKeyboard& ApplicationKeyboard();

// Shows (show non-zero) or hides the on-screen keyboard of the settings:
// App/OSK (default "onboard") and App/TTK, TTK first unless App/OSKFirst.
// 1 when a keyboard is shown, else 0.
int ShowOnScreenKeyboard(int show);
