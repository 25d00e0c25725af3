// Stand-in for the system's keyboard input queue: synthetic key events for
// whatever window has the focus, the key that types a character in the
// current keyboard map, the bell, and bringing a top-level window to the
// front. Keys are named by X keysyms (the virtual keys of the key sender map
// to them); the X server's implementation goes through the X test extension.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

// A top-level window as the window searches see it.
struct TopLevelWindow {
  uint64_t id = 0;
  std::u16string title;  // up to 600 characters
  bool owned = false;    // it names a window it belongs to (a dialog's owner)
};

// Modifier bits of a character's key, as the key sender's key codes carry
// them in their second byte.
constexpr int kKeyModShift = 1;
constexpr int kKeyModCtrl = 2;
constexpr int kKeyModAlt = 4;

class KeyboardDevice {
 public:
  virtual ~KeyboardDevice() = default;
  // The key that types the character: its unshifted keysym into *keysym and
  // the modifier bits it needs; -1 when no key of the map types it.
  virtual int CharacterKey(char16_t ch, uint32_t* keysym) = 0;
  // Sends one key-down or key-up of the key carrying the keysym; false when
  // no key of the map carries it (nothing is sent).
  virtual bool SendKey(uint32_t keysym, bool down) = 0;
  // Delivers what was sent so far and lets the receivers see it.
  virtual void Flush() = 0;
  // Sounds the bell at this pitch (Hz) for this long (ms).
  virtual void Beep(int hertz, int milliseconds) = 0;
  // Finds a top-level window whose title and class equal the texts given
  // (empty: not asked), else the first whose class contains the class text
  // or whose title contains the title text, and brings it to the front with
  // the focus. False without such a window.
  virtual bool ActivateWindow(const std::u16string& title, const std::u16string& windowClass) = 0;
  // The top-level windows in the window manager's stacking order (without
  // one, the mapped children of the root window), with their titles.
  virtual std::vector<TopLevelWindow> ListTopLevelWindows() = 0;
};

// The keyboard of the X server that DISPLAY names, through the X test
// extension; null when there is no X server or it lacks the extension
// (a Wayland session without X, a console).
std::unique_ptr<KeyboardDevice> OpenXKeyboard();

}  // namespace plat
