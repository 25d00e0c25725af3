// The keyboard device over the X test extension of the X server that
// DISPLAY names, on a connection of its own (Qt's connection stays apart).
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <vector>

#include "platform/plat_keyboard_device.h"
#include "platform/plat_utf8.h"

namespace plat {
namespace {

// The longest class name or title the key sender looks at, in characters.
constexpr size_t kMaxWindowText = 600;
// The longest title of the window list: a title read into 1,024 characters,
// its terminator among them.
constexpr size_t kMaxListedTitle = 1023;

// Errors of the X requests below (a window that went away between the list
// and the request, a focus on a window not yet viewable) are caught here
// instead of ending the program, as Xlib's default handler would.
int g_trappedErrors = 0;
int TrapXError(Display*, XErrorEvent*) {
  ++g_trappedErrors;
  return 0;
}

class ErrorTrap {
 public:
  explicit ErrorTrap(Display* display) : display_(display), previous_(XSetErrorHandler(&TrapXError)) {}
  ~ErrorTrap() {
    XSync(display_, False);
    XSetErrorHandler(previous_);
  }
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

 private:
  Display* display_;
  int (*previous_)(Display*, XErrorEvent*);
};

KeySym KeysymOfCharacter(char16_t ch) {
  // Latin-1 characters are their own keysyms; the others take the Unicode
  // keysym range.
  if ((ch >= 0x20 && ch <= 0x7e) || (ch >= 0xa0 && ch <= 0xff)) return ch;
  return 0x01000000 | ch;
}

std::u16string CutText(std::u16string text, size_t limit = kMaxWindowText) {
  if (text.size() > limit) text.resize(limit);
  return text;
}

class XKeyboard final : public KeyboardDevice {
 public:
  explicit XKeyboard(Display* display) : display_(display) {}
  ~XKeyboard() override { XCloseDisplay(display_); }
  XKeyboard(const XKeyboard&) = delete;
  XKeyboard& operator=(const XKeyboard&) = delete;

  int CharacterKey(char16_t ch, uint32_t* keysym) override {
    const KeySym wanted = KeysymOfCharacter(ch);
    const KeyCode code = XKeysymToKeycode(display_, wanted);
    if (code == 0) return -1;
    const KeySym plain = XkbKeycodeToKeysym(display_, code, 0, 0);
    if (plain == NoSymbol) return -1;
    *keysym = static_cast<uint32_t>(plain);
    if (plain == wanted) return 0;
    if (XkbKeycodeToKeysym(display_, code, 0, 1) == wanted) return kKeyModShift;
    // On a level that needs more than Shift (AltGr): no key sequence of the
    // three modifiers reliably types it.
    return -1;
  }

  bool SendKey(uint32_t keysym, bool down) override {
    const KeyCode code = XKeysymToKeycode(display_, keysym);
    if (code == 0) return false;
    XTestFakeKeyEvent(display_, code, down ? True : False, CurrentTime);
    return true;
  }

  void Flush() override { XSync(display_, False); }

  void Beep(int hertz, int milliseconds) override {
    ErrorTrap trap(display_);
    XKeyboardControl control{};
    control.bell_pitch = hertz;
    control.bell_duration = milliseconds;
    XChangeKeyboardControl(display_, KBBellPitch | KBBellDuration, &control);
    XBell(display_, 0);
  }

  bool ActivateWindow(const std::u16string& title, const std::u16string& windowClass) override {
    ErrorTrap trap(display_);
    const std::vector<Window> windows = TopLevelWindows();
    Window found = 0;
    for (Window window : windows) {
      if ((title.empty() || WindowTitle(window) == title) && (windowClass.empty() || ClassMatches(window, windowClass, true))) {
        found = window;
        break;
      }
    }
    if (!found && (!title.empty() || !windowClass.empty())) {
      for (Window window : windows) {
        if ((!windowClass.empty() && ClassMatches(window, windowClass, false)) ||
            (!title.empty() && WindowTitle(window).find(title) != std::u16string::npos)) {
          found = window;
          break;
        }
      }
    }
    if (!found) return false;
    Bring(found);
    return true;
  }

  std::vector<TopLevelWindow> ListTopLevelWindows() override {
    ErrorTrap trap(display_);
    std::vector<TopLevelWindow> list;
    for (Window window : TopLevelWindows()) {
      TopLevelWindow entry;
      entry.id = window;
      entry.title = WindowTitle(window, kMaxListedTitle);
      Window owner = 0;
      entry.owned = XGetTransientForHint(display_, window, &owner) && owner != 0;
      list.push_back(std::move(entry));
    }
    return list;
  }

 private:
  Atom Intern(const char* name) { return XInternAtom(display_, name, False); }

  // The property's items of a 32-bit format, or nothing.
  std::vector<unsigned long> LongProperty(Window window, Atom property, Atom type) {
    std::vector<unsigned long> items;
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, window, property, 0, 65536, False, type, &actualType, &format, &count, &after,
                           &data) == Success &&
        data) {
      if (actualType == type && format == 32) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        items.assign(values, values + count);
      }
      XFree(data);
    }
    return items;
  }

  // The window manager's client list in its stacking order; without a
  // window manager, the children of the root window that are mapped.
  std::vector<Window> TopLevelWindows() {
    const Window root = DefaultRootWindow(display_);
    std::vector<unsigned long> clients = LongProperty(root, Intern("_NET_CLIENT_LIST"), XA_WINDOW);
    if (!clients.empty()) return std::vector<Window>(clients.begin(), clients.end());
    std::vector<Window> windows;
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display_, root, &rootReturn, &parent, &children, &count) && children) {
      for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display_, children[i], &attributes) && attributes.map_state == IsViewable &&
            !attributes.override_redirect)
          windows.push_back(children[i]);
      }
      XFree(children);
    }
    return windows;
  }

  std::u16string WindowTitle(Window window, size_t limit = kMaxWindowText) {
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::u16string title;
    // The length counts 32-bit units: room for `limit` characters of UTF-8.
    if (XGetWindowProperty(display_, window, Intern("_NET_WM_NAME"), 0, static_cast<long>(limit), False,
                           Intern("UTF8_STRING"), &actualType, &format, &count, &after, &data) == Success &&
        data) {
      if (format == 8) title = FromUtf8(std::string_view(reinterpret_cast<const char*>(data), count));
      XFree(data);
      if (!title.empty()) return CutText(title, limit);
    }
    // WM_NAME, in whichever encoding it was stored.
    XTextProperty property{};
    if (XGetWMName(display_, window, &property) && property.value) {
      char** list = nullptr;
      int count = 0;
      if (Xutf8TextPropertyToTextList(display_, &property, &list, &count) >= Success && list) {
        if (count > 0 && list[0]) title = FromUtf8(list[0]);
        XFreeStringList(list);
      }
      XFree(property.value);
    }
    return CutText(title, limit);
  }

  // WM_CLASS holds the instance name and the class name: either one is the
  // window's class here.
  bool ClassMatches(Window window, const std::u16string& text, bool exact) {
    XClassHint hint{};
    if (!XGetClassHint(display_, window, &hint)) return false;
    bool matches = false;
    for (const char* name : {hint.res_class, hint.res_name}) {
      if (!name) continue;
      const std::u16string value = CutText(FromUtf8(name));
      if (exact ? value == text : value.find(text) != std::u16string::npos) matches = true;
    }
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return matches;
  }

  bool WindowManagerActivates() {
    const Atom active = Intern("_NET_ACTIVE_WINDOW");
    for (unsigned long atom : LongProperty(DefaultRootWindow(display_), Intern("_NET_SUPPORTED"), XA_ATOM))
      if (atom == active) return true;
    return false;
  }

  // Restores and raises the window; a window manager is asked to activate
  // it, else the focus is set here.
  void Bring(Window window) {
    XMapRaised(display_, window);
    if (WindowManagerActivates()) {
      XEvent event{};
      event.xclient.type = ClientMessage;
      event.xclient.window = window;
      event.xclient.message_type = Intern("_NET_ACTIVE_WINDOW");
      event.xclient.format = 32;
      event.xclient.data.l[0] = 2;  // from a pager-like tool: the user asked for it
      event.xclient.data.l[1] = CurrentTime;
      XSendEvent(display_, DefaultRootWindow(display_), False, SubstructureRedirectMask | SubstructureNotifyMask,
                 &event);
    } else {
      XSync(display_, False);
      XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    }
    XFlush(display_);
  }

  Display* display_;
};

}  // namespace

std::unique_ptr<KeyboardDevice> OpenXKeyboard() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return nullptr;
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
    XCloseDisplay(display);
    return nullptr;
  }
  return std::make_unique<XKeyboard>(display);
}

}  // namespace plat
