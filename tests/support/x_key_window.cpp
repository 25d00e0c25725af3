/*
 * Opens an Xlib connection of its own, maps one window on it, and turns the key events arriving
 * there into arrow-and-name texts. The constructor returns only after the server has reported the
 * window mapped, so Focus can follow at once. Take then drains the event queue, and TakeText joins
 * what Take returns. Without a display, State keeps its null values, so a caller has to ask Open
 * before using the focus and reading methods.
 */
#include "x_key_window.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "recorded_keyboard.h"

struct XKeyWindow::State {
  Display* display = nullptr;
  Window window = 0;
};

XKeyWindow::XKeyWindow(const char* title, const char* instance, const char* windowClass)
    : state_(std::make_unique<State>()) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return;
  state_->display = display;
  const int screen = DefaultScreen(display);
  const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 10, 10, 200, 100, 0,
                                            BlackPixel(display, screen), WhitePixel(display, screen));
  state_->window = window;
  // StructureNotifyMask has to be selected before XMapRaised, or the MapNotify awaited below would
  // not be reported to this connection.
  XSelectInput(display, window, KeyPressMask | KeyReleaseMask | ExposureMask | StructureNotifyMask);
  // The title as toolkits set it, in UTF-8.
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), XInternAtom(display, "UTF8_STRING", False),
                  8, PropModeReplace, reinterpret_cast<const unsigned char*>(title), static_cast<int>(strlen(title)));
  XClassHint hint{};
  hint.res_name = const_cast<char*>(instance);
  hint.res_class = const_cast<char*>(windowClass);
  XSetClassHint(display, window, &hint);
  XMapRaised(display, window);
  // XWindowEvent takes only structure events off the queue and leaves key events for Take. X
  // refuses the input focus to a window that is not viewable, hence the wait.
  XEvent event;
  do XWindowEvent(display, window, StructureNotifyMask, &event);
  while (event.type != MapNotify);
}

XKeyWindow::~XKeyWindow() {
  if (state_->display) XCloseDisplay(state_->display);
}

bool XKeyWindow::Open() const { return state_->display != nullptr; }

void XKeyWindow::Focus() {
  XSetInputFocus(state_->display, state_->window, RevertToParent, CurrentTime);
  XSync(state_->display, False);
}

bool XKeyWindow::HasFocus() {
  XSync(state_->display, False);
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(state_->display, &focus, &revert);
  return focus == state_->window;
}

std::vector<XKeyWindow::ReceivedKey> XKeyWindow::Take() {
  std::vector<ReceivedKey> keys;
  Display* display = state_->display;
  // Each key event restarts the 300 ms, so a burst is collected whole; with no keys the result is
  // empty.
  auto quietSince = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - quietSince < std::chrono::milliseconds(300)) {
    XSync(display, False);
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != KeyPress && event.type != KeyRelease) continue;
      const KeySym keysym = XkbKeycodeToKeysym(display, static_cast<KeyCode>(event.xkey.keycode), 0, 0);
      keys.push_back(
          {(event.type == KeyPress ? "↓" : "↑") + KeysymName(static_cast<uint32_t>(keysym)), event.xkey.time});
      quietSince = std::chrono::steady_clock::now();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return keys;
}

std::string XKeyWindow::TakeText() {
  std::string text;
  for (const ReceivedKey& key : Take()) text += (text.empty() ? "" : " ") + key.text;
  return text;
}
