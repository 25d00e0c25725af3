#include "media/qy_send_keys.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/plat_keyboard_device.h"

namespace {

// Keysyms of the X protocol's keysym table.
constexpr uint32_t kXkShiftL = 0xffe1;
constexpr uint32_t kXkControlL = 0xffe3;
constexpr uint32_t kXkAltL = 0xffe9;
constexpr uint32_t kXkSuperL = 0xffeb;
constexpr uint32_t kXkReturn = 0xff0d;

constexpr uint8_t kVkReturn = 0x0d;
// A brace group of this many characters or more ends the string.
constexpr size_t kMaxBraceGroup = 300;

struct KeyName {
  const char* name;
  uint8_t key;
  bool character;  // the key is the one that types this character
};

// In ascending order of name: the lookup is a binary search.
constexpr KeyName kKeyNames[] = {
    {"ADD", 0x6B, false},       {"APPS", 0x5D, false},      {"AT", '@', true},
    {"BACKSPACE", 0x08, false}, {"BKSP", 0x08, false},      {"BREAK", 0x03, false},
    {"BS", 0x08, false},        {"CAPSLOCK", 0x14, false},  {"CARET", '^', true},
    {"CLEAR", 0x0C, false},     {"DECIMAL", 0x6E, false},   {"DEL", 0x2E, false},
    {"DELETE", 0x2E, false},    {"DIVIDE", 0x6F, false},    {"DOWN", 0x28, false},
    {"END", 0x23, false},       {"ENTER", 0x0D, false},     {"ESC", 0x1B, false},
    {"ESCAPE", 0x1B, false},    {"F1", 0x70, false},        {"F10", 0x79, false},
    {"F11", 0x7A, false},       {"F12", 0x7B, false},       {"F13", 0x7C, false},
    {"F14", 0x7D, false},       {"F15", 0x7E, false},       {"F16", 0x7F, false},
    {"F2", 0x71, false},        {"F3", 0x72, false},        {"F4", 0x73, false},
    {"F5", 0x74, false},        {"F6", 0x75, false},        {"F7", 0x76, false},
    {"F8", 0x77, false},        {"F9", 0x78, false},        {"HELP", 0x2F, false},
    {"HOME", 0x24, false},      {"INS", 0x2D, false},       {"LEFT", 0x25, false},
    {"LEFTBRACE", '{', true},   {"LEFTPAREN", '(', true},   {"LWIN", 0x5B, false},
    {"MULTIPLY", 0x6A, false},  {"NUMLOCK", 0x90, false},   {"NUMPAD0", 0x60, false},
    {"NUMPAD1", 0x61, false},   {"NUMPAD2", 0x62, false},   {"NUMPAD3", 0x63, false},
    {"NUMPAD4", 0x64, false},   {"NUMPAD5", 0x65, false},   {"NUMPAD6", 0x66, false},
    {"NUMPAD7", 0x67, false},   {"NUMPAD8", 0x68, false},   {"NUMPAD9", 0x69, false},
    {"PERCENT", '%', true},     {"PGDN", 0x22, false},      {"PGUP", 0x21, false},
    {"PLUS", '+', true},        {"PRTSC", 0x2A, false},     {"RIGHT", 0x27, false},
    {"RIGHTBRACE", '}', true},  {"RIGHTPAREN", ')', true},  {"RWIN", 0x5C, false},
    {"SCROLL", 0x91, false},    {"SEPARATOR", 0x6C, false}, {"SNAPSHOT", 0x2C, false},
    {"SUBTRACT", 0x6D, false},  {"TAB", 0x09, false},       {"TILDE", '~', true},
    {"UP", 0x26, false},        {"WIN", 0x5B, false},
};
constexpr int kKeyNameCount = static_cast<int>(sizeof(kKeyNames) / sizeof(kKeyNames[0]));
static_assert(kKeyNameCount == 71);

char16_t Upper(char16_t ch) { return ch >= u'a' && ch <= u'z' ? static_cast<char16_t>(ch - 32) : ch; }

// The entry's name against the text over the text's length, without regard
// to case: <0 when the name sorts lower.
int CompareName(const char* name, std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t a = Upper(static_cast<char16_t>(static_cast<unsigned char>(name[i])));
    const char16_t b = Upper(text[i]);
    if (a != b) return a < b ? -1 : 1;
    if (name[i] == 0) break;
  }
  return 0;
}

// The table entry for the text, or -1. The search ends after the comparison
// in which the middle met one end.
int FindKeyName(std::u16string_view text) {
  int low = 0, high = kKeyNameCount;
  while (true) {
    const int middle = (low + high) / 2;
    const int order = CompareName(kKeyNames[middle].name, text);
    if (order == 0) return middle;
    const bool last = middle == low || middle == high;
    if (order < 0)
      low = middle;
    else
      high = middle;
    if (last) return -1;
  }
}

bool StartsWithWord(std::u16string_view text, std::u16string_view word) {
  if (text.size() < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (Upper(text[i]) != word[i]) return false;
  return true;
}

// A decimal number with leading blanks and a sign, read as far as it goes
// (0 without digits); large values keep their low 32 bits.
long long ParseNumber(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  unsigned long long value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
    value = (value * 10 + static_cast<unsigned>(text[i] - u'0')) & 0xffffffffULL;
  const auto low = static_cast<uint32_t>(value);
  return negative ? -static_cast<long long>(low) : static_cast<long long>(low);
}

std::u16string_view From(std::u16string_view text, size_t index) {
  return index < text.size() ? text.substr(index) : std::u16string_view();
}

}  // namespace

uint32_t KeysymOfVirtualKey(uint8_t vk) {
  if (vk >= 0x30 && vk <= 0x39) return vk;         // digits
  if (vk >= 0x41 && vk <= 0x5A) return vk + 0x20;  // letters, as their unshifted keys
  if (vk >= 0x60 && vk <= 0x69) return 0xffb0 + (vk - 0x60u);  // numeric keypad 0-9
  if (vk >= 0x70 && vk <= 0x87) return 0xffbe + (vk - 0x70u);  // F1-F24
  switch (vk) {
    case 0x03: return 0xff6b;  // Break
    case 0x08: return 0xff08;  // BackSpace
    case 0x09: return 0xff09;  // Tab
    case 0x0C: return 0xff0b;  // Clear
    case 0x0D: return kXkReturn;
    case 0x10: case 0xA0: return kXkShiftL;
    case 0xA1: return 0xffe2;
    case 0x11: case 0xA2: return kXkControlL;
    case 0xA3: return 0xffe4;
    case 0x12: case 0xA4: return kXkAltL;
    case 0xA5: return 0xffea;
    case 0x13: return 0xff13;  // Pause
    case 0x14: return 0xffe5;  // Caps_Lock
    case 0x1B: return 0xff1b;  // Escape
    case 0x20: return 0x20;    // space
    case 0x21: return 0xff55;  // Prior
    case 0x22: return 0xff56;  // Next
    case 0x23: return 0xff57;  // End
    case 0x24: return 0xff50;  // Home
    case 0x25: return 0xff51;  // Left
    case 0x26: return 0xff52;  // Up
    case 0x27: return 0xff53;  // Right
    case 0x28: return 0xff54;  // Down
    case 0x2A: case 0x2C: return 0xff61;  // Print
    case 0x2D: return 0xff63;  // Insert
    case 0x2E: return 0xffff;  // Delete
    case 0x2F: return 0xff6a;  // Help
    case 0x5B: return kXkSuperL;
    case 0x5C: return 0xffec;  // Super_R
    case 0x5D: return 0xff67;  // Menu
    case 0x6A: return 0xffaa;  // KP_Multiply
    case 0x6B: return 0xffab;  // KP_Add
    case 0x6C: return 0xffac;  // KP_Separator
    case 0x6D: return 0xffad;  // KP_Subtract
    case 0x6E: return 0xffae;  // KP_Decimal
    case 0x6F: return 0xffaf;  // KP_Divide
    case 0x90: return 0xff7f;  // Num_Lock
    case 0x91: return 0xff14;  // Scroll_Lock
    default: return 0;
  }
}

QySendKeys::QySendKeys(plat::KeyboardDevice* device, Sleeper sleep) : device_(device), sleep_(std::move(sleep)) {
  if (!sleep_) sleep_ = [](uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
}

void QySendKeys::Reset() {
  delayAlways = 0;
  delayOnce = 0;
}

void QySendKeys::SendEvent(uint32_t keysym, bool down) {
  if (!device_ || keysym == 0) return;
  device_->SendKey(keysym, down);
  if (wait) device_->Flush();
}

void QySendKeys::WaitDelay() {
  const uint32_t delay = delayOnce != 0 ? delayOnce : delayAlways;
  delayOnce = 0;
  if (delay == 0) return;
  // What was sent before the wait reaches its window before it.
  if (device_) device_->Flush();
  sleep_(delay);
}

void QySendKeys::PressKeysym(uint32_t keysym, int modifiers, int repeat, bool keyUp, bool withDelay) {
  if (modifiers & plat::kKeyModShift) SendEvent(kXkShiftL, true);
  if (modifiers & plat::kKeyModCtrl) SendEvent(kXkControlL, true);
  if (modifiers & plat::kKeyModAlt) SendEvent(kXkAltL, true);
  for (int i = 0; i < repeat; ++i) {
    if (withDelay) WaitDelay();
    SendEvent(keysym, true);
    if (keyUp) SendEvent(keysym, false);
  }
  if (modifiers & plat::kKeyModShift) SendEvent(kXkShiftL, false);
  if (modifiers & plat::kKeyModCtrl) SendEvent(kXkControlL, false);
  if (modifiers & plat::kKeyModAlt) SendEvent(kXkAltL, false);
}

void QySendKeys::PressKeyCode(int keyCode, int repeat, bool keyUp, bool withDelay) {
  PressKeysym(KeysymOfVirtualKey(static_cast<uint8_t>(keyCode & 0xff)), (keyCode >> 8) & 0x07, repeat, keyUp,
              withDelay);
}

void QySendKeys::PressCharacter(char16_t ch, bool withDelay) {
  uint32_t keysym = 0;
  const int modifiers = device_ ? device_->CharacterKey(ch, &keysym) : -1;
  // A character that no key of the keyboard map types sends nothing; its
  // place in the string still takes the delay.
  if (modifiers < 0) {
    if (withDelay) WaitDelay();
    return;
  }
  PressKeysym(keysym, modifiers, 1, true, withDelay);
}

void QySendKeys::HoldModifier(uint8_t& held, uint32_t keysym) {
  held = 1;
  SendEvent(keysym, true);
}

void QySendKeys::ReleaseHeld() {
  if (inGroup) return;
  if (shiftHeld) SendEvent(kXkShiftL, false);
  if (ctrlHeld) SendEvent(kXkControlL, false);
  if (altHeld) SendEvent(kXkAltL, false);
  if (lwinHeld) SendEvent(kXkSuperL, false);
  shiftHeld = ctrlHeld = altHeld = lwinHeld = 0;
}

bool QySendKeys::BraceGroup(std::u16string_view text) {
  if (text.size() >= kMaxBraceGroup) return false;
  if (StartsWithWord(text, u"VKEY")) {
    const auto code = static_cast<uint32_t>(ParseNumber(From(text, 4)));
    if ((code & 0xffff) != 0xffff) {
      PressKeyCode(static_cast<int>(code & 0xffff), 1, true, true);
      ReleaseHeld();
    }
  } else if (StartsWithWord(text, u"BEEP")) {
    const std::u16string_view rest = From(text, 5);
    const size_t blank = rest.find(u' ');
    if (blank != std::u16string_view::npos && device_)
      device_->Beep(static_cast<int>(ParseNumber(rest.substr(0, blank))),
                    static_cast<int>(ParseNumber(rest.substr(blank + 1))));
  } else if (StartsWithWord(text, u"APPACTIVATE")) {
    const std::u16string title(From(text, 12));
    AppActivate(title.c_str(), nullptr);
  } else if (StartsWithWord(text, u"DELAY")) {
    if (text.size() > 5 && text[5] == u'=')
      delayAlways = static_cast<uint32_t>(ParseNumber(From(text, 6)));
    else
      delayOnce = static_cast<uint32_t>(ParseNumber(From(text, 5)));
  } else if (!text.empty()) {
    // An empty group would match the middle of the table by the search's
    // rule: it names no key and sends nothing.
    const int entry = FindKeyName(text);
    if (entry >= 0) {
      const KeyName& key = kKeyNames[entry];
      if (key.character)
        PressCharacter(static_cast<char16_t>(key.key), true);
      else
        PressKeyCode(key.key, 1, true, true);
      ReleaseHeld();
    }
  }
  return true;
}

bool QySendKeys::SendKeys(std::u16string_view keys, bool waitEvents) {
  wait = waitEvents ? 1 : 0;
  inGroup = 0;
  bool complete = true;
  for (size_t i = 0; i < keys.size(); ++i) {
    const char16_t ch = keys[i];
    switch (ch) {
      case u'+': HoldModifier(shiftHeld, kXkShiftL); break;
      case u'^': HoldModifier(ctrlHeld, kXkControlL); break;
      case u'%': HoldModifier(altHeld, kXkAltL); break;
      case u'@': HoldModifier(lwinHeld, kXkSuperL); break;
      case u'(': inGroup = 1; break;
      case u')':
        inGroup = 0;
        ReleaseHeld();
        break;
      case u'~':
        PressKeyCode(kVkReturn, 1, true, false);
        ReleaseHeld();
        break;
      case u'{': {
        const size_t close = keys.find(u'}', i + 1);
        const size_t end = close == std::u16string_view::npos ? keys.size() : close;
        if (!BraceGroup(keys.substr(i + 1, end - i - 1))) {
          complete = false;
          i = keys.size();
        } else {
          i = end;
        }
        break;
      }
      default:
        PressCharacter(ch, true);
        ReleaseHeld();
        break;
    }
  }
  // The modifiers held down are let go on every way out, a too long group
  // included.
  inGroup = 0;
  ReleaseHeld();
  if (device_) device_->Flush();
  return complete;
}

bool QySendKeys::AppActivate(const char16_t* title, const char16_t* windowClass) {
  if (!device_) return false;
  return device_->ActivateWindow(title ? std::u16string(title) : std::u16string(),
                                 windowClass ? std::u16string(windowClass) : std::u16string());
}
