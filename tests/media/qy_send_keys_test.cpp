// The key sender's grammar: key strings against the key events, waits, bells
// and window requests they give, on a recording keyboard with a US map.
#include "media/qy_send_keys.h"

#include <gtest/gtest.h>

#include "../support/recorded_keyboard.h"

namespace {

struct SendCase {
  const char16_t* keys;
  bool answer;
  const char* events;
};

// The waits go into the same log as the keys.
QySendKeys RecordingSender(RecordedKeyboard& keyboard) {
  return QySendKeys(&keyboard, [&keyboard](uint32_t ms) { keyboard.Add("wait" + std::to_string(ms)); });
}

std::u16string Repeated(char16_t ch, size_t count) { return std::u16string(count, ch); }

TEST(QySendKeysTest, KeyStringsGiveTheirEvents) {
  const std::u16string group300 = u"^{" + Repeated(u'a', 300) + u"}b";
  const std::u16string group299 = u"^{" + Repeated(u'a', 299) + u"}b";
  const SendCase cases[] = {
      {u"^V", true, "↓Ctrl ↓Shift ↓v ↑v ↑Shift ↑Ctrl"},
      {u"+(ab)", true, "↓Shift ↓a ↑a ↓b ↑b ↑Shift"},
      {u"+ab", true, "↓Shift ↓a ↑a ↑Shift ↓b ↑b"},
      {u"%{F4}", true, "↓Alt ↓F4 ↑F4 ↑Alt"},
      {u"{DELAY=250}abc", true, "wait250 ↓a ↑a wait250 ↓b ↑b wait250 ↓c ↑c"},
      {u"{DELAY 500}ab", true, "wait500 ↓a ↑a ↓b ↑b"},
      {u"{DELAY500}ab", true, "wait500 ↓a ↑a ↓b ↑b"},
      {u"{DELAY=100}{DELAY 400}ab", true, "wait400 ↓a ↑a wait100 ↓b ↑b"},
      // Only the brace form of Enter waits the delay.
      {u"{DELAY=250}{ENTER}~", true, "wait250 ↓Return ↑Return ↓Return ↑Return"},
      {u"{enter}", true, "↓Return ↑Return"},
      {u"~", true, "↓Return ↑Return"},
      {u"{LEFTBRACE}", true, "↓Shift ↓[ ↑[ ↑Shift"},
      {u"{RIGHTPAREN}", true, "↓Shift ↓0 ↑0 ↑Shift"},
      {u"{PLUS}", true, "↓Shift ↓= ↑= ↑Shift"},
      {u"{at}", true, "↓Shift ↓2 ↑2 ↑Shift"},
      {u"{LWIN}", true, "↓Super ↑Super"},
      {u"{WIN}a", true, "↓Super ↑Super ↓a ↑a"},
      {u"@a", true, "↓Super ↓a ↑a ↑Super"},
      {u"@(ab)c", true, "↓Super ↓a ↑a ↓b ↑b ↑Super ↓c ↑c"},
      // Held at the end of the string: let go there.
      {u"+^", true, "↓Shift ↓Ctrl ↑Shift ↑Ctrl"},
      // An unclosed group runs to the end of the string.
      {u"a{TAB", true, "↓a ↑a ↓Tab ↑Tab"},
      {u"{TAB}{TAB", true, "↓Tab ↑Tab ↓Tab ↑Tab"},
      // 300 characters end the string with the held modifiers let go; 299
      // are a name of no key.
      {group300.c_str(), false, "↓Ctrl ↑Ctrl"},
      {group299.c_str(), true, "↓Ctrl ↓b ↑b ↑Ctrl"},
      {u"{VKEY 65}", true, "↓a ↑a"},
      {u"{vkey   +321}", true, "↓Shift ↓a ↑a ↑Shift"},
      {u"{VKEY 1037}", true, "↓Alt ↓Return ↑Return ↑Alt"},
      {u"{VKEY 65535}x", true, "↓x ↑x"},
      {u"{VKEY -1}x", true, "↓x ↑x"},
      {u"{VKEY 131071}x", true, "↓x ↑x"},
      {u"^{VKEY 112}", true, "↓Ctrl ↓F1 ↑F1 ↑Ctrl"},
      // The beginning of a name matches it; a longer text matches nothing.
      {u"{BACK}", true, "↓BackSpace ↑BackSpace"},
      {u"{BKSP}", true, "↓BackSpace ↑BackSpace"},
      {u"{BACKSPACEX}a", true, "↓a ↑a"},
      {u"{TAB 3}a", true, "↓a ↑a"},
      {u"{NOSUCHKEY}a", true, "↓a ↑a"},
      // An empty group names no key (the search would land on HELP).
      {u"{}a", true, "↓a ↑a"},
      {u"{HELP}", true, "↓Help ↑Help"},
      {u"{NUMLOCK}", true, "↓Num_Lock ↑Num_Lock"},
      {u"{BEEP 440 200}", true, "beep440/200"},
      {u"{BEEP 440}a", true, "↓a ↑a"},
      {u"{APPACTIVATE Known}", true, "activate[Known|]"},
      {u"{APPACTIVATE Missing}a", true, "activate[Missing|] ↓a ↑a"},
      // No key of the map types it: nothing is sent.
      {u"カ", true, ""},
      {u"{LWIN}{DELAY=250}^V{DELAY=150}{ENTER}", true,
       "↓Super ↑Super ↓Ctrl ↓Shift wait250 ↓v ↑v ↑Shift ↑Ctrl wait150 ↓Return ↑Return"},
  };
  for (const SendCase& c : cases) {
    RecordedKeyboard keyboard;
    QySendKeys sender = RecordingSender(keyboard);
    const std::u16string keys(c.keys);
    EXPECT_EQ(sender.SendKeys(keys, false), c.answer) << std::string(keys.begin(), keys.end()).substr(0, 40);
    EXPECT_EQ(keyboard.log, c.events) << std::string(keys.begin(), keys.end()).substr(0, 40);
  }
}

TEST(QySendKeysTest, StandingDelayOutlivesTheCallUntilReset) {
  RecordedKeyboard keyboard;
  QySendKeys sender = RecordingSender(keyboard);
  EXPECT_TRUE(sender.SendKeys(u"{DELAY=250}", false));
  EXPECT_TRUE(sender.SendKeys(u"a", true));
  sender.Reset();
  EXPECT_TRUE(sender.SendKeys(u"b", false));
  EXPECT_EQ(keyboard.log, "wait250 ↓a ↑a ↓b ↑b");
}

TEST(QySendKeysTest, AppActivatePassesTitleAndClass) {
  RecordedKeyboard keyboard;
  QySendKeys sender(&keyboard);
  EXPECT_TRUE(sender.AppActivate(u"Known", nullptr));
  EXPECT_FALSE(sender.AppActivate(nullptr, u"SomeClass"));
  EXPECT_EQ(keyboard.log, "activate[Known|] activate[|SomeClass]");
}

TEST(QySendKeysTest, WithoutADeviceNothingIsSentAndTheGrammarStillAnswers) {
  QySendKeys sender(nullptr, [](uint32_t) {});
  EXPECT_TRUE(sender.SendKeys(u"^V{ENTER}", false));
  EXPECT_FALSE(sender.SendKeys(u"{" + Repeated(u'x', 300) + u"}", false));
  EXPECT_FALSE(sender.AppActivate(u"Any", nullptr));
}

TEST(QySendKeysTest, VirtualKeysMapToKeysyms) {
  EXPECT_EQ(KeysymOfVirtualKey(0x5B), 0xffebu);  // left Windows key: Super_L
  EXPECT_EQ(KeysymOfVirtualKey(0x0D), 0xff0du);
  EXPECT_EQ(KeysymOfVirtualKey(0x41), static_cast<uint32_t>('a'));
  EXPECT_EQ(KeysymOfVirtualKey(0x7B), 0xffc9u);  // F12
  EXPECT_EQ(KeysymOfVirtualKey(0x69), 0xffb9u);  // keypad 9
  EXPECT_EQ(KeysymOfVirtualKey(0x2E), 0xffffu);  // Delete
  EXPECT_EQ(KeysymOfVirtualKey(0xFF), 0u);
}

}  // namespace
