// The key sender against a real X server (xvfb-run): the keys of a table of
// key strings as a test window of its own receives them, beside the same keys
// sent by xdotool to the same window; the waits of the delays as the server's
// event times show them; a window brought to the front by title and by class.
// GoogleTest before Xlib, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
// clang-format on

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "../../support/recorded_keyboard.h"
#include "media/qy_send_keys.h"
#include "platform/plat_keyboard_device.h"

namespace {

struct ReceivedKey {
  std::string text;  // "↓name" or "↑name"
  Time time;
};

// A top-level window of the test's own on its own connection, recording the
// key events it receives by the unshifted keysym of their key.
class KeyWindow {
 public:
  KeyWindow(const char* title, const char* instance, const char* windowClass) {
    display_ = XOpenDisplay(nullptr);
    if (!display_) return;
    const int screen = DefaultScreen(display_);
    window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), 10, 10, 200, 100, 0,
                                  BlackPixel(display_, screen), WhitePixel(display_, screen));
    XSelectInput(display_, window_, KeyPressMask | KeyReleaseMask | ExposureMask | StructureNotifyMask);
    // The title as toolkits set it, in UTF-8.
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_NAME", False),
                    XInternAtom(display_, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title), static_cast<int>(strlen(title)));
    XClassHint hint{};
    hint.res_name = const_cast<char*>(instance);
    hint.res_class = const_cast<char*>(windowClass);
    XSetClassHint(display_, window_, &hint);
    XMapRaised(display_, window_);
    XEvent event;
    do XWindowEvent(display_, window_, StructureNotifyMask, &event);
    while (event.type != MapNotify);
  }
  ~KeyWindow() {
    if (display_) XCloseDisplay(display_);
  }
  KeyWindow(const KeyWindow&) = delete;
  KeyWindow& operator=(const KeyWindow&) = delete;

  bool Open() const { return display_ != nullptr; }
  Window Id() const { return window_; }
  void Focus() {
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    XSync(display_, False);
  }
  bool HasFocus() {
    XSync(display_, False);
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    return focus == window_;
  }
  // The key events received until none came for a while.
  std::vector<ReceivedKey> Take() {
    std::vector<ReceivedKey> keys;
    auto quietSince = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - quietSince < std::chrono::milliseconds(300)) {
      XSync(display_, False);
      while (XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type != KeyPress && event.type != KeyRelease) continue;
        const KeySym keysym = XkbKeycodeToKeysym(display_, static_cast<KeyCode>(event.xkey.keycode), 0, 0);
        keys.push_back({(event.type == KeyPress ? "↓" : "↑") + KeysymName(static_cast<uint32_t>(keysym)),
                        event.xkey.time});
        quietSince = std::chrono::steady_clock::now();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return keys;
  }
  std::string TakeText() {
    std::string text;
    for (const ReceivedKey& key : Take()) text += (text.empty() ? "" : " ") + key.text;
    return text;
  }

 private:
  Display* display_ = nullptr;
  Window window_ = 0;
};

class QySendKeysXTest : public testing::Test {
 protected:
  void SetUp() override {
    keyboard_ = plat::OpenXKeyboard();
    if (!keyboard_) GTEST_SKIP() << "no X server with the X test extension";
  }
  std::unique_ptr<plat::KeyboardDevice> keyboard_;
};

struct XCase {
  const char16_t* keys;
  const char* xdotoolArgs;  // the same keys for xdotool
  const char* events;
};

TEST_F(QySendKeysXTest, KeyStringsReachTheFocusedWindowAsXdotoolSendsThem) {
  KeyWindow window("鍵の受け手", "keyreceiver", "VelunorKeyTest");
  ASSERT_TRUE(window.Open());
  window.Focus();
  const XCase cases[] = {
      {u"^V", "keydown Control_L keydown Shift_L key v keyup Shift_L keyup Control_L",
       "↓Ctrl ↓Shift ↓v ↑v ↑Shift ↑Ctrl"},
      {u"+(ab)", "keydown Shift_L key a key b keyup Shift_L", "↓Shift ↓a ↑a ↓b ↑b ↑Shift"},
      {u"+ab", "keydown Shift_L key a keyup Shift_L key b", "↓Shift ↓a ↑a ↑Shift ↓b ↑b"},
      {u"{ENTER}~{enter}", "key Return key Return key Return", "↓Return ↑Return ↓Return ↑Return ↓Return ↑Return"},
      {u"{LEFTBRACE}", "keydown Shift_L key bracketleft keyup Shift_L", "↓Shift ↓[ ↑[ ↑Shift"},
      {u"{PLUS}", "keydown Shift_L key equal keyup Shift_L", "↓Shift ↓= ↑= ↑Shift"},
      {u"{LWIN}", "key Super_L", "↓Super ↑Super"},
      {u"@a", "keydown Super_L key a keyup Super_L", "↓Super ↓a ↑a ↑Super"},
      {u"{TAB", "key Tab", "↓Tab ↑Tab"},
      {u"{VKEY 321}", "keydown Shift_L key a keyup Shift_L", "↓Shift ↓a ↑a ↑Shift"},
      {u"{BACK}", "key BackSpace", "↓BackSpace ↑BackSpace"},
  };
  for (const XCase& c : cases) {
    const std::u16string keys(c.keys);
    const std::string label(keys.begin(), keys.end());
    QySendKeys sender(keyboard_.get());
    EXPECT_TRUE(sender.SendKeys(keys, false)) << label;
    EXPECT_EQ(window.TakeText(), c.events) << label;
    const std::string command = std::string("xdotool ") + c.xdotoolArgs;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_EQ(window.TakeText(), c.events) << "xdotool for " << label;
  }
}

TEST_F(QySendKeysXTest, TooLongGroupLetsTheModifiersGo) {
  KeyWindow window("長い括弧", "keyreceiver", "VelunorKeyTest");
  ASSERT_TRUE(window.Open());
  window.Focus();
  QySendKeys sender(keyboard_.get());
  EXPECT_FALSE(sender.SendKeys(u"^+{" + std::u16string(300, u'a') + u"}b", false));
  EXPECT_EQ(window.TakeText(), "↓Ctrl ↓Shift ↑Shift ↑Ctrl");
}

// The server stamps each event with its time: the gap before a key that
// waits a delay is at least that delay.
TEST_F(QySendKeysXTest, DelaysWaitBeforeTheirKeys) {
  KeyWindow window("待ち", "keyreceiver", "VelunorKeyTest");
  ASSERT_TRUE(window.Open());
  window.Focus();
  QySendKeys sender(keyboard_.get());
  ASSERT_TRUE(sender.SendKeys(u"x{DELAY=250}abc{DELAY 500}d", false));
  const std::vector<ReceivedKey> keys = window.Take();
  ASSERT_EQ(keys.size(), 10u);
  const char* names[] = {"↓x", "↑x", "↓a", "↑a", "↓b", "↑b", "↓c", "↑c", "↓d", "↑d"};
  for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(keys[i].text, names[i]);
  for (size_t press : {2u, 4u, 6u}) EXPECT_GE(keys[press].time - keys[press - 1].time, 250u) << press;
  EXPECT_GE(keys[8].time - keys[7].time, 500u);
}

TEST_F(QySendKeysXTest, AppActivateFindsAWindowByTitleAndByClass) {
  KeyWindow target("現場カメラ Target", "velunortarget", "VelunorCameraTest");
  KeyWindow other("Other window", "velunorother", "VelunorOther");
  ASSERT_TRUE(target.Open() && other.Open());
  QySendKeys sender(keyboard_.get());

  other.Focus();
  EXPECT_TRUE(sender.AppActivate(u"現場カメラ Target", nullptr));  // the exact title
  EXPECT_TRUE(target.HasFocus());
  other.Focus();
  EXPECT_TRUE(sender.AppActivate(nullptr, u"VelunorCameraTest"));  // the exact class
  EXPECT_TRUE(target.HasFocus());
  other.Focus();
  EXPECT_TRUE(sender.AppActivate(u"カメラ", nullptr));  // part of the title
  EXPECT_TRUE(target.HasFocus());
  other.Focus();
  EXPECT_TRUE(sender.AppActivate(nullptr, u"CameraTe"));  // part of the class
  EXPECT_TRUE(target.HasFocus());
  other.Focus();
  EXPECT_TRUE(sender.SendKeys(u"{APPACTIVATE 現場カメラ}", false));  // from a key string
  EXPECT_TRUE(target.HasFocus());

  // Class matching regards case; nothing found leaves the focus.
  EXPECT_FALSE(sender.AppActivate(nullptr, u"velunorcameratest"));
  EXPECT_FALSE(sender.AppActivate(u"No such window", nullptr));
  EXPECT_TRUE(target.HasFocus());
}

}  // namespace
