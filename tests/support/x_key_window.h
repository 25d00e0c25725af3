// A top-level X window of a test on a connection of its own (outside Qt, so
// that no modal dialog of the program blocks its input), recording the key
// events it receives by the unshifted keysym of their key ("↓a", "↑Shift").
#pragma once
#include <memory>
#include <string>
#include <vector>

class XKeyWindow {
 public:
  struct ReceivedKey {
    std::string text;    // "↓name" or "↑name"
    unsigned long time;  // the server's time of the event, ms
  };
  // Maps the window with this UTF-8 title and WM_CLASS; Open() is false
  // without an X server.
  XKeyWindow(const char* title, const char* instance, const char* windowClass);
  ~XKeyWindow();
  XKeyWindow(const XKeyWindow&) = delete;
  XKeyWindow& operator=(const XKeyWindow&) = delete;

  bool Open() const;
  // Gives the window the keyboard focus.
  void Focus();
  bool HasFocus();
  // The key events received until none came for 300 ms.
  std::vector<ReceivedKey> Take();
  // The same as one line, the events apart by blanks.
  std::string TakeText();

 private:
  struct State;
  std::unique_ptr<State> state_;
};
