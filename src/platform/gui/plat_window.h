// The window base of the program's windows and dialogs over Qt Widgets.
//
// A plat::Window is attached to one widget and turns the widget's Qt events
// into the handlers the program's windows override: create, show, size, paint,
// timers by id, mouse buttons with key flags, the wheel in 120-unit steps,
// hover and leave, dropped files and destroy. Messages are numbered as on the
// original platform (WM_USER + n keeps its numbers): PostMessage queues a
// custom QEvent that WindowProc receives later, SendMessage calls WindowProc
// at once (and from another thread waits for the window's thread to run it),
// so a sent message always overtakes the posted ones.
#pragma once
#include <QEvent>
#include <QPoint>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QPaintEvent;
class QTimer;
class QWidget;

namespace plat {

using UINT = unsigned int;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_HELP = 0x0053;
constexpr UINT WM_CONTEXTMENU = 0x007B;
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_NCRBUTTONDOWN = 0x00A4;
constexpr UINT WM_NCMBUTTONDOWN = 0x00A7;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_INITMENU = 0x0116;
constexpr UINT WM_MENUSELECT = 0x011F;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_USER = 0x0400;

// Key and button flags of the mouse handlers.
constexpr UINT MK_LBUTTON = 0x0001;
constexpr UINT MK_RBUTTON = 0x0002;
constexpr UINT MK_SHIFT = 0x0004;
constexpr UINT MK_CONTROL = 0x0008;
constexpr UINT MK_MBUTTON = 0x0010;
constexpr int WHEEL_DELTA = 120;

// Kinds of a size change.
constexpr UINT SIZE_RESTORED = 0;
constexpr UINT SIZE_MINIMIZED = 1;
constexpr UINT SIZE_MAXIMIZED = 2;

// How long the pointer rests before a hover is reported, in milliseconds.
constexpr int kHoverTime = 400;

// The event that carries a posted message.
class MessageEvent : public QEvent {
 public:
  MessageEvent(UINT message, WPARAM wParam, LPARAM lParam);
  static QEvent::Type EventType();
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// The key flags of the keyboard modifiers and mouse buttons held now.
UINT CurrentKeyFlags();

// The number of a window message registered by name (0xC000 and above):
// the same name gives the same number for the rest of the run. Message and
// clipboard format names share one table of numbers, as on the platform the
// messages come from.
UINT RegisterWindowMessage(std::u16string_view name);

class WindowEventFilter;

// The number of a registered window message: the same for one name (letter
// case aside) for the rest of the run, from 0xC000 up.
UINT RegisterWindowMessage(const char16_t* name);

// A widget class lists its Qt base first and Window second, so that the
// widget exists when the window attaches to it and still exists when the
// window detaches.
class Window {
 public:
  explicit Window(QWidget* widget);
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  QWidget* Widget() const { return widget_; }

  // Queues the message for WindowProc; always succeeds while the widget lives.
  bool PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  // Runs WindowProc now and answers its result.
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

  // Starts (or restarts) the timer of that id; OnTimer(id) runs every
  // `elapse` milliseconds until KillTimer. Answers the id, 0 for id 0.
  UINT SetTimer(UINT id, UINT elapse);
  // Stops the timer; false when no timer of that id runs.
  bool KillTimer(UINT id);
  bool HasTimer(UINT id) const;

  // Lets the window receive files dropped on it (OnDropFiles).
  void DragAcceptFiles(bool accept = true);

  // Ends the window: OnDestroy runs once, then the widget is hidden.
  void DestroyWindow();
  bool IsDestroyed() const { return destroyed_; }
  // Lets a destroyed window be used again (a dialog run a second time);
  // the next DestroyWindow runs OnDestroy again.
  void Revive() { destroyed_ = false; }

  // Hands a message to WindowProc as a posted message arriving now.
  LRESULT DeliverMessage(UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  // Before the widget is first shown; -1 would fail a creation (ignored here).
  virtual int OnCreate() { return 0; }
  virtual void OnShowWindow(bool /*show*/) {}
  virtual void OnSize(UINT /*type*/, int /*cx*/, int /*cy*/) {}
  // True when the handler painted; false lets the widget paint itself.
  virtual bool OnPaint(QPaintEvent* /*event*/) { return false; }
  virtual void OnTimer(UINT /*id*/) {}
  virtual void OnMouseMove(UINT /*flags*/, QPoint /*point*/) {}
  virtual void OnLButtonDown(UINT /*flags*/, QPoint /*point*/) {}
  virtual void OnLButtonUp(UINT /*flags*/, QPoint /*point*/) {}
  virtual void OnLButtonDblClk(UINT /*flags*/, QPoint /*point*/) {}
  virtual void OnRButtonDown(UINT /*flags*/, QPoint /*point*/) {}
  virtual void OnRButtonUp(UINT /*flags*/, QPoint /*point*/) {}
  virtual void OnMButtonDown(UINT /*flags*/, QPoint /*point*/) {}
  virtual void OnMButtonUp(UINT /*flags*/, QPoint /*point*/) {}
  // delta is a multiple of WHEEL_DELTA; `point` is in screen coordinates.
  // True when handled.
  virtual bool OnMouseWheel(UINT /*flags*/, int /*delta*/, QPoint /*point*/) { return false; }
  virtual void OnMouseHover(UINT /*flags*/, QPoint /*point*/) {}
  virtual void OnMouseLeave() {}
  virtual void OnDropFiles(const std::vector<std::u16string>& /*paths*/) {}
  virtual void OnDestroy() {}
  // Posted and sent messages.
  virtual LRESULT WindowProc(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) { return 0; }

 private:
  friend class WindowEventFilter;
  bool HandleEvent(QEvent* event);

  QWidget* widget_;
  std::unique_ptr<WindowEventFilter> filter_;
  std::map<UINT, std::unique_ptr<QTimer>> timers_;
  QTimer* hoverTimer_ = nullptr;
  QPoint hoverPoint_;
  int wheelRemainder_ = 0;
  bool created_ = false;
  bool destroyed_ = false;
};

}  // namespace plat
