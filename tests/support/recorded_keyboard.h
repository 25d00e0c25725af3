// A keyboard device of the tests: a US keyboard map (Shift for capitals and
// the upper row of the punctuation keys), recording every key event, wait,
// bell and window request as one line of text.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/plat_keyboard_device.h"

// The names the tests use for keysyms: the modifiers, a few function keys,
// printable characters as themselves, the rest in hexadecimal.
inline std::string KeysymName(uint32_t keysym) {
  switch (keysym) {
    case 0xffe1: return "Shift";
    case 0xffe3: return "Ctrl";
    case 0xffe9: return "Alt";
    case 0xffeb: return "Super";
    case 0xff0d: return "Return";
    case 0xff09: return "Tab";
    case 0xff08: return "BackSpace";
    case 0xffbe: return "F1";
    case 0xffc1: return "F4";
    case 0xff7f: return "Num_Lock";
    case 0xff6a: return "Help";
    default: break;
  }
  if (keysym > 0x20 && keysym < 0x7f) return std::string(1, static_cast<char>(keysym));
  char text[16];
  snprintf(text, sizeof text, "0x%x", keysym);
  return text;
}

class RecordedKeyboard final : public plat::KeyboardDevice {
 public:
  std::string log;

  int CharacterKey(char16_t ch, uint32_t* keysym) override {
    static const std::u16string shifted = u"~!@#$%^&*()_+{}|:\"<>?";
    static const std::u16string plain = u"`1234567890-=[]\\;',./";
    if (ch >= u'A' && ch <= u'Z') {
      *keysym = ch + 0x20u;
      return plat::kKeyModShift;
    }
    const size_t index = shifted.find(ch);
    if (index != std::u16string::npos) {
      *keysym = plain[index];
      return plat::kKeyModShift;
    }
    if (ch >= 0x20 && ch < 0x7f) {
      *keysym = ch;
      return 0;
    }
    return -1;
  }
  bool SendKey(uint32_t keysym, bool down) override {
    Add((down ? "↓" : "↑") + KeysymName(keysym));
    return true;
  }
  void Flush() override {}
  void Beep(int hertz, int milliseconds) override {
    Add("beep" + std::to_string(hertz) + "/" + std::to_string(milliseconds));
  }
  bool ActivateWindow(const std::u16string& title, const std::u16string& windowClass) override {
    Add("activate[" + std::string(title.begin(), title.end()) + "|" +
        std::string(windowClass.begin(), windowClass.end()) + "]");
    return title == u"Known";
  }
  std::vector<plat::TopLevelWindow> ListTopLevelWindows() override { return windows; }
  std::vector<plat::TopLevelWindow> windows;
  void Add(const std::string& item) { log += (log.empty() ? "" : " ") + item; }
};
