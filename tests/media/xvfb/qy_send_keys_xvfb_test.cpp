// The key sender against a real X server (xvfb-run): the keys of a table of
// key strings as a test window of its own receives them, beside the same keys
// sent by xdotool to the same window; the waits of the delays as the server's
// event times show them; a window brought to the front by title and by class.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../../support/x_key_window.h"
#include "foundation/qy_system_info.h"
#include "media/qy_send_keys.h"
#include "platform/plat_keyboard_device.h"
#include "platform/plat_utf8.h"

namespace {

using ReceivedKey = XKeyWindow::ReceivedKey;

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
  XKeyWindow window("鍵の受け手", "keyreceiver", "VelunorKeyTest");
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
  XKeyWindow window("長い括弧", "keyreceiver", "VelunorKeyTest");
  ASSERT_TRUE(window.Open());
  window.Focus();
  QySendKeys sender(keyboard_.get());
  EXPECT_FALSE(sender.SendKeys(u"^+{" + std::u16string(300, u'a') + u"}b", false));
  EXPECT_EQ(window.TakeText(), "↓Ctrl ↓Shift ↑Shift ↑Ctrl");
}

// The server stamps each event with its time: the gap before a key that
// waits a delay is at least that delay.
TEST_F(QySendKeysXTest, DelaysWaitBeforeTheirKeys) {
  XKeyWindow window("待ち", "keyreceiver", "VelunorKeyTest");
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
  XKeyWindow target("現場カメラ Target", "velunortarget", "VelunorCameraTest");
  XKeyWindow other("Other window", "velunorother", "VelunorOther");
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

// Titles are read into 1,024 characters for the search by title: a window
// whose title is longer is found by a text of 1,023 characters (600 and more
// are past the key sender's own limit), and a text of 1,024 is longer than
// any title read and finds nothing.
TEST_F(QySendKeysXTest, TheTitleSearchReadsTitlesOf1023Characters) {
  std::string title;
  for (int i = 0; i < 1100; ++i) title += static_cast<char>('a' + i % 26);
  title.replace(700, 3, "測");  // one Japanese character among them
  XKeyWindow target(title.c_str(), "velunorlong", "VelunorLongTitle");
  ASSERT_TRUE(target.Open());
  const std::u16string wide = plat::FromUtf8(title);
  struct Case {
    size_t length;
    bool found;
  };
  for (const Case c : {Case{600, true}, Case{601, true}, Case{1023, true}, Case{1024, false}}) {
    QyWindowTitleSearch search;
    search.text = wide.substr(0, c.length);
    EXPECT_EQ(QyFindWindowByTitle(&search), c.found ? 1 : 0) << c.length;
    EXPECT_EQ(search.found != 0, c.found) << c.length;
  }
  // Part of the title far beyond 600 characters, found by containing it.
  QyWindowTitleSearch inner;
  inner.text = wide.substr(900, 100);
  EXPECT_EQ(QyFindWindowByTitle(&inner), 1);
}

}  // namespace
