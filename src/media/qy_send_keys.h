// The key sender: a key string turned into synthetic key events for the
// window that has the keyboard focus, so that the program can drive another
// application by its keyboard (the camera launcher of the record pane).
//
// Grammar: + ^ % @ press Shift, Ctrl, Alt and the left Windows key and keep
// them down until the next key has been pressed; ( ) make a group during
// which they stay down; ~ is Enter; {NAME} a key by name, {VKEY n} a virtual
// key with modifier bits, {DELAY=n} a standing and {DELAY n} a one-time
// wait before key presses, {BEEP hz ms} the bell, {APPACTIVATE title} brings
// a window to the front; any other character is the key that types it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace plat {
class KeyboardDevice;
}

// The X keysym of a Windows virtual-key code; 0 for a code without one.
uint32_t KeysymOfVirtualKey(uint8_t virtualKey);

class QySendKeys {
 public:
  // Sleeps the calling thread for the given milliseconds.
  using Sleeper = std::function<void(uint32_t milliseconds)>;
  // Keys go to the device (null: nothing is sent, the string is still read);
  // the delays go through sleep (empty: the thread sleeps).
  explicit QySendKeys(plat::KeyboardDevice* device, Sleeper sleep = {});

  // Sets both delays to 0.
  void Reset();
  // Sends the key string; false when a brace group is too long (300
  // characters or more), which ends it at once. With wait, the events are
  // delivered after each one.
  bool SendKeys(std::u16string_view keys, bool wait);
  // Brings the top-level window of this title and class (null: not asked)
  // to the front with the focus; false without one.
  bool AppActivate(const char16_t* title, const char16_t* windowClass);

 private:
  void SendEvent(uint32_t keysym, bool down);
  void WaitDelay();
  // Presses a key code (virtual key in the low byte, modifier bits in the
  // second) the given times; 'character' names a key by the character it
  // types instead.
  void PressKeyCode(int keyCode, int repeat, bool keyUp, bool withDelay);
  void PressCharacter(char16_t ch, bool withDelay);
  void PressKeysym(uint32_t keysym, int modifiers, int repeat, bool keyUp, bool withDelay);
  void HoldModifier(uint8_t& held, uint32_t keysym);
  void ReleaseHeld();
  // Reads the text of a brace group; false when it is too long.
  bool BraceGroup(std::u16string_view text);

  plat::KeyboardDevice* device_;
  Sleeper sleep_;
  uint8_t wait = 0;
  uint8_t inGroup = 0;
  uint8_t shiftHeld = 0;
  uint8_t altHeld = 0;
  uint8_t ctrlHeld = 0;
  uint8_t lwinHeld = 0;
  uint32_t delayAlways = 0;
  uint32_t delayOnce = 0;
};
